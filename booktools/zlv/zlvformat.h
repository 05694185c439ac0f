#pragma once
// The ZLV book file: one SQLite database whose table Book holds one row per
// move played from a position, with White's win, draw and loss counts.
// Writers and readers share the statements, row names and the position
// and move texts here, because rows are matched by exact text.
#include <cstdint>
#include <string>

#include "core/base/enums.h"
#include "core/base/move.h"

namespace quorvel {
class BoardCore;
}

namespace zolv {

// The counts of one move, always from White's side: a "1-0" game adds to
// win whoever is to move.
struct WinDrawLoss {
    int32_t win = 0;
    int32_t draw = 0;
    int32_t loss = 0;

    // The rating of the move for the side to move with the factors w, d, l:
    // Black to move swaps win and loss. 32-bit arithmetic, as stored.
    int32_t rate(bool whiteToMove, int32_t w, int32_t d, int32_t l) const;
    void add(const WinDrawLoss& other);
};

// The counts with the move packed into one integer: origin (bits 0-7),
// destination (8-15), promotion type (16-23), castling mark (24-31).
struct MoveWDL : public WinDrawLoss {
    int32_t move = 0;

    MoveWDL() = default;
    MoveWDL(int32_t packedMove, const WinDrawLoss& counts) : WinDrawLoss(counts), move(packedMove) {}

    static int32_t move2Int(int8_t from, int8_t dest, int8_t promotion, int8_t castled);
    void moveFromInt(quorvel::Move& out, int& castled) const;
    // The move's text for the variant; the castling mark does not enter it.
    std::string toChessCoordinateString(quorvel::ChessVariant variant) const;
};

// ---- the file ----

extern const char* const createInfoTable;
extern const char* const createBookTable;
extern const char* const createBookIndex;
extern const char* const insertBookRow;      // :EPD, :Move, :Win, :Draw, :Loss
// The same insert with count rows of five values each, in that order.
std::string insertBookRows(int count);
extern const char* const journalOff;

extern const char* const fileExtension;         // ".zlv.db3"
extern const char* const otherFileExtension;    // ".zolv.db3"

namespace info {
extern const char* const dataStructureVersion;   // "Data Structure Version"
extern const char* const version;
extern const char* const license;
extern const char* const description;
extern const char* const variant;
extern const char* const itemCount;
extern const char* const type;

extern const char* const dataStructureVersionValue;   // "0.6"
extern const char* const versionValue;                // "0.1"
extern const char* const licenseValue;                // "free"
extern const char* const typeValue;                   // "ZOLV"
}  // namespace info

// ---- texts of rows ----

// The first four FEN fields of the board's position, without the move
// counters. The caller owns the board or holds its lock.
std::string positionText(const quorvel::BoardCore* board);
// White is to move when " w " stands past the start of the text.
bool whiteToMove(const std::string& epd);
// The coordinate text a row stores for a move.
std::string moveText(const quorvel::Move& move, quorvel::ChessVariant variant);
// A row is offered for play when bit 0 of Active is set.
inline bool isActive(int32_t active) { return (active & 1) != 0; }

}  // namespace zolv
