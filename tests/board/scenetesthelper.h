#pragma once
// Scenes on the offscreen platform with a fresh settings object, recording
// sound and speech sinks, a stand-in main window, and helpers that click and
// drag on a board view like a user and wait (always with a bound).
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/dialogs/nullwindowservices.h"
#include "board/item/boardg.h"
#include "board/scene/metatypes.h"
#include "board/scene/scene.h"
#include "board/scene/sound.h"
#include "board/view/clockandboard.h"
#include "board/view/graphicsview.h"
#include "common/settingsfixture.h"
#include "core/board/boardcore.h"
#include "engine/config/config.h"
#include "engine/config/option.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/stringlib.h"
#include <iostream>

namespace scenetest {

// The sink itself is handed over to Sound, so the list is held by a shared pointer. The fixture
// keeps a second reference and can read what was played without touching the sink.
struct SoundRecorder : SoundSink {
    std::shared_ptr<std::vector<QUrl>> played = std::make_shared<std::vector<QUrl>>();
    void play(const QUrl& url) override { played->push_back(url); }
};

// Shares its list with the fixture in the same way as the sound recorder.
struct SpeechRecorder : SpeechSink {
    std::shared_ptr<std::vector<QString>> spoken = std::make_shared<std::vector<QString>>();
    void speak(const QString& text) override { spoken->push_back(text); }
};

// The main window as the scenes see it.
struct TestWindow : NullWindowServices {
    // A real widget, so a QApplication must exist before a TestWindow is made. mainWidget hands
    // out its address, which is valid only as long as this object lives.
    QWidget widget;
    QList<QUrl> dropped;
    QWidget* mainWidget() override { return &widget; }
    quorvel::Game* mainGame() override { return nullptr; }
    // Each drop replaces the list, so only the latest one can be checked.
    void dropUrls(const QList<QUrl>& urls) override { dropped = urls; }
};

// Runs the event loop until pred holds or boundMs passes.
inline bool waitUntil(const std::function<bool()>& pred, int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // bound of 0. The bound is looked at between rounds, so a slow event handler can overrun it.
    while (!pred()) {
        if (clock.elapsed() > boundMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

// Runs the event loop for the whole time, whatever happens. It suits work that has no condition to
// wait for.
inline void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(2);
    }
}

// Engine configurations registered for one test.
class EngineConfigs {
public:
    void add(const std::string& name, const std::string& program, quorvel::Protocol protocol = quorvel::Protocol::uci,
             const std::vector<std::pair<std::string, int>>& options = {})
    {
        auto config = std::make_unique<quorvel::Config>();
        config->name = config->fullName = name;
        config->protocol = protocol;
        config->command = program;
        config->detailsPending = false;
        for (const auto& [name, value] : options) {
            quorvel::Option o(quorvel::OptionType::spin, name);
            o.setDefaultValue(1, 1, 500);
            o.setValue(value);
            config->optionList.push_back(o);
        }
        // The manager gets a plain pointer while this object keeps the ownership. Moving the
        // unique_ptr afterwards does not move the configuration, so the pointer stays valid.
        quorvel::configMng.insert(config.get(), false);
        configs.push_back(std::move(config));
    }
    ~EngineConfigs()
    {
        // Names are removed here before the member vector is destroyed, so each configuration is
        // still alive while its name is read.
        for (const auto& config : configs) quorvel::configMng.remove(config->name);
    }

private:
    std::vector<std::unique_ptr<quorvel::Config>> configs;
};

class SceneFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        registerSceneMetaTypes();
        // Made once and owned by the application, so it outlives the single test and later tests
        // reuse it.
        if (!stringLib) stringLib = new StringLib(qApp);
        // A bus that already exists is left alone. The member then stays empty and its reset in
        // TearDown does nothing.
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        auto s = std::make_unique<SoundRecorder>();
        // The list must be taken before the sink is moved away in the next line; after that s is
        // empty.
        sounds = s->played;
        Sound::setSoundSink(std::move(s));
        auto sp = std::make_unique<SpeechRecorder>();
        speech = sp->spoken;
        Sound::setSpeechSink(std::move(sp));
        window = std::make_unique<TestWindow>();
        WindowServices::instance = window.get();
        settings->sound_move = 1;
    }
    void TearDown() override
    {
        // Views go first, while the window and the sinks their scenes may use are still in place.
        // The global window pointer is cleared before the window it points to is deleted.
        views.clear();
        WindowServices::instance = nullptr;
        window.reset();
        // Games handed back are deleted on later ticks of the manager.
        if (!waitUntil([] { return gameMng.gameList_size() == 0; }, 5000)) std::cerr << gameMng.toString();
        Sound::setSoundSink(nullptr);
        Sound::setSpeechSink(nullptr);
        bus.reset();
        SettingsFixture::TearDown();
    }

    // A shown board view of the purpose (a main board unless said otherwise).
    ClockAndBoard* makeView(BoardPurpose purpose = boardPurposeMain)
    {
        auto view = std::make_unique<ClockAndBoard>(nullptr, purpose);
        view->resize(640, 700);
        view->show();
        // The fixture owns the view; the returned pointer is good until TearDown clears the list,
        // so a test must not delete it.
        ClockAndBoard* raw = view.get();
        views.push_back(std::move(view));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(raw));
        QCoreApplication::processEvents();
        return raw;
    }

    // A new game on the view's scene, once its players are ready.
    static void newGame(ClockAndBoard* view, const std::string& fen = std::string(),
                        quorvel::ChessVariant variant = quorvel::ChessVariant::standard,
                        SceneBasic::CreateGameType how = SceneBasic::createFromFen)
    {
        view->scene()->createGame(variant, how, QString::fromStdString(fen), quorvel::GameType::normal, -1);
        quorvel::Game* g = view->scene()->getGame();
        // createGame returns before the players are ready. Without a game the condition never
        // holds, so the wait runs its full 5 seconds and then the check fails.
        EXPECT_TRUE(waitUntil([g] { return g && g->getState() >= quorvel::GameState::pausing; }, 5000));
    }

    // Until the scene has made every queued step and its animation ended.
    static void settle(ClockAndBoard* view)
    {
        Scene* scene = view->scene();
        // The result is ignored: after 3 seconds the helper goes on, and the caller's own checks
        // show what is missing.
        waitUntil([scene] { return scene->queuedStepCount() == 0 && !scene->animation_isRunning(); }, 3000);
        // An extra 150 ms lets follow-up events run that neither the queue nor the animation
        // shows.
        spin(150);
    }

    static QPoint viewPoint(ClockAndBoard* view, int square)
    {
        // The point goes from square to scene to viewport coordinates, so it must be used with the
        // viewport widget and not with the view.
        const QPoint scenePoint = view->scene()->getBoardG()->posToPoint(square);
        return view->graphicsView()->mapFromScene(scenePoint);
    }

    // A press with the cursor already on the target: the blocking drag
    // returns at once offscreen and the scene reads the cursor.
    static void drag(ClockAndBoard* view, int from, int to)
    {
        QWidget* port = view->graphicsView()->viewport();
        QCursor::setPos(port->mapToGlobal(viewPoint(view, to)));
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, viewPoint(view, from));
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, viewPoint(view, to));
        QCoreApplication::processEvents();
    }

    static void click(ClockAndBoard* view, int square)
    {
        // Pressing and releasing on one square is a drag of no distance.
        drag(view, square, square);
    }

    // Unlike the left drag, this sends a move event between press and release and leaves the
    // cursor alone.
    static void rightDrag(ClockAndBoard* view, int from, int to)
    {
        QWidget* port = view->graphicsView()->viewport();
        QTest::mousePress(port, Qt::RightButton, Qt::NoModifier, viewPoint(view, from));
        QTest::mouseMove(port, viewPoint(view, to));
        QTest::mouseRelease(port, Qt::RightButton, Qt::NoModifier, viewPoint(view, to));
        QCoreApplication::processEvents();
    }

    // Gives -1 without a board, so that cannot be mistaken for a game with 0 moves. The lock is
    // needed because the game's thread may be adding a move.
    static int plies(const quorvel::BoardCore* b)
    {
        if (!b) return -1;
        std::lock_guard<std::mutex> guard(b->dataMutex);
        return int(b->histList.size());
    }

    // The game's own thread writes the result under the board's lock.
    static quorvel::Result resultOf(const quorvel::BoardCore* b)
    {
        std::lock_guard<std::mutex> guard(b->dataMutex);
        return b->result;
    }

    static quorvel::Piece pieceOn(const quorvel::BoardCore* b, int square)
    {
        // The board must exist and the square must be an index of its piece array, as nothing is
        // checked here.
        std::lock_guard<std::mutex> guard(b->dataMutex);
        return b->pieces[size_t(square)];
    }

    std::vector<QString> soundNames() const
    {
        std::vector<QString> names;
        for (const QUrl& u : *sounds) names.push_back(u.toString());
        return names;
    }

    std::unique_ptr<CustomEventMng> bus;
    std::shared_ptr<std::vector<QUrl>> sounds;
    std::shared_ptr<std::vector<QString>> speech;
    std::unique_ptr<TestWindow> window;
    std::vector<std::unique_ptr<ClockAndBoard>> views;
};

}  // namespace scenetest
