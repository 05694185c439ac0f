// The puzzle-generator window offscreen: stored values, the path checks and
// their messages, the run states over the scripted engine, the question
// before a database is replaced, the query buttons and the engine-log tab.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include <fstream>
#include <memory>
#include <string>

#include "common/formchild.h"
#include "common/promptrecorder.h"
#include "engine/analysers/analyser.h"
#include "common/settingsfixture.h"
#include "panels/enginelog/dpaenginelogwidget.h"
#include "panels/enginelog/plaintextlog.h"
#include "panels/tableview/infobar.h"
#include "puzzle_fixture.h"
#include "tools/puzzle/puzzlegeneratorwidget.h"
#include "uikit/paths/patheditwidget.h"

using namespace puzzletest;

namespace {

// The moves the scripted engine answers with, a1b1 and then e8d8, are legal in this position.
const char* const windowFen = "2r1k2r/1P6/8/3pP1p1/n7/8/8/R3K2R w KQk d6 0 1";

// Gives each test a scripted engine and an input file, but no window: a test first writes the
// settings it needs and then calls open(). The three input lines are the same position, so the
// expected counts of 3 also show that repeated positions are not merged.
class PuzzleWindowTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        engine = std::make_unique<TableEngine>("puzzle-window-engine", dir);
        // This single answer serves all searches. It holds only a first line (multipv 1), at depth
        // 3 and 400 centipawns, which is why fastRun() sets the depths and the mode to fit it.
        engine->write(block("*", {"info depth 3 multipv 1 score cp 400 pv a1b1 e8d8", "bestmove a1b1"}));
        input = dir.file("games.epd");
        std::ofstream(input) << windowFen << "\n" << windowFen << "\n" << windowFen << "\n";
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the window with its job goes first, while the engine it may
        // still be using exists, and the base class last. A test may therefore end in the middle
        // of a run.
        window.reset();
        engine.reset();
        SettingsFixture::TearDown();
    }
    void open()
    {
        // Stored settings must be written before this call to show up in the window's controls.
        window = std::make_unique<PuzzleGeneratorWidget>();
        window->show();
    }
    template <typename T>
    T* child(const char* name) const
    {
        // EXPECT is used because gtest's ASSERT macros cannot be used in a function that returns a
        // value. The message names the widget that was not found.
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void setPaths(const std::string& in, const std::string& out)
    {
        child<PathEditWidget>("inputPathEditWidget")->setPath(QString::fromStdString(in));
        child<PathEditWidget>("outputPathEditWidget")->setPath(QString::fromStdString(out));
        // Brings the button, the query controls and the message in line with both paths, so that
        // the checks can follow without waiting.
        window->updateUI();
    }
    QPushButton* button() const { return child<QPushButton>("ctrlBtn"); }
    QString infoText() const { return qvgtest::formChild<QLabel>(*child<InfoBar>("infoBarWidget"), "label")->text(); }
    // isVisibleTo asks whether the label would show if the window did, so the answer does not
    // depend on the window itself being on screen.
    bool infoShown() const { return qvgtest::formChild<QLabel>(*child<InfoBar>("infoBarWidget"), "label")->isVisibleTo(window.get()); }
    void fastRun()
    {
        // Both depths equal the depth of the scripted answer, so no search asks for more than the
        // engine has to say.
        child<QSpinBox>("depthSpinBox")->setValue(3);
        child<QSpinBox>("verifySpinBox")->setValue(3);
        child<QSpinBox>("minPieceCntSpinBox")->setValue(3);
        child<QCheckBox>("sacrificeCheckBox")->setChecked(false);
        // The window opens on index 2, so the mode has to be changed after open(). Index 0 stores
        // positions although the script offers no second line to compare with.
        child<QComboBox>("modeComboBox")->setCurrentIndex(0);
    }

    // Members are destroyed in reverse order, so the window would go before the engine even
    // without TearDown.
    std::unique_ptr<TableEngine> engine;
    std::unique_ptr<PuzzleGeneratorWidget> window;
    std::string input;
};

TEST_F(PuzzleWindowTest, OpensOnPuzzleWithWhatTheLastStartStored)
{
    ini()->setValue("DbTask/threshold", 450);
    ini()->setValue("DbTask/depthmax", 17);
    // The key and the control have different names: skip1st is what stopAfterFoundingCheckBox
    // shows.
    ini()->setValue("DbTask/skip1st", false);
    ini()->setValue("DbTask/engineName", "puzzle-window-engine");
    open();
    EXPECT_EQ(window->windowTitle(), "Puzzle Generator");
    EXPECT_EQ(child<QComboBox>("modeComboBox")->currentIndex(), 2);
    EXPECT_EQ(child<QSpinBox>("scoreThresholdSpinBox")->value(), 450);
    EXPECT_EQ(child<QSpinBox>("verifySpinBox")->value(), 17);
    EXPECT_FALSE(child<QCheckBox>("stopAfterFoundingCheckBox")->isChecked());
    // Absent keys give their defaults.
    EXPECT_EQ(child<QSpinBox>("concurrencySpinBox")->value(), 4);
    EXPECT_EQ(child<QSpinBox>("depthSpinBox")->value(), 10);
    EXPECT_EQ(child<QSpinBox>("maxPieceCntSpinBox")->value(), 26);
    EXPECT_EQ(child<QSpinBox>("minPieceCntSpinBox")->value(), 5);
    EXPECT_EQ(child<QSpinBox>("matThresholdSpinBox")->value(), 200);
    EXPECT_EQ(child<QSpinBox>("mateFromSpinBox")->value(), 2);
    EXPECT_TRUE(child<QCheckBox>("sacrificeCheckBox")->isChecked());
    EXPECT_EQ(child<QComboBox>("engineComboBox")->currentText(), "puzzle-window-engine");
    EXPECT_EQ(child<QSpinBox>("scoreThresholdSpinBox")->toolTip(), "Centipawns");
    // With a single tab there is nothing to choose; the bar appears once the log adds a second
    // one.
    EXPECT_FALSE(child<QTabWidget>("tabWidget")->tabBar()->isVisible());

    // A change is not stored; a start stores every key of the group.
    child<QSpinBox>("depthSpinBox")->setValue(12);
    // The depth was just set to 12, yet the key is still missing. fastRun() then sets 3, which is
    // the value the start has to store.
    EXPECT_FALSE(ini()->contains("DbTask/depthmin"));
    setPaths(input, dir.file("out.epd"));
    fastRun();
    // The settings are stored during the click, so they can be read right after it. The run itself
    // is not waited for; TearDown ends it.
    button()->click();
    EXPECT_EQ(ini()->value("DbTask/depthmin").toInt(), 3);
    for (const char* key : {"engineName", "concurrency", "skipdraw", "skip1st", "sacrifice", "piecemax", "piecemin",
                            "depthmax", "depthmin", "threshold", "matmode", "matthreshold", "matefrom", "query",
                            "restart"})
        EXPECT_TRUE(ini()->contains(QString("DbTask/") + key)) << key;
    // The input path is kept under a key of its own, outside the DbTask group.
    EXPECT_EQ(ini()->value("path/puzzle/input").toString().toStdString(), input);
}

TEST_F(PuzzleWindowTest, PathsAreCheckedByTheirExtensions)
{
    open();
    const QString inputMessage =
        "Error: input path must have extension .pgn, .epd (text) or .kelbo.db3, .epd.db3 (SQLite)";
    const QString outputMessage = "Error: output path must have extension .epd (text) or .epd.db3 (SQLite)";
    // The extension is compared without regard to case. The query controls go by the input alone
    // and appear for "x.db3" too, although that input is refused. An empty path disables the
    // button but is no error, so it brings no message.
    const struct {
        const char* in;
        const char* out;
        bool enabled;
        bool sql;
        QString message;
    } cases[] = {
        {"Games.PGN", "Out.EPD", true, false, ""},
        {"a.kelbo.db3", "b.epd.db3", true, true, ""},
        {"x.db3", "b.epd", false, true, inputMessage},
        {"a.pgn", "b.txt", false, false, outputMessage},
        {"", "b.epd", false, false, ""},
        {"a.pgn", "", false, false, ""},
    };
    for (const auto& c : cases) {
        // Clears the message of the case before; otherwise it could still be showing in a case
        // that expects none.
        child<InfoBar>("infoBarWidget")->showMsg(QString());
        setPaths(c.in, c.out);
        const std::string label = std::string(c.in) + " -> " + c.out;
        EXPECT_EQ(button()->isEnabled(), c.enabled) << label;
        EXPECT_EQ(child<QPlainTextEdit>("sqlQueryPlainTextEdit")->isVisibleTo(window.get()), c.sql) << label;
        EXPECT_EQ(child<QPushButton>("sqlQueryDefaultBtn")->isVisibleTo(window.get()), c.sql) << label;
        EXPECT_EQ(infoShown(), !c.message.isEmpty()) << label;
        if (!c.message.isEmpty()) { EXPECT_EQ(infoText(), c.message) << label; }
    }
}

TEST_F(PuzzleWindowTest, DefaultQueryAndClear)
{
    open();
    auto sql = child<QPlainTextEdit>("sqlQueryPlainTextEdit");
    // The default query follows the kind of database, again regardless of case: .epd.db3 reads the
    // table EPD, .kelbo.db3 the table Games.
    setPaths("a/b.EPD.db3", "c.epd");
    child<QPushButton>("sqlQueryDefaultBtn")->click();
    EXPECT_EQ(sql->toPlainText(), "SELECT * FROM EPD");
    setPaths("a/b.kelbo.db3", "c.epd");
    child<QPushButton>("sqlQueryDefaultBtn")->click();
    EXPECT_EQ(sql->toPlainText(), "SELECT * FROM Games");
    child<QPushButton>("sqlClearBtn")->click();
    EXPECT_TRUE(sql->toPlainText().isEmpty());
}

// One button drives the whole cycle: it starts an idle window, stops a running one, and after the
// end only takes the window back to idle, so a new run needs a further click.
TEST_F(PuzzleWindowTest, RunStatesFromStartToDoneAndBack)
{
    ini()->setValue("DbTask/engineName", "puzzle-window-engine");
    open();
    fastRun();
    const std::string out = dir.file("out.epd");
    setPaths(input, out);
    EXPECT_EQ(button()->text(), "Start");
    button()->click();
    EXPECT_EQ(window->runState(), PuzzleGeneratorWidget::running);
    EXPECT_EQ(button()->text(), "Stop processing...");
    // The engine is fixed for the length of a run, while the concurrency stays open to change.
    EXPECT_FALSE(child<QComboBox>("engineComboBox")->isEnabled());
    EXPECT_TRUE(child<QSpinBox>("concurrencySpinBox")->isEnabled());
    // The concurrency reaches the running job.
    child<QSpinBox>("concurrencySpinBox")->setValue(0);
    // The new value is in the job as soon as the box has changed. It is raised to 2 again before
    // the wait, so the run is not left to finish at 0.
    EXPECT_EQ(window->job().concurrency.load(), 0);
    child<QSpinBox>("concurrencySpinBox")->setValue(2);
    ASSERT_TRUE(waitUntil([&] { return window->runState() == PuzzleGeneratorWidget::done; }, 60000));
    EXPECT_EQ(button()->text(), "Done");
    // "Stopped" is also the word for a run that reached the end of its input; the state and the
    // button tell it from an aborted one.
    EXPECT_TRUE(infoText().startsWith("Stopped: #games: 3")) << infoText().toStdString();
    EXPECT_TRUE(child<QComboBox>("engineComboBox")->isEnabled());
    button()->click();
    EXPECT_EQ(window->runState(), PuzzleGeneratorWidget::idle);
    EXPECT_EQ(button()->text(), "Start");
    EXPECT_FALSE(infoShown());
    // Going back to idle resets the display, not the job: its count can still be read.
    EXPECT_EQ(window->job().storedCount(), 3);
}

// The box shows an engine's full name; the run and the stored choice take
// its configuration name, which may differ (a detected version, a remote
// engine).
TEST_F(PuzzleWindowTest, TheRunUsesTheConfigurationNameOfTheShownEngine)
{
    // Has to happen before open(), which fills the engine box with the full names.
    quorvel::configMng.get("puzzle-window-engine")->fullName = "Puzzle Window Engine 1.0";
    ini()->setValue("DbTask/engineName", "puzzle-window-engine");
    open();
    EXPECT_EQ(child<QComboBox>("engineComboBox")->currentText(), "Puzzle Window Engine 1.0");
    fastRun();
    setPaths(input, dir.file("out.epd"));
    button()->click();
    ASSERT_TRUE(waitUntil([&] { return window->runState() == PuzzleGeneratorWidget::done; }, 60000))
        << infoText().toStdString();
    EXPECT_EQ(window->job().storedCount(), 3);
    EXPECT_EQ(ini()->value("DbTask/engineName").toString(), "puzzle-window-engine");
}

TEST_F(PuzzleWindowTest, StopAbortsAndAFailedStartSaysWhy)
{
    // An answer without lines has no bestmove, so the search does not end by itself and the run is
    // certain to be going when it is stopped.
    engine->write(block("*", {}));
    ini()->setValue("DbTask/engineName", "puzzle-window-engine");
    open();
    fastRun();
    setPaths(input, dir.file("out.epd"));
    button()->click();
    // Waits until a position has gone out, so that the stop hits a search at work and not a job
    // still starting its engine.
    ASSERT_TRUE(waitUntil([&] { return window->job().handedOutCount() > 0; }, 20000));
    button()->click();
    EXPECT_EQ(window->runState(), PuzzleGeneratorWidget::aborted);
    EXPECT_EQ(button()->text(), "Aborted!");
    EXPECT_EQ(infoText(), "Aborted");
    // After an abort, too, the first click only returns to idle, and the second start below needs
    // that.
    button()->click();
    EXPECT_EQ(window->runState(), PuzzleGeneratorWidget::idle);

    // The extension is fine, so the button is enabled; that the file is missing comes out at the
    // start. Such a start ends as aborted, not idle, and the message names the file.
    setPaths(dir.file("missing.pgn"), dir.file("out.epd"));
    button()->click();
    EXPECT_EQ(window->runState(), PuzzleGeneratorWidget::aborted);
    EXPECT_TRUE(infoText().startsWith("Error: Cannot start. Aborted!")) << infoText().toStdString();
    EXPECT_TRUE(infoText().contains("missing.pgn"));
}

TEST_F(PuzzleWindowTest, AnExistingDatabaseIsReplacedOnlyWhenTheUserSaysSo)
{
    ini()->setValue("DbTask/engineName", "puzzle-window-engine");
    const std::string db = dir.file("old.epd.db3");
    // Plain text under a database name: comparing it afterwards shows that a refused run did not
    // even open the file for writing.
    std::ofstream(db) << "not touched";
    open();
    fastRun();
    setPaths(input, db);
    // Answers the question in the user's place and counts it, so no dialog waits for a click.
    qvgtest::PromptRecorder prompts;
    prompts.answerYes = false;
    button()->click();
    // prompts::Kind still means the namespace, although a local variable has the same name: a name
    // before :: is not looked up among variables.
    EXPECT_EQ(prompts.count(prompts::Kind::warningQuestion), 1);
    EXPECT_EQ(window->runState(), PuzzleGeneratorWidget::idle);
    EXPECT_FALSE(window->job().isWorking());
    std::ifstream in(db);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "not touched");

    prompts.answerYes = true;
    button()->click();
    EXPECT_EQ(window->runState(), PuzzleGeneratorWidget::running);
    ASSERT_TRUE(waitUntil([&] { return window->runState() == PuzzleGeneratorWidget::done; }, 60000));
    EXPECT_EQ(window->job().storedCount(), 3);
}

TEST_F(PuzzleWindowTest, TheLogTabTellsTwoEnginesOfOneNameApart)
{
    ini()->setValue("DbTask/engineName", "puzzle-window-engine");
    // Two engines of one configuration run side by side; the log tells them apart by the suffixes
    // -0 and -1.
    ini()->setValue("DbTask/concurrency", 2);
    open();
    auto tabs = child<QTabWidget>("tabWidget");
    auto showLog = child<QCheckBox>("logViewCheckBox");
    showLog->setChecked(true);
    ASSERT_NE(window->logPanel(), nullptr);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "Engine info");
    EXPECT_TRUE(tabs->tabBar()->isVisible());
    // The log shows what arrives while it is in view.
    tabs->setCurrentIndex(1);

    fastRun();
    setPaths(input, dir.file("out.epd"));
    button()->click();
    ASSERT_TRUE(waitUntil([&] { return window->runState() == PuzzleGeneratorWidget::done; }, 60000));
    auto view = window->logPanel()->findChild<PlainTextLog*>("plainTextEdit");
    ASSERT_NE(view, nullptr);
    // Log lines may reach the view after the run is done, so the text is polled. The space after
    // each number keeps "-1" from matching a name such as "-10".
    ASSERT_TRUE(waitUntil(
        [&] {
            const QString text = view->toPlainText();
            return text.contains("puzzle-window-engine-0 ") && text.contains("puzzle-window-engine-1 ");
        },
        10000))
        << view->toPlainText().toStdString();

    // Switching the log off removes its panel and tab, so view must not be used from here on.
    // Switching it on builds a new panel with an empty log, which is why the text widget is looked
    // up again.
    showLog->setChecked(false);
    EXPECT_EQ(window->logPanel(), nullptr);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_FALSE(tabs->tabBar()->isVisible());
    showLog->setChecked(true);
    ASSERT_NE(window->logPanel(), nullptr);
    auto fresh = window->logPanel()->findChild<PlainTextLog*>("plainTextEdit");
    EXPECT_TRUE(fresh->toPlainText().isEmpty());
}

// The user starts the run from the first tab with Show Log on and looks at
// the log afterwards: the lines that came meanwhile are there.
TEST_F(PuzzleWindowTest, TheLogTabKeepsTheLinesOfARunWatchedFromTheFirstTab)
{
    ini()->setValue("DbTask/engineName", "puzzle-window-engine");
    open();
    auto tabs = child<QTabWidget>("tabWidget");
    child<QCheckBox>("logViewCheckBox")->setChecked(true);
    ASSERT_NE(window->logPanel(), nullptr);
    ASSERT_EQ(tabs->currentIndex(), 0);
    auto view = window->logPanel()->findChild<PlainTextLog*>("plainTextEdit");
    ASSERT_NE(view, nullptr);
    // Makes sure the view is hidden during the run; otherwise the test would only repeat the case
    // of a log in view.
    ASSERT_FALSE(view->isVisible());

    fastRun();
    setPaths(input, dir.file("out.epd"));
    button()->click();
    ASSERT_TRUE(waitUntil([&] { return window->runState() == PuzzleGeneratorWidget::done; }, 60000));
    // Lines are counted as handled while the view is hidden. The text is then read right after the
    // tab change, without another wait, so showing the tab has to bring it up to date at once.
    ASSERT_TRUE(waitUntil([&] { return view->handledCount() > 0; }, 10000));
    tabs->setCurrentIndex(1);
    const QString text = view->toPlainText();
    EXPECT_TRUE(text.contains("puzzle-window-engine-0 ")) << text.toStdString();
    EXPECT_TRUE(text.contains("bestmove a1b1")) << text.toStdString();
}

}  // namespace

namespace {

TEST_F(PuzzleWindowTest, ClosingTheWindowMidRunLeavesNoEngineBehind)
{
    // Searches that never end: the window goes while they run.
    engine->write(block("*", {}));
    ini()->setValue("DbTask/engineName", "puzzle-window-engine");
    ini()->setValue("DbTask/concurrency", 2);
    open();
    fastRun();
    child<QCheckBox>("logViewCheckBox")->setChecked(true);
    setPaths(input, dir.file("out.epd"));
    button()->click();
    // Two positions handed out with a concurrency of 2 means that both engines have work when the
    // window closes.
    ASSERT_TRUE(waitUntil([&] { return window->job().handedOutCount() >= 2; }, 20000));
    // close() deletes the window, so the unique_ptr has to give it up first or TearDown would
    // delete it again. The QPointer turns null when the widget is destroyed, which makes the
    // deletion visible.
    QPointer<PuzzleGeneratorWidget> closing(window.release());
    closing->close();   // deleted on close
    // Carries out the deferred deletion now instead of leaving it to a later pass of the event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(closing.isNull());
    // The window's end must have taken its analysers out of the shared manager, although their
    // searches had no bestmove to finish with.
    EXPECT_TRUE(quorvel::analyserMng.getList(quorvel::Analyser::puzzle).empty());
    // Queued log lines of the gone window reach nothing.
    waitUntil([] { return false; }, 300);
}

}  // namespace
