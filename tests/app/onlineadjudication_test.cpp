// Online adjudication of tournament games: only tablebase answers decide;
// the book factories the start-up installs.
#include <cctype>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/entry/onlineadjudication.h"
#include "app/entry/programhooks.h"
#include "book/manager/bookfactories.h"
#include "book/manager/bookmng.h"
#include "book/online/bookol.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "game/model/game.h"

namespace {

using quorvel::ResultType;

std::shared_ptr<quorvel::BoardCore> boardAt(const std::string& fen)
{
    std::shared_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
    board->newGame(fen);
    return board;
}

// King and queen against king, no check either way.
const char* const tbWhite = "8/8/8/8/8/2k5/8/K6Q w - - 0 1";
const char* const tbBlack = "8/8/8/8/8/2k5/8/K6Q b - - 0 1";
const char* const start = "";

struct AdjudicationCase {
    const char* label;
    int kind;            // 0 cloud database, 1 explorer with tablebase
    const char* fen;
    std::string reply;
    ResultType expected;
};

std::string cloud(const char* move, int score)
{
    return std::string("move:") + move + ",score:" + std::to_string(score) + ",rank:2,note:,winrate:50.00";
}

std::string tablebase(const char* move, const char* field, int value)
{
    return std::string(R"({"category":"win","moves":[{"uci":")") + move + R"(",")" + field +
           "\":" + std::to_string(value) + "}]}";
}

std::string explorer(const char* move, int white, int draws, int black)
{
    return std::string(R"({"moves":[{"uci":")") + move + R"(","white":)" + std::to_string(white) +
           ",\"draws\":" + std::to_string(draws) + ",\"black\":" + std::to_string(black) + "}]}";
}

const AdjudicationCase cases[] = {
    // Cloud database: a score is the side to move's; only tablebase scores decide.
    {"cloud, scored 120", 0, start, cloud("e2e4", 120), ResultType::noresult},
    {"cloud, scored -120", 0, start, cloud("e2e4", -120), ResultType::noresult},
    {"cloud, scored 0", 0, start, cloud("e2e4", 0), ResultType::noresult},
    {"cloud, tablebase win, white to move", 0, tbWhite, cloud("a1a2", 29990), ResultType::win},
    {"cloud, tablebase win, black to move", 0, tbBlack, cloud("c3d4", 20010), ResultType::loss},
    {"cloud, tablebase loss, white to move", 0, tbWhite, cloud("a1a2", -29990), ResultType::loss},
    // Explorer with tablebase: a score is the opponent's (after the move).
    {"tablebase dtz lost for the opponent", 1, tbWhite, tablebase("a1a2", "dtz", -5), ResultType::win},
    {"tablebase dtm won for the opponent", 1, tbWhite, tablebase("a1a2", "dtm", 10), ResultType::loss},
    {"tablebase, black to move", 1, tbBlack, tablebase("c3d4", "dtz", 3), ResultType::win},
    {"tablebase draw", 1, tbWhite, tablebase("a1a2", "dtz", 0), ResultType::draw},
    {"explorer game count 5", 1, start, explorer("e2e4", 2, 1, 0), ResultType::noresult},
    {"explorer without games", 1, start, explorer("e2e4", 0, 0, 0), ResultType::noresult},
    {"empty list", 1, tbWhite, R"({"moves":[]})", ResultType::noresult},
};

class AdjudicationTable : public ::testing::TestWithParam<AdjudicationCase> {};

TEST_P(AdjudicationTable, Row)
{
    const AdjudicationCase& c = GetParam();
    quorvel::BookOL book(c.kind);
    auto board = boardAt(c.fen);
    int calls = 0;
    quorvel::Result got;
    quorvel::BookOL::Record record;
    record.board.reset(quorvel::Game::cloneBoardFrom(board.get()));
    record.callback = adjudicationAnswer(board.get(), c.kind == 1, [&](quorvel::Result r) {
        calls++;
        got = r;
    });
    if (c.kind == 0) {
        book.parseReply_chessdb(record, QString::fromStdString(c.reply));
    } else {
        book.parseReply_lichess(record, QString::fromStdString(c.reply));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.result, c.expected);
    if (c.expected != ResultType::noresult) {
        EXPECT_EQ(got.reason, quorvel::ReasonType::adjudication_onlineegtb);
        EXPECT_TRUE(got.comment.empty());
    }
}

std::string caseName(const ::testing::TestParamInfo<AdjudicationCase>& info)
{
    std::string name;
    for (const char* c = info.param.label; *c; c++) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Online, AdjudicationTable, ::testing::ValuesIn(cases), caseName);

TEST(OnlineAdjudication, BoardWithAResultGetsNone)
{
    auto board = boardAt(tbWhite);
    board->result = quorvel::Result(ResultType::draw);
    std::vector<quorvel::BookMove> moves(1);
    moves[0].hist.move.value = 29990;
    EXPECT_EQ(adjudicationResult(board.get(), false, moves).result, ResultType::noresult);
}

TEST(OnlineAdjudication, ModeZeroAndMissingBooksAnswerAtOnce)
{
    cloudDbBook = nullptr;
    explorerBook = nullptr;
    auto board = boardAt(tbWhite);
    for (int mode : {0, 1, 2}) {
        int calls = 0;
        ResultType got = ResultType::win;
        adjudicationOnline(board.get(), mode, 2000, [&](quorvel::Result r) {
            calls++;
            got = r.result;
        });
        EXPECT_EQ(calls, 1) << mode;
        EXPECT_EQ(got, ResultType::noresult) << mode;
    }
}

TEST(StartupHooks, BookFactoriesByTypeAndPath)
{
    installProgramHooks();
    static quorvel::BookOL zlvStandIn(0);
    quorvel::BookFactorySlots::zlv = [] { return static_cast<quorvel::Book*>(&zlvStandIn); };
    EXPECT_EQ(quorvel::BookMng::createBookByPath("/books/Main.ZLV.DB3"), &zlvStandIn);
    EXPECT_EQ(quorvel::BookMng::createBookByPath("/books/main.db3"), nullptr);
    EXPECT_EQ(quorvel::BookMng::createBook(quorvel::BookType::zlv), &zlvStandIn);

    std::unique_ptr<quorvel::Book> online(quorvel::BookMng::createBook(static_cast<quorvel::BookType>(6)));
    auto ol = dynamic_cast<quorvel::BookOL*>(online.get());
    ASSERT_NE(ol, nullptr);
    EXPECT_TRUE(ol->isChessdb());
    EXPECT_EQ(quorvel::BookMng::createBook(static_cast<quorvel::BookType>(2)), nullptr);
    quorvel::BookFactorySlots::zlv = nullptr;
}

}  // namespace
