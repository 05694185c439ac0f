#pragma once
// The one reader of every bench job's command line: each job names its
// options, what each may hold and where it goes; anything else (an unknown
// option, a missing value, a value that is no number or out of range) is
// refused with the problem and the job's usage on the error stream.
#include <functional>
#include <string>
#include <vector>

namespace qvgbench {

class Options {
public:
    explicit Options(std::string job) : job(std::move(job)) {}

    // An option without a value.
    Options& flag(const std::string& name, bool& out);
    // An option with any text.
    Options& text(const std::string& name, std::string& out);
    // A whole decimal number from lo to hi.
    template <typename T>
    Options& number(const std::string& name, long long lo, long long hi, T& out)
    {
        return add(name, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi),
                   [lo, hi, &out](const std::string& v) {
                       long long n = 0;
                       if (!parseWhole(v, lo, hi, n)) return false;
                       out = static_cast<T>(n);
                       return true;
                   });
    }
    // A decimal fraction from lo to hi.
    Options& real(const std::string& name, double lo, double hi, double& out);
    // One word without a name in front, at most once (as a child job's folder).
    Options& word(std::string& out);

    // Reads args into the outputs. False, after printing what is wrong and
    // the usage, at the first argument that does not fit.
    bool read(const std::vector<std::string>& args);
    // Whether the last read met the option.
    bool given(const std::string& name) const;

    // Prints problem and the usage; gives the exit code of a usage error, 2.
    int refuse(const std::string& problem) const;

    static bool parseWhole(const std::string& text, long long lo, long long hi, long long& out);
    static bool parseFraction(const std::string& text, double lo, double hi, double& out);

private:
    struct Entry {
        std::string name, wants;  // wants: empty for a flag
        std::function<bool(const std::string&)> set;
        bool seen = false;
    };
    Options& add(const std::string& name, std::string wants, std::function<bool(const std::string&)> set);

    std::string job;
    std::vector<Entry> entries;
    std::string* wordOut = nullptr;
};

}  // namespace qvgbench
