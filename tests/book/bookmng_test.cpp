// The book manager: book kinds by path, the list rules, game and display
// probes, seeding, installation folders, sorting, the start-up factories and
// probes racing a reload of the lists.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <json/value.h>

#include "book/manager/bookfactories.h"
#include "book/manager/bookmng.h"
#include "book/polyglot/bookpolyglot.h"
#include "book/sanhelper.h"
#include "book/tablebase/egtbbook.h"
#include "common/testdata.h"
#include "core/base/helpers.h"
#include "core/board/chessboard.h"
#include "game/base/gamecallback.h"

using namespace quorvel;

namespace {

// Stands in for a game when the manager is probed. Books reach it through mngFakeAccess, which
// takes mapMutex around each change of probeMap; the test bodies read the map without the lock,
// after the probe has returned.
struct MngFakeGame {
    BoardCore* board = nullptr;
    std::mutex mapMutex;
    std::map<const Book*, std::vector<BookMove>> probeMap;
};

// The reverse of the cast in the fixture's g(); valid because every Game pointer used here was
// made from an MngFakeGame.
MngFakeGame* mngFake(Game* g) { return reinterpret_cast<MngFakeGame*>(g); }

// Positional entries: board, clear, store. Clearing leaves an empty entry behind, so a key in
// probeMap shows that the book was asked even when it stored no moves.
const BookGameAccess mngFakeAccess = {
    [](Game* g) { return mngFake(g)->board; },
    [](Game* g, const Book* b) {
        std::lock_guard<std::mutex> lock(mngFake(g)->mapMutex);
        mngFake(g)->probeMap[b].clear();
    },
    [](Game* g, Book* b, const std::vector<BookMove>& m) {
        std::lock_guard<std::mutex> lock(mngFake(g)->mapMutex);
        mngFake(g)->probeMap[b] = m;
    },
};

// A large book from the system's GNU Chess package; tests that need several moves per position are
// skipped when it is absent.
const char* const gnuBook = "/usr/share/games/gnuchess/book.bin";

// True for files with at least one byte: an empty file counts as absent.
bool exists(const std::string& path) { return getFileSize(path) > 0; }

void copyBytes(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// Gives each test a temporary folder, a small Polyglot book to copy into it, and a fake game whose
// board stands at the start position. The factory hooks of BookMng are static, so they are cleared
// both before and after a test and cannot leak into another one.
class BookMngTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Book::setGameAccess(&mngFakeAccess);
        BookMng::createBookByPath = nullptr;
        BookMng::createBook = nullptr;
        lasker = qvgtest::dataPath("polyglot/lasker-trap.bin");
        // Skipping in SetUp keeps the test body from running, so no test sees an empty lasker
        // path.
        if (lasker.empty()) GTEST_SKIP() << "reference data missing: polyglot/lasker-trap.bin";
        board.newGame("");
        game.board = &board;
    }
    void TearDown() override
    {
        // Some hooks capture a test's local variables by reference, so they must not outlive that
        // test.
        BookMng::createBookByPath = nullptr;
        BookMng::createBook = nullptr;
    }
    // A copy of the small book under a new name.
    std::string bookCopy(const std::string& name)
    {
        std::string p = dir.file(name);
        copyBytes(lasker, p);
        return p;
    }
    // The fake is passed on as an opaque Game pointer; it may be used only where access goes
    // through the table installed in SetUp.
    Game* g() { return reinterpret_cast<Game*>(&game); }

    qvgtest::TempDir dir;
    std::string lasker;
    ChessBoard board;
    MngFakeGame game;
};

}  // namespace

TEST_F(BookMngTest, KindFollowsThePathText)
{
    int hookCalls = 0;
    std::string hookPath;
    // The hook makes no book but records its calls, which shows for which paths loadBook turns to
    // it.
    BookMng::createBookByPath = [&](const std::string& p) -> Book* {
        ++hookCalls;
        hookPath = p;
        return nullptr;
    };
    std::unique_ptr<Book> upper(BookMng::loadBook(ChessVariant::standard, bookCopy("Book.BIN")));
    ASSERT_TRUE(upper);
    EXPECT_STREQ(upper->className(), "BookPolyglot");
    // The name drops the folder and extension but keeps its case. The extension itself is
    // recognised in any case, as ".BIN" shows.
    EXPECT_EQ(upper->name, "Book");
    EXPECT_EQ(upper->loadState, 1);
    // A book loaded by path starts fully switched on, for both sides.
    EXPECT_TRUE(upper->white && upper->black && upper->mode && upper->bubble);

    std::unique_ptr<Book> binFirst(BookMng::loadBook(ChessVariant::chess960, bookCopy("a.bin.pgn")));
    ASSERT_TRUE(binFirst);
    // ".bin" counts anywhere in the path and is looked for before ".pgn", so "a.bin.pgn" is opened
    // as Polyglot.
    EXPECT_EQ(binFirst->type, BookType::polyglot);
    EXPECT_EQ(binFirst->variant, ChessVariant::chess960);

    EXPECT_EQ(BookMng::loadBook(ChessVariant::standard, dir.file("X.zlv.db3")), nullptr);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(hookPath, dir.file("X.zlv.db3"));   // handed over unchanged
    EXPECT_EQ(BookMng::loadBook(ChessVariant::standard, dir.file("notes.txt")), nullptr);
    // An extension that is not known at all is offered to the hook as well, which raises the count
    // to 2.
    EXPECT_EQ(hookCalls, 2);

    // Empty and missing files never make a book.
    std::ofstream(dir.file("empty.bin")).close();
    EXPECT_EQ(BookMng::loadBook(ChessVariant::standard, dir.file("empty.bin")), nullptr);
    EXPECT_EQ(BookMng::loadBook(ChessVariant::standard, dir.file("missing.bin")), nullptr);

    // Probes whether the PGN kind can be created. The returned book belongs to the caller, so it
    // is deleted before the real check.
    if (Book* pgn = createKnownBook(BookType::pgn)) {
        delete pgn;
        std::ofstream(dir.file("games.PGN")) << "[Event \"x\"]\n\n1. e4 e5 *\n";
        std::unique_ptr<Book> b(BookMng::loadBook(ChessVariant::standard, dir.file("games.PGN")));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->type, BookType::pgn);
    }
}

// A file no book can be made of is refused, and the message names it.
TEST_F(BookMngTest, UnusableFilesOfEveryKindAreRefusedByName)
{
    struct Case { const char* name; const char* content; };   // null content: no file
    // Three kinds with three faults each: no file, an empty file, and a file with bytes but no
    // usable entry. "fifteen bytes.." is 15 bytes long, one short of a single 16-byte Polyglot
    // entry.
    const Case cases[] = {
        {"missing.bin", nullptr}, {"empty.bin", ""}, {"short.bin", "fifteen bytes.."},
        {"missing.epd", nullptr}, {"empty.epd", ""}, {"blank.epd", "\n\n\r\n"},
        {"missing.pgn", nullptr}, {"empty.pgn", ""}, {"nomoves.pgn", "[Event \"x\"]\n\n*\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        if (c.content) std::ofstream(path, std::ios::binary) << c.content;
        // The capture encloses the load alone, so the text compared below holds nothing but what
        // loadBook wrote.
        testing::internal::CaptureStderr();
        Book* book = BookMng::loadBook(ChessVariant::standard, path);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(book, nullptr);
        // Deleting null does nothing; this frees the book if a load succeeds and the expectation
        // above has failed.
        delete book;
        // Compared as a whole, so a second message or a shortened path would fail too.
        EXPECT_EQ(said, "Error: book empty. Cannot load book " + path + "\n");
    }
}

TEST_F(BookMngTest, ListRules)
{
    BookMng mng;
    const std::string a = bookCopy("a.bin");
    EXPECT_FALSE(mng.add(ChessVariant::standard, ""));
    EXPECT_TRUE(mng.add(ChessVariant::standard, a));
    EXPECT_FALSE(mng.add(ChessVariant::standard, a));                  // same path
    EXPECT_TRUE(mng.add(ChessVariant::chess960, a));                   // same file, other variant
    // A subfolder allows a second "a.bin" with a different path, which isolates the rule about
    // equal names from the one about equal paths.
    std::string other = dir.path() + "/sub";
    ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
    copyBytes(lasker, other + "/a.bin");
    EXPECT_FALSE(mng.add(ChessVariant::standard, other + "/a.bin"));   // same name
    EXPECT_TRUE(mng.add(ChessVariant::standard, bookCopy("b.bin")));
    EXPECT_TRUE(mng.add(ChessVariant::standard, bookCopy("c.bin")));
    EXPECT_FALSE(mng.add(nullptr));
    // Three standard books, a, b and c, plus a for chess960; the refused calls have left nothing
    // behind.
    EXPECT_EQ(mng.count(), 4);
    EXPECT_TRUE(mng.isValid());
    EXPECT_TRUE(mng.hasBook(a));
    EXPECT_TRUE(mng.hasEditableBooks(ChessVariant::standard));
    EXPECT_EQ(mng.getEditableBooks(ChessVariant::standard).size(), 3u);
    EXPECT_FALSE(mng.isEmpty(ChessVariant::standard));
    EXPECT_TRUE(mng.isEmpty(ChessVariant::nocastling));
    // The size of a variant is the sum over its books. All three are copies of one file, so it is
    // three times the first.
    EXPECT_EQ(mng.size(ChessVariant::standard), 3 * mng.bookAt(ChessVariant::standard, 0)->size());

    // Joins the one-letter names in list order, so that an order can be compared as a short
    // string.
    auto names = [&]() {
        std::string s;
        for (Book* b : mng.books(ChessVariant::standard)) s += b->name;
        return s;
    };
    EXPECT_EQ(names(), "abc");
    // Equal indexes and indexes outside 0 to 2 leave the order as it was.
    for (auto ab : std::vector<std::pair<int, int>>{{2, 2}, {-1, 0}, {0, 3}, {3, 0}}) {
        mng.reorder(ChessVariant::standard, ab.first, ab.second);
        EXPECT_EQ(names(), "abc") << ab.first << "," << ab.second;
    }
    mng.reorder(ChessVariant::standard, 0, 2);
    // The two books change places. Moving a to the end would have given "bca".
    EXPECT_EQ(names(), "cba");
    EXPECT_EQ(mng.bookWithName(ChessVariant::standard, "b"), mng.bookAt(ChessVariant::standard, 1));
    EXPECT_EQ(mng.bookAt(ChessVariant::standard, 3), nullptr);

    EXPECT_FALSE(mng.removeAt(ChessVariant::standard, 3));
    // A variant without books is handled like a bad index: the answer is false.
    EXPECT_FALSE(mng.removeAt(ChessVariant::xiangqi, 0));
    // Index 1 is b, in the middle of "cba", so "ca" remains.
    EXPECT_TRUE(mng.removeAt(ChessVariant::standard, 1));
    EXPECT_EQ(names(), "ca");
    EXPECT_TRUE(mng.removeByPath(a));                                   // from both variants
    // Removing a by path took it out of the standard and the chess960 list, leaving c alone.
    EXPECT_EQ(mng.count(), 1);
    EXPECT_FALSE(mng.removeByPath(a));

    const std::string text = mng.toString();
    EXPECT_EQ(text, "1) c, polyglot, standard, " + dir.file("c.bin") + "\nCnt: 1\n");
}

TEST_F(BookMngTest, ProbeForPlayAndDisplay)
{
    if (!exists(gnuBook)) GTEST_SKIP() << "GNU Chess book missing";
    BookMng mng;
    ASSERT_TRUE(mng.add(ChessVariant::standard, gnuBook));
    Book* book = mng.bookAt(ChessVariant::standard, 0);

    struct Case {
        bool mode;
        bool random;
        bool wantMove;
        bool wantMap;
    };
    // Each row is mode, random, wantMove, wantMap. A random probe is one for play and needs the
    // manager's mode; a probe with random false is for display and fills the map whatever the
    // mode, but answers with no move.
    for (const Case& c : {Case{true, true, true, true}, Case{false, true, false, false},
                          Case{false, false, false, true}, Case{true, false, false, true}}) {
        // Cleared for each row, since an entry left by the row before would look like a book that
        // was asked.
        game.probeMap.clear();
        mng.mode = c.mode;
        int calls = 0;
        // Starts as no move, so a valid from square can have come only from the callback.
        Move got = Move::illegalMove;
        mng.probe(g(), c.random, [&](Move m) {
            ++calls;
            got = m;
        });
        EXPECT_EQ(calls, 1);
        // A from square of 0 or more means a real move; the answer without a move has -1.
        EXPECT_EQ(got.from >= 0, c.wantMove) << c.mode << c.random;
        // The chosen book stores its (empty) play list; display probes store the moves.
        const bool asked = game.probeMap.count(book) == 1;
        EXPECT_EQ(asked, c.wantMap) << c.mode << c.random;
        if (asked && !c.random) {
            EXPECT_GT(game.probeMap[book].size(), 1u);
        }
    }
    // The last row left mode on already; setting it here keeps the following checks independent of
    // the order of the rows.
    mng.mode = true;

    // The play limit: maxply 0 asks only at the start position.
    BookParam p = mng.getBookParam();
    // getBookParam is followed by setBookParam throughout: the change is made on p and takes
    // effect when it is handed back.
    p.maxply = 0;
    mng.setBookParam(p);
    int calls = 0;
    Move got = Move::illegalMove;
    auto answer = [&](Move m) {
        ++calls;
        got = m;
    };
    mng.probe(g(), true, answer);
    EXPECT_GE(got.from, 0);
    // Plays the book's answer on the board, which is now one ply past the start and so beyond a
    // limit of 0.
    ASSERT_TRUE(board.checkMake(got.from, got.dest, got.promotion));
    mng.probe(g(), true, answer);
    // The counter was not reset: one answer for each of the two probes, the refused one included.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(got.from, -1);

    // A book playing for one side only is not workable for the other.
    p.maxply = 20;
    mng.setBookParam(p);
    // The limit is raised again first, so the refusal can only come from the side flag.
    book->black = false;   // black to move now
    mng.probe(g(), true, answer);
    EXPECT_EQ(got.from, -1);
    book->black = true;

    // Display probes: one answer per workable book, whatever the mode.
    mng.mode = false;
    // A display probe reports through its callback once per workable book, so lists counts books
    // and moves the length of the last list.
    int lists = 0;
    size_t moves = 0;
    mng.probe(&board, [&](uint64_t key, const std::vector<BookMove>& list) {
        ++lists;
        moves = list.size();
        EXPECT_EQ(key, board.key());
    });
    EXPECT_EQ(lists, 1);
    EXPECT_GT(moves, 1u);
    // The cast selects the overload for boards. A null board gives no callback at all, hence the
    // unchanged count, whereas the probe for a game below still answers.
    mng.probe(static_cast<BoardCore*>(nullptr), [&](uint64_t, const std::vector<BookMove>&) { ++lists; });
    EXPECT_EQ(lists, 1);

    // No game board, no books of the variant: still exactly one answer.
    MngFakeGame noBoard;
    calls = 0;
    mng.probe(reinterpret_cast<Game*>(&noBoard), true, answer);
    EXPECT_EQ(calls, 1);
}

TEST_F(BookMngTest, RandomChoiceCoversEveryWorkableBook)
{
    if (!exists(gnuBook)) GTEST_SKIP() << "GNU Chess book missing";
    BookMng mng;
    // The copy needs another file name because two books of one variant may not share a name.
    const std::string second = dir.file("gnu2.bin");
    copyBytes(gnuBook, second);
    ASSERT_TRUE(mng.add(ChessVariant::standard, gnuBook));
    ASSERT_TRUE(mng.add(ChessVariant::standard, second));
    std::map<const Book*, int> chosen;
    for (int i = 0; i < 40; ++i) {
        // The map is emptied before each probe, so the key it holds afterwards is the book picked
        // this time.
        game.probeMap.clear();
        mng.probe(g(), true, [](Move) {});
        ASSERT_EQ(game.probeMap.size(), 1u);   // only the chosen book was asked
        ++chosen[game.probeMap.begin()->first];
    }
    // Were the two books equally likely, the chance that 40 picks all fall on one of them would be
    // 2 to the power -39, so a false failure is not to be expected.
    EXPECT_EQ(chosen.size(), 2u);
}

// Opening-line books (EPD, PGN) never give a move for play: listed beside a
// Polyglot book they must not take the probe from it.
TEST_F(BookMngTest, BooksWithoutPlayMovesLeaveThePickToThePolyglotBook)
{
    BookMng mng;
    // A PGN and an EPD book that both know the position after d4, listed ahead of the Polyglot
    // book.
    std::ofstream(dir.file("lines.pgn")) << "[Event \"x\"]\n\n1. d4 d5 2. c4 *\n";
    std::ofstream(dir.file("positions.epd"))
        << "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - id \"d4\";\n";
    ASSERT_TRUE(mng.add(ChessVariant::standard, dir.file("lines.pgn")));
    ASSERT_TRUE(mng.add(ChessVariant::standard, dir.file("positions.epd")));
    ASSERT_TRUE(mng.add(ChessVariant::standard, bookCopy("lasker.bin")));

    // The board is set to the position after 1. d4, with Black to move, where the small book's
    // answer is d5.
    board.newGame("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1");
    MoveFull d5;
    ASSERT_TRUE(booktest::findSan(board, "d5", &d5));
    // Repeated because the pick is random: if the two line books took part, some of the 30 probes
    // would end without a move.
    for (int i = 0; i < 30; ++i) {
        int calls = 0;
        Move got = Move::illegalMove;
        mng.probe(g(), true, [&](Move m) {
            ++calls;
            got = m;
        });
        ASSERT_EQ(calls, 1);
        ASSERT_EQ(got, Move(d5.from, d5.dest, d5.promotion)) << "probe " << i;
    }

    // Without a book that plays, the answer is still exactly one "no move".
    ASSERT_TRUE(mng.removeByPath(dir.file("lasker.bin")));
    int calls = 0;
    // Starts with a real move, so the illegal move checked below must have been delivered by the
    // callback.
    Move got = d5;
    mng.probe(g(), true, [&](Move m) {
        ++calls;
        got = m;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, Move::illegalMove);
}

TEST_F(BookMngTest, FixedSeedRepeatsThePicks)
{
    if (!exists(gnuBook)) GTEST_SKIP() << "GNU Chess book missing";
    BookMng mng;
    ASSERT_TRUE(mng.add(ChessVariant::standard, gnuBook));
    BookParam p = mng.getBookParam();
    p.top100 = 100;
    mng.setBookParam(p);
    mng.seed = 5;
    auto run = [&]() {
        // Reloading restarts the random sequence from the fixed seed. Without it the second run
        // would go on where the first one stopped and the lists would differ.
        mng.loadData(ChessVariant::standard);
        // Each pick is stored as from * 64 + dest, one distinct number per pair of squares.
        std::vector<int> picks;
        for (int i = 0; i < 20; ++i)
            mng.probe(g(), true, [&](Move m) { picks.push_back(m.from * 64 + m.dest); });
        return picks;
    };
    auto first = run();
    auto second = run();
    EXPECT_EQ(first, second);
    // Guards against a trivial pass: one move repeated twenty times would also make the two runs
    // equal.
    EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 1u);
}

TEST_F(BookMngTest, HandleProbeDropsGoneGames)
{
    BookMng mng;
    ASSERT_TRUE(mng.add(ChessVariant::standard, bookCopy("a.bin")));
    auto cb = std::make_unique<GameCallback>();
    // The handle leads to the game through this owner pointer, so it is set before the handle is
    // used for a probe.
    cb->ownerGame = g();
    GameHandle handle = cb->handle();
    int calls = 0;
    mng.probe(handle, false, [&](Move) { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(game.probeMap.size(), 1u);
    game.probeMap.clear();
    // From here the handle no longer leads to a game, although the handle itself still exists, as
    // it would for a probe that was queued earlier.
    cb->retire();
    mng.probe(handle, false, [&](Move m) {
        ++calls;
        EXPECT_EQ(m.from, -1);
    });
    // A gone game still gets its one answer, with no move, so whoever waits for the callback is
    // released.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(game.probeMap.empty());   // the gone game was not touched
}

TEST_F(BookMngTest, InstallationFolder)
{
    BookMng mng;
    const std::string a = bookCopy("a.bin"), b = bookCopy("b.bin");
    // Tells the manager which variant a path belongs to: b.bin goes to chess960, every other path
    // to standard.
    auto variantOf = [](const std::string& p) {
        return p.find("b.bin") != std::string::npos ? ChessVariant::chess960 : ChessVariant::standard;
    };
    EXPECT_TRUE(mng.updateBooks(dir.path(), {a, b}, variantOf));
    EXPECT_EQ(mng.bookCnt(ChessVariant::standard), 1);
    EXPECT_EQ(mng.bookCnt(ChessVariant::chess960), 1);
    EXPECT_FALSE(mng.updateBooks(dir.path(), {a, b}, variantOf));   // nothing new
    std::remove(b.c_str());
    // b is gone from the folder and from the list passed in, so its book is dropped. The result is
    // still false: it reports added books, not removed ones.
    EXPECT_FALSE(mng.updateBooks(dir.path(), {a}, variantOf));
    EXPECT_EQ(mng.count(), 1);
    EXPECT_FALSE(mng.hasBook(b));
}

TEST_F(BookMngTest, GetCreateBook)
{
    BookMng mng;
    const std::string a = bookCopy("a.bin");
    // Neither call can make a book: the first has no path, the second asks for a kind for which no
    // factory is installed in this test.
    EXPECT_EQ(mng.getCreateBook(ChessVariant::standard, BookType::polyglot, true, ""), nullptr);
    EXPECT_EQ(mng.getCreateBook(ChessVariant::standard, BookType::zlv, true, dir.file("x.db3")), nullptr);
    Book* made = mng.getCreateBook(ChessVariant::standard, BookType::polyglot, false, a);
    // An assertion, because the pointer is used on the next lines. The manager keeps the book in
    // its list, so the test does not delete it.
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->mode);
    EXPECT_EQ(made->loadState, 1);
    // The same type and path return the existing object instead of a second one, and the mode
    // argument is applied to it, turning mode from false to true.
    EXPECT_EQ(mng.getCreateBook(ChessVariant::standard, BookType::polyglot, true, a), made);
    EXPECT_TRUE(made->mode);
    EXPECT_EQ(mng.count(), 1);
}

TEST_F(BookMngTest, SortMoves)
{
    // Reads the coordinate text on the fixture's board and copies the squares into a book entry
    // with a chosen value. No move is made, so all entries refer to the start position.
    auto moveOf = [&](const char* from, const char* to, int value) {
        BookMove m;
        Move mv = board.moveFromString_coordinate(std::string(from) + to, moveFormat);
        m.hist.move.from = mv.from;
        m.hist.move.dest = mv.dest;
        m.hist.move.value = value;
        return m;
    };
    // The values fall 9, 5, 1 in the same order in which the texts d2d4, e2e4, g1f3 rise, which is
    // why the calls with 1 and with 0 expect the same strings below.
    std::vector<BookMove> list = {moveOf("e2", "e4", 5), moveOf("d2", "d4", 9), moveOf("g1", "f3", 1)};
    auto order = [&]() {
        std::string s;
        for (auto& m : list) s += board.toString(m.hist, Notation::coordinate, MoveFormat()) + " ";
        return s;
    };
    BookMng mng;
    mng.sortMoves(&board, Notation::coordinate, list, 1, true);
    EXPECT_EQ(order(), "d2d4 e2e4 g1f3 ");
    mng.sortMoves(&board, Notation::coordinate, list, 1, false);
    EXPECT_EQ(order(), "g1f3 e2e4 d2d4 ");
    mng.sortMoves(&board, Notation::coordinate, list, 0, true);
    EXPECT_EQ(order(), "d2d4 e2e4 g1f3 ");
    mng.sortMoves(&board, Notation::coordinate, list, 0, false);
    EXPECT_EQ(order(), "g1f3 e2e4 d2d4 ");
    // A list with a single entry has nothing to compare and must come through unchanged.
    std::vector<BookMove> one = {moveOf("e2", "e4", 5)};
    mng.sortMoves(&board, Notation::coordinate, one, 1, true);
    EXPECT_EQ(one.size(), 1u);
}

TEST_F(BookMngTest, StartupFactories)
{
    // Installs both hooks; TearDown removes them again.
    installBookFactories();
    ASSERT_TRUE(BookMng::createBook && BookMng::createBookByPath);
    // The ZLV and online kinds are not linked in: unsupported.
    EXPECT_EQ(BookMng::createBook(BookType::zlv), nullptr);
    EXPECT_EQ(BookMng::createBook(BookType::online), nullptr);
    EXPECT_EQ(BookMng::createBookByPath("/b/X.ZLV.DB3"), nullptr);

    int zlvMade = 0;
    // The slot is filled after the hooks were installed and still takes effect, so it is looked up
    // when a book is created and not at installation.
    BookFactorySlots::zlv = [&]() -> Book* {
        ++zlvMade;
        return new EgtbBook();   // any book stands in for the kind here
    };
    // The caller owns what the hook returns, hence the unique_ptr. The path matches although its
    // extension is in capitals.
    std::unique_ptr<Book> z(BookMng::createBookByPath("/b/X.ZLV.DB3"));
    EXPECT_TRUE(z);
    // ".db3" alone is not enough, the path needs ".zlv.db3". Polyglot is not served by this hook
    // either, so neither call reaches the slot and the count ends at 2.
    EXPECT_EQ(BookMng::createBookByPath("/b/x.db3"), nullptr);
    EXPECT_EQ(BookMng::createBook(BookType::polyglot), nullptr);
    std::unique_ptr<Book> z2(BookMng::createBook(BookType::zlv));
    EXPECT_TRUE(z2);
    EXPECT_EQ(zlvMade, 2);
    // The slot is static and its lambda refers to the local zlvMade, so it has to be emptied
    // before the test returns.
    BookFactorySlots::zlv = nullptr;
}

// Engine threads probe while the loader reloads the lists and the interface
// edits them: no probe may see a book being freed or a list being changed.
TEST_F(BookMngTest, ProbesRaceReloads)
{
    BookMng mng;
    std::vector<std::string> paths;
    // Four copies with different names, r0 to r3, since equal names would be refused.
    for (int i = 0; i < 4; ++i) paths.push_back(bookCopy("r" + std::to_string(i) + ".bin"));
    // A settings section as load expects it: a base part and an array of books, each switched on
    // for both sides. It is reused in every round below.
    Json::Value section;
    section["base"]["seed"] = -1;
    for (const auto& p : paths) {
        Json::Value b;
        b["type"] = "polyglot";
        b["path"] = p;
        b["mode"] = b["white"] = b["black"] = true;
        b["variant"] = "standard";
        section["books"].append(b);
    }
    ASSERT_TRUE(mng.load(section));
    mng.loadData(ChessVariant::standard);

    // Shared by all threads, therefore atomic: a plain bool could be read from a stale copy for
    // ever, and plain counters would lose increments.
    std::atomic<bool> stop{false};
    std::atomic<long> answers{0}, probes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t]() {
            // Each thread has its own board and its own fake game, so the manager and its books
            // are the shared state under test.
            ChessBoard own;
            own.newGame("");
            MngFakeGame fg;
            fg.board = &own;
            while (!stop) {
                if (t % 2 == 0) {
                    // Even threads probe for a game: 0 and 4 for play, 2 and 6 for display. Odd
                    // threads use the board overload.
                    mng.probe(reinterpret_cast<Game*>(&fg), t % 4 == 0, [&](Move) { ++answers; });
                } else {
                    mng.probe(&own, [&](uint64_t, const std::vector<BookMove>&) {});
                    // The board overload calls back once per book, which can be any number while
                    // the list is changing, so one answer is counted by hand for the completed
                    // call.
                    ++answers;
                }
                // Counted after the probe has returned. The totals agree at the end only if a game
                // probe has delivered its answer by then.
                ++probes;
            }
        });
    }
    for (int round = 0; round < 60; ++round) {
        // Takes the books away one by one until removeAt reports an empty list, so probes meet
        // every length from four down to none.
        while (mng.removeAt(ChessVariant::standard, 0)) {}
        mng.load(section);
        mng.loadData(ChessVariant::standard);
        // Exchanges the first and last books while they may be in use.
        mng.reorder(ChessVariant::standard, 0, 3);
        // Drops one of the four, a different one each round, and adds it again from its file, so
        // every round ends with four books.
        mng.removeByPath(paths[round % 4]);
        mng.add(ChessVariant::standard, paths[round % 4]);
        // The play limit alternates between 20 and 10, so the parameters change under running
        // probes as well.
        BookParam p = mng.getBookParam();
        p.maxply = round % 2 ? 10 : 20;
        mng.setBookParam(p);
        mng.shuffleBooks();
        (void)mng.saveToJson();
    }
    // Set before joining, or the worker loops would never end. The totals are read after the join,
    // when no thread can still be between its two increments.
    stop = true;
    for (auto& th : threads) th.join();
    EXPECT_GT(probes.load(), 0);
    EXPECT_EQ(answers.load(), probes.load());   // every probe answered once
    EXPECT_TRUE(mng.isValid());
    // The last round ended with a complete list, so all four books must be there after the races.
    EXPECT_EQ(mng.bookCnt(ChessVariant::standard), 4);
}
