// The time-control editor: how times are shown and written back, what each
// purpose offers, the kinds and their timer table.
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

#include <gtest/gtest.h>

#include "common/formchild.h"
#include "common/guiapp.h"
#include "game/base/timecontroller.h"
#include "setup/game/timecontrolwidget.h"

using quorvel::MultiType;
using quorvel::TimeControlMode;
using quorvel::TimeControllerRecord;

namespace {

// Each case gets a fresh record with one 60-second timer. The record belongs to the fixture, so it
// outlives the editors in the test body that write into it.
class TimeControlWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        record.timeController.setup(TimeControlMode::allmoves, 0, 60, 1, 0.5);
    }

    TimeControllerRecord record;
};

// Reads the entries in the order shown, so a comparison catches a missing mode, an extra one and a
// wrong order alike.
QStringList modeTexts(const TimeControlWidget& w)
{
    QStringList list;
    for (int i = 0; i < qvgtest::formChild<QComboBox>(w, "m_tcComboBox")->count(); i++) list << qvgtest::formChild<QComboBox>(w, "m_tcComboBox")->itemText(i);
    return list;
}

TEST_F(TimeControlWidgetTest, ShowsTimesInTheLargestFittingUnit)
{
    // A larger unit is used when the time is a whole number of it: 120 s is 2 minutes, but 5400 s
    // is 90 minutes because it is one and a half hours. Some fractions are dropped from view, such
    // as 1.05 s shown as 1 second, while 12.5 s becomes 12500 milliseconds.
    const struct {
        double seconds;
        int value;
        const char* unit;
    } cases[] = {{0.05, 50, "Millisecond"}, {1.5, 1500, "Millisecond"}, {10.2, 10200, "Millisecond"},
                 {1.05, 1, "Second"},       {12.3, 12, "Second"},        {12.5, 12500, "Millisecond"},
                 {90, 90, "Second"},        {120, 2, "Minute"},          {5400, 90, "Minute"},
                 {3600, 1, "Hour"},         {7200, 2, "Hour"}};
    TimeControlWidget w;
    for (const auto& c : cases) {
        record.timeController.time = c.seconds;
        // The same editor is bound again for each case, so nothing from the previous unit or value
        // may remain.
        w.setupTimeController(TimeControlWidget::purposeGame, &record);
        EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "timeSpinBox")->value(), c.value) << c.seconds;
        EXPECT_EQ(qvgtest::formChild<QComboBox>(w, "m_timeUnitComboBox")->currentText(), c.unit) << c.seconds;
        // Showing writes nothing back.
        EXPECT_DOUBLE_EQ(record.timeController.time, c.seconds);
    }
}

TEST_F(TimeControlWidgetTest, WritesTheTimeBackInSeconds)
{
    // The unit index runs from milliseconds at 0 to hours at 3: 750 at index 0 is 0.75 s, and 3 at
    // index 3 is 3 * 3600 = 10800 s. The case of ten million hours gives 36000000000 s, which does
    // not fit a 32-bit integer, so the product must be computed in floating point.
    const struct {
        int value;
        int unit;
        double seconds;
    } cases[] = {{3, 3, 10800}, {750, 0, 0.75}, {10000000, 3, 36000000000.0}, {2, 2, 120}};
    TimeControlWidget w;
    w.setupTimeController(TimeControlWidget::purposeGame, &record);
    for (const auto& c : cases) {
        // Each setter may write on its own, so the record can pass through a mixed value. Only the
        // result after both is checked.
        qvgtest::formChild<QComboBox>(w, "m_timeUnitComboBox")->setCurrentIndex(c.unit);
        qvgtest::formChild<QSpinBox>(w, "timeSpinBox")->setValue(c.value);
        EXPECT_DOUBLE_EQ(record.timeController.time, c.seconds) << c.value << " unit " << c.unit;
        EXPECT_EQ(record.timeController.mode, TimeControlMode::allmoves);
    }
}

TEST_F(TimeControlWidgetTest, ToolAndAnalysisPurposesForceTheNormalKind)
{
    const struct {
        TimeControlWidget::TcPurpose purpose;
        QStringList modes;
    } cases[] = {
        {TimeControlWidget::purposeAnalysis, {"Depth", "Nodes", "Move time", "Infinite"}},
        {TimeControlWidget::purposeAnalysisGame, {"Depth", "Nodes", "Move time", "Standard", "All moves"}},
        {TimeControlWidget::purposeTool, {"Depth", "Nodes", "Move time"}},
    };
    for (const auto& c : cases) {
        // Set again in each pass, because binding for one of these purposes overwrites it in the
        // record.
        record.multimode = MultiType::armageddon;
        TimeControlWidget w;
        w.setupTimeController(c.purpose, &record);
        // Binding changes the record itself here, so a caller who needs the old kind has to keep a
        // copy.
        EXPECT_EQ(record.multimode, MultiType::single);
        EXPECT_EQ(modeTexts(w), c.modes);
        EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "normalRadioButton")->isChecked());
        // The editor is never shown, so isVisible() would be false for everything. isHidden()
        // tells what was hidden explicitly.
        EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "normalRadioButton")->isHidden());
        EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "multiTimersRadioButton")->isHidden());
        EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "armageddonRadioButton")->isHidden());
    }
    // The game purpose keeps the record's kind and shows all three buttons.
    record.multimode = MultiType::multi;
    TimeControlWidget w;
    w.setupTimeController(TimeControlWidget::purposeGame, &record);
    EXPECT_EQ(record.multimode, MultiType::multi);
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(w, "multiTimersRadioButton")->isChecked());
    EXPECT_FALSE(qvgtest::formChild<QRadioButton>(w, "multiTimersRadioButton")->isHidden());
    EXPECT_EQ(modeTexts(w), QStringList({"Depth", "Nodes", "Move time", "Standard", "All moves"}));
}

TEST_F(TimeControlWidgetTest, MarginShowsByPurposeAndMode)
{
    // A fixed time per move hides the margin for this purpose. Binding the same editor again with
    // the standard mode must bring it back, along with the move count.
    record.timeController.mode = TimeControlMode::movetime;
    TimeControlWidget a;
    a.setupTimeController(TimeControlWidget::purposeAnalysisGame, &record);
    EXPECT_TRUE(qvgtest::formChild<QDoubleSpinBox>(a, "m_marginDoubleSpinBox")->isHidden());
    record.timeController.mode = TimeControlMode::standard;
    a.setupTimeController(TimeControlWidget::purposeAnalysisGame, &record);
    EXPECT_FALSE(qvgtest::formChild<QDoubleSpinBox>(a, "m_marginDoubleSpinBox")->isHidden());
    EXPECT_FALSE(qvgtest::formChild<QSpinBox>(a, "m_totalMoveSpinBox")->isHidden());

    TimeControlWidget tool;
    // The record is still in standard mode, which showed the margin just above, so here it is the
    // purpose that hides it.
    tool.setupTimeController(TimeControlWidget::purposeTool, &record);
    EXPECT_TRUE(qvgtest::formChild<QDoubleSpinBox>(tool, "m_marginDoubleSpinBox")->isHidden());

    record.timeController.mode = TimeControlMode::nodes;
    TimeControlWidget game;
    game.setupTimeController(TimeControlWidget::purposeGame, &record);
    // A node limit has no clock, so the time row gives way to the nodes label, and the game
    // purpose adds its warning.
    EXPECT_FALSE(qvgtest::formChild<QLabel>(game, "warningLabel")->isHidden());
    EXPECT_FALSE(qvgtest::formChild<QLabel>(game, "nodesLabel")->isHidden());
    EXPECT_TRUE(qvgtest::formChild<QLabel>(game, "m_timeLabel")->isHidden());
}

TEST_F(TimeControlWidgetTest, PadsTheListAndShowsTheKindsTable)
{
    ASSERT_TRUE(record.timeControllers.empty());
    TimeControlWidget w;
    w.setupTimeController(TimeControlWidget::purposeGame, &record);
    // Binding fills an empty list up to ten timers, so the table and the selection can index it
    // without growing it. The added entries are ordinary ones, such as 40 moves in 300 seconds
    // with no increment.
    ASSERT_EQ(record.timeControllers.size(), 10u);
    EXPECT_EQ(record.timeControllers[9].toString(), "40/300+0");
    EXPECT_TRUE(qvgtest::formChild<QTableView>(w, "tableView")->isHidden());

    // The two entries get different times, 60 and 30, so the checks below can tell which timer the
    // editor reads or writes.
    record.timeControllers[0].setup(TimeControlMode::allmoves, 0, 60, 1, 0);
    record.timeControllers[1].setup(TimeControlMode::allmoves, 0, 30, 0, 0);
    qvgtest::formChild<QRadioButton>(w, "armageddonRadioButton")->click();
    EXPECT_EQ(record.multimode, MultiType::armageddon);
    // This pointer is used again after the kind changes, so the view has to keep its model and
    // only change the rows.
    auto model = qvgtest::formChild<QTableView>(w, "tableView")->model();
    // Armageddon uses just the first two entries, one for each side, although the list holds ten.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), "W");
    EXPECT_EQ(model->index(1, 0).data().toString(), "B");
    EXPECT_FALSE(qvgtest::formChild<QComboBox>(w, "armageddonResultComboBox")->isHidden());
    // The address lies in the record's own list, so edits reach the record directly and no copy
    // has to be stored back.
    EXPECT_EQ(w.getCurrentTimeController(), &record.timeControllers[0]);

    qvgtest::formChild<QRadioButton>(w, "multiTimersRadioButton")->click();
    ASSERT_EQ(model->rowCount(), 10);
    // Rows are labelled from 1, so row 2 reads "3" and the label is one more than the list index.
    EXPECT_EQ(model->index(2, 0).data().toString(), "3");
    EXPECT_TRUE(qvgtest::formChild<QComboBox>(w, "armageddonResultComboBox")->isHidden());
    // Picking timer 2 and editing writes into list entry 1 only.
    qvgtest::formChild<QTableView>(w, "tableView")->selectRow(1);
    // Selecting the row loads entry 1, which holds 30, before anything is edited. The new value 45
    // then goes there, while entry 0 and the separate single timer both stay at 60.
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "timeSpinBox")->value(), 30);
    qvgtest::formChild<QSpinBox>(w, "timeSpinBox")->setValue(45);
    EXPECT_DOUBLE_EQ(record.timeControllers[1].time, 45);
    EXPECT_DOUBLE_EQ(record.timeControllers[0].time, 60);
    EXPECT_DOUBLE_EQ(record.timeController.time, 60);
    // A click on the kind selects timer 1 again.
    qvgtest::formChild<QRadioButton>(w, "multiTimersRadioButton")->click();
    EXPECT_EQ(w.getCurrentTimeController(), &record.timeControllers[0]);
}

TEST_F(TimeControlWidgetTest, ModeChangeKeepsTheOtherValues)
{
    record.timeController.setup(TimeControlMode::depth, 12, 60, 1, 0);
    // Depth and nodes share one spin box but are stored apart, so different numbers show which of
    // them is loaded.
    record.timeController.nodes = 5000;
    TimeControlWidget w;
    w.setupTimeController(TimeControlWidget::purposeGame, &record);
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "m_limitSpinBox")->value(), 12);
    // The switch loads 5000 into the box that held 12. That change must not be taken as an edit of
    // the depth, which is why the depth is checked afterwards.
    qvgtest::formChild<QComboBox>(w, "m_tcComboBox")->setCurrentIndex(1);
    EXPECT_EQ(record.timeController.mode, TimeControlMode::nodes);
    EXPECT_EQ(record.timeController.depth, 12);
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "m_limitSpinBox")->value(), 5000);

    // A mode the purpose does not offer: the first name, no value row.
    record.timeController.mode = TimeControlMode::infinite;
    TimeControlWidget other;
    other.setupTimeController(TimeControlWidget::purposeGame, &record);
    // The combo box has no entry for the mode and rests on its first name, but the value fields
    // follow the record, so no depth can be edited here.
    EXPECT_EQ(qvgtest::formChild<QComboBox>(other, "m_tcComboBox")->currentText(), "Depth");
    EXPECT_TRUE(qvgtest::formChild<QSpinBox>(other, "m_limitSpinBox")->isHidden());
    EXPECT_TRUE(qvgtest::formChild<QLabel>(other, "m_timeLabel")->isHidden());
}

TEST_F(TimeControlWidgetTest, UnboundEditorIgnoresEdits)
{
    TimeControlWidget w;
    // Without a bound record there is no current timer, so callers have to be ready for null.
    EXPECT_EQ(w.getCurrentTimeController(), nullptr);
    // Each of these controls normally writes into the record. With none bound they must return
    // early, and the case passes if no handler follows a null pointer.
    qvgtest::formChild<QSpinBox>(w, "timeSpinBox")->setValue(99);
    qvgtest::formChild<QRadioButton>(w, "armageddonRadioButton")->click();
    qvgtest::formChild<QComboBox>(w, "m_tcComboBox")->setCurrentIndex(0);
    SUCCEED();
}

}  // namespace
