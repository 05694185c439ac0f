// The keyboard of the tree node table: which keys go into a move, which go
// back, and where the selection lands, with the arrow switch on and off.
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "uikit/widgets/treenodetableview.h"

namespace {

// Presses keys on a shown TreeNodeTableView over a plain model of 5 rows and 3 columns, then
// checks which signals the view sent and which row or cell it ended on. The fixture gives each
// test a new model and view, and start() brings the view to a known selection before the keys are
// sent. Signal spies count moves entered and steps back, while selectedRow() reads the result from
// the selection model.
class NodeTableKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A widget can't be built without a running application object, so this comes before the
        // view.
        qvgtest::ensureGuiApp();
        model = std::make_unique<QStandardItemModel>(5, 3);
        for (int r = 0; r < 5; r++)
            for (int c = 0; c < 3; c++) model->setItem(r, c, new QStandardItem(QString("%1.%2").arg(r).arg(c)));
        view = std::make_unique<TreeNodeTableView>();
        view->setModel(model.get());
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->resize(400, 300);
        view->show();
    }

    // The selected row, -1 for none.
    int selectedRow() const
    {
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    // Clearing drops the current cell as well as the selection, so a negative row leaves the view
    // with neither. Otherwise the current cell is set twice: selectRow can move it to the first
    // column, and the second call brings it back to the wanted one, as the start at (2, 1) needs.
    void start(int row, int column = 0)
    {
        view->selectionModel()->clear();
        if (row < 0) return;
        view->setCurrentIndex(model->index(row, column));
        view->selectRow(row);
        view->setCurrentIndex(model->index(row, column));
    }

    // The view doesn't own its model. Members are destroyed in reverse order, so the view goes
    // before the model it still points to.
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<TreeNodeTableView> view;
};

TEST_F(NodeTableKeys, KeysSelectGoIntoAndGoBack)
{
    struct Case {
        const char* what;
        int fromRow;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // selectedRow() already uses -1 for no selection, so a row that isn't checked needs a
        // different mark.
        int enters, backs, backsToBegin, row;   // row -2: not looked at
    };
    const Case cases[] = {
        {"Return", 2, Qt::Key_Return, Qt::NoModifier, 1, 0, 0, 2},
        {"keypad Enter", 2, Qt::Key_Enter, Qt::KeypadModifier, 1, 0, 0, 2},
        {"Right goes in", 2, Qt::Key_Right, Qt::NoModifier, 1, 0, 0, 2},
        {"D is Right", 2, Qt::Key_D, Qt::NoModifier, 1, 0, 0, 2},
        {"Left goes back", 2, Qt::Key_Left, Qt::NoModifier, 0, 1, 0, 2},
        {"a is Left in either case", 2, Qt::Key_A, Qt::ShiftModifier, 0, 1, 0, 2},
        {"Home goes to the start", 3, Qt::Key_Home, Qt::NoModifier, 0, 0, 1, -2},
        {"Shift+Tab goes back", 3, Qt::Key_Tab, Qt::ShiftModifier, 0, 1, 0, -2},
        {"Backtab goes back", 3, Qt::Key_Backtab, Qt::NoModifier, 0, 1, 0, -2},
        {"Tab selects the next row", 1, Qt::Key_Tab, Qt::NoModifier, 0, 0, 0, 2},
        {"Tab wraps after the last row", 4, Qt::Key_Tab, Qt::NoModifier, 0, 0, 0, 0},
        {"Tab with nothing selected", -1, Qt::Key_Tab, Qt::NoModifier, 0, 0, 0, 0},
        {"S with nothing selected selects row 0 then moves down", -1, Qt::Key_S, Qt::NoModifier, 0, 0, 0, 1},
        {"W with nothing selected stays on row 0", -1, Qt::Key_W, Qt::NoModifier, 0, 0, 0, 0},
        {"S moves down", 2, Qt::Key_S, Qt::NoModifier, 0, 0, 0, 3},
        {"W moves up", 2, Qt::Key_W, Qt::NoModifier, 0, 0, 0, 1},
        {"PageUp selects the first row", 3, Qt::Key_PageUp, Qt::NoModifier, 0, 0, 0, 0},
        {"End selects the last row", 1, Qt::Key_End, Qt::NoModifier, 0, 0, 0, 4},
        {"PageDown selects the last row", 1, Qt::Key_PageDown, Qt::NoModifier, 0, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.fromRow);
        // All cases share one view. The spies are made anew after start(), so signals from setting
        // up the row or from an earlier case don't count.
        QSignalSpy enters(view.get(), &TreeNodeTableView::signalKeyEnter);
        QSignalSpy backs(view.get(), &TreeNodeTableView::signalGoBack);
        QTest::keyClick(view.get(), c.key, c.modifiers);
        EXPECT_EQ(enters.count(), c.enters);
        int toBegin = 0, oneStep = 0;
        // signalGoBack carries a bool that tells a jump to the beginning from a single step: Home
        // must give toBegin 1 and oneStep 0, Left the reverse.
        for (const QList<QVariant>& args : backs) (args.at(0).toBool() ? toBegin : oneStep)++;
        EXPECT_EQ(oneStep, c.backs);
        EXPECT_EQ(toBegin, c.backsToBegin);
        if (c.row != -2) {
            EXPECT_EQ(selectedRow(), c.row);
        }
    }
}

// With the switch off, Left and Right change the current cell and send nothing. From column 1,
// Right leads to 2, then A and Left take one step each, down to 0, so the letter follows the
// switch like its arrow.
TEST_F(NodeTableKeys, ArrowsSwitchedOffMoveBetweenCells)
{
    EXPECT_TRUE(view->arrowsWalkingTree());
    view->setArrowsWalkTree(false);
    QSignalSpy enters(view.get(), &TreeNodeTableView::signalKeyEnter);
    QSignalSpy backs(view.get(), &TreeNodeTableView::signalGoBack);

    start(2, 1);
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(view->currentIndex(), model->index(2, 2));
    QTest::keyClick(view.get(), Qt::Key_A);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->currentIndex(), model->index(2, 0));
    EXPECT_EQ(enters.count(), 0);
    EXPECT_EQ(backs.count(), 0);

    // Enter and the other keys keep their work.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(enters.count(), 1);
}

// With no rows there is nothing to select, yet Return still sends its signal once; the other keys
// must leave the selection empty.
TEST_F(NodeTableKeys, EmptyTableTakesEveryKey)
{
    model->setRowCount(0);
    QSignalSpy enters(view.get(), &TreeNodeTableView::signalKeyEnter);
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_End, Qt::Key_PageUp, Qt::Key_S, Qt::Key_W, Qt::Key_Return})
        QTest::keyClick(view.get(), key);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(enters.count(), 1);
}

}  // namespace
