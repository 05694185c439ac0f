// The copy commands on the main board: FEN, the EPD of the shown position
// (with the move the game played from there, none at the last ply) and the
// EPD of every position of the game.
#include <QApplication>
#include <QClipboard>

#include "board/scene/scene.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

// Checks what the copy commands put on the clipboard, by comparing it with the text the shown
// board gives and with known FEN beginnings. The fixture opens a window with one game and empties
// the clipboard, so any text found later comes from the command under test. Moves are made
// directly on the game's board. The last two tests cover a window without tabs, where nothing may
// be copied, and the opening of a second tab.
class CopyTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        open();
        ASSERT_NE(window->mainScene(), nullptr);
        ASSERT_NE(window->mainGame(), nullptr);
        QApplication::clipboard()->clear();
    }
    QString clipboard() const { return QApplication::clipboard()->text(); }
    void play(const char* move)
    {
        quorvel::BoardCore* board = window->mainGame()->getBoard();
        const quorvel::Move m = board->moveFromString_coordinate(move, quorvel::MoveFormat());
        // checkMake() refuses a move that cannot be played, so a mistyped move fails here and not
        // in a later comparison.
        ASSERT_TRUE(board->checkMake(m.from, m.dest, m.promotion)) << move;
    }
};

TEST_F(CopyTest, FenOfTheShownBoard)
{
    window->copyFen();
    EXPECT_EQ(clipboard(), QString::fromStdString(window->mainShowBoard()->getFen(false, false)));
    // The line above would also hold if the board itself were wrong; the fixed text pins the
    // starting position.
    EXPECT_TRUE(clipboard().startsWith("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"));
}

TEST_F(CopyTest, EpdAtTheLastPlyHasNoPlayedMove)
{
    window->copyEpdPosition();
    const QString text = clipboard();
    EXPECT_EQ(text, QString::fromStdString(window->mainShowBoard()->getEPD(false, true, false)));
    EXPECT_TRUE(text.startsWith("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"));
}

TEST_F(CopyTest, EpdGameListsEveryPositionOldestFirst)
{
    window->copyEpdGame();
    // Each position ends with a line break, so a game without moves, which has one position, gives
    // exactly one.
    EXPECT_EQ(clipboard().count('\n'), 1);

    play("e2e4");
    play("e7e5");
    play("g1f3");
    window->copyEpdGame();
    // Three plies make four positions, the start included. The empty piece after the last line
    // break is skipped.
    const QStringList lines = clipboard().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(clipboard().endsWith('\n'));
    EXPECT_TRUE(lines.first().startsWith("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"));
    // The position after Nf3, with Black to move.
    EXPECT_TRUE(lines.last().startsWith("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b")) << lines.last().toStdString();
    // The game itself is untouched.
    EXPECT_EQ(window->mainGame()->getBoard()->histList.size(), 3u);
}

TEST_F(CopyTest, NothingWithoutABoardTab)
{
    windowtest::part<QTabWidget>(window, "tabWidget")->clear();
    EXPECT_EQ(window->mainTabBoard(), nullptr);
    EXPECT_EQ(window->mainGame(), nullptr);
    EXPECT_EQ(window->cloneMainBoard(), nullptr);
    window->copyFen();
    window->copyEpdPosition();
    window->copyEpdGame();
    window->copyUciPosition();
    // Empty since set-up, so none of the four commands wrote anything.
    EXPECT_TRUE(clipboard().isEmpty());
    window->updateToolbarButtons();
    EXPECT_FALSE(windowtest::part(window, "actionResign")->isVisible());
    EXPECT_FALSE(windowtest::part(window, "actionPlay")->isEnabled());
}

TEST_F(CopyTest, NewTabAddsATabWithANewGame)
{
    EXPECT_EQ(window->tabCount(), 1);
    windowtest::part(window, "actionNewTab")->trigger();
    EXPECT_EQ(window->tabCount(), 2);
    // The new tab is also the current one, so mainGame() below is its game.
    EXPECT_EQ(windowtest::part<QTabWidget>(window, "tabWidget")->currentIndex(), 1);
    EXPECT_NE(window->mainGame(), nullptr);
    EXPECT_EQ(window->windowTitle().contains(" - "), true) << window->windowTitle().toStdString();
}

}  // namespace
