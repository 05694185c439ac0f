#pragma once
// The PGN move-text reader's records and flags, and the small PGN text
// helpers that go with it. The readers themselves are operations of
// BoardCore (fromMoveList, _fromMoveList).
#include <cstdint>
#include <string>

#include "core/base/types.h"

namespace quorvel {

// One move word of a move text with its place among the game's lines.
// A plain record: a game's list of them is refilled without allocating.
struct MoveStringLevel {
    static constexpr size_t kMaxSize = 8;   // a longer word fails the reading

    char text[kMaxSize] = {};   // 2 to 8 bytes as they stood in the text (castling zeros as 'O')
    uint8_t size = 0;
    VariationRec vr;            // level, index among the lines opened at that level, first-move flag
    int32_t offset = 0;         // where the word begins in the move text

    std::string word() const { return std::string(text, size); }
};

// Bits of the flags every move-list reader takes.
enum MoveListFlag : int32_t {
    quickMake = 0x01,           // quick geometry-and-king check instead of full legality
    createSan = 0x02,           // with quickMake: write the SAN texts as well
    keepFen = 0x04,             // each record keeps the FEN before its move
    checkPositions = 0x08,      // each position before a move goes to the callback
    discardComments = 0x10,     // comments are not collected
    smartComments = 0x20,       // comments lose their clock annotation
    parseComputerInfo = 0x40,   // comments are read for engine information
    oneByteCodes = 0x80         // byte-coded reader: one-byte codes, else two-byte codes
};

// Game counts of a PGN text or file by their Event tags, up to two:
// 0 none, 1 one game, 2 two or more. A file that cannot be opened gives 0.
int checkMultiGamesWithContent(const std::string& content);
int checkMultiGames(const std::string& path);

}  // namespace quorvel

// Removes the first clock annotation "[%clk ...]" from a comment.
void smartFilterComment(std::string& comment);
