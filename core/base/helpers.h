#pragma once
// Small shared helpers: text, clock and period texts, local time, paths and
// files, system facts, score texts, and the file-operation hooks.
#include <cstdint>
#include <ctime>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace quorvel {

// File-operation hooks, installed once by the application at start-up.
// Calling one that was never installed throws std::bad_function_call.
extern std::function<void(const std::string& source, const std::string& dest)> copyFile;   // never overwrites dest
extern std::function<void(const std::string& path)> createFolder;                         // one level only
extern std::function<void(const std::string& path)> removeFile;                           // a missing file is no error
extern std::function<void(const std::string& oldPath, const std::string& newPath)> renameFile;  // fails when newPath exists

// -1, 0 or 1 as a is below, equal to or above b (by operator<).
template <typename T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Text.  White space of the std::string forms: blank, \t, \n, \v, \f, \r.
std::string& trim(std::string& s);
std::string& rtrim(std::string& s);
// Skips leading bytes 1-32 and cuts trailing ones in place; null for null.
char* trim(char* s);
// Pieces between the separators, each trimmed; empty pieces dropped.
std::vector<std::string> splitString(const std::string& s, char sep);
// Pieces between occurrences of delim (not empty), untrimmed, empty kept.
std::vector<std::string> splitString(const std::string& s, const std::string& delim);
// Every occurrence of from (not empty), left to right; inserted text is not searched again.
std::string replaceString(std::string s, const std::string& from, const std::string& to);
bool startsWith(const std::string& s, const std::string& prefix);
bool endsWith(const std::string& s, const std::string& suffix);
// A progress line for the console (core/report's info kind).
void printText(const std::string& text);

// Time.
struct tm localtime_xp(time_t t);
std::string secondToClockString(int seconds, const std::string& sep);
std::string formatPeriod(int seconds);
std::string tmTime2String(time_t t);

// Paths (separator "/" or "\\") and files.
std::string getFileNameAndExt(const std::string& path);
std::string getFileName(const std::string& path);
std::string getFolder(const std::string& path);
// The lines of a text file, without the UTF-8 byte-order mark some editors
// put before the first one.
std::vector<std::string> readTextFileToArray(const std::string& path);
// A regular file (not a pipe, device or folder): opening it cannot wait.
bool isRegularFile(const std::string& path);
std::string currentWorkingFolder();
std::string getFullPath(const char* path);
std::vector<std::string> listdir(std::string folder);
int64_t getFileSize(const std::string& path);
time_t getFileLastWriteTime(const std::string& path);
bool isExecutable(const std::string& path);
bool isSqlite3File(const std::string& path);
// Opened for appending; the file is created when missing.  Include <fstream> to use it.
std::ofstream openOfstream2write(const std::string& path);

// System and application.
bool isRunning(int pid);
int getNumberOfCores();
uint64_t getMemorySize();
std::string getAppName();

// Scores.
std::string score2String(int centipawns, bool pawnUnit, int decimals);
std::string score2String(double pawns, bool pawnUnit, int decimals);

}  // namespace quorvel
