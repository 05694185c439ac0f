#pragma once
// One engine of the shared pool working for the book verifier: it takes a
// position and its ply, and counts the size of each score it returns by ply
// and whole pawns.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/analysers/analyser.h"

// The counts of one engine; plain data, copied whole.
struct BookVerifyAnalyserRecord {
    static constexpr int rows = 20;
    static constexpr int columns = 12;

    int64_t positions = 0;     // answers to a task
    int64_t tasks = 0;         // positions handed to the engine
    int64_t evaluations = 0;   // answers that arrived while a task was set
    int64_t strays = 0;        // answers that arrived before any task
    // Row: the ply of the position, capped at 19 (row 0 is the sum of all,
    // made for a report). Column: whole pawns, 10 for ten and more and for
    // every mate; column 11 is never counted.
    int64_t table[rows][columns] = {};

    void reset();
    void add(const BookVerifyAnalyserRecord& other);
    // The score ranges of one row as report lines.
    QString toScoreReport(int row) const;
    // The cell a score lands in.
    static int columnOf(int score, bool mating);
    static int rowOf(int ply);
};

class BookVerifyAnalyser : public quorvel::Analyser {
public:
    // Whoever hands out tasks, asked for the next one the moment an answer
    // is counted, on the engine's reader thread: the engine does not wait
    // for a round through another thread.  give is cleared (under the
    // mutex) when the giver goes; it must not call the pool.
    struct NextTask {
        std::mutex mutex;
        std::function<void(BookVerifyAnalyser*)> give;
    };

    BookVerifyAnalyser(const std::string& engineName, LogFunc logFunc);
    ~BookVerifyAnalyser() override;

    // Starts the engine on the position with the run's time control;
    // false (nothing counted) when the engine is not ready.
    bool compute(const std::string& fen, int ply, const quorvel::TimeControllerRecord& timeControl);
    void extractComputingScore() override;

    void setNextTask(std::shared_ptr<NextTask> next);

    BookVerifyAnalyserRecord record() const;
    // A new run counts from zero, and an answer before its first task is a
    // stray again.
    void resetRecord();

private:
    void askNextTask();

    mutable std::mutex recordMutex;
    std::shared_ptr<NextTask> nextTask;
    BookVerifyAnalyserRecord counts;
    int32_t ply = 0;
    int32_t state = 0;   // 0 no task given yet, 1 a task has been given
};
