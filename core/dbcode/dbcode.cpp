// Move codes of the game database (two-byte and one-byte forms), its
// duplicate keys and the small move-packing helpers of the chess board.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/board/chessboard.h"
#include "core/report/report.h"

namespace quorvel {

namespace {

// Step lists of the one-byte code, by index.
constexpr int kingSteps[10] = {-9, -8, -7, -2, -1, 1, 2, 7, 8, 9};
constexpr int knightSteps[8] = {-17, -15, -10, -6, 6, 10, 15, 17};
constexpr int pawnDistances[4] = {7, 8, 9, 16};

template <size_t N>
int stepIndex(const int (&steps)[N], int step)
{
    for (size_t i = 0; i < N; i++) {
        if (steps[i] == step) return static_cast<int>(i);
    }
    return -1;
}

// First square of the +9 (towards h1) and of the -7 (towards h8) diagonal
// through a board square; the same values diagonalStarts keeps.
int fallingStart(int s)
{
    int r = s >> 3, f = s & 7;
    return s - 9 * std::min(r, f);
}

int risingStart(int s)
{
    int r = s >> 3, f = s & 7;
    return s + 7 * std::min(7 - r, f);
}

const std::pair<Move, int> failedDecode{Move(64, 0, 0), 0};

}  // namespace

// ---- two-byte code: squares from white's side, promotion as 7 - type ----

uint16_t ChessBoard::encode2Bytes(const Hist& hist)
{
    const auto& m = hist.move;
    int code = ((m.from ^ 56) & 63) | (((m.dest ^ 56) & 63) << 6);
    if (m.promotion > 0) code += (7 - m.promotion) << 12;
    return static_cast<uint16_t>(code);
}

Move ChessBoard::decode2Bytes(unsigned short code)
{
    int from = (code & 63) ^ 56;
    int dest = ((code >> 6) & 63) ^ 56;
    int promotion = code < 4096 ? 0 : 7 - (code >> 12);
    return Move(from, dest, promotion);
}

// ---- one-byte code: piece index plus a geometry field ----

std::pair<int, int> ChessBoard::encode1Byte(MoveFull move)
{
    const int idx = move.piece.idx & 15;
    const int from = move.from, dest = move.dest;
    int code = idx;
    switch (move.piece.type) {
    case KING: {
        int i = stepIndex(kingSteps, dest - from);
        if (i >= 0) code |= i << 4;
        break;
    }
    case QUEEN:
        return {(idx | ((dest & 63) << 4)) & 0xFFFF, 2};
    case ROOK:
        if ((from >> 3) != (dest >> 3)) {
            code |= 0x10 | ((dest >> 3) << 5);
        } else {
            code |= (dest & 7) << 5;
        }
        break;
    case BISHOP: {
        int start = fallingStart(from);
        if (start == fallingStart(dest)) {
            code |= (((dest - start) / 9) & 7) << 5;
        } else {
            code |= 0x10 | ((((risingStart(dest) - dest) / 7) & 7) << 5);
        }
        break;
    }
    case KNIGHT: {
        int i = stepIndex(knightSteps, dest - from);
        if (i >= 0) code |= i << 4;
        break;
    }
    case PAWN: {
        int i = stepIndex(pawnDistances, std::abs(dest - from));
        if (i >= 0) {
            code |= i << 4;
            if (move.promotion >= 2) code |= ((move.promotion - 2) & 3) << 6;
        }
        break;
    }
    default:
        break;
    }
    return {code, 1};
}

std::pair<Move, int> ChessBoard::decode1Byte(const signed char* code)
{
    if (!code) return failedDecode;
    const int b = static_cast<unsigned char>(code[0]);
    const int idx = b & 15;
    int from = -1;
    const int n = static_cast<int>(std::min<size_t>(pieces.size(), 64));
    for (int s = 0; s < n; s++) {
        const auto& p = pieces[static_cast<size_t>(s)];
        if (p.type != EMPTY && p.side == side && p.idx == idx) {
            from = s;
            break;
        }
    }
    if (from < 0) {
        report(ReportKind::outError, "Error on decode1Byte. Stop!");
        return failedDecode;
    }

    const int c = b >> 5;
    int dest = -1, promotion = 0, used = 1;
    switch (pieces[static_cast<size_t>(from)].type) {
    case KING:
        // Indexes 10-15 name no step.
        if ((b >> 4) < 10) dest = from + kingSteps[b >> 4];
        break;
    case QUEEN: {
        int value = b | (static_cast<unsigned char>(code[1]) << 8);
        if ((value >> 10) == 0) dest = value >> 4;
        used = 2;
        break;
    }
    case ROOK:
        dest = (b & 0x10) ? (from & 7) | (8 * c) : (from & ~7) | c;
        break;
    case BISHOP:
        dest = (b & 0x10) ? risingStart(from) - 7 * c : fallingStart(from) + 9 * c;
        break;
    case KNIGHT:
        // Bit 7 set gives indexes 8-15, which name no step.
        if ((b >> 4) < 8) dest = from + knightSteps[b >> 4];
        break;
    case PAWN: {
        int distance = pawnDistances[(b >> 4) & 3];
        dest = side == Side::white ? from - distance : from + distance;
        if (dest < 8 || dest > 55) promotion = (b >> 6) + 2;
        break;
    }
    default:
        break;
    }
    // A code that names no square on the board is a failed decode, never a
    // move that sends a reader outside its tables.
    if (dest < 0 || dest > 63) return failedDecode;
    return {Move(from, dest, promotion), used};
}

std::pair<Move, int> BoardCore::decode1Byte(const signed char* code, size_t available)
{
    if (!code || available == 0) return failedDecode;
    if (available >= 2) return decode1Byte(code);
    // One byte left: decode from a padded copy and refuse a code that needed more.
    const signed char padded[2] = {code[0], 0};
    auto r = decode1Byte(padded);
    if (r.second > 1) return failedDecode;
    return r;
}

// ---- duplicate keys ----

uint64_t ChessBoard::getHashKeyForCheckingDuplicates(int ply) const
{
    const auto n = histList.size();
    uint64_t key = hashKey;
    size_t index = n;
    if (ply >= 0 && static_cast<size_t>(ply) < n) {
        key = histList[static_cast<size_t>(ply)].hashKey;
        index = static_cast<size_t>(ply);
    }
    // The random table has 781 entries: no duplicate key past ply 780.
    if (index >= sizeof(polyglotRandom64) / sizeof(polyglotRandom64[0])) return 0;
    return key ^ polyglotRandom64[index];
}

// ---- 16-bit packing and small piece helpers ----

int ChessBoard::move2i16(int from, int dest, int promotion, bool flag) const
{
    int v = (from & 63) | ((dest & 63) << 6) | ((promotion & 7) << 12) | (flag ? 0x8000 : 0);
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

void ChessBoard::i16ToMove(int code, int& from, int& dest, int& promotion, bool& flag) const
{
    from = code & 63;
    dest = (code >> 6) & 63;
    promotion = (code >> 12) & 7;
    flag = ((code >> 15) & 1) != 0;
}

void ChessBoard::createFullMoves(std::vector<MoveFull>& moves, MoveFull move) const
{
    moves.push_back(move);
}

bool ChessBoard::isValueSmaller(int type0, int type1) const
{
    static constexpr int weights[7] = {0, 10000, 100, 50, 20, 20, 1};
    auto weight = [](int type) { return type >= 0 && type < 7 ? weights[type] : 0; };
    return weight(type0) < weight(type1);
}

bool ChessBoard::isValidPromotion(int type) const
{
    return type >= QUEEN && type <= KNIGHT;
}

}  // namespace quorvel
