// "Edit board": OK follows the editor after board changes and after typing,
// the red line, the start position, legal-only off and Copy.
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/edit/editdlg.h"
#include "dialogs/positioneditor/editwidget.h"
#include "gamedialogsfixture.h"
#include "uikit/lib/uilib.h"

namespace {

using gamedialogstest::GameDialogFixture;
using gamedialogstest::RecordingScene;

// Expected text for the standard start position, and also typed as valid input, so it has to match
// the editor's output to the last counter.
const QString startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The tests work the dialog from its two ends: text typed into the FEN line and buttons of the
// board editor. They compare three results that have to agree: whether OK is enabled, whether the
// line is red, and the FEN the dialog hands back. Most need no game, because the dialog then opens
// on the start position.
class EditBoardDlgTest : public GameDialogFixture {
protected:
    static QPushButton* okOf(EditDlg& dlg)
    {
        return dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    }
    static QLineEdit* lineOf(EditDlg& dlg) { return dlg.findChild<QLineEdit*>("fenLineEdit"); }
    static EditWidget* editorOf(EditDlg& dlg) { return dlg.findChild<EditWidget*>("editWidget"); }
    // Compares the whole style sheet with the shared error string, so a line styled in some other
    // way counts as not red.
    static bool isRed(QLineEdit* line) { return line->styleSheet() == errorStyleSheetString; }

    // Types the text over the line's content as a user does.
    static void type(QLineEdit* line, const QString& text)
    {
        line->setFocus();
        line->selectAll();
        // The first key replaces the selected text and the rest arrive one by one. The dialog
        // therefore sees every unfinished FEN on the way, and only the state after the last key is
        // checked.
        QTest::keyClicks(line, text);
    }
};

TEST_F(EditBoardDlgTest, OpensOnTheMainGamesPositionAfterItsLastMove)
{
    openGame("[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 *\n");
    EditDlg dlg(nullptr);
    // Only the board, side and castling fields are compared; the en-passant field and the counters
    // are left open.
    EXPECT_TRUE(lineOf(dlg)->text().startsWith("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq"))
        << lineOf(dlg)->text().toStdString();
    EXPECT_EQ(dlg.getFenString(), lineOf(dlg)->text());
    EXPECT_TRUE(okOf(dlg)->isEnabled());
}

TEST_F(EditBoardDlgTest, WithoutAGameOfTheVariantItOpensOnTheStartPosition)
{
    {
        EditDlg dlg(nullptr);
        EXPECT_EQ(dlg.getFenString(), startFen);
    }
    // A Chess960 main game while the window plays chess.
    RecordingScene* scene = openGame("nrbkqbrn/pppppppp/8/8/8/8/PPPPPPPP/NRBKQBRN w - - 0 1", true,
                                     quorvel::ChessVariant::chess960);
    // Makes sure the game really is Chess960. Otherwise the start position below could come from a
    // standard game and prove nothing about the variant check.
    ASSERT_EQ(scene->getGame()->getBoard()->variant, quorvel::ChessVariant::chess960);
    EditDlg dlg(nullptr);
    EXPECT_EQ(dlg.getFenString(), startFen);
}

TEST_F(EditBoardDlgTest, ClearDisablesOkAndOriginEnablesIt)
{
    EditDlg dlg(nullptr);
    EXPECT_TRUE(okOf(dlg)->isEnabled());
    // An empty board has no kings, so it cannot be accepted while only legal positions are
    // allowed.
    editorOf(dlg)->findChild<QPushButton*>("clearBtn")->click();
    EXPECT_FALSE(okOf(dlg)->isEnabled());
    EXPECT_TRUE(lineOf(dlg)->text().startsWith("8/8/8/8/8/8/8/8 "));
    editorOf(dlg)->findChild<QPushButton*>("fullBtn")->click();
    EXPECT_TRUE(okOf(dlg)->isEnabled());
    EXPECT_EQ(lineOf(dlg)->text(), startFen);
}

TEST_F(EditBoardDlgTest, TypedFenSetsOkAndTheRedLineAndStaysAsTyped)
{
    struct Case {
        const char* label;
        QString text;
        bool ok;
    };
    // In the check row Black's rook on e2 attacks the king on e1 while Black is to move. In the
    // fitting en-passant rows a pawn stands ready to capture: White's on d5 for e6, Black's on d4
    // for e3.
    const Case cases[] = {
        {"valid", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", true},
        {"no kings", "8/8/8/8/8/8/8/8 w - - 0 1", false},
        {"side not to move in check", "4k3/8/8/8/8/8/4r3/4K3 b - - 0 1", false},
        {"no FEN at all", "hello board", false},
        // The editor would drop these squares; OK must not hand back another position.
        {"en-passant square of the side to move's pawn", "4k3/8/8/4p3/8/8/8/4K3 b - e6 0 1", false},
        {"en-passant square whose pawn has not left", "4k3/4p3/8/4p3/8/8/8/4K3 w - e6 0 1", false},
        {"en-passant square that fits", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", true},
        {"en-passant square that fits, Black to move", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", true},
        // The reader would drop these rights or read the side as Black.
        {"a castle right without its rook", "4k3/8/8/8/8/8/8/4K2R w Q - 0 1", false},
        {"a castle right of a king off its square", "4k3/8/8/8/8/8/8/R3K3 w Kq - 0 1", false},
        {"castle rights that fit", "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 5 40", true},
        {"a side that is neither w nor b", "4k3/8/8/8/8/8/8/4K3 x - - 0 1", false},
        {"valid again", startFen, true},
    };
    // One dialog takes all the rows in turn, so a refused text must leave no trace on the valid
    // one typed after it.
    EditDlg dlg(nullptr);
    QLineEdit* line = lineOf(dlg);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        type(line, c.text);
        // The line keeps the user's text even when it is refused; rewriting it during typing would
        // move the cursor and lose input.
        EXPECT_EQ(line->text(), c.text);
        EXPECT_EQ(okOf(dlg)->isEnabled(), c.ok);
        // Red and OK are exact opposites in every row.
        EXPECT_EQ(isRed(line), !c.ok);
    }
    // A change on the board rewrites the line and clears the red.
    type(line, "8/8/8/8/8/8/8/8 w - - 0 1");
    // The line has to be red first, or its being clear after the board change would prove nothing.
    ASSERT_TRUE(isRed(line));
    editorOf(dlg)->findChild<QPushButton*>("fullBtn")->click();
    EXPECT_EQ(line->text(), startFen);
    EXPECT_FALSE(isRed(line));
    EXPECT_TRUE(okOf(dlg)->isEnabled());
}

TEST_F(EditBoardDlgTest, TheTypedPositionIsWhatOkHandsBack)
{
    EditDlg dlg(nullptr);
    type(lineOf(dlg), "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    EXPECT_EQ(dlg.getFenString(), "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
}

TEST_F(EditBoardDlgTest, LegalOnlyOffAcceptsABoardWithoutKings)
{
    EditDlg dlg(nullptr);
    dlg.setLegalOnly(false);
    editorOf(dlg)->findChild<QPushButton*>("clearBtn")->click();
    EXPECT_TRUE(okOf(dlg)->isEnabled());
    type(lineOf(dlg), "8/8/8/3n4/8/8/8/8 w - - 0 1");
    EXPECT_TRUE(okOf(dlg)->isEnabled());
    EXPECT_FALSE(isRed(lineOf(dlg)));
    // Only the piece placement, the first field of the FEN, is compared.
    EXPECT_EQ(dlg.getFenString().section(' ', 0, 0), "8/8/8/3n4/8/8/8/8");
}

TEST_F(EditBoardDlgTest, CopyTakesTheWholeLine)
{
    EditDlg dlg(nullptr);
    QLineEdit* line = lineOf(dlg);
    // With four characters selected, copying just the selection would give "rnbq" instead of the
    // whole FEN.
    line->setSelection(0, 4);
    dlg.findChild<QPushButton*>("fenCopyBtn")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), startFen);
}

}  // namespace

// Chess960 rights typed with the rooks' files or with KQkq both stand, and
// OK hands back the same rights.
TEST_F(EditBoardDlgTest, Chess960RightsTypedEitherWayAreKept)
{
    // Switches the global variant for this test. The destructor puts it back to standard even when
    // an assertion leaves the test early, so later tests still play standard chess.
    struct Variant {
        Variant() { quorvel::chessVariant = quorvel::ChessVariant::chess960; }
        ~Variant() { quorvel::chessVariant = quorvel::ChessVariant::standard; }
    } chess960;
    struct Case {
        QString typed;
        QString handedBack;
    };
    // With the king on e and rooks on b and g, G is the rook on the king's side and B the one on
    // the queen's side, so GBgb comes back as KQkq and Gg as Kk. In the third row the king on g
    // stands between rooks on f and h, so H becomes K and F becomes Q.
    const Case cases[] = {
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1"},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 b Gg - 3 12", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 b Kk - 3 12"},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
         "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9"},
        {"rk4r1/8/8/8/8/8/8/RK4R1 w KQkq - 0 1", "rk4r1/8/8/8/8/8/8/RK4R1 w KQkq - 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Built inside the loop, after the variant was switched, so each dialog starts as Chess960
        // and no row sees the text of the one before.
        EditDlg dlg(nullptr);
        type(lineOf(dlg), c.typed);
        EXPECT_TRUE(okOf(dlg)->isEnabled());
        EXPECT_FALSE(isRed(lineOf(dlg)));
        EXPECT_EQ(dlg.getFenString(), c.handedBack);
    }
}
