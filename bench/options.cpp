/*
 * Reads a job's command line against a table of options the job builds with chained calls before
 * read(). Each entry pairs a name with a setter that writes straight into the caller's variable,
 * so that variable must outlive read() and keeps its default when the option is absent. read()
 * stops at the first bad argument, after printing the problem and the job's usage; values set
 * before it stay set.
 */
#include "bench/options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench/benchjob.h"

namespace qvgbench {

bool Options::parseWhole(const std::string& text, long long lo, long long hi, long long& out)
{
    // 19 characters are enough for the largest long long, 9223372036854775807.
    if (text.empty() || text.size() > 19) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // *end catches trailing text, so "12x" is refused and not read as 12. On any refusal out keeps
    // its value.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool Options::parseFraction(const std::string& text, double lo, double hi, double& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

Options& Options::add(const std::string& name, std::string wants, std::function<bool(const std::string&)> set)
{
    entries.push_back({name, std::move(wants), std::move(set), false});
    return *this;
}

Options& Options::flag(const std::string& name, bool& out)
{
    // The empty wants marks a flag: read() then takes no value after the name.
    return add(name, std::string(), [&out](const std::string&) {
        out = true;
        return true;
    });
}

Options& Options::text(const std::string& name, std::string& out)
{
    return add(name, "a text", [&out](const std::string& v) {
        out = v;
        return true;
    });
}

Options& Options::real(const std::string& name, double lo, double hi, double& out)
{
    char wants[96];
    std::snprintf(wants, sizeof(wants), "a number from %g to %g", lo, hi);
    return add(name, wants, [lo, hi, &out](const std::string& v) { return parseFraction(v, lo, hi, out); });
}

Options& Options::word(std::string& out)
{
    wordOut = &out;
    return *this;
}

int Options::refuse(const std::string& problem) const
{
    return usageError(job, problem);
}

bool Options::given(const std::string& name) const
{
    for (const Entry& e : entries)
        if (e.name == name) return e.seen;
    return false;
}

bool Options::read(const std::vector<std::string>& args)
{
    for (Entry& e : entries) e.seen = false;
    bool wordTaken = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        Entry* entry = nullptr;
        for (Entry& e : entries)
            if (e.name == a) entry = &e;
        if (!entry) {
            // Only the first argument without a leading dash becomes the word; a second one is
            // refused as an unknown option.
            if (wordOut && !wordTaken && (a.empty() || a[0] != '-')) {
                *wordOut = a;
                wordTaken = true;
                continue;
            }
            refuse("unknown option " + a);
            return false;
        }
        entry->seen = true;
        if (entry->wants.empty()) {
            entry->set(std::string());
            continue;
        }
        if (i + 1 >= args.size()) {
            refuse(a + " wants " + entry->wants);
            return false;
        }
        // Taken as it stands, even with a leading dash: "--peers -5" is refused by its range, not
        // as an option.
        const std::string& value = args[++i];
        if (!entry->set(value)) {
            refuse(a + " wants " + entry->wants + ", not '" + value + "'");
            return false;
        }
    }
    return true;
}

}  // namespace qvgbench
