// CityHash 1.0 by Geoff Pike and Jyrki Alakuijala, written out for the
// Syzygy checksums.
#include "book/syzygy/cityhash.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Tablebase {
namespace {

// Changing any of these multipliers changes the hashes, and checksums already stored in files
// would no longer match.
const uint64_t k0 = 0xc3a5c85c97cb3127ULL;
const uint64_t k1 = 0xb492b66fbe98f273ULL;
const uint64_t k2 = 0x9ae16a3b2f90404fULL;
const uint64_t k3 = 0xc949d7c7509e6557ULL;

// Builds the value from the highest byte down, so the input reads as little-endian on any host and
// at any alignment: bytes 01 02 followed by zeros give 0x0201.
inline uint64_t Fetch64(const char* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
    return v;
}

inline uint32_t Fetch32(const char* p)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
    return v;
}

// Shift 0 is split off because shifting a 64-bit value left by 64 is undefined.
inline uint64_t Rotate(uint64_t val, int shift) { return shift == 0 ? val : ((val >> shift) | (val << (64 - shift))); }

// Needs a shift of 1 to 63; the one caller passes a length of 9 to 16.
inline uint64_t RotateByAtLeast1(uint64_t val, int shift) { return (val >> shift) | (val << (64 - shift)); }

inline uint64_t ShiftMix(uint64_t val) { return val ^ (val >> 47); }

// The arguments are not interchangeable: high is mixed in a second time, so swapping them gives a
// different hash.
inline uint64_t Hash128to64(uint64_t low, uint64_t high)
{
    const uint64_t kMul = 0x9ddfea08eb382d69ULL;
    uint64_t a = (low ^ high) * kMul;
    a ^= (a >> 47);
    uint64_t b = (high ^ a) * kMul;
    b ^= (b >> 47);
    b *= kMul;
    return b;
}

inline uint64_t HashLen16(uint64_t u, uint64_t v) { return Hash128to64(u, v); }

uint64_t HashLen0to16(const char* s, size_t len)
{
    // Two 8-byte reads cover 9 to 16 bytes by overlapping: for length 10 they take bytes 0 to 7
    // and 2 to 9.
    if (len > 8) {
        uint64_t a = Fetch64(s);
        uint64_t b = Fetch64(s + len - 8);
        return HashLen16(a, RotateByAtLeast1(b + len, int(len))) ^ b;
    }
    if (len >= 4) {
        uint64_t a = Fetch32(s);
        return HashLen16(len + (a << 3), Fetch32(s + len - 4));
    }
    if (len > 0) {
        uint8_t a = static_cast<uint8_t>(s[0]);
        // First, middle and last byte cover lengths 1 to 3; for length 1 all three are the same
        // byte.
        uint8_t b = static_cast<uint8_t>(s[len >> 1]);
        uint8_t c = static_cast<uint8_t>(s[len - 1]);
        uint32_t y = static_cast<uint32_t>(a) + (static_cast<uint32_t>(b) << 8);
        uint32_t z = uint32_t(len) + (static_cast<uint32_t>(c) << 2);
        return ShiftMix(y * k2 ^ z * k3) * k2;
    }
    // Reached for length 0 without reading s, which lets CityHash128() pass a null pointer with an
    // empty body.
    return k2;
}

uint64_t HashLen17to32(const char* s, size_t len)
{
    uint64_t a = Fetch64(s) * k1;
    uint64_t b = Fetch64(s + 8);
    uint64_t c = Fetch64(s + len - 8) * k2;
    uint64_t d = Fetch64(s + len - 16) * k0;
    return HashLen16(Rotate(a - b, 43) + Rotate(c, 30) + d, a + Rotate(b ^ k3, 20) - c + len);
}

// Folds 32 bytes into a pair of seeds with additions and rotations alone, no multiplication;
// callers do the stronger mixing afterwards.
Pair WeakHashLen32WithSeeds(uint64_t w, uint64_t x, uint64_t y, uint64_t z, uint64_t a, uint64_t b)
{
    a += w;
    b = Rotate(b + a + z, 21);
    uint64_t c = a;
    a += x;
    a += y;
    b += Rotate(a, 44);
    return Pair(a + z, b + c);
}

Pair WeakHashLen32WithSeeds(const char* s, uint64_t a, uint64_t b)
{
    return WeakHashLen32WithSeeds(Fetch64(s), Fetch64(s + 8), Fetch64(s + 16), Fetch64(s + 24), a, b);
}

// Mixes the first 32 bytes into vf and vs and the last 32 into wf and ws; below 64 bytes the two
// ranges overlap.
uint64_t HashLen33to64(const char* s, size_t len)
{
    uint64_t z = Fetch64(s + 24);
    uint64_t a = Fetch64(s) + (len + Fetch64(s + len - 16)) * k0;
    uint64_t b = Rotate(a + z, 52);
    uint64_t c = Rotate(a, 37);
    a += Fetch64(s + 8);
    c += Rotate(a, 7);
    a += Fetch64(s + 16);
    uint64_t vf = a + z;
    uint64_t vs = b + Rotate(a, 31) + c;
    a = Fetch64(s + 16) + Fetch64(s + len - 32);
    z = Fetch64(s + len - 8);
    b = Rotate(a + z, 52);
    c = Rotate(a, 37);
    a += Fetch64(s + len - 24);
    c += Rotate(a, 7);
    a += Fetch64(s + len - 16);
    uint64_t wf = a + z;
    uint64_t ws = b + Rotate(a, 31) + c;
    uint64_t r = ShiftMix((vf + ws) * k2 + (wf + vs) * k0);
    return ShiftMix(r * k0 + vs) * k2;
}

Pair CityMurmur(const char* s, size_t len, Pair seed)
{
    uint64_t a = seed.first;
    uint64_t b = seed.second;
    uint64_t c = 0;
    uint64_t d = 0;
    long l = long(len) - 16;
    if (l <= 0) {
        a = ShiftMix(a * k1) * k1;
        c = b * k1 + HashLen0to16(s, len);
        // The length test keeps the 8-byte read inside the input; shorter inputs reuse c, which
        // already depends on their bytes.
        d = ShiftMix(a + (len >= 8 ? Fetch64(s) : c));
    } else {
        // The last 16 bytes go in first, so the loop may stop short of them. For length 40, l runs
        // 24, 8, -8: two rounds read bytes 0 to 31, and bytes 24 to 39 are already mixed.
        c = HashLen16(Fetch64(s + len - 8) + k1, a);
        d = HashLen16(b + len, c + Fetch64(s + len - 16));
        a += d;
        do {
            a ^= ShiftMix(Fetch64(s) * k1) * k1;
            a *= k1;
            b ^= a;
            c ^= ShiftMix(Fetch64(s + 8) * k1) * k1;
            c *= k1;
            d ^= c;
            s += 16;
            l -= 16;
        } while (l > 0);
    }
    a = HashLen16(a, c);
    b = HashLen16(d, b);
    return Pair(a ^ b, HashLen16(b, a));
}

const uint32_t* crcTable()
{
    static uint32_t table[256];
    // Initialising a local static runs once even with several threads, so the table is complete
    // before a caller gets it.
    static bool built = [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
            table[i] = c;
        }
        return true;
    }();
    (void)built;
    return table;
}

// The running state of CityHashCrc256 over an input of at least 240 bytes:
// set up from the first 240 bytes, then fed 240 bytes at a time, so an
// input read a piece at a time hashes like one held whole.
struct Crc256State {
    // a to e and t hold the mixing state, f to j hold running CRC values, and r0 and r1 keep
    // starting values that finish() needs.
    uint64_t a, b, c, d, e, f, g, h, i, j, t, r0, r1;

    // Reads from the first 192 bytes but consumes none: group() must still be fed from byte 0. len
    // is the length of the whole input, not of the first piece.
    void start(const char* s, size_t len, uint32_t seed)
    {
        a = Fetch64(s + 56) + k0;
        b = Fetch64(s + 96) + k0;
        c = r0 = HashLen16(b, len);
        d = r1 = Fetch64(s + 120) * k0 + len;
        e = Fetch64(s + 184) + seed;
        f = seed;
        g = h = i = j = 0;
        t = c + d;
    }

    inline void step(const char* s, uint64_t multiplier, int z)
    {
        // Each line reads a register before a later line overwrites it, so their order matters.
        // The old a waits in t and enters e one step later.
        uint64_t old_a = a;
        a = Rotate(b, 41 ^ z) * multiplier + Fetch64(s);
        b = Rotate(c, 27 ^ z) * multiplier + Fetch64(s + 8);
        c = Rotate(d, 41 ^ z) * multiplier + Fetch64(s + 16);
        d = Rotate(e, 33 ^ z) * multiplier + Fetch64(s + 24);
        e = Rotate(t, 25 ^ z) * multiplier + Fetch64(s + 32);
        t = old_a;
        f = _mm_crc32_u64(f, a);
        g = _mm_crc32_u64(g, b);
        h = _mm_crc32_u64(h, c);
        i = _mm_crc32_u64(i, d);
        j = _mm_crc32_u64(j, e);
    }

    // Six steps of 40 bytes, alternating multiplier and rotation amounts, take exactly 240 bytes.
    inline void group(const char* s)
    {
        step(s, 1, 1);
        step(s + 40, k0, 0);
        step(s + 80, 1, 1);
        step(s + 120, k0, 0);
        step(s + 160, 1, 1);
        step(s + 200, k0, 0);
    }

    // The last len (< 240) bytes from s; a short last step takes the input's
    // final 40 bytes, so up to 39 bytes before s are read.
    void tail(const char* s, size_t len)
    {
        while (len >= 40) {
            step(s, k0, 0);
            s += 40;
            len -= 40;
        }
        // With 20 bytes left this reads from 20 bytes before s, so those earlier bytes must still
        // be in memory.
        if (len > 0) step(s + len - 40, k0, 0);
    }

    void finish(uint64_t* result)
    {
        // The CRC values are 32 bits wide, so i fits in the upper half of j, and g likewise in the
        // upper half of h.
        j += i << 32;
        a = HashLen16(a, j);
        h += g << 32;
        b += h;
        c = HashLen16(c, f) + i;
        d = HashLen16(d, e + r0);
        j += e;
        i += HashLen16(h, t);
        e = HashLen16(a, d) + j;
        f = HashLen16(b, c) + a;
        g = HashLen16(j, i) + c;
        result[0] = e + f + g + h;
        a = ShiftMix((a + g) * k0) * k0 + b;
        result[1] = r1 + a + result[0];
        a = ShiftMix(a * k0) * k0 + c;
        result[2] = a + result[1];
        a = ShiftMix((a + e) * k0) * k0;
        result[3] = a + result[2];
    }
};

// Requires len >= 240.
void CityHashCrc256Long(const char* s, size_t len, uint32_t seed, uint64_t* result)
{
    Crc256State state;
    state.start(s, len, seed);
    // For length 500, two groups take 480 bytes, and the tail step rereads bytes 460 to 499.
    const size_t whole = len / 240 * 240;
    for (size_t at = 0; at < whole; at += 240) state.group(s + at);
    state.tail(s + whole, len - whole);
    state.finish(result);
}

void CityHashCrc256Short(const char* s, size_t len, uint64_t* result)
{
    char buf[240];
    std::memcpy(buf, s, len);
    std::memset(buf + len, 0, 240 - len);
    // The seed carries the true length, so inputs that differ just in trailing zero bytes fill the
    // same buffer yet start from different states.
    CityHashCrc256Long(buf, 240, ~static_cast<uint32_t>(len), result);
}

}  // namespace

// Table-driven software form of the SSE4.2 operation of this name: the upper half of crc is
// dropped, value is taken low byte first, and the result fits 32 bits.
uint64_t _mm_crc32_u64(uint64_t crc, uint64_t value)
{
    const uint32_t* table = crcTable();
    uint32_t c = static_cast<uint32_t>(crc);
    for (int i = 0; i < 8; ++i) {
        c = table[(c ^ static_cast<uint8_t>(value)) & 0xFF] ^ (c >> 8);
        value >>= 8;
    }
    return c;
}

uint64_t CityHash64(const char* s, size_t len)
{
    if (len <= 32) {
        if (len <= 16) return HashLen0to16(s, len);
        return HashLen17to32(s, len);
    }
    if (len <= 64) return HashLen33to64(s, len);

    uint64_t x = Fetch64(s);
    uint64_t y = Fetch64(s + len - 16) ^ k1;
    uint64_t z = Fetch64(s + len - 56) ^ k0;
    // The last 64 bytes seed v and w before the loop, so the loop need not reach the end of the
    // input.
    Pair v = WeakHashLen32WithSeeds(s + len - 64, len, y);
    Pair w = WeakHashLen32WithSeeds(s + len - 32, len * k1, k0);
    z += ShiftMix(v.second) * k1;
    x = Rotate(z + x, 39) * k1;
    y = Rotate(y, 33) * k1;

    // Rounds down to whole 64-byte blocks, leaving out the final one when the length is a
    // multiple: both 100 and 128 give 64, one round.
    len = (len - 1) & ~static_cast<size_t>(63);
    do {
        x = Rotate(x + y + v.first + Fetch64(s + 16), 37) * k1;
        y = Rotate(y + v.second + Fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y ^= v.first;
        z = Rotate(z ^ w.first, 33);
        v = WeakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = WeakHashLen32WithSeeds(s + 32, z + w.second, y);
        std::swap(z, x);
        s += 64;
        len -= 64;
    } while (len != 0);
    return HashLen16(HashLen16(v.first, w.first) + ShiftMix(y) * k1 + z, HashLen16(v.second, w.second) + x);
}

uint64_t CityHash64WithSeed(const char* s, size_t len, uint64_t seed) { return CityHash64WithSeeds(s, len, k2, seed); }

uint64_t CityHash64WithSeeds(const char* s, size_t len, uint64_t seed0, uint64_t seed1)
{
    return HashLen16(CityHash64(s, len) - seed0, seed1);
}

Pair CityHash128WithSeed(const char* s, size_t len, Pair seed)
{
    if (len < 128) return CityMurmur(s, len, seed);

    Pair v, w;
    uint64_t x = seed.first;
    uint64_t y = seed.second;
    uint64_t z = len * k1;
    v.first = Rotate(y ^ k1, 49) * k1 + Fetch64(s);
    v.second = Rotate(v.first, 42) * k1 + Fetch64(s + 8);
    w.first = Rotate(y + z, 35) * k1 + x;
    w.second = Rotate(x + Fetch64(s + 88), 53) * k1;

    do {
        for (int half = 0; half < 2; ++half) {
            x = Rotate(x + y + v.first + Fetch64(s + 16), 37) * k1;
            y = Rotate(y + v.second + Fetch64(s + 48), 42) * k1;
            x ^= w.second;
            y ^= v.first;
            z = Rotate(z ^ w.first, 33);
            v = WeakHashLen32WithSeeds(s, v.second * k1, x + w.first);
            w = WeakHashLen32WithSeeds(s + 32, z + w.second, y);
            std::swap(z, x);
            s += 64;
        }
        len -= 128;
    } while (len >= 128);
    y += Rotate(w.first, 37) * k0 + z;
    x += Rotate(v.first + z, 49) * k0;
    // Takes what is left in 32-byte blocks from the end backwards. With 40 bytes left, the second
    // block starts 24 bytes before s, which is readable because the loop above consumed at least
    // 128 bytes.
    for (size_t tail_done = 0; tail_done < len;) {
        tail_done += 32;
        y = Rotate(y - x, 42) * k0 + v.second;
        w.first += Fetch64(s + len - tail_done + 16);
        x = Rotate(x, 49) * k0 + w.first;
        w.first += v.first;
        v = WeakHashLen32WithSeeds(s + len - tail_done, v.first, v.second);
    }
    x = HashLen16(x, v.first);
    y = HashLen16(y, w.first);
    return Pair(HashLen16(x + v.second, w.second) + y, HashLen16(x + w.second, y + v.second));
}

Pair CityHash128(const char* s, size_t len)
{
    // The first 16 bytes become the seed and the rest is the body. For 8 to 15 bytes, two
    // overlapping reads put the whole input into the seed and the body is empty.
    if (len >= 16) return CityHash128WithSeed(s + 16, len - 16, Pair(Fetch64(s) ^ k3, Fetch64(s + 8)));
    if (len >= 8)
        return CityHash128WithSeed(nullptr, 0, Pair(Fetch64(s) ^ (len * k0), Fetch64(s + len - 8) ^ k1));
    return CityHash128WithSeed(s, len, Pair(k0, k1));
}

void CityHashCrc256(const char* s, size_t len, uint64_t* result)
{
    if (len >= 240)
        CityHashCrc256Long(s, len, 0, result);
    else
        CityHashCrc256Short(s, len, result);
}

bool CityHashCrc256Pieces(uint64_t length, char* buffer, size_t bufferSize, const PieceReader& read, uint64_t* result)
{
    // The 40 bytes before each piece are kept ahead of it, for a short last step.
    constexpr size_t carry = 64;
    if (bufferSize < crc256PiecesMinBuffer) return false;
    char* const piece = buffer + carry;
    if (length < 240) {
        if (!read(piece, 0, size_t(length))) return false;
        CityHashCrc256Short(piece, size_t(length), result);
        return true;
    }
    // Whole groups per piece, so no piece but the last leaves a remainder: a 1024-byte buffer
    // gives pieces of 960.
    const size_t pieceBytes = (bufferSize - carry) / 240 * 240;
    Crc256State state;
    for (uint64_t offset = 0;;) {
        const size_t size = size_t(std::min<uint64_t>(pieceBytes, length - offset));
        if (!read(piece, offset, size)) return false;
        // Has to wait for the first read, since it takes its values from those bytes.
        if (offset == 0) state.start(piece, size_t(length), 0);
        const size_t whole = size / 240 * 240;
        for (size_t at = 0; at < whole; at += 240) state.group(piece + at);
        offset += size;
        if (offset == length) {
            state.tail(piece + whole, size - whole);
            break;
        }
        // Saves the end of this piece ahead of the buffer before the next read overwrites it;
        // tail() may reach back that far.
        std::memcpy(piece - 40, piece + size - 40, 40);
    }
    state.finish(result);
    return true;
}

void CityHashCrc128(const char* s, size_t len, uint64_t* result)
{
    if (len <= 900) {
        Pair p = CityHash128(s, len);
        result[0] = p.first;
        result[1] = p.second;
    } else {
        uint64_t r[4];
        CityHashCrc256(s, len, r);
        result[0] = r[2];
        result[1] = r[3];
    }
}

// Returns 1 when the stored checksum matches, 0 when it differs and -1 when the file cannot be
// read or is under 16 bytes. The last 16 bytes are the checksum, taken over the list of chunk
// hashes rather than over the data itself.
int syzygyVerifyFile(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    if (std::fseek(f, 0, SEEK_END) != 0) {
        std::fclose(f);
        return -1;
    }
    long size = std::ftell(f);
    // Also catches a failed ftell(), which returns -1.
    if (size < 16) {
        std::fclose(f);
        return -1;
    }
    std::rewind(f);
    // The chunk size is part of the checksum's definition, not a tuning value: another size gives
    // other chunk hashes and no match.
    const size_t chunkSize = size_t(1) << 24;
    size_t remaining = size_t(size) - 16;
    std::vector<char> chunk(std::min(chunkSize, remaining > 0 ? remaining : size_t(1)));
    std::vector<char> hashes;
    while (remaining > 0) {
        size_t n = std::min(chunkSize, remaining);
        if (std::fread(chunk.data(), 1, n, f) != n) {
            std::fclose(f);
            return -1;
        }
        uint64_t r[4];
        CityHashCrc256(chunk.data(), n, r);
        char bytes[32];
        // Written low byte first, so the hashed list is the same on hosts of either byte order.
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 8; ++b) bytes[w * 8 + b] = char((r[w] >> (8 * b)) & 0xFF);
        hashes.insert(hashes.end(), bytes, bytes + 32);
        remaining -= n;
    }
    char tail[16];
    bool ok = std::fread(tail, 1, 16, f) == 16;
    std::fclose(f);
    if (!ok) return -1;
    uint64_t sum[2];
    // The list has 32 bytes per chunk, so up to 28 chunks (896 bytes) go through CityHash128() and
    // longer lists through CityHashCrc256().
    CityHashCrc128(hashes.data(), hashes.size(), sum);
    return sum[0] == Fetch64(tail) && sum[1] == Fetch64(tail + 8) ? 1 : 0;
}

}  // namespace Tablebase
