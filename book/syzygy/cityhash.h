#pragma once
// CityHash 1.0 (64-bit, 128-bit and the CRC-based 256-bit hashes), as the
// Syzygy files use for their trailing checksum.  The CRC-32C step runs in
// software, so no special processor instruction is needed.
#include <cstddef>
#include <cstdint>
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

// Checks a table file against the checksum in its last 16 bytes.
// Returns 1 when it matches, 0 when it does not, -1 when the file cannot be
// read or has no room for a checksum.
int syzygyVerifyFile(const std::string& path);

}  // namespace Tablebase
