#pragma once
// A board scene over a real game of gameMng between two humans, with the
// scene's own pure operations reduced to counters, a window stand-in, a
// recorder of bus events and helpers that drive the 100 ms scene timer by
// hand so nothing waits on real time.
#include <QGraphicsView>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimerEvent>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/nullwindowservices.h"
#include "board/item/boardg.h"
#include "board/marks/targethighlights.h"
#include "board/scene/metatypes.h"
#include "board/scene/scenebasic.h"
#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "core/board/boardcore.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "uikit/events/customeventmng.h"

namespace basictest {

class BasicTestWindow : public NullWindowServices {
public:
    QWidget* mainWidget() override { return widget; }
    quorvel::Game* mainGame() override { return game; }
    QWidget* widget = nullptr;
    quorvel::Game* game = nullptr;
};

// Every bus event, in order.
class EventRecorder : public QObject {
public:
    EventRecorder()
    {
        connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, this,
                [this](CustomEvent e) { events.append(e); });
    }
    int count(int type) const
    {
        int n = 0;
        for (const CustomEvent& e : events) n += e.type == type;
        return n;
    }
    QList<CustomEvent> events;
};

class TestScene : public SceneBasic {
public:
    explicit TestScene(BoardPurpose purpose = boardPurposeMain) : SceneBasic(purpose)
    {
        addItem(getBoardG());
        setSceneRect(getBoardG()->boundingRect());
    }
    ~TestScene() override { release(); }

    void createGame(quorvel::ChessVariant variant, SceneBasic::CreateGameType how, QString text,
                    quorvel::GameType type, int idNumber) override
    {
        release();
        std::map<std::string, std::string> tags;
        std::vector<quorvel::Hist> moves;
        std::string fen;
        if (how == createFromPgnText) quorvel::Game::parsePGNString(text.toStdString(), tags, moves);
        if (how == createFromFen) fen = text.toStdString();
        if (tags.count("fen")) fen = tags["fen"];
        quorvel::Game* g = gameMng.createMatch(variant, type, rand(), idNumber < 0 ? rand() : idNumber,
                                               quorvel::Game::NewGameType::plain, "hm::Human", "hm::Human", fen,
                                               moves, nullptr);
        createdGames++;
        lastPgn = text;
        if (g) attach(g);
    }
    void autoSaveGame() override { autoSaves++; }
    void updateSpecialString() override { specialStrings++; }
    void updateAllBubbles() override { bubbleUpdates++; }
    void onMoveReviewMade() override
    {
        reviews++;
        SceneBasic::onMoveReviewMade();
    }
    void tryMove(PieceG*, int, int) override { tries++; }

    void attach(quorvel::Game* g)
    {
        game = g;
        g->viewCount++;
        gameType = static_cast<int>(g->getGameType());
        getBoardG()->setChessVariant(g->getBoard()->variant);
        cloneBoards();
        connected = true;
        followGame = true;
        show();
    }
    // Lets the game go back to the manager, which deletes it later.
    void release()
    {
        quorvel::Game* g = game;
        if (!g) return;
        connected = false;
        game = nullptr;
        g->viewCount--;
        gameMng.returnGame(g);
    }

    // One run of the scene timer.
    void tick()
    {
        QTimerEvent event(timerId);
        timerEvent(&event);
    }
    // Ticks, finishing each animation at once, until nothing is queued.
    void settle(int maxTicks = 50)
    {
        for (int i = 0; i < maxTicks; i++) {
            finishAnimation();
            if (queuedStepCount() == 0 && !animation_isRunning()) return;
            tick();
        }
    }
    void finishAnimation()
    {
        if (animation_isRunning()) {
            QAbstractAnimation* a = animation;
            a->setCurrentTime(a->totalDuration());
        }
        QCoreApplication::sendPostedEvents();
    }
    // The duration of the running step animation; -1 without one.
    int runningDuration() const
    {
        auto* group = qobject_cast<QParallelAnimationGroup*>(animation.data());
        if (!group || group->animationCount() == 0) return -1;
        return group->animationAt(0)->duration();
    }
    int plies() const { return showPlyCount(); }
    int gamePlies() const { return boardPlyCount(); }
    void setGameTypeCopy(int type) { gameType = type; }

    int createdGames = 0, autoSaves = 0, specialStrings = 0, bubbleUpdates = 0, reviews = 0, tries = 0;
    QString lastPgn;
};

class BasicSceneFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        registerSceneMetaTypes();
        WindowServices::instance = &window;
        settings->showVariationHelp = false;
    }
    void TearDown() override
    {
        scene.reset();
        WindowServices::instance = nullptr;
        // Returned games are deleted by the manager's own tick.
        qvgtest::waitFor([] { return gameMng.gameList_size() == 0; }, 10000);
        SettingsFixture::TearDown();
    }

    // A scene showing a normal game between humans with the given moves
    // (coordinates, e.g. "e2e4 e7e5"), the show board at the end.
    TestScene* sceneWithMoves(const std::string& moves, BoardPurpose purpose = boardPurposeMain,
                              const std::string& fen = std::string())
    {
        scene = std::make_unique<TestScene>(purpose);
        scene->createGame(quorvel::ChessVariant::standard, SceneBasic::createFromFen, QString::fromStdString(fen),
                          quorvel::GameType::normal, -1);
        play(moves);
        return scene.get();
    }

    // Makes moves on the game's own board and refreshes both copies.
    void play(const std::string& moves)
    {
        quorvel::BoardCore* own = scene->getGame()->getBoard();
        std::string word;
        for (size_t i = 0; i <= moves.size(); i++) {
            if (i < moves.size() && moves[i] != ' ') {
                word += moves[i];
                continue;
            }
            if (word.empty()) continue;
            const quorvel::Move m = quorvel::Move(own->coordinateStringToPos(word.substr(0, 2), quorvel::moveFormat),
                                                  own->coordinateStringToPos(word.substr(2, 2), quorvel::moveFormat),
                                                  word.size() > 4 ? own->charactorToPieceType(word[4]) : 0);
            EXPECT_TRUE(own->checkMake(m.from, m.dest, m.promotion)) << word;
            word.clear();
        }
        scene->cloneBoards();
        scene->show();
    }

    static int square(const char* name)
    {
        return (name[0] - 'a') + (8 - (name[1] - '0')) * 8;
    }

    // The squares a mark group covers.
    QList<int> markedSquares(MarkType type) const
    {
        QList<int> list;
        BoardG* board = scene->getBoardG();
        TargetHighlights* group = board->markGroup(type);
        if (!group) return list;
        for (QGraphicsItem* item : group->childItems()) {
            for (int sq = 0; sq < 64; sq++) {
                if (item->pos() == QPointF(board->posToPoint(sq)) && !list.contains(sq)) list.append(sq);
            }
        }
        std::sort(list.begin(), list.end());
        return list;
    }

    BasicTestWindow window;
    std::unique_ptr<TestScene> scene;
};

}  // namespace basictest
