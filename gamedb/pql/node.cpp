/*
 * Gives a parsed query its value on a position. A node is made from one token, the parser then
 * fills in squares, keys, patterns or children, and evaluate walks the finished tree from the root
 * down, combining the integers the children return; zero is false and the rest is true. Squares
 * picked for a piece are kept both as a set, for building patterns, and as a bitboard, for
 * counting. A node does not own its children, so whoever built the tree deletes them.
 */
#include "gamedb/pql/node.h"

#include <algorithm>
#include <climits>

#include "gamedb/pql/operators.h"

namespace kelbo {

using quorvel::BitboardBase;
using quorvel::ChessBitboard;

namespace {

bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool isRankDigit(char c) { return c >= '1' && c <= '8'; }

// Board index of a square text "e4" (a8 = 0 .. h1 = 63), -1 when it is none.
int squareIndex(const std::string& s)
{
    if (s.size() != 2 || !isFileLetter(s[0]) || !isRankDigit(s[1])) return -1;
    // Rank 8 is row 0, so "e4" is 4 + 8 * 4 = 36.
    return (s[0] - 'a') + 8 * ('8' - s[1]);
}

// Wrapping 32-bit arithmetic without signed overflow.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

}  // namespace

// Word and FEN tokens leave kind at NodeNone, for the parser to set. From LexAnd on, the enum
// order makes a token an operator, with OpNone for texts the table lacks, such as an opening
// brace.
Node::Node(quorvel::ChessVariant variant_, const LexWord& word) : text(word.text), variant(variant_)
{
    if (word.type == LexNumber) {
        kind = NodeNumber;
        int64_t value = 0;
        for (char c : word.text) {
            if (c < '0' || c > '9') break;
            value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
        }
        number = static_cast<int32_t>(value);
    } else if (word.type >= LexAnd) {
        kind = NodeOperator;
        operatorCode = kelbo::operatorCode(word.text);
    }
}

Node::~Node()
{
    for (auto* p : patterns) delete p;
}

void Node::setChildren(Node* leftChild, Node* rightChild)
{
    left = leftChild;
    right = rightChild;
    // Reads the children's heights as they are now, so children must be complete before they are
    // attached.
    levels = 1 + std::max(left ? left->levels : 0, right ? right->levels : 0);
}

void Node::addSquare(int square)
{
    squares.insert(square);
    // Made with the first square, so a piece named without squares hands a null set to the count.
    if (!squareBitboard) squareBitboard = std::make_unique<quorvel::ChessBB>();
    squareBitboard->setBit(square);
}

int Node::selectSquare(const char* squareText)
{
    const std::string s = squareText ? squareText : "";
    if (s.empty()) return 0;
    if (s.size() > 2 || !quorvel::isChessFamily(variant)) return -1;
    if (isFileLetter(s[0])) {
        if (s.size() == 1) {
            for (int row = 0; row < 8; row++) addSquare(row * 8 + (s[0] - 'a'));
            return 1;
        }
        int sq = squareIndex(s);
        if (sq < 0) return -1;
        addSquare(sq);
        return 1;
    }
    if (isRankDigit(s[0])) {
        const int row = '8' - s[0];
        for (int col = 0; col < 8; col++) addSquare(row * 8 + col);
        return 1;
    }
    return -1;
}

int Node::selectSquare(const std::string& from, const std::string& to)
{
    if (!quorvel::isChessFamily(variant)) return -1;
    if (from.size() == 1 && to.size() == 1) {
        char a = std::min(from[0], to[0]), b = std::max(from[0], to[0]);
        if (isFileLetter(a) && isFileLetter(b)) {
            for (char f = a; f <= b; f++)
                for (int row = 0; row < 8; row++) addSquare(row * 8 + (f - 'a'));
            return 1;
        }
        if (isRankDigit(a) && isRankDigit(b)) {
            for (char r = a; r <= b; r++)
                for (int col = 0; col < 8; col++) addSquare(('8' - r) * 8 + col);
            return 1;
        }
        return -1;
    }
    int s0 = squareIndex(from), s1 = squareIndex(to);
    if (s0 < 0 || s1 < 0 || s0 == s1) return -1;
    // The run follows the board index and so passes rank ends: "c3" to "a2" is 42 to 48, the
    // squares c3 to h3 and then a2.
    for (int s = std::min(s0, s1); s <= std::max(s0, s1); s++) addSquare(s);
    return 1;
}

bool Node::isValid() const
{
    switch (kind) {
    case NodePiece:
    case NodeNumber:
        return !left && !right;
    case NodeOperator:
        return left && right && operatorCode >= 0 && operatorCode < OpNone && left->isValid() && right->isValid();
    case NodeFenSet:
        return !hashKeys.empty();
    case NodePattern:
        return !patterns.empty() && tolerance >= 0;
    default:
        return false;
    }
}

int32_t Node::evaluate(const BitboardBase* position) const
{
    switch (kind) {
    case NodePiece:
        return position->getPieceCount(text, squareBitboard.get());
    case NodeNumber:
        return number;
    case NodeOperator: {
        // Both sides are worked out in 64 bits, where no sum, product or quotient of two int32
        // values overflows; wrap then keeps the low 32 bits, so 65536 * 65536 gives 0.
        const int64_t l = left ? left->evaluate(position) : 0;
        const int64_t r = right ? right->evaluate(position) : 0;
        switch (operatorCode) {
        case OpAnd: return l != 0 && r != 0;
        case OpOr: return l != 0 || r != 0;
        case OpPlus: return wrap(l + r);
        case OpMinus: return wrap(l - r);
        case OpTimes: return wrap(l * r);
        case OpDivide: return r == 0 ? 0 : wrap(l / r);
        case OpEqual: return l == r;
        case OpLess: return l < r;
        case OpLessEqual: return l <= r;
        case OpGreater: return l > r;
        case OpGreaterEqual: return l >= r;
        case OpNotEqual: return l != r;
        default: return 0;
        }
    }
    case NodeFenSet:
        return hashKeys.count(position->getHash()) ? 1 : 0;
    case NodePattern:
        return evaluatePattern(position);
    default:
        return 0;
    }
}

int32_t Node::evaluatePattern(const BitboardBase* position) const
{
    for (const auto* p : patterns) {
        if (patternOperand == PatternOperandGreater
            && patternMatches(position, p, PatternOperandLess, tolerance)) return 1;
        if (patternMatches(p, position, patternOperand, tolerance)) return 1;
    }
    return 0;
}

bool patternMatches(const BitboardBase* pattern, const BitboardBase* position, PatternOperand operand,
                    int tolerance)
{
    // Every board of the chess family makes ChessBitboard records.
    const auto& a = static_cast<const ChessBitboard*>(pattern)->bbs;
    const auto& b = static_cast<const ChessBitboard*>(position)->bbs;
    if (a.size() < ChessBitboard::WordCount || b.size() < ChessBitboard::WordCount) return false;
    const bool symmetric = operand == PatternOperandEqual;
    // Equal counts squares that differ either way; otherwise a square counts when the first set
    // has something there that the second lacks.
    auto diff = [symmetric](uint64_t x, uint64_t y) { return symmetric ? x ^ y : x & ~y; };

    // A square that is black in one and white in the other is set in both masks, and OR makes it
    // one difference.
    const uint64_t colours = diff(a[ChessBitboard::WordBlack], b[ChessBitboard::WordBlack])
                           | diff(a[ChessBitboard::WordWhite], b[ChessBitboard::WordWhite]);
    if (quorvel::popCount(colours) > tolerance) return false;
    uint64_t types = 0;
    for (int w = ChessBitboard::WordKings; w <= ChessBitboard::WordPawns; w++) types |= diff(a[w], b[w]);
    // Types are held to the tolerance on their own, not added to the colours: a white bishop where
    // the pattern has a white knight gives 0 colour and 1 type difference, and passes at tolerance
    // 1.
    return quorvel::popCount(types) <= tolerance;
}

}  // namespace kelbo
