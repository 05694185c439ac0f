#pragma once
// One node of a parsed position query and its value on a position.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/base/enums.h"
#include "core/board/bitboards.h"
#include "gamedb/pql/lexword.h"

namespace kelbo {

enum NodeKind : int32_t {
    NodeNone = 0,
    NodePiece = 1,
    NodeNumber = 2,
    NodeOperator = 3,
    NodeFenSet = 4,
    NodePattern = 5
};

class Node {
public:
    Node(quorvel::ChessVariant variant, const LexWord& word);
    // Frees the square set and the pattern sets, not the children.
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // 1 squares added, 0 nothing to add (empty text), -1 not valid.
    int selectSquare(const char* text);
    // A range of files, ranks or square indexes: 1 added, -1 not valid.
    int selectSquare(const std::string& from, const std::string& to);

    bool isValid() const;
    // Reads only the tree: any number of threads may evaluate at once.
    int32_t evaluate(const quorvel::BitboardBase* position) const;

    // Makes left and right this node's children and updates levels.
    void setChildren(Node* leftChild, Node* rightChild);

    int32_t kind = NodeNone;
    std::string text;
    int32_t number = 0;
    int32_t operatorCode = 12;
    Node* left = nullptr;
    Node* right = nullptr;
    std::set<uint64_t> hashKeys;
    std::unique_ptr<quorvel::ChessBB> squareBitboard;
    int32_t pieceType = -1;
    quorvel::Side side = quorvel::Side::none;
    std::set<int> squares;     // a8 = 0 .. h1 = 63
    std::vector<quorvel::BitboardBase*> patterns;
    PatternOperand patternOperand = PatternOperandEqual;
    int32_t tolerance = 0;
    quorvel::ChessVariant variant;
    // Height of the subtree, 1 for a leaf; the parser bounds it so that
    // evaluation and deletion never recurse too deep.
    int32_t levels = 1;

private:
    void addSquare(int square);
    int32_t evaluatePattern(const quorvel::BitboardBase* position) const;
};

// Whether pattern matches position under operand with at most tolerance
// differing squares, over the colour and piece-type words only: castling
// rights and the en passant square are no squares.
bool patternMatches(const quorvel::BitboardBase* pattern, const quorvel::BitboardBase* position,
                    PatternOperand operand, int tolerance);

}  // namespace kelbo
