// Syzygy table access: mapping and checking table files, position indexing,
// decompression, and the WDL/DTZ probes with their root rankings.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "book/syzygy/syzygyinternal.h"
#include "core/report/report.h"

namespace Tablebase {

// Finds the table for a position's material, turns the position into an index and decodes the
// value stored there, then combines it with a small search into WDL, DTZ and root results. Public
// methods build the constant tables, take a ProbeGuard and check the position; the helpers below
// them rely on all three. probeTable maps and checks a file on first use under syzygyMutex and
// publishes it through the entry's ready flag. Failure travels upwards as *success == 0. WDL
// values run from -2 (loss) to 2 (win), with -1 and 1 for results that the fifty-move rule turns
// into draws.
std::mutex syzygyMutex;
std::atomic<int32_t> SyzygyTablebase::TB_LARGEST{0};

namespace detail {

// Open-addressed with linear probing. A slot with key 0 and no pointer is free and ends a search;
// one with a key but no pointer is a dropped table and must keep its key, or entries stored behind
// it would no longer be found.
HashEntry tbHash[kHashSize];
BaseEntry* pieceEntries = nullptr;
BaseEntry* pawnEntries = nullptr;

// ---------------------------------------------------------------------------
// Locking: probes share, registration excludes.  Writers pass the turnstile
// first so that a steady stream of probes cannot starve a re-registration.

namespace {
// A static inside the function is built on first use, so the lock exists even when a guard is
// taken while other globals are still being constructed.
std::shared_mutex& registryLock()
{
    static std::shared_mutex m;
    return m;
}
std::mutex& turnstile()
{
    static std::mutex m;
    return m;
}
}  // namespace

// Passes the turnstile and lets go of it at once, then shares the registry lock. A thread must not
// nest two of these guards: with a writer waiting, the second would stop at the turnstile while
// the first keeps that writer out.
ProbeGuard::ProbeGuard()
{
    { std::lock_guard<std::mutex> pass(turnstile()); }
    registryLock().lock_shared();
}
ProbeGuard::~ProbeGuard() { registryLock().unlock_shared(); }

RegistryWriteGuard::RegistryWriteGuard()
{
    // Held while waiting for the exclusive lock, so new probes queue here as the running ones
    // finish. It is released when the constructor ends; from then on the registry lock itself
    // keeps probes out.
    std::lock_guard<std::mutex> pass(turnstile());
    registryLock().lock();
}
RegistryWriteGuard::~RegistryWriteGuard() { registryLock().unlock(); }

// ---------------------------------------------------------------------------
// Constant tables.

namespace {

// Binomial[k][n] is the number of ways to choose k squares out of n, and 0 when n < k.
uint64_t Binomial[7][64];
// First index in this and the next tables: 0 for the order by file, 1 for the order by rank.
// PawnIdx is then indexed by the number of leading pawns less one and by the Flap number of the
// foremost.
uint64_t PawnIdx[2][6][24];
uint64_t PawnFactorFile[6][4];
uint64_t PawnFactorRank[6][6];
int PawnTwist[2][64];
int Flap[2][64];
int Triangle[64];
int LowerTri[64];
int KKIdx[10][64];
std::once_flag tablesOnce;

// Indexed by kWdl, kDtm and kDtz, like kSuffix; the three orders must stay the same.
const uint32_t kMagic[3] = {0x5d23e871u, 0x88ac504bu, 0xa50c66d7u};
const char* const kSuffix[3] = {".rtbw", ".rtbm", ".rtbz"};

// enc - 1 picks the row in PawnTwist, Flap and PawnIdx, so FILE_ENC has to be 1 and RANK_ENC 2.
enum { PIECE_ENC = 0, FILE_ENC = 1, RANK_ENC = 2 };

// Negative below the a1-h8 diagonal, 0 on it and positive above: b1 gives -1, a2 gives 1.
inline int offDiag(int sq) { return (sq >> 3) - (sq & 7); }
// Swaps file and rank, which mirrors at the a1-h8 diagonal: c2 (10) becomes b3 (17).
inline int flipDiag(int sq) { return ((sq >> 3) | (sq << 3)) & 63; }

// The order of the steps counts: PawnIdx sums up Binomial and PawnTwist values, and the king pairs
// need kingAtt and Triangle to be filled.
void buildIndexTables()
{
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 64; ++j) {
            // The product of i consecutive numbers divides evenly by i!, so dividing once at the
            // end is exact: i = 2, j = 5 gives 20 / 2 = 10. The largest product, 63 * 62 * 61 * 60
            // * 59 * 58, fits into 64 bits.
            uint64_t f = 1, l = 1;
            for (int k = 0; k < i; ++k) {
                f *= uint64_t(j - k);
                l *= uint64_t(k + 1);
            }
            Binomial[i][j] = j >= i ? f / l : 0;
        }

    // Leading-pawn orders: by file (WDL, DTZ) or by rank (DTM).  A higher
    // twist value means nearer the edge and lower.
    int avail = 47;
    // Gives the 48 pawn squares distinct numbers from 47 down to 0, mirrored files next to each
    // other: a2 47, h2 46, a3 45, and at the end d7 1, e7 0.
    for (int f = 0; f < 4; ++f)
        for (int r = 1; r <= 6; ++r) {
            PawnTwist[0][r * 8 + f] = avail--;
            PawnTwist[0][r * 8 + 7 - f] = avail--;
        }
    avail = 47;
    for (int r = 1; r <= 6; ++r)
        for (int f = 0; f < 4; ++f) {
            PawnTwist[1][r * 8 + f] = avail--;
            PawnTwist[1][r * 8 + 7 - f] = avail--;
        }
    // Mirrored squares share a number from 0 to 23. By file a2 is 0, a7 is 5 and b2 is 6; by rank
    // a2 is 0, b2 is 1 and a3 is 4.
    for (int r = 1; r <= 6; ++r)
        for (int f = 0; f < 4; ++f) {
            Flap[0][r * 8 + f] = Flap[0][r * 8 + 7 - f] = f * 6 + (r - 1);
            Flap[1][r * 8 + f] = Flap[1][r * 8 + 7 - f] = (r - 1) * 4 + f;
        }

    // With the foremost pawn on a square, the i others can stand only on squares of lower twist,
    // and Binomial counts those placements. The running sum is where each foremost square begins;
    // it restarts per file because each file has its own sub-table. For i = 1 the a-file starts
    // are 0, 47, 92 and so on, and its total is 252.
    for (int i = 0; i < 6; ++i) {
        uint64_t s = 0;
        for (int j = 0; j < 24; ++j) {
            PawnIdx[0][i][j] = s;
            s += Binomial[i][PawnTwist[0][(1 + (j % 6)) * 8 + (j / 6)]];
            if ((j + 1) % 6 == 0) {
                PawnFactorFile[i][j / 6] = s;
                s = 0;
            }
        }
    }
    // The same count for the order by rank: four foremost squares make up a sub-table here, so the
    // sum restarts after every fourth.
    for (int i = 0; i < 6; ++i) {
        uint64_t s = 0;
        for (int j = 0; j < 24; ++j) {
            PawnIdx[1][i][j] = s;
            s += Binomial[i][PawnTwist[1][(1 + (j / 4)) * 8 + (j % 4)]];
            if ((j + 1) % 4 == 0) {
                PawnFactorRank[i][j / 4] = s;
                s = 0;
            }
        }
    }

    // b1-h1-h7 triangle below the diagonal: 0..27.
    int code = 0;
    for (int sq = 0; sq < 64; ++sq) LowerTri[sq] = offDiag(sq) < 0 ? code++ : 0;
    // a1-d1-d4 triangle: the six squares below the diagonal first, then the
    // four diagonal squares.
    code = 0;
    int diag[4], nd = 0;
    for (int sq = 0; sq < 64; ++sq) Triangle[sq] = 0;
    // Square 27 is d4, the last of the triangle. The numbers come out as b1 0, c1 1, d1 2, c2 3,
    // d2 4, d3 5 and then a1 6, b2 7, c3 8, d4 9.
    for (int sq = 0; sq <= 27; ++sq) {
        if ((sq & 7) > 3) continue;
        if (offDiag(sq) < 0)
            Triangle[sq] = code++;
        else if (offDiag(sq) == 0)
            diag[nd++] = sq;
    }
    for (int i = 0; i < nd; ++i) Triangle[diag[i]] = code++;

    // Two kings, the first in the a1-d1-d4 triangle: 462 placements.  With the
    // first on the diagonal the second is never above it; placements with both
    // on the diagonal come last.
    for (auto& row : KKIdx)
        for (int& v : row) v = -1;
    std::vector<std::pair<int, int>> bothOnDiag;
    code = 0;
    // Placements are numbered in the order of the Triangle codes, not of the squares, so the inner
    // loop first looks for the square that carries the code idx.
    for (int idx = 0; idx < 10; ++idx)
        for (int s1 = 0; s1 <= 27; ++s1) {
            if ((s1 & 7) > 3 || offDiag(s1) > 0 || Triangle[s1] != idx) continue;
            for (int s2 = 0; s2 < 64; ++s2) {
                // Kings on the same or on touching squares keep the -1, by which encode recognises
                // an impossible pair.
                if (((kingAtt[s1] | (1ULL << s1)) >> s2) & 1) continue;
                if (!offDiag(s1) && offDiag(s2) > 0) continue;
                if (!offDiag(s1) && !offDiag(s2))
                    bothOnDiag.emplace_back(idx, s2);
                else
                    KKIdx[idx][s2] = code++;
            }
        }
    // Numbered after the rest, so the codes of the other placements must be complete before this
    // loop.
    for (auto& p : bothOnDiag) KKIdx[p.first][p.second] = code++;
}

}  // namespace

// The attack sets come first because buildIndexTables reads kingAtt. Every public probe calls
// this; after the first time it costs little more than two flag tests.
void initTables()
{
    initAttackTables();
    std::call_once(tablesOnce, buildIndexTables);
}

// ---------------------------------------------------------------------------
// Material keys.

namespace {
// Fixed multipliers per colour and piece type (pawn .. queen).
const uint64_t kKeyMul[2][6] = {
    {0, 0x9E3779B97F4A7C15ULL, 0xBF58476D1CE4E5B9ULL, 0x94D049BB133111EBULL, 0xD6E8FEB86659FD93ULL,
     0xA0761D6478BD642FULL},
    {0, 0xE7037ED1A0B428DBULL, 0x8EBC6AF09C88C6E3ULL, 0x589965CC75374CC3ULL, 0x1D8E4E27C47D124FULL,
     0xC2B2AE3D27D4EB4FULL},
};
}  // namespace

// A sum of count times multiplier, wrapping modulo 2^64, so the order of the pieces does not
// matter. Kings are not counted, which gives two bare kings the key 0.
uint64_t materialKey(const int counts[2][6])
{
    uint64_t key = 0;
    for (int c = 0; c < 2; ++c)
        for (int t = PAWN; t <= QUEEN; ++t) key += uint64_t(counts[c][t]) * kKeyMul[c][t];
    return key;
}

namespace {
inline uint64_t typeSet(const Pos& pos, int type)
{
    switch (type) {
    case PAWN: return pos.pawns;
    case KNIGHT: return pos.knights;
    case BISHOP: return pos.bishops;
    case ROOK: return pos.rooks;
    case QUEEN: return pos.queens;
    case KING: return pos.kings;
    }
    return 0;
}
}  // namespace

// With mirror set the colours change places, so the result is the key of the same material with
// white and black exchanged.
uint64_t calcKey(const Pos& pos, bool mirror)
{
    int counts[2][6] = {};
    for (int t = PAWN; t <= QUEEN; ++t) {
        counts[mirror ? 1 : 0][t] = int(popCount(pos.white & typeSet(pos, t)));
        counts[mirror ? 0 : 1][t] = int(popCount(pos.black & typeSet(pos, t)));
    }
    return materialKey(counts);
}

namespace {

// Builds the file name from the strongest piece type down: king and queen against king and rook
// give KQvKR, or KRvKQ with blackFirst when white has the queen.
std::string materialName(const Pos& pos, bool blackFirst)
{
    static const char letters[] = " PNBRQK";
    std::string s;
    for (int side = 0; side < 2; ++side) {
        uint64_t colour = (side == 0) != blackFirst ? pos.white : pos.black;
        if (side == 1) s += 'v';
        s += 'K';
        for (int t = QUEEN; t >= PAWN; --t)
            for (unsigned n = popCount(colour & typeSet(pos, t)); n > 0; --n) s += letters[t];
    }
    return s;
}

// ---------------------------------------------------------------------------
// Mapping and checking a table file.

inline uint32_t readLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
// Put together from single bytes, so neither the alignment of p nor the byte order of the machine
// matters.
inline uint16_t readLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The fixed line first, then which file and why: a folder may hold many
// tables.
void reportCorrupted(const std::string& name, int type, const char* why)
{
    quorvel::report(quorvel::ReportKind::error, "Corrupted table.");
    quorvel::report(quorvel::ReportKind::error,
                    "Tablebase file " + name + kSuffix[type] + " cannot be used: " + why + ".");
}

// The first folder that holds a regular file of this name which can be opened wins. When none
// does, the result is nullptr without a report, as a missing table is a normal case. On success
// the caller owns the mapping and must give it to unmapFile with *length.
const uint8_t* mapFile(const std::string& name, int type, size_t* length)
{
    int fd = -1;
    for (const std::string& folder : syzygyPathVec) {
        std::string path = folder + "/" + name + kSuffix[type];
        // Regular files only, and an open that never waits (a FIFO would).
        struct stat kind;
        if (::stat(path.c_str(), &kind) != 0 || !S_ISREG(kind.st_mode)) continue;
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // Asked again on the open descriptor, since the path may name something else by now than
        // it did at the first stat.
        if (::fstat(fd, &kind) == 0 && S_ISREG(kind.st_mode)) break;
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        quorvel::report(quorvel::ReportKind::systemError, "Could not map " + name + kSuffix[type] +
                                                              " into memory: " + std::strerror(errno) + ".");
        ::close(fd);
        return nullptr;
    }
    // A mapping of length 0 is refused by mmap, so this case gets its own message.
    if (st.st_size <= 0) {
        ::close(fd);
        reportCorrupted(name, type, "it is empty");
        return nullptr;
    }
    void* data = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    // Kept before close, which may overwrite errno. The mapping itself stays valid after the
    // descriptor is closed.
    const int mapError = errno;
    ::close(fd);
    if (data == MAP_FAILED) {
        quorvel::report(quorvel::ReportKind::systemError, "Could not map " + name + kSuffix[type] +
                                                              " into memory: " + std::strerror(mapError) + ".");
        return nullptr;
    }
    *length = size_t(st.st_size);
    return static_cast<const uint8_t*>(data);
}

void unmapFile(const uint8_t* data, size_t length)
{
    if (data && ::munmap(const_cast<uint8_t*>(data), length) != 0)
        quorvel::report(quorvel::ReportKind::systemError, std::string("Could not unmap a table: ") + std::strerror(errno) + ".");
}

// With pawns there is one sub-table per rank of the foremost pawn for DTM (6) and one per file,
// mirrored files counted once, for the others (4).
int numTables(const BaseEntry& be, int type) { return be.hasPawns ? (type == kDtm ? 6 : 4) : 1; }

// Bounds-checked cursor over the mapped file.
struct Cursor {
    const uint8_t* base;
    uint64_t size;
    uint64_t pos;
    bool ok;
    // Written as a subtraction so that a huge n cannot overflow. pos <= size comes first because
    // rounding pos up for alignment may carry it past the end, where size - pos would wrap.
    bool need(uint64_t n) const { return ok && pos <= size && n <= size - pos; }
    const uint8_t* at() const { return base + pos; }
};

// Reads the piece order of one sub-table and computes its index factors.
bool initEncInfo(EncInfo& ei, const BaseEntry& be, const uint8_t* tb, int shift, int t, int enc,
                 uint64_t* tbSize)
{
    // The low and the high half of each byte serve the two sides to move, and shift picks one.
    // Byte 0 holds the place of the leading group; if both sides have pawns, byte 1 holds that of
    // the second pawn group and the pieces start one byte later. The caller has checked that these
    // bytes exist.
    bool morePawns = enc != PIECE_ENC && be.pawns[1] > 0;
    int num = be.num;
    for (int i = 0; i < num; ++i) {
        ei.pieces[i] = uint8_t((tb[i + 1 + (morePawns ? 1 : 0)] >> shift) & 0x0F);
        ei.norm[i] = 0;
        // The low three bits of a piece are its type and bit 3 its colour.
        int type = ei.pieces[i] & 7;
        if (type < PAWN || type > KING) return false;
    }
    // The pieces must be the table's material, equal pieces side by side.
    int counts[2][7] = {};
    for (int i = 0; i < num; ++i) {
        counts[ei.pieces[i] >> 3][ei.pieces[i] & 7]++;
        // A piece that differs from its neighbour must not have occurred earlier. Queen, rook,
        // queen fails at i = 2, because the queen is met again at j = 0. The grouping below and
        // fillSquares both count on this.
        if (i > 0 && ei.pieces[i] != ei.pieces[i - 1])
            for (int j = 0; j < i - 1; ++j)
                if (ei.pieces[j] == ei.pieces[i]) return false;
    }
    if (counts[0][KING] != 1 || counts[1][KING] != 1) return false;
    int keyCounts[2][6] = {};
    for (int c = 0; c < 2; ++c)
        for (int ty = PAWN; ty <= QUEEN; ++ty) keyCounts[c][ty] = counts[c][ty];
    // Either colour assignment is accepted, since the file may list the sides the other way round.
    uint64_t k = materialKey(keyCounts);
    if (k != be.key && k != be.key2) return false;

    int order = (tb[0] >> shift) & 0x0F;
    int order2 = morePawns ? (tb[1] >> shift) & 0x0F : 0x0F;

    // Size of the group that is indexed together: the leading side's pawns, the two kings, or
    // three unique pieces.
    int lead = enc != PIECE_ENC ? be.pawns[0] : be.kkEnc ? 2 : 3;
    if (enc != PIECE_ENC) {
        for (int i = 0; i < be.pawns[0]; ++i)
            if ((ei.pieces[i] & 7) != PAWN || ei.pieces[i] != ei.pieces[0]) return false;
        if (morePawns)
            for (int i = be.pawns[0]; i < be.pawns[0] + be.pawns[1]; ++i)
                if ((ei.pieces[i] & 7) != PAWN || ei.pieces[i] == ei.pieces[0]) return false;
    }
    // norm holds a group's length at the index of its first piece and 0 at the others. A leading
    // group of three followed by two equal pieces gives 3, 0, 0, 2, 0.
    int kk = ei.norm[0] = uint8_t(lead);
    if (morePawns) {
        ei.norm[kk] = be.pawns[1];
        kk += ei.norm[kk];
    }
    int groups = 1 + (morePawns ? 1 : 0);
    for (int i = kk; i < num; i += ei.norm[i]) {
        for (int j = i; j < num && ei.pieces[j] == ei.pieces[i]; ++j) ei.norm[i]++;
        ++groups;
    }
    // Both places must name an existing group and must differ, or a group would be left without a
    // factor in the loop below.
    if (order >= groups) return false;
    if (morePawns && (order2 >= groups || order2 == order)) return false;

    int n = 64 - kk;
    uint64_t f = 1;
    int k2 = kk;
    // The index is a number with mixed radix: a group's factor is the product of the sizes of the
    // groups before it. order and order2 say at which turn the pawn or leading groups come, and
    // the rest fill the other turns. With a leading group of three at turn 0 and one more piece,
    // the factors are 1 and 31332 and the size is 31332 * 61 = 1911252.
    for (int i = 0; i < groups; ++i) {
        if (i == order) {
            ei.factor[0] = f;
            f *= enc == FILE_ENC ? PawnFactorFile[ei.norm[0] - 1][t]
                 : enc == RANK_ENC ? PawnFactorRank[ei.norm[0] - 1][t]
                 : be.kkEnc ? 462 : 31332;
        } else if (i == order2) {
            ei.factor[ei.norm[0]] = f;
            // Pawns of the second side have the 48 pawn squares less those taken by the leading
            // pawns.
            f *= Binomial[ei.norm[ei.norm[0]]][48 - ei.norm[0]];
        } else {
            ei.factor[k2] = f;
            // n is the number of squares still free for this group; it shrinks by the pieces
            // placed.
            f *= Binomial[ei.norm[k2]][n];
            n -= ei.norm[k2];
            k2 += ei.norm[k2];
        }
    }
    if (k2 != num || f == 0) return false;
    *tbSize = f;
    ei.valid = true;
    return true;
}

// Symbol lengths of the pair tree, refusing cycles and bad children.
bool calcSymLen(PairsData& d)
{
    // symLen is the number of values a symbol expands to, less one: a leaf has 0, a pair of leaves
    // 1, a pair of such pairs 3. An explicit stack replaces recursion, so a deep tree in a file
    // cannot exhaust the call stack.
    uint32_t n = d.numSyms;
    d.symLen.assign(n, 0);
    std::vector<uint8_t> state(n, 0);  // 0 new, 1 open, 2 done
    std::vector<uint32_t> stack;
    for (uint32_t root = 0; root < n; ++root) {
        if (state[root]) continue;
        stack.push_back(root);
        while (!stack.empty()) {
            uint32_t s = stack.back();
            const uint8_t* w = d.symPat + 3 * size_t(s);
            // Three bytes hold two 12-bit children, the left one in the low bits: 0x34, 0x12, 0x56
            // give left 0x234 and right 0x561. A right child of 0xFFF marks a leaf.
            uint32_t right = (uint32_t(w[2]) << 4) | (w[1] >> 4);
            if (right == 0xFFF) {
                d.symLen[s] = 0;
                state[s] = 2;
                stack.pop_back();
                continue;
            }
            uint32_t left = ((uint32_t(w[1]) & 0xF) << 8) | w[0];
            if (left >= n || right >= n) return false;
            // The first visit opens the symbol and puts its children on top; it is computed on the
            // second, when they are done. Meeting an open child means that a symbol contains
            // itself. As s is opened before the test, a symbol that is its own child is caught
            // too.
            if (state[s] == 0) {
                state[s] = 1;
                if (state[left] == 1 || state[right] == 1) return false;
                if (!state[left]) stack.push_back(left);
                if (!state[right] && right != left) stack.push_back(right);
                continue;
            }
            if (state[left] != 2 || state[right] != 2) return false;
            unsigned len = unsigned(d.symLen[left]) + d.symLen[right] + 1;
            // The length has to fit the byte in symLen, so a symbol expands to 256 values at most.
            if (len > 255) return false;
            d.symLen[s] = uint8_t(len);
            state[s] = 2;
            stack.pop_back();
        }
    }
    return true;
}

// Reads one sub-table's decompression header; sizes[] gets the lengths of its
// index table, block-length table and data.
bool setupPairs(Cursor& c, PairsData& d, uint64_t tbSize, uint64_t sizes[3], int type)
{
    if (!c.need(1)) return false;
    const uint8_t* data = c.at();
    d.flags = data[0];
    d.tbSize = tbSize;
    // A sub-table with one value throughout: two header bytes and no regions. The second byte
    // counts for WDL only, the other kinds take 0.
    if (data[0] & 0x80) {
        if (!c.need(2)) return false;
        d.singleValue = true;
        d.constValue = type == kWdl ? data[1] : 0;
        sizes[0] = sizes[1] = sizes[2] = 0;
        c.pos += 2;
        return true;
    }
    if (!c.need(12)) return false;
    d.blockSizeBits = data[1];
    d.idxBits = data[2];
    uint64_t realNumBlocks = readLe32(data + 4);
    d.numBlocks = realNumBlocks;
    // The length table may run on past the blocks that hold data, by data[3] entries.
    d.blockLengthSize = realNumBlocks + data[3];
    d.maxLen = data[8];
    d.minLen = data[9];
    // These limits keep later shifts defined. decompressPairs shifts by idxBits - 1, which needs
    // idxBits >= 1, and a code of at most 32 bits fits into its refill scheme.
    if (d.blockSizeBits > 30 || d.idxBits < 1 || d.idxBits > 40) return false;
    if (d.minLen < 1 || d.maxLen < d.minLen || d.maxLen > 32) return false;
    int h = d.maxLen - d.minLen + 1;
    if (!c.need(12 + 2 * uint64_t(h))) return false;
    d.lowestSym = data + 10;
    // The symbol count follows the h entries of lowestSym, and the symbol tree follows the count.
    d.numSyms = readLe16(data + 10 + 2 * h);
    // At most 4095 symbols, so 0xFFF is not a symbol number and remains free as the leaf mark.
    if (d.numSyms == 0 || d.numSyms > 4095) return false;
    // The tree takes three bytes per symbol; one byte of padding after an odd number keeps the
    // next header on an even offset.
    uint64_t hdr = 12 + 2 * uint64_t(h) + 3 * uint64_t(d.numSyms) + (d.numSyms & 1);
    if (!c.need(hdr)) return false;
    d.symPat = data + 12 + 2 * h;

    d.base.assign(size_t(h), 0);
    // Finds the smallest code of each length, from the longest (0) to the shortest. With lengths 1
    // and 2 and lowestSym 2, 0 the shorter one gets (0 + 2 - 0) / 2 = 1: code 1 is symbol 2, while
    // 00 and 01 are symbols 0 and 1.
    for (int i = h - 2; i >= 0; --i)
        d.base[size_t(i)] = (d.base[size_t(i) + 1] + readLe16(d.lowestSym + 2 * i) - readLe16(d.lowestSym + 2 * i + 2)) / 2;
    // Moved to the top of 64 bits, so that the decoder can compare its bit window with them
    // directly. This must come after the loop above, which needs the plain values.
    for (int i = 0; i < h; ++i) d.base[size_t(i)] <<= 64 - (d.minLen + i);
    if (!calcSymLen(d)) return false;

    // Rounds up, so a last partial span gets an index entry too: size 1000 with 8 index bits gives
    // 4.
    d.numIndices = (tbSize + (1ULL << d.idxBits) - 1) >> d.idxBits;
    // An index entry is a 32-bit block number and a 16-bit offset, a block length 16 bits. The
    // sizes are only noted here, because the regions lie behind the headers of all sub-tables.
    sizes[0] = 6 * d.numIndices;
    sizes[1] = 2 * d.blockLengthSize;
    sizes[2] = realNumBlocks << d.blockSizeBits;
    c.pos += hdr;
    return true;
}

// Hands out the next length bytes and moves on; when they are not there, cursor and pointer stay
// unchanged.
bool placeRegion(Cursor& c, const uint8_t** where, uint64_t length)
{
    if (!c.need(length)) return false;
    *where = c.at();
    c.pos += length;
    return true;
}

// Sets up the decoding data of one file kind; false when the file does not
// hold what its header claims.
bool setupTable(BaseEntry& be, const uint8_t* base, uint64_t size, int type)
{
    // Starts behind the four mark bytes. The file is read strictly in order: flags, piece orders,
    // pairs headers, value maps, index tables, block lengths, data. Each step begins where the one
    // before left the cursor, so none can be moved.
    Cursor c{base, size, 4, true};
    if (!c.need(1)) return false;
    uint8_t fileFlags = base[4];
    if (bool(fileFlags & 2) != be.hasPawns) return false;
    // A split file holds sub-tables for both sides to move; a DTZ file holds one side.
    bool split = type != kDtz && (fileFlags & 1);
    // With equal material one side to move is enough for WDL, otherwise both must be present.
    if (type == kWdl && split == be.symmetric) return false;
    if (type == kDtm) be.dtmLossOnly = fileFlags & 4;
    c.pos = 5;

    int num = numTables(be, type);
    int enc = !be.hasPawns ? PIECE_ENC : type != kDtm ? FILE_ENC : RANK_ENC;
    // The first num entries serve the first side to move, the next num the other. For DTM without
    // the split the second half stays invalid, and probeTable turns it down by the valid mark.
    size_t count = size_t(type == kDtz ? num : 2 * num);
    be.ei[type].reset(new EncInfo[count]);
    be.eiCount[type] = count;
    EncInfo* ei = be.ei[type].get();

    uint64_t tbSize[6][2] = {};
    int morePawns = be.hasPawns && be.pawns[1] ? 1 : 0;
    for (int t = 0; t < num; ++t) {
        if (!c.need(uint64_t(be.num) + 1 + morePawns)) return false;
        if (!initEncInfo(ei[t], be, c.at(), 0, t, enc, &tbSize[t][0])) return false;
        // Reads the same bytes again, this time the high halves.
        if (split && !initEncInfo(ei[num + t], be, c.at(), 4, t, enc, &tbSize[t][1])) return false;
        c.pos += be.num + 1 + morePawns;
    }
    c.pos += c.pos & 1;

    uint64_t sizes[6][2][3] = {};
    for (int t = 0; t < num; ++t) {
        if (!setupPairs(c, ei[t].precomp, tbSize[t][0], sizes[t][0], type)) return false;
        if (type == kDtz) be.dtzFlags[t] = ei[t].precomp.flags;
        if (split && !setupPairs(c, ei[num + t].precomp, tbSize[t][1], sizes[t][1], type)) return false;
    }

    if (type == kDtm && !be.dtmLossOnly) {
        if (c.pos & 1) return false;
        be.dtmMap = c.at();
        uint64_t mapStart = c.pos;
        for (int t = 0; t < num; ++t)
            for (int side = 0; side < (split ? 2 : 1); ++side)
                for (int i = 0; i < 2; ++i) {
                    if (!c.need(2)) return false;
                    // Counted in 16-bit units from the start of the maps, and pointing behind the
                    // length word. A first list of 5 values gets 1; it takes 12 bytes, so the next
                    // one gets 12 / 2 + 1 = 7.
                    be.dtmMapIdx[t][side][i] = uint32_t((c.pos - mapStart) / 2 + 1);
                    be.dtmMapLen[t][side][i] = readLe16(c.at());
                    if (!c.need(2 + 2 * uint64_t(be.dtmMapLen[t][side][i]))) return false;
                    c.pos += 2 + 2 * uint64_t(be.dtmMapLen[t][side][i]);
                }
    }

    if (type == kDtz) {
        be.dtzMap = c.at();
        uint64_t mapStart = c.pos;
        for (int t = 0; t < num; ++t) {
            uint8_t flags = be.dtzFlags[t];
            // Without this flag the decoded number is the value itself, and the file has no map
            // for the sub-table.
            if (!(flags & 2)) continue;
            if (!(flags & 16)) {
                for (int i = 0; i < 4; ++i) {
                    if (!c.need(1)) return false;
                    // Byte-sized maps: the position is counted in bytes and again skips the length
                    // in front.
                    be.dtzMapIdx[t][i] = uint32_t(c.pos - mapStart + 1);
                    be.dtzMapLen[t][i] = *c.at();
                    if (!c.need(1 + uint64_t(be.dtzMapLen[t][i]))) return false;
                    c.pos += 1 + be.dtzMapLen[t][i];
                }
            } else {
                // 16-bit maps begin at an even offset, and their distance from mapStart must be
                // even as well because positions are counted in whole words.
                c.pos += c.pos & 1;
                if ((c.pos - mapStart) & 1) return false;
                for (int i = 0; i < 4; ++i) {
                    if (!c.need(2)) return false;
                    be.dtzMapIdx[t][i] = uint32_t((c.pos - mapStart) / 2 + 1);
                    be.dtzMapLen[t][i] = readLe16(c.at());
                    if (!c.need(2 + 2 * uint64_t(be.dtzMapLen[t][i]))) return false;
                    c.pos += 2 + 2 * uint64_t(be.dtzMapLen[t][i]);
                }
            }
        }
        c.pos += c.pos & 1;
    }

    // The regions come kind by kind, not sub-table by sub-table, hence three separate loops over
    // the same entries.
    for (int t = 0; t < num; ++t)
        for (int side = 0; side < (split ? 2 : 1); ++side)
            if (!placeRegion(c, &ei[side * num + t].precomp.indexTable, sizes[t][side][0])) return false;
    for (int t = 0; t < num; ++t)
        for (int side = 0; side < (split ? 2 : 1); ++side)
            if (!placeRegion(c, &ei[side * num + t].precomp.sizeTable, sizes[t][side][1])) return false;
    for (int t = 0; t < num; ++t)
        for (int side = 0; side < (split ? 2 : 1); ++side) {
            // Data starts on a multiple of 64 bytes: offset 130 moves on to 192.
            c.pos = (c.pos + 0x3F) & ~uint64_t(0x3F);
            if (!placeRegion(c, &ei[side * num + t].precomp.data, sizes[t][side][2])) return false;
        }

    // For DTM with pawns the piece list tells which colour the file calls the first. If its
    // material key is not the entry's own, probeTable has to exchange the sides. Kings are left
    // out, as they have no place in counts.
    if (type == kDtm && be.hasPawns) {
        int counts[2][6] = {};
        for (int i = 0; i < be.num; ++i)
            if ((ei[0].pieces[i] & 7) <= QUEEN) counts[ei[0].pieces[i] >> 3][ei[0].pieces[i] & 7]++;
        be.dtmSwitched = materialKey(counts) != be.key;
    }
    return true;
}

// Runs under syzygyMutex, from probeTable. The entry takes over the mapping only after all checks,
// and releaseEntry gives it back. On failure the decoding data goes before the unmapping, since it
// points into the file.
bool initTable(BaseEntry& be, const std::string& name, int type)
{
    size_t length = 0;
    const uint8_t* data = mapFile(name, type, &length);
    if (!data) return false;
    if (length < 5 || readLe32(data) != kMagic[type]) {
        reportCorrupted(name, type, "it does not begin with the mark of its kind of table");
        unmapFile(data, length);
        return false;
    }
    bool ok = false;
    try {
        // May allocate sizes taken from the file, so running out of memory counts as a table that
        // cannot be used.
        ok = setupTable(be, data, length, type);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        reportCorrupted(name, type, "its header does not fit its name or its size");
        be.ei[type].reset();
        be.eiCount[type] = 0;
        unmapFile(data, length);
        return false;
    }
    be.data[type] = data;
    be.mapLen[type] = length;
    return true;
}

// ---------------------------------------------------------------------------
// Decompression.

// Reads a big-endian 32-bit word, as zero past the end of the mapping.
inline uint32_t readBe32(const uint8_t* p, const uint8_t* end)
{
    if (p + 4 <= end) return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | (p + i < end ? p[i] : 0);
    return v;
}

bool decompressPairs(const PairsData& d, uint64_t idx, const uint8_t* end, int* value)
{
    // Finds value number idx in four steps: the index table leads near the right block, the block
    // lengths to the exact one, the code stream to the symbol that covers the value, and the
    // symbol tree down to the value.
    if (d.singleValue) {
        *value = d.constValue;
        return true;
    }
    if (idx >= d.tbSize) return false;
    uint64_t mainIdx = idx >> d.idxBits;
    if (mainIdx >= d.numIndices) return false;
    // An index entry describes the middle of its span, so the distance is counted from there. With
    // 8 index bits, idx 300 is in span 1 at 44, which gives 44 - 128 = -84; the entry's own offset
    // is added below.
    int64_t litIdx = int64_t(idx & ((1ULL << d.idxBits) - 1)) - int64_t(1ULL << (d.idxBits - 1));
    const uint8_t* entry = d.indexTable + 6 * mainIdx;
    uint64_t block = readLe32(entry);
    litIdx += readLe16(entry + 4);
    if (block >= d.blockLengthSize) return false;
    // Block lengths are stored less one. At -34, a previous block of stored length 99 holds 100
    // values and leads to place 66 in it.
    while (litIdx < 0) {
        if (block == 0) return false;
        --block;
        litIdx += int64_t(readLe16(d.sizeTable + 2 * block)) + 1;
    }
    while (litIdx > readLe16(d.sizeTable + 2 * block)) {
        litIdx -= int64_t(readLe16(d.sizeTable + 2 * block)) + 1;
        if (++block >= d.blockLengthSize) return false;
    }
    // The length table may name blocks without data, which cannot be decoded.
    if (block >= d.numBlocks) return false;

    const uint8_t* ptr = d.data + (block << d.blockSizeBits);
    int m = d.minLen;
    // A window of 64 bits, filled from the top. It can reach past the last block, for which
    // readBe32 supplies zeros.
    uint64_t code = uint64_t(readBe32(ptr, end)) << 32 | readBe32(ptr + 4, end);
    ptr += 8;
    int bitCnt = 0;
    uint32_t sym;
    for (;;) {
        int l = 0;
        while (code < d.base[size_t(l)]) ++l;  // the last base is 0
        // Codes of one length are consecutive, so the distance from the smallest code is added to
        // the lowest symbol of that length.
        sym = readLe16(d.lowestSym + 2 * l) + uint32_t((code - d.base[size_t(l)]) >> (64 - (l + m)));
        if (sym >= d.numSyms) return false;
        // The symbol stands for symLen + 1 values; if the wanted one is not among them, skip them
        // and its code bits.
        if (litIdx < int64_t(d.symLen[sym]) + 1) break;
        litIdx -= int64_t(d.symLen[sym]) + 1;
        code <<= (l + m);
        bitCnt += l + m;
        // Refills by 32 bits, so at least 32 valid bits, the longest possible code, are left for
        // the next symbol. After 20 and 15 used bits bitCnt is 35, becomes 3, and the new word
        // joins right behind the 29 bits that remain.
        if (bitCnt >= 32) {
            bitCnt -= 32;
            code |= uint64_t(readBe32(ptr, end)) << bitCnt;
            ptr += 4;
        }
    }
    // Goes down to the leaf: the left child covers the first symLen + 1 values, the right one the
    // rest. In a symbol of four values made of two pairs, place 2 goes right and becomes place 0.
    while (d.symLen[sym] != 0) {
        const uint8_t* w = d.symPat + 3 * size_t(sym);
        uint32_t s1 = ((uint32_t(w[1]) & 0xF) << 8) | w[0];
        if (litIdx < int64_t(d.symLen[s1]) + 1) {
            sym = s1;
        } else {
            litIdx -= int64_t(d.symLen[s1]) + 1;
            sym = (uint32_t(w[2]) << 4) | (w[1] >> 4);
        }
    }
    const uint8_t* w = d.symPat + 3 * size_t(sym);
    *value = int(w[0]) | ((int(w[1]) & 0x0F) << 8);
    return true;
}

// ---------------------------------------------------------------------------
// Indexing.

int fillSquares(const Pos& pos, const uint8_t* pc, bool flip, int mirror, int* p, int i)
{
    // Writes the squares of one kind of piece from p[i] on and returns the next free place, or -1
    // when the position has no such piece. Equal pieces stand side by side in the list, so the
    // caller may go on at the returned place. A mirror of 0x38 turns the ranks round.
    bool white = !(pc[i] >> 3);
    if (flip) white = !white;
    uint64_t bb = (white ? pos.white : pos.black) & typeSet(pos, pc[i] & 7);
    if (!bb) return -1;
    do {
        p[i++] = int(lsb(bb)) ^ mirror;
        bb &= bb - 1;
    } while (bb && i < kMaxPieces);
    return i;
}

int leadingPawn(int* p, const BaseEntry& be, int enc)
{
    // Brings the pawn with the lowest Flap number to the front and returns its sub-table: by file
    // a and h are 0, d and e are 3; by rank the second is 0 and the seventh 5. encode expects this
    // order.
    for (int i = 1; i < be.pawns[0]; ++i)
        if (Flap[enc - 1][p[0]] > Flap[enc - 1][p[i]]) std::swap(p[0], p[i]);
    static const int fileToFile[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    return enc == FILE_ENC ? fileToFile[p[0] & 7] : (p[0] - 8) >> 3;
}

uint64_t encode(int* p, const EncInfo& ei, const BaseEntry& be, int enc)
{
    // Moves the squares into a standard orientation, which changes p, and then adds up group
    // number times factor. An impossible placement yields UINT64_MAX.
    int n = be.num;
    uint64_t idx;
    int k;

    // Brings the first piece to files a-d. This mirroring is valid with pawns too, while those by
    // rank and diagonal below are not.
    if (p[0] & 0x04)
        for (int i = 0; i < n; ++i) p[i] ^= 0x07;

    if (enc == PIECE_ENC) {
        if (p[0] & 0x20)
            for (int i = 0; i < n; ++i) p[i] ^= 0x38;
        // The first piece off the diagonal decides. If it is above and belongs to the leading
        // group, the whole position is mirrored: a3 (16) becomes c1 (2). A later piece is left
        // alone.
        for (int i = 0; i < n; ++i)
            if (offDiag(p[i])) {
                if (offDiag(p[i]) > 0 && i < (be.kkEnc ? 2 : 3))
                    for (int j = 0; j < n; ++j) p[j] = flipDiag(p[j]);
                break;
            }
        if (be.kkEnc) {
            int v = KKIdx[Triangle[p[0]]][p[1]];
            if (v < 0) return UINT64_MAX;
            idx = uint64_t(v);
            k = 2;
        } else {
            // s1 and s2 close the gaps left by squares already taken, so the second piece has 63
            // places and the third 62. The four cases follow each other by how many pieces lie on
            // the diagonal from the first on: 23436 + 6944 + 784 + 168 = 31332 placements, the
            // factor used in initEncInfo.
            int s1 = p[1] > p[0];
            int s2 = (p[2] > p[0]) + (p[2] > p[1]);
            if (offDiag(p[0]))
                idx = uint64_t(Triangle[p[0]]) * 63 * 62 + uint64_t(p[1] - s1) * 62 + uint64_t(p[2] - s2);
            else if (offDiag(p[1]))
                idx = 6 * 63 * 62 + uint64_t(p[0] >> 3) * 28 * 62 + uint64_t(LowerTri[p[1]]) * 62 + uint64_t(p[2] - s2);
            else if (offDiag(p[2]))
                idx = 6 * 63 * 62 + 4 * 28 * 62 + uint64_t(p[0] >> 3) * 7 * 28 + uint64_t((p[1] >> 3) - s1) * 28 +
                      uint64_t(LowerTri[p[2]]);
            else
                idx = 6 * 63 * 62 + 4 * 28 * 62 + 4 * 7 * 28 + uint64_t(p[0] >> 3) * 7 * 6 +
                      uint64_t((p[1] >> 3) - s1) * 6 + uint64_t((p[2] >> 3) - s2);
            k = 3;
        }
        idx *= ei.factor[0];
    } else {
        const int* twist = PawnTwist[enc - 1];
        k = be.pawns[0];
        // The other leading pawns go by falling twist, so that the same set of pawns always gives
        // the same sum.
        for (int i = 1; i < k; ++i)
            for (int j = i + 1; j < k; ++j)
                if (twist[p[i]] < twist[p[j]]) std::swap(p[i], p[j]);
        // Start of the foremost pawn's share plus the number of the remaining set. By file, pawns
        // on a2 and b2 give 0 + Binomial[1][35] = 35.
        idx = PawnIdx[enc - 1][k - 1][Flap[enc - 1][p[0]]];
        for (int i = 1; i < k; ++i) idx += Binomial[k - i][twist[p[i]]];
        idx *= ei.factor[0];

        // The second side's pawns are numbered on the pawn squares that are left: 8 goes off for
        // the first rank and one for each leading pawn on a lower square. Behind a leading pawn on
        // a2, a pawn on a3 has 16 - 1 - 8 = 7.
        if (be.pawns[1]) {
            int t = k + be.pawns[1];
            std::sort(p + k, p + t);
            uint64_t s = 0;
            for (int i = k; i < t; ++i) {
                int sq = p[i], skips = 0;
                for (int j = 0; j < k; ++j) skips += sq > p[j];
                s += Binomial[i - k + 1][sq - skips - 8];
            }
            idx += s * ei.factor[k];
            k = t;
        }
    }

    // The remaining groups, each numbered as a set on the squares not taken by earlier groups. Two
    // equal pieces on reduced squares 3 and 10 give 3 + 45 = 48. Sorting is needed because
    // Binomial[i - k + 1] belongs to the i-th smallest square.
    while (k < n) {
        int t = k + ei.norm[k];
        // A group of length 0 would keep k in place and the loop running.
        if (ei.norm[k] == 0) return UINT64_MAX;
        std::sort(p + k, p + t);
        uint64_t s = 0;
        for (int i = k; i < t; ++i) {
            int sq = p[i], skips = 0;
            for (int j = 0; j < k; ++j) skips += sq > p[j];
            s += Binomial[i - k + 1][sq - skips];
        }
        idx += s * ei.factor[k];
        k = t;
    }
    return idx;
}

// Starts at the slot given by the top 12 bits and steps on to the key or to a free slot. The step
// limit ends the search in a full table. *slot is set only when the key is found, also if its
// pointer has been cleared.
BaseEntry* hashLookup(uint64_t key, int* slot)
{
    int i = int(key >> (64 - kHashBits));
    for (int steps = 0; steps < kHashSize; ++steps) {
        if (tbHash[i].key == key) {
            *slot = i;
            return tbHash[i].ptr.load(std::memory_order_acquire);
        }
        if (tbHash[i].key == 0 && !tbHash[i].ptr.load(std::memory_order_relaxed)) return nullptr;
        i = (i + 1) & (kHashSize - 1);
    }
    return nullptr;
}

// Indexed by WDL value + 2: the maps are stored in the order win, loss, win spoilt by the
// fifty-move rule, loss saved by it.
const int kWdlToMap[5] = {1, 3, 0, 2, 0};
// Also indexed by WDL value + 2: the flag which says that the values are in plies; without it they
// count moves.
const uint8_t kPaFlags[5] = {8, 0, 0, 0, 4};

}  // namespace

// Must search in the same way as hashLookup. A key that is already there gets the new entry, which
// also revives a slot whose pointer was cleared.
void hashAdd(BaseEntry* be, uint64_t key)
{
    int i = int(key >> (64 - kHashBits));
    for (int steps = 0; steps < kHashSize; ++steps) {
        if (tbHash[i].key == key || (tbHash[i].key == 0 && !tbHash[i].ptr.load(std::memory_order_relaxed))) {
            tbHash[i].key = key;
            tbHash[i].ptr.store(be, std::memory_order_release);
            return;
        }
        i = (i + 1) & (kHashSize - 1);
    }
}

// No probe may be running, since the decoding data points into the mappings. Clearing the broken
// marks lets a table that failed before be tried again.
void releaseEntry(BaseEntry& be)
{
    for (int type = 0; type < 3; ++type) {
        if (be.data[type]) unmapFile(be.data[type], be.mapLen[type]);
        be.data[type] = nullptr;
        be.mapLen[type] = 0;
        be.ei[type].reset();
        be.eiCount[type] = 0;
        be.ready[type].store(false, std::memory_order_relaxed);
        be.broken[type].store(false, std::memory_order_relaxed);
    }
    be.dtzMap = nullptr;
    be.dtmMap = nullptr;
}

// ---------------------------------------------------------------------------
// Table lookup.

int probeTable(const Pos& pos, int s, int* success, int type)
{
    // s is the WDL value for DTZ, won or not for DTM, and is ignored for WDL. A hit leaves
    // *success as it was, so the caller must set it to nonzero beforehand; a failure writes 0, and
    // a DTZ table for the other side to move writes -1.
    uint64_t key = calcKey(pos, false);
    // Key 0 is two bare kings, a draw that needs no table.
    if (type == kWdl && key == 0) return 0;

    int slot = 0;
    BaseEntry* be = hashLookup(key, &slot);
    if (!be || (type == kDtm && !be->hasDtm) || (type == kDtz && !be->hasDtz)) {
        *success = 0;
        return 0;
    }

    // Checked again under the lock because another thread may have set up the table meanwhile. The
    // acquire here pairs with the release store below, so whoever sees ready also sees the
    // complete decoding data.
    if (!be->ready[type].load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(syzygyMutex);
        if (!be->ready[type].load(std::memory_order_relaxed)) {
            // A file that has failed once is not opened again until releaseEntry clears the mark.
            // The name follows the entry's own order of colours, which is the reverse of the
            // position's when the keys differ.
            bool ok = !be->broken[type].load(std::memory_order_relaxed) &&
                      initTable(*be, materialName(pos, be->key != key), type);
            if (!ok) {
                be->broken[type].store(true, std::memory_order_relaxed);
                // Takes this key out of use for all three kinds of table, as the lookup now
                // returns no entry.
                tbHash[slot].ptr.store(nullptr, std::memory_order_release);
                *success = 0;
                return 0;
            }
            be->ready[type].store(true, std::memory_order_release);
        }
    }

    bool bside, flip;
    // flip says that the position has the entry's colours exchanged, bside that the entry's second
    // colour is to move. White to move without exchange gives false for both; with exchange both
    // are true. Equal material has a single side, so the position is turned until the side to move
    // is the first.
    if (!be->symmetric) {
        flip = key != be->key;
        bside = pos.turn == flip;
        if (type == kDtm && be->hasPawns && be->dtmSwitched) {
            flip = !flip;
            bside = !bside;
        }
    } else {
        flip = !pos.turn;
        bside = false;
    }

    const EncInfo* ei = be->ei[type].get();
    const uint8_t* end = be->data[type] + be->mapLen[type];
    int p[kMaxPieces] = {};
    uint64_t idx;
    int t = 0;
    uint8_t flags = 0;
    int num = numTables(*be, type);

    if (!be->hasPawns) {
        if (type == kDtz) {
            flags = be->dtzFlags[0];
            // Bit 0 names the side to move that the file holds. For the other side the value has
            // to come from a search of one ply, which -1 asks the caller for.
            if ((flags & 1) != int(bside) && !be->symmetric) {
                *success = -1;
                return 0;
            }
        }
        if (type != kDtz && bside) {
            if (be->eiCount[type] < 2) {
                *success = 0;
                return 0;
            }
            ei = &ei[1];
        }
        if (!ei->valid) {
            *success = 0;
            return 0;
        }
        int i = 0;
        while (i < be->num && i >= 0) i = fillSquares(pos, ei->pieces, flip, 0, p, i);
        if (i < 0) {
            *success = 0;
            return 0;
        }
        idx = encode(p, *ei, *be, PIECE_ENC);
    } else {
        // Pawns give the board a direction, so exchanging the colours also turns the ranks round.
        int mirror = flip ? 0x38 : 0;
        if (!ei->valid) {
            *success = 0;
            return 0;
        }
        // The leading pawns are placed first because the foremost decides on the sub-table; that
        // sub-table's own piece order then places the rest.
        int i = fillSquares(pos, ei->pieces, flip, mirror, p, 0);
        int enc = type != kDtm ? FILE_ENC : RANK_ENC;
        if (i != be->pawns[0]) {
            *success = 0;
            return 0;
        }
        t = leadingPawn(p, *be, enc);
        if (t < 0 || t >= num) {
            *success = 0;
            return 0;
        }
        if (type == kDtz) {
            flags = be->dtzFlags[t];
            if ((flags & 1) != int(bside) && !be->symmetric) {
                *success = -1;
                return 0;
            }
        }
        size_t which = type == kDtz ? size_t(t) : size_t(t + num * (bside ? 1 : 0));
        if (which >= be->eiCount[type]) {
            *success = 0;
            return 0;
        }
        ei = &ei[which];
        if (!ei->valid) {
            *success = 0;
            return 0;
        }
        while (i < be->num && i >= 0) i = fillSquares(pos, ei->pieces, flip, mirror, p, i);
        if (i < 0) {
            *success = 0;
            return 0;
        }
        idx = encode(p, *ei, *be, enc);
    }

    int v = 0;
    if (!decompressPairs(ei->precomp, idx, end, &v)) {
        *success = 0;
        return 0;
    }

    if (type == kWdl) {
        // The five WDL values are stored as 0 to 4 and returned as -2 to 2.
        if (v > 4) {
            *success = 0;
            return 0;
        }
        return v - 2;
    }

    if (type == kDtm) {
        // Decoded numbers are positions in a list of real values, with separate lists for lost and
        // won positions, unless the file holds losses only.
        if (!be->dtmLossOnly) {
            int side = bside ? 1 : 0;
            int won = s ? 1 : 0;
            if (uint32_t(v) >= be->dtmMapLen[t][side][won]) {
                *success = 0;
                return 0;
            }
            v = readLe16(be->dtmMap + 2 * (size_t(be->dtmMapIdx[t][side][won]) + size_t(v)));
        }
        return v;
    }

    if (flags & 2) {
        int m = kWdlToMap[s + 2];
        if (uint32_t(v) >= be->dtzMapLen[t][m]) {
            *success = 0;
            return 0;
        }
        if (!(flags & 16))
            v = be->dtzMap[be->dtzMapIdx[t][m] + uint32_t(v)];
        else
            v = readLe16(be->dtzMap + 2 * (size_t(be->dtzMapIdx[t][m]) + size_t(v)));
    }
    // Values counted in moves become plies: 7 turns into 14. Wins and losses spoilt by the
    // fifty-move rule (odd s) are counted in moves regardless of the flags.
    if (!(flags & kPaFlags[s + 2]) || (s & 1)) v *= 2;
    return v;
}

// ---------------------------------------------------------------------------
// Positions and moves.

namespace {
inline uint64_t bit(unsigned sq) { return 1ULL << sq; }

uint64_t attackersOf(const Pos& pos, unsigned sq, bool byWhite, uint64_t occ)
{
    uint64_t by = byWhite ? pos.white : pos.black;
    // Looks outwards from sq: a piece attacks sq if the same kind of piece on sq would attack it.
    // Pawns alone are not symmetric, so white attackers are found with the black pawn set.
    return ((kingAtt[sq] & pos.kings) | (knightAtt[sq] & pos.knights) |
            (bishopAttacks(sq, occ) & (pos.bishops | pos.queens)) | (rookAttacks(sq, occ) & (pos.rooks | pos.queens)) |
            (pawnAtt[byWhite ? 0 : 1][sq] & pos.pawns)) &
           by;
}

inline TbMove* addPawnMove(TbMove* m, unsigned from, unsigned to, bool promotes)
{
    if (promotes) {
        // queen, knight, rook, bishop
        *m++ = makeMove(1, from, to);
        *m++ = makeMove(4, from, to);
        *m++ = makeMove(2, from, to);
        *m++ = makeMove(3, from, to);
    } else {
        *m++ = makeMove(0, from, to);
    }
    return m;
}
}  // namespace

bool inCheck(const Pos& pos)
{
    uint64_t us = pos.turn ? pos.white : pos.black;
    uint64_t k = pos.kings & us;
    if (!k) return false;
    return attackersOf(pos, lsb(k), !pos.turn, pos.white | pos.black) != 0;
}

// Writes moves without regard to the mover's own king; doMove finds out about that. moves needs
// room for kMaxMoves. With capturesOnly, en passant and capturing promotions are still included.
int genMoves(const Pos& pos, TbMove* moves, bool capturesOnly)
{
    uint64_t occ = pos.white | pos.black;
    uint64_t us = pos.turn ? pos.white : pos.black;
    uint64_t them = pos.turn ? pos.black : pos.white;
    uint64_t target = capturesOnly ? them : ~us;
    TbMove* m = moves;

    uint64_t k = pos.kings & us;
    if (k) {
        unsigned from = lsb(k);
        for (uint64_t att = kingAtt[from] & target; att; att &= att - 1) *m++ = makeMove(0, from, lsb(att));
    }
    for (uint64_t b = us & pos.queens; b; b &= b - 1) {
        unsigned from = lsb(b);
        for (uint64_t att = (rookAttacks(from, occ) | bishopAttacks(from, occ)) & target; att; att &= att - 1)
            *m++ = makeMove(0, from, lsb(att));
    }
    for (uint64_t b = us & pos.rooks; b; b &= b - 1) {
        unsigned from = lsb(b);
        for (uint64_t att = rookAttacks(from, occ) & target; att; att &= att - 1) *m++ = makeMove(0, from, lsb(att));
    }
    for (uint64_t b = us & pos.bishops; b; b &= b - 1) {
        unsigned from = lsb(b);
        for (uint64_t att = bishopAttacks(from, occ) & target; att; att &= att - 1) *m++ = makeMove(0, from, lsb(att));
    }
    for (uint64_t b = us & pos.knights; b; b &= b - 1) {
        unsigned from = lsb(b);
        for (uint64_t att = knightAtt[from] & target; att; att &= att - 1) *m++ = makeMove(0, from, lsb(att));
    }
    for (uint64_t b = us & pos.pawns; b; b &= b - 1) {
        unsigned from = lsb(b);
        uint64_t att = pawnAtt[pos.turn ? 1 : 0][from];
        // The square is empty, so it is not in them and needs a move of its own.
        if (pos.ep != 0 && (att & bit(pos.ep))) *m++ = makeMove(0, from, pos.ep);
        uint64_t dests = att & them;
        if (!capturesOnly) {
            unsigned one = pos.turn ? from + 8 : from - 8;
            // The double step is tried only when the square in front is free. With validPosition's
            // rule of no pawns on the outer ranks, one step cannot leave the board.
            if (!(occ & bit(one))) {
                dests |= bit(one);
                unsigned rank = from >> 3;
                if ((pos.turn && rank == 1) || (!pos.turn && rank == 6)) {
                    unsigned two = pos.turn ? from + 16 : from - 16;
                    if (!(occ & bit(two))) dests |= bit(two);
                }
            }
        }
        for (; dests; dests &= dests - 1) {
            unsigned to = lsb(dests);
            bool promotes = (to >> 3) == (pos.turn ? 7u : 0u);
            m = addPawnMove(m, from, to, promotes);
        }
    }
    return int(m - moves);
}

bool isEnPassant(const Pos& pos, TbMove move)
{
    // ep 0 means none, as a1 cannot be such a square. Testing the target is enough: the enemy pawn
    // stands right in front of the ep square, so a pawn arrives there by capture only.
    return pos.ep != 0 && moveTo(move) == pos.ep && (pos.pawns & bit(moveFrom(move)));
}

bool isCapture(const Pos& pos, TbMove move)
{
    uint64_t them = pos.turn ? pos.black : pos.white;
    return (them & bit(moveTo(move))) || isEnPassant(pos, move);
}

bool isPawnMove(const Pos& pos, TbMove move) { return (pos.pawns & bit(moveFrom(move))) != 0; }

bool doMove(Pos& out, const Pos& pos, TbMove move)
{
    // Makes the move on a copy and returns whether the mover's king is left unattacked. out is
    // filled in even when the answer is no. What kind of move it is must be read from pos before
    // the boards change.
    unsigned from = moveFrom(move), to = moveTo(move), promo = movePromotes(move);
    uint64_t fromBit = bit(from), toBit = bit(to);
    bool capture = isCapture(pos, move);
    bool pawnMove = (pos.pawns & fromBit) != 0;
    bool ep = isEnPassant(pos, move);
    out = pos;
    uint64_t* mine = pos.turn ? &out.white : &out.black;
    uint64_t* theirs = pos.turn ? &out.black : &out.white;

    // Remove a captured piece.
    if (*theirs & toBit) {
        *theirs &= ~toBit;
        out.kings &= ~toBit;
        out.queens &= ~toBit;
        out.rooks &= ~toBit;
        out.bishops &= ~toBit;
        out.knights &= ~toBit;
        out.pawns &= ~toBit;
    }
    if (ep) {
        // The captured pawn is not on the target square but one rank behind it.
        uint64_t victim = bit(pos.turn ? to - 8 : to + 8);
        *theirs &= ~victim;
        out.pawns &= ~victim;
    }
    // Move the piece.
    uint64_t* sets[6] = {&out.pawns, &out.knights, &out.bishops, &out.rooks, &out.queens, &out.kings};
    // A promoting pawn is taken off here without being put back; the switch below places the new
    // piece.
    for (uint64_t* s : sets)
        if (*s & fromBit) {
            *s &= ~fromBit;
            if (promo == 0) *s |= toBit;
        }
    switch (promo) {
    case 1: out.queens |= toBit; break;
    case 2: out.rooks |= toBit; break;
    case 3: out.bishops |= toBit; break;
    case 4: out.knights |= toBit; break;
    default: break;
    }
    *mine = (*mine & ~fromBit) | toBit;

    // Stops at 255, because wrapping to 0 would look like a capture or pawn move to rootMoveValue.
    out.rule50 = (capture || pawnMove) ? 0 : uint8_t(pos.rule50 < 255 ? pos.rule50 + 1 : 255);
    out.ep = 0;
    // A double step changes just the bit worth 16: e2-e4 is 12 ^ 28 = 16, while e2-e3 is 12 ^ 20 =
    // 24.
    if (pawnMove && (from ^ to) == 16) {
        unsigned sq = pos.turn ? from + 8 : from - 8;
        // Only when an enemy pawn can take it.
        if (pawnAtt[pos.turn ? 1 : 0][sq] & out.pawns & *theirs) out.ep = uint8_t(sq);
    }
    out.turn = !pos.turn;

    // turn has been switched by now, so out.turn is the opponent, whose attacks on the mover's
    // king count.
    uint64_t k = out.kings & *mine;
    if (!k) return false;
    return attackersOf(out, lsb(k), out.turn, out.white | out.black) == 0;
}

int legalMoves(const Pos& pos, TbMove* moves)
{
    TbMove all[kMaxMoves];
    int n = genMoves(pos, all, false), count = 0;
    for (int i = 0; i < n; ++i) {
        Pos p1;
        if (doMove(p1, pos, all[i])) moves[count++] = all[i];
    }
    return count;
}

bool isMate(const Pos& pos)
{
    if (!inCheck(pos)) return false;
    TbMove moves[kMaxMoves];
    int n = genMoves(pos, moves, false);
    for (int i = 0; i < n; ++i) {
        Pos p1;
        if (doMove(p1, pos, moves[i])) return false;
    }
    return true;
}

// The probes rely on what is checked here: at most seven men, one king a side, one type for each
// occupied square, no pawn on an outer rank and a possible en-passant square.
bool validPosition(const Pos& pos)
{
    uint64_t all = pos.white | pos.black;
    if (pos.white & pos.black) return false;
    if (popCount(all) > unsigned(kMaxPieces)) return false;
    if (popCount(pos.kings) != 2 || popCount(pos.kings & pos.white) != 1 || popCount(pos.kings & pos.black) != 1)
        return false;
    const uint64_t sets[6] = {pos.kings, pos.queens, pos.rooks, pos.bishops, pos.knights, pos.pawns};
    uint64_t uni = 0;
    for (int i = 0; i < 6; ++i) {
        if (uni & sets[i]) return false;
        uni |= sets[i];
    }
    if (uni != all) return false;
    if (pos.pawns & 0xFF000000000000FFULL) return false;
    if (pos.ep != 0) {
        // The square behind a pawn that has just made a double step.
        unsigned ep = pos.ep;
        if (ep > 63 || (ep >> 3) != (pos.turn ? 5u : 2u)) return false;
        uint64_t them = pos.turn ? pos.black : pos.white;
        unsigned pawnSq = pos.turn ? ep - 8 : ep + 8;
        unsigned origin = pos.turn ? ep + 8 : ep - 8;
        // The pawn must be there, and the two squares it has passed or left must be empty.
        if (!(pos.pawns & them & bit(pawnSq)) || (all & (bit(ep) | bit(origin)))) return false;
    }
    // The side that has just moved may not have left its king in check, so the test is made with
    // the turn exchanged.
    Pos other = pos;
    other.turn = !pos.turn;
    return !inCheck(other);
}

Pos makePos(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens, uint64_t rooks, uint64_t bishops,
            uint64_t knights, uint64_t pawns, unsigned rule50, unsigned ep, bool turn)
{
    Pos p;
    p.white = white;
    p.black = black;
    p.kings = kings;
    p.queens = queens;
    p.rooks = rooks;
    p.bishops = bishops;
    p.knights = knights;
    p.pawns = pawns;
    p.rule50 = uint8_t(rule50 > 255 ? 255 : rule50);
    // Cutting off the high bits could make a valid square out of a wrong one, 296 becoming 40.
    // With 0xFF validPosition refuses it.
    p.ep = uint8_t(ep > 63 ? 0xFF : ep);
    p.turn = turn;
    return p;
}

uint16_t toRootMove(TbMove m)
{
    // Internal promotion codes to piece types: 1 to queen (5), 4 to knight (2). fromRootMove goes
    // the other way and reads types that a pawn cannot become as no promotion.
    static const unsigned type[5] = {0, QUEEN, ROOK, BISHOP, KNIGHT};
    unsigned pr = movePromotes(m);
    return uint16_t((m & 0x0FFF) | ((pr <= 4 ? type[pr] : 0) << 12));
}

TbMove fromRootMove(uint16_t m)
{
    static const unsigned code[8] = {0, 0, 4, 3, 2, 1, 0, 0};
    return TbMove((m & 0x0FFF) | (code[(m >> 12) & 7] << 12));
}

// ---------------------------------------------------------------------------
// WDL and DTZ.

int probeAb(const Pos& pos, int alpha, int beta, int* success)
{
    // Searches captures recursively and returns the better of the best capture and the table
    // value. *success must be nonzero on entry. The result is exact only inside the window: at
    // beta or above the search stops, and alpha is the least it returns.
    TbMove moves[kMaxMoves];
    int n = genMoves(pos, moves, true);
    for (int i = 0; i < n; ++i) {
        if (!isCapture(pos, moves[i])) continue;
        Pos p1;
        if (!doMove(p1, pos, moves[i])) continue;
        int v = -probeAb(p1, -beta, -alpha, success);
        if (*success == 0) return 0;
        if (v > alpha) {
            if (v >= beta) return v;
            alpha = v;
        }
    }
    int v = probeTable(pos, 0, success, kWdl);
    return alpha >= v ? alpha : v;
}

int probeWdl(const Pos& pos, int* success)
{
    *success = 1;
    TbMove moves[kMaxMoves];
    int n = genMoves(pos, moves, true);
    // -3 is below every WDL value and so means that there was no such capture. *success ends as 1
    // when the DTZ still has to be looked up, and as 2 when a capture decides and thereby resets
    // the fifty-move count.
    int bestCap = -3, bestEp = -3;

    // Captures first: bestCap keeps the best capture but en passant, bestEp
    // the en-passant captures that do better still.
    for (int i = 0; i < n; ++i) {
        if (!isCapture(pos, moves[i])) continue;
        Pos p1;
        if (!doMove(p1, pos, moves[i])) continue;
        // The window admits only results better than bestCap, and -2 is the lower end from the
        // other side, so a full win can still be seen.
        int v = -probeAb(p1, -2, -bestCap, success);
        if (*success == 0) return 0;
        if (v > bestCap) {
            if (v == 2) {
                *success = 2;
                return 2;
            }
            if (!isEnPassant(pos, moves[i]))
                bestCap = v;
            else if (v > bestEp)
                bestEp = v;
        }
    }

    int v = probeTable(pos, 0, success, kWdl);
    if (*success == 0) return 0;

    // The table knows nothing of en passant. If such a capture beats both the other captures and
    // the table, it is the value; otherwise it counts like any other capture.
    if (bestEp > bestCap) {
        if (bestEp > v) {
            *success = 2;
            return bestEp;
        }
        bestCap = bestEp;
    }
    // A capture at least as good as the table value sets the result, but only a winning one yields
    // 2.
    if (bestCap >= v) {
        *success = 1 + (bestCap > 0);
        return bestCap;
    }
    // Stalemate but for an en-passant capture: the capture decides.
    if (bestEp > -3 && v == 0) {
        TbMove all[kMaxMoves];
        int m = genMoves(pos, all, false);
        int i = 0;
        for (; i < m; ++i) {
            Pos p1;
            if (!isEnPassant(pos, all[i]) && doMove(p1, pos, all[i])) break;
        }
        if (i == m && !inCheck(pos)) {
            *success = 2;
            return bestEp;
        }
    }
    return v;
}

namespace {
// Distance when the very next move resets the count: 1 and -1 for 2 and -2, 101 and -101 for 1 and
// -1, and 0 for a draw. The offset of 100 keeps results spoilt by the fifty-move rule apart.
inline int dtzBeforeZeroing(int wdl) { return ((wdl > 0) - (wdl < 0)) * (std::abs(wdl) == 2 ? 1 : 101); }
}  // namespace

int probeDtz(const Pos& pos, int* success)
{
    // Plies to the next capture or pawn move with best play, positive for a win and negative for a
    // loss. Captures are settled by probeWdl, winning pawn moves here, the rest by the table or a
    // search of one ply.
    int wdl = probeWdl(pos, success);
    if (*success == 0) return 0;
    if (wdl == 0) return 0;
    if (*success == 2) return dtzBeforeZeroing(wdl);

    TbMove moves[kMaxMoves];
    int n = 0;
    if (wdl > 0) {
        // A pawn move that keeps the win zeroes at once.
        n = genMoves(pos, moves, false);
        for (int i = 0; i < n; ++i) {
            if (!isPawnMove(pos, moves[i]) || isCapture(pos, moves[i])) continue;
            Pos p1;
            if (!doMove(p1, pos, moves[i])) continue;
            int v = -probeWdl(p1, success);
            if (*success == 0) return 0;
            if (v == wdl) return dtzBeforeZeroing(wdl);
        }
    }

    int dtz = probeTable(pos, wdl, success, kDtz);
    if (*success >= 0) {
        if (*success == 0) return 0;
        // The table counts from 0, so a full win with entry 6 gives 7, and a WDL value of -1 with
        // entry 4 gives -105.
        return dtzBeforeZeroing(wdl) + (wdl > 0 ? dtz : -dtz);
    }

    // The table holds the other side to move: search one ply.
    *success = 1;
    int best;
    // A winner wants the smallest distance, a loser the longest. The loser starts from the value
    // of resetting the count at once, which covers the captures and pawn moves skipped below. For
    // a win the moves are already there from the loop above.
    if (wdl > 0) {
        best = INT_MAX;
    } else {
        best = dtzBeforeZeroing(wdl);
        n = genMoves(pos, moves, false);
    }
    for (int i = 0; i < n; ++i) {
        if (isCapture(pos, moves[i]) || isPawnMove(pos, moves[i])) continue;
        Pos p1;
        if (!doMove(p1, pos, moves[i])) continue;
        // After the move the other side is to move, which is the side the table holds, so this
        // normally goes no deeper than one level.
        int v = -probeDtz(p1, success);
        if (*success == 0) return 0;
        // A mated position also reports distance 1, but the mating move itself ends the game and
        // must not count as 2.
        if (v == 1 && isMate(p1))
            best = 1;
        else if (wdl > 0) {
            if (v > 0 && v + 1 < best) best = v + 1;
        } else {
            if (v - 1 < best) best = v - 1;
        }
    }
    // No quiet move keeps the win although WDL promised one: the tables do not agree, which counts
    // as a failure.
    if (best == INT_MAX) {
        *success = 0;
        return 0;
    }
    return best;
}

namespace {

int dtzToWdl(int cnt50, int dtz)
{
    int wdl = 0;
    if (dtz > 0)
        wdl = dtz + cnt50 <= 100 ? 2 : 1;
    else if (dtz < 0)
        wdl = -dtz + cnt50 <= 100 ? -2 : -1;
    return wdl + 2;
}

// Value of one legal root move in plies from the root; false on a failed probe.
bool rootMoveValue(const Pos& p1, int* value)
{
    int success = 1, v;
    // A capture or pawn move has reset the count, so its WDL value alone gives the distance. After
    // other moves the move itself adds a ply: 6 becomes 7 and -6 becomes -7.
    if (p1.rule50 == 0) {
        v = dtzBeforeZeroing(-probeWdl(p1, &success));
    } else {
        v = -probeDtz(p1, &success);
        v = v > 0 ? v + 1 : v < 0 ? v - 1 : 0;
    }
    *value = v;
    return success != 0;
}

unsigned resultCode(int wdl, TbMove move, bool ep, int dtz)
{
    // Bits 0-3 hold the WDL value, 4-9 the target, 10-15 the origin, 16-18 the promotion, 19 en
    // passant and 20-31 the distance, capped at 4095 and without sign, which the WDL value
    // supplies.
    return unsigned(wdl & 0xF) | (moveTo(move) << 4) | (moveFrom(move) << 10) | (movePromotes(move) << 16) |
           (unsigned(ep) << 19) | (unsigned(std::min(std::abs(dtz), 0xFFF)) << 20);
}

constexpr int kScoreIllegal = INT_MIN;

}  // namespace
}  // namespace detail

using namespace detail;

unsigned SyzygyTablebase::tb_probe_wdl_impl(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens,
                                            uint64_t rooks, uint64_t bishops, uint64_t knights, uint64_t pawns,
                                            unsigned ep, bool turn)
{
    initTables();
    ProbeGuard guard;
    Pos pos = makePos(white, black, kings, queens, rooks, bishops, knights, pawns, 0, ep, turn);
    if (!validPosition(pos)) return TB_RESULT_FAILED;
    int success = 0;
    int v = probeWdl(pos, &success);
    if (success == 0) return TB_RESULT_FAILED;
    return unsigned(v + 2);
}

unsigned SyzygyTablebase::tb_probe_root_impl(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens,
                                             uint64_t rooks, uint64_t bishops, uint64_t knights, uint64_t pawns,
                                             unsigned rule50, unsigned ep, bool turn, unsigned* results)
{
    // Returns one suggested move as a packed code. results, when given, gets a code per legal move
    // and TB_RESULT_FAILED as the end mark, so it needs room for one more than there are moves.
    initTables();
    ProbeGuard guard;
    Pos pos = makePos(white, black, kings, queens, rooks, bishops, knights, pawns, rule50, ep, turn);
    if (!validPosition(pos)) return TB_RESULT_FAILED;

    int success = 0;
    int dtz = probeDtz(pos, &success);
    if (!success) return TB_RESULT_FAILED;

    TbMove moves[kMaxMoves];
    int scores[kMaxMoves];
    int n = genMoves(pos, moves, false);
    int numDraw = 0, j = 0;
    for (int i = 0; i < n; ++i) {
        Pos p1;
        if (!doMove(p1, pos, moves[i])) {
            scores[i] = kScoreIllegal;
            continue;
        }
        int v = 0;
        if (dtz > 0 && isMate(p1)) {
            v = 1;
        } else if (!rootMoveValue(p1, &v)) {
            return TB_RESULT_FAILED;
        }
        numDraw += v == 0;
        scores[i] = v;
        if (results)
            results[j++] = resultCode(dtzToWdl(pos.rule50, v), moves[i], isEnPassant(pos, moves[i]), v);
    }
    if (results) results[j] = TB_RESULT_FAILED;

    TbMove chosen = 0;
    // A winner takes the shortest distance. A loser takes the longest, and best stays 0 only when
    // there was no legal move, which for a lost position is mate.
    if (dtz > 0) {
        int best = INT_MAX;
        for (int i = 0; i < n; ++i)
            if (scores[i] != kScoreIllegal && scores[i] > 0 && scores[i] < best) {
                best = scores[i];
                chosen = moves[i];
            }
        if (best == INT_MAX) return TB_RESULT_FAILED;
    } else if (dtz < 0) {
        int best = 0;
        for (int i = 0; i < n; ++i)
            if (scores[i] != kScoreIllegal && scores[i] < best) {
                best = scores[i];
                chosen = moves[i];
            }
        if (best == 0) return TB_RESULT_CHECKMATE;
    } else {
        // A drawn position without a drawing move has no moves at all. Otherwise one of the
        // drawing moves is picked by the material key, so the choice varies between materials but
        // is the same in every run.
        if (numDraw == 0) return TB_RESULT_STALEMATE;
        uint64_t count = calcKey(pos, !pos.turn) % uint64_t(numDraw);
        for (int i = 0; i < n; ++i) {
            if (scores[i] != 0) continue;
            if (count == 0) {
                chosen = moves[i];
                break;
            }
            --count;
        }
    }
    return resultCode(dtzToWdl(pos.rule50, dtz), chosen, isEnPassant(pos, chosen), dtz);
}

int SyzygyTablebase::tb_probe_root_dtz(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens,
                                       uint64_t rooks, uint64_t bishops, uint64_t knights, uint64_t pawns,
                                       unsigned rule50, unsigned castling, unsigned ep, bool turn, bool hasRepeated,
                                       bool useRule50, TbRootMoves* results)
{
    // The tables know no castling, so a position with such rights is refused. From here on a
    // return of 0 may leave results partly filled.
    if (castling != 0 || !results) return 0;
    initTables();
    ProbeGuard guard;
    Pos pos = makePos(white, black, kings, queens, rooks, bishops, knights, pawns, rule50, ep, turn);
    if (!validPosition(pos)) return 0;

    TbMove moves[kMaxMoves];
    int n = legalMoves(pos, moves);
    if (n > 193) return 0;
    results->count = uint32_t(n);
    for (int i = 0; i < n; ++i) results->entries[i].move = toRootMove(moves[i]);

    int cnt50 = pos.rule50;
    // Lowest rank that counts as a certain win. Without the fifty-move rule each positive rank is
    // one.
    int bound = useRule50 ? 900 : 1;
    for (int i = 0; i < n; ++i) {
        Pos p1;
        doMove(p1, pos, moves[i]);
        int v = 0;
        if (!rootMoveValue(p1, &v)) return 0;
        // rootMoveValue adds a ply to the mated position's 1; mate on the move is set back to 1.
        if (v == 2 && isMate(p1)) v = 1;

        // Certain wins share rank 1000; the others lose a point per ply up to the reset. With v =
        // 80 and 30 plies on the counter the rank is 890, below the bound of 900, and the score is
        // 90 * 100 / 200 = 45. Losses mirror this. After a repetition the exact distance is kept
        // even for short wins, so that the ranking makes progress.
        int r = v > 0 ? (v + cnt50 <= 99 && !hasRepeated ? 1000 : 1000 - (v + cnt50))
                : v < 0 ? (-v * 2 + cnt50 < 100 ? -1000 : -1000 + (-v + cnt50))
                        : 0;
        TbRootMove& m = results->entries[i];
        m.rank = r;
        m.score = r >= bound ? 32000 - 256
                  : r > 0    ? (std::max(3, r - 800) * 100) / 200
                  : r == 0   ? 0
                  : r > -bound ? (std::min(-3, r + 800) * 100) / 200
                               : -32000 + 256;
    }
    return 1;
}

int SyzygyTablebase::tb_probe_root_wdl(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens,
                                       uint64_t rooks, uint64_t bishops, uint64_t knights, uint64_t pawns,
                                       unsigned rule50, unsigned castling, unsigned ep, bool turn, bool useRule50,
                                       TbRootMoves* results)
{
    if (castling != 0 || !results) return 0;
    initTables();
    ProbeGuard guard;
    Pos pos = makePos(white, black, kings, queens, rooks, bishops, knights, pawns, rule50, ep, turn);
    if (!validPosition(pos)) return 0;

    // Indexed by WDL value + 2. 899 lies just below the bound of 900 that tb_probe_root_dtz uses
    // for a certain win.
    static const int wdlToRank[5] = {-1000, -899, 0, 899, 1000};
    static const int wdlToScore[5] = {-32000 + 256, -2, 0, 2, 32000 - 256};
    TbMove moves[kMaxMoves];
    int n = legalMoves(pos, moves);
    if (n > 193) return 0;
    results->count = uint32_t(n);
    for (int i = 0; i < n; ++i) results->entries[i].move = toRootMove(moves[i]);
    for (int i = 0; i < n; ++i) {
        Pos p1;
        doMove(p1, pos, moves[i]);
        int success = 1;
        int w = -probeWdl(p1, &success);
        if (!success) return 0;
        // Without the fifty-move rule the results it would spoil count as full wins and losses.
        if (!useRule50) w = w > 0 ? 2 : w < 0 ? -2 : 0;
        results->entries[i].rank = wdlToRank[w + 2];
        results->entries[i].score = wdlToScore[w + 2];
    }
    return 1;
}

}  // namespace Tablebase
