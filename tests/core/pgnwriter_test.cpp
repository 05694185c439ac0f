/*
 * Checks the text the PGN writer produces, first against exact strings and then through a second
 * reader. Most tests build a board by reading SAN with readWriterGame, sometimes alter its
 * histList or gameComment, and compare what toMoveListString, toPgn or writePgn returns. The last
 * two tests write whole games to a temporary file, let pgn-extract rewrite it, and read the result
 * into fresh boards to compare move by move. Main line and side lines share one histList in text
 * order, which is what the indices below rely on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/board/boardfactory.h"
#include "core/board/chessboard.h"
#include "core/text/pgngame.h"
#include "core/text/pgnreader.h"
#include "core/text/pgnwriter.h"
#include "common/testdata.h"
#include "tests/core/pgntestutil.h"

using namespace quorvel;

namespace {

// Sets the board up from the FEN (empty for the normal start) before reading the moves, since SAN
// only has meaning against a position. gtest's ASSERT macros need a void function, so a failed
// read is recorded with EXPECT and the board is still returned; the caller owns it.
std::unique_ptr<BoardCore> readWriterGame(const std::string& text, const std::string& fen = "",
                                    ChessVariant variant = ChessVariant::standard, int flags = 0)
{
    std::unique_ptr<BoardCore> board(createBoard(variant));
    board->newGame(fen);
    PgnRecord record;
    record.moves = text;
    EXPECT_TRUE(board->fromMoveList(record, Notation::san, flags)) << text;
    return board;
}

// Shorthand for SAN with move numbers and comments switched on, starting from the board's own
// first ply. Engine information is left out unless info asks for it.
std::string moveList(const BoardCore& b, int perLine = 0, CommentComputerInfoType info = CommentComputerInfoType::none)
{
    return b.toMoveListString(Notation::san, perLine, true, info, false, 0);
}

// Time is in milliseconds: 1234 comes out as 1.234s in the written comment.
EngineScore line(int score, int depth, int time, int64_t nodes)
{
    EngineScore s;
    s.score = score;
    s.depth = depth;
    s.time = time;
    s.nodes = nodes;
    return s;
}

}  // namespace

TEST(PgnWriter, TagTable)
{
    // Must stop the test on failure, because entry 26 is read directly below.
    ASSERT_EQ(pgnTagRecordVec.size(), 27u);
    std::vector<std::string> required;
    for (size_t i = 0; i < pgnTagRecordVec.size(); ++i) {
        // The enum value doubles as the index into the table, so a tag added to one has to be
        // added at the same place in the other.
        EXPECT_EQ(static_cast<size_t>(pgnTagRecordVec[i].tag), i);
        if (pgnTagRecordVec[i].flags & PGNTagRecord::FlagRequired) required.push_back(pgnTagRecordVec[i].name);
    }
    EXPECT_EQ(required, (std::vector<std::string>{"Event", "Site", "Date", "Round", "White", "Black", "Result"}));
    EXPECT_EQ(pgnTagRecordVec[26].name, "Variant");
    EXPECT_EQ(pgnTagRecordVec[4].flags, 13);
}

TEST(PgnWriter, MoveListText)
{
    auto b = readWriterGame("1. e4 e5 2. Nf3 (2. Nc3) Nc6");
    // A side line stands right after the move it replaces, on a line of its own, and the main line
    // resumes on the next line after a space. Black's reply gets no number there, although the
    // side line has interrupted the move pair.
    EXPECT_EQ(moveList(*b), "1.e4 e5 2.Nf3\n( 2.Nc3)\n Nc6");
    EXPECT_EQ(b->toMoveListString(Notation::lan, 0, true, CommentComputerInfoType::none, false, 0),
              "1.e2e4 e7e5 2.Ng1f3\n( 2.Nb1c3)\n Nb8c6");
    EXPECT_EQ(b->toMoveListString(Notation::coordinate, 0, false, CommentComputerInfoType::none, false, 0),
              "e2e4 e7e5 g1f3\n( b1c3)\n b8c6");

    // Sibling side lines, a nested one, and a text that ends inside a side line.
    b = readWriterGame("1. e4 e5 (1... c5 2. Nf3 (2. c3 d5) 2... d6) (1... e6) 2. Nf3");
    // A side line that opens with a Black move has no number either: "1... c5" is written as "(
    // c5", while White's 2.Nf3 inside it keeps its number.
    EXPECT_EQ(moveList(*b), "1.e4 e5\n( c5 2.Nf3\n( 2.c3 d5)\n d6)\n( e6)\n 2.Nf3");
    b = readWriterGame("1. e4 e5 (1... c5 2. Nf3 (2. c3 d5");
    // The input leaves two side lines open; the writer closes both, hence the double bracket at
    // the end.
    EXPECT_EQ(moveList(*b), "1.e4 e5\n( c5 2.Nf3\n( 2.c3 d5))");

    // Eight plies to a line, counted across the side-line marks.
    b = readWriterGame("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7");
    // Eight plies are four full moves, so the break falls after 4...Nf6 and takes the place of the
    // space before 5.O-O.
    EXPECT_EQ(moveList(*b, 8), "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6\n5.O-O Be7");

    // A game set up with Black to move or at a later move keeps its numbers.
    const struct {
        const char* fen;
        const char* moves;
        // Expected text. A Black move is numbered where it starts the game, as in 12...e5, but not
        // where it opens the side line after it.
        const char* written;
    } setUp[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "1... e5 2. Nf3", "1...e5 2.Nf3"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 12", "12... e5 (12... c5) 13. Nf3",
         "12...e5\n( c5)\n 13.Nf3"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 20", "20. e4 Kd7 21. Kd2", "20.e4 Kd7 21.Kd2"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", "1. e4 Kd7", "1.e4 Kd7"},
    };
    for (const auto& c : setUp) {
        b = readWriterGame(c.moves, c.fen);
        EXPECT_EQ(moveList(*b), c.written) << c.fen;
        // The static form gets only the history, so the first ply has to be derived from the FEN.
        // Black to move at move 12 must give 12...e5, and a FEN without move counters starts at 1.
        // Both forms have to agree on the text.
        EXPECT_EQ(BoardCore::toMoveListString(b->histList, b->variant, Notation::san, moveFormat, 0, true,
                                              CommentComputerInfoType::none, false, 0, pgnStartPly(c.fen)),
                  c.written);
    }
    // The board still holds the last game of the table above.
    EXPECT_EQ(b->toMoveListString(Notation::san, 0, false, CommentComputerInfoType::none, false, 0), "e4 Kd7");

    // A comment opening a side line is written before its first move; a
    // text without numbers and comments has none.
    b = readWriterGame("1. e4 e5 ({Or} 1... c5) (; a } b\n1... e6) 2. Nf3");
    // "a } b" can't stand between braces, so it goes out as a ';' comment. That kind runs to the
    // end of the line, which is why e6 has to start on a new one.
    EXPECT_EQ(moveList(*b), "1.e4 e5\n( {Or} c5)\n( ;a } b\ne6)\n 2.Nf3");
    auto again = readWriterGame(moveList(*b));
    // The five entries are e4, e5, c5, e6 and Nf3, so 2 and 3 are the first moves of the two side
    // lines, where the lead comments belong.
    ASSERT_EQ(again->histList.size(), 5u);
    EXPECT_EQ(again->histList[2].leadComment, "Or");
    EXPECT_EQ(again->histList[3].leadComment, "a } b");
    EXPECT_EQ(b->toMoveListString(Notation::san, 0, false, CommentComputerInfoType::none, false, 0),
              "e4 e5\n( c5)\n( e6)\n Nf3");

    std::unique_ptr<BoardCore> empty(createBoard(ChessVariant::standard));
    empty->newGame("");
    EXPECT_EQ(moveList(*empty), "");
    // With no record and no moves only an empty Event tag and the blank line after it remain; no
    // result is added.
    EXPECT_EQ(empty->toPgn(nullptr), "[Event \"\"]\n\n");
}

TEST(PgnWriter, CommentsAndEngineInformation)
{
    auto b = readWriterGame("1. e4 e5 2. Nf3");
    b->histList[1].comment = "comment";
    b->histList[1].engineScores.push_back(line(35, 20, 1234, 123456));
    const auto std1 = CommentComputerInfoType::standard;
    // Score/depth, seconds and nodes come first, then "; " and the comment's own text. Two spaces
    // follow the brace: one ends the comment, the other separates the next move.
    EXPECT_EQ(moveList(*b, 0, std1), "1.e4 e5 {35/20 1.234s 123456; comment}  2.Nf3");
    // Switching off numbers and comments drops the word "comment" but not the engine information,
    // which its own argument controls.
    EXPECT_EQ(b->toMoveListString(Notation::san, 0, false, std1, false, 0), "e4 e5 {35/20 1.234s 123456}  Nf3");
    b->histList[1].engineScores.clear();
    EXPECT_EQ(moveList(*b, 0, std1), "1.e4 e5 {comment}  2.Nf3");

    b->histList[0].engineScores = {line(20, 10, 5, 0), line(-15, 9, 4, 0)};
    // A node count of 0 is left out, and several engine lines are joined with a comma.
    EXPECT_EQ(b->histList[0].computingString(std1, false, false, 2, false), "20/10 0.005s, -15/9 0.004s");

    // A closing brace never ends a comment early: a comment holding one (read
    // from a ";" comment) goes back into one, whole, and the moves go on on
    // the next line; with a line end of its own it cannot, and the brace
    // becomes ')'. The engine information joins it either way.
    b->histList[1].comment = "a } b";
    // The engine lines still stored on the first move don't show, because moveList asks for none
    // by default.
    EXPECT_EQ(moveList(*b), "1.e4 e5 ;a } b\n2.Nf3");
    // At two plies to a line, the ply limit and the end of the ';' comment both call for a break
    // after e5. Just one may be written, or an empty line would appear.
    EXPECT_EQ(b->toMoveListString(Notation::san, 2, true, CommentComputerInfoType::none, false, 0),
              "1.e4 e5 ;a } b\n2.Nf3");
    // Cleared so that the next text shows the engine line of e5 alone.
    b->histList[0].engineScores.clear();
    b->histList[1].engineScores.push_back(line(35, 20, 1234, 123456));
    EXPECT_EQ(moveList(*b, 0, std1), "1.e4 e5 ;35/20 1.234s 123456; a } b\n2.Nf3");
    b->histList[1].engineScores.clear();
    b->histList[1].comment = "a }\nb";
    EXPECT_EQ(moveList(*b), "1.e4 e5 {a )\nb}  2.Nf3");
}

TEST(PgnWriter, PgnGames)
{
    auto b = readWriterGame("1. e4 e5");
    b->gameComment = "intro";
    PgnRecord record;
    record.tags = {{"Result", "1-0"}, {"White", "A \"quoted\" \\ name"}};
    std::string pgn = b->toPgn(&record);
    // The record has no Event, yet an empty one is written first. The 12 characters are that tag,
    // its line end and the bracket opening the next tag.
    EXPECT_EQ(pgn.substr(0, 12), "[Event \"\"]\n[");
    EXPECT_NE(pgn.find("[White \"A \\\"quoted\\\" \\\\ name\"]\n"), std::string::npos);
    // The Result tag's value also closes the move text.
    EXPECT_NE(pgn.find("\n\n{intro}\n1.e4 e5 1-0"), std::string::npos);
    EXPECT_EQ(pgn.find("FEN"), std::string::npos);

    // Move text given in the record replaces the board's own: d4 appears although the board holds
    // e4 e5. The game comment is still put in front.
    record.moves = "1. d4 *";
    // 15 characters: 7 for {intro}, 1 for the line end and 7 for the moves. Nothing follows the
    // result, so a caller joining games has to add the blank line itself.
    EXPECT_EQ(b->toPgn(&record).substr(b->toPgn(&record).size() - 15), "{intro}\n1. d4 *");

    const std::string fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    b = readWriterGame("1. e4 Kd7", fen);
    pgn = b->toPgn(nullptr);
    // Without a record, a board that began from its own position supplies both FEN and SetUp.
    EXPECT_NE(pgn.find("[FEN \"" + fen + "\"]\n[SetUp \"1\"]\n"), std::string::npos);
    PgnRecord withFen;
    // When the record brings its own FEN, no SetUp tag is added beside it.
    withFen.tags = {{"FEN", fen}};
    pgn = b->toPgn(&withFen);
    EXPECT_EQ(pgn.find("SetUp"), std::string::npos);
    // The simple form has fixed placeholder tags, no move numbers and no result after the moves.
    EXPECT_EQ(b->toSimplePgn(), "[Event \"event\"]\n[White \"*\"]\n[Black \"*\"]\n[Result \"*\"]\n[FEN \"" + fen +
                                    "\"]\n\ne4 Kd7");

    b = readWriterGame("1. e4", "", ChessVariant::chess960);
    EXPECT_NE(b->toPgn(nullptr).find("[Variant \"chess960\"]\n"), std::string::npos);

    // A game's value as read: the comment before the first move stays before
    // it (a ';' one with its brace too), and a tag read under another spelling
    // of a known name keeps it.
    b = readWriterGame("{intro} 1. e4 e5");
    PgnGame value;
    value.hasBoard = true;
    value.history = b->histList;
    value.gameComment = b->gameComment;
    // Known tags are keyed by enum, so the spelling "eco" survives only through tagOrder. Required
    // tags that aren't set are written as "*", and the same "*" ends the moves. Unlike toPgn,
    // writePgn finishes with a blank line.
    value.tags = {{PGNTag::ECO, "C20"}, {PGNTag::Event, "E"}};
    value.tagOrder = {"Event", "eco"};
    const PgnStyle plain;
    EXPECT_EQ(writePgn(value, plain), "[Event \"E\"]\n[Site \"*\"]\n[Date \"*\"]\n[Round \"*\"]\n[White \"*\"]\n"
                                      "[Black \"*\"]\n[Result \"*\"]\n[eco \"C20\"]\n\n{intro}\n1.e4 e5 *\n\n");
    value.gameComment = "a } b";
    EXPECT_NE(writePgn(value, plain).find("\n\n;a } b\n1.e4 e5 *\n"), std::string::npos);
    PgnStyle bare;
    bare.numbersAndComments = false;
    // The moves follow the tags directly, so the game comment is dropped together with the
    // numbers.
    EXPECT_NE(writePgn(value, bare).find("\n\ne4 e5 *\n"), std::string::npos);
}

// What we write, pgn-extract reads without a word of complaint and plays the
// same moves; read back through pgn-extract it gives us the same game.
TEST(PgnWriter, RoundTripThroughPgnExtract)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    qvgtest::TempDir tmp;

    struct Source { const char* fen; ChessVariant variant; const char* moves; };
    // The first game brings nested side lines and comments, the second starts with Black to move
    // and castles on both sides, the third has many captures and a check.
    std::vector<Source> sources = {
        {"", ChessVariant::standard,
         "{Game start} 1. e4 {King's pawn} e5 (1... c5 {Sicilian} 2. Nf3 (2. c3 d5) 2... d6) (1... e6) 2. Nf3 Nc6 "
         "3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3"},
        {"r3k2r/pppq1ppp/2n5/8/8/2N5/PPPQ1PPP/R3K2R b KQkq - 3 12", ChessVariant::standard,
         "12... O-O-O 13. O-O-O Kb8 14. Kb1 (14. a3 a6) 14... a6"},
        {"", ChessVariant::standard, "1. d4 d5 2. c4 dxc4 3. e4 b5 4. a4 c6 5. axb5 cxb5 6. b3 cxb3 7. Bxb5+ Bd7"},
    };
    std::string file;
    std::vector<std::unique_ptr<BoardCore>> boards;
    for (size_t g = 0; g < sources.size(); ++g) {
        auto b = readWriterGame(sources[g].moves, sources[g].fen, sources[g].variant);
        // Engine lines on some moves, the comment's own text kept beside them.
        for (size_t i = 0; i < b->histList.size(); i += 3) {
            // Each third entry, side lines included, gets its own values: entry 0 has score -40 at
            // depth 12, entry 3 has -19 at depth 15. The node count is above what a signed 32-bit
            // integer holds, so a narrower type on the way would change it.
            b->histList[i].engineScores.push_back(line(static_cast<int>(i * 7) - 40, 12 + static_cast<int>(i), 250,
                                                       3000000000LL + static_cast<int64_t>(i)));
        }
        PgnRecord record;
        // Quotes and the backslash test that escaping survives both our writer and pgn-extract's.
        record.tags = {{"Event", "Test \"round\" trip"}, {"Site", "C:\\games"}, {"White", "W"}, {"Black", "B"},
                       {"Round", std::to_string(g + 1)}, {"Result", "*"}};
        // toPgn ends right after the moves, so the blank line between games is added here.
        file += b->toPgn(&record) + "\n\n";
        boards.push_back(std::move(b));
    }
    std::string ours = tmp.file("ours.pgn"), theirs = tmp.file("theirs.pgn"), log = tmp.file("log.txt");
    pgntest::writeFile(ours, file);

    // No diagnostics at all.
    pgntest::run(pgnExtract + " -s -o " + theirs + " -l " + log + " " + ours);
    // With -s pgn-extract doesn't report its progress, so whatever is in the log is a complaint
    // about our text, which is printed on failure.
    EXPECT_EQ(pgntest::trimmed(pgntest::readFile(log)), "") << file;

    // The same moves, UCI form.
    std::string uci = tmp.file("uci.pgn");
    // -V drops variations, -C comments and --notags the tags, which leaves bare main-line moves in
    // UCI form.
    pgntest::run(pgnExtract + " -s -V -C --notags -Wuci -o " + uci + " " + ours + " 2>/dev/null");
    // splitGames ignores text before the first tag, and this output has none. One made-up tag in
    // front lets it through, and the moves of all games end up in a single entry.
    auto uciGames = pgntest::splitGames("[Event \"x\"]\n\n" + pgntest::readFile(uci));
    auto back = pgntest::splitGames(pgntest::readFile(theirs));
    // Stops here if the counts differ, since both lists are indexed together below.
    ASSERT_EQ(back.size(), boards.size());
    for (size_t g = 0; g < boards.size(); ++g) {
        SCOPED_TRACE(g);
        const BoardCore& original = *boards[g];
        const auto& game = back[g];
        EXPECT_EQ(game.tag("Event"), "Test \"round\" trip");
        EXPECT_EQ(game.tag("Site"), "C:\\games");

        // Variant and start position come from the rewritten tags, so these are tested as well: a
        // lost FEN would leave the set-up game's moves unreadable.
        std::unique_ptr<BoardCore> again(createBoard(string2ChessVariant(game.tag("Variant"))));
        again->newGame(game.tag("FEN"));
        PgnRecord record = game.record();
        // parseComputerInfo turns the engine text inside comments back into engineScores, which
        // the loop below compares.
        ASSERT_TRUE(again->fromMoveList(record, Notation::san, parseComputerInfo)) << game.moves;
        EXPECT_EQ(again->gameComment, original.gameComment);
        ASSERT_EQ(again->histList.size(), original.histList.size());
        for (size_t i = 0; i < original.histList.size(); ++i) {
            const Hist& a = original.histList[i];
            const Hist& b = again->histList[i];
            EXPECT_EQ(b.move, a.move) << i;
            EXPECT_EQ(b.moveString, a.moveString) << i;
            EXPECT_EQ(b.vr, a.vr) << i;
            if (a.engineScores.empty()) {
                // Without engine lines nothing was added to the comment, so it has to match
                // exactly.
                EXPECT_EQ(b.comment, a.comment) << i;
                continue;
            }
            // Read back, a comment holds the engine text it was written with.
            EXPECT_TRUE(b.commentAsRead) << i;
            // The comment now also holds the engine text, so the original is only looked for
            // inside it; an empty one is found trivially.
            EXPECT_NE(b.comment.find(a.comment), std::string::npos) << i;
            ASSERT_FALSE(b.engineScores.empty()) << i;
            const EngineScore& x = a.engineScores[0];
            const EngineScore& y = b.engineScores[0];
            EXPECT_EQ(y.score, x.score) << i;
            EXPECT_EQ(y.depth, x.depth) << i;
            EXPECT_EQ(y.time, x.time) << i;
            EXPECT_EQ(y.nodes, x.nodes) << i;
        }
    }
    // pgn-extract's UCI moves equal ours on the main line.
    ASSERT_GE(uciGames.size(), 1u);
    std::string allUci = uciGames[0].moves;
    for (const auto& b : boards) {
        // Side lines were left out of the UCI output, so only level 0 entries are collected here.
        std::string main;
        for (const auto& h : b->histList)
            if (h.vr.level == 0) main += ChessBoard::moveString_coordinate(h.move) + " ";
        // The trailing space is cut because what follows the last move needn't be a space. The
        // search runs over the text of all games together.
        EXPECT_NE(allUci.find(pgntest::trimmed(main)), std::string::npos) << main << "\n" << allUci;
    }
}

// The data files, read and written again: pgn-extract takes our text without
// a diagnostic, and reading it back gives the same moves and comments.
TEST(PgnWriter, DataFilesWrittenAgain)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    QVG_REQUIRE_DATA("pgn", dir);
    qvgtest::TempDir tmp;
    for (const char* name : {"chessbase-empty-line.pgn", "cutechess-fischerrandom.pgn", "molinari-bordais-1979.pgn",
                             "uci-moves.pgn", "utf8-bom.pgn"}) {
        SCOPED_TRACE(name);
        auto games = pgntest::splitGames(pgntest::readFile(dir + "/" + name));
        std::string file;
        std::vector<std::unique_ptr<BoardCore>> boards;
        for (const auto& game : games) {
            // Same order as for any game: a board of the right variant, then its start position,
            // then the moves.
            std::unique_ptr<BoardCore> b(createBoard(string2ChessVariant(game.tag("Variant"))));
            b->newGame(game.tag("FEN"));
            PgnRecord record = game.record();
            ASSERT_TRUE(b->fromMoveList(record, Notation::san, parseComputerInfo));
            PgnRecord tags;
            // These three are held back so that toPgn has to derive them from the board.
            for (const auto& t : game.tags)
                if (t.first != "FEN" && t.first != "SetUp" && t.first != "Variant") tags.tags[t.first] = t.second;
            file += b->toPgn(&tags) + "\n\n";
            boards.push_back(std::move(b));
        }
        std::string ours = tmp.file("ours.pgn"), theirs = tmp.file("theirs.pgn"), log = tmp.file("log.txt");
        pgntest::writeFile(ours, file);
        pgntest::run(pgnExtract + " -s -o " + theirs + " -l " + log + " " + ours);
        // The whole written text is printed on failure, since a diagnostic may concern any game in
        // the file.
        EXPECT_EQ(pgntest::trimmed(pgntest::readFile(log)), "") << file;

        auto back = pgntest::splitGames(pgntest::readFile(theirs));
        ASSERT_EQ(back.size(), boards.size());
        for (size_t g = 0; g < back.size(); ++g) {
            std::unique_ptr<BoardCore> b(createBoard(string2ChessVariant(back[g].tag("Variant"))));
            b->newGame(back[g].tag("FEN"));
            PgnRecord record = back[g].record();
            ASSERT_TRUE(b->fromMoveList(record, Notation::san, parseComputerInfo)) << back[g].moves;
            // Checked before the loop, which uses one index for both histories.
            ASSERT_EQ(b->histList.size(), boards[g]->histList.size());
            for (size_t i = 0; i < b->histList.size(); ++i) {
                const Hist& x = boards[g]->histList[i];
                const Hist& y = b->histList[i];
                EXPECT_EQ(y.move, x.move) << i;
                // Here both sides were read with parseComputerInfo, so comments are compared
                // whole; in the round trip above the engine lines had been added after reading.
                EXPECT_EQ(y.comment, x.comment) << i;
                // Equal sizes are needed before k may index both lists.
                ASSERT_EQ(y.engineScores.size(), x.engineScores.size()) << i;
                for (size_t k = 0; k < x.engineScores.size(); ++k) {
                    EXPECT_EQ(y.engineScores[k].score, x.engineScores[k].score) << i;
                    EXPECT_EQ(y.engineScores[k].time, x.engineScores[k].time) << i;
                    EXPECT_EQ(y.engineScores[k].depth, x.engineScores[k].depth) << i;
                }
            }
        }
    }
}
