// A console tournament given bad input refuses before the first game: each
// case gives its message and exit code 1, and every file of the tournament
// folder (definition, engine list, playing file, backups, log) is left byte
// for byte as it was. A damaged playing file with a clean backup resumes
// from the backup and keeps the damaged file aside.
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "childprocess.h"
#include "common/testdata.h"
#include "consolefiles.h"

namespace {

namespace fs = std::filesystem;

// Lays out a tournament folder, runs the program inside it and compares checksums of the folder
// from before and after the run. SetUp makes the folders, a script engine that never moves and an
// earlier game log; the write helpers add the engine list and the tournament file. playingText
// builds on the tournament file, so writeTour has to run before it. Most refusals go through
// expectRefusal, while the resume tests place their own playing file and backups and check the
// outcome themselves.
const std::string refusalsProgram = qvgtest::builtFile(QVG_APP_BINARY);

using apptest::fileExists;
using apptest::parsePgn;
using apptest::quoted;
using apptest::readFile;

void writeFile(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    // Binary mode keeps the bytes exact, and the unnamed stream is closed at the end of the
    // statement, before chmod and before any run reads the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    // Sets the mode exactly, whatever the umask, and also when the file was there already.
    chmod(path.c_str(), mode);
}

// A 64-bit FNV-1a digest of a file's bytes.
uint64_t digest(const std::string& bytes)
{
    uint64_t h = 1469598103934665603ull;
    // The unsigned type matters: a signed byte such as 0xff would widen to 64 set bits and change
    // the whole of h, not just its low byte.
    for (unsigned char c : bytes) {
        h ^= c;
        // Unsigned multiplication wraps modulo 2^64, so the overflow is well defined.
        h *= 1099511628211ull;
    }
    return h;
}

// Every file and folder below root: a digest and size for files, "folder"
// for folders.
std::map<std::string, std::string> checksums(const std::string& root)
{
    // Sorted by path, so two snapshots compare equal whatever order the folder iterator delivers.
    std::map<std::string, std::string> sums;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        if (entry.is_directory()) {
            // Folders get an entry as well, so an empty folder that appears or vanishes shows up
            // as a difference.
            sums[path] = "folder";
        } else {
            const std::string bytes = readFile(path);
            // The size stands beside the digest so that a failed comparison tells a reader at once
            // whether a file grew or shrank. Modes and times are not recorded.
            sums[path] = std::to_string(bytes.size()) + " bytes, " + std::to_string(digest(bytes));
        }
    }
    return sums;
}

struct RefusalPlayer {
    std::string name;
    // Inserted into the engine list as it stands: a path has to pass through quoted() first, while
    // a bare 42 makes the command a number.
    std::string command;   // a JSON value
};

class ConsoleRefusalsTest : public ::testing::Test {
protected:
    qvgtest::TempDir dir;

    // The working folder of the run and the root of the checksums, so everything a refusal must
    // leave alone lies below it.
    std::string folder() const { return dir.file("tour"); }
    std::string at(const std::string& name) const { return folder() + "/" + name; }
    std::string conf() const { return at("conf"); }
    std::string playingFile() const { return conf() + "/quorvelplaying.json"; }
    std::string backupFolder() const { return conf() + "/tourbk"; }

    void SetUp() override
    {
        ASSERT_EQ(mkdir(folder().c_str(), 0755), 0);
        // mkdir makes one level at a time: conf needs the tournament folder, and the backup folder
        // needs conf.
        ASSERT_EQ(mkdir(conf().c_str(), 0755), 0);
        ASSERT_EQ(mkdir(backupFolder().c_str(), 0755), 0);
        // The home folder lies beside the tournament folder, so what a run writes there does not
        // enter the checksums.
        ASSERT_EQ(mkdir(dir.file("home").c_str(), 0755), 0);
        // Answers the handshake and never moves: its games end on time.
        // It answers "stop" as an engine does, so no run waits out the
        // bound for an engine that never answers.
        writeFile(at("mover"),
                  "#!/bin/sh\nwhile read -r line; do case \"$line\" in\n"
                  "uci) echo 'id name Mover'; echo uciok ;;\n"
                  "isready) echo readyok ;;\n"
                  "stop) echo 'bestmove 0000' ;;\n"
                  "quit) exit 0 ;;\n"
                  "esac; done\n",
                  0755);
        // An earlier run's log, which a refusal must not touch.
        writeFile(at("games.pgn"), "[Event \"Earlier\"]\n[White \"a\"]\n[Black \"b\"]\n[Result \"1-0\"]\n\n1-0\n\n");
    }

    std::map<std::string, std::string> env() const
    {
        return {{"HOME", dir.file("home")}, {"XDG_CONFIG_HOME", dir.file("home/xdg")}};
    }

    void writeEngines(const std::vector<RefusalPlayer>& players) const
    {
        std::string text = "[\n";
        for (size_t i = 0; i < players.size(); i++) {
            // The name is quoted here but the command is not, which lets a case supply a command
            // of the wrong JSON type.
            text += std::string(i ? ",\n" : "") + R"( {"app": {"name": )" + quoted(players[i].name) +
                    R"(, "protocol": "uci", "command": )" + players[i].command + "}}";
        }
        writeFile(at("engines.json"), text + "\n]\n");
    }

    void writeMovers(const std::vector<std::string>& names) const
    {
        std::vector<RefusalPlayer> players;
        // The same script serves under each name; its path is quoted because the command field is
        // raw JSON.
        for (const auto& name : names) players.push_back({name, quoted(at("mover"))});
        writeEngines(players);
    }

    // The tournament file; players and the time control as JSON texts.
    std::string tourText(const std::string& players, const std::string& timeControl,
                         const std::string& gamesPerPair = "1") const
    {
        // players, timeControl and gamesPerPair are pasted in unchecked, so a case can give a
        // wrong type or an object where a list belongs.
        return "{\n"
               R"( "base": {"concurrency": 1, "event": "Refusals", "site": "Here", "games per pair": )" +
               gamesPerPair + R"(, "type": "roundrobin", "resumable": true},)" + "\n" +
               R"( "engine configurations": {"path": )" + quoted(at("engines.json")) + "},\n" +
               R"( "logs": {"mode": true, "pgn": {"mode": true, "one file": true, "path": )" + quoted(at("games.pgn")) +
               R"(}, "engine": {"mode": false}},)" + "\n" +
               R"( "overall options": {"base": {"mode": true, "threads": 1, "memory": 16}},)" + "\n" +
               R"( "players": )" + players + ",\n" + R"( "time control": )" + timeControl + "\n}\n";
    }

    static std::string timeControl(const std::string& time)
    {
        // time is raw JSON too: "0" becomes the number 0, while "\"fast\"" becomes a text.
        return R"({"mode": "standard", "moves": 0, "time": )" + time + R"(, "increment": 0.01, "margin": 0.2})";
    }

    void writeTour(const std::string& players, const std::string& time = "0.2", const std::string& perPair = "1") const
    {
        writeFile(at("tour.json"), tourText(players, timeControl(time), perPair));
    }

    // A playing file as a run leaves it: the definition, its base and the
    // records; the first `played` records are finished.
    std::string playingText(const std::vector<std::pair<std::string, std::string>>& games, size_t played) const
    {
        // Starts from the tournament file on disk, so the definition in the playing file agrees
        // with it; writeTour must have run before.
        Json::Value root = apptest::readJson(at("tour.json"));
        root["base"]["fileIdx"] = -1;
        root["base"]["elapsed"] = 3;
        Json::Value list(Json::arrayValue);
        for (size_t i = 0; i < games.size(); i++) {
            Json::Value r;
            // A pair is given as white, black but stored the other way round: {"sf1", "sf2"}
            // becomes ["sf2", "sf1"].
            r["players"].append(games[i].second);   // black first
            r["players"].append(games[i].first);
            // With two games and played = 1, record 0 is "1-0" by "resign" and record 1 is "*"
            // with no reason, still to be played.
            r["result"] = i < played ? "1-0" : "*";
            r["reason"] = i < played ? "resign" : "";
            r["gameIdx"] = static_cast<int>(i);
            r["round"] = 0;
            // Two games in a row share a pair: four games get the ids 0, 0, 1, 1.
            r["pairId"] = static_cast<int>(i / 2);
            r["gameLen"] = 0;
            list.append(r);
        }
        root["recordList"] = list;
        // The styled form writes a blank on both sides of the colon, as in "gameIdx" : 0; the
        // resume test searches for exactly that text.
        return root.toStyledString();
    }

    apptest::ChildResult run(int timeoutMs = 30000) const
    {
        // The folder arrives as $0 and the program with its arguments as "$@", so no path needs
        // shell quoting. If cd fails the program is not started, and exec replaces the shell, so
        // the exit code is the program's own.
        return apptest::runChild("/bin/sh",
                                 {"-c", "cd \"$0\" && exec \"$@\"", folder(), refusalsProgram, "-configpath", conf(), "-t",
                                  "tour.json", "-yes"},
                                 "", env(), timeoutMs);
    }

    // The run refuses with the message and leaves every file as it was.
    void expectRefusal(const std::string& message)
    {
        // Taken after the caller has written its files, so the snapshot covers the bad input as
        // well.
        const auto before = checksums(folder());
        const auto r = run();
        // An ASSERT leaves this helper but not the calling test, whose loop goes on with its next
        // case.
        ASSERT_FALSE(r.timedOut) << r.out << r.err;
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("Tournament finished"), std::string::npos) << r.out;
        // A file found damaged gets a copy beside it, the same bytes.
        auto after = checksums(folder());
        for (auto it = after.begin(); it != after.end();) {
            const std::string& path = it->first;
            // Starts the search just before the final ".bk" and so finds the dot in front of the
            // stamp. For "a.json.5.bk" it starts at index 7 and finds index 6, which leaves
            // "a.json" as the name of the original.
            const size_t stamp = path.rfind('.', path.size() > 3 ? path.size() - 4 : 0);
            // Three things make a copy: the ending ".bk", an original of the shortened name, and
            // an equal size and digest. Anything else stays in the map and fails the comparison
            // below.
            const bool copy = path.size() > 3 && path.compare(path.size() - 3, 3, ".bk") == 0 &&
                              stamp != std::string::npos && after.count(path.substr(0, stamp)) &&
                              after.at(path.substr(0, stamp)) == it->second;
            // erase returns the next entry, which keeps the loop valid; path refers into the
            // erased entry and must not be used after this.
            it = copy ? after.erase(it) : std::next(it);
        }
        EXPECT_EQ(after, before) << r.out << r.err;
    }
};

TEST_F(ConsoleRefusalsTest, PlayersThatCannotPlayAreRefused)
{
    writeMovers({"sf1", "sf2"});
    // The cases for numbers, an object and a text expect just this common start, since they hold
    // no usable player name to report.
    const std::string refused = "Error: the tournament cannot be played with these players: ";
    const struct {
        const char* name;
        std::string players, message;
    } cases[] = {
        {"unknown players", R"(["nope1", "nope2"])", refused + "player nope1 (in \"players\") is not in the engine"},
        {"one unknown beside a known one", R"(["sf1", "nope2"])", refused + "player nope2"},
        {"a duplicate", R"(["sf1", "sf1"])", refused + "player sf1 is named more than once in \"players\""},
        {"numbers", "[1, 2]", refused},
        {"an object", R"({"a": "sf1", "b": "sf2"})", refused},
        {"a text", R"("sf1")", refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeTour(c.players);
        expectRefusal(c.message);
    }
}

TEST_F(ConsoleRefusalsTest, BadTimeControlsAndDefinitionsAreRefused)
{
    // Both players are valid here, so the refusal has to come from the time control, the number of
    // games or the broken text.
    writeMovers({"sf1", "sf2"});
    const std::string players = R"(["sf1", "sf2"])";
    const std::string invalid = "Error: \"time control\" is not valid: \"time\" ";
    // The "cut short" text ends after 120 characters, while its "base" object is still open, so it
    // cannot parse. The case for too many games asks for 2147483647 a pair, the largest signed
    // 32-bit number, far above the limit in the message.
    const struct {
        const char* name;
        std::string text, message;
    } cases[] = {
        {"time 0", tourText(players, timeControl("0")), invalid + "is not above 0"},
        {"negative time", tourText(players, timeControl("-5")), invalid + "is not above 0"},
        {"time as a text", tourText(players, timeControl("\"fast\"")), invalid},
        {"no time", tourText(players, R"({"mode": "standard", "moves": 0, "increment": 0.01})"),
         invalid + "is missing"},
        {"too many games", tourText(players, timeControl("0.2"), "2147483647"),
         "games, more than the limit of 1000000"},
        {"cut short", tourText(players, timeControl("0.2")).substr(0, 120),
         "Error: cannot read the tournament file tour.json: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the raw text instead of calling writeTour, which could not produce a cut file or
        // a time control without "time".
        writeFile(at("tour.json"), c.text);
        expectRefusal(c.message);
    }
}

TEST_F(ConsoleRefusalsTest, EnginesThatCannotStartAreNamedBeforeTheFirstGame)
{
    const std::string subfolder = at("engines");
    ASSERT_EQ(mkdir(subfolder.c_str(), 0755), 0);
    // A proper script except for its mode, so the missing execute bit is its one defect.
    writeFile(at("plain"), "#!/bin/sh\necho uciok\n", 0644);
    // The opposite case: it may be executed, but its first line is no "#!" line.
    writeFile(at("text"), "uci\nuciok\n", 0755);
    writeFile(at("empty"), "", 0755);
    // 64 bytes is the size of a 64-bit ELF header; the file is that header and nothing more.
    std::string header(64, '\0');
    // The literal is split because a hex escape takes in all the hex digits that follow: in
    // "\x7fELF" the E would join the escape.
    header.replace(0, 4, "\x7f" "ELF");
    // From here the bytes say: 64-bit, little-endian, ELF version 1, and at offset 16 an
    // executable file.
    header[4] = 2;
    header[5] = 1;
    header[6] = 1;
    header[16] = 2;
    // Offset 18 is the low byte of the machine number. Where char is signed it holds -73, which is
    // why the expected message converts it to unsigned char before printing 183.
    header[18] = static_cast<char>(183);   // AArch64
    char self[20] = {};
    // The first 20 bytes of the running test's own executable reach just past its machine number.
    // If the read fails, self stays zero and the header keeps 183.
    std::ifstream("/proc/self/exe", std::ios::binary).read(self, sizeof self);
    // The header must name a machine other than the one the test runs on, or it would not be
    // foreign.
    if (self[18] == header[18]) header[18] = 62;   // x86-64 on an AArch64 machine
    writeFile(at("foreign"), header, 0755);

    const std::string cannot = "Error: engine bad cannot be started: ";
    const struct {
        const char* name;
        std::string command, message;
    } cases[] = {
        {"missing", quoted(at("missing")), cannot + "its command " + at("missing") + " does not exist."},
        {"a folder", quoted(subfolder), cannot + "its command " + subfolder + " is a folder."},
        {"not executable", quoted(at("plain")), cannot + "its command " + at("plain") + " is not an executable file."},
        // Without a command of text the configuration is not a valid engine.
        {"a number", "42",
         "Error: the tournament cannot be played with these players: player bad (in \"players\") is not in the engine "
         "configurations."},
        {"a text without #!", quoted(at("text")),
         cannot + "its command " + at("text") + " is not a program: it is no ELF executable and has no #! line."},
        {"zero bytes", quoted(at("empty")), cannot + "its command " + at("empty") + " is an empty file."},
        {"another machine", quoted(at("foreign")),
         cannot + "its command " + at("foreign") + " is a program for another machine (ELF machine " +
             std::to_string(static_cast<unsigned char>(header[18])) + ")."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A working engine stands first in the list, so the message has to pick out "bad" and not
        // simply the first player.
        writeEngines({{"good", quoted(at("mover"))}, {"bad", c.command}});
        writeTour(R"(["good", "bad"])");
        expectRefusal(c.message);
    }
}

TEST_F(ConsoleRefusalsTest, ResumeRefusesPlayingFilesItCannotUse)
{
    writeMovers({"sf1", "sf2"});
    // Has to come before the playingText calls below, which read tour.json.
    writeTour(R"(["sf1", "sf2"])");
    const std::vector<std::pair<std::string, std::string>> games = {{"sf1", "sf2"}, {"sf2", "sf1"}};
    const std::string good = playingText(games, 1);
    // One unknown player is in the finished record and one in the waiting record; the message is
    // expected to name both.
    const std::string ghosts = playingText({{"sf1", "ghost1"}, {"ghost2", "sf1"}}, 1);
    std::string swapped = good;
    // Turns the number 0 of the first record into the text "0". The 13 characters replaced are
    // exactly "gameIdx" : 0 with its quotes, so the result still parses as JSON and fails on the
    // type alone.
    swapped.replace(swapped.find("\"gameIdx\" : 0"), 13, "\"gameIdx\" : \"0\"");

    const std::string cannotRead = "Error: the playing file " + playingFile() + " cannot be read: ";
    const std::string noBackup = "Error: no backup of the playing file in " + backupFolder() + " reads cleanly";
    const struct {
        const char* name;
        std::string playing;
        // Entry k is written with the suffix k + 1, so the first one becomes ".bk.1", the newest.
        std::vector<std::string> backups;   // newest first
        std::vector<std::string> messages;
    } cases[] = {
        {"players missing from the engine list", ghosts, {},
         {"Error: the playing file names players missing from the engine configurations (" + at("engines.json") +
          "): ghost1, ghost2."}},
        {"truncated, no backup", good.substr(0, good.size() / 2), {}, {cannotRead, noBackup}},
        {"empty, no backup", "", {}, {cannotRead + "the file is empty.", noBackup}},
        {"a wrong kind, no backup", swapped, {}, {cannotRead + "record 1 of \"recordList\": \"gameIdx\"", noBackup}},
        {"truncated, every backup damaged", good.substr(0, 40), {swapped, good.substr(0, 10)},
         {cannotRead, noBackup}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the backups of the case before; a clean or damaged leftover would change which
        // message is due.
        for (const auto& entry : fs::directory_iterator(backupFolder())) fs::remove(entry.path());
        writeFile(playingFile(), c.playing);
        for (size_t k = 0; k < c.backups.size(); k++) {
            writeFile(backupFolder() + "/quorvelplaying.json.bk." + std::to_string(k + 1), c.backups[k]);
        }
        // Compared directly, without the allowance for copies that expectRefusal makes: an added
        // file fails the case here.
        const auto before = checksums(folder());
        const auto r = run();
        ASSERT_FALSE(r.timedOut) << r.out << r.err;
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        for (const auto& message : c.messages) EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(checksums(folder()), before) << r.out << r.err;
    }
}

TEST_F(ConsoleRefusalsTest, DamagedPlayingFileResumesFromTheNewestCleanBackup)
{
    writeMovers({"sf1", "sf2"});
    // The movers lose on time: a short clock keeps the two games quick.
    writeTour(R"(["sf1", "sf2"])", "0.05", "2");
    const std::vector<std::pair<std::string, std::string>> games = {
        {"sf1", "sf2"}, {"sf2", "sf1"}, {"sf1", "sf2"}, {"sf2", "sf1"}};
    // Cut after 200 characters, in the middle of the JSON, so the file has content but cannot be
    // parsed.
    const std::string damaged = playingText(games, 2).substr(0, 200);
    writeFile(playingFile(), damaged);
    // The newest backup is damaged too; the next one reads cleanly.
    writeFile(backupFolder() + "/quorvelplaying.json.bk.1", damaged.substr(0, 50));
    const std::string clean = backupFolder() + "/quorvelplaying.json.bk.2";
    // The same text uncut: records 0 and 1 are finished, 2 and 3 are waiting.
    writeFile(clean, playingText(games, 2));
    // Counted before the run, because SetUp has already put one earlier game into the log.
    const size_t logged = parsePgn(readFile(at("games.pgn"))).size();

    // Twice the usual limit, since this run plays games until the clock ends them.
    const auto r = run(60000);
    ASSERT_FALSE(r.timedOut) << r.out << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The damage is still reported as an error, although the run goes on and exits with 0.
    EXPECT_NE(r.err.find("Error: the playing file " + playingFile() + " cannot be read: "), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("Warning: the tournament is taken from the backup " + clean + "."), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Warning: the unreadable playing file is kept as " + playingFile() + ".unreadable."),
              std::string::npos)
        << r.out;
    EXPECT_EQ(readFile(playingFile() + ".unreadable"), damaged);
    EXPECT_NE(r.out.find("Tournament finished."), std::string::npos) << r.out;
    // Only the two waiting games were played.
    EXPECT_EQ(parsePgn(readFile(at("games.pgn"))).size(), logged + 2);
    // A tournament played to its end leaves no playing file to resume from.
    EXPECT_FALSE(fileExists(playingFile()));
}

}  // namespace
