/*
 * Checks how a move comment is taken apart into engine records and plain words, how both are
 * written back into movetext, and how lines of moves are read on a board. Short texts go straight
 * to BoardCore::_parseComment through parsed(), while whole games go through readGame(), which
 * fills the histList of a standard board from SAN. The round-trip tests fill one histList by hand,
 * write it with toMoveListString, read the text into a second board, compare the records and write
 * again. The last tests cover parsePv, pvStartsLegal and the opening names that _commentEcoString
 * puts into comments.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/board/boardfactory.h"
#include "core/board/chessboard.h"
#include "core/text/pgnreader.h"

using namespace quorvel;

namespace {

// The old comment is put into the record before the call, so a test can see whether the parser
// keeps, replaces or clears it. The move stays at its default here, and the cases below expect
// scores with the sign they have in the text.
Hist parsed(const std::string& comment, const std::string& old = "")
{
    Hist h;
    h.comment = old;
    BoardCore::_parseComment(comment, h);
    return h;
}

// EXPECT_TRUE is used because the ASSERT macros of gtest return without a value and do not compile
// in a function that returns one. A failed read therefore still hands back a board, so check the
// size of histList before indexing it. Callers that want engine records pass parseComputerInfo as
// flags.
std::unique_ptr<BoardCore> readGame(const std::string& text, int flags = 0)
{
    std::unique_ptr<BoardCore> board(createBoard(ChessVariant::standard));
    board->newGame("");
    PgnRecord record;
    record.moves = text;
    EXPECT_TRUE(board->fromMoveList(record, Notation::san, flags)) << text;
    return board;
}

}  // namespace

TEST(Comments, TcecStyle)
{
    // Units change on the way in: tl=01:00:00 becomes 3600000 ms, s=1500 kN/s becomes 1500000,
    // h=12.3 becomes 123 per mille and wv=-1.25 becomes -125 centipawns. tb=null gives -1, which
    // stays distinct from a count of 0.
    Hist h = parsed("d=24, sd=38, mt=12345, tl=01:00:00, s=1500 kN/s, n=123456, pv=e2e4 e7e5, tb=null, h=12.3, "
                    "ph=57.0, wv=-1.25, R50=45, Rd=-11, Rr=-1000, mb=+0+0+0+0+0",
                    "kept");
    // This has to be an ASSERT: going on to index an empty vector would be undefined behaviour.
    ASSERT_EQ(h.engineScores.size(), 1u);
    const EngineScore& s = h.engineScores[0];
    EXPECT_EQ(s.depth, 24);
    EXPECT_EQ(s.selDepth, 38);
    EXPECT_EQ(s.time, 12345);
    EXPECT_EQ(s.timeLeft, 3600000);
    EXPECT_EQ(s.nps, 1500000);
    EXPECT_EQ(s.nodes, 123456);
    // The value of pv contains a space, so a field runs to the next comma and not to the next
    // blank.
    EXPECT_EQ(s.pvText, "e2e4 e7e5");
    EXPECT_EQ(s.tbhits, -1);
    EXPECT_EQ(s.hashfull, 123);
    EXPECT_EQ(s.ponderHitRate, 57);
    EXPECT_EQ(s.score, -125);
    EXPECT_FALSE(s.mating);
    // The negative Rd and Rr values end up as counts of 0, and the 45 of R50 reaches neither
    // count.
    EXPECT_EQ(s.drawRuleCount, 0);
    EXPECT_EQ(s.resignRuleCount, 0);
    EXPECT_EQ(s.materialText, "+0+0+0+0+0");
    EXPECT_EQ(h.comment, "kept");

    // Odd values are brought into range: d=0 becomes depth 1, n=-5 becomes 0 nodes, and mt=1:30 is
    // read as 1, the number before the colon. A mate M5 is stored as 500 with mating set, -M3 as
    // -300. A bare "-" gives NoScore, yet the depth and nodes beside it are kept.
    struct Case { const char* text; int score; bool mate; int depth; int64_t nodes; int time; };
    // In binary floating point 0.29 * 100 falls just short of 29, so a parser that truncates would
    // give 28. The node count 4294967296123 does not fit in 32 bits.
    for (const Case& c : std::vector<Case>{{"d=0, n=-5, mt=1:30, wv=M5", 500, true, 1, 0, 1},
                                           {"d=3, n=2, wv=-M3", -300, true, 3, 2, 0},
                                           {"d=3, n=2, wv=-", EngineScore::NoScore, false, 3, 2, 0},
                                           {"d=30, n=4294967296123, wv=0.29", 29, false, 30, 4294967296123LL, 0}}) {
        Hist r = parsed(c.text);
        ASSERT_EQ(r.engineScores.size(), 1u) << c.text;
        EXPECT_EQ(r.engineScores[0].score, c.score) << c.text;
        EXPECT_EQ(r.engineScores[0].mating, c.mate) << c.text;
        EXPECT_EQ(r.engineScores[0].depth, c.depth) << c.text;
        EXPECT_EQ(r.engineScores[0].nodes, c.nodes) << c.text;
        EXPECT_EQ(r.engineScores[0].time, c.time) << c.text;
    }
    EXPECT_EQ(parsed("d=1, n=1, h=45.3").engineScores[0].hashfull, 453);

    // A number that cannot be read leaves the record as it was.
    Hist bad = parsed("d=x, n=1", "old");
    EXPECT_TRUE(bad.engineScores.empty());
    EXPECT_EQ(bad.comment, "old");
    // A sentence that happens to hold d= and n= is read as TCEC.
    EXPECT_EQ(parsed("and=1 n=2 text").comment, "");
}

TEST(Comments, StandardStyle)
{
    // A score with a decimal point is in pawns (+0.35 gives 35), a whole number is in centipawns
    // (-35 stays -35). A bare time is in milliseconds, and 0.29s gives 290. Words after a
    // semicolon are kept in rest, with or without a blank before it; the same words without a
    // semicolon are dropped.
    struct Case { const char* text; int score; bool mate; int depth; int time; int64_t nodes; const char* rest; };
    // Mates in this style keep the written number, so M+3 gives 3 and -M4 gives -4, with the sign
    // on either side of the M. Plain words still produce one record, holding NoScore, and their
    // double blank shrinks to one.
    for (const Case& c : std::vector<Case>{
             {"+0.35/20 1234 123456 ; Good move", 35, false, 20, 1234, 123456, "Good move"},
             {"+0.35/20 1234 123456 Good move", 35, false, 20, 1234, 123456, ""},
             {"+0.35/20 1234 123456; Good move", 35, false, 20, 1234, 123456, "Good move"},
             {"M+3/25 800", 3, true, 25, 800, 0, ""},
             {"-M4/25 800", -4, true, 25, 800, 0, ""},
             {"+0.29/12 0.29s", 29, false, 12, 290, 0, ""},
             {"-35/18 2500 5000000000", -35, false, 18, 2500, 5000000000LL, ""},
             {"Good  move", EngineScore::NoScore, false, 0, 0, 0, "Good move"}}) {
        Hist h = parsed(c.text);
        ASSERT_EQ(h.engineScores.size(), 1u) << c.text;
        const EngineScore& s = h.engineScores[0];
        EXPECT_EQ(s.score, c.score) << c.text;
        EXPECT_EQ(s.mating, c.mate) << c.text;
        EXPECT_EQ(s.depth, c.depth) << c.text;
        EXPECT_EQ(s.time, c.time) << c.text;
        EXPECT_EQ(s.nodes, c.nodes) << c.text;
        EXPECT_EQ(h.comment, c.rest) << c.text;
    }
    // Three numbers joined by slashes after the time are win, draw and loss, not nodes; here they
    // add up to 1000.
    Hist w = parsed("-1.50/18 2500 312/450/238");
    EXPECT_EQ(w.engineScores[0].score, -150);
    EXPECT_EQ(w.engineScores[0].win, 312);
    EXPECT_EQ(w.engineScores[0].draw, 450);
    EXPECT_EQ(w.engineScores[0].loss, 238);
    EXPECT_EQ(w.comment, "");
    // Such a triple is also cut out from between words, and the blanks around it close up to one.
    EXPECT_EQ(parsed("a 1/2/3 b").comment, "a b");
}

// Engine lines written into move comments in each style, as our writers
// write them (plain scores from White's side), come back equal, with their
// sign seen from the side that moved, together with the comment.
TEST(Comments, ScoresRoundTripInEveryStyle)
{
    // Ten plies, so even indexes in histList are White's moves and odd ones are Black's.
    auto original = readGame("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7");
    std::vector<EngineScore> lines;
    for (int i = 0; i < static_cast<int>(original->histList.size()); ++i) {
        EngineScore s;
        // Gives 29, -66, 103 and so on, from the mover's side. Black's scores must be turned once
        // when written and once when read, so a turn missing in just one of the two breaks the
        // comparison.
        s.score = (i % 2 ? -1 : 1) * (i * 37 + 29);
        if (i == 4 || i == 5) {
            // One mate for each side: ply 4 is White's Bb5 with 7, ply 5 is Black's a6 with -3.
            s.mating = true;
            s.score = i == 4 ? 7 : -3;
        }
        s.depth = 10 + i;
        s.selDepth = 20 + i;
        s.time = 1000 + i;
        // Even the first value, 3000000000, is beyond a signed 32-bit integer.
        s.nodes = 3000000000LL * (i + 1);
        s.nps = 1500000 + i;
        s.hashfull = 453 + i;
        s.tbhits = i;
        original->histList[static_cast<size_t>(i)].engineScores = {s};
        // Only plies 0, 3, 6 and 9 get words, so engine data is written both with and without a
        // comment behind it.
        if (i % 3 == 0) original->histList[static_cast<size_t>(i)].comment = "note " + std::to_string(i);
        lines.push_back(s);
    }
    struct Style { CommentComputerInfoType type; bool pawnUnit; };
    for (const Style& style : std::vector<Style>{{CommentComputerInfoType::standard, true},
                                                 {CommentComputerInfoType::standard, false},
                                                 {CommentComputerInfoType::tcec, false},
                                                 {CommentComputerInfoType::enhancedpgn, false}}) {
        std::string text = original->toMoveListString(Notation::san, 8, true, style.type, style.pawnUnit, 1);
        SCOPED_TRACE(text);
        auto back = readGame(text, parseComputerInfo);
        ASSERT_EQ(back->histList.size(), original->histList.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const Hist& h = back->histList[i];
            ASSERT_EQ(h.engineScores.size(), 1u) << i;
            const EngineScore& s = h.engineScores[0];
            EXPECT_EQ(s.score, lines[i].score) << i;
            EXPECT_EQ(s.mating, lines[i].mating) << i;
            EXPECT_EQ(s.depth, lines[i].depth) << i;
            EXPECT_EQ(s.time, lines[i].time) << i;
            EXPECT_EQ(s.nodes, lines[i].nodes) << i;
            // The comment comes back as it stood in the text, scores and all.
            EXPECT_TRUE(h.commentAsRead) << i;
            // The braces are part of the search, so a comment that lost or gained text at either
            // end is not found.
            EXPECT_NE(text.find("{" + h.comment + "}"), std::string::npos) << i;
            // The standard cases above carry score, depth, time and nodes, so these three fields
            // are compared for the other styles only.
            if (style.type != CommentComputerInfoType::standard) {
                EXPECT_EQ(s.selDepth, lines[i].selDepth) << i;
                EXPECT_EQ(s.nps, lines[i].nps) << i;
                EXPECT_EQ(s.hashfull, lines[i].hashfull) << i;
            }
        }
        // Written again, the text is the one read.
        EXPECT_EQ(back->toMoveListString(Notation::san, 8, true, style.type, style.pawnUnit, 1), text);
    }
}

// Two engines analysed each move: the writer joins their lines with ", "
// and puts the move's words after "; ". Read back, every line is there and
// the words alone are the move's own; a comment of words that only look
// like that stays words.
TEST(Comments, SeveralEnginesLinesInEveryStyle)
{
    auto original = readGame("1. e4 e5 2. Nf3 Nc6 3. Bb5");
    // One entry for each of the five plies. "a, b; c" contains both separators, so splitting at
    // them is not enough: the parser has to recognise which pieces are engine lines.
    const std::vector<std::string> words = {"", "my idea", "a, b; c", "", "ok"};
    for (int i = 0; i < static_cast<int>(original->histList.size()); ++i) {
        Hist& h = original->histList[static_cast<size_t>(i)];
        for (int k = 0; k < 2; ++k) {
            EngineScore s;
            s.id = k + 1;
            // The two engines get opposite signs and different sizes, 30 and -31 at ply 0, so
            // swapped or merged lines show up.
            s.score = (k ? -1 : 1) * (30 + 11 * i + k);
            // Only the second engine at Black's move Nc6 reports a mate, next to a plain score
            // from the first engine in the same comment.
            s.mating = i == 3 && k == 1;
            if (s.mating) s.score = 4;
            s.depth = 12 + i + 5 * k;
            s.selDepth = 30 + k;
            s.time = 1500 * (i + 1) + k;
            s.nodes = 90000 + 1000 * k;
            s.nps = 2000000;
            h.engineScores.push_back(s);
        }
        h.comment = words[static_cast<size_t>(i)];
    }
    for (CommentComputerInfoType style :
         {CommentComputerInfoType::standard, CommentComputerInfoType::tcec, CommentComputerInfoType::enhancedpgn}) {
        const std::string text = original->toMoveListString(Notation::san, 8, true, style, true, 1);
        SCOPED_TRACE(text);
        auto back = readGame(text, parseComputerInfo);
        ASSERT_EQ(back->histList.size(), original->histList.size());
        for (size_t i = 0; i < back->histList.size(); ++i) {
            SCOPED_TRACE(i);
            const Hist& h = back->histList[i];
            Hist read;
            // _parseComment is given no board, so the move in the record is what can tell it which
            // side moved and whether to turn the sign. It has to be set before the call.
            read.move = h.move;
            BoardCore::_parseComment(h.comment, read);
            EXPECT_EQ(read.comment, words[i]);
            ASSERT_EQ(read.engineScores.size(), 2u);
            // The order of the lines counts too: record k must belong to engine k.
            for (size_t k = 0; k < 2; ++k) {
                const EngineScore& want = original->histList[i].engineScores[k];
                EXPECT_EQ(read.engineScores[k].score, want.score) << k;
                EXPECT_EQ(read.engineScores[k].mating, want.mating) << k;
                EXPECT_EQ(read.engineScores[k].depth, want.depth) << k;
                EXPECT_EQ(read.engineScores[k].time, want.time) << k;
                EXPECT_EQ(read.engineScores[k].nodes, want.nodes) << k;
            }
        }
        EXPECT_EQ(back->toMoveListString(Notation::san, 8, true, style, true, 1), text);
    }

    // These hold commas, a semicolon, move numbers or a number that looks like a score, but no
    // engine line. The text must survive unchanged; a record may still be added as long as it has
    // no score.
    for (const char* plain : {"first, second; third", "+0.25, then 12 moves", "see 1.e4, 2.d4"}) {
        const Hist h = parsed(plain);
        EXPECT_EQ(h.comment, plain);
        for (const EngineScore& line : h.engineScores) EXPECT_FALSE(line.hasScore()) << plain;
    }
}

TEST(Comments, ParsePv)
{
    std::unique_ptr<BoardCore> b(createBoard(ChessVariant::standard));
    b->newGame("");
    // Reading stops at the first word that is not a move, so "xx" ends the line after two moves
    // and g1f3 is not tried. The coordinate input comes back as SAN in moveString.
    auto pv = b->parsePv("e2e4 e7e5 xx g1f3", true, moveFormat);
    ASSERT_EQ(pv.size(), 2u);
    EXPECT_EQ(pv[1].moveString, "e5");
    // parsePv leaves its moves played on the board, which is why newGame comes before each further
    // call.
    EXPECT_EQ(b->histList.size(), 2u);

    b->newGame("");
    EXPECT_EQ(b->parsePv("e4 e5 Nf3", false, moveFormat).size(), 3u);
    b->newGame("");
    // With coordinates only, SAN is refused at the first word, so nothing is read.
    EXPECT_EQ(b->parsePv("e4 e5 Nf3", true, moveFormat).size(), 0u);
    b->newGame("");
    // After the first e2e4 it is Black's turn and e2 is empty, so the repeat is refused.
    EXPECT_EQ(b->parsePv("e2e4 e2e4", true, moveFormat).size(), 1u);
}

TEST(Comments, PvStartTestAgreesWithTheReading)
{
    struct Case {
        ChessVariant variant;
        std::string fen, pv;
        bool coordinateOnly, legal;
    };
    // An empty fen stands for the starting position. Only the first word decides: "e2e5 e2e4" is
    // refused although its second move is legal. In the refused en passant case both pawns leave
    // the fifth rank at once, which opens it from the rook on h5 to the king on a5. In the
    // chess960 castling case the king's target g1 is also the square of its own rook.
    const Case cases[] = {
        {ChessVariant::standard, "", "e2e4 e7e5", true, true},
        {ChessVariant::standard, "", "  \te2e4\r", true, true},
        {ChessVariant::standard, "", "", true, false},
        {ChessVariant::standard, "", "   ", true, false},
        {ChessVariant::standard, "", "e2e5 e2e4", true, false},
        {ChessVariant::standard, "", "xx", true, false},
        {ChessVariant::standard, "", "e4 e5", true, false},
        {ChessVariant::standard, "", "e4 e5", false, true},
        {ChessVariant::standard, "", "Nf3", false, true},
        {ChessVariant::standard, "", "e7e5", true, false},   // the other side's move
        {ChessVariant::standard, "", "e1e2", true, false},   // own pawn on the square
        // En passant: allowed, and refused when it bares the king along the rank.
        {ChessVariant::standard, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", true, true},
        {ChessVariant::standard, "8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 2", "e5d6", true, false},
        // Pins, checks and king steps.
        {ChessVariant::standard, "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", true, false},
        {ChessVariant::standard, "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e1d1", true, true},
        {ChessVariant::standard, "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1e2", true, false},
        {ChessVariant::standard, "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d2", true, true},
        {ChessVariant::standard, "4k3/8/8/8/8/8/8/r3K2R w K - 0 1", "e1g1", true, false},   // in check
        {ChessVariant::standard, "4k3/8/8/8/8/5r2/8/4K2R w K - 0 1", "e1g1", true, false},   // through check
        {ChessVariant::standard, "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true, true},
        // Promotions.
        {ChessVariant::standard, "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", true, true},
        {ChessVariant::standard, "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8k", true, false},
        {ChessVariant::standard, "4k3/8/P7/8/8/8/8/4K3 w - - 0 1", "a6a7q", true, false},
        {ChessVariant::chess960, "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1", "e1g1", true, true},
        {ChessVariant::chess960, "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1", "a2a3", true, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<BoardCore> b(createBoard(c.variant));
        b->newGame(c.fen);
        // Fen, ply count and key are noted first, because pvStartsLegal must leave the board as it
        // found it.
        const std::string before = b->getFen(false, false);
        const size_t plies = b->histList.size();
        const uint64_t key = b->hashKey;
        EXPECT_EQ(b->pvStartsLegal(c.pv, c.coordinateOnly, moveFormat), c.legal) << c.fen << " " << c.pv;
        // A caller that has tested the key gets the same answer.
        EXPECT_EQ(b->pvStartsLegal(c.pv, c.coordinateOnly, moveFormat, true), c.legal) << c.fen << " " << c.pv;
        EXPECT_EQ(b->getFen(false, false), before) << c.pv;
        EXPECT_EQ(b->histList.size(), plies) << c.pv;
        EXPECT_EQ(b->hashKey, key) << c.pv;
        // This comes last because parsePv plays the moves it reads and would spoil the comparisons
        // above.
        EXPECT_EQ(!b->parsePv(c.pv, c.coordinateOnly, moveFormat).empty(), c.legal) << c.fen << " " << c.pv;
    }

    // A board whose key does not fit its squares reads nothing.
    std::unique_ptr<BoardCore> b(createBoard(ChessVariant::standard));
    b->newGame("");
    // Flipping a single bit is enough to make the stored key disagree with the pieces.
    b->hashKey ^= 1;
    EXPECT_FALSE(b->pvStartsLegal("e2e4", true, moveFormat));
    EXPECT_TRUE(b->parsePv("e2e4", true, moveFormat).empty());
}

TEST(Comments, EcoComments)
{
    auto b = readGame("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6");
    b->histList[0].comment = "B00: Old opening";
    // The key in histList[i] belongs to the position before move i. The entry 12345 matches no
    // position here but makes "B00: Old opening" a known opening text, so that comment can be
    // recognised and removed from ply 0.
    std::map<uint64_t, std::string> table = {
        {b->histList[1].hashKey, "B00;King's pawn"},
        {b->histList[3].hashKey, "C44;King's knight;Main line"},   // after three plies
        {12345, "B00;Old opening"},
    };
    auto fields = b->_commentEcoString(table);
    // Two positions of the game are in the table, and the deeper one wins. Its text is split at
    // the semicolons, and the comment goes to the move played from that position.
    EXPECT_EQ(fields, (std::vector<std::string>{"C44", "King's knight", "Main line"}));
    EXPECT_EQ(b->histList[3].comment, "C44: King's knight, Main line");
    EXPECT_EQ(b->histList[0].comment, "");
    // A second run must replace its own comment, not append to it.
    b->_commentEcoString(table);
    EXPECT_EQ(b->histList[3].comment, "C44: King's knight, Main line");

    // The deepest known position is the current one: nothing is added.
    table[b->hashKey] = "C70;Ruy Lopez";
    b->histList[1].comment = "B00: King's pawn";
    EXPECT_EQ(b->_commentEcoString(table), (std::vector<std::string>{"C70", "Ruy Lopez"}));
    EXPECT_EQ(b->histList[1].comment, "");

    EXPECT_TRUE(readGame("1. a3")->_commentEcoString({}).empty());
}
