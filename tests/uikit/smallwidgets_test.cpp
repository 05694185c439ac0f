// Piece names, the history combo box, the timed message box, the time-control
// table and the height-for-width text edit.
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "game/base/timecontroller.h"
#include "uikit/lib/memcombobox.h"
#include "uikit/lib/myplaintextedit.h"
#include "uikit/lib/stringlib.h"
#include "uikit/lib/timedmessagebox.h"
#include "uikit/models/multitimermodel.h"

using quorvel::ChessVariant;

namespace {

class SmallWidgetsTest : public qvgtest::SettingsFixture {};

TEST_F(SmallWidgetsTest, PieceAndSideNames)
{
    StringLib names;
    EXPECT_EQ(names.side2String(quorvel::Side::white), "white");
    EXPECT_EQ(names.side2String(quorvel::Side::black), "black");
    EXPECT_TRUE(names.side2String(quorvel::Side::none).isEmpty());
    EXPECT_TRUE(names.side2String(static_cast<quorvel::Side>(-1)).isEmpty());

    const struct {
        ChessVariant variant;
        int type;
        const char* name;
    } cases[] = {
        {ChessVariant::standard, 9, "pawn"},      {ChessVariant::standard, 2, "queen"},
        {ChessVariant::chess960, 5, "knight"},    {ChessVariant::xiangqi, 9, "jeiqi"},
        {ChessVariant::nocastling, 2, "bishop"},  {ChessVariant::standard, -3, ""},
        {ChessVariant::xiangqi, 5, "cannon"},     {ChessVariant::standard, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names.pieceType2FullNames(c.variant, c.type), c.name) << c.type;
    }
    EXPECT_TRUE(names.concurrencyToolTip.startsWith("Multi games could play at the same time"));
}

void enter(MemComboBox& box, const QString& text)
{
    box.setEditText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
}

TEST_F(SmallWidgetsTest, HistoryComboBoxKeepsEnteredLines)
{
    MemComboBox box;
    QSignalSpy commands(&box, &MemComboBox::command);
    enter(box, "abc");
    EXPECT_EQ(box.getHistorial(), QStringList{"abc"});
    EXPECT_TRUE(box.currentText().isEmpty());
    enter(box, "abc");
    EXPECT_EQ(box.getHistorial(), QStringList{"abc"});
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands[1].at(0).toString(), "abc");

    enter(box, QString());
    EXPECT_EQ(commands.size(), 2) << "an empty line emits nothing";

    const struct {
        QStringList before;
        const char* line;
        QStringList after;
    } cases[] = {
        {{"e", "d", "c", "b", "a"}, "f", {"f", "e", "d", "c", "b", "a"}},
        {{"f", "e", "d", "c", "b", "a"}, "g", {"g", "f", "e", "d", "c", "b"}},
        {{"c", "b", "a"}, "b", {"b", "c", "a"}},
        {{"c", "b", "a"}, "c", {"c", "b", "a"}},
    };
    for (const auto& c : cases) {
        MemComboBox history;
        history.setHistorial(c.before);
        enter(history, c.line);
        EXPECT_EQ(history.getHistorial(), c.after) << c.line;
    }

    MemComboBox ten;
    QStringList many;
    for (int i = 0; i < 10; ++i) many << QString::number(i);
    ten.setHistorial(many);
    EXPECT_EQ(ten.count(), 10);
    enter(ten, "new");
    EXPECT_EQ(ten.count(), 10) << "only the last one goes";
    EXPECT_EQ(ten.itemText(0), "new");
    EXPECT_EQ(ten.itemText(9), "8");
}

TEST_F(SmallWidgetsTest, TimedBoxPressesItsDefaultButton)
{
    TimedMessageBox box(0, "Shutting down computer...", "%1 seconds to go...", QMessageBox::Warning,
                        QMessageBox::Ok | QMessageBox::Default, QMessageBox::Cancel, 0);
    QString shownText;
    qvgtest::whenShown<TimedMessageBox>([&shownText](TimedMessageBox* b) { shownText = b->text(); });
    QElapsedTimer clock;
    clock.start();
    const int result = box.exec();
    EXPECT_EQ(shownText, "0 seconds to go...");
    EXPECT_EQ(result, QMessageBox::Ok);
    EXPECT_GE(clock.elapsed(), 900) << "about one second after opening";
}

TEST_F(SmallWidgetsTest, TimedBoxWithoutDefaultPressesNothing)
{
    TimedMessageBox box(0, "t", "%1 s", QMessageBox::Information, QMessageBox::Ok, QMessageBox::Cancel, 0);
    QSignalSpy clicked(&box, &QMessageBox::buttonClicked);
    box.show();
    EXPECT_EQ(box.text(), "0 s");
    qvgtest::spin(2500);
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_TRUE(box.isVisible());
    EXPECT_FALSE(box.timer.isActive());
    box.close();
}

TEST_F(SmallWidgetsTest, TimeControlTable)
{
    MultiTimerModel model;
    EXPECT_EQ(model.rowCount(), 0) << "no record, no rows";
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());

    quorvel::TimeControllerRecord record;
    record.timeControllers.resize(3);
    for (auto& control : record.timeControllers) control.mode = quorvel::TimeControlMode::standard;
    model.timeControllerRecord = &record;
    for (auto mode : {quorvel::MultiType::single, quorvel::MultiType::armageddon}) {
        record.multimode = mode;
        model.refresh();
        ASSERT_EQ(model.rowCount(), 2);
        EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "W");
        EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), "B");
        EXPECT_FALSE(model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
    }
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), "40/60+1");

    record.multimode = quorvel::MultiType::multi;
    model.refresh();
    ASSERT_EQ(model.rowCount(), 10);
    EXPECT_EQ(model.columnCount(), 2);
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(model.data(model.index(row, 0), Qt::DisplayRole).toString(), QString::number(row + 1));
        EXPECT_EQ(model.data(model.index(row, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 200, 255));
    }
    EXPECT_EQ(model.data(model.index(2, 1), Qt::DisplayRole).toString(),
              QString::fromStdString(record.timeControllers[2].toString()));
    EXPECT_FALSE(model.data(model.index(3, 1), Qt::DisplayRole).isValid()) << "past the list: empty";
    EXPECT_FALSE(model.data(model.index(9, 1), Qt::DisplayRole).isValid());
    EXPECT_EQ(int(model.flags(model.index(0, 0))), 33);
}

TEST_F(SmallWidgetsTest, RefreshSlotsOfTheModelBase)
{
    MultiTimerModel model;
    quorvel::TimeControllerRecord record;
    model.timeControllerRecord = &record;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    emit model.signalRefresh();
    EXPECT_EQ(resets.size(), 1);
    model.refresh(0, 1);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed[0].at(1).toModelIndex(), model.index(1, 1));
}

TEST_F(SmallWidgetsTest, TextEditHeightForWidth)
{
    MyPlainTextEdit edit;
    edit.setMinimumHeight(120);
    for (int width : {10, 100, 1000}) EXPECT_EQ(edit.heightForWidth(width), 120);
    edit.setPlainText(QString("word ").repeated(300));
    EXPECT_GT(edit.heightForWidth(100), edit.heightForWidth(800));
    EXPECT_GT(edit.heightForWidth(100), 120);
}

}  // namespace
