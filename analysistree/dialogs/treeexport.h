#pragma once
// The tree export: the positions a selection of moves reaches, as PGN
// games, FEN lines or a Polyglot book, written beside the target and
// renamed over it, so that a failure keeps an existing file.
#include <cstdint>
#include <string>

namespace dpa {
class TreeBasic;
}

namespace dpaexport {

enum class BookType : int { polyglot = 0, pgn = 1, fen = 2 };

struct Options {
    BookType type = BookType::polyglot;
    int mode = 0;    // 0 top moves, 1 top percent, 2 score threshold
    int value = 1;
    int minPly = 0;
    bool leavesOnly = false;
    std::string path;
};

struct Result {
    int64_t items = 0;   // games, lines or book entries written
    bool written = false;
};

// Takes the tree's lock for the selection and the walk, not for the write.
Result exportTree(dpa::TreeBasic& tree, const Options& options);

// Whether a king move from -> dest is a castling for the Polyglot code: two
// or more files along its rank, or on Chess960 one file onto a square of a
// piece of its own side (ownPieceAtDest).
bool isCastling(int from, int dest, bool chess960, bool ownPieceAtDest);

}  // namespace dpaexport
