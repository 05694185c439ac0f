#pragma once
// The game dialogs on the offscreen platform: a fresh settings object, a
// stand-in main window that offers one scene's game as the main game, and a
// scene that records what the analysis dialog hands to it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/nullwindowservices.h"
#include "board/scene/metatypes.h"
#include "board/scene/scene.h"
#include "common/settingsfixture.h"
#include "core/board/boardcore.h"
#include "core/board/chessboard.h"
#include "core/board/lockedreads.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/stringlib.h"

namespace gamedialogstest {

// Runs the event loop until done() holds or boundMs passed.
inline bool waitUntil(const std::function<bool()>& done, int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

// The main window as the dialogs see it.
struct DialogWindow : NullWindowServices {
    quorvel::Game* game = nullptr;
    SceneBasic* scene = nullptr;
    quorvel::Game* mainGame() override { return game; }
    SceneBasic* mainScene() override { return scene; }
};

// What the analysis dialog passed to Scene::analysis.
struct AnalysisCall {
    quorvel::AnalyseMode mode = quorvel::AnalyseMode::none;
    QStringList engines;
    bool white = false, black = false, forward = false;
    int from = -1, to = -1, threshold = -1;
    quorvel::TimeControllerRecord timeControl;
    bool threat = false;
    bool replaceEvaluations = false;
};

class RecordingScene : public Scene {
public:
    RecordingScene() : Scene(boardPurposeMain) {}
    void analysis(quorvel::AnalyseMode mode, const QStringList& engines, bool white, bool black, bool forward,
                  int from, int to, int threshold, const quorvel::TimeControllerRecord& timeControl,
                  bool threat, bool replaceEvaluations) override
    {
        AnalysisCall call;
        call.mode = mode;
        call.engines = engines;
        call.white = white;
        call.black = black;
        call.forward = forward;
        call.from = from;
        call.to = to;
        call.threshold = threshold;
        call.timeControl.cloneFrom(timeControl);
        call.threat = threat;
        call.replaceEvaluations = replaceEvaluations;
        calls.push_back(call);
    }
    std::vector<AnalysisCall> calls;
};

class GameDialogFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        registerSceneMetaTypes();
        if (!stringLib) stringLib = new StringLib(qApp);
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        quorvel::ChessBoard::staticInit();
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        WindowServices::instance = &window;
    }
    void TearDown() override
    {
        window.game = nullptr;
        window.scene = nullptr;
        scenes.clear();
        WindowServices::instance = nullptr;
        // Games handed back are deleted on later ticks of the manager.
        waitUntil([] { return gameMng.gameList_size() == 0; }, 5000);
        bus.reset();
        SettingsFixture::TearDown();
    }

    // A scene on a human game read from PGN text (or a FEN), made the main
    // game.
    RecordingScene* openGame(const std::string& text, bool fen = false,
                             quorvel::ChessVariant variant = quorvel::ChessVariant::standard)
    {
        auto scene = std::make_unique<RecordingScene>();
        scene->createGame(variant,
                          fen ? SceneBasic::createFromFen : SceneBasic::createFromPgnText,
                          QString::fromStdString(text), quorvel::GameType::normal, -1);
        RecordingScene* raw = scene.get();
        scenes.push_back(std::move(scene));
        window.game = raw->getGame();
        window.scene = raw;
        return raw;
    }

    static int plies(const quorvel::BoardCore* board)
    {
        std::lock_guard<std::mutex> guard(board->dataMutex);
        return static_cast<int>(board->histList.size());
    }

    std::unique_ptr<CustomEventMng> bus;
    DialogWindow window;
    std::vector<std::unique_ptr<RecordingScene>> scenes;
};

}  // namespace gamedialogstest
