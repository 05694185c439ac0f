// Scene: game binding, the game's listeners and the game events.
#include "board/scene/scene.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>

#include "board/item/boardg.h"
#include "core/base/enums.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "core/text/pgnwriter.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/gameids.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/prompts.h"
#include "uikit/settings/settings.h"
#include "app/dialogs/windowservices.h"

using namespace quorvel;

namespace {

// Result, reason and comment from the "result", "termination" and "reason" tags.
Result resultFromTags(const std::map<std::string, std::string>& tags)
{
    // Without a "result" tag the default Result is returned and a reason is ignored.
    Result result;
    auto it = tags.find("result");
    if (it == tags.end()) return result;
    result.result = string2ResultType(it->second);
    std::string reasonText;
    // "termination" wins when both tags are present; "reason" is read in its absence.
    if (auto t = tags.find("termination"); t != tags.end()) reasonText = t->second;
    else if (auto r = tags.find("reason"); r != tags.end()) reasonText = r->second;
    if (!reasonText.empty()) {
        result.reason = string2ReasonType(reasonText);
        // Text classed as extracomment has no reason value of its own, so its wording is kept as
        // the comment.
        if (result.reason == ReasonType::extracomment) result.comment = reasonText;
    }
    return result;
}

std::string lower(std::string text)
{
    // The cast is needed because std::tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII text.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

Scene::Scene(BoardPurpose purpose) : SceneBasic(purpose)
{
    editing = false;
    // The listeners are filed under the scene's number, and releaseGame() removes them by the same
    // number.
    const int id = sceneIdNumber;

    // The listeners: they run on the reporting thread, compare the calling
    // game with ours and only pass values on.
    callback.logFuncs[id] = [this](const Game* g, const EngineLog& log) {
        if (g && g == game.load()) emit signalLog(g->idNumber, log);
    };
    callback.scoreFuncs[id] = [this](const Game* g, int playerId, EngineScoreType type, int idx) {
        if (g && g == game.load()) emit signalEngineScore(playerId, type, idx);
    };
    callback.eventFuncs[id] = [this](const Game* g, GameEvent event, const MoveFull& move) {
        if (!g || g != game.load()) return;
        // The posted jobs below capture this number and not the game pointer: by the time the GUI
        // thread runs them the scene may show another game, or none.
        const int gameId = g->idNumber;
        switch (event) {
        case GameEvent::moveMade:
            emit signalMoveMade(gameId, move);
            break;
        case GameEvent::gameOver:
            postToGui(this, [this, gameId] {
                Game* now = game.load();
                // Checked again on the GUI thread, so a late job for an earlier game does nothing.
                if (!now || now->idNumber != gameId) return;
                clone2Board();
                // An end without a move (flag, crash, resignation) is saved too.
                autoSaveGame();
                if (broadcastMode) {
                    // Cleared before the event goes out, so emitBroadcastEnd() does not announce
                    // the same end a second time.
                    broadcastMode = 0;
                    CustomEventMng::doEmitCustomEvent(CustomEventType::broadcastGameEnded, gameId);
                }
                emit signalShowGameResult();
            });
            break;
        case GameEvent::stateChanged:
            postToGui(this, [this, gameId] {
                Game* now = game.load();
                if (!now || now->idNumber != gameId) return;
                gameState = now->getState();
                gameType = int(now->getGameType());
                // For game types 1 and 5 a stop is shown at once: boards are copied afresh, a
                // running animation is ended and the result drawn.
                if (connected && now->getBoard() && showBoard && (gameType == 1 || gameType == 5)
                    && gameState == GameState::stopped) {
                    cloneBoards();
                    emit signalAnimationStop();
                    emit signalShowGameResult();
                    if (gameType == 5) {
                        gameMng.demoTour_updateResult(now);
                        emit signalRequestCloseDemo();
                    }
                }
                CustomEventMng::doEmitCustomEvent(CustomEventType::gameStateChanged, 0);
            });
            break;
        case GameEvent::boardReplaced:
            if (g->getGameType() == GameType::unused6) emit signalUpdateAllBoards();
            break;
        case GameEvent::engineMoveReported:
            if (g->getGameType() != GameType::onTheFlyAnalysis) emit signalAnalysicMoveMade(move);
            break;
        case GameEvent::analysisStopped:
            emit signalAnalyseFinish();
            break;
        case GameEvent::bookProbeAnswered:
            CustomEventMng::doEmitCustomEvent(CustomEventType::bookProbeResult, 0, QString());
            break;
        default:
            break;
        }
    };
    callback.resignFuncs[id] = [this](Game* g, Player* player) {
        if (!g || g != game.load() || g->getGameType() != GameType::normal || !player) return;
        // The message concerns a computer player that resigns; a human's resignation ends here.
        if (player->getType() == PlayerType::human) return;
        const Player* white = g->getPlayer(Side::white);
        const Player* black = g->getPlayer(Side::black);
        // At least one side must be a computer; a game between two computers passes as well.
        const bool oneComputer = (white && white->getType() != PlayerType::human)
            || (black && black->getType() != PlayerType::human);
        if (!oneComputer) return;
        // The message box must open on the GUI thread, and it blocks until closed. The timer
        // starts it from an event of its own, after the posted job has returned.
        postToGui(this, [this] {
            QTimer::singleShot(10, Qt::PreciseTimer, this, [] {
                prompts::information(WindowServices::parentWidget(),
                                     QCoreApplication::translate("Scene", "Congratulations"),
                                     QCoreApplication::translate("Scene", "The engine has resigned!"));
            });
        });
    };

    // Main and active-game scenes start without a game and are given one later. The others make
    // their own here, with -1 asking for a free number. The connections further down do not exist
    // yet, so signals raised by this creation do not reach them.
    if (purpose != boardPurposeMain && purpose != boardPurposeActiveGame) {
        createGame(quorvel::chessVariant, createFromFen, QString(), GameType::unused2, -1);
        if (purpose == boardPurposeEditor) editing = true;
    }

    addItem(boardG);
    setSceneRect(itemsBoundingRect());

    // The listener emits this from the reporting thread, so Qt queues it to the scene's thread.
    // The zero timer then postpones onMoveMade until control is back in the event loop.
    connect(this, &Scene::signalMoveMade, this, [this](int idNumber, const MoveFull& move) {
        QTimer::singleShot(0, Qt::PreciseTimer, this, [this, idNumber, move] { onMoveMade(idNumber, move); });
    });
    connect(this, &Scene::signalEngineScore, this, &Scene::onEngineScore);
    connect(this, &Scene::signalGameStateChanged, this, &Scene::onGameStateChanged);
    connect(this, &Scene::signalShowGameResult, this, [this] {
        QTimer::singleShot(20, Qt::PreciseTimer, this, [this] {
            // The game may have been released during the 20 ms, so both pointers are tested when
            // the timer fires.
            if (showBoard && game.load()) {
                setupGameResult();
                showPieces();
            }
        });
    });
    // Queued even on the GUI thread: the analysis stop that raises it may
    // hold the game's listener lock.
    connect(this, &Scene::signalAnalyseFinish, this, &Scene::analyseGameFinish, Qt::QueuedConnection);
    connect(this, &Scene::signalRequestCloseDemo, this, [this] {
        // The finished demo game stays on view for two seconds before the next one is asked for.
        // The game is looked up when the timer fires, and -1 is sent if it has gone.
        QTimer::singleShot(2000, Qt::CoarseTimer, this, [this] {
            Game* g = game.load();
            CustomEventMng::doEmitCustomEvent(CustomEventType::onlineGameEnded, g ? g->idNumber : -1);
            CustomEventMng::doEmitCustomEvent(CustomEventType::demoTourNextGame, 0);
        });
    });
    connect(this, &Scene::signalUpdateAllBoards, this, [this] {
        QTimer::singleShot(20, Qt::PreciseTimer, this, [this] {
            cloneBoards();
            if (showBoard) showBoard->printOut("signalUpdateAllBoards, showBoard");
            show();
        });
    });
    CustomEventMng::doConnect(this);
}

// The order matters: the broadcast's end carries the number of the game, so it must be sent while
// the scene still has one, and releaseGame() comes last.
Scene::~Scene()
{
    emitBroadcastEnd();
    CustomEventMng::removeConnect(this);
    // An analysis on a closing main board stops first: the game then is a
    // normal game again and goes back to gameMng with its engines.
    if (boardG->getPurpose() == boardPurposeMain) analyseGameStop();
    releaseGame();
}

void Scene::emitBroadcastEnd()
{
    if (!broadcastMode) return;
    // Resetting the flag first makes repeated calls harmless: createGame() and the destructor can
    // both call this and one event is sent per broadcast.
    broadcastMode = 0;
    Game* g = game.load();
    CustomEventMng::doEmitCustomEvent(CustomEventType::broadcastGameEnded, g ? g->idNumber : -1);
}

// Detaches the scene from its game and tells whether the game went back to gameMng. False means
// that there was no game, or that it lives on elsewhere, as for a normal game watched from a board
// that is not the main one.
bool Scene::releaseGame()
{
    Game* g = game.load();
    if (!g) return false;
    // First: no listener of ours runs after this returns.
    g->getCallback().remove(sceneIdNumber);
    connected = false;
    // Counterpart of the increment in completeCreatingGame(); the two must stay paired.
    g->viewCount.fetch_sub(1);
    bool handBack = false;
    const GameType type = g->getGameType();
    if ((type == GameType::normal || type == GameType::unused6) && boardG->getPurpose() == boardPurposeMain) {
        CustomEventMng::doEmitCustomEvent(CustomEventType::gameReturned, g->idNumber);
        handBack = true;
    } else if (g == ownPrivateGame) {
        // Nobody else knows this game: left alone it would tick for ever.
        handBack = true;
    }
    if (g == ownPrivateGame) ownPrivateGame = nullptr;
    // The scene forgets the game before the manager receives it, because the pointer must not be
    // used once it has been returned.
    game.store(nullptr);
    if (handBack) gameMng.returnGame(g);
    return handBack;
}

// Gives the caller the game that is still alive after the release, or null when there was none or
// gameMng has taken it back.
Game* Scene::deleteGame()
{
    Game* g = game.load();
    return releaseGame() ? nullptr : g;
}

// Replaces the scene's game with a new one built from a file, a text, a position or the present
// players. The tags are collected first, since the players' names come from the old game; then
// that game is released, and after that the new one is made and connected.
void Scene::createGame(ChessVariant variant, SceneBasic::CreateGameType how, QString text, GameType type,
                       int idNumber)
{
    variationMode = false;
    std::map<std::string, std::string> tags;
    Game::PgnTagList readTags;
    std::vector<Hist> moves;

    switch (how) {
    case createFromPgnFile:
        Game::parsePGNFile(text.toStdString(), tags, moves, &readTags);
        break;
    case createFromPgnText:
        Game::parsePGNString(text.toStdString(), tags, moves, &readTags);
        break;
    case createFromFen:
        tags["fen"] = text.toStdString();
        break;
    case createWithSamePlayers: {
        Game* old = game.load();
        // The names are carried over when the old game has the same variant. Otherwise no name
        // tags are set and both sides become the human player.
        if (old && old->getBoard() && old->getBoard()->variant == variant) {
            for (Side side : {Side::black, Side::white}) {
                Player* p = old->getPlayer(side);
                if (!p) continue;
                std::string name = p->getName();
                // An engine keeps its own name, by which it is started again; any other player is
                // replaced by the human configured for that side.
                if (p->getType() != PlayerType::engine) {
                    name = gameMng.getHumanName(side);
                    if (name.empty()) name = Human::humanName;
                }
                tags[side == Side::black ? "black" : "white"] = name;
            }
        }
        break;
    }
    }

    // Must come before releaseGame(), after which the game's number could no longer be sent.
    emitBroadcastEnd();
    releaseGame();

    std::string fen;
    if (auto it = tags.find("fen"); it != tags.end()) fen = it->second;
    // A side that the tags do not name is played by the human.
    std::string whiteName = Human::humanName, blackName = Human::humanName;
    if (auto it = tags.find("white"); it != tags.end()) whiteName = it->second;
    if (auto it = tags.find("black"); it != tags.end()) blackName = it->second;
    // Chess960 has many starting positions, so one is fetched here and passed on as an explicit
    // position.
    if (fen.empty() && variant == ChessVariant::chess960) fen = getOriginFen(ChessVariant::chess960);

    const Result result = resultFromTags(tags);

    if (how == createFromPgnFile || how == createFromPgnText) {
        // Remote engines are never started from a file.
        if (RemotePlayer::isRemoteName(whiteName)) whiteName = Human::humanName;
        if (RemotePlayer::isRemoteName(blackName)) blackName = Human::humanName;
    }

    // A negative number stands for "any": the next free one is used.
    if (idNumber < 0) idNumber = freeGameIdNumber();
    // A "variant" tag in the text overrides the variant the caller passed.
    if (auto it = tags.find("variant"); it != tags.end()) variant = string2ChessVariant(it->second);
    Game::standardiseVariant(variant);

    // The listeners are handed over at creation. Until completeCreatingGame() stores the pointer,
    // their comparison with the scene's game fails and early events are dropped.
    Game* g = gameMng.createMatch(variant, type, freeGameIndex(), idNumber, Game::NewGameType::plain, whiteName,
                                  blackName, fen, moves, &callback);
    // The previous game has already been released here, so after a failure the scene has no game
    // at all.
    if (!g) {
        // The players could not be made (an engine that is gone): stay empty.
        prompts::warning(WindowServices::parentWidget(), QString(),
                         QCoreApplication::translate("Scene", "The game could not be created: "
                                                              "its players could not be started."));
        return;
    }
    g->gameType = type;
    // A board view's own game is known to nobody else: hand it back on release.
    const BoardPurpose purpose = boardG->getPurpose();
    if (purpose != boardPurposeMain && purpose != boardPurposeActiveGame) ownPrivateGame = g;
    // The board belongs to a game that other threads may be using, so its fields are written under
    // the board's lock.
    withBoardLocked(g->getBoard(), [&result](BoardCore& b) { b.result = result; });

    std::vector<PGNTagValue> extraTags;
    for (const PGNTagRecord& record : pgnTagRecordVec) {
        // These four are left out because they are handled elsewhere: the names went to the
        // players, the result to the board and the variant to createMatch.
        if (record.tag == PGNTag::White || record.tag == PGNTag::Black || record.tag == PGNTag::Result
            || record.tag == PGNTag::Variant) {
            continue;
        }
        // The tag map is searched with lower-case keys, as with "fen" and "white" above, so the
        // record's name is lowered first.
        auto it = tags.find(lower(record.name));
        // An empty value or "*" says nothing about the game and is not stored.
        if (it == tags.end() || it->second.empty() || it->second == "*") continue;
        extraTags.push_back({record.tag, it->second});
    }
    g->setPgnTagValues(std::move(extraTags));
    g->setPgnReadTags(std::move(readTags));
    if (auto it = tags.find("comment"); it != tags.end()) {
        withBoardLocked(g->getBoard(), [&it](BoardCore& b) { b.gameComment = it->second; });
    }

    completeCreatingGame(g);
    // Sent last, when the boards, title and state already describe the new game.
    emit signalNewGame();
}

// Makes g the scene's game and brings the whole view in line with it. The listeners must already
// be attached, by createMatch or createWithGame(). A null g leaves the scene empty.
void Scene::completeCreatingGame(Game* g)
{
    if (game.load() != g) releaseGame();
    game.store(g);
    if (!g) return;
    // Counts this scene as a viewer. Passing a game that is already stored would count it twice,
    // which is why updateGameWithPgn() lets go of it first.
    g->viewCount.fetch_add(1);

    if (BoardCore* b = g->getBoard()) boardG->setChessVariant(b->variant);
    boardG->clearArrows();
    boardG->clearBubbles();
    gameTitle = QStringLiteral("*");
    gameState = g->getState();
    gameType = int(g->getGameType());

    // The boards are copied before the result, the score and the ply are set up, since those steps
    // work on the copies.
    cloneBoards();
    setupGameResult();
    updateScore();
    followGame = true;
    connected = true;
    viewState = viewStateConnected;
    emit signalAnimationStop();
    clearMoveDirections();

    if (boardG->getPurpose() == boardPurposeMain && gameType != 2 && gameType != 6) {
        const Player* white = g->getPlayer(Side::white);
        const Player* black = g->getPlayer(Side::black);
        const bool computerVsHuman = white && black && white->getType() != PlayerType::human
            && black->getType() == PlayerType::human;
        // The inner comparison gives the side wanted at the bottom, the outer one whether the
        // board must turn. With type 0, a computer as white and a human as black, false != true
        // asks for a flipped board; if it is not flipped yet, a request is sent. Type 3 reverses
        // the choice.
        if (((gameType == 3) != computerVsHuman) != boardG->isFlipped()) {
            // The number is copied so that the timer's function needs nothing from the scene
            // itself.
            const int id = sceneIdNumber;
            QTimer::singleShot(20, Qt::PreciseTimer, this,
                               [id] { CustomEventMng::doEmitCustomEvent(CustomEventType::flipBoardRequest, id); });
        }
    }

    show();
    goMoveAtPly(Settings::instance ? Settings::instance->getShowGameAtMove() : 0);

    // The start is delayed until the view has settled, and it applies to a main board with a type
    // 0 game that is not past the pausing state.
    if (boardG->getPurpose() == boardPurposeMain && gameType == 0 && g->getState() <= GameState::pausing) {
        const int gameId = g->idNumber;
        QTimer::singleShot(100, Qt::PreciseTimer, this, [this, gameId] {
            Game* now = game.load();
            // Game and state are checked again: within 100 ms the user may have opened another
            // game or ended this one.
            if (now && now->idNumber == gameId && now->getState() <= GameState::pausing) now->kickStart();
        });
        Player* toMove = g->getBoard() ? g->getPlayer(g->sideToMove()) : nullptr;
        if (toMove && toMove->getType() == PlayerType::human) {
            QTimer::singleShot(2000, Qt::CoarseTimer, this, [this, gameId] {
                Game* now = game.load();
                if (!now || now->idNumber != gameId || !now->getBoard()) return;
                // The side to move is read anew, because a move may have been played in the two
                // seconds since.
                if (Player* p = now->getPlayer(now->sideToMove())) p->probe(false, nullptr);
            });
        }
    }

    emit signalConnectedGame();
    CustomEventMng::doEmitCustomEvent(CustomEventType::gameConnected, g->idNumber);
}

void Scene::createWithGame(Game* g)
{
    if (!g) return;
    // A game that exists already does not know this scene, so the listeners are added before it is
    // connected.
    g->addCallback(callback);
    completeCreatingGame(g);
}

void Scene::setupViewState(ViewState state)
{
    // Each state other than connected means that the scene holds no game, so the present one is
    // released here.
    if (state != viewStateConnected) {
        releaseGame();
        currentTab = false;
    }
    viewState = state;
    boardG->highlighted = false;
    boardG->update();
}

bool Scene::verifyGame(const Game* g) const
{
    return g && g == game.load();
}

void Scene::updateAfterConnecting()
{
    // A tab behind another takes in no moves (its scene is not connected):
    // its board catches up with the game before it is shown again.
    // A view that follows the game goes to its last move; one that looks at
    // an earlier move stays there.
    Game* g = game.load();
    // Game types of 7 and above, and a user trying out variations, keep the position they show.
    if (g && g->getBoard() && board && showBoard && gameType < 7 && !variationMode) {
        clone2Board();
        // The view can be ahead after moves were taken back: with 12 plies shown and 10 in the
        // game it has to return, even if it does not follow.
        const bool ahead = showPlyCount() > boardPlyCount();
        // The hash catches a different move at the same length: 20 plies on both boards, but
        // another position on the last one.
        const bool missed = followGame && (showPlyCount() != boardPlyCount() || showBoard->hashKey != board->hashKey);
        if (board && (ahead || missed)) {
            clearMoveDirections();
            clone2ShowBoard(board);
            showPieces();
            setupGameResult();
            onMoveReviewMade();
        }
    }
    // Runs in either case, as the text can change while the board stays the same.
    updateSpecialString();
}

void Scene::onShowGameResult(bool showPiece)
{
    if (!showBoard || !game.load()) return;
    setupGameResult();
    if (showPiece) showPieces();
}

// Runs the stop handling for game types 1 and 5 on the boards already held, without copying them
// from the game as the listener's stateChanged job does.
void Scene::onGameStateChanged()
{
    CustomEventMng::doEmitCustomEvent(CustomEventType::gameStateChanged, 0);
    Game* g = game.load();
    if (g) gameState = g->getState();
    if (connected && board && showBoard && g && (gameType == 1 || gameType == 5) && gameState == GameState::stopped) {
        emit signalAnimationStop();
        clearMoveDirections();
        setupGameResult();
        showPieces();
    }
}

// Takes a played move into the view. The scene's copy of the board is refreshed first, and what is
// shown advances through the animation queue and not by copying, so a user looking at an earlier
// move is left there.
void Scene::onMoveMade(int idNumber, const MoveFull& move)
{
    assertGuiThread("Scene::onMoveMade");
    if (move.from == move.dest || move.from < 0 || move.dest < 0) return;
    Game* g = game.load();
    // The signal was queued, so it can arrive after the game was replaced; the number reveals
    // that.
    if (!isWorking() || !g || !g->getBoard() || idNumber != g->idNumber) return;

    clone2Board();

    // A type 7 game shows its analysis board, which is copied directly; sound, saving and
    // animation are skipped.
    if (gameType == 7 && g->getAnalysisBoard()) {
        clone2ShowBoard(g->getAnalysisBoard());
        boardG->clearArrows(arrowTypeThinking);
        boardG->clearArrows(arrowTypeThreat);
        show();
        emit signalMoveReviewMade();
        updateSpecialString();
        return;
    }

    if (!showBoard) clone2ShowBoard(board);
    // An opening name matters early in a game, so the lookup stops after 29 plies. The second copy
    // brings the names just written into the scene's own board.
    if (board && board->histList.size() <= 29) {
        // The core names the opening in the game's own history; that write
        // takes no lock of its own.
        withBoardLocked(g->getBoard(), [](BoardCore& own) { own.commentEcoString(); });
        clone2Board();
    }

    if (gameType == 0) autoSaveGame();
    updateScore();
    setupGameResult();
    playMoveSound(move);

    if (broadcastMode == 1) CustomEventMng::doEmitCustomEvent(CustomEventType::broadcastMove, idNumber);

    gameState = g->getState();
    const int boardPlies = int(board->histList.size());
    const int showPlies = int(showBoard->histList.size());
    // The view stood on the last move before this one, for example 29 plies shown of 30 now
    // played, so it goes on following.
    if (!followGame && boardPlies == showPlies + 1) followGame = true;
    if (followGame && gameState <= GameState::stopped) {
        // One step is queued per ply the view lacks: 28 shown of 30 gives two forward moves,
        // played in turn.
        for (int i = showPlies; i < boardPlies; ++i) makeMoveDirection_append(forward);
    }

    if (gameType > 6 && showBoard && g) setupGameResult();
    CustomEventMng::doEmitCustomEvent(CustomEventType::moveMade, idNumber);
}

bool Scene::takeBack()
{
    if (variationMode) return variation_takeBack();
    Game* g = game.load();
    // Moves can be taken back from the end of the game alone; a view at an earlier move has a next
    // one and is refused.
    if (!isWorking() || !g || !canGoBack() || canGoNext()) return false;
    if (gameType != 0 && gameType != 4 && gameType != 9) return false;
    if (!g->takeBack()) return false;
    // The game's history became shorter, so both copies are renewed instead of stepping back
    // through the animation.
    cloneBoards();
    show();
    emit signalShowGameResult();
    emit signalMoveMade(g->idNumber, MoveFull::illegalMove);
    return true;
}

bool Scene::reloadPlayer(Side side)
{
    Game* g = game.load();
    // The manager makes the exchange; when it refuses, nothing is saved and no event is sent.
    if (!g || !gameMng.reloadPlayer(g, side)) return false;
    autoSaveGame();
    CustomEventMng::doEmitCustomEvent(CustomEventType::playersChanged, 0);
    return true;
}

bool Scene::changePlayer(const QString& whiteName, const QString& blackName)
{
    Game* g = game.load();
    if (!g || !gameMng.changePlayers(g, whiteName.toStdString(), blackName.toStdString())) return false;
    autoSaveGame();
    CustomEventMng::doEmitCustomEvent(CustomEventType::playersChanged, 0);
    return true;
}

// Like the form above, but each side also carries a list of engine names, passed to the manager
// next to the player's name.
bool Scene::changePlayer(const QString& white, const QStringList& whiteEngines, const QString& black,
                         const QStringList& blackEngines)
{
    Game* g = game.load();
    if (!g) return false;
    std::vector<std::string> whites, blacks;
    for (const QString& s : whiteEngines) whites.push_back(s.toStdString());
    for (const QString& s : blackEngines) blacks.push_back(s.toStdString());
    if (!gameMng.changePlayers(g, white.toStdString(), whites, black.toStdString(), blacks)) return false;
    autoSaveGame();
    CustomEventMng::doEmitCustomEvent(CustomEventType::playersChanged, 0);
    return true;
}

bool Scene::swapPlayers()
{
    Game* g = game.load();
    if (!g) return false;
    const Player* white = g->getPlayer(Side::white);
    const Player* black = g->getPlayer(Side::black);
    if (!white || !black) return false;
    // The names are copied because changing the players may destroy the objects they come from.
    const std::string whiteName = white->getName(), blackName = black->getName();
    // Equal names mean that an exchange would change nothing, and the caller gets false.
    if (whiteName == blackName) return false;
    // The arguments are white then black, so passing black's name first makes the swap.
    return changePlayer(QString::fromStdString(blackName), QString::fromStdString(whiteName));
}

void Scene::resetBoard(const std::string& fen)
{
    Game* g = game.load();
    if (!g || !board) return;
    // The variant's own starting position begins a fresh game; any other position is set with an
    // empty move list.
    if (fen == getOriginFen(board->variant)) g->newGame(Game::NewGameType::endOfOpening);
    else g->resetGame(fen, {});
    boardG->clearArrows();
    gameState = g->getState();
    cloneBoards();
    show();
    // The view may have stood at an earlier move of the old game, so following is switched on
    // again.
    followGame = true;
    autoSaveGame();
}

// Replaces position, moves and result inside the present game, which keeps its players and its
// number. Other tags of the text are not taken over.
void Scene::updateGameWithPgn(const QString& pgn)
{
    Game* g = game.load();
    if (!g || !g->getBoard()) return;
    std::map<std::string, std::string> tags;
    std::vector<Hist> moves;
    Game::parsePGNString(pgn.toStdString(), tags, moves);
    BoardCore* own = g->getBoard();
    std::string fen;
    if (auto it = tags.find("fen"); it != tags.end()) fen = it->second;
    own->newGame(fen);
    for (const Hist& h : moves) {
        // Moves are replayed with a legality check. The first one refused ends the replay, and the
        // moves before it stay.
        if (!own->checkMake(h.move.from, h.move.dest, h.move.promotion)) break;
    }
    // Written after the replay, so the result from the text is what remains on the board.
    withBoardLocked(own, [&tags](BoardCore& b) { b.result = resultFromTags(tags); });
    // Let go without releasing, then connect again: the viewer count stays.
    g->viewCount.fetch_sub(1);
    // With no game stored, the release inside completeCreatingGame() finds nothing to do: the
    // listeners stay attached and the game is not handed back to the manager.
    game.store(nullptr);
    completeCreatingGame(g);
}
