// "New tournament" in the real main window: a round robin of Stockfish and
// Fairy-Max made by clicks in the dialog plays to its end; the result dock,
// the report and the PGN log agree; the finished tournament is kept as a
// saved tournament when a new list is made and loads back, also in a new
// window on the same configuration folder.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>

#include "common/formchild.h"
#include "app/window/mainwindow.h"
#include "common/modalanswer.h"
#include "engine/configs/configmng.h"
#include "game/tourmng/tourfilemng.h"
#include "game/tourmng/tourmng.h"
#include "setup/game/timecontrolwidget.h"
#include "tourui/create/createtourwidget.h"
#include "tourui/model/tourenginemodel.h"
#include "tourui/results/tourresultmodels.h"
#include "tourui/results/tourresultwidget.h"
#include "tourui/views/tourviewwidget.h"
#include "windowfixture.h"

namespace {

using windowtest::waitFor;

// games, wins, draws, losses by player.
using Tally = std::map<std::string, std::tuple<int, int, int, int>>;

// A fatal assertion in a void helper leaves just the helper, so after a failed insert SetUp
// carries on with its next statement. The raw pointer goes to configMng and is not deleted here.
void addCreateEngine(const std::string& name, const std::string& program, quorvel::Protocol protocol)
{
    auto config = new quorvel::Config();
    config->name = config->fullName = name;
    config->protocol = protocol;
    config->command = program;
    config->detailsPending = false;
    ASSERT_TRUE(quorvel::configMng.insert(config, true));
}

// The result table of a report: "  1. name   games wins draws losses ...".
Tally reportTally(const std::string& report)
{
    Tally tally;
    std::istringstream in(report);
    std::string line;
    bool inResult = false;
    // A line such as "  1. e2e-sf   2 1 1 0 ..." gives the name e2e-sf and the numbers 2, 1, 1, 0.
    // Names are matched as one run of non-blanks, so an engine name with a space in it would not
    // be counted.
    const std::regex row(R"(^\s*\d+\.\s+(\S+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\b.*)");
    while (std::getline(in, line)) {
        if (line.rfind("Result:", 0) == 0) {
            inResult = true;
            continue;
        }
        if (!inResult) continue;
        // The first empty line after the heading ends the table, so numbered lines further down in
        // the report are not taken for players.
        if (line.empty()) break;
        std::smatch m;
        if (std::regex_match(line, m, row)) {
            tally[m[1]] = {std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
        }
    }
    return tally;
}

// Counts games from the tag lines alone. It depends on White and Black standing before Result in a
// game's header, as PGN's standard tag order has them, because the game is booked as soon as its
// Result tag is read.
Tally pgnTally(const std::string& path)
{
    Tally tally;
    std::ifstream in(path);
    std::string line, white, black;
    // [White "e2e-sf"] gives White and e2e-sf. The backslash before the closing quote is needed: a
    // bare quote right after the bracket of the second group would end the raw string there. The
    // trailing \s* also accepts a carriage return.
    const std::regex tag(R"(^\[(\w+) \"(.*)\"\]\s*$)");
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, tag)) continue;
        if (m[1] == "White") white = m[2];
        if (m[1] == "Black") black = m[2];
        if (m[1] != "Result") continue;
        const std::string result = m[2];
        // A name seen for the first time gets an entry of four zeros. Inserting the second player
        // leaves the first reference valid, since a std::map does not move its elements.
        auto& w = tally[white];
        auto& b = tally[black];
        std::get<0>(w)++;
        std::get<0>(b)++;
        // With 1-0 and e2e-sf as White, e2e-sf gains a game and a win, e2e-fm a game and a loss.
        // An unfinished game, marked *, counts as a game but adds no win, draw or loss, so it
        // shows up as a difference in the comparison.
        if (result == "1-0") {
            std::get<1>(w)++;
            std::get<3>(b)++;
        } else if (result == "0-1") {
            std::get<3>(w)++;
            std::get<1>(b)++;
        } else if (result == "1/2-1/2") {
            std::get<2>(w)++;
            std::get<2>(b)++;
        }
    }
    return tally;
}

// Uses the same order of numbers as the other two tallies. Because the map is sorted by name, the
// order of the rows in the table does not matter when they are compared.
Tally modelTally(const TourResultTableModel* model)
{
    Tally tally;
    for (const auto& p : model->rows) tally[p.name] = {p.gameCount, p.winCount, p.drawCount, p.lossCount};
    return tally;
}

// The tournament, configuration and file managers outlive a single test, so whatever SetUp and
// prepareTournament change in them has to be put back in TearDown.
class TourEndToEnd : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        const std::string sf = qvgtest::findProgram("stockfish");
        const std::string fm = qvgtest::findProgram("fairymax");
        // A skip here leaves SetUp at once. The test body is not run, but TearDown still is, so it
        // has to cope with a null window and with engines that were not inserted.
        if (sf.empty() || fm.empty()) GTEST_SKIP() << "stockfish or fairymax missing";
        addCreateEngine("e2e-sf", sf, quorvel::Protocol::uci);
        addCreateEngine("e2e-fm", fm, quorvel::Protocol::wb);
        quorvel::tourFileMng.folder = dir.path();
        pgnPath = dir.file("e2e-tour.pgn");
    }
    void TearDown() override
    {
        // The order matters: stop the tournament, destroy the window, wait for the engine
        // processes to go, and drop their configurations last. The wait is an EXPECT so that the
        // rest of the cleanup runs even when a process hangs on.
        tourMng.shutdownTour();
        main.reset();
        EXPECT_TRUE(waitFor([] { return windowtest::childProcesses().empty(); }, 20000));
        for (const char* name : {"e2e-sf", "e2e-fm"}) quorvel::configMng.remove(name);
        quorvel::tourFileMng.folder.clear();
        tourMng.logMode = tourMng.pgnLogMode = false;
        WindowFixture::TearDown();
    }

    // Used twice in the test. The assignment builds the new window before it destroys an old one,
    // so a caller that wants the old one gone first must reset main itself.
    void openWindow()
    {
        main = std::make_unique<MainWindow>();
        bool started = false;
        // Connected before show(), so a startup signal sent while the window is being shown is not
        // missed.
        QObject::connect(main.get(), &MainWindow::signalStartupDone, [&started] { started = true; });
        main->show();
        ASSERT_TRUE(waitFor([&started] { return started; }, 30000));
        main->waitForDataLoad();
    }

    // What the tournament keeps besides the dialog's own controls.
    void prepareTournament()
    {
        // The path is set before initData, and the settings follow it, so anything initData puts
        // into these fields is replaced.
        tourMng.setJsonPath(dir.file("quorveltour.json"));
        tourMng.initData();
        tourMng.participantList.clear();
        tourMng.gauntletNameSet.clear();
        tourMng.bookMng.mode = false;
        tourMng.gameConfig.mode = true;
        tourMng.gameConfig.tablebase = false;
        tourMng.logMode = true;
        tourMng.pgnLogMode = true;
        tourMng.pgnLogOneFile = true;
        tourMng.pgnLogPath = pgnPath;
        tourMng.engineLogMode = false;
        tourMng.dbLogMode = false;
        {
            // The braces end the lock before the setters further down are called.
            std::lock_guard<std::mutex> guard(tourMng.overrideMutex);
            tourMng.overrideMode = false;
        }
        tourMng.type = quorvel::TourType::roundRobin;
        // Deliberately not the value the test enters in the dialog. One pair with 1 game would
        // make a list of 1, so the list of 2 found later shows that the spin box reached the
        // tournament.
        tourMng.gamePerPair = 1;
        tourMng.setConcurrency(1, false);
        quorvel::TimeControllerRecord record;
        tourMng.setTourTimeControl(record);
    }

    // The players of the tournament's own statistics, from its report.
    static Tally reportNow()
    {
        // Reads whatever tournament tourMng holds at that moment. After a saved file is loaded,
        // the same call therefore describes the loaded tournament.
        return reportTally(tourMng.createTournamentStats(nullptr, nullptr));
    }

    std::unique_ptr<MainWindow> main;
    std::string pgnPath;
};

}  // namespace

TEST_F(TourEndToEnd, RoundRobinMadeByClicksPlaysToTheEndAndIsKept)
{
    openWindow();
    prepareTournament();

    // Starts as an error text, so the assertion after the trigger also fails when the dialog does
    // not appear. Inside the callback faults are gathered as text, because an ASSERT there would
    // leave just the lambda.
    QString problem = "dialog not shown";
    // Registered before the action is triggered, since problem is read right after trigger()
    // returns and the callback must have run by then.
    qvgtest::whenShown<CreateTourWidget>(
        [&problem](CreateTourWidget* d) {
            problem.clear();
            for (const std::string name : {"e2e-sf", "e2e-fm"}) {
                bool found = false;
                for (int row = 0; row < d->availableModel->rowCount(); row++) {
                    if (d->availableModel->getEngineName(row) != name) continue;
                    // The view's signal is emitted by hand, which reaches the dialog's slot
                    // without any mouse position or scrolling.
                    emit d->findChild<QTableView*>("availableEngineTableView")->doubleClicked(d->availableModel->index(row, 3));
                    found = true;
                }
                if (!found) problem += QString("no %1; ").arg(QString::fromStdString(name));
            }
            d->findChild<QComboBox*>("tourTypeComboBox")->setCurrentIndex(0);
            d->findChild<QSpinBox*>("gamePerPairSpinBox")->setValue(2);
            TimeControlWidget* tc = d->findChild<TimeControlWidget*>("timeControlWidget");
            // The entry is looked up by its text, so the order of the list does not matter. If the
            // text were missing, findText would give -1 and clear the selection, and the check of
            // the time control mode would tell.
            qvgtest::formChild<QComboBox>(*tc, "m_tcComboBox")->setCurrentIndex(qvgtest::formChild<QComboBox>(*tc, "m_tcComboBox")->findText("All moves"));
            qvgtest::formChild<QComboBox>(*tc, "m_timeUnitComboBox")->setCurrentIndex(1);
            qvgtest::formChild<QSpinBox>(*tc, "timeSpinBox")->setValue(2);
            qvgtest::formChild<QDoubleSpinBox>(*tc, "m_incrementDoubleSpinBox")->setValue(0.05);
            // Two players make one pair, and 2 games per pair make 2 games. The comparison is
            // exact, including the space at the end of the label.
            if (d->findChild<QLabel*>("tourCountLabel")->text() != "#games: 2 ") problem += d->findChild<QLabel*>("tourCountLabel")->text() + "; ";
            // click() does nothing on a disabled button, so that state is noted first to explain
            // why no tournament started.
            if (!d->findChild<QPushButton*>("startBtn")->isEnabled()) problem += "Start disabled; ";
            d->findChild<QPushButton*>("startBtn")->click();
        },
        20000);
    windowtest::part(main, "actionCreateTour")->trigger();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();

    const auto& tc = tourMng.tourTimeControl().timeController;
    EXPECT_EQ(tc.mode, quorvel::TimeControlMode::allmoves);
    EXPECT_DOUBLE_EQ(tc.time, 2.0);
    EXPECT_DOUBLE_EQ(tc.increment, 0.05);
    EXPECT_EQ(tourMng.participantList, (std::vector<std::string>{"e2e-sf", "e2e-fm"}));
    ASSERT_EQ(tourMng.getMatchRecordListSize(), 2);

    // Allows five minutes for both games.
    ASSERT_TRUE(waitFor(
        [] { return tourMng.tourState.load() == static_cast<int32_t>(quorvel::TourMng::TourState::finished); },
        300000));

    auto* view = main->findChild<TourViewWidget*>();
    ASSERT_NE(view, nullptr);
    QLabel* info = qvgtest::formChild<QLabel>(*view, "infoLabel");
    // The label is waited for separately, because the state can read finished before the window
    // has shown it.
    EXPECT_TRUE(waitFor([info] { return info->text().contains(" Tournament completed!"); }, 20000))
        << info->text().toStdString();

    // The result dock, the report and the PGN log tell the same story.
    auto* results = main->findChild<TourResultWidget*>();
    ASSERT_NE(results, nullptr);
    const Tally report = reportNow();
    // Without this check three empty tallies would equal one another and the comparisons below
    // would pass without a single game.
    ASSERT_EQ(report.size(), 2u);
    for (const auto& entry : report) EXPECT_EQ(std::get<0>(entry.second), 2) << entry.first;
    results->updateResult(false, false, nullptr);
    // The table is computed in the background, so the wait asks for both an idle widget and
    // matching numbers. The comparison repeated after it prints the two tallies when they differ.
    EXPECT_TRUE(waitFor([&] { return !results->isComputing() && modelTally(results->resultModel) == report; },
                        30000));
    EXPECT_EQ(modelTally(results->resultModel), report);
    EXPECT_EQ(pgnTally(pgnPath), report);

    QProcess check;
    check.start(QString::fromStdString(qvgtest::findProgram("pgn-extract")),
                {"-s", "-o", "/dev/null", QString::fromStdString(pgnPath)});
    // An optional check: where pgn-extract cannot be started, the block is passed over and the
    // test goes on.
    if (check.waitForStarted(5000)) {
        ASSERT_TRUE(check.waitForFinished(20000));
        EXPECT_EQ(check.exitCode(), 0);
        const QByteArray errors = check.readAllStandardError();
        // The first letters are left out so that Error and error, Warning and warning are all
        // caught.
        EXPECT_FALSE(errors.contains("rror") || errors.contains("arning")) << errors.toStdString();
    }

    // The engines have to exit because the tournament ended; the window is still open at this
    // point.
    EXPECT_TRUE(waitFor([] { return windowtest::childProcesses().empty(); }, 20000));

    // A new list keeps the finished tournament among the saved ones.
    ASSERT_TRUE(tourMng.createMatchList());
    // Scans the folder again on each call, because the saved file appears during the test. Asking
    // for 2 played games leaves out a new list in which nothing has been played. Gives -1 when no
    // row fits.
    auto findSaved = []() {
        quorvel::tourFileMng.scanFolderForAllTourJsonFiles();
        for (int row = 0; row < quorvel::tourFileMng.getRowCount(); row++) {
            const quorvel::TourFileRecord r = quorvel::tourFileMng.getRow(row);
            if (r.type == quorvel::TourType::roundRobin && r.players == 2 && r.records == 2 && r.played == 2) {
                return row;
            }
        }
        return -1;
    };
    const int row = findSaved();
    ASSERT_GE(row, 0);
    // The load replaces the new, unplayed list in tourMng, so the equal report must come from the
    // file.
    ASSERT_TRUE(quorvel::tourFileMng.loadJsonForTourMng(row));
    EXPECT_EQ(reportNow(), report);

    // A new window on the same configuration folder finds and loads it too.
    ASSERT_TRUE(tourMng.createMatchList());
    main.reset();
    openWindow();
    const int again = findSaved();
    ASSERT_GE(again, 0);
    ASSERT_TRUE(quorvel::tourFileMng.loadJsonForTourMng(again));
    EXPECT_EQ(reportNow(), report);
    auto* reloaded = main->findChild<TourResultWidget*>();
    ASSERT_NE(reloaded, nullptr);
    reloaded->updateResult(false, false, nullptr);
    EXPECT_TRUE(waitFor([&] { return !reloaded->isComputing() && modelTally(reloaded->resultModel) == report; },
                        30000));
}
