#pragma once
// CityHash 1.0 (64-bit, 128-bit and the CRC-based 256-bit hashes), as the
// Syzygy files use for their trailing checksum.  The CRC-32C step runs in
// software, so no special processor instruction is needed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace Tablebase {

using Pair = std::pair<uint64_t, uint64_t>;

uint64_t _mm_crc32_u64(uint64_t crc, uint64_t value);

uint64_t CityHash64(const char* data, size_t length);
uint64_t CityHash64WithSeed(const char* data, size_t length, uint64_t seed);
uint64_t CityHash64WithSeeds(const char* data, size_t length, uint64_t seed0, uint64_t seed1);
Pair CityHash128(const char* data, size_t length);
Pair CityHash128WithSeed(const char* data, size_t length, Pair seed);
void CityHashCrc256(const char* data, size_t length, uint64_t* result);  // 4 words
void CityHashCrc128(const char* data, size_t length, uint64_t* result);  // 2 words

// CityHashCrc256 of `length` bytes that read() hands over a piece at a
// time into the caller's buffer: read(out, offset, size) puts the input's
// bytes [offset, offset + size) at out, false when it cannot. Hashing a
// large input from a buffer that stays in the processor's cache is as fast
// as hashing it whole, without holding it in memory. False when a read
// fails or the buffer is below crc256PiecesMinBuffer.
using PieceReader = std::function<bool(char* out, uint64_t offset, size_t size)>;
constexpr size_t crc256PiecesMinBuffer = 64 + 240;
bool CityHashCrc256Pieces(uint64_t length, char* buffer, size_t bufferSize, const PieceReader& read, uint64_t* result);

// Checks a table file against the checksum in its last 16 bytes.
// Returns 1 when it matches, 0 when it does not, -1 when the file cannot be
// read or has no room for a checksum.
int syzygyVerifyFile(const std::string& path);

}  // namespace Tablebase
