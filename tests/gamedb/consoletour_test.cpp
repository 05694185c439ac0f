// A console tournament with its PGN log and its database log on: every game
// of the log is in the database, with the same moves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "app/consolerun.h"
#include "gamedbtest.h"
#include "common/testdata.h"

using namespace gamedbtest;
using namespace std::chrono_literals;

TEST(ConsoleTournament, StoresEveryGameOfItsLog)
{
#ifndef QVG_APP_BINARY
    GTEST_SKIP() << "program not built";
#else
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QVG_REQUIRE_PROGRAM("pgn-extract", extract);
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("games.pgn");
    const std::string db = dir.file("games.kelbo.db3");
    // Both entries run the same program and differ in name alone; the tournament's player list
    // picks them by these names.
    writeFile(dir.file("engines.json"),
              "[{\"app\": {\"name\": \"sf1\", \"protocol\": \"uci\", \"command\": \"" + stockfish +
                  "\", \"arguments\": []}},\n {\"app\": {\"name\": \"sf2\", \"protocol\": \"uci\", \"command\": \"" +
                  stockfish + "\", \"arguments\": []}}]\n");
    // Two players make one pair, so 4 games per pair give 4 games in all. The length limit of 40
    // and the short clock bound how long each game can take.
    writeFile(dir.file("tour.json"),
              "{\"base\": {\"concurrency\": 2, \"event\": \"Db test\", \"site\": \"Here\", \"games per pair\": 4,"
              " \"swap pair sides\": true, \"type\": \"roundrobin\", \"resumable\": false},\n"
              " \"engine configurations\": {\"path\": \"" + dir.file("engines.json") + "\"},\n"
              " \"logs\": {\"mode\": true, \"pgn\": {\"mode\": true, \"one file\": true, \"path\": \"" + pgn + "\"},"
              " \"db\": {\"mode\": true, \"path\": \"" + db + "\"}},\n"
              " \"game adjudication\": {\"mode\": true, \"tablebase\": false, \"draw if game length over\": 40},\n"
              " \"overall options\": {\"base\": {\"mode\": true, \"threads\": 1, \"memory\": 16}},\n"
              " \"players\": [\"sf1\", \"sf2\"],\n"
              " \"time control\": {\"mode\": \"standard\", \"moves\": 0, \"time\": 0.5, \"increment\": 0.03, "
              "\"margin\": 0.5}}\n");
    // getenv gives null for an unset variable, and a std::string must not be built from null,
    // hence the fallback. /usr/games goes last, so a program found earlier on the path wins.
    const std::string path = std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin") + ":/usr/games";
    // The home and configuration directories lie inside the temporary directory, which keeps the
    // run apart from the settings of the user who starts the test.
    apptest::ConsoleRun run(qvgtest::builtFile(QVG_APP_BINARY), {"-configpath", dir.file("conf") + "/", "-t", dir.file("tour.json")},
                            {{"HOME", dir.path()}, {"XDG_CONFIG_HOME", dir.file("xdg")}, {"PATH", path}}, dir.path());
    ASSERT_TRUE(run.waitForExit(180s)) << run.out() << run.err();
    EXPECT_EQ(run.exitCode, 0) << run.err();
    // Without this the next check could pass for a run that never started an engine, as no engine
    // would be alive then either.
    EXPECT_FALSE(run.engines().empty());
    EXPECT_TRUE(run.waitFor([&] { return run.enginesAlive().empty(); }, 3000ms));

    // pgn-extract counts the games of the log independently of the program, and the fixed 4 keeps
    // two empty results from agreeing.
    const int games = pgnExtractCount(extract, pgn);
    EXPECT_EQ(games, 4);
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games").toInt(), games);
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='GameCount'").toInt(), games);
    // DISTINCT folds the games into one line as long as they share an event name; a second name
    // would add a line and fail.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT DISTINCT e.Name FROM Games g JOIN Events e ON e.ID=g.EventID"),
              "Db test");
    EXPECT_EQ(databaseUciGames(QString::fromStdString(db)), pgnExtractUciGames(extract, pgn));
    EXPECT_EQ(sqlite3Shell(shell, db, "PRAGMA integrity_check"), "ok");
#endif
}
