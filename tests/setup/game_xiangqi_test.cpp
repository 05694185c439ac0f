// The Xiangqi notation editor: presets, the custom letters and ranks, and
// an unbound editor that changes nothing.
#include <QComboBox>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "common/formchild.h"
#include "common/guiapp.h"
#include "setup/xiangqi/xqstandard.h"

namespace {

// Qt aborts when a widget is built before the application object exists, so the fixture ensures
// one before a test body puts its editors on the stack.
class XqStandardTest : public ::testing::Test {
protected:
    void SetUp() override { qvgtest::ensureGuiApp(); }
};

TEST_F(XqStandardTest, WikiLettersWithRanksFromOneShowAsCustom)
{
    // The editor writes into this object after updateData(), so it is declared first and is
    // destroyed after the widget.
    quorvel::MoveFormat format;
    format.xqLetterSet = 1;
    format.xqRankFromOne = true;
    XqStandard w;
    // Letter set 1 with ranks from zero is the "Wiki" preset. With ranks from one, no preset fits
    // the pair, so the selector falls back to "Custom" and the buttons stay enabled.
    w.updateData(format, true);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(w, "comboBox")->currentText(), "Custom");
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "xqKABRCNPRadioButton")->isChecked());
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "xqRank1RB")->isChecked());
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "xqRank1RB")->isEnabled());
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "xqStandardCharSetRadioButton")->isEnabled());
    EXPECT_TRUE(qvgtest::formChild<QComboBox>(w, "comboBox")->isEnabled());

    // Custom: the buttons write the format.
    QSignalSpy changed(&w, &XqStandard::signalDataChanged);
    // click() works only on an enabled button, so these steps rely on the Custom state. Each click
    // must signal once, although it also unchecks the other button of the pair: two clicks, count
    // 2.
    qvgtest::formChild<QRadioButton>(w, "xqStandardCharSetRadioButton")->click();
    EXPECT_EQ(format.xqLetterSet, 0);
    EXPECT_TRUE(format.xqRankFromOne);
    qvgtest::formChild<QRadioButton>(w, "xqRank0RB")->click();
    EXPECT_FALSE(format.xqRankFromOne);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(XqStandardTest, UcciPresetSetsRanksBackToZero)
{
    // Starts from a custom pair (1, true), so the preset has to change both values and not just
    // the letters.
    quorvel::MoveFormat format;
    format.xqLetterSet = 1;
    format.xqRankFromOne = true;
    XqStandard w;
    w.updateData(format, true);
    qvgtest::formChild<QComboBox>(w, "comboBox")->setCurrentIndex(0);
    EXPECT_EQ(format.xqLetterSet, 0);
    EXPECT_FALSE(format.xqRankFromOne);
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "xqRank0RB")->isChecked());
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "xqStandardCharSetRadioButton")->isChecked());
    EXPECT_FALSE(qvgtest::formChild<QRadioButton>(w, "xqRank0RB")->isEnabled());

    qvgtest::formChild<QComboBox>(w, "comboBox")->setCurrentIndex(1);
    EXPECT_EQ(format.xqLetterSet, 1);
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "xqKABRCNPRadioButton")->isChecked());

    // Not editable: the selector is disabled.
    XqStandard locked;
    // The format now holds letter set 1 with ranks from zero, so a locked editor must still name
    // the preset "Wiki" while refusing changes.
    locked.updateData(format, false);
    EXPECT_FALSE(qvgtest::formChild<QComboBox>(locked, "comboBox")->isEnabled());
    EXPECT_EQ(qvgtest::formChild<QComboBox>(locked, "comboBox")->currentText(), "Wiki");
}

TEST_F(XqStandardTest, UnboundEditorChangesNothingAndStillSignals)
{
    XqStandard w;
    EXPECT_FALSE(qvgtest::formChild<QComboBox>(w, "comboBox")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QRadioButton>(w, "xqRank1RB")->isEnabled());
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "xqStandardCharSetRadioButton")->isChecked());
    EXPECT_FALSE(qvgtest::formChild<QRadioButton>(w, "xqRank0RB")->isChecked());
    EXPECT_FALSE(qvgtest::formChild<QRadioButton>(w, "xqRank1RB")->isChecked());
    // A copy of the global format, compared after the click: an editor without a bound format must
    // not fall back to writing the global one.
    const quorvel::MoveFormat before = quorvel::moveFormat;
    QSignalSpy changed(&w, &XqStandard::signalDataChanged);
    // A disabled button takes no click: reach its handler as the group would.
    qvgtest::formChild<QRadioButton>(w, "xqRank1RB")->setEnabled(true);
    qvgtest::formChild<QRadioButton>(w, "xqRank1RB")->click();
    // The handler signals even with nothing bound, so listeners must not take the signal as proof
    // that a format changed.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(quorvel::moveFormat.xqRankFromOne, before.xqRankFromOne);
    EXPECT_EQ(quorvel::moveFormat.xqLetterSet, before.xqLetterSet);
}

}  // namespace
