// The position editor: its buttons, the castle-rights fix-up, validity and
// the FEN it gives.
#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

#include "board/scene/metatypes.h"
#include "board/scene/scene.h"
#include "common/formchild.h"
#include "common/settingsfixture.h"
#include "core/board/boardcore.h"
#include "core/board/chessboard.h"
#include "dialogs/positioneditor/editwidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/stringlib.h"

namespace {

// The standard set-up with the four castle rights. Tests compare it as whole text, so the "- 0 1"
// tail counts too.
const QString startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class EditWidgetTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        registerSceneMetaTypes();
        // Made once and parented to the application, so later tests find the pointer set and skip
        // this.
        if (!stringLib) stringLib = new StringLib(qApp);
        // The fixture owns a bus made here, so it goes with the test and the next test checks
        // again.
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        quorvel::ChessBoard::staticInit();
        // The variant is a global that the Chess960 test changes, so it is set for each test
        // rather than taken as found.
        quorvel::chessVariant = quorvel::ChessVariant::standard;
    }
    std::unique_ptr<CustomEventMng> bus;
};

TEST_F(EditWidgetTest, ClearAllLeavesAnInvalidEmptyBoard)
{
    EditWidget w;
    QSignalSpy changed(&w, &EditWidget::signalDataChanged);
    qvgtest::formChild<QPushButton>(w, "clearBtn")->click();
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(w.isBoardValid());
    EXPECT_TRUE(w.getFenString().startsWith("8/8/8/8/8/8/8/8 ")) << w.getFenString().toStdString();
    for (const char* name : {"whiteOOCheckBox", "whiteOOOCheckBox", "blackOOCheckBox", "blackOOOCheckBox"}) {
        QCheckBox* box = qvgtest::formChild<QCheckBox>(w, name);
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
    }
}

TEST_F(EditWidgetTest, OriginGivesTheStartPositionWithAllRights)
{
    EditWidget w;
    qvgtest::formChild<QPushButton>(w, "clearBtn")->click();
    qvgtest::formChild<QPushButton>(w, "fullBtn")->click();
    EXPECT_EQ(w.getFenString(), startFen);
    EXPECT_TRUE(w.isBoardValid());
    for (const char* name : {"whiteOOCheckBox", "whiteOOOCheckBox", "blackOOCheckBox", "blackOOOCheckBox"}) {
        QCheckBox* box = qvgtest::formChild<QCheckBox>(w, name);
        EXPECT_TRUE(box->isEnabled());
        EXPECT_TRUE(box->isChecked());
    }
}

TEST_F(EditWidgetTest, TheH1RookGovernsWhiteKingSideCastling)
{
    EditWidget w;
    // The full position goes in first so the box has been ticked and enabled; the next load then
    // has something to take away.
    w.setupStartingFen(startFen);
    // The rook leaves h1: the K of the castle field goes and the box greys out.
    w.setupStartingFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1");
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(w, "whiteOOCheckBox")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(w, "whiteOOCheckBox")->isChecked());
    // FEN fields are split at spaces and counted from 0: placement, side, castling, en passant,
    // half moves, move number. Field 2 is the castling one.
    EXPECT_EQ(w.getFenString().section(' ', 2, 2), "Qkq");
    // A white rook dropped on h1 enables the box again, unticked.
    w.scene()->editingDuty(3, quorvel::ROOK, quorvel::Side::white, 63);
    // Squares count from a8 = 0 along each rank, so h1 is 7 * 8 + 7 = 63.
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(w, "whiteOOCheckBox")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(w, "whiteOOCheckBox")->isChecked());
    EXPECT_EQ(w.getFenString().section(' ', 2, 2), "Qkq");
    qvgtest::formChild<QCheckBox>(w, "whiteOOCheckBox")->click();
    EXPECT_EQ(w.getFenString().section(' ', 2, 2), "KQkq");
}

TEST_F(EditWidgetTest, SideNotToMoveInCheckIsInvalid)
{
    EditWidget w;
    // Black to move while the white king stands in check from the rook.
    w.setupStartingFen("4k3/8/8/8/8/8/8/r3K3 b - - 0 1");
    // The rook on a1 sees e1 along the empty b1, c1 and d1. With Black to move, White would have
    // left its king in check, which no legal move allows.
    EXPECT_FALSE(w.isBoardValid());
    w.setupStartingFen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    // The same pieces with White to move: the check is there to be answered, so the position is
    // valid.
    EXPECT_TRUE(w.isBoardValid());
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "whiteRadioButton")->isChecked());
    qvgtest::formChild<QRadioButton>(w, "blackRadioButton")->click();
    EXPECT_FALSE(w.isBoardValid());
    EXPECT_EQ(w.getFenString().section(' ', 1, 1), "b");
}

TEST_F(EditWidgetTest, CountersAndFlips)
{
    EditWidget w;
    w.setupStartingFen(startFen);
    qvgtest::formChild<QSpinBox>(w, "halfMoveSpinBox")->setValue(50);
    EXPECT_EQ(w.getFenString().section(' ', 4, 4), "50");
    qvgtest::formChild<QSpinBox>(w, "halfMoveSpinBox")->setValue(60);
    // The box tops out at 50, so setting 60 reads back as 50 rather than as the number asked for.
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "halfMoveSpinBox")->value(), 50);
    qvgtest::formChild<QSpinBox>(w, "moveCountSpinBox")->setValue(12);
    EXPECT_EQ(w.getFenString().section(' ', 5, 5), "12");

    w.setupStartingFen(startFen);
    qvgtest::formChild<QPushButton>(w, "rotateBtn")->click();
    // The flip mirrors the ranks and swaps the colours, which maps the start placement onto
    // itself; the side to move is what shows that it happened.
    EXPECT_EQ(w.getFenString().section(' ', 0, 1), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b");
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "blackRadioButton")->isChecked());
    // A pawn is refused on the last rank.
    const QString before = w.getFenString();
    // Square 3 is d8, where a queen stands after the flip. The whole FEN is compared, so a lost
    // queen would show.
    w.scene()->editingDuty(3, quorvel::PAWN, quorvel::Side::white, 3);
    EXPECT_EQ(w.getFenString(), before);
}

TEST_F(EditWidgetTest, AnEnPassantSquareFollowsThePositionOrGoes)
{
    // The editor has no control for the square, so one left stale by a load,
    // a flip or a change of side is dropped; a fitting one is kept and a
    // vertical flip mirrors it.
    enum Action { load, flipColours, flipVertically, blackToMove, removePawn };
    struct Case {
        const char* label;
        QString fen;
        Action action;
        QString expected;
    };
    // In the first row e6 fits because Black's pawn on e5 could just have come from e7. The
    // vertical flip turns rank 5 into rank 4 and swaps colours, so e6 becomes e3 behind a white
    // pawn on e4. With the colours alone flipped, the e5 pawn is white, and no double step of
    // White's ends on e5, so the square goes.
    const Case cases[] = {
        {"fits", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", load, "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1"},
        {"the side to move's own pawn", "4k3/8/8/4p3/8/8/8/4K3 b - e6 0 1", load, "4k3/8/8/4p3/8/8/8/4K3 b - - 0 1"},
        {"the pawn has not left", "4k3/4p3/8/4p3/8/8/8/4K3 w - e6 0 1", load, "4k3/4p3/8/4p3/8/8/8/4K3 w - - 0 1"},
        {"flipped vertically", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", flipVertically,
         "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
        {"colours flipped", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", flipColours, "4K3/8/8/3pP3/8/8/8/4k3 b - - 0 1"},
        {"side changed", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", blackToMove, "4k3/8/8/3Pp3/8/8/8/4K3 b - - 0 1"},
        {"pawn replaced", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", removePawn, "4k3/8/8/3Pn3/8/8/8/4K3 w - - 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EditWidget w;
        w.setupStartingFen(c.fen);
        switch (c.action) {
        case load: break;
        case flipColours: qvgtest::formChild<QPushButton>(w, "flipColorBtn")->click(); break;
        case flipVertically: qvgtest::formChild<QPushButton>(w, "rotateBtn")->click(); break;
        case blackToMove: qvgtest::formChild<QRadioButton>(w, "blackRadioButton")->click(); break;
        // Square 28 is 3 * 8 + 4, which is e5: the knight replaces the very pawn the en passant
        // square depends on.
        case removePawn: w.scene()->editingDuty(3, quorvel::KNIGHT, quorvel::Side::black, 28); break;
        }
        EXPECT_EQ(w.getFenString(), c.expected);
        EXPECT_TRUE(w.isBoardValid());
    }
}

TEST_F(EditWidgetTest, FlippingVerticallyHandsEachSideTheOthersCastleRights)
{
    EditWidget w;
    w.setupStartingFen("r3k3/8/8/8/8/8/8/4K2R w K - 0 1");
    qvgtest::formChild<QPushButton>(w, "rotateBtn")->click();
    // White's K for the h1 rook comes back as Black's k for h8. The a8 rook lands on a1 as a white
    // one but brings no right, since Black had none.
    EXPECT_EQ(w.getFenString(), "4k2r/8/8/8/8/8/8/R3K3 b k - 0 1");
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(w, "blackOOCheckBox")->isChecked());
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(w, "whiteOOCheckBox")->isChecked());
    // King on e1 and rook on a1 make the right possible, so the box is enabled though the FEN does
    // not claim it.
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(w, "whiteOOOCheckBox")->isEnabled());
}

TEST_F(EditWidgetTest, Chess960CastleRightsStayWithTheirStartSquares)
{
    // Set before the editor is made, since the variant is a global and not passed to the widget.
    quorvel::chessVariant = quorvel::ChessVariant::chess960;
    // The king starts on f1 between rooks on e1 and g1, so the corner squares of the standard game
    // say nothing about the rights here.
    const QString start = "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1";
    {
        EditWidget w;
        w.setupStartingFen(start);
        EXPECT_EQ(w.getFenString(), start);
        EXPECT_TRUE(w.isBoardValid());
        for (const char* name : {"whiteOOCheckBox", "whiteOOOCheckBox", "blackOOCheckBox", "blackOOOCheckBox"}) {
            QCheckBox* box = qvgtest::formChild<QCheckBox>(w, name);
            EXPECT_TRUE(box->isEnabled()) << name;
            EXPECT_TRUE(box->isChecked()) << name;
        }
        // The g1 rook gives way: only White's king-side right goes.
        w.scene()->editingDuty(3, quorvel::KNIGHT, quorvel::Side::white, 62);
        // Square 62 is g1. The e1 rook still stands, so Q stays along with Black's pair.
        EXPECT_EQ(w.getFenString().section(' ', 2, 2), "Qkq");
        EXPECT_FALSE(qvgtest::formChild<QCheckBox>(w, "whiteOOCheckBox")->isEnabled());
        // "Origin" deals a start position of its own, with all four rights.
        qvgtest::formChild<QPushButton>(w, "fullBtn")->click();
        EXPECT_EQ(w.getFenString().section(' ', 2, 2), "KQkq");
        EXPECT_TRUE(w.isBoardValid());
    }
    quorvel::chessVariant = quorvel::ChessVariant::standard;
}

TEST_F(EditWidgetTest, PieceBarHasTwoColumnsPerType)
{
    EditWidget w;
    // Six chess piece types, white on the left and black on the right.
    QGridLayout* bar = qvgtest::formChild<QGridLayout>(w, "buttonGridLayout");
    ASSERT_NE(bar, nullptr);
    // Six types in two colours make 12 items in rows 1 to 6; the grid's row 0 is not used.
    EXPECT_EQ(bar->count(), 12);
    EXPECT_NE(bar->itemAtPosition(1, 0), nullptr);
    EXPECT_NE(bar->itemAtPosition(6, 1), nullptr);
    EXPECT_EQ(bar->itemAtPosition(0, 0), nullptr);
}

}  // namespace
