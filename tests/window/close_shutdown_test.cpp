// The computer's shut-down: the countdown box, its Cancel, the command's exit
// status and a second request while counting.  Nothing here can reach the
// real command: every test replaces the runner or puts a fake first on PATH.
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <fstream>

#include <sys/stat.h>

#include "app/window/shutdownrunner.h"
#include "common/modalanswer.h"
#include "uikit/lib/timedmessagebox.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

// One request as the fake runner received it.
struct RunnerCall {
    QString program;
    QStringList arguments;
};

// shutdownRunner() gives a reference to the shared runner, so assigning to it redirects every
// shutdown request. By default the tests get a lambda that records the call and returns
// fakeResult.
class ShutdownTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        saved = shutdownRunner();
        // The default would be the real command.
        shutdownRunner() = [this](const QString& program, const QStringList& arguments) {
            calls.push_back({program, arguments});
            return fakeResult;
        };
    }
    void TearDown() override
    {
        // The lambda holds a pointer to this fixture, so the saved runner must be back before the
        // fixture is destroyed.
        shutdownRunner() = saved;
        // oldPath is null unless the test replaced PATH, so the other tests leave the variable
        // alone.
        if (!oldPath.isNull()) qputenv("PATH", oldPath);
        WindowFixture::TearDown();
    }

    // A countdown that reaches 0 at once when left alone.
    static void shortenCountdown(TimedMessageBox* box, int secondsLeft) { box->secondsLeft = secondsLeft; }

    // Records and closes every message box but the countdown while it lives.
    struct ErrorBoxWatcher {
        // Polls every 10 ms from inside the modal loops. Accepting the error box is what lets
        // shutdownComputer() return. The countdown is also a QMessageBox, so it is told apart by
        // its derived type and left running. The timer is a member, so polling ends with the
        // watcher.
        ErrorBoxWatcher()
        {
            QObject::connect(&timer, &QTimer::timeout, &timer, [this]() {
                auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || qobject_cast<TimedMessageBox*>(box)) return;
                seen = true;
                title = box->windowTitle();
                text = box->text();
                box->accept();
            });
            timer.start(10);
        }
        QTimer timer;
        bool seen = false;
        QString title, text;
    };

    // The countdown box, once shown, is left to run out by itself.
    void leaveCountdownAlone()
    {
        // Starts the wait at 2 seconds instead of 60. The change can be made only once the box
        // exists, hence the callback.
        qvgtest::whenShown<TimedMessageBox>([](TimedMessageBox* box) { shortenCountdown(box, 2); });
    }

    ShutdownRunner saved;
    std::vector<RunnerCall> calls;
    // A success unless a test sets another result before the countdown ends.
    ShutdownCommandResult fakeResult{true, 0, QString()};
    QByteArray oldPath;
};

TEST_F(ShutdownTest, CountdownShowsSixtySecondsAndItsTitle)
{
    open();
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qvgtest::whenShown<TimedMessageBox>([&](TimedMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // The values are copied before the click, because Cancel ends the box and lets
        // shutdownComputer() return.
        box->button(QMessageBox::Cancel)->click();
    });
    window->shutdownComputer();
    EXPECT_EQ(title, "Shutting down computer...");
    EXPECT_EQ(text, "60 seconds to go...");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ShutdownTest, ExitStatusDecidesTheErrorBox)
{
    open();
    // The third value of a result becomes the end of the error text: "must be root" with status 1
    // gives "Cannot shutdown: must be root". Only true with status 0 shows no box.
    const struct {
        ShutdownCommandResult result;
        bool errorShown;
        const char* text;
    } rows[] = {
        {{true, 0, QString()}, false, ""},
        {{true, 1, "must be root"}, true, "Cannot shutdown: must be root"},
        {{false, -1, "shutdown not found"}, true, "Cannot shutdown: shutdown not found"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Cleared for each row, so that exactly one call per countdown can be asserted.
        calls.clear();
        fakeResult = row.result;
        leaveCountdownAlone();
        ErrorBoxWatcher error;
        window->shutdownComputer();
        // Leaves time for several 10 ms polls, so an error box that shows up late is still
        // noticed.
        qvgtest::spin(50);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].program, "shutdown");
        EXPECT_EQ(calls[0].arguments, QStringList({"-P", "now"}));
        EXPECT_EQ(error.seen, row.errorShown);
        if (row.errorShown) {
            EXPECT_EQ(error.title, "Error");
            EXPECT_EQ(error.text, row.text);
        }
    }
}

TEST_F(ShutdownTest, CancelAtThirtyRunsNothing)
{
    open();
    QString shownAtCancel;
    qvgtest::whenShown<TimedMessageBox>([&](TimedMessageBox* box) {
        // Starting at 31 makes the next tick show 30, so the test waits for one step rather than
        // for thirty.
        shortenCountdown(box, 31);
        auto poll = new QTimer(box);
        QObject::connect(poll, &QTimer::timeout, box, [box, poll, &shownAtCancel]() {
            // The space after 30 keeps a longer number such as 300 from matching.
            if (!box->text().startsWith("30 ")) return;
            // Stopped before the click, so the timer can't click a second time while the box
            // closes.
            poll->stop();
            shownAtCancel = box->text();
            box->button(QMessageBox::Cancel)->click();
        });
        poll->start(20);
    });
    window->shutdownComputer();
    EXPECT_EQ(shownAtCancel, "30 seconds to go...");
    EXPECT_TRUE(calls.empty());
}

TEST_F(ShutdownTest, SecondRequestWhileCountingAddsNoBox)
{
    open();
    // Stays -1 if the callback never runs, which is then distinct from having counted no box.
    int boxes = -1;
    qvgtest::whenShown<TimedMessageBox>([&](TimedMessageBox* box) {
        // Asks again by both ways, the event and the direct call, while the first call is still
        // waiting in its countdown.
        window->onCustomEvent(CustomEvent{CustomEventType::shutdownComputer, 0, QString()});
        window->shutdownComputer();
        boxes = 0;
        // The comparison adds 1 for each countdown box among the top-level windows and 0 for any
        // other window.
        for (QWidget* w : QApplication::topLevelWidgets()) boxes += qobject_cast<TimedMessageBox*>(w) != nullptr;
        box->button(QMessageBox::Cancel)->click();
    });
    window->shutdownComputer();
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(calls.empty());

    // Once the box is gone a new request counts down again.
    leaveCountdownAlone();
    window->shutdownComputer();
    // The cancelled countdown added no call, so this single one comes from the second countdown.
    EXPECT_EQ(calls.size(), 1u);
}

// The default runner against a fake "shutdown" first on PATH.
TEST_F(ShutdownTest, DefaultRunnerRunsTheProgramOnPathAndReadsItsStatus)
{
    const std::string folder = dir.path() + "/bin";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string fake = folder + "/shutdown";
    const std::string marker = dir.path() + "/marker";
    {
        std::ofstream script(fake);
        // The fake appends its arguments to the marker and exits with the status from the
        // variable, or 0 if it is unset. The marker thus holds one line per run.
        script << "#!/bin/sh\necho \"$@\" >> '" << marker << "'\nexit \"${QVG_FAKE_SHUTDOWN_STATUS:-0}\"\n";
    }
    ASSERT_EQ(::chmod(fake.c_str(), 0755), 0);
    oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(folder) + ":" + oldPath);
    // Never go on unless the fake is the one that would run.
    ASSERT_EQ(QStandardPaths::findExecutable("shutdown").toStdString(), fake);

    // Swapped in only after the check above has confirmed which program would be found; a failed
    // ASSERT leaves the test before this point.
    shutdownRunner() = runShutdownProgram;
    qputenv("QVG_FAKE_SHUTDOWN_STATUS", "0");
    EXPECT_EQ(mySystemShutdown(), "");
    qputenv("QVG_FAKE_SHUTDOWN_STATUS", "3");
    // The script prints no error, so the message falls back to the number: status 3 gives "exit
    // status 3".
    EXPECT_EQ(mySystemShutdown(), "Cannot shutdown: exit status 3");
    qunsetenv("QVG_FAKE_SHUTDOWN_STATUS");

    std::ifstream in(marker);
    std::string line;
    int runs = 0;
    while (std::getline(in, line)) {
        EXPECT_EQ(line, "-P now");
        runs++;
    }
    EXPECT_EQ(runs, 2);
}

TEST_F(ShutdownTest, CountdownLeftAloneRunsTheFakeCommandOnce)
{
    const std::string folder = dir.path() + "/bin";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string fake = folder + "/shutdown";
    const std::string marker = dir.path() + "/marker";
    {
        std::ofstream script(fake);
        script << "#!/bin/sh\necho run >> '" << marker << "'\n";
    }
    ASSERT_EQ(::chmod(fake.c_str(), 0755), 0);
    oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(folder) + ":" + oldPath);
    ASSERT_EQ(QStandardPaths::findExecutable("shutdown").toStdString(), fake);
    shutdownRunner() = runShutdownProgram;

    open();
    leaveCountdownAlone();
    ErrorBoxWatcher error;
    // Goes the whole way from the event through the countdown to the default runner, with only the
    // program itself faked.
    window->onCustomEvent(CustomEvent{CustomEventType::shutdownComputer, 0, QString()});
    qvgtest::spin(50);
    EXPECT_FALSE(error.seen) << error.text.toStdString();
    std::ifstream in(marker);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each run appends a line, so an exact match also rules out a second run.
    EXPECT_EQ(all, "run\n");
}

}  // namespace
