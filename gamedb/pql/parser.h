#pragma once
// Turns the text of a position query into a tree of nodes, checks it and
// answers it for one position at a time.
//
// Parse once, then evaluate from any number of threads; never parse while
// another thread evaluates.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/enums.h"
#include "gamedb/pql/lexword.h"
#include "gamedb/pql/node.h"

namespace quorvel {
class BoardCore;
class BitboardBase;
}

namespace kelbo {

enum ParseError : int32_t {
    ParseErrorNone = 0,
    ParseErrorNoInput = 1,
    ParseErrorWrongLexical = 2,
    ParseErrorMissingCondition = 3,
    ParseErrorMissingComparison = 4,
    ParseErrorMissingTerm = 5,
    ParseErrorMissingFactor = 6,
    ParseErrorMissingCloseBracket = 7,
    ParseErrorInputInvalid = 8
};

class Parser {
public:
    // Deeper trees or bracket nesting are refused (input invalid).
    static constexpr int MaxLevels = 256;

    Parser();
    virtual ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // True when a valid tree was built; else the error and its offset are set.
    bool parse(quorvel::ChessVariant variant, const char* query);
    // False without a tree.
    bool evaluate(const quorvel::BitboardBase* position) const;

    std::string getErrorString() const;
    ParseError getError() const { return error; }
    // Byte offset in the query where parsing failed, -1 without an error.
    int getErrorOffset() const { return errorOffset; }
    const Node* getRoot() const { return root; }
    const std::vector<LexWord>& getTokens() const { return tokens; }
    quorvel::ChessVariant getVariant() const { return variant; }

    // Cuts the query into tokens; may set error 2.
    std::vector<LexWord> lexParse(const char* query);
    void deleteTree(Node* node) const;

    // Grammar rules on the kept tokens: each returns the node it read (may
    // be incomplete when it set an error) or null, and moves pos past it.
    Node* parse_condition(size_t& pos);
    Node* parse_fenclause(size_t& pos);
    Node* parse_fenstring(size_t& pos);
    Node* parse_pattern(size_t& pos);
    Node* parse_expression(size_t& pos);
    Node* parse_term(size_t& pos);
    Node* parse_factor(size_t& pos);
    Node* parse_piecename(size_t& pos);
    void parse_squareset(Node* node, size_t& pos);

private:
    Node* parse_item(size_t& pos);
    // Left-grouped chains of "+ -" over terms and of "* /" over factors.
    Node* parse_chain(size_t& pos, int32_t type0, int32_t type1, ParseError missing, bool terms);
    // Right-grouped: items[0] op[0] (items[1] op[1] (...)); items may be one shorter than ops.
    Node* foldRight(std::vector<Node*>& items, std::vector<Node*>& ops);
    void fail(ParseError code, int offset);
    // Offset of the token at pos, or the end of the query past the last token.
    int offsetAt(size_t pos) const;
    // Sets error 8 when node is taller than MaxLevels; true when it is.
    bool tooDeep(const Node* node, int offset);

    quorvel::ChessVariant variant = quorvel::ChessVariant::standard;
    quorvel::BoardCore* queryBoard = nullptr;
    quorvel::BoardCore* patternBoard = nullptr;
    std::vector<LexWord> tokens;
    Node* root = nullptr;
    ParseError error = ParseErrorNone;
    int errorOffset = -1;
    int queryLength = 0;
    int bracketDepth = 0;
};

}  // namespace kelbo
