#pragma once
// Syzygy table files for the checksum tests: sparse files whose chunks are
// zeros but for a marker at each chunk's start (so chunks hashed out of
// order give another checksum), with the trailer the registry's CityHash
// gives them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "book/syzygy/cityhash.h"
#include "book/syzygy/syzygytablebase.h"

namespace syzygyfiles {

constexpr uint64_t chunkBytes = uint64_t(1) << 24;

inline void putLittleEndian(unsigned char* out, uint64_t value)
{
    for (int b = 0; b < 8; ++b) out[b] = static_cast<unsigned char>(value >> (8 * b));
}

// A file of dataLength bytes (a multiple of 64) and its 16-byte trailer;
// good false stores a checksum with one bit off. False when the file
// system refuses the size.
inline bool writeTable(const std::string& path, uint64_t dataLength, bool good = true, uint64_t seed = 7)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (::ftruncate(fd, off_t(dataLength + 16)) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    std::vector<char> chunk(size_t(std::min(chunkBytes, std::max<uint64_t>(dataLength, 1))), 0);
    std::vector<unsigned char> hashes;
    for (uint64_t from = 0, c = 0; from < dataLength; from += chunkBytes, ++c) {
        const size_t length = size_t(std::min(chunkBytes, dataLength - from));
        unsigned char marker[8];
        putLittleEndian(marker, seed * 1000003 + c);
        const size_t markerLength = std::min<size_t>(8, length);
        std::memcpy(chunk.data(), marker, markerLength);
        if (::pwrite(fd, marker, markerLength, off_t(from)) != ssize_t(markerLength)) return false;
        uint64_t hash[4];
        Tablebase::CityHashCrc256(chunk.data(), length, hash);
        std::memset(chunk.data(), 0, markerLength);
        for (uint64_t word : hash) {
            unsigned char bytes[8];
            putLittleEndian(bytes, word);
            hashes.insert(hashes.end(), bytes, bytes + 8);
        }
    }
    uint64_t sum[2];
    static const char nothing[1] = {0};
    Tablebase::CityHashCrc128(hashes.empty() ? nothing : reinterpret_cast<const char*>(hashes.data()),
                              hashes.size(), sum);
    if (!good) sum[1] ^= 1;
    unsigned char trailer[16];
    putLittleEndian(trailer, sum[0]);
    putLittleEndian(trailer + 8, sum[1]);
    const bool ok = ::pwrite(fd, trailer, 16, off_t(dataLength)) == 16;
    ::close(fd);
    return ok;
}

// Flips one byte of a file in place.
inline bool flipByte(const std::string& path, uint64_t offset)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char byte = 0;
    bool ok = ::pread(fd, &byte, 1, off_t(offset)) == 1;
    byte ^= 0x5a;
    ok = ok && ::pwrite(fd, &byte, 1, off_t(offset)) == 1;
    ::close(fd);
    return ok;
}

// A file of that size, all zeros.
inline bool writeZeros(const std::string& path, uint64_t size)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::ftruncate(fd, off_t(size)) == 0;
    ::close(fd);
    if (!ok) ::unlink(path.c_str());
    return ok;
}

// The registry record of a table name; flags -1 when it is not listed.
inline int32_t flagsOf(const std::string& name)
{
    std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
    for (const Tablebase::SyzygyInfo& info : Tablebase::syzygyInfoVec) {
        if (info.name == name) return info.flags;
    }
    return -1;
}

}  // namespace syzygyfiles
