#pragma once
// The background job that turns games or positions into puzzles: it reads
// the source one game at a time, hands each game to an idle PuzzleAnalyser
// of the shared pool, and writes every position an analyser accepts as one
// EPD line to a text file or into an EPD database.
//
// Threads: every read of the source and every write of the output runs on
// the job's own timer thread, which also hands out the work: at each
// one-second tick and as soon as an analyser reports a finished search.
// Analysers report on their engines' reader threads and only queue what
// they found. The callbacks (messageFunc, engineLogFunc) are called from
// those threads; signalFinished is emitted on the timer thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>

#include "core/base/msgtype.h"
#include "core/base/ticktimer.h"
#include "engine/toolengines/enginewatch.h"
#include "game/base/gamecallback.h"
#include "gamedb/sequentread.h"
#include "tools/puzzle/puzzleanalyser.h"
#include "tools/puzzle/puzzleparam.h"

namespace quorvel {
class Analyser;
}

class PuzzleGenerator : public QObject, virtual public kelbo::SequentRead, public quorvel::Tickable {
    Q_OBJECT
public:
    static constexpr size_t noEvent = 0xffff;

    PuzzleGenerator();
    ~PuzzleGenerator() override;

    // False, with lastError() telling why, when the source cannot be read or
    // the output cannot be written (or is the source itself).
    bool start(const PuzzleParam& param);
    // No further game or position is handed out; searches under way end
    // and what they accept is still stored.
    void stopWorking();
    void stopTicking() { stopWorking(); }
    void setConcurrency(int count) { concurrency = count; }

    static QString getDefaultQuery(const QString& path);

    void createQueryString() override;
    bool getNextGame() override;
    void printStats(bool force) override;
    void tickWork() override;

    // One pass of handing out work; doComputing runs it unless one runs.
    void compute();
    void doComputing();
    // Called by the analysers on their engines' threads.
    void storeResult(const std::map<std::string, std::string>& epdMap);

    bool isWorking() const { return isRunning.load(); }
    // The run ended because its output could not be written, its engine failed
    // or it takes no MultiPV that a puzzle's verification needs.
    bool hasFailed() const { return failed.load(); }
    // What the engine did when it last failed ("Engine X crashed (signal 11)"),
    // which ended the run when hasFailed(); empty when it never failed.
    QString engineFailure() const;
    QString lastError() const;
    int storedCount() const { return stored.load(); }
    int handedOutCount() const { return handedOut.load(); }
    int restartCount() const { return restarts.load(); }
    // Positions of the games handed out so far (plies + 1 per game).
    int64_t positionCount() const;

    // Bench figures: searches started, engine time spent searching, and the
    // delays between a finished search and the analyser's next one.
    int64_t searchCount() const { return searches.load(); }
    int64_t busyMilliseconds() const { return busyMs.load(); }
    std::vector<double> handoutDelaysMs() const;

    std::function<void(const QString& text, MsgType type)> messageFunc;
    std::function<void(int index, const quorvel::EngineLog& log)> engineLogFunc;
    // Handed to every analyser made after it is set.
    PuzzleAnalyser::SearchFunc searchFunc;

    PuzzleParam param;
    std::atomic<int> concurrency{0};
    std::function<quorvel::Analyser*(const std::string& engineName)> createAnalyserFunc;

signals:
    void signalFinished();

private:
    using Clock = std::chrono::steady_clock;

    void runOnTimerThread(const std::function<void()>& work);
    void schedule(const std::function<void()>& work);
    void startTicking();
    void removeTick();
    void finishRun();
    // Ends the run with the error text, keeping what was found.
    void failRun(const QString& text);
    // Timer thread: the engines by the tools' rule; false when the run ended.
    bool watchEngines();
    void onSearchDone(quorvel::Analyser* analyser);
    void noteSearchStarted(quorvel::Analyser* analyser);
    void retire(PuzzleAnalyser* analyser);
    // Timer thread: writes the queued puzzles; false stops the run.
    void flushPending();
    bool writeOne(const std::map<std::string, std::string>& epdMap, const std::string& line);
    void failOutput();
    void closeOutput();
    std::vector<PuzzleAnalyser*> myAnalysers() const;

    std::mutex computeMutex;
    std::mutex storeMutex;
    std::vector<std::map<std::string, std::string>> pendingPuzzles;
    std::atomic<bool> moreGames{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> closing{false};
    std::atomic<bool> pollPending{false};
    std::atomic<int> stored{0};
    std::atomic<int> handedOut{0};
    std::atomic<int> restarts{0};
    std::atomic<int64_t> retiredPositions{0};
    std::atomic<int64_t> retiredFounds{0};
    int64_t runStartMs = 0;

    // Timer thread only.
    QSqlDatabase outDb;
    QStringList outColumns;

    mutable std::mutex setMutex;
    std::set<quorvel::Analyser*> analysers;              // made by this job, still in the pool
    mutable std::mutex infoMutex;
    QString errorText;
    QString engineFailureText;
    quorvel::EngineRunGuard engineGuard;
    std::map<quorvel::Analyser*, Clock::time_point> searchStarts;
    std::map<quorvel::Analyser*, Clock::time_point> searchEnds;
    std::vector<double> handoutDelays;
    std::atomic<int64_t> searches{0};
    std::atomic<int64_t> busyMs{0};

    std::mutex tickIdMutex;
    size_t tickId = noEvent;
    std::unique_ptr<TickTimer> timer;
};
