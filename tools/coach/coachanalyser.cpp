/*
 * Runs a check of one played move as a small state machine: idle, searching, verifying and back to
 * idle. coach() copies the board, steps it back to before the move and starts the first search.
 * When a search ends, extractComputingScore() stores its lines under a mutex and takeResult()
 * picks them up on the GUI thread, either ending the check or making the move on the copy and
 * asking for a second search. Every verdict goes through finish(), and the game is looked up anew
 * before each write, since it may have changed or gone.
 */
#include "tools/coach/coachanalyser.h"

#include "app/dialogs/windowservices.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "core/score/enginescore.h"
#include "engine/player/compplayer.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "tools/coach/coachboard.h"
#include "tools/coach/coachrules.h"
#include "uikit/jobs/guithread.h"
#include "uikit/settings/settings.h"

using quorvel::BoardCore;
using quorvel::EngineScore;
using quorvel::Game;

CoachAnalyser::CoachAnalyser(const std::string& engineName, LogFunc logFunc)
    : Analyser(AnalyserType::coach, engineName, std::move(logFunc))
{
    connect(this, &CoachAnalyser::signalRequestVerifying, this, &CoachAnalyser::verify);
    // Emitted on the engine's thread after the computing flag is cleared, so
    // the next check, started from the result, finds the analyser free.
    connect(this, &Analyser::signalCompleteComputing, this, &CoachAnalyser::takeResult, Qt::QueuedConnection);
}

CoachAnalyser::~CoachAnalyser()
{
    // No answer of the engine may reach the members below once they go.
    prepare2Delete();
}

bool CoachAnalyser::isComputing() const
{
    // Between the two searches of a check the engine is idle, the analyser not.
    return Analyser::isComputing() || coachStep.load() != idle;
}

void CoachAnalyser::coach(Game* game, int ply, const quorvel::TimeControllerRecord& timeControl)
{
    assertGuiThread("CoachAnalyser::coach");
    // A new number makes takeResult() discard whatever an earlier search still delivers.
    ++job;
    coachStep = idle;
    gameId = -1;
    coachedPly = -1;
    if (!game) return;
    gameId = game->getIdNumber();

    Game* mainGame = WindowServices::currentMainGame();
    BoardCore* gameBoard = game->getBoard();
    if (!mainGame || mainGame->getIdNumber() != gameId || !gameBoard || quorvel::plyCount(gameBoard) == 0) {
        gameId = -1;
        return;
    }

    // Ownership passes through the call: the old copy is released to cloneBoardFrom(), and the
    // pointer it returns is owned by board again.
    board.reset(Game::cloneBoardFrom(board.release(), gameBoard));
    if (!board) return;
    // Leaves at most ply records: with 20 records and ply 12, eight are taken back. The fixed
    // bound ends the loop even if a take-back removes nothing.
    for (int i = 0; i < 10000 && static_cast<int>(board->histList.size()) > ply; ++i) board->_takeBack();
    if (board->histList.empty()) return;
    // Counted after the take-backs, so a ply beyond the end becomes the last move's own number.
    const int n = static_cast<int>(board->histList.size());
    const quorvel::Hist record = board->histList.back();
    coachedPly = n;
    // Move and hash key together identify the record later, when the ply number alone could point
    // at a different move.
    coachedMove = record.move;
    coachedKey = record.hashKey;
    bestLine.reset();
    if (!coachboard::takeBackOnItsLine(*board)) {
        finish(coachrules::error, nullptr, nullptr);
        return;
    }

    // Marks the ply while it is still the one copied.
    if (!gameBoard->clearCoachOutcome(n, coachedMove, coachedKey, coachrules::computing)) {
        coachedPly = -1;
        return;
    }
    setTimer(timeControl);
    // Set before the search starts, because extractComputingScore() ignores results while the step
    // is idle.
    coachStep = searching;
    if (!compute(board.get())) finish(coachrules::error, nullptr, nullptr);
}

void CoachAnalyser::extractComputingScore()
{
    const int step = coachStep.load();
    if (step != searching && step != verifying) return;
    std::vector<EngineScore> lines;
    if (quorvel::CompPlayer* player = getAnalysingPlayer()) lines = player->getEngineScoreList(-1);
    std::lock_guard<std::mutex> guard(resultMutex);
    result.waiting = true;
    // Job and step are stored with the lines so that the GUI thread can tell which search they
    // came from.
    result.job = job.load();
    result.step = step;
    result.lines = std::move(lines);
}

void CoachAnalyser::takeResult()
{
    assertGuiThread("CoachAnalyser::takeResult");
    Result taken;
    {
        std::lock_guard<std::mutex> guard(resultMutex);
        if (!result.waiting) return;
        taken = std::move(result);
        // Clears waiting, so a second completion signal without new lines returns early.
        result = Result();
    }
    const int step = taken.step;
    const std::vector<EngineScore>& lines = taken.lines;
    // If job 3 ends after coach() has raised the counter to 4, its lines are thrown away here.
    if (taken.job != job.load() || step != coachStep.load()) return;   // a check started since
    if (!coachedGame()) {
        coachStep = idle;
        emit signalCoachUpdated(true);
        return;
    }
    // A line without a score cannot be weighed against another.
    const bool noScore = lines.empty() || !lines.front().hasScore();
    if (step == searching) {
        const bool noLine = noScore || lines.front().pv.empty();
        if (noLine) {
            finish(coachrules::noInfo, nullptr, nullptr);
            return;
        }
        // Copied, because taken goes out of scope while the second search still needs this line
        // for its verdict.
        bestLine = std::make_unique<EngineScore>(lines.front());
        // The casts compare only the Move part of both records, not the extra data of the full
        // type.
        if (static_cast<const quorvel::Move&>(bestLine->pv.front().move) == coachedMove) {
            finish(coachrules::matched, bestLine.get(), bestLine.get());
            return;
        }
        // The copy stands before the coached move; making the move gives the position for the
        // second search, and a refusal ends the check as an error.
        if (!board->_quickCheckMake(coachedMove.from, coachedMove.dest, coachedMove.promotion, true)) {
            finish(coachrules::error, bestLine.get(), nullptr);
            return;
        }
        if (judgeFinalPosition()) return;
        coachStep = verifying;
        write(coachrules::computing, bestLine.get(), nullptr);
        emit signalRequestVerifying();
        return;
    }

    if (noScore) {
        finish(coachrules::noInfo, bestLine.get(), nullptr);
        return;
    }
    EngineScore played = lines.front();
    // The engine scored the position for the opponent, who is to move there: +150 for them becomes
    // -150 for the mover, comparable with bestLine.
    changeESForHumanSide(played, board->histList.back());
    const int limit = Settings::instance ? Settings::instance->coach_blunder : 70;
    finish(coachrules::verdict(*bestLine, played, limit), bestLine.get(), &played);
}

void CoachAnalyser::verify()
{
    if (coachStep.load() != verifying) return;
    if (!compute(board.get())) finish(coachrules::error, bestLine.get(), nullptr);
}

bool CoachAnalyser::judgeFinalPosition()
{
    std::vector<quorvel::MoveFull> moves;
    board->_genLegalOnly(moves, board->side);
    if (!moves.empty()) return false;
    // No engine answers such a position with a line, so none is asked.
    EngineScore played;
    // In check means mated: mating with score 0, which the rules count as the mover mating.
    // Otherwise it is stalemate, a plain 0: against a best score of 300 and a limit of 70 the loss
    // of 300 is a blunder.
    played.mating = board->_isIncheck(board->side);
    played.score = 0;
    played.fen = board->getFen(false, false);
    changeESForHumanSide(played, board->histList.back());
    const int limit = Settings::instance ? Settings::instance->coach_blunder : 70;
    finish(coachrules::verdict(*bestLine, played, limit), bestLine.get(), &played);
    return true;
}

void CoachAnalyser::changeESForHumanSide(EngineScore& line, const quorvel::HistBasic& playedMove)
{
    line.readPv();
    line.pv.insert(line.pv.begin(), playedMove);
    if (line.hasScore()) line.score = -line.score;
}

Game* CoachAnalyser::coachedGame() const
{
    if (gameId < 0 || coachedPly < 1) return nullptr;
    Game* game = gameMng.getGameWithIdNumber(gameId);
    if (!game) game = tourMng.getGameWithIdNumber(gameId);
    if (!game || !game->getBoard()) return nullptr;
    // Plies count from 1 and history records from 0.
    const quorvel::Hist record = game->getBoard()->getHistAt(coachedPly - 1);
    if (static_cast<const quorvel::Move&>(record.move) != coachedMove || record.hashKey != coachedKey) return nullptr;
    return game;
}

bool CoachAnalyser::write(int verdict, const EngineScore* best, const EngineScore* played)
{
    Game* game = coachedGame();
    return game && game->getBoard()->setCoachOutcome(coachedPly, coachedMove, coachedKey, verdict, best, played);
}

void CoachAnalyser::finish(int verdict, const EngineScore* best, const EngineScore* played)
{
    // Idle comes before the signal, so a receiver that asks for the step or starts another check
    // does not find this one still running.
    coachStep = idle;
    write(verdict, best, played);
    emit signalCoachUpdated(true);
}
