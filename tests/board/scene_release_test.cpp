// Scenes and previews closed while their Stockfish games play: no listener of
// a closed scene stays on a game, a closed view's private game leaves
// gameMng, and the games go on (or go back) without the scene. Built with
// -fsanitize=thread or -fsanitize=address it must run clean.
#include <QTest>

#include "board/scene/scene.h"
#include "board/view/clockandboard.h"
#include "common/testdata.h"
#include "game/model/game.h"
#include "scenetesthelper.h"

using namespace quorvel;
using namespace scenetest;

namespace {

class SceneRelease : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        savedTimeControl = gameMng.timeControllerRecord;
        gameMng.timeControllerRecord = TimeControllerRecord();
        gameMng.timeControllerRecord.timeController.setup(TimeControlMode::movetime, 0, 0.05, 0, 0.5);
        // A busy machine may starve an engine past half a second for a
        // move: the games must go on, not end on time.
        gameMng.timeControllerRecord.timeController.margin = 30;
    }
    void TearDown() override
    {
        gameMng.timeControllerRecord = savedTimeControl;
        SceneFixture::TearDown();
    }

    // Read under the locks the reporting threads take.
    static bool listens(Game* game, int sceneId)
    {
        GameCallback& cb = game->getCallback();
        auto has = [sceneId](std::mutex& mutex, const auto& map) {
            std::lock_guard<std::mutex> guard(mutex);
            return map.count(sceneId) > 0;
        };
        return has(cb.eventMutex, cb.eventFuncs) || has(cb.logMutex, cb.logFuncs) ||
               has(cb.scoreMutex, cb.scoreFuncs) || has(cb.resignMutex, cb.resignFuncs);
    }

    // A main board with a Stockfish game that is playing.
    ClockAndBoard* playingView(const char* white, const char* black)
    {
        ClockAndBoard* view = makeView();
        view->scene()->createGame(ChessVariant::standard, SceneBasic::createFromPgnText,
                                  QString("[White \"%1\"]\n[Black \"%2\"]\n\n*\n").arg(white, black),
                                  GameType::normal, -1);
        Game* g = view->scene()->getGame();
        EXPECT_NE(g, nullptr);
        if (!g) return view;
        EXPECT_TRUE(waitUntil([g] { return g->getState() >= GameState::pausing; }, 30000));
        if (g->getState() == GameState::pausing) g->flipPause();
        EXPECT_TRUE(waitUntil([g] { return plies(g->getBoard()) >= 2; }, 60000));
        return view;
    }

    TimeControllerRecord savedTimeControl;
};

}  // namespace

TEST_F(SceneRelease, ClosingScenesAndPreviewsWhileGamesPlay)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    EngineConfigs configs;
    configs.add("rel-a", sf);
    configs.add("rel-b", sf);

    ClockAndBoard* main = playingView("rel-a", "rel-b");
    Game* game = main->scene()->getGame();
    ASSERT_NE(game, nullptr);
    const int gameId = game->idNumber;

    // Previews come and go while the engines move and log.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto preview = std::make_unique<ClockAndBoard>(nullptr, boardPurposeActiveGame);
        preview->resize(300, 330);
        preview->show();
        preview->scene()->createWithGame(game);
        const int previewId = preview->scene()->sceneIdNumber;
        EXPECT_TRUE(listens(game, previewId));
        const int at = plies(game->getBoard());
        waitUntil([&] { return plies(game->getBoard()) > at; }, 10000);
        if (round % 2) preview->scene()->setupViewState(SceneBasic::viewStateNone);
        preview.reset();
        EXPECT_FALSE(listens(game, previewId));
        EXPECT_NE(gameMng.getGameWithIdNumber(gameId), nullptr);

        // A board view's own game goes with it, made and closed mid-game.
        auto embedded = std::make_unique<ClockAndBoard>(nullptr, boardPurposeEmbedded);
        Game* own = embedded->scene()->getGame();
        ASSERT_NE(own, nullptr);
        const int ownId = own->idNumber;
        const int embeddedId = embedded->scene()->sceneIdNumber;
        embedded.reset();
        EXPECT_TRUE(waitUntil([&] { return gameMng.getGameWithIdNumber(ownId) == nullptr; }, 60000));
        EXPECT_FALSE(listens(game, embeddedId));
    }

    // The main board closes while its game plays: the game is handed back,
    // its engines go, and no queued signal reaches the freed scene.
    const int mainId = main->scene()->sceneIdNumber;
    ClockAndBoard* second = playingView("rel-b", "rel-a");
    Game* other = second->scene()->getGame();
    ASSERT_NE(other, nullptr);
    const int otherId = other->idNumber;
    views.erase(views.begin());
    EXPECT_TRUE(waitUntil([&] { return gameMng.getGameWithIdNumber(gameId) == nullptr; }, 60000));
    EXPECT_FALSE(listens(other, mainId));
    // The other scene still follows its own game.
    const int otherAt = plies(other->getBoard());
    EXPECT_TRUE(waitUntil([&] { return plies(other->getBoard()) > otherAt; }, 30000));
    EXPECT_TRUE(waitUntil([&] { return plies(second->scene()->getShowBoard()) >= otherAt + 1; }, 10000));
    views.clear();
    EXPECT_TRUE(waitUntil([&] { return gameMng.getGameWithIdNumber(otherId) == nullptr; }, 60000));
}
