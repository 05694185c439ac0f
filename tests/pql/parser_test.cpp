// The lexer and parser: tokens, the trees they build, error codes, messages
// and the offsets of failures.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/board/bitboards.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "gamedb/pql/operators.h"
#include "gamedb/pql/parser.h"

using kelbo::Node;
using kelbo::Parser;
using quorvel::ChessVariant;

namespace {

// One query that must fail: code is the value expected from getError(), and offset counts
// characters from the start of the query, beginning at 0. In "Q = 2147483648" the number begins at
// 4, so the case reads 2, 4.
struct ErrorCase {
    std::string query;
    int code;
    int offset;
};

// Builds bracket runs too long to write out; n of 0 or less gives an empty string.
std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; i++) out += s;
    return out;
}

// "Q + Q + ... + Q" with n operands, joined by sep.
std::string chain(const std::string& operand, const std::string& sep, int n)
{
    // The first operand goes in before the loop, so n operands get n - 1 separators: chain("Q", "
    // + ", 3) gives "Q + Q + Q". An n below 1 still gives one operand.
    std::string s = operand;
    for (int i = 1; i < n; i++) s += sep + operand;
    return s;
}

// The result of parse() is ignored on purpose: strings such as "#,()[]{}" are no valid query, and
// the token list must be readable after a failed parse too.
TEST(PqlLexer, TokenTypesAndTexts)
{
    struct Case {
        std::string query;
        // Pairs of token type and exact text. The text matters as much as the type, since a FEN
        // token keeps its inner and trailing blanks.
        std::vector<std::pair<int, std::string>> tokens;
    };
    // Blanks decide how digits are read. "5-3 = 2" starts a FEN-like token, type 3, that runs up
    // to the "=" and keeps its trailing blank, while "Q = 3" gives a plain number, type 2. "&&",
    // "||", "?" and the byte 0x80 leave no token at all. In that literal the blank after \x80 also
    // ends the hex escape; without it the B would be read as a further hex digit.
    const std::vector<Case> cases = {
        {"Q = 3", {{1, "Q"}, {10, "="}, {2, "3"}}},
        {"Q=3", {{1, "Q"}, {10, "="}, {2, "3"}}},
        {"kb7 and white6 or Pa", {{1, "kb7"}, {4, "and"}, {1, "white6"}, {5, "or"}, {1, "Pa"}}},
        {"a+b-c*d /e", {{1, "a"}, {6, "+"}, {1, "b"}, {7, "-"}, {1, "c"}, {8, "*"}, {1, "d"}, {9, "/"}, {1, "e"}}},
        {"<= >= <> != == < >", {{10, "<="}, {10, ">="}, {10, "<>"}, {10, "!="}, {10, "=="}, {10, "<"}, {10, ">"}}},
        {"#,()[]{}", {{11, "#"}, {12, ","}, {13, "("}, {13, ")"}, {13, "["}, {13, "]"}, {13, "{"}, {13, "}"}}},
        {"Q && R || ? \x80 B", {{1, "Q"}, {1, "R"}, {1, "B"}}},
        {"fen[8/8/8/8/8/8/8/K6k w - - 0 1]", {{1, "fen"}, {13, "["}, {3, "8/8/8/8/8/8/8/K6k w - - 0 1"}, {13, "]"}}},
        {"rnbqkbnr/pppppppp and Q", {{3, "rnbqkbnr/pppppppp and Q"}}},
        {"5-3 = 2", {{3, "5-3 "}, {10, "="}, {2, "2"}}},
        {"3k4", {{3, "3k4"}}},
        {"x\ny", {{1, "x"}, {1, "y"}}},
        {"2147483647", {{2, "2147483647"}}},
    };
    for (const auto& c : cases) {
        Parser p;
        p.parse(ChessVariant::standard, c.query.c_str());
        const auto& tokens = p.getTokens();
        // The sizes must agree before the loop indexes both lists with the same i. A failed ASSERT
        // leaves the whole test, so later cases are then not tried.
        ASSERT_EQ(tokens.size(), c.tokens.size()) << c.query;
        for (size_t i = 0; i < tokens.size(); i++) {
            EXPECT_EQ(tokens[i].type, c.tokens[i].first) << c.query << " #" << i;
            EXPECT_EQ(tokens[i].text, c.tokens[i].second) << c.query << " #" << i;
        }
    }
}

TEST(PqlLexer, OffsetsAreWhereTokensBegin)
{
    Parser p;
    // Two blanks put Q at 2, ">=" follows at 4 and takes two characters, the tab sits at 6, and
    // the number begins at 7. Blanks and tabs each count as one.
    ASSERT_TRUE(p.parse(ChessVariant::standard, "  Q >=\t12"));
    const auto& t = p.getTokens();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].offset, 2);
    EXPECT_EQ(t[1].offset, 4);
    EXPECT_EQ(t[2].offset, 7);
}

// The offset depends on the kind of error. A missing operand (codes 3 to 6) is reported at the end
// of the input, trailing blanks included, so "Q or  " gives 6. A missing close bracket (7) points
// at the bracket left open, the innermost one when there are several: "Q + (R * (N = 1" gives 9,
// not 4.
TEST(PqlParser, ErrorCodesMessagesAndOffsets)
{
    // Some rows guard narrow edges. 2147483648 is one above the largest 32-bit int, and 4294967297
    // would become 1 if it were cut to 32 bits. A run from a square to itself, "a1-a1", is
    // refused, as is one from a square to a file, "a1-c". "Q && R" fails at the R, because "&&"
    // gives no token and two pieces then stand side by side. An empty or unclosed fen set is
    // reported at the word fen, not at its bracket.
    const std::vector<ErrorCase> cases = {
        {"", 1, 0},
        {"  \n\t ", 1, 0},
        {"Q =< 3", 2, 2},
        {"Q = 2147483648", 2, 4},
        {"Q = 99999999999999999999", 2, 4},
        {"{Kg1, 4294967297}", 2, 6},
        {"Pz > 1", 2, 0},
        {"Pa9", 2, 0},
        {"P[a1-a1] = 1", 2, 2},
        {"P[a1-c] = 1", 2, 2},
        {"P[i4]", 2, 2},
        {"P[1-3] > 0", 2, 2},
        {"blackz", 2, 0},
        {"Q and", 3, 5},
        {"Q or  ", 3, 6},
        {"Q >=", 4, 4},
        {"Q +", 5, 3},
        {"Q -", 5, 3},
        {"Q *", 6, 3},
        {"Q /", 6, 3},
        {"(Q + R", 7, 0},
        {"Q + (R * (N = 1", 7, 9},
        {"(", 7, 0},
        {"P[d4, e5 = 2", 7, 1},
        {"Q && R", 8, 5},
        {"Q R", 8, 2},
        {"Q = 3 R", 8, 6},
        {"x = 3", 8, 0},
        {"Q and x", 8, 6},
        {"Q = 5-3", 8, 4},
        {"Q = ]", 8, 4},
        {"Q + ]", 8, 4},
        {"( )", 8, 2},
        {"{}", 8, 0},
        {"{white black w}", 8, 0},
        {"Q and {}", 8, 6},
        {"fen", 8, 0},
        {"fen x y z", 8, 0},
        {"fen [ 8/8/8/8/8/8/8/K6k w - - 0 1", 8, 0},
        {"fen[Q]", 8, 0},
    };
    for (const auto& c : cases) {
        // A new parser for each case keeps the error state of one query from hiding a fault in the
        // next.
        Parser p;
        EXPECT_FALSE(p.parse(ChessVariant::standard, c.query.c_str())) << c.query;
        EXPECT_EQ(p.getError(), c.code) << c.query;
        EXPECT_EQ(p.getErrorOffset(), c.offset) << c.query;
        EXPECT_NE(p.getErrorString(), "none") << c.query;
    }
}

TEST(PqlParser, Messages)
{
    // Both arrays are indexed by error code: queries[i] is a short query that ends in code i, and
    // expected[i] is its message. A new code needs an entry at the same place in both, and a
    // higher loop bound.
    const char* const expected[] = {"none", "no input", "wrong lexical", "missing condition", "missing comparison",
                                    "missing term", "missing factor", "missing close bracket", "input invalid"};
    const char* const queries[] = {"Q", "", "Q =< 1", "Q or", "Q =", "Q +", "Q *", "(Q", "Q Q"};
    for (int code = 0; code <= 8; code++) {
        Parser p;
        // Only code 0 stands for success, so the return value differs over the loop and the code
        // is compared instead.
        p.parse(ChessVariant::standard, queries[code]);
        EXPECT_EQ(p.getError(), code) << queries[code];
        EXPECT_EQ(p.getErrorString(), expected[code]);
        EXPECT_EQ(p.getErrorOffset(), code == 0 ? -1 : p.getErrorOffset());
    }
}

// Success has to show in every result at once: a true return, code 0, offset -1 and a root that
// calls itself valid.
TEST(PqlParser, ValidQueries)
{
    // Several of these sit next to a failing form in the error table. "Q = 5 - 3" passes while "Q
    // = 5-3" does not, and "w[1 - 3]" passes while "P[1-3]" does not, since digits joined to a
    // dash become one token. A pattern may end without its brace, as in "{Kg1 ke8 =", though an
    // open "(" is an error. A number may stand on the left, as in "4 = white6".
    const char* const queries[] = {
        "Q", "q = 3", "4 = white6", "P[d4, e5, f4, g4] = 4 and kb7", "r[d4, d5, e4, e5] = 2", "black[a-c] > 8",
        "B[c-f] + b[c-f] == 2", "white >= 10 and black < 5", "black - white >= 6", "Q = 5 - 3", "w[1 - 3] < 9",
        "fen[r2qkb1r/1p2nppp/p3p3/4Pb2/2BB4/P7/1P3PPP/RN1Q1RK1 b kq - 0 12]",
        "fen[rnbqkbnr/pp2pppp/2p5/3pP3/3P4/8/PPP2PPP/RNBQKBNR b KQkq - 0 3, "
        "rn1qkbnr/pp2pppp/2p5/3pPb2/3P4/5N2/PPP2PPP/RNBQKB1R b KQkq - 1 4]",
        "{K[g1], P[f2, g2],R[e2],B[e3], <}", "{K[g1], P[f2, g2],R[e2],B[e3], <, 1}",
        "{K[g1], P[f2, g2],R[e2],B[e3], #}", "((((Q))))", "Q = 2147483647", "{Kg1 ke8 =",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "Q > 0 and fen[8/8/8/8/8/8/8/K6k w - - 0 1"};
    for (const char* q : queries) {
        Parser p;
        EXPECT_TRUE(p.parse(ChessVariant::standard, q)) << q << ": " << p.getErrorString();
        EXPECT_EQ(p.getError(), 0) << q;
        EXPECT_EQ(p.getErrorOffset(), -1) << q;
        // ASSERT, not EXPECT, because the next line dereferences the root.
        ASSERT_NE(p.getRoot(), nullptr) << q;
        EXPECT_TRUE(p.getRoot()->isValid()) << q;
    }
}

// The operator becomes the root, with the piece as its left child and the number as its right. The
// piece letter is split into a type and a side, and with no squares named the bitboard pointer
// stays null instead of pointing to an empty or full board.
TEST(PqlParser, ComparisonTree)
{
    Parser p;
    ASSERT_TRUE(p.parse(ChessVariant::standard, "Q = 3"));
    const Node* r = p.getRoot();
    EXPECT_EQ(r->kind, kelbo::NodeOperator);
    EXPECT_EQ(r->operatorCode, kelbo::OpEqual);
    EXPECT_EQ(r->text, "=");
    ASSERT_NE(r->left, nullptr);
    EXPECT_EQ(r->left->kind, kelbo::NodePiece);
    EXPECT_EQ(r->left->text, "Q");
    EXPECT_EQ(r->left->pieceType, 2);
    EXPECT_EQ(r->left->side, quorvel::Side::white);
    EXPECT_EQ(r->left->squareBitboard, nullptr);
    ASSERT_NE(r->right, nullptr);
    EXPECT_EQ(r->right->kind, kelbo::NodeNumber);
    EXPECT_EQ(r->right->number, 3);
}

// Grouping changes results, so the tree itself is examined. 8 - 3 - 2 must be (8 - 3) - 2 = 3;
// grouped to the right it would be 8 - (3 - 2) = 7.
TEST(PqlParser, MinusAndDivideGroupLeftAndOrGroupRight)
{
    Parser p;
    ASSERT_TRUE(p.parse(ChessVariant::standard, "8 - 3 - 2 = 3"));
    // The root is the "=", so its left child is the whole subtraction. The outer minus holds the
    // last operand, 2, on its right and the inner 8 - 3 on its left.
    const Node* minus = p.getRoot()->left;
    ASSERT_EQ(minus->operatorCode, kelbo::OpMinus);
    EXPECT_EQ(minus->right->number, 2);
    EXPECT_EQ(minus->left->operatorCode, kelbo::OpMinus);
    EXPECT_EQ(minus->left->left->number, 8);

    ASSERT_TRUE(p.parse(ChessVariant::standard, "64 / 4 / 2 = 8"));
    // A plain 2 on the right means (64 / 4) / 2 = 8. Grouped to the right, that child would be the
    // division 4 / 2 and the result 32.
    EXPECT_EQ(p.getRoot()->left->right->number, 2);

    // "and" does not bind tighter than "or" here, unlike in C++ or SQL: the query means Q and (R
    // or N), so the "and" is the root.
    ASSERT_TRUE(p.parse(ChessVariant::standard, "Q and R or N"));
    EXPECT_EQ(p.getRoot()->operatorCode, kelbo::OpAnd);
    EXPECT_EQ(p.getRoot()->left->text, "Q");
    EXPECT_EQ(p.getRoot()->right->operatorCode, kelbo::OpOr);
}

// Upper case gives a white piece and lower case a black one. Colour names such as "white" have no
// piece type (-1) and Side::none, so only their text tells the colour.
TEST(PqlParser, PieceNamesAndSquares)
{
    struct Case {
        std::string query;
        std::string text;
        int type;
        quorvel::Side side;
        std::vector<int> squares;   // a8 = 0 .. h1 = 63
        size_t count;               // number of squares, when not listed
    };
    using quorvel::Side;
    // Squares count row by row from a8, so b7 is 8 + 1 = 9 and d4 is 4 * 8 + 3 = 35. Files or
    // ranks span full lines: "black[a-c]" is 3 * 8 = 24 squares, and "w[3 - 1]" shows that the
    // ends may be swapped. In "r[e4-e5, a]" the run 28..36 has 9 squares and the a-file 8; a4,
    // index 32, is in both, so 9 + 8 - 1 = 16 remain.
    const std::vector<Case> cases = {
        {"Q", "Q", 2, Side::white, {}, 0},
        {"q", "q", 2, Side::black, {}, 0},
        {"b", "b", 4, Side::black, {}, 0},
        {"B", "B", 4, Side::white, {}, 0},
        {"N", "N", 5, Side::white, {}, 0},
        {"p", "p", 6, Side::black, {}, 0},
        {"K", "K", 1, Side::white, {}, 0},
        {"R", "R", 3, Side::white, {}, 0},
        {"w", "w", -1, Side::none, {}, 0},
        {"white", "white", -1, Side::none, {}, 0},
        {"black", "black", -1, Side::none, {}, 0},
        {"kb7", "k", 1, Side::black, {9}, 1},
        {"white6", "white", -1, Side::none, {16, 17, 18, 19, 20, 21, 22, 23}, 8},
        {"Pa", "P", 6, Side::white, {0, 8, 16, 24, 32, 40, 48, 56}, 8},
        {"P[d4, e5, f4, g4]", "P", 6, Side::white, {28, 35, 37, 38}, 4},
        {"P[d4 e5,,f4 g4]", "P", 6, Side::white, {28, 35, 37, 38}, 4},
        {"black[a-c]", "black", -1, Side::none, {}, 24},
        {"B[c-f]", "B", 4, Side::white, {}, 32},
        {"w[3 - 1]", "w", -1, Side::none, {}, 24},
        {"n[a1-h8]", "n", 5, Side::black, {}, 50},
        {"n[h8-a1]", "n", 5, Side::black, {}, 50},
        {"r[e4-e5, a]", "r", 3, Side::black, {}, 16},   // 28..36 and the a-file share a4
    };
    for (const auto& c : cases) {
        Parser p;
        ASSERT_TRUE(p.parse(ChessVariant::standard, c.query.c_str())) << c.query << ": " << p.getErrorString();
        const Node* n = p.getRoot();
        EXPECT_EQ(n->kind, kelbo::NodePiece) << c.query;
        EXPECT_EQ(n->text, c.text) << c.query;
        EXPECT_EQ(n->pieceType, c.type) << c.query;
        EXPECT_EQ(n->side, c.side) << c.query;
        // A listed set of squares gives its own count; the count field is read only when the list
        // is empty.
        const size_t count = c.squares.empty() ? c.count : c.squares.size();
        EXPECT_EQ(n->squares.size(), count) << c.query;
        if (!c.squares.empty()) {
            // The node's squares come out in ascending order, so the expected list must be
            // ascending too, whatever the order in the query: e5 (28) comes before d4 (35).
            EXPECT_EQ(std::vector<int>(n->squares.begin(), n->squares.end()), c.squares);
        }
        if (count == 0) {
            EXPECT_EQ(n->squareBitboard, nullptr) << c.query;
        } else {
            ASSERT_NE(n->squareBitboard, nullptr) << c.query;
            EXPECT_EQ(quorvel::popCount(n->squareBitboard->bb), static_cast<int>(count)) << c.query;
            // Bitboards count from a1 = 0, square indexes from a8 = 0, and s ^ 56 turns one into
            // the other by flipping the rank: b7 is 9 and becomes bit 49. Together with the equal
            // bit count, this proves that the bitboard holds exactly the listed squares.
            for (int s : n->squares) EXPECT_TRUE(n->squareBitboard->bb >> (s ^ 56) & 1) << c.query << " " << s;
        }
    }
    // The run from h8 to a1 in index order, not a rectangle.
    Parser p;
    ASSERT_TRUE(p.parse(ChessVariant::standard, "n[a1-h8]"));
    // h8 is index 7 and a1 is 56, which makes 56 - 7 + 1 = 50 squares. A rectangle between these
    // corners would start at 0 and hold all 64.
    EXPECT_EQ(*p.getRoot()->squares.begin(), 7);
    EXPECT_EQ(*p.getRoot()->squares.rbegin(), 56);
}

// "=" binds tighter than "and", so the comparison becomes the left child. The right side is a bare
// piece, which is a complete condition without any comparison.
TEST(PqlParser, AndOverComparisonAndPiece)
{
    Parser p;
    ASSERT_TRUE(p.parse(ChessVariant::standard, "P[d4, e5, f4, g4] = 4 and kb7"));
    const Node* r = p.getRoot();
    EXPECT_EQ(r->operatorCode, kelbo::OpAnd);
    EXPECT_EQ(r->left->operatorCode, kelbo::OpEqual);
    EXPECT_EQ(r->right->kind, kelbo::NodePiece);
    EXPECT_EQ(r->right->squares, std::set<int>{9});
}

// Positions are kept as a set of hash keys: two different FEN strings give two keys, and the same
// string twice gives one.
TEST(PqlParser, FenSets)
{
    const std::string a = "rnbqkbnr/pp2pppp/2p5/3pP3/3P4/8/PPP2PPP/RNBQKBNR b KQkq - 0 3";
    const std::string b = "rn1qkbnr/pp2pppp/2p5/3pPb2/3P4/5N2/PPP2PPP/RNBQKB1R b KQkq - 1 4";
    Parser p;
    // The joined string is a temporary that lives until the end of the full expression, which
    // covers the parse() call that reads its characters.
    ASSERT_TRUE(p.parse(ChessVariant::standard, ("fen[" + a + ", " + b + "]").c_str()));
    EXPECT_EQ(p.getRoot()->kind, kelbo::NodeFenSet);
    EXPECT_EQ(p.getRoot()->hashKeys.size(), 2u);
    ASSERT_TRUE(p.parse(ChessVariant::standard, ("fen[" + a + "," + a + "]").c_str()));
    EXPECT_EQ(p.getRoot()->hashKeys.size(), 1u);

    // The key is the board's own; move counters play no part.
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(ChessVariant::standard));
    // The board must be set up from the FEN before its hashKey is read below. The query has the
    // counters 7 30 where this string has 0 3, and the keys must still agree.
    board->newGame(a);
    ASSERT_TRUE(p.parse(ChessVariant::standard, "fen[rnbqkbnr/pp2pppp/2p5/3pP3/3P4/8/PPP2PPP/RNBQKBNR b KQkq - 7 30]"));
    EXPECT_EQ(*p.getRoot()->hashKeys.begin(), board->hashKey);
}

// A FEN string the board cannot read stood for whatever the board was left
// with: a ninth rank left the start position, and the query found every game
// at its first move.
TEST(PqlParser, FenStringsTheBoardCannotReadAreErrors)
{
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
    // The offset is where the unreadable FEN string begins, not the word fen or the bracket. In
    // the two-string case that is 4 for "fen[", 43 for the placement, 13 for the remaining fields
    // and 2 for the comma and blank: 62. Each of the side to move "x", an en passant square on a1
    // and a placement without a side is enough to refuse the string inside fen[...].
    const std::vector<ErrorCase> cases = {
        {"fen[" + start + "/8 w KQkq - 0 1]", 8, 4},
        {"fen[xyz/abc]", 8, 4},
        {"fen[" + start + " w KQkq - 0 1, 8/8/8 w - - 0 1]", 8, 62},
        {"fen[k7/8/8/8/8/8/8/7K w - a1]", 8, 4},
        {"fen[k7/8/8/8/8/8/8/7K x - -]", 8, 4},
        {"fen[k7/8/8/8/8/8/8/7K]", 8, 4},
        {"8/8/8/8/8/8/8/8/8 w - -", 8, 0},
        {"Q and 9/8/8/8/8/8/8/K6k w - -", 8, 6},
        {"{8/8/8 w, <}", 8, 1},
        {"{Kg1, 8/8/8/8/8/8/8/8/8 <}", 8, 6},
    };
    for (const auto& c : cases) {
        Parser p;
        EXPECT_FALSE(p.parse(ChessVariant::standard, c.query.c_str())) << c.query;
        EXPECT_EQ(p.getError(), c.code) << c.query;
        EXPECT_EQ(p.getErrorOffset(), c.offset) << c.query;
    }

    // Counters play no part, an EPD line's operations may follow the four
    // fields, and a pattern takes a placement alone.
    for (const std::string q : {"fen[" + start + " w KQkq - 0 999999]", "fen[" + start + " w KQkq - hmvc 0; fmvn 1]",
                                "fen[" + start + " w KQkq]", start + " w KQkq - 0 1",
                                std::string("{8/8/8/8/8/8/5PPP/6K1, <}")}) {
        Parser p;
        EXPECT_TRUE(p.parse(ChessVariant::standard, q.c_str())) << q << ": " << p.getErrorString();
    }
    // A successful parse does not show which position the string stood for, so the query with EPD
    // operations is also evaluated against a board set up separately.
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(ChessVariant::standard));
    board->newGame(std::string());
    std::unique_ptr<quorvel::BitboardBase> position(board->posToBitboards());
    Parser p;
    ASSERT_TRUE(p.parse(ChessVariant::standard, ("fen[" + start + " w KQkq - hmvc 0; fmvn 1]").c_str()));
    EXPECT_TRUE(p.evaluate(position.get()));
}

// After the pieces come an optional operator and an optional tolerance, with commas as mere
// separators. Without an operator the pattern means equal, without a number the tolerance is 0,
// and when either is repeated the last one counts: "{Kg1 = 3 > 2}" gives greater with tolerance 2.
// Without "#" there is just one pattern.
TEST(PqlParser, Patterns)
{
    struct Case {
        std::string query;
        PatternOperand operand;
        int tolerance;
    };
    const std::vector<Case> cases = {
        {"{K[g1], P[f2, g2],R[e2],B[e3], <}", PatternOperandLess, 0},
        {"{K[g1], P[f2, g2],R[e2],B[e3], <, 1}", PatternOperandLess, 1},
        {"{K[g1] P[f2 g2] R[e2] B[e3] < 1}", PatternOperandLess, 1},
        {"{Kg1 = 3 > 2}", PatternOperandGreater, 2},
        {"{Kg1 ==}", PatternOperandEqual, 0},
        {"{Kg1}", PatternOperandEqual, 0},
        {"{8/8/8/8/8/8/8/6K1, Ra1 <}", PatternOperandLess, 0},
    };
    for (const auto& c : cases) {
        Parser p;
        ASSERT_TRUE(p.parse(ChessVariant::standard, c.query.c_str())) << c.query << ": " << p.getErrorString();
        const Node* n = p.getRoot();
        EXPECT_EQ(n->kind, kelbo::NodePattern) << c.query;
        EXPECT_EQ(n->patternOperand, c.operand) << c.query;
        EXPECT_EQ(n->tolerance, c.tolerance) << c.query;
        EXPECT_EQ(n->patterns.size(), 1u) << c.query;
    }

    // Pieces of FEN strings and piece names are laid over each other.
    Parser p;
    ASSERT_TRUE(p.parse(ChessVariant::standard, "{8/8/8/8/8/8/8/6K1, Ra1 <}"));
    // The patterns are held by a base pointer; the downcast relies on the query having been parsed
    // for standard chess.
    const auto* set = static_cast<const quorvel::ChessBitboard*>(p.getRoot()->patterns[0]);
    // Bits count from a1, so g1 from the FEN string is bit 6 and Ra1 is bit 0. Both must be
    // present in one word, 64 + 1 = 65.
    EXPECT_EQ(set->bbs[quorvel::ChessBitboard::WordWhite], (1ULL << 6) | 1ULL);
}

// The pieces stand on files e to g and ranks 1 to 3. That leaves shifts of -4 to +1 files and 0 to
// +5 ranks, six of each with the unshifted one, so 6 * 6 = 36 placements.
TEST(PqlParser, ShiftedPatternCopies)
{
    // Kg1 Pf2 Pg2 Re2 Be3: five ranks up at files a..f offsets (-4..+1),
    // none down (rank 1), and the own ranks four files left and one right.
    Parser p;
    ASSERT_TRUE(p.parse(ChessVariant::standard, "{K[g1], P[f2, g2],R[e2],B[e3], #}"));
    const auto& list = p.getRoot()->patterns;
    std::set<std::vector<uint64_t>> distinct;
    for (const auto* s : list) {
        // auto makes a copy, so the cuts below leave the parser's own pattern unchanged. The first
        // word and those from WordExtras on are taken out of the comparison, and two copies count
        // as the same when the words between them agree.
        auto w = static_cast<const quorvel::ChessBitboard*>(s)->bbs;
        w.resize(quorvel::ChessBitboard::WordExtras);
        w[0] = 0;
        distinct.insert(w);
    }
    EXPECT_EQ(distinct.size(), 6u * 6u);
    EXPECT_EQ(list.size(), distinct.size());   // each placement once

    // Pawns on rank 7 give no upward copies; a pattern on every rank none at all.
    ASSERT_TRUE(p.parse(ChessVariant::standard, "{Pb7 Nc5 #}"));
    EXPECT_GT(p.getRoot()->patterns.size(), 1u);
    for (const auto* s : p.getRoot()->patterns) {
        const auto& w = static_cast<const quorvel::ChessBitboard*>(s)->bbs;
        // The mask is the top byte, bits 56 to 63, which is rank 8. The pawn on b7 is bit 49; one
        // step up would make it bit 57 and show here.
        EXPECT_EQ(w[quorvel::ChessBitboard::WordPawns] & 0xFF00000000000000ULL, 0u);
    }
    // Pieces on both the a- and h-files and on ranks 1 and 8 block a shift in each direction, so
    // only the pattern as written remains.
    ASSERT_TRUE(p.parse(ChessVariant::standard, "{Ka1 Ra2 Ra3 Ra4 Ra5 Ra6 Ra7 Qh8 #}"));
    EXPECT_EQ(p.getRoot()->patterns.size(), 1u);
}

// Limits the depth of trees and brackets so that long input ends in an error instead of recursion
// as deep as the query. Each operator in a chain adds one level, so 256 operands fit and 257 do
// not.
TEST(PqlParser, NestingAndChainsStopAt256Levels)
{
    struct Case {
        std::string query;
        bool ok;
    };
    // Levels of different operators add up. 255 operands joined by "-" take 255 levels and the "="
    // above them one more, 256 in all; one operand more is too deep. "Q = 1" is two levels itself,
    // so 256 of them joined by "or" need 255 + 2 = 257. The strings of 200000 parts go far past
    // the limit.
    const std::vector<Case> cases = {
        {repeat("(", 256) + "Q" + repeat(")", 256), true},
        {repeat("(", 257) + "Q" + repeat(")", 257), false},
        {chain("Q", " + ", 256) + "", true},
        {chain("Q", " + ", 257), false},
        {chain("Q", " * ", 257), false},
        {chain("Q", " and ", 256), true},
        {chain("Q", " and ", 257), false},
        {chain("Q", " = ", 256), true},
        {chain("Q", " = ", 257), false},
        {chain("Q", " - ", 255) + " = 0", true},
        {chain("Q", " - ", 256) + " = 0", false},
        {chain("Q = 1", " or ", 128), true},
        {chain("Q = 1", " or ", 256), false},
        {chain("Q", " + ", 200000), false},
        {chain("Q", " or ", 200000), false},
        {chain("Q", " > ", 200000), false},
        {repeat("(", 200000), false},
    };
    for (const auto& c : cases) {
        Parser p;
        const bool ok = p.parse(ChessVariant::standard, c.query.c_str());
        // The message shows the first 60 characters and the size, since some of the queries are
        // hundreds of kilobytes long.
        EXPECT_EQ(ok, c.ok) << c.query.substr(0, 60) << " (" << c.query.size() << " bytes)";
        if (!c.ok) {
            // Too deep is reported as invalid input, even for 200000 open brackets, so the limit
            // must stop the parser before it reaches the end and finds a bracket missing.
            EXPECT_EQ(p.getError(), kelbo::ParseErrorInputInvalid) << c.query.substr(0, 60);
            EXPECT_GT(p.getErrorOffset(), 0);
        } else {
            EXPECT_LE(p.getRoot()->levels, Parser::MaxLevels);
        }
    }
}

// Piece letters and square names belong to standard chess and chess960; under xiangqi the same
// query fails.
TEST(PqlParser, OtherVariantsHaveNoPiecesOrSquares)
{
    Parser p;
    EXPECT_FALSE(p.parse(ChessVariant::xiangqi, "Q = 1"));
    EXPECT_NE(p.getError(), 0);
    EXPECT_TRUE(p.parse(ChessVariant::chess960, "Q = 1"));
    kelbo::LexWord w{kelbo::LexWordType, "Q", 0};
    // The node is built directly from a word token, without a parser, to reach selectSquare() for
    // this variant. There -1 means that the name gives no square.
    Node n(ChessVariant::xiangqi, w);
    EXPECT_EQ(n.selectSquare("e4"), -1);
    EXPECT_EQ(n.selectSquare("a", "c"), -1);
    EXPECT_EQ(n.selectSquare(""), 0);
}

// Each parse must clear what the one before left: the error of "(Q" may not survive into "Q", and
// the good tree of "Q" may not answer for the failed "Q R".
TEST(PqlParser, ReusedForManyQueries)
{
    Parser p;
    EXPECT_FALSE(p.parse(ChessVariant::standard, "(Q"));
    EXPECT_TRUE(p.parse(ChessVariant::standard, "Q"));
    EXPECT_EQ(p.getError(), 0);
    EXPECT_FALSE(p.parse(ChessVariant::standard, "Q R"));
    // After a failed parse, evaluate() answers false without needing a position, so a null pointer
    // will do here.
    EXPECT_FALSE(p.evaluate(nullptr));
}

TEST(PqlEvaluate, OnKnownPositions)
{
    struct Case {
        std::string fen;
        std::string query;
        bool holds;
    };
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    // The same group of white pieces three times: in place, two files to the left (king e1) and
    // three ranks up (king g4). The fixed "<" pattern fits only the first, while "#" also finds
    // the moved ones.
    const std::string castled = "6k1/8/8/8/8/4B3/4RPP1/6K1 w - - 0 1";
    const std::string left2 = "6k1/8/8/8/8/2B5/2RPP3/4K3 w - - 0 1";
    const std::string up3 = "6k1/8/4B3/4RPP1/6K1/8/8/8 w - - 0 1";
    // Arithmetic wraps at 32 bits: 2147483647 + 1 is below 0, and 2147483647 * 2 gives -2, written
    // as 0 - 2. Division by zero gives 0. The tolerance counts squares that differ, so a missing
    // rook and a bishop in its place are both one difference. With "<" extra pieces on the board
    // do no harm: the black king on g8 is not in the pattern.
    const std::vector<Case> cases = {
        {start, "Q", true},
        {start, "q = 3", false},
        {"k7/8/8/8/8/8/qqq5/K7 w - - 0 1", "q = 3", true},
        {start, "white6 = 0 and white2 = 8", true},
        {start, "b = 2 and black = 16 and w = 16 and white = 16", true},
        {start, "8 - 3 - 2 = 3", true},
        {start, "8 - 3 - 2 = 7", false},
        {start, "(8 - 3) - 2 = 3", true},
        {start, "Q / 0 = 0", true},
        {start, "2147483647 + 1 < 0", true},
        {start, "2147483647 * 2 = 0 - 2", true},
        {start, start, true},
        {start, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", false},
        {start, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1", false},
        {start, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 5 40", true},
        // An "=" pattern of the whole board: castling rights and side do not count.
        {start, "{rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR =}", true},
        {start, "{rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 =}", false},
        {start, "{rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 = 1}", true},
        {start, "{rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNB = 1}", true},
        {start, "{Ke1 >}", true},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", "{Ke1 Qd1 >}", true},
        {"8/8/8/8/8/8/8/3QK3 w - - 0 1", "{Ke1 >}", true},
        {"8/8/8/8/8/8/8/3QK3 w - - 0 1", "{Ke2 >}", false},
        {castled, "{K[g1], P[f2, g2],R[e2],B[e3], <}", true},
        {left2, "{K[g1], P[f2, g2],R[e2],B[e3], <}", false},
        {left2, "{K[g1], P[f2, g2],R[e2],B[e3], #}", true},
        {up3, "{K[g1], P[f2, g2],R[e2],B[e3], <}", false},
        {up3, "{K[g1], P[f2, g2],R[e2],B[e3], #}", true},
        {"6k1/8/8/8/8/4B3/4R1P1/6K1 w - - 0 1", "{K[g1], P[f2, g2],R[e2],B[e3], <}", false},
        {"6k1/8/8/8/8/4B3/4R1P1/6K1 w - - 0 1", "{K[g1], P[f2, g2],R[e2],B[e3], <, 1}", true},
        {"6k1/8/8/8/8/4B3/4RNP1/6K1 w - - 0 1", "{K[g1], P[f2, g2],R[e2],B[e3], <, 1}", true},
    };
    // One board serves all cases, so newGame() has to come before posToBitboards() each time, or
    // the previous position would be tested.
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(ChessVariant::standard));
    for (const auto& c : cases) {
        Parser p;
        ASSERT_TRUE(p.parse(ChessVariant::standard, c.query.c_str())) << c.query << ": " << p.getErrorString();
        board->newGame(c.fen);
        // The caller owns the bitboards that the board returns; the unique_ptr frees them after
        // each case.
        std::unique_ptr<quorvel::BitboardBase> set(board->posToBitboards());
        EXPECT_EQ(p.evaluate(set.get()), c.holds) << c.query << " on " << c.fen;
    }
}

}  // namespace
