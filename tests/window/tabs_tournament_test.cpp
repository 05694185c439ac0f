// A tournament of Stockfish and Fairy-Max driven through the tournament
// manager while the tab window follows it: game tabs open and close, the
// pages alive stay bounded, and a start after many tab switches starts once.
#include <QPointer>
#include <QTabWidget>

#include <algorithm>

#include "board/scene/scene.h"
#include "board/view/tabboard.h"
#include "busrecorder.h"
#include "common/testdata.h"
#include "engine/configs/configmng.h"
#include "game/model/game.h"
#include "game/tourmng/tourfilemng.h"
#include "game/tourmng/tourmng.h"
#include "uikit/settings/settings.h"
#include "windowfixture.h"

namespace {

using windowtest::BusRecorder;
using windowtest::WindowFixture;
using windowtest::waitFor;

// ASSERT_TRUE needs a function returning void and leaves only this helper when it fails, so SetUp
// would go on to its next statement.
void addEngine(const std::string& name, const std::string& program, quorvel::Protocol protocol)
{
    auto config = new quorvel::Config();
    config->name = config->fullName = name;
    config->protocol = protocol;
    config->command = program;
    config->detailsPending = false;
    ASSERT_TRUE(quorvel::configMng.insert(config, true));
}

class TabsTournament : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        const std::string sf = qvgtest::findProgram("stockfish");
        const std::string fm = qvgtest::findProgram("fairymax");
        // A skip here ends SetUp before any engine is added. The test body does not run, but
        // TearDown still does, so it has to cope with missing engines and no window.
        if (sf.empty() || fm.empty()) GTEST_SKIP() << "stockfish or fairymax missing";
        addEngine("tabs-sf", sf, quorvel::Protocol::uci);
        addEngine("tabs-fm", fm, quorvel::Protocol::wb);
        quorvel::tourFileMng.folder = dir.path();
    }
    void TearDown() override
    {
        // The tournament is shut down first, while the window and both engine configurations it
        // works with still exist.
        tourMng.shutdownTour();
        // Null if the test was skipped before open() ran.
        if (window) CustomEventMng::removeConnect(window.get());
        for (const char* name : {"tabs-sf", "tabs-fm"}) quorvel::configMng.remove(name);
        quorvel::tourFileMng.folder.clear();
        WindowFixture::TearDown();
    }

    QTabWidget* tabs() { return part<QTabWidget>("tabWidget"); }

    // Counts the tabs whose game belongs to a tournament. A page that is no TabBoard, has no scene
    // or has no game adds 0, and a true comparison adds 1.
    int tournamentTabs()
    {
        int n = 0;
        for (int i = 0; i < tabs()->count(); i++) {
            auto page = qobject_cast<TabBoard*>(tabs()->widget(i));
            const quorvel::Game* game = page && page->scene() ? page->scene()->getGame() : nullptr;
            n += game && game->getGameType() == quorvel::GameType::tournament;
        }
        return n;
    }

    // Two participants make one pair, so round robin gives exactly the requested number of
    // matches: games = 6 yields 6 records. Depth 3 searches and the length limit of 40 keep each
    // game short.
    void setupTournament(int games)
    {
        tourMng.initData();
        tourMng.gameConfig.mode = true;
        tourMng.gameConfig.tablebase = false;
        tourMng.gameConfig.scoreDrawMode = false;
        tourMng.gameConfig.drawIfGameLengthOver = 40;
        tourMng.bookMng.mode = false;
        tourMng.logMode = false;
        tourMng.overrideMode = false;
        tourMng.type = quorvel::TourType::roundRobin;
        tourMng.gamePerPair = games;
        tourMng.participantList = {"tabs-sf", "tabs-fm"};
        tourMng.concurrency = 2;
        quorvel::TimeControllerRecord record;
        record.timeController.setup(quorvel::TimeControlMode::depth, 3, 0, 0, 1.0);
        tourMng.setTourTimeControl(record);
        ASSERT_TRUE(tourMng.createMatchList());
        ASSERT_EQ(tourMng.getMatchRecordListSize(), games);
    }
};

TEST_F(TabsTournament, GameTabsOpenAndCloseWithBoundedPages)
{
    settings->tour_showGameMode = 1;
    open();
    CustomEventMng::doConnect(window.get());
    BusRecorder bus;
    setupTournament(6);

    tourMng.startTournament(false);
    int maxTourTabs = 0;
    // QPointer turns null when its page is deleted, so pages can be remembered here without
    // keeping them alive or leaving dangling pointers.
    QList<QPointer<TabBoard>> seen;
    // The predicate also samples the tabs at each poll. A tab that opens and closes between two
    // polls is missed, which is why only a minimum of one tournament tab is expected below.
    const bool finished = waitFor(
        [&] {
            for (int i = 0; i < tabs()->count(); i++) {
                QPointer<TabBoard> page = qobject_cast<TabBoard*>(tabs()->widget(i));
                if (page && !seen.contains(page)) seen << page;
            }
            maxTourTabs = std::max(maxTourTabs, tournamentTabs());
            return tourMng.tourState.load() == static_cast<int32_t>(quorvel::TourMng::TourState::finished);
        },
        240000);
    ASSERT_TRUE(finished);
    EXPECT_GE(maxTourTabs, 1);

    // After the stop the ended tabs close and the store is emptied: every
    // page that ever showed a game is in the tab widget or deleted.
    EXPECT_TRUE(waitFor(
        [&] { return tournamentTabs() == 0 && bus.count(CustomEventType::tourStopped) == 1; }, 15000));
    EXPECT_EQ(window->storedTabCount(), 0);
    int alive = 0;
    for (const QPointer<TabBoard>& page : seen) {
        if (page.isNull()) continue;
        alive++;
        EXPECT_NE(tabs()->indexOf(page), -1) << "a page lives outside the tabs";
    }
    // Equal counts show that the surviving pages are exactly the ones in the tab widget.
    EXPECT_EQ(alive, tabs()->count());
    EXPECT_GE(bus.count(CustomEventType::tourMatchStarted), 6);
    EXPECT_GE(bus.count(CustomEventType::tourMatchCompleted), 6);
    EXPECT_EQ(bus.count(CustomEventType::tourStopped), 1);
}

TEST_F(TabsTournament, StartsOnceAfterManyTabSwitches)
{
    open();
    CustomEventMng::doConnect(window.get());
    for (int i = 0; i < 3; i++) window->_tabNew(quorvel::ChessVariant::standard, nullptr, false);
    // With four tabs, for example, 24 steps select each one six times. A start handler connected
    // again on each switch would then run several times for one signal.
    for (int i = 0; i < 24; i++) tabs()->setCurrentIndex(i % tabs()->count());
    BusRecorder bus;
    setupTournament(2);

    emit window->signalStartTournament(true);
    ASSERT_TRUE(waitFor([&] { return bus.count(CustomEventType::tourStarted) >= 1; }, 10000));
    // The predicate never holds, so this spends its whole time limit and gives a second start time
    // to arrive before the exact count is checked.
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(bus.count(CustomEventType::tourStarted), 1);
    EXPECT_GE(bus.count(CustomEventType::tourMatchListChanged), 1);
    tourMng.stopTournament();
}

}  // namespace
