/*
 * Counts what one engine answers and fetches its next task. compute() notes the ply and starts the
 * search; extractComputingScore() files the score under that ply, and the completion signal then
 * runs askNextTask() on the same thread. recordMutex guards the counts, ply, state and nextTask,
 * because tasks, answers and reports come from different threads.
 */
#include "booktools/verify/bookverifyanalyser.h"

#include <algorithm>
#include <cstdlib>

#include "engine/player/compplayer.h"

// ---- the record ----

void BookVerifyAnalyserRecord::reset()
{
    *this = BookVerifyAnalyserRecord();
}

void BookVerifyAnalyserRecord::add(const BookVerifyAnalyserRecord& other)
{
    positions += other.positions;
    tasks += other.tasks;
    evaluations += other.evaluations;
    strays += other.strays;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) table[r][c] += other.table[r][c];
}

int BookVerifyAnalyserRecord::columnOf(int score, bool mating)
{
    if (mating) return 10;
    // The sign is dropped: 250 and -250 both land in column 2, and 1234 is capped at 10.
    return std::min(10, std::abs(score) / 100);
}

int BookVerifyAnalyserRecord::rowOf(int ply)
{
    return std::max(0, std::min(rows - 1, ply));
}

QString BookVerifyAnalyserRecord::toScoreReport(int row) const
{
    if (row < 0 || row >= rows) return QString();
    const int64_t* cells = table[row];
    int64_t total = 0;
    for (int c = 0; c < columns; ++c) total += cells[c];
    // An empty row prints zeros instead of dividing by zero.
    if (total == 0) total = 1;
    QString text;
    // Every pawn size up to 7 has its own line, so the lines add up to the row.
    for (int k = 0; k <= 6; ++k) {
        text += QStringLiteral("\t[%1 - %2]  : %3 (%4 %)\n")
                    .arg(k)
                    .arg(k + 1)
                    .arg(cells[k])
                    .arg(cells[k] * 100 / total);
    }
    int64_t winning = 0;
    for (int c = 7; c < columns; ++c) winning += cells[c];
    text += QStringLiteral("\t[winning]: %1 (%2%)\n").arg(winning).arg(winning * 100 / total);
    return text;
}

// ---- the analyser ----

BookVerifyAnalyser::BookVerifyAnalyser(const std::string& engineName, LogFunc logFunc)
    : Analyser(AnalyserType::bookVerify, engineName, std::move(logFunc))
{
    // Direct: on the reader thread, after the answer is counted and the
    // analyser is idle again.
    connect(this, &Analyser::signalCompleteComputing, this, [this] { askNextTask(); }, Qt::DirectConnection);
}

BookVerifyAnalyser::~BookVerifyAnalyser()
{
    prepare2Delete();
}

bool BookVerifyAnalyser::compute(const std::string& fen, int ply_, const quorvel::TimeControllerRecord& timeControl)
{
    {
        std::lock_guard<std::mutex> guard(recordMutex);
        // Counted before the search starts, since the answer may arrive on the reader thread
        // before Analyser::compute returns; a refusal takes the count back.
        ++counts.tasks;
        ply = ply_;
        state = 1;
    }
    // Each task carries the run's control: the engine may come from a
    // run with another.
    setTimer(timeControl);
    if (Analyser::compute(fen)) return true;
    std::lock_guard<std::mutex> guard(recordMutex);
    --counts.tasks;
    return false;
}

void BookVerifyAnalyser::extractComputingScore()
{
    quorvel::CompPlayer* player = getAnalysingPlayer();
    // Only the score counts: no line's moves are read, no line is copied.
    int score = 0;
    bool mating = false;
    const bool scored = player && player->getNewestScore(score, mating);
    std::lock_guard<std::mutex> guard(recordMutex);
    // After resetRecord, a late answer from an earlier run ends here and stays out of the new
    // run's table.
    if (state != 1) {
        ++counts.strays;
        return;
    }
    ++counts.evaluations;
    ++counts.positions;
    // An answer without a score is still counted above, so the table may add up to less than
    // evaluations.
    if (!scored) return;
    ++counts.table[BookVerifyAnalyserRecord::rowOf(ply)][BookVerifyAnalyserRecord::columnOf(score, mating)];
}

void BookVerifyAnalyser::setNextTask(std::shared_ptr<NextTask> next)
{
    std::lock_guard<std::mutex> guard(recordMutex);
    nextTask = std::move(next);
}

void BookVerifyAnalyser::askNextTask()
{
    std::shared_ptr<NextTask> next;
    {
        std::lock_guard<std::mutex> guard(recordMutex);
        // Copied so that recordMutex is free before give runs: give may call compute, which locks
        // it again. The mutex in next stays held meanwhile, so whoever clears give waits for the
        // call to end.
        next = nextTask;
    }
    if (!next) return;
    std::lock_guard<std::mutex> guard(next->mutex);
    if (next->give) next->give(this);
}

BookVerifyAnalyserRecord BookVerifyAnalyser::record() const
{
    std::lock_guard<std::mutex> guard(recordMutex);
    return counts;
}

void BookVerifyAnalyser::resetRecord()
{
    std::lock_guard<std::mutex> guard(recordMutex);
    counts.reset();
    state = 0;
}
