#pragma once
// The controller of one board view: binds one game of gameMng to the board
// (creating, attaching and releasing games, and turning the game's callbacks
// into Qt signals), takes the user's moves by mouse, drag and keys, edits
// positions, draws engine output, book and tablebase bubbles and the status
// line, runs analyses, saves the game and plays move sounds or speaks moves.
//
// Threads: the four listeners run on whatever thread the game reports from;
// they only compare the calling game with the scene's game and emit signals
// carrying values. Everything else runs on the GUI thread. Every path that
// lets a game go first removes the listeners from that game's bundle (they
// run under the same mutexes, so none runs afterwards).
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board/scene/scenebasic.h"
#include "book/base/booktypes.h"
#include "core/base/move.h"
#include "game/base/gamecallback.h"
#include "game/base/timecontroller.h"
#include "uikit/events/customeventmng.h"
#include "uikit/settings/settings.h"

namespace quorvel {
class Book;
class CompPlayer;
struct LcStats;
enum class AnalyseMode : int32_t;
}  // namespace quorvel

class Scene : public SceneBasic {
    Q_OBJECT
public:
    enum AccessibilityAction : int { accessLeft = 0, accessUp = 1, accessRight = 2, accessDown = 3, accessSelect = 4 };

    explicit Scene(BoardPurpose purpose);
    ~Scene() override;

    // ---- binding ----
    void completeCreatingGame(quorvel::Game* game);
    void createWithGame(quorvel::Game* game);
    void setupViewState(ViewState state);
    bool verifyGame(const quorvel::Game* game) const;
    quorvel::Game* deleteGame();
    bool takeBack();
    bool reloadPlayer(quorvel::Side side);
    bool changePlayer(const QString& whiteName, const QString& blackName);
    bool changePlayer(const QString& white, const QStringList& whiteEngines, const QString& black,
                      const QStringList& blackEngines);
    bool swapPlayers();
    void resetBoard(const std::string& fen);
    void updateGameWithPgn(const QString& pgn);
    bool isEditing() const { return editing; }
    // The listener bundle handed to every game this scene makes or attaches.
    const quorvel::GameCallback& listeners() const { return callback; }

    // ---- input ----
    bool canHumanPickupPiece() const;
    void accessibility_action(AccessibilityAction action);
    void editingCompleteAModification();
    void detectUserArrowAndMaskColors();
    void changeBoardSize();
    // The left-press path of picking up or click-moving a piece.
    using SceneBasic::startDragging;
    void startDragging(QGraphicsSceneMouseEvent* event);

    // ---- engine output ----
    void showThinkingArrows_singleEngine(int idNumber, quorvel::CompPlayer* engine);
    void showThinkingArrows(int idNumber, quorvel::CompPlayer* player);
    void lc0Stats(quorvel::CompPlayer* player, int unused);
    void updateScore();
    // The text and whether the bubble is highlighted.
    std::pair<QString, bool> statsString(const quorvel::LcStats& stats, const QString& fieldName, bool findBest) const;
    void showBookProbe(quorvel::Book* book);
    void showBookProbe(const QString& bookName);
    // The text the status line shows for the scene's game type (without the
    // variation fallback).
    QString specialString() const;

    // ---- analysis, saving, sounds and speech ----
    // Virtual: the analysis dialog's tests record what reaches the scene.
    virtual void analysis(quorvel::AnalyseMode mode, const QStringList& engines, bool white, bool black,
                          bool forward, int fromPly, int toPly, int count,
                          const quorvel::TimeControllerRecord& timeControl, bool threat,
                          bool replaceEvaluations);
    void analyseOnTheFly();
    void analyseUpdateTimer(const quorvel::TimeControllerRecord& timeControl);
    static QString autoSaveGamePath();
    // False when there is nothing to write or the file could not be written
    // (the old file then stays as it was).
    bool saveGame(const QString& path);
    void playMoveSound(const quorvel::MoveFull& move);
    static QString pattern_default(LangString which);
    static QString pattern_get(LangString which);
    static QString parseForSpeech(LangString which, int pieceType, quorvel::Side side, int from, int to,
                                  int promotion, bool keepUnknown);
    static QString parseForSpeech(const QString& pattern, int pieceType, quorvel::Side side, int from, int to,
                                  int promotion, bool keepUnknown);
    int analysisFirstPly() const { return analyseFromPly; }
    int analysisLastPly() const { return analyseToPly; }

    // ---- the SceneBasic virtuals ----
    void createGame(quorvel::ChessVariant variant, SceneBasic::CreateGameType how, QString text,
                    quorvel::GameType type, int idNumber) override;
    void autoSaveGame() override;
    void updateAllBubbles() override;
    void onMoveReviewMade() override;
    void tryMove(PieceG* piece, int from, int dest) override;

signals:
    void signalLog(int idNumber, const quorvel::EngineLog& log);
    void signalEngineScore(int idNumber, quorvel::EngineScoreType type, int idx);
    void signalNewGame();
    void signalMoveMade(int idNumber, const quorvel::MoveFull& move);
    void signalEditModified();
    void signalConnectedGame();
    void signalGameStateChanged();
    void signalShowGameResult();
    void signalRequestCloseDemo();
    void signalExternalBoardChange(std::string fen, int lastTargetPos);
    void signalAnalysicMoveMade(const quorvel::MoveFull& move);
    void signalAnalyseFinish();
    void signalUpdatedWholeExternalBoard();
    void signalUpdateAllBoards();
    void signalAnalyseChanged(bool on);

public slots:
    void onCustomEvent(CustomEvent event);
    void onMoveMade(int idNumber, const quorvel::MoveFull& move);
    void onGameStateChanged();
    void onEngineScore(int idNumber, quorvel::EngineScoreType type, int idx);
    bool editingDuty(int duty, int pieceType = -1, quorvel::Side side = quorvel::Side::none, int pos = -1);
    void editingDuty(const QString& fen);
    void onShowGameResult(bool showPiece = true);
    void updateSpecialString() override;
    void updateAfterConnecting();
    void analyseGameFinish();

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

private:
    // Removes the listeners from the game, lowers its viewer count and, for
    // a normal or copied game on a main board (or a private game this scene
    // made), hands it back to gameMng. True when the game was handed back.
    bool releaseGame();
    void emitBroadcastEnd();
    int squareAt(const QPointF& scenePoint) const;
    bool touchAllowed() const;
    // True while the show board stands at the game's last position.
    bool showBoardAtGameEnd();
    bool isChessFamilyPromotion(int from, int dest, int pieceType) const;
    void playErrorSound();

    quorvel::GameCallback callback;
    bool editing = false;

protected:
    // The ply range of a whole-game analysis.
    int analyseFromPly = 0;
    int analyseToPly = 0;

private:
    // The game this scene made as its private game (handed back when it goes).
    quorvel::Game* ownPrivateGame = nullptr;
};
