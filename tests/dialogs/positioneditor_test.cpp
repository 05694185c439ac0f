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

const QString startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class EditWidgetTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        registerSceneMetaTypes();
        if (!stringLib) stringLib = new StringLib(qApp);
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        quorvel::ChessBoard::staticInit();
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
    w.setupStartingFen(startFen);
    // The rook leaves h1: the K of the castle field goes and the box greys out.
    w.setupStartingFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1");
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(w, "whiteOOCheckBox")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(w, "whiteOOCheckBox")->isChecked());
    EXPECT_EQ(w.getFenString().section(' ', 2, 2), "Qkq");
    // A white rook dropped on h1 enables the box again, unticked.
    w.scene()->editingDuty(3, quorvel::ROOK, quorvel::Side::white, 63);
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
    EXPECT_FALSE(w.isBoardValid());
    w.setupStartingFen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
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
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "halfMoveSpinBox")->value(), 50);
    qvgtest::formChild<QSpinBox>(w, "moveCountSpinBox")->setValue(12);
    EXPECT_EQ(w.getFenString().section(' ', 5, 5), "12");

    w.setupStartingFen(startFen);
    qvgtest::formChild<QPushButton>(w, "rotateBtn")->click();
    EXPECT_EQ(w.getFenString().section(' ', 0, 1), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b");
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "blackRadioButton")->isChecked());
    // A pawn is refused on the last rank.
    const QString before = w.getFenString();
    w.scene()->editingDuty(3, quorvel::PAWN, quorvel::Side::white, 3);
    EXPECT_EQ(w.getFenString(), before);
}

TEST_F(EditWidgetTest, PieceBarHasTwoColumnsPerType)
{
    EditWidget w;
    // Six chess piece types, white on the left and black on the right.
    QGridLayout* bar = qvgtest::formChild<QGridLayout>(w, "buttonGridLayout");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->count(), 12);
    EXPECT_NE(bar->itemAtPosition(1, 0), nullptr);
    EXPECT_NE(bar->itemAtPosition(6, 1), nullptr);
    EXPECT_EQ(bar->itemAtPosition(0, 0), nullptr);
}

}  // namespace
