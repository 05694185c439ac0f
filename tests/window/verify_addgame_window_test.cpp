// The window's add-game command with an editable Polyglot book in the game
// manager: the dialog comes up over the main board's game and, accepted,
// adds the game's moves to the book.
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include <string>

#include <gtest/gtest.h>

#include "book/polyglot/bookpolyglot.h"
#include "booktools/addgame/bookaddcurrentgamedialog.h"
#include "common/formchild.h"
#include "common/modalanswer.h"
#include "common/promptrecorder.h"
#include "common/testdata.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "panels/bookmoves/bookmovewidget.h"
#include "uikit/events/customeventmng.h"
#include "windowfixture.h"

namespace {

// SetUp writes a book with a single move to disk and hands it to the game manager; the tests then
// look at how that move's weight in the file has changed.
class VerifyAddGameWindowTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        open();
        ASSERT_NE(window->mainGame(), nullptr);
        std::unique_ptr<quorvel::BoardCore> start(quorvel::createBoard(quorvel::ChessVariant::standard));
        start->newGame(std::string());
        // Taken after newGame, so it is the key of the starting position. The book entry is
        // written and later looked up under this key.
        startKey = start->key();
        path = dir.file("window.bin");
        quorvel::BookPolyglot maker;
        maker.path = path;
        // Writes the book with e2e4 at weight 10. This comes before the book manager is given the
        // path, so that there is a file to add.
        maker.update(startKey, e4Code(), 10, 0, true, true);
        ASSERT_TRUE(gameMng.bookMng.add(quorvel::ChessVariant::standard, path));
    }
    void TearDown() override
    {
        // gameMng outlives the test, so the book is taken out again before its directory goes.
        gameMng.bookMng.removeByPath(path);
        WindowFixture::TearDown();
    }
    static uint16_t e4Code()
    {
        // Squares count from a8 along the ranks: 52 is 6 * 8 + 4, file e on rank 2, and 36 is 4 *
        // 8 + 4, file e on rank 4.
        return quorvel::BookPolyglotItem::fromMove(quorvel::Move(52, 36, 0), false, quorvel::ChessVariant::standard);
    }
    // Reads the file into a fresh object, so the result shows what was written to disk and not
    // what the book manager holds in memory. -1 means that the move is not there.
    int e4Weight()
    {
        quorvel::BookPolyglot file;
        file.path = path;
        file.loadData(path);
        for (const auto& e : file.search(startKey))
            if (e.move == e4Code()) return e.weight;
        return -1;
    }

    // Within this class the name hides the fixture's own dir, so the book lies in a separate
    // directory.
    qvgtest::TempDir dir;
    std::string path;
    uint64_t startKey = 0;
};

}  // namespace

TEST_F(VerifyAddGameWindowTest, TheDialogAddsTheMainGameToTheBook)
{
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, "position startpos moves e2e4 e7e5", -1,
                                         true),
              nullptr);
    qvgtest::PromptRecorder prompts;
    // Answers in place of a user. Any other dialog is rejected, so an unexpected one shows up in
    // the record instead of waiting for input.
    prompts.onDialog = [](QDialog* dialog) {
        if (!qobject_cast<BookAddCurrentGameDialog*>(dialog)) return int(QDialog::Rejected);
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        return dialog->result();
    };
    window->addCurrentGameToBook();
    // An ASSERT, because both entries are indexed next: first the dialog, then the message.
    ASSERT_EQ(prompts.seen.size(), 2u);
    EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::dialog);
    EXPECT_EQ(prompts.seen[1].text, "Game added to the opening book!") << prompts.seen[1].informative.toStdString();
    // The 10 from SetUp plus the 2 that adding this game gives.
    EXPECT_EQ(e4Weight(), 12);
}

TEST_F(VerifyAddGameWindowTest, TheBookPanelsAddButtonRunsTheDialog)
{
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, "position startpos moves e2e4", -1, true),
              nullptr);
    // The cast gives null if dock 13 holds some other widget, and the test stops there.
    auto panel = qobject_cast<BookMoveWidget*>(window->getDockWidget(13)->widget());
    ASSERT_NE(panel, nullptr);
    qvgtest::PromptRecorder prompts;
    prompts.onDialog = [](QDialog* dialog) {
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        return dialog->result();
    };
    // The main window listens to the bus; this tab window is told to.
    CustomEventMng::doConnect(window.get());
    qvgtest::formChild<QToolButton>(*panel, "addGameToolButton")->click();
    // The click goes over the event bus to the window's action.
    const bool ran = qvgtest::waitFor([&] { return prompts.seen.size() >= 2; }, 10000);
    // Disconnected before the assertion, so a timeout cannot leave the window on the bus.
    CustomEventMng::removeConnect(window.get());
    ASSERT_TRUE(ran);
    EXPECT_EQ(prompts.seen[1].text, "Game added to the opening book!");
    EXPECT_EQ(e4Weight(), 12);
}
