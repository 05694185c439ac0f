// The ZLV book source on books written by the sqlite3 and sqlcipher shells:
// loading, probes for play and for the list, opening lines and lists,
// games added and rows saved, and many threads probing one book.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "book/base/bookrandom.h"
#include "booktools/zlv/bookzolv.h"
#include "common/testdata.h"
#include "core/base/helpers.h"
#include "core/board/lockedreads.h"
#include "zlv_fixture.h"

using quorvel::BookMove;
using quorvel::BookParam;
using quorvel::ChessVariant;
using quorvel::Move;
using zlvtest::Row;

namespace {

// Move lists from the start position. They serve both as the line a row belongs to and as the line
// played on a probed board, so a row and its probe meet in the same position.
const std::vector<std::string> zlvAfterE4 = {"e2e4"};
const std::vector<std::string> zlvAfterD4 = {"d2d4"};

// Scores with the factors 1, 0, -1: White to move Win - Loss, Black Loss - Win.
std::vector<Row> zlvProbeRows()
{
    // Each row holds the line that leads to its position, then the move, Active, Win, Draw, Loss
    // and the comment. The number after a row is its score for the side to move: e2e4 gives 5 - 1
    // = 4 because draws weigh 0, and e7e5 gives 4 - 1 = 3 because Black's wins stand under Loss.
    return {
        {{}, "e2e4", 1, 5, 2, 1, "main line"},   // 4
        {{}, "d2d4", 1, 3, 0, 0, ""},            // 3
        {{}, "g1f3", 0, 9, 0, 0, ""},            // 9, switched off
        {{}, "e2e5", 1, 20, 0, 0, ""},           // 20, no legal move
        {{}, "zz", 1, 30, 0, 0, ""},             // no move at all
        {{}, "c2c4", 2, 1, 0, 0, ""},            // 1, bit 0 clear
        {zlvAfterE4, "e7e5", 1, 1, 1, 4, ""},    // 3 for Black
        {zlvAfterE4, "c7c5", 1, 4, 0, 1, ""},    // -3 for Black
        {zlvAfterD4, "d7d5", 1, 5, 0, 0, ""},    // -5 for Black
    };
}

std::string zlvMoveText(const Move& m)
{
    // A negative from square marks "no move". It is shown as "-" so that the tables of cases can
    // expect a missing answer like any other text.
    return m.from < 0 ? std::string("-") : zolv::moveText(m, ChessVariant::standard);
}

std::vector<std::string> zlvListTexts(const std::vector<BookMove>& moves)
{
    std::vector<std::string> texts;
    for (const auto& m : moves) texts.push_back(zolv::moveText(m.hist.move, ChessVariant::standard));
    return texts;
}

// Open descriptors of this process on the file.
int zlvOpenDescriptors(const std::string& path)
{
    // Each entry of /proc/self/fd is a link to the open file, so matching the targets counts the
    // connections still held. The path must be spelled as the kernel reports it. A deleted or
    // replaced file no longer matches, because its link target gains a suffix.
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    char target[4096];
    while (dirent* entry = readdir(dir)) {
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink writes no terminating zero, so the text is built from the returned length.
        // Links that cannot be read give -1 and are passed over.
        const ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == path) ++count;
    }
    closedir(dir);
    return count;
}

// Fixture of all the tests here. The key lookup is a static member shared by every book in the
// process, so it is reset around each test, or a lookup set by one test would be asked in the
// next.
class ZlvBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        sqlite3 = qvgtest::findProgram("sqlite3");
        // A skip in SetUp leaves it at once and the test body does not run, but TearDown still
        // does.
        if (sqlite3.empty()) GTEST_SKIP() << "sqlite3 shell missing";
        BookZOLV::encryptKeyLookup = nullptr;
    }
    void TearDown() override { BookZOLV::encryptKeyLookup = nullptr; }

    // Gives back the book even when loading failed. Callers must look at loaded, isEmpty or
    // loadState to learn how it went.
    std::unique_ptr<BookZOLV> load(const std::string& path)
    {
        auto book = std::make_unique<BookZOLV>();
        book->path = path;
        book->loadData();
        return book;
    }
    // Writes a new book file with the shell and loads it. A test that makes several books must
    // give each its own name, since the name alone decides the path in the directory.
    std::unique_ptr<BookZOLV> made(const std::vector<Row>& rows, const std::string& name = "book.zlv.db3",
                                   bool withItemCount = true)
    {
        const std::string path = dir.file(name);
        // EXPECT and not ASSERT: the ASSERT macros return without a value and so do not compile in
        // a function that returns a book.
        EXPECT_TRUE(zlvtest::makeBook(sqlite3, path, rows, QString(), withItemCount));
        return load(path);
    }

    // Every test runs on a new fixture object and so gets its own directory. Books are locals of
    // the test body and are destroyed before it.
    qvgtest::TempDir dir;
    std::string sqlite3;
    // The last three values are the factors for win, draw and loss. Tests that depend on maxply or
    // top100 copy this and set the field themselves.
    const BookParam param{20, 100, 1, 0, -1};
};

}  // namespace

TEST_F(ZlvBook, LoadsOnlyReadableBooks)
{
    const std::string nine = dir.file("nine.zlv.db3");
    // The stream is a temporary that is destroyed at the end of the statement. That flushes and
    // closes the file before any book opens it.
    std::ofstream(nine, std::ios::binary) << "123456789";
    const std::string text = dir.file("text.zlv.db3");
    std::ofstream(text, std::ios::binary) << "this is no database at all, only text";
    struct {
        const char* name;
        std::string path;
        bool loaded;
    } const cases[] = {
        {"missing", dir.file("none.zlv.db3"), false},
        {"nine bytes", nine, false},
        {"text file", text, false},
    };
    auto e4 = zlvtest::boardAfter({});
    for (const auto& c : cases) {
        auto book = load(c.path);
        EXPECT_EQ(book->loaded.load(), c.loaded) << c.name;
        EXPECT_TRUE(book->isEmpty()) << c.name;
        // State 2 is what a failed load leaves behind; a successful one leaves 1, even for a book
        // without rows.
        EXPECT_EQ(book->loadState.load(), 2) << c.name;
        std::vector<BookMove> moves;
        EXPECT_EQ(book->probe(e4.get(), moves, param, true, false), Move::illegalMove) << c.name;
        EXPECT_TRUE(moves.empty()) << c.name;
        EXPECT_TRUE(book->search(e4.get(), param, true, false).empty()) << c.name;
    }
    EXPECT_EQ(quorvel::getFileSize(dir.file("none.zlv.db3")), 0);   // not created by the attempt
}

// A book damaged on the disk: cut short, pages zeroed or overwritten, a
// broken header. It is told once, naming the file and the reason, and no
// probe answers from the rows read before the damage.
TEST_F(ZlvBook, DamagedFilesAreToldAndNeverGiveAPartialList)
{
    // The two positions probed below lie at opposite ends of the insertion order: the start
    // position has the very first row, the one after d2d4 has the 3000 long rows.
    std::vector<Row> rows = {{{}, "e2e4", 1, 5, 2, 1, "main line"}, {zlvAfterE4, "e7e5", 1, 5, 2, 1, ""}};
    // Enough rows that the table spans many pages.
    for (int i = 0; i < 3000; ++i)
        rows.push_back({zlvAfterD4, "g8f6", 1, i, 0, 0, std::string(100, 'x') + std::to_string(i)});
    const std::string sound = dir.file("sound.zlv.db3");
    ASSERT_TRUE(zlvtest::makeBook(sqlite3, sound, rows));
    std::ifstream in(sound, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The comments alone come to over 300000 bytes. The guard matters because resize(4096) would
    // pad a smaller file instead of cutting it, and the middle third has to cover many pages.
    ASSERT_GT(data.size(), 100000u);

    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        bool loads;   // the Info rows are still readable
    };
    // An SQLite file begins with a fixed text, which the changed first byte breaks. Bytes 16 and
    // 17 hold the page size, high byte first: 0x7f01 is 32513, which is no power of two and
    // therefore invalid.
    const Case cases[] = {
        {"cut to half", [](std::string& d) { d.resize(d.size() / 2); }, false},
        {"first page only", [](std::string& d) { d.resize(4096); }, false},
        {"middle zeroed",
         [](std::string& d) { std::fill(d.begin() + d.size() / 3, d.begin() + d.size() * 2 / 3, '\0'); }, true},
        {"middle overwritten",
         [](std::string& d) {
             // The product is cut to one byte. As 7 is odd, the pattern runs through all 256 byte
             // values before it repeats, so the damage is neither blank nor constant.
             for (size_t i = d.size() / 3; i < d.size() * 2 / 3; ++i) d[i] = char(i * 7);
         },
         true},
        {"header magic", [](std::string& d) { d[0] = 'X'; }, false},
        {"page size", [](std::string& d) { d[16] = 0x7f; d[17] = 0x01; }, false},
    };
    auto start = zlvtest::boardAfter({});
    auto afterD4 = zlvtest::boardAfter(zlvAfterD4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".zlv.db3");
        std::string damaged = data;
        c.damage(damaged);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        // Capturing starts before the load because the damage may show up there or only at a later
        // probe, depending on the case.
        testing::internal::CaptureStderr();
        auto book = load(path);
        EXPECT_EQ(book->loaded.load(), c.loads);
        // Two rounds over two boards with two kinds of probe make eight probes for each damaged
        // book. They all have to answer no move, while the message may appear only once in total.
        for (int round = 0; round < 2; ++round)
            for (auto* board : {start.get(), afterD4.get()}) {
                std::vector<BookMove> moves;
                EXPECT_EQ(book->probe(board, moves, param, true, false), Move::illegalMove);
                EXPECT_TRUE(moves.empty());
                // The same position again with the random draw switched on, which must not play a
                // move from a damaged book either.
                EXPECT_EQ(book->probe(board, moves, param, true, true), Move::illegalMove);
            }
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string told = "Error: cannot read the book " + path + ": ";
        ASSERT_NE(said.find(told), std::string::npos) << said;
        // The second search starts one character after the first hit, so any hit means that the
        // message was printed again.
        EXPECT_EQ(said.find(told, said.find(told) + 1), std::string::npos) << "told more than once: " << said;
        // SQLite words damage in two ways: a disk image that is malformed, or a file that is not a
        // database. Which one appears depends on where the damage sits.
        EXPECT_TRUE(said.find("malformed") != std::string::npos || said.find("not a database") != std::string::npos)
            << said;
    }
}

TEST_F(ZlvBook, SizeFromItemCountOrFromTheRows)
{
    // With an ItemCount row in Info the size is read from there; without it the rows are counted.
    // Both ways must arrive at 9, and rows that are switched off or hold no legal move count too.
    auto counted = made(zlvProbeRows(), "counted.zlv.db3");
    EXPECT_TRUE(counted->loaded);
    EXPECT_EQ(counted->size(), 9);
    EXPECT_EQ(counted->loadState.load(), 1);
    EXPECT_EQ(counted->type, quorvel::BookType::zlv);
    auto uncounted = made(zlvProbeRows(), "uncounted.zlv.db3", false);
    EXPECT_EQ(uncounted->size(), 9);
    // A book with no rows is loaded and empty at once, so isEmpty alone cannot tell it from a book
    // that failed to load.
    auto empty = made({}, "empty.zlv.db3");
    EXPECT_TRUE(empty->loaded);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(empty->variant, ChessVariant::standard);
}

TEST_F(ZlvBook, VariantComesFromInfo)
{
    const std::string path = dir.file("c960.zlv.db3");
    // The shell is run directly because made has no way to pass a variant into the Info rows.
    const auto r = tablestest::shell(sqlite3, QString::fromStdString(path),
                                     zlvtest::bookSql({}, true, "chess960"));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    auto book = load(path);
    EXPECT_EQ(book->variant, ChessVariant::chess960);
    std::string fen = "unchanged";
    // One entry is put in beforehand so that "left alone" and "cleared" can be told apart. A
    // request for another variant answers false and touches nothing; a matching one clears both
    // outputs, even though this book has no rows.
    std::vector<quorvel::Hist> hist(1);
    EXPECT_FALSE(book->getOpeningLine(ChessVariant::standard, fen, hist, param, 0, false));
    EXPECT_EQ(fen, "unchanged");
    EXPECT_EQ(hist.size(), 1u);
    EXPECT_TRUE(book->getOpeningLine(ChessVariant::chess960, fen, hist, param, 0, false));
    EXPECT_TRUE(fen.empty());
    EXPECT_TRUE(hist.empty());
}

TEST_F(ZlvBook, ListKeepsEveryLegalRowAndAnswersTheBestActiveOne)
{
    // The list runs from the highest score down: 9, 4, 3, 1 for White. The rows with e2e5 and zz
    // drop out because they give no legal move, in spite of their higher scores. The answer skips
    // g1f3, which is switched off, and falls on e2e4.
    auto book = made(zlvProbeRows());
    struct {
        const char* name;
        std::vector<std::string> line;
        std::vector<std::string> listed;
        std::string answer;
    } const cases[] = {
        {"white to move", {}, {"g1f3", "e2e4", "d2d4", "c2c4"}, "e2e4"},
        {"black to move: win and loss swap", zlvAfterE4, {"e7e5", "c7c5"}, "e7e5"},
        {"every row below 0", zlvAfterD4, {"d7d5"}, "-"},
        {"no rows", {"a2a3"}, {}, "-"},
    };
    for (const auto& c : cases) {
        auto board = zlvtest::boardAfter(c.line);
        std::vector<BookMove> moves;
        // The last argument chooses between the fixed answer (false) and the random draw (true).
        // With false the list is filled, and it can hold rows even when the answer is no move, as
        // with d7d5 at -5.
        const Move answer = book->probe(board.get(), moves, param, true, false);
        EXPECT_EQ(zlvMoveText(answer), c.answer) << c.name;
        EXPECT_EQ(zlvListTexts(moves), c.listed) << c.name;
    }

    auto start = zlvtest::boardAfter({});
    std::vector<BookMove> moves;
    book->probe(start.get(), moves, param, true, false);
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_FALSE(moves[0].flag);   // the switched-off row is listed, not answered
    EXPECT_EQ(moves[0].weight, 9);
    EXPECT_TRUE(moves[3].flag);    // Active 2 is not 0
    const BookMove& e4 = moves[1];
    EXPECT_EQ(e4.bookId, book->bookId);
    EXPECT_EQ(e4.key, start->key());
    EXPECT_EQ(e4.note, "main line");
    // The move carries the row's score, 5 * 1 + 2 * 0 + 1 * -1 = 4, not one of the raw counts.
    EXPECT_EQ(e4.hist.move.value, 4);
    EXPECT_EQ(e4.winCount, 5);
    EXPECT_EQ(e4.drawCount, 2);
    EXPECT_EQ(e4.lossCount, 1);
    // The index is the ID of the row in the table. Saving finds the row by it, so it has to be
    // positive and survive in copies.
    EXPECT_GT(e4.index, 0);
    EXPECT_EQ(quorvel::plyCount(start.get()), 0);   // the probed board is left alone

    // Disabled, the book answers nothing.
    book->mode = false;
    // The list still holds four entries from the probe above, so a disabled book has to clear it
    // as well as answer no move.
    EXPECT_EQ(book->probe(start.get(), moves, param, true, false), Move::illegalMove);
    EXPECT_TRUE(moves.empty());
}

TEST_F(ZlvBook, PlyLimitCountsTheBoardsPlies)
{
    // The board has made 8 plies, and a row is answered only while the plies are below the limit:
    // 8 < 8 fails, 8 < 9 holds. For a probe 0 and -1 both mean no limit, unlike in getOpeningLine,
    // where 0 gives an empty line.
    auto book = made(zlvProbeRows());
    // Eight knight moves come back to the start position, whose rows match.
    auto board = zlvtest::boardAfter({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
    ASSERT_TRUE(board);
    struct {
        int maxply;
        std::string answer;
    } const cases[] = {{8, "-"}, {9, "e2e4"}, {0, "e2e4"}, {-1, "e2e4"}};
    for (const auto& c : cases) {
        BookParam p = param;
        p.maxply = c.maxply;
        std::vector<BookMove> moves;
        EXPECT_EQ(zlvMoveText(book->probe(board.get(), moves, p, true, false)), c.answer) << c.maxply;
        EXPECT_EQ(moves.empty(), c.answer == "-") << c.maxply;
    }
}

TEST_F(ZlvBook, RandomPicksAmongTheTopShareOfActiveRows)
{
    const std::vector<std::string> moves = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3",
                                            "f2f3", "g2g3", "h2h3", "a2a4", "b2b4"};
    std::vector<Row> rows;
    // The scores fall from 10 for a2a3 to 1 for b2b4, so the order of the moves is also their
    // rank.
    for (size_t i = 0; i < moves.size(); ++i) rows.push_back({{}, moves[i], 1, 10 - int(i), 0, 0, ""});
    rows.push_back({{}, "e2e4", 0, 50, 0, 0, ""});   // best, but switched off
    auto ten = made(rows, "ten.zlv.db3");
    auto three = made({rows[0], rows[1], rows[2]}, "three.zlv.db3");
    auto start = zlvtest::boardAfter({});
    // A fixed seed makes the 200 draws below the same on every run.
    quorvel::seedBookRandom(7);
    BookParam p = param;
    // The share is the number of active rows times top100, and each full 100 admits one row. Ten
    // rows give 200 and so two candidates; the switched-off e2e4 must neither be drawn nor raise
    // the count.
    p.top100 = 20;
    std::set<std::string> tenSeen, threeSeen;
    for (int i = 0; i < 200; ++i) {
        std::vector<BookMove> list;
        tenSeen.insert(zlvMoveText(ten->probe(start.get(), list, p, true, true)));
        // A random probe only picks a move and hands out no list, so the same empty vector can
        // serve both books.
        EXPECT_TRUE(list.empty());
        threeSeen.insert(zlvMoveText(three->probe(start.get(), list, p, true, true)));
    }
    EXPECT_EQ(tenSeen, (std::set<std::string>{"a2a3", "b2b3"}));   // share 200: the first two
    EXPECT_EQ(threeSeen, (std::set<std::string>{"a2a3"}));         // share 60: the best

    // With no rows the index is still 0, so a caller has to check for an empty set before using
    // it. A negative share also falls back to the best row.
    EXPECT_EQ(BookZOLV::pickIndex(0, 100), 0u);
    EXPECT_EQ(BookZOLV::pickIndex(5, -50), 0u);
    for (int i = 0; i < 50; ++i) EXPECT_LT(BookZOLV::pickIndex(3, 1000), 3u);   // capped below the count
}

TEST_F(ZlvBook, RandomAnswerOfAnIllegalBestRowIsNoMove)
{
    // The illegal e2e5 scores 9 and the legal e2e4 only 1. The draw picks its row first, and an
    // illegal pick ends in no move without trying the next row. The probe that lists has dropped
    // such rows, so it answers e2e4.
    auto book = made({{{}, "e2e5", 1, 9, 0, 0, ""}, {{}, "e2e4", 1, 1, 0, 0, ""}});
    auto start = zlvtest::boardAfter({});
    std::vector<BookMove> list;
    // Two rows at top100 20 share 40, under 100: the draw always takes the best.
    BookParam best = param;
    best.top100 = 20;
    EXPECT_EQ(book->probe(start.get(), list, best, true, true), Move::illegalMove);
    EXPECT_EQ(zlvMoveText(book->probe(start.get(), list, param, true, false)), "e2e4");
}

TEST_F(ZlvBook, OpeningLineFollowsActiveRowsUntilTheLimitOrARepetition)
{
    // Nf3 Nf6 Ng1 Ng8 returns to the start.
    auto loop = made({{{}, "g1f3", 1, 5, 0, 0, ""},
                      {{}, "e2e4", 0, 9, 0, 0, ""},
                      {{"g1f3"}, "g8f6", 1, 0, 0, 5, ""},
                      {{"g1f3", "g8f6"}, "f3g1", 1, 5, 0, 0, ""},
                      {{"g1f3", "g8f6", "f3g1"}, "f6g8", 1, 0, 0, 5, ""}});
    auto empty = made({}, "empty.zlv.db3");
    struct {
        const char* name;
        BookZOLV* book;
        int maxply;
        std::vector<std::string> line;
    } const cases[] = {
        {"no limit, ends before the repeated start", loop.get(), -1, {"g1f3", "g8f6", "f3g1"}},
        {"limit 2", loop.get(), 2, {"g1f3", "g8f6"}},
        {"limit 0: an empty line", loop.get(), 0, {}},
        {"empty book", empty.get(), 10, {}},
    };
    for (const auto& c : cases) {
        BookParam p = param;
        p.maxply = c.maxply;
        // Both outputs begin with leftover content, so an empty or shorter line shows that they
        // are replaced and not added to.
        std::string fen = "x";
        std::vector<quorvel::Hist> hist(3);
        EXPECT_TRUE(c.book->getOpeningLine(ChessVariant::standard, fen, hist, p, 0, false)) << c.name;
        EXPECT_TRUE(fen.empty()) << c.name;
        std::vector<std::string> texts;
        for (const auto& h : hist) texts.push_back(zolv::moveText(h.move, ChessVariant::standard));
        EXPECT_EQ(texts, c.line) << c.name;
    }
}

namespace {

// Four games of fourteen plies, two by two sharing their first move.
const std::vector<std::vector<std::string>> zlvGames = {
    {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1", "f8e7", "f1e1", "b7b5", "a4b3", "d7d6"},
    {"e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6", "b1c3", "a7a6", "c1e3", "e7e5", "d4b3", "c8e6"},
    {"d2d4", "d7d5", "c2c4", "e7e6", "b1c3", "g8f6", "c1g5", "f8e7", "e2e3", "e8g8", "g1f3", "b8d7", "a1c1", "c7c6"},
    {"d2d4", "g8f6", "c2c4", "g7g6", "b1c3", "f8g7", "e2e4", "d7d6", "g1f3", "e8g8", "f1e2", "e7e5", "e1g1", "b8c6"},
};

// The move lists stop in the middle of a game, so the result is set by hand; add passes over a
// game that has none. A null board is handed on as it is.
std::unique_ptr<quorvel::BoardCore> zlvFinished(const std::vector<std::string>& moves, quorvel::ResultType result)
{
    auto board = zlvtest::boardAfter(moves);
    if (board) board->result = quorvel::Result(result);
    return board;
}

}  // namespace

TEST_F(ZlvBook, AddedGamesCountInEveryRowAndInItemCount)
{
    auto book = made({}, "grow.zlv.db3");
    const std::string path = book->path;
    ASSERT_TRUE(book->isEmpty());
    auto start = zlvtest::boardAfter({});
    std::vector<BookMove> moves;
    EXPECT_EQ(book->probe(start.get(), moves, param, true, false), Move::illegalMove);

    // Fourteen plies from fourteen different positions make fourteen rows, each with one win.
    auto first = zlvFinished(zlvGames[0], quorvel::ResultType::win);
    EXPECT_FALSE(book->add(first.get()));   // add always answers false
    EXPECT_EQ(book->size(), 14);
    EXPECT_EQ(book->loadState.load(), 1);
    EXPECT_EQ(zlvMoveText(book->probe(start.get(), moves, param, true, false)), "e2e4");
    book->add(first.get());                 // the same game again doubles its counts
    auto second = zlvFinished(zlvGames[1], quorvel::ResultType::loss);
    // The second game brings 13 new rows, 14 + 13 = 27, because only its first move starts from a
    // position already in the book with the same move.
    book->add(second.get());                // shares e2e4, then g1f3 from another position
    EXPECT_EQ(book->size(), 27);

    // The shell is a separate process, so it sees only what has really been written to the file,
    // not what the book holds in memory.
    EXPECT_EQ(zlvtest::shellValue(sqlite3, path, "SELECT COUNT(*) FROM Book"), "27");
    EXPECT_EQ(zlvtest::shellValue(sqlite3, path, "SELECT Value FROM Info WHERE Name = 'ItemCount'"), "27");
    // Two wins from the game added twice and one loss from the second game meet in one row, which
    // new rows enter with Active 1.
    EXPECT_EQ(zlvtest::shellValue(sqlite3, path, "SELECT Win || ' ' || Draw || ' ' || Loss || ' ' || Active "
                                                 "FROM Book WHERE Move = 'e2e4'"),
              "2 0 1 1");
    // Both games contain d7d6. The pattern picks the position where Black is to move and only
    // Black may still castle, which is the end of the first game, so its row has 2 wins and none
    // of the second game's loss.
    EXPECT_EQ(zlvtest::shellValue(sqlite3, path, "SELECT Win || ' ' || Loss FROM Book WHERE Move = 'd7d6' "
                                                 "AND EPD LIKE '%b kq -'"),
              "2 0");
    EXPECT_EQ(zlvtest::shellValue(sqlite3, path, "SELECT COUNT(*) FROM Book WHERE Move = 'e1g1'"), "1");

    // Neither a game from a set-up position nor one without a result is added.
    auto unfinished = zlvtest::boardAfter(zlvGames[2]);
    book->add(unfinished.get());
    auto setUp = std::unique_ptr<quorvel::BoardCore>(quorvel::createBoard(ChessVariant::standard));
    setUp->newGame("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    // Squares are counted from a8 as 0, row by row, so 52 is e2 and 44 is e3. The game then has a
    // move and a result, and its set-up start is the one reason left for passing it over.
    ASSERT_TRUE(setUp->checkMake(52, 44, 0));
    setUp->result = quorvel::Result(quorvel::ResultType::draw);
    book->add(setUp.get());
    EXPECT_EQ(book->size(), 27);

    // A fresh load reads the same size.
    EXPECT_EQ(load(path)->size(), 27);

    // A game with side lines: its own moves go in, the side lines do not.
    auto annotated = made({}, "annotated.zlv.db3");
    auto withLines = std::unique_ptr<quorvel::BoardCore>(quorvel::createBoard(ChessVariant::standard));
    withLines->newGame(std::string());
    quorvel::PgnRecord record;
    record.moves = "1. e4 (1. d4 d5 2. c4) e5 (1... c5 2. Nf3 d6) 2. Nf3 *";
    withLines->fromMoveList(record, quorvel::Notation::san, quorvel::moveFormat, 17, nullptr);
    withLines->result = quorvel::Result(quorvel::ResultType::draw);
    // Walking over a game with side lines must also print no error, not just give the right rows.
    testing::internal::CaptureStderr();
    annotated->add(withLines.get());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(annotated->size(), 3);
    EXPECT_EQ(zlvtest::shellValue(sqlite3, annotated->path, "SELECT group_concat(Move, ' ') FROM Book"),
              "e2e4 e7e5 g1f3");
}

TEST_F(ZlvBook, SavedRowsKeepTheirTextAsWritten)
{
    auto book = made(zlvProbeRows());
    const std::string path = book->path;
    auto start = zlvtest::boardAfter({});
    std::vector<BookMove> moves;
    book->probe(start.get(), moves, param, true, false);
    ASSERT_EQ(moves.size(), 4u);
    // Entry 1 of the list is e2e4, behind the better scored g1f3.
    BookMove edited = moves[1];
    // The text mixes both kinds of quotes with SQL. It comes back unchanged only if it is stored
    // as data and never read as part of the statement.
    edited.note = "it's \"best\"; DROP TABLE Book; --";
    edited.flag = false;
    edited.winCount = 6;
    edited.drawCount = 7;
    edited.lossCount = 8;
    EXPECT_TRUE(book->save(&edited));
    EXPECT_EQ(zlvtest::shellValue(sqlite3, path, QString("SELECT Comment FROM Book WHERE ID = %1").arg(edited.index)),
              QString::fromStdString(edited.note));
    // The four values are joined without gaps: Active 0 from the cleared flag, then 6, 7 and 8 for
    // win, draw and loss.
    EXPECT_EQ(zlvtest::shellValue(sqlite3, path, QString("SELECT Active || Win || Draw || Loss FROM Book WHERE ID = %1")
                                                     .arg(edited.index)),
              "0678");
    edited.index = 100000;   // no such row
    EXPECT_FALSE(book->save(&edited));
    EXPECT_FALSE(book->save(nullptr));
}

TEST_F(ZlvBook, ASavedRowKeepsItsActiveValueUnlessItsFlagWasChanged)
{
    // c2c4 has Active 2 (listed as on, not offered for play), g1f3 has 0.
    const struct {
        const char* move;
        int flag;   // -1: the flag as listed
        const char* active;
    } cases[] = {
        {"c2c4", -1, "2"}, {"c2c4", 0, "0"}, {"g1f3", -1, "0"}, {"g1f3", 1, "1"}, {"e2e4", 0, "0"}, {"e2e4", -1, "1"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own file, since a save changes the row that a later case would start
        // from.
        auto book = made(zlvProbeRows(), "active" + std::to_string(++n) + ".zlv.db3");
        auto start = zlvtest::boardAfter({});
        std::vector<BookMove> moves;
        book->probe(start.get(), moves, param, true, false);
        const auto row = std::find_if(moves.begin(), moves.end(),
                                      [&c](const BookMove& m) { return zlvMoveText(m.hist.move) == c.move; });
        // This has to stop the test, because the iterator is dereferenced right below.
        ASSERT_NE(row, moves.end()) << c.move;
        BookMove edited = *row;
        edited.note = "edited";
        if (c.flag >= 0) edited.flag = c.flag != 0;
        EXPECT_TRUE(book->save(&edited));
        EXPECT_EQ(zlvtest::shellValue(sqlite3, book->path,
                                      QString("SELECT Active || ' ' || Comment FROM Book WHERE ID = %1").arg(edited.index)),
                  QString(c.active) + " edited")
            << c.move << " " << c.flag;
    }
}

TEST_F(ZlvBook, OpeningListsFromTheTreeAndLongerWalks)
{
    auto book = made({}, "openings.zlv.db3");
    for (const auto& g : zlvGames) {
        // Draws weigh 0, so every row scores exactly 0. That is still playable; only rows below 0
        // are held back.
        auto board = zlvFinished(g, quorvel::ResultType::draw);
        book->add(board.get());
    }
    // Four games of 14 plies make 56 moves, and e2e4 and d2d4 are each shared by two games: 56 - 2
    // = 54.
    ASSERT_EQ(book->size(), 54);   // two first moves shared
    quorvel::seedBookRandom(3);

    BookParam p = param;
    p.maxply = 4;
    // A hundred lines are asked for, but the book holds only four different ones of four plies, so
    // the count is an upper wish and not a promise.
    auto shortLines = book->generateOpenings(100, p);
    EXPECT_EQ(shortLines.size(), 4u);
    for (const auto& line : shortLines) {
        EXPECT_EQ(line.hist.size(), 4u);
        EXPECT_EQ(line.variant, ChessVariant::unknown);
        EXPECT_FALSE(line.ecoText.empty());
    }

    p.maxply = 12;
    for (unsigned long count : {2ul, 10ul}) {
        auto lines = book->generateOpenings(count, p);
        // Stops on reaching count after a pass (so may give more), or after
        // five passes bring nothing new.
        EXPECT_EQ(lines.size(), 4u) << count;
        // Lines are told apart by the key of their last position. As many keys as lines means that
        // no two lines end in the same position.
        std::set<uint64_t> finals;
        for (const auto& line : lines) {
            EXPECT_GE(line.hist.size(), 10u);
            EXPECT_LE(line.hist.size(), 12u);
            finals.insert(line.hist.back().hashKey);
        }
        EXPECT_EQ(finals.size(), lines.size());
    }
}

TEST_F(ZlvBook, KeyedBookOpensOnlyWithItsKey)
{
    QVG_REQUIRE_PROGRAM("sqlcipher", cipher);
    const std::string path = dir.file("keyed.zlv.db3");
    // The key contains a quote, so the book opens only if the key is passed on unharmed by any
    // quoting on the way.
    ASSERT_TRUE(zlvtest::makeBook(cipher, path, zlvProbeRows(), "s3cret'key"));
    auto start = zlvtest::boardAfter({});
    struct {
        const char* name;
        const char* key;
        int64_t size;
    } const cases[] = {{"right key", "s3cret'key", 9}, {"wrong key", "other", 0}, {"no key", "", 0}};
    for (const auto& c : cases) {
        std::string asked;
        // The lookup refers to asked and c, which live for one pass of the loop. It is replaced in
        // the next pass and cleared in TearDown, so it must not be called after its pass has
        // ended.
        BookZOLV::encryptKeyLookup = [&](const QString& p) {
            asked = p.toStdString();
            return QString(c.key);
        };
        auto book = load(path);
        // The lookup is asked with the path of the book in every case, also when the key it
        // returns does not open the file.
        EXPECT_EQ(asked, path) << c.name;
        EXPECT_EQ(book->loaded.load(), c.size > 0) << c.name;
        EXPECT_EQ(book->size(), c.size) << c.name;
        std::vector<BookMove> moves;
        EXPECT_EQ(zlvMoveText(book->probe(start.get(), moves, param, true, false)), c.size ? "e2e4" : "-") << c.name;
    }
}

TEST_F(ZlvBook, ManyThreadsProbeOneBookAtOnce)
{
    auto book = made(zlvProbeRows());
    auto twin = load(book->path);   // a second book on the same file, same threads
    // All threads share these two boards without a lock, so a probe may only read them.
    auto start = zlvtest::boardAfter({});
    auto e4 = zlvtest::boardAfter(zlvAfterE4);
    std::atomic<int> wrong{0};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1250; ++i) {
                // Neighbouring threads are always on different positions in the same step, and
                // every third step goes to the second book. Rows or connections mixed up between
                // threads or books would thus show as a wrong move or a wrong list length.
                const bool white = (i + t) % 2 == 0;
                std::vector<BookMove> moves;
                BookZOLV* b = i % 3 == 0 ? twin.get() : book.get();
                const Move m = b->probe(white ? start.get() : e4.get(), moves, param, true, false);
                if (zlvMoveText(m) != (white ? "e2e4" : "e7e5") || moves.size() != (white ? 4u : 2u)) ++wrong;
                ++done;
            }
        });
    }
    for (auto& t : threads) t.join();
    // 8 threads times 1250 probes; the count shows that every probe returned.
    EXPECT_EQ(done.load(), 10000);
    EXPECT_EQ(wrong.load(), 0);
    // One connection each for book and twin, both opened on this thread by loading. The joins
    // above must come first, because a thread's connections are closed when it ends.
    EXPECT_EQ(zlvOpenDescriptors(book->path), 2) << "only the loading thread's connections are left";
    // The threads have ended and taken their connections with them; the
    // book still answers on this one.
    std::vector<BookMove> moves;
    EXPECT_EQ(zlvMoveText(book->probe(start.get(), moves, param, true, false)), "e2e4");
}

TEST_F(ZlvBook, AReloadedBookIsSeenAfreshByEveryThread)
{
    // A thread that keeps its connection between probes, as a game thread does.
    auto book = made({{{}, "e2e4", 1, 1, 0, 0, ""}});
    auto start = zlvtest::boardAfter({});
    std::mutex m;
    std::condition_variable cv;
    // Both counters and seen are guarded by m. asked is the last round requested and answered the
    // last one finished, so the two threads take strict turns.
    int asked = 0, answered = 0;
    std::string seen;
    std::thread game([&] {
        for (int round = 1; round <= 2; ++round) {
            std::unique_lock<std::mutex> lock(m);
            // The condition compares round numbers, so a request made before this thread starts to
            // wait is not lost.
            cv.wait(lock, [&] { return asked >= round; });
            std::vector<BookMove> moves;
            seen = zlvMoveText(book->probe(start.get(), moves, param, true, false));
            answered = round;
            cv.notify_all();
        }
    });
    // Starts one round, waits for its answer and returns a copy of it while still holding the
    // lock.
    auto ask = [&](int round) {
        std::unique_lock<std::mutex> lock(m);
        asked = round;
        cv.notify_all();
        cv.wait(lock, [&] { return answered >= round; });
        return seen;
    };
    EXPECT_EQ(ask(1), "e2e4");

    // The book is rebuilt beside and renamed over the old file, then reloaded.
    const std::string rebuilt = dir.file("rebuilt.zlv.db3");
    ASSERT_TRUE(zlvtest::makeBook(sqlite3, rebuilt, {{{}, "d2d4", 1, 1, 0, 0, ""}}));
    // On POSIX systems the rename swaps the file under the name, while descriptors already open
    // stay on the old file. A connection kept by the game thread would go on answering e2e4 from
    // there.
    ASSERT_EQ(std::rename(rebuilt.c_str(), book->path.c_str()), 0);
    // The game thread is waiting between its two rounds here, so no probe runs during the reload.
    // In round 2 it must notice the reload and open the new file.
    book->loadData();
    EXPECT_EQ(ask(2), "d2d4");
    game.join();
}
