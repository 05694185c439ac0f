// The grid of running games: which games appear, the limit, sizes, the
// high-score frame and hiding the dock.
#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QSpinBox>

#include "board/scenetesthelper.h"
#include "common/formchild.h"
#include "core/score/enginescore.h"
#include "panels/activegames/activegamerules.h"
#include "panels/activegames/activegamewidget.h"
#include "panels/boardview/boardviews.h"
#include "uikit/layout/flowlayout.h"

namespace {

using scenetest::waitUntil;

// Runs the active-games panel against real games that stand on main board tabs. A test writes the
// settings first, then builds the panel, which picks them up; later changes go either through the
// form, which applies them itself, or straight into the settings followed by an explicit update.
// The panel sits inside a host widget that plays the dock, so hiding the host hides the panel.
// Games made without a tab are kept apart and handed back to the game manager at the end.
class ActiveGamesTest : public scenetest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(420, 700);
        host->show();
    }
    void TearDown() override
    {
        // The panel is a child of host but also has its own owner here. Were host reset first, Qt
        // would delete the panel with it and this pointer would delete it a second time.
        panel.reset();
        host.reset();
        for (quorvel::Game* game : loose) gameMng.returnGame(game);
        SceneFixture::TearDown();
    }

    // A normal game on a main board tab.
    quorvel::Game* gameOnTab()
    {
        ClockAndBoard* view = makeView();
        view->scene()->createGame(quorvel::ChessVariant::standard, SceneBasic::createFromFen, QString(),
                                  quorvel::GameType::normal, -1);
        // The result may be null, so tests that use the game assert on it first.
        return view->scene()->getGame();
    }

    ActiveGameWidget* makePanel()
    {
        // Call this after the settings are written. The fixture keeps ownership, so the returned
        // pointer is good only until the next call or TearDown.
        panel = std::make_unique<ActiveGameWidget>(host.get());
        panel->resize(400, 600);
        panel->show();
        QCoreApplication::processEvents();
        return panel.get();
    }

    QSet<int> shownIds() const
    {
        QSet<int> ids;
        for (int i = 0; i < panel->boardCount(); ++i) {
            PreviewBoardViewWidget* preview = panel->boardAt(i);
            // Empty slots and previews without a game are skipped. Because the result is a set, a
            // game shown twice would count once.
            if (preview && preview->scene()->getGame()) ids.insert(preview->gameIdNumber);
        }
        return ids;
    }

    // Declared before panel, so that member destruction also takes the panel first.
    std::unique_ptr<QWidget> host;
    std::unique_ptr<ActiveGameWidget> panel;
    // Games created without a tab; TearDown returns them to gameMng.
    std::vector<quorvel::Game*> loose;
};

TEST_F(ActiveGamesTest, TheFormFollowsTheSettings)
{
    settings->show_active_games_limitMode = true;
    settings->show_active_games_limitGameMax = 7;
    settings->show_active_games_gameRow = 3;
    settings->show_active_games_highlightScore = 5;
    ActiveGameWidget* widget = makePanel();
    EXPECT_EQ(widget->windowTitle(), "Playing games");
    EXPECT_EQ(qvgtest::formChild<QComboBox>(*widget, "gameTypeComboBox")->count(), 3);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(*widget, "gameTypeComboBox")->itemText(2), "All games");
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(*widget, "limitCheckBox")->isChecked());
    // isVisible() is true only when every ancestor is shown too, which is why SetUp shows the
    // host.
    EXPECT_TRUE(qvgtest::formChild<QSpinBox>(*widget, "limitSpinBox")->isVisible());
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(*widget, "limitSpinBox")->value(), 7);
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(*widget, "gamePerRowSpinBox")->value(), 3);
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(*widget, "gamePerRowSpinBox")->maximum(), 8);
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(*widget, "highLightCheckBox")->isChecked());
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(*widget, "highLightScoreSpinBox")->value(), 5);
    EXPECT_EQ(qvgtest::formChild<QScrollArea>(*widget, "scrollArea")->toolTip(), "Double click to open a game");

    // Every change is written at once.
    qvgtest::formChild<QCheckBox>(*widget, "limitCheckBox")->setChecked(false);
    EXPECT_FALSE(qvgtest::formChild<QSpinBox>(*widget, "limitSpinBox")->isVisible());
    qvgtest::formChild<QSpinBox>(*widget, "gamePerRowSpinBox")->setValue(4);
    qvgtest::formChild<QComboBox>(*widget, "gameTypeComboBox")->setCurrentIndex(2);
    qvgtest::formChild<QSpinBox>(*widget, "highLightScoreSpinBox")->setValue(2);
    // Reading the settings back replaces the values in memory, so the checks below prove that the
    // form stored them.
    settings->load();
    EXPECT_FALSE(settings->show_active_games_limitMode);
    EXPECT_EQ(settings->show_active_games_gameRow, 4);
    EXPECT_EQ(settings->show_active_games_type, 2);
    EXPECT_EQ(settings->show_active_games_highlightScore, 2);
}

TEST_F(ActiveGamesTest, GamesOnTabsAppearUpToTheLimit)
{
    std::vector<quorvel::Game*> games;
    for (int i = 0; i < 4; ++i) games.push_back(gameOnTab());
    for (quorvel::Game* game : games) ASSERT_NE(game, nullptr);
    // A game on no board tab is left out.
    quorvel::Game* hidden = gameMng.createMatch(quorvel::ChessVariant::standard, quorvel::GameType::normal, -1, -1,
                                                quorvel::Game::NewGameType::plain, "hm::Human", "hm::Human",
                                                std::string(), {}, nullptr);
    ASSERT_NE(hidden, nullptr);
    // Registered at once, so TearDown returns the game even if a later assertion ends the test.
    loose.push_back(hidden);
    EXPECT_EQ(hidden->viewCount.load(), 0);

    ActiveGameWidget* widget = makePanel();
    QSet<int> expected;
    for (quorvel::Game* game : games) expected.insert(game->getIdNumber());
    EXPECT_EQ(shownIds(), expected);
    EXPECT_FALSE(shownIds().contains(hidden->getIdNumber()));
    // Each view of a game raises its count: the tab gives 1 and the preview makes it 2. The game
    // without a tab stays at 0.
    for (quorvel::Game* game : games) EXPECT_EQ(game->viewCount.load(), 2) << "tab and preview";

    struct Case {
        int type;
        bool limit;
        int max;
        int shown;
    };
    // Four games are on tabs. With the limit off the maximum is ignored, so {0, false, 3} shows 4.
    // Type 1 matches none of these normal games, and type 2, the form's "All games", still shows 4
    // and not 5, because the game without a tab stays out.
    const Case cases[] = {
        {0, true, 3, 3}, {0, false, 3, 4}, {0, true, 1, 1}, {1, false, 20, 0}, {2, false, 20, 4}, {2, true, 2, 2},
    };
    for (const Case& c : cases) {
        settings->show_active_games_type = c.type;
        settings->show_active_games_limitMode = c.limit;
        settings->show_active_games_limitGameMax = c.max;
        // The settings were written past the form, so the panel has to be told to rebuild.
        widget->updateActiveGames();
        EXPECT_EQ(shownIds().size(), c.shown) << "type " << c.type << " limit " << c.limit << " " << c.max;
        // Counted apart from shownIds(), which would pass over a preview left in the grid without
        // a game.
        int previews = 0;
        for (int i = 0; i < widget->boardCount(); ++i) previews += widget->boardAt(i) ? 1 : 0;
        EXPECT_EQ(previews, c.shown) << "normal games are never parked";
    }

    // Hiding the dock removes every preview; showing it again rebuilds.
    settings->show_active_games_limitMode = false;
    // Hiding the host alone is not what is checked; the update that follows finds the panel hidden
    // and drops the previews. That brings each game back to the one view of its tab.
    host->hide();
    widget->updateActiveGames();
    EXPECT_EQ(widget->boardCount(), 0);
    for (quorvel::Game* game : games) EXPECT_EQ(game->viewCount.load(), 1);
    host->show();
    widget->updateActiveGames();
    EXPECT_EQ(shownIds(), expected);
    // An index outside the grid, on either side, answers null.
    EXPECT_EQ(widget->boardAt(-1), nullptr);
    EXPECT_EQ(widget->boardAt(widget->boardCount()), nullptr);
}

TEST_F(ActiveGamesTest, PreviewsTakeTheComputedSize)
{
    for (int i = 0; i < 5; ++i) ASSERT_NE(gameOnTab(), nullptr);
    settings->show_active_games_gameRow = 2;
    ActiveGameWidget* widget = makePanel();
    // Asserted because the loop below dereferences boardAt(i) for all five.
    ASSERT_EQ(widget->boardCount(), 5);
    const QSize area = qvgtest::formChild<QScrollArea>(*widget, "scrollArea")->size();
    widget->setupAllBoardSizes();
    // The expected size comes from the same rule function, so this test covers what the panel
    // feeds it: the size of the scroll area itself, no margin or spacing, five games and two per
    // row.
    const QSize expected = activegames::previewSize(area.width(), area.height(), 0, 0, 5, 2);
    EXPECT_EQ(widget->size4Board(), expected);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(widget->boardAt(i)->minimumSize(), expected);
    EXPECT_EQ(widget->boardAt(0)->getPurpose(), boardPurposeActiveGame);
    EXPECT_EQ(widget->boardAt(0)->scene()->getBoardG()->getPurpose(), boardPurposeActiveGame);
}

TEST_F(ActiveGamesTest, HighScoresFrameThePreview)
{
    quorvel::Game* game = gameOnTab();
    ASSERT_NE(game, nullptr);
    // The setting is in pawns while engine scores are in hundredths, so 3 stands for a threshold
    // of 300.
    settings->show_active_games_highlightScore = 3;
    ActiveGameWidget* widget = makePanel();
    ASSERT_EQ(widget->boardCount(), 1);
    BoardG* item = widget->boardAt(0)->scene()->getBoardG();
    EXPECT_FALSE(item->highlighted);

    // Three scored moves, +350, +120, -400: framed.
    {
        quorvel::BoardCore* board = game->getBoard();
        const int moves[][2] = {{52, 36}, {12, 28}, {62, 45}};
        const int scores[] = {350, 120, -400};
        // The moves come first because each one adds the history entry that its score is written
        // into below.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(board->checkMake(moves[i][0], moves[i][1], 0));
        // Held only for the writes to the history; the block ends, and the lock with it, before
        // the panel reads the board.
        std::lock_guard<std::mutex> guard(board->dataMutex);
        for (int i = 0; i < 3; ++i) {
            quorvel::EngineScore line;
            line.depth = 12;
            line.score = scores[i];
            board->histList[size_t(i)].engineScores = {line};
        }
    }
    // The scores went straight into the history, so the frame is worked out on request. At 300,
    // both 350 and 400 are hits, which makes two of three.
    widget->updateHighLightThresholdForAllBoards();
    EXPECT_TRUE(item->highlighted);
    // From here the form's own signals refresh the frame, with no further call.
    qvgtest::formChild<QCheckBox>(*widget, "highLightCheckBox")->setChecked(false);
    EXPECT_FALSE(item->highlighted);
    qvgtest::formChild<QCheckBox>(*widget, "highLightCheckBox")->setChecked(true);
    EXPECT_TRUE(item->highlighted);
    // At 4 the threshold is 400: 350 falls short and only -400 still hits.
    qvgtest::formChild<QSpinBox>(*widget, "highLightScoreSpinBox")->setValue(4);
    EXPECT_FALSE(item->highlighted) << "+350 and -400 against 4 pawns: one hit";
}

}  // namespace
