/*
 * Checks the texts a board writes about its position against fixed strings and against a running
 * Stockfish. The EPD tests compare literal lines, then read the operations back with
 * readOperations to show that quoting loses nothing. The UCI tests look at position commands as
 * text; the peer tests send such commands to Stockfish, fetch its FEN through askFen and compare
 * it with stockfishStyleFen of the same board. A board needs newGame before moves are played on
 * it. The random games draw from a generator with a fixed seed, so a failing game can be repeated.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/uciprocess.h"
#include "core/base/helpers.h"
#include "core/board/chessboard.h"
#include "core/board/chessboard960.h"
#include "common/testdata.h"
#include "tests/core/pgntestutil.h"

using namespace quorvel;

namespace {

const std::string epdStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Takes coordinate text with an optional promotion letter at the end, such as e2e4 or a7a8q.
Move epdMv(const std::string& text)
{
    return ChessBoard::chessMoveFromCoordiateString(text);
}

// Stops at the first refused move. ASSERT_TRUE leaves just this helper, so the calling test goes
// on with the shorter line.
void epdPlay(BoardCore& b, const std::vector<std::string>& moves)
{
    for (const auto& m : moves) {
        auto move = epdMv(m);
        ASSERT_TRUE(b.checkMake(move.from, move.dest, move.promotion)) << m;
    }
}

// ---- EPD of a board ----

TEST(Epd, FourFieldsWithoutOperations)
{
    ChessBoard b;
    b.newGame("");
    EXPECT_EQ(b.getEPD(true, false, false), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    epdPlay(b, {"e2e4"});
    // No black pawn can take on e3 after e2e4: with true as first argument the en passant field
    // stays '-', with false it names e3.
    EXPECT_EQ(b.getEPD(true, false, false), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    EXPECT_EQ(b.getEPD(false, false, false), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
}

TEST(Epd, CountersAndComment)
{
    ChessBoard b;
    b.newGame("");
    Hist h;
    h.comment = "good";
    // The comment comes from the record handed in, not from the board, which has no moves yet.
    EXPECT_EQ(b.getEPD(true, true, h, false),
              "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - hmvc 0; fmvn 1; c0 \"good\";");

    epdPlay(b, {"e2e4", "e7e5", "g1f3"});
    b.histList.back().comment = "developing";
    // Without a record argument the comment is that of the last move. The clock is 1 because g1f3
    // follows a pawn move, and the move number stays 2 until Black has answered.
    EXPECT_EQ(b.getEPD(true, true, false),
              "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - hmvc 1; fmvn 2; c0 \"developing\";");

    // Black to move at move 40: one black move makes it 41.
    ChessBoard c;
    c.newGame("4k3/8/8/8/8/8/8/4K2R b K - 7 40");
    epdPlay(c, {"e8d7"});
    // The king move is quiet, so the clock goes from 7 to 8. White keeps K because just the black
    // king has moved.
    EXPECT_EQ(c.getEPD(true, true, false), "8/3k4/8/8/8/8/8/4K2R w K - hmvc 8; fmvn 41;");
}

TEST(Epd, EngineLineGoesBeforeTheComment)
{
    ChessBoard b;
    b.newGame("");
    Hist h;
    EngineScore s;
    s.depth = 12;
    s.score = 31;
    s.nodes = 1000;
    s.pvText = "e2e4 e7e5";
    h.engineScores.push_back(s);
    h.comment = "x";
    auto epd = b.getEPD(true, true, h, false);
    // The engine part is taken from toEPDString, so this pins its place between the counters and
    // c0 rather than its wording. No space is written after "fmvn 1;", so toEPDString has to bring
    // its own.
    EXPECT_EQ(epd, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - hmvc 0; fmvn 1;" + s.toEPDString()
                       + " c0 \"x\";");
    EXPECT_NE(epd.find(" acd 12;"), std::string::npos);
}

// A reader of EPD operations as the EPD standard has them: a string operand
// is quoted, with \" and \\ inside.
std::map<std::string, std::vector<std::string>> readOperations(const std::string& epd)
{
    std::map<std::string, std::vector<std::string>> ops;
    // The four position fields (pieces, side, castling, en passant) are skipped by counting
    // spaces. A text that ends with the fourth field leaves nothing to read and gives an empty
    // map.
    size_t i = 0, spaces = 0;
    while (i < epd.size() && spaces < 4) {
        if (epd[i++] == ' ') spaces++;
    }
    while (i < epd.size()) {
        while (i < epd.size() && epd[i] == ' ') i++;
        std::string opcode;
        while (i < epd.size() && epd[i] != ' ' && epd[i] != ';') opcode += epd[i++];
        std::vector<std::string> operands;
        // Operands are collected up to the semicolon. A semicolon inside quotes does not end the
        // loop, because the quoted branch consumes it first.
        while (i < epd.size() && epd[i] != ';') {
            if (epd[i] == ' ') {
                i++;
            } else if (epd[i] == '"') {
                std::string s;
                for (i++; i < epd.size() && epd[i] != '"'; i++) {
                    // Step over the backslash and take the next character as it is, so \" adds a
                    // quote instead of ending the string. A backslash that is the very last
                    // character of the text is kept.
                    if (epd[i] == '\\' && i + 1 < epd.size()) i++;
                    s += epd[i];
                }
                // Pass the closing quote.
                i++;
                operands.push_back(s);
            } else {
                std::string s;
                while (i < epd.size() && epd[i] != ' ' && epd[i] != ';') s += epd[i++];
                operands.push_back(s);
            }
        }
        i++;
        // Spaces after the last semicolon give an empty opcode, which is dropped. A repeated
        // opcode keeps its last operands.
        if (!opcode.empty()) ops[opcode] = operands;
    }
    return ops;
}

TEST(Epd, CommentsAreEscapedAndReadBack)
{
    ChessBoard b;
    b.newGame("");
    // These texts would break a writer that does not escape. The two characters \" have to be
    // written as four, \\\", and a backslash at the end would otherwise swallow the closing quote.
    const std::string comments[] = {
        "he said \"wow\"", "back\\slash", "semi; colon", "\\\"", "ends with \\", "two\nlines",
    };
    for (const auto& c : comments) {
        Hist h;
        h.comment = c;
        auto epd = b.getEPD(true, true, h, false);
        // An EPD record is one line, so a line break in a comment must not reach the output; it is
        // written as a space.
        EXPECT_EQ(epd.find('\n'), std::string::npos);
        auto ops = readOperations(epd);
        // Must hold before element 0 is read below. The lookup creates an empty entry when c0 is
        // missing, which fails here.
        ASSERT_EQ(ops["c0"].size(), 1u) << epd;
        auto expected = c;
        for (auto& ch : expected) {
            if (ch == '\n') ch = ' ';
        }
        EXPECT_EQ(ops["c0"][0], expected) << epd;
        EXPECT_EQ(ops["fmvn"], std::vector<std::string>{"1"});
    }
    Hist h;
    h.comment = "a \"b\" \\c";
    EXPECT_EQ(b.getEPD(true, true, h, false),
              "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - hmvc 0; fmvn 1; c0 \"a \\\"b\\\" \\\\c\";");
}

// ---- EPD of an opcode map ----

TEST(EpdMap, OrderAndQuoting)
{
    const std::string epd = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    EXPECT_EQ(BoardCore::EPDMap2String({}), "");
    // Without the key "epd" there is no position to write, so the other opcodes give nothing
    // either.
    EXPECT_EQ(BoardCore::EPDMap2String({{"id", "x"}, {"ce", "10"}}), "");
    EXPECT_EQ(BoardCore::EPDMap2String({{"epd", epd}}), epd);
    // The operations follow the position in alphabetical order, unlike getEPD, which writes hmvc,
    // fmvn and then c0.
    EXPECT_EQ(BoardCore::EPDMap2String({{"epd", epd}, {"hmvc", "0"}, {"fmvn", "1"}, {"c0", "nice"}}),
              epd + " c0 \"nice\"; fmvn 1; hmvc 0;");
    // Comments and id are quoted, while moves and numbers stay bare. "Nf3 e4" is two operands of
    // bm, so quotes would turn it into one.
    EXPECT_EQ(BoardCore::EPDMap2String({{"epd", epd}, {"ce", "-35"}, {"c0", "a"}, {"c1", "b"}, {"id", "BK.01"},
                                        {"bm", "Nf3 e4"}, {"pv", "e2e4 e7e5"}}),
              epd + " bm Nf3 e4; c0 \"a\"; c1 \"b\"; ce -35; id \"BK.01\"; pv e2e4 e7e5;");
}

TEST(EpdMap, StringOperandsReadBack)
{
    const std::string epd = "8/8/8/8/8/8/8/K1k5 w - -";
    // The values of odd and quote hold a semicolon and a quote, so they need quoting although
    // neither is a standard opcode. The value of c0 ends in a backslash, which must not escape the
    // closing quote.
    const std::map<std::string, std::string> map = {
        {"epd", epd},        {"id", "say \"hi\""},   {"c0", "C:\\games\\"},  {"c2", "two words"},
        {"c9", "x;y"},       {"odd", "semi;colon"},  {"quote", "a\"b"},      {"dm", "3"},
    };
    auto text = BoardCore::EPDMap2String(map);
    EXPECT_EQ(text.substr(0, epd.size()), epd);
    auto ops = readOperations(text);
    for (const auto& [opcode, operand] : map) {
        // The key "epd" is the prefix compared above, not an operation.
        if (opcode == "epd") continue;
        ASSERT_EQ(ops[opcode].size(), 1u) << opcode << " in " << text;
        EXPECT_EQ(ops[opcode][0], operand) << text;
    }
    // readOperations gives the same operand with or without quotes, so the bare number is checked
    // in the text itself.
    EXPECT_NE(text.find(" dm 3;"), std::string::npos);
}

// ---- variants of a FEN ----

TEST(VariantDetection, Table)
{
    using V = ChessVariant;
    // A position with king and rooks on their usual squares fits both variants, hence the
    // two-element set.
    const std::set<V> both = {V::standard, V::chess960}, only960 = {V::chess960}, none;
    // A FEN cut off after the pieces or after the side is still recognised. Rook-file rights such
    // as HAha, or KQkq without king and rooks on their usual squares, leave Chess960 alone; in the
    // row with rnbqkbn1, Black claims k without a rook on h8. Six ranks, or a rank of seven
    // squares, fit no variant.
    const std::pair<const char*, std::set<V>> cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", both},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", both},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", both},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", both},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", both},
        {"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1", only960},
        {"rkrbbqnn/pppppppp/8/8/8/8/PPPPPPPP/RKRBBQNN w HAha - 0 1", only960},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", only960},
        {"rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", only960},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", {V::xiangqi}},
        {"rnbqkbnr/pppppppp/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", none},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w - - 0 1", none},
        {"rnbqkbnr/ppp?pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", none},     // a fault adds nothing
        {"rnbqkbnr/pppp?pppp/8/8/8/8/PPPP@PPPP/RNBQ%KBNR w - - 0 1", both},  // three are tolerated
        {"rn?bqk@bnr/pp%pppppp/8/8/8/8/PPPPPPPP/R&NBQKBNR w - - 0 1", none}, // the fourth ends it
        {"", none},
        {"   ", none},
    };
    for (const auto& [fen, expected] : cases) EXPECT_EQ(BoardCore::detectVariantFromFENString(fen), expected) << fen;
}

// ---- the UCI position command ----

TEST(UciPosition, StartposFenAndExtraMove)
{
    ChessBoard b;
    b.newGame("");
    EXPECT_EQ(b.getUciPositionString(Move::illegalMove, moveFormat), "position startpos");
    // The extra move goes into the text but is not played: e2e4 can still be made on the board
    // afterwards.
    EXPECT_EQ(b.getUciPositionString(epdMv("e2e4"), moveFormat), "position startpos moves e2e4");
    epdPlay(b, {"e2e4", "e7e5"});
    EXPECT_EQ(b.getUciPositionString(Move::illegalMove, moveFormat), "position startpos moves e2e4 e7e5");
    EXPECT_EQ(b.getUciPositionString(epdMv("g1f3"), moveFormat), "position startpos moves e2e4 e7e5 g1f3");
    // A move whose from and dest are equal counts as no move, like Move::illegalMove.
    EXPECT_EQ(b.getUciPositionString(Move(4, 4, 0), moveFormat), "position startpos moves e2e4 e7e5");

    const std::string fen = "4k3/P7/8/8/8/8/8/4K3 w - - 3 50";
    ChessBoard f;
    f.newGame(fen);
    EXPECT_EQ(f.getUciPositionString(Move::illegalMove, moveFormat), "position fen " + fen);
    EXPECT_EQ(f.getUciPositionString(epdMv("a7a8q"), moveFormat), "position fen " + fen + " moves a7a8q");
    epdPlay(f, {"a7a8n"});
    // The FEN stays the one the game began with, clock and move number included. The promotion
    // shows up in the move list alone, as the letter n.
    EXPECT_EQ(f.getUciPositionString(Move::illegalMove, moveFormat), "position fen " + fen + " moves a7a8n");
}

TEST(UciPosition, OnlyTheCurrentLine)
{
    ChessBoard b;
    b.newGame("");
    epdPlay(b, {"e2e4", "e7e5"});
    // The stamp is level, index, flag. Flag 1 begins a side line that replaces the move before it,
    // here e7e5.
    VariationRec side1{1, 0, 1};
    ASSERT_TRUE(b.checkMake(epdMv("c7c5"), side1, true));
    ASSERT_TRUE(b.checkMake(epdMv("g1f3"), VariationRec{1, 0, 0}, true));
    // The record of e7e5 is still in histList, but c7c5 replaced it, so sending both would give
    // Stockfish an impossible line.
    EXPECT_EQ(b.getUciPositionString(Move::illegalMove, moveFormat), "position startpos moves e2e4 c7c5 g1f3");

    // A second side line of the same move leaves the first one out.
    ASSERT_TRUE(b.checkMake(epdMv("e7e6"), VariationRec{1, 1, 1}, true));
    EXPECT_EQ(b.getUciPositionString(Move::illegalMove, moveFormat), "position startpos moves e2e4 e7e6");
    EXPECT_EQ(b.getUciPositionString(epdMv("d2d4"), moveFormat), "position startpos moves e2e4 e7e6 d2d4");
}

// ---- Stockfish reads our position commands ----

using Peer = qvgtest::UciPeer;

// The FEN of a board as Stockfish writes it: Chess960 castle rights always
// as rook files.
std::string stockfishStyleFen(const ChessBoard& b)
{
    // Other variants keep their FEN unchanged; for Chess960 the castling field is rewritten from
    // the board.
    auto fen = b.getFen(true, false);
    if (b.variant != ChessVariant::chess960) return fen;
    auto fields = splitString(fen, ' ');
    std::string rights;
    for (char c : fields[2]) {
        if (c == '-') { rights = "-"; break; }
        bool white = c >= 'A' && c <= 'Z';
        // Square 0 is a8 and square 56 is a1, so base is the a-file square of the side's home
        // rank.
        int base = white ? 56 : 0;
        char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Right for a letter that already names a file, such as H giving 7. For K and Q the search
        // below replaces it.
        int file = lower - 'a';
        if (lower == 'k' || lower == 'q') {
            int king = b.findKing(white ? Side::white : Side::black) & 7;
            // K and Q mean the outermost rook on that side, so the search runs from the edge
            // towards the king and stops at the first own rook. With the king on f1 and rooks on
            // e1 and g1, K finds file 6 and gives G, and Q finds file 4 and gives E.
            for (int f = lower == 'k' ? 7 : 0; f != king; f += lower == 'k' ? -1 : 1) {
                const auto& p = b.pieces[static_cast<size_t>(base + f)];
                if (p.type == ROOK && p.side == (white ? Side::white : Side::black)) { file = f; break; }
            }
        }
        rights += static_cast<char>((white ? 'A' : 'a') + file);
    }
    fields[2] = rights;
    std::string s;
    for (const auto& f : fields) s += (s.empty() ? "" : " ") + f;
    return s;
}

std::string askFen(Peer& sf, const std::string& command)
{
    sf.send(command);
    // The position command has no reply of its own. The command d makes Stockfish print its board,
    // including a line that starts with "Fen: ".
    sf.send("d");
    auto line = sf.waitFor("Fen: ", 3000);
    // Cuts the five characters of "Fen: ". A shorter line is returned whole, so that the failed
    // comparison shows it.
    return line.size() > 5 ? line.substr(5) : line;
}

void randomMoves(ChessBoard& b, std::mt19937& rng, int plies)
{
    for (int i = 0; i < plies; i++) {
        std::vector<MoveFull> moves;
        b.genLegalOnly(moves, b.side);
        // Mate or stalemate ends the game early, so fewer than plies moves may be played.
        if (moves.empty()) return;
        const MoveFull* pick = &moves[rng() % moves.size()];
        for (const auto& m : moves) {
            const auto& t = b.pieces[static_cast<size_t>(m.dest)];
            // Castling appears either as a king step of two files or, in Chess960, as the king
            // moving onto its own rook.
            bool castle = m.piece.type == KING && (std::abs(m.dest - m.from) == 2 || (t.type == ROOK && t.side == m.piece.side));
            // Castling, promotions and moves to the en passant square would be rare in a uniform
            // choice. Such a move takes over the pick on a coin toss, and the last winner in the
            // list stands.
            if ((castle || m.promotion || m.dest == b.enpassant) && rng() % 2) pick = &m;
        }
        ASSERT_TRUE(b.checkMake(pick->from, pick->dest, pick->promotion));
    }
}

TEST(UciPositionPeers, StockfishReachesOurPosition)
{
    QVG_REQUIRE_PROGRAM("stockfish", program);
    Peer sf(program);
    ASSERT_TRUE(sf.running());
    sf.send("uci");
    ASSERT_EQ(sf.waitFor("uciok", 5000), "uciok");

    std::mt19937 rng(33);
    int compared = 0;
    auto check = [&](ChessBoard& b) {
        auto theirs = askFen(sf, b.getUciPositionString(Move::illegalMove, moveFormat));
        // The half-move clock too: castling and lost castle rights go on counting.
        EXPECT_EQ(theirs, stockfishStyleFen(b)) << b.getUciPositionString(Move::illegalMove, moveFormat);
        compared++;
    };

    for (int game = 0; game < 6; game++) {
        ChessBoard b;
        b.newGame("");
        check(b);
        for (int part = 0; part < 4 && !HasFailure(); part++) {
            randomMoves(b, rng, 25);
            check(b);
        }
    }

    QVG_REQUIRE_DATA("epd/bratko-kopec.epd", path);
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line) && !HasFailure()) {
        auto f = splitString(line, ' ');
        if (f.size() < 4) continue;
        ChessBoard b;
        // EPD lines carry no counters, so "0 1" completes the FEN.
        b.newGame(f[0] + " " + f[1] + " " + f[2] + " " + f[3] + " 0 1");
        check(b);
        randomMoves(b, rng, 30);
        check(b);
    }

    // From here on Stockfish reads castling as king takes rook and writes rook files, so the games
    // on the standard board have to come first.
    sf.send("setoption name UCI_Chess960 value true");
    for (int game = 0; game < 8 && !HasFailure(); game++) {
        ChessBoard960 b;
        b.newGame(ChessBoard960::index2Fen(static_cast<int>(rng() % 960)));
        randomMoves(b, rng, 30);
        check(b);
    }
    // The start positions give 6 * 5 = 30 comparisons and Chess960 gives 8, so passing 60 takes at
    // least 12 positions from the EPD file, at two each.
    EXPECT_GT(compared, 60);
}

TEST(UciPositionPeers, StockfishReachesEveryPositionOfTheSharedChess960Games)
{
    QVG_REQUIRE_PROGRAM("stockfish", program);
    QVG_REQUIRE_DATA("pgn/cutechess-fischerrandom.pgn", path);
    Peer sf(program);
    ASSERT_TRUE(sf.running());
    sf.send("uci");
    ASSERT_EQ(sf.waitFor("uciok", 5000), "uciok");
    sf.send("setoption name UCI_Chess960 value true");
    int castlings = 0, compared = 0;
    for (const auto& g : pgntest::splitGames(pgntest::readFile(path))) {
        ChessBoard960 game;
        game.newGame(g.tag("FEN"));
        PgnRecord record = g.record();
        ASSERT_TRUE(game.fromMoveList(record, Notation::san, 0));
        // A second board repeats the game move by move, so that the positions in between are
        // compared and not just the last. Playing the records in a row needs a game without side
        // lines.
        ChessBoard960 b;
        b.newGame(g.tag("FEN"));
        for (const Hist& h : game.histList) {
            ASSERT_TRUE(b.checkMake(h.move.from, h.move.dest, h.move.promotion));
            castlings += b.histList.back().castled != 0;
            ASSERT_EQ(askFen(sf, b.getUciPositionString(Move::illegalMove, moveFormat)), stockfishStyleFen(b))
                << b.getUciPositionString(Move::illegalMove, moveFormat);
            ++compared;
        }
    }
    // Guards against a data file with too few castlings or positions to prove anything.
    EXPECT_GT(castlings, 2);
    EXPECT_GT(compared, 200);
}

}  // namespace
