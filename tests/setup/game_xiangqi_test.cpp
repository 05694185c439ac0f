// The Xiangqi notation editor: presets, the custom letters and ranks, and
// an unbound editor that changes nothing.
#include <QComboBox>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "setup/xiangqi/xqstandard.h"

namespace {

class XqStandardTest : public ::testing::Test {
protected:
    void SetUp() override { qvgtest::ensureGuiApp(); }
};

TEST_F(XqStandardTest, WikiLettersWithRanksFromOneShowAsCustom)
{
    quorvel::MoveFormat format;
    format.xqLetterSet = 1;
    format.xqRankFromOne = true;
    XqStandard w;
    w.updateData(format, true);
    EXPECT_EQ(w.comboBox->currentText(), "Custom");
    EXPECT_TRUE(w.xqKABRCNPRadioButton->isChecked());
    EXPECT_TRUE(w.xqRank1RB->isChecked());
    EXPECT_TRUE(w.xqRank1RB->isEnabled());
    EXPECT_TRUE(w.xqStandardCharSetRadioButton->isEnabled());
    EXPECT_TRUE(w.comboBox->isEnabled());

    // Custom: the buttons write the format.
    QSignalSpy changed(&w, &XqStandard::signalDataChanged);
    w.xqStandardCharSetRadioButton->click();
    EXPECT_EQ(format.xqLetterSet, 0);
    EXPECT_TRUE(format.xqRankFromOne);
    w.xqRank0RB->click();
    EXPECT_FALSE(format.xqRankFromOne);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(XqStandardTest, UcciPresetSetsRanksBackToZero)
{
    quorvel::MoveFormat format;
    format.xqLetterSet = 1;
    format.xqRankFromOne = true;
    XqStandard w;
    w.updateData(format, true);
    w.comboBox->setCurrentIndex(0);
    EXPECT_EQ(format.xqLetterSet, 0);
    EXPECT_FALSE(format.xqRankFromOne);
    EXPECT_TRUE(w.xqRank0RB->isChecked());
    EXPECT_TRUE(w.xqStandardCharSetRadioButton->isChecked());
    EXPECT_FALSE(w.xqRank0RB->isEnabled());

    w.comboBox->setCurrentIndex(1);
    EXPECT_EQ(format.xqLetterSet, 1);
    EXPECT_TRUE(w.xqKABRCNPRadioButton->isChecked());

    // Not editable: the selector is disabled.
    XqStandard locked;
    locked.updateData(format, false);
    EXPECT_FALSE(locked.comboBox->isEnabled());
    EXPECT_EQ(locked.comboBox->currentText(), "Wiki");
}

TEST_F(XqStandardTest, UnboundEditorChangesNothingAndStillSignals)
{
    XqStandard w;
    EXPECT_FALSE(w.comboBox->isEnabled());
    EXPECT_FALSE(w.xqRank1RB->isEnabled());
    EXPECT_TRUE(w.xqStandardCharSetRadioButton->isChecked());
    EXPECT_FALSE(w.xqRank0RB->isChecked());
    EXPECT_FALSE(w.xqRank1RB->isChecked());
    const quorvel::MoveFormat before = quorvel::moveFormat;
    QSignalSpy changed(&w, &XqStandard::signalDataChanged);
    // A disabled button takes no click: reach its handler as the group would.
    w.xqRank1RB->setEnabled(true);
    w.xqRank1RB->click();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(quorvel::moveFormat.xqRankFromOne, before.xqRankFromOne);
    EXPECT_EQ(quorvel::moveFormat.xqLetterSet, before.xqLetterSet);
}

}  // namespace
