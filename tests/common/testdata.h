#pragma once
// Shared helpers of the test suites: where the reference data lives, where
// the real peer programs are, and a scratch folder per test.
#include <string>

#include <gtest/gtest.h>

namespace qvgtest {

// Folder of the reference data ($QVG_TEST_DATA, else ../shared/data beside
// the project); empty when it does not exist.
std::string dataDir();

// Full path of a file below dataDir(); empty when the data is absent.
std::string dataPath(const std::string& relative);

// Absolute paths of a file of the build folder and of the source folder,
// named relative to them (the suites' compile commands name no clone's folders).
std::string builtFile(const std::string& relative);
std::string sourceFile(const std::string& relative);

// Full path of an installed program (PATH, then /usr/games); empty if absent.
std::string findProgram(const std::string& name);

// A fresh empty folder for one test, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }
private:
    std::string dir;
};

}  // namespace qvgtest

#define QVG_REQUIRE_DATA(relative, var)                                           \
    const std::string var = qvgtest::dataPath(relative);                          \
    if (var.empty()) GTEST_SKIP() << "reference data missing: " << (relative)     \
                                  << " (set QVG_TEST_DATA or add ../shared/data)"

#define QVG_REQUIRE_PROGRAM(name, var)                                            \
    const std::string var = qvgtest::findProgram(name);                           \
    if (var.empty()) GTEST_SKIP() << "program not installed: " << (name)          \
                                  << " (bash scripts/install-deps)"
