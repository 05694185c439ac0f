// The Polyglot book: loading, the move codec, searching and the weighted
// picks, edits and writing, against Debian's polyglot tool and the GNU
// Chess book, and probes racing a reload.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "book/base/bookrandom.h"
#include "book/polyglot/bookpolyglot.h"
#include "book/sanhelper.h"
#include "common/filesizelimit.h"
#include "common/testdata.h"
#include "core/board/chessboard960.h"

using namespace quorvel;

namespace {

// One 16-byte record as it stands in the file, fields in file order. The tests compare books
// through this type, so a mistake in the book's own item type can't hide on both sides of a
// comparison.
struct RawEntry {
    uint64_t key;
    uint16_t move, weight;
    uint32_t learn;
    // Key first, then the other three fields, so that two lists with the same entries sort into
    // the same sequence. The tests sort both sides and compare with ==, which ignores the order
    // within a key but still notices a missing or doubled entry.
    bool operator<(const RawEntry& o) const
    {
        return std::tie(key, move, weight, learn) < std::tie(o.key, o.move, o.weight, o.learn);
    }
    bool operator==(const RawEntry& o) const
    {
        return key == o.key && move == o.move && weight == o.weight && learn == o.learn;
    }
};

// A reader of its own: 16 bytes, big-endian, byte by byte.
std::vector<RawEntry> readRaw(const std::string& path)
{
    // A file that can't be opened yields no bytes and so an empty list, not an error. Tests that
    // depend on content check the size or compare against known entries.
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<RawEntry> out;
    // A tail of fewer than 16 bytes is dropped without notice, so a 40-byte file gives two
    // entries.
    for (size_t off = 0; off + 16 <= bytes.size(); off += 16) {
        // Reads n bytes with the highest first. The bytes 03 1c become (0x03 << 8) | 0x1c = 0x31c,
        // whatever the byte order of the machine.
        auto be = [&](size_t at, int n) {
            uint64_t v = 0;
            for (int i = 0; i < n; ++i) v = (v << 8) | bytes[off + at + i];
            return v;
        };
        out.push_back({be(0, 8), uint16_t(be(8, 2)), uint16_t(be(10, 2)), uint32_t(be(12, 4))});
    }
    return out;
}

// Writes the entries in the order given and sorts nothing, so a test can lay down an unsorted
// book. An existing file is truncated and rewritten in place, keeping its inode, and extraBytes
// adds a tail that is no whole entry. The stream closes on return, so the file can be read at
// once.
void writeRaw(const std::string& path, const std::vector<RawEntry>& entries, size_t extraBytes = 0)
{
    std::ofstream out(path, std::ios::binary);
    for (const auto& e : entries) {
        unsigned char b[16];
        // The highest byte goes first: i = 0 shifts by 56 and i = 7 by 0.
        for (int i = 0; i < 8; ++i) b[i] = uint8_t(e.key >> (56 - 8 * i));
        b[8] = uint8_t(e.move >> 8);
        b[9] = uint8_t(e.move);
        b[10] = uint8_t(e.weight >> 8);
        b[11] = uint8_t(e.weight);
        for (int i = 0; i < 4; ++i) b[12 + i] = uint8_t(e.learn >> (24 - 8 * i));
        out.write(reinterpret_cast<char*>(b), 16);
    }
    for (size_t i = 0; i < extraBytes; ++i) out.put('x');
}

// Keeps the order of the items, so comparing the result with readRaw also checks the order in
// which a save wrote them.
std::vector<RawEntry> toRaw(const std::vector<BookPolyglotItem>& items)
{
    std::vector<RawEntry> out;
    for (const auto& i : items) out.push_back({i.key, i.move, i.weight, i.learn});
    return out;
}

// Takes the board's mutex for the time of the read. The mutex is a plain std::mutex, so a caller
// that already holds it must not call this.
uint64_t keyOf(const BoardCore& b)
{
    std::lock_guard<std::mutex> lock(b.dataMutex);
    return b.key();
}

// Runs a command with HOME in a scratch folder (the peer writes its ini
// there) and a time bound; true when it exited 0.
bool runPeer(const std::string& home, const std::string& args)
{
    // The cd lets the arguments name files relative to the scratch folder. The folder is put in
    // single quotes and so must not contain one, while args goes to the shell as it is and may
    // carry several words.
    std::string cmd = "cd '" + home + "' && HOME='" + home + "' timeout 30 " + args + " >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    // The status is -1 when no child could be started, and the exit code means something only
    // after a normal exit. A run cut off by timeout exits with a code other than 0 and counts as a
    // failure too.
    return rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

std::string peerOutput(const std::string& home, const std::string& args)
{
    // Both output streams go to one file that the next call overwrites, so the text is returned as
    // a copy. The exit code is ignored here; callers judge the run by its text.
    std::string out = home + "/peer.out";
    std::string cmd = "cd '" + home + "' && HOME='" + home + "' timeout 30 " + args + " >'" + out + "' 2>&1";
    (void)std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The peer prints a move's share of the position's weights with "%.0f".
int peerPercent(int weight, int sum)
{
    // Formatting with the same "%.0f" reproduces the peer's rounding. A weight of 2 out of 3 is
    // 66.67 and gives 67, where integer division would give 66.
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f", double(weight) / double(sum) * 100.0);
    return std::atoi(text);
}

// The book comes from a system package and may be absent; the test that needs it opens it first
// and skips if that fails.
const std::string gnuBookPath = "/usr/share/games/gnuchess/book.bin";

}  // namespace

TEST(Polyglot, LoadsWholeEntriesAndReportsShortFiles)
{
    qvgtest::TempDir tmp;
    // Two whole entries take 32 bytes and the 8 extra ones make 40, so the loader has to round
    // down to two entries.
    writeRaw(tmp.file("two.bin"), {{2, 0x31c, 5, 0}, {7, 0x31c, 9, 1}}, 8);   // 40 bytes
    BookPolyglot book;
    book.loadData(tmp.file("two.bin"));
    EXPECT_EQ(book.size(), 2);
    // A load reserves room for 512 entries beyond those it read.
    EXPECT_EQ(book.itemCapacity(), 2 + 512);
    EXPECT_TRUE(book.loaded);

    // 15 bytes is one short of a single entry. The temporary stream closes at the end of the
    // statement, so the file is complete before it is loaded.
    std::ofstream(tmp.file("short.bin")) << std::string(15, 'a');
    BookPolyglot shortBook;
    testing::internal::CaptureStderr();
    shortBook.loadData(tmp.file("short.bin"));
    // The whole of stderr is compared, so a second message or another wording fails as well.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: book empty. Cannot load book " + tmp.file("short.bin") + "\n");
    EXPECT_TRUE(shortBook.isEmpty());

    // Same path again reads nothing: a changed file is not seen.
    writeRaw(tmp.file("two.bin"), {{2, 0x31c, 5, 0}});
    // The file now holds one entry, yet the size stays 2. Code that wants the new content has to
    // call reload() or clear the loaded flag first, as later tests do.
    book.loadData(tmp.file("two.bin"));
    EXPECT_EQ(book.size(), 2);
    book.path = tmp.file("two.bin");
    book.name = "two";
    EXPECT_TRUE(book.isValid());
}

// Board squares count from a8 = 0 along the ranks to h1 = 63, while the file counts from a1 = 0 to
// h8 = 63. XOR with 56 turns one into the other: e1 is 60 on the board and 60 ^ 56 = 4 in the
// file. A code holds the destination in bits 0 to 5, the origin in bits 6 to 11 and the promotion
// above them.
TEST(Polyglot, MoveCodecCastlingAndPromotion)
{
    // e1g1 castles as the king taking the h1 rook.
    Move castle(60, 62, 0);
    uint16_t code = BookPolyglotItem::fromMove(castle, true, ChessVariant::standard);
    EXPECT_EQ(code, (7) | (4 << 6));   // e1 = 4, h1 = 7 in the file's numbering
    // With the castling flag off, the same two squares are packed as they are: g1 is 62 ^ 56 = 6.
    // The caller has to say that a move castles; the squares alone don't turn it into the rook
    // form.
    EXPECT_EQ(BookPolyglotItem::fromMove(castle, false, ChessVariant::standard), (6) | (4 << 6));

    ChessBoard board;
    board.newGame("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // On a standard board the stored e1h1 comes back as the king's two-file step, the form in
    // which this board plays castling.
    EXPECT_EQ(BookPolyglotItem::decode(code, &board), Move(60, 62, 0));
    // Black's e8c8 is stored as e8a8. White is to move in this position, so the decoder must go by
    // the king standing on e8 and not by the side to move.
    uint16_t queenSide = BookPolyglotItem::fromMove(Move(4, 2, 0), true, ChessVariant::standard);
    EXPECT_EQ(BookPolyglotItem::decode(queenSide, &board), Move(4, 2, 0));

    ChessBoard960 board960;
    board960.newGame("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // The Chess960 board plays castling as the king taking its own rook, so here the destination
    // stays h1, square 63.
    EXPECT_EQ(BookPolyglotItem::decode(code, &board960), Move(60, 63, 0));

    // No king on e1: the code means what it says.
    ChessBoard noKing;
    noKing.newGame("4k3/8/8/8/8/8/8/4R2K w - - 0 1");
    // A rook stands on e1 and White's own king on h1, so this move isn't even legal. decode()
    // translates squares and leaves legality to others.
    EXPECT_EQ(BookPolyglotItem::decode(code, &noKing), Move(60, 63, 0));

    // a7a8=N: knight promotion code 1, back to knight type 5.
    uint16_t promo = BookPolyglotItem::fromMove(Move(8, 0, KNIGHT), false, ChessVariant::standard);
    EXPECT_EQ(promo >> 12, 1);
    EXPECT_EQ(BookPolyglotItem::decode(promo, &noKing), Move(8, 0, KNIGHT));
    // Stored code and piece type run in opposite directions, code = 6 - type. The knight, type 5,
    // is stored as 6 - 5 = 1, and decoding has to apply the same subtraction.
    for (int type = QUEEN; type <= KNIGHT; ++type) {
        uint16_t c = BookPolyglotItem::fromMove(Move(8, 0, type), false, ChessVariant::standard);
        EXPECT_EQ(c >> 12, 6 - type);
        EXPECT_EQ(BookPolyglotItem::decode(c, &noKing).promotion, type);
    }

    // Outside the chess family the packing is plain.
    EXPECT_EQ(BookPolyglotItem::fromMove(Move(3, 90, 0), false, ChessVariant::xiangqi), 3 | (90 << 7));

    // The constructor packs the move through the same castling rule as fromMove and caps the
    // weight: 70000 is stored as 65535, where a plain 16-bit cast would leave 4464.
    BookPolyglotItem item(1, 60, 62, 0, true, 70000);
    EXPECT_EQ(item.move, code);
    EXPECT_EQ(item.weight, 65535);
    EXPECT_EQ(item.learn, 0u);
}

TEST(Polyglot, SearchOrderAndInsertionPlaces)
{
    qvgtest::TempDir tmp;
    // Learn values tell the entries apart.
    writeRaw(tmp.file("a.bin"), {{5, 1, 5, 1}, {5, 2, 10, 2}, {5, 3, 10, 3}, {6, 1, 10, 4}, {6, 2, 10, 5}, {6, 3, 5, 6}});
    BookPolyglot book;
    book.loadData(tmp.file("a.bin"));
    // Entries are placed as if inserted one by one. Learn 1 has weight 5; learn 2 with weight 10
    // goes before it; learn 3, also 10, is heavier than the lightest so far and goes to the front
    // of its group. That gives 3, 2, 1.
    auto s5 = book.search(5);
    ASSERT_EQ(s5.size(), 3u);
    EXPECT_EQ(s5[0].learn, 3u);
    EXPECT_EQ(s5[1].learn, 2u);
    EXPECT_EQ(s5[2].learn, 1u);
    // Here the second weight 10 equals the lightest weight so far, so it is appended behind the
    // first one. Weight 5 then follows as the new lightest, which gives 4, 5, 6.
    auto s6 = book.search(6);
    ASSERT_EQ(s6.size(), 3u);
    EXPECT_EQ(s6[0].learn, 4u);
    EXPECT_EQ(s6[1].learn, 5u);
    EXPECT_EQ(s6[2].learn, 6u);
    // Key 4 lies below the first key and 99 further down lies above the last one, so both ends of
    // the search range are tried.
    EXPECT_TRUE(book.search(4).empty());
    // The answer is the first entry of the key's run: key 5 takes the indices 0 to 2, so key 6
    // starts at 3.
    EXPECT_EQ(book.binarySearch(6), 3);
    EXPECT_EQ(book.binarySearch(99), -1);

    // The arguments are key, move, weight, learn, then whether the weight replaces the stored one
    // (true) or is added to it (false), then whether the change also goes to the file. This book
    // has no path, so it is edited in memory only.
    BookPolyglot ins;
    ins.update(9, 1, 30, 0, true, false);
    ins.update(9, 2, 10, 0, true, false);
    ins.update(9, 3, 10, 0, true, false);   // after both
    ins.update(9, 4, 20, 0, true, false);   // between
    // Insertion keeps the weights falling within a key: 30, 20, 10, 10. The two equal ones stay in
    // order of arrival because both joined the lightest group.
    auto all = ins.items();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].move, 1);
    EXPECT_EQ(all[1].move, 4);
    EXPECT_EQ(all[2].move, 2);
    EXPECT_EQ(all[3].move, 3);
}

TEST(Polyglot, WeightsSaturateInsteadOfWrapping)
{
    BookPolyglot book;
    book.update(1, 7, 0, 0, true, false);
    // The fifth argument is false, so -1 is added to the stored 0. The sum is held at 0, since as
    // an unsigned 16-bit value it would turn into the highest weight there is.
    book.update(1, 7, -1, 0, false, false);
    EXPECT_EQ(book.search(1)[0].weight, 0);       // not 65535
    book.update(1, 7, 65000, 0, false, false);
    // 65000 + 1000 is 66000, which cut to 16 bits would be 464 and turn the strongest move into a
    // weak one.
    book.update(1, 7, 1000, 0, false, false);
    EXPECT_EQ(book.search(1)[0].weight, 65535);   // not 464
    // This form takes a move and a weight change and touches only an entry that already exists.
    // The book holds move 7 under key 1 but not e2e4, so it returns false and adds nothing.
    EXPECT_TRUE(book.update(1, Move(52, 36, 0), false, 5, ChessVariant::standard) == false);
    uint16_t e4 = BookPolyglotItem::fromMove(Move(52, 36, 0), false, ChessVariant::standard);
    book.update(1, e4, 3, 0, true, false);
    // The entry exists now with weight 3, and 3 - 20 is held at 0.
    EXPECT_TRUE(book.update(1, Move(52, 36, 0), false, -20, ChessVariant::standard));
    // The move is known under key 1 only. An entry is matched by key and move together, so key 2
    // gives false.
    EXPECT_FALSE(book.update(2, Move(52, 36, 0), false, 5, ChessVariant::standard));
    for (const auto& e : book.items())
        if (e.move == e4) {
            EXPECT_EQ(e.weight, 0);
        }
}

TEST(Polyglot, PlayPickPoolAndLimits)
{
    ChessBoard board;
    board.newGame("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
    // The list must hold at least 25 moves, since the loops below index it up to 24. Legal moves
    // are needed because the probe is checked to return playable ones.
    auto legal = booktest::legalMoves(board);
    ASSERT_GE(legal.size(), 25u);
    uint64_t key = keyOf(board);
    BookPolyglot book;
    // The weights fall by one with each move, so the order of the book's list is the order of the
    // legal moves and the expected picks can be named by index.
    for (int i = 0; i < 25; ++i)
        book.update(key, BookPolyglotItem::fromMove(legal[i], false, ChessVariant::standard), 1000 - i, 0, true, false);

    std::set<std::pair<int, int>> picked;
    std::vector<BookMove> moves;
    // Ten percent of 25 moves is 2.5, cut to 2, so only the two heaviest may be played. Their
    // weights are nearly equal, and over 200 draws each turns up practically for certain.
    for (int i = 0; i < 200; ++i) {
        Move m = book.probe(&board, moves, BookParam(20, 10, 1, 0, -1), true, true);
        // With the last argument true the probe only picks a move; the caller's list stays empty.
        EXPECT_TRUE(moves.empty());
        picked.insert({m.from, m.dest});
    }
    EXPECT_EQ(picked, (std::set<std::pair<int, int>>{{legal[0].from, legal[0].dest}, {legal[1].from, legal[1].dest}}));

    BookPolyglot nine;
    for (int i = 0; i < 9; ++i)
        nine.update(key, BookPolyglotItem::fromMove(legal[i], false, ChessVariant::standard), 100 - i, 0, true, false);
    // Ten percent of 9 is 0.9, which cuts to 0. The pool is raised to one move, so the heaviest is
    // played each time and the book doesn't fall silent.
    for (int i = 0; i < 50; ++i) {
        Move m = nine.probe(&board, moves, BookParam(20, 10, 1, 0, -1), true, true);
        EXPECT_EQ(m, Move(legal[0].from, legal[0].dest, legal[0].promotion));
    }
    // Out-of-range percentages stay inside the list.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(nine.probe(&board, moves, BookParam(20, 250, 1, 0, -1), true, true).isValid());

    // Weight 0 keeps a move in the list but out of play.
    BookPolyglot muted;
    // Only the middle move gets a weight, 7, so any other pick would come from an entry of weight
    // 0.
    for (int i = 0; i < 3; ++i)
        muted.update(key, BookPolyglotItem::fromMove(legal[i], false, ChessVariant::standard), i == 1 ? 7 : 0, 0, true,
                     false);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(muted.probe(&board, moves, BookParam(20, 100, 1, 0, -1), true, true),
                  Move(legal[1].from, legal[1].dest, legal[1].promotion));
    // The last argument is false here, which fills the list with all entries of the position,
    // those of weight 0 included.
    muted.probe(&board, moves, BookParam(20, 100, 1, 0, -1), true, false);
    EXPECT_EQ(moves.size(), 3u);
    // The one playable move is set to 0 as well. With no weight left to draw from, the probe must
    // return the illegal move and not fall back on the first entry.
    muted.update(key, BookPolyglotItem::fromMove(legal[1], false, ChessVariant::standard), 0, 0, true, false);
    EXPECT_EQ(muted.probe(&board, moves, BookParam(20, 100, 1, 0, -1), true, true), Move::illegalMove);
    // Nor does such a move start an opening line or a tournament's opening.
    ChessBoard start;
    start.newGame("");
    BookPolyglot lines;
    lines.update(keyOf(start), BookPolyglotItem::fromMove(Move(52, 36, 0), false, ChessVariant::standard), 0, 0, true,
                 false);   // e4
    lines.update(keyOf(start), BookPolyglotItem::fromMove(Move(51, 35, 0), false, ChessVariant::standard), 3, 0, true,
                 false);   // d4
    for (int i = 0; i < 30; ++i) {
        std::string fen;
        std::vector<Hist> line;
        // The line may run to 8 plies, but the book knows only the first position, so it ends
        // after one move. From square 51 is d2; e2, with weight 0, must not turn up in any of the
        // 30 draws.
        ASSERT_TRUE(lines.getOpeningLine(ChessVariant::standard, fen, line, BookParam(8, 100, 1, 0, -1), 0, false));
        ASSERT_EQ(line.size(), 1u);
        EXPECT_EQ(line[0].move.from, 51);
    }
    const auto openings = lines.generateOpenings(10, BookParam(0, 100, 1, 0, -1));
    ASSERT_FALSE(openings.empty());
    for (const auto& opening : openings) EXPECT_EQ(opening.hist.at(0).move.from, 51);

    // A game of 20 plies with maxply 20: no book move.
    std::mt19937 rng(3);
    ChessBoard g2;
    g2.newGame("");
    for (int i = 0; i < 20; ++i) {
        auto l = booktest::legalMoves(g2);
        const auto& m = l[rng() % l.size()];
        ASSERT_TRUE(g2.checkMake(m.from, m.dest, m.promotion));
    }
    BookPolyglot late;
    late.update(keyOf(g2), BookPolyglotItem::fromMove(booktest::legalMoves(g2)[0], false, ChessVariant::standard), 5,
                0, true, false);
    // Twenty plies have been played, so a limit of 20 already shuts the book and 21 still lets it
    // answer: the plies played must be below the limit.
    EXPECT_EQ(late.probe(&g2, moves, BookParam(20, 100, 1, 0, -1), true, true), Move::illegalMove);
    EXPECT_TRUE(late.probe(&g2, moves, BookParam(21, 100, 1, 0, -1), true, true).isValid());
    // The mode switch turns the whole book off even though the entry and the limits would allow a
    // move.
    late.mode = false;
    EXPECT_EQ(late.probe(&g2, moves, BookParam(21, 100, 1, 0, -1), true, true), Move::illegalMove);
}

TEST(Polyglot, LaskerTrapLineAndDisplayList)
{
    QVG_REQUIRE_DATA("polyglot/lasker-trap.bin", path);
    BookPolyglot book;
    book.name = "lasker";
    book.loadData(path);
    ASSERT_EQ(book.size(), 7);
    EXPECT_TRUE(book.isValid());

    const char* line[] = {"d4", "d5", "c4", "e5", "dxe5", "d4", "e3", "Bb4+", "Bd2", "dxe3", "Bxb4", "exf2+", "Ke2",
                          "fxg1=N+"};
    ChessBoard board;
    board.newGame("");
    // Counts the positions in which the book answered, so that the check after the loop fails if
    // the branch for black's plies isn't entered seven times.
    int listed = 0;
    for (int i = 0; i < 14; ++i) {
        MoveFull m;
        // Each move is looked up in the current position before the probe, so that its squares and
        // promotion can be compared with what the book returns for that same position.
        ASSERT_TRUE(booktest::findSan(board, line[i], &m)) << line[i];
        std::vector<BookMove> moves;
        // The ply limit of 10000 keeps it out of play here. One call gives both the choice and the
        // full list.
        Move best = book.probe(&board, moves, BookParam(10000, 100, 1, 0, -1), true, false);
        if (i % 2 == 1) {   // the book holds black's moves
            ASSERT_EQ(moves.size(), 1u) << line[i];
            EXPECT_EQ(best, Move(m.from, m.dest, m.promotion));
            EXPECT_EQ(moves[0].weight, 2);
            // The weight is carried twice, in the entry and as the value of its move.
            // save(BookMove) writes the second one, so the two must start out equal.
            EXPECT_EQ(moves[0].hist.move.value, 2);
            EXPECT_EQ(moves[0].index, -1);
            EXPECT_TRUE(moves[0].flag);
            EXPECT_EQ(moves[0].bookId, book.bookId);
            EXPECT_EQ(moves[0].key, keyOf(board));
            // The key is the one of the position before the move, the same that the entry is
            // stored under.
            EXPECT_EQ(moves[0].hist.hashKey, keyOf(board));
            ++listed;
        } else {
            EXPECT_TRUE(moves.empty());
            EXPECT_EQ(best, Move::illegalMove);
        }
        ASSERT_TRUE(board.checkMake(m.from, m.dest, m.promotion));
    }
    EXPECT_EQ(listed, 7);
    // The line ends with an underpromotion, so this makes sure the knight came through and not a
    // queen.
    EXPECT_EQ(board.histList.back().move.promotion, KNIGHT);

    // Board form of the display probe.
    ChessBoard start;
    // The FEN names d3 as en-passant square though no black pawn can capture there. The book's
    // entry for this position must still be found.
    start.newGame("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1");
    size_t n = 0;
    uint64_t k = 0;
    book.probe(&start, [&](uint64_t key, const std::vector<BookMove>& m) { k = key; n = m.size(); });
    EXPECT_EQ(k, keyOf(start));
    EXPECT_EQ(n, 1u);

    // An opening line follows the book from the start position.
    std::string fen = "x";
    std::vector<Hist> hist;
    // Finding no move is not an error: the call returns true with an empty line, and with a ply
    // limit of 0 as well.
    EXPECT_TRUE(book.getOpeningLine(ChessVariant::standard, fen, hist, BookParam(20, 100, 1, 0, -1), 0, false));
    EXPECT_TRUE(fen.empty());
    EXPECT_TRUE(hist.empty());   // the book has no move for white's first position
    EXPECT_TRUE(book.getOpeningLine(ChessVariant::standard, fen, hist, BookParam(0, 100, 1, 0, -1), 0, false));
    EXPECT_TRUE(hist.empty());
}

TEST(Polyglot, SaveIsAtomicAndReportsFailure)
{
    qvgtest::TempDir tmp;
    // Two entries share key 3 and one has a learn value, so a save that loses either shows up in
    // the comparison.
    std::vector<RawEntry> orig = {{3, 0x31c, 7, 0}, {3, 0x21c, 5, 0}, {8, 0x31c, 1, 9}};
    writeRaw(tmp.file("b.bin"), orig);
    BookPolyglot book;
    book.loadData(tmp.file("b.bin"));
    ASSERT_EQ(book.size(), 3);

    // A disk that takes no more than a part of the book: the write fails,
    // the book stays and no scratch file is left beside it.
    book.update(3, 0x31c, 99, 0, true, false);
    {
        // The book takes 3 * 16 = 48 bytes, so a limit of 20 stops the write in the second entry.
        // The braces end the limit before the later saves, which have to succeed.
        qvgtest::FileSizeLimit full(20);
        EXPECT_FALSE(book.save());
    }
    EXPECT_EQ(readRaw(tmp.file("b.bin")), orig);
    // A file of the ".tmp" name (a computed book's resume file) is never
    // written over, and the new book keeps the old one's mode.
    writeRaw(tmp.file("b.bin.tmp"), {{1, 2, 3, 4}});
    ASSERT_EQ(::chmod(tmp.file("b.bin").c_str(), 0640), 0);
    EXPECT_TRUE(book.save());
    // Compared with the memory and not with the old file, because the weight 99 set above has to
    // arrive now; the failed save must not have lost it.
    EXPECT_EQ(readRaw(tmp.file("b.bin")), toRaw(book.items()));
    EXPECT_EQ(readRaw(tmp.file("b.bin.tmp")), (std::vector<RawEntry>{{1, 2, 3, 4}}));
    struct stat st;
    ASSERT_EQ(::stat(tmp.file("b.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    size_t files = 0;
    // Counts the names that don't start with a dot, which also leaves out the folder itself and
    // its parent. The book and the ".tmp" file make two; a forgotten scratch file with a plain
    // name would be a third. If the folder can't be opened the count stays 0 and the check fails.
    for (DIR* dir = ::opendir(tmp.path().c_str()); dir;) {
        dirent* e = ::readdir(dir);
        if (!e) {
            ::closedir(dir);
            break;
        }
        if (e->d_name[0] != '.') ++files;
    }
    EXPECT_EQ(files, 2u);

    BookPolyglot nowhere;
    // The parent folders don't exist, and a save reports this instead of creating them.
    nowhere.path = tmp.file("missing/dir/x.bin");
    nowhere.update(1, 2, 3, 0, true, false);
    EXPECT_FALSE(nowhere.save());
    // A book without entries refuses to save, so it can't replace a file with nothing.
    BookPolyglot empty;
    empty.path = tmp.file("e.bin");
    EXPECT_FALSE(empty.save());
}

TEST(Polyglot, InPlaceWriteNeverHitsAShiftedEntry)
{
    qvgtest::TempDir tmp;
    writeRaw(tmp.file("c.bin"), {{3, 0x31c, 7, 0}, {5, 0x21c, 5, 0}, {8, 0x31c, 1, 9}});
    BookPolyglot book;
    book.loadData(tmp.file("c.bin"));

    // In step with the file: exactly one entry is rewritten.
    EXPECT_TRUE(book.update(5, 0x21c, 40, 2, true, true));
    auto raw = readRaw(tmp.file("c.bin"));
    ASSERT_EQ(raw.size(), 3u);
    EXPECT_EQ(raw[1], (RawEntry{5, 0x21c, 40, 2}));
    EXPECT_EQ(raw[0], (RawEntry{3, 0x31c, 7, 0}));

    // A new entry in memory only shifts the rest; the next in-place change
    // must not land on the old index.
    book.update(4, 0x111, 3, 0, true, false);
    // Key 8 is entry 2 in the file but entry 3 in memory, since key 4 was put in front of it.
    // Index 3 lies past the end of the old file, so the whole book has to be written, which also
    // brings in the new entry.
    EXPECT_TRUE(book.update(8, 0x31c, 60, 0, true, true));
    EXPECT_EQ(readRaw(tmp.file("c.bin")), toRaw(book.items()));
    ASSERT_EQ(book.size(), 4);

    // save(BookMove) writes the weight the display list carries.
    BookMove bm;
    bm.key = 3;
    // Decoding works without a board: the code is then taken as plain squares, with no castling to
    // recognise. 0x31c is 12 * 64 + 28, that is e2 to e4.
    bm.hist.move = MoveFull(BookPolyglotItem::decode(0x31c, nullptr));
    // The value is above what the file can hold and is capped at 65535 on its way out, like a
    // weight given to an update.
    bm.hist.move.value = 70000;
    bm.learn = 1;
    EXPECT_TRUE(book.save(&bm));
    raw = readRaw(tmp.file("c.bin"));
    EXPECT_EQ(raw[0], (RawEntry{3, 0x31c, 65535, 1}));
    EXPECT_FALSE(book.save(nullptr));
}

// Another program replaces or rewrites the book file while it is loaded: a
// later save from memory must not overwrite the new file.
TEST(Polyglot, FileChangedOnDiskIsNotOverwritten)
{
    qvgtest::TempDir tmp;
    const std::string path = tmp.file("b.bin");
    // Both lists hold two entries, so both files have 32 bytes and the size alone can't tell them
    // apart.
    const std::vector<RawEntry> mine = {{3, 0x31c, 7, 0}, {5, 0x21c, 5, 0}};
    const std::vector<RawEntry> theirs = {{2, 0x111, 9, 0}, {6, 0x222, 4, 0}};
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"rewritten longer in place", [&] { writeRaw(path, {{1, 0x10, 1, 0}, {2, 0x20, 2, 0}, {9, 0x30, 3, 0}}); }},
        {"replaced by a rename",
         [&] {
             // The new file is made in the same folder, so the rename replaces the book in one
             // step. The path then leads to another inode while the size stays the same.
             writeRaw(tmp.file("new.bin"), theirs);
             ASSERT_EQ(std::rename(tmp.file("new.bin").c_str(), path.c_str()), 0);
         }},
        {"rewritten in place, same size",
         [&] {
             // The same inode and the same size leave the modification time as the sign of a
             // change. It is set by hand because a rewrite soon after the load might otherwise
             // carry the same time stamp.
             writeRaw(path, theirs);
             const struct timespec times[2] = {{1000000, 0}, {1000000, 0}};   // unlike any time of now
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same file and a fresh book, so a change made by one case
        // doesn't reach the next.
        writeRaw(path, mine);
        BookPolyglot book;
        book.loadData(path);
        ASSERT_EQ(book.size(), 2);
        c.change();
        // Taken after the change, so the comparison below proves that none of the three refused
        // writes touched the other program's file.
        const auto onDisk = readRaw(path);

        testing::internal::CaptureStderr();
        EXPECT_FALSE(book.update(5, 0x21c, 40, 0, true, true));   // in place
        EXPECT_FALSE(book.update(4, 0x333, 1, 0, true, true));    // new entry, whole file
        // The refusal has to last: neither of the failed updates may make the changed file count
        // as known.
        EXPECT_FALSE(book.save());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(readRaw(path), onDisk);
        EXPECT_NE(said.find("Error: book " + path + " was changed on disk since it was loaded; not saved"),
                  std::string::npos)
            << said;

        // Read again, the book saves as before.
        book.reload();
        EXPECT_TRUE(book.update(onDisk[0].key, onDisk[0].move, 50, 0, true, true));
        EXPECT_EQ(readRaw(path)[0].weight, 50);
        // A new entry makes the book write the whole file, which changes the file on disk. The
        // update right after it succeeds only if the book takes its own write as the known state.
        EXPECT_TRUE(book.update(77, 0x444, 1, 0, true, true));
        EXPECT_TRUE(book.update(77, 0x444, 8, 0, true, true));
        EXPECT_EQ(readRaw(path), toRaw(book.items()));
    }

    // A book saved under a new name still overwrites whatever is there.
    writeRaw(path, mine);
    BookPolyglot book;
    book.loadData(path);
    // The guard belongs to the file that was loaded. Under another path there is nothing to
    // compare with, so the save goes ahead and replaces the entries already there.
    book.path = tmp.file("other.bin");
    writeRaw(book.path, theirs);
    EXPECT_TRUE(book.save());
    EXPECT_EQ(readRaw(book.path), mine);
}

TEST(Polyglot, AddingGamesBySideAndByScore)
{
    ChessBoard board;
    board.newGame("");
    const char* moves[] = {"e4", "e5", "Nf3", "Nc6"};
    for (auto s : moves) {
        MoveFull m;
        ASSERT_TRUE(booktest::findSan(board, s, &m));
        board.checkMake(m.from, m.dest, m.promotion);
    }
    BookPolyglot book;
    int weights[2] = {0, 3};   // black 0, white 3
    // Black's weight is 0, so black's two moves are left out and only e4 and Nf3 go in.
    EXPECT_TRUE(book.update(&board, 10, ResultType::win, ResultType::win, weights, false));
    EXPECT_EQ(book.size(), 2);
    // A limit of one ply reaches e4 alone, whose weight grows from 3 to 3 + 3 = 6. The key in the
    // next check is that of the start position.
    EXPECT_TRUE(book.update(&board, 1, ResultType::win, ResultType::win, weights, false));
    EXPECT_EQ(book.search(0x463b96181691fc9cULL)[0].weight, 6);
    int none[2] = {0, 0};
    // A call that has nothing to add returns false, be it for weights of 0 or for a limit of 0
    // plies.
    EXPECT_FALSE(book.update(&board, 10, ResultType::win, ResultType::win, none, false));
    EXPECT_FALSE(book.update(&board, 0, ResultType::win, ResultType::win, weights, false));
    int down[2] = {-5, -5};
    int up[2] = {1, 0};
    EXPECT_TRUE(book.update(&board, 10, ResultType::win, ResultType::win, up, false));   // black's moves, weight 1
    // e4 drops from 6 to 1. Nf3 with 3 and black's moves with 1 would fall below zero and stop at
    // 0, but they stay in the book.
    EXPECT_TRUE(book.update(&board, 10, ResultType::win, ResultType::win, down, false));
    for (const auto& e : book.items()) EXPECT_EQ(e.weight, e.key == 0x463b96181691fc9cULL ? 1 : 0);

    // A game from a black-to-move position: black's plies get black's weight.
    ChessBoard fromBlack;
    // The first ply of this game is black's. The side must come from the position; counting plies
    // would take it for white's and, with white's weight 0, add nothing.
    fromBlack.newGame("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    MoveFull m;
    ASSERT_TRUE(booktest::findSan(fromBlack, "e5", &m));
    fromBlack.checkMake(m.from, m.dest, m.promotion);
    BookPolyglot sided;
    int blackOnly[2] = {4, 0};
    EXPECT_TRUE(sided.update(&fromBlack, 10, ResultType::loss, ResultType::loss, blackOnly, false));
    ASSERT_EQ(sided.size(), 1);
    EXPECT_EQ(sided.items()[0].weight, 4);

    // A game with side lines: only its own moves go in, and the ply limit
    // counts them alone.
    ChessBoard annotated;
    annotated.newGame("");
    PgnRecord record;
    record.moves = "1. e4 (1. d4 d5 2. c4) (1. c4) e5 (1... c5 2. Nf3) 2. Nf3 Nc6 *";
    annotated.fromMoveList(record, Notation::san, moveFormat, 17, nullptr);
    ChessBoard plain;
    plain.newGame("");
    for (auto s : moves) {
        ASSERT_TRUE(booktest::findSan(plain, s, &m));
        plain.checkMake(m.from, m.dest, m.promotion);
    }
    // With 3 the limit falls inside the game, where counting the side lines' moves would cut the
    // main line too early. With 10 all four plies go in, hence the smaller of the limit and 4.
    for (int maxPly : {3, 10}) {
        BookPolyglot fromAnnotated, fromPlain;
        int both[2] = {2, 2};
        EXPECT_TRUE(fromAnnotated.update(&annotated, maxPly, ResultType::draw, ResultType::draw, both, false));
        EXPECT_TRUE(fromPlain.update(&plain, maxPly, ResultType::draw, ResultType::draw, both, false));
        EXPECT_EQ(toRaw(fromAnnotated.items()), toRaw(fromPlain.items())) << maxPly;
        EXPECT_EQ(fromAnnotated.size(), std::min(maxPly, 4));
    }

    // Engine scores: no score leaves the ply out, a negative one weighs 0.
    {
        std::lock_guard<std::mutex> lock(board.dataMutex);
        // The scores cover the cases: ply 0 has a positive one, ply 1 a negative one, ply 2 a slot
        // without a score and ply 3 no slot at all. Only the first two may give entries.
        board.histList[0].engineScores.resize(1);
        board.histList[0].engineScores[0].score = 35;
        board.histList[1].engineScores.resize(1);
        board.histList[1].engineScores[0].score = -80;
        board.histList[2].engineScores.resize(1);   // holds the no-score value
    }
    BookPolyglot scored;
    int both[2] = {1, 1};
    EXPECT_TRUE(scored.add(&board, 10, both, false));
    auto items = scored.items();
    ASSERT_EQ(items.size(), 2u);
    std::map<uint64_t, int> byKey;
    // Looked up by key because the items are ordered by key and not by ply.
    for (const auto& e : items) byKey[e.key] = e.weight;
    EXPECT_EQ(byKey[board.histList[0].hashKey], 35);
    EXPECT_EQ(byKey[board.histList[1].hashKey], 0);
    // Of white's two plies only the first has a score, so one entry remains.
    int whiteOnly[2] = {0, 1};
    BookPolyglot w;
    EXPECT_TRUE(w.add(&board, 10, whiteOnly, false));
    EXPECT_EQ(w.size(), 1);
}

TEST(Polyglot, BuilderMatchesPeerMakeBookAndPeerReadsOurBook)
{
    QVG_REQUIRE_PROGRAM("polyglot", peer);
    qvgtest::TempDir tmp;
    // A fixed seed, so that both programs see the same forty games on each run.
    std::mt19937 rng(2024);
    std::string pgn;
    BookPolyglot ours;
    ours.path = tmp.file("ours.bin");
    for (int g = 0; g < 40; ++g) {
        ChessBoard board;
        board.newGame("");
        // Plays on the board and returns the same game as PGN text, so one book is built from
        // moves and the other from text.
        auto game = booktest::playRandomGame(board, rng, 30 + g % 20, g);
        pgn += game.pgn;
        // The peer's rule: 2 for a win, 1 for a draw, 0 for a loss.
        int weights[2] = {game.result == "0-1" ? 2 : game.result == "1-0" ? 0 : 1,
                          game.result == "1-0" ? 2 : game.result == "0-1" ? 0 : 1};
        // The weights already express the result, so no result is passed. The limit of 1024 plies
        // is far above the 30 to 49 asked of each game.
        ASSERT_TRUE(ours.update(&board, 1024, ResultType::noresult, ResultType::noresult, weights, false));
    }
    std::ofstream(tmp.file("games.pgn")) << pgn;
    ASSERT_TRUE(ours.save());
    // By default the peer drops moves seen in few games; a minimum of 1 makes it keep them all, as
    // our book does.
    ASSERT_TRUE(runPeer(tmp.path(), peer + " make-book -pgn games.pgn -bin peer.bin -min-game 1"));

    auto peerEntries = readRaw(tmp.file("peer.bin"));
    auto ourEntries = readRaw(tmp.file("ours.bin"));
    ASSERT_FALSE(peerEntries.empty());
    // The file itself must be in key order, since readers find a position by binary search. This
    // is checked before the lists are sorted for the comparison.
    EXPECT_TRUE(std::is_sorted(ourEntries.begin(), ourEntries.end(),
                               [](const RawEntry& a, const RawEntry& b) { return a.key < b.key; }));
    // The two programs may order equal weights within a key differently, so both lists are put
    // into one full order first.
    std::sort(peerEntries.begin(), peerEntries.end());
    std::sort(ourEntries.begin(), ourEntries.end());
    EXPECT_EQ(peerEntries.size(), ourEntries.size());
    EXPECT_TRUE(peerEntries == ourEntries);

    // The peer reads what we saved: its line count matches our positions.
    std::string info = peerOutput(tmp.path(), peer + " info-book -bin ours.bin");
    EXPECT_NE(info.find("Lines for white"), std::string::npos) << info;
    std::string infoPeer = peerOutput(tmp.path(), peer + " info-book -bin peer.bin");
    // The whole report is compared, so any difference the peer sees between the two books shows,
    // not only the number of lines.
    EXPECT_EQ(info, infoPeer);
}

TEST(Polyglot, GnuChessBookLoadsDecodesAndMatchesPeerDump)
{
    std::ifstream probeFile(gnuBookPath);
    if (!probeFile) GTEST_SKIP() << "GNU Chess book not installed (gnuchess-book)";
    QVG_REQUIRE_PROGRAM("polyglot", peer);
    qvgtest::TempDir tmp;

    BookPolyglot book;
    book.name = "gnuchess";
    book.loadData(gnuBookPath);
    auto raw = readRaw(gnuBookPath);
    ASSERT_EQ(book.size(), static_cast<int64_t>(raw.size()));
    EXPECT_TRUE(toRaw(book.items()) == raw);
    EXPECT_TRUE(book.isValid());
    book.loadData();
    // Calling loadData() on a book already in memory must leave it loaded.
    EXPECT_EQ(book.loadState, 1);

    ASSERT_TRUE(runPeer(tmp.path(), peer + " dump-book -bin " + gnuBookPath + " -color white -out dump.txt"));
    std::ifstream dump(tmp.file("dump.txt"));
    std::string text;
    // position key -> moves of white in the dump's order with their percent
    std::map<uint64_t, std::vector<std::pair<Move, int>>> seen;
    std::map<uint64_t, ChessBoard> boards;
    int lineNo = 0, checkedLines = 0;
    while (std::getline(dump, text)) {
        // The first line is a heading. After the increment lineNo is the number of the current
        // line counted from 1.
        if (lineNo++ == 0) continue;
        // Lines up to 200 are all taken, later ones only when their number leaves 2 on division by
        // 50. Each line is replayed from the start position, so taking them all would cost time.
        if (lineNo % 50 != 2 && lineNo > 200) continue;   // the first lines and a sample of the rest
        ++checkedLines;
        std::istringstream words(text);
        std::string w;
        words >> w;   // "n:"
        ChessBoard board;
        board.newGame("");
        while (words >> w) {
            if (w[0] == '{') break;              // a transposition note ends the line
            // Castling is no trouble here, because it is written with the letter O and not with a
            // zero.
            if (std::isdigit(static_cast<unsigned char>(w[0]))) continue;   // move number
            // Stays -1 for a move that has no share in braces; such a move is played on the board
            // but not compared.
            int percent = -1;
            auto brace = w.find('{');
            if (brace != std::string::npos) {
                // stoi stops at the first character that is no digit, so whatever follows the
                // number does no harm. The move text must be cut at the brace before it is looked
                // up.
                percent = std::stoi(w.substr(brace + 1));
                w = w.substr(0, brace);
            }
            MoveFull m;
            ASSERT_TRUE(booktest::findSan(board, w, &m)) << text << " at " << w;
            if (percent >= 0) {
                uint64_t key = keyOf(board);
                auto& list = seen[key];
                Move mv(m.from, m.dest, m.promotion);
                // A position met again brings the same moves again. Only the first sight of a move
                // is kept, which preserves the dump's order.
                if (std::none_of(list.begin(), list.end(), [&](const std::pair<Move, int>& p) { return p.first == mv; }))
                    list.push_back({mv, percent});
                // Stores a copy of the board before the move is made, to be probed under this key
                // later.
                if (!boards.count(key)) boards.emplace(key, board);
            }
            ASSERT_TRUE(board.checkMake(m.from, m.dest, m.promotion));
        }
    }
    ASSERT_GT(checkedLines, 500);
    ASSERT_TRUE(seen.count(0x463b96181691fc9cULL));

    int positions = 0;
    for (auto& [key, dumped] : seen) {
        std::vector<BookMove> listed;
        book.probe(&boards.at(key), listed, BookParam(10000, 100, 1, 0, -1), true, false);
        // The shares are taken of all listed moves, including those that the sampled lines didn't
        // reach.
        int sum = 0;
        for (const auto& bm : listed) sum += bm.weight;
        // Every dumped move is listed with the dump's share of the weights.
        for (const auto& [mv, percent] : dumped) {
            auto it = std::find_if(listed.begin(), listed.end(), [&](const BookMove& b) {
                return b.hist.move.from == mv.from && b.hist.move.dest == mv.dest &&
                       b.hist.move.promotion == mv.promotion;
            });
            ASSERT_NE(it, listed.end()) << "key " << std::hex << key;
            EXPECT_EQ(peerPercent(it->weight, sum), percent) << "key " << std::hex << key;
        }
        // The dump shows a position's moves in our display order (heaviest first).
        std::vector<Move> ourOrder;
        for (const auto& bm : listed)
            for (const auto& d : dumped)
                if (d.first == Move(bm.hist.move.from, bm.hist.move.dest, bm.hist.move.promotion))
                    ourOrder.push_back(d.first);
        std::vector<Move> dumpOrder;
        for (const auto& d : dumped) dumpOrder.push_back(d.first);
        EXPECT_EQ(ourOrder, dumpOrder) << "key " << std::hex << key;
        for (size_t i = 1; i < listed.size(); ++i) EXPECT_GE(listed[i - 1].weight, listed[i].weight);
        ++positions;
    }
    EXPECT_GT(positions, 300);
}

TEST(Polyglot, ProbesFromEightThreadsWhileTheBookReloads)
{
    QVG_REQUIRE_DATA("polyglot/lasker-trap.bin", lasker);
    qvgtest::TempDir tmp;
    // Two versions of one book file, swapped under the probes.
    ChessBoard start;
    start.newGame("");
    auto legal = booktest::legalMoves(start);
    // v1 holds all first moves and v2 only those with odd index, with other weights. A list mixed
    // from two loads would thus differ from both files.
    std::vector<RawEntry> v1, v2;
    for (size_t i = 0; i < legal.size(); ++i) {
        uint16_t code = BookPolyglotItem::fromMove(legal[i], false, ChessVariant::standard);
        v1.push_back({0x463b96181691fc9cULL, code, uint16_t(100 + i), 0});
        if (i % 2) v2.push_back({0x463b96181691fc9cULL, code, uint16_t(5 + i), 0});
    }
    writeRaw(tmp.file("v1.bin"), v1);
    writeRaw(tmp.file("v2.bin"), v2);

    BookPolyglot book;
    book.white = book.black = true;
    book.path = tmp.file("v1.bin");
    book.loadData();
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0}, probes{0};
    std::vector<std::thread> threads;
    // Each thread has its own board and list; the book and the atomic counters are what they
    // share.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            ChessBoard board;
            board.newGame("");
            std::vector<BookMove> moves;
            while (!stop) {
                // Threads with an even number ask for a pick and the others for the full list, so
                // both ways through the probe run against the reloads.
                Move m = book.probe(&board, moves, BookParam(20, 100, 1, 0, -1), true, t % 2 == 0);
                // An illegal answer would mean that a probe read entries while they were being
                // replaced. An answer of no move is accepted, as the book may be between two
                // loads.
                if (m.isValid() && !board.isLegalMove(m.from, m.dest, m.promotion)) ++bad;
                book.isWorkable(Side::white, 32);
                ++probes;
            }
        });
    }
    for (int i = 0; i < 60; ++i) {
        // Without this loadData() would return at once, since a loaded book isn't read again.
        book.loaded = false;
        book.path = tmp.file(i % 2 ? "v1.bin" : "v2.bin");
        book.loadData();
        seedBookRandom(static_cast<uint32_t>(i));
        book.white = i % 3 != 0;   // the interface flips switches too
        // Edits the entries in memory while the probes run and leaves the file alone.
        book.update(0x463b96181691fc9cULL, v1[0].move, 1, 0, false, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    // The threads hold references to locals of this test, so they must have ended before it
    // leaves; the counters are final only then, too.
    for (auto& t : threads) t.join();
    EXPECT_EQ(bad, 0);
    EXPECT_GT(probes, 100);
}

// A key with 100,000 entries in no weight order: the search gives the order
// of the one-by-one insertion (highest weight first; among equals, the later
// entry first unless it joined the lightest weight) in a single pass.
TEST(Polyglot, HugeUnorderedRunSearchesInOnePass)
{
    qvgtest::TempDir tmp;
    std::vector<RawEntry> entries;
    uint32_t seed = 17;
    for (uint32_t i = 0; i < 100000; ++i) {
        // A generator of its own gives the same weights with any library. The unsigned product
        // wraps by rule, and the upper bits are used for a weight from 0 to 49.
        seed = seed * 1103515245u + 12345u;
        // The move repeats after 4096 entries, so the running number in learn is what tells one
        // entry from another.
        entries.push_back({42, static_cast<uint16_t>(i & 0xFFF), static_cast<uint16_t>((seed >> 16) % 50), i});
    }
    writeRaw(tmp.file("big.bin"), entries);
    BookPolyglot book;
    book.loadData(tmp.file("big.bin"));
    auto found = book.search(42);
    ASSERT_EQ(found.size(), entries.size());

    // The same order, built as entries arrive, one weight group at a time.
    std::vector<std::vector<uint32_t>> groups(50);
    // -1 means that no entry has come yet; the first one sets it.
    int lightest = -1;
    for (const auto& e : entries) {
        auto& g = groups[e.weight];
        // An entry as light as the lightest so far, or lighter, would land at the end of the whole
        // list and so goes to the back of its group. A heavier one goes to the front of its group.
        // The lightest weight only ever falls.
        if (lightest < 0 || e.weight <= lightest) {
            g.push_back(e.learn);
            lightest = lightest < 0 ? e.weight : std::min<int>(lightest, e.weight);
        } else {
            g.insert(g.begin(), e.learn);
        }
    }
    size_t at = 0;
    // Joining the groups from the heaviest down gives the complete expected order, which is
    // compared place by place.
    for (int w = 49; w >= 0; --w)
        for (uint32_t learn : groups[w]) {
            ASSERT_EQ(found[at].weight, w) << at;
            ASSERT_EQ(found[at].learn, learn) << at;
            ++at;
        }
    // Small case against the plain insertion: weights 5, 3, 5 give 5 (third), 5 (first), 3.
    writeRaw(tmp.file("small.bin"), {{1, 1, 5, 1}, {1, 2, 3, 2}, {1, 3, 5, 3}});
    BookPolyglot small;
    small.loadData(tmp.file("small.bin"));
    auto s = small.search(1);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].learn, 3u);
    EXPECT_EQ(s[1].learn, 1u);
    EXPECT_EQ(s[2].learn, 2u);
}

TEST(Polyglot, Chess960CastlingIsStoredAsTheKingTakingItsRook)
{
    // The king on e1 with its rooks on c1 and g1 castles with a two-file
    // step that is also the capture of the rook: it must not become e1a1/e1h1.
    struct Case {
        const char* fen;
        int rookFrom;   // board square of the castling rook
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/2R1K1R1 w GC - 0 1", 62}, {"4k3/8/8/8/8/8/8/2R1K1R1 w GC - 0 1", 58},
        {"4k3/8/8/8/8/8/8/1R2KR2 w FB - 0 1", 61},  {"4k3/8/8/8/8/8/8/1R2KR2 w FB - 0 1", 57},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 63},   {"2r1k1r1/8/8/8/8/8/8/4K3 b gc - 0 1", 6},
        {"1rk3r1/8/8/8/8/8/8/4K3 b gb - 0 1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " rook " + std::to_string(c.rookFrom));
        ChessBoard960 game;
        game.newGame(c.fen);
        // Finds the king of the side to move on the board, so the table needs to name the rook
        // only.
        const int king = [&] {
            for (int sq = 0; sq < 64; ++sq)
                if (game.pieces[sq].type == KING && game.pieces[sq].side == game.side) return sq;
            return -1;
        }();
        // Castling is entered as the king moving onto its own rook; the next check makes sure that
        // the board took it as such.
        ASSERT_TRUE(game.checkMake(king, c.rookFrom, 0));
        ASSERT_NE(game.histList.back().castled, 0);
        // For the rook on g1 this gives 62 ^ 56 = 6, and e1 is 4, so the code must be 6 | (4 << 6)
        // = 262. Treated as a standard castling step it would be 263, with h1 as the destination.
        const int fileFrom = king ^ 56, fileTo = c.rookFrom ^ 56;
        EXPECT_EQ(BookPolyglotItem::fromMove(game.histList.back(), ChessVariant::chess960), fileTo | (fileFrom << 6));

        qvgtest::TempDir tmp;
        BookPolyglot book;
        book.path = tmp.file("960.bin");
        book.name = "960";
        book.mode = true;
        book.variant = ChessVariant::chess960;
        int weights[2] = {3, 3};
        // The last argument writes the file, and the reload after it makes the probe work on what
        // was stored and not on what was in memory.
        ASSERT_TRUE(book.update(&game, 10, ResultType::noresult, ResultType::noresult, weights, true));
        book.reload();

        ChessBoard960 fresh;
        fresh.newGame(c.fen);
        std::vector<BookMove> listed;
        EXPECT_EQ(book.probe(&fresh, listed, BookParam(10000, 100, 1, 0, -1), true, false), Move(king, c.rookFrom, 0));
        ASSERT_EQ(listed.size(), 1u);
        // The listed move has to be marked as castling; its squares alone look like a capture of
        // one's own rook.
        EXPECT_NE(listed[0].hist.castled, 0);
    }
}

TEST(Polyglot, OddFilesLoadEveryEntryAndSayWhatIsOdd)
{
    qvgtest::TempDir tmp;
    struct Case {
        const char* name;
        std::vector<RawEntry> entries;
        size_t extraBytes;
        const char* warning;   // part of the message; empty: none
    };
    // The last entry has the highest value in both weight and learn, so a field read or written
    // too narrow or with a sign would show.
    const std::vector<RawEntry> sorted = {
        {2, 0x31c, 5, 0}, {2, 0x31d, 7, 1}, {7, 0x31c, 9, 2}, {9, 1, 65535, 0xFFFFFFFF}};
    const Case cases[] = {
        {"sorted.bin", sorted, 0, ""},
        {"one.bin", {{0x463b96181691fc9cULL, 0x31c, 1, 0}}, 0, ""},
        {"partial.bin", sorted, 9, "ends in a partial entry of 9 bytes"},
        // A key's entries apart from each other and keys in falling order.
        {"unsorted.bin", {{9, 1, 65535, 0xFFFFFFFF}, {2, 0x31c, 5, 0}, {7, 0x31c, 9, 2}, {2, 0x31d, 7, 1}}, 0,
         "is not sorted by position key"},
        {"duplicates.bin", {{2, 0x31c, 5, 0}, {2, 0x31c, 5, 0}, {2, 0x31c, 8, 3}}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = tmp.file(c.name);
        writeRaw(file, c.entries, c.extraBytes);
        BookPolyglot book;
        book.name = c.name;
        testing::internal::CaptureStderr();
        book.loadData(file);
        const std::string said = testing::internal::GetCapturedStderr();
        // An empty text has the terminating zero as its first character and means that loading
        // must stay silent.
        if (*c.warning) {
            EXPECT_NE(said.find(file), std::string::npos) << said;
            EXPECT_NE(said.find(c.warning), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        EXPECT_TRUE(book.isValid());
        ASSERT_EQ(book.size(), static_cast<int64_t>(c.entries.size()));
        // Every entry is found under its key, weight and learn as written.
        for (const auto& e : c.entries) {
            auto found = book.search(e.key);
            EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const BookPolyglotItem& i) {
                return i.move == e.move && i.weight == e.weight && i.learn == e.learn;
            })) << "key " << e.key << " move " << e.move;
        }
        // Saved, the same entries come back, now in key order.
        ASSERT_TRUE(book.save());
        auto back = readRaw(file);
        EXPECT_TRUE(std::is_sorted(back.begin(), back.end(),
                                   [](const RawEntry& a, const RawEntry& b) { return a.key < b.key; }));
        auto want = c.entries;
        // Sorting both sides makes the comparison independent of order, while the doubled entry
        // must still appear twice.
        std::sort(want.begin(), want.end());
        std::sort(back.begin(), back.end());
        EXPECT_TRUE(back == want);
    }
}

TEST(Polyglot, AFolderNamedLikeABookIsNamedAndGivesNoEntries)
{
    qvgtest::TempDir tmp;
    const std::string folder = tmp.file("folder.bin");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // The files inside make the folder larger, which on some file systems brings its reported size
    // up to that of a few entries.
    for (int i = 0; i < 40; ++i) std::ofstream(folder + "/f" + std::to_string(i)) << i;
    BookPolyglot book;
    testing::internal::CaptureStderr();
    book.loadData(folder);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(book.isEmpty());
    // A folder's size depends on the file system: read and failed, or too
    // small to read at all.
    EXPECT_NE(said.find("book " + folder), std::string::npos) << said;
    // One line break means exactly one message, whichever of the two cases applies.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(Polyglot, EveryKindOfMoveMatchesPeerMakeBook)
{
    QVG_REQUIRE_PROGRAM("polyglot", peer);
    qvgtest::TempDir tmp;
    // Long random games until castling on both wings, every promotion and
    // en-passant captures have been played; one more game leaves an
    // en-passant capture that a pin forbids (its key still has the file,
    // as the peer's).
    std::mt19937 rng(77);
    std::string pgn;
    BookPolyglot ours;
    ours.path = tmp.file("ours.bin");
    // Holds up to seven names: the two castlings, four promotions and the en-passant capture.
    std::set<std::string> kinds;
    std::vector<std::vector<Hist>> games;
    // Adds a game to the PGN text, to our book and to the list replayed at the end, so the three
    // stay in step. A failed ASSERT leaves only this lambda, not the test.
    auto addGame = [&](ChessBoard& board, const std::string& text) {
        pgn += text;
        int weights[2] = {1, 1};   // a draw: the peer weighs every move 1
        ASSERT_TRUE(ours.update(&board, 1024, ResultType::noresult, ResultType::noresult, weights, false));
        std::lock_guard<std::mutex> lock(board.dataMutex);
        games.push_back(board.histList);
    };
    // Stops once all seven kinds have been seen or after 400 games; in the second case the check
    // below fails.
    for (int g = 0; g < 400 && kinds.size() < 7; ++g) {
        ChessBoard board;
        board.newGame("");
        auto game = booktest::playRandomGame(board, rng, 300, g);
        // The results are turned into draws so that the peer gives both sides the weight 1, the
        // same as addGame does.
        const std::string text = std::regex_replace(game.pgn, std::regex("1-0|0-1"), "1/2-1/2");
        std::set<std::string> found;
        for (const auto& h : board.histList) {
            // The king moves to a higher file for the short side, as from 60 to 62, and to a lower
            // one for the long side, as from 60 to 58. This holds for both colours.
            if (h.castled) found.insert(h.move.dest > h.move.from ? "O-O" : "O-O-O");
            if (h.move.promotion) found.insert("=" + std::to_string(h.move.promotion));
            if (h.flags & Hist::FlagEnpassant) found.insert("ep");
        }
        bool fresh = false;
        // insert() reports whether the name was new. The plain |= evaluates it for each name,
        // where || would skip the rest after the first new one.
        for (const auto& k : found) fresh |= kinds.insert(k).second;
        // Only a game that brings a new kind is kept, so at most seven of them go to the peer and
        // into the replay.
        if (fresh) addGame(board, text);
    }
    ASSERT_EQ(kinds.size(), 7u) << "random games did not cover every kind of move";

    ChessBoard pinned;
    pinned.newGame("");
    // After 5...d5 the pawn on e5 could take on d6, but that would open the diagonal from the
    // bishop on g7 to the king on c3. The next move, Kb3, is stored under the key of exactly that
    // position.
    for (const char* san : {"e4", "g6", "e5", "Bg7", "Ke2", "a6", "Kd3", "a5", "Kc3", "d5", "Kb3", "h6"}) {
        MoveFull m;
        ASSERT_TRUE(booktest::findSan(pinned, san, &m)) << san;
        ASSERT_TRUE(pinned.checkMake(m.from, m.dest, m.promotion));
    }
    addGame(pinned, "[Event \"pin\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"a\"]\n"
                    "[Black \"b\"]\n[Result \"1/2-1/2\"]\n\n1. e4 g6 2. e5 Bg7 3. Ke2 a6 4. Kd3 a5 5. Kc3 d5 "
                    "6. Kb3 h6 1/2-1/2\n\n");
    std::ofstream(tmp.file("games.pgn")) << pgn;
    ASSERT_TRUE(ours.save());
    ASSERT_TRUE(runPeer(tmp.path(), peer + " make-book -pgn games.pgn -bin peer.bin -min-game 1"));
    auto peerEntries = readRaw(tmp.file("peer.bin"));
    auto ourEntries = readRaw(tmp.file("ours.bin"));
    std::sort(peerEntries.begin(), peerEntries.end());
    std::sort(ourEntries.begin(), ourEntries.end());
    EXPECT_EQ(peerEntries.size(), ourEntries.size());
    EXPECT_TRUE(peerEntries == ourEntries);

    // Read back, every played move is offered in its position as the move
    // the game made, castling and promotions included.
    BookPolyglot book;
    book.name = "peer";
    book.mode = true;
    // The peer's own file is read here, so the replay also shows that entries written by another
    // program decode properly.
    book.loadData(tmp.file("peer.bin"));
    for (const auto& hist : games) {
        ChessBoard board;
        board.newGame("");
        for (const auto& h : hist) {
            std::vector<BookMove> listed;
            book.probe(&board, listed, BookParam(10000, 100, 1, 0, -1), true, false);
            const Move played(h.move.from, h.move.dest, h.move.promotion);
            EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const BookMove& b) {
                return Move(b.hist.move.from, b.hist.move.dest, b.hist.move.promotion) == played;
            })) << "ply " << board.histList.size() << " move " << played.from << "-" << played.dest;
            // The board goes on with the move of the game and not with the book's choice, so a
            // missing entry in one position doesn't upset the following ones.
            ASSERT_TRUE(board.checkMake(played.from, played.dest, played.promotion));
        }
    }
}
