// Whole-book Polyglot operations: the merge rules (and the peer's
// merge-book), building from several files, the conversion walk and the
// tournament openings.
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "book/polyglot/bookpolyglot.h"
#include "book/sanhelper.h"
#include "common/testdata.h"

using namespace quorvel;

namespace {

using Entry = std::tuple<uint64_t, uint16_t, uint16_t, uint32_t>;

// The order is the book's own, unsorted, so a direct comparison also checks that keys stay
// ascending; tests that leave the order inside one key open sort first.
std::vector<Entry> entries(const BookPolyglot& b)
{
    std::vector<Entry> out;
    for (const auto& i : b.items()) out.emplace_back(i.key, i.move, i.weight, i.learn);
    return out;
}

// Each entry is written twice yet ends with the weight listed: with these flags an update sets the
// weight instead of adding to it.
void fill(BookPolyglot& b, const std::vector<Entry>& es)
{
    for (const auto& [k, m, w, l] : es) b.update(k, m, w, 0, true, false);
    // learn values are set through a second pass (new entries start at 0)
    for (const auto& [k, m, w, l] : es) b.update(k, m, w, l, true, false);
}

uint64_t mergeKeyOf(const BoardCore& b)
{
    std::lock_guard<std::mutex> lock(b.dataMutex);
    return b.key();
}

// Adds a line of SAN moves from the start position to the book.
void addLine(BookPolyglot& book, const std::vector<std::string>& sans, int weight = 10)
{
    ChessBoard board;
    board.newGame("");
    for (const auto& s : sans) {
        MoveFull m;
        ASSERT_TRUE(booktest::findSan(board, s, &m)) << s;
        // The entry belongs to the position before the move, so the key has to be read ahead of
        // checkMake below; the position after the last move gets no entry. A move already stored
        // takes the newer weight: e4 added at 30 and later at 10 ends at 10.
        book.update(mergeKeyOf(board), BookPolyglotItem::fromMove(m, false, ChessVariant::standard), weight, 0, true,
                    false);
        board.checkMake(m.from, m.dest, m.promotion);
    }
}

// A target that records what the walk adds.
class RecordBook : public Book {
public:
    RecordBook() : Book(BookType::epd) {}
    bool isEmpty() const override { return added.empty(); }
    int64_t size() const override { return static_cast<int64_t>(added.size()); }
    bool getOpeningLine(ChessVariant, std::string&, std::vector<Hist>&, const BookParam&, int, bool) const override
    {
        return false;
    }
    Book* convert(BookType, int, int, bool, Progress) override { return nullptr; }
    bool add(BoardCore* board) override
    {
        // Key and ply count are read under one lock, so the pair describes one position. Equal
        // pairs in the list mean that two move orders met at the same depth.
        std::lock_guard<std::mutex> lock(board->dataMutex);
        added.push_back({board->key(), static_cast<int>(board->histList.size())});
        return true;
    }
    void loadData(const std::string&) override {}
    std::vector<std::pair<uint64_t, int>> added;
};

}  // namespace

TEST(PolyglotMerge, RulesOnSharedAndOwnPositions)
{
    // Key 5 is shared: move 1 in both, move 2 only ours, move 3 only theirs.
    // Key 4 only theirs, key 9 only ours.
    const std::vector<Entry> ours = {{5, 1, 40000, 3}, {5, 2, 10, 1}, {9, 1, 7, 0}};
    const std::vector<Entry> theirs = {{4, 1, 2, 0}, {5, 1, 30000, 4}, {5, 3, 6, 2}};
    // `shared` is the entry expected for key 5, move 1. Add gives 40000 + 30000 = 70000, held at
    // 65535, and sums the learn values 3 + 4. AddValue ignores their weight: 40000 + 100 = 40100,
    // while 40000 - 50000 stops at 0; both clear learn.
    struct Case {
        BookMergeRule rule;
        int value;
        Entry shared;
        bool theirMoveAdded;
    } cases[] = {
        {BookMergeRule::add, 0, {5, 1, 65535, 7}, true},     // saturated, not 4464
        {BookMergeRule::higher, 0, {5, 1, 40000, 3}, true},
        {BookMergeRule::keep, 0, {5, 1, 40000, 3}, false},
        {BookMergeRule::replace, 0, {5, 1, 30000, 4}, true},
        {BookMergeRule::addValue, 100, {5, 1, 40100, 0}, true},
        {BookMergeRule::addValue, -50000, {5, 1, 0, 0}, true},
    };
    for (const auto& c : cases) {
        BookPolyglot a, b;
        fill(a, ours);
        fill(b, theirs);
        ASSERT_TRUE(a.merge(&b, c.rule, c.value));
        // Key 4 comes in under each rule, even keep: that rule closes the positions the target
        // already holds, not new ones. Our own move 2 and key 9 stay unchanged, under addValue
        // too.
        std::vector<Entry> want = {{4, 1, 2, 0}, c.shared, {5, 2, 10, 1}};
        if (c.theirMoveAdded) want.push_back({5, 3, 6, 2});
        want.push_back({9, 1, 7, 0});
        EXPECT_EQ(entries(a), want) << "rule " << static_cast<int>(c.rule);
    }
    BookPolyglot a, b;
    fill(a, {{5, 1, 10, 0}});
    fill(b, {{5, 1, 30, 0}});
    // In the table our weight was the higher one; here theirs is, 30 against 10, and it must win.
    ASSERT_TRUE(a.merge(&b, BookMergeRule::higher, 0));
    EXPECT_EQ(std::get<2>(entries(a)[0]), 30);
}

TEST(PolyglotMerge, EmptyDisjointAndRefused)
{
    BookPolyglot a, b, empty;
    fill(a, {{1, 1, 1, 0}, {8, 1, 2, 0}});
    fill(b, {{3, 2, 3, 0}, {9, 2, 4, 0}});
    auto before = entries(a);
    EXPECT_TRUE(a.merge(&empty, BookMergeRule::add, 0));
    EXPECT_EQ(entries(a), before);
    EXPECT_TRUE(empty.merge(&a, BookMergeRule::add, 0));
    EXPECT_EQ(entries(empty), before);
    EXPECT_TRUE(a.merge(&b, BookMergeRule::add, 0));
    EXPECT_EQ(entries(a), (std::vector<Entry>{{1, 1, 1, 0}, {3, 2, 3, 0}, {8, 1, 2, 0}, {9, 2, 4, 0}}));
    // Room for exactly 2 + 2 items: the merged array carries no spare capacity.
    EXPECT_EQ(a.itemCapacity(), 4);
    EXPECT_FALSE(a.merge(nullptr, BookMergeRule::add, 0));
    EXPECT_TRUE(a.merge(&a, BookMergeRule::add, 0));   // into itself: weights doubled, no deadlock
    EXPECT_EQ(std::get<2>(entries(a)[3]), 8);
}

TEST(PolyglotMerge, AMoveHeldTwiceByTheBookKeepsBothEntries)
{
    // Entries as a file holds them: key 5 has move 1 twice.
    qvgtest::TempDir tmp;
    {
        // Written byte by byte because update finds a stored move again and would not make a
        // second entry for it. The block closes the stream before loadData reads the file.
        std::ofstream out(tmp.file("twice.bin"), std::ios::binary);
        for (const Entry& e : std::vector<Entry>{{5, 1, 10, 1}, {5, 1, 4, 2}, {5, 2, 3, 0}}) {
            unsigned char b[16];
            const auto [key, move, weight, learn] = e;
            // Sixteen bytes an entry, high byte first: key, move, weight, learn. Key 5 thus puts 5
            // in b[7] and zeros before it.
            for (int k = 0; k < 8; ++k) b[k] = uint8_t(key >> (56 - 8 * k));
            b[8] = uint8_t(move >> 8), b[9] = uint8_t(move), b[10] = uint8_t(weight >> 8), b[11] = uint8_t(weight);
            for (int k = 0; k < 4; ++k) b[12 + k] = uint8_t(learn >> (24 - 8 * k));
            out.write(reinterpret_cast<const char*>(b), 16);
        }
    }
    BookPolyglot a, b;
    a.loadData(tmp.file("twice.bin"));
    fill(b, {{5, 1, 100, 0}, {5, 3, 7, 0}});
    ASSERT_TRUE(a.merge(&b, BookMergeRule::add, 0));
    auto got = entries(a);
    std::sort(got.begin(), got.end());
    // Their weight 100 goes to one of the twins, 10 + 100 = 110; the other keeps 4, and neither is
    // dropped.
    EXPECT_EQ(got, (std::vector<Entry>{{5, 1, 4, 2}, {5, 1, 110, 1}, {5, 2, 3, 0}, {5, 3, 7, 0}}));
}

TEST(PolyglotMerge, AddRuleEqualsPeerMergeBook)
{
    QVG_REQUIRE_PROGRAM("polyglot", peer);
    qvgtest::TempDir tmp;
    BookPolyglot a, b;
    a.path = tmp.file("a.bin");
    b.path = tmp.file("b.bin");
    addLine(a, {"e4", "e5", "Nf3", "Nc6", "Bb5"}, 20);
    addLine(a, {"d4", "d5", "c4"}, 8);
    addLine(b, {"e4", "c5", "Nf3", "d6"}, 5);
    addLine(b, {"e4", "e5", "Nf3", "Nf6"}, 3);
    addLine(b, {"c4", "e5"}, 9);
    ASSERT_TRUE(a.save());
    ASSERT_TRUE(b.save());
    // HOME points into the temporary folder so that settings in the real home folder do not reach
    // the peer, and timeout ends it after 30 seconds if it hangs.
    std::string cmd = "cd '" + tmp.path() + "' && HOME='" + tmp.path() + "' timeout 30 " + peer +
                      " merge-book -in1 a.bin -in2 b.bin -out m.bin >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    // system() returns a wait status, not an exit code: WEXITSTATUS means something only once
    // WIFEXITED holds.
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0);
    BookPolyglot peerMerged;
    peerMerged.loadData(tmp.file("m.bin"));
    ASSERT_FALSE(peerMerged.isEmpty());
    // The peer adds the weights of a move both books hold.
    ASSERT_TRUE(a.merge(&b, BookMergeRule::add, 0));
    // Sorted because the two programs may order the moves of one position differently. For 1.e4, a
    // holds 20 and b holds 3, the later of its two lines, so both results should show 23.
    auto ours = entries(a), theirs = entries(peerMerged);
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    EXPECT_EQ(ours, theirs);
}

TEST(PolyglotMerge, SeveralFilesKeepTheBookPath)
{
    qvgtest::TempDir tmp;
    BookPolyglot a, b;
    a.path = tmp.file("a.bin");
    b.path = tmp.file("b.bin");
    fill(a, {{1, 1, 5, 0}, {2, 1, 5, 0}});
    fill(b, {{2, 1, 7, 0}, {3, 1, 1, 0}});
    ASSERT_TRUE(a.save());
    ASSERT_TRUE(b.save());
    BookPolyglot multi;
    multi.path = tmp.file("out.bin");
    // none.bin does not exist: a missing input is passed over and the call still succeeds. Key 2
    // is in both other files and gets 5 + 7 = 12.
    EXPECT_TRUE(multi.mergeMulti(ChessVariant::standard, {tmp.file("none.bin"), a.path, b.path}, BookMergeRule::add, 0));
    EXPECT_EQ(entries(multi), (std::vector<Entry>{{1, 1, 5, 0}, {2, 1, 12, 0}, {3, 1, 1, 0}}));
    // save() writes to path. Had the merge left an input's path here, the save below would
    // overwrite that input.
    EXPECT_EQ(multi.path, tmp.file("out.bin"));
    ASSERT_TRUE(multi.save());
    BookPolyglot again;
    again.loadData(tmp.file("a.bin"));
    EXPECT_EQ(again.size(), 2);   // an input left as it was
}

TEST(PolyglotMerge, ConversionWalk)
{
    BookPolyglot book;
    addLine(book, {"Nf3", "Nf6", "Nc3", "Nc6"});
    addLine(book, {"Nc3", "Nf6", "Nf3", "Nc6"});
    addLine(book, {"e4", "e5"});
    EXPECT_EQ(book.convert(BookType::polyglot, 3, 0, true, nullptr), nullptr);
    EXPECT_EQ(book.convert(BookType::epd, 0, 0, true, nullptr), nullptr);
    EXPECT_EQ(book.convert(BookType::zlv, 4, 0, true, nullptr), nullptr);

    // Both orders reach one position at ply 3.
    RecordBook unique;
    int calls = 0;
    // At ply 3 the first two lines meet, so the unique walk adds one position; 1.e4 e5 is too
    // short to add any. The third progress argument must be the running number of adds, rising by
    // one per call.
    book.convertInto(&unique, 3, 0, true, [&](int, int, int add) { EXPECT_EQ(add, ++calls); });
    EXPECT_EQ(unique.added.size(), 1u);
    EXPECT_EQ(book.convertAddCount, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_GT(book.convertVisitCount, 5);
    EXPECT_FALSE(book.working);
    RecordBook twice;
    book.convertInto(&twice, 3, 0, false, nullptr);
    ASSERT_EQ(twice.added.size(), 2u);
    EXPECT_EQ(twice.added[0], twice.added[1]);

    // 1.e4 e5 ends the book at ply 2: added only with a shortfall of 2 at
    // maxPly 3 (the position after e4 holds e5, whose position has no entry).
    RecordBook exact, shortfall;
    BookPolyglot e4;
    addLine(e4, {"e4", "e5"});
    e4.convertInto(&exact, 3, 0, false, nullptr);
    EXPECT_TRUE(exact.added.empty());
    // A shortfall of 2 lowers the least depth from 3 to 3 - 2 = 1, the ply of the position after
    // e4.
    e4.convertInto(&shortfall, 3, 2, false, nullptr);
    ASSERT_EQ(shortfall.added.size(), 1u);
    EXPECT_EQ(shortfall.added[0].second, 1);

    // Stopping from the progress call ends the walk at once.
    BookPolyglot wide;
    addLine(wide, {"e4", "e5"});
    addLine(wide, {"d4", "d5"});
    addLine(wide, {"c4", "c5"});
    RecordBook stopped;
    wide.convertInto(&stopped, 1, 0, false, [&](int, int, int) { wide.stopWorking(); });
    EXPECT_EQ(stopped.added.size(), 1u);
}

TEST(PolyglotMerge, TournamentOpenings)
{
    BookPolyglot book;
    addLine(book, {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6"}, 30);
    addLine(book, {"d4", "d5", "c4", "e6", "Nc3", "Nf6", "Bg5", "Be7"}, 20);
    addLine(book, {"e4", "c5", "Nf3", "d6", "d4", "cxd4", "Nxd4", "Nf6"}, 10);

    testing::internal::CaptureStdout();
    // With top100 at 100 lighter moves stay eligible, so all three lines are found. The printed
    // text is compared whole: changing that message breaks this test.
    auto five = book.generateOpenings(10, BookParam(5, 100, 1, 0, -1));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "BookPolyglot generateOpenings sz: 3, count: 10\n");
    ASSERT_EQ(five.size(), 3u);
    for (const auto& o : five) {
        EXPECT_EQ(o.hist.size(), 5u);
        EXPECT_EQ(o.variant, ChessVariant::unknown);
        EXPECT_TRUE(o.fen.empty());
        EXPECT_TRUE(o.moves.empty());
    }

    testing::internal::CaptureStdout();
    // With top100 at 0 the heaviest move alone is followed at each position, which leaves a single
    // line. Square 0 is a8, so 35 is d4 and 27 is d5.
    auto best = book.generateOpenings(10, BookParam(5, 0, 1, 0, -1));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(best.size(), 1u);   // the last line left 1.e4 at 10: 1.d4 (20) d5 ...
    EXPECT_EQ(best[0].hist[0].move.dest, 35);
    EXPECT_EQ(best[0].hist[1].move.dest, 27);

    testing::internal::CaptureStdout();
    // Two openings are asked for and three come back: the count is no upper limit here.
    auto walked = book.generateOpenings(2, BookParam(8, 100, 1, 0, -1));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(walked.size(), 3u);   // each line walked to its end, once
    std::set<size_t> lengths;
    for (const auto& o : walked) lengths.insert(o.hist.size());
    EXPECT_EQ(lengths, std::set<size_t>{8});

    testing::internal::CaptureStdout();
    auto far = book.generateOpenings(5, BookParam(40, 100, 1, 0, -1));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(far.empty());
}
