#pragma once
// A bench job: registered at static initialisation, run by name from main.
#include <functional>
#include <string>
#include <vector>

namespace qvgbench {

using JobFunc = std::function<int(const std::vector<std::string>& args)>;

struct Job {
    std::string name;
    std::string help;
    JobFunc run;
};

std::vector<Job>& jobs();

struct Register {
    Register(std::string name, std::string help, JobFunc run)
    {
        jobs().push_back({std::move(name), std::move(help), std::move(run)});
    }
};

// Prints one "key: value" line.
template <typename T>
void report(const std::string& key, const T& value);

// Whether path names a regular file, or a folder, that can be read.
bool readableFile(const std::string& path);
bool readableFolder(const std::string& path);
// Prints what is wrong and the job's usage on the error stream; gives exit code 2.
int usageError(const std::string& job, const std::string& problem);

// The middle value (the mean of the two middle ones for an even count); 0 when empty.
double median(std::vector<double> values);

}  // namespace qvgbench

#include <iostream>

template <typename T>
void qvgbench::report(const std::string& key, const T& value)
{
    std::cout << key << ": " << value << std::endl;
}
