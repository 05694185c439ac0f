#pragma once
// Records shared by every book kind: the book type and its names, the probe
// parameters, one probed book move, the merge rule, a fixed opening and the
// random generator of the book code.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/base/enums.h"
#include "core/base/types.h"

namespace quorvel {

enum class BookType : int32_t {
    epd = 0,
    pgn = 1,
    polyglot = 2,
    zlv = 3,
    obk = 4,
    vntr = 5,
    online = 6,
    egtb = 7,
    none = 8
};

extern const char* const bookTypeNames[9];
// File extension of each type, in type order.
extern const std::vector<std::string> bookTypeExtensionNames;

struct BookParam {
    int32_t maxply = 20;
    int32_t top100 = 10;
    int32_t winfactor = 1;
    int32_t drawfactor = 0;
    int32_t lossfactor = -1;

    BookParam() = default;
    BookParam(int maxply_, int top100_, int win, int draw, int loss)
        : maxply(maxply_), top100(top100_), winfactor(win), drawfactor(draw), lossfactor(loss) {}
};

struct BookMove {
    int32_t bookId = 0;
    int32_t index = 0;          // -1 from the Polyglot book
    uint64_t key = 0;           // position the move is played from
    uint64_t extra = 0;
    bool flag = false;          // true from the Polyglot and tablebase books
    std::string note;
    Hist hist;                  // hist.move.value: the weight or score
    int32_t weight = 0;
    int32_t learn = 0;
    int32_t winCount = 0, drawCount = 0, lossCount = 0;
    std::string extraText;
};

enum class BookMergeRule : int32_t {
    add = 0,        // weights and learns added
    higher = 1,     // the other entry when its weight is strictly higher
    keep = 2,       // target unchanged, no new moves in shared positions
    replace = 3,    // the other entry replaces the target's
    addValue = 4    // target weight plus the merge value, learn 0
};

class FenMoves {
public:
    ChessVariant variant = ChessVariant::standard;
    std::string fen;
    std::string moves;
    std::string ecoText;
    std::vector<Hist> hist;

    // Stores the texts and parses the moves (SAN or coordinate) from fen.
    void setup(const std::string& fen, const std::string& moves);
    // Copies the opening out to a caller holding an empty fen and list.
    void generateOpenings(std::string& fen, std::vector<Hist>& hist) const;
    bool isEqual(const FenMoves& other) const;

    // The records of a move text read from fen (the start position when
    // empty), up to the first word that is no playable move.
    static std::vector<Hist> parseMoveText(ChessVariant variant, const std::string& fen, const std::string& moves);
};

// The shared generator of weighted book picks. randomer itself is reached
// only through these calls, which serialise the draws of all threads.
extern std::mt19937 randomer;
// One number of the uniform distribution 0 .. 2^30 on randomer.
uint32_t bookRandom();
void seedBookRandom(uint32_t seed);

}  // namespace quorvel
