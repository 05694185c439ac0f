#pragma once
// The base of every board scene: owns the board item, points at the game it
// shows and keeps two copies of that game's board, the game-board copy
// (refreshed after every change) and the show board (what is drawn, which
// may stand at an earlier ply while the user reviews). Navigation queues
// steps that the 100 ms scene timer makes, animated one at a time; marks,
// arrows, dragging, move texts and variation editing live here too.
// GUI thread only; the step queue and the animation pointer have mutexes
// because the core's callback threads may append and stop.
#include <QAbstractAnimation>
#include <QGraphicsScene>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QPointer>
#include <QString>

#include <atomic>

#include "board/item/boardtypes.h"
#include "core/base/enums.h"
#include "core/base/move.h"
#include "core/base/types.h"
#include "game/base/gametypes.h"

class BoardG;
class PieceG;
class QPixmap;

namespace quorvel {
class BoardCore;
class Game;
}  // namespace quorvel

namespace kelbo {
class SequentRead;
}

class SceneBasic : public QGraphicsScene {
    Q_OBJECT
public:
    enum MoveDirection : int { none = 0, forward = 1, back = 2 };

    // What the text argument of createGame holds.
    enum CreateGameType : int {
        createFromPgnFile = 0,     // the path of a PGN file
        createFromPgnText = 1,     // PGN text
        createFromFen = 2,         // a FEN, may be empty
        createWithSamePlayers = 3  // the players of the current game, text ignored
    };

    // Whether the scene is bound to a game; set by Scene.
    enum ViewState : int { viewStateNone = 0, viewStateConnected = 1, viewStateParked = 2 };

    explicit SceneBasic(BoardPurpose purpose);
    ~SceneBasic() override;

    // ---- board copies ----
    quorvel::Game* getGame() { return game.load(); }
    const quorvel::Game* getGame() const { return game.load(); }
    quorvel::BoardCore* getShowBoard() { return showBoard; }
    const quorvel::BoardCore* getShowBoard() const { return showBoard; }
    quorvel::BoardCore* getBoard() { return board; }
    const quorvel::BoardCore* getBoard() const { return board; }
    void setShowBoard(quorvel::BoardCore* newBoard);
    quorvel::BoardCore* cloneMainBoard() const;
    quorvel::BoardCore* cloneMainBoard(quorvel::BoardCore* b, unsigned long& ply) const;
    quorvel::BoardCore* clone2Board();
    quorvel::BoardCore* clone2ShowBoard(const quorvel::BoardCore* source);
    void cloneBoards();
    // Refreshes the copies after the game's records were edited in place; a
    // view standing behind the last move stays on its ply.
    void reloadBoardsKeepingView();
    bool updateVariant(quorvel::ChessVariant variant);
    void addNewPiece(quorvel::Piece piece, int square);
    void showPieces();
    void show();
    QString getGameTitleString();
    void setupGameResult();
    BoardG* getBoardG() const { return boardG; }

    // ---- state queries ----
    bool isWorking() const;
    bool canPlay() const;
    bool canGoBack() const;
    bool canGoBackBasic() const;
    bool canGoNext() const;
    bool isAnalysing() const;
    bool animation_isRunning() const;
    bool analyseGameStop();
    int queuedStepCount() const;

    // ---- navigation (plain methods) ----
    void turnOffAutoNext();
    void animation_stop();
    void makeMoveDirection_append(MoveDirection direction);
    void clearMoveDirections();

    // ---- database replay ----
    void demoDatabase(const QString& path);
    bool demoDatabaseNext();
    void demoDatabaseStop();

    // ---- marks, arrows, dragging and move texts ----
    void showLastMoveMarks();
    void addUserMask();
    void showUserArrow(int toPos);
    void showMoveArrow(int from, int to, unsigned colour);
    void showTempArrow(int from, int to, unsigned colour, int ms);
    QList<int> genHighlights(int pos, bool always);
    QPoint getMousePointOnScene() const;
    int getMouseChessPos() const;
    void startDragging(int pieceType, quorvel::Side side);
    void dropPiece(PieceG* piece, int from, int to);
    QPixmap* getBoardPimap(int unused);
    QString currentMoveString(bool withNumber) const;
    QString moveString(int ply, bool withNumber) const;
    QString moveString(const quorvel::Hist& hist, bool withNumber) const;
    QPair<int, int> castlingRookMove(int kingFrom, int kingTo) const;

    // ---- variation editing ----
    bool variation_mode() const { return variationMode; }
    bool variation_isAble() const;
    void variation_edit(bool on);
    void variation_make(const quorvel::Move& move);
    bool variation_takeBack();
    QPair<int, int> variation_range(int index) const;
    QString variation_rangeString(const QPair<int, int>& range) const;
    QString variation_rangeString(int index) const;
    void variation_removeAt(int index);
    QString variation_infoString() const;

    // ---- members (declaration order as the scene relies on) ----
    // Re-evaluated by every working check, which the const queries run too.
    mutable bool connected = false;
    bool currentTab = false;
    int autoMode = 0;          // 0 off, 1 replay of the shown game, 2 replay of a database
    bool followGame = true;
    int sceneIdNumber = 0;
    int wheelCooldown = -1;
    bool variationMode = false;
    kelbo::SequentRead* demoReader = nullptr;
    bool onTheFlyBefore = true;
    int timerId = -1;

    // Used by Scene: view state, cached game state, broadcast flag, input state.
    ViewState viewState = viewStateNone;
    quorvel::GameState gameState = quorvel::GameState::none;
    int broadcastMode = 0;
    int hoverPos = -1;
    PieceG* draggingPiece = nullptr;
    bool userArrowDrawing = false;

    // The square where the right button went down, the live arrow's end and id.
    int userFromPos = -1;
    int userToPos = -1;
    int userArrowId = -1;
    unsigned userArrowColor = 0xaaffff00u;
    unsigned userMaskColor = 0xaaff0000u;

    // Variation editing; see variation_edit.
    int variationPly = -1;
    int variationInsertIndex = -1;
    int variationMoveCount = -1;
    int variationLevel = -1;
    int variationIndex = 0;

signals:
    void signalTransitionFinished();
    void signalMoveReviewMade();
    void signalAnimationStop();
    void signalRequestUpdateJeiqiBar();
    void signalRequestUpdateSize();

public slots:
    void goMoveAtPly(int ply);
    void goFirst();
    void goPrev();
    void goNext();
    void goLast();
    void goAutoNext();
    void flip();
    void onTransitionFinished();

    virtual void createGame(quorvel::ChessVariant variant, SceneBasic::CreateGameType how, QString text,
                            quorvel::GameType type, int idNumber) = 0;
    virtual void autoSaveGame() = 0;
    virtual void updateSpecialString() = 0;
    virtual void updateAllBubbles() = 0;
    virtual void onMoveReviewMade();
    virtual void showHelpers();
    virtual void tryMove(PieceG* piece, int from, int dest) = 0;

protected:
    void timerEvent(QTimerEvent* event) override;

    // The step pieces of navigation.
    bool workingCheck() const;
    void switchAutoOff();
    void firstPlyStep();
    void forwardStep();
    void armAutoPlayTimer();
    void makeSteps();
    void transition(const quorvel::Hist& hist, MoveDirection direction);
    int showPlyCount() const;
    int boardPlyCount() const;
    bool isShowBehind() const;
    void finishVariationStep();
    void variation_add(int level, const quorvel::Hist& current);
    bool bothPlayersHuman() const;

    mutable QMutex queueMutex;
    QMutex animationMutex;
    QMutex tickMutex;

    // Read by the game's listeners on other threads to drop foreign calls.
    std::atomic<quorvel::Game*> game{nullptr};
    quorvel::BoardCore* board = nullptr;
    quorvel::BoardCore* showBoard = nullptr;
    int gameType = 0;
    QString gameTitle = QStringLiteral("*");
    QList<MoveDirection> moveDirections;
    int animFromPos = -1;
    int animToPos = -1;
    QPointer<QAbstractAnimation> animation;
    BoardG* boardG = nullptr;
};
