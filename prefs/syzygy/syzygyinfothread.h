#pragma once
// One checksum pass over the Syzygy tables of the tablebase registry: each
// table's WDL and DTZ file, looked up in the registry's folders in order, is
// checked against the checksum in its last 16 bytes and the verdict recorded
// in the registry. Files are hashed in 16 MiB chunks, each block of a file
// on several threads.
#include <QString>
#include <QThread>

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class SyzygyInfoThread : public QThread {
    Q_OBJECT
public:
    explicit SyzygyInfoThread(int threadCount, QObject* parent = nullptr);
    // Asks the pass to stop and waits for it.
    ~SyzygyInfoThread() override;

    // QThread::wait, after which what the pass wrote is this thread's to
    // read: Qt's own locks are not seen by the thread checker.
    bool waitForPass(unsigned long ms = ULONG_MAX);

    // One pass; started with start(), or called directly on a thread of the
    // caller's.
    void run() override;

    // Whether the file's data matches its stored checksum.
    bool checksum(const QString& path);
    // Hashes one block of the file checksum() has opened; data is the whole
    // file when it is in memory. True when more blocks follow.
    bool checksumBlock(const QString& path, int blockIndex, const char* data);
    // The chunks of one hashing thread within the block.
    void checksumLoop(int threadIndex, int baseChunk, const char* data);

    // The file probed or checked now, and its size; read from any thread.
    QString currentPath() const;
    int64_t currentFileSize() const;

    // Set before the start; cleared to stop after the file in hand.
    std::atomic<bool> running{false};
    // Hashing threads per block; clamped to 1..512 when a file is checked.
    int32_t threadCnt = 1;

    // The last pass's figures, kept after it ends.
    static std::atomic<int32_t> filesChecked;
    static std::atomic<int32_t> filesGood;
    static std::atomic<int32_t> filesFailed;

    static constexpr uint64_t chunkSize = uint64_t(1) << 24;
    // Room of the chunk-hash buffer: 512 GiB of data.
    static constexpr int32_t maxChunks = 32768;
    static constexpr int32_t maxThreads = 512;
    // 100 chunks, 1600 MiB: a file up to this size is read whole, a larger
    // one a block at a time. Tests make blocks smaller.
    static int32_t chunksPerBlock;

    // Starts one hashing thread; a start that throws std::system_error
    // leaves that share to the pass's own thread. Tests count or refuse
    // starts through it.
    using ThreadStarter = std::function<std::thread(std::function<void()>)>;
    static ThreadStarter threadStarter;

signals:
    // The pass started, or one more file was checked and recorded.
    void signalCompleteOneFile();
    // A file passed the size rule and its hashing starts.
    void signalPathChanged();
    // The pass ended; the last thing it does.
    void signalFinished();

private:
    void setCurrent(const QString& path, int64_t size);
    uint64_t blockBytes() const;

    mutable std::mutex currentMutex;
    QString path;
    int64_t fileSize = 0;

    // Entry c holds the 32-byte hash of chunk c; lives for one pass.
    std::unique_ptr<unsigned char[]> chunkHashes;
    uint64_t blockLength = 0;
    uint64_t dataLength = 0;
    int32_t chunkCount = 0;
    int32_t chunksInBlock = 0;
    int32_t chunksPerThread = 0;
    // Set when a block cannot be read: the file counts as failed.
    bool blockFailed = false;
};
