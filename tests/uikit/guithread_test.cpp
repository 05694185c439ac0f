// The threads kit: values a job posts reach the GUI thread in order, nothing
// arrives for an object that is gone, and a slot that touches widgets off the
// GUI thread stops the program.
#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "common/guiapp.h"
#include "common/modalanswer.h"
#include "uikit/jobs/guithread.h"
#include "uikit/jobs/jobthread.h"

TEST(GuiThread, JobValuesArriveOnTheGuiThreadInOrder)
{
    qvgtest::ensureGuiApp();
    QObject window;
    std::vector<int> received;
    bool offThread = false;
    bool ended = false;
    JobThread job;
    job.start(
        [&] {
            for (int i = 0; i < 200; ++i) {
                // i is copied because the call runs later, when the loop has moved on; the rest is
                // captured by reference, so the test must outlive the calls.
                postToGui(&window, [&, i] {
                    received.push_back(i);
                    // Once true it stays true, so a single call on a wrong thread is enough to
                    // fail the test.
                    offThread = offThread || QThread::currentThread() != qApp->thread();
                });
            }
        },
        [&] { postToGui(&window, [&] { ended = true; }); });
    // ended is posted by the second function given to start, behind the 200 values, so seeing it
    // means they have all been handled.
    ASSERT_TRUE(qvgtest::waitFor([&] { return ended; }, 10000));
    job.wait();
    ASSERT_EQ(received.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(received[static_cast<size_t>(i)], i);
    EXPECT_FALSE(offThread);
}

TEST(GuiThread, NothingArrivesForAnObjectThatIsGone)
{
    qvgtest::ensureGuiApp();
    auto window = std::make_unique<QObject>();
    int calls = 0;
    JobThread job;
    job.start([&calls, target = window.get()] { postToGui(target, [&calls] { ++calls; }); });
    // The main loop has not run yet, so the call is still pending when window is destroyed.
    // Waiting first also keeps the raw target pointer valid while the job uses it.
    job.wait();
    window.reset();
    QObject marker;
    bool later = false;
    // Posted after the doomed call: once this one has run, the earlier one has had its turn.
    postToGui(&marker, [&later] { later = true; });
    ASSERT_TRUE(qvgtest::waitFor([&] { return later; }, 10000));
    EXPECT_EQ(calls, 0);
}

TEST(GuiThreadDeathTest, WidgetSlotOffTheGuiThreadStopsTheProgram)
{
    // This style starts the test program afresh for the child process instead of carrying on from
    // a bare fork, which matters when threads exist.
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
    qvgtest::ensureGuiApp();
    assertGuiThread("on the GUI thread");   // passes
    EXPECT_DEATH(
        {
            qvgtest::ensureGuiApp();
            std::thread other([] { assertGuiThread("Panel::onScore"); });
            other.join();
        },
        "Panel::onScore: widgets touched off the GUI thread");
}
