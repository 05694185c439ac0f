// The window's download entries: Tools > Download and event 40 open one
// download dialog, Game Download one game downloader, and event 22 asks for
// an engine's network file only when its default one is missing.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <vector>

#include "app/dialogs/addenginedialog.h"
#include "common/filehooks.h"
#include "common/promptrecorder.h"
#include "download/core/downloadinstaller.h"
#include "download/games/gamedownloadwidget.h"
#include "download/nnue/downloadnnnetdlg.h"
#include "download/views/downloaddlg.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "uikit/events/customeventmng.h"
#include "app/window/mainwindow.h"
#include "windowfixture.h"

namespace {

// Counts the top-level widgets that are a T, or a subclass of it, and are visible. A window that
// was closed but still exists is hidden, so it does not count.
template <class T>
int openCount()
{
    int n = 0;
    // The comparison and the visibility test make one bool, which adds 0 or 1 to the count.
    for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<T*>(w) != nullptr && w->isVisible();
    return n;
}

class DownloadsWindowTest : public windowtest::WindowFixture {
protected:
    // The main window: the one that hears the event bus.
    void openMain() { main = std::make_unique<MainWindow>(); }
    // The main window goes first, then the download windows left open as top-level widgets, then
    // the engine list. Without this, a dialog left by one test would be counted by openCount() in
    // the next.
    void TearDown() override
    {
        if (main) main->waitForDataLoad();
        main.reset();
        // Deleting one window may delete others of the list: guarded pointers.
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<DownloadDlg*>(w) || qobject_cast<GameDownloadWidget*>(w)) windows.emplace_back(w);
        // A QPointer turns null when its widget is destroyed, so a window that went with an
        // earlier one becomes a delete of null, which does nothing.
        for (const QPointer<QWidget>& w : windows) delete w.data();
        // The engine list is global, so an engine inserted by one test would otherwise still be
        // there in the next.
        quorvel::configMng.clear();
        WindowFixture::TearDown();
    }
    std::unique_ptr<MainWindow> main;
};

TEST_F(DownloadsWindowTest, ActionsAndEvent40OpenOneWindowEach)
{
    openMain();
    ASSERT_TRUE(windowtest::part(main, "actionDownload")->isEnabled());
    ASSERT_TRUE(windowtest::part(main, "actionGameDownload")->isEnabled());
    windowtest::part(main, "actionDownload")->trigger();
    EXPECT_EQ(openCount<DownloadDlg>(), 1);
    CustomEventMng::doEmitCustomEvent(CustomEventType::showDownloadDialog, 0);
    // The condition is never true, so this is a plain pause that keeps the test waiting until the
    // timeout. A second dialog opened late by the event gets the time to appear before the count.
    windowtest::waitFor([]() { return false; }, 100);
    EXPECT_EQ(openCount<DownloadDlg>(), 1);
    windowtest::part(main, "actionGameDownload")->trigger();
    // The second trigger has to reuse the window of the first, so the count below stays at 1.
    windowtest::part(main, "actionGameDownload")->trigger();
    EXPECT_EQ(openCount<GameDownloadWidget>(), 1);
}

TEST_F(DownloadsWindowTest, Event22AsksOnlyForAMissingDefaultNetwork)
{
    qvgtest::installFileHooks();
    const QString folder = QString::fromStdString(dir.path());
    QFile exe(folder + "/sf");
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.write("#!/bin/sh\n");
    exe.close();
    // The owner's execute bit makes the script count as a program. setPermissions replaces the
    // whole set of bits, so read and write are named again.
    QFile::setPermissions(exe.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto* config = new quorvel::Config();
    config->name = config->fullName = "sf";
    config->command = exe.fileName().toStdString();
    config->protocol = quorvel::Protocol::uci;
    config->detailsPending = false;
    quorvel::Option evalFile(quorvel::OptionType::string, "EvalFile");
    // This name is what the event looks for. The file of the same name written beside the program
    // further down is what ends the asking.
    evalFile.setDefaultValue(std::string("nn-default.nnue"));
    config->optionList.push_back(evalFile);
    // The engine is in the list before the window is made, and the event below finds it by its
    // name "sf".
    ASSERT_TRUE(quorvel::configMng.insert(config, true));
    openMain();

    qvgtest::PromptRecorder prompts;
    QString shownName;
    prompts.onDialog = [&](QDialog* dialog) {
        // Only the network dialog fills shownName, so another dialog cannot satisfy the wait
        // below. Rejected declines the download.
        if (auto* nn = qobject_cast<DownloadNNNetDlg*>(dialog)) shownName = nn->windowTitle();
        return int(QDialog::Rejected);
    };
    CustomEventMng::doEmitCustomEvent(CustomEventType::checkDownloadedEvalFile, QString("sf"));
    ASSERT_TRUE(windowtest::waitFor([&]() { return !shownName.isEmpty(); }, 5000));
    EXPECT_EQ(shownName, "Download NNUE networks");

    // Opening for writing creates the file, and an empty one is enough for the second event to
    // stay silent.
    QFile net(folder + "/nn-default.nnue");
    ASSERT_TRUE(net.open(QIODevice::WriteOnly));
    net.close();
    // The recorder still holds the prompts of the first event, so the check is that the number
    // does not grow.
    const size_t before = prompts.seen.size();
    CustomEventMng::doEmitCustomEvent(CustomEventType::checkDownloadedEvalFile, QString("sf"));
    windowtest::waitFor([]() { return false; }, 200);
    EXPECT_EQ(prompts.seen.size(), before);
}

TEST_F(DownloadsWindowTest, DownloadedEngineOpensTheAddEngineDialog)
{
    openMain();
    ASSERT_NE(DownloadInstaller::instance, nullptr);
    qvgtest::PromptRecorder prompts;
    QString path;
    prompts.onDialog = [&](QDialog* dialog) {
        if (qobject_cast<AddEngineDialog*>(dialog)) path = "seen";
        return int(QDialog::Rejected);
    };
    // The result is checked right after the call with no wait, so the dialog has to run inside
    // addEngine().
    DownloadInstaller::instance->addEngine(QString::fromStdString(dir.file("engine")), "uci", 2600);
    EXPECT_EQ(path, "seen");
    EXPECT_EQ(prompts.count(prompts::Kind::dialog), 1);
}

}  // namespace
