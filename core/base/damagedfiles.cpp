#include "core/base/damagedfiles.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>

#include "core/report/report.h"

namespace quorvel {

namespace {

std::mutex notesMutex;
std::vector<std::string> notes;
// Each file is told of once a run, however often it is read.
std::set<std::string> notedPaths;

bool taken(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string keepDamagedCopy(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    std::string copy = path + "." + stamp + ".bk";
    for (int n = 1; taken(copy) && n < 1000; ++n) copy = path + "." + stamp + "-" + std::to_string(n) + ".bk";
    if (taken(copy)) return std::string();

    std::ifstream in(path, std::ios::binary);
    std::ofstream out(copy, std::ios::binary);
    // Inserting an empty stream would fail the copy.
    if (in && out && in.peek() != std::ifstream::traits_type::eof()) out << in.rdbuf();
    if (!in || !out || !out.flush()) {
        out.close();
        std::remove(copy.c_str());
        return std::string();
    }
    return copy;
}

std::string noteDamagedFile(const std::string& path, const std::string& kept)
{
    {
        std::lock_guard<std::mutex> guard(notesMutex);
        if (!notedPaths.insert(path).second) return std::string();
    }
    const std::string copy = keepDamagedCopy(path);
    std::string text = "Warning: " + path + " could not be read; ";
    text += copy.empty() ? "no copy of it could be made. " : "a copy of it is kept as " + copy + ". ";
    text += kept;
    report(ReportKind::warning, text);
    std::lock_guard<std::mutex> guard(notesMutex);
    notes.push_back(text);
    return copy;
}

std::vector<std::string> takeDamagedFileNotes()
{
    std::lock_guard<std::mutex> guard(notesMutex);
    std::vector<std::string> out;
    out.swap(notes);
    return out;
}

}  // namespace quorvel
