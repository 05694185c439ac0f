/*
 * Keeps what database jobs work with: counters, one record per worker thread and a process-wide
 * task pool guarded by poolMutex. A job takes the pool with createPool, its tasks fetch their own
 * record through getThreadRecord, and the records may go only once waitForPool has returned. File
 * kinds are told from path endings alone, with no look at the content.
 */
#include "gamedb/core.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/report/report.h"

namespace kelbo {

namespace {
std::mutex poolMutex;
std::shared_ptr<thread_pool> thePool;
}  // namespace

Core::~Core()
{
    // The flag goes down first so that tasks which test it end early; the records are freed only
    // after the wait because running tasks hold pointers to them.
    isRunning = false;
    waitForPool();
    clearThreadRecords();
}

void Core::resetCnts()
{
    gameCnt = eventCnt = playerCnt = siteCnt = commentCnt = epdCnt = 0;
    blockCnt = processedSize = 0;
    processedGameCnt = 0;
    foundCnt = 0;
}

int64_t Core::getNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

DbType Core::getDbType(const QString& path)
{
    const QString p = path.toLower();
    if (p.endsWith(".pgn")) return DbType::pgn;
    if (p.endsWith(".epd")) return DbType::epdText;
    if (p.endsWith(".kelbo.db3")) return DbType::kelbo;
    if (p.endsWith(".epd.db3")) return DbType::epdDb;
    if (p.endsWith(".zlv.db3")) return DbType::zlv;
    return DbType::none;
}

bool Core::enforceFileExtension(QString& path, DbType type)
{
    const QString lower = path.toLower();
    QString ext;
    switch (type) {
    case DbType::kelbo: ext = ".kelbo.db3"; break;
    case DbType::zlv: ext = ".zlv.db3"; break;
    case DbType::epdDb: ext = ".epd.db3"; break;
    case DbType::epdText: ext = ".epd"; break;
    case DbType::pgn: ext = ".pgn"; break;
    case DbType::none: return false;
    }
    if (lower.endsWith(ext)) return false;
    if ((type == DbType::kelbo || type == DbType::zlv || type == DbType::epdDb) && lower.endsWith(".db3")) {
        // Only the .db3 part is replaced: for kelbo, "games.db3" loses 4 characters and becomes
        // "games.kelbo.db3".
        path.chop(4);
    }
    path += ext;
    return true;
}

std::shared_ptr<thread_pool> Core::sharedPool()
{
    std::lock_guard<std::mutex> lock(poolMutex);
    return thePool;
}

void Core::createPool()
{
    uint32_t wanted = paraRecord.cpu <= 0 ? thread_pool::availableThreads() : static_cast<uint32_t>(paraRecord.cpu);
    std::shared_ptr<thread_pool> old;
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        if (thePool && thePool->get_thread_count() == wanted) {
            jobPool = thePool;
            return;
        }
        // A pool another job holds, or with work queued, stays: replacing it
        // would wait for (or strand) that job's tasks.
        const long users = thePool ? thePool.use_count() - (jobPool == thePool ? 2 : 1) : 0;
        // thePool is one owner and this job's own hold a second, so a count of 3 with jobPool on
        // it leaves 3 - 2 = 1 other user, and the pool stays.
        if (thePool && (users > 0 || thePool->tasksTotal.load() != 0)) {
            jobPool = thePool;
            return;
        }
        // Lets go of this job's share, so that old becomes the last owner and its reset ends the
        // pool.
        if (jobPool == thePool) jobPool.reset();
        old = std::move(thePool);
        thePool = std::make_shared<thread_pool>(wanted);
        jobPool = thePool;
        quorvel::report(quorvel::ReportKind::info, "Thread count: " + std::to_string(thePool->get_thread_count()));
    }
    old.reset();   // waits for its tasks and joins its threads, outside the lock
}

void Core::waitForPool() const
{
    if (jobPool) jobPool->wait_for_tasks();
}

ThreadRecord* Core::getThreadRecord()
{
    const uint64_t key = std::hash<std::thread::id>()(std::this_thread::get_id());
    std::lock_guard<std::mutex> lock(threadRecordMutex);
    auto& slot = threadRecordMap[key];
    if (!slot) slot.reset(new ThreadRecord);
    // The map owns the record through a pointer, so the address stays good when other threads add
    // entries, until clearThreadRecords.
    return slot.get();
}

void Core::clearThreadRecords()
{
    std::lock_guard<std::mutex> lock(threadRecordMutex);
    threadRecordMap.clear();
}

void Core::cloneData(Core* other)
{
    if (!other || other == this) return;
    other->isRunning = isRunning.load();
    other->chessVariant = chessVariant;
    other->paraRecord = paraRecord;
    other->gameCnt = gameCnt;
    other->eventCnt = eventCnt;
    other->playerCnt = playerCnt;
    other->siteCnt = siteCnt;
    other->commentCnt = commentCnt;
}

}  // namespace kelbo
