// The test-suite window's run with the scripted engine (exact answers from
// a table file, every line it reads logged) and with Stockfish: laps, the
// answers judged, the end of a run, "new instance", the time control of
// each hand-out, list changes and closing mid-run, and the journal record.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include "common/enginelist.h"
#include "common/faultengine.h"
#include "common/promptrecorder.h"
#include "common/settingsfixture.h"
#include "common/testdata.h"
#include "common/uciprocess.h"
#include "engine/analysers/analyser.h"
#include "engine/configs/configmng.h"
#include "engine/toolengines/enginewatch.h"
#include "tools/journal/journaldb.h"
#include "tools/testsuite/testsuitemng.h"
#include "tools/testsuite/testsuitewidget.h"
#include "uikit/config/configpath.h"
#include "window/childprocesses.h"

using namespace quorvel;

namespace {

// Four FEN fields without the move counters, the form an EPD line begins with. The tests put it in
// place of %1 and write the operations (bm, am, id) straight after it.
const char* const runStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Waits for a condition on the thread that owns the widgets. Queued signals and timers of this
// thread run only while events are processed, so a plain sleep would block the very progress being
// waited for. Returns false once maxMs has passed with the condition still unmet.
bool runWait(const std::function<bool()>& done, int maxMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    // The condition is tested before the clock, so one that already holds succeeds even with maxMs
    // at 0, and a late success still counts if it is seen before the deadline check.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One more pass after success delivers events queued while the condition was turning true, so
    // labels and reports the caller reads next have had their updates.
    QCoreApplication::processEvents();
    return true;
}

// Makes an engine name point at a command. A known name is changed in place and keeps its
// protocol; only a new name gets a fresh UCI configuration. A test may therefore register the same
// name twice to swap the command or arguments under a window that is already open.
bool runRegister(const std::string& name, const std::string& command, const std::vector<std::string>& args)
{
    if (Config* old = configMng.get(name)) {
        old->command = command;
        old->initStrings = args;
        return true;
    }
    auto config = new Config;
    config->name = name;
    config->fullName = name;
    config->protocol = Protocol::uci;
    config->command = command;
    config->initStrings = args;
    config->detailsPending = false;
    return configMng.insert(config, true);
}

// A file that does not exist gives an empty list, since the stream fails to open and getline fails
// at once. An engine that never wrote its log thus counts as zero searches, not as an error.
std::vector<std::string> runLogLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int runCount(const std::vector<std::string>& lines, const std::string& prefix)
{
    int n = 0;
    // rfind with start 0 can match only at index 0, so this is a "starts with" test whose bool
    // adds 0 or 1. The prefix is open at its end: "go " counts searches of whatever limit, and "go
    // depth 3" would also count "go depth 30".
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

// Answers every position with e2e4 at once.
const char* const runPlayE4 =
    "position *\n"
    "info depth 1 seldepth 1 score cp 20 nodes 10 time 1 pv e2e4\n"
    "info depth 2 seldepth 2 score cp 25 nodes 20 time 2 pv e2e4\n"
    "bestmove e2e4\n"
    "end\n";

// Thinks until told to stop.
// Silent until "stop": every line it sends is a late answer, whenever the
// test's stop comes.
const char* const runThinkUntilStop =
    "position *\n"
    "@wait\n"
    "info depth 1 seldepth 1 score cp 20 nodes 10 time 1 pv e2e4\n"
    "bestmove e2e4\n"
    "end\n";

// Fixture for driving the real window. testSuiteMng, analyserMng, configMng and mainConfigPath are
// shared by the whole process and outlive a test, so TearDown has to put back what a run leaves in
// them, also after an ASSERT has left the test in the middle of a run.
class SuiteRun : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the changes made here nest
        // inside its own.
        SettingsFixture::SetUp();
        savedConfigPath = mainConfigPath;
        mainConfigPath = QString::fromStdString(dir.path()) + "/";
        // Starting values for each test. A test that needs other ones sets them after this and
        // before it starts the run.
        settings->testsuite_concurrency = 1;
        settings->testsuite_extraPly = 1;
        settings->testsuite_bestmoveMode = true;
        // Depth 3 is what the engine must receive as "go depth 3"; the first test counts exactly
        // that line in the log.
        testSuiteMng.timer.timeController.setup(TimeControlMode::depth, 3, 0, 0, 0);
    }
    void TearDown() override
    {
        // The window goes first, while the manager and its records still exist, then the
        // analysers, and only then are the status and the records reset. Deleting a null pointer
        // does nothing, so tests that closed the window themselves need no special case.
        delete window;
        window = nullptr;
        analyserMng.removeAllAnalysers(Analyser::testSuite);
        testSuiteMng.status = 0;
        testSuiteMng.clearRecordList();
        mainConfigPath = savedConfigPath;
        SettingsFixture::TearDown();
    }

    // A scripted engine answering from table; returns its log path.
    std::string fakeEngine(const std::string& name, const char* table)
    {
        const std::string tablePath = dir.file(name + ".table");
        const std::string logPath = dir.file(name + ".log");
        // The stream is a temporary that is closed at the end of this statement, so the whole
        // table is on disk before an engine process can open it.
        std::ofstream(tablePath) << table;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns a string.
        EXPECT_TRUE(runRegister(name, "/bin/sh", {qvgtest::sourceFile(QVG_FAKE_ENGINE), "table", tablePath, logPath}));
        return logPath;
    }

    // The name is fixed, so a second call in the same test replaces the earlier suite. The file is
    // flushed and closed when f goes out of scope, before the caller hands the path to a window.
    // The journal test relies on the name "suite.epd" in the record's brief.
    QString suiteFile(const QString& text)
    {
        const QString path = QString::fromStdString(dir.file("suite.epd"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Text);
        f.write(text.toUtf8());
        return path;
    }

    // The window is given neither path nor engines as arguments; they reach it through the
    // settings, which must be filled in before the constructor runs. An earlier window has to be
    // deleted by the caller first, since the pointer is simply overwritten.
    void openWindow(const QString& path, const QStringList& engines)
    {
        settings->testsuite_path = path;
        settings->testsuite_engines = engines;
        window = new TestSuiteWidget(nullptr);
    }

    // Starts a run and waits for its end. The status must be 0 beforehand: the same button leads
    // from done (2) back to ready (0), so a call right after a finished run would start nothing
    // and time out. Status 2 is also reached by stopping, so true means the run ended, not that it
    // covered each position; callers check resultCnt for that.
    bool runToDone(int maxMs = 60000)
    {
        window->on_controlBtn_clicked();
        return runWait([] { return testSuiteMng.status == 2; }, maxMs);
    }

    QString savedConfigPath;
    // Owned by the fixture. A test that deletes it must also set it to null, or TearDown would
    // delete it again.
    TestSuiteWidget* window = nullptr;
    qvgtest::PromptRecorder prompts;
};

}  // namespace

// The engine plays e4 everywhere, so each lap has one correct answer (bm e4) and two failed ones
// (bm d4, am e4). The fourth line names no move to judge by and is never handed out.
TEST_F(SuiteRun, LapsOfAScriptedEngineAreJudgedAndEnd)
{
    const std::string log = fakeEngine("suite-fake-e4", runPlayE4);
    // A single arg() fills in all the %1 places, as QString::arg replaces each occurrence of the
    // lowest-numbered marker.
    const QString epd = QString("%1 bm e4; id \"good\";\n%1 bm d4; id \"bad\";\n%1 am e4; id \"avoid\";\n"
                                "%1 id \"nomoves\";\n").arg(runStart);
    openWindow(suiteFile(epd), {"suite-fake-e4"});
    // With the box ticked, laps 2 and 3 would leave out the solved position and the run would end
    // at 3 + 2 + 2 = 7 results instead of 9.
    window->findChild<QCheckBox*>("failedTestOnlyCheckBox")->setChecked(false);
    window->findChild<QSpinBox*>("repeatSpinBox")->setValue(3);
    ASSERT_TRUE(runToDone());

    EXPECT_EQ(testSuiteMng.resultCnt, 9);   // three valid positions, three laps
    EXPECT_GT(testSuiteMng.endTime, 0);
    // Laps count from 0, so 2 is the third lap, which the label below shows as "Lap 3 of 3".
    EXPECT_EQ(testSuiteMng.lap, 2);
    // These two counts are per position, giving 1 and 2, while the report further down adds up the
    // laps: 3 corrects of 9, or 33%.
    EXPECT_EQ(testSuiteMng.getCorrectCnt(0, true), 1);
    EXPECT_EQ(testSuiteMng.getFailedCnt(0, true), 2);
    EXPECT_EQ(window->findChild<QLabel*>("lapLabel")->text(), "Lap 3 of 3, completed 9 of 9");
    {
        std::lock_guard<std::recursive_mutex> lock(testSuiteMng.dataMutex);
        // The map's key is the engine's place in the window's list and the index into results is
        // the lap, so results[2] is the third lap's answer.
        EXPECT_TRUE(testSuiteMng.records[0]->engineResultMap[0].results[2].isCorrect());
        EXPECT_TRUE(testSuiteMng.records[2]->engineResultMap[0].results[0].isFailed());
        // Read without operator[], which would insert an entry for engine 0 and make the map
        // non-empty by the check itself.
        EXPECT_TRUE(testSuiteMng.records[3]->engineResultMap.empty());
        for (auto r : testSuiteMng.records) EXPECT_EQ(r->computing, 0);
    }
    const QString report = window->findChild<QTextBrowser*>("textBrowser")->toPlainText();
    EXPECT_TRUE(report.contains("Total tests        : 9\nTotal corrects     : 3 (33%)")) << report.toStdString();
    EXPECT_TRUE(report.contains("Status             : completed")) << report.toStdString();
    // The time control of the run reached the engine.
    EXPECT_EQ(runCount(runLogLines(log), "go depth 3"), 9);
}

// The failed-only box keeps its default here. Lap 1 searches both positions and lap 2 only "bad",
// so 2 + 1 = 3 results, and the engine's log must show the same 3 searches.
TEST_F(SuiteRun, FailedOnlyLapsSkipSolvedPositionsAndAllInactiveIsDoneAtOnce)
{
    const std::string log = fakeEngine("suite-fake-e4", runPlayE4);
    const QString epd = QString("%1 bm e4; id \"good\";\n%1 bm d4; id \"bad\";\n").arg(runStart);
    openWindow(suiteFile(epd), {"suite-fake-e4"});
    window->findChild<QSpinBox*>("repeatSpinBox")->setValue(2);
    ASSERT_TRUE(runToDone());
    // Lap 2 gives only the failed position.
    EXPECT_EQ(testSuiteMng.resultCnt, 3);
    EXPECT_EQ(runCount(runLogLines(log), "go "), 3);

    window->on_controlBtn_clicked();   // Done -> ready
    EXPECT_EQ(testSuiteMng.status, 0);
    // With no active position there is nothing to hand out, so the click that starts the run must
    // also end it. The status is read with no wait in between: a run left at "running" here would
    // have no engine answer to finish it.
    window->on_deselectAllBtn_clicked();
    window->on_controlBtn_clicked();
    EXPECT_EQ(testSuiteMng.status, 2);
    EXPECT_EQ(window->findChild<QPushButton*>("controlBtn")->text(), "Done");
}

// Two runs in one window: the first with a new process for each position, the second with the
// ordinary treatment and another time control.
TEST_F(SuiteRun, NewInstanceStartsAProcessPerPositionAndTheTimeControlIsTakenAtEachRun)
{
    // Each process logs to a file of its own (by its id): the next ones
    // start while one searches, so a shared log would interleave them.
    const std::string tablePath = dir.file("suite-fake-new.table");
    const std::string logStem = dir.file("suite-fake-new.log.");
    std::ofstream(tablePath) << runPlayE4;
    // $$ stands outside the single quotes, so the shell puts its process id there and the log
    // becomes the stem followed by, say, 4711. exec replaces the outer shell and keeps that id, so
    // the name belongs to the engine's own process and no wrapper shell stays between it and the
    // window.
    ASSERT_TRUE(runRegister("suite-fake-new", "/bin/sh",
                            {"-c", std::string("exec /bin/sh '") + qvgtest::sourceFile(QVG_FAKE_ENGINE) + "' table '" + tablePath + "' '" +
                                       logStem + "'$$"}));
    const QString epd = QString("%1 bm e4;\n%1 bm d4;\n%1 bm Nf3;\n").arg(runStart);
    openWindow(suiteFile(epd), {"suite-fake-new"});
    window->findChild<QComboBox*>("treatComboBox")->setCurrentIndex(TestSuiteWidget::treatNewInstance);
    ASSERT_TRUE(runToDone());
    EXPECT_EQ(testSuiteMng.resultCnt, 3);
    // Every process gets at most one search, so three searched in three.
    int searchedIn = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string path = entry.path().string();
        // The folder also holds the table and the suite file, so only names that begin with the
        // log stem are read.
        if (path.rfind(logStem, 0) != 0) continue;
        const int searches = runCount(runLogLines(path), "go ");
        // A process may be started and then get no search, so a count of 0 is allowed here; the
        // sum after the loop makes sure that three searches did take place.
        EXPECT_LE(searches, 1) << path;
        searchedIn += searches;
    }
    EXPECT_EQ(searchedIn, 3);
    // The same name now points at a plain command with a log of its own, "suite-fake-new.log". It
    // starts out without the first run's lines, so the count at the end covers the second run
    // alone.
    const std::string log = fakeEngine("suite-fake-new", runPlayE4);

    // A changed time control reaches the next run's searches.
    window->on_controlBtn_clicked();
    testSuiteMng.timer.timeController.setup(TimeControlMode::nodes, 4321, 0, 0, 0);
    window->findChild<QComboBox*>("treatComboBox")->setCurrentIndex(TestSuiteWidget::treatNone);
    ASSERT_TRUE(runToDone());
    EXPECT_EQ(runCount(runLogLines(log), "go nodes 4321"), 3);
}

// The scripted engine stays silent until "stop", so a run can't finish by itself and each list
// change below surely meets a search in progress.
TEST_F(SuiteRun, ListChangesMidRunStopTheRunFirst)
{
    fakeEngine("suite-fake-wait", runThinkUntilStop);
    const QString epd = QString("%1 bm e4; id \"a\";\n%1 bm d4; id \"b\";\n").arg(runStart);
    openWindow(suiteFile(epd), {"suite-fake-wait"});
    // Taken before the run, while the list has two positions. Loading it later, when pasting has
    // made them three, must bring the count back to 2.
    const std::string state = quorvel::JsonSavable::jsonText(testSuiteMng.createJsonForSaving(), true);
    window->on_controlBtn_clicked();
    // The click alone doesn't prove that a search is under way, as the engine process has yet to
    // start. The wait goes on until an analyser is really computing.
    ASSERT_TRUE(runWait([] { return analyserMng.computingCnt(Analyser::testSuite, ChessVariant::standard) > 0; },
                        30000));

    // Deleting is refused while engines report by row.
    window->on_selectAllBtn_clicked();
    window->on_removeBtn_clicked();
    EXPECT_EQ(testSuiteMng.recordCount(), 2);
    ASSERT_FALSE(prompts.seen.empty());
    EXPECT_EQ(prompts.seen.back().kind, prompts::Kind::warning);

    // Pasting mid-run: the run stops, its late answers change nothing.
    window->pasteText(QString("%1 bm Nf3; id \"c\";\n").arg(runStart));
    // The status is checked right after the paste without processing events: the run is stopped
    // within the call itself, whereas the engine needs time to react, which the next wait allows
    // for.
    EXPECT_EQ(testSuiteMng.status, 0);
    EXPECT_EQ(testSuiteMng.recordCount(), 3);
    ASSERT_TRUE(runWait([] { return analyserMng.computingCnt(Analyser::testSuite, ChessVariant::standard) == 0; },
                        30000));
    EXPECT_FALSE(testSuiteMng.hasComputingResults());
    // On "stop" the engine still sends e2e4, the right answer to position "a". A count of 0 shows
    // that this late answer was not taken in.
    EXPECT_EQ(testSuiteMng.resultCnt, 0);

    // A journal record loaded mid-run the same way.
    window->on_controlBtn_clicked();
    ASSERT_TRUE(runWait([] { return analyserMng.computingCnt(Analyser::testSuite, ChessVariant::standard) > 0; },
                        30000));
    window->loadJournalWithContent(QString::fromStdString(state));
    EXPECT_EQ(testSuiteMng.status, 0);
    EXPECT_EQ(testSuiteMng.recordCount(), 2);
    ASSERT_TRUE(runWait([] { return analyserMng.computingCnt(Analyser::testSuite, ChessVariant::standard) == 0; },
                        30000));
    EXPECT_FALSE(testSuiteMng.hasComputingResults());

    // Stop keeps the elapsed time from growing.
    window->on_controlBtn_clicked();
    // The second click stops the run. Stopping by the button leads to status 2, where the results
    // can be looked at, while the paste and the load above went back to 0.
    window->on_controlBtn_clicked();
    EXPECT_EQ(testSuiteMng.status, 2);
    EXPECT_GT(testSuiteMng.endTime, 0);
}

// The manager outlives the window, so the second window works on the same object that the
// interrupted run was using. Its run must give exactly one result, with nothing left over from the
// first.
TEST_F(SuiteRun, ClosingMidRunThenANewWindowRuns)
{
    fakeEngine("suite-fake-wait", runThinkUntilStop);
    fakeEngine("suite-fake-e4", runPlayE4);
    const QString epd = QString("%1 bm e4; id \"a\";\n").arg(runStart);
    openWindow(suiteFile(epd), {"suite-fake-wait"});
    window->on_controlBtn_clicked();
    ASSERT_TRUE(runWait([] { return analyserMng.computingCnt(Analyser::testSuite, ChessVariant::standard) > 0; },
                        30000));
    delete window;
    window = nullptr;
    // No waiting here: deleting the window must itself have removed the analysers, as one left
    // behind could still report to a window that is gone.
    EXPECT_TRUE(analyserMng.getList(Analyser::testSuite).empty());

    openWindow(suiteFile(epd), {"suite-fake-e4"});
    ASSERT_TRUE(runToDone());
    EXPECT_EQ(testSuiteMng.resultCnt, 1);
    EXPECT_EQ(testSuiteMng.getCorrectCnt(0, true), 1);
}

TEST_F(SuiteRun, JournalKeepsARunAndGivesItBack)
{
    fakeEngine("suite-fake-e4", runPlayE4);
    const QString epd = QString("%1 bm e4; id \"a\";\n%1 bm d4;\n").arg(runStart);
    openWindow(suiteFile(epd), {"suite-fake-e4"});
    ASSERT_TRUE(runToDone());
    const QString report = window->findChild<QTextBrowser*>("textBrowser")->toPlainText();
    window->on_saveJournalBtn_clicked();
    ASSERT_FALSE(prompts.seen.empty());
    EXPECT_EQ(prompts.seen.back().title, "Success");
    // ID 1, and the single record found below, hold only because the journal is empty when the
    // test starts.
    EXPECT_TRUE(prompts.seen.back().text.contains("ID: 1\nDate: ")) << prompts.seen.back().text.toStdString();

    JournalDb db;
    auto records = db.loadAll(JournalTestSuite);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0]->brief, "suite.epd; tests: 2; engines: 1; completed: 2");
    // The text is copied out before qDeleteAll frees the records, which loadAll hands over as raw
    // pointers for the caller to delete.
    const QString content = records[0]->content;
    qDeleteAll(records);

    window->loadTestSuite();
    window->loadJournalWithContent(content);
    EXPECT_TRUE(testSuiteMng.fromStateFile);
    const QString back = window->findChild<QTextBrowser*>("textBrowser")->toPlainText();
    // Only the part from this heading on is compared; the lines above it are left out of the
    // comparison. indexOf gives -1 when the heading is missing, and the ASSERT stops the test
    // before that could be used as a position.
    const int from = report.indexOf("\n\nCorrect/Total:");
    ASSERT_GT(from, 0);
    EXPECT_EQ(back.mid(back.indexOf("\n\nCorrect/Total:")).toStdString(), report.mid(from).toStdString());
    EXPECT_TRUE(back.contains("Total tests        : 2\nTotal corrects     : 1 (50%)")) << back.toStdString();

    // A damaged record (cut short, or of the wrong shape): the error, and the
    // run on hand is still there.
    for (const QString& damaged : {content.left(content.size() / 2), QString("[\"records\"]")}) {
        // The first text is cut off in the middle, the second is well-formed JSON with an array at
        // its top. Both must be turned down before the current records are touched, which the
        // count and the unchanged report show.
        window->loadJournalWithContent(damaged);
        EXPECT_EQ(prompts.seen.back().title, "Error");
        EXPECT_EQ(prompts.seen.back().text, "Error: Can't load Journal's record");
        EXPECT_EQ(testSuiteMng.recordCount(), 2);
        EXPECT_EQ(window->findChild<QTextBrowser*>("textBrowser")->toPlainText().toStdString(), back.toStdString());
    }

    // A journal file that is no database: the error, the file untouched.
    const QString path = getConfigFilePath(JournalDatabase);
    QFile::remove(path);
    {
        // The inner scope closes the file, so the 2048 bytes are on disk before the window tries
        // to save.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'z'));
    }
    window->on_saveJournalBtn_clicked();
    EXPECT_EQ(prompts.seen.back().text, "Error: Can't save the Journal record");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(2048, 'z'));
}

// Stockfish at a node budget, the best move deciding, against a plain
// driver of the same searches: the same solved count.
TEST_F(SuiteRun, StockfishSolvesWhatAPlainDriverSolves)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QVG_REQUIRE_DATA("epd/bratko-kopec.epd", bk);
    QStringList lines;
    {
        QFile f(QString::fromStdString(bk));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
        // A board field has seven slashes, so the test for more than three drops blank lines and
        // ordinary text. The first six positions are kept.
        for (const QString& l : QString::fromUtf8(f.readAll()).split('\n'))
            if (l.count('/') > 3 && lines.size() < 6) lines << l;
    }
    ASSERT_EQ(lines.size(), 6);
    ASSERT_TRUE(runRegister("suite-stockfish", stockfish, {}));
    // A thousand extra plies can't be reached within 20000 nodes, so no answer is settled early
    // and the final best move decides.
    settings->testsuite_extraPly = 1000;
    testSuiteMng.timer.timeController.setup(TimeControlMode::nodes, 20000, 0, 0, 0);
    openWindow(suiteFile(lines.join('\n') + "\n"), {"suite-stockfish"});
    // The plain driver below also starts a fresh process for each position. Without this, hash
    // entries from earlier positions could change a search limited by nodes, and the two counts
    // could differ.
    window->findChild<QComboBox*>("treatComboBox")->setCurrentIndex(TestSuiteWidget::treatNewInstance);
    ASSERT_TRUE(runToDone(120000));
    EXPECT_EQ(testSuiteMng.resultCnt, 6);

    int scriptSolved = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(testSuiteMng.dataMutex);
        for (const TestSuiteRecord* r : testSuiteMng.records) {
            qvgtest::UciPeer peer(stockfish);
            peer.send("uci");
            ASSERT_FALSE(peer.waitFor("uciok", 20000).empty());
            peer.send("isready");
            ASSERT_FALSE(peer.waitFor("readyok", 20000).empty());
            peer.send("ucinewgame");
            // The record's FEN has no move counters, so " 0 1" completes the six fields.
            peer.send("position fen " + r->fen.toStdString() + " 0 1");
            peer.send("go nodes 20000");
            const std::string best = peer.waitFor("bestmove", 60000);
            ASSERT_FALSE(best.empty());
            // Nine characters are "bestmove ". In "bestmove e2e4 ponder e7e5" the next space is at
            // 13, so 13 - 9 = 4 characters are taken: "e2e4". Without a ponder move, find returns
            // npos, the length becomes huge and substr stops at the end of the line.
            const std::string move = best.substr(9, best.find(' ', 9) - 9);
            for (const Move& m : r->bestMoveList)
                scriptSolved += m.toCoordinateString(ChessVariant::standard, moveFormat, false) == move;
        }
    }
    EXPECT_EQ(testSuiteMng.getCorrectCnt(0, true), scriptSolved);
}

// Neither line has a bm, so the verdict rests on the mate alone. In the first position White plays
// Rh8 mate, a "mate 1" for the engine. In the second Black has only Kb8 and is then mated, a "mate
// -1", which must not count as solved.
TEST_F(SuiteRun, StockfishMateModeTakesItsOwnMateOnly)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    ASSERT_TRUE(runRegister("suite-stockfish", stockfish, {}));
    settings->testsuite_bestmoveMode = false;
    settings->testsuite_extraPly = 0;
    testSuiteMng.timer.timeController.setup(TimeControlMode::depth, 8, 0, 0, 0);
    // White mates in one; then black to move is mated whatever it plays.
    openWindow(suiteFile("k7/8/1K6/8/8/8/8/7R w - - id \"own\";\nk7/8/1K6/8/8/8/8/7R b - - id \"against\";\n"),
               {"suite-stockfish"});
    ASSERT_TRUE(runToDone(60000));
    std::lock_guard<std::recursive_mutex> lock(testSuiteMng.dataMutex);
    ASSERT_EQ(testSuiteMng.records.size(), 2);
    EXPECT_TRUE(testSuiteMng.records[0]->engineResultMap[0].isLastCorrect());
    EXPECT_FALSE(testSuiteMng.records[1]->engineResultMap[0].isLastCorrect());
}

// Stockfish's mates in one whose key moves are written in every shape an
// EPD line allows: promotions with their "=", check and mate marks, several
// best moves, avoid moves, en passant, and Chess960 castling in Shredder-
// and X-FEN. Each verdict must be what Stockfish's own move says.
TEST_F(SuiteRun, StockfishVerdictsOnPromotionsEnPassantAndChess960Castling)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    ASSERT_TRUE(runRegister("suite-stockfish", stockfish, {}));
    settings->testsuite_extraPly = 0;
    testSuiteMng.timer.timeController.setup(TimeControlMode::depth, 8, 0, 0, 0);
    struct Case {
        const char* line;
        std::vector<std::string> keys;   // the moves of bm, or of am, as coordinates
        bool avoid;
    };
    // Both mating promotions are listed, so it doesn't matter which one the engine picks. In the
    // two avoid lines the expected verdicts are opposite: a mating promotion passes "am c8=N" and
    // fails "am c8=Q+ c8=R+".
    const std::vector<Case> standard = {
        {"k7/2P5/1K6/8/8/8/8/8 w - - bm c8=Q# c8=R#; id \"promotion\";", {"c7c8q", "c7c8r"}, false},
        {"k7/2P5/1K6/8/8/8/8/8 w - - am c8=N; id \"am; knight\";", {"c7c8n"}, true},
        {"k7/2P5/1K6/8/8/8/8/8 w - - am c8=Q+ c8=R+; id \"am; mates\";", {"c7c8q", "c7c8r"}, true},
        {"3nrb2/4kp2/8/2NpP3/2B5/8/8/3R1QK1 w - d6 bm exd6#; id \"en passant\";", {"e5d6"}, false},
    };
    // The same position twice, with the castling right given as the rook's file (A) and as the
    // side (Q). Castling is written as the king moving onto its own rook, so O-O-O with the king
    // on b1 and the rook on a1 reads "b1a1".
    const std::vector<Case> chess960 = {
        {"2rkr3/2p1p3/8/8/8/8/8/RK6 w A - bm O-O-O#; id \"shredder\";", {"b1a1"}, false},
        {"2rkr3/2p1p3/8/8/8/8/8/RK6 w Q - bm O-O-O#; id \"x-fen\";", {"b1a1"}, false},
    };
    const ChessVariant saved = chessVariant;
    for (const auto* cases : {&standard, &chess960}) {
        // Set before the window is opened, because the suite's moves are read and the engine is
        // run under this global variant.
        chessVariant = cases == &chess960 ? ChessVariant::chess960 : ChessVariant::standard;
        QString text;
        for (const Case& c : *cases) text += QString(c.line) + "\n";
        openWindow(suiteFile(text), {"suite-stockfish"});
        const bool done = runToDone(60000);
        std::lock_guard<std::recursive_mutex> lock(testSuiteMng.dataMutex);
        EXPECT_TRUE(done);
        ASSERT_EQ(testSuiteMng.records.size(), static_cast<int>(cases->size()));
        for (size_t i = 0; i < cases->size(); ++i) {
            const Case& c = (*cases)[i];
            const TestSuiteRecord* r = testSuiteMng.records[static_cast<int>(i)];
            SCOPED_TRACE(c.line);
            const QList<Move>& moves = c.avoid ? r->avoidMoveList : r->bestMoveList;
            std::vector<std::string> read;
            for (const Move& m : moves) read.push_back(m.toCoordinateString(chessVariant, moveFormat, false));
            // Vector equality checks number and order as well, so a key move that was dropped,
            // doubled or misread fails here, before the verdict is looked at.
            EXPECT_EQ(read, c.keys);
            auto it = r->engineResultMap.find(0);
            ASSERT_NE(it, r->engineResultMap.end());
            ASSERT_FALSE(it->second.results.empty());
            const TestSuiteEngineResult& answer = it->second.results.back();
            ASSERT_TRUE(answer.computed);
            EXPECT_TRUE(answer.mating);
            const std::string played = answer.move.toCoordinateString(chessVariant, moveFormat, false);
            const bool named = std::find(c.keys.begin(), c.keys.end(), played) != c.keys.end();
            // For bm, a named move is correct: true != false. For am it is the reverse: c7c8q
            // against "am c8=N" gives false != true, correct; against "am c8=Q+ c8=R+" it gives
            // true != true, which is false, a failure.
            EXPECT_EQ(answer.correct, named != c.avoid) << played;
        }
        // Each variant gets its own window. The old one and its analysers must be gone before
        // openWindow overwrites the pointer and the variant changes.
        delete window;
        window = nullptr;
        analyserMng.removeAllAnalysers(Analyser::testSuite);
    }
    chessVariant = saved;
}

// Answers settled by Stockfish's best move itself (no extra plies reached):
// a promotion keeps its piece, so a best move "c8=Q#" played is solved and
// an avoid move played is a failure. The piece was dropped on the way from
// the engine's "bestmove c7c8q", and every such answer judged as "c7c8".
TEST_F(SuiteRun, APromotionPlayedAsTheBestMoveKeepsItsPiece)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    ASSERT_TRUE(runRegister("suite-stockfish", stockfish, {}));
    settings->testsuite_extraPly = 1000;
    testSuiteMng.timer.timeController.setup(TimeControlMode::depth, 8, 0, 0, 0);
    openWindow(suiteFile("k7/2P5/1K6/8/8/8/8/8 w - - bm c8=Q# c8=R#; id \"bm\";\n"
                         "k7/2P5/1K6/8/8/8/8/8 w - - am c8=Q+ c8=R+; id \"am\";\n"
                         "1n5k/P7/8/8/8/8/8/K7 w - - bm axb8=Q; id \"capture\";\n"),
               {"suite-stockfish"});
    ASSERT_TRUE(runToDone(60000));
    std::lock_guard<std::recursive_mutex> lock(testSuiteMng.dataMutex);
    ASSERT_EQ(testSuiteMng.records.size(), 3);
    // In the order of the lines above: a mating promotion that bm names, the same promotion that
    // am forbids, and a promotion by capture.
    const bool wantCorrect[] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        const TestSuiteRecord* r = testSuiteMng.records[i];
        SCOPED_TRACE(r->origin.toStdString());
        auto it = r->engineResultMap.find(0);
        ASSERT_NE(it, r->engineResultMap.end());
        ASSERT_FALSE(it->second.results.empty());
        const TestSuiteEngineResult& answer = it->second.results.back();
        ASSERT_TRUE(answer.computed);
        const std::string played = answer.move.toCoordinateString(ChessVariant::standard, moveFormat, false);
        // Two squares and the piece letter, as in "c7c8q" or "a7b8q". A move that lost its piece
        // would have four characters.
        EXPECT_EQ(played.size(), 5u) << played;
        EXPECT_EQ(answer.correct, wantCorrect[i]) << played;
        EXPECT_NE(r->getBriefString(0, 0).indexOf(QString::fromStdString(played)), -1)
            << r->getBriefString(0, 0).toStdString();
    }
}

// WinBoard engines whose correct answer is settled before their clock is
// out search on to it, and the run goes on to its end: told to stop
// thinking ("force") they sent no move, and the run ended with "stopped
// answering".
TEST_F(SuiteRun, WinBoardEnginesSettledEarlyGoOnToTheEnd)
{
    QVG_REQUIRE_PROGRAM("fairymax", fairymax);
    QVG_REQUIRE_PROGRAM("gnuchess", gnuchess);
    // limits() returns a reference to values shared by the process, so a copy is kept and written
    // back as soon as the run is over, ahead of the checks.
    const EngineWatchLimits saved = EngineWatch::limits();
    EngineWatch::limits().marginMs = 3000;
    for (const auto& [name, command] : {std::pair<std::string, std::string>{"suite-fairymax", fairymax},
                                        {"suite-gnuchess", gnuchess}}) {
        // Built by hand, since runRegister gives new entries the UCI protocol.
        auto config = new Config;
        config->name = config->fullName = name;
        config->protocol = Protocol::wb;
        config->command = command;
        config->detailsPending = false;
        ASSERT_TRUE(configMng.insert(config, true));
    }
    // With no extra plies asked for, a correct answer is settled as soon as it appears, well
    // before the move time is used up, which is the case under test.
    settings->testsuite_extraPly = 0;
    testSuiteMng.timer.timeController.setup(TimeControlMode::movetime, 0, 2, 0, 0);
    // A queen to take: found at once, and no mate that ends the search.
    openWindow(suiteFile("4k3/pp6/8/3q4/8/8/PP1R4/4K3 w - - bm Rxd5; id \"a\";\n"
                         "4k3/pp6/8/8/2q5/8/PP6/2R1K3 w - - bm Rxc4; id \"b\";\n"),
               {"suite-fairymax", "suite-gnuchess"});
    const bool done = runToDone(120000);
    EngineWatch::limits() = saved;
    EXPECT_TRUE(done);
    EXPECT_EQ(window->engineFailure().toStdString(), "");
    // Two positions times two engines. The first argument of getCorrectCnt below selects the
    // engine by its place in the list.
    EXPECT_EQ(testSuiteMng.resultCnt, 4);
    EXPECT_EQ(testSuiteMng.getCorrectCnt(0, true), 2);
    EXPECT_EQ(testSuiteMng.getCorrectCnt(1, true), 2);
    // The configurations are removed last, when neither the window nor an analyser uses them any
    // more.
    delete window;
    window = nullptr;
    analyserMng.removeAllAnalysers(Analyser::testSuite);
    qvgtest::removeEngine("suite-fairymax");
    qvgtest::removeEngine("suite-gnuchess");
}

TEST_F(SuiteRun, SavingChangesThatCannotBeWrittenSaysSoAndKeepsThemPending)
{
    fakeEngine("suite-fake-e4", runPlayE4);
    const QString epd = QString("%1 bm e4; id \"a\";\n%1 bm d4; id \"b\";\n").arg(runStart);
    const QString path = suiteFile(epd);
    openWindow(path, {"suite-fake-e4"});
    {
        std::lock_guard<std::recursive_mutex> lock(testSuiteMng.dataMutex);
        // Removing works on the active positions, so switching off "b" leaves "a" as the one to
        // go.
        testSuiteMng.records[1]->active = false;
    }
    window->on_removeBtn_clicked();
    EXPECT_EQ(testSuiteMng.recordCount(), 1);
    // The file's place taken by a folder: the write is refused.
    QFile::remove(path);
    // A folder can't be opened for writing as a file, whatever rights the user has, so the failure
    // doesn't depend on file permissions.
    ASSERT_TRUE(QDir().mkdir(path));
    window->on_saveBtn_clicked();
    ASSERT_FALSE(prompts.seen.empty());
    EXPECT_EQ(prompts.seen.back().kind, prompts::Kind::warning);
    EXPECT_TRUE(prompts.seen.back().text.startsWith("Error: Can't write the file")) << prompts.seen.back().text.toStdString();
    // The failed save must leave the removal counted as pending. Only the second save, once the
    // folder is gone, may set it to 0.
    EXPECT_EQ(testSuiteMng.removedCnt, 1);
    QDir().rmdir(path);
    window->on_saveBtn_clicked();
    EXPECT_EQ(testSuiteMng.removedCnt, 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    // The file was deleted along the way, so this text can come only from the records in memory,
    // written back in the wording it was read with.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QString("%1 bm d4; id \"b\";\n").arg(runStart));
}

// An engine that fails on demand after two searches: the run ends within its
// bound naming the engine and what it did, keeps the results it had, leaves
// no engine process, and the next run with Stockfish goes to its end.
struct SuiteFault {
    // Passed to FaultEngine and also used as the end of the test's name, where gtest allows only
    // letters, digits and underscores.
    const char* mode;
    const char* said;   // empty: the run ends as with a sound engine
    bool atStart;       // no search was answered
};

// WithParamInterface adds GetParam to the existing fixture, so the faults run with the same SetUp
// and TearDown as the other tests. TestWithParam would bring in a second Test base.
class SuiteEngineFailure : public SuiteRun, public ::testing::WithParamInterface<SuiteFault> {};

TEST_P(SuiteEngineFailure, TheRunEndsSayingWhatTheEngineDid)
{
    if (!qvgtest::FaultEngine::available()) GTEST_SKIP() << "stockfish and python3 are needed";
    const SuiteFault c = GetParam();
    const EngineWatchLimits saved = EngineWatch::limits();
    // Modes that fail in the handshake get a short limit, so the test needn't sit out the full
    // time. The others get 20 seconds, so that a slow start isn't reported as a fault.
    EngineWatch::limits().handshakeMs =
        qvgtest::FaultEngine::failsHandshake(c.mode) ? qvgtest::FaultEngine::handshakeFaultMs : 20000;
    EngineWatch::limits().marginMs = 3000;
    testSuiteMng.timer.timeController.setup(TimeControlMode::movetime, 0, 0.1, 0, 0);
    qvgtest::FaultEngine engine(c.mode, 2);
    QString epd;
    // The first arg() fills %1 with the position and the second fills %2 with the number, giving
    // the ids p0 to p5.
    for (int i = 0; i < 6; ++i) epd += QString("%1 bm e4; id \"p%2\";\n").arg(runStart).arg(i);
    openWindow(suiteFile(epd), {QString::fromStdString(engine.name)});
    const bool ended = runToDone(90000);
    // Put back before the ASSERT, which may leave the test, and before the Stockfish run at the
    // end, which uses the normal limits.
    EngineWatch::limits() = saved;
    ASSERT_TRUE(ended) << c.mode << ": never ended";
    const std::string said = window->engineFailure().toStdString();
    // An empty text has its terminating zero as first character and takes the else branch: no
    // failure named and all six results in.
    if (*c.said) {
        EXPECT_NE(said.find("Engine " + engine.name + " " + c.said), std::string::npos) << said;
        if (!c.atStart) {
            EXPECT_GE(testSuiteMng.resultCnt, 2);   // the searches before the fault
        }
        EXPECT_TRUE(window->findChild<QLabel*>("dataLabel")->text().contains(QString::fromStdString(said)));
    } else {
        EXPECT_EQ(said, "");
        EXPECT_EQ(testSuiteMng.resultCnt, 6);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(testSuiteMng.dataMutex);
        for (auto r : testSuiteMng.records) EXPECT_EQ(r->computing, 0);
    }
    delete window;
    window = nullptr;
    analyserMng.removeAllAnalysers(Analyser::testSuite);
    // Processes end some time after their analysers are removed, so the list of children is polled
    // until it is empty, for up to 20 seconds.
    EXPECT_TRUE(runWait([] { return windowtest::childProcesses().empty(); }, 20000))
        << windowtest::childProcesses().size() << " engine processes left";

    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    ASSERT_TRUE(runRegister("suite-stockfish", stockfish, {}));
    // The same six positions with a sound engine, to show that the failed run left nothing in the
    // shared manager that hinders the next one, the failure text included.
    openWindow(suiteFile(epd), {"suite-stockfish"});
    ASSERT_TRUE(runToDone(60000));
    EXPECT_EQ(testSuiteMng.resultCnt, 6);
    EXPECT_TRUE(window->engineFailure().isEmpty());
}

// Three groups: four modes that fail before a search is answered, four that fail after the
// answered ones, and eight whose run must end as usual. The last argument names each test after
// its mode, so a failure reads ".../crash" and not a bare index.
INSTANTIATE_TEST_SUITE_P(Faults, SuiteEngineFailure,
                         ::testing::Values(SuiteFault{"exit", "exited with code 3", true},
                                           SuiteFault{"mute", "sent no \"uciok\"/\"readyok\"", true},
                                           SuiteFault{"garbage", "sent no \"uciok\"/\"readyok\"", true},
                                           SuiteFault{"noready", "sent no \"uciok\"/\"readyok\"", true},
                                           SuiteFault{"crash", "crashed (signal 11)", false},
                                           SuiteFault{"exit7", "exited with code 7", false},
                                           SuiteFault{"closeout", "closed its output", false},
                                           SuiteFault{"hang", "stopped answering", false},
                                           // Judged by the lines before its answer, as a sound engine.
                                           SuiteFault{"none", "", false}, SuiteFault{"null", "", false},
                                           SuiteFault{"illegal", "", false}, SuiteFault{"san", "", false},
                                           SuiteFault{"noisy", "", false}, SuiteFault{"huge", "", false},
                                           SuiteFault{"binary", "", false}, SuiteFault{"flood", "", false}),
                         [](const ::testing::TestParamInfo<SuiteFault>& info) { return std::string(info.param.mode); });
