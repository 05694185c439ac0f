#pragma once
// How a test sees a file take another's place durably: the current test is
// run again in a child process under strace (its body does the writing when
// the named environment variable is set), and the trace gives the order of
// the new file's sync, its rename onto the target and the folder's sync.
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace qvgtest {

inline std::string readWholeText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the current test in a child with name=value set, its calls traced
// into log; true when the child passed.
inline bool traceCurrentTestInChild(const std::string& strace, const std::string& name, const std::string& value,
                                    const std::string& log,
                                    const std::string& calls = "openat,fsync,fdatasync,rename,renameat,renameat2")
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string command = name + "='" + value + "' '" + strace +
                                "' -f -qq -e trace=" + calls + " -o '" + log + "' '" +
                                std::string(self, static_cast<size_t>(n)) + "' --gtest_filter=" +
                                test->test_suite_name() + "." + test->name() + " >/dev/null";
    return std::system(command.c_str()) == 0;
}

// The trace's calls one a line, as "tid call(...) = result": strace splits a
// call another thread interrupted into "<unfinished ...>" and "<... resumed>".
inline std::vector<std::string> joinedTraceLines(const std::string& trace)
{
    std::vector<std::string> joined;
    std::vector<std::pair<std::string, std::string>> pending;  // tid, call so far
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const size_t space = line.find(' ');
        const std::string tid = space == std::string::npos ? std::string() : line.substr(0, space);
        const size_t unfinished = line.find(" <unfinished ...>");
        if (unfinished != std::string::npos) {
            pending.emplace_back(tid, line.substr(0, unfinished));
            continue;
        }
        const size_t resumed = line.find(" resumed>");
        if (line.find("<... ") != std::string::npos && resumed != std::string::npos) {
            for (auto it = pending.begin(); it != pending.end(); ++it)
                if (it->first == tid) {
                    line = it->second + line.substr(resumed + 9);
                    pending.erase(it);
                    break;
                }
        }
        joined.push_back(line);
    }
    return joined;
}

// The steps that put target in place, in the order the trace shows them:
// "sync file" (the file renamed onto target, before the rename), "rename",
// "sync folder" (target's folder, after it). Empty when no rename made it.
inline std::vector<std::string> durableSteps(const std::string& trace, const std::string& target)
{
    const std::regex openat(R"re(openat\([^,]+, "([^"]+)", [^)]*\) = (\d+))re");
    const std::regex sync(R"re((?:fsync|fdatasync)\((\d+)\) += 0)re");
    const std::regex rename(R"re(rename(?:at2?)?\((?:[^,"]+, )?"([^"]+)", (?:[^,"]+, )?"([^"]+)".* = 0)re");
    const std::string folder = target.substr(0, target.rfind('/'));
    const std::vector<std::string> lines = joinedTraceLines(trace);
    std::string from;
    std::smatch m;
    for (const std::string& line : lines)
        if (std::regex_search(line, m, rename) && m[2] == target) from = m[1];
    std::vector<std::string> steps;
    if (from.empty()) return steps;
    // Descriptors by thread: the file is opened and synced on one thread,
    // while other processes of the run have numbers of their own.
    std::vector<std::pair<std::string, std::string>> open;  // "tid fd", path
    auto pathOf = [&](const std::string& key) {
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (it->first == key) return it->second;
        return std::string();
    };
    bool renamed = false;
    for (const std::string& line : lines) {
        const std::string tid = line.substr(0, line.find(' '));
        if (std::regex_search(line, m, openat)) {
            open.emplace_back(tid + " " + m[2].str(), m[1]);
        } else if (std::regex_search(line, m, sync)) {
            const std::string path = pathOf(tid + " " + m[1].str());
            if (!renamed && path == from && (steps.empty() || steps.back() != "sync file")) steps.push_back("sync file");
            if (renamed && path == folder) {
                steps.push_back("sync folder");
                break;
            }
        } else if (std::regex_search(line, m, rename) && m[1] == from && m[2] == target) {
            steps.push_back("rename");
            renamed = true;
        }
    }
    return steps;
}

}  // namespace qvgtest
