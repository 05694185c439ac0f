// The PGN book: splitting PGN text into lines, opening lines for games and
// tournaments, adding and merging, the EPD conversion and writing back,
// checked against pgn-extract as the reading peer.
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

#include "book/epd/bookepd.h"
#include "book/pgn/bookpgn.h"
#include "common/testdata.h"
#include "core/base/helpers.h"
#include "core/board/chessboard.h"

using namespace quorvel;

namespace {

// All six FEN fields with the en passant square, so it can be compared as text with the fen a book
// item keeps.
const char* kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

void writePgnFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readPgnFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Splits as a file reader would: the "\n" is dropped and a final one adds no empty line, while
// blank lines inside the text are kept.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line)) out.push_back(line);
    return out;
}

// Used for games without side lines; where a game has variations the tests call mainLine instead.
std::string coordinates(const std::vector<Hist>& hist)
{
    return BoardCore::toMoveListString(hist, ChessVariant::standard, Notation::coordinate, moveFormat, 0, false,
                                       CommentComputerInfoType::none, false, 0);
}

// The moves of a line alone, without its variations.
std::string mainLine(const std::vector<Hist>& hist)
{
    std::string out;
    for (const auto& h : hist) {
        if (!out.empty()) out += ' ';
        out += chessPosToCoordinateString(h.move.from) + chessPosToCoordinateString(h.move.dest);
        // Promotion values count from 1 in the order of this string, so a knight is 5 and 'n'
        // stands at index 4. Zero means no promotion and adds nothing.
        if (h.move.promotion) out += "kqrbnp"[h.move.promotion - 1];
    }
    return out;
}

// The first four fields of a FEN or EPD text.
std::string positionFields(const std::string& text)
{
    std::stringstream ss(text);
    std::string out, field;
    // Stops early if the text has fewer than four fields. Leaving out the counters lets a FEN and
    // an EPD line of the same position compare equal.
    for (int i = 0; i < 4 && ss >> field; ++i) out += (i ? " " : "") + field;
    return out;
}

// Built to trip a simple splitter: "[EventDate" starts like an Event tag, the moves break in the
// middle of a pair, and a comment holds square brackets.
const char* kTwoGames =
    "[Event \"one\"]\n"
    "[EventDate \"?\"]\n"
    "[White \"a\"]\n"
    "\n"
    "1. e4 e5 2. Nf3\n"
    "Nc6 3. Bb5 a6 *\n"
    "\n"
    "[Event \"two\"]\n"
    "[Date \"?\"]\n"
    "[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\"]\n"
    "\n"
    "1... c5 {a comment [x]} 2. Nf3\n"
    "d6 *\n";

}  // namespace

TEST(PgnBook, SplitsGamesAndJoinsMoveLines)
{
    BookPgn book;
    book.variant = ChessVariant::standard;
    book.loadVecData(lines(kTwoGames), true, 17);
    auto items = book.getItems();
    // Two and not three: "[EventDate" must not open a game of its own.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].fen, "");
    // Nf3 ends one line and Nc6 starts the next, so six plies show that the two lines were joined
    // with a space between them.
    EXPECT_EQ(coordinates(items[0].hist), "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");
    // A line with moves gets a key other than zero; one with only a start position keeps 0, as
    // LinesThatAreNotOffered checks.
    EXPECT_NE(items[0].key, 0u);
    EXPECT_NE(items[0].text.find("[EventDate"), std::string::npos);
    EXPECT_EQ(items[1].fen, kAfterE4);
    EXPECT_EQ(coordinates(items[1].hist), "c7c5 g1f3 d7d6");
    EXPECT_EQ(book.className(), std::string("BookPgn"));
}

// Files of opening lines (an ECO table) give their games no Event tag:
// each game begins at its first tag after the move text of the one before.
TEST(PgnBook, GamesWithoutEventTagsAreLinesOfTheirOwn)
{
    BookPgn book;
    book.variant = ChessVariant::standard;
    // The comment in front belongs to no game. The last FEN tag follows the move text with no
    // blank line between, and still has to start the fourth game.
    book.loadVecData(lines("{\nAn ECO table.\n}\n\n[ECO \"A00\"]\n[Opening \"Polish\"]\n\n1. b4 *\n\n"
                           "[ECO \"A00\"]\n[Opening \"Polish\"]\n[Variation \"Tuebingen\"]\n\n1. b4 Nh6 *\n\n"
                           "[ECO \"B00\"]\n\n1. e4 b6 *\n"
                           "[FEN \"" + std::string(kAfterE4) + "\"]\n1... c5 *\n"),
                     true, 17);
    auto items = book.getItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(coordinates(items[0].hist), "b2b4");
    EXPECT_EQ(coordinates(items[1].hist), "b2b4 g8h6");
    EXPECT_NE(items[1].text.find("Tuebingen"), std::string::npos);
    // The second game's own moves are "1. b4 Nh6 *", so finding "1. b4 *" in its text would mean
    // the first game had leaked into it.
    EXPECT_EQ(items[1].text.find("1. b4 *"), std::string::npos);
    EXPECT_EQ(coordinates(items[2].hist), "e2e4 b7b6");
    EXPECT_EQ(items[3].fen, kAfterE4);
    EXPECT_EQ(coordinates(items[3].hist), "c7c5");
    EXPECT_EQ(book.generateOpenings(10, BookParam()).size(), 4u);

    // A game's own FEN after its Event tag keeps the game's tags together.
    BookPgn withEvent;
    withEvent.variant = ChessVariant::standard;
    withEvent.loadVecData(lines("[Event \"x\"]\n[FEN \"" + std::string(kAfterE4) + "\"]\n\n1... c5 *\n"), true, 17);
    // The FEN tag stands before any move text, so it continues the game opened by the Event tag
    // and doesn't begin another.
    ASSERT_EQ(withEvent.getItems().size(), 1u);
    EXPECT_NE(withEvent.getItems()[0].text.find("[Event \"x\"]"), std::string::npos);
}

TEST(PgnBook, LinesThatAreNotOffered)
{
    BookPgn book;
    book.variant = ChessVariant::standard;
    // A FEN whose first move is impossible, a game with nothing, a FEN game.
    book.loadVecData(lines("[Event \"a\"]\n[FEN \"" + std::string(kAfterE4) +
                           "\"]\n\n1. e4 *\n\n[Event \"b\"]\n\n*\n\n"
                           "[Event \"c\"]\n\n1. d4 d5 *\n"),
                     false, 17);
    auto items = book.getItems();
    // Three games give two items. Game a keeps its FEN although 1. e4 can't be played with Black
    // to move; game b has neither FEN nor moves and is dropped.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].fen, kAfterE4);
    EXPECT_TRUE(items[0].hist.empty());
    EXPECT_EQ(items[0].key, 0u);

    std::string fen;
    std::vector<Hist> hist;
    // Asked for by index, a line with only a start position is still given out.
    EXPECT_TRUE(book.getOpeningLine(ChessVariant::standard, fen, hist, BookParam(), 0, false));
    EXPECT_EQ(fen, kAfterE4);
    auto openings = book.generateOpenings(5, BookParam());
    // For tournaments the line without moves is passed over, so of the two items only game c
    // remains.
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].variant, ChessVariant::unknown);
    EXPECT_EQ(coordinates(openings[0].hist), "d2d4 d7d5");

    // A Chess960 book takes no line without a FEN.
    BookPgn b960;
    b960.variant = ChessVariant::chess960;
    // The start position of a Chess960 game can't be known from the moves, so even good moves are
    // refused without a FEN.
    EXPECT_FALSE(b960.addPgnMoves("", "1. e4 e5", "", 17));
    EXPECT_FALSE(b960.addPgnMoves("", "", "", 17));
}

TEST(PgnBook, OpeningLineCutsAndCloneStaysInside)
{
    BookPgn book;
    book.variant = ChessVariant::standard;
    // Ten plies, the full length the cases below measure against.
    ASSERT_TRUE(book.addPgnMoves("", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7", "", 17));
    std::string fen;
    std::vector<Hist> hist;
    struct Case { int maxply; size_t plies; };
    // maxply 4 cuts to four plies and 0 leaves none, while -1 means no limit and 30 is longer than
    // the line, so both give all ten.
    for (const Case& c : {Case{4, 4}, Case{0, 0}, Case{-1, 10}, Case{30, 10}}) {
        BookParam param;
        param.maxply = c.maxply;
        // -1 asks for a random line; with one line in the book the result is still certain.
        ASSERT_TRUE(book.getOpeningLine(ChessVariant::standard, fen, hist, param, -1, false));
        EXPECT_EQ(hist.size(), c.plies) << c.maxply;
    }
    // The shuffled copy doesn't exist yet, so reading from it fails even though index 0 is valid
    // in the book itself.
    EXPECT_FALSE(book.getOpeningLine(ChessVariant::standard, fen, hist, BookParam(), 0, true));
    book.createRandomClone();
    // Lines added after the clone: every index still reads inside it.
    for (int i = 0; i < 5; ++i) book.addPgnMoves("", "1. d4", "", 17);
    // The copy still holds one line, so indexes 1 to 5 are all past its end and must wrap to it.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(book.getOpeningLine(ChessVariant::standard, fen, hist, BookParam(), i, true));
    EXPECT_EQ(book.getRandomItems().size(), 1u);
}

TEST(PgnBook, AddMergeAndConvert)
{
    BookPgn book;
    book.variant = ChessVariant::standard;
    ChessBoard board;
    board.newGame(std::string());
    // Squares count from a8 = 0 along the ranks: 52 to 36 is e2 to e4, and below, 12 to 28 is e7
    // to e5.
    ASSERT_TRUE(board.checkMake(52, 36, 0));   // e2e4
    ASSERT_TRUE(board.checkMake(12, 28, 0));   // e7e5
    EXPECT_TRUE(book.add(&board));
    EXPECT_FALSE(book.add(&board));
    EXPECT_FALSE(book.add(nullptr));
    // A game with side lines is added as its own moves.
    ChessBoard annotated;
    annotated.newGame(std::string());
    PgnRecord record;
    record.moves = "1. d4 (1. c4 e5) d5 (1... Nf6 2. c4) 2. c4 *";
    // Fills the board's history from the record, side lines included, so that add() has something
    // to strip.
    annotated.fromMoveList(record, Notation::san, moveFormat, 17, nullptr);
    EXPECT_TRUE(book.add(&annotated));
    // New lines go to the end, so back() is the game just added. Neither c4 e5 nor Nf6 c4 from the
    // side lines may appear in it.
    EXPECT_EQ(mainLine(book.getItems().back().hist), "d2d4 d7d5 c2c4");

    // Two move orders into one position give one EPD line.
    book.addPgnMoves("", "1. Nf3 Nc6 2. Nc3 Nf6", "", 17);
    book.addPgnMoves("", "1. Nc3 Nf6 2. Nf3 Nc6", "", 17);
    // Converting to the book's own kind gives null and no copy.
    EXPECT_EQ(book.convert(BookType::pgn, 0, 0, false, nullptr), nullptr);
    // The caller owns the converted book, hence the unique_ptr around the raw pointer.
    std::unique_ptr<Book> epd(book.convert(BookType::epd, 0, 0, false, nullptr));
    ASSERT_NE(epd, nullptr);
    EXPECT_EQ(epd->type, BookType::epd);
    // Four lines give three positions, because both knight orders end in the same one.
    EXPECT_EQ(epd->size(), 3);
    // The working flag has to be cleared once convert returns, and likewise after mergeMulti
    // below.
    EXPECT_FALSE(book.working);

    qvgtest::TempDir tmp;
    book.path = tmp.file("a.pgn");
    ASSERT_TRUE(book.save());
    BookPgn merged;
    merged.variant = ChessVariant::standard;
    // The same file under another path: each line once.
    merged.mergeMulti({tmp.file("a.pgn"), tmp.path() + "/./a.pgn"});
    // Both knight orders survive here: a PGN book tells lines apart by their moves, where the EPD
    // conversion went by the final position.
    EXPECT_EQ(merged.size(), 4);
    EXPECT_FALSE(merged.working);
}

TEST(PgnBook, SaveLayoutAndRoundTrip)
{
    qvgtest::TempDir tmp;
    BookPgn book;
    book.variant = ChessVariant::standard;
    book.path = tmp.file("out.pgn");
    // An empty book isn't written, and the stat below checks that no empty file was left behind.
    EXPECT_FALSE(book.save());
    struct stat st;
    EXPECT_NE(stat(book.path.c_str(), &st), 0);

    ASSERT_TRUE(book.addPgnMoves("", "1. e4 e5", "", 17));
    ASSERT_TRUE(book.save());
    // The whole layout, byte for byte: a blank line first, placeholder tags, and moves in
    // coordinate notation without move numbers. A change to the writer has to be made here as
    // well.
    EXPECT_EQ(readPgnFile(book.path),
              "\n[Event \"1\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[White \"?\"]\n[Black \"?\"]\n"
              "[Result \"*\"]\n\ne2e4 e7e5 *\n\n");

    // Moves may come without numbers. Black moves first here because the FEN says so.
    ASSERT_TRUE(book.addPgnMoves(kAfterE4, "c5 Nf3", "", 17));
    ASSERT_TRUE(book.save());
    BookPgn again;
    again.variant = ChessVariant::standard;
    again.path = book.path;
    again.loadData();
    EXPECT_EQ(again.loadState, 1);
    auto items = again.getItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].fen, kAfterE4);
    EXPECT_EQ(coordinates(items[1].hist), "c7c5 g1f3");
    // The key must survive writing and reading, or the same line would no longer be recognised
    // after a reload.
    EXPECT_EQ(items[1].key, book.getItems()[1].key);
    EXPECT_NE(stat((book.path + ".tmp").c_str(), &st), 0);

    // Written in SAN, the moves read back the same.
    book.notation = Notation::san;
    ASSERT_TRUE(book.save());
    // Only the notation changes: the SAN moves still stand without numbers. The loaded book has to
    // read them from the FEN, with c5 as Black's move.
    EXPECT_NE(readPgnFile(book.path).find("\nc5 Nf3 *\n"), std::string::npos) << readPgnFile(book.path);
    again.loaded = false;   // the same path again is read only when asked anew
    again.loadData(book.path);
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(coordinates(again.getItems()[0].hist), "e2e4 e7e5");
    EXPECT_EQ(coordinates(again.getItems()[1].hist), "c7c5 g1f3");

    // The new file cannot be made: failure is reported, the old file kept.
    const std::string before = readPgnFile(book.path);
    ASSERT_EQ(mkdir((book.path + ".tmp").c_str(), 0755), 0);
    // Makes the book in memory differ from the file, so that a partial or direct write would
    // change what is read back below.
    ASSERT_TRUE(book.addPgnMoves("", "1. d4", "", 17));
    EXPECT_FALSE(book.save());
    EXPECT_EQ(readPgnFile(book.path), before);
}

TEST(PgnBook, ReferenceFilesLoad)
{
    QVG_REQUIRE_DATA("pgn/molinari-bordais-1979.pgn", molinari);
    struct Case { const char* file; ChessVariant variant; size_t games; size_t firstPlies; };
    const Case cases[] = {
        {"pgn/molinari-bordais-1979.pgn", ChessVariant::standard, 1, 10},
        {"pgn/uci-moves.pgn", ChessVariant::standard, 1, 0},
        {"pgn/chessbase-empty-line.pgn", ChessVariant::standard, 1, 134},
        {"pgn/anastasian-lewis.pgn", ChessVariant::standard, 1, 81},   // up to the null move
        {"pgn/cutechess-fischerrandom.pgn", ChessVariant::chess960, 0, 0},
    };
    // Games without moves give no lines.
    BookPgn empty;
    // This book is given its path as an argument; the loop below sets path first and calls
    // loadData without one.
    empty.loadData(qvgtest::dataPath("pgn/utf8-bom.pgn"));
    EXPECT_TRUE(empty.isEmpty());
    for (const auto& c : cases) {
        BookPgn book;
        book.variant = c.variant;
        book.path = qvgtest::dataPath(c.file);
        book.loadData();
        auto items = book.getItems();
        // Stops the test before items[0] is used on an empty list.
        ASSERT_FALSE(items.empty()) << c.file;
        // A zero in the table means the number isn't checked, for games here and for plies below.
        if (c.games) {
            EXPECT_EQ(items.size(), c.games) << c.file;
        }
        if (c.firstPlies) {
            EXPECT_EQ(items[0].hist.size(), c.firstPlies) << c.file;
        }
        for (const auto& item : items) EXPECT_FALSE(item.hist.empty()) << c.file;
        // Without a FEN a Chess960 game would have been refused on loading, so each item here must
        // carry one.
        if (c.variant == ChessVariant::chess960) {
            for (const auto& item : items) EXPECT_FALSE(item.fen.empty());
        }
    }
}

namespace {

// Final positions of each game of a PGN file as pgn-extract sees them.
std::vector<std::string> peerFinalPositions(const std::string& peer, const qvgtest::TempDir& tmp,
                                            const std::string& pgn)
{
    const std::string out = tmp.file("peer.epd");
    // Runs inside the temporary folder with a time limit, so a hanging program can't block the
    // tests. The quotes allow spaces in paths, and the log is kept for the failure messages.
    std::string cmd = "cd '" + tmp.path() + "' && timeout 20 '" + peer + "' -s -Wepd -l'" + tmp.file("peer.log") +
                      "' '" + pgn + "' >'" + out + "' 2>/dev/null";
    std::vector<std::string> finals;
    // On a failed run or a timeout the list stays empty, so the caller's check of the count fails.
    if (std::system(cmd.c_str()) != 0) return finals;
    // Every position of a game, a blank line after each game: the last
    // position of a block is the final one.
    std::string last;
    for (const auto& line : lines(readPgnFile(out))) {
        if (line.empty()) {
            // Skips repeated blank lines, which would otherwise add an empty final position and
            // shift all later games.
            if (!last.empty()) finals.push_back(last);
            last.clear();
        } else {
            last = line;
        }
    }
    // Catches the last game if the output doesn't end in a blank line.
    if (!last.empty()) finals.push_back(last);
    return finals;
}

}  // namespace

TEST(PgnBook, PgnExtractReadsWhatWeWriteAndAgreesOnPositions)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", peer);
    QVG_REQUIRE_DATA("pgn/chessbase-empty-line.pgn", longGame);
    struct Case { ChessVariant variant; std::vector<const char*> files; bool withOwn; };
    const Case cases[] = {
        {ChessVariant::standard,
         {"pgn/molinari-bordais-1979.pgn", "pgn/uci-moves.pgn", "pgn/anastasian-lewis.pgn",
          "pgn/chessbase-empty-line.pgn"},
         true},
        {ChessVariant::chess960, {"pgn/cutechess-fischerrandom.pgn"}, false},
    };
    for (const auto& c : cases) {
        qvgtest::TempDir tmp;
        BookPgn book;
        book.variant = c.variant;
        // loadVecData adds to what the book already holds, so several files end up in one book, in
        // table order.
        for (const char* f : c.files) book.loadVecData(readTextFileToArray(qvgtest::dataPath(f)), false, 17);
        if (c.withOwn) {
            book.loadVecData(lines(kTwoGames), false, 17);
            // A bare king and pawn ending, so that a game from a set-up position with few pieces
            // is compared too.
            ASSERT_TRUE(book.addPgnMoves("8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", "e4 Kd6 e5+", "", 17));
        }
        const auto items = book.getItems();
        ASSERT_GE(items.size(), 4u);
        book.path = tmp.file("book.pgn");
        ASSERT_TRUE(book.save());

        const auto finals = peerFinalPositions(peer, tmp, book.path);
        // The counts must match first, since the loop below pairs games by index. On failure the
        // program's log is shown.
        ASSERT_EQ(finals.size(), items.size()) << readPgnFile(tmp.file("peer.log"));

        std::unique_ptr<Book> epd(book.convert(BookType::epd, 0, 0, false, nullptr));
        ASSERT_NE(epd, nullptr);
        const auto ours = static_cast<BookEpd*>(epd.get())->getLines();
        // The conversion joins equal final positions, so the pairing by index only holds while
        // every game in the table ends in a different position.
        ASSERT_EQ(ours.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(positionFields(finals[i]), positionFields(ours[i])) << "game " << i + 1;
    }
}

// Comments running over lines whose next line starts with a clock or
// evaluation mark, nested variations, annotations and setups: each line is
// the game's main line, as pgn-extract reads it.
TEST(PgnBook, AwkwardMoveTextReadsAsPgnExtractReadsIt)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", peer);
    struct Case { const char* fen; const char* game; const char* line; bool peerReads; };
    // The flag at the end says whether pgn-extract can read the game. If not, our reading is
    // checked against the written moves alone.
    const Case cases[] = {
        {"", "1. e4 {a comment that goes on\n[%clk 0:10:00] and on} e5 2. Nf3 *", "e2e4 e7e5 g1f3", true},
        {"", "1. e4 {two lines\n[%eval 0.25]} e5 2. Nf3 {[%clk 0:09:58]\n[%clk 0:09:57]} Nc6 3. Bb5 *",
         "e2e4 e7e5 g1f3 b8c6 f1b5", true},
        {"", "1. e4 (1. d4 d5 (1... Nf6 2. c4) 2. c4) e5 (1... c5 2. Nf3 (2. c3 d5)) 2. Nf3 Nc6 *",
         "e2e4 e7e5 g1f3 b8c6", true},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "1. a8=N Kd7 2. Nb6+ *", "a7a8n e8d7 a8b6", true},
        // pgn-extract takes no ";" comment after a move.
        {"", "1.e4!? e5?! 2.Nf3 $1 Nc6 ; to the line's end 3. Bb5\n3. Bc4 Bc5 1-0", "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5",
         false},
    };
    qvgtest::TempDir tmp;
    std::string all, peerText;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Numbered Event tags keep the games apart and let a failing one be found in the file.
        std::string game = "[Event \"" + std::to_string(i) + "\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n"
                           "[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n";
        if (*cases[i].fen) game += std::string("[SetUp \"1\"]\n[FEN \"") + cases[i].fen + "\"]\n";
        game += std::string("\n") + cases[i].game + "\n\n";
        all += game;
        // The peer gets its own file with only the games it can read, while the book reads them
        // all.
        if (cases[i].peerReads) peerText += game;
    }
    writePgnFile(tmp.file("awkward.pgn"), all);
    writePgnFile(tmp.file("peer.pgn"), peerText);

    BookPgn book;
    book.variant = ChessVariant::standard;
    book.loadData(tmp.file("awkward.pgn"));
    const auto items = book.getItems();
    ASSERT_EQ(items.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(items[i].fen, cases[i].fen);
        // In the last game the ";" comment hides 3. Bb5 up to the line end, so the line goes on
        // with 3. Bc4 from the next text line.
        EXPECT_EQ(mainLine(items[i].hist), cases[i].line) << cases[i].game;
    }

    const auto finals = peerFinalPositions(peer, tmp, tmp.file("peer.pgn"));
    std::unique_ptr<Book> epd(book.convert(BookType::epd, 0, 0, false, nullptr));
    const auto ours = static_cast<BookEpd*>(epd.get())->getLines();
    ASSERT_EQ(ours.size(), items.size());
    // Counts through the peer's results, which have no entry for skipped games. The loop index
    // can't serve for both lists.
    size_t peerGame = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (!cases[i].peerReads) continue;
        ASSERT_LT(peerGame, finals.size()) << readPgnFile(tmp.file("peer.log"));
        EXPECT_EQ(positionFields(finals[peerGame++]), positionFields(ours[i])) << cases[i].game;
    }
    // Makes sure that the peer found no more games than it was given, for instance by splitting
    // one in two.
    EXPECT_EQ(peerGame, finals.size());
}

// A start position no game can be played from never becomes an opening, and
// the file is named with the count; an illegal move ends its line.
TEST(PgnBook, UnplayableSetupsAreLeftOutAndSaid)
{
    qvgtest::TempDir tmp;
    // fen and moves go into the file; kept and line say whether the game becomes an item and which
    // moves it then has.
    struct Case { const char* fen; const char* moves; bool kept; const char* line; };
    const Case cases[] = {
        {"not a position at all", "1. e4", false, ""},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "", false, ""},                      // no kings
        {"4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", "1. Kd1", false, ""},           // the side not to move in check
        {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "1. Kd1", false, ""},            // a pawn on the first rank
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "1. O-O Kd7", true, "e1g1 e8d7"},
        {"", "1. e4 e5 2. Ke3 Nc6 3. Nf3", true, "e2e4 e7e5"},                // illegal second move
    };
    std::string text;
    for (const auto& c : cases) {
        text += "[Event \"x\"]\n";
        // A game without a FEN gets no setup tags and starts from the normal position.
        if (*c.fen) text += std::string("[SetUp \"1\"]\n[FEN \"") + c.fen + "\"]\n";
        text += std::string("\n") + c.moves + " *\n\n";
    }
    const std::string file = tmp.file("setups.pgn");
    writePgnFile(file, text);
    BookPgn book;
    book.variant = ChessVariant::standard;
    // The capture surrounds the load because a PGN book reports left-out games while reading; the
    // EPD book does so when openings are generated.
    testing::internal::CaptureStderr();
    book.loadData(file);
    const std::string said = testing::internal::GetCapturedStderr();
    // Four table entries have kept = false. The two others must not be counted, not even the one
    // cut short by an illegal move.
    EXPECT_NE(said.find(file + ": 4 games left out"), std::string::npos) << said;
    const auto items = book.getItems();
    std::vector<std::string> got, want;
    // Position and moves are joined into one text, so a single comparison covers both as well as
    // the order of the items.
    for (const auto& item : items) got.push_back(item.fen + "|" + mainLine(item.hist));
    for (const auto& c : cases)
        if (c.kept) want.push_back(std::string(c.fen) + "|" + c.line);
    EXPECT_EQ(got, want);
    for (const auto& fm : book.generateOpenings(10, BookParam())) {
        ChessBoard board;
        board.newGame(fm.fen);
        // An empty error text means the board accepts the position as playable.
        EXPECT_EQ(board.positionError(), "") << fm.fen;
    }
}

// Files from other editors: a byte-order mark before the first line and
// Windows line ends read as the plain text does.
TEST(PgnBook, ByteOrderMarkAndWindowsLineEndsReadAsPlainText)
{
    qvgtest::TempDir tmp;
    // The second game has a comment running over a line end and a ";" note closed by one. If
    // "\r\n" weren't handled, d6 could be lost in the note.
    const std::string pgn = "[Event \"a\"]\n\n1. d4 d5 *\n\n[Event \"b\"]\n[SetUp \"1\"]\n[FEN \"" +
                            std::string(kAfterE4) + "\"]\n\n1... c5 {a\ncomment} 2. Nf3 ; note\nd6 *\n";
    const std::string epd = std::string(kAfterE4) + "\n8/8/8/4k3/8/8/4P3/4K3 w - -\n";
    auto windows = [](std::string text) {
        std::string out;
        for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    const std::string mark = "\xEF\xBB\xBF";
    // The plain files are loaded first and serve as the measure for the three altered forms.
    BookPgn plainPgn;
    plainPgn.variant = ChessVariant::standard;
    writePgnFile(tmp.file("plain.pgn"), pgn);
    plainPgn.loadData(tmp.file("plain.pgn"));
    ASSERT_EQ(plainPgn.size(), 2);
    BookEpd plainEpd;
    writePgnFile(tmp.file("plain.epd"), epd);
    plainEpd.loadData(tmp.file("plain.epd"));
    ASSERT_EQ(plainEpd.size(), 2);

    for (const char* name : {"mark", "windows", "both"}) {
        const std::string form = name;
        // Adds the name of the form to each failure message from this round of the loop.
        SCOPED_TRACE(form);
        // "mark" has only the byte-order mark, "windows" only the CRLF ends, and "both" has the
        // two together.
        const bool withMark = form != "windows", crlf = form != "mark";
        writePgnFile(tmp.file(form + ".pgn"), (withMark ? mark : "") + (crlf ? windows(pgn) : pgn));
        writePgnFile(tmp.file(form + ".epd"), (withMark ? mark : "") + (crlf ? windows(epd) : epd));
        BookPgn book;
        book.variant = ChessVariant::standard;
        book.loadData(tmp.file(form + ".pgn"));
        const auto items = book.getItems(), want = plainPgn.getItems();
        ASSERT_EQ(items.size(), want.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].fen, want[i].fen);
            // Only position and moves are compared, not the stored text of the games.
            EXPECT_EQ(mainLine(items[i].hist), mainLine(want[i].hist));
        }
        BookEpd positions;
        positions.loadData(tmp.file(form + ".epd"));
        // Compared as raw lines, so a mark left before the first line or a "\r" left at an end
        // would show.
        EXPECT_EQ(positions.getLines(), plainEpd.getLines());
        // A stray byte before the first position could also make it unplayable, so both must still
        // be offered.
        EXPECT_EQ(positions.generateOpenings(10, BookParam()).size(), 2u);
    }
}

TEST(PgnBook, ReloadWhileOthersRead)
{
    qvgtest::TempDir tmp;
    writePgnFile(tmp.file("a.pgn"), kTwoGames);
    writePgnFile(tmp.file("b.pgn"), "[Event \"x\"]\n\n1. d4 *\n");
    BookPgn book;
    book.variant = ChessVariant::standard;
    book.loadData(tmp.file("a.pgn"));
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        std::string fen;
        std::vector<Hist> hist;
        while (!stop) {
            // a.pgn has two games and b.pgn one, so index 1 is used directly or wraps to 0.
            // Results are ignored, as either file may be loaded at the time.
            book.getOpeningLine(ChessVariant::standard, fen, hist, BookParam(), 1, false);
            book.getOpeningLine(ChessVariant::standard, fen, hist, BookParam(), 1, true);
            book.generateOpenings(2, BookParam());
        }
    });
    for (int i = 0; i < 100; ++i) {
        book.loadData(tmp.file(i % 2 ? "a.pgn" : "b.pgn"));
        // Renews the shuffled copy after each load, so the reader meets both the lines and the
        // copy while they are being replaced.
        book.createRandomClone();
    }
    // The thread holds references to book and stop, so it is ended and joined before the last
    // check and before either is destroyed.
    stop = true;
    reader.join();
    // The last round has i = 99, which is odd, so a.pgn was loaded last.
    EXPECT_FALSE(book.isEmpty());
}
