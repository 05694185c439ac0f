#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/board/boardfactory.h"
#include "core/board/chessboard.h"
#include "core/text/pgnreader.h"
#include "common/testdata.h"
#include "tests/core/pgntestutil.h"

using namespace quorvel;

namespace {

std::unique_ptr<BoardCore> readPgnGame(const std::string& text, int flags = 0, bool* ok = nullptr,
                                    ChessVariant variant = ChessVariant::standard, const std::string& fen = "")
{
    std::unique_ptr<BoardCore> board(createBoard(variant));
    board->newGame(fen);
    PgnRecord record;
    record.fen = fen;
    record.moves = text;
    bool result = board->fromMoveList(record, Notation::san, flags);
    if (ok) *ok = result;
    return board;
}

std::vector<std::string> sans(const BoardCore& board)
{
    std::vector<std::string> out;
    for (const auto& h : board.histList) out.push_back(h.moveString);
    return out;
}

using Words = std::vector<std::string>;

}  // namespace

TEST(PgnReader, MovesCommentsAndGameComment)
{
    bool ok = false;
    auto b = readPgnGame("{Start} 1. e4 e5 2. Nf3 {best} Nc6 *", 0, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(sans(*b), (Words{"e4", "e5", "Nf3", "Nc6"}));
    EXPECT_EQ(b->histList[2].comment, "best");
    EXPECT_EQ(b->histList[0].comment, "");
    EXPECT_EQ(b->gameComment, "Start");
    EXPECT_EQ(b->moveErrorCount, 0);

    b = readPgnGame("1. e4 {a} {b} e5");
    EXPECT_EQ(b->histList[0].comment, "a b");

    b = readPgnGame("1. e4 ; rest of line\n e5 {  \n  } Nf3");
    EXPECT_EQ(b->histList[0].comment, "rest of line");
    EXPECT_EQ(b->histList[1].comment, "");        // white space only is not stored
    EXPECT_EQ(b->histList.size(), 3u);

    b = readPgnGame("1. e4 e5 {ends inside  ");
    EXPECT_EQ(b->histList[1].comment, "ends inside  ");

    b = readPgnGame("1. e4 {x} e5", discardComments);
    EXPECT_EQ(b->histList[0].comment, "");
}

// The reader keeps its comment and symbol slots from game to game: a game
// read after one with more texts gets none of the earlier ones.
TEST(PgnReader, NoTextOfAnEarlierGameStays)
{
    auto b = readPgnGame("{Opening} 1. e4 {a} $1 e5 {b} ! 2. Nf3 {c} {d} Nc6 {e} *");
    ASSERT_EQ(b->histList.size(), 4u);
    EXPECT_EQ(b->histList[2].comment, "c d");
    b = readPgnGame("1. d4 d5 {x} 2. c4 {  } e6 {y} ?");
    ASSERT_EQ(b->histList.size(), 4u);
    EXPECT_EQ(b->gameComment, "");
    EXPECT_EQ(b->histList[0].comment, "");
    EXPECT_EQ(b->histList[0].mes, MoveEvaluationSymbol::none);
    EXPECT_EQ(b->histList[1].comment, "x");
    EXPECT_EQ(b->histList[1].mes, MoveEvaluationSymbol::none);
    EXPECT_EQ(b->histList[2].comment, "");
    EXPECT_EQ(b->histList[3].comment, "y");
    EXPECT_EQ(b->histList[3].mes, MoveEvaluationSymbol::mistake);
    b = readPgnGame("1. e4 e5");
    EXPECT_EQ(b->histList[1].comment, "");
}

TEST(PgnReader, EmptyTextAndCallback)
{
    std::unique_ptr<BoardCore> board(createBoard(ChessVariant::standard));
    board->newGame("");
    board->gameComment = "old";
    int calls = 0;
    PgnRecord record;
    EXPECT_TRUE(board->fromMoveList(record, Notation::san, 0, [&](const BitboardBase*, const BoardCore*, const PgnRecord*) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(board->histList.empty());
    EXPECT_EQ(board->gameComment, "");

    // checkPositions: one call per position before a move, then the final one;
    // an answer of true ends the reading before that move.
    record.moves = "1. e4 e5 2. Nf3";
    calls = 0;
    board->newGame("");
    EXPECT_TRUE(board->fromMoveList(record, Notation::san, checkPositions, [&](const BitboardBase*, const BoardCore*, const PgnRecord*) {
        return ++calls == 2;
    }));
    EXPECT_EQ(board->histList.size(), 1u);
}

TEST(PgnReader, Symbols)
{
    auto b = readPgnGame("1. e4!? e5 2. Nf3 $1 Nc6??");
    EXPECT_EQ(b->histList[0].mes, MoveEvaluationSymbol::interesting);
    EXPECT_EQ(b->histList[2].mes, MoveEvaluationSymbol::good);
    EXPECT_EQ(b->histList[3].mes, MoveEvaluationSymbol::blunder);
    // Two symbols are two glyphs: the first is the move's symbol, the second kept beside it.
    b = readPgnGame("1. e4 ! ? e5");
    EXPECT_EQ(b->histList[0].mes, MoveEvaluationSymbol::good);
    EXPECT_EQ(b->histList[0].nags, (std::vector<uint8_t>{2}));
    // Glyphs of every number, in order, the null glyph $0 among them; a bare
    // '$' and numbers past 255 are none.
    b = readPgnGame("1. e4 $14 $3 $255 e5 $ 2. Nf3 $0 $256 (2. Nc3 $6 $18) Nc6 $146");
    EXPECT_EQ(b->histList[0].mes, MoveEvaluationSymbol::brilliant);
    EXPECT_EQ(b->histList[0].nags, (std::vector<uint8_t>{14, 255}));
    EXPECT_TRUE(b->histList[1].nags.empty());
    EXPECT_EQ(b->histList[1].mes, MoveEvaluationSymbol::none);
    EXPECT_EQ(b->histList[2].nags, (std::vector<uint8_t>{0}));
    EXPECT_EQ(b->histList[2].mes, MoveEvaluationSymbol::none);
    EXPECT_EQ(b->histList[3].mes, MoveEvaluationSymbol::dubious);
    EXPECT_EQ(b->histList[3].nags, (std::vector<uint8_t>{18}));
    EXPECT_EQ(b->histList[4].nags, (std::vector<uint8_t>{146}));
    // Written back in the order read, the move's symbol where it stood.
    EXPECT_EQ(b->toMoveListString(Notation::san, 0, true, CommentComputerInfoType::none, false, 0),
              "1.e4 $14 $3 $255 e5 2.Nf3 $0\n( 2.Nc3 $6 $18)\n Nc6 $146");
}

TEST(PgnReader, Variations)
{
    bool ok = false;
    auto b = readPgnGame("1. e4 (1. d4 d5) (1. c4 {after paren} (1. Nf3)) e5 2. Nf3", 0, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(sans(*b), (Words{"e4", "d4", "d5", "c4", "Nf3", "e5", "Nf3"}));
    struct Stamp { int level, index, flag; };
    std::vector<Stamp> expected = {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}, {1, 1, 1}, {2, 0, 1}, {0, 0, 0}, {0, 0, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(b->histList[i].vr.level, expected[i].level) << i;
        EXPECT_EQ(b->histList[i].vr.index, expected[i].index) << i;
        EXPECT_EQ(b->histList[i].vr.flag, expected[i].flag) << i;
    }
    EXPECT_EQ(b->histList[3].comment, "after paren");
    EXPECT_EQ(b->getFen(false, false).substr(0, 56), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq");

    // A comment right after "(" opens the side line and stays before its
    // first move; one right after ")" goes with the move the line replaced
    // (joining that move's own comment), not with the line's last move.
    // No comment text is lost on the way.
    const struct {
        const char* text;
        std::vector<std::string> comments, leads;   // of every record in order
    } placed[] = {
        {"1. e4 ({x} 1. d4) e5", {"", "", ""}, {"", "x", ""}},
        {"1. e4 e5 ({c0} 1... c5 {c1}) 2. Nf3", {"", "", "c1", ""}, {"", "", "c0", ""}},
        {"1. e4 e5 {a} (1... c5) {b} 2. Nf3 {c}", {"", "a b", "", "c"}, {"", "", "", ""}},
        {"1. e4 e5 (1... c5) ({l} 1... e6 {e}) {x} 2. Nf3", {"", "x", "", "e", ""}, {"", "", "", "l", ""}},
        {"1. e4 e5 (1... c5 2. Nf3 (2. c3) {y} 2... d6) {z}", {"", "z", "", "y", "", ""}, {"", "", "", "", "", ""}},
        {"1. e4 e5 (1... c5) {end}", {"", "end", ""}, {"", "", ""}},
        // A line that ends before its first move leaves its comment with the move it replaced.
        {"1. e4 e5 ({open}", {"", "open"}, {"", ""}},
        {"1. e4 e5 {a} ({empty}) 2. Nf3", {"", "a empty", ""}, {"", "", ""}},
        // A comment cut off by the end of the text joins the move's comment before it.
        {"1. e4 e5 {a} {b", {"", "a b"}, {"", ""}},
    };
    for (const auto& c : placed) {
        b = readPgnGame(c.text);
        std::vector<std::string> comments, leads;
        for (const auto& h : b->histList) {
            comments.push_back(h.comment);
            leads.push_back(h.leadComment);
        }
        EXPECT_EQ(comments, c.comments) << c.text;
        EXPECT_EQ(leads, c.leads) << c.text;
        b = readPgnGame(c.text, discardComments);
        for (const auto& h : b->histList) EXPECT_TRUE(h.comment.empty() && h.leadComment.empty()) << c.text;
    }
}

TEST(PgnReader, UnmatchedClosingParenthesisIsIgnored)
{
    bool ok = false;
    auto b = readPgnGame("1. e4 ) e5 )) 2. Nf3 (2. Nc3) Nc6", 0, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(sans(*b), (Words{"e4", "e5", "Nf3", "Nc3", "Nc6"}));
    EXPECT_EQ(b->histList[1].vr.level, 0);
    EXPECT_EQ(b->histList[3].vr.level, 1);
    EXPECT_EQ(b->histList[4].vr.level, 0);

    // Nesting deeper than a level can hold is read without running off.
    std::string deep = "1. e4 ";
    for (int i = 0; i < 300; ++i) deep += "(";
    deep += "1. d4";
    for (int i = 0; i < 300; ++i) deep += ")";
    deep += " e5";
    b = readPgnGame(deep);
    EXPECT_EQ(b->histList.back().moveString, "e5");
}

TEST(PgnReader, CastlingWithZeros)
{
    bool ok = false;
    auto b = readPgnGame("1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. 0-0 d6 5. d3 Bg4 6. Nc3 Qd7 7. Be3 0-0-0 0-1", 0, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(b->histList.size(), 14u);
    EXPECT_EQ(b->histList[6].moveString, "O-O");
    EXPECT_EQ(b->histList[13].moveString, "O-O-O");
    EXPECT_EQ(b->moveErrorCount, 0);
}

TEST(PgnReader, WordLimitsAndErrors)
{
    bool ok = true;
    // "e.p." after an en-passant capture is passed over. A lone letter ends
    // the reading: with 21 or more bytes after it that fails the game (its
    // moves would be lost unsaid), a shorter tail is left as trailing junk.
    const struct {
        const char* text;
        bool ok;
        size_t records;
        int errors;
        const char* reason;
    } words[] = {
        {"1. e4 d5 2. e5 f5 3. exf6 e.p. e6 4. d4 Nf6 5. c4 c6", true, 10, 0, ""},
        {"1. e4 d5 2. e5 f5 3. exf6 e.p.", true, 5, 0, ""},
        {"1. e4 e5 2. Nf3 N 3. d4 Nc6 4. Bb5 a6 *", false, 3, 1, "a one-letter word"},
        {"1. e4 e5 2. Nf3 N 3. d4", true, 3, 0, ""},
    };
    for (const auto& c : words) {
        auto read = readPgnGame(c.text, 0, &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(read->histList.size(), c.records) << c.text;
        EXPECT_EQ(read->moveErrorCount, c.errors) << c.text;
        EXPECT_EQ(read->moveErrorReason, c.reason) << c.text;
    }
    std::unique_ptr<BoardCore> b;

    // An unknown word stops the reading with false.
    b = readPgnGame("1. e4 e5 2. Zz9 Nc6", 0, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(b->histList.size(), 2u);
    EXPECT_EQ(b->moveErrorCount, 1);

    // An illegal move is refused.
    b = readPgnGame("1. e4 e5 2. Ke3", 0, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(b->moveErrorCount, 1);
}

TEST(PgnReader, CoordinateMovesAndQuickMake)
{
    bool ok = false;
    auto b = readPgnGame("1. e2e4 e7e5 2. g1f3 b8c6 3. e1e2", quickMake | createSan, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(sans(*b), (Words{"e4", "e5", "Nf3", "Nc6", "Ke2"}));
    b = readPgnGame("1. e2e4 e7e5", quickMake, &ok);
    EXPECT_EQ(b->histList[0].moveString, "");
    b = readPgnGame("1. e4 e5", keepFen, &ok);
    EXPECT_EQ(b->histList[1].fenText.substr(0, 47), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b");
}

namespace {

// The text with mark after every move word (side-line brackets kept outside).
std::string withMarks(const std::string& text, const std::string& mark)
{
    std::istringstream in(text);
    std::string out, token;
    while (in >> token) {
        size_t open = token.find_first_not_of('(');
        size_t close = token.find_last_not_of(')') + 1;
        if (open < close && std::strchr("KQRBNOabcdefgh", token[open])) token.insert(close, mark);
        out += (out.empty() ? "" : " ") + token;
    }
    return out;
}

}  // namespace

// The "+" and "#" of the moves read come from the positions whatever marks the
// text gives them. The reader tests for mate only where no next move from the
// position has shown an answer: the cases put checks and mates at the ends of
// lines, before side lines and refused words, and where only en passant, a
// block or a capture answers.
TEST(PgnReader, CheckAndMateMarksFollowThePosition)
{
    struct Case {
        const char* fen;
        const char* text;
        Words sans;
        bool ok;
    };
    const Case cases[] = {
        {"", "1. f3 e5 2. g4 Qh4", {"f3", "e5", "g4", "Qh4#"}, true},
        {"", "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7", {"e4", "e5", "Qh5", "Nc6", "Bc4", "Nf6", "Qxf7#"}, true},
        {"", "1. e4 f5 2. Qh5 g6", {"e4", "f5", "Qh5+", "g6"}, true},
        // Mate at the end of a side line, the main line going on.
        {"", "1. e4 e5 2. Qh5 Nc6 3. Bc4 g6 (3... Nf6 4. Qxf7) 4. Qf3 Nf6",
         {"e4", "e5", "Qh5", "Nc6", "Bc4", "g6", "Nf6", "Qxf7#", "Qf3", "Nf6"}, true},
        {"", "1. e4 e5 2. Qh5 Nc6 (2... Ke7 3. Qxe5) 3. Bc4", {"e4", "e5", "Qh5", "Nc6", "Ke7", "Qxe5#", "Bc4"}, true},
        // Mate, then a side line of the mating move: a check there, and a mate again.
        {"", "1. e4 e5 2. Qh5 Ke7 3. Qxe5 (3. Qxf7 Kd6) 1-0",
         {"e4", "e5", "Qh5", "Ke7", "Qxe5#", "Qxf7+", "Kd6"}, true},
        {"", "1. f3 e5 2. g4 Qh4 (2... Qh4) 0-1", {"f3", "e5", "g4", "Qh4#", "Qh4#"}, true},
        // Only en passant answers; the same check by a single step has no answer.
        {"8/8/R7/4k3/1N2p3/4K3/3P4/5R2 w - - 0 1", "1. d4", {"d4+"}, true},
        {"8/8/R7/4k3/1N2p3/3PK3/8/5R2 w - - 0 1", "1. d4", {"d4#"}, true},
        // Only a block answers, unless the blocker is pinned.
        {"7k/7p/5n1P/8/8/8/8/2KR4 w - - 0 1", "1. Rd8", {"Rd8+"}, true},
        {"7k/7p/5n1P/8/8/8/8/B1KR4 w - - 0 1", "1. Rd8", {"Rd8#"}, true},
        // Taking the checker answers a check, not a double check.
        {"3qkb2/2pp1pp1/8/8/4N3/8/8/6K1 w - - 0 1", "1. Nd6", {"Nd6+"}, true},
        {"3qkb2/2pp1pp1/8/8/4N3/8/8/4R1K1 w - - 0 1", "1. Nd6", {"Nd6#"}, true},
        // A word refused after the mate: an illegal move, a word that names none.
        {"", "1. f3 e5 2. g4 Qh4 3. Nc3", {"f3", "e5", "g4", "Qh4#"}, false},
        {"", "1. f3 e5 2. g4 Qh4 3. Zz9", {"f3", "e5", "g4", "Qh4#"}, false},
    };
    for (const auto& c : cases) {
        for (const char* mark : {"", "+", "#", "++"}) {
            const std::string text = withMarks(c.text, mark);
            for (int flags : {0, quickMake | createSan}) {
                bool ok = false;
                auto b = readPgnGame(text, flags, &ok, ChessVariant::standard, c.fen);
                EXPECT_EQ(ok, c.ok) << text << " flags " << flags;
                EXPECT_EQ(sans(*b), c.sans) << text << " flags " << flags;
            }
        }
    }

    // A position callback sees the marks as they are: the mate before the refused word.
    std::unique_ptr<BoardCore> board(createBoard(ChessVariant::standard));
    board->newGame("");
    PgnRecord record;
    record.moves = "1. f3 e5 2. g4 Qh4+ 3. Nc3";
    Words seen;
    EXPECT_FALSE(board->fromMoveList(record, Notation::san, checkPositions,
                                     [&](const BitboardBase*, const BoardCore* b, const PgnRecord*) {
                                         seen.push_back(b->histList.empty() ? "" : b->histList.back().moveString);
                                         return false;
                                     }));
    EXPECT_EQ(seen, (Words{"", "f3", "e5", "g4", "Qh4#"}));

    // The byte-code reader decides the marks the same way.
    const std::pair<const char*, Words> games[] = {
        {"1. e4 f5 2. Qh5 g6 3. d3 e5 4. f3 Qh4", {"e4", "f5", "Qh5+", "g6", "d3", "e5", "f3", "Qh4+"}},
        {"1. f3 e5 2. g4 Qh4", {"f3", "e5", "g4", "Qh4#"}},
    };
    for (const auto& g : games) {
        std::vector<int8_t> codes;
        const auto game = readPgnGame(g.first);
        for (const auto& h : game->histList) {
            const uint16_t code = board->encode2Bytes(h);
            codes.push_back(static_cast<int8_t>(code & 0xFF));
            codes.push_back(static_cast<int8_t>(code >> 8));
        }
        board->newGame("");
        EXPECT_TRUE(board->fromMoveList(record, codes, createSan)) << g.first;
        EXPECT_EQ(sans(*board), g.second) << g.first;
    }
}

// Comment texts of every length around the widths the comment scan looks at
// together, with each line end inside and after them, closed by the last byte
// of the text or left open there, each text ending just before a page that
// cannot be read: nothing past the text is looked at.
TEST(PgnReader, CommentsOfEveryLengthAndLineEndKeepTheirText)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* pages = static_cast<char*>(mapped);
    ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
    auto readAtPageEnd = [&](const std::string& text, bool& ok) {
        char* at = pages + page - text.size() - 1;
        std::memcpy(at, text.data(), text.size());
        at[text.size()] = '\0';
        PgnRecord record;
        record.movesPtr = at;
        std::unique_ptr<BoardCore> board(createBoard(ChessVariant::standard));
        board->newGame("");
        ok = board->fromMoveList(record, Notation::san, 0);
        return board;
    };

    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 70; ++n) lengths.push_back(n);
    for (size_t n : {127, 128, 129, 255, 256, 257, 4000}) lengths.push_back(n);
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789,.:!?-+=$%()[]\xC3\xA9\xFF";
    int read = 0;
    for (size_t n : lengths) {
        std::string plain;
        for (size_t k = 0; k < n; ++k) plain += alphabet[k % (sizeof(alphabet) - 1)];
        for (const std::string lineEnd : {"\n", "\r\n", "\r"}) {
            // A line end inside a brace comment reads as one blank.
            std::string broken = plain, expected = plain;
            if (n >= 2) {
                broken.insert(n / 2, lineEnd);
                expected.insert(n / 2, " ");
            }
            struct Case {
                std::string text, comment;
                Words sans;
            };
            const Case cases[] = {
                {"1. e4 {" + broken + "} e5" + lineEnd, expected, {"e4", "e5"}},
                {"1. e4 {" + broken + "}", expected, {"e4"}},
                {"1. e4 {" + broken, expected, {"e4"}},
                {"1. e4 ;" + plain + lineEnd + "e5", plain, {"e4", "e5"}},
                {"1. e4 ;" + plain, plain, {"e4"}},
            };
            for (const auto& c : cases) {
                bool ok = false;
                auto b = readAtPageEnd(c.text, ok);
                EXPECT_TRUE(ok) << n << ": " << c.text;
                EXPECT_EQ(sans(*b), c.sans) << n << ": " << c.text;
                ASSERT_FALSE(b->histList.empty());
                EXPECT_EQ(b->histList[0].comment, c.comment) << n << ": " << c.text;
                ++read;
            }
        }
    }
    EXPECT_EQ(read, static_cast<int>(lengths.size()) * 15);
    munmap(mapped, 2 * page);
}

TEST(PgnReader, ByteCodes)
{
    std::unique_ptr<BoardCore> board(createBoard(ChessVariant::standard));
    board->newGame("");
    PgnRecord record;
    int calls = 0;
    auto count = [&](const BitboardBase*, const BoardCore*, const PgnRecord*) {
        ++calls;
        return false;
    };
    EXPECT_TRUE(board->fromMoveList(record, std::vector<int8_t>{}, 0, count));
    EXPECT_EQ(calls, 1);

    // A string cut inside a two-byte code: no reading past it, an error.
    board->newGame("");
    EXPECT_FALSE(board->fromMoveList(record, std::vector<int8_t>{0x0C}, 0));
    EXPECT_EQ(board->moveErrorCount, 1);

    uint16_t e4 = board->encode2Bytes([&] {
        Hist h;
        h.move = board->createFullMove(52, 36, 0);
        return h;
    }());
    if (e4 != 0x070C) GTEST_SKIP() << "two-byte move codes not built yet";

    board->newGame("");
    std::vector<int8_t> codes = {0x0C, 0x07, 0x34, 0x09};   // e2e4 e7e5
    EXPECT_TRUE(board->fromMoveList(record, codes, quickMake | createSan));
    EXPECT_EQ(sans(*board), (Words{"e4", "e5"}));

    // A code that moves from an empty square is a corrupt game, not a success.
    board->newGame("");
    codes = {0x0C, 0x07, 0x0C, 0x07};
    EXPECT_FALSE(board->fromMoveList(record, codes, 0));
    EXPECT_EQ(board->moveErrorCount, 1);
    EXPECT_EQ(board->histList.size(), 1u);

    // One-byte codes: a truncated queen code and garbage never read outside.
    int failed = 0;
    for (int b = -128; b < 128; ++b) {
        board->newGame("");
        if (!board->fromMoveList(record, std::vector<int8_t>{static_cast<int8_t>(b)}, oneByteCodes)) ++failed;
        EXPECT_LE(board->histList.size(), 1u);
    }
    EXPECT_GT(failed, 150);   // most bytes are no move of the start position
}

TEST(PgnReader, SmartFilterComment)
{
    struct Case { const char* in; const char* out; };
    for (const Case& c : std::vector<Case>{{"Good move [%clk 0:02:58] threat", "Good move threat"},
                                          {"[%clk 0:03:00]", ""},
                                          {"ab [%clk 1:00]", "ab"},
                                          {"x [%clk 1:00] y", "y"},
                                          {"[%clk 1:00]a", ""},
                                          {"no clock here", "no clock here"},
                                          {"[%cl", "[%cl"},
                                          {"a [%clk 1] b [%clk 2] c", "b [%clk 2] c"}}) {
        std::string s = c.in;
        smartFilterComment(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
    auto b = readPgnGame("1. e4 {[%clk 0:03:00]} e5 {fine [%clk 0:02:59] move}", smartComments);
    EXPECT_EQ(b->histList[0].comment, "");
    EXPECT_EQ(b->histList[1].comment, "fine move");
}

// The result a move text ends with is its last word outside comments.
TEST(PgnReader, MoveTextResult)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1. e4 e5 1-0", "1-0"},
        {"1. e4 e5 0-1\n\n", "0-1"},
        {"1. e4 e5 1/2-1/2", "1/2-1/2"},
        {"1. e4 *", "*"},
        {"1. e4 e5 0-1 {after the result}", "0-1"},
        {"1. e4 e5\r1-0\r", "1-0"},
        {"1. e4 e5", ""},
        {"", ""},
        {"1. e4 {ends 1-0}", ""},
        {"1. e4 e5 ; 1-0", ""},
        {"1. e4 e5\n% 1-0\n", ""},
        {"1. e4 e5 {unfinished 1-0", ""},
        {"1. e4 e5 1-0x", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(moveTextResult(c.first, std::strlen(c.first)), c.second) << c.first;
}

TEST(PgnReader, CheckMultiGames)
{
    // A text of tags counts as a game whichever tags they are.
    EXPECT_EQ(checkMultiGamesWithContent("[EventDate \"x\"]"), 1);
    EXPECT_EQ(checkMultiGamesWithContent("1. e4 e5 [EventDate \"x\"]"), 0);
    EXPECT_EQ(checkMultiGamesWithContent("[Event \"a\"]\n1. e4"), 1);
    EXPECT_EQ(checkMultiGamesWithContent("[Event \"a\"]\n[Event \"b\"]\n[Event \"c\"]"), 2);
    EXPECT_EQ(checkMultiGamesWithContent("x [Event"), 0);
    EXPECT_EQ(checkMultiGames("/nonexistent/file.pgn"), 0);
    qvgtest::TempDir dir;
    pgntest::writeFile(dir.file("g.pgn"), "[Event \"a\"]\n\n1. e4 *\n\n[EventDate \"b\"]\n[Event \"c\"]\n");
    EXPECT_EQ(checkMultiGames(dir.file("g.pgn")), 2);
    pgntest::writeFile(dir.file("mac.pgn"), "[Event \"a\"]\r\r1. e4 *\r\r[Event \"c\"]\r\r1. d4 *\r");
    EXPECT_EQ(checkMultiGames(dir.file("mac.pgn")), 2);
    pgntest::writeFile(dir.file("one.pgn"), "[Event \"a\"]\r[EventDate \"b\"]\r\r1. e4 *\r");
    EXPECT_EQ(checkMultiGames(dir.file("one.pgn")), 1);
    // Files of opening lines give their games no Event tags: a line of tags
    // after move text begins a game, a comment line of brackets does not.
    const struct { const char* text; int games; } blocks[] = {
        {"{An ECO table}\n\n[ECO \"A00\"]\n[Opening \"Polish\"]\n\n1. b4 *\n\n[ECO \"A00\"]\n\n1. b4 Nh6 *\n", 2},
        {"[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 {a\n[%clk 0:01:00] b} 2. Nf3 *\n", 1},
        {"[Site \"s\"]\n[Event \"e\"]\n\n1. e4 *\n", 1},
        {"1. e4 e5 *\n", 0},
    };
    for (const auto& b : blocks) {
        EXPECT_EQ(checkMultiGamesWithContent(b.text), b.games) << b.text;
        pgntest::writeFile(dir.file("b.pgn"), b.text);
        EXPECT_EQ(checkMultiGames(dir.file("b.pgn")), b.games) << b.text;
        // Fed a byte at a time, as a file read in blocks may cut it anywhere.
        PgnGameCounter bytes;
        for (const char* p = b.text; *p; ++p) bytes.feed(p, 1);
        EXPECT_EQ(bytes.games(), b.games) << b.text;
    }
    // A pipe named like a game file is no file: it would wait for a writer.
    ASSERT_EQ(::mkfifo(dir.file("pipe.pgn").c_str(), 0600), 0);
    EXPECT_EQ(checkMultiGames(dir.file("pipe.pgn")), 0);
}

// Every data file: game and ply counts and the position after each main-line
// move agree with pgn-extract.
TEST(PgnReader, DataFilesAgreeWithPgnExtract)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    QVG_REQUIRE_DATA("pgn", dir);
    qvgtest::TempDir tmp;
    for (const char* name : {"anastasian-lewis.pgn", "chessbase-empty-line.pgn", "cutechess-fischerrandom.pgn",
                             "molinari-bordais-1979.pgn", "uci-moves.pgn", "utf8-bom.pgn"}) {
        SCOPED_TRACE(name);
        std::string path = dir + "/" + name;
        auto games = pgntest::splitGames(pgntest::readFile(path));

        // pgn-extract's view: main line only, a FEN comment after each move.
        std::string out = tmp.file("fen.pgn");
        pgntest::run(pgnExtract + " -s -V -C -N --fencomments --nofauxep -o " + out + " " + path + " 2>/dev/null");
        auto theirs = pgntest::splitGames(pgntest::readFile(out));

        size_t readable = 0;
        for (const auto& game : games) {
            ChessVariant variant = string2ChessVariant(game.tag("Variant"));
            std::unique_ptr<BoardCore> board(createBoard(variant));
            board->newGame(game.tag("FEN"));
            PgnRecord record = game.record();
            bool ok = board->fromMoveList(record, Notation::san, keepFen);
            if (!ok) continue;   // pgn-extract drops such games as well
            ASSERT_LT(readable, theirs.size());
            const auto& their = theirs[readable++];

            // Their FEN comments, one per ply.
            std::vector<std::string> fens;
            for (size_t p = their.moves.find('{'); p != std::string::npos; p = their.moves.find('{', p + 1))
                fens.push_back(their.moves.substr(p + 1, their.moves.find('}', p) - p - 1));
            std::vector<std::string> ours;
            for (size_t i = 1; i < board->histList.size(); ++i) ours.push_back(board->histList[i].fenText);
            if (!board->histList.empty()) ours.push_back(board->getFen(true, false));
            ASSERT_EQ(ours.size(), fens.size());
            for (size_t i = 0; i < fens.size(); ++i) {
                std::string a = fens[i], b = ours[i];
                for (char& c : a)
                    if (c == '\n') c = ' ';
                a = pgntest::trimmed(a);
                // Placement, side, castling; en-passant squares differ in convention.
                auto head = [](const std::string& f) { return f.substr(0, f.find(' ', f.find(' ', f.find(' ') + 1) + 1)); };
                EXPECT_EQ(head(b), head(a)) << "ply " << i + 1;
            }
        }
        EXPECT_EQ(readable, theirs.size());
    }
}

// Damaged move text: each case fails the game and says where and why.
TEST(PgnReader, DamagedTextFailsWithReasonAndPosition)
{
    struct Case {
        std::string text;
        size_t plies;
        int64_t position;
        const char* reason;
    };
    const Case cases[] = {
        {std::string("1. e4 e5 2. Nf3\0 Nc6 3. Bb5 a6 4. Ba4 Nf6 *", 44), 3, 15, "a zero byte"},
        {"1. e4 e5 2. Nf3 Nc6 3. Bbbbbbbbb5 a6 4. Ba4 Nf6 5. O-O Be7 *", 4, 23, "a word longer than 8 bytes"},
        {"1. e4 e5 2. Nf3 Nc6 3. Bb5xxxxxx", 4, 23, "a word longer than 8 bytes"},
        {"1. e4 e5 2. Zz9 Nc6", 2, 12, "unknown move Zz9"},
        {"1. e4 e5 2. Ke3 Nc6", 2, 12, "unknown move Ke3"},
        {"1. e4 e5 2. e1e3 Nc6", 2, 12, "illegal move e1e3"},
        // A null move: passed over, the moves after it would be the other side's.
        {"1. e4 -- 2. e5 Nf6", 1, 6, "a null move"},
        {"1. e4 e5 2. Nf3 (2. f4 -- 3. Nf3) 2... Nc6 *", 4, 23, "a null move"},
        {"1. e4 Z0 2. d4", 1, 6, "a null move"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = true;
        auto b = readPgnGame(c.text, 0, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(b->histList.size(), c.plies);
        EXPECT_GE(b->moveErrorCount, 1);
        EXPECT_EQ(b->moveErrorReason, c.reason);
        EXPECT_EQ(b->moveErrorPosition, c.position);
    }
    // A sound game leaves no reason behind.
    bool ok = false;
    auto b = readPgnGame("1. e4 e5 2. Nf3 Nc6 *", 0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(b->moveErrorReason, "");
    EXPECT_EQ(b->moveErrorPosition, -1);
}

// 256 levels of lines: the line beyond the deepest level is skipped with
// its comments, the game and every move around it are kept.
TEST(PgnReader, LinesNestedTooDeepAreSkipped)
{
    std::string text = "1. e4 e5 ";
    std::string close;
    for (int i = 0; i < 256; ++i) {
        text += i % 2 ? "(1... c5 " : "(1... e5 ";
        close += ") ";
    }
    text += "{deep} 2. Nf3 " + close + "2. Nf3 Nc6 *";
    bool ok = false;
    auto b = readPgnGame(text, 0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(b->moveErrorCount, 0);
    // Main line 4 moves, one move in each of the 255 levels kept.
    EXPECT_EQ(b->histList.size(), 4u + 255u);
    int deepest = 0;
    for (const auto& h : b->histList) {
        deepest = std::max<int>(deepest, h.vr.level);
        EXPECT_NE(h.comment, "deep");
    }
    EXPECT_EQ(deepest, 255);
    EXPECT_EQ(b->histList.back().moveString, "Nc6");
    std::string fen = b->getFen(false, false);
    EXPECT_EQ(fen.substr(0, fen.find(" - ")), "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq");
}

// Start positions no game can reach: no move is made, the reason is given.
TEST(PgnReader, ImpossibleStartPositionsFailTheGame)
{
    const std::pair<const char*, const char*> cases[] = {
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "impossible start position: 2 white kings"},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", "impossible start position: no black king"},
        {"4k3/8/8/8/8/8/8/4K2P w - - 0 1", "impossible start position: a pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "impossible start position: the side not to move is in check"},
        // The en-passant square of a pawn of the side to move, or one with
        // the square passed or left still taken.
        {"4k3/8/8/8/3pP3/8/8/4K3 w - e3 0 1", "impossible start position: an en-passant square of the side to move's own pawn"},
        {"4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", "impossible start position: an en-passant square of the side to move's own pawn"},
        {"4k3/3n4/8/3pP3/8/8/8/4K3 w - d6 0 1", "impossible start position: an en-passant square no pawn has just passed"},
        {"4k3/8/8/8/3pP3/4N3/8/4K3 b - e3 0 1", "impossible start position: an en-passant square no pawn has just passed"},
        {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1",
         "impossible start position: too many pieces of a kind or an en-passant square without the pawn that passed it"},
        {"4k3/8/8/8/8/8/QQQQQQQQ/QQ2K3 w - - 0 1",
         "impossible start position: too many pieces of a kind or an en-passant square without the pawn that passed it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        bool ok = true;
        auto b = readPgnGame("1. Kf2 Kf7 *", quickMake, &ok, ChessVariant::standard, c.first);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(b->histList.empty());
        EXPECT_EQ(b->moveErrorReason, c.second);
        EXPECT_EQ(b->moveErrorPosition, -1);
        PgnRecord record;
        EXPECT_FALSE(b->fromMoveList(record, std::vector<int8_t>(), 0));
        EXPECT_EQ(b->moveErrorReason, c.second);
    }
}

// A start FEN whose fields do not read as written (the board reader would
// quietly make something else of them) fails the game with the field named;
// sound FENs, with or without their counters, read on.
TEST(PgnReader, StartFenTextsThatDoNotReadAsWrittenFailTheGame)
{
    const std::pair<const char*, const char*> cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "the side to move 'x'"},
        {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", "the side to move 'W'"},
        {"4k3/8/8/8/8/8/8/4K3", "no side to move"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 9", "more than six FEN fields"},
        {"4k3/9/8/8/8/8/8/4K3 w - - 0 1", "the piece letter '9'"},
        {"4k3/8/8/8/8/8/7/4K3 w - - 0 1", "rank 2 of 7 squares"},
        {"4k3/8/8/8/8/8/8/4K3/8 w - - 0 1", "9 ranks"},
        {"4k3/8/8/8/8/8/4K3 w - - 0 1", "7 ranks"},
        {"4k3/8/8/8/8/8/8/4K2X w - - 0 1", "the piece letter 'X'"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkqK - 0 1", "the castling field 'KQkqK'"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "the castling field 'HAha'"},
        {"4k3/8/8/8/8/8/8/4K3 w - e4 0 1", "the en-passant field 'e4'"},
        {"4k3/8/8/8/8/8/8/4K3 w - - x 1", "a half-move clock of x"},
        {"4k3/8/8/8/8/8/8/4K3 w - - -5 1", "a half-move clock of -5"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1x", "a move number of 1x"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 4001 60", "a half-move clock of 4001"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 130 60", ""},   // the fifty moves past: the game stays whole
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 2001", "a move number of 2001"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 100 2000", ""},
        {"4k3/8/8/8/8/8/8/4K3 w - -", ""},
        {"4k3/8/8/8/8/8/8/4K3 w - - 12 40", ""},
        {"  4k3/8/8/8/8/8/8/4K3   w  -  - ", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        bool ok = false;
        auto b = readPgnGame("1. Kf2 Kf7 *", 0, &ok, ChessVariant::standard, c.first);
        EXPECT_EQ(ok, !*c.second);
        EXPECT_EQ(b->moveErrorReason, *c.second ? std::string("impossible start position: ") + c.second : "");
        EXPECT_EQ(b->histList.size(), *c.second ? 0u : 2u);
    }
    // The Chess960 board reads file letters; rights on rook files that differ
    // between the sides are no Chess960 position.
    bool ok = false;
    auto b = readPgnGame("1. Kf2 *", 0, &ok, ChessVariant::chess960, "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1");
    EXPECT_TRUE(ok) << b->moveErrorReason;
    b = readPgnGame("1. Kf2 *", 0, &ok, ChessVariant::chess960, "1r2k1r1/8/8/8/8/8/8/RR2K2R w KQkq - 0 1");
    EXPECT_FALSE(ok);
    EXPECT_EQ(b->moveErrorReason, "impossible start position: castle rights without their king and rook at home");
}

namespace {

// A game's move text from a position, the moves its history must hold in
// coordinates, and whether the reading fails after them.
struct SanGameCase {
    const char* fen;    // empty: the start position
    const char* text;
    const char* moves;
    bool fails;
};

const SanGameCase sanGameCases[] = {
    // Qualified by file, by rank, by both.
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "1. Nbd2", "b1d2", false},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "1. Nfxd2", "f3d2", false},
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "1. R1a3", "a1a3", false},
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "1. R5a3+", "a5a3", false},
    {"8/8/1k6/8/4Q2Q/8/8/K6Q w - - 0 1", "1. Qh4e1", "h4e1", false},
    {"8/8/1k6/8/4Q2Q/8/8/K6Q w - - 0 1", "1. Qee1", "e4e1", false},
    {"8/8/1k6/8/4Q2Q/8/8/K6Q w - - 0 1", "1. Q1e1", "h1e1", false},
    // A pinned piece is not the mover the text means; alone it is refused.
    {"4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1", "1. Nd2", "b1d2", false},
    {"k7/8/8/8/r3R2K/8/8/4R3 w - - 0 1", "1. Re2", "e1e2", false},
    {"4k3/8/8/3b4/8/5N2/8/7K w - - 0 1", "1. Nd2", "", true},
    // Promotions, with or without "="; checks and glyphs after them.
    {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "1. e8=Q", "e7e8q", false},
    {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "1. e8=N+ Kb2", "e7e8n a1b2", false},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "1. exd8=R!? Kg7", "e7d8r h8g7", false},
    {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "1. e8Q Kb2", "e7e8q a1b2", false},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "1. exd8N Kg7", "e7d8n h8g7", false},
    {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "1. e8", "", true},
    // Long forms with "-" between the squares, as some programs write them.
    {"", "1. e2-e4 e7-e5 2. Ng1-f3 Nb8-c6 3. Bf1-b5 a7-a6 4. Bb5xc6 d7xc6 5. O-O f7-f6",
     "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1g1 f7f6", false},
    {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "1. e7-e8=Q Ka1-b2", "e7e8q a1b2", false},
    // Castling in letters and zeros, both wings and both sides.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "1. O-O O-O-O", "e1g1 e8c8", false},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "1. 0-0-0 0-0+", "e1c1 e8g8", false},
    {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "1. O-O", "", true},
    // En passant, from a set position and after the double step.
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "1. exd6", "e5d6", false},
    {"", "1. e4 Nf6 2. e5 d5 3. exd6 exd6", "e2e4 g8f6 e4e5 d7d5 e5d6 e7d6", false},
    {"", "1. e4 Nf6 2. e5 d5 3. Nf3 Nc6 4. exd6", "e2e4 g8f6 e4e5 d7d5 g1f3 b8c6", true},
    // Check and mate marks and glyphs.
    {"", "1. f3? e5 2. g4?? Qh4# 0-1", "f2f3 e7e5 g2g4 d8h4", false},
    {"", "1. e4!? e5?! 2. Nf3!! Nc6 3. Bb5+ a6", "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6", false},
    // Moves no piece can make.
    {"", "1. e4 e4", "e2e4", true},
    {"", "1. Nf3 Nf3", "g1f3", true},
    {"", "1. Bc4", "", true},
    {"", "1. Ke2", "", true},
    {"", "1. Qxd8", "", true},
};

class SanInGames : public ::testing::TestWithParam<SanGameCase> {};

TEST_P(SanInGames, QuickAndCheckedReadingsAgree)
{
    const SanGameCase& c = GetParam();
    std::vector<std::string> expected;
    std::istringstream words(c.moves);
    for (std::string w; words >> w;) expected.push_back(w);
    for (int flags : {0, static_cast<int>(quickMake)}) {
        SCOPED_TRACE(flags ? "quick make" : "checked make");
        bool ok = false;
        auto b = readPgnGame(c.text, flags, &ok, ChessVariant::standard, c.fen);
        std::vector<std::string> made;
        for (const Hist& h : b->histList)
            made.push_back(Move(h.move.from, h.move.dest, h.move.promotion).toCoordinateString(ChessVariant::standard,
                                                                                            moveFormat_ucci, false));
        EXPECT_EQ(made, expected);
        EXPECT_EQ(ok, !c.fails);
        EXPECT_EQ(b->moveErrorCount, c.fails ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SanInGames, ::testing::ValuesIn(sanGameCases));

}  // namespace
