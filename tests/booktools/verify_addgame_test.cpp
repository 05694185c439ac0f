// Adding the main board's game to an editable Polyglot book of the game
// manager: each side's moves get the factor of its outcome, up to the
// chosen length, and the dialog's checks and refusals name their reason.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "book/polyglot/bookpolyglot.h"
#include "booktools/addgame/bookaddcurrentgamedialog.h"
#include "common/guiapp.h"
#include "common/promptrecorder.h"
#include "common/testdata.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "game/mng/analysisgamemng.h"
#include "uikit/lib/uilib.h"

using namespace quorvel;

namespace {

// A closed Ruy Lopez, 24 plies.
const char* const addGameLine =
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c6a5 b3c2 c7c5 d2d4 d8c7 "
    "b1d2 c5d4";

// Each test gets a board with the 24 plies played and a book file holding one entry, 1.e4 with
// weight 10, known to the global book manager. The dialog changes that file, and counts() reads it
// back to see what was added.
class VerifyAddGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        board.reset(createBoard(ChessVariant::standard));
        board->newGame(std::string());
        // Taken before any move is made, because a book entry belongs to the position in which its
        // move is played.
        startKey = board->key();
        std::istringstream moves(addGameLine);
        std::string m;
        while (moves >> m) {
            const Move move = board->moveFromString_coordinate(m, moveFormat);
            ASSERT_TRUE(board->checkMake(move.from, move.dest, move.promotion)) << m;
        }
        ASSERT_EQ(board->histList.size(), 24u);
        path = dir.file("edit.bin");
        BookPolyglot maker;
        // Squares are numbered from a8 = 0 along the ranks, so 52 is e2 (6 * 8 + 4) and 36 is e4
        // (4 * 8 + 4).
        maker.path = path;
        maker.update(startKey, BookPolyglotItem::fromMove(Move(52, 36, 0), false, ChessVariant::standard), 10, 0,
                     true, true);
        ASSERT_TRUE(gameMng.bookMng.add(ChessVariant::standard, path));
    }
    // The manager is global and outlives the fixture, so the book has to be taken out or the next
    // test would find it there.
    void TearDown() override { gameMng.bookMng.removeByPath(path); }

    std::unique_ptr<BookAddCurrentGameDialog> dialog()
    {
        auto d = std::make_unique<BookAddCurrentGameDialog>();
        // The dialog gets the fixture's board in place of the main one. The lambda keeps a pointer
        // to the fixture, so the dialog must not outlive the test.
        d->boardSource = [this]() -> const BoardCore* { return board.get(); };
        return d;
    }
    template <class T>
    T* find(BookAddCurrentGameDialog& d, const char* name)
    {
        return d.findChild<T*>(QString::fromLatin1(name));
    }
    QPushButton* ok(BookAddCurrentGameDialog& d)
    {
        return find<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok);
    }

    // White's and Black's entries in the file and the weight of 1.e4.
    struct Counts {
        int white = 0, black = 0, e4 = 0;
    };
    // Loads the file into a book object of its own, so the numbers show what was really saved and
    // not what the manager holds in memory. It then looks up each move of the game in the position
    // where it was played.
    Counts counts()
    {
        BookPolyglot file;
        file.path = path;
        file.loadData(path);
        Counts c;
        std::unique_ptr<BoardCore> replay(createBoard(ChessVariant::standard));
        replay->newGame(std::string());
        for (size_t i = 0; i < board->histList.size(); ++i) {
            const Hist& h = board->histList[i];
            const uint16_t code = BookPolyglotItem::fromMove(h, ChessVariant::standard);
            // A position may have several entries, so only the one with the move of the game
            // counts.
            for (const auto& e : file.search(h.hashKey)) {
                if (e.move != code) continue;
                (i % 2 == 0 ? c.white : c.black)++;
                if (i == 0) c.e4 = e.weight;
            }
        }
        return c;
    }

    qvgtest::TempDir dir;
    std::string path;
    std::unique_ptr<BoardCore> board;
    uint64_t startKey = 0;
};

}  // namespace

TEST_F(VerifyAddGameTest, EachSideGetsTheFactorOfItsOutcome)
{
    const struct {
        int result;                       // index of the result box
        // Twenty plies are ten moves for each side. With the factors 2, 1 and 0, the starting
        // weight 10 of 1.e4 becomes 12 after a win and 11 after a draw. In the last case White's
        // single entry is the one that SetUp() wrote.
        int white, black, e4;             // entries of each side, weight of 1.e4
    } cases[] = {
        {0, 10, 0, 12},   // "1-0": White's moves +2, Black's loss factor 0 adds nothing
        {1, 10, 10, 11},  // draw: 1 each
        {2, 1, 10, 10},   // "0-1": Black's moves +2, 1.e4 untouched
    };
    for (const auto& c : cases) {
        // Each case needs a new book with 1.e4 back at 10. Without this the weights would add up,
        // and the draw would give 13 instead of 11.
        TearDown();
        SetUp();
        // The recorder is in place before accept() runs, so the message is collected in seen and
        // can be checked.
        qvgtest::PromptRecorder prompts;
        auto d = dialog();
        find<QComboBox>(*d, "resultComboBox")->setCurrentIndex(c.result);
        d->accept();
        ASSERT_EQ(prompts.seen.size(), 1u) << c.result;
        EXPECT_EQ(prompts.seen[0].text, "Game added to the opening book!");
        EXPECT_EQ(d->result(), QDialog::Accepted);
        const Counts got = counts();
        // The default length: 20 plies of the 24.
        EXPECT_EQ(got.white, c.white) << c.result;
        EXPECT_EQ(got.black, c.black) << c.result;
        EXPECT_EQ(got.e4, c.e4) << c.result;
    }
}

TEST_F(VerifyAddGameTest, ChecksMarkTheBoxesAndDisableOk)
{
    auto d = dialog();
    auto length = find<QSpinBox>(*d, "lengthSpinBox");
    auto win = find<QSpinBox>(*d, "winSpinBox");
    auto draw = find<QSpinBox>(*d, "drawSpinBox");
    auto loss = find<QSpinBox>(*d, "lossSpinBox");
    // The box shows the file name edit.bin without its extension.
    EXPECT_EQ(find<QComboBox>(*d, "bookComboBox")->currentText(), "edit");
    EXPECT_EQ(length->value(), 20);
    EXPECT_TRUE(ok(*d)->isEnabled());

    win->setValue(0);
    draw->setValue(0);
    loss->setValue(0);
    EXPECT_FALSE(ok(*d)->isEnabled());
    // The fault lies in the three factors together, so all of them are marked, and one value above
    // zero below clears all the marks.
    for (QSpinBox* box : {win, draw, loss}) EXPECT_EQ(box->styleSheet(), errorStyleSheetString);
    loss->setValue(1);
    EXPECT_TRUE(ok(*d)->isEnabled());
    for (QSpinBox* box : {win, draw, loss}) EXPECT_TRUE(box->styleSheet().isEmpty());

    length->setValue(0);
    EXPECT_EQ(length->styleSheet(), errorStyleSheetString);
    EXPECT_FALSE(ok(*d)->isEnabled());
    length->setValue(5);
    EXPECT_TRUE(length->styleSheet().isEmpty());
}

TEST_F(VerifyAddGameTest, RefusalsNameTheirReasonAndKeepTheDialogOpen)
{
    const struct {
        const char* name;
        int win, draw, loss;
        bool emptyGame;
        const char* reason;
    } cases[] = {
        {"no weight for this result", 0, 1, 0, false, "The factors give this result's moves no weight"},
        {"empty game", 2, 1, 0, true, "The game has no moves"},
    };
    for (const auto& c : cases) {
        qvgtest::PromptRecorder prompts;
        auto d = dialog();
        std::unique_ptr<BoardCore> empty(createBoard(ChessVariant::standard));
        empty->newGame(std::string());
        if (c.emptyGame) d->boardSource = [&]() -> const BoardCore* { return empty.get(); };
        find<QSpinBox>(*d, "winSpinBox")->setValue(c.win);
        find<QSpinBox>(*d, "drawSpinBox")->setValue(c.draw);
        find<QSpinBox>(*d, "lossSpinBox")->setValue(c.loss);
        // Called directly and not through the OK button, so accept() has to make its own checks.
        d->accept();
        ASSERT_EQ(prompts.seen.size(), 1u) << c.name;
        EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::warning);
        EXPECT_EQ(prompts.seen[0].title, "Error");
        EXPECT_EQ(prompts.seen[0].text, "Cannot add the game to the opening book!");
        EXPECT_EQ(prompts.seen[0].informative, c.reason) << c.name;
        EXPECT_NE(d->result(), QDialog::Accepted);
        // A refusal must leave the file as it was. The counting goes by the fixture's board, also
        // in the case where the dialog was given the empty one.
        EXPECT_EQ(counts().e4, 10) << c.name;
    }

    // The book went away while the dialog was open.
    qvgtest::PromptRecorder prompts;
    auto d = dialog();
    // The dialog filled its list while the book was still there, so accept() has to notice by
    // itself that the book is gone.
    gameMng.bookMng.removeByPath(path);
    d->accept();
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].informative, "There is not any editable book");
}

TEST(VerifyAddGameFactors, EachResultGivesEachSideItsFactor)
{
    using F = std::array<int, 3>;
    // The arguments are the result, then the win, draw and loss factors. With 2, 1, 0, result 1
    // gives index 1 the win factor and index 0 the loss factor, result 3 swaps them, and result 2
    // gives both the draw factor. The third element stays 0.
    EXPECT_EQ(BookAddCurrentGameDialog::sideFactors(1, 2, 1, 0), (F{0, 2, 0}));
    EXPECT_EQ(BookAddCurrentGameDialog::sideFactors(2, 2, 1, 0), (F{1, 1, 0}));
    EXPECT_EQ(BookAddCurrentGameDialog::sideFactors(3, 2, 1, 0), (F{2, 0, 0}));
}
