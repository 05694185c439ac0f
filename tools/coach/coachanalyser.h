#pragma once
// Checks one move of the main game with an engine of the shared pool: a
// search of the position before the move and, when the engine preferred
// another move, one of the position after it. The verdict goes into the
// move's history record.
//
// Threads: coach() and every write into a game run on the GUI thread. The
// engine's reader thread only copies the lines it ended with and posts them;
// the GUI thread then finds the game again by its id number and writes
// through the board's locked writers, which leave a record alone that no
// longer holds the coached move (a take-back and another move meanwhile).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/move.h"
#include "engine/analysers/analyser.h"
#include "game/base/timecontroller.h"

namespace quorvel {
class BoardCore;
class EngineScore;
class Game;
}  // namespace quorvel

class CoachAnalyser : public quorvel::Analyser {
    Q_OBJECT
public:
    enum Step : int { idle = 0, searching = 1, verifying = 2 };

    CoachAnalyser(const std::string& engineName, LogFunc logFunc);
    ~CoachAnalyser() override;

    bool isComputing() const override;
    // On the engine's thread: copies the lines for takeResult, which the
    // completion signal, queued, runs once the analyser reads as idle.
    void extractComputingScore() override;

    // Starts checking the move that brings the game's history to ply moves
    // (a larger ply: the last move).
    void coach(quorvel::Game* game, int ply, const quorvel::TimeControllerRecord& timeControl);

    // A line of the position after the move made from `before`'s last
    // record, turned to the mover's view: the move put in front of the PV,
    // the score negated, the mate flag kept.
    static void changeESForHumanSide(quorvel::EngineScore& line, const quorvel::HistBasic& playedMove);

    int getCoachStep() const { return coachStep.load(); }
    int getCoachedPly() const { return coachedPly; }
    int getGameId() const { return gameId; }

signals:
    void signalRequestVerifying();
    // done: the check of the ply is over (whatever its outcome).
    void signalCoachUpdated(bool done);

private:
    // GUI thread: the lines the last search ended with.
    void takeResult();
    void verify();
    // The game coached, found again by its id in either manager; null when
    // it has gone or its record of the coached ply holds another move.
    quorvel::Game* coachedGame() const;
    bool write(int verdict, const quorvel::EngineScore* best, const quorvel::EngineScore* played);
    // Ends the check with a verdict written (when the record still holds
    // the move) and the panel told.
    void finish(int verdict, const quorvel::EngineScore* best, const quorvel::EngineScore* played);
    // The position after the move has no legal move: judged without a search.
    bool judgeFinalPosition();

    // The lines of the last search, with the check and step they belong to.
    struct Result {
        bool waiting = false;
        int job = 0;
        int step = idle;
        std::vector<quorvel::EngineScore> lines;
    };
    std::mutex resultMutex;
    Result result;
    std::atomic<int> coachStep{idle};
    std::atomic<int> job{0};
    int coachedPly = -1;
    quorvel::MoveFull coachedMove;
    uint64_t coachedKey = 0;
    std::unique_ptr<quorvel::BoardCore> board;
    int gameId = -1;
    std::unique_ptr<quorvel::EngineScore> bestLine;
};
