// The loader of books and tablebases: one load at a time, a request during a
// load runs after it, each load ends with its events.
#include <QList>
#include <QObject>

#include "app/window/startupdata.h"
#include "uikit/events/customeventmng.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

class LoaderEventLog : public QObject {
    Q_OBJECT
public:
    QList<int> types;
public slots:
    void onCustomEvent(CustomEvent event)
    {
        if (event.type == CustomEventType::bookListChanged || event.type == CustomEventType::tablebasesLoaded) {
            types << event.type;
        }
    }
};

class LoaderTest : public WindowFixture {};

TEST_F(LoaderTest, SecondRequestRunsAfterTheFirst)
{
    open();
    LoaderEventLog log;
    CustomEventMng::doConnect(&log);
    QList<int> finished;
    QObject::connect(window.get(), &BaseWindow::signalDataLoaded, [&finished, this](int flags) {
        finished << flags;
        // Never two at once: when one ends, no other is running yet.
        EXPECT_FALSE(window->isLoadingData() && finished.size() > 1);
    });

    window->reloadData(3);
    EXPECT_TRUE(window->isLoadingData());
    window->reloadData(3);
    ASSERT_TRUE(windowtest::waitFor([&] { return finished.size() == 2 && !window->isLoadingData(); }));
    windowtest::waitFor([&] { return log.types.size() >= 6; }, 2000);
    EXPECT_EQ(finished, QList<int>({3, 3}));
    // Each load: 33 from the worker, then 33 and 35 from the end of the load.
    EXPECT_EQ(log.types.count(CustomEventType::bookListChanged), 4);
    EXPECT_EQ(log.types.count(CustomEventType::tablebasesLoaded), 2);
    CustomEventMng::removeConnect(&log);

    // Idle again: a new request starts a new load.
    window->reloadData(1);
    EXPECT_TRUE(window->isLoadingData());
    ASSERT_TRUE(windowtest::waitFor([&] { return !window->isLoadingData(); }));
    EXPECT_EQ(finished.last(), 1);
}

TEST_F(LoaderTest, InitDataLoadsAndLeavesRecoverModeOff)
{
    recoverMode = true;
    open();
    window->initData();
    EXPECT_FALSE(recoverMode);
    ASSERT_TRUE(windowtest::waitFor([&] { return !window->isLoadingData(); }));
}

}  // namespace

#include "loader_test.moc"
