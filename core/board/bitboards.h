#pragma once
// Bit-set views of a position for position search: square sets and the
// twelve-word bitboard record with piece counts and pattern comparison.
//
// Bit order: bit = (rank - 1) * 8 + file, so a1 is bit 0 and h8 bit 63; the
// bit of board square s (a8 = 0 .. h1 = 63) is s ^ 56.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How evaluate_pattern compares: 0 symmetric ("=", "=="), the others
// one-sided ("<", ">", and "#", for which the pattern is shifted first).
enum PatternOperand : int {
    PatternOperandEqual = 0,
    PatternOperandLess = 1,
    PatternOperandGreater = 2,
    PatternOperandShift = 3
};

namespace quorvel {

inline int popCount(uint64_t value) { return __builtin_popcountll(value); }

// An abstract set of squares.
class BB {
public:
    virtual ~BB() = default;
    virtual std::string toString() const = 0;
    virtual void setBit(int square) = 0;
    virtual bool isZero() const = 0;
};

// A square set of the chess board.
class ChessBB : public BB {
public:
    std::string toString() const override;
    // square in board numbering, 0-63.
    void setBit(int square) override;
    bool isZero() const override { return bb == 0; }

    uint64_t bb = 0;
};

// An abstract view of one position.
class BitboardBase {
public:
    virtual ~BitboardBase() = default;
    virtual uint64_t getHash() const = 0;
    virtual bool isEmpty() const = 0;
    virtual size_t size() const = 0;
    // Pieces of the set the name selects ("K".."p", "w"/"white", "black"),
    // only on mask's squares when mask is set. An empty name throws
    // std::out_of_range.
    virtual int getPieceCount(const std::string& name, BB* mask) const = 0;
    // Whether this record, as a pattern, matches other, as a position, with
    // at most allowance differing squares.
    virtual bool evaluate_pattern(const BitboardBase* other, PatternOperand operand, int allowance) const = 0;
};

// The bitboard record of a chess position.
class ChessBitboard : public BitboardBase {
public:
    enum Word : int {
        WordKey = 0,
        WordBlackKing = 1,
        WordWhiteKing = 2,
        WordBlack = 3,
        WordWhite = 4,
        WordKings = 5,
        WordQueens = 6,
        WordRooks = 7,
        WordBishops = 8,
        WordKnights = 9,
        WordPawns = 10,
        WordExtras = 11,
        WordCount = 12
    };

    ChessBitboard() = default;
    explicit ChessBitboard(size_t words) : bbs(words, 0) {}

    uint64_t getHash() const override { return bbs.empty() ? 0 : bbs[WordKey]; }
    bool isEmpty() const override { return bbs.empty(); }
    size_t size() const override { return bbs.size(); }
    int getPieceCount(const std::string& name, BB* mask) const override;
    bool evaluate_pattern(const BitboardBase* other, PatternOperand operand, int allowance) const override;

    std::vector<uint64_t> bbs;
};

}  // namespace quorvel
