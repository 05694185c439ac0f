// Bitboard records of positions, their piece counts and pattern tests, and
// the static square tables of the chess board.
#include "core/board/bitboards.h"

#include <algorithm>

#include "core/board/chessboard.h"

namespace quorvel {

// Filled from the start, so a square set made before staticInit has run
// is still right.
#define QVG_BIT(s) (uint64_t(1) << ((s) ^ 56))
#define QVG_ROW(r) QVG_BIT(r * 8), QVG_BIT(r * 8 + 1), QVG_BIT(r * 8 + 2), QVG_BIT(r * 8 + 3), \
                   QVG_BIT(r * 8 + 4), QVG_BIT(r * 8 + 5), QVG_BIT(r * 8 + 6), QVG_BIT(r * 8 + 7)
// The XOR with 56 flips the three row bits and keeps the column: square 0 (a8) gets bit 56 and
// square 63 (h1) gets bit 7.
uint64_t ChessBoard::_posToBitboard[64] = {
    QVG_ROW(0), QVG_ROW(1), QVG_ROW(2), QVG_ROW(3), QVG_ROW(4), QVG_ROW(5), QVG_ROW(6), QVG_ROW(7)};
#undef QVG_ROW
#undef QVG_BIT
// The four edge literals equal what staticInit builds, so shift tests give the same answer before
// and after it has run.
uint64_t ChessBoard::bb_edge_left = 0x0101010101010101ULL;
uint64_t ChessBoard::bb_edge_right = 0x8080808080808080ULL;
uint64_t ChessBoard::bb_edge_top = 0xFF00000000000000ULL;
uint64_t ChessBoard::bb_edge_bottom = 0x00000000000000FFULL;
// Empty until staticInit fills it, unlike the tables above, so nothing may index it earlier.
std::vector<int32_t> ChessBoard::diagonalStarts;

// Rewrites shared static tables in place and without a lock. The edge masks pass through zero on
// the way, so it has to finish before other threads use the tables.
void ChessBoard::staticInit()
{
    // Board square to bit: rank 1 (board row 7) holds bits 0-7.
    for (int s = 0; s < 64; s++) _posToBitboard[s] = uint64_t(1) << (s ^ 56);

    bb_edge_left = bb_edge_right = bb_edge_top = bb_edge_bottom = 0;
    for (int bit = 0; bit < 64; bit++) {
        auto b = uint64_t(1) << bit;
        if ((bit & 7) == 0) bb_edge_left |= b;
        if ((bit & 7) == 7) bb_edge_right |= b;
        if (bit >= 56) bb_edge_top |= b;
        if (bit < 8) bb_edge_bottom |= b;
    }

    // A second call must not grow the table past its 64 entries.
    if (diagonalStarts.size() == 64) return;
    diagonalStarts.clear();
    diagonalStarts.reserve(64);
    // Each entry packs two start squares: the low byte for the diagonal that runs down to the
    // right, the next byte for the one that runs up to the right. Square 28 (row 3, column 4)
    // gives falling 1 and rising 28 + 7 * 4 = 56, stored as 1 + 56 * 256 = 14337.
    for (int s = 0; s < 64; s++) {
        int r = s >> 3, c = s & 7;
        int falling = c >= r ? c - r : (r - c) * 8;
        // A step of 7 goes one row down and one column left, and min stops it at whichever edge
        // comes first.
        int rising = s + 7 * std::min(7 - r, c);
        diagonalStarts.push_back(falling | (rising << 8));
    }
}

// Bit 0 is printed first, so rank 1 is the top line of the text and rank 8 the bottom one.
std::string ChessBoard::bitboard2string(uint64_t set)
{
    std::string s;
    s.reserve(160);
    for (int i = 0; i < 64; i++) {
        s += (set >> i) & 1 ? "1 " : ". ";
        if ((i & 7) == 7) s += '\n';
    }
    s += "bb: " + std::to_string(set) + "\n";
    return s;
}

// The record is allocated here and handed over as a raw pointer, so the caller has to delete it.
BitboardBase* ChessBoard::posToBitboards() const
{
    auto* record = new ChessBitboard(ChessBitboard::WordCount);
    auto& w = record->bbs;
    w[ChessBitboard::WordKey] = hashKey;
    auto n = std::min<size_t>(pieces.size(), 64);
    for (size_t s = 0; s < n; s++) {
        const auto& p = pieces[s];
        if (p.type <= EMPTY || p.type > PAWN) continue;
        auto b = _posToBitboard[s];
        auto d = p.side == Side::white ? 1 : 0;
        // The type number plus 4 is the word index: type 1 lands in word 5 (kings) and type 6 in
        // word 10 (pawns). Renumbering either the piece types or the words breaks this.
        w[static_cast<size_t>(p.type + 4)] |= b;
        w[static_cast<size_t>(3 + d)] |= b;
        // Assigned rather than or-ed in, so with several kings of one side this word keeps the
        // last one found, while WordKings holds them all.
        if (p.type == KING) w[static_cast<size_t>(1 + d)] = b;
    }
    // The byte mask confines the en passant value to bits 0-7, so an enpassant of -1 is stored as
    // 255 and cannot spill into the castling bits 8-11.
    w[ChessBitboard::WordExtras] = (static_cast<uint64_t>(enpassant) & 0xFF)
        | (static_cast<uint64_t>(castleRights[0] & 3) << 8)
        | (static_cast<uint64_t>(castleRights[1] & 3) << 10);
    return record;
}

// ---- pattern shifts ----

namespace {

// Both refusals come before the first write, so a false result leaves the record as it was. The
// pattern_shift loops rely on this to end at an edge.
bool shiftRecord(ChessBitboard* record, uint64_t refusedSquares, uint64_t pawnRefused, int shift)
{
    if (!record || record->bbs.size() < ChessBitboard::WordCount) return false;
    auto& w = record->bbs;
    // Shifting by a negative count is undefined in C++, so the sign picks the direction: -8
    // becomes v >> 8.
    auto shifted = [shift](uint64_t v) { return shift > 0 ? v << shift : v >> -shift; };
    if ((w[ChessBitboard::WordBlack] | w[ChessBitboard::WordWhite]) & refusedSquares) return false;
    // Pawns are tested where they would land: shifted up by 8, a pawn on rank 7 would reach rank
    // 8, so the shift is refused.
    if (shifted(w[ChessBitboard::WordPawns]) & pawnRefused) return false;
    // Words 0 to 2, the key and the single-king words, keep their values; evaluate_pattern does
    // not read them.
    for (size_t i = ChessBitboard::WordBlack; i <= ChessBitboard::WordExtras; i++) w[i] = shifted(w[i]);
    return true;
}

}  // namespace

bool ChessBoard::pattern_shift_up(ChessBitboard* record)
{
    return shiftRecord(record, bb_edge_top, bb_edge_top, 8);
}

bool ChessBoard::pattern_shift_down(ChessBitboard* record)
{
    return shiftRecord(record, bb_edge_bottom, bb_edge_bottom, -8);
}

bool ChessBoard::pattern_shift_left(ChessBitboard* record)
{
    return shiftRecord(record, bb_edge_left, 0, -1);
}

bool ChessBoard::pattern_shift_right(ChessBitboard* record)
{
    return shiftRecord(record, bb_edge_right, 0, 1);
}

void ChessBoard::pattern_shift(std::vector<BitboardBase*>& patterns)
{
    // Throws std::out_of_range on an empty list. The pointer outlives the push_back calls below,
    // since a growing vector moves its pointers but not the records they point to.
    const auto* first = static_cast<const ChessBitboard*>(patterns.at(0));
    for (auto vertical : {pattern_shift_up, pattern_shift_down}) {
        ChessBitboard w(*first);
        while (vertical(&w)) {
            patterns.push_back(new ChessBitboard(w));
            while (pattern_shift_left(&w)) patterns.push_back(new ChessBitboard(w));
            while (pattern_shift_right(&w)) patterns.push_back(new ChessBitboard(w));
        }
    }
}

// ---- square sets ----

std::string ChessBB::toString() const { return ChessBoard::bitboard2string(bb); }

void ChessBB::setBit(int square)
{
    if (square >= 0 && square < 64) bb |= ChessBoard::_posToBitboard[square];
}

// ---- records ----

int ChessBitboard::getPieceCount(const std::string& name, BB* mask) const
{
    // Read before the size test, so an empty name throws even on an empty record.
    auto c = name.at(0);
    if (bbs.size() < WordCount) return 0;
    const auto white = bbs[WordWhite], black = bbs[WordBlack];
    uint64_t set;
    switch (c) {
    case 'K': set = bbs[WordKings] & white; break;
    case 'Q': set = bbs[WordQueens] & white; break;
    case 'R': set = bbs[WordRooks] & white; break;
    case 'B': set = bbs[WordBishops] & white; break;
    case 'N': set = bbs[WordKnights] & white; break;
    case 'P': set = bbs[WordPawns] & white; break;
    case 'k': set = bbs[WordKings] & black; break;
    case 'q': set = bbs[WordQueens] & black; break;
    case 'r': set = bbs[WordRooks] & black; break;
    // Only the bare letter means black bishops; a longer name such as "black" selects the whole
    // black set.
    case 'b': set = name.size() == 1 ? bbs[WordBishops] & black : black; break;
    case 'n': set = bbs[WordKnights] & black; break;
    case 'p': set = bbs[WordPawns] & black; break;
    case 'w': set = white; break;
    default: return 0;
    }
    // ChessBB is the only square set of the chess board.
    if (mask) set &= static_cast<const ChessBB*>(mask)->bb;
    return popCount(set);
}

bool ChessBitboard::evaluate_pattern(const BitboardBase* other, PatternOperand operand, int allowance) const
{
    const auto* q = static_cast<const ChessBitboard*>(other);
    if (!q || bbs.size() < WordCount || q->bbs.size() < WordCount) return false;
    const auto& P = bbs;
    const auto& Q = q->bbs;
    const bool symmetric = operand == PatternOperandEqual;
    // With pattern bits 0110 and position bits 0011, the symmetric form yields 0101, two
    // differences. The one-sided form yields 0100, one difference, because extra pieces in the
    // position do not count.
    auto diff = [symmetric](uint64_t p, uint64_t q) { return symmetric ? p ^ q : p & ~q; };

    // Colour sets are compared first, so most of the words need no look when occupancy already
    // differs too much.
    auto d = diff(P[WordBlack], Q[WordBlack]) | diff(P[WordWhite], Q[WordWhite]);
    if (popCount(d) > allowance) return false;
    uint64_t e = 0;
    // Or-ing the words counts a square once: a knight in place of a bishop differs in two words
    // but on one bit. This count and the colour count are each held against allowance, not added
    // up.
    for (size_t n = WordKings; n <= WordExtras; n++) e |= diff(P[n], Q[n]);
    return popCount(e) <= allowance;
}

}  // namespace quorvel
