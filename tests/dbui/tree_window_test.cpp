// The real Tree tab in the database window: kept across game databases and
// connected once, removed by an EPD database, stopped by a new open, and a
// build that writes the file while the other tabs show their queries.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include "dbui/main/dbmainwidget.h"
#include "dbui/tree/dbtreectrlwidget.h"
#include "dbui/tree/dbtreewidget.h"
#include "dbui/window/dbviewer.h"
#include "dbui/window/dbwidget.h"
#include "panels/tableview/infobar.h"
#include "windowfixture.h"

namespace {

using wintest::winWaitFor;

class TreeWindow : public wintest::WinFixture {
protected:
    bool openIn(DbViewer& v, const std::string& file) { return wintest::winOpenIn(v, file); }
    std::unique_ptr<DbViewer> newViewer() { return wintest::winNewViewer(); }
    static DbTreeWidget* treeOf(DbViewer& v) { return qobject_cast<DbTreeWidget*>(v.dbWidget()->treeTab()); }
};

}  // namespace

TEST_F(TreeWindow, KeptAcrossGameDatabasesGoneForEpd)
{
    const std::string a = path("a.kelbo.db3"), b = path("b.kelbo.db3"), positions = path("p.epd.db3");
    ASSERT_TRUE(wintest::winBuildGameDb(a, 20));
    ASSERT_TRUE(wintest::winBuildGameDb(b, 30));
    ASSERT_TRUE(wintest::winBuildEpdDb(positions));
    auto viewer = newViewer();
    DbViewer& v = *viewer;
    ASSERT_TRUE(openIn(v, a));
    DbTreeWidget* tab = treeOf(v);
    ASSERT_NE(tab, nullptr);
    int shown = 0;
    QObject::connect(v.dbWidget(), &DbWidget::signalShowGameWithSqlRecord,
                     [&shown](quorvel::ChessVariant, const QSqlRecord&) { shown++; });
    ASSERT_TRUE(openIn(v, b));
    EXPECT_EQ(treeOf(v), tab);
    EXPECT_EQ(tab->panel()->getDatabaseName(), QString::fromStdString(b));
    EXPECT_EQ(tab->panel()->getMode(), 1);
    emit tab->signalShowGameWithSqlRecord(quorvel::ChessVariant::standard, QSqlRecord());
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(openIn(v, positions));
    EXPECT_EQ(v.dbWidget()->treeTab(), nullptr);
    EXPECT_EQ(v.dbWidget()->statsTab(), nullptr);
}

TEST_F(TreeWindow, BuildBesideShownQueriesAndANewOpenStopsIt)
{
    const std::string big = path("big.kelbo.db3"), small = path("small.kelbo.db3");
    ASSERT_TRUE(wintest::winBuildBigDb(big, 1000, 30));
    ASSERT_TRUE(wintest::winBuildGameDb(small, 10));
    auto viewer = newViewer();
    DbViewer& v = *viewer;
    ASSERT_TRUE(openIn(v, big));
    DbTreeWidget* tab = treeOf(v);
    ASSERT_NE(tab, nullptr);
    QStringList messages;
    QObject::connect(tab, &DbTreeWidgetBase::signalMessage, [&](const QString& text, MsgType) { messages << text; });
    QObject::connect(v.dbWidget()->mainTab(), &DbMainWidget::signalMessage,
                     [&](const QString& text, MsgType) { messages << text; });
    // The Main tab shows its games while the tree is built and saved.
    QTableView* games = v.dbWidget()->mainTab()->findChild<QTableView*>("tableView");
    ASSERT_TRUE(winWaitFor([games]() { return games->model() && games->model()->rowCount() > 0; }));
    tab->findChild<QSpinBox*>("depthSpinBox")->setValue(3);
    tab->findChild<QPushButton*>("startBtn")->click();
    ASSERT_TRUE(winWaitFor([&] { return tab->panel()->getMode() == 3 && messages.contains("Tree created."); }, 120000))
        << messages.join("\n").toStdString();
    EXPECT_TRUE(messages.filter("locked").isEmpty()) << messages.join("\n").toStdString();
    EXPECT_TRUE(messages.filter("Error").isEmpty()) << messages.join("\n").toStdString();
    // The games closed for the build come back with all their rows.
    EXPECT_TRUE(winWaitFor([games]() { return games->model() && games->model()->rowCount() == 30000; }, 30000))
        << (games->model() ? games->model()->rowCount() : -1) << messages.join("\n").toStdString();

    // Recreated deeper, then a new open while it runs: stopped first.
    tab->panel()->startCreateTree(40, 1);
    ASSERT_TRUE(winWaitFor([&] { return tab->panel()->getMode() == 2; }, 10000));
    ASSERT_TRUE(openIn(v, small));
    EXPECT_FALSE(tab->panel()->isTaskRunning());
    EXPECT_EQ(treeOf(v), tab);
    EXPECT_EQ(tab->panel()->getDatabaseName(), QString::fromStdString(small));
    EXPECT_EQ(tab->panel()->getMode(), 1);
}
