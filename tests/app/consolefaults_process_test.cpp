// Console runs as scripts and CI use them, under faults: standard input at
// its end, the exit codes, engine probes that never finish their handshake,
// logs that cannot be written (full disk, missing or read-only folders),
// kills at any moment followed by a resume, and engines that ignore every
// request to stop.
#include <gtest/gtest.h>
#include <json/json.h>
#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "childprocess.h"
#include "common/testdata.h"
#include "consolefiles.h"
#include "consolerun.h"

namespace {

using namespace std::chrono_literals;

const std::string faultsProgram = qvgtest::builtFile(QVG_APP_BINARY);
const std::string gamesPath = std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin") + ":/usr/games";

using apptest::fileExists;
using apptest::quoted;
using apptest::readFile;
using apptest::readJson;

void writeScript(const std::string& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
}

using apptest::parsePgn;
using apptest::PgnGame;

// A game is whole when its move text ends with the result its tags name.
bool isWhole(const PgnGame& g)
{
    const auto result = g.tags.find("Result");
    if (result == g.tags.end()) return false;
    std::string moves = g.moves;
    while (!moves.empty() && (moves.back() == '\n' || moves.back() == ' ')) moves.pop_back();
    return moves.size() >= result->second.size() &&
           moves.compare(moves.size() - result->second.size(), std::string::npos, result->second) == 0;
}

void expectCleanPgn(const std::string& path)
{
    const std::string pgnExtract = qvgtest::findProgram("pgn-extract");
    if (pgnExtract.empty()) {
        ADD_FAILURE() << "pgn-extract is not installed";
        return;
    }
    const auto r = apptest::runChild(pgnExtract, {"-s", "-r", path}, "", {}, 20000);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
}

// The results of the "Result:" table of the statistics text after `from`:
// name -> games, wins, draws, losses.
std::map<std::string, std::vector<int>> reportTable(const std::string& text, size_t from)
{
    std::map<std::string, std::vector<int>> table;
    const auto start = text.find("Result:\n", from);
    if (start == std::string::npos) return table;
    std::istringstream in(text.substr(start));
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line) && !line.empty()) {
        std::istringstream row(line);
        std::string number, name;
        int g, w, d, l;
        if (!(row >> number >> name >> g >> w >> d >> l)) break;
        table[name] = {g, w, d, l};
    }
    return table;
}

std::map<std::string, std::vector<int>> tableOf(const std::vector<PgnGame>& games)
{
    std::map<std::string, std::vector<int>> table;
    for (const auto& g : games) {
        auto& w = table[g.tags.at("White")];
        auto& b = table[g.tags.at("Black")];
        w.resize(4);
        b.resize(4);
        w[0]++;
        b[0]++;
        const std::string r = g.tags.at("Result");
        if (r == "1-0") {
            w[1]++;
            b[3]++;
        } else if (r == "0-1") {
            b[1]++;
            w[3]++;
        } else {
            w[2]++;
            b[2]++;
        }
    }
    return table;
}

// Each live (not zombie) process: its pid, its process group and its command line.
template <typename Visit>
void forEachLiveProcess(Visit visit)
{
    DIR* dir = opendir("/proc");
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        int ppid = 0, pgrp = 0;
        rest >> state >> ppid >> pgrp;
        if (state == 'Z') continue;
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
        const std::string command((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        visit(pid, pgrp, command);
    }
    closedir(dir);
}

// Processes whose process group is `group` (an engine and all it started).
std::vector<int> groupMembers(int group)
{
    std::vector<int> found;
    forEachLiveProcess([&](int pid, int pgrp, const std::string&) {
        if (pgrp == group) found.push_back(pid);
    });
    return found;
}

// Processes whose command line holds `marker` (as pgrep -f finds them).
std::vector<int> processesWith(const std::string& marker)
{
    std::vector<int> found;
    forEachLiveProcess([&](int pid, int, const std::string& command) {
        if (command.find(marker) != std::string::npos) found.push_back(pid);
    });
    return found;
}

class ConsoleFaultsTest : public ::testing::Test {
protected:
    qvgtest::TempDir dir;

    std::string conf() const { return dir.file("conf"); }
    std::string playingFile() const { return conf() + "/quorvelplaying.json"; }
    std::string tourPath() const { return dir.file("tour.json"); }

    std::map<std::string, std::string> env() const
    {
        return {{"HOME", dir.path()}, {"XDG_CONFIG_HOME", dir.file("xdg")}, {"PATH", gamesPath}};
    }

    struct Engine {
        std::string name, protocol, command;
        std::vector<std::string> initStrings = {};   // the program's arguments
    };

    void writeEngines(const std::vector<Engine>& engines) const
    {
        std::ofstream out(dir.file("engines.json"));
        out << "[\n";
        for (size_t i = 0; i < engines.size(); i++) {
            out << (i ? ",\n" : "") << R"( {"app": {"name": )" << quoted(engines[i].name) << R"(, "protocol": )"
                << quoted(engines[i].protocol) << R"(, "command": )" << quoted(engines[i].command);
            if (!engines[i].initStrings.empty()) {
                out << R"(, "initStrings": [)";
                for (size_t a = 0; a < engines[i].initStrings.size(); a++)
                    out << (a ? ", " : "") << quoted(engines[i].initStrings[a]);
                out << "]";
            }
            out << "}}";
        }
        out << "\n]\n";
    }

    // depth above 0: a depth control, with no clock at all.
    void writeTour(const std::vector<std::string>& players, const std::string& pgnPath, int gamesPerPair = 2,
                   double time = 1.0, double increment = 0.05, int lengthDraw = 40, bool oneFile = true,
                   int depth = 0) const
    {
        std::ofstream out(tourPath());
        out << "{\n"
            << R"( "base": {"concurrency": 2, "event": "Faults", "site": "Here", "games per pair": )" << gamesPerPair
            << R"(, "swap pair sides": true, "type": "roundrobin", "resumable": true},)" << "\n"
            << R"( "engine configurations": {"path": )" << quoted(dir.file("engines.json")) << "},\n"
            << R"( "logs": {"mode": true, "pgn": {"mode": true, "one file": )" << (oneFile ? "true" : "false")
            << R"(, "path": )" << quoted(pgnPath)
            << R"(}, "engine": {"mode": false}},)" << "\n"
            << R"( "game adjudication": {"mode": true, "tablebase": false, "draw if game length over": )"
            << lengthDraw << "},\n"
            << R"( "overall options": {"base": {"mode": true, "threads": 1, "memory": 16}},)" << "\n"
            << R"( "players": [)";
        for (size_t i = 0; i < players.size(); i++) out << (i ? ", " : "") << quoted(players[i]);
        out << "],\n";
        if (depth > 0) {
            out << R"( "time control": {"mode": "depth", "depth": )" << depth << "}\n}\n";
            return;
        }
        out << R"( "time control": {"mode": "standard", "moves": 0, "time": )" << time << R"(, "increment": )"
            << increment << R"(, "margin": 0.5})" << "\n}\n";
    }

    // Standard input is at its end from the start, as in a script.
    apptest::ChildResult runClosed(const std::vector<std::string>& args, int timeoutMs)
    {
        std::vector<std::string> all = {"-c", "cd \"$0\" && exec \"$@\"", dir.path(), faultsProgram};
        all.insert(all.end(), args.begin(), args.end());
        return apptest::runChild("/bin/sh", all, "", env(), timeoutMs);
    }
};

// ---- exit codes ----

TEST_F(ConsoleFaultsTest, ExitCodesTellWhetherTheJobWasDone)
{
    const std::string engineFolder = dir.file("engines");
    ASSERT_EQ(mkdir(engineFolder.c_str(), 0755), 0);
    // Answers the UCI handshake at once: detection finds it in its first try.
    writeScript(engineFolder + "/quick",
                "while read -r line; do case \"$line\" in\n"
                "uci) echo 'id name Quick'; echo uciok ;;\n"
                "isready) echo readyok ;;\n"
                "quit) exit 0 ;;\n"
                "esac; done\n");
    const std::string emptyFolder = dir.file("empty");
    ASSERT_EQ(mkdir(emptyFolder.c_str(), 0755), 0);
    writeEngines({{"Known", "uci", engineFolder + "/quick"}});
    std::ofstream(dir.file("one.json")) << R"({"engine configurations": {"path": )" << quoted(dir.file("engines.json"))
                                        << R"(}, "players": ["Known"]})";

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        std::string message;   // on the standard error stream; empty: nothing there
        std::string written;   // a file the run must leave; empty: none asked
    };
    const std::vector<Case> cases = {
        {"missing tournament file", {"-t", "missing.json"}, 1, "Error: cannot start the tournament missing.json.", ""},
        {"no engine folder", {"-u", "-t", "t.json"}, 1, "Error: no engine folder: give it with -d PATH.", ""},
        {"folder without engines", {"-u", "-d", emptyFolder, "-t", "t.json"}, 1, "Error: no executable file", ""},
        {"tournament that cannot start", {"-t", "one.json"}, 1, "Error: cannot start the tournament one.json.", ""},
        {"detection that wrote nothing",
         {"-u", "-d", engineFolder, "-t", dir.file("no/such/folder/t.json")},
         1,
         "Error: cannot write the tournament file " + dir.file("no/such/folder/t.json"),
         ""},
        {"detection that wrote its files", {"-u", "-d", engineFolder, "-t", "new.json"}, 0, "", "new.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(dir.file("quorvelengines.json").c_str());
        const auto r = runClosed(c.args, 30000);
        ASSERT_FALSE(r.timedOut) << r.out << r.err;
        EXPECT_EQ(r.exitCode, c.code) << r.out << r.err;
        if (c.message.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
        if (!c.written.empty()) {
            EXPECT_TRUE(readJson(dir.file(c.written)).isObject()) << r.out;
        }
    }
}

// ---- probes that never finish ----

TEST_F(ConsoleFaultsTest, DetectionEndsWithinTheProbeBudgetWithInputClosed)
{
    const std::string folder = dir.file("engines");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // Starts its feature negotiation and never finishes it.
    writeScript(folder + "/doneless",
                "while read -r line; do case \"$line\" in\n"
                "'protover 2') echo 'feature done=0' ;;\n"
                "esac; done\n");
    // Prints nothing at all, whatever it is told.
    writeScript(folder + "/mute", "exec cat > /dev/null\n");
    writeScript(folder + "/quick",
                "while read -r line; do case \"$line\" in\n"
                "uci) echo 'id name Quick'; echo uciok ;;\n"
                "isready) echo readyok ;;\n"
                "quit) exit 0 ;;\n"
                "esac; done\n");
    const std::string gnuchessx = qvgtest::findProgram("gnuchessx");
    if (!gnuchessx.empty()) {
        ASSERT_EQ(symlink(gnuchessx.c_str(), (folder + "/gnuchessx").c_str()), 0);
    }

    // 12 s of UCI and 12 s of WinBoard for each silent program, four at once.
    const auto started = std::chrono::steady_clock::now();
    const auto r = runClosed({"-u", "-d", folder, "-c", "4", "-t", "tour.json"}, 60000);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(r.timedOut) << r.out << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_LT(took, 45s);
    for (const char* name : {"doneless", "mute"}) {
        EXPECT_NE(r.out.find("  not an engine: " + folder + "/" + name), std::string::npos) << r.out;
    }
    if (!gnuchessx.empty()) {
        const bool judged = r.out.find("not an engine: " + folder + "/gnuchessx") != std::string::npos ||
                            r.out.find(", wb") != std::string::npos;
        EXPECT_TRUE(judged) << r.out;
    }
    EXPECT_NE(r.out.find("OK, an engine detected: Quick, uci"), std::string::npos) << r.out;
    const Json::Value tour = readJson(dir.file("tour.json"));
    ASSERT_TRUE(tour.isObject()) << r.out;
    // GNU Chess may pass as a WinBoard engine when it answers in time, and
    // then it can come first: Quick only has to be among the players.
    bool quickPlays = false;
    for (const Json::Value& player : tour["players"]) quickPlays |= player.asString() == "Quick";
    EXPECT_TRUE(quickPlays) << tour.toStyledString();
    EXPECT_TRUE(readJson(dir.file("quorvelengines.json")).isArray());
}

// ---- files that cannot be written ----

TEST_F(ConsoleFaultsTest, UnwritableFilesStopTheRunBeforeTheFirstGame)
{
    writeScript(dir.file("never"), "echo started >> \"$0.ran\"; exec cat > /dev/null\n");
    writeEngines({{"a", "uci", dir.file("never")}, {"b", "uci", dir.file("never")}});
    ASSERT_EQ(mkdir(dir.file("afolder").c_str(), 0755), 0);

    struct Case {
        const char* name;
        std::string pgnPath;
        std::string confFolder;
        std::string message;
    };
    std::vector<Case> cases = {
        {"log in a missing folder", dir.file("missing/games.pgn"), conf(),
         "Error: cannot write the PGN log " + dir.file("missing/games.pgn") + ": No such file or directory"},
        {"log path that is a folder", dir.file("afolder"), conf(),
         "Error: cannot write the PGN log " + dir.file("afolder") + ": Is a directory"},
    };
    // A read-only folder: root writes through permission bits, so it needs a
    // read-only mount there.
    const std::string readOnly = dir.file("readonly");
    ASSERT_EQ(mkdir(readOnly.c_str(), 0555), 0);
    bool mounted = false;
    if (geteuid() == 0) mounted = mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (geteuid() != 0 || mounted) {
        cases.push_back({"read-only configuration folder", dir.file("games.pgn"), readOnly,
                         "Error: cannot write the playing file " + readOnly + "/quorvelplaying.json: "});
    } else {
        std::cout << "[   INFO   ] no read-only folder can be made here: that case is left out\n";
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeTour({"a", "b"}, c.pgnPath);
        const auto r = runClosed({"-configpath", c.confFolder, "-t", "tour.json"}, 20000);
        ASSERT_FALSE(r.timedOut) << r.out << r.err;
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fileExists(dir.file("never.ran"))) << "an engine was started";
        EXPECT_FALSE(fileExists(dir.file("games.pgn")));
    }
    if (mounted) umount(readOnly.c_str());
}

TEST_F(ConsoleFaultsTest, FullDiskKeepsTheLogWholeAndTheResultsInThePlayingFile)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    writeEngines({{"sf1", "uci", stockfish}, {"sf2", "uci", stockfish}});

    // Room for a game or two: a small file system where one can be mounted,
    // else a file-size limit on the program.
    const std::string logFolder = dir.file("logs");
    ASSERT_EQ(mkdir(logFolder.c_str(), 0755), 0);
    const bool mounted = geteuid() == 0 && mount("tmpfs", logFolder.c_str(), "tmpfs", 0, "size=256k") == 0;
    const std::string pgn = logFolder + "/games.pgn";
    // Earlier games fill the log up to about 3 KB before its limit.
    const size_t room = 3000, limit = 256 * 1024;
    std::string filler;
    while (filler.size() + room < limit) {
        filler += "[Event \"Earlier\"]\n[White \"x\"]\n[Black \"y\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n\n";
    }
    std::ofstream(pgn) << filler;
    const size_t before = readFile(pgn).size();

    writeTour({"sf1", "sf2"}, pgn, 4, 0.5, 0.03, 40);
    std::vector<std::string> args = {"-configpath", conf(), "-t", "tour.json"};
    apptest::ChildResult r;
    if (mounted) {
        r = runClosed(args, 90000);
    } else {
        std::cout << "[   INFO   ] no tmpfs here: a file-size limit stands in for the full disk\n";
        std::vector<std::string> all = {"-c", "ulimit -f " + std::to_string(limit / 512) + " && cd \"$0\" && exec \"$@\"",
                                        dir.path(), faultsProgram};
        all.insert(all.end(), args.begin(), args.end());
        r = apptest::runChild("/bin/sh", all, "", env(), 90000);
    }
    const std::string text = readFile(pgn);
    if (mounted) umount(logFolder.c_str());

    ASSERT_FALSE(r.timedOut) << r.out << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("Error: cannot write the PGN log " + pgn + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Tournament finished."), std::string::npos) << r.out;

    // Only whole games went in, and at least one did not.
    ASSERT_GE(text.size(), before);
    EXPECT_EQ(text.compare(0, before, filler), 0);
    const auto added = parsePgn(text.substr(before));
    EXPECT_LT(added.size(), 4u);
    for (const auto& g : added) EXPECT_TRUE(isWhole(g)) << g.moves;

    // Every result is kept in the playing file.
    const Json::Value playing = readJson(playingFile());
    ASSERT_EQ(playing["recordList"].size(), 4u) << r.err;
    for (const auto& record : playing["recordList"]) {
        const std::string result = record["result"].asString();
        EXPECT_FALSE(result.empty() || result == "*") << record;
    }
}

// ---- kills at any moment ----

// The games of a log written one file per game ("games-3) .pgn" for game 3),
// with the number of files, each of which must hold one game.
struct GameFiles {
    std::vector<PgnGame> games;
    int files = 0;
    int filesNotHoldingOneGame = 0;
    size_t bytes = 0;
};

GameFiles gameFilesIn(const std::string& folder, const std::string& stem)
{
    GameFiles found;
    DIR* d = opendir(folder.c_str());
    if (!d) return found;
    while (dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        if (name.compare(0, stem.size() + 1, stem + "-") != 0) continue;
        const std::string text = readFile(folder + "/" + name);
        const auto games = parsePgn(text);
        found.files++;
        found.bytes += text.size();
        if (games.size() != 1) found.filesNotHoldingOneGame++;
        found.games.insert(found.games.end(), games.begin(), games.end());
    }
    closedir(d);
    return found;
}

class ConsoleKills : public ConsoleFaultsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ConsoleKills, TwentyKillsThenResumeLeaveEveryGameOnce)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    const bool oneFile = GetParam();
    writeEngines({{"sf1", "uci", stockfish}, {"sf2", "uci", stockfish}});
    const std::string pgn = dir.file("games.pgn");
    const int games = 8;
    writeTour({"sf1", "sf2"}, pgn, games, 0.3, 0.02, 20, oneFile);
    // What has reached the log so far, in bytes.
    auto logged = [&] { return oneFile ? readFile(pgn).size() : gameFilesIn(dir.path(), "games").bytes; };

    std::mt19937 random(20240601u);
    for (int kill = 0; kill < 20; kill++) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        apptest::ConsoleRun run(faultsProgram, {"-configpath", conf(), "-t", "tour.json", "-yes"}, env(), dir.path());
        if (kill % 2 == 0) {
            // Right after a game reached the log: the playing file is rewritten a few ticks later.
            const size_t size = logged();
            run.waitFor([&] { return logged() != size; }, 20000ms);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(50, 1500)(random)));
        }
        run.killHard();
        if (!fileExists(playingFile())) break;   // the tournament finished before the kill
    }

    apptest::ConsoleRun last(faultsProgram, {"-configpath", conf(), "-t", "tour.json", "-yes"}, env(), dir.path());
    last.closeInput();
    if (fileExists(playingFile())) {
        ASSERT_TRUE(last.waitForExit(120s)) << last.out() << last.err();
        EXPECT_EQ(last.exitCode, 0) << last.err();
    }

    std::vector<PgnGame> all;
    if (oneFile) {
        expectCleanPgn(pgn);
        all = parsePgn(readFile(pgn));
    } else {
        const GameFiles files = gameFilesIn(dir.path(), "games");
        EXPECT_EQ(files.files, games);
        EXPECT_EQ(files.filesNotHoldingOneGame, 0);
        all = files.games;
    }
    std::map<std::string, int> boards;
    for (const auto& g : all) boards[g.tags.at("Board")]++;
    EXPECT_EQ(all.size(), static_cast<size_t>(games));
    EXPECT_EQ(boards.size(), static_cast<size_t>(games));
    for (const auto& [board, count] : boards) EXPECT_EQ(count, 1) << "board " << board;
    for (const auto& g : all) EXPECT_TRUE(isWhole(g)) << g.moves;
    const std::string out = last.out();
    const auto final = out.find("Tournament finished.");
    if (final != std::string::npos) {
        EXPECT_EQ(reportTable(out, final), tableOf(all));
    }
    EXPECT_FALSE(fileExists(playingFile()));
}

INSTANTIATE_TEST_SUITE_P(Logs, ConsoleKills, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OneFile" : "FilePerGame";
                         });

// A kill that leaves what it cut for the resumed run: the first tag line of
// a game torn in a one-file log, or a game's own file the playing file does
// not know. The kill itself comes once the tournament has its playing file;
// what it would have torn is then written by the test.
TEST_F(ConsoleFaultsTest, ResumeMendsWhatTheKillLeftInTheLog)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    writeEngines({{"sf1", "uci", stockfish}, {"sf2", "uci", stockfish}});
    const struct {
        const char* name;
        bool oneFile;
        std::string torn;   // the text and the file it goes to
        std::string file;
    } cases[] = {
        {"first tag line cut", true, "[Ev", "games.pgn"},
        {"tag name whole, value cut", true, "[Event \"Fau", "games.pgn"},
        // Written for a game the playing file has not completed.
        {"unknown game file", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int games = 4;
        writeTour({"sf1", "sf2"}, dir.file("games.pgn"), games, 0.3, 0.02, 20, c.oneFile);
        {
            apptest::ConsoleRun run(faultsProgram, {"-configpath", conf(), "-t", "tour.json", "-no"}, env(), dir.path());
            ASSERT_TRUE(run.waitFor([&] { return fileExists(playingFile()); }, 30000ms)) << run.out() << run.err();
            run.killHard();
        }
        // The cut text comes after the playing file's last save, as the kill left it.
        std::string file = c.file, torn = c.torn;
        if (!c.oneFile) {
            const Json::Value playing = readJson(playingFile());
            int unfinished = -1;
            for (const auto& record : playing["recordList"]) {
                const std::string result = record["result"].asString();
                if (result.empty() || result == "*") unfinished = record["gameIdx"].asInt();
            }
            ASSERT_GE(unfinished, 0) << "the kill came after the last game";
            const std::string board = std::to_string(unfinished + 1);
            file = "games-" + board + ") .pgn";
            torn = "[Event \"Stale\"]\n[Board \"" + board +
                   "\"]\n[White \"sf1\"]\n[Black \"sf2\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n";
        }
        {
            std::ofstream out(dir.file(file), std::ios::app);
            out << torn;
        }
        apptest::ConsoleRun last(faultsProgram, {"-configpath", conf(), "-t", "tour.json", "-yes"}, env(), dir.path());
        last.closeInput();
        ASSERT_TRUE(last.waitForExit(120s)) << last.out() << last.err();
        EXPECT_EQ(last.exitCode, 0) << last.err();

        std::vector<PgnGame> all;
        if (c.oneFile) {
            expectCleanPgn(dir.file("games.pgn"));
            all = parsePgn(readFile(dir.file("games.pgn")));
        } else {
            const GameFiles files = gameFilesIn(dir.path(), "games");
            EXPECT_EQ(files.files, games);
            EXPECT_EQ(files.filesNotHoldingOneGame, 0);
            all = files.games;
        }
        std::set<std::string> boards;
        for (const auto& g : all) {
            EXPECT_TRUE(isWhole(g)) << g.moves;
            EXPECT_NE(g.tags.at("Event"), "Stale");
            boards.insert(g.tags.at("Board"));
        }
        EXPECT_EQ(all.size(), static_cast<size_t>(games));
        EXPECT_EQ(boards.size(), static_cast<size_t>(games));
        EXPECT_FALSE(fileExists(playingFile()));
        // The next case starts from nothing.
        std::remove(dir.file("games.pgn").c_str());
        for (int i = 1; i <= games; i++) std::remove(dir.file("games-" + std::to_string(i) + ") .pgn").c_str());
    }
}

// ---- engines that refuse to stop ----

TEST_F(ConsoleFaultsTest, EnginesThatIgnoreQuitAndSigtermAreGoneAtTheEnd)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    // A wrapper that ignores SIGINT and SIGTERM (so does the engine it starts),
    // keeps "quit" from the engine and holds its input open after the end.
    writeScript(dir.file("stubborn"),
                "trap '' INT TERM\n"
                "{ sed -u '/^quit/d'; exec sleep 1000; } | " + stockfish + "\n");
    writeEngines({{"stubborn", "uci", dir.file("stubborn")}, {"sf", "uci", stockfish}});
    writeTour({"stubborn", "sf"}, dir.file("games.pgn"), 2, 0.5, 0.03, 20);

    apptest::ConsoleRun run(faultsProgram, {"-configpath", conf(), "-t", "tour.json"}, env(), dir.path());
    run.closeInput();
    ASSERT_TRUE(run.waitForExit(60s)) << run.out() << run.err();
    EXPECT_EQ(run.exitCode, 0) << run.err();
    ASSERT_FALSE(run.engines().empty());
    std::vector<int> left;
    for (int engine : run.engines()) {
        for (int pid : groupMembers(engine)) left.push_back(pid);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the engines' groups are left";
    EXPECT_EQ(parsePgn(readFile(dir.file("games.pgn"))).size(), 2u);
}

// ---- engines that misbehave ----

// An engine that misbehaves in its own way plays Stockfish: each game ends
// with the faulty engine's loss and the reason, on the console and in the
// PGN log, the tournament finishes and no engine process is left. A depth
// control has no clock: nothing but the program's own judgement ends a game.
struct Misbehaviour {
    const char* mode;          // of faultengine.py
    const char* protocol;
    int after;                 // good moves before the fault
    const char* termination;   // of both games; null: the game goes on, no fault of either side
};

// Named in test listings by its mode and protocol, not as raw bytes.
void PrintTo(const Misbehaviour& m, std::ostream* out)
{
    *out << m.mode << ' ' << m.protocol;
}

class ConsoleMisbehaviour : public ConsoleFaultsTest, public ::testing::WithParamInterface<Misbehaviour> {};

TEST_P(ConsoleMisbehaviour, FaultyEngineLosesAndTheTournamentEnds)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QVG_REQUIRE_PROGRAM("python3", python);
    const Misbehaviour& m = GetParam();
    const bool winboard = std::string(m.protocol) == "wb";
    const std::string fairymax = qvgtest::findProgram("fairymax");
    if (winboard && fairymax.empty()) GTEST_SKIP() << "program not installed: fairymax";
    // The temporary folder marks this run's engines among all processes.
    writeEngines({{"bad", m.protocol, python,
                   {qvgtest::sourceFile("tests/engine/fakeengine/faultengine.py"), m.mode, std::to_string(m.after),
                    dir.path()}},
                  {"sf", "uci", stockfish}});
    writeTour({"bad", "sf"}, dir.file("games.pgn"), 2, 0, 0, 20, true, 6);
    auto environment = env();
    environment["QVG_FAULT_STOCKFISH"] = stockfish;
    environment["QVG_FAIRYMAX"] = fairymax;

    apptest::ConsoleRun run(faultsProgram, {"-configpath", conf(), "-t", "tour.json", "-no", "-v", "on"},
                            environment, dir.path());
    run.closeInput();
    ASSERT_TRUE(run.waitForExit(120s)) << run.out() << run.err();
    const std::string out = run.out();
    EXPECT_EQ(run.exitCode, 0) << run.err();
    EXPECT_NE(out.find("Tournament finished."), std::string::npos) << out;
    const bool gone = run.waitFor([&] { return processesWith(dir.path()).empty(); }, 5000ms);
    EXPECT_TRUE(gone) << processesWith(dir.path()).size() << " engine processes left";

    expectCleanPgn(dir.file("games.pgn"));
    const auto games = parsePgn(readFile(dir.file("games.pgn")));
    ASSERT_EQ(games.size(), 2u) << out;
    for (const auto& g : games) {
        const std::string white = g.tags.at("White"), result = g.tags.at("Result");
        const std::string termination = g.tags.count("Termination") ? g.tags.at("Termination") : "";
        SCOPED_TRACE(white + " as white: " + result + ", " + termination);
        EXPECT_TRUE(isWhole(g)) << g.moves;
        if (!m.termination) {
            EXPECT_TRUE(termination != "crash" && termination != "illegal move" && termination != "timeout" &&
                        termination.rfind("bad:", 0) != 0);
            continue;
        }
        EXPECT_EQ(termination, m.termination);
        EXPECT_EQ(result, white == "bad" ? "0-1" : "1-0");
        // The console names the result and why.
        const std::string line = (white == "bad" ? "bad (0-1) sf, " : "sf (1-0) bad, ") + termination;
        EXPECT_NE(out.find(line), std::string::npos) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, ConsoleMisbehaviour,
    ::testing::Values(Misbehaviour{"exit", "uci", 0, "crash"}, Misbehaviour{"exit7", "uci", 1, "crash"},
                      Misbehaviour{"crash", "uci", 1, "crash"},
                      Misbehaviour{"closeout", "uci", 1, "bad: closed its output"},
                      Misbehaviour{"none", "uci", 1, "illegal move"}, Misbehaviour{"null", "uci", 1, "illegal move"},
                      Misbehaviour{"illegal", "uci", 1, "illegal move"},
                      Misbehaviour{"san", "uci", 1, "illegal move"}, Misbehaviour{"huge", "uci", 1, nullptr},
                      Misbehaviour{"binary", "uci", 1, nullptr}, Misbehaviour{"noisy", "uci", 0, nullptr},
                      Misbehaviour{"flood", "uci", 1, nullptr},
                      Misbehaviour{"wbillegal", "wb", 1, "illegal move"},
                      Misbehaviour{"wbrefuse", "wb", 1, "illegal move"},
                      Misbehaviour{"wbresign", "wb", 1, "resign"}, Misbehaviour{"wbclaim", "wb", 1, "resign"}),
    [](const ::testing::TestParamInfo<Misbehaviour>& info) { return std::string(info.param.mode); });

// ---- end of input ----

TEST_F(ConsoleFaultsTest, TournamentWithInputClosedPlaysToItsEnd)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    writeEngines({{"sf1", "uci", stockfish}, {"sf2", "uci", stockfish}});
    writeTour({"sf1", "sf2"}, dir.file("games.pgn"), 2, 0.5, 0.03, 30);
    const auto r = runClosed({"-configpath", conf(), "-t", "tour.json", "-no"}, 90000);
    ASSERT_FALSE(r.timedOut) << r.out << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto final = r.out.find("Tournament finished.");
    ASSERT_NE(final, std::string::npos) << r.out;
    const auto logged = parsePgn(readFile(dir.file("games.pgn")));
    EXPECT_EQ(logged.size(), 2u);
    EXPECT_EQ(reportTable(r.out, final), tableOf(logged));
    EXPECT_FALSE(fileExists(playingFile()));
}

}  // namespace
