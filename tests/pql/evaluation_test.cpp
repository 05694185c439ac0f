// Queries evaluated on every position pgn-extract finds in games of random
// moves and in its own ECO file, against counts made from the EPD text.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "common/testdata.h"
#include "core/board/bitboards.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "gamedb/pql/parser.h"
#include "pqlpositions.h"

using pqltest::Position;
using quorvel::ChessVariant;

namespace {

using Oracle = std::function<bool(const Position&)>;

// A query and a predicate that works out the same answer from the position's squares, without the
// parser.
struct Case {
    std::string query;
    Oracle expected;
};

// Turns a square name into the board index, which runs from a8 = 0 along the ranks down to h1 =
// 63. For "e4" that is 4 + 8 * (8 - 4) = 36. It reads two characters and doesn't check them.
int sq(const char* s) { return (s[0] - 'a') + 8 * ('8' - s[1]); }

// Pattern squares (board index) to pieces, from "Kg1 Pf2 ..." words.
std::map<int, char> patternOf(std::initializer_list<const char*> words)
{
    // The first character of a word is the piece and the rest its square: "Kg1" puts K at index
    // 62.
    std::map<int, char> m;
    for (const char* w : words) m[sq(w + 1)] = w[0];
    return m;
}

std::map<int, char> patternOfFen(const Position& p)
{
    std::map<int, char> m;
    for (int s = 0; s < 64; s++)
        if (p.at[static_cast<size_t>(s)] != '.') m[s] = p.at[static_cast<size_t>(s)];
    return m;
}

// The side and the kind of a piece are compared apart from each other, and an empty square has a
// value of its own in both. White rook against black rook is one wrong colour and no wrong type.
char colourOf(char c) { return c == '.' ? '.' : Position::isWhite(c) ? 'w' : 'b'; }
char typeOf(char c) { return c == '.' ? '.' : static_cast<char>(std::tolower(c)); }

// The pattern's pieces stand in the position, up to t wrong colours and up to
// t wrong types.
bool within(const std::map<int, char>& pattern, const std::array<char, 64>& at, int t)
{
    // Colours and types have separate limits. A missing piece uses up one of each, while a wrong
    // colour on one square and a wrong type on another still pass with t = 1. Squares outside the
    // pattern aren't looked at, so extra pieces don't count.
    int colours = 0, types = 0;
    for (const auto& [s, c] : pattern) {
        if (colourOf(at[static_cast<size_t>(s)]) != colourOf(c)) colours++;
        if (typeOf(at[static_cast<size_t>(s)]) != typeOf(c)) types++;
    }
    return colours <= t && types <= t;
}

// Compares all 64 squares, so pieces that stand beside the pattern count as errors too, unlike in
// within().
bool equalUpTo(const std::map<int, char>& pattern, const Position& p, int t)
{
    int colours = 0, types = 0;
    for (int s = 0; s < 64; s++) {
        auto it = pattern.find(s);
        const char a = it == pattern.end() ? '.' : it->second, b = p.at[static_cast<size_t>(s)];
        if (colourOf(a) != colourOf(b)) colours++;
        if (typeOf(a) != typeOf(b)) types++;
    }
    return colours <= t && types <= t;
}

// The reverse of within(): the pattern is spread over an empty board and the position's pieces are
// looked up in it. Pieces the position has beyond the pattern count, pattern pieces that are
// missing from it don't.
bool positionWithin(const std::map<int, char>& pattern, const Position& p, int t)
{
    std::array<char, 64> board;
    board.fill('.');
    for (const auto& [s, c] : pattern) board[static_cast<size_t>(s)] = c;
    return within(patternOfFen(p), board, t);
}

// Every placement of the pattern on the board: any file offset; rank offsets
// only where no pawn lands on the last rank it moves toward.
bool shiftedWithin(const std::map<int, char>& pattern, const Position& p, int t)
{
    // Offsets up to 7 either way reach each placement that can fit; those that push a piece off
    // the board are thrown out below.
    for (int dy = -7; dy <= 7; dy++) {
        for (int dx = -7; dx <= 7; dx++) {
            int colours = 0, types = 0;
            bool fits = true;
            for (const auto& [s, c] : pattern) {
                const int f = Position::file(s) + dx, r = Position::rank(s) + dy;
                // A pawn of either colour rules a shift out if it goes up onto rank 8 or down onto
                // rank 1. Pd4 can go up by 3 to d7 but not by 4, and down by 2 to d2 but not by 3.
                // Without a rank shift the pawn rule doesn't apply.
                if (f < 0 || f > 7 || r < 1 || r > 8
                    || (typeOf(c) == 'p' && ((dy > 0 && r == 8) || (dy < 0 && r == 1)))) {
                    fits = false;
                    break;
                }
                // The same index as in sq(), here from a file counted from 0 and a rank counted
                // from 1.
                const char there = p.at[static_cast<size_t>(f + 8 * (8 - r))];
                colours += colourOf(there) != colourOf(c);
                types += typeOf(there) != typeOf(c);
            }
            // The counts are partial when the loop broke off, so fits has to be asked along with
            // them. One matching placement is enough.
            if (fits && colours <= t && types <= t) return true;
        }
    }
    return false;
}

// Holds the positions and their bitboards for the whole suite. They are made once, as there are
// tens of thousands of them and each query runs over the full list.
class PqlEvaluation : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string program = qvgtest::findProgram("pgn-extract");
        // Without the program the list stays empty, and SetUp() then skips each test.
        if (program.empty()) return;
        qvgtest::TempDir dir;
        const std::string eco = "/usr/share/pgn-extract/eco.pgn";
        // The ECO file is passed on only if it can be opened.
        positions = pqltest::pgnExtractPositions(program, dir, 400, 29, std::ifstream(eco) ? eco : "");
        std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(ChessVariant::standard));
        for (const auto& p : positions) {
            // One board serves for all positions, as newGame() sets it up afresh each time. The
            // result is stored at the same index as its position, and expectCounts() relies on
            // this pairing. The vector's unique_ptr takes over the new object.
            board->newGame(p.fen);
            records.emplace_back(board->posToBitboards());
        }
    }
    static void TearDownTestSuite()
    {
        records.clear();
        positions.clear();
    }
    void SetUp() override
    {
        // A skip in SetUp() keeps the test's body from running, so the bodies can index positions
        // without asking whether it is empty.
        if (positions.empty()) GTEST_SKIP() << "pgn-extract not installed (bash scripts/install-deps)";
    }

    // Positions where the query holds and where the oracle does; both counts
    // and each position must agree.
    static void expectCounts(const std::string& query, const Oracle& oracle, int* found = nullptr)
    {
        // The query is parsed once and then evaluated on each record. If it doesn't parse, the
        // assertion leaves only this function and found isn't written, so callers set it to 0
        // beforehand.
        kelbo::Parser parser;
        ASSERT_TRUE(parser.parse(ChessVariant::standard, query.c_str()))
            << query << ": " << parser.getErrorString() << " at " << parser.getErrorOffset();
        int ours = 0, theirs = 0, mismatches = 0;
        for (size_t i = 0; i < positions.size(); i++) {
            const bool a = parser.evaluate(records[i].get());
            const bool b = oracle(positions[i]);
            ours += a;
            theirs += b;
            // Prints the first three mismatches only, to keep a broken query from flooding the
            // log. Comparing each position matters because errors in both directions could cancel
            // out in the totals.
            if (a != b && mismatches++ < 3) ADD_FAILURE() << query << " on " << positions[i].fen << ": " << a;
        }
        EXPECT_EQ(ours, theirs) << query;
        if (found) *found = ours;
    }

    static std::vector<Position> positions;
    static std::vector<std::unique_ptr<quorvel::BitboardBase>> records;
};

std::vector<Position> PqlEvaluation::positions;
std::vector<std::unique_ptr<quorvel::BitboardBase>> PqlEvaluation::records;

TEST_F(PqlEvaluation, ManyPositionsOfEveryKind)
{
    EXPECT_GT(positions.size(), 60000u) << positions.size();
    // Makes sure that rare material occurs at all; otherwise a query like "q = 3" would agree with
    // its oracle by finding nothing on both sides.
    int threeQueens = 0;
    for (const auto& p : positions) threeQueens += p.count('q') == 3;
    EXPECT_GT(threeQueens, 10);
}

TEST_F(PqlEvaluation, CountsAndArithmetic)
{
    // These build predicates on a piece and its square for Position::count(). Files count from 0
    // and ranks from 1. The default square in white and black lets them be called with a piece
    // alone.
    auto file = [](int f) { return [f](char, int s) { return Position::file(s) == f; }; };
    auto rank = [](int r) { return [r](char, int s) { return Position::rank(s) == r; }; };
    auto white = [](char c, int = 0) { return Position::isWhite(c); };
    auto black = [](char c, int = 0) { return Position::isBlack(c); };
    // The queries made of numbers pin down the grammar. "8 - 3 - 2" is 3 because it groups from
    // the left; from the right it would be 7. Division drops the remainder, so "(P + p) / 3 > 3"
    // needs 12 pawns, and "16 / (p + 1) = 2" holds for 5 to 7 black pawns. Dividing by zero gives
    // 0. "N > 1 = 1" means N > (1 = 1), which is N > 1.
    const std::vector<Case> cases = {
        {"q = 3", [](const Position& p) { return p.count('q') == 3; }},
        {"Q", [](const Position& p) { return p.count('Q') > 0; }},
        {"4 = white6", [&](const Position& p) {
             // A digit right after the piece is a rank: white6 counts the white pieces on rank 6.
             return p.count([&](char c, int s) { return white(c) && rank(6)(c, s); }) == 4; }},
        {"white6 = 2", [&](const Position& p) {
             return p.count([&](char c, int s) { return white(c) && rank(6)(c, s); }) == 2; }},
        {"P[d4, e5, f4, g4] = 4 and kb7", [](const Position& p) {
             return p.at[sq("d4")] == 'P' && p.at[sq("e5")] == 'P' && p.at[sq("f4")] == 'P'
                 && p.at[sq("g4")] == 'P' && p.at[sq("b7")] == 'k'; }},
        {"P[d4,e4] + p[d5 , e5] >= 3", [](const Position& p) {
             // Each comparison adds 0 or 1, so the sum is the number of listed squares that hold
             // the right pawn.
             return (p.at[sq("d4")] == 'P') + (p.at[sq("e4")] == 'P') + (p.at[sq("d5")] == 'p')
                 + (p.at[sq("e5")] == 'p') >= 3; }},
        {"r[d4, d5, e4, e5] = 1", [](const Position& p) {
             int n = 0;
             for (auto s : {"d4", "d5", "e4", "e5"}) n += p.at[sq(s)] == 'r';
             return n == 1; }},
        {"black[a-c] > 8", [&](const Position& p) {
             return p.count([&](char c, int s) { return black(c) && Position::file(s) <= 2; }) > 8; }},
        {"B[c-f] + b[c-f] == 2", [](const Position& p) {
             // Files count from 0, so c to f is 2 to 5.
             return p.count([](char c, int s) {
                        return (c == 'B' || c == 'b') && Position::file(s) >= 2 && Position::file(s) <= 5; }) == 2; }},
        {"w[2 - 3] < 5", [&](const Position& p) {
             return p.count([&](char c, int s) { return white(c) && Position::rank(s) >= 2 && Position::rank(s) <= 3; }) < 5; }},
        {"n[a1-h8] > 0", [](const Position& p) {
             // A range between two squares runs along the board index and isn't a rectangle: h8 is
             // 7 and a1 is 56, so a8 to g8 (0 to 6) and b1 to h1 (57 to 63) are left out.
             return p.count([](char c, int s) { return c == 'n' && s >= 7 && s <= 56; }) > 0; }},
        {"Pa + Ph + pa + ph > 2", [&](const Position& p) {
             return p.count([&](char c, int s) { return (c == 'P' || c == 'p') && (file(0)(c, s) || file(7)(c, s)); }) > 2; }},
        {"white >= 10 and black < 5", [&](const Position& p) { return p.count(white) >= 10 && p.count(black) < 5; }},
        {"black - white >= 6", [&](const Position& p) { return p.count(black) - p.count(white) >= 6; }},
        {"b > 1 or black < 3", [&](const Position& p) { return p.count('b') > 1 || p.count(black) < 3; }},
        {"w = white", [](const Position&) { return true; }},
        {"K[e1] and k[e8] and Q = 0", [](const Position& p) {
             return p.at[sq("e1")] == 'K' && p.at[sq("e8")] == 'k' && p.count('Q') == 0; }},
        {"8 - 3 - 2 = 3", [](const Position&) { return true; }},
        {"8 - 3 - 2 = 7", [](const Position&) { return false; }},
        {"(8 - 3) - 2 = 3", [](const Position&) { return true; }},
        {"64 / 4 / 2 = 8", [](const Position&) { return true; }},
        {"N / 0 = 0", [](const Position&) { return true; }},
        {"P - p - N > 0", [](const Position& p) { return p.count('P') - p.count('p') - p.count('N') > 0; }},
        {"Q + R * 2 >= 5", [](const Position& p) { return p.count('Q') + p.count('R') * 2 >= 5; }},
        {"(P + p) / 3 > 3", [](const Position& p) { return (p.count('P') + p.count('p')) / 3 > 3; }},
        {"16 / (p + 1) = 2", [](const Position& p) { return 16 / (p.count('p') + 1) == 2; }},
        {"P[2] <> 8 or p[7] <= 3", [&](const Position& p) {
             return p.count([&](char c, int s) { return c == 'P' && rank(2)(c, s); }) != 8
                 || p.count([&](char c, int s) { return c == 'p' && rank(7)(c, s); }) <= 3; }},
        {"R != r and R > 0", [](const Position& p) { return p.count('R') != p.count('r') && p.count('R') > 0; }},
        {"Q = 2 or q = 2 and k[h8]", [](const Position& p) {
             // "and" binds tighter than "or": two white queens are enough wherever the black king
             // stands.
             return p.count('Q') == 2 || (p.count('q') == 2 && p.at[sq("h8")] == 'k'); }},
        {"N > 1 = 1", [](const Position& p) { return p.count('N') > 1; }},   // N > (1 = 1)
    };
    for (const auto& c : cases) expectCounts(c.query, c.expected);
}

TEST_F(PqlEvaluation, FenSets)
{
    // Positions far into a game, and one right after a double pawn push.
    std::vector<const Position*> picks = {&positions[positions.size() / 3], &positions[positions.size() / 2]};
    for (const auto& p : positions) {
        // A set en passant square alone isn't enough. The key must also be longer than the 64
        // squares, one more character and the castling rights, so that this pick tests a key with
        // something beyond them.
        if (p.enpassant >= 0 && p.keyText().size() > 64 + 1 + p.castling.size()) {
            picks.push_back(&p);
            break;
        }
    }
    // Two picks are fixed, so a size of 3 shows that the loop found its position. The pointers
    // stay valid because the list isn't changed while the tests run.
    ASSERT_EQ(picks.size(), 3u);
    for (const auto* pick : picks) {
        const std::string key = pick->keyText();
        int found = 0;
        expectCounts("fen[" + pick->fen + "]", [&](const Position& p) { return p.keyText() == key; }, &found);
        // The picked position is itself in the list, so its own query must find at least one.
        EXPECT_GE(found, 1);
    }
    // The start position and the one after 1. e4 as a set, and bare.
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    // The en passant square is e3, although no black pawn stands where it could capture there.
    const std::string e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    Position ps, pe;
    ASSERT_TRUE(pqltest::readPosition(start, ps));
    ASSERT_TRUE(pqltest::readPosition(e4, pe));
    // The FENs hold spaces themselves, so the comma is what separates them. The set matches a
    // position equal to either one.
    expectCounts("fen[" + start + ", " + e4 + "]",
                 [&](const Position& p) { return p.keyText() == ps.keyText() || p.keyText() == pe.keyText(); });
    // A FEN without the brackets is a query too and means that one position.
    expectCounts(e4, [&](const Position& p) { return p.keyText() == pe.keyText(); });
}

TEST_F(PqlEvaluation, Patterns)
{
    const auto castled = patternOf({"Kg1", "Pf2", "Pg2", "Re2", "Be3"});
    const auto rooks = patternOf({"Ra1", "Rh1", "ra8", "rh8"});
    const auto pawns = patternOf({"Pd4", "pd5", "Pe4"});
    // The sign after the pieces picks the comparison. "<" asks that the pattern stands in the
    // position, "#" that it does so at some shifted place, ">" that either one stands in the
    // other, and "=" that the whole boards agree. A number after it is the tolerance, and commas
    // are optional.
    std::vector<Case> cases = {
        {"{K[g1], P[f2, g2],R[e2],B[e3], <}", [&](const Position& p) { return within(castled, p.at, 0); }},
        {"{K[g1] P[f2 g2] R[e2] B[e3] <}", [&](const Position& p) { return within(castled, p.at, 0); }},
        {"{K[g1], P[f2, g2],R[e2],B[e3], <, 1}", [&](const Position& p) { return within(castled, p.at, 1); }},
        {"{K[g1], P[f2, g2],R[e2],B[e3], #}", [&](const Position& p) { return shiftedWithin(castled, p, 0); }},
        {"{Pd4 pd5 Pe4 #}", [&](const Position& p) { return shiftedWithin(pawns, p, 0); }},
        {"{Pd4 pd5 Pe4 # 1}", [&](const Position& p) { return shiftedWithin(pawns, p, 1); }},
        {"{Ra1 Rh1 ra8 rh8 <}", [&](const Position& p) { return within(rooks, p.at, 0); }},
        {"{Ra1 Rh1 ra8 rh8 > 2}", [&](const Position& p) {
             // With a tolerance of 2 this holds if at most two colours and two types are wrong on
             // the four rook squares, or if the position's own pieces miss the pattern by no more
             // than that.
             return within(rooks, p.at, 2) || positionWithin(rooks, p, 2); }},
        {"{Ra1 Rh1 ra8 rh8 Ke1 ke8 Pa2 pa7 Pb2 = 3}", [&](const Position& p) {
             return equalUpTo(patternOf({"Ra1", "Rh1", "ra8", "rh8", "Ke1", "ke8", "Pa2", "pa7", "Pb2"}), p, 3); }},
    };
    // Whole positions as "=" patterns: their placement again, whatever the
    // side to move, castling rights or en passant square.
    for (size_t i : {positions.size() / 5, positions.size() / 4, positions.size() / 2}) {
        const Position& pick = positions[i];
        // The lambdas below copy this map. They run after the loop, when it is gone, so a
        // reference to it would dangle; castled, rooks and pawns live until the end of the test
        // and can be captured by reference.
        const auto whole = patternOfFen(pick);
        // Cuts the FEN at its first space, which leaves the piece placement alone.
        cases.push_back({"{" + pick.fen.substr(0, pick.fen.find(' ')) + " =}",
                         [whole](const Position& p) { return equalUpTo(whole, p, 0); }});
        // A tolerance of 2 takes in positions that are one quiet move away: the square left and
        // the square reached are wrong in colour and in type, which makes two of each.
        cases.push_back({"{" + pick.fen.substr(0, pick.fen.find(' ')) + ", =, 2}",
                         [whole](const Position& p) { return equalUpTo(whole, p, 2); }});
        cases.push_back({"{" + pick.fen.substr(0, pick.fen.find(' ')) + " >}",
                         [whole](const Position& p) { return within(whole, p.at, 0) || positionWithin(whole, p, 0); }});
    }
    for (const auto& c : cases) {
        int found = 0;
        expectCounts(c.query, c.expected, &found);
        // Only the exact whole-board queries end in "=}"; those with a tolerance have a number
        // before the brace. Each exact one was made from a position in the list and must find at
        // least that one.
        if (c.query.find("=}") != std::string::npos) {
            EXPECT_GE(found, 1) << c.query;
        }
    }
}

}  // namespace
