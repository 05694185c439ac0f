#pragma once
// Internals shared by the prober, the DTM probes and the registry.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "book/syzygy/syzygytablebase.h"

namespace Tablebase {

// Guards the first mapping of a table file.
extern std::mutex syzygyMutex;

namespace detail {

constexpr int kWdl = 0, kDtm = 1, kDtz = 2;
constexpr int kMaxPieces = 7;
constexpr int kMaxMoves = 256;
constexpr int kPieceEntries = 650;
constexpr int kPawnEntries = 861;
constexpr int kHashBits = 12;
constexpr int kHashSize = 1 << kHashBits;

// Piece types as the table files number them.
enum PieceType { PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };

// Internal moves: destination bits 0-5, from bits 6-11, promotion bits 12-14
// (1 queen, 2 rook, 3 bishop, 4 knight).
using TbMove = uint16_t;
constexpr TbMove kMoveCheckmate = 0xFFFE;
constexpr TbMove kMoveStalemate = 0xFFFF;
inline unsigned moveTo(TbMove m) { return m & 0x3F; }
inline unsigned moveFrom(TbMove m) { return (m >> 6) & 0x3F; }
inline unsigned movePromotes(TbMove m) { return (m >> 12) & 0x7; }
inline TbMove makeMove(unsigned promo, unsigned from, unsigned to)
{
    return TbMove((promo << 12) | (from << 6) | to);
}
// Internal move <-> root-move record (promotion as a piece type).
uint16_t toRootMove(TbMove m);
TbMove fromRootMove(uint16_t m);

// Decoding data of one sub-table (the published "pairs" data).
struct PairsData {
    bool singleValue = false;
    uint16_t constValue = 0;
    uint8_t flags = 0;
    uint64_t tbSize = 0;
    unsigned idxBits = 0;
    unsigned blockSizeBits = 0;
    uint64_t numIndices = 0;
    uint64_t numBlocks = 0;        // blocks holding data
    uint64_t blockLengthSize = 0;  // entries of the block-length table
    int minLen = 0;
    int maxLen = 0;
    uint32_t numSyms = 0;
    const uint8_t* lowestSym = nullptr;
    const uint8_t* symPat = nullptr;
    const uint8_t* indexTable = nullptr;
    const uint8_t* sizeTable = nullptr;
    const uint8_t* data = nullptr;
    std::vector<uint64_t> base;
    std::vector<uint8_t> symLen;
};

struct EncInfo {
    bool valid = false;
    PairsData precomp;
    uint64_t factor[kMaxPieces] = {};
    uint8_t pieces[kMaxPieces] = {};
    uint8_t norm[kMaxPieces] = {};
};

struct BaseEntry {
    uint64_t key = 0;
    uint64_t key2 = 0;
    std::atomic<bool> ready[3] = {{false}, {false}, {false}};
    std::atomic<bool> broken[3] = {{false}, {false}, {false}};
    const uint8_t* data[3] = {nullptr, nullptr, nullptr};
    size_t mapLen[3] = {0, 0, 0};
    uint8_t num = 0;
    bool symmetric = false;
    bool hasPawns = false;
    bool hasDtm = false;
    bool hasDtz = false;
    bool kkEnc = false;       // pawnless: the kings are the only unique pieces
    uint8_t pawns[2] = {0, 0};  // leading side's pawns, other side's pawns
    bool dtmLossOnly = false;
    bool dtmSwitched = false;
    std::unique_ptr<EncInfo[]> ei[3];
    size_t eiCount[3] = {0, 0, 0};
    // DTZ value maps
    uint8_t dtzFlags[4] = {};
    const uint8_t* dtzMap = nullptr;
    uint32_t dtzMapIdx[4][4] = {};
    uint32_t dtzMapLen[4][4] = {};
    // DTM value maps (16-bit entries)
    const uint8_t* dtmMap = nullptr;
    uint32_t dtmMapIdx[6][2][2] = {};
    uint32_t dtmMapLen[6][2][2] = {};
};

struct HashEntry {
    uint64_t key = 0;
    std::atomic<BaseEntry*> ptr{nullptr};
};

extern HashEntry tbHash[kHashSize];
extern BaseEntry* pieceEntries;
extern BaseEntry* pawnEntries;

// Material keys.
uint64_t materialKey(const int counts[2][6]);  // counts[colour][type], colour 0 = white
uint64_t calcKey(const Pos& pos, bool mirror);

// One-time tables.
void initTables();
void initAttackTables();

// Attack sets (built by initAttackTables).
extern uint64_t kingAtt[64];
extern uint64_t knightAtt[64];
extern uint64_t pawnAtt[2][64];  // [1] white pawns, [0] black pawns
extern uint64_t rays[8][64];     // directions 0-3 run upwards, 4-7 downwards

inline uint64_t rayAttack(int d, unsigned sq, uint64_t occ)
{
    uint64_t ray = rays[d][sq];
    uint64_t blockers = ray & occ;
    if (blockers) {
        unsigned b = d < 4 ? unsigned(__builtin_ctzll(blockers)) : 63u - unsigned(__builtin_clzll(blockers));
        ray ^= rays[d][b];
    }
    return ray;
}
inline uint64_t rookAttacks(unsigned sq, uint64_t occ)
{
    return rayAttack(0, sq, occ) | rayAttack(1, sq, occ) | rayAttack(4, sq, occ) | rayAttack(5, sq, occ);
}
inline uint64_t bishopAttacks(unsigned sq, uint64_t occ)
{
    return rayAttack(2, sq, occ) | rayAttack(3, sq, occ) | rayAttack(6, sq, occ) | rayAttack(7, sq, occ);
}
inline unsigned lsb(uint64_t b) { return unsigned(__builtin_ctzll(b)); }
inline unsigned popCount(uint64_t b) { return unsigned(__builtin_popcountll(b)); }

// Unmaps the files of an entry and frees its decoding data.
void releaseEntry(BaseEntry& be);
void hashAdd(BaseEntry* be, uint64_t key);

// Probe guard: shared hold of the registry lock.  Registration takes it
// exclusively; a writer waiting keeps new probes out (no writer starvation).
class ProbeGuard {
public:
    ProbeGuard();
    ~ProbeGuard();
    ProbeGuard(const ProbeGuard&) = delete;
    ProbeGuard& operator=(const ProbeGuard&) = delete;
};
class RegistryWriteGuard {
public:
    RegistryWriteGuard();
    ~RegistryWriteGuard();
    RegistryWriteGuard(const RegistryWriteGuard&) = delete;
    RegistryWriteGuard& operator=(const RegistryWriteGuard&) = delete;
};

// Position helpers (no locking).
bool validPosition(const Pos& pos);
int genMoves(const Pos& pos, TbMove* moves, bool capturesOnly);
bool doMove(Pos& out, const Pos& pos, TbMove move);  // false when illegal
bool isCapture(const Pos& pos, TbMove move);
bool isEnPassant(const Pos& pos, TbMove move);
bool isPawnMove(const Pos& pos, TbMove move);
bool inCheck(const Pos& pos);
bool isMate(const Pos& pos);
int legalMoves(const Pos& pos, TbMove* moves);
Pos makePos(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens, uint64_t rooks,
            uint64_t bishops, uint64_t knights, uint64_t pawns, unsigned rule50, unsigned ep, bool turn);

// Probes (no locking; the caller holds a ProbeGuard).
int probeTable(const Pos& pos, int s, int* success, int type);
int probeAb(const Pos& pos, int alpha, int beta, int* success);
int probeWdl(const Pos& pos, int* success);
int probeDtz(const Pos& pos, int* success);

}  // namespace detail
}  // namespace Tablebase
