#include "prefs/syzygy/syzygyinfothread.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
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
    for (int b = 7; b >= 0; --b) value = (value << 8) | bytes[b];
    return value;
}

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Room for a whole file or block; a large one in huge pages where the
// system has them: filling gigabytes of small pages costs as much as a third
// of the hashing. Empty when the memory cannot be had.
class Buffer {
public:
    explicit Buffer(uint64_t size) : length(size_t(std::max<uint64_t>(size, 1))), mapped(length >= hugePage)
    {
        if (!mapped) {
            bytes = new (std::nothrow) char[length];
            return;
        }
        void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        ::madvise(p, length, MADV_HUGEPAGE);
        bytes = static_cast<char*>(p);
    }
    ~Buffer()
    {
        if (!bytes) return;
        if (mapped) {
            ::munmap(bytes, length);
        } else {
            delete[] bytes;
        }
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    char* get() const { return bytes; }
    explicit operator bool() const { return bytes != nullptr; }

private:
    static constexpr size_t hugePage = size_t(2) << 20;
    size_t length;
    bool mapped;
    char* bytes = nullptr;
};

}  // namespace

SyzygyInfoThread::SyzygyInfoThread(int threadCount, QObject* parent) : QThread(parent), threadCnt(threadCount) {}

SyzygyInfoThread::~SyzygyInfoThread()
{
    running = false;
    waitForPass();
}

bool SyzygyInfoThread::waitForPass(unsigned long ms)
{
    const bool ended = wait(ms);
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
                setCurrent(QFile::decodeName(filePath.c_str()), currentFileSize());
                if (!isRegularFile(filePath)) continue;
                const bool ok = chunkHashes && checksum(QFile::decodeName(filePath.c_str()));
                Tablebase::SyzygyTablebase::updateChecksum(fileName, ok);
                filesChecked++;
                (ok ? filesGood : filesFailed)++;
                emit signalCompleteOneFile();
                break;
            }
        }
    }
    chunkHashes.reset();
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
    if (size % 64 != 16) {
        ::close(fd);
        return false;
    }
    dataLength = uint64_t(size) - 16;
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
    std::unique_ptr<Buffer> whole;
    bool read;
    if (uint64_t(size) > blockBytes()) {
        read = readAt(fd, reinterpret_cast<char*>(stored), 16, dataLength);
    } else {
        whole = std::make_unique<Buffer>(uint64_t(size));
        read = *whole && readAt(fd, whole->get(), uint64_t(size), 0);
        if (read) std::copy(whole->get() + dataLength, whole->get() + size, reinterpret_cast<char*>(stored));
    }
    ::close(fd);
    if (!read) return false;

    threadCnt = std::clamp(threadCnt, 1, maxThreads);
    for (int index = 0;; ++index) {
        const bool more = checksumBlock(filePath, index, whole ? whole->get() : nullptr);
        whole.reset();
        if (blockFailed) return false;
        if (!more) break;
    }

    uint64_t sum[2];
    Tablebase::CityHashCrc128(reinterpret_cast<const char*>(chunkHashes.get()), size_t(chunkCount) * 32, sum);
    return sum[0] == littleEndian64(stored) && sum[1] == littleEndian64(stored + 8);
}

bool SyzygyInfoThread::checksumBlock(const QString& filePath, int blockIndex, const char* data)
{
    const uint64_t offset = uint64_t(blockIndex) * blockBytes();
    if (offset >= dataLength) return false;

    std::unique_ptr<Buffer> own;
    const char* bytes = data;
    if (data) {
        blockLength = dataLength;
    } else {
        blockLength = std::min(dataLength - offset, blockBytes());
        const int fd = openRegular(localPath(filePath));
        if (fd < 0) {
            blockFailed = true;
            return false;
        }
        own = std::make_unique<Buffer>(blockLength);
        const bool read = *own && readAt(fd, own->get(), blockLength, offset);
        ::close(fd);
        if (!read) {
            blockFailed = true;
            return false;
        }
        bytes = own->get();
    }

    chunksInBlock = int32_t((blockLength + chunkSize - 1) / chunkSize);
    const int firstChunk = blockIndex * std::max(1, chunksPerBlock);
    const int n = threadCnt;
    chunksPerThread = std::max(1, (chunksInBlock + n - 1) / n);
    // Only shares that hold chunks get a thread: a small table is hashed
    // on the pass's thread alone, whatever the count asked for.
    const int used = (chunksInBlock + chunksPerThread - 1) / chunksPerThread;

    std::vector<std::thread> started;
    std::vector<int> refused;
    started.reserve(size_t(std::max(used, 1)));
    for (int t = 1; t < used; ++t) {
        try {
            started.push_back(threadStarter([this, t, firstChunk, bytes] { checksumLoop(t, firstChunk, bytes); }));
        } catch (const std::system_error&) {
            refused.push_back(t);
        }
    }
    checksumLoop(0, firstChunk, bytes);
    for (int t : refused) checksumLoop(t, firstChunk, bytes);
    for (std::thread& thread : started) {
        if (thread.joinable()) thread.join();
    }
    return offset + blockLength < dataLength;
}

void SyzygyInfoThread::checksumLoop(int threadIndex, int baseChunk, const char* data)
{
    const int begin = threadIndex * chunksPerThread;
    const int end = std::min(begin + chunksPerThread, chunksInBlock);
    for (int j = begin; j < end; ++j) {
        const uint64_t from = uint64_t(j) * chunkSize;
        const uint64_t length = std::min(chunkSize, blockLength - from);
        uint64_t hash[4];
        Tablebase::CityHashCrc256(data + from, size_t(length), hash);
        unsigned char* entry = chunkHashes.get() + size_t(baseChunk + j) * 32;
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 8; ++b) entry[w * 8 + b] = static_cast<unsigned char>(hash[w] >> (8 * b));
    }
}
