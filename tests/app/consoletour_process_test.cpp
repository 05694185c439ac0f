// Console tournaments of the built program with real engines: the PGN log,
// the final report, the console commands, kill and resume, tablebase
// adjudication and engine detection.
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "childprocess.h"
#include "common/testdata.h"
#include "consolefiles.h"
#include "consolerun.h"

namespace {

using namespace std::chrono_literals;

const std::string tourProgram = qvgtest::builtFile(QVG_APP_BINARY);

// One entry of engines.json, filled by position as name, protocol, command, arguments. The name is
// what TourDef::players refers to, so two entries may share one command: "stockfish" and
// "stockfish2" run the same binary and still count as two players.
struct EngineDef {
    std::string name, protocol, command;
    std::vector<std::string> arguments;
};

// The settings that writeTour turns into tour.json. A test changes just the fields it is about and
// takes the defaults for the rest. The strings in players have to match the names given to
// writeEngines.
struct TourDef {
    std::string type = "roundrobin";
    std::vector<std::string> players;
    int concurrency = 2;
    int gamesPerPair = 2;
    double time = 1.0;
    double increment = 0.05;
    int lengthDraw = 60;          // plies; 0 switches it off
    std::string openingFen;       // empty: the standard start
    // An empty path does two things in writeTour: it leaves out the "endgames" section and writes
    // "tablebase" as false.
    std::string syzygyPath;
    bool resumable = true;
    std::string variant;          // empty: not written
    bool engineLogOneFile = true;  // else a file per game, named by its title
};

using apptest::fileExists;
using apptest::parsePgn;
using apptest::PgnGame;
using apptest::quoted;
using apptest::readFile;
using apptest::readJson;

// pgn-extract reads the file silently: no warning, no error.
void expectTourCleanPgn(const std::string& path)
{
    const std::string pgnExtract = qvgtest::findProgram("pgn-extract");
    if (pgnExtract.empty()) {
        // A missing tool fails the test instead of skipping it. The return leaves just this
        // helper, so the checks that follow in the test still run.
        ADD_FAILURE() << "pgn-extract is not installed";
        return;
    }
    // With -r pgn-extract reports problems without writing games out, and -s drops its progress
    // text. Both streams must therefore be empty, and any text in them is a complaint about the
    // file.
    const auto r = apptest::runChild(pgnExtract, {"-s", "-r", path}, "", {}, 20000);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

// The tally of one player. Equality compares the four counts, which lets a whole table from the
// report be compared with one from the PGN log in a single EXPECT_EQ on maps.
struct Standing {
    int games = 0, wins = 0, draws = 0, losses = 0;
    bool operator==(const Standing& o) const
    {
        return games == o.games && wins == o.wins && draws == o.draws && losses == o.losses;
    }
};

// GoogleTest finds this operator through the type's namespace and uses it when a comparison fails.
// A mismatch then reads "4 games +2 =1 -1" and not a dump of bytes.
std::ostream& operator<<(std::ostream& os, const Standing& s)
{
    return os << s.games << " games +" << s.wins << " =" << s.draws << " -" << s.losses;
}

// Recounts the tournament from the PGN tags, independently of the program's own statistics. Each
// game counts once for White and once for Black. If A beats B 1-0 and the return game is 1/2-1/2,
// A gets 2 games +1 =1 -0 and B gets 2 games +0 =1 -1. A missing tag makes at() throw, which
// GoogleTest reports as a failure.
std::map<std::string, Standing> standingsOf(const std::vector<PgnGame>& games)
{
    std::map<std::string, Standing> table;
    for (const auto& g : games) {
        const std::string white = g.tags.at("White"), black = g.tags.at("Black"), result = g.tags.at("Result");
        // Looking up the second name may insert a new entry. References into a std::map survive an
        // insertion, so w stays valid.
        Standing& w = table[white];
        Standing& b = table[black];
        w.games++;
        b.games++;
        if (result == "1-0") {
            w.wins++;
            b.losses++;
        } else if (result == "0-1") {
            b.wins++;
            w.losses++;
        } else {
            // Whatever is neither "1-0" nor "0-1" lands here, so an unfinished "*" would also be
            // counted as a draw.
            w.draws++;
            b.draws++;
        }
    }
    return table;
}

// The "Result:" table of the statistics text, which begins at `from`.
std::map<std::string, Standing> standingsOfReport(const std::string& text, size_t from = 0)
{
    // The status command prints a "Result:" table too, so a caller who wants the final one passes
    // the offset of "Tournament finished.". With no table after that offset the map comes back
    // empty.
    std::map<std::string, Standing> table;
    const auto start = text.find("Result:\n", from);
    if (start == std::string::npos) return table;
    std::istringstream in(text.substr(start));
    std::string line;
    std::getline(in, line);   // "Result:"
    std::getline(in, line);   // rule
    std::getline(in, line);   // heading
    while (std::getline(in, line) && !line.empty()) {
        // The row "1 stockfish 4 2 1 1" gives stockfish 4 games, 2 wins, 1 draw, 1 loss; columns
        // further right are ignored. The number is read as a string, so a form like "1." would do
        // as well. The name ends at the first blank, so engine names in these tests have no
        // spaces. An empty line or a row that does not parse ends the table.
        std::istringstream row(line);
        std::string number, name;
        Standing s;
        if (!(row >> number >> name >> s.games >> s.wins >> s.draws >> s.losses)) break;
        table[name] = s;
    }
    return table;
}

// The last occurrence of each board (a game replayed after a kill is logged again).
std::vector<PgnGame> lastOfEachBoard(const std::vector<PgnGame>& games)
{
    // Later games overwrite earlier ones with the same Board tag. The keys are strings, so the
    // list comes out as 1, 10, 2 and not in numeric order; the callers use it for tallies and
    // sets, where order does not matter.
    std::map<std::string, PgnGame> byBoard;
    for (const auto& g : games) byBoard[g.tags.at("Board")] = g;
    std::vector<PgnGame> list;
    for (const auto& kv : byBoard) list.push_back(kv.second);
    return list;
}

// Debian's UCI wrapper of GNU Chess, a script that finds gnuchess on PATH.
const std::string tourGamesPath = std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin") + ":/usr/games";

// Feeds a complete UCI session in one go and judges by the output alone, not by the exit code.
// Both words are needed: an engine that answers the handshake with "uciok" but never sends
// "bestmove" could not play a game.
bool gnuchessAnswersOnPipe(const std::string& gnuchessu)
{
    const auto r = apptest::runChild(gnuchessu, {}, "uci\nisready\nposition startpos\ngo wtime 1000 btime 1000\n",
                                     {{"PATH", tourGamesPath}}, 8000);
    return r.out.find("uciok") != std::string::npos && r.out.find("bestmove") != std::string::npos;
}

// GoogleTest builds a new fixture for each test, so each one has its own temporary folder for
// configuration, logs and playing file. Two runs within one test share that folder, and this is
// what lets the second run find the tournament that the first one left behind.
class ConsoleTourTest : public ::testing::Test {
protected:
    qvgtest::TempDir dir;

    std::string configFolder() const { return dir.file("conf"); }
    // Holds the records of a tournament that has not ended. The tests poll it while the program
    // runs, and read it after a quit or kill to see what can be resumed.
    std::string playingFile() const { return configFolder() + "/quorvelplaying.json"; }
    std::string pgnPath() const { return dir.file("games.pgn"); }
    std::string tourPath() const { return dir.file("tour.json"); }

    std::map<std::string, std::string> env() const
    {
        // HOME and XDG_CONFIG_HOME lead into the temporary folder, which keeps the settings of the
        // user who runs the tests out of the result. The wider PATH is for the GNU Chess wrapper,
        // which looks up its engine there.
        return {{"HOME", dir.path()}, {"XDG_CONFIG_HOME", dir.file("xdg")}, {"PATH", tourGamesPath}};
    }

    // Must run before start(), because the tournament file only names the path of this one. The
    // comma goes in front of each entry but the first, so there is none after the last. The stream
    // closes on return, which puts the whole text on disk before the program reads it.
    void writeEngines(const std::vector<EngineDef>& engines)
    {
        std::ofstream out(dir.file("engines.json"));
        out << "[\n";
        for (size_t i = 0; i < engines.size(); i++) {
            const EngineDef& e = engines[i];
            out << (i ? ",\n" : "") << R"( {"app": {"name": )" << quoted(e.name) << R"(, "protocol": )"
                << quoted(e.protocol) << R"(, "command": )" << quoted(e.command) << R"(, "arguments": [)";
            for (size_t a = 0; a < e.arguments.size(); a++) out << (a ? ", " : "") << quoted(e.arguments[a]);
            out << "]}}";
        }
        out << "\n]\n";
    }

    // Writes the JSON by hand, section by section. The variant, the openings and the endgames
    // appear only when their field is set, so an empty field tests the program's behaviour without
    // that key. Strings go through quoted(), numbers and booleans are written bare.
    void writeTour(const TourDef& t)
    {
        std::ofstream out(tourPath());
        out << "{\n"
            << R"( "base": {"concurrency": )" << t.concurrency << R"(, "event": "Console test", "site": "Here",)"
            << R"( "games per pair": )" << t.gamesPerPair << R"(, "swap pair sides": true, "type": )" << quoted(t.type)
            << R"(, "resumable": )" << (t.resumable ? "true" : "false");
        if (!t.variant.empty()) out << R"(, "variant": )" << quoted(t.variant);
        out << "},\n"
            << R"( "engine configurations": {"path": )" << quoted(dir.file("engines.json")) << "},\n"
            << R"( "logs": {"mode": true, "pgn": {"mode": true, "one file": true, "path": )" << quoted(pgnPath())
            << R"(}, "engine": {"mode": true, "one file": )" << (t.engineLogOneFile ? "true" : "false")
            << R"(, "game title surfix": true, "show time": true, "path": )"
            << quoted(dir.file("engines.log")) << "}},\n";
        // One position is listed for the whole tournament, so each game starts from it.
        // TablebaseTourTest checks this through the FEN tag.
        if (!t.openingFen.empty()) {
            out << R"( "openings": {"base": {"mode": true, "select type": "allone", "fen-moves": [{"fen": )"
                << quoted(t.openingFen) << "}]}},\n";
        }
        if (!t.syzygyPath.empty()) out << R"( "endgames": {"syzygypath": )" << quoted(t.syzygyPath) << "},\n";
        out << R"( "game adjudication": {"mode": true, "tablebase": )" << (t.syzygyPath.empty() ? "false" : "true")
            << R"(, "tablebase max pieces": 5, "draw if game length over": )" << t.lengthDraw << "},\n"
            << R"( "overall options": {"base": {"mode": true, "threads": 1, "memory": 16}},)" << "\n"
            << R"( "players": [)";
        for (size_t i = 0; i < t.players.size(); i++) out << (i ? ", " : "") << quoted(t.players[i]);
        out << "],\n"
            << R"( "time control": {"mode": "standard", "moves": 0, "time": )" << t.time << R"(, "increment": )"
            << t.increment << R"(, "margin": 0.5})" << "\n}\n";
    }

    // Launches the program with the test's configuration folder and tournament file, then adds
    // extra arguments such as "-yes" or "-no". It does not wait for the end: the caller follows
    // the run with waitForOutput, waitFor or waitForExit. The temporary folder is the working
    // directory.
    std::unique_ptr<apptest::ConsoleRun> start(std::vector<std::string> extra)
    {
        std::vector<std::string> args = {"-configpath", configFolder() + "/", "-t", tourPath()};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<apptest::ConsoleRun>(tourProgram, args, env(), dir.path());
    }

    // Completed records of the playing file: game index -> result.
    std::map<int, std::string> completedInPlayingFile() const
    {
        // Reads the file again on each call, so it can serve as a waitFor condition. A record with
        // an empty result or "*" has not finished and is left out. A record with gameIdx 3 and
        // result "1-0" gives done[3] = "1-0"; a root without records gives an empty map.
        std::map<int, std::string> done;
        const Json::Value root = readJson(playingFile());
        for (const auto& r : root["recordList"]) {
            const std::string result = r["result"].asString();
            if (!result.empty() && result != "*") done[r["gameIdx"].asInt()] = result;
        }
        return done;
    }

    static void expectNoEngineLeft(apptest::ConsoleRun& run)
    {
        // Without this check the next one could pass for the wrong reason: if no engine had ever
        // been noticed, none would be alive either.
        EXPECT_FALSE(run.engines().empty()) << "no engine process was seen";
        // The program has ended: its engines must be gone with it.
        const bool gone = run.waitFor([&] { return run.enginesAlive().empty(); }, 3000ms);
        EXPECT_TRUE(gone) << run.enginesAlive().size() << " engine processes left";
    }

    // Ties the two accounts of a tournament together: the PGN log must parse cleanly with the
    // expected number of games, and its recount must equal the final report. The games come back
    // through a reference because ASSERT_NE may only be used in a function returning void. A
    // failed ASSERT ends this helper, not the calling test.
    void expectLogsAgree(const std::string& out, size_t expectedGames, std::vector<PgnGame>& games)
    {
        expectTourCleanPgn(pgnPath());
        games = parsePgn(readFile(pgnPath()));
        EXPECT_EQ(games.size(), expectedGames);
        for (const auto& g : games) {
            EXPECT_TRUE(g.tags.count("Round")) << g.moves;
            EXPECT_EQ(g.tags.count("Board"), 1u);
        }
        const auto final = out.find("Tournament finished.");
        ASSERT_NE(final, std::string::npos) << out;
        EXPECT_EQ(standingsOfReport(out, final), standingsOf(lastOfEachBoard(games)));
    }
};

TEST_F(ConsoleTourTest, RoundRobinOfThreeEnginesWithStatus)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QVG_REQUIRE_PROGRAM("fairymax", fairymax);
    std::vector<EngineDef> engines = {{"stockfish", "uci", stockfish, {}}, {"fairymax", "wb", fairymax, {}}};
    std::vector<std::string> players = {"stockfish", "fairymax"};
    const std::string gnuchessu = qvgtest::findProgram("gnuchessu");
    // GNU Chess joins only if it has just proved that it can play over a pipe. The expected number
    // of games is worked out later from the size of players, so the test holds for two or three
    // engines.
    if (!gnuchessu.empty() && gnuchessAnswersOnPipe(gnuchessu)) {
        engines.push_back({"gnuchess", "uci", gnuchessu, {}});
        players.push_back("gnuchess");
    } else {
        std::cout << "[   INFO   ] GNU Chess does not answer on a pipe: played without it\n";
    }
    writeEngines(engines);
    TourDef t;
    t.players = players;
    t.concurrency = 3;
    writeTour(t);

    auto run = start({"-v", "on"});
    // The status command has to arrive while games are running. Output from the first game shows
    // that they are, and the check after the answer proves that the table came from the command
    // and not from the final report.
    ASSERT_TRUE(run->waitForOutput("1. ", 15s)) << run->out() << run->err();
    run->send("status");
    ASSERT_TRUE(run->waitForOutput("Result:", 10s)) << run->out();
    EXPECT_EQ(run->out().find("Tournament finished."), std::string::npos) << "status came too late to test";
    // These two are sent without waiting. Their answers are looked for in the complete output
    // after the program has ended.
    run->send("help");
    run->send("bogus");

    ASSERT_TRUE(run->waitForExit(90s)) << run->out() << run->err();
    const std::string out = run->out();
    EXPECT_EQ(run->exitCode, 0) << run->err();
    EXPECT_NE(out.find("bogus: unknown command!"), std::string::npos);
    EXPECT_NE(out.find("  status                  current result"), std::string::npos);
    expectNoEngineLeft(*run);

    // Three players make 3 * 2 / 2 = 3 pairs and so 6 games at two per pair; two players make 1
    // pair and 2 games.
    const size_t pairs = players.size() * (players.size() - 1) / 2;
    std::vector<PgnGame> games;
    expectLogsAgree(out, pairs * 2, games);
    std::set<std::string> boards;
    for (const auto& g : games) {
        EXPECT_EQ(g.tags.at("Round"), "1");
        boards.insert(g.tags.at("Board"));
    }
    // The set drops repeated board numbers, so equal sizes mean that no board was logged twice.
    EXPECT_EQ(boards.size(), games.size());
    // A finished tournament leaves no playing file to resume.
    EXPECT_FALSE(fileExists(playingFile()));
}

TEST_F(ConsoleTourTest, KnockoutOfThreeWithAByePlaysToTheFinal)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QVG_REQUIRE_PROGRAM("fairymax", fairymax);
    // The third player is Fairy-Max under a second name, since a bye needs an odd number of
    // players and not three different programs.
    writeEngines({{"stockfish", "uci", stockfish, {}},
                  {"fairymax", "wb", fairymax, {}},
                  {"fairymax2", "wb", fairymax, {}}});
    TourDef t;
    t.type = "knockout";
    t.players = {"stockfish", "fairymax", "fairymax2"};
    t.concurrency = 2;
    t.lengthDraw = 300;
    writeTour(t);

    auto run = start({});
    ASSERT_TRUE(run->waitForExit(120s)) << run->out() << run->err();
    EXPECT_EQ(run->exitCode, 0) << run->err();
    expectNoEngineLeft(*run);

    // expectLogsAgree cannot be used here: the report counts the bye, which the PGN log does not
    // hold, so the recount has to be corrected first.
    expectTourCleanPgn(pgnPath());
    const auto games = parsePgn(readFile(pgnPath()));
    // The pointers refer to elements of games, which is const and outlives this map. The keys are
    // strings, so begin() and rbegin() give the first round and the final only because the round
    // numbers are single digits.
    std::map<std::string, std::vector<const PgnGame*>> byRound;
    for (const auto& g : games) byRound[g.tags.at("Round")].push_back(&g);
    // The first round: one pair (tie-breaks may follow) and a bye; then the final.
    ASSERT_EQ(byRound.size(), 2u);
    const auto& first = byRound.begin()->second;
    const auto& final = byRound.rbegin()->second;
    // Two games per pair is the lower bound. A tied match can be longer, so the exact number is
    // not fixed.
    EXPECT_GE(first.size(), 2u);
    EXPECT_GE(final.size(), 2u);
    std::set<std::string> firstPlayers;
    for (const PgnGame* g : first) firstPlayers.insert({g->tags.at("White"), g->tags.at("Black")});
    ASSERT_EQ(firstPlayers.size(), 2u);

    // The bye is a won game of the player left out of the first round, never a PGN game.
    auto expected = standingsOf(games);
    for (const std::string& name : t.players) {
        if (firstPlayers.count(name)) continue;
        // If fairymax2 has the bye and then loses both games of the final, the PGN recount gives
        // it 2 games +0 =0 -2. The report must show 3 games +1 =0 -2.
        expected[name].games++;
        expected[name].wins++;
    }
    const auto end = run->out().find("Tournament finished.");
    ASSERT_NE(end, std::string::npos) << run->out();
    EXPECT_EQ(standingsOfReport(run->out(), end), expected);
}

TEST_F(ConsoleTourTest, QuitStopsAndKeepsTheRestToResume)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    writeEngines({{"stockfish", "uci", stockfish, {}}, {"stockfish2", "uci", stockfish, {}}});
    TourDef t;
    t.players = {"stockfish", "stockfish2"};
    t.gamesPerPair = 6;
    // The longer clock keeps the first games from ending before quit arrives. The last check
    // relies on this, as it expects no finished record.
    t.time = 5;
    writeTour(t);

    auto run = start({});
    // Two engine processes mean that at least one game can be under way, so quit interrupts play
    // and not just the start-up.
    ASSERT_TRUE(run->waitFor([&] { return run->engines().size() >= 2; }, 15000ms));
    run->send("status");
    ASSERT_TRUE(run->waitForOutput("Result:", 10s)) << run->out();
    run->send("quit");
    ASSERT_TRUE(run->waitForExit(15s)) << run->out() << run->err();
    EXPECT_EQ(run->exitCode, 0);
    expectNoEngineLeft(*run);

    // Nothing finished, every record waits in the playing file.
    const Json::Value root = readJson(playingFile());
    // One pair with six games gives six records, including those that had not been started.
    ASSERT_EQ(root["recordList"].size(), 6u);
    EXPECT_TRUE(completedInPlayingFile().empty());
}

TEST_F(ConsoleTourTest, EndOfInputWithoutAnswerStartsANewTournament)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    writeEngines({{"stockfish", "uci", stockfish, {}}, {"stockfish2", "uci", stockfish, {}}});
    TourDef t;
    t.players = {"stockfish", "stockfish2"};
    t.time = 5;
    writeTour(t);
    {
        auto run = start({});
        // This first run exists only to leave a playing file behind. It has ended before the
        // second run starts in the same folder.
        ASSERT_TRUE(run->waitFor([&] { return fileExists(playingFile()); }, 15000ms));
        run->send("quit");
        ASSERT_TRUE(run->waitForExit(15s));
    }
    // The resume question meets the end of input: "no"; the new tournament
    // then plays to its end with no more input.
    auto run = start({});
    // Neither "-yes" nor "-no" was given, so the program has to ask, and the closed input is the
    // only reply it gets.
    run->closeInput();
    ASSERT_TRUE(run->waitForExit(90s)) << run->out() << run->err();
    EXPECT_EQ(run->exitCode, 0) << run->err();
    EXPECT_NE(run->out().find("No answer before the end of input: the last tournament is not resumed."),
              std::string::npos)
        << run->out();
    EXPECT_NE(run->out().find("Tournament finished."), std::string::npos) << run->out();
    expectNoEngineLeft(*run);
}

TEST_F(ConsoleTourTest, KillDuringTheTournamentThenResumeWithYes)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    writeEngines({{"stockfish", "uci", stockfish, {}}, {"stockfish2", "uci", stockfish, {}}});
    TourDef t;
    t.players = {"stockfish", "stockfish2"};
    // Eight quick games leave a wide window for the kill: at least two must be finished and at
    // least one must still be open.
    t.gamesPerPair = 8;
    t.time = 0.5;
    t.increment = 0.03;
    t.lengthDraw = 40;
    writeTour(t);

    std::map<int, std::string> keptBeforeKill;
    {
        auto run = start({});
        ASSERT_TRUE(run->waitFor([&] { return completedInPlayingFile().size() >= 2; }, 60000ms))
            << run->out() << run->err();
        run->killHard();
        // Read after the kill, when the program can no longer change the file. A copy taken before
        // it could miss a game that ended in between, and the board check below would then cover
        // too few games.
        keptBeforeKill = completedInPlayingFile();
        // Orphaned engines end when their input closes.
        EXPECT_TRUE(run->waitFor([&] { return run->enginesAlive().empty(); }, 5000ms));
    }
    // With fewer than two kept games there is little to protect, and with all eight there is
    // nothing to resume. The test means something only between 2 and 7.
    ASSERT_GE(keptBeforeKill.size(), 2u);
    ASSERT_LT(keptBeforeKill.size(), 8u) << "the tournament ended before the kill";

    auto run = start({"-yes"});
    ASSERT_TRUE(run->waitForExit(90s)) << run->out() << run->err();
    EXPECT_EQ(run->exitCode, 0) << run->err();
    expectNoEngineLeft(*run);
    // Shows that "-yes" took up the old tournament. A new one of the same size would also end with
    // eight games.
    EXPECT_EQ(run->out().find("Discarded last tournament!"), std::string::npos);

    expectTourCleanPgn(pgnPath());
    const auto games = parsePgn(readFile(pgnPath()));
    // Collects a list per board, where lastOfEachBoard would hide a repeated game by keeping just
    // its last copy.
    std::map<std::string, std::vector<std::string>> resultsByBoard;
    for (const auto& g : games) resultsByBoard[g.tags.at("Board")].push_back(g.tags.at("Result"));
    // Every game of the list is there; the kept ones once, with their result.
    EXPECT_EQ(resultsByBoard.size(), 8u);
    for (const auto& [gameIdx, result] : keptBeforeKill) {
        // The playing file counts games from 0 and the Board tag from 1, so gameIdx 0 is looked up
        // as board "1". A board missing from the log yields an empty list, and the size check
        // catches that as well as a repeat.
        const auto& results = resultsByBoard[std::to_string(gameIdx + 1)];
        ASSERT_EQ(results.size(), 1u) << "board " << gameIdx + 1 << " was played again";
        EXPECT_EQ(results[0], result);
    }
    // Games logged but not yet recorded when the program died were cut from
    // the log and played again: every board is there once.
    EXPECT_EQ(games.size(), 8u);
    const auto final = run->out().find("Tournament finished.");
    ASSERT_NE(final, std::string::npos) << run->out();
    const auto report = standingsOfReport(run->out(), final);
    EXPECT_EQ(report, standingsOf(lastOfEachBoard(games)));
    ASSERT_EQ(report.count("stockfish"), 1u);
    // There is only one pair, so each player takes part in all eight games, those before the kill
    // included.
    EXPECT_EQ(report.at("stockfish").games, 8);
}

// The console has no variant of its own: a tournament file that asks for
// Chess960 plays Chess960, also after a kill and a resume.
TEST_F(ConsoleTourTest, Chess960FilePlaysChess960AlsoWhenResumed)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    writeEngines({{"stockfish", "uci", stockfish, {}}, {"stockfish2", "uci", stockfish, {}}});
    TourDef t;
    t.players = {"stockfish", "stockfish2"};
    t.gamesPerPair = 6;
    t.time = 0.5;
    t.increment = 0.03;
    t.lengthDraw = 30;
    t.variant = "chess960";
    writeTour(t);

    {
        auto run = start({});
        // With two games finished before the kill and four or fewer still to come, the tag checks
        // below cover both the first run and the resumed one.
        ASSERT_TRUE(run->waitFor([&] { return completedInPlayingFile().size() >= 2; }, 60000ms))
            << run->out() << run->err();
        run->killHard();
    }
    auto run = start({"-yes"});
    ASSERT_TRUE(run->waitForExit(90s)) << run->out() << run->err();
    EXPECT_EQ(run->exitCode, 0) << run->err();
    expectNoEngineLeft(*run);

    expectTourCleanPgn(pgnPath());
    const auto games = lastOfEachBoard(parsePgn(readFile(pgnPath())));
    ASSERT_EQ(games.size(), 6u);
    std::set<std::string> positions;
    for (const auto& g : games) {
        SCOPED_TRACE("board " + g.tags.at("Board"));
        ASSERT_EQ(g.tags.count("Variant"), 1u) << g.moves;
        EXPECT_EQ(g.tags.at("Variant"), "chess960");
        ASSERT_EQ(g.tags.count("FEN"), 1u);
        EXPECT_EQ(g.tags.at("SetUp"), "1");
        // The first eight characters of a start position's FEN are Black's back rank, as in
        // "rnbqkbnr": all its squares are occupied, so no digit shortens it.
        positions.insert(g.tags.at("FEN").substr(0, 8));
    }
    // Random start positions: six games from one of 960 only by a fluke.
    EXPECT_GT(positions.size(), 1u);
}

// Engine logs kept one file per game: each game's file holds the whole log,
// from the heading that announces the game on; no other file is made.
TEST_F(ConsoleTourTest, EngineLogOfEachGameIsOneFileWithItsHeading)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    writeEngines({{"stockfish", "uci", stockfish, {}}, {"stockfish2", "uci", stockfish, {}}});
    TourDef t;
    t.players = {"stockfish", "stockfish2"};
    t.gamesPerPair = 3;
    t.concurrency = 1;
    t.time = 0.5;
    t.increment = 0.03;
    t.lengthDraw = 12;
    t.engineLogOneFile = false;
    writeTour(t);

    // With "-no" and a closed input the run cannot wait for an answer.
    auto run = start({"-no"});
    run->closeInput();
    ASSERT_TRUE(run->waitForExit(90s)) << run->out() << run->err();
    EXPECT_EQ(run->exitCode, 0) << run->err();

    std::vector<PgnGame> games;
    expectLogsAgree(run->out(), 3, games);
    std::set<std::string> logs;
    // Looks only at the top level of the folder. The comma in the prefix separates the per-game
    // logs from engines.json and from a plain engines.log.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("engines, ", 0) == 0) logs.insert(name);
    }
    std::set<std::string> expected;
    for (const auto& g : games) {
        const std::string number = g.tags.at("Board");
        const std::string title = g.tags.at("White") + " vs " + g.tags.at("Black");
        // The number appears twice in the file name. Board 2 with stockfish2 as White gives
        // "engines, 2) 2) stockfish2 vs stockfish.log", while the heading inside reads "2.
        // stockfish2 vs stockfish".
        const std::string name = "engines, " + number + ") " + number + ") " + title + ".log";
        expected.insert(name);
        const std::string text = readFile(dir.file(name));
        EXPECT_NE(text.find(number + ". " + title + "\n"), std::string::npos) << name << ":\n" << text.substr(0, 300);
        EXPECT_NE(text.find("bestmove"), std::string::npos) << name;
    }
    // Comparing the sets works in both directions: a missing log fails the test, and so does an
    // additional one.
    EXPECT_EQ(logs, expected);
}

TEST_F(ConsoleTourTest, ResumedTournamentSurvivesASecondKill)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    writeEngines({{"stockfish", "uci", stockfish, {}}, {"stockfish2", "uci", stockfish, {}}});
    TourDef t;
    t.players = {"stockfish", "stockfish2"};
    t.gamesPerPair = 6;
    t.time = 0.5;
    t.increment = 0.03;
    t.lengthDraw = 30;
    writeTour(t);

    std::map<int, std::string> kept;
    {
        auto run = start({});
        ASSERT_TRUE(run->waitFor([&] { return !completedInPlayingFile().empty(); }, 60000ms));
        run->killHard();
        kept = completedInPlayingFile();
    }
    ASSERT_FALSE(kept.empty());
    {
        // Killed again as soon as the resumed games run, before any of them ends.
        auto run = start({"-yes"});
        // Engines running again means that the program has already loaded the old records. If it
        // kept the finished ones only in memory until the next game ended, this kill would lose
        // them.
        ASSERT_TRUE(run->waitFor([&] { return run->engines().size() >= 2; }, 15000ms));
        run->killHard();
    }
    // The finished games are still on record.
    const auto after = completedInPlayingFile();
    // Only the games kept from the first run are compared, so a game that happens to finish before
    // the second kill does no harm.
    for (const auto& [gameIdx, result] : kept) {
        ASSERT_EQ(after.count(gameIdx), 1u) << "game " << gameIdx << " was lost";
        EXPECT_EQ(after.at(gameIdx), result);
    }
}

// One starting position with the result expected from the tables. The name becomes part of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct TablebaseCase {
    const char* name;
    const char* fen;
    const char* result;
};

class TablebaseTourTest : public ConsoleTourTest, public ::testing::WithParamInterface<TablebaseCase> {};

TEST_P(TablebaseTourTest, GameEndsWithTheTablebaseResult)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QVG_REQUIRE_DATA("syzygy/KPvK.rtbw", table);
    writeEngines({{"stockfish", "uci", stockfish, {}}, {"stockfish2", "uci", stockfish, {}}});
    TourDef t;
    t.players = {"stockfish", "stockfish2"};
    t.openingFen = GetParam().fen;
    t.syzygyPath = qvgtest::dataPath("syzygy");
    // With the length rule off, the drawn case cannot end through it, and the Termination tag
    // below confirms that the tablebase decided.
    t.lengthDraw = 0;
    writeTour(t);

    auto run = start({});
    ASSERT_TRUE(run->waitForExit(60s)) << run->out() << run->err();
    EXPECT_EQ(run->exitCode, 0) << run->err();
    expectNoEngineLeft(*run);

    std::vector<PgnGame> games;
    expectLogsAgree(run->out(), 2, games);
    for (const auto& g : games) {
        EXPECT_EQ(g.tags.at("FEN"), GetParam().fen);
        // The engines swap sides between the two games but White moves first from the same
        // position in both. The expected result is therefore the same, whichever engine has White.
        EXPECT_EQ(g.tags.at("Result"), GetParam().result);
        EXPECT_EQ(g.tags.at("Termination"), "adjudication by egtb");
    }
}

// A won and a drawn king-and-pawn ending (values of the Syzygy tables).
INSTANTIATE_TEST_SUITE_P(ConsoleTour, TablebaseTourTest,
                         ::testing::Values(TablebaseCase{"Win", "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", "1-0"},
                                           TablebaseCase{"Draw", "8/8/8/8/8/4k3/4P3/4K3 w - - 0 1", "1/2-1/2"}),
                         [](const ::testing::TestParamInfo<TablebaseCase>& info) { return info.param.name; });

TEST_F(ConsoleTourTest, UpdateDetectsTheEnginesOfAFolder)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QVG_REQUIRE_PROGRAM("fairymax", fairymax);
    const std::string folder = dir.file("engines");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // Links keep the folder small and give the commands a known form: the program has to record
    // the path inside the folder, not the target of the link.
    ASSERT_EQ(symlink(stockfish.c_str(), (folder + "/stockfish").c_str()), 0);
    ASSERT_EQ(symlink(fairymax.c_str(), (folder + "/fairymax").c_str()), 0);
    std::ofstream(folder + "/readme.txt") << "not an engine\n";

    // start() does not fit here, because the tournament file is to be created and not read. The
    // relative "tour.json" ends up in the temporary folder, which is the working directory.
    apptest::ConsoleRun run(tourProgram, {"-u", "-d", folder, "-c", "2", "-t", "tour.json"}, env(), dir.path());
    ASSERT_TRUE(run.waitForExit(60s)) << run.out() << run.err();
    EXPECT_EQ(run.exitCode, 0) << run.err();
    expectNoEngineLeft(run);

    const Json::Value engines = readJson(dir.file("quorvelengines.json"));
    std::set<std::string> commands;
    for (const auto& e : engines) {
        if (e["app"]["command"].isString()) commands.insert(e["app"]["command"].asString());
    }
    // An exact comparison, so readme.txt turning up as an engine would fail the test just as a
    // missed engine would.
    EXPECT_EQ(commands, (std::set<std::string>{folder + "/fairymax", folder + "/stockfish"}));

    const Json::Value tour = readJson(dir.file("tour.json"));
    ASSERT_TRUE(tour.isObject()) << run.out();
    EXPECT_EQ(tour["players"].size(), 2u);
    EXPECT_EQ(tour["engine configurations"]["path"].asString(), dir.file("quorvelengines.json"));
    EXPECT_EQ(tour["base"]["type"].asString(), "roundrobin");
}

TEST_F(ConsoleTourTest, UpdateWithoutAnEngineFolderFails)
{
    apptest::ConsoleRun run(tourProgram, {"-u", "-t", "tour.json"}, env(), dir.path());
    ASSERT_TRUE(run.waitForExit(10s));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err(), "Error: no engine folder: give it with -d PATH.\n");
    // The refusal must come before anything is written, so that a failed call leaves no half-made
    // tournament file.
    EXPECT_FALSE(fileExists(dir.file("tour.json")));
}

}  // namespace
