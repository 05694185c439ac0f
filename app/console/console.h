#pragma once
// The command line and the console tournament mode.  Runs before Qt exists;
// the tournament manager and the engine detector are reached through the
// console jobs below.
#include <atomic>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace quorvel {
// Print each game's start and result ("-v on", console command "v on").
// Written by the console thread, read by the managers' timer threads.
extern std::atomic<bool> quorvelVerbose;
// True while the console tournament mode runs.
extern std::atomic<bool> consoleMode;
}  // namespace quorvel

// What the console mode runs: the tournament manager and the engine
// detector (consoleJobs() in consolewiring.cpp); a test gives its own.
struct ConsoleJobs {
    // Starts the tournament of the file (yes/no answer the resume question);
    // false when it cannot start, after printing why.
    std::function<bool(const std::string& path, bool yes, bool no)> runTournament;
    // Starts detecting the engines of the folder, at most `concurrency` at once;
    // the detector writes the engines file and the tournament file of tourPath
    // and ends the program when it is done.  False when nothing can be detected,
    // after printing why.
    std::function<bool(const std::string& folder, int concurrency, const std::string& tourPath)>
        detectEngines;
    // The statistics text of the running tournament (console command "status").
    std::function<std::string()> tournamentStatus;
    // Stops the tournament manager and the engine detector (console "quit").
    std::function<void()> shutdown;
    // Blocks until the job started above has ended the program: the end of
    // input ends the reading of commands only, never the job.
    std::function<void()> waitForJob;
};
ConsoleJobs consoleJobs();

// What reading the command line found.
struct CommandLine {
    enum class Outcome {
        proceed,        // parsed; console or windowed start follows
        help,           // "-h" / "--help"
        badArgument,    // an empty argument or one not beginning with "-"
        missingValue,   // an option without its value
    };
    Outcome outcome = Outcome::proceed;
    std::map<std::string, std::string> options;
    bool hasTourPath = false;   // "-t" or "-jsonpath" met
    bool recover = false;       // "-r" met
    std::string error;          // the message of missingValue, without line end

    bool has(const std::string& option) const { return options.count(option) != 0; }
    std::string value(const std::string& option) const;
    // "-t" wins over "-jsonpath".
    std::string tourPath() const;
    // "-c", read as the C library does; 2 when absent, at least 1.
    int concurrency() const;
};

// Reads the arguments after the program name; sets no global.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// Handles the command line.  True when the program is to end, with the exit
// code in exitCode (0 for help and "quit", 1 for every failure; a job that
// runs to its end exits the process itself, 0 only when it was done); false when
// the windowed program is to start ("-r" and "-configpath" are then applied).
bool playInConsole(int argc, char** argv, int& exitCode);
bool playInConsole(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, int& exitCode);
bool playInConsole(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, int& exitCode, const ConsoleJobs& jobs);

// The console commands until "quit", which shuts the managers down, or the
// end of input, after which the job goes on to its end (waitForJob).
void runConsoleLoop(std::istream& in, std::ostream& out);
void runConsoleLoop(std::istream& in, std::ostream& out, const ConsoleJobs& jobs);

// The answer to the question whether to resume the last tournament: lines
// are read until one is "y"/"yes" or "n"/"no"; the end of input answers as
// "-no" does, with a message on `out`.
enum class ResumeAnswer { resume, discard, endOfInput };
ResumeAnswer readResumeAnswer(std::istream& in, std::ostream& out);

void show_usage(std::string appName);
void show_usage(const std::string& appName, std::ostream& out);
void show_help();
void show_help(std::ostream& out);
