/*
 * Keeps a drawn position in step with a game by moving the show board ply by ply along the records
 * of the game-board copy. Single steps go into a locked queue as directions; the scene timer
 * drains it through makeSteps, which changes the show board first and then either animates the
 * difference or redraws at once. A step that runs to its end finishes in onMoveReviewMade, which
 * refreshes the result and tells listeners. goLast, goMoveAtPly and firstPlyStep bypass the queue
 * and redraw directly. In auto mode, forwardStep arms a one-shot timer that calls it again.
 */
#include "board/scene/scenebasic.h"

#include <QMutexLocker>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimer>
#include <QTimerEvent>

#include <cstdlib>
#include <mutex>

#include "board/item/boardg.h"
#include "board/pieces/pieceg.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "game/model/game.h"
#include "uikit/events/customeventmng.h"
#include "uikit/settings/settings.h"

using quorvel::BoardCore;
using quorvel::Game;
using quorvel::GameType;
using quorvel::Hist;

namespace {

// Accepts a null board and negative squares, so the -1 that marks "no animated square" can be
// passed in and simply yields false.
bool validSquare(const BoardCore* b, int square)
{
    return b && square >= 0 && b->isPositionValid(square);
}

}  // namespace

SceneBasic::SceneBasic(BoardPurpose purpose)
{
    sceneIdNumber = rand();
    boardG = new BoardG(nullptr);
    boardG->setPurpose(purpose);
    connect(this, &SceneBasic::signalAnimationStop, this, &SceneBasic::animation_stop);
    connect(this, &SceneBasic::signalTransitionFinished, this, &SceneBasic::onTransitionFinished);
    // Queued steps start only on this tick, so a key press may wait about 100 ms before its move
    // begins.
    timerId = startTimer(100, Qt::CoarseTimer);
}

SceneBasic::~SceneBasic()
{
    demoDatabaseStop();   // auto mode off, reader gone
    if (timerId >= 0) killTimer(timerId);
    timerId = -1;
    Game* g = game;
    if (boardG->getPurpose() == boardPurposeMain && g && static_cast<int>(g->getGameType()) >= 7) {
        g->analysis_stop();
        if (!onTheFlyBefore) CustomEventMng::doEmitCustomEvent(CustomEventType::playersChanged, 0);
    }
    // Must come before the boards and the board item are deleted, because a running animation
    // still moves pieces and reports back to this scene.
    animation_stop();
    delete board;
    board = nullptr;
    delete showBoard;
    showBoard = nullptr;
    // The item may already be in the scene; take it out before deleting it.
    if (boardG->scene() == this) removeItem(boardG);
    delete boardG;
    boardG = nullptr;
    // Deletes the items still in the scene; transition turns animated pieces into top-level items,
    // so the board item is not necessarily the only one.
    clear();
    animation.clear();
}

// ---- board copies ----

void SceneBasic::setShowBoard(BoardCore* newBoard)
{
    if (newBoard == showBoard) return;
    delete showBoard;
    showBoard = newBoard;
}

BoardCore* SceneBasic::cloneMainBoard() const
{
    const Game* g = game;
    if (!g || !g->getBoard()) return nullptr;
    return g->cloneTheBoard(nullptr);
}

// Copies the game-board copy into b, but ply receives the show board's count when there is one, so
// the two can differ: a 40-ply board viewed at ply 12 gives 40 plies and ply = 12. Callers must go
// on with the returned pointer, since b is deleted when its variant differs. With no game-board
// copy it returns null and leaves b and ply untouched.
BoardCore* SceneBasic::cloneMainBoard(BoardCore* b, unsigned long& ply) const
{
    if (!board) return nullptr;
    if (b && b->variant != board->variant) {
        delete b;
        b = nullptr;
    }
    b = Game::cloneBoardFrom(b, board);
    ply = static_cast<unsigned long>(showBoard ? quorvel::plyCount(showBoard) : quorvel::plyCount(board));
    return b;
}

BoardCore* SceneBasic::clone2Board()
{
    const Game* g = game;
    if (g && g->getBoard()) board = g->cloneTheBoard(board);
    return board;
}

// A null source changes nothing. A show board of another variant is dropped first, so a board is
// only reused as the clone's target within one variant.
BoardCore* SceneBasic::clone2ShowBoard(const BoardCore* source)
{
    if (!source) return showBoard;
    if (showBoard && showBoard->variant != source->variant) {
        delete showBoard;
        showBoard = nullptr;
    }
    showBoard = Game::cloneBoardFrom(showBoard, source);
    return showBoard;
}

void SceneBasic::cloneBoards()
{
    if (!game) return;
    clone2Board();
    clone2ShowBoard(board);
}

void SceneBasic::reloadBoardsKeepingView()
{
    // Both values must be read before cloneBoards, which puts the show board at the last ply.
    // Going back through goMoveAtPly also switches auto replay off.
    const bool behind = isShowBehind();
    const int ply = showPlyCount();
    cloneBoards();
    // The copy starts at the game's last move, while the picture still shows
    // the old ply: next and previous would step from the wrong place.
    if (behind) goMoveAtPly(ply);
}

// Returns true only if the variant really changed. The old game-board copy is deleted so that
// cloning starts from null; the show board gets the same treatment from the variant check in
// clone2ShowBoard.
bool SceneBasic::updateVariant(quorvel::ChessVariant variant)
{
    Game* g = game;
    if (!g || (g->getBoard() && g->getBoard()->variant == variant)) return false;
    g->updateVariant(variant);
    delete board;
    board = nullptr;
    cloneBoards();
    emit signalRequestUpdateJeiqiBar();
    return true;
}

void SceneBasic::addNewPiece(quorvel::Piece piece, int square)
{
    boardG->setNewPiece(piece, square);
}

void SceneBasic::showPieces()
{
    if (!showBoard) return;
    const int count = static_cast<int>(showBoard->pieces.size());
    for (int i = 0; i < count; i++) {
        boardG->setNewPiece(quorvel::pieceAt(showBoard, i), i);
    }
}

void SceneBasic::show()
{
    if (!game || !showBoard) return;
    // Stopped first, so that no animation goes on moving a piece that the redraw is about to set.
    animation_stop();
    showPieces();
    showHelpers();
    updateAllBubbles();
}

QString SceneBasic::getGameTitleString()
{
    const Game* g = game;
    // The title is rebuilt only while the game has a board and its state is not past stopped;
    // otherwise the last title built is returned, or "*" if there was none.
    if (g && g->getBoard() && g->getState() <= quorvel::GameState::stopped)
        gameTitle = QString::fromStdString(g->getGameTitleString(true));
    return gameTitle;
}

void SceneBasic::setupGameResult()
{
    QString text;
    const Game* g = game;
    // The result shows only for game types up to 6 and only with the view at the last ply, so
    // stepping back from ply 60 to 59 hides it.
    if (g && static_cast<int>(g->getGameType()) <= 6 && showBoard && board && !board->result.isNone()
        && quorvel::plyCount(showBoard) == quorvel::plyCount(board))
        text = QString::fromStdString(quorvel::resultType2String(board->result.result, false));
    boardG->showGameResultString(text);
}

// ---- state queries ----

bool SceneBasic::workingCheck() const
{
    const Game* g = game;
    if (!connected || !g || !board || !showBoard) {
        connected = false;
        return false;
    }
    bool answer = true;
    if (gameType >= 1 && gameType <= 6) answer = g->canGamePlay();
    connected = answer;
    return answer;
}

bool SceneBasic::isWorking() const { return workingCheck(); }
bool SceneBasic::canPlay() const { return workingCheck(); }

bool SceneBasic::canGoBack() const { return canGoBackBasic() && !variationMode; }

bool SceneBasic::canGoBackBasic() const
{
    const Game* g = game;
    return showBoard && quorvel::plyCount(showBoard) >= 1 && g && g->gameType != GameType::wholeGameAnalysis;
}

bool SceneBasic::canGoNext() const
{
    const Game* g = game;
    return isShowBehind() && g && g->gameType != GameType::wholeGameAnalysis && !variationMode;
}

bool SceneBasic::isAnalysing() const
{
    const Game* g = game;
    return g && static_cast<int>(g->getGameType()) >= 7;
}

bool SceneBasic::animation_isRunning() const
{
    return animation && animation->state() == QAbstractAnimation::Running;
}

bool SceneBasic::analyseGameStop()
{
    Game* g = game;
    if (!g || static_cast<int>(g->getGameType()) < 7) return false;
    g->analysis_stop();
    if (!onTheFlyBefore) CustomEventMng::doEmitCustomEvent(CustomEventType::playersChanged, 0);
    return true;
}

int SceneBasic::queuedStepCount() const
{
    QMutexLocker locker(&queueMutex);
    return moveDirections.size();
}

int SceneBasic::showPlyCount() const { return quorvel::plyCount(showBoard); }
int SceneBasic::boardPlyCount() const { return quorvel::plyCount(board); }
bool SceneBasic::isShowBehind() const { return showBoard && board && quorvel::plyCount(showBoard) < quorvel::plyCount(board); }

// ---- navigation ----

void SceneBasic::switchAutoOff()
{
    if (autoMode == 0) return;
    autoMode = 0;
    CustomEventMng::doEmitCustomEvent(CustomEventType::autoNextChanged, 0);
}

void SceneBasic::turnOffAutoNext() { switchAutoOff(); }

void SceneBasic::clearMoveDirections()
{
    QMutexLocker locker(&queueMutex);
    moveDirections.clear();
}

void SceneBasic::makeMoveDirection_append(MoveDirection direction)
{
    QMutexLocker locker(&queueMutex);
    moveDirections.append(direction);
}

void SceneBasic::goFirst()
{
    switchAutoOff();
    clearMoveDirections();
    firstPlyStep();
}

void SceneBasic::goPrev()
{
    switchAutoOff();
    if (workingCheck() && showPlyCount() >= 1) makeMoveDirection_append(back);
    // Stepping back means the user is reviewing, so the view stops following the game even when
    // there was no ply left to queue.
    followGame = false;
}

void SceneBasic::goNext()
{
    switchAutoOff();
    forwardStep();
}

void SceneBasic::goLast()
{
    switchAutoOff();
    if (workingCheck()) {
        // Steps still waiting were meant for the old ply and would otherwise be played from the
        // last one.
        clearMoveDirections();
        if (isShowBehind()) {
            clone2ShowBoard(board);
            showPieces();
        }
    }
    onMoveReviewMade();
    followGame = true;
}

// Walks the show board to the ply without animation and redraws once. With the view at 3, a board
// of 8 plies and ply = 10, it replays records 3 to 7 and stops at 8, and followGame becomes true
// because nothing is left ahead. A negative ply, a failed working check or a whole-game analysis
// only triggers the refresh.
void SceneBasic::goMoveAtPly(int ply)
{
    switchAutoOff();
    Game* g = game;
    if (!workingCheck() || ply < 0 || !g || g->gameType == GameType::wholeGameAnalysis) {
        onMoveReviewMade();
        return;
    }
    int count = showPlyCount();
    if (count < ply) {
        const int total = boardPlyCount();
        while (count < ply && count < total) {
            // The record at index count is the move leading from ply count to count + 1.
            Hist hist = board->getHistAt(count);
            showBoard->checkMake(hist, true);
            const int now = showPlyCount();
            if (now <= count) break;   // refused: do not try the same record again
            count = now;
        }
        showPieces();
    } else if (count > ply && count >= 1) {
        while (count > ply && count > 0) {
            showBoard->takeBack();
            count = showPlyCount();
        }
        showPieces();
    }
    onMoveReviewMade();
    followGame = !isShowBehind();
}

void SceneBasic::goAutoNext()
{
    // Any active mode, database replay included, is switched off; from off, only mode 1 can be
    // started here.
    autoMode = autoMode == 0 ? 1 : 0;
    CustomEventMng::doEmitCustomEvent(CustomEventType::autoNextChanged, 0);
    if (autoMode != 0) forwardStep();
}

void SceneBasic::flip()
{
    boardG->setFlipped(!boardG->isFlipped());
    boardG->graphicsBackgroundChanged();
    if (game && showBoard) show();
    updateAllBubbles();
}

void SceneBasic::firstPlyStep()
{
    if (!showBoard) return;
    // Takes everything back under one lock and draws once at the end, instead of queueing a step
    // per ply. The working check runs before each take-back, so the loop can end early.
    quorvel::withBoardLocked(showBoard, [this](BoardCore& b) {
        while (workingCheck() && !b.histList.empty()) b._takeBack();
    });
    showPieces();
    onMoveReviewMade();
    // During auto replay the jump to the start is part of the loop, so followGame is left alone;
    // otherwise standing behind the game ends the following.
    if (autoMode == 0 && followGame && isShowBehind()) followGame = false;
}

// Queues one step while there are moves ahead. At the last ply, mode 1 starts over from the first
// ply, mode 2 asks for the next database game, and with auto mode off the view begins to follow
// the game.
void SceneBasic::forwardStep()
{
    if (!workingCheck()) return;
    if (isShowBehind()) {
        makeMoveDirection_append(forward);
    } else if (autoMode == 1) {
        firstPlyStep();
    } else if (autoMode == 2) {
        demoDatabaseNext();
    } else {
        followGame = true;
    }
    armAutoPlayTimer();
}

void SceneBasic::armAutoPlayTimer()
{
    if (autoMode == 0) return;
    const int period = Settings::instance ? Settings::instance->move_autoPeriod : 1000;
    // One shot per step: forwardStep arms the next one, and the check in the callback ends the
    // chain once auto mode is off. Passing this as context cancels the call if the scene is
    // destroyed.
    QTimer::singleShot(period, this, [this]() {
        if (autoMode != 0) forwardStep();
    });
}

void SceneBasic::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId) {
        QGraphicsScene::timerEvent(event);
        return;
    }
    Game* g = game;
    if (!board || !showBoard || !g || g->getState() > quorvel::GameState::stopped) return;
    wheelCooldown--;
    if (animation_isRunning()) return;
    // The steps stay queued while an animation runs, and a tick that finds the mutex taken is
    // skipped rather than blocked, so makeSteps is not entered twice from here.
    if (queuedStepCount() > 0 && tickMutex.tryLock()) {
        makeSteps();
        tickMutex.unlock();
    }
}

void SceneBasic::makeSteps()
{
    if (!board || !showBoard) return;
    if (queuedStepCount() == 0) {
        if (!isShowBehind() || !followGame) return;
        makeMoveDirection_append(forward);
    }
    boardG->clearArrows_exceptUserArrow();
    boardG->clearBubbles();

    if (autoMode != 0) {
        const Game* g = game;
        const bool tour = gameType == 1 || gameType == 5;
        // In auto mode, game types 1 and 5 skip the stepping when the game has stopped or the view
        // is 11 or more plies behind: at ply 19 of 30 it jumps straight to 30.
        const bool far = tour && g
            && (g->getState() >= quorvel::GameState::stopped || boardPlyCount() - showPlyCount() >= 11);
        const bool manyQueued = Settings::instance && !Settings::instance->move_animation_mode
            && queuedStepCount() >= 5;
        if (manyQueued || far) {
            clearMoveDirections();
            clone2ShowBoard(board);
            showPieces();
            onMoveReviewMade();
            return;
        }
    }

    // Remembered so that a step whose record lies on a lower variation level than the starting one
    // is redrawn rather than animated.
    const int startLevel = quorvel::lastRecord(showBoard).vr.level;
    int steps = 0;
    Hist kept;
    MoveDirection keptDirection = none;
    const bool animate = !Settings::instance || Settings::instance->move_animation_mode;

    auto jumpToEnd = [this, &steps]() {
        clearMoveDirections();
        clone2ShowBoard(board);
        // Any value above 1 would do; it sends the code after the loop into the branch that
        // redraws and signals the end of the transition.
        steps = 10000;
    };

    while (board && showBoard) {
        MoveDirection direction;
        int left;
        {
            QMutexLocker locker(&queueMutex);
            if (moveDirections.isEmpty()) break;
            direction = moveDirections.takeFirst();
            left = moveDirections.size();
        }
        if (direction == back) {
            if (quorvel::plyCount(showBoard) == 0) {
                jumpToEnd();
                break;
            }
            kept = quorvel::lastRecord(showBoard);
            showBoard->takeBack();
            keptDirection = back;
            steps++;
        } else if (direction == forward) {
            const int count = showPlyCount();
            if (count < boardPlyCount()) {
                kept = board->getHistAt(count);
                if (showBoard->checkMake(kept, true)) {
                    keptDirection = forward;
                    steps++;
                } else {
                    jumpToEnd();
                    break;
                }
            } else {
                jumpToEnd();
                break;
            }
        }
        // With animation on and five forward steps queued, the first three pass here with 4, 3 and
        // 2 left. The fourth leaves 1 and, as steps is then 4, is redrawn at once; the fifth waits
        // for the next tick and is animated alone.
        if (left >= 2) continue;   // bursts are made without animation
        if (steps > 1 || kept.vr.level < startLevel) {
            showPieces();
            emit signalTransitionFinished();
            return;
        }
        if (animate && steps == 1) {
            transition(kept, keptDirection);
            return;
        }
    }

    // Reached when the queue ran empty or jumpToEnd was used. A single step with animation off
    // takes the second branch.
    if (steps > 1 || kept.vr.level < startLevel) {
        showPieces();
        emit signalTransitionFinished();
    } else if (steps == 1 && queuedStepCount() == 0) {
        showPieces();
        onMoveReviewMade();
    }
}

// Runs after the show board has already changed, while the board item still holds the pieces on
// their old squares. It slides each piece from there, and the pieces are settled from the show
// board when the animation ends.
void SceneBasic::transition(const Hist& hist, MoveDirection direction)
{
    boardG->clearArrows_exceptUserArrow();
    int duration = 3;
    if (direction != none && currentTab) {
        const Game* g = game;
        // More steps waiting shorten the slide to 20 ms so the queue does not lag; a scene outside
        // the current tab keeps the 3 ms default.
        if (queuedStepCount() > 0)
            duration = 20;
        else
            duration = g && gameType == 0 ? 300 : 200;
    }

    QParallelAnimationGroup* group = nullptr;
    for (const quorvel::Move& m : showBoard->getTransitionList(hist)) {
        int from = m.from, to = m.dest;
        if (from == to || from < 0 || to < 0 || !validSquare(board, from) || !validSquare(board, to)) continue;
        // The list gives squares in playing order, so for a step back the piece stands on the
        // destination and has to travel to the origin.
        if (direction == back) std::swap(from, to);
        PieceG* piece = boardG->pieceAt(from);
        if (!piece) continue;
        if (!group) group = new QParallelAnimationGroup;
        animFromPos = from;
        animToPos = to;
        // Read before the piece loses its parent, because pos is relative to the parent; without
        // this the piece would jump when it becomes a top-level item. The end point is mapped to
        // the scene for the same reason.
        const QPointF scenePos = piece->scenePos();
        piece->setParentItem(nullptr);
        if (piece->scene() != this) addItem(piece);
        piece->setPos(scenePos);
        piece->setZValue(22);
        auto* anim = new QPropertyAnimation(piece, "pos");
        anim->setStartValue(scenePos);
        anim->setEndValue(QPointF(boardG->mapToScene(boardG->posToPoint(to))));
        anim->setEasingCurve(QEasingCurve::InOutQuad);
        anim->setDuration(duration);
        group->addAnimation(anim);
    }
    if (group) {
        connect(group, &QAbstractAnimation::finished, this, &SceneBasic::onTransitionFinished);
        {
            QMutexLocker locker(&animationMutex);
            animation = group;
        }
        // The group deletes itself once stopped, and the QPointer holding it then turns null by
        // itself.
        group->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        QMutexLocker locker(&animationMutex);
        animation.clear();
        // Nothing to animate: settle the step at once.
        locker.unlock();
        onTransitionFinished();
    }
}

void SceneBasic::onTransitionFinished()
{
    if (animation) {
        QMutexLocker locker(&animationMutex);
        animation.clear();
    }
    if (board && showBoard) {
        // After a plain redraw both squares are still -1, so no piece is moved here; showPieces
        // then sets every square from the show board in either case.
        if (validSquare(board, animFromPos) && validSquare(board, animToPos))
            boardG->movePieceForAnimation(animFromPos, animToPos);
        animFromPos = animToPos = -1;
        showPieces();
        onMoveReviewMade();
    }
}

void SceneBasic::animation_stop()
{
    if (!animation) return;
    // If another thread holds the mutex, this returns without stopping anything instead of
    // waiting.
    if (!animationMutex.tryLock()) return;
    QPointer<QAbstractAnimation> running = animation;
    animation.clear();
    animationMutex.unlock();
    if (running) {
        // Disconnected before stopping, so that the stop cannot run onTransitionFinished, and done
        // after the mutex is released, since that handler may lock it.
        running->disconnect(this);
        running->stop();
    }
}

void SceneBasic::onMoveReviewMade()
{
    boardG->clearArrows_exceptUserArrow();
    boardG->clearBubbles();
    emit signalMoveReviewMade();
    CustomEventMng::doEmitCustomEvent(CustomEventType::moveReviewMade, 0);
    setupGameResult();
    // Helpers are drawn only for the position where the queue comes to rest, not for the plies
    // passed on the way.
    if (queuedStepCount() == 0) showHelpers();
}
