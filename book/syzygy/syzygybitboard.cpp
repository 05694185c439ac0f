// Bitboard helpers of the prober: attack sets, population counts, lowest bits.
#include <mutex>

#include "book/syzygy/syzygyinternal.h"

namespace Tablebase {
namespace detail {

// Builds the attack sets once and then serves them to check tests and move generation. Squares
// count as rank * 8 + file, so a1 is 0 and h8 is 63. The four shared arrays are filled behind
// attackOnce; the tb_ attack methods call initAttackTables before reading them, and code that
// reads the arrays directly must have done so too. Sliding attacks are cut out of the stored full
// rays at query time.
uint64_t kingAtt[64];
uint64_t knightAtt[64];
uint64_t pawnAtt[2][64];
uint64_t rays[8][64];

namespace {

std::once_flag attackOnce;

// N, E, NE, NW run towards higher squares; S, W, SW, SE towards lower ones.
const int rayDf[8] = {0, 1, 1, -1, 0, -1, -1, 1};
// rayAttack relies on this split: the nearest blocker is the lowest set bit for directions 0-3 and
// the highest for 4-7.
const int rayDr[8] = {1, 0, 1, 1, -1, 0, -1, -1};

// File and rank are tested apart so that a step cannot wrap round the board: one step east of h1
// (7) gives file 8 and is dropped, instead of landing on a2 (8).
uint64_t stepSet(int sq, const int (*steps)[2], int count)
{
    uint64_t b = 0;
    int f = sq & 7, r = sq >> 3;
    for (int i = 0; i < count; ++i) {
        int nf = f + steps[i][0], nr = r + steps[i][1];
        if (nf >= 0 && nf < 8 && nr >= 0 && nr < 8) b |= 1ULL << (nr * 8 + nf);
    }
    return b;
}

void buildAttacks()
{
    static const int kingSteps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    static const int knightSteps[8][2] = {{-2, -1}, {-1, -2}, {1, -2}, {2, -1}, {-2, 1}, {-1, 2}, {1, 2}, {2, 1}};
    static const int whitePawn[2][2] = {{-1, 1}, {1, 1}};
    static const int blackPawn[2][2] = {{-1, -1}, {1, -1}};
    for (int sq = 0; sq < 64; ++sq) {
        kingAtt[sq] = stepSet(sq, kingSteps, 8);
        knightAtt[sq] = stepSet(sq, knightSteps, 8);
        pawnAtt[1][sq] = stepSet(sq, whitePawn, 2);
        pawnAtt[0][sq] = stepSet(sq, blackPawn, 2);
        for (int d = 0; d < 8; ++d) {
            uint64_t b = 0;
            int f = (sq & 7) + rayDf[d], r = (sq >> 3) + rayDr[d];
            while (f >= 0 && f < 8 && r >= 0 && r < 8) {
                b |= 1ULL << (r * 8 + f);
                f += rayDf[d];
                r += rayDr[d];
            }
            rays[d][sq] = b;
        }
    }
}

}  // namespace

void initAttackTables() { std::call_once(attackOnce, buildAttacks); }

}  // namespace detail

using namespace detail;

unsigned SyzygyTablebase::tb_pop_count(uint64_t b) { return unsigned(__builtin_popcountll(b)); }

// Counting the trailing zeros of 0 is undefined, so an empty set gets a number that no square has.
unsigned SyzygyTablebase::tb_lsb(uint64_t b) { return b ? unsigned(__builtin_ctzll(b)) : 0xFFFFFFFFu; }

// Clears the lowest bit: 0b1100 & 0b1011 leaves 0b1000, and 0 stays 0.
uint64_t SyzygyTablebase::tb_pop_lsb(uint64_t b) { return b & (b - 1); }

uint64_t SyzygyTablebase::tb_king_attacks(unsigned sq)
{
    initAttackTables();
    return sq < 64 ? kingAtt[sq] : 0;
}

uint64_t SyzygyTablebase::tb_knight_attacks(unsigned sq)
{
    initAttackTables();
    return sq < 64 ? knightAtt[sq] : 0;
}

uint64_t SyzygyTablebase::tb_rook_attacks(unsigned sq, uint64_t occupied)
{
    initAttackTables();
    return sq < 64 ? rookAttacks(sq, occupied) : 0;
}

uint64_t SyzygyTablebase::tb_bishop_attacks(unsigned sq, uint64_t occupied)
{
    initAttackTables();
    return sq < 64 ? bishopAttacks(sq, occupied) : 0;
}

uint64_t SyzygyTablebase::tb_queen_attacks(unsigned sq, uint64_t occupied)
{
    initAttackTables();
    return sq < 64 ? rookAttacks(sq, occupied) | bishopAttacks(sq, occupied) : 0;
}

uint64_t SyzygyTablebase::tb_pawn_attacks(unsigned sq, bool colour)
{
    initAttackTables();
    return sq < 64 ? pawnAtt[colour ? 1 : 0][sq] : 0;
}

}  // namespace Tablebase
