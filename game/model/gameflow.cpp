// The running game: taking moves, the clocks, the periodic state machine and
// the end of a game.
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "engine/player/compplayer.h"
#include "engine/toolengines/enginewatch.h"
#include "game/model/game.h"

namespace quorvel {

namespace {

// The match is by substring and is case-sensitive, so "(none)" and "0000" both count as a null
// move. make asks this only after the board has refused the move.
bool isNullMoveText(const std::string& text)
{
    return text.find("null") != std::string::npos || text.find("0000") != std::string::npos
        || text.find("none") != std::string::npos;
}

std::string fixed2(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.2f", v);
    return buf;
}

// An empty slot or a player that is not an engine does not count as stopped, so callers may pass a
// players entry without checking it.
bool isStoppedEngine(const Player* p)
{
    return p && p->getType() == PlayerType::engine && p->getState() == PlayerState::stopped;
}

// Takes the board's dataMutex itself, so the caller must not hold it. Empty squares are skipped,
// and one piece of that side other than a king is enough to return false.
bool hasOnlyKing(BoardCore& board, Side side)
{
    std::lock_guard<std::mutex> guard(board.dataMutex);
    for (const auto& piece : board.pieces) {
        if (!piece.isEmpty() && piece.side == side && piece.type != KING) return false;
    }
    return true;
}

}  // namespace

void Game::systemLog(const std::string& text)
{
    callback.log(this, EngineLog(getAppName(), text, LogType::system));
}

// The common end of a game. It takes no moveMutex, so callers that hold it, such as setGameOver
// and checkTimeOver, can call it directly, but it does lock the board's dataMutex, which must be
// free. The board must exist; either player may be missing.
void Game::gameOver(const Result& result)
{
    if (players[0]) players[0]->stopThinking();
    if (players[1]) players[1]->stopThinking();
    {
        std::lock_guard<std::mutex> guard(board->dataMutex);
        // The first result stays: a later call still stops the players and raises the event, but
        // cannot overwrite how the game ended.
        if (board->result.isNone()) board->result = result;
    }
    // Relies on the order of the GameState values: a game already past playing keeps its state
    // instead of being moved back to stopped.
    if (state.load() <= GameState::playing) setState(GameState::stopped);
    event(GameEvent::gameOver);
}

// Results are stated from White's side: a win for Black is stored as ResultType::loss.
void Game::gameOver(Side winner, ReasonType reason)
{
    gameOver(Result(winner == Side::white ? ResultType::win : ResultType::loss, reason));
}

// Returns true only if this call ended the game. Without log listeners it still returns true, just
// without the log line.
bool Game::setGameOver(const Result& result)
{
    if (state.load() != GameState::playing) return false;
    std::lock_guard<std::mutex> guard(moveMutex);
    // The state is read again because a move or a tick may have ended the game while this thread
    // waited for moveMutex.
    if (state.load() != GameState::playing) return false;
    gameOver(result);
    {
        std::lock_guard<std::mutex> logGuard(callback.logMutex);
        if (callback.logFuncs.empty()) return true;
    }
    systemLog("Game over, manually adjudicated!");
    return true;
}

// Sets up the clocks for the side to move and then starts the search. With an analyser and a game
// type of 7 or more, only the analyser is started. Otherwise both players must be present; if one
// is missing, neither is started.
void Game::startThinking()
{
    if (!board) return;
    gameTimeController.setupClocksBeforeThinking(board->side, plyCount());
    if (analyser && static_cast<int>(gameType.load()) >= 7) {
        if (gameType.load() == GameType::wholeGameAnalysis) analysis_searchStarted();
        analyser->go();
        return;
    }
    Player* toMove = players[sideIndex(board->side)];
    Player* other = players[sideIndex(xSide(board->side))];
    if (!toMove || !other) return;
    other->goPonder();
    // The opponent's ponder start is the program's own work, not the mover's.
    gameTimeController.startMoveTimeClock();
    toMove->go();
}

// Replaces hist.engineScores with the player's current scores, or leaves it empty without a
// player. elapsed is in seconds and is stored in whole milliseconds, so 1.234 becomes about 1234,
// and negative times become 0.
void Game::updateComputingInfo(Hist& hist, Player* player, double elapsed) const
{
    int elapsedMs = static_cast<int>(elapsed * 1000);
    if (elapsedMs < 0) elapsedMs = 0;
    const Side mover = hist.move.piece.side == Side::none ? Side::white : hist.move.piece.side;
    // moveFromPlayer calls this before udateClockAfterMove, so the time left is read before the
    // clock is updated for this move.
    int leftMs = static_cast<int>(gameTimeController.getTimeLeftForTCEC(mover) * 1000);
    if (leftMs < 0) leftMs = 0;

    hist.engineScores.clear();
    if (!player) return;
    auto add = [&](const Player* p) {
        EngineScore score = p->getWorkingScore();
        // The score is a local copy, so the game's own timing replaces the time fields here
        // without touching the player's score. All members of a team get the same two times.
        score.time = elapsedMs;
        score.timeLeft = leftMs;
        hist.engineScores.push_back(std::move(score));
    };
    auto comp = dynamic_cast<CompPlayer*>(player);
    // A player made of several engines gives one score for each member found, in member order; any
    // other player gives a single score.
    if (comp && comp->getEngineCount() > 1) {
        for (int i = 0; i < comp->getEngineCount(); ++i) {
            if (CompPlayer* member = comp->getEngineAt(i)) add(member);
        }
    } else {
        add(player);
    }
}

// Plays the move on the board and tells both players. True does not prove that a move was made: an
// accepted null move also returns true with the board unchanged, which is why moveFromPlayer tests
// move.isValid() afterwards.
bool Game::make(const Move& move, const std::string& moveText)
{
    if (!board->checkMake(move.from, move.dest, move.promotion)) {
        // An engine with nothing to play may send a null move; it is no fault.
        // With moves to play it is one: nothing else would end a game
        // without a clock, which waited for a move for ever.
        if (isNullMoveText(moveText) && (onlineMode != 0 || !sideToMoveCanMove())) return true;
        Player* mover = playerToMove();
        systemLog("Illegal move " + moveText + " from " + (mover ? mover->getName() : std::string()));
        // Only an offline game is ended here. For an online one moveFromPlayer sees the false
        // return and, if the game is still running, ends it itself.
        if (onlineMode == 0) gameOver(xSide(board->side), ReasonType::illegalmove);
        return false;
    }

    std::string san;
    {
        std::lock_guard<std::mutex> guard(board->dataMutex);
        if (!board->histList.empty()) san = board->histList.back().moveString;
    }
    // checkMake has already passed the turn, so the mover is now the opposite of board->side.
    // After a white move board->side is black and xSide gives White's player.
    Player* moved = players[sideIndex(xSide(board->side))];
    Player* next = players[sideIndex(board->side)];
    if (moved) moved->onMoveMade(move);
    if (next) next->oppositeMadeMove(move, san);
    return true;
}

// An empty list means the side to move is checkmated or stalemated. make uses this to tell a
// harmless null move from a refusal to play.
bool Game::sideToMoveCanMove() const
{
    std::vector<MoveFull> moves;
    board->genLegalOnly(moves, board->side);
    return !moves.empty();
}

void Game::playWithInfiniteTime(const Move& move)
{
    if (isGameOver()) return;
    if (state.load() != GameState::playing) setState(GameState::playing);
    // The engine only analyses: its best move is never played, it is asked
    // again whenever what it sent does not fit the position.
    if (move.isValid() && board->isPositionValid(move.from) && board->isPositionValid(move.dest)) {
        // Only the piece on the starting square is checked: it must belong to the side to move.
        // Whether the move is legal is not tested, and a move that passes leaves the engine alone.
        // The lock ends with this block, before startThinking runs.
        std::lock_guard<std::mutex> guard(board->dataMutex);
        const auto from = static_cast<size_t>(move.from);
        if (from < board->pieces.size() && !board->pieces[from].isEmpty()
            && board->pieces[from].side == board->side) {
            return;
        }
    }
    startThinking();
}

// Entry point for moves from players and engines. Early checks drop or redirect answers that must
// not reach the board; then, under moveMutex, the clock is checked, the move made and its scores
// and times recorded. Rules, adjudication and the next search follow after the lock is released.
// elapsed is in seconds, whiteMs and blackMs go on to the clock update.
void Game::moveFromPlayer(bool fromEngine, const Move& move, const std::string& moveText, Side side,
                          EngineComputingState computingState, double elapsed, int whiteMs, int blackMs)
{
    if (!board) return;
    // Counted before the state is read, so the manager, which reads the
    // state first and the count after, never detaches a player under us.
    struct Inside {
        std::atomic<int32_t>& count;
        explicit Inside(std::atomic<int32_t>& c) : count(c) { ++count; }
        // The destructor lowers the count on every return below, so no early exit can leave it
        // raised and hold up the manager.
        ~Inside() { --count; }
    } inside(moversInside);
    // This snapshot serves the early decisions only. The state can change before moveMutex is
    // taken, so it is read again there.
    const GameState st = state.load();
    if (st >= GameState::stopped) return;

    // Engine answers pass several filters, while a move from any other player wakes the game: in a
    // state before stopped, such as pausing, it switches the state to playing.
    if (fromEngine) {
        if (st == GameState::pausing) return;
        if (gameType == GameType::analyserEngine || gameType == GameType::onTheFlyAnalysis) {
            event(GameEvent::engineMoveReported, board->createFullMove(move.from, move.dest, move.promotion));
            return;
        }
        if (gameType == GameType::wholeGameAnalysis) {
            analysis_takeAnswer(move, moveText, elapsed, whiteMs, blackMs);
            return;
        }
        if (gameTimeController.getTimeController(board->side).mode == TimeControlMode::infinite) {
            playWithInfiniteTime(move);
            return;
        }
        // An answer for the side that is not to move is dropped without a log line, since the
        // position has moved on.
        if (side != board->side) return;
        if (st != GameState::playing) {
            systemLog("TimeOver for " + board->toString(move));
            return;
        }
    } else if (st != GameState::playing) {
        setState(GameState::playing);
    }

    bool thinkAgain = false;
    MoveFull made = MoveFull::illegalMove;
    {
        // The clock check sits under the move lock too, so that it never
        // races the tick's check into two endings.
        std::lock_guard<std::mutex> guard(moveMutex);
        if (state.load() >= GameState::stopped) return;
        // The side is compared again because another move may have been made while waiting for the
        // lock. It comes first, so a stale move does not trigger the clock check. If checkTimeOver
        // returns true it has already ended the game, and the move is discarded.
        if (side != board->side || (canRuleTheGame() && checkTimeOver())) {
            systemLog("TimeOver for " + board->toString(move));
            return;
        }
        // An engine move sent while it was not thinking is not played. If it was pondering, it is
        // asked to search again once the lock is released; otherwise made stays illegal and the
        // call ends without a move.
        if (fromEngine && computingState != EngineComputingState::thinking) {
            thinkAgain = computingState == EngineComputingState::pondering;
        } else {
            const size_t before = static_cast<size_t>(plyCount());
            // Entry n holds both clocks before ply n + 1: with four plies played, the size becomes
            // 5 and index 4 is written. The resize also cuts off entries left from a longer line.
            // This must come before make and the clock update, while timeLeft still has the old
            // values.
            clockBeforePly.resize(before + 1);
            clockBeforePly[before] =
                std::array<double, 2>{gameTimeController.timeLeft[0], gameTimeController.timeLeft[1]};
            if (!make(move, moveText)) {
                if (!isGameOver()) {
                    gameOver(side == Side::white ? Side::black : Side::white, ReasonType::illegalmove);
                }
                return;
            }
            if (!move.isValid()) return;    // a null move that make let pass

            // side is still the mover's here, although board->side has changed. In game types from
            // 7 up the scores come from the analyser, if there is one.
            Player* info = static_cast<int>(gameType.load()) >= 7 && analyser ? analyser : players[sideIndex(side)];
            Hist scratch;
            int plies = 0;
            {
                std::lock_guard<std::mutex> boardGuard(board->dataMutex);
                if (board->histList.empty()) return;
                scratch.move = board->histList.back().move;
                plies = static_cast<int>(board->histList.size());
            }
            // Scores are read before the board lock is taken again: the
            // player's score lock is never taken inside the board's.
            updateComputingInfo(scratch, info, elapsed);
            {
                std::lock_guard<std::mutex> boardGuard(board->dataMutex);
                if (!board->histList.empty()) board->histList.back().engineScores = std::move(scratch.engineScores);
            }
            made = scratch.move;
            probeMap_clear();
            // The side is taken from the recorded move because the board has already changed
            // sides, and plies includes the move just made.
            gameTimeController.udateClockAfterMove(made.piece.side, plies, elapsed, whiteMs, blackMs);
        }
    }

    if (thinkAgain) {
        if (Player* p = playerToMove()) p->go();
        return;
    }
    if (!made.isValid()) return;

    if (!isGameOver()) {
        Result r;
        // The rules go before adjudication, so a mate or a draw on the board is not put to the
        // adjudicators.
        if (canRuleTheGame()) r = board->rule();
        if (!r.isNone()) {
            gameOver(r);
        } else if (canAdjudicateTheGame() && gameConfig.mode) {
            // afterMove is handed over as the continuation, so this call must return here or the
            // move would be reported twice. made is captured by value and stays valid even if the
            // continuation runs after this function has returned.
            adjudicateGame([this, made] { afterMove(made); });
            return;
        }
    }
    afterMove(made);
}

// Reports the move and starts the next search. The move that ends the game is reported too, so
// when a rule ends it, the gameOver event is raised before moveMade.
void Game::afterMove(const MoveFull& move)
{
    event(GameEvent::moveMade, move);
    if (isGameOver()) return;
    if (gameType == GameType::onTheFlyAnalysis) {
        // The analyser follows the board to the new position.
        if (analyser) analysis_onfly_go(board);
        else event(GameEvent::analysisBoardUpdated);
        return;
    }
    startThinking();
}

// Ends the game on time and returns true only if it did so. Both callers hold moveMutex. Online
// games, game types above 6 and infinite time controls are left alone.
bool Game::checkTimeOver()
{
    if (onlineMode != 0 || static_cast<int>(gameType.load()) > 6) return false;
    const Side side = board->side;
    if (gameTimeController.getTimeController(side).mode == TimeControlMode::infinite
        || !gameTimeController.isTimeOver(side, timeOverExtra.load())) {
        return false;
    }
    Player* toMove = players[sideIndex(side)];
    // In a normal game a human may overstep the clock without losing; the engine's flag still
    // counts.
    if (toMove && toMove->getType() == PlayerType::human && gameType == GameType::normal) return false;

    bool listened;
    {
        std::lock_guard<std::mutex> guard(callback.logMutex);
        listened = !callback.logFuncs.empty();
    }
    // The text is built only when someone listens. The time used is added only for the side whose
    // flag fell.
    if (listened) {
        auto part = [this, side](Side sd) {
            const Player* p = players[sideIndex(sd)];
            std::string s = (p ? p->getName() : std::string()) + ": " + fixed2(gameTimeController.getTimeLeft(sd));
            if (sd == side) s += ", used: " + fixed2(gameTimeController.getTimeUsedAtLastCheck());
            return s;
        };
        systemLog("Timeleft for " + part(Side::white) + ", " + part(Side::black));
    }
    // A bare king can never mate: the flag falling against it draws.
    if (hasOnlyKing(*board, xSide(side))) gameOver(Result(ResultType::draw, ReasonType::timeout));
    else gameOver(xSide(side), ReasonType::timeout);
    return true;
}

// Depth and nodes controls have no clock: an engine that never sends its
// move (a hung search, "go depth" taken as "go infinite") would hold the
// tournament for ever, even while it answers every ping.
bool Game::checkUntimedSearch()
{
    const Side side = board->side;
    const TimeControlMode mode = gameTimeController.getTimeController(side).mode;
    if (mode != TimeControlMode::depth && mode != TimeControlMode::nodes) return false;
    const Player* toMove = players[sideIndex(side)];
    if (!toMove || toMove->getType() != PlayerType::engine) return false;
    const int limitMs = EngineWatch::limits().untimedSearchMs;
    // The consumed time is in seconds and the limit in milliseconds, hence the factor. Reaching
    // the limit exactly is still allowed.
    if (gameTimeController.moveTimeConsumed() * 1000.0 <= limitMs) return false;
    // Whole seconds are enough for the message: a limit of 90500 ms reads "90 s".
    const std::string bound = std::to_string(limitMs / 1000) + " s";
    systemLog("Error: " + toMove->getName() + " sent no move in " + bound);
    gameOver(Result(side == Side::white ? ResultType::loss : ResultType::win, ReasonType::extracomment,
                    toMove->getName() + ": no move in " + bound));
    return true;
}

// Index 0 is Black and 1 is White, so White's reason is put first, as in "A: reason; B: reason".
// One stopped player without a reason makes the whole result a crash, even if the other gave one.
Result Game::stoppedPlayersResult(ResultType rt, const bool stopped[2]) const
{
    // A player that says why it stopped (it never started, it never
    // answered) is labelled by that, not as a crash.
    std::string why;
    for (int sd = 1; sd >= 0; --sd) {
        if (!stopped[sd] || !players[sd]) continue;
        const std::string reason = players[sd]->getStopReason();
        if (reason.empty()) return Result(rt, ReasonType::crash);
        why += (why.empty() ? "" : "; ") + players[sd]->getName() + ": " + reason;
    }
    return why.empty() ? Result(rt, ReasonType::crash) : Result(rt, ReasonType::extracomment, why);
}

void Game::crashEnd(bool blackStopped, bool whiteStopped)
{
    // Both stopped is a draw, only White stopped a loss, and only Black stopped a win. At least
    // one flag must be set, otherwise this would record a win.
    const ResultType rt = blackStopped && whiteStopped ? ResultType::draw
        : whiteStopped ? ResultType::loss : ResultType::win;
    const bool stopped[2] = {blackStopped, whiteStopped};
    // The result says "crash"; the log says whose.
    for (int sd = 1; sd >= 0; --sd) {
        if (stopped[sd] && players[sd]) systemLog("Error: " + players[sd]->getName() + " stopped during the game");
    }
    gameOver(stoppedPlayersResult(rt, stopped));
}

// Counts the players ready for the next step and returns true if a stopped engine ended the game.
// The caller goes on only when the result is false and readyCount is 2. A missing player adds
// nothing, so without an analyser both slots must be filled.
bool Game::checkPlayers(int& readyCount, int& stoppedCount)
{
    readyCount = 0;
    stoppedCount = 0;
    if (CompPlayer* current = getAnalyser()) {
        const PlayerState ps = current->getState();
        // One analyser stands in for both players, so it counts as 2 to meet the caller's test. A
        // stopped analyser merely leaves the count at 0 and does not end the game here.
        if (ps == PlayerState::ready || ps == PlayerState::playing) readyCount = 2;
        return false;
    }
    const GameState gs = state.load();
    bool stopped[2] = {false, false};
    for (int sd = 0; sd < 2; ++sd) {
        Player* p = players[sd];
        if (!p) continue;
        if (p->getType() != PlayerType::engine) {
            ++readyCount;
            continue;
        }
        const PlayerState ps = p->getState();
        if (ps == PlayerState::stopped) {
            stopped[sd] = true;
            ++stoppedCount;
            continue;
        }
        const bool readyOrPlaying = ps == PlayerState::ready || ps == PlayerState::playing;
        // At begin or reset an engine counts as soon as it is ready. In GameState::ready it must
        // be playing or have stayed ready for at least 16 ticks: 15 is too few.
        if (((gs == GameState::begin || gs == GameState::reset) && readyOrPlaying)
            || ((gs == GameState::ready || gs == GameState::reset)
                && (ps == PlayerState::playing || (ps == PlayerState::ready && p->getStateTicks() >= 16)))) {
            ++readyCount;
        }
    }
    if (stoppedCount == 0) return false;

    setState(GameState::stopped);
    const ResultType rt = stopped[0] && stopped[1] ? ResultType::draw
        : stopped[1] ? ResultType::loss : ResultType::win;
    if (players[0]) players[0]->stopThinking();
    if (players[1]) players[1]->stopThinking();
    {
        std::lock_guard<std::mutex> guard(board->dataMutex);
        // As in gameOver, a result already on the board is kept.
        if (board->result.isNone()) board->result = stoppedPlayersResult(rt, stopped);
    }
    event(GameEvent::gameOver);
    return true;
}

// tickWork calls this right after setting the state to ready, and checkPlayers then waits for the
// players to settle before play begins.
void Game::startNewGameForPlayers()
{
    gameTimeController.setupClocksBeforeThinking(board->side, 0);
    // The first mover's clock starts when the game is played, not when it is set up.
    gameTimeController.holdMoveTimeClock();
    if (CompPlayer* current = getAnalyser()) {
        current->newGame();
        return;
    }
    for (int sd = 0; sd < 2; ++sd) {
        if (players[sd]) players[sd]->newGame();
    }
    // A second loop, so that both players have been told of the new game before either is given
    // the board.
    for (int sd = 0; sd < 2; ++sd) {
        if (players[sd]) players[sd]->updateBoard();
    }
}

// Performs at most one state change of its own per call: begin or reset leads to ready, ready to
// pausing or playing, and ending to ended. While playing it watches clocks and engines; moves
// themselves arrive through moveFromPlayer.
void Game::tickWork()
{
    int ready = 0, stoppedCount = 0;
    switch (state.load()) {
    case GameState::begin:
        if (analysis_watch()) break;
        if (!checkPlayers(ready, stoppedCount) && ready == 2) {
            setState(GameState::ready);
            startNewGameForPlayers();
        }
        break;

    case GameState::ready:
        if (!checkPlayers(ready, stoppedCount) && ready == 2) {
            // An offline normal game waits in pausing, where a human move can start it through
            // moveFromPlayer. Other games go straight to playing, but game types above 7 get no
            // search from here.
            if (gameType == GameType::normal && onlineMode == 0) {
                setState(GameState::pausing);
            } else {
                setState(GameState::playing);
                if (static_cast<int>(gameType.load()) <= 7) startThinking();
            }
        }
        break;

    case GameState::reset: {
        // stateMutex is held for the whole step, including the players' new-game setup.
        std::lock_guard<std::mutex> guard(stateMutex);
        if (!checkPlayers(ready, stoppedCount) && ready == 2) {
            setState(GameState::ready);
            startNewGameForPlayers();
        }
        break;
    }

    case GameState::playing: {
        if (analysis_watch()) break;
        const bool tour = gameType == GameType::tournament || gameType == GameType::demoTournament;
        if (!(gameType == GameType::normal || (tour && onlineMode == 0))) break;
        if (!playerToMove()) break;
        // A held lock usually means a move is being handled, so the tick gives up instead of
        // waiting and the next one looks again. The state is then read once more, since that move
        // may have ended the game.
        std::unique_lock<std::mutex> lock(moveMutex, std::try_to_lock);
        if (!lock.owns_lock() || state.load() != GameState::playing) break;
        checkTimeOver();
        // Each check runs only if the one before it left the game open, so a flag fall is not also
        // treated as a silent or stopped engine.
        if (!isGameOver() && tour) checkUntimedSearch();
        // A normal game has nothing else that would end it once an engine
        // is gone: without a clock it waited for a move for ever. A
        // chess-server game too: its panel then resigns it on the server
        // (the bot client looks after its own games).
        if (!isGameOver() && (tour || onlineMode == 0 || onlineMode == 2)) {
            // Both engines gone is nobody's win.
            const bool blackStopped = isStoppedEngine(players[0]);
            const bool whiteStopped = isStoppedEngine(players[1]);
            if (blackStopped || whiteStopped) crashEnd(blackStopped, whiteStopped);
        }
        break;
    }

    // Players not yet safe to detach are asked to prepare and are tested again on a later tick.
    // The state becomes ended only on a tick that finds both players and any analyser safe.
    case GameState::ending: {
        bool allSafe = true;
        for (int sd = 0; sd < 2; ++sd) {
            Player* p = players[sd];
            if (p && !p->isSafeToDeattach()) {
                p->prepareToDeattach();
                allSafe = false;
            }
        }
        CompPlayer* current = getAnalyser();
        if (current && !current->isSafeToDeattach()) {
            current->prepareToDeattach();
            return;
        }
        if (allSafe) setState(GameState::ended);
        break;
    }

    // Pausing, stopped and ended games need no work from the tick.
    default:
        break;
    }
}

}  // namespace quorvel
