#pragma once
// A stand-in main window for the chart, statistics and book panels: a window
// interface whose main game is a real game of gameMng between two humans,
// and a main scene holding copies of that game's board.
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "app/dialogs/nullwindowservices.h"
#include "board/scene/metatypes.h"
#include "board/scene/scenebasic.h"
#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "core/board/boardcore.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"

namespace panelhost {

class HostWindow : public NullWindowServices {
public:
    QWidget* mainWidget() override { return nullptr; }
    quorvel::Game* mainGame() override { return game; }
    SceneBasic* mainScene() override { return scene; }
    quorvel::Game* game = nullptr;
    SceneBasic* scene = nullptr;
};

// A scene that only keeps the board copies.
class HostScene : public SceneBasic {
public:
    HostScene() : SceneBasic(boardPurposeMain) {}
    void createGame(quorvel::ChessVariant, CreateGameType, QString, quorvel::GameType, int) override {}
    void autoSaveGame() override {}
    void updateSpecialString() override {}
    void updateAllBubbles() override {}
    void tryMove(PieceG*, int, int) override {}

    void attach(quorvel::Game* g)
    {
        game = g;
        cloneBoards();
    }
    void detach() { game = nullptr; }
    // The show board steps back to ply (records kept: ply).
    void showPly(int ply)
    {
        std::lock_guard<std::mutex> lock(showBoard->dataMutex);
        showBoard->histList.resize(static_cast<size_t>(ply));
    }
};

class PanelHostFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        registerSceneMetaTypes();
        scene = std::make_unique<HostScene>();
        window.scene = scene.get();
        WindowServices::instance = &window;
    }
    void TearDown() override
    {
        WindowServices::instance = nullptr;
        endGame();
        scene.reset();
        SettingsFixture::TearDown();
    }

    // A game between two humans with the moves (coordinates, "e2e4 e7e5").
    quorvel::Game* startGame(const std::string& moves = std::string())
    {
        endGame();
        game = gameMng.createMatch(quorvel::ChessVariant::standard, quorvel::GameType::normal, std::rand(),
                                   std::rand(), quorvel::Game::NewGameType::plain, "hm::Human", "hm::Human",
                                   std::string(), {}, nullptr);
        if (!game) return nullptr;
        game->viewCount++;
        window.game = game;
        play(moves);
        return game;
    }

    // Makes the moves on the game's own board and refreshes the scene.
    void play(const std::string& moves)
    {
        quorvel::BoardCore* own = game->getBoard();
        size_t start = 0;
        while (start < moves.size()) {
            size_t end = moves.find(' ', start);
            if (end == std::string::npos) end = moves.size();
            const std::string word = moves.substr(start, end - start);
            start = end + 1;
            if (word.size() < 4) continue;
            const int from = own->coordinateStringToPos(word.substr(0, 2), quorvel::moveFormat);
            const int dest = own->coordinateStringToPos(word.substr(2, 2), quorvel::moveFormat);
            EXPECT_TRUE(own->checkMake(from, dest, 0)) << word;
        }
        scene->attach(game);
    }

    void endGame()
    {
        if (!game) return;
        scene->detach();
        window.game = nullptr;
        game->viewCount--;
        gameMng.returnGame(game);
        game = nullptr;
        // Returned games are deleted by the manager's own tick.
        qvgtest::waitFor([] { return gameMng.gameList_size() == 0; }, 10000);
    }

    HostWindow window;
    std::unique_ptr<HostScene> scene;
    quorvel::Game* game = nullptr;
};

}  // namespace panelhost
