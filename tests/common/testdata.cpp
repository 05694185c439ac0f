#include "common/testdata.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace qvgtest {

std::string dataDir()
{
    const char* env = std::getenv("QVG_TEST_DATA");
    std::string dir = (env && *env) ? env : QVG_TEST_DATA_DEFAULT;
    std::error_code ec;
    return fs::is_directory(dir, ec) ? fs::weakly_canonical(dir, ec).string() : std::string();
}

std::string dataPath(const std::string& relative)
{
    std::string dir = dataDir();
    if (dir.empty()) return {};
    std::error_code ec;
    fs::path p = fs::path(dir) / relative;
    return fs::exists(p, ec) ? p.string() : std::string();
}

std::string builtFile(const std::string& relative)
{
    return std::string(QVG_BUILD_DIR) + "/" + relative;
}

std::string sourceFile(const std::string& relative)
{
    return std::string(QVG_SOURCE_DIR) + "/" + relative;
}

std::string findProgram(const std::string& name)
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/games:/usr/local/games";
    std::stringstream ss(path);
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        if (dir.empty()) continue;
        fs::path p = fs::path(dir) / name;
        std::error_code ec;
        if (fs::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

TempDir::TempDir()
{
    std::string tmpl = (fs::temp_directory_path() / "qvgtest-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) dir = made;
}

TempDir::~TempDir()
{
    if (dir.empty()) return;
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
}

}  // namespace qvgtest

#if defined(__SANITIZE_THREAD__)
// The thread checker keeps a short history of each thread's accesses by
// default; a queued signal's argument is often written so long before it is
// read that the writer's stack is gone, and then the suppressions, which
// match that stack, cannot drop the report. TSAN_OPTIONS still comes on top.
extern "C" const char* __tsan_default_options()
{
    return "history_size=7";
}
#endif
