/*
 * Walks a copy of the registry's tables, hashes the first regular file found for each table and
 * suffix, and stores the verdict back in the registry. run() calls checksum() per file, which
 * calls checksumBlock() until no block is left, and that runs checksumLoop() on several threads at
 * once. The loops share a chunk counter and a failure flag, and fill one array of chunk hashes,
 * whose own hash is compared with the file's last 16 bytes. Block fields change only while no
 * hashing thread runs, so they need no lock; the path and size shown to other threads have a
 * mutex.
 */
#include "prefs/syzygy/syzygyinfothread.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <shared_mutex>
#include <system_error>
#include <vector>

#include "book/syzygy/cityhash.h"
#include "book/syzygy/syzygytablebase.h"
#include "uikit/jobs/guithread.h"

std::atomic<int32_t> SyzygyInfoThread::filesChecked{0};
std::atomic<int32_t> SyzygyInfoThread::filesGood{0};
std::atomic<int32_t> SyzygyInfoThread::filesFailed{0};
int32_t SyzygyInfoThread::chunksPerBlock = 100;
SyzygyInfoThread::ThreadStarter SyzygyInfoThread::threadStarter = [](std::function<void()> work) {
    return std::thread(std::move(work));
};

namespace {

const char* const checkedSuffix[2] = {".rtbw", ".rtbz"};

// Opens a regular file for reading; never waits on a FIFO or a device.
int openRegular(const std::string& path)
{
    // Without O_NONBLOCK, opening a FIFO that has no writer would block here, before fstat could
    // reject it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads exactly length bytes at offset; false on an error or an early end.
bool readAt(int fd, char* out, uint64_t length, uint64_t offset)
{
    while (length > 0) {
        const size_t want = size_t(std::min<uint64_t>(length, uint64_t(1) << 30));
        const ssize_t got = ::pread(fd, out, want, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended before length bytes came; going on would loop forever.
        if (got <= 0) return false;
        out += got;
        offset += uint64_t(got);
        length -= uint64_t(got);
    }
    return true;
}

uint64_t littleEndian64(const unsigned char* bytes)
{
    uint64_t value = 0;
    // Byte 7 goes in first and byte 0 ends lowest: 01 02 followed by six zeros gives 0x0201, or
    // 513.
    for (int b = 7; b >= 0; --b) value = (value << 8) | bytes[b];
    return value;
}

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

}  // namespace

SyzygyInfoThread::SyzygyInfoThread(int threadCount, QObject* parent) : QThread(parent), threadCnt(threadCount) {}

SyzygyInfoThread::~SyzygyInfoThread()
{
    // Cleared before the wait, or the destructor would sit through all remaining files instead of
    // just the one in hand.
    running = false;
    waitForPass();
}

bool SyzygyInfoThread::waitForPass(unsigned long ms)
{
    const bool ended = wait(ms);
    // Only after a real end: on a timeout the pass may still be writing its results.
    if (ended) guithread_detail::takenOver(this);
    return ended;
}

QString SyzygyInfoThread::currentPath() const
{
    std::lock_guard<std::mutex> lock(currentMutex);
    return path;
}

int64_t SyzygyInfoThread::currentFileSize() const
{
    std::lock_guard<std::mutex> lock(currentMutex);
    return fileSize;
}

void SyzygyInfoThread::setCurrent(const QString& newPath, int64_t size)
{
    std::lock_guard<std::mutex> lock(currentMutex);
    path = newPath;
    fileSize = size;
}

uint64_t SyzygyInfoThread::blockBytes() const
{
    // At least one chunk, since a block of zero bytes would never move checksumBlock()'s offset
    // forward.
    return chunkSize * uint64_t(std::max(1, chunksPerBlock));
}

void SyzygyInfoThread::run()
{
    // The flag is the caller's: set before the start, so a stop pressed
    // before this line runs is not lost.
    setCurrent(QString(), 0);

    std::vector<Tablebase::SyzygyInfo> records;
    std::vector<std::string> folders;
    {
        // Copied so that the lock is not held through the hashing; later changes to the registry's
        // lists do not affect this pass.
        std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        records = Tablebase::syzygyInfoVec;
        folders = Tablebase::syzygyPathVec;
    }
    filesChecked = 0;
    filesGood = 0;
    filesFailed = 0;
    // Without its buffer a pass still walks the files: each counts failed.
    chunkHashes.reset(new (std::nothrow) unsigned char[size_t(maxChunks) * 32]);
    emit signalCompleteOneFile();

    for (const Tablebase::SyzygyInfo& record : records) {
        if (!running) break;
        for (const char* suffix : checkedSuffix) {
            if (!running) break;
            const std::string fileName = record.name + suffix;
            for (const std::string& folder : folders) {
                const std::string filePath = folder + "/" + fileName;
                // The size stays that of the previous file until checksum() has measured this one.
                setCurrent(QFile::decodeName(filePath.c_str()), currentFileSize());
                // A file found in no folder is neither counted nor given a verdict.
                if (!isRegularFile(filePath)) continue;
                const bool ok = chunkHashes && checksum(QFile::decodeName(filePath.c_str()));
                Tablebase::SyzygyTablebase::updateChecksum(fileName, ok);
                filesChecked++;
                (ok ? filesGood : filesFailed)++;
                emit signalCompleteOneFile();
                // The first copy found decides, even if it fails; later folders are not searched
                // for it.
                break;
            }
        }
    }
    chunkHashes.reset();
    readBuffers.clear();
    emit signalFinished();
    guithread_detail::handedOver(this);
}

bool SyzygyInfoThread::checksum(const QString& filePath)
{
    blockFailed = false;
    const int fd = openRegular(localPath(filePath));
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    const int64_t size = int64_t(st.st_size);
    setCurrent(filePath, size);
    // Data must be a multiple of 64 bytes plus the 16 of the checksum: 1040 passes, 1024 does not.
    // This also rejects sizes below 16, so the subtraction below cannot wrap.
    if (size % 64 != 16) {
        ::close(fd);
        return false;
    }
    dataLength = uint64_t(size) - 16;
    // Rounded up: 40 MiB of data makes three chunks, the last of 8 MiB.
    const uint64_t chunks = (dataLength + chunkSize - 1) / chunkSize;
    // A file over 512 GiB of data has no room in the chunk-hash buffer:
    // it counts failed unread.
    if (chunks > uint64_t(maxChunks) || !chunkHashes) {
        ::close(fd);
        return false;
    }
    chunkCount = int32_t(chunks);
    emit signalPathChanged();

    unsigned char stored[16];
    const bool read = readAt(fd, reinterpret_cast<char*>(stored), 16, dataLength);
    ::close(fd);
    if (!read) return false;

    threadCnt = std::clamp(threadCnt, 1, maxThreads);
    for (int index = 0;; ++index) {
        const bool more = checksumBlock(filePath, index);
        // Tested before the result, because checksumBlock() can return true after a failed chunk
        // and returns false both at the end and without a buffer.
        if (blockFailed) return false;
        if (!more) break;
    }

    uint64_t sum[2];
    // Hashes the chunk hashes in file order, whichever thread made them; three chunks give 96
    // bytes.
    Tablebase::CityHashCrc128(reinterpret_cast<const char*>(chunkHashes.get()), size_t(chunkCount) * 32, sum);
    return sum[0] == littleEndian64(stored) && sum[1] == littleEndian64(stored + 8);
}

bool SyzygyInfoThread::checksumBlock(const QString& filePath, int blockIndex)
{
    const uint64_t offset = uint64_t(blockIndex) * blockBytes();
    if (offset >= dataLength) return false;

    blockLength = std::min(dataLength - offset, blockBytes());
    chunksInBlock = int32_t((blockLength + chunkSize - 1) / chunkSize);
    nextChunk = 0;
    // Index into the whole file's hash array: with 100 chunks per block, block 2 starts at entry
    // 200. The factor must match blockBytes().
    const int firstChunk = blockIndex * std::max(1, chunksPerBlock);
    // A thread without a chunk to take would only cost its start: a small
    // table is hashed on the pass's thread alone.
    const int used = std::min(threadCnt, chunksInBlock);
    // Resized before any thread starts, since the loops read this vector without a lock.
    if (readBuffers.size() < size_t(used)) readBuffers.resize(size_t(used));
    for (size_t t = 0; t < size_t(used); ++t) {
        if (!readBuffers[t]) readBuffers[t].reset(new (std::nothrow) char[readBufferSize]);
    }
    // Buffer 0 belongs to the calling thread, the one sure to run and take whatever chunks the
    // others leave.
    if (!readBuffers[0]) {
        blockFailed = true;
        return false;
    }

    const std::string local = localPath(filePath);
    std::vector<std::thread> started;
    // Room for all, so push_back never has to reallocate while threads are running.
    started.reserve(size_t(used));
    for (int t = 1; t < used; ++t) {
        // Without its buffer or its start a thread's chunks go to the others.
        if (!readBuffers[size_t(t)]) continue;
        try {
            started.push_back(threadStarter([this, t, &local, offset, firstChunk] { checksumLoop(t, local, offset, firstChunk); }));
        } catch (const std::system_error&) {
        }
    }
    checksumLoop(0, local, offset, firstChunk);
    // The threads use local by reference and the block's fields, so all must end before this
    // returns or the next block is set up.
    for (std::thread& thread : started) {
        if (thread.joinable()) thread.join();
    }
    // With 2000 MiB of data, block 0 ends at 1600 and returns true; block 1 takes the last 400 and
    // returns false.
    return offset + blockLength < dataLength;
}

void SyzygyInfoThread::checksumLoop(int threadIndex, const std::string& local, uint64_t blockOffset, int baseChunk)
{
    // Its own descriptor: the kernel reads ahead for each thread's chunk.
    const int fd = openRegular(local);
    if (fd < 0) {
        blockFailed = true;
        return;
    }
    char* const buffer = readBuffers[size_t(threadIndex)].get();
    // The atomic increment gives each index to one thread. Each thread may push the counter past
    // the end, which does no harm as the next block resets it.
    for (int j = nextChunk++; j < chunksInBlock && !blockFailed; j = nextChunk++) {
        const uint64_t from = blockOffset + uint64_t(j) * chunkSize;
        const uint64_t length = std::min(chunkSize, blockLength - uint64_t(j) * chunkSize);
        const auto read = [fd, from](char* out, uint64_t at, size_t size) { return readAt(fd, out, size, from + at); };
        uint64_t hash[4];
        if (!Tablebase::CityHashCrc256Pieces(length, buffer, readBufferSize, read, hash)) {
            blockFailed = true;
            break;
        }
        // Each chunk has its own 32 bytes, so threads write here without a lock. The shifts store
        // every word lowest byte first on any processor.
        unsigned char* entry = chunkHashes.get() + size_t(baseChunk + j) * 32;
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 8; ++b) entry[w * 8 + b] = static_cast<unsigned char>(hash[w] >> (8 * b));
    }
    ::close(fd);
}
