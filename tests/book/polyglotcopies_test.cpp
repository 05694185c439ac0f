// Several copies of one Polyglot file in memory (the game manager's, the
// tournament manager's, a viewer's): a write through one is read again by
// the others, so no copy's later save undoes another's change.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "book/polyglot/bookpolyglot.h"
#include "common/testdata.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"

using namespace quorvel;

namespace {

std::unique_ptr<BookPolyglot> openCopy(const std::string& path)
{
    auto book = std::make_unique<BookPolyglot>();
    book->path = path;
    book->name = "copy";
    book->loadData(path);
    return book;
}

int weightOf(const BookPolyglot& book, uint64_t key, uint16_t move)
{
    for (const auto& e : book.search(key))
        if (e.move == move) return e.weight;
    return -1;
}

class PolyglotCopiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        board.reset(createBoard(ChessVariant::standard));
        board->newGame(std::string());
        startKey = board->key();
        e4 = BookPolyglotItem::fromMove(Move(52, 36, 0), false, ChessVariant::standard);
        d4 = BookPolyglotItem::fromMove(Move(51, 35, 0), false, ChessVariant::standard);
        path = dir.file("shared.bin");
        BookPolyglot maker;
        maker.path = path;
        maker.update(startKey, e4, 10, 0, true, false);
        maker.update(startKey, d4, 5, 0, true, true);
    }

    // 1.e4 on a board, added with weight 3 for White's plies.
    bool addE4(BookPolyglot& book)
    {
        std::unique_ptr<BoardCore> game(createBoard(ChessVariant::standard));
        game->newGame(std::string());
        if (!game->checkMake(52, 36, 0)) return false;
        int weights[3] = {0, 3, 0};
        return book.update(game.get(), 20, ResultType::win, ResultType::win, weights, true);
    }

    qvgtest::TempDir dir;
    std::string path;
    std::unique_ptr<BoardCore> board;
    uint64_t startKey = 0;
    uint16_t e4 = 0, d4 = 0;
};

}  // namespace

TEST_F(PolyglotCopiesTest, AWriteThroughOneCopyReachesTheOthers)
{
    auto games = openCopy(path);
    auto viewer = openCopy(path);
    // The same file under another spelling of its path.
    auto tour = openCopy(dir.path() + "/./shared.bin");
    ASSERT_EQ(weightOf(*viewer, startKey, e4), 10);

    ASSERT_TRUE(addE4(*games));
    EXPECT_EQ(weightOf(*viewer, startKey, e4), 13);
    EXPECT_EQ(weightOf(*tour, startKey, e4), 13);

    // A weight edited in the viewer and saved, then a game added through
    // the game manager's copy: the file keeps both.
    Hist d4Record;
    {
        std::unique_ptr<BoardCore> line(createBoard(ChessVariant::standard));
        line->newGame(std::string());
        ASSERT_TRUE(line->checkMake(51, 35, 0));
        d4Record = line->histList.back();
    }
    ASSERT_TRUE(viewer->update(startKey, d4Record, 777, ChessVariant::standard));
    ASSERT_TRUE(viewer->save());
    EXPECT_EQ(weightOf(*games, startKey, d4), 777);
    ASSERT_TRUE(addE4(*games));
    auto fromFile = openCopy(path);
    EXPECT_EQ(weightOf(*fromFile, startKey, d4), 777);
    EXPECT_EQ(weightOf(*fromFile, startKey, e4), 16);
}

TEST_F(PolyglotCopiesTest, CopiesOfOtherFilesStayAsTheyAre)
{
    const std::string otherPath = dir.file("other.bin");
    {
        BookPolyglot maker;
        maker.path = otherPath;
        maker.update(startKey, e4, 42, 0, true, true);
    }
    auto other = openCopy(otherPath);
    auto games = openCopy(path);
    ASSERT_TRUE(addE4(*games));
    EXPECT_EQ(weightOf(*other, startKey, e4), 42);
    EXPECT_EQ(other->size(), 1);
}

// A book made before the copies' registry is first used (as the managers'
// statics are) and destroyed at exit after it: it still leaves the registry,
// which must not be gone by then (a sanitizer reports a use after free).
TEST(PolyglotCopiesAtExit, ABookOfAStaticMadeFirstLeavesAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::unique_ptr<BookPolyglot> heldByAStatic;
            heldByAStatic = std::make_unique<BookPolyglot>();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
