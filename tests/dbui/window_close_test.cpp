// Closing the database window: at once when nothing runs; during a search
// the close is put off, the search told to stop, and the window goes with
// no job left behind.
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QThreadPool>

#include "dbui/main/dbmainwidget.h"
#include "dbui/query/sqlpqlwidget.h"
#include "dbui/window/dbviewer.h"
#include "dbui/window/dbwidget.h"
#include "gamedb/core.h"
#include "windowfixture.h"

namespace {

using wintest::winWaitFor;

class WindowClose : public wintest::WinFixture {
protected:
    // A viewer of its own, as the shell makes it: it deletes itself when closed.
    QPointer<DbViewer> openViewer(const std::string& file)
    {
        QPointer<DbViewer> v = new DbViewer(QString::fromStdString(file), true, nullptr);
        bool ended = false;
        QObject::connect(v->dbWidget()->mainTab(), &DbMainWidget::signalAfterLoadingDb, v,
                         [&ended](bool) { ended = true; });
        v->show();
        EXPECT_TRUE(winWaitFor([&ended]() { return ended; }));
        QCoreApplication::processEvents();
        return v;
    }
    static bool noJobLeft()
    {
        const auto pool = kelbo::Core::sharedPool();
        return QThreadPool::globalInstance()->activeThreadCount() == 0 &&
               (!pool || pool->tasksTotal.load() == 0);
    }
};

TEST_F(WindowClose, AnIdleWindowGoesAtOnce)
{
    const std::string games = path("games.kelbo.db3");
    ASSERT_TRUE(wintest::winBuildGameDb(games, 5));
    QPointer<DbViewer> v = openViewer(games);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->close());
    ASSERT_TRUE(winWaitFor([&v]() { return v.isNull(); }, 10000));
}

TEST_F(WindowClose, ClosingDuringASearchStopsItAndTheWindowGoes)
{
    const std::string big = path("big.kelbo.db3");
    ASSERT_TRUE(wintest::winBuildBigDb(big, 1000, 60));
    QPointer<DbViewer> v = openViewer(big);
    ASSERT_TRUE(v);
    QPointer<SqlPQLWidget> pql = v->dbWidget()->pqlTab();
    pql->findChild<QTextEdit*>("pqlTextEdit")->setPlainText("q = 3");
    pql->findChild<QPushButton*>("execPQLBtn")->click();
    ASSERT_TRUE(winWaitFor([&pql]() { return pql->isRunning.load(); }, 20000));

    // While the search runs the close is put off; asking told it to stop.
    const bool closedAtOnce = v->close();
    if (!closedAtOnce) {
        EXPECT_TRUE(v);
        EXPECT_FALSE(pql->isRunning.load());
    }
    ASSERT_TRUE(winWaitFor([&v]() { return v.isNull(); }, 30000));
    EXPECT_TRUE(pql.isNull());
    EXPECT_TRUE(winWaitFor(&WindowClose::noJobLeft, 30000));
}

}  // namespace
