// The book builder panel and the Book tools window, offscreen.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "common/formchild.h"
#include "booktools/builder/bookbuilderwidget.h"
#include "booktools/dialog/booktooldlg.h"
#include "booktools/verifypanel/bookverifywidget.h"
#include "common/settingsfixture.h"
#include "panels/tableview/infobar.h"
#include "uikit/paths/patheditwidget.h"

namespace {

// Panel labels sit inside a nested form, so the text is read through the info bar and not from the
// panel itself. A panel without an info bar gives an empty string, which then fails the caller's
// text comparison instead of crashing.
QString makerPanelInfoText(QWidget* panel)
{
    auto* bar = panel->findChild<InfoBar*>("infoBarWidget");
    return bar ? qvgtest::formChild<QLabel>(*bar, "label")->text() : QString();
}

// A panel whose reading holds at its first report until the test opens the
// gate or the job is stopped: a run stays "processing" for as long as the
// test needs, without timing.
class MakerGatedPanel : public BookBuilderWidget {
public:
    // The flags are atomic because the test sets and reads them on the GUI thread while the job
    // polls them on its own.
    std::atomic<bool> open{false};
    // Set by the job and never cleared by it. A test that has to see a second run reach the gate
    // must set it back to false first.
    std::atomic<bool> held{false};
    // With holdExport the export waits until it is cleared.
    std::atomic<bool> holdExport{false};
    // Tells the test that the reading is over and the job now stands before its export.
    std::atomic<bool> exportHeld{false};
    // The job calls these overrides: it ends before they go.
    ~MakerGatedPanel() override { stopLoadingFuture(); }
    // Waits only in reports made while reading; the closing report, with done true, passes at
    // once. Apart from the gate, the loop ends when isRunning goes false, so a cancel or the
    // destructor frees a held job even though the gate was never opened.
    void printStats(bool done) override
    {
        while (!done && !open && isRunning) {
            held = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        BookBuilderWidget::printStats(done);
    }
    // Unlike the gate in printStats(), this wait does not look at isRunning, so a cancel does not
    // end it. A test that sets holdExport has to clear it before the panel is destroyed, because
    // the destructor waits for the job.
    void toBook() override
    {
        while (holdExport) {
            exportHeld = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        BookBuilderWidget::toBook();
    }
};

// Writes two games per copy, a 1-0 and a 0-1 with different openings, so 3 copies make 6 games.
// Each game is only ten plies long, and the tests that run a job set the game length to 1, well
// below the default of 30.
void makerWritePgnGames(const std::string& path, int copies)
{
    std::ofstream out(path);
    for (int i = 0; i < copies; ++i) {
        out << "[Event \"t\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 1-0\n\n";
        out << "[Event \"t\"]\n[Result \"0-1\"]\n\n1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 0-1\n\n";
    }
}

// Tests drive the panel through its child widgets, found by object name, and follow a job through
// runState and the recorded messages. Both change only as the job and the event loop go on, hence
// the QTRY waits before results are read.
class MakerPanelTest : public qvgtest::SettingsFixture {
protected:
    // ASSERT macros need a function that returns void, so a missing child is reported with EXPECT
    // and its name, and null is still returned.
    template <typename T>
    T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Messages of the panel in the order they reached the GUI thread.
    void record(BookBuilderWidget* panel)
    {
        // The queued connection runs the lambda in the event loop of the panel's thread, even when
        // the job's thread emits the signal. So the vector needs no lock, but it grows only while
        // the test processes events.
        QObject::connect(
            panel, &BookBuilderWidget::signalMessage, panel,
            [this](const QString& text, MsgType type) { messages.push_back({text, type}); }, Qt::QueuedConnection);
    }
    // Gives the position of the first message with this beginning, or -1. Tests compare two
    // positions to prove the order of messages, and use -1 to prove that one never came.
    int indexOf(const QString& start) const
    {
        for (size_t i = 0; i < messages.size(); ++i)
            if (messages[i].first.startsWith(start)) return static_cast<int>(i);
        return -1;
    }
    std::vector<std::pair<QString, MsgType>> messages;
};

TEST_F(MakerPanelTest, FreshSettingsOpenWithDefaultsAndBothMissingFiles)
{
    BookBuilderWidget panel;
    EXPECT_EQ(child<QSpinBox>(&panel, "gameLenSpinBox")->value(), 30);
    EXPECT_EQ(child<QSpinBox>(&panel, "extractLenSpinBox")->value(), 20);
    EXPECT_EQ(child<QSpinBox>(&panel, "extractLenSpinBox")->suffix(), " plies");
    EXPECT_EQ(child<QSpinBox>(&panel, "randomDeltaLenSpinBox")->value(), 2);
    EXPECT_EQ(child<QSpinBox>(&panel, "gameRepeatSpinBox")->value(), 3);
    EXPECT_EQ(child<QSpinBox>(&panel, "winFactorSpinBox")->value(), 5);
    EXPECT_EQ(child<QSpinBox>(&panel, "drawFactorSpinBox")->value(), 0);
    EXPECT_EQ(child<QSpinBox>(&panel, "lossFactorSpinBox")->value(), 0);
    EXPECT_EQ(child<QComboBox>(&panel, "noresultComboBox")->currentText(), "ignore");
    EXPECT_TRUE(child<QCheckBox>(&panel, "noDuplicationCheckBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&panel, "createIndexCheckBox")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&panel, "zlvFormatRB")->isChecked());
    EXPECT_TRUE(child<PathEditWidget>(&panel, "inputPathEditWidget")->getPath().isEmpty());
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(*child<PathEditWidget>(&panel, "inputPathEditWidget"), "lineEdit")->placeholderText(),
              "Input file, KELBO (.kelbo.db3) or PGN (.pgn), drag-drop able");
    EXPECT_FALSE(child<QPushButton>(&panel, "processingBtn")->isEnabled());
    EXPECT_EQ(child<QPushButton>(&panel, "processingBtn")->text(), "Process");
    // Each fault adds its own part ending in "; ", the output book before the input, so the text
    // also fixes the order of the checks.
    EXPECT_EQ(makerPanelInfoText(&panel), "Missing opening book file; Missing PGN/database file; ");
}

// Empty paths are a guide, not an error, until the user has used a path box.
TEST_F(MakerPanelTest, EmptyPathsTurnRedOnlyAfterAPathBoxWasUsed)
{
    BookBuilderWidget panel;
    auto* bar = panel.findChild<InfoBar*>("infoBarWidget");
    auto* input = child<PathEditWidget>(&panel, "inputPathEditWidget");
    auto* output = child<PathEditWidget>(&panel, "outputPathEditWidget");
    EXPECT_FALSE(qvgtest::formChild<QLabel>(*bar, "label")->styleSheet().contains("red")) << qvgtest::formChild<QLabel>(*bar, "label")->styleSheet().toStdString();
    EXPECT_TRUE(input->styleSheet().isEmpty());
    EXPECT_TRUE(output->styleSheet().isEmpty());
    // Another fault is red at once, the paths with it.
    child<QSpinBox>(&panel, "gameLenSpinBox")->setValue(0);
    EXPECT_TRUE(qvgtest::formChild<QLabel>(*bar, "label")->styleSheet().contains("red"));
    // With the length valid again, the empty paths are the only faults left, so the red seen below
    // can come only from the use of a path box.
    child<QSpinBox>(&panel, "gameLenSpinBox")->setValue(30);

    // Emitting the signal stands for a user who leaves the box without typing. The text stays the
    // same and only its colour changes, and using the input box marks the empty output box too.
    emit input->signalEditingFinished();
    EXPECT_EQ(makerPanelInfoText(&panel), "Missing opening book file; Missing PGN/database file; ");
    EXPECT_TRUE(qvgtest::formChild<QLabel>(*bar, "label")->styleSheet().contains("red"));
    EXPECT_TRUE(output->styleSheet().contains("red"));
}

TEST_F(MakerPanelTest, CpuCountIsHalfTheThreadsAndAtLeastOne)
{
    // The halves are rounded down, so 3 threads give 1, and a result of 0 is raised to 1. The 0
    // case matters because std::thread::hardware_concurrency() may return 0 when the count is
    // unknown.
    const std::pair<unsigned, int> cases[] = {{8, 4}, {3, 1}, {2, 1}, {1, 1}, {0, 1}, {16, 8}};
    for (const auto& c : cases) EXPECT_EQ(BookBuilderWidget::defaultCpuCount(c.first), c.second) << c.first;
}

TEST_F(MakerPanelTest, OutputExtensionFollowsTheFormat)
{
    // The format numbers are 0 for .zlv.db3, 1 for .bin, 2 for .pgn and 3 for .epd. A known
    // extension is matched in any case and replaced whole, so "book.zolv.db3" becomes "book.bin"
    // and not "book.zolv.bin". An unknown one such as .txt stays, as does an empty path, and
    // .zolv.db3 is kept for format 0.
    struct Case {
        const char* path;
        int format;
        const char* expected;
    } const cases[] = {
        {"/b/book.pgn", 3, "/b/book.epd"},
        {"/b/book.pgn", 1, "/b/book.bin"},
        {"/b/book.pgn", 0, "/b/book.zlv.db3"},
        {"/b/BOOK.PGN", 3, "/b/BOOK.epd"},
        {"/b/book.zolv.db3", 0, "/b/book.zolv.db3"},
        {"/b/book.zolv.db3", 1, "/b/book.bin"},
        {"/b/book.zlv.db3", 2, "/b/book.pgn"},
        {"/b/book.txt", 1, "/b/book.txt"},
        {"/x.bin/book.bin", 2, "/x.pgn/book.pgn"},
        {"", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BookBuilderWidget::fitExtension(c.path, c.format), QString(c.expected)) << c.path << " " << c.format;

    BookBuilderWidget panel;
    child<PathEditWidget>(&panel, "outputPathEditWidget")->setPath("/b/book.pgn");
    // The click goes through the radio button's own handler, so this shows that the panel applies
    // the extension rule to the path already entered.
    child<QRadioButton>(&panel, "polyglotFormatRadioButton")->click();
    EXPECT_EQ(child<PathEditWidget>(&panel, "outputPathEditWidget")->getPath(), "/b/book.bin");
    // The panel is never shown here, so isVisible() would be false for each child; isVisibleTo()
    // tells whether the child would appear along with the panel.
    EXPECT_TRUE(child<QWidget>(&panel, "factorWidget")->isVisibleTo(&panel));
    EXPECT_FALSE(child<QWidget>(&panel, "encryptKeyWidget")->isVisibleTo(&panel));
}

TEST_F(MakerPanelTest, ChecksNameTheirLimitsAndFactorsCountTheNoResultChoice)
{
    BookBuilderWidget panel;
    child<PathEditWidget>(&panel, "outputPathEditWidget")->setPath("/tmp/x.zlv.db3");
    child<PathEditWidget>(&panel, "inputPathEditWidget")->setPath("/tmp/x.pgn");
    // Runs the checks again by hand, so that the button reflects the two paths just set from code.
    panel.setupUI();
    auto* button = child<QPushButton>(&panel, "processingBtn");
    EXPECT_TRUE(button->isEnabled());

    child<QSpinBox>(&panel, "gameLenSpinBox")->setValue(0);
    EXPECT_EQ(makerPanelInfoText(&panel), "Game-length >= 1; ");
    // The length goes back to its lowest valid value before the next fault is made, so the info
    // text names one fault at a time.
    child<QSpinBox>(&panel, "gameLenSpinBox")->setValue(1);
    child<QSpinBox>(&panel, "extractLenSpinBox")->setValue(0);
    EXPECT_EQ(makerPanelInfoText(&panel), "Add-to-length >= 1; ");
    EXPECT_FALSE(button->isEnabled());
    child<QSpinBox>(&panel, "extractLenSpinBox")->setValue(8);

    // Factors are checked with ZLV chosen too; "draw" for games without a
    // result counts as a factor.
    child<QSpinBox>(&panel, "winFactorSpinBox")->setValue(0);
    EXPECT_EQ(makerPanelInfoText(&panel), "At least one factor > 0; ");
    EXPECT_FALSE(button->isEnabled());
    // All three spin boxes still hold 0 here; the choice for games without a result is enough to
    // enable the button.
    child<QComboBox>(&panel, "noresultComboBox")->setCurrentIndex(2);
    panel.setupUI();
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(MakerPanelTest, ProcessBuildsTheBookAndEndsWithCompleted)
{
    const std::string pgn = dir.file("games.pgn");
    makerWritePgnGames(pgn, 3);
    const QString book = QString::fromStdString(dir.file("out.zlv.db3"));
    BookBuilderWidget panel;
    record(&panel);
    child<PathEditWidget>(&panel, "inputPathEditWidget")->setPath(QString::fromStdString(pgn));
    child<PathEditWidget>(&panel, "outputPathEditWidget")->setPath(book);
    child<QSpinBox>(&panel, "gameLenSpinBox")->setValue(1);
    panel.setupUI();
    auto* button = child<QPushButton>(&panel, "processingBtn");
    button->click();
    // The click returns while the job is still to be done, so the button already offers the
    // cancel.
    EXPECT_EQ(button->text(), "Cancel");
    // The last message arrives through a queued call, so runState alone could reach 2 before the
    // message is in the vector. Waiting for both makes messages.back() below the closing message.
    QTRY_VERIFY_WITH_TIMEOUT(panel.runState == 2 && indexOf("Completed.") >= 0, 60000);
    EXPECT_EQ(button->text(), "Done");
    EXPECT_TRUE(QFile::exists(book));
    EXPECT_EQ(messages.back().second, MsgType::success);
    // Three copies of two games each make 6.
    EXPECT_TRUE(messages.back().first.contains("#games: 6")) << messages.back().first.toStdString();
    EXPECT_TRUE(messages.back().first.contains("#items: ")) << messages.back().first.toStdString();
    // The settings hold what the run used.
    EXPECT_EQ(settings->createopening_outputpath, book);
    EXPECT_EQ(settings->createopening_gamelength, 1);

    // One button carries the whole cycle: Process starts a run, Cancel stops it, and Done returns
    // the panel to its starting state.
    button->click();   // Done
    EXPECT_EQ(button->text(), "Process");
    QTRY_VERIFY_WITH_TIMEOUT(!child<InfoBar>(&panel, "infoBarWidget")->isVisible(), 10000);
}

TEST_F(MakerPanelTest, CancelExportsThenSaysCanceledThenGivesStatistics)
{
    const std::string pgn = dir.file("games.pgn");
    makerWritePgnGames(pgn, 50);
    const QString book = QString::fromStdString(dir.file("out.epd"));
    MakerGatedPanel panel;
    record(&panel);
    child<PathEditWidget>(&panel, "inputPathEditWidget")->setPath(QString::fromStdString(pgn));
    child<PathEditWidget>(&panel, "outputPathEditWidget")->setPath(book);
    child<QRadioButton>(&panel, "epdFormatRadioButton")->click();
    child<QSpinBox>(&panel, "gameLenSpinBox")->setValue(1);
    panel.setupUI();
    auto* button = child<QPushButton>(&panel, "processingBtn");
    button->click();
    // From here the job is known to wait inside its first report, so the cancel below always hits
    // a run in the middle of its reading.
    QTRY_VERIFY_WITH_TIMEOUT(panel.held.load(), 30000);
    EXPECT_FALSE(child<QWidget>(&panel, "mainWidget")->isEnabled());
    // The gate stays closed, so the job can go on only because the cancel makes isRunning false.
    button->click();   // Cancel
    // The panel is free again at once, while the old worker may still be exporting; the messages
    // below come later.
    EXPECT_EQ(button->text(), "Done");
    EXPECT_TRUE(child<QWidget>(&panel, "mainWidget")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(indexOf("Completed.") >= 0, 60000);
    const int exporting = indexOf("Exporting to book...");
    const int canceled = indexOf("Canceled!");
    ASSERT_GE(exporting, 0);
    // A fatal check, because the position is used as an index next and must not be -1.
    ASSERT_GT(canceled, exporting);
    EXPECT_EQ(messages[static_cast<size_t>(canceled)].second, MsgType::error);
    EXPECT_GT(indexOf("Completed."), canceled);
    // A canceled run still leaves a book, made from what was read up to then.
    EXPECT_TRUE(QFile::exists(book));

    // Done, then Process runs again once the old worker has ended.
    button->click();
    panel.open = true;
    // Without this the first run's "Completed." would satisfy the wait below before the second run
    // had done anything, and its "Canceled!" would fail the last check.
    messages.clear();
    button->click();
    QTRY_VERIFY_WITH_TIMEOUT(panel.runState == 2 && indexOf("Completed.") >= 0, 60000);
    EXPECT_EQ(indexOf("Canceled!"), -1);
}

TEST_F(MakerPanelTest, ClosingMidRunStopsTheJobAndWaitsForIt)
{
    const std::string pgn = dir.file("games.pgn");
    makerWritePgnGames(pgn, 50);
    const QString book = QString::fromStdString(dir.file("out.pgn"));
    // The panel is on the heap so that the test can destroy it while the job is held.
    auto* panel = new MakerGatedPanel;
    child<PathEditWidget>(panel, "inputPathEditWidget")->setPath(QString::fromStdString(pgn));
    child<PathEditWidget>(panel, "outputPathEditWidget")->setPath(book);
    child<QRadioButton>(panel, "pgnFormatRadioButton")->click();
    child<QSpinBox>(panel, "gameLenSpinBox")->setValue(1);
    panel->setupUI();
    child<QPushButton>(panel, "processingBtn")->click();
    QTRY_VERIFY_WITH_TIMEOUT(panel->held.load(), 30000);
    delete panel;   // returns only after the job has ended
    // There is no wait before this check: the file must already be there when the destructor
    // returns.
    EXPECT_TRUE(QFile::exists(book));
    QDir folder(QString::fromStdString(dir.path()));
    // The export may leave no .building file behind; hidden files are listed too, so one whose
    // name starts with a dot would also be found.
    EXPECT_TRUE(folder.entryList({"*.building"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(MakerPanelTest, BookToolsShowsOneTabNewAndSharesAlwaysOnTop)
{
    // The QPointer turns null when the dialog is deleted, which is how the test sees that closing
    // also destroys it.
    QPointer<BookToolDlg> dlg = BookToolDlg::showBookTools(nullptr);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), "Book tools");
    auto* tabs = child<QTabWidget>(dlg, "tabWidget");
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "New");
    EXPECT_NE(qobject_cast<BookBuilderWidget*>(tabs->widget(0)), nullptr);
    // While a dialog is open, a further call returns that same one and opens no second window.
    EXPECT_EQ(BookToolDlg::showBookTools(nullptr), dlg.data());

    auto* top = child<QCheckBox>(dlg, "alwaysOnTopCheckBox");
    EXPECT_EQ(top->text(), "Always On Top");
    // The state is read first and its opposite expected afterwards, so the test does not depend on
    // the default.
    const bool was = top->isChecked();
    top->click();
    EXPECT_EQ(ini()->value("dbViewer/aot").toBool(), !was);

    // The verifier is one click away; a second click only selects it.
    auto* verify = child<QPushButton>(dlg, "verifyBtn");
    EXPECT_EQ(verify->text(), "Verify a book...");
    verify->click();
    verify->click();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "Verify");
    EXPECT_NE(qobject_cast<BookVerifyWidget*>(tabs->currentWidget()), nullptr);

    dlg->close();
    // The deletion follows the close through the event loop, so it has to be waited for. Only then
    // does the next call have to create a new dialog.
    QTRY_VERIFY_WITH_TIMEOUT(dlg.isNull(), 10000);
    QPointer<BookToolDlg> again = BookToolDlg::showBookTools(nullptr);
    EXPECT_TRUE(again);
    // A dialog left alive would be returned by the next showBookTools() call, also in a later
    // test.
    delete again.data();
}

TEST_F(MakerPanelTest, ANewRunWaitsOffTheGuiThreadAndAnOldRunEndingLeavesItAlone)
{
    const std::string pgn = dir.file("games.pgn");
    makerWritePgnGames(pgn, 20);
    MakerGatedPanel panel;
    record(&panel);
    // Counts the ends of runs: 1 after run A, 2 after run B. The queued connection changes it on
    // the GUI thread only, so a plain int is enough.
    int ended = 0;
    QObject::connect(&panel, &BookBuilderWidget::signalSetupUI, &panel, [&ended] { ++ended; }, Qt::QueuedConnection);
    child<PathEditWidget>(&panel, "inputPathEditWidget")->setPath(QString::fromStdString(pgn));
    child<PathEditWidget>(&panel, "outputPathEditWidget")->setPath(QString::fromStdString(dir.file("o.epd")));
    child<QRadioButton>(&panel, "epdFormatRadioButton")->click();
    child<QSpinBox>(&panel, "gameLenSpinBox")->setValue(1);
    panel.setupUI();
    auto* button = child<QPushButton>(&panel, "processingBtn");
    // Set before the first click, so run A cannot slip through its export before the test is
    // ready.
    panel.holdExport = true;
    button->click();                                  // Process: run A
    QTRY_VERIFY_WITH_TIMEOUT(panel.held.load(), 30000);
    button->click();                                  // Cancel: A goes on to its export
    QTRY_VERIFY_WITH_TIMEOUT(panel.exportHeld.load(), 30000);
    button->click();                                  // Done
    // Run A has left the reading by now, as exportHeld shows, and will not set this again. The
    // next true value therefore comes from run B.
    panel.held = false;
    // Run A cannot end until holdExport is cleared below, so a click that waited for it here on
    // the GUI thread would hang the test.
    button->click();                                  // Process: run B waits for A
    EXPECT_EQ(panel.runState.load(), 1);
    EXPECT_EQ(button->text(), "Cancel");
    panel.holdExport = false;                         // A ends
    // Run B stays behind the closed gate, so the count cannot reach 2 yet and the state checked
    // next belongs to a run still in progress.
    QTRY_VERIFY_WITH_TIMEOUT(ended == 1, 30000);
    EXPECT_EQ(panel.runState.load(), 1) << "the old run's end changed the new run";
    EXPECT_EQ(button->text(), "Cancel");
    QTRY_VERIFY_WITH_TIMEOUT(panel.held.load(), 30000);   // B reads
    panel.open = true;
    QTRY_VERIFY_WITH_TIMEOUT(ended == 2 && panel.runState == 2, 30000);
    EXPECT_EQ(button->text(), "Done");
}

// Statistics come whenever the count of games read has passed a new
// multiple of 4096, whatever the size of the reader's blocks.
TEST_F(MakerPanelTest, StatisticsComeAtEachPassedMultipleOf4096Games)
{
    BookBuilderWidget panel;
    record(&panel);
    // No run was started here, so the start time that the speed is worked out from is set by hand.
    panel.startTime = kelbo::Core::getNow();
    // The whole part of count / 4096 decides: 4095 gives 0, 4097 gives 1 and reports, 5000 and
    // 8191 still give 1. 12289 gives 3, and although 2 was jumped over there is one message, not
    // two. 16384 is exactly 4 and reports as well.
    const std::pair<int64_t, bool> steps[] = {{100, false}, {4095, false}, {4097, true},  {5000, false},
                                              {8191, false}, {12289, true}, {12290, false}, {16384, true}};
    size_t expected = 0;
    for (const auto& step : steps) {
        panel.processedGameCnt = step.first;
        panel.printStats(false);
        expected += step.second;
        // For a step without a report the comparison holds at once, so events are delivered first;
        // a message too many would then be counted.
        QCoreApplication::processEvents();
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), expected, 5000);
    }
    for (const auto& m : messages) EXPECT_TRUE(m.first.startsWith("Creating tree... #games: ")) << m.first.toStdString();
    // The closing report comes even though the count has not moved since the last one.
    panel.printStats(true);
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), expected + 1, 5000);
    EXPECT_TRUE(messages.back().first.startsWith("Completed. #games: 16384, speed: "));
    EXPECT_TRUE(messages.back().first.contains(" games/s, #items: 0"));
    EXPECT_EQ(messages.back().second, MsgType::success);
}

TEST_F(MakerPanelTest, BookToolsComesBackWhereItWas)
{
    QPointer<BookToolDlg> dlg = BookToolDlg::showBookTools(nullptr);
    ASSERT_TRUE(dlg);
    dlg->resize(610, 430);   // inside the offscreen screen of 800 x 600
    // The size is read back, since the layout may not grant exactly what was asked for.
    const QSize size = dlg->size();
    dlg->close();
    // Were the first dialog still alive, the next call would return it, and equal sizes would
    // prove nothing about saving them.
    QTRY_VERIFY_WITH_TIMEOUT(dlg.isNull(), 10000);
    QPointer<BookToolDlg> again = BookToolDlg::showBookTools(nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), size);
    delete again.data();
}

}  // namespace
