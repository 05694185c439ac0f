#pragma once
// The root of every database job: running flag, variant, the counters of
// the Info table and of work done, the job's parameters, the per-thread
// worker records and the shared task pool.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <QString>

#include "core/base/enums.h"
#include "core/base/msgtype.h"
#include "gamedb/pararecord.h"
#include "gamedb/threadpool.h"
#include "gamedb/threadrecord.h"

namespace kelbo {

enum class DbType : int32_t { kelbo = 0, zlv, epdDb, epdText, pgn, none };

class Core {
public:
    Core() = default;
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;
    virtual ~Core();

    virtual void resetCnts();
    virtual void printStats(bool finished) { (void)finished; }
    virtual void showMessage(const QString& text, MsgType type) { (void)text; (void)type; }
    virtual void showProgress(long long done, long long total, bool finished)
    {
        (void)done; (void)total; (void)finished;
    }

    static int64_t getNow();
    static DbType getDbType(const QString& path);
    static bool enforceFileExtension(QString& path, DbType type);

    // Makes this job's pool: the shared one when its thread count is the one
    // asked for (cpu <= 0: the cores it may run on) or while another job uses it,
    // else a new shared pool.
    void createPool();
    // The shared pool, null before the first createPool.
    static std::shared_ptr<thread_pool> sharedPool();
    // The pool this job works on (null before createPool).
    thread_pool* pool() const { return jobPool.get(); }
    // Polls until this job's pool is idle.
    void waitForPool() const;

    ThreadRecord* getThreadRecord();
    // Destroys every worker record (their connections too); the pool must be idle.
    void clearThreadRecords();
    void cloneData(Core* other);

    std::atomic<bool> isRunning{false};
    bool isAborted = false;
    quorvel::ChessVariant chessVariant = quorvel::ChessVariant::standard;
    int32_t gameCnt = 0;
    int32_t eventCnt = 0;
    int32_t playerCnt = 0;
    int32_t siteCnt = 0;
    int32_t commentCnt = 0;
    int32_t epdCnt = 0;
    ParaRecord paraRecord;
    std::mutex threadRecordMutex;
    std::unordered_map<uint64_t, std::unique_ptr<ThreadRecord>> threadRecordMap;
    int32_t maxPendingTasks = 1024;
    int64_t startTime = 0;
    int64_t blockCnt = 0;
    int64_t processedSize = 0;
    int64_t fileCnt = 0;
    std::atomic<int64_t> processedGameCnt{0};
    std::atomic<int64_t> foundCnt{0};

protected:
    std::shared_ptr<thread_pool> jobPool;
};

}  // namespace kelbo
