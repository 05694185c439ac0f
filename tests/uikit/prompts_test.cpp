// The prompt seam: notices that block nothing, errors and choosers, each
// shown to the user or answered by the recorder in tests.
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "common/modalanswer.h"
#include "common/promptrecorder.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

namespace {

// Checks the prompt functions by two routes: real Qt dialogs, and a PromptRecorder that takes the
// calls and answers them without showing anything. The recorder works by merely existing, so where
// it is declared decides which calls it catches. Real notices are looked up by object name among
// the application's widgets, and only visible ones count, so a closed box awaiting deletion is not
// found. Dialogs that block are handled by a whenShown callback, which must be installed before
// the call.
QMessageBox* shownNotice(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto box = qobject_cast<QMessageBox*>(w); box && box->objectName() == name && box->isVisible()) return box;
    }
    return nullptr;
}

TEST(PromptNotices, ANoticeReturnsAtOnceAndLeavesANonModalBoxBesideItsWindow)
{
    qvgtest::ensureGuiApp();
    QMainWindow window;
    window.show();
    prompts::notice(&window, "Title", "Told", prompts::Sign::warning, "noticeWithParent");
    // A QPointer turns null when the box is destroyed, which lets the end of the test check the
    // deletion without touching a dead object.
    QPointer<QMessageBox> box = shownNotice("noticeWithParent");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->text(), "Told");
    box->close();
    // Closing only schedules the deletion, and no event loop is running here to carry it out, so
    // the deferred delete is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());   // deleted when closed
}

TEST(PromptNotices, ANoticeWithoutParentComesWithTheEventLoopOverTheMainWindow)
{
    qvgtest::ensureGuiApp();
    // Told before the window exists, as the settings do while they are read.
    prompts::notice(nullptr, QString(), "No store", prompts::Sign::information, "noticeWithoutParent");
    EXPECT_EQ(shownNotice("noticeWithoutParent"), nullptr);
    QMainWindow window;
    window.show();
    // The parentless notice was only queued; it is shown now and takes as parent the window
    // created after the call.
    QCoreApplication::processEvents();
    QMessageBox* box = shownNotice("noticeWithoutParent");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_FALSE(box->isModal());
    // The box is a child of the window on the stack. Deleted first, it takes itself off its
    // parent, so it is not destroyed twice.
    delete box;
}

TEST(PromptNotices, ARecorderTakesNoticesWithTheirSignAndShowsNoBox)
{
    qvgtest::ensureGuiApp();
    qvgtest::PromptRecorder recorder;
    prompts::notice(nullptr, "T", "first", prompts::Sign::warning, "recordedNotice");
    prompts::notice(nullptr, "T", "second");
    // Gives a queued box the chance to appear; without this the check for no box would pass too
    // early.
    QCoreApplication::processEvents();
    EXPECT_EQ(shownNotice("recordedNotice"), nullptr);
    ASSERT_EQ(recorder.count(prompts::Kind::notice), 2);
    EXPECT_EQ(recorder.seen[0].text, "first");
    EXPECT_EQ(recorder.seen[0].sign, prompts::Sign::warning);
    // The second call names no sign, so it shows the default, information.
    EXPECT_EQ(recorder.seen[1].sign, prompts::Sign::information);
}

TEST(PromptRecorded, ErrorsAndChoosersReachTheRecorderWithTheirAnswers)
{
    qvgtest::ensureGuiApp();
    qvgtest::PromptRecorder recorder;
    prompts::critical(nullptr, "Load", "Cannot read");
    // With no answer set, the recorder acts like a cancelled dialog: an empty path and an invalid
    // colour.
    EXPECT_TRUE(prompts::openFile(nullptr, "Open", "/tmp", "JSON (*.json)").isEmpty());
    EXPECT_FALSE(prompts::colour(nullptr, QColor(1, 2, 3, 4)).isValid());

    // One answer stays in force for the calls that follow, so the same path comes back from the
    // open, save and folder choosers.
    recorder.answerPath = "/tmp/chosen.json";
    recorder.answerColour = QColor(5, 6, 7, 8);
    EXPECT_EQ(prompts::openFile(nullptr, "Open", "/tmp", "JSON (*.json)"), "/tmp/chosen.json");
    EXPECT_EQ(prompts::saveFile(nullptr, "Save", "/tmp/a.png", "PNG (*.png)"), "/tmp/chosen.json");
    EXPECT_EQ(prompts::folder(nullptr, "Folder", "/tmp"), "/tmp/chosen.json");
    EXPECT_EQ(prompts::colour(nullptr, QColor(1, 2, 3, 4)), QColor(5, 6, 7, 8));

    struct Seen {
        prompts::Kind kind;
        const char* title;
        const char* start;
        const char* filter;
    };
    // The cancelled calls are recorded too, so seven entries are expected, in call order. A
    // colour's start value is written as #AARRGGBB, alpha first: QColor(1, 2, 3, 4) gives
    // "#04010203".
    const std::vector<Seen> expected = {
        {prompts::Kind::critical, "Load", "", ""},
        {prompts::Kind::openFile, "Open", "/tmp", "JSON (*.json)"},
        {prompts::Kind::colour, "", "#04010203", ""},
        {prompts::Kind::openFile, "Open", "/tmp", "JSON (*.json)"},
        {prompts::Kind::saveFile, "Save", "/tmp/a.png", "PNG (*.png)"},
        {prompts::Kind::folder, "Folder", "/tmp", ""},
        {prompts::Kind::colour, "", "#04010203", ""},
    };
    // Stops the test on a wrong count, so that the loop below never indexes past the end of the
    // recorder's list.
    ASSERT_EQ(recorder.seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(recorder.seen[i].kind, expected[i].kind) << i;
        EXPECT_EQ(recorder.seen[i].title, expected[i].title) << i;
        EXPECT_EQ(recorder.seen[i].start, expected[i].start) << i;
        EXPECT_EQ(recorder.seen[i].filter, expected[i].filter) << i;
    }
    EXPECT_EQ(recorder.seen[0].text, "Cannot read");
}

TEST(PromptShown, WithoutARecorderAnErrorIsACriticalBoxAndTheColourChooserHasAlpha)
{
    qvgtest::ensureGuiApp();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // critical() blocks until the box is accepted, so the callback has to be waiting. The icon
    // starts as NoIcon and would stay so if no box came.
    qvgtest::whenShown<QMessageBox>([&icon](QMessageBox* shown) {
        icon = shown->icon();
        shown->accept();
    });
    prompts::critical(nullptr, "Load", "Cannot read");
    EXPECT_EQ(icon, QMessageBox::Critical);

    qvgtest::whenShown<QColorDialog>([](QColorDialog* dialog) {
        EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));
        EXPECT_EQ(dialog->currentColor(), QColor(1, 2, 3, 4));
        // The alpha differs as well, so the returned colour shows that the chooser hands on all
        // four channels.
        dialog->setCurrentColor(QColor(9, 8, 7, 6));
        dialog->accept();
    });
    EXPECT_EQ(prompts::colour(nullptr, QColor(1, 2, 3, 4)), QColor(9, 8, 7, 6));
}

TEST(PromptChoosers, TheSaveChooserAsksBeforeReplacingAFileUnlessItIsTakenAsItIs)
{
    qvgtest::ensureGuiApp();
    for (const prompts::Existing existing : {prompts::Existing::ask, prompts::Existing::take}) {
        const bool take = existing == prompts::Existing::take;
        bool seen = false;
        // Starts as the opposite of the expected value: for take it is false and must become true.
        // A callback that never ran therefore fails the check.
        bool quiet = !take;
        qvgtest::whenShown<QFileDialog>([&](QFileDialog* dialog) {
            seen = true;
            quiet = dialog->testOption(QFileDialog::DontConfirmOverwrite);
            dialog->reject();
        });
        EXPECT_TRUE(prompts::saveFile(nullptr, "Save", QDir::tempPath(), "Any (*)", existing).isEmpty());
        EXPECT_TRUE(seen) << take;
        EXPECT_EQ(quiet, take);

        // Declared only after the real dialog has been answered, and gone at the end of each turn,
        // so the next turn shows a real dialog again.
        qvgtest::PromptRecorder recorder;
        prompts::saveFile(nullptr, "Save", QDir::tempPath(), "Any (*)", existing);
        ASSERT_EQ(recorder.seen.size(), 1u);
        EXPECT_EQ(recorder.seen[0].existing, existing);
    }
}

// The chooser that blocks nothing: each pick's modes, window-modal over its
// parent, started at the file given, and only a chosen path handed on.
TEST(PromptChoosers, AChooserThatBlocksNothingHandsOnOnlyWhatIsChosen)
{
    qvgtest::ensureGuiApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString start = dir.filePath("start.txt");
    // Creates the empty file, closed again at the end of the statement, so that the chooser has an
    // existing file to preselect.
    QFile(start).open(QIODevice::WriteOnly);
    struct Case {
        prompts::Pick pick;
        QFileDialog::AcceptMode accept;
        QFileDialog::FileMode mode;
    };
    const Case cases[] = {
        {prompts::Pick::openFile, QFileDialog::AcceptOpen, QFileDialog::ExistingFile},
        {prompts::Pick::saveFile, QFileDialog::AcceptSave, QFileDialog::AnyFile},
        {prompts::Pick::folder, QFileDialog::AcceptOpen, QFileDialog::Directory},
        {prompts::Pick::anyFile, QFileDialog::AcceptOpen, QFileDialog::AnyFile},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.show();
        QStringList chosen;
        // A folder pick starts at the folder itself, the others at a file inside it, so the
        // dialog's directory is the same for all four cases.
        prompts::chooser(&window, c.pick, "Pick", c.pick == prompts::Pick::folder ? dir.path() : start, "Text (*.txt)",
                         [&chosen](const QString& path) { chosen << path; });
        // The call has returned with the dialog still open, as a child of the window, so it can be
        // found there and driven by hand.
        QPointer<QFileDialog> dialog = window.findChild<QFileDialog*>();
        ASSERT_NE(dialog, nullptr) << int(c.pick);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->windowTitle(), "Pick");
        EXPECT_EQ(dialog->acceptMode(), c.accept) << int(c.pick);
        EXPECT_EQ(dialog->fileMode(), c.mode) << int(c.pick);
        EXPECT_EQ(dialog->testOption(QFileDialog::ShowDirsOnly), c.pick == prompts::Pick::folder);
        EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(dir.path()).absolutePath());
        if (c.pick != prompts::Pick::folder) { EXPECT_EQ(dialog->selectedFiles().value(0), start); }
        // The empty path has to be dropped and the real one passed on, leaving exactly one entry.
        // The rejection further down must add none.
        emit dialog->fileSelected(QString());
        emit dialog->fileSelected(start);
        EXPECT_EQ(chosen, QStringList{start});
        dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull()) << "deleted when closed";
        EXPECT_EQ(chosen.size(), 1);
    }
}

TEST(PromptRecorded, ChoosersThatBlockNothingAndCountdownsReachTheRecorder)
{
    qvgtest::ensureGuiApp();
    qvgtest::PromptRecorder recorder;
    QStringList chosen;
    auto take = [&chosen](const QString& path) { chosen << path; };
    // The pick decides the recorded kind, as the entries checked below show. Without an answer
    // path the callback is not called at all; with one it has run by the time chooser() returns.
    prompts::chooser(nullptr, prompts::Pick::saveFile, "Save Log", "/tmp", "Text (*.txt)", take);
    EXPECT_TRUE(chosen.isEmpty()) << "a cancel hands nothing on";
    recorder.answerPath = "/tmp/log.txt";
    prompts::chooser(nullptr, prompts::Pick::folder, "Select a folder", "/tmp", QString(), take);
    EXPECT_EQ(chosen, QStringList{"/tmp/log.txt"});
    recorder.answerYes = true;
    // Even with answerYes set the result is false, so it does not simply repeat that flag. The
    // text is recorded as the pattern, with %1 not filled in.
    EXPECT_FALSE(prompts::countdown(nullptr, 60, "Shutting down", "%1 s", "box"));

    ASSERT_EQ(recorder.seen.size(), 3u);
    EXPECT_EQ(recorder.seen[0].kind, prompts::Kind::saveFile);
    EXPECT_EQ(recorder.seen[0].title, "Save Log");
    EXPECT_EQ(recorder.seen[0].filter, "Text (*.txt)");
    EXPECT_EQ(recorder.seen[1].kind, prompts::Kind::folder);
    EXPECT_EQ(recorder.seen[1].start, "/tmp");
    EXPECT_EQ(recorder.seen[2].kind, prompts::Kind::countdown);
    EXPECT_EQ(recorder.seen[2].text, "%1 s");
}

TEST(NamedWidgets, ANamedWidgetHasItsParentItsNameAndItsConstructorsArguments)
{
    qvgtest::ensureGuiApp();
    QWidget parent;
    // Arguments after the name go to the widget's constructor, here the label's text; the plain
    // widget below has none.
    auto* label = named<QLabel>(&parent, "titleLabel", QStringLiteral("Title"));
    EXPECT_EQ(label->parent(), &parent);
    EXPECT_EQ(parent.findChild<QLabel*>("titleLabel"), label);
    EXPECT_EQ(label->text(), "Title");
    auto* plain = named<QWidget>(&parent, "plain");
    EXPECT_EQ(plain->parentWidget(), &parent);
}

}  // namespace
