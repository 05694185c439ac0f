// Log file names, engine-log lines, the text writers and the database hook
// of the game manager; names of players never move a log to another folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "engine/configs/configmng.h"
#include "engine/player/player.h"
#include "engine/pool/playermng.h"
#include "game/mng/gamelogs.h"
#include "game/mng/gamemng.h"
#include "game/model/game.h"
#include "common/testdata.h"

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so comparing with "" does not prove that
// the file exists.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Calls the stored-game form of createLogPath() with one file per game. The side comes before the
// result here so that most cases can leave out the last arguments.
std::string storedPath(const std::string& path, bool title, bool index, int idx, GameType type, int match,
                       const std::string& white, const std::string& black, Side side = Side::none,
                       Result result = Result(), bool withResult = false)
{
    return GameMng::createLogPath(path, false, title, index, idx, type, match, white, black, result, withResult,
                                  side);
}

// A game between two players the test owns, for the running-game form.
struct OwnedGame {
    // The game works with raw pointers to players owned by this struct, so they are created before
    // it and it is destroyed first. The id number is 100 plus the index: index 0 gives 100.
    OwnedGame(Player* white_, Player* black_, GameType type, int idx)
        : white(white_), black(black_)
    {
        TimeControllerRecord tc;
        tc.timeController.setup(TimeControlMode::depth, 1, 0, 0, 0.5);
        game = std::make_unique<Game>(ChessVariant::standard, type, idx, 100 + idx, white.get(), black.get(), tc,
                                      0, 0, GameConfig(), GameCallback());
    }
    ~OwnedGame() { game.reset(); }

    std::unique_ptr<Player> white, black;
    std::unique_ptr<Game> game;
};

}  // namespace

TEST(GameLogPath, ExamplesForAStoredGame)
{
    // Index and match number are counted from 1 in the name: index 4 becomes "5)" and match 0
    // becomes "1)". The match number appears for a tournament game with a title. With a title the
    // suffix starts with a comma, without one it starts with a hyphen, and the side adds "w" or
    // "b" at the end.
    struct Case {
        bool title, index;
        GameType type;
        int idx;
        Side side;
        const char* expected;
    } cases[] = {
        {true, false, GameType::normal, 0, Side::none, "logengine, Alpha vs Beta.txt"},
        {false, false, GameType::normal, 0, Side::none, "logengine-.txt"},
        {true, true, GameType::tournament, 4, Side::none, "logengine, 5) 1) Alpha vs Beta.txt"},
        {false, true, GameType::tournament, 4, Side::none, "logengine-5) .txt"},
        {true, true, GameType::tournament, 4, Side::white, "logengine, 5) 1) Alpha vs Beta, w.txt"},
        {true, true, GameType::tournament, 4, Side::black, "logengine, 5) 1) Alpha vs Beta, b.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storedPath("logengine.txt", c.title, c.index, c.idx, c.type, 0, "Alpha", "Beta", c.side),
                  c.expected);
    }
}

TEST(GameLogPath, SuffixGoesBeforeTheExtensionOfTheFileNameOnly)
{
    // The extension is looked for after the last slash or backslash, so the dot in "my.logs" does
    // not count. A dot at the start of the file name is no extension either, and of several dots
    // only the last one does: "games.tar.pgn" keeps ".pgn".
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"log", "log, Alpha vs Beta"},
        {"/var/my.logs/logengine", "/var/my.logs/logengine, Alpha vs Beta"},
        {"/var/my.logs/logengine.txt", "/var/my.logs/logengine, Alpha vs Beta.txt"},
        {"C:\\my.logs\\engine", "C:\\my.logs\\engine, Alpha vs Beta"},
        {"/var/logs/.enginelog", "/var/logs/.enginelog, Alpha vs Beta"},
        {"/var/logs/games.tar.pgn", "/var/logs/games.tar, Alpha vs Beta.pgn"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storedPath(c.path, true, false, 0, GameType::normal, 0, "Alpha", "Beta"), c.expected) << c.path;
    }
}

TEST(GameLogPath, NamesCannotLeaveTheFolder)
{
    const std::string folder = "/var/logs";
    const std::vector<std::pair<std::string, std::string>> names = {
        {"../../etc/passwd", "Beta"}, {"Alpha", "..\\..\\boot"}, {"a/b:c*d?e\"f<g>h|i", "x\ny\tz"}, {"..", "."},
    };
    for (const auto& n : names) {
        for (bool title : {true, false}) {
            const std::string path = storedPath(folder + "/log.txt", title, true, 2, GameType::tournament, 1,
                                                n.first, n.second, Side::white);
            // A slash surviving from a player's name would change the parent folder, so this check
            // covers the character missing from the list below.
            EXPECT_EQ(fs::path(path).parent_path().string(), folder) << path;
            // The search starts behind the folder, so only the characters of the file name are
            // judged.
            EXPECT_EQ(path.find_first_of("\\:?\"<>|\n\t", folder.size()), std::string::npos) << path;
            EXPECT_EQ(fs::path(path).extension().string(), ".txt") << path;
        }
    }
    // Each slash becomes "_" while the dots stay, because without a separator ".." is just part of
    // a file name.
    EXPECT_EQ(storedPath("/var/logs/log.txt", true, false, 0, GameType::normal, 0, "../../etc/passwd", "Beta"),
              "/var/logs/log, .._.._etc_passwd vs Beta.txt");
}

TEST(GameLogPath, ResultInTheTitle)
{
    // The result in brackets takes the place of "vs" between the names.
    EXPECT_EQ(storedPath("log.txt", true, false, 0, GameType::normal, 0, "Alpha", "Beta", Side::none,
                         Result(ResultType::win), true),
              "log, Alpha (1-0) Beta.txt");
    // A draw's text holds a slash: it must not open a folder.
    EXPECT_EQ(storedPath("/logs/log.txt", true, false, 0, GameType::normal, 0, "Alpha", "Beta", Side::none,
                         Result(ResultType::draw), true),
              "/logs/log, Alpha (1_2-1_2) Beta.txt");
    // Without the result wanted, or without a result, the title has "vs".
    EXPECT_EQ(storedPath("log.txt", true, false, 0, GameType::normal, 0, "Alpha", "Beta", Side::none,
                         Result(ResultType::win), false),
              "log, Alpha vs Beta.txt");
    EXPECT_EQ(storedPath("log.txt", true, false, 0, GameType::normal, 0, "Alpha", "Beta", Side::none, Result(),
                         true),
              "log, Alpha vs Beta.txt");
}

TEST(GameLogPath, RunningGame)
{
    // The first player is made with createHumanName(), yet the title must show the plain "Ann".
    // The second name holds slashes, so cleaning is checked for the running-game form as well.
    OwnedGame g(new Human(Human::createHumanName("Ann")), new Human("Bob/../x"), GameType::tournament, 4);
    g.game->matchIndex = 0;
    EXPECT_EQ(GameMng::createLogPath("/l/log.txt", false, true, true, false, g.game.get(), Side::none),
              "/l/log, 5) 1) Ann vs Bob_.._x.txt");
    // One file, or no game: the path as it is.
    EXPECT_EQ(GameMng::createLogPath("/l/log.txt", true, true, true, false, g.game.get(), Side::none), "/l/log.txt");
    EXPECT_EQ(GameMng::createLogPath("/l/log.txt", false, true, true, false, nullptr, Side::none), "/l/log.txt");

    // The result is set directly on the board, where this form reads it. Without the index only
    // the match number "1)" stays in front.
    g.game->getBoard()->result = Result(ResultType::loss);
    EXPECT_EQ(GameMng::createLogPath("/l/log.txt", false, true, false, true, g.game.get(), Side::black),
              "/l/log, 1) Ann (0-1) Bob_.._x, b.txt");

    // A missing player stands as "*".
    OwnedGame lone(new Human("Ann"), nullptr, GameType::normal, 0);
    EXPECT_EQ(GameMng::createLogPath("log.txt", false, true, false, false, lone.game.get(), Side::none),
              "log, Ann vs *.txt");
}

TEST(GameLogLine, Format)
{
    const EngineLog sent("Alpha", "go depth 5", LogType::sent);
    const EngineLog received("Alpha", "bestmove e2e4", LogType::received);
    // One fixed time is used both for the expected text and for the lines; reading the clock twice
    // could fall into two different seconds.
    const std::time_t when = std::time(nullptr);
    const struct tm t = localtime_xp(when);
    // The format gives nine characters and a closing null, which fits into 16.
    char clock[16];
    std::strftime(clock, sizeof(clock), "%H:%M:%S ", &t);

    // A sent line is marked "<" and others, errors included, ">". A number of -1 leaves the number
    // out, while 3 is written as "3." in front of the time.
    EXPECT_EQ(gamelogs::engineLogLine(sent, -1, false, when), "Alpha< go depth 5");
    EXPECT_EQ(gamelogs::engineLogLine(received, -1, false, when), "Alpha> bestmove e2e4");
    EXPECT_EQ(gamelogs::engineLogLine(received, 3, true, when), std::string("3.") + clock + "Alpha> bestmove e2e4");
    EXPECT_EQ(gamelogs::engineLogLine(EngineLog("A", "x", LogType::error), -1, false, when), "A> x");

    // Made again in a string that held a longer line before.
    std::string line(200, '#');
    for (int number : {-1, 0, 7, 12345}) {
        gamelogs::makeEngineLogLine(line, received, number, number == 7, when);
        EXPECT_EQ(line, gamelogs::engineLogLine(received, number, number == 7, when));
    }
    EXPECT_EQ(line, "12345.Alpha> bestmove e2e4");
}

namespace {

// A manager that can play the tournament manager or the normal one. The flag decides whether lines
// in a common file are numbered and whether per-game file names carry the game index.
class LogMng : public GameMng {
public:
    explicit LogMng(bool tour) { isTourMng = tour; }
    ~LogMng() override { stopTicking(); }
};

// Turns on everything a line needs to be written: the general switch, the engine log switch and a
// path. Times are left out so that the files can be compared as exact text.
void setupEngineLog(GameMng& mng, const std::string& path, bool oneFile)
{
    mng.logMode = true;
    mng.setEngineLogMode(true);
    mng.setEngineLogPath(path);
    mng.engineLogOneFile = oneFile;
    mng.engineLogShowTime = false;
    mng.engineLogGameTitleSurfix = true;
}

}  // namespace

TEST(GameEngineLog, OneFileAndPerGameFiles)
{
    qvgtest::TempDir dir;
    OwnedGame g(new Human("Alpha"), new Human("Beta"), GameType::tournament, 2);
    const EngineLog line("Alpha", "uciok", LogType::received);

    LogMng tour(true);
    setupEngineLog(tour, dir.file("tour.txt"), true);
    // Of these three calls only the first writes; the empty line and the line without a game are
    // dropped. Index 2 shows as "3." in front.
    tour.engineLog(g.game.get(), line);
    tour.engineLog(g.game.get(), EngineLog("Alpha", "", LogType::received));   // empty lines are dropped
    tour.engineLog(nullptr, line);
    EXPECT_EQ(readFile(dir.file("tour.txt")), "3.Alpha> uciok\n");

    LogMng normal(false);
    setupEngineLog(normal, dir.file("normal.txt"), true);
    normal.engineLog(g.game.get(), EngineLog("Alpha", "isready", LogType::sent));
    EXPECT_EQ(readFile(dir.file("normal.txt")), "Alpha< isready\n");

    // Per-game files; the tournament manager numbers them by index.
    setupEngineLog(tour, dir.file("games.txt"), false);
    // With a file per game the line carries no number, since the file name already tells the games
    // apart.
    tour.engineLog(g.game.get(), line);
    EXPECT_EQ(readFile(dir.file("games, 3) 1) Alpha vs Beta.txt")), "Alpha> uciok\n");
    setupEngineLog(normal, dir.file("games.txt"), false);
    normal.engineLog(g.game.get(), line);
    // The normal manager leaves out "3)", but the game is still a tournament game and keeps its
    // match number.
    EXPECT_EQ(readFile(dir.file("games, 1) Alpha vs Beta.txt")), "Alpha> uciok\n");

    // Any switch off, or no path: nothing is written.
    LogMng off(false);
    setupEngineLog(off, dir.file("off.txt"), true);
    // Each condition is switched off while the other two hold, so each is shown to be enough to
    // stop the log. Nothing may even create the file.
    off.logMode = false;
    off.engineLog(g.game.get(), line);
    off.logMode = true;
    off.setEngineLogMode(false);
    off.engineLog(g.game.get(), line);
    off.setEngineLogMode(true);
    off.setEngineLogPath("");
    off.engineLog(g.game.get(), line);
    EXPECT_FALSE(fs::exists(dir.file("off.txt")));
}

TEST(GameEngineLog, SwitchedWhileLinesArrive)
{
    qvgtest::TempDir dir;
    OwnedGame g(new Human("Alpha"), new Human("Beta"), GameType::normal, 0);
    LogMng mng(false);
    const std::string path = dir.file("e.txt");
    setupEngineLog(mng, path, true);

    // Two engine threads log while the interface turns the log off and on:
    // what reaches the file is whole lines, each thread's in its order.
    constexpr int linesPerThread = 2000;
    std::vector<std::thread> engines;
    for (const char* name : {"Alpha", "Beta"}) {
        // The name is captured by value because the loop variable changes. The manager and the
        // game are captured by reference, which holds because both threads are joined before
        // either is destroyed.
        engines.emplace_back([&mng, &g, name]() {
            for (int i = 0; i < linesPerThread; ++i)
                mng.engineLog(g.game.get(), EngineLog(name, "info nodes " + std::to_string(i), LogType::received));
        });
    }
    // Starts with the log off and ends with it on at i = 199, so lines are lost in between but not
    // at the end.
    for (int i = 0; i < 200; ++i) mng.setEngineLogMode(i % 2 == 1);
    for (auto& t : engines) t.join();
    // From here on no other thread logs, so "bestmove e2e4" is sure to be the last line, and the
    // "quit" that comes after switching off must be missing.
    mng.setEngineLogMode(true);
    mng.engineLog(g.game.get(), EngineLog("Alpha", "bestmove e2e4", LogType::received));
    mng.setEngineLogMode(false);
    mng.engineLog(g.game.get(), EngineLog("Alpha", "quit", LogType::sent));

    std::ifstream in(path);
    std::string text;
    // Holds, per thread, the lowest number the next line may have. Gaps are allowed, as lines are
    // lost while the log is off, but after 17 only 18 or more passes, so a repeated or late line
    // fails.
    int next[2] = {0, 0};
    std::vector<std::string> lines;
    while (std::getline(in, text)) lines.push_back(text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Alpha> bestmove e2e4");
    lines.pop_back();
    for (const auto& l : lines) {
        // A line that begins in neither way was torn or mixed with another and gives -1.
        const int who = startsWith(l, "Alpha> info nodes ") ? 0 : startsWith(l, "Beta> info nodes ") ? 1 : -1;
        ASSERT_GE(who, 0) << l;
        const int n = std::stoi(l.substr(l.rfind(' ') + 1));
        EXPECT_GE(n, next[who]) << l;
        EXPECT_LT(n, linesPerThread) << l;
        next[who] = n + 1;
    }
}

TEST(GameEngineLog, ShownOnScreen)
{
    OwnedGame g(new Human("Alpha"), new Human("Beta"), GameType::normal, 0);
    qvgtest::TempDir dir;
    LogMng mng(false);
    setupEngineLog(mng, dir.file("e.txt"), true);
    mng.showEgineInOutToScreen(true);
    // Capturing starts after the set-up, so only the output of the one logged line is compared.
    testing::internal::CaptureStdout();
    mng.engineLog(g.game.get(), EngineLog("Alpha", "readyok", LogType::received));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Alpha> readyok\n");
}

TEST(GameTextFiles, AppendAndReplace)
{
    qvgtest::TempDir dir;
    const std::string path = dir.file("t.txt");
    // Appending ends each text with a newline, while saving replaces the whole file.
    GameMng::append2TextFile(path, "one");
    GameMng::append2TextFile(path, "two");
    EXPECT_EQ(readFile(path), "one\ntwo\n");
    GameMng::save2TextFile(path, "three");
    EXPECT_EQ(readFile(path), "three\n");
    // A file that cannot be opened is skipped without a word.
    GameMng::append2TextFile(dir.file("missing/folder.txt"), "x");
    GameMng::save2TextFile(dir.file("missing/folder.txt"), "x");
    EXPECT_FALSE(fs::exists(dir.file("missing")));
    // The underlying functions report success as a bool, so a caller that needs to know about a
    // failed write can ask them directly.
    EXPECT_FALSE(gamelogs::appendText(dir.file("missing/folder.txt"), "x"));
    EXPECT_TRUE(gamelogs::writeText(path, "four"));
}

TEST(GameDatabaseLog, HookAndLengthLimit)
{
    OwnedGame g(new Human("Alpha"), new Human("Beta"), GameType::tournament, 0);
    int calls = 0;
    std::string seen;
    // The hook is static and may hold something from elsewhere; without a hook nothing can be
    // stored and the answer is false.
    GameMng::append2DbFunc = nullptr;
    EXPECT_FALSE(GameMng::append2Db("db.kelbo.db3", g.game.get(), "Ev", "Site"));

    GameMng::append2DbFunc = [&](const std::string& path, const Game* game, const std::string& event,
                                 const std::string& site, const Result*, std::string& error) {
        ++calls;
        seen = path + "|" + event + "|" + site + "|" + std::to_string(game->getIdNumber());
        if (event == "Refused") error = "Error: refused";
        return event != "Refused";
    };
    // An empty path or a missing game is refused before the hook is reached, which the count of 0
    // confirms.
    EXPECT_FALSE(GameMng::append2Db("", g.game.get(), "Ev", "Site"));
    EXPECT_FALSE(GameMng::append2Db("db.kelbo.db3", nullptr, "Ev", "Site"));
    EXPECT_EQ(calls, 0);

    // The limit lies between these two sizes: 4000 moves still reach the hook, 4001 are refused
    // without calling it, so the count stays at 1.
    g.game->getBoard()->histList.resize(4000);
    EXPECT_TRUE(GameMng::append2Db("db.kelbo.db3", g.game.get(), "Ev", "Site"));
    EXPECT_EQ(seen, "db.kelbo.db3|Ev|Site|100");
    g.game->getBoard()->histList.resize(4001);
    std::string error;
    EXPECT_FALSE(GameMng::append2Db("db.kelbo.db3", g.game.get(), "Ev", "Site", nullptr, &error));
    EXPECT_EQ(calls, 1);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(error.rfind("Error: ", 0), 0u) << error;

    // What the hook answers reaches the caller, with its reason.
    g.game->getBoard()->histList.resize(10);
    EXPECT_FALSE(GameMng::append2Db("db.kelbo.db3", g.game.get(), "Refused", "Site", nullptr, &error));
    EXPECT_EQ(error, "Error: refused");
    EXPECT_TRUE(GameMng::append2Db("db.kelbo.db3", g.game.get(), "Ev", "Site", nullptr, &error));
    // The string still held "Error: refused" from the call before, so a success has to clear it.
    EXPECT_EQ(error, "");
    // The hook ran for the list of 4000, for "Refused" and for the last call.
    EXPECT_EQ(calls, 3);
    // The lambda refers to local variables of this test, so it must not stay in the static hook
    // after the test ends.
    GameMng::append2DbFunc = nullptr;
}

// ---- real engines ----

namespace {

// Returns void because the ASSERT macros need that. A failure leaves only this helper; the calling
// test goes on.
void addEngineConfig(const std::string& name, const std::string& program)
{
    auto config = new Config();
    config->name = config->fullName = name;
    config->protocol = Protocol::uci;
    config->command = program;
    config->detailsPending = false;
    ASSERT_TRUE(configMng.insert(config, true));
}

// Only waits and does not tick, so it suits a manager whose own ticking is running. The last call
// of done() catches a condition that became true during the final sleep.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The search goes on one character further, so overlapping matches count too: "aa" is found twice
// in "aaa".
int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// Stockfish against Stockfish through the manager: the engine log shows the
// overall thread count sent and the hash (memory 0) left alone, and the PGN
// log of the games, in one file and per game, reads cleanly in pgn-extract.
TEST(GameLogsWithStockfish, EngineLogAndPgnLog)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    qvgtest::TempDir dir;
    addEngineConfig("gmjson-sf-a", sf);
    addEngineConfig("gmjson-sf-b", sf);
    // Both settings are static, so they are saved here and put back once the games are over.
    const std::string savedPath = GameMng::getSyzygyPathForEngines();
    const bool savedEgtb = GameMng::egtbMode;
    GameMng::setSyzygyPath(dir.path());
    GameMng::egtbMode = true;

    LogMng mng(false);
    Json::Value overrides;
    overrides["base"]["mode"] = true;
    overrides["base"]["threads"] = 4;
    overrides["base"]["memory"] = 0;
    overrides["base"]["ponder"] = false;
    mng.loadOverrideOptions(overrides);
    setupEngineLog(mng, dir.file("engines.txt"), true);
    mng.gameConfig.mode = true;
    mng.gameConfig.tablebase = false;
    // Together with a search depth of 1 this keeps the games short.
    mng.gameConfig.drawIfGameLengthOver = 30;
    mng.gameConfig.scoreDrawMode = false;
    const std::string pgnLog = dir.file("games.pgn");

    std::vector<std::string> perGameFiles;
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        TimeControllerRecord tc;
        tc.timeController.setup(TimeControlMode::depth, 1, 0, 0, 0.5);
        // The second game swaps the colours, so each configuration plays in both games. Ticking is
        // left running this time, because it has to drive the games while the test sleeps.
        Game* game = mng.createMatch(ChessVariant::standard, GameType::demoTournament, n, 500 + n,
                                     Game::NewGameType::plain, n ? "gmjson-sf-b" : "gmjson-sf-a",
                                     n ? "gmjson-sf-a" : "gmjson-sf-b", 0, 0, "", {}, nullptr, &tc);
        ASSERT_NE(game, nullptr);
        game->viewCount = 1;   // kept until its PGN is written
        game->deleteCountdown = 2;
        game->kickStart();
        // The comparison relies on the order of the states: stopped and every state after it count
        // as over.
        ASSERT_TRUE(waitFor([&] { return game->getState() >= GameState::stopped; }, std::chrono::seconds(60)))
            << Game::gameState2String(game->getState());
        // The PGN and the file name have to be taken before returnGame(), since the ticking may
        // delete the game at any time after that.
        const std::string pgn = game->toPgn(Notation::san, moveFormat, commentComputerInfoType, n + 1, true);
        GameMng::append2TextFile(pgnLog, pgn);
        const std::string perGame = GameMng::createLogPath(pgnLog, false, true, true, true, game, Side::none);
        EXPECT_EQ(fs::path(perGame).parent_path().string(), dir.path());
        GameMng::append2TextFile(perGame, pgn);
        perGameFiles.push_back(perGame);
        mng.returnGame(game);
    }
    // The order matters: the ticking deletes the games and empties the pool, so it is stopped only
    // after both waits, and the configurations are removed once no engine is left.
    EXPECT_TRUE(waitFor([&] { return mng.getDeletedGameCount() == 2; }, std::chrono::seconds(30)));
    EXPECT_TRUE(waitFor([&] { return playerMng.playerCount() == 0; }, std::chrono::seconds(15)));
    mng.stopTicking();
    configMng.remove("gmjson-sf-a");
    configMng.remove("gmjson-sf-b");
    GameMng::setSyzygyPath(savedPath);
    GameMng::egtbMode = savedEgtb;

    const std::string log = readFile(dir.file("engines.txt"));
    for (const char* name : {"gmjson-sf-a", "gmjson-sf-b"}) {
        // Twice means once for each of the two games an engine took part in.
        EXPECT_EQ(countOf(log, std::string(name) + "< setoption name Threads value 4"), 2) << log;
        EXPECT_EQ(countOf(log, std::string(name) + "< setoption name SyzygyPath value " + dir.path()), 2) << log;
    }
    // Memory 0 means no override, so no hash size may be sent. Pondering is overridden with false,
    // which changes nothing for an engine where it is off by default, so that command must be
    // missing too.
    EXPECT_EQ(log.find("setoption name Hash"), std::string::npos) << log;
    EXPECT_EQ(log.find("setoption name SyzygyProbeDepth"), std::string::npos) << log;
    EXPECT_EQ(log.find("setoption name Ponder"), std::string::npos) << log;

    perGameFiles.push_back(pgnLog);
    for (const auto& file : perGameFiles) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(fs::exists(file));
        // The file name needs quotes because the names of the per-game logs contain spaces and
        // brackets. Messages go to a separate file that must stay empty, and a run cut off after
        // 10 seconds ends with a code other than 0.
        const std::string cmd = "timeout 10 " + pgnExtract + " -s -o " + dir.file("out.pgn") + " '" + file +
                                "' 2>" + dir.file("err.txt") + " >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(readFile(dir.file("err.txt")), "");
        // The common log holds both games, each per-game file just one.
        EXPECT_EQ(countOf(readFile(dir.file("out.pgn")), "[Event "), file == pgnLog ? 2 : 1);
        // Without this, output left from the file before could be counted for the next one.
        fs::remove(dir.file("out.pgn"));
    }
}
