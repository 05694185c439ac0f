#pragma once
// Records shared by every book kind: the book type and its names, the probe
// parameters and one probed book move (kept with the games, which hold
// probed moves), the merge rule and a fixed opening.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/enums.h"
#include "core/base/types.h"
#include "game/base/bookrecords.h"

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

}  // namespace quorvel
