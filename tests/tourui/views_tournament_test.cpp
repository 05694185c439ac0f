// A real tournament of Stockfish and Fairy-Max played while both docks follow
// it: refreshes on its events, paints, tool tips and previews of its rows,
// "Play" of a finished game, manual adjudication of a game in play, then a
// new match list made on another thread while the table paints. Built with
// -fsanitize=thread it must show no race.
#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>

#include <atomic>
#include <thread>

#include "common/filehooks.h"
#include "common/formchild.h"
#include "common/testdata.h"
#include "engine/configs/configmng.h"
#include "game/tourmng/tourfilemng.h"
#include "panels/boardview/boardviewwidget.h"
#include "tourui/dialogs/manuallyadjudicatedlg.h"
#include "tourui/results/tourresultmodels.h"
#include "tourui/results/tourresultwidget.h"
#include "tourui/views/tourtablemodel.h"
#include "tourui/views/tourviewtableview.h"
#include "tourui/views/tourviewwidget.h"
#include "tourviewsfixture.h"
#include "uikit/settings/settings.h"

using namespace quorvel;

namespace {

const char* const sfName = "tv-sf";
const char* const fmName = "tv-fm";

void addTourEngine(const std::string& name, const std::string& program, Protocol protocol)
{
    auto config = new Config();
    config->name = config->fullName = name;
    config->protocol = protocol;
    config->command = program;
    config->detailsPending = false;
    ASSERT_TRUE(configMng.insert(config, true));
}

class ViewsTournament : public tourviews::ViewsFixture {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        qvgtest::installFileHooks();
        const std::string sf = qvgtest::findProgram("stockfish");
        const std::string fm = qvgtest::findProgram("fairymax");
        if (sf.empty() || fm.empty()) GTEST_SKIP() << "stockfish or fairymax missing";
        addTourEngine(sfName, sf, Protocol::uci);
        addTourEngine(fmName, fm, Protocol::wb);
        tourFileMng.folder = logs.path();
        hooked = true;
        // As the window does: the tick's notices go to the GUI thread, which
        // sends them on the event bus the docks listen to.
        tourMng.tourEventFunc = [](TourEvent notice, int) {
            QMetaObject::invokeMethod(
                qApp,
                [notice] {
                    switch (notice) {
                    case TourEvent::tourStarted:
                        CustomEventMng::doEmitCustomEvent(CustomEventType::tourStarted, 0);
                        break;
                    case TourEvent::tourStopped:
                        CustomEventMng::doEmitCustomEvent(CustomEventType::tourStopped, 0);
                        break;
                    case TourEvent::matchStarted:
                        CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchStarted, 0);
                        break;
                    case TourEvent::matchEnded:
                        CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchCompleted, 0);
                        break;
                    case TourEvent::nextRoundCreated:
                        CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchListChanged, 0);
                        break;
                    case TourEvent::matchListLoaded:
                        CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchListLoaded, 0);
                        break;
                    }
                },
                Qt::QueuedConnection);
        };
    }
    void TearDown() override
    {
        if (hooked) {
            tourMng.shutdownTour();
            EXPECT_TRUE(tourviews::releaseTourGames());
            tourMng.tourEventFunc = nullptr;
            QCoreApplication::processEvents();
            for (const char* name : {sfName, fmName}) configMng.remove(name);
            tourFileMng.folder.clear();
        }
        ViewsFixture::TearDown();
    }

    void setupTournament(int gamesPerPair)
    {
        tourMng.initData();
        tourMng.gameConfig.mode = true;
        tourMng.gameConfig.tablebase = false;
        tourMng.gameConfig.scoreDrawMode = false;
        tourMng.gameConfig.drawIfGameLengthOver = 40;
        tourMng.bookMng.mode = false;
        tourMng.logMode = false;
        tourMng.overrideMode = false;
        tourMng.type = TourType::roundRobin;
        tourMng.gamePerPair = gamesPerPair;
        tourMng.participantList = {sfName, fmName};
        tourMng.setConcurrency(2, false);
        // A depth limit: no game is decided by the clock of a busy machine.
        TimeControllerRecord record;
        record.timeController.setup(TimeControlMode::depth, 3, 0, 0, 1.0);
        tourMng.setTourTimeControl(record);
    }

    bool playing() const
    {
        return tourMng.tourState.load() == static_cast<int32_t>(TourMng::TourState::playing);
    }

    // What a user does to the docks now and then: paints, a tool tip and
    // a preview of every row, a result table refresh.
    void useTheDocks(TourViewWidget& view, TourResultWidget& results, int round)
    {
        view.grab();
        results.grab();
        const int rows = view.model->rowCount();
        TourViewTableView* table = qvgtest::formChild<TourViewTableView>(view, "tableView");
        for (int row = 0; row < rows; ++row) {
            const QRect cell = table->visualRect(view.model->index(row, 0));
            if (cell.isValid()) {
                QWidget* port = table->viewport();
                QCursor::setPos(port->mapToGlobal(cell.center()));
                QHelpEvent tip(QEvent::ToolTip, cell.center(), port->mapToGlobal(cell.center()));
                QApplication::sendEvent(table, &tip);
            }
            if (round % 3 == row % 3) view.showRecordAt(row);
            view.model->data(view.model->index(row, 1), Qt::DisplayRole);
        }
        QToolTip::hideText();
        if (round % 4 == 0) results.updateResult(round % 8 == 0, true, nullptr);
    }

    qvgtest::TempDir logs;
    bool hooked = false;
};

}  // namespace

TEST_F(ViewsTournament, DocksFollowAPlayingTournamentAndANewListWithoutARace)
{
    settings->tour_tooltip = true;
    setupTournament(4);
    ASSERT_TRUE(tourMng.createMatchList());
    ASSERT_EQ(tourMng.getMatchRecordListSize(), 4);

    TourViewWidget view;
    TourResultWidget results(nullptr, nullptr, nullptr, true);
    view.resize(900, 500);
    results.resize(900, 500);
    view.show();
    results.show();
    QApplication::processEvents();

    tourMng.startTournament(TourPurpose::normal);
    ASSERT_TRUE(tourviews::waitUntil([&] { return playing(); }, 20000));

    // While it plays: the docks are used, "Play" gives a finished game back
    // to the tournament once, and a game in play is adjudicated by hand
    // once. The adjudicated game is not the one played again, or its
    // result by hand would be replaced by the new game's.
    bool replayed = false;
    int adjudicated = -1;
    int round = 0;
    const bool finished = tourviews::waitUntil(
        [&] {
            useTheDocks(view, results, round++);
            if (!replayed && playing()) {
                const auto rows = tourMng.getMatchRecordRows();
                for (size_t i = 0; i < rows.size(); ++i) {
                    if (rows[i].state != MatchRecord::completed || static_cast<int>(i) == adjudicated) continue;
                    view.playRecords({static_cast<int>(i)});
                    replayed = true;
                    break;
                }
            }
            if (adjudicated < 0 && playing()) {
                const int size = tourMng.getMatchRecordListSize();
                for (int i = 0; i < size; ++i) {
                    std::string title;
                    bool inPlay = false;
                    if (!tourMng.getRecordGameState(i, title, inPlay) || !inPlay) continue;
                    ManuallyAdjudicateDlg dlg(i, nullptr);
                    qvgtest::formChild<QRadioButton>(dlg, "drawRadioButton")->setChecked(true);
                    qvgtest::formChild<QPushButton>(dlg, "okBtn")->click();
                    adjudicated = i;
                    break;
                }
            }
            return tourMng.tourState.load() == static_cast<int32_t>(TourMng::TourState::finished) ||
                   (tourMng.tourState.load() == 0 && round > 1 && tourMng.uncompletedMatches() == 0);
        },
        300000);
    ASSERT_TRUE(finished) << "the tournament did not end";
    EXPECT_TRUE(replayed);
    ASSERT_GE(adjudicated, 0);
    MatchRecordRow row;
    ASSERT_TRUE(tourMng.getMatchRecordRow(adjudicated, row));
    EXPECT_EQ(row.state, MatchRecord::completed);
    EXPECT_EQ(row.result.reason, ReasonType::adjudication_human);
    EXPECT_EQ(tourMng.uncompletedMatches(), 0);
    ASSERT_TRUE(tourviews::waitUntil([&] { return !results.isComputing(); }, 30000));
    QApplication::processEvents();
    // The result table has both engines.
    EXPECT_EQ(results.resultModel->rowCount(), 2);

    // A new list is made on a thread of its own, as the creation dialog's
    // job does, while the table paints and its rows are asked for.
    tourMng.tourState = 0;
    setupTournament(6);
    std::atomic<bool> made{false}, ok{false};
    std::thread job([&] {
        ok = tourMng.createMatchList();
        made = true;
    });
    int paints = 0;
    while (!made || paints < 3) {
        CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchListChanged, 0);
        useTheDocks(view, results, paints++);
        QApplication::processEvents();
    }
    job.join();
    EXPECT_TRUE(ok.load());
    ASSERT_TRUE(tourviews::waitUntil([&] { return view.model->rowCount() == 6; }, 10000));
    ASSERT_TRUE(tourviews::waitUntil([&] { return !results.isComputing(); }, 30000));
    view.grab();
}
