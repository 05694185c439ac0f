#include <algorithm>
#include <iostream>

#include "bench/benchjob.h"

std::vector<qvgbench::Job>& qvgbench::jobs()
{
    static std::vector<Job> list;
    return list;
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
    if (argc < 2) return usage();
    std::string name = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    for (auto& job : qvgbench::jobs()) {
        if (job.name == name) return job.run(args);
    }
    std::cerr << "qvg-bench: unknown job '" << name << "'\n";
    return usage();
}
