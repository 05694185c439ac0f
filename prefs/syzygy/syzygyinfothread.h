#pragma once
// One checksum pass over the Syzygy tables of the tablebase registry: each
// table's WDL and DTZ file, looked up in the registry's folders in order, is
// checked against the checksum in its last 16 bytes and the verdict recorded
// in the registry. Files are hashed in 16 MiB chunks, each block of a file
// on several threads; each thread reads the chunks it hashes itself, a
// cache-sized piece at a time, so no file is held in memory and no thread
// waits for another's reading.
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
#include <vector>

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
    // Hashes one block of the file checksum() has sized. True when more
    // blocks follow.
    bool checksumBlock(const QString& path, int blockIndex);
    // One hashing thread's work within the block: it takes the block's
    // chunks one by one until none is left, so a thread slowed by a busy
    // machine holds up no share of its own.
    void checksumLoop(int threadIndex, const std::string& localPath, uint64_t blockOffset, int baseChunk);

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
    // 100 chunks, 1600 MiB: the hashing threads of a block are joined
    // before the next block starts. Tests make blocks smaller.
    static int32_t chunksPerBlock;
    // Each hashing thread's read buffer: room for the bytes the hash carries
    // ahead of each piece, then whole 240-byte hash steps that stay in the
    // processor's cache.
    static constexpr size_t readBufferSize = 64 + 240 * 2048;

    // Starts one hashing thread; a start that throws std::system_error
    // leaves its chunks to the threads that run. Tests count or refuse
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
    // Read buffers by thread index, kept for the pass so that they are
    // touched into memory once, not per file.
    std::vector<std::unique_ptr<char[]>> readBuffers;
    uint64_t blockLength = 0;
    uint64_t dataLength = 0;
    int32_t chunkCount = 0;
    int32_t chunksInBlock = 0;
    // The block's next chunk not yet taken by a hashing thread.
    std::atomic<int32_t> nextChunk{0};
    // Set when a chunk cannot be read: the file counts as failed.
    std::atomic<bool> blockFailed{false};
};
