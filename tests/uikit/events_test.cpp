/*
 * Checks that events posted through the static functions of CustomEventMng reach the connected
 * receivers, on the right thread and in the right order. A Receiver connects itself when built,
 * and its slot logs the event and the current thread under a mutex, so the test can read the log
 * from the main thread. Posts made on the receiver's own thread arrive inside the call; posts from
 * worker threads are queued, so the tests run the main loop with waitFor or pumpFor before
 * comparing. The bus pointer is shared by the whole process, so the fixture saves it and puts it
 * back after each test.
 */
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "uikit/events/customeventmng.h"

namespace {

void ensureApp()
{
    qvgtest::ensureGuiApp();
}

// The slot runs on the thread the object lives in while the test reads from the main thread, so
// the two lists are touched only with the mutex held.
class Receiver : public QObject {
    Q_OBJECT
public:
    // Connects before a test can move the object elsewhere. The worker test relies on delivery
    // following the thread the object lives in when the post is made, not the one it was built on.
    Receiver() { CustomEventMng::doConnect(this); }
    // Also runs for receivers a test has already disconnected, so removing the same object twice
    // has to be harmless.
    ~Receiver() override { CustomEventMng::removeConnect(this); }

    int count() const
    {
        QMutexLocker lock(&mutex);
        return events.size();
    }
    // Hands out a copy taken under the lock, so callers can loop over it while further events
    // arrive.
    QList<CustomEvent> received() const
    {
        QMutexLocker lock(&mutex);
        return events;
    }
    // Compares with the thread the object lives in at the moment of this call, so ask before
    // moving it again. An empty log also gives true; check the count first.
    bool allOnOwnThread() const
    {
        QMutexLocker lock(&mutex);
        for (QThread* t : threads)
            if (t != thread()) return false;
        return true;
    }

    // Null means no log. Each receiver locks only its own mutex, so share one log only among
    // receivers that are called on the same thread.
    std::vector<int>* order = nullptr;   // shared log of delivery order
    int id = 0;

public slots:
    void onCustomEvent(CustomEvent event)
    {
        QMutexLocker lock(&mutex);
        events.append(event);
        threads.append(QThread::currentThread());
        if (order) order->push_back(id);
    }

private:
    mutable QMutex mutex;
    QList<CustomEvent> events;
    QList<QThread*> threads;
};

// Runs the main event loop until the condition holds or 5 s pass.
template <typename Cond>
bool waitFor(Cond cond)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // running the loop.
    while (!cond()) {
        if (timer.elapsed() > 5000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending; the short sleep keeps the wait
        // from spinning.
        QThread::msleep(1);
    }
    return true;
}

// For proving that nothing arrives: there is no condition to wait for, so the loop runs for the
// full time and a stray event gets its chance.
void pumpFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

class EventBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        // Borrowed, not owned. It must be read before the test body, because shutdown leaves the
        // static pointer null.
        saved = CustomEventMng::instance;
        ASSERT_NE(saved, nullptr) << "the bus object exists from program load";
    }
    // Tests that shut the bus down bring it back for the next one.
    void TearDown() override { CustomEventMng::instance = saved; }
    CustomEventMng* saved = nullptr;
};

TEST_F(EventBus, SameThreadPostsArriveAtOnceWithTheirDefaults)
{
    Receiver a;
    // kind picks the overload: 0 passes type and value, 1 type and text, 2 all three. With text
    // only, the value is expected to be -1.
    struct Case { int kind; int type; int value; const char* text; int wantValue; };
    const Case cases[] = {
        {0, CustomEventType::moveMade, 17, nullptr, 17},           // value only
        {0, CustomEventType::bookListChanged, 0, nullptr, 0},      // neither
        {1, CustomEventType::openDatabase, 0, "/db/x.db3", -1},    // text only
        {2, CustomEventType::showGameSetupDialog, 1, "alice", 1},  // both
    };
    for (const Case& c : cases) {
        const int before = a.count();
        if (c.kind == 0) CustomEventMng::doEmitCustomEvent(c.type, c.value);
        else if (c.kind == 1) CustomEventMng::doEmitCustomEvent(c.type, QString(c.text));
        else CustomEventMng::doEmitCustomEvent(c.type, c.value, QString(c.text));
        // No event loop runs between the two counts, so a queued delivery would fail here.
        ASSERT_EQ(a.count(), before + 1) << "delivered synchronously, exactly once";
        const CustomEvent e = a.received().last();
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.value, c.wantValue);
        // For QString a null string equals an empty one, so this does not tell the two apart.
        EXPECT_EQ(e.text, c.text ? QString(c.text) : QString());
    }
}

TEST_F(EventBus, ReceiversAreCalledInRegistrationOrderUntilDisconnected)
{
    // Declared before the receivers, which hold a pointer to it, so that it is destroyed after
    // them.
    std::vector<int> order;
    auto a = std::make_unique<Receiver>();
    auto b = std::make_unique<Receiver>();
    a->order = b->order = &order;
    a->id = 1;
    b->id = 2;
    CustomEventMng::doEmitCustomEvent(CustomEventType::windowResized, 0);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    // Only b hears the second post: a stays at 1 event and b goes to 2.
    CustomEventMng::removeConnect(a.get());
    CustomEventMng::doEmitCustomEvent(CustomEventType::windowResized, 0);
    EXPECT_EQ(a->count(), 1);
    EXPECT_EQ(b->count(), 2);
}

TEST_F(EventBus, WorkerPostsReachEveryReceiverQueuedOnItsOwnThread)
{
    Receiver onMain;

    QThread other;
    auto* onOther = new Receiver;
    // Must be called from the thread the object lives in now, and the object may have no parent.
    onOther->moveToThread(&other);
    other.start();

    constexpr int posters = 4;
    constexpr int perPoster = 50;
    std::vector<std::thread> workers;
    for (int w = 0; w < posters; ++w) {
        // The value carries poster and record: poster 3, record 49 gives 3049. This stays
        // unambiguous while perPoster is at most 1000. w is captured by value because the loop
        // variable moves on.
        workers.emplace_back([w] {
            for (int i = 0; i < perPoster; ++i)
                CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchCompleted, w * 1000 + i,
                                                  QString("poster %1 record %2").arg(w).arg(i));
        });
    }
    // Joining does not run the Qt event loop, so posts for the main thread stay queued.
    for (std::thread& t : workers) t.join();

    // The main thread has not run its loop yet: nothing can have arrived there.
    EXPECT_EQ(onMain.count(), 0);

    // 4 posters with 50 records each: both receivers must log 200 events.
    const int total = posters * perPoster;
    EXPECT_TRUE(waitFor([&] { return onMain.count() == total && onOther->count() == total; }))
        << onMain.count() << " / " << onOther->count();
    EXPECT_TRUE(onMain.allOnOwnThread());
    EXPECT_TRUE(onOther->allOnOwnThread());

    for (const Receiver* r : {static_cast<const Receiver*>(&onMain), static_cast<const Receiver*>(onOther)}) {
        // next[w] is the record expected next from poster w. Posters may interleave freely, so
        // order is checked for each one alone.
        std::vector<int> next(posters, 0);
        for (const CustomEvent& e : r->received()) {
            ASSERT_EQ(e.type, CustomEventType::tourMatchCompleted);
            const int w = e.value / 1000;
            const int i = e.value % 1000;
            // ASSERT rather than EXPECT, since w is used as an index into next just below.
            ASSERT_GE(w, 0);
            ASSERT_LT(w, posters);
            EXPECT_EQ(i, next[w]++) << "each poster's records keep their order";
            EXPECT_EQ(e.text, QString("poster %1 record %2").arg(w).arg(i));
        }
    }

    // Disconnect first, then end the loop and wait for the thread; only then is it right to delete
    // the receiver from the main thread, as nothing can be running in its slot.
    CustomEventMng::removeConnect(onOther);
    other.quit();
    ASSERT_TRUE(other.wait(5000));
    delete onOther;
}

TEST_F(EventBus, NothingArrivesAfterShutdown)
{
    Receiver onMain;
    QThread other;
    auto* onOther = new Receiver;
    onOther->moveToThread(&other);
    other.start();

    CustomEventMng::shutdown();
    EXPECT_EQ(CustomEventMng::instance, nullptr);

    // All three overloads are called with the instance pointer null, here and again from a worker,
    // because the two threads take different delivery paths.
    CustomEventMng::doEmitCustomEvent(CustomEventType::quitApplication, 0);
    CustomEventMng::doEmitCustomEvent(CustomEventType::openBook, QString("/b.bin"));
    CustomEventMng::doEmitCustomEvent(CustomEventType::showGameInTab, 3, QString("x"));
    std::thread worker([] {
        CustomEventMng::doEmitCustomEvent(CustomEventType::bookListChanged, 0);
        CustomEventMng::doEmitCustomEvent(CustomEventType::bookProbeResult, QString("online"));
        CustomEventMng::doEmitCustomEvent(CustomEventType::tourStarted, 1, QString("t"));
    });
    worker.join();
    // Gives queued events 100 ms to show up on the main thread; the other thread runs its own loop
    // meanwhile.
    pumpFor(100);
    EXPECT_EQ(onMain.count(), 0);
    EXPECT_EQ(onOther->count(), 0);

    // Disconnecting still works on the shut-down bus.
    CustomEventMng::removeConnect(&onMain);
    CustomEventMng::removeConnect(onOther);
    // With the live bus back, one more post shows that the disconnects made during the shutdown
    // took effect: both counts must stay 0.
    CustomEventMng::instance = saved;
    CustomEventMng::doEmitCustomEvent(CustomEventType::quitApplication, 0);
    pumpFor(50);
    EXPECT_EQ(onMain.count(), 0);
    EXPECT_EQ(onOther->count(), 0);

    other.quit();
    ASSERT_TRUE(other.wait(5000));
    delete onOther;
}

}  // namespace

#include "events_test.moc"
