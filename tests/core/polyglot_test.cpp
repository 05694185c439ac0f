/*
 * Checks the incremental Polyglot hash key and the make and take-back code of the chess board.
 * Keys are compared as 16-digit hex text with three sources: the Polyglot document, the board's
 * own recomputation through initHashKey, and the output of pgn-extract. Tests that call _make
 * directly pass a Hist which the move fills in and which _takeBack then needs to undo it. Tests
 * that call checkMake play whole lines, so the side to move changes as in a game.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "common/testdata.h"
#include "core/board/chessboard.h"
#include "tests/core/boardpeers.h"

using namespace quorvel;

namespace {

int polySq(const char* name) { return chessCoordinateStringToPos(name); }

// Zero-padded to 16 digits, because the keys are compared as strings and a lost leading zero would
// make equal keys differ. The buffer has room for the digits and the terminator.
std::string hex(uint64_t k)
{
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(k));
    return buf;
}

// The full move is built from the position on the board, so call this before the move is made
// there.
MoveFull full(const ChessBoard& b, const char* text)
{
    auto m = ChessBoard::chessMoveFromCoordiateString(text);
    return b.createFullMove(m.from, m.dest, m.promotion);
}

// The FEN/key pairs of the Polyglot book-format document.
std::vector<std::pair<std::string, std::string>> documentedKeys()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    const char* paths[] = {"/usr/share/doc/polyglot/book_format.html", "/usr/share/doc/polyglot/book_format.html.gz"};
    std::string text;
    // The first path that can be opened is used. With -f, zcat passes plain text through
    // unchanged, so one command serves both names. If neither file opens, text stays empty and so
    // does the result.
    for (auto p : paths) {
        std::ifstream in(p);
        if (!in) continue;
        std::string cmd = std::string("zcat -f ") + p;
        text = boardtest::runCommand(cmd, 10);
        break;
    }
    std::istringstream lines(text);
    std::string line, fen;
    while (std::getline(lines, line)) {
        // A FEN line is remembered until its key line arrives, and a key seen before the first FEN
        // is ignored. Both prefixes are four characters long, and only the 16 characters after
        // "key=" are kept.
        if (line.rfind("FEN=", 0) == 0) fen = line.substr(4);
        else if (line.rfind("key=", 0) == 0 && !fen.empty()) pairs.emplace_back(fen, line.substr(4, 16));
    }
    return pairs;
}

}  // namespace

TEST(PolyglotKeys, DocumentedPositionsFromScratchAndIncrementally)
{
    auto pairs = documentedKeys();
    if (pairs.empty()) GTEST_SKIP() << "polyglot's book_format.html is not installed";
    // The table of lines below indexes pairs 0 to 8, so a different count has to stop the test
    // here.
    ASSERT_EQ(pairs.size(), 9u);
    // The well-known key of the start position, which also pins pair 0 to that position.
    EXPECT_EQ(pairs[0].second, "463b96181691fc9c");

    for (const auto& p : pairs) {
        ChessBoard b;
        b.newGame(p.first);
        // hashKey is the value the board stores and initHashKey computes it afresh, so both have
        // to match the document.
        EXPECT_EQ(hex(b.hashKey), p.second) << p.first;
        EXPECT_EQ(hex(b.initHashKey()), p.second) << p.first;
    }

    // The same positions reached move by move (the document's move lines);
    // each move names the pair it arrives at, or -1.
    const std::vector<std::vector<std::pair<const char*, int>>> lines = {
        {{"e2e4", 1}, {"d7d5", 2}, {"e4e5", 3}, {"f7f5", 4}, {"e1e2", 5}, {"e8f7", 6}},
        {{"a2a4", -1}, {"b7b5", -1}, {"h2h4", -1}, {"b5b4", -1}, {"c2c4", 7}, {"b4c3", -1}, {"a1a3", 8}},
    };
    for (const auto& line : lines) {
        ChessBoard b;
        b.newGame("");
        for (const auto& [text, at] : line) {
            auto m = ChessBoard::chessMoveFromCoordiateString(text);
            ASSERT_TRUE(b.checkMake(m.from, m.dest, m.promotion)) << text;
            // Tested before the cast, since -1 as a size_t would be a huge index.
            if (at >= 0) {
                EXPECT_EQ(hex(b.hashKey), pairs[static_cast<size_t>(at)].second) << text;
            }
        }
    }
}

TEST(PolyglotKeys, MakeAndTakeBackRestoreEverything)
{
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbqk1nr/bb3p1p/1q2r3/2pPp3/3P4/7P/1PP1NpPP/R1BQKBNR w KQkq c6 0 1",
        "8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3 0 1",
    };
    for (auto fen : fens) {
        ChessBoard b;
        b.newGame(fen);
        std::vector<MoveFull> moves;
        // One board serves the whole list, so each move must be undone completely before the next
        // is made.
        b.gen(moves, b.side);
        for (const auto& m : moves) {
            auto piecesBefore = b.pieces;
            auto fenBefore = b.getFen(false, false);
            auto key = b.hashKey;
            Hist h;
            // _make is used without checkMake, so the side to move stays as it was for the key
            // comparison below.
            b._make(m, h);
            // The incremental key equals a fresh one (the side entry is the caller's).
            EXPECT_EQ(b.hashKey ^ b.initHashKey(), 0u) << fen << " " << b.toString(m, moveFormat);
            b._takeBack(h);
            EXPECT_EQ(b.getFen(false, false), fenBefore);
            EXPECT_EQ(b.hashKey, key);
            for (int s = 0; s < 64; s++) EXPECT_EQ(b.pieces[static_cast<size_t>(s)], piecesBefore[static_cast<size_t>(s)]);
        }
    }
}

TEST(MakeMove, CastlingRecord)
{
    ChessBoard b;
    b.newGame("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1");
    Hist h;
    auto key = b.hashKey;
    b._make(full(b, "e1g1"), h);
    EXPECT_EQ(b.pieces[static_cast<size_t>(polySq("f1"))].type, ROOK);
    EXPECT_EQ(b.pieces[static_cast<size_t>(polySq("h1"))].type, EMPTY);
    // Castling short is recorded as 2.
    EXPECT_EQ(h.castled, 2);
    EXPECT_EQ(h.flags, Hist::FlagCastle);
    EXPECT_EQ(b.castleRights[1], 0);
    EXPECT_EQ(b.quietCnt, 6);  // castling is neither a capture nor a pawn move
    // The record holds the counter from before the move, 5, while the board has gone on to 6.
    EXPECT_EQ(h.quietCnt, 5);
    // The key lost both white castle entries with the two pieces' moves.
    ChessBoard after;
    // White is still to move in this FEN because _make does not pass the turn. The half-move
    // counters differ, 6 against 0, yet the keys must be equal since the counter is no part of the
    // key.
    after.newGame("r3k2r/8/8/8/8/8/8/R4RK1 w kq - 0 1");
    EXPECT_EQ(b.hashKey, after.hashKey);
    EXPECT_NE(key, b.hashKey);
    b._takeBack(h);
    EXPECT_EQ(b.hashKey, key);

    ChessBoard c;
    c.newGame("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // The lambda makes the move and returns its record before getTransitionList runs, so the list
    // is asked for after castling, as in the black case below. Castling gives two transitions, the
    // king's first and then the rook's.
    auto t = c.getTransitionList([&] {
        Hist r;
        c._make(full(c, "e1c1"), r);
        return r;
    }());
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1], Move(polySq("a1"), polySq("d1"), 0));
    c.newGame("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    Hist r;
    c._make(full(c, "e8g8"), r);
    t = c.getTransitionList(r);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], Move(polySq("e8"), polySq("g8"), 0));
    EXPECT_EQ(t[1], Move(polySq("h8"), polySq("f8"), 0));
}

TEST(MakeMove, RightsEnpassantPromotionAndCounters)
{
    ChessBoard b;
    Hist h;
    b.newGame("r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq - 0 1");
    // The bishop takes the rook on a8, so Black loses the queen-side right without having moved.
    // Index 0 is Black and index 1 is White.
    b._make(full(b, "g2a8"), h);
    EXPECT_EQ(b.castleRights[0], ChessBoard::CastleKingSide);
    b.newGame("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    b._make(full(b, "h1h4"), h);
    EXPECT_EQ(b.castleRights[1], ChessBoard::CastleQueenSide);
    // This rook has already left h1, so moving it again must leave the remaining rights alone.
    b.newGame("r3k2r/8/8/8/7R/8/8/R3K3 w Qkq - 0 1");
    b._make(full(b, "h4h5"), h);
    EXPECT_EQ(b.getFenCastleRights(), "Qkq");

    b.newGame("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    b._make(full(b, "e5d6"), h);
    EXPECT_EQ(h.flags, Hist::FlagEnpassant);
    // The captured pawn is recorded although the destination square d6 was empty.
    EXPECT_EQ(h.cap.type, PAWN);
    EXPECT_EQ(b.pieces[static_cast<size_t>(polySq("d5"))].type, EMPTY);
    auto t = b.getTransitionList(h);
    // Only the capturing pawn travels. The pawn taken on d5 adds no transition.
    EXPECT_EQ(t.size(), 1u);
    b._takeBack(h);
    EXPECT_EQ(b.pieces[static_cast<size_t>(polySq("d5"))].type, PAWN);
    // Taking back must return the captured pawn to d5 and not to the square where the capture
    // landed.
    EXPECT_EQ(b.pieces[static_cast<size_t>(polySq("d6"))].type, EMPTY);

    b.newGame("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    b._make(full(b, "e7e8q"), h);
    EXPECT_EQ(b.pieces[static_cast<size_t>(polySq("e8"))].type, QUEEN);
    EXPECT_EQ(h.flags, Hist::FlagPromotion);
    b._takeBack(h);
    // The queen has to turn back into a white pawn, not merely return to e7.
    EXPECT_EQ(b.pieces[static_cast<size_t>(polySq("e7"))].type, PAWN);
    EXPECT_EQ(b.pieces[static_cast<size_t>(polySq("e7"))].side, Side::white);

    // A knight move after a capture raises the counter from 0 to 1; a king
    // move that loses castle rights counts like any other quiet move.
    b.newGame("4k3/8/8/8/8/8/8/R3K1N1 w Q - 7 1");
    b._make(full(b, "g1f3"), h);
    EXPECT_EQ(b.quietCnt, 8);
    b.newGame("4k3/8/8/8/8/8/8/R3K1N1 w Q - 0 1");
    b._make(full(b, "g1f3"), h);
    EXPECT_EQ(b.quietCnt, 1);
    b.newGame("4k3/8/8/8/8/8/8/R3K1N1 w Q - 7 1");
    b._make(full(b, "e1e2"), h);
    EXPECT_EQ(b.quietCnt, 8);
}

// Random legal games written as coordinate moves, replayed by pgn-extract:
// its FEN and Polyglot key after every move must equal ours.
TEST(PolyglotKeys, RandomGamesMatchPgnExtract)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    qvgtest::TempDir dir;
    // A fixed seed, so that a failing game can be played again.
    std::mt19937 rng(20240607);

    std::vector<std::vector<std::string>> expected;   // per game: "FEN key"
    std::string pgn;
    const int games = 40;
    for (int g = 0; g < games; g++) {
        ChessBoard b;
        b.newGame("");
        auto played = boardtest::playRandomGame(b, rng, 160);
        // A second board starts from the beginning, so each move is written and checked in the
        // position where it was played.
        ChessBoard replay;
        replay.newGame("");
        std::vector<std::string> rows;
        pgn += "[Event \"g" + std::to_string(g) + "\"]\n\n";
        for (size_t i = 0; i < played.size(); i++) {
            // White's plies have even indexes and carry the move number: i = 4 gives "3. ".
            if (i % 2 == 0) pgn += std::to_string(i / 2 + 1) + ". ";
            // The text is made while replay still stands before the move.
            pgn += replay.toString(played[i], moveFormat) + " ";
            ASSERT_TRUE(replay.checkMake(played[i].from, played[i].dest, played[i].promotion));
            EXPECT_EQ(replay.hashKey, replay.initHashKey());
            rows.push_back(replay.getFen(false, false) + " " + hex(replay.hashKey));
        }
        pgn += "*\n\n";
        expected.push_back(rows);
    }
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before pgn-extract reads it.
    std::ofstream(dir.file("games.pgn")) << pgn;

    // Error output is merged in, so it can show up in the failure message of the game count check.
    auto out = boardtest::runCommand(boardtest::quoted(pgnExtract) + " --fencomments --hashcomments -s "
                                         + boardtest::quoted(dir.file("games.pgn")) + " 2>&1",
                                     60);
    // Split into games, then collect the comments: FEN and key after every move.
    std::vector<std::vector<std::string>> got;
    size_t pos = 0;
    while ((pos = out.find("[Event ", pos)) != std::string::npos) {
        // Searching from pos + 1 skips the tag just found. After the last game end is npos, the
        // slice runs to the end of the output, and pos is then set past it so the loop stops.
        auto end = out.find("[Event ", pos + 1);
        auto text = out.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        std::vector<std::string> comments;
        for (size_t a = text.find('{'); a != std::string::npos; a = text.find('{', a + 1)) {
            auto z = text.find('}', a);
            std::string c = text.substr(a + 1, z - a - 1);
            std::string norm;
            // Reading word by word turns line breaks and repeated blanks inside a comment into
            // single spaces.
            std::istringstream words(c);
            std::string w;
            while (words >> w) norm += (norm.empty() ? "" : " ") + w;
            comments.push_back(norm);
        }
        std::vector<std::string> rows;
        // Comments come in pairs, the FEN and then its key. A last one without a partner is left
        // out.
        for (size_t i = 0; i + 1 < comments.size(); i += 2) {
            std::istringstream f(comments[i]);
            std::string board, side, castle, ep, half, full;
            f >> board >> side >> castle >> ep >> half >> full;
            auto key = comments[i + 1];
            // Pads the key to the width hex() prints, so 15 digits get one leading zero. The min
            // keeps the unsigned subtraction from wrapping on a longer text.
            key = std::string(16 - std::min<size_t>(16, key.size()), '0') + key;
            rows.push_back(board + " " + side + " " + castle + " " + ep + " " + half + " " + full + " " + key);
        }
        got.push_back(rows);
        pos = end == std::string::npos ? out.size() : end;
    }
    ASSERT_EQ(got.size(), expected.size()) << out.substr(0, 2000);
    size_t compared = 0;
    for (size_t g = 0; g < expected.size(); g++) {
        // Equal row counts are required before the loop below indexes both lists.
        ASSERT_EQ(got[g].size(), expected[g].size()) << "game " << g;
        for (size_t i = 0; i < expected[g].size(); i++) {
            EXPECT_EQ(got[g][i], expected[g][i]) << "game " << g << " ply " << i + 1;
            compared++;
        }
    }
    // With 40 games this asks for more than 50 plies per game on average, so very short games
    // cannot pass unnoticed.
    EXPECT_GT(compared, 2000u);
}

// The shared PGN files through pgn-extract: each printed FEN read from
// scratch must give the printed key.
TEST(PolyglotKeys, SharedGamesKeysFromFen)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    QVG_REQUIRE_DATA("pgn/anastasian-lewis.pgn", file1);
    QVG_REQUIRE_DATA("pgn/molinari-bordais-1979.pgn", file2);
    QVG_REQUIRE_DATA("pgn/utf8-bom.pgn", file3);
    QVG_REQUIRE_DATA("pgn/chessbase-empty-line.pgn", file4);
    QVG_REQUIRE_DATA("pgn/uci-moves.pgn", file5);
    size_t checked = 0;
    for (const auto& file : {file1, file2, file3, file4, file5}) {
        auto out = boardtest::runCommand(boardtest::quoted(pgnExtract) + " --fencomments --hashcomments -s "
                                             + boardtest::quoted(file) + " 2>/dev/null",
                                         30);
        std::string flat;
        // The pattern below expects single spaces, so a comment broken across lines has to be
        // joined first.
        for (char c : out) flat += c == '\n' ? ' ' : c;
        // Matches two neighbouring comments: a text containing " w " or " b ", taken as the FEN,
        // and a lower-case hex key.
        std::regex pair(R"(\{ ([^{}]+ [wb] [^{}]+) \} \{ ([0-9a-f]+) \})");
        for (std::sregex_iterator it(flat.begin(), flat.end(), pair), end; it != end; ++it) {
            ChessBoard b;
            b.newGame((*it)[1].str());
            auto key = (*it)[2].str();
            EXPECT_EQ(hex(b.hashKey), std::string(16 - key.size(), '0') + key) << (*it)[1].str();
            checked++;
        }
    }
    // Output in which the pattern finds nothing would otherwise pass without a single comparison.
    EXPECT_GT(checked, 50u);
}
