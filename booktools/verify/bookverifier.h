#pragma once
// Checks a Polyglot book with engines of the shared pool: walks every
// position the book's moves reach from the start position, counts the book
// moves that cannot be played, and hands each reached position to idle
// engines, whose score counts are joined into a progress line and a report.
//
// Threads: verifyBook runs on the caller's thread (the panel's worker); the
// timer thread hands tasks out once a second and the GUI thread after each
// engine answer; engine reader threads count the answers and give their own
// engine the next task at once. Lock order: the compute mutex (only
// try-locked), then the queue mutex; a reader thread takes the queue mutex
// under its game's listener lock, so nothing under the queue mutex calls the
// pool, and the analysers given tasks there are playing already (the pool
// made them so), which raises no game event.
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "booktools/verify/bookverifyanalyser.h"
#include "booktools/verify/bookverifyparam.h"
#include "core/base/ticktimer.h"
#include "engine/analysers/analyser.h"
#include "game/base/timemeasure.h"

namespace quorvel {
class BoardCore;
class BookPolyglot;
}  // namespace quorvel

class BookVerifier : public QObject, public quorvel::Tickable, public quorvel::TimeMeasure {
    Q_OBJECT
public:
    using MessageFunc = std::function<void(const QString& progress, const QString& report)>;
    using AnalyserFactory = std::function<quorvel::Analyser*(const std::string& engineName)>;

    static constexpr size_t noEvent = 0xffff;

    explicit BookVerifier(QObject* parent = nullptr);
    ~BookVerifier() override;

    void tickWork() override;
    virtual void printStats(bool final);

    // One whole run; returns when it is over or stopped.
    void verifyBook(const BookVerifyParam& param);
    void stopWorking();
    void stopTicking() { stopWorking(); }
    void startTicking();
    void setConcurrency(int count) { concurrency = count; }
    void doComputing();

    QString reportText() const;
    // The counts of every verifying engine of the pool, added up.
    static BookVerifyAnalyserRecord summedRecord();
    int64_t entryCount() const { return entries; }
    int64_t visitedCount() const { return visited; }
    int64_t moveErrorCount() const { return moveErrors; }
    // What the engine did when it ended the run; empty otherwise.
    QString engineFailure() const;

    // Set by the panel; called from whatever thread reports.
    MessageFunc messageFunc;
    AnalyserFactory analyserFactory;
    std::atomic<bool> working{false};
    // How long tasks may wait with no engine idle or computing before the
    // run ends with an error.
    std::chrono::milliseconds noEngineTimeout{30000};
    // Progress reports are made at most this often (final ones always).
    std::chrono::milliseconds reportInterval{1000};

private:
    void compute();
    // On the analyser's reader thread, as it answers: the next task, if any.
    void handOutTo(BookVerifyAnalyser* analyser);
    // Runs the hand-out unless another thread runs it (which then runs it again).
    void tryHandOut();
    void verifyBook_polyglot(const QString& path);
    void verifyBook_polyglot(const quorvel::BookPolyglot& book);
    void verifyBook_polyglot_verify();
    void flushBatch();
    size_t pendingCount() const;
    // Sleeps up to one step while working and waiting() holds; false once
    // the run must end.
    bool waitStep(std::chrono::milliseconds step, const std::function<bool()>& waiting);
    // Ends the run when tasks have waited too long for any engine.
    bool enginesGone();
    void endWithError(const QString& text);
    // The engines by the tools' rule; false when the run ended.
    bool watchEngines();
    void noteEngineProgress();

    // The run's parameters: written by verifyBook, copied by the other
    // threads under their lock.
    struct Setting {
        quorvel::ChessVariant variant = quorvel::ChessVariant::standard;
        QString bookPath;
        std::string engineName;
        int32_t checkDepth = 0;
        quorvel::TimeControllerRecord timeControl;
    };
    Setting setting() const;
    Setting current;
    mutable std::mutex settingMutex;
    std::atomic<int> concurrency{1};

    // The start of the run, read by every thread.
    std::atomic<Clock::rep> startNs{0};
    int64_t runMs() const;
    std::unique_ptr<quorvel::BoardCore> board;
    std::vector<BookVerifyTask> pending;
    std::vector<BookVerifyTask> batch;
    mutable std::mutex queueMutex;
    std::shared_ptr<BookVerifyAnalyser::NextTask> nextTask;
    // A doComputing posted by an engine's thread and not yet begun.
    std::atomic<bool> roundPosted{false};
    std::mutex computeMutex;
    std::atomic<bool> handOutWanted{false};
    std::vector<uint8_t> visitedFlags;
    std::atomic<int64_t> moveErrors{0};
    std::atomic<int64_t> entries{0};
    std::atomic<int64_t> visited{0};

    mutable std::mutex reportMutex;
    QString report;
    std::atomic<int64_t> lastReportMs{-1000000};
    std::atomic<int64_t> lastEngineProgressMs{0};
    bool noEngine = false;   // the run ended waiting for engines
    quorvel::EngineRunGuard engineGuard;   // the run's thread only
    QString engineFailureText;             // under reportMutex
    BookVerifyAnalyserRecord retired;      // of failed engines, under reportMutex

    std::mutex wakeMutex;
    std::condition_variable wake;
    std::mutex runMutex;   // held by verifyBook

    std::mutex timerMutex;
    std::unique_ptr<TickTimer> timer;
    size_t timerEvent = noEvent;
};
