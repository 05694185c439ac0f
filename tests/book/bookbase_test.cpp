// The shared book base: type names, the JSON form, load state and sides,
// the game probe entry points, fixed openings and the shared generator.
#include <map>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <json/json.h>

#include "book/base/book.h"
#include "book/base/bookrandom.h"
#include "common/testdata.h"
#include "core/board/chessboard.h"

using namespace quorvel;

namespace {

// The least concrete book: entries are a count, probes answer a fixed move.
class CountBook : public Book {
public:
    using Book::loadData;
    using Book::probe;
    // Starts as a PGN book, which lets the JSON tests see whether a refused load left the type
    // alone.
    CountBook() : Book(BookType::pgn) {}
    bool isEmpty() const override { return count == 0; }
    int64_t size() const override { return count; }
    bool getOpeningLine(ChessVariant, std::string&, std::vector<Hist>&, const BookParam&, int, bool) const override
    {
        return false;
    }
    // The list is replaced by two blank entries, a size the tests can recognise, and the random
    // argument is kept for inspection. Squares count from 0 at a8, row by row, so 52 is e2 (6 * 8
    // + 4) and 36 is e4 (4 * 8 + 4).
    Move probe(const BoardCore*, std::vector<BookMove>& moves, const BookParam&, bool, bool random) override
    {
        moves.assign(2, BookMove());
        lastRandom = random;
        return Move(52, 36, 0);
    }
    Book* convert(BookType, int, int, bool, Progress) override { return nullptr; }
    bool add(BoardCore*) override { return false; }
    // Reads no file. It notes the path it was given and takes fileCount as the number of entries,
    // so a test chooses between an empty and a filled book by setting fileCount before loading.
    void loadData(const std::string& p) override
    {
        loadedPath = p;
        count = fileCount;
    }
    int64_t count = 0, fileCount = 0;
    bool lastRandom = false;
    std::string loadedPath;
};

// Holds just what the book code needs from a game: a board, which may be null, and the move lists
// stored for each book.
struct FakeGame {
    BoardCore* board = nullptr;
    std::map<const Book*, std::vector<BookMove>> probeMap;
};

// Turns the opaque pointer back into the struct it was made from. This works because such a
// pointer is never used as a real Game, only handed back to the functions in fakeAccess.
FakeGame* fake(Game* g) { return reinterpret_cast<FakeGame*>(g); }

// The three entries are positional: fetch the board, clear a book's list, store a book's list.
// Clearing goes through operator[], so it also creates an empty entry for a book that had none.
const BookGameAccess fakeAccess = {
    [](Game* g) { return fake(g)->board; },
    [](Game* g, const Book* b) { fake(g)->probeMap[b].clear(); },
    [](Game* g, Book* b, const std::vector<BookMove>& m) { fake(g)->probeMap[b] = m; },
};

// The parser's success flag is not looked at, so the texts passed in have to be valid JSON.
Json::Value parse(const std::string& text)
{
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

}  // namespace

TEST(BookBase, TypeNamesAndExtensions)
{
    // The numbers are written out on purpose: the table ties each enum value to its name and
    // extension, so reordering the enum makes a row fail.
    struct Case { int value; const char* name; const char* ext; } cases[] = {
        {0, "epd", ".epd"}, {1, "pgn", ".pgn"}, {2, "polyglot", ".bin"}, {3, "zlv", ".zlv.db3"},
        {4, "obk", ".obk"}, {5, "vntr", ".vntr"}, {6, "online", ".online"}, {7, "egtb", ".egtb"},
        {8, "none", ".none"}};
    // An assertion, not an expectation, because the loop indexes this list with values up to 8.
    ASSERT_EQ(bookTypeExtensionNames.size(), 9u);
    for (const auto& c : cases) {
        EXPECT_EQ(Book::bookType2String(static_cast<BookType>(c.value)), c.name);
        EXPECT_EQ(static_cast<int>(Book::string2BookType(c.name)), c.value);
        EXPECT_EQ(bookTypeExtensionNames[c.value], c.ext);
    }
    // A value outside the enum falls back to "none". In the other direction names are matched
    // case-sensitively, so "Polyglot" is unknown.
    EXPECT_EQ(Book::bookType2String(static_cast<BookType>(12)), "none");
    EXPECT_EQ(Book::string2BookType("Polyglot"), BookType::none);
    EXPECT_EQ(Book::string2BookType(""), BookType::none);
}

TEST(BookBase, JsonReadDefaultsAndRefusals)
{
    CountBook b;
    EXPECT_FALSE(b.load(parse(R"({"path": "/x/open.pgn"})")));
    EXPECT_EQ(b.type, BookType::pgn);   // untouched

    // The type is read before the path is asked for. This refusal therefore leaves the new type in
    // the object, unlike the one above, which stopped at the missing type.
    EXPECT_FALSE(b.load(parse(R"({"type": "polyglot"})")));
    EXPECT_EQ(b.type, BookType::polyglot);
    EXPECT_TRUE(b.path.empty());

    CountBook c;
    // Both members are set to the opposite of what is expected later, so the checks prove that
    // load writes the defaults for absent keys instead of keeping old values.
    c.mode = true;
    c.bubble = false;
    ASSERT_TRUE(c.load(parse(R"({"type": "pgn", "path": "/books/open.pgn"})")));
    EXPECT_EQ(c.type, BookType::pgn);
    // No name was given, so it is taken from the path without folder and extension:
    // "/books/open.pgn" becomes "open".
    EXPECT_EQ(c.name, "open");
    EXPECT_FALSE(c.mode);
    EXPECT_FALSE(c.white);
    EXPECT_FALSE(c.black);
    EXPECT_TRUE(c.bubble);
    EXPECT_EQ(c.variant, chessVariant);

    CountBook d;
    ASSERT_TRUE(d.load(parse(R"({"type": "weird", "path": "p", "mode": "yes", "white": true,
                                 "variant": "chess960", "bubble": false})")));
    // An unknown type name does not refuse the load, it gives none. "yes" is a string and not a
    // boolean, so mode is false.
    EXPECT_EQ(d.type, BookType::none);
    EXPECT_FALSE(d.mode);
    EXPECT_TRUE(d.white);
    EXPECT_FALSE(d.bubble);
    EXPECT_EQ(d.variant, ChessVariant::chess960);
}

TEST(BookBase, JsonRoundTripWritesAllKeys)
{
    CountBook a;
    a.type = BookType::polyglot;
    a.name = "main";
    a.path = "/books/main.bin";
    a.white = true;
    a.variant = ChessVariant::standard;
    Json::Value v = a.saveToJson();
    // All eight keys are written, including those still at their default values.
    EXPECT_EQ(v.size(), 8u);
    EXPECT_EQ(v["type"].asString(), "polyglot");
    EXPECT_EQ(v["variant"].asString(), "standard");
    CountBook b;
    ASSERT_TRUE(b.load(v));
    // Comparing the second object's JSON with the first's covers every key at once.
    EXPECT_EQ(b.saveToJson(), v);
    EXPECT_EQ(a.toString(), "main, polyglot, standard, /books/main.bin");
    b.name.clear();
    // rfind with start position 0 can match only at the beginning, so this checks that the text
    // starts with ", ": an empty name keeps its place in the list.
    EXPECT_EQ(b.toString().rfind(", ", 0), 0u);
}

TEST(BookBase, LoadStateAndWorkableSides)
{
    CountBook b;
    b.path = "/nowhere";
    b.white = b.black = true;
    // Both sides are switched on, so the refusal comes from the load state alone.
    EXPECT_FALSE(b.isWorkable(Side::white, 32));   // not loaded
    // The call without arguments passes the book's own path to the overridden loader, as
    // loadedPath shows. fileCount is still 0, which gives state 2: loading was tried and found
    // nothing.
    b.loadData();
    EXPECT_EQ(b.loadedPath, "/nowhere");
    EXPECT_EQ(b.loadState, 2);
    EXPECT_FALSE(b.isWorkable(Side::white, 32));
    EXPECT_FALSE(b.isWorkable(Side::black, 32));

    b.fileCount = 3;
    b.white = true;
    b.black = false;
    b.loadData();
    // State 1 means loaded with entries. From here the side flags decide, so White is served,
    // Black is not, and Side::none never matches.
    EXPECT_EQ(b.loadState, 1);
    EXPECT_TRUE(b.isWorkable(Side::white, 32));
    EXPECT_FALSE(b.isWorkable(Side::black, 32));
    EXPECT_FALSE(b.isWorkable(Side::none, 32));
    // Switching mode off overrides both the loaded state and the side flag.
    b.mode = false;
    EXPECT_FALSE(b.isWorkable(Side::white, 32));
}

TEST(BookBase, GameProbeStoresListAndAnswersOnce)
{
    // The access table has to be installed before a game is probed, since the book reaches the
    // board and the lists through it.
    Book::setGameAccess(&fakeAccess);
    ChessBoard board;
    board.newGame("");
    FakeGame g;
    g.board = &board;
    CountBook b;
    Game* game = reinterpret_cast<Game*>(&g);
    int calls = 0;
    Move got;
    // The callback counts its calls as well as keeping the move, because a caller waits for one
    // answer: none would leave it waiting, two would play twice.
    b.probe(game, true, BookParam(), [&](Move m) { ++calls; got = m; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, Move(52, 36, 0));
    EXPECT_TRUE(b.lastRandom);
    EXPECT_EQ(g.probeMap[&b].size(), 2u);

    // No board: no book move, still one answer.
    FakeGame empty;
    // The counter is reset so that the next check covers this probe alone. The fake game's board
    // pointer is null.
    calls = 0;
    b.probe(reinterpret_cast<Game*>(&empty), false, BookParam(), [&](Move m) { ++calls; got = m; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, Move::illegalMove);

    // The base display probe answers the board's key with no moves.
    uint64_t key = 0;
    size_t n = 9;
    CountBook plain;
    // The qualified call picks the base class version, which CountBook's own probe would otherwise
    // hide. n starts at 9, so the 0 checked below must have come from the callback.
    plain.Book::probe(&board, [&](uint64_t k, const std::vector<BookMove>& m) { key = k; n = m.size(); });
    EXPECT_EQ(key, 0x463b96181691fc9cULL);
    EXPECT_EQ(n, 0u);
}

TEST(BookBase, FixedOpenings)
{
    const std::string fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    FenMoves onlyFen;
    onlyFen.setup(fen, "");
    std::string outFen;
    std::vector<Hist> outHist;
    onlyFen.generateOpenings(outFen, outHist);
    // With a FEN and no moves, the position comes back unchanged and the move list stays empty.
    EXPECT_EQ(outFen, fen);
    EXPECT_TRUE(outHist.empty());

    FenMoves coord;
    coord.setup("", "e2e4 e7e5");
    if (coord.hist.empty()) GTEST_SKIP() << "the core's move-list reader is not built yet";
    // outFen still holds the previous position; it is cleared so that the check for an empty
    // string tests this call.
    outFen.clear();
    coord.generateOpenings(outFen, outHist);
    EXPECT_TRUE(outFen.empty());
    ASSERT_EQ(outHist.size(), 2u);
    EXPECT_EQ(outHist[0].move.from, 52);
    EXPECT_EQ(outHist[0].move.dest, 36);

    FenMoves san;
    san.setup("", "1. e4 e5");
    // The same two moves in another notation compare equal, so isEqual works on the moves read and
    // not on the text.
    EXPECT_TRUE(san.isEqual(coord));
    FenMoves other;
    other.setup("", "d2d4 e7e5");
    EXPECT_FALSE(other.isEqual(coord));

    FenMoves both;
    // The position has Black to move after e4, so e7e5 can be read from it. Both parts are
    // returned: the FEN and one move.
    both.setup(fen, "e7e5");
    std::vector<Hist> h;
    std::string f;
    both.generateOpenings(f, h);
    EXPECT_EQ(f, fen);
    EXPECT_EQ(h.size(), 1u);
}

TEST(BookBase, RandomGeneratorRepeatsWithSeedAndIsShared)
{
    seedBookRandom(42);
    std::vector<uint32_t> a, b;
    for (int i = 0; i < 20; ++i) a.push_back(bookRandom());
    // Seeding again with the same number must restart the sequence, so the second twenty draws
    // equal the first twenty.
    seedBookRandom(42);
    for (int i = 0; i < 20; ++i) b.push_back(bookRandom());
    EXPECT_EQ(a, b);
    // The upper limit is 2 to the power 30, inclusive.
    for (auto v : a) EXPECT_LE(v, 1u << 30);

    // Draws from many threads while another reseeds: serialised, no race.
    std::vector<std::thread> threads;
    // Eight threads draw 2000 numbers each while a ninth reseeds 200 times. Nothing is checked
    // about the values, since their order depends on scheduling; the point is that concurrent use
    // runs to its end.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i) bookRandom();
        });
    threads.emplace_back([] {
        for (int i = 0; i < 200; ++i) seedBookRandom(static_cast<uint32_t>(i));
    });
    // Every thread must be joined before the vector goes away, because destroying a running
    // std::thread ends the program.
    for (auto& t : threads) t.join();
}
