// The engine selector: the order of its table in both directions, ticks kept
// in the configurations, exact matches of saved names, "all" and "clear",
// and the option view that follows the selected row.
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/windowdialogs/engineselectorwidget.h"
#include "common/guiapp.h"
#include "core/base/enums.h"
#include "engine/configs/configmng.h"
#include "common/formchild.h"

using quorvel::Config;
using quorvel::ConfigSelection;

namespace {

// Runs EngineSelectorModel and EngineSelectorWidget over configurations kept in the global
// configMng. A test loads the list with updateConfigList or updatePlayerList, ticks engines by
// saved names, by setData or by the buttons, and reads back row order, counts and signals. Ticks
// are stored in the configurations and the sort state in static members, so both outlast a model
// or widget. Set-up therefore clears the manager and resets the sort before each test.
const std::set<ConfigSelection> engines = {ConfigSelection::uci, ConfigSelection::wb};

class EngineSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        quorvel::configMng.clear();
        EngineSelectorModel::sortColumn = 0;
        EngineSelectorModel::sortOrder = Qt::AscendingOrder;
        // Added out of order and with one capital on purpose: a plain character sort would put
        // Beta before alpha, while the expected order is alpha, Beta, gamma.
        for (const char* name : {"gamma", "alpha", "Beta"}) add(name);
    }
    void TearDown() override { quorvel::configMng.clear(); }

    Config* add(const std::string& name)
    {
        auto config = new Config();
        // Both names start equal, so a test that needs to tell them apart changes fullName itself.
        config->name = config->fullName = name;
        config->command = "/usr/games/" + name;
        config->protocol = quorvel::Protocol::uci;
        config->detailsPending = false;
        EXPECT_TRUE(quorvel::configMng.insert(config, true)) << name;
        // Looked up again by name, so the caller gets the entry the manager really holds.
        return quorvel::configMng.get(name);
    }

    // Reads the name column from top to bottom, which gives the rows in the order the table shows
    // them.
    static QStringList names(const EngineSelectorModel& model)
    {
        QStringList list;
        for (int row = 0; row < model.rowCount(); ++row) {
            list << model.data(model.index(row, 1), Qt::DisplayRole).toString();
        }
        return list;
    }
};

TEST_F(EngineSelectorTest, NamesSortWithoutLetterCaseBothWays)
{
    EngineSelectorModel model;
    model.updateConfigList(engines);
    // The sort is still on the check column here. With nothing ticked all rows tie there, and the
    // names decide.
    EXPECT_EQ(names(model), QStringList({"alpha", "Beta", "gamma"}));
    model.sortTable(1, Qt::DescendingOrder);
    EXPECT_EQ(names(model), QStringList({"gamma", "Beta", "alpha"}));
    model.sortTable(1, Qt::AscendingOrder);
    EXPECT_EQ(names(model), QStringList({"alpha", "Beta", "gamma"}));
    // Ignored: no such column; the stored state stays.
    model.sortTable(2, Qt::DescendingOrder);
    // Column 1 ascending comes from the last valid call, not from the refused one.
    EXPECT_EQ(EngineSelectorModel::sortColumn, 1);
    EXPECT_EQ(EngineSelectorModel::sortOrder, Qt::AscendingOrder);
}

TEST_F(EngineSelectorTest, TickedEnginesComeFirstOnTheCheckColumn)
{
    EngineSelectorModel model;
    model.updateConfigList(engines);
    model.setSelections({"gamma"});
    // setSelections sorts at once: the ticked gamma goes to the top and the rest follow by name.
    EXPECT_EQ(names(model), QStringList({"gamma", "alpha", "Beta"}));
    model.sortTable(0, Qt::DescendingOrder);
    // Descending turns the whole order round, names included, so gamma, alpha, Beta becomes Beta,
    // alpha, gamma.
    EXPECT_EQ(names(model), QStringList({"Beta", "alpha", "gamma"}));

    // A tick does not move a row; the next sort does.
    model.sortTable(0, Qt::AscendingOrder);
    // After the ascending sort the rows are gamma, alpha, Beta, so row 2 is Beta.
    ASSERT_TRUE(model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(names(model), QStringList({"gamma", "alpha", "Beta"}));
    // Without arguments the stored column and order are applied again. Beta and gamma are both
    // ticked now and stand by name before alpha.
    model.sortTable();
    EXPECT_EQ(names(model), QStringList({"Beta", "gamma", "alpha"}));
    // Only the check column takes a tick; the name column refuses it.
    EXPECT_FALSE(model.setData(model.index(0, 1), Qt::Checked, Qt::CheckStateRole));
}

TEST_F(EngineSelectorTest, SavedNamesMatchExactly)
{
    Config* beta = quorvel::configMng.get("Beta");
    // Set apart from the short name, so that a match on "Beta full" can only come from fullName.
    beta->fullName = "Beta full";
    EngineSelectorModel model;
    model.updateConfigList(engines);

    // A different letter case gives no match, so "ALPHA" counts 0. Unknown names are passed over,
    // so alpha, gamma and x count 2, and an empty list leaves nothing ticked.
    struct Case {
        QStringList names;
        int count;
    } cases[] = {
        {{"alpha"}, 1}, {{"ALPHA"}, 0}, {{"beta"}, 0}, {{"Beta full"}, 1}, {{"alpha", "gamma", "x"}, 2}, {{}, 0},
    };
    // One model goes through all cases, so each call must also drop the ticks of the one before:
    // after {"alpha"} has counted 1, {"ALPHA"} has to bring it down to 0.
    for (const Case& c : cases) {
        model.setSelections(c.names);
        EXPECT_EQ(model.getSelectedCount(), c.count) << c.names.join(",").toStdString();
        EXPECT_EQ(static_cast<int>(model.getSelectedList().size()), c.count);
    }
}

TEST_F(EngineSelectorTest, AllAndClearCountEveryEngineAndTellOnce)
{
    // With the three from set-up this makes five engines, the total shown in the label.
    add("delta");
    add("Epsilon");
    EngineSelectorWidget widget;
    widget.updatePlayerList(engines);
    // Attached after the list is loaded, so only the button clicks are counted.
    QSignalSpy changed(&widget, &EngineSelectorWidget::dataChanged);

    qvgtest::formChild<QToolButton>(widget, "allBtn")->click();
    // One signal for the whole change, not one for each of the five engines.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(qvgtest::formChild<QLabel>(widget, "infoLabel")->text(), "selected 5 of 5 engines");
    EXPECT_EQ(widget.getSelectedCount(), 5);

    qvgtest::formChild<QToolButton>(widget, "clearBtn")->click();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(qvgtest::formChild<QLabel>(widget, "infoLabel")->text(), "selected 0 of 5 engines");
    EXPECT_TRUE(widget.getSelectedList().empty());
}

TEST_F(EngineSelectorTest, TicksLiveInTheConfigurations)
{
    {
        // This widget is destroyed at the end of the block, so the ticks checked below cannot come
        // from it.
        EngineSelectorWidget first;
        first.updatePlayerList(engines);
        first.setSelections({"alpha", "gamma"});
    }
    EXPECT_TRUE(quorvel::configMng.get("alpha")->selected);
    EXPECT_FALSE(quorvel::configMng.get("Beta")->selected);

    EngineSelectorWidget second;
    second.updatePlayerList(engines);
    // No setSelections call was made on this widget; the two ticks were picked up from the
    // configurations.
    EXPECT_EQ(second.getSelectedCount(), 2);
}

TEST_F(EngineSelectorTest, HeaderClicksResortTheTable)
{
    EngineSelectorWidget widget;
    widget.updatePlayerList(engines);
    QHeaderView* header = qvgtest::formChild<QTableView>(widget, "tableView")->horizontalHeader();
    // Moving the indicator emits the header's sort signal, as a click on it would. Descending goes
    // first because it differs from the order already shown.
    header->setSortIndicator(1, Qt::DescendingOrder);
    EXPECT_EQ(names(*widget.model), QStringList({"gamma", "Beta", "alpha"}));
    header->setSortIndicator(1, Qt::AscendingOrder);
    EXPECT_EQ(names(*widget.model), QStringList({"alpha", "Beta", "gamma"}));
    EXPECT_EQ(widget.model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    // Row numbers are shown counting from 1, so section 0 reads "1".
    EXPECT_EQ(widget.model->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
    EXPECT_FALSE(widget.model->headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_EQ(widget.model->flags(QModelIndex()), Qt::ItemIsDropEnabled);
    EXPECT_TRUE(widget.model->flags(widget.model->index(0, 0)) & Qt::ItemIsUserCheckable);
    // Three engines give the rows 0 to 2; -1 and 3 lie just outside and give null.
    EXPECT_EQ(widget.model->getConfig(-1), nullptr);
    EXPECT_EQ(widget.model->getConfig(3), nullptr);
}

TEST_F(EngineSelectorTest, OptionViewFollowsTheSelectedRowOnly)
{
    EngineSelectorWidget widget;
    widget.updatePlayerList(engines);
    EXPECT_EQ(widget.optionConfig, nullptr);
    // In the loaded order alpha, Beta, gamma, row 1 is Beta.
    qvgtest::formChild<QTableView>(widget, "tableView")->selectRow(1);
    EXPECT_EQ(widget.optionConfig, quorvel::configMng.get("Beta"));
    qvgtest::formChild<QTableView>(widget, "tableView")->clearSelection();
    // An empty selection does not reset the view, which keeps the last engine chosen.
    EXPECT_EQ(widget.optionConfig, quorvel::configMng.get("Beta"));
}

TEST_F(EngineSelectorTest, AnEngineAddedLaterWaitsForTheOwnersReload)
{
    EngineSelectorWidget widget;
    widget.updatePlayerList(engines);
    add("zeta");
    // The event alone leaves the three rows as they were. Only the next updatePlayerList reads the
    // manager again and finds the fourth engine.
    widget.onCustomEvent(CustomEvent{CustomEventType::engineListChanged, 0, QString()});
    EXPECT_EQ(widget.model->rowCount(), 3);
    widget.updatePlayerList(engines);
    EXPECT_EQ(widget.model->rowCount(), 4);
}

}  // namespace
