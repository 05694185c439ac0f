// Real engines play games in a row through the game: Stockfish against itself
// and against fairymax, at fixed depth and at fixed move time.  Every game
// must end with a result, its PGN must read cleanly in pgn-extract with the
// same result, and no engine process may be left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/helpers.h"
#include "core/board/chessboard960.h"
#include "engine/uci/uciengine.h"
#include "engine/wb/wbengine.h"
#include "gametesthelper.h"
#include "common/testdata.h"

using namespace quorvel;

namespace {

std::unique_ptr<Engine> makeEngine(const std::string& name, const std::string& program, Protocol protocol)
{
    Config c;
    c.name = name;
    c.protocol = protocol;
    c.command = program;
    std::unique_ptr<Engine> e;
    if (protocol == Protocol::uci) e = std::make_unique<UciEngine>(c);
    else e = std::make_unique<WbEngine>(c);
    e->startupDelay = 0;
    return e;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Ends a played game and lets its two engines go, each step bounded.
void endAndQuit(std::unique_ptr<Game>& game, const std::vector<Player*>& players, Engine& white, Engine& black)
{
    game->setState(GameState::ending);
    EXPECT_TRUE(gametest::runTicks(*game, players, [&] { return game->getState() == GameState::ended; }, 32 * 600, 2));
    game->deattachPlayer(Side::black);
    game->deattachPlayer(Side::white);
    game.reset();
    white.quit();
    black.quit();
    EXPECT_TRUE(
        gametest::runTicksOnly(players, [&] { return white.isSafeToDelete() && black.isSafeToDelete(); }, 3000, 2));
}

}  // namespace

TEST(EngineGames, TenGamesInARowEndCleanly)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    QVG_REQUIRE_PROGRAM("fairymax", fm);
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    qvgtest::TempDir dir;

    struct Pairing {
        bool whiteIsFairymax;
        bool blackIsFairymax;
        TimeControlMode mode;
        int value;
        double time;
    };
    const Pairing pairings[] = {
        {false, false, TimeControlMode::depth, 3, 0},
        {false, false, TimeControlMode::movetime, 0, 0.02},
        {false, true, TimeControlMode::movetime, 0, 0.02},
        {true, false, TimeControlMode::movetime, 0, 0.02},
        {false, true, TimeControlMode::depth, 2, 0},
    };

    std::vector<int> pids;
    int gameNumber = 0;
    for (int round = 0; round < 2; round++) {
        for (const auto& p : pairings) {
            gameNumber++;
            SCOPED_TRACE("game " + std::to_string(gameNumber));
            auto white = makeEngine("white" + std::to_string(gameNumber), p.whiteIsFairymax ? fm : sf,
                                    p.whiteIsFairymax ? Protocol::wb : Protocol::uci);
            auto black = makeEngine("black" + std::to_string(gameNumber), p.blackIsFairymax ? fm : sf,
                                    p.blackIsFairymax ? Protocol::wb : Protocol::uci);
            gametest::Recorder rec;
            GameConfig adjudication;
            adjudication.mode = true;
            adjudication.tablebase = false;
            adjudication.drawIfGameLengthOver = 40;
            adjudication.scoreDrawMode = false;
            // A move that takes the margin is an engine that was never told
            // to move or never heard: a busy machine may starve one for a
            // second or more, which is no time loss of the program's making.
            auto tc = p.mode == TimeControlMode::depth ? gametest::timeControl(p.mode, p.value)
                                                       : gametest::timeControl(p.mode, 0, p.time, 0, 30);
            std::unique_ptr<Game> game(new Game(ChessVariant::standard, GameType::tournament, gameNumber, gameNumber,
                                                white.get(), black.get(), tc, 0, 0, adjudication, rec.bundle()));
            ASSERT_TRUE(game->isValid());
            game->newGame(Game::NewGameType::plain);
            game->kickStart();
            std::vector<Player*> players = {white.get(), black.get()};
            // Bounds generous for a loaded machine: the games end in seconds.
            ASSERT_TRUE(gametest::runTicks(*game, players, [&] { return game->getState() >= GameState::stopped; },
                                           32 * 1200, 2))
                << Game::gameState2String(game->getState());

            const Result r = game->getBoard()->result;
            EXPECT_FALSE(r.isNone());
            EXPECT_NE(r.reason, ReasonType::crash);
            EXPECT_NE(r.reason, ReasonType::illegalmove);
            EXPECT_NE(r.reason, ReasonType::timeout);
            pids.push_back(white->getPid());
            pids.push_back(black->getPid());

            const std::string pgn = game->toPgn(Notation::san, moveFormat, CommentComputerInfoType::standard,
                                                gameNumber, false);
            const std::string in = dir.file("g" + std::to_string(gameNumber) + ".pgn");
            const std::string out = dir.file("g" + std::to_string(gameNumber) + ".out");
            const std::string err = dir.file("g" + std::to_string(gameNumber) + ".err");
            std::ofstream(in) << pgn;
            const std::string cmd = "timeout 20 " + pgnExtract + " -s -Wuci -o " + out + " " + in + " 2>" + err +
                                    " >/dev/null";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
            EXPECT_EQ(readAll(err), "") << pgn;
            const std::string resultTag = "[Result \"" + resultType2String(r.result, false) + "\"]";
            EXPECT_NE(readAll(out).find(resultTag), std::string::npos) << readAll(out);

            endAndQuit(game, players, *white, *black);
        }
    }
    for (int pid : pids) {
        if (pid > 0) {
            EXPECT_FALSE(isRunning(pid)) << pid;
        }
    }
}

// Stockfish plays itself from Chess960 starts with castling on both wings
// and rooks inside and outside the king: the game's PGN reads back to the
// same moves, texts and start FEN, and its moves were what Stockfish sent.
TEST(EngineGames, Chess960GamesReadBackFromTheirPgn)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    int castlings = 0, gameNumber = 0;
    for (int start : {0, 191, 366, 518, 755, 959}) {
        gameNumber++;
        const std::string fen = ChessBoard960::index2Fen(start);
        SCOPED_TRACE(fen);
        auto white = makeEngine("white", sf, Protocol::uci);
        auto black = makeEngine("black", sf, Protocol::uci);
        gametest::Recorder rec;
        GameConfig adjudication;
        adjudication.mode = true;
        adjudication.tablebase = false;
        adjudication.drawIfGameLengthOver = 40;
        adjudication.scoreDrawMode = false;
        std::unique_ptr<Game> game(new Game(ChessVariant::chess960, GameType::tournament, gameNumber, gameNumber,
                                            white.get(), black.get(), gametest::timeControl(TimeControlMode::depth, 4),
                                            0, 0, adjudication, rec.bundle()));
        ASSERT_TRUE(game->isValid());
        game->setStartup(fen, {});
        game->newGame(Game::NewGameType::plain);
        game->kickStart();
        std::vector<Player*> players = {white.get(), black.get()};
        ASSERT_TRUE(gametest::runTicks(*game, players, [&] { return game->getState() >= GameState::stopped; },
                                       32 * 1200, 2));
        const Result r = game->getBoard()->result;
        EXPECT_FALSE(r.isNone());
        EXPECT_NE(r.reason, ReasonType::illegalmove);
        EXPECT_NE(r.reason, ReasonType::crash);

        const std::vector<Hist> played = game->getBoard()->histList;
        const std::string pgn = game->toPgn(Notation::san, moveFormat, CommentComputerInfoType::none, gameNumber, false);
        std::map<std::string, std::string> tags;
        std::vector<Hist> read;
        ASSERT_TRUE(Game::parsePGNString(pgn, tags, read)) << pgn;
        EXPECT_EQ(tags["fen"], fen) << pgn;
        EXPECT_EQ(tags["variant"], "chess960") << pgn;
        ASSERT_EQ(read.size(), played.size()) << pgn;
        for (size_t i = 0; i < played.size(); i++) {
            EXPECT_EQ(static_cast<const Move&>(read[i].move), static_cast<const Move&>(played[i].move)) << i;
            EXPECT_EQ(read[i].moveString, played[i].moveString) << i;
            castlings += played[i].castled != 0;
        }

        endAndQuit(game, players, *white, *black);
    }
    // Fixed-depth games are the same every run; these castle.
    EXPECT_GE(castlings, 3);
}
