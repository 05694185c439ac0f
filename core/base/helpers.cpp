/*
 * Supplies small services to the rest of the program: trimming and splitting text, clock and
 * period texts, path and file queries, facts about the machine, and score texts. The functions
 * mostly stand alone. A few build on another, as tmTime2String does on localtime_xp and
 * getFileName on getFileNameAndExt. The state kept here is the four file hooks, empty until
 * assigned, and one mutex around the local-time conversion. A file or system query that fails
 * answers with a neutral value, such as an empty text, 0, false or -1, so callers must check for
 * it.
 */
#include "core/base/helpers.h"

#include "core/report/report.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/sysinfo.h>
#elif defined(__APPLE__)
#include <sys/sysctl.h>
#endif

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <mutex>

namespace quorvel {

std::function<void(const std::string&, const std::string&)> copyFile;
std::function<void(const std::string&)> createFolder;
std::function<void(const std::string&)> removeFile;
std::function<void(const std::string&, const std::string&)> renameFile;

namespace {

const char* const whiteSpace = " \t\n\v\f\r";

// Built on first use, so it is ready even when a static initialiser elsewhere asks for the local
// time.
std::mutex& timeMutex()
{
    static std::mutex m;
    return m;
}

std::string twoDigits(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace

std::string& trim(std::string& s)
{
    const auto first = s.find_first_not_of(whiteSpace);
    if (first == std::string::npos) {
        s.clear();
        return s;
    }
    // Cutting the tail first leaves fewer bytes to move when the front is erased.
    s.erase(s.find_last_not_of(whiteSpace) + 1);
    s.erase(0, first);
    return s;
}

std::string& rtrim(std::string& s)
{
    // The bytes of whiteSpace: ' ' and '\t' to '\r'. A plain walk back: the
    // PGN reader trims every comment with it.
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || (s[n - 1] >= '\t' && s[n - 1] <= '\r'))) --n;
    s.resize(n);
    return s;
}

// The result points into the caller's buffer, perhaps past its start, so it must not be freed in
// place of the original pointer.
char* trim(char* s)
{
    if (!s) return nullptr;
    auto isSpace = [](char ch) {
        const auto code = static_cast<unsigned char>(ch);
        // The terminator, 0, lies outside the range, so the forward walk stops at the end of an
        // all-blank text.
        return code >= 1 && code <= 32;
    };
    while (isSpace(*s)) ++s;
    auto end = s + std::strlen(s);
    while (end > s && isSpace(end[-1])) *--end = 0;
    return s;
}

// With ',' the text "a, ,b" gives "a" and "b": the middle piece is blank once trimmed and is
// dropped. Positions are therefore lost; use the other form where they matter.
std::vector<std::string> splitString(const std::string& s, char sep)
{
    // Each piece is trimmed in place: only what is kept gets copied.
    auto isBlank = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    std::vector<std::string> pieces;
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p < end) {
        const char* stop = static_cast<const char*>(std::memchr(p, sep, static_cast<size_t>(end - p)));
        if (!stop) stop = end;
        const char* first = p;
        const char* last = stop;
        while (first < last && isBlank(*first)) ++first;
        while (last > first && isBlank(last[-1])) --last;
        if (last > first) pieces.emplace_back(first, last);
        // After the last piece this steps past end, which ends the loop.
        p = stop + 1;
    }
    return pieces;
}

// n delimiters give n + 1 pieces: "a,,b" split at "," gives "a", "" and "b", and an empty text
// gives one empty piece.
std::vector<std::string> splitString(const std::string& s, const std::string& delim)
{
    std::vector<std::string> pieces;
    // An empty delimiter would be found at start again and again without advancing, so the whole
    // text is returned as one piece.
    if (delim.empty()) {
        pieces.push_back(s);
        return pieces;
    }
    size_t start = 0;
    for (auto pos = s.find(delim); pos != std::string::npos; pos = s.find(delim, start)) {
        pieces.push_back(s.substr(start, pos - start));
        start = pos + delim.size();
    }
    pieces.push_back(s.substr(start));
    return pieces;
}

std::string replaceString(std::string s, const std::string& from, const std::string& to)
{
    if (from.empty()) return s;
    for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos)) {
        s.replace(pos, from.size(), to);
        // Steps over the inserted text. Replacing "a" by "aa" would otherwise find its own output
        // and never end.
        pos += to.size();
    }
    return s;
}

bool startsWith(const std::string& s, const std::string& prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void printText(const std::string& text)
{
    report(ReportKind::info, text);
}

// std::localtime may hand every caller the same static buffer, so the result is copied out while
// the lock is held. The lock covers only calls made through here. A time that cannot be converted
// gives an all-zero struct.
struct tm localtime_xp(time_t t)
{
    struct tm result;
    std::memset(&result, 0, sizeof(result));
    std::lock_guard<std::mutex> lock(timeMutex());
    if (const struct tm* p = std::localtime(&t)) result = *p;
    return result;
}

// Hours appear only from 3600 on, and minutes are padded only behind hours. With ":" 5 gives
// "0:05", 65 gives "1:05", 3725 gives "1:02:05" and -5 gives "-0:05".
std::string secondToClockString(int seconds, const std::string& sep)
{
    // Widened before the sign is changed, because the negative of INT_MIN does not fit an int.
    const long long a = seconds < 0 ? -static_cast<long long>(seconds) : seconds;
    const long long h = a / 3600, r = a % 3600, m = r / 60, s = r % 60;

    std::string minutes;
    if (m == 0) {
        minutes = a < 3600 ? "0" : "00";
    } else {
        minutes = (a >= 3600 && m < 10 ? "0" : "") + std::to_string(m);
    }
    const std::string secs = s == 0 ? "00" : (s < 10 ? "0" : "") + std::to_string(s);

    std::string text = seconds < 0 ? "-" : "";
    if (a >= 3600) text += std::to_string(h) + sep;
    return text + minutes + sep + secs;
}

// Days are split off from 86400 seconds on, and minutes are padded only when hours are shown. 65
// gives "1:05", 3600 gives "1:00:00", and 90061 gives "1d 1:01:01": one day, then 25 - 24 = 1
// hour.
std::string formatPeriod(int seconds)
{
    std::string text;
    int days = 0;
    if (seconds > 86399) {
        days = seconds / 86400;
        text = std::to_string(days) + "d ";
    }
    const int h = seconds / 3600 - days * 24;
    bool pad = false;
    if (h > 0) {
        text += std::to_string(h) + ":";
        pad = true;
    }
    const int m = (seconds / 60) % 60;
    text += (pad ? twoDigits(m) : std::to_string(m)) + ":";
    return text + twoDigits(seconds % 60);
}

std::string tmTime2String(time_t t)
{
    const struct tm local = localtime_xp(t);
    char buf[200];
    // strftime returns the length without the terminator, which sizes the string exactly.
    const size_t n = std::strftime(buf, sizeof(buf), "%Y.%m.%d %H:%M:%S", &local);
    return std::string(buf, n);
}

std::string getFileNameAndExt(const std::string& path)
{
    const auto pos = path.find_last_of("/\\");
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

// The folder is removed first, so a dot in a folder name is not taken for the extension. Only the
// last extension goes: "a/b.tar.gz" gives "b.tar".
std::string getFileName(const std::string& path)
{
    std::string name = getFileNameAndExt(path);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// The separator itself is not kept: "games/a.pgn" gives "games". A bare file name gives an empty
// text.
std::string getFolder(const std::string& path)
{
    const auto pos = path.find_last_of("/\\");
    return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

// Streams do not throw by default on a failed open, so an unreadable file simply gives no lines.
std::vector<std::string> readTextFileToArray(const std::string& path)
{
    std::vector<std::string> lines;
    try {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
    } catch (const std::exception& e) {
        report(ReportKind::error, std::string("Error: ") + e.what());
    }
    // compare() clamps its range to the line, so a first line shorter than three bytes is fine.
    if (!lines.empty() && lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0) lines[0].erase(0, 3);
    return lines;
}

// stat() follows symbolic links, so a link to a regular file counts as one.
bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string currentWorkingFolder()
{
    char buf[1024];
    return getcwd(buf, sizeof(buf)) ? std::string(buf) : std::string();
}

// Expands a leading "~" from HOME, then lets realpath resolve links and dots. realpath needs an
// existing path; when it fails, the caller's text comes back unchanged.
std::string getFullPath(const char* path)
{
    if (!path) return std::string();
    std::string text = path;
    if (text[0] == '~') {
        if (const char* home = std::getenv("HOME")) text = home + text.substr(1);
    }
    // With a null buffer realpath allocates the result, which must be freed here.
    if (char* resolved = ::realpath(text.c_str(), nullptr)) {
        std::string result = resolved;
        std::free(resolved);
        return result;
    }
    return path;
}

// Walks the tree depth first and returns files only, each with folder in front, in the order
// readdir gives them. Sort the result where order matters. A folder that cannot be opened adds
// nothing.
std::vector<std::string> listdir(std::string folder)
{
    std::vector<std::string> files;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return files;
    folder += "/";
    while (const struct dirent* entry = ::readdir(dir)) {
        // Skips hidden entries and also "." and "..", which would make the recursion endless.
        if (entry->d_name[0] == '.') continue;
        const std::string path = folder + entry->d_name;
        if (entry->d_type == DT_DIR) {
            auto sub = listdir(path);
            files.insert(files.end(), sub.begin(), sub.end());
        } else {
            files.push_back(path);
        }
    }
    ::closedir(dir);
    return files;
}

// 0 means either an empty file or one that cannot be examined.
int64_t getFileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

time_t getFileLastWriteTime(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : static_cast<time_t>(-1);
}

bool isExecutable(const std::string& path)
{
    return ::access(path.c_str(), X_OK) == 0;
}

bool isSqlite3File(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    char buf[32];
    in.read(buf, sizeof(buf));
    // A file shorter than the buffer makes read() set the fail state, but gcount() still tells how
    // many bytes arrived.
    const auto n = in.gcount();
    return n >= 15 && std::memcmp(buf, "SQLite format 3", 15) == 0;
}

std::ofstream openOfstream2write(const std::string& path)
{
    return std::ofstream(path, std::ios::out | std::ios::app);
}

// Signal 0 delivers nothing; kill() only checks that the process exists and may be signalled.
bool isRunning(int pid)
{
    // 0 and negative ids address process groups, never one process.
    return pid > 0 && ::kill(pid, 0) == 0;
}

// Asks for the processors online, then for those configured, and never answers below 1.
int getNumberOfCores()
{
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (n <= 0) n = ::sysconf(_SC_NPROCESSORS_CONF);
    if (n <= 0) return 1;
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

// The physical memory in bytes, or 0 when the system does not tell.
uint64_t getMemorySize()
{
#if defined(__linux__)
    struct sysinfo info;
    if (::sysinfo(&info) == 0 && info.totalram > 0) {
        // totalram counts units of mem_unit bytes. It is widened before multiplying, so that a
        // 32-bit product cannot overflow.
        return static_cast<uint64_t>(info.totalram) * (info.mem_unit ? info.mem_unit : 1);
    }
    return 0;
#elif defined(__APPLE__)
    int mib[2] = {CTL_HW, HW_MEMSIZE};
    uint64_t size = 0;
    size_t len = sizeof(size);
    return ::sysctl(mib, 2, &size, &len, nullptr, 0) == 0 ? size : 0;
#else
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
#endif
}

std::string getAppName()
{
    return "QuorvelGUI";
}

std::string score2String(int centipawns, bool pawnUnit, int decimals)
{
    if (!pawnUnit) return std::to_string(centipawns);
    // Dividing by 100.0 keeps the fraction and selects the double overload: 135 with two decimals
    // gives "+1.35".
    return score2String(centipawns / 100.0, true, decimals);
}

std::string score2String(double pawns, bool pawnUnit, int decimals)
{
    if (!pawnUnit) return std::to_string(static_cast<int>(pawns * 100));
    char buf[64];
    // The sign is always written, so zero gives "+0.00". A negative precision would make printf
    // fall back to six decimals, hence the clamp to 0.
    std::snprintf(buf, sizeof(buf), "%+.*f", decimals < 0 ? 0 : decimals, pawns);
    return buf;
}

}  // namespace quorvel
