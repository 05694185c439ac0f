// The EPD book: loading and saving lines, start positions one at a time and
// for tournaments, the shuffled copy, adding boards and merging files.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

#include "book/epd/bookepd.h"
#include "common/testdata.h"
#include "core/board/chessboard.h"

using namespace quorvel;

namespace {

// These lines hold the four position fields without move counters. getLines and generateOpenings
// give them back exactly so, while getOpeningLine hands out a full FEN with " 0 1" added.
const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const char* kE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
const char* kD4 = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3";

void writeFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps "\r\n" as written on any platform. The stream closes on return, so a book
    // can read the whole file straight afterwards.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The exact bytes save() is expected to write for the three lines: "\n" ends and no blank lines.
std::string threeLines() { return std::string(kStart) + "\n" + kE4 + "\n" + kD4 + "\n"; }

}  // namespace

TEST(EpdBook, LoadSaveRoundTripKeepsLinesWithoutGrowing)
{
    qvgtest::TempDir tmp;
    const std::string file = tmp.file("open.epd");
    // An empty line in the middle and CRLF ends must not become entries.
    writeFile(file, std::string(kStart) + "\r\n\r\n" + kE4 + "\n" + kD4 + "\n");
    BookEpd book;
    book.path = file;
    book.loadData();
    EXPECT_EQ(book.loadState, 1);
    EXPECT_EQ(book.size(), 3);
    EXPECT_EQ(book.className(), std::string("BookEdp"));
    EXPECT_EQ(book.type, BookType::epd);

    // The second round saves over a file that already holds the same lines; a save that appended
    // would leave six lines instead of three.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(book.save());
        EXPECT_EQ(readFile(file), threeLines());
        BookEpd again;
        again.path = file;
        again.loadData();
        EXPECT_EQ(again.getLines(), book.getLines());
    }
    // stat fails only if the path can't be reached, so this checks that save() leaves no ".tmp"
    // file beside the book.
    struct stat st;
    EXPECT_NE(stat((file + ".tmp").c_str(), &st), 0);
}

TEST(EpdBook, MissingFileAndEmptyBook)
{
    qvgtest::TempDir tmp;
    BookEpd book;
    book.path = tmp.file("none.epd");
    book.loadData();
    // 2 marks a failed read, against 1 after a good one. The empty book then refuses to save, so
    // no file appears at its path.
    EXPECT_EQ(book.loadState, 2);
    EXPECT_TRUE(book.isEmpty());
    EXPECT_FALSE(book.save());
    struct stat st;
    EXPECT_NE(stat(book.path.c_str(), &st), 0);
    EXPECT_TRUE(book.generateOpenings(5, BookParam()).empty());
}

TEST(EpdBook, FailedSaveReportsAndKeepsOldFile)
{
    qvgtest::TempDir tmp;
    // The target's folder is missing: nothing can be written.
    BookEpd book({kStart});
    book.path = tmp.file("missing/open.epd");
    EXPECT_FALSE(book.save());

    // The new file cannot be made (its name is taken by a folder): the old
    // file stays as it was.
    const std::string file = tmp.file("open.epd");
    writeFile(file, threeLines());
    ASSERT_EQ(mkdir((file + ".tmp").c_str(), 0755), 0);
    // This book holds another line than the file on disk, so a save that wrote straight into the
    // target would show up in the comparison below.
    BookEpd other({kE4});
    other.path = file;
    EXPECT_FALSE(other.save());
    EXPECT_EQ(readFile(file), threeLines());
}

TEST(EpdBook, OpeningLineByIndex)
{
    BookEpd book({kStart, kE4, kD4, "not a position"});
    BookParam param;
    std::string fen;
    // Starts with one entry so that the emptiness check in the loop proves the call clears old
    // moves. In the same way fen still holds the D4 position when index 3 fails, and must come
    // back empty.
    std::vector<Hist> hist(1);

    struct Case { int index; bool ok; std::string fen; };
    const Case cases[] = {
        {0, true, std::string(kStart) + " 0 1"},
        {6, true, std::string(kD4) + " 0 1"},     // 6 modulo 4
        {3, false, ""},
        {-1, true, ""},                           // random: checked below
    };
    for (const auto& c : cases) {
        // A random pick from this book could hit the unplayable fourth line, so -1 is tried on a
        // second book where each line can be played.
        if (c.index < 0) continue;
        EXPECT_EQ(book.getOpeningLine(ChessVariant::standard, fen, hist, param, c.index, false), c.ok) << c.index;
        EXPECT_EQ(fen, c.fen) << c.index;
        EXPECT_TRUE(hist.empty());
    }
    BookEpd three({kStart, kE4, kD4});
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(three.getOpeningLine(ChessVariant::standard, fen, hist, param, -1, false));
        EXPECT_FALSE(fen.empty());
    }
}

TEST(EpdBook, CloneIsAPermutationAndNeverReadPastIt)
{
    BookEpd book({kStart, kE4, kD4});
    BookParam param;
    std::string fen;
    std::vector<Hist> hist;
    // The last argument asks for the shuffled copy; until createRandomClone has run there is
    // nothing to read and the call fails, though the book has lines.
    EXPECT_FALSE(book.getOpeningLine(ChessVariant::standard, fen, hist, param, 0, true));

    book.createRandomClone();
    auto clone = book.getRandomLines();
    auto lines = book.getLines();
    ASSERT_EQ(clone.size(), 3u);
    // The order of the copy is random, so both lists are sorted; equal results mean no line was
    // lost or doubled.
    std::sort(clone.begin(), clone.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(clone, lines);

    // Lines added after the clone: every index still reads inside it.
    for (int i = 0; i < 20; ++i) book.addFen(kStart);
    // The book now has 23 lines but the copy still has 3, so indexes 3 to 22 lie past its end and
    // must be brought back into range.
    for (int i = 0; i < 23; ++i) EXPECT_TRUE(book.getOpeningLine(ChessVariant::standard, fen, hist, param, i, true));
}

TEST(EpdBook, AddBoardOnceAndGenerateOpenings)
{
    BookEpd book;
    ChessBoard board;
    board.newGame(std::string());
    EXPECT_FALSE(book.add(nullptr));
    EXPECT_TRUE(book.add(&board));
    EXPECT_FALSE(book.add(&board));
    // Squares count from a8 = 0 along the ranks: 52 is row 6, column 4 (e2) and 36 is row 4,
    // column 4 (e4).
    ASSERT_TRUE(board.checkMake(52, 36, 0));   // e2e4
    EXPECT_TRUE(book.add(&board));
    EXPECT_EQ(book.getLines(), (std::vector<std::string>{kStart, kE4}));

    // A count of 0 still gives one opening, and a count above the size gives what there is, here
    // 2.
    auto openings = book.generateOpenings(0, BookParam());
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].variant, ChessVariant::unknown);
    EXPECT_EQ(openings[0].fen, kStart);
    EXPECT_TRUE(openings[0].hist.empty());
    EXPECT_EQ(book.generateOpenings(10, BookParam()).size(), 2u);
}

TEST(EpdBook, MergeMultiKeepsFirstSeenOrder)
{
    qvgtest::TempDir tmp;
    writeFile(tmp.file("a.epd"), std::string(kStart) + "\n" + kE4 + "\n");
    writeFile(tmp.file("b.epd"), std::string(kD4) + "\n" + kE4 + "\n" + kStart + "\n");
    BookEpd book;
    book.mergeMulti({});
    EXPECT_TRUE(book.isEmpty());
    book.mergeMulti({tmp.file("a.epd"), tmp.file("b.epd")});
    // The first file gives start and e4; from the second only d4 is new, so it comes last although
    // it stands first there.
    EXPECT_EQ(book.getLines(), (std::vector<std::string>{kStart, kE4, kD4}));
    EXPECT_EQ(book.path, tmp.file("b.epd"));
}

TEST(EpdBook, BratkoKopecPositionsAreOffered)
{
    QVG_REQUIRE_DATA("epd/bratko-kopec.epd", file);
    BookEpd book;
    book.path = file;
    book.loadData();
    ASSERT_EQ(book.size(), 24);
    std::string fen;
    std::vector<Hist> hist;
    for (int i = 0; i < 24; ++i) {
        ASSERT_TRUE(book.getOpeningLine(ChessVariant::standard, fen, hist, BookParam(), i, false)) << i;
        // The four position fields of the line, then the counters.
        const auto line = book.getLines()[static_cast<size_t>(i)];
        // The last four characters of fen are the counters " 0 1". The EPD line goes on with its
        // operations at that point, so only the part before is compared.
        EXPECT_EQ(line.compare(0, fen.size() - 4, fen, 0, fen.size() - 4), 0) << line << " / " << fen;
    }
}

TEST(EpdBook, LinesNoGameCanStartFromAreNotOffered)
{
    struct Case { std::string line; bool playable; };
    const Case cases[] = {
        {kE4, true},
        {"# openings for the spring match", false},
        {"4k3/8/8/8/8/8/4R3/4K3 w - - bm Kd1;", false},          // the side not to move in check
        {"4k3/8/8/8/8/8/8/8 w - -", false},                         // no white king
        {"4k3/8/8/8/8/8/8/P3K3 w - -", false},                      // a pawn on the first rank
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - bm O-O; id \"castles\";", true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra", true},
    };
    qvgtest::TempDir tmp;
    // File text and expected openings grow from the same table, so a new case needs no second
    // list, only a new count in the message check if it is unplayable.
    std::string text;
    std::vector<std::string> playable;
    for (const auto& c : cases) {
        text += c.line + "\n";
        if (c.playable) playable.push_back(c.line);
    }
    writeFile(tmp.file("mixed.epd"), text);
    BookEpd book;
    book.path = tmp.file("mixed.epd");
    book.loadData();
    ASSERT_EQ(book.size(), static_cast<int64_t>(std::size(cases)));   // kept as read

    testing::internal::CaptureStderr();
    const auto openings = book.generateOpenings(100, BookParam());
    const std::string said = testing::internal::GetCapturedStderr();
    // Four table entries are unplayable: the comment line, the side in check, the missing king and
    // the pawn on the first rank.
    EXPECT_NE(said.find(tmp.file("mixed.epd") + ": 4 lines left out"), std::string::npos) << said;
    std::vector<std::string> offered;
    // The fen of a tournament opening is the raw line, operations included, which is why it can be
    // compared with the table text.
    for (const auto& o : openings) offered.push_back(o.fen);
    EXPECT_EQ(offered, playable);

    std::string fen;
    std::vector<Hist> hist;
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(book.getOpeningLine(ChessVariant::standard, fen, hist, BookParam(), int(i), false), cases[i].playable)
            << cases[i].line;

    // Saved, every line comes back as it was read.
    ASSERT_TRUE(book.save());
    EXPECT_EQ(readFile(tmp.file("mixed.epd")), text);
}

TEST(EpdBook, ReloadWhileOthersRead)
{
    qvgtest::TempDir tmp;
    writeFile(tmp.file("a.epd"), threeLines());
    writeFile(tmp.file("b.epd"), std::string(kE4) + "\n");
    BookEpd book;
    book.path = tmp.file("a.epd");
    book.loadData();
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        std::string fen;
        std::vector<Hist> hist;
        while (!stop) {
            // Index 2 fits both files: it is the third line of a.epd and wraps to the only line of
            // b.epd. The result is ignored because either file may be loaded at that moment.
            book.getOpeningLine(ChessVariant::standard, fen, hist, BookParam(), 2, false);
            book.getOpeningLine(ChessVariant::standard, fen, hist, BookParam(), 1, true);
            (void)book.size();
        }
    });
    for (int i = 0; i < 200; ++i) {
        book.loadData(tmp.file(i % 2 ? "a.epd" : "b.epd"));
        book.createRandomClone();
    }
    // The reader uses book and stop by reference, so it must be stopped and joined before they go
    // out of scope; destroying a thread that is still joinable would end the program.
    stop = true;
    reader.join();
    EXPECT_FALSE(book.isEmpty());
}
