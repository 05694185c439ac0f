/*
 * Decides from the command line whether the program runs in the console or goes on to its window,
 * and serves the console while a job runs. parseCommandLine() only collects what was given;
 * playInConsole() then applies the global settings, starts a tournament or an engine detection
 * through ConsoleJobs, and stays in runConsoleLoop() until "quit" or the end of input. The
 * overloads without streams or jobs fill in the standard streams and consoleJobs(), so the logic
 * itself can run on other streams and jobs.
 */
#include "app/console/console.h"

#include <cstdlib>
#include <iostream>

#include <QString>

#include "core/base/helpers.h"
#include "core/report/report.h"
#include "uikit/config/configpath.h"
#include "uikit/settings/settings.h"

namespace quorvel {
std::atomic<bool> quorvelVerbose{false};
std::atomic<bool> consoleMode{false};
}  // namespace quorvel

namespace {

// Options whose next argument is their value, whatever it looks like.
bool takesValue(const std::string& arg)
{
    return arg == "-t" || arg == "-jsonpath" || arg == "-d" || arg == "-c" || arg == "-v" ||
           arg == "-configpath";
}

// Leaves consoleMode as it was found, whichever way the console mode ends.
// The libraries' messages are printed while the console mode runs, as the
// console user reads them there.
struct ConsoleModeScope {
    // The sink member is built before this body and destroyed after the destructor's body, so
    // messages are already printed when consoleMode turns true and still are when it turns false.
    ConsoleModeScope() { quorvel::consoleMode = true; }
    ~ConsoleModeScope() { quorvel::consoleMode = false; }
    quorvel::ScopedReportSink printing{quorvel::printReport};
};

}  // namespace

std::string CommandLine::value(const std::string& option) const
{
    // Uses find() because operator[] would insert an entry, after which has() would report an
    // option that was not given. The parser refuses empty values, so for parsed options an empty
    // result means the option is absent.
    const auto it = options.find(option);
    return it == options.end() ? std::string() : it->second;
}

std::string CommandLine::tourPath() const
{
    return has("-t") ? value("-t") : value("-jsonpath");
}

int CommandLine::concurrency() const
{
    if (!has("-c")) return 2;
    // A detector allowed no probe at a time would never finish.
    const int n = std::atoi(value("-c").c_str());
    // Text that is no number reads as 0 and so becomes 1: "-c abc" gives 1, "-c -3" gives 1, "-c
    // 4" gives 4.
    return n < 1 ? 1 : n;
}

// Reads from left to right and stops at the first help option or error, keeping what was read
// before it: "-r -h" returns help with recover set. An option given twice keeps its last value.
CommandLine parseCommandLine(const std::vector<std::string>& args)
{
    CommandLine cl;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& arg = args[i];
        if (arg.empty() || arg[0] != '-') {
            cl.outcome = CommandLine::Outcome::badArgument;
            return cl;
        }
        if (arg == "-h" || arg == "--help") {
            cl.outcome = CommandLine::Outcome::help;
            return cl;
        }
        // Kept in its own field and not in options, so has("-r") stays false.
        if (arg == "-r") {
            cl.recover = true;
            continue;
        }
        if (takesValue(arg)) {
            if (arg == "-t" || arg == "-jsonpath") cl.hasTourPath = true;
            // The bound is tested first, since args[i + 1] does not exist for the last argument.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                cl.outcome = CommandLine::Outcome::missingValue;
                cl.error = arg + " requires one argument.";
                return cl;
            }
            // Steps over the value so that the loop does not read it as an option: in "-d -u" the
            // folder is "-u" and no "-u" flag is set.
            cl.options[arg] = args[++i];
            continue;
        }
        // A flag is stored under its own name, which is enough for has(). Options unknown to the
        // program end up here too and raise no error.
        cl.options[arg] = arg;
    }
    return cl;
}

bool playInConsole(int argc, char** argv, int& exitCode)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; i++) {
        // A std::string must not be built from a null pointer; the empty text used in its place is
        // then refused as a bad argument.
        args.emplace_back(argv[i] ? argv[i] : "");
    }
    return playInConsole(args, std::cin, std::cout, std::cerr, exitCode);
}

bool playInConsole(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, int& exitCode)
{
    return playInConsole(args, in, out, err, exitCode, consoleJobs());
}

bool playInConsole(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, int& exitCode, const ConsoleJobs& jobs)
{
    exitCode = 0;
    const CommandLine cl = parseCommandLine(args);

    // Both take effect as they are read, for the windowed start too.
    if (cl.recover) recoverMode = true;
    if (cl.has("-configpath")) {
        // Has to be set before a job starts: the jobs in consolewiring.cpp read it to choose the
        // folder of their files.
        mainConfigPath = QString::fromUtf8(cl.value("-configpath").c_str());
    }

    switch (cl.outcome) {
    case CommandLine::Outcome::help:
        show_usage(quorvel::getAppName(), out);
        return true;
    case CommandLine::Outcome::badArgument:
        show_usage(quorvel::getAppName(), out);
        exitCode = 1;
        return true;
    case CommandLine::Outcome::missingValue:
        err << cl.error << std::endl;
        exitCode = 1;
        return true;
    case CommandLine::Outcome::proceed:
        break;
    }

    // Without a tournament path this is no failure: exitCode stays 0 and the caller opens the
    // window. The options handled below then have no effect.
    if (!cl.hasTourPath) {
        return false;
    }

    if (cl.has("-v")) {
        // Only the exact text "on" switches it on; "-v ON" switches it off. Without "-v" the flag
        // is left alone.
        quorvel::quorvelVerbose = cl.value("-v") == "on";
    }
    if (cl.has("-profile")) {
        out << "Sorry: profile has just been implemented for Windows only." << std::endl;
    }

    // Lives until the function returns, so it also covers the command loop, during which the job's
    // messages still arrive.
    ConsoleModeScope scope;
    if (cl.has("-u")) {
        // A job may be left unset, and calling an empty std::function throws, so each one is
        // tested before its call.
        if (!jobs.detectEngines) {
            err << "Error: engine detection is not available in this build." << std::endl;
            exitCode = 1;
            return true;
        }
        // A true result means only that the detection has started. On false the job has already
        // printed the reason, so just the exit code is set here.
        if (!jobs.detectEngines(cl.value("-d"), cl.concurrency(), cl.tourPath())) {
            exitCode = 1;
            return true;
        }
    } else {
        const std::string path = cl.tourPath();
        if (!jobs.runTournament) {
            err << "Error: cannot run the tournament " << path
                << ": tournaments are not available in this build." << std::endl;
            exitCode = 1;
            return true;
        }
        if (!jobs.runTournament(path, cl.has("-yes"), cl.has("-no"))) {
            err << "Error: cannot start the tournament " << path << "." << std::endl;
            exitCode = 1;
            return true;
        }
    }

    // The started job works on while this thread reads commands. Returning ends the program, so
    // the loop must not come back early; with the jobs of consolewiring.cpp it returns only after
    // "quit", as their waitForJob never does.
    runConsoleLoop(in, out, jobs);
    return true;
}

void runConsoleLoop(std::istream& in, std::ostream& out)
{
    runConsoleLoop(in, out, consoleJobs());
}

void runConsoleLoop(std::istream& in, std::ostream& out, const ConsoleJobs& jobs)
{
    std::string line;
    bool quit = false;
    // quit is tested before getline(), so no further line is waited for once "quit" has been read.
    while (!quit && std::getline(in, line)) {
        quorvel::trim(line);
        if (line.empty()) continue;
        const std::vector<std::string> words = quorvel::splitString(line, ' ');
        if (words.empty()) continue;

        const std::string& command = words[0];
        if (command == "help") {
            show_help(out);
        } else if (command == "status") {
            if (jobs.tournamentStatus) {
                out << jobs.tournamentStatus() << std::endl;
            } else {
                out << "No tournament is running." << std::endl;
            }
        } else if (command == "v") {
            quorvel::quorvelVerbose = words.size() > 1 && words[1] == "on";
        } else if (command == "quit") {
            quit = true;
        } else {
            out << line << ": unknown command!" << std::endl;
            show_help(out);
        }
    }
    // Leaving by "quit" stops the job and returns at once, while the end of input leaves the job
    // running and waits for it. The two must stay apart, or a run with closed input would be cut
    // off at its start.
    if (quit) {
        if (jobs.shutdown) jobs.shutdown();
        return;
    }
    // Scripts, cron jobs and CI run with their input closed: the job plays
    // on and ends the program itself.
    if (jobs.waitForJob) jobs.waitForJob();
}

// Other lines, empty ones included, are skipped without a new prompt, and case counts: after
// "maybe" and "Y", a third line "y" gives resume. Lines read here are used up and do not reach a
// command loop on the same stream.
ResumeAnswer readResumeAnswer(std::istream& in, std::ostream& out)
{
    std::string line;
    while (std::getline(in, line)) {
        quorvel::trim(line);
        if (line == "y" || line == "yes") return ResumeAnswer::resume;
        if (line == "n" || line == "no") return ResumeAnswer::discard;
    }
    out << "No answer before the end of input: the last tournament is not resumed." << std::endl;
    // Kept distinct from discard so that a caller can tell silence from a "no"; the caller in
    // consolewiring.cpp resumes on resume alone.
    return ResumeAnswer::endOfInput;
}

void show_usage(std::string appName)
{
    show_usage(appName, std::cout);
}

void show_usage(const std::string& appName, std::ostream& out)
{
    // The long pieces are raw strings: backslashes in the paths are printed as they stand, line
    // breaks and indentation show up in the output, and a closing parenthesis directly followed by
    // a double quote would end the piece.
    out << "Usage: " << appName << " <option>\n"
        << R"(Options:
  -h           Show this help message
  -t PATH      A path to json tour file and is also used to run/manage tournament/matches,
               e.g. quorvel -t c:\t5.json, to run a tournament whose conditions are specified in t5.json file.
  -yes         A flag to auto answer yes when being ask (to resume a tournament).
               e.g., quorvel -yes -t c:\t5.json, to resume the tournament that was stopped before,
               without waiting for y/n answer.
  -no          A flag to auto answer no when being ask (to resume a tournament).
  -u           A flag to create/update engines and tournament json files. ex.
               quorvel -u -d c:\myengines, to create/update engines.json file and tour.json file, where
               engines are located in c:\myengines. engines.json and tour.json files will be located on
               the folder where quorvel.exe is.
               quorvel -u -t c:\t5.json, to update t5.json file, it will not run the tournament.
  -c VALUE     Concurrency, it is used to execute a task faster. ex.
               quorvel -u -c 4, to update tour.json and engines.json files.
               quorvel -u -c 4 -d c:\myengines, to create and update engines.json file based on the engines found
               in c:\myengines.
  -d PATH      PATH is the location of the engines and may contain subfolders. It is also used to
               create engines.json and tour.json files. ex.
               quorvel -u -d c:\myengines, will create engines.json and tour.json files at the folder where
               quorvel.exe is located. quorvel will search the engines located in c:\myengines in this case.
  -v on|off    turn on/off verbose (default on)
  -configpath  PATH paht of all configuration files

Examples:
)"
        << "  " << appName << R"( -jsonpath c:\tour.json)" << "\n"
        << "  " << appName << R"( -u -d c:\mainenginefolder)" << "\n"
        << "  " << appName << R"( -u -c 4 -jsonpath c:\tour.json -d c:\mainenginefolder)" << "\n"
        << "  To update tour.json and engines.json in current folder:\n"
        << "  " << appName << " -u -c 4\n"
        << R"(
FAQ:
    Q1. How to create engines.json file?
    A1. quorvel -u -d c:\chess\engines
where:
    c:\chess\engines is the path of your engines and engines.json file will be
    created in the same folder where quorvel.exe is.
    That command line also creates a tour.json file that can be edited and used to
    run a tournament.

    Q2. How to run a tournament?
    A2. Create a tournament file say tour.json then type,
    quorvel -t c:\quorvel\tour.json
)"
        << "\n" << std::flush;
}

void show_help()
{
    show_help(std::cout);
}

void show_help(std::ostream& out)
{
    // The command names are written out here and compared separately in runConsoleLoop(), so a new
    // or renamed command has to be changed in both places.
    out << "Usage:\n"
           "  help                    show this help message\n"
           "  status                  current result\n"
           "  v [on|off]              verbose on/off. Show/Don't show individual match (default on)\n"
           "  quit                    quit\n"
           "\n"
        << std::flush;
}
