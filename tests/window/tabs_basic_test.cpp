// Board tabs: reuse of an empty tab, closing the last tab, the recent-tab
// actions, pages kept for reuse while a tournament plays, tab lookups.
#include <QAction>
#include <QPointer>
#include <QTabWidget>

#include "board/item/boardg.h"
#include "board/scene/scene.h"
#include "board/view/tabboard.h"
#include "common/modalanswer.h"
#include "common/promptrecorder.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

// The tests work the board tabs through menu actions, signals of the tab widget and direct calls,
// and then compare the pages with what the window reports about them. Whether a closed page is
// deleted or stored depends on the state in the shared tourMng, which setTourPlaying sets without
// a tournament being played. TearDown makes it idle again before the base fixture cleans up. Where
// a game has moves not saved, a PromptRecorder answers the questions and counts them; the counts
// run on through a test, so each expected number includes the earlier ones.
class TabsTest : public WindowFixture {
protected:
    void TearDown() override
    {
        tourMng.tourState = static_cast<int32_t>(quorvel::TourMng::TourState::idle);
        WindowFixture::TearDown();
    }
    QTabWidget* tabs() { return part<QTabWidget>("tabWidget"); }
    QList<QAction*> shownRecentActions()
    {
        // Keeps the order of recentTabActions, so entry i of the result is the i-th action the
        // user sees.
        QList<QAction*> shown;
        for (QAction* action : window->recentTabActions) {
            if (action->isVisible()) shown << action;
        }
        return shown;
    }
    void setTourPlaying(bool on)
    {
        using State = quorvel::TourMng::TourState;
        tourMng.tourState = static_cast<int32_t>(on ? State::playing : State::idle);
    }
};

TEST_F(TabsTest, NewTabReusesAPageWithoutAGame)
{
    open();
    ASSERT_EQ(tabs()->count(), 1);
    // A page built directly has no game yet, which the check below makes sure of, and that is what
    // makes it fit for reuse.
    auto empty = new TabBoard();
    window->_tabAdd(empty);
    ASSERT_EQ(tabs()->count(), 2);
    ASSERT_EQ(empty->scene()->getGame(), nullptr);

    part("actionNewTab")->trigger();
    // The count stays at 2 because the game went into the empty page. With that page taken, the
    // second trigger has to add a third.
    EXPECT_EQ(tabs()->count(), 2);
    EXPECT_EQ(tabs()->currentWidget(), empty);
    ASSERT_NE(empty->scene()->getGame(), nullptr);
    // The page keeps the number of its game itself, so reuse has to bring it up to date.
    EXPECT_EQ(empty->gameIdNumber, empty->scene()->getGame()->getIdNumber());

    part("actionNewTab")->trigger();
    EXPECT_EQ(tabs()->count(), 3);
}

TEST_F(TabsTest, ClosingTheLastTabLeavesNoMainTab)
{
    open();
    ASSERT_TRUE(part("actionCloseTab")->isEnabled());
    part("actionCloseTab")->trigger();
    EXPECT_EQ(tabs()->count(), 0);
    // QTabWidget gives -1 when it has no page, and the window's lookups have to cope with that.
    EXPECT_EQ(tabs()->currentIndex(), -1);
    EXPECT_EQ(window->mainTabBoard(), nullptr);
    EXPECT_EQ(window->mainGame(), nullptr);
    // Closing again with no tab does nothing.
    window->tabCloseCurrentTab();
    EXPECT_EQ(tabs()->count(), 0);
}

// A tab whose game has moves not saved goes only after Save / Discard /
// Cancel, and is shown while asked about; on closing the window the games
// of the other tabs are asked about too (only the current one is
// auto-saved), and the current tab is the current one again after.
TEST_F(TabsTest, ATabWithMovesNotSavedIsClosedOnlyWhenTheUserSaysSo)
{
    open();
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, "position startpos moves e2e4", -1, true),
              nullptr);
    // Squares count from a8 along the ranks: 1 is b8, and 18 = 2 * 8 + 2 is c6. Made after the
    // position was set up, this move gives the tab something to lose.
    ASSERT_TRUE(window->mainGame()->make(quorvel::Move(1, 18), ""));
    QWidget* edited = tabs()->currentWidget();
    part("actionNewTab")->trigger();
    ASSERT_EQ(tabs()->count(), 2);
    QWidget* fresh = tabs()->currentWidget();
    ASSERT_NE(fresh, edited);

    qvgtest::PromptRecorder recorder;
    recorder.keepAnswer = prompts::Keep::cancel;
    // The edited tab is behind the fresh one here, so it is one of the other tabs, and Cancel
    // makes the answer false.
    EXPECT_FALSE(window->mayGiveUpOtherTabs());
    EXPECT_EQ(recorder.count(prompts::Kind::saveQuestion), 1);
    // Sends what a click on the tab's close button sends. Cancel keeps the page but leaves it in
    // front, where the question was asked.
    emit tabs()->tabCloseRequested(tabs()->indexOf(edited));
    EXPECT_EQ(recorder.count(prompts::Kind::saveQuestion), 2);
    EXPECT_EQ(tabs()->count(), 2);
    EXPECT_EQ(tabs()->currentWidget(), edited);

    // A tab with nothing to lose closes without a word.
    tabs()->setCurrentWidget(fresh);
    recorder.keepAnswer = prompts::Keep::discard;
    EXPECT_TRUE(window->mayGiveUpOtherTabs());
    // Discard lets the window go on, yet the moves still count as not saved: closing the edited
    // tab below asks once more and brings the count to 4.
    EXPECT_EQ(recorder.count(prompts::Kind::saveQuestion), 3);
    EXPECT_EQ(tabs()->currentWidget(), fresh);
    part("actionCloseTab")->trigger();
    EXPECT_EQ(recorder.count(prompts::Kind::saveQuestion), 3);
    ASSERT_EQ(tabs()->count(), 1);
    part("actionCloseTab")->trigger();
    EXPECT_EQ(recorder.count(prompts::Kind::saveQuestion), 4);
    EXPECT_EQ(tabs()->count(), 0);
}

// A game goes on while its tab is behind another (an engine answers there,
// or mates): back in front, the tab shows the move, at the end of the game.
TEST_F(TabsTest, ATabBroughtBackShowsTheMovesMadeMeanwhile)
{
    open();
    // The squares count as in Move(1, 18) above: 3 is d8, and 39 = 4 * 8 + 7 is h4. The second
    // case ends the game by mate, the first leaves it running.
    const struct {
        const char* start;
        quorvel::Move move;
        int moved;   // the square the piece stands on after it
        int left;    // the square it left
    } cases[] = {
        {"position startpos moves e2e4", quorvel::Move(1, 18), 18, 1},                 // 1... Nc6
        {"position startpos moves f2f3 e7e5 g2g4", quorvel::Move(3, 39), 39, 3},       // 2... Qh4#
    };
    // Each case replaces the last one's game, which has a move not saved.
    qvgtest::PromptRecorder recorder;
    recorder.keepAnswer = prompts::Keep::discard;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, c.start, -1, true), nullptr);
        QWidget* behind = tabs()->currentWidget();
        Scene* scene = qobject_cast<Scene*>(window->mainScene());
        ASSERT_NE(scene, nullptr);
        quorvel::Game* game = window->mainGame();
        // Taken before the move and already counting it: the first case starts after 1 ply and
        // expects 2, the second after 3 and expects 4.
        const int plies = quorvel::plyCount(game->getBoard()) + 1;
        part("actionNewTab")->trigger();
        ASSERT_NE(tabs()->currentWidget(), behind);

        ASSERT_TRUE(game->make(c.move, ""));
        // Lets the events of the move be handled while the tab is still behind; otherwise the
        // switch back could come before them and the case would not be tested.
        qvgtest::spin(100);
        tabs()->setCurrentWidget(behind);
        ASSERT_EQ(window->mainScene(), scene);
        // The shown board may catch up through the event loop, so it is waited for and not read at
        // once.
        EXPECT_TRUE(windowtest::waitFor([&] { return quorvel::plyCount(scene->getShowBoard()) == plies; }, 5000))
            << quorvel::plyCount(scene->getShowBoard());
        EXPECT_EQ(quorvel::plyCount(scene->getBoard()), plies);
        EXPECT_FALSE(scene->canGoNext());
        // The picture: the piece stands where it went, not where it was.
        EXPECT_NE(scene->getBoardG()->pieceAt(c.moved), nullptr);
        EXPECT_EQ(scene->getBoardG()->pieceAt(c.left), nullptr);
    }
}

TEST_F(TabsTest, RecentTabActionsFollowTheTabs)
{
    open();
    window->updateRecentTabActions();
    EXPECT_TRUE(shownRecentActions().isEmpty());
    // The ten actions exist from the start and sit in the menu; with a single tab they are merely
    // hidden.
    ASSERT_EQ(window->recentTabActions.size(), 10);
    for (QAction* action : window->recentTabActions)
        EXPECT_TRUE(part<QMenu>("menuWindows")->actions().contains(action));

    // Starts at 1 because open() made the first tab: 1 + 11 = 12 pages, two more than there are
    // actions.
    for (int i = 1; i < 12; i++) window->_tabNew(quorvel::ChessVariant::standard, nullptr, false);
    ASSERT_EQ(tabs()->count(), 12);
    tabs()->setCurrentIndex(3);
    window->updateRecentTabActions();
    const QList<QAction*> shown = shownRecentActions();
    ASSERT_EQ(shown.size(), 10);
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        auto page = qobject_cast<TabBoard*>(tabs()->widget(i));
        // The action carries the game's number and not the tab's position.
        EXPECT_EQ(shown.at(i)->data().toInt(), page->gameIdNumber);
        EXPECT_EQ(shown.at(i)->text(), tabs()->tabText(i));
        // Exactly one entry is checked, that of the current tab.
        EXPECT_EQ(shown.at(i)->isChecked(), i == 3);
    }

    // An entry brings its tab to the front.
    shown.at(7)->trigger();
    EXPECT_EQ(tabs()->currentIndex(), 7);
}

TEST_F(TabsTest, ClosedPagesAreKeptOnlyWhileATournamentPlays)
{
    open();
    for (int i = 0; i < 3; i++) window->_tabNew(quorvel::ChessVariant::standard, nullptr, false);
    ASSERT_EQ(tabs()->count(), 4);

    // Not playing: a closed page is deleted.
    QPointer<QWidget> first = tabs()->widget(0);
    window->tabClose(0, false);
    EXPECT_EQ(window->storedTabCount(), 0);
    EXPECT_TRUE(first.isNull());

    setTourPlaying(true);
    // After the close above, index 0 is the page that stood second.
    QPointer<QWidget> kept = tabs()->widget(0);
    window->tabClose(0, false);
    EXPECT_EQ(window->storedTabCount(), 1);
    ASSERT_FALSE(kept.isNull());
    // Taken out of the tab widget, the stored page has no parent that would delete it, so the
    // window has to.
    EXPECT_EQ(kept->parent(), nullptr);

    // The next new page comes from the store.
    window->tabClose(0, false);
    ASSERT_EQ(window->storedTabCount(), 2);
    window->_tabNew(quorvel::ChessVariant::standard, nullptr, true);
    // Two pages were stored and one was taken out for the new tab: 2 - 1 = 1.
    EXPECT_EQ(window->storedTabCount(), 1);

    // The stop of the tournament deletes what is left in the store.
    setTourPlaying(false);
    // The event is delivered by hand, so a receiver has to be set. The state is made idle first,
    // as it would be at a real stop.
    ASSERT_TRUE(tourMng.tourEventFunc);
    tourMng.tourEventFunc(quorvel::TourEvent::tourStopped, -1);
    // The store may be emptied later by the event loop, hence the wait.
    EXPECT_TRUE(windowtest::waitFor([&] { return window->storedTabCount() == 0; }, 5000));
}

TEST_F(TabsTest, StoredPagesGoWithTheWindow)
{
    open();
    window->_tabNew(quorvel::ChessVariant::standard, nullptr, false);
    setTourPlaying(true);
    QPointer<QWidget> kept = tabs()->widget(1);
    window->tabClose(1, false);
    ASSERT_EQ(window->storedTabCount(), 1);
    window.reset();
    // Destroying the tab widget would not reach this page, since it has no parent; a null pointer
    // shows that the window deleted it itself.
    EXPECT_TRUE(kept.isNull());
}

TEST_F(TabsTest, LookupsAndClosingByIdNumber)
{
    open();
    window->_tabNew(quorvel::ChessVariant::standard, nullptr, false);
    window->_tabNew(quorvel::ChessVariant::standard, nullptr, false);
    auto page = qobject_cast<TabBoard*>(tabs()->widget(1));
    Scene* scene = page->scene();
    const int gameId = scene->getGame()->getIdNumber();

    // Game and scene have separate numbers with a lookup for each, and both have to lead to the
    // same scene.
    EXPECT_EQ(window->sceneWithGameIdNumber(gameId), scene);
    EXPECT_EQ(window->sceneWithSceneIdNumber(scene->sceneIdNumber), scene);
    EXPECT_EQ(window->sceneWithGameIdNumber(-77), nullptr);

    // An unknown number finds nothing and closes nothing, so the count stays at 3.
    window->tabCloseWithGameIdNumber(-77);
    EXPECT_EQ(tabs()->count(), 3);
    window->tabCloseWithGameIdNumber(gameId);
    EXPECT_EQ(tabs()->count(), 2);
    EXPECT_EQ(window->sceneWithGameIdNumber(gameId), nullptr);

    // With the middle page closed, the third page has moved up to index 1.
    auto last = qobject_cast<TabBoard*>(tabs()->widget(1));
    window->tabCloseWithScenceIdNumber(last->scene()->sceneIdNumber);
    EXPECT_EQ(tabs()->count(), 1);
}

TEST_F(TabsTest, OpenIfNotExistedShowsAGameOnce)
{
    open();
    // The game is created in the manager alone, without a tab, so the first call below has to open
    // one.
    quorvel::Game* game = gameMng.createMatch(quorvel::ChessVariant::standard, quorvel::GameType::normal,
                                              BaseWindow::freeGameIndex(), 424242, quorvel::Game::NewGameType::plain,
                                              quorvel::Human::humanName, quorvel::Human::humanName, std::string(), {}, nullptr);
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(window->tab_openIfNotExisted(game, true));
    const int count = tabs()->count();
    EXPECT_EQ(window->mainGame(), game);
    // Puts another tab in front, so the second call has something to do: it returns false for
    // "nothing opened" but still brings the game's tab forward.
    tabs()->setCurrentIndex(0);
    EXPECT_FALSE(window->tab_openIfNotExisted(game, true));
    EXPECT_EQ(tabs()->count(), count);
    EXPECT_EQ(window->mainGame(), game);
    EXPECT_FALSE(window->tab_openIfNotExisted(nullptr, true));
}

TEST_F(TabsTest, NewGameIndexesAreDrawnAgainWhileEitherManagerHoldsThem)
{
    // One index is taken in each manager, 9001 here and 9002 in tourMng, so a search that asked
    // just one of them would return a used number. No window is needed.
    quorvel::Game* held = gameMng.createMatch(quorvel::ChessVariant::standard, quorvel::GameType::normal, 9001, 9101,
                                              quorvel::Game::NewGameType::plain, quorvel::Human::humanName, quorvel::Human::humanName, std::string(), {}, nullptr);
    quorvel::Game* tourHeld = tourMng.createMatch(quorvel::ChessVariant::standard, quorvel::GameType::tournament,
                                                  9002, 9102, quorvel::Game::NewGameType::plain, quorvel::Human::humanName, quorvel::Human::humanName,
                                                  std::string(), {}, nullptr);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(tourHeld, nullptr);
    ASSERT_EQ(gameMng.getGameWithIdx(9001), held);
    ASSERT_EQ(tourMng.getGameWithIdx(9002), tourHeld);

    std::vector<int> candidates = {9001, 9002, 9001, 9003};
    size_t next = 0;
    // The draws go 9001 (held by gameMng), 9002 (held by tourMng), 9001 again, then 9003, which is
    // free. A fifth draw would make at() throw.
    const int idx = BaseWindow::freeGameIndex([&] { return candidates.at(next++); });
    EXPECT_EQ(idx, 9003);
    // All four candidates were used, so the search stopped at the first free one and skipped none.
    EXPECT_EQ(next, candidates.size());
    // Both managers outlive the test, so the games are removed to free their indexes for later
    // ones.
    gameMng.removeAllGames();
    tourMng.removeAllGames();
}

}  // namespace
