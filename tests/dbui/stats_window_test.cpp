// The Stats tab in the database window: one tab over two game databases in
// a row, on the new database each time; none for an EPD database; a new open
// while statistics are computed stops them first.
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/formchild.h"
#include "dbui/stats/dbstatswidget.h"
#include "statsfixture.h"
#include "windowfixture.h"

namespace {

using wintest::winWaitFor;

// Drives a whole viewer window through a series of database opens and checks what becomes of its
// Stats tab. The helpers look at the tab from three sides: its title in the tab widget, the
// window's own pointer to it, and the player totals it gathered. A test builds its files, opens
// them in turn with winOpenIn and runs a computation to its end. Game files within a test differ
// in size, so the number of games counted tells which database a report came from.
class StatsInWindow : public wintest::WinFixture {
protected:
    static int statsTabCount(DbViewer& v)
    {
        int n = 0;
        QTabWidget* tabs = v.dbWidget()->tabWidget();
        for (int i = 0; i < tabs->count(); i++) n += tabs->tabText(i) == "Stats";
        return n;
    }

    static DbStatsWidget* statsOf(DbViewer& v) { return dynamic_cast<DbStatsWidget*>(v.dbWidget()->statsTab()); }

    // Every game adds one to the gameCount of both its players, so the sum is halved: 20 games
    // give 40, answered as 20. It reads the tab's data directly, so call it once the computation
    // has ended.
    static int gamesCounted(DbStatsWidget& tab)
    {
        int games = 0;
        for (const auto& kv : tab.tourStats.playerMap) games += kv.second.gameCount;
        return games / 2;
    }

};

TEST_F(StatsInWindow, OneTabFollowsTheGameDatabasesAndGoesForAnEpdOne)
{
    const std::string games = path("games.kelbo.db3"), more = path("more.kelbo.db3"),
                      positions = path("positions.epd.db3");
    ASSERT_TRUE(wintest::winBuildGameDb(games, 20));
    ASSERT_TRUE(wintest::winBuildGameDb(more, 30));
    ASSERT_TRUE(wintest::winBuildEpdDb(positions));
    auto viewer = wintest::winNewViewer();
    DbViewer& v = *viewer;

    ASSERT_TRUE(wintest::winOpenIn(v, games));
    // A QPointer turns null when the widget is destroyed, which the isNull check after the EPD
    // open relies on; a plain pointer would dangle there.
    QPointer<DbStatsWidget> tab = statsOf(v);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(statsTabCount(v), 1);
    EXPECT_EQ(tab->getDatabaseName(), QString::fromStdString(games));
    // Its own connection, not the Main tab's nor a fixed name.
    EXPECT_NE(tab->mDb.connectionName(), v.dbWidget()->mainTab()->mDb.connectionName());
    EXPECT_NE(tab->mDb.connectionName(), "DbStats");
    ASSERT_TRUE(statsfixture::runToEnd(*tab));
    EXPECT_EQ(gamesCounted(*tab), 20);

    // Its messages reach the window's info bar.
    emit tab->signalMessage("Error: can't read the database", MsgType::error);
    EXPECT_EQ(qvgtest::formChild<QLabel>(*v.dbWidget()->infoBar(), "label")->text(), "Error: can't read the database");

    ASSERT_TRUE(wintest::winOpenIn(v, more));
    EXPECT_EQ(statsOf(v), tab.data());
    EXPECT_EQ(statsTabCount(v), 1);
    // The tab is the same object as before, so it must be back to idle: a report left over from
    // the first database would otherwise pass for one of the new one.
    EXPECT_EQ(tab->getState(), DbStatsWidget::idle);
    EXPECT_EQ(tab->getDatabaseName(), QString::fromStdString(more));
    ASSERT_TRUE(statsfixture::runToEnd(*tab));
    EXPECT_EQ(gamesCounted(*tab), 30);

    ASSERT_TRUE(wintest::winOpenIn(v, positions));
    EXPECT_EQ(v.dbWidget()->statsTab(), nullptr);
    EXPECT_TRUE(tab.isNull());
    EXPECT_EQ(statsTabCount(v), 0);

    ASSERT_TRUE(wintest::winOpenIn(v, games));
    ASSERT_NE(statsOf(v), nullptr);
    EXPECT_EQ(statsTabCount(v), 1);
}

TEST_F(StatsInWindow, ANewOpenStopsARunningComputationFirst)
{
    const std::string first = path("first.kelbo.db3"), second = path("second.kelbo.db3");
    ASSERT_TRUE(wintest::winBuildGameDb(first, 40));
    ASSERT_TRUE(wintest::winBuildGameDb(second, 10));
    auto viewer = wintest::winNewViewer();
    DbViewer& v = *viewer;
    ASSERT_TRUE(wintest::winOpenIn(v, first));
    DbStatsWidget* tab = statsOf(v);
    ASSERT_NE(tab, nullptr);

    // The task waits at its start until the window tells it to stop.
    std::atomic<bool> reached{false}, stopSeen{false};
    // The direct connection runs the lambda on the thread that emits, so it holds the task itself.
    // Queued, it would run on the tab's thread and block the very open that has to request the
    // stop.
    auto hold = QObject::connect(
        tab, &DbStatsWidget::signalStatsProgress, tab,
        [tab, &reached, &stopSeen](long long, const std::string& text) {
            if (text != "Collecting data...") return;
            reached = true;
            // The limit of 60000 rounds of at least 1 ms lets a missing stop request fail the test
            // after a minute or so instead of hanging it.
            for (int i = 0; i < 60000 && tab->isStopRequested() == false; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stopSeen = tab->isStopRequested();
        },
        Qt::DirectConnection);
    tab->findChild<QPushButton*>("startBtn")->click();
    ASSERT_TRUE(winWaitFor([&reached]() { return reached.load(); }));

    ASSERT_TRUE(wintest::winOpenIn(v, second));
    // Without this the second computation below would be held at the same progress text too.
    QObject::disconnect(hold);
    EXPECT_TRUE(stopSeen);
    EXPECT_FALSE(tab->isComputing());
    EXPECT_EQ(statsOf(v), tab);
    EXPECT_EQ(tab->getState(), DbStatsWidget::idle);
    EXPECT_EQ(tab->getDatabaseName(), QString::fromStdString(second));
    ASSERT_TRUE(statsfixture::runToEnd(*tab));
    EXPECT_EQ(gamesCounted(*tab), 10);
}

}  // namespace
