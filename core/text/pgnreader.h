#pragma once
// The PGN move-text reader's records and flags, and the small PGN text
// helpers that go with it. The readers themselves are operations of
// BoardCore (fromMoveList, _fromMoveList).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// The comments or the symbols of one move text, each under the number of
// move words before it, in rising order of that number. A cleared list
// keeps its texts' buffers, so that a reader refills it game after game
// without allocating: an engine game has a comment on every move.
class WordTexts {
public:
    struct Entry {
        int key = 0;
        std::string text;
    };

    const Entry* begin() const { return entries.data(); }
    const Entry* end() const { return entries.data() + used; }
    // A text may be moved out; its slot is refilled like any other.
    Entry* begin() { return entries.data(); }
    Entry* end() { return entries.data() + used; }
    bool empty() const { return used == 0; }
    void clear() { used = 0; }
    // The text under key when key is the last one put, else null.
    std::string* last(int key)
    {
        return used > 0 && entries[used - 1].key == key ? &entries[used - 1].text : nullptr;
    }
    // The slot after the last text, holding an old text: the next text is
    // written straight into it, then put there by putNext.
    std::string& next()
    {
        if (used == entries.size()) entries.emplace_back();
        return entries[used].text;
    }
    // Puts the text of next() under key, not below the last key: as the
    // last text, or in place of the last one when that has the same key.
    void putNext(int key)
    {
        if (std::string* same = last(key)) {
            same->swap(entries[used].text);
            return;
        }
        entries[used++].key = key;
    }
    // Puts the text of next() under key in key order, below the last key
    // too: joined, after a blank, to a text already under key.
    void putNextInOrder(int key)
    {
        size_t at = used;
        while (at > 0 && entries[at - 1].key > key) --at;
        if (at > 0 && entries[at - 1].key == key) {
            entries[at - 1].text.append(1, ' ').append(entries[used].text);
            return;
        }
        entries[used].key = key;
        std::rotate(entries.begin() + static_cast<std::ptrdiff_t>(at),
                    entries.begin() + static_cast<std::ptrdiff_t>(used),
                    entries.begin() + static_cast<std::ptrdiff_t>(used) + 1);
        ++used;
    }
    // Puts a copy of text under key, as putNext does.
    void put(int key, const std::string& text)
    {
        next() = text;
        putNext(key);
    }

private:
    std::vector<Entry> entries;
    size_t used = 0;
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

// Game counts of PGN text, up to two: 0 none, 1 one game, 2 two or more. A
// game is counted at each Event tag, or at a line of tags that follows move
// text or opens the text (files of opening lines have no Event tags); the
// larger count holds. Fed in pieces of any size.
class PgnGameCounter {
public:
    void feed(const char* data, size_t size);
    // The count once the text has ended.
    int games() const;

private:
    void endLine();

    int events = 0;
    int tagBlocks = 0;
    int eventMatched = 0;        // bytes of "[Event" matched so far
    bool eventPending = false;   // "[Event" seen: the next byte of the line decides
    char first = 0;              // the line's first byte other than a blank, and the one after it
    char second = 0;
    bool afterMoves = true;      // move text since the last tag line; the text's start counts as such
};

// The counts of a text and of a file (a file that cannot be opened gives 0).
int checkMultiGamesWithContent(const std::string& content);
int checkMultiGames(const std::string& path);

// The result that ends a move text ("1-0", "0-1", "1/2-1/2" or "*"), its
// last word outside comments (a comment may follow it); empty when the
// last word is none of them.
std::string moveTextResult(const char* text, size_t size);

}  // namespace quorvel

// Removes the first clock annotation "[%clk ...]" from a comment.
void smartFilterComment(std::string& comment);
