/*
 * Picks the bench job named by the first argument and runs it with the remaining ones, its result
 * becoming the exit code. No name, or an unknown one, prints the sorted job list and gives 2. The
 * helpers that jobs share live here too: the job list itself, the median, the path checks and the
 * usage message.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "bench/benchjob.h"
#include "core/base/allocator.h"

std::vector<qvgbench::Job>& qvgbench::jobs()
{
    // Built on the first call, so a job registered by another file's static initialiser finds the
    // list ready, whatever order those run in.
    static std::vector<Job> list;
    return list;
}

double qvgbench::median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // An even count averages the middle two: 1, 2, 4, 9 gives 3, while 1, 2, 9 gives 2.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool qvgbench::readableFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

bool qvgbench::readableFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), R_OK | X_OK) == 0;
}

int qvgbench::usageError(const std::string& job, const std::string& problem)
{
    std::cerr << "qvg-bench " << job << ": " << problem << "\n";
    for (const auto& j : jobs()) {
        if (j.name == job) std::cerr << "usage: qvg-bench " << j.name << " " << j.help << "\n";
    }
    return 2;
}

namespace {

int usage()
{
    std::cerr << "usage: qvg-bench <job> [options]\njobs:\n";
    auto list = qvgbench::jobs();
    std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (auto& job : list) std::cerr << "  " << job.name << "  " << job.help << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    quorvel::tuneAllocator();
    if (argc < 2) return usage();
    std::string name = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    for (auto& job : qvgbench::jobs()) {
        if (job.name == name) return job.run(args);
    }
    std::cerr << "qvg-bench: unknown job '" << name << "'\n";
    return usage();
}
