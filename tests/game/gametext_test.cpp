#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/helpers.h"
#include "core/board/chessboard.h"
#include "game/model/game.h"
#include "common/testdata.h"

using namespace quorvel;

namespace {

std::unique_ptr<Game> makeTextGame(Player* white = nullptr, Player* black = nullptr, const std::string& fen = "",
                               ChessVariant variant = ChessVariant::standard)
{
    GameConfig config;
    GameCallback bundle;
    auto game = std::make_unique<Game>(variant, GameType::normal, 0, 5, white, black, TimeControllerRecord(), 0, 0,
                                       config, bundle);
    game->setStartup(fen, {});
    game->newGame(Game::NewGameType::plain);
    return game;
}

void play(Game& game, const std::string& moves)
{
    for (const auto& m : splitString(moves, ' ')) {
        ASSERT_TRUE(game.getBoard()->checkMake(chessCoordinateStringToPos(m.substr(0, 2)),
                                               chessCoordinateStringToPos(m.substr(2, 2)), 0))
            << m;
    }
}

std::string pgnOf(const Game& game, int gameIndex = -1,
                  CommentComputerInfoType style = CommentComputerInfoType::none)
{
    return game.toPgn(Notation::san, moveFormat, style, gameIndex, true);
}

bool hasLine(const std::string& text, const std::string& line)
{
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l == line) return true;
    return false;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(GameText, HeaderWritesRequiredTagsAndEscapesValues)
{
    std::map<PGNTag, std::string> tags = {
        {PGNTag::Event, "He said \"hi\" \\ ok"},
        {PGNTag::Annotator, ""},
        {PGNTag::ECO, "*"},
        {PGNTag::White, "A"},
    };
    const std::string header = Game::createPgnHeader(tags);
    EXPECT_EQ(header,
              "[Event \"He said \\\"hi\\\" \\\\ ok\"]\n"
              "[Site \"*\"]\n"
              "[Date \"*\"]\n"
              "[Round \"*\"]\n"
              "[White \"A\"]\n"
              "[Black \"*\"]\n"
              "[Result \"*\"]\n");
}

TEST(GameText, PgnOfGameWithoutResult)
{
    auto game = makeTextGame();
    game->pgnTagValues = {{PGNTag::Event, "Club"}, {PGNTag::Annotator, ""}, {PGNTag::White, "Overwritten"}};
    play(*game, "e2e4 e7e5");
    const std::string pgn = pgnOf(*game);
    EXPECT_TRUE(hasLine(pgn, "[Event \"Club\"]")) << pgn;
    EXPECT_TRUE(hasLine(pgn, "[White \"White\"]")) << pgn;
    EXPECT_TRUE(hasLine(pgn, "[Result \"*\"]")) << pgn;
    EXPECT_TRUE(hasLine(pgn, "[PlyCount \"2\"]")) << pgn;
    EXPECT_EQ(pgn.find("Termination"), std::string::npos);
    EXPECT_EQ(pgn.find("Annotator"), std::string::npos);
    EXPECT_EQ(pgn.find("[Board "), std::string::npos);
    EXPECT_EQ(pgn.find("[FEN "), std::string::npos);
    EXPECT_EQ(pgn.find("SetUp"), std::string::npos);
    // The move text ends with the marker of a game that goes on.
    EXPECT_NE(pgn.find("1.e4 e5 *\n"), std::string::npos) << pgn;
    EXPECT_TRUE(hasLine(pgnOf(*game, 0), "[Board \"1\"]"));
}

TEST(GameText, TimeLossAndSetUpPositions)
{
    auto game = makeTextGame(nullptr, nullptr, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    play(*game, "e2e4");
    game->getBoard()->result = Result(ResultType::loss, ReasonType::timeout);
    const std::string pgn = pgnOf(*game);
    EXPECT_TRUE(hasLine(pgn, "[Termination \"timeout\"]")) << pgn;
    EXPECT_TRUE(hasLine(pgn, "[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]")) << pgn;
    EXPECT_TRUE(hasLine(pgn, "[SetUp \"1\"]")) << pgn;
    EXPECT_NE(pgn.find("{White forfeits on time} 0-1\n"), std::string::npos) << pgn;

    auto c960 = makeTextGame(nullptr, nullptr, "", ChessVariant::chess960);
    const std::string pgn960 = pgnOf(*c960);
    EXPECT_NE(pgn960.find("[FEN "), std::string::npos) << pgn960;
    EXPECT_NE(pgn960.find("[Variant \"chess960\"]"), std::string::npos) << pgn960;
}

TEST(GameText, ExtraCommentIsTheTermination)
{
    auto game = makeTextGame();
    play(*game, "e2e4");
    game->getBoard()->result = Result(ResultType::draw, ReasonType::extracomment, "agreed \"quietly\"");
    EXPECT_TRUE(hasLine(pgnOf(*game), "[Termination \"agreed \\\"quietly\\\"\"]"));
}

// pgn-extract reads what we write without a word and finds the same moves,
// result, termination and ply count.
TEST(GameText, PgnExtractReadsOurPgn)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    qvgtest::TempDir dir;
    Human white("hm::Ann \"the\" Rook"), black("hm::Bob");
    auto game = makeTextGame(&white, &black);
    game->pgnTagValues = {{PGNTag::Event, "Cup \\ \"A\""}, {PGNTag::Site, "Here"}};
    const std::string uci = "f2f3 e7e5 g2g4 d8h4";
    play(*game, uci);
    for (auto& h : game->getBoard()->histList) {
        EngineScore s;
        s.score = 35;
        s.depth = 12;
        s.time = 1500;
        h.engineScores.push_back(s);
    }
    game->getBoard()->result = game->getBoard()->rule();
    ASSERT_EQ(game->getBoard()->result.reason, ReasonType::mate);

    for (auto style : {CommentComputerInfoType::none, CommentComputerInfoType::standard}) {
        SCOPED_TRACE(static_cast<int>(style));
        const std::string pgn = pgnOf(*game, 3, style);
        EXPECT_TRUE(hasLine(pgn, "[Result \"0-1\"]")) << pgn;
        EXPECT_TRUE(hasLine(pgn, "[Termination \"mate\"]")) << pgn;
        EXPECT_TRUE(hasLine(pgn, "[PlyCount \"4\"]")) << pgn;
        {
            std::ofstream out(dir.file("in.pgn"));
            out << pgn;
        }
        const std::string cmd = "timeout 10 " + pgnExtract + " -s -Wuci --fixresulttags -o " + dir.file("out.pgn") +
                                " " + dir.file("in.pgn") + " 2>" + dir.file("err.txt") + " >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(readFile(dir.file("err.txt")), "");
        const std::string back = readFile(dir.file("out.pgn"));
        EXPECT_TRUE(hasLine(back, "[Result \"0-1\"]")) << back;
        EXPECT_TRUE(hasLine(back, "[Event \"Cup \\\\ \\\"A\\\"\"]")) << back;
        // The player prefix is the program's own: never in a PGN.
        EXPECT_TRUE(hasLine(back, "[White \"Ann \\\"the\\\" Rook\"]")) << back;
        EXPECT_NE(back.find(uci + " 0-1"), std::string::npos) << back;
    }
}

TEST(GameText, ReadingHeaderLinesAndMoveText)
{
    struct Case {
        const char* name;
        const char* text;
        std::map<std::string, std::string> tags;
        int plies;      // -1: the core's move reader decides
    };
    const Case cases[] = {
        {"header then moves", "[Event \"E\"]\n[White \"W\"]\n1. e4 e5 2. Nf3 *\n",
         {{"event", "E"}, {"white", "W"}, {"black", "Black"}}, 3},
        {"site after move text", "[Event \"E\"]\n1. e4 e5 2. Nf3\n[Site \"S\"]\n",
         {{"event", "E"}, {"white", "White"}, {"black", "Black"}}, 3},
        {"blank after bracket", "[ Event \"E\"]\n1. d4\n", {}, -1},
        {"no header", "1. e4 c5\n", {}, 2},
        {"empty value dropped", "[Event \"\"]\n[Round \"2\"]\n1. e4\n",
         {{"round", "2"}, {"white", "White"}, {"black", "Black"}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> tags;
        std::vector<Hist> moves;
        EXPECT_TRUE(Game::parsePGNString(c.text, tags, moves));
        EXPECT_EQ(tags, c.tags);
        if (c.plies >= 0) {
            EXPECT_EQ(static_cast<int>(moves.size()), c.plies);
        }
    }

    std::map<std::string, std::string> tags;
    std::vector<Hist> moves;
    EXPECT_TRUE(Game::parsePGNString("[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n1. e4 Kd7\n", tags, moves));
    EXPECT_EQ(moves.size(), 2u);

    ChessBoard board;
    EXPECT_TRUE(Game::parsePGNString(board, "[Event \"x\"]\n1. e4 e5\n"));
    EXPECT_EQ(board.histList.size(), 2u);
    EXPECT_FALSE(Game::parsePGNString(board, "[Variant \"chess960\"]\n1. e4\n"));

    qvgtest::TempDir dir;
    EXPECT_TRUE(Game::parsePGNFile(dir.file("missing.pgn"), tags, moves));
    EXPECT_TRUE(tags.empty());
    EXPECT_TRUE(moves.empty());
}

TEST(GameText, WrittenPgnReadsBack)
{
    auto game = makeTextGame();
    game->pgnTagValues = {{PGNTag::Event, "Quote \"q\""}};
    play(*game, "d2d4 d7d5 c2c4 e7e6");
    std::map<std::string, std::string> tags;
    std::vector<Hist> moves;
    ASSERT_TRUE(Game::parsePGNString(pgnOf(*game), tags, moves));
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[3].moveString, "e6");
    EXPECT_EQ(tags["plycount"], "4");
}

TEST(GameText, PositionsAsFenLines)
{
    auto game = makeTextGame();
    play(*game, "e2e4 c7c5");
    const auto lines = splitString(game->toEdpString(), '\n');
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 0), 0u) << lines[0];
    EXPECT_EQ(lines[2].rfind("rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq", 0), 0u) << lines[2];
}

TEST(GameText, Titles)
{
    Human white("hm::Ann"), black("hm::Bob");
    auto game = makeTextGame(&white, &black);
    EXPECT_EQ(game->getGameTitleString(false), "Ann vs Bob");
    game->getBoard()->result = Result(ResultType::draw, ReasonType::repetition);
    EXPECT_EQ(game->getGameTitleString(true), "Ann (1/2-1/2) Bob");
    EXPECT_NE(game->toString().find("idNumber: 5, Ann vs Bob, state: "), std::string::npos) << game->toString();
    EXPECT_EQ(Game::getGameTitleString(GameType::normal, 0, "X", "Y", Result(), true), "X vs Y");
    auto empty = makeTextGame();
    EXPECT_EQ(empty->getGameTitleString(false), "* vs *");
    game->deattachPlayer(Side::white);
    game->deattachPlayer(Side::black);
}

}  // namespace
