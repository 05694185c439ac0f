/*
 * Saves a copy of a configuration file that could not be read and queues a warning about it for
 * the user. noteDamagedFile marks the path as told, has keepDamagedCopy find or make the copy,
 * reports the text and stores it until takeDamagedFileNotes collects it. One mutex guards both the
 * note list and the set of told paths, and it is not held during file work or reporting.
 */
#include "core/base/damagedfiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "core/report/report.h"

namespace quorvel {

namespace {

std::mutex notesMutex;
std::vector<std::string> notes;
// Each file is told of once a run, however often it is read.
std::set<std::string> notedPaths;

// lstat does not follow links, so a dangling link also counts as a taken name and the copy is not
// written through it.
bool taken(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

namespace {

// An empty file gives an empty string with ok true, since peek sets just the end-of-file state; a
// file that does not open gives ok false.
std::string wholeFile(const std::string& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in && in.peek() != std::ifstream::traits_type::eof()) text << in.rdbuf();
    ok = static_cast<bool>(in) || in.eof();
    return text.str();
}

// A copy an earlier run kept of the same bytes ("<path>.<stamp>.bk"): a run
// that did not write over the damaged file finds it again.
std::string sameCopy(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "a.json" is looked for in ".", "/a.json" in "/" and "/x/a.json" in "/x".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    bool ok = false;
    const std::string bytes = wholeFile(path, ok);
    if (!ok) return std::string();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::string();
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The shortest fitting name is the prefix, a stamp of 15 characters and ".bk"; for
        // "a.json" that is 7 + 15 + 3 = 25. The digit test passes over other files that merely
        // share the prefix.
        if (name.size() < prefix.size() + 3 + 15 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 3, 3, ".bk") != 0 ||
            !std::isdigit(static_cast<unsigned char>(name[prefix.size()]))) {
            continue;
        }
        const std::string copy = (folder == "/" ? "" : folder) + "/" + name;
        bool read = false;
        if (wholeFile(copy, read) == bytes && read) {
            found = copy;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

std::string keepDamagedCopy(const std::string& path)
{
    const std::string earlier = sameCopy(path);
    if (!earlier.empty()) return earlier;

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    std::string copy = path + "." + stamp + ".bk";
    // Two copies within the same second get "-1", "-2" and so on, up to "-999"; if those are taken
    // too, no copy is made rather than one overwritten.
    for (int n = 1; taken(copy) && n < 1000; ++n) copy = path + "." + stamp + "-" + std::to_string(n) + ".bk";
    if (taken(copy)) return std::string();

    std::ifstream in(path, std::ios::binary);
    std::ofstream out(copy, std::ios::binary);
    // Inserting an empty stream would fail the copy.
    if (in && out && in.peek() != std::ifstream::traits_type::eof()) out << in.rdbuf();
    // The flush brings out write errors such as a full disk, and the partial copy is then removed
    // so that it cannot pass for a whole one.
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
        // The path is marked before the copy is made, so a second thread with the same file
        // returns at once. The mark stays even if the copy fails.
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
    // The swap empties the list under the lock, so a note goes to one caller.
    out.swap(notes);
    return out;
}

}  // namespace quorvel
