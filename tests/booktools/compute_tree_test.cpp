// The computed book's tree without an engine: scores for the mover, the
// backward propagation, the scaling and threshold, the book written from
// the raw scores, the memory bound and the resume file.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book/polyglot/bookpolyglot.h"
#include "booktools/computing/computedtree.h"
#include "booktools/computing/resumefile.h"
#include "common/filesizelimit.h"
#include "common/testdata.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "engine/toolengines/enginerunner.h"

using namespace computedbook;

namespace {

// Checks the computed book's tree with hand-made nodes in place of an engine's answers. Nodes lie
// in one vector and name their parent by index, with -1 for a first move. updateTreeScores turns
// their scores into scaled weights in place and returns the raw scores; fillBook needs both, the
// raw ones to choose the moves and the scaled ones to weigh them. The later tests store such
// vectors, load them again, and damage or interrupt the file in between. The constant here is the
// mate score handed to updateTreeScores.
constexpr int computeMate = 16777215;

// Without a score and flags this is a node not yet sent to the engine, or an inner one that gets
// its score from its children. Ply and squares are narrowed to eight bits, so they must stay
// within -128 to 127.
BNodes computeNode(int parent, int ply, int from, int dest, int score = noScore, uint8_t flags = 0)
{
    BNodes n;
    n.parent = parent;
    n.ply = static_cast<int8_t>(ply);
    n.from = static_cast<int8_t>(from);
    n.dest = static_cast<int8_t>(dest);
    n.score = score;
    n.flags = flags;
    return n;
}

// Squares a8 = 0: e2 52, e4 36, e7 12, e5 28, d2 51, d4 35, g1 62, f3 45.
std::vector<BNodes> computeRootMoves(const std::vector<int>& scores)
{
    // There are three rows, so a caller may pass at most three scores.
    const int moves[][2] = {{52, 36}, {51, 35}, {62, 45}};
    std::vector<BNodes> nodes;
    // Flags 3 mark the node as both requested and scored.
    for (size_t i = 0; i < scores.size(); ++i) nodes.push_back(computeNode(-1, 1, moves[i][0], moves[i][1], scores[i], 3));
    return nodes;
}

std::vector<int> computeScoresOf(const std::vector<BNodes>& nodes)
{
    std::vector<int> out;
    for (const auto& n : nodes) out.push_back(n.score);
    return out;
}

}  // namespace

// An engine scores for the side to move, while a node keeps the score for the side that has just
// moved, so the sign flips. The runner's marker for no score is translated to the node's own
// marker, not negated like a number.
TEST(ComputeTree, TheMoverKeepsTheNegatedScore)
{
    const int runnerNone = quorvel::EngineRunner::noScore;
    struct Case {
        int engine, node;
    };
    const Case cases[] = {
        {50, -50}, {-300, 300}, {0, 0},
        {computeMate, -computeMate},   // the side to move mates: the mover walked into it
        {-computeMate, computeMate},   // the side to move is mated by the mover
        {runnerNone, noScore},
    };
    for (const auto& c : cases) EXPECT_EQ(moverScore(c.engine, runnerNone), c.node) << c.engine;
}

// Scores below the threshold drop out first. If the smallest one left is 0 or less, all are
// shifted so that it becomes 1; if the largest then exceeds 65535, all are divided. In the mate
// case 65534 and -100 shift by 101 to 65635 and 1, and halving with the fraction cut off gives
// 32817 and 0.
TEST(ComputeTree, ScalingAndThresholdFollowTheirRules)
{
    const int none = noScore;
    struct Case {
        const char* what;
        std::vector<int> in;
        int threshold;
        std::vector<int> out;
    };
    const Case cases[] = {
        {"all in 1..65535: unchanged", {1, 500, 65535}, -500, {1, 500, 65535}},
        {"a minimum at or below 0 shifts to 1", {-200, 0, 300}, -500, {1, 201, 501}},
        {"too wide a range is divided (a scaled 0 is the book's to lift)", {-1, 131066}, -500, {0, 65534}},
        {"equal to the threshold is kept, below is dropped", {-501, -500, 0}, -500, {none, 1, 501}},
        {"the mover being mated is dropped, mating becomes 65534 and scales",
         {-computeMate, computeMate, -100}, -500, {none, 32817, 0}},
        {"no score stays none", {none, 20}, -500, {none, 20}},
    };
    for (const auto& c : cases) {
        auto nodes = computeRootMoves(c.in);
        const auto raw = updateTreeScores(nodes, methodForward, c.threshold, computeMate);
        EXPECT_EQ(computeScoresOf(nodes), c.out) << c.what;
        // The raw scores must equal the input even where a node was dropped or scaled.
        EXPECT_EQ(std::vector<int>(raw.begin(), raw.end()), c.in) << c.what;
    }
    // With no nodes there is no minimum or maximum to scale by, and the result is just empty.
    std::vector<BNodes> empty;
    EXPECT_TRUE(updateTreeScores(empty, methodFullTree, 0, computeMate).empty());
}

// In these full trees the ply counts down to 0 at the leaves, whereas the forward trees count up
// from 1 at the first move. The threshold of -1000 is low enough to drop nothing.
TEST(ComputeTree, FullTreeScoresWalkUpFromTheLeaves)
{
    // 1.e4 (0) with the replies e5 (1) and d5 (2); 1.d4 (3) with d5 (4).
    // Each leaf is scored for Black, its mover; the parents are negamax.
    std::vector<BNodes> nodes = {
        computeNode(-1, 1, 52, 36), computeNode(0, 0, 12, 28, 40, 3), computeNode(0, 0, 11, 27, -30, 3),
        computeNode(-1, 1, 51, 35), computeNode(3, 0, 11, 27, 10, 3),
    };
    const auto raw = updateTreeScores(nodes, methodFullTree, -1000, computeMate);
    // The parent takes the negated maximum of its children: of 40 and -30 Black picks 40, which is
    // -40 for White.
    EXPECT_EQ(raw[0], -40);   // Black's best reply to 1.e4 holds +40 for Black
    EXPECT_EQ(raw[3], -10);
    // A grandparent takes its children's negamax too, however deep.
    std::vector<BNodes> deep = {computeNode(-1, 2, 52, 36), computeNode(0, 1, 12, 28), computeNode(1, 0, 62, 45, 70, 3)};
    const auto deepRaw = updateTreeScores(deep, methodFullTree, -1000, computeMate);
    // The leaf's 70 becomes -70 for its parent and 70 again for the grandparent, so the parent
    // must be done before the grandparent.
    EXPECT_EQ(deepRaw, (std::vector<int32_t>{70, -70, 70}));
}

TEST(ComputeTree, TheBookTakesNodesAboveTheThresholdByTheirRawScore)
{
    qvgtest::TempDir tmp;
    // 1.e4 raw 200 and 1.d4 raw 100000: the division halves 200 to 100,
    // below the threshold 150, yet 1.e4 is above it and stays in the book.
    // 1.Nf3 at exactly the threshold is kept for scaling but not written.
    auto nodes = computeRootMoves({200, 100000, 150});
    // The smallest score is 150, so nothing is shifted; 100000 is over 65535, so all are halved to
    // 100, 50000 and 75.
    const auto raw = updateTreeScores(nodes, methodForward, 150, computeMate);
    quorvel::BookPolyglot book;
    book.path = tmp.file("b.bin");
    // The comparison is strict and uses the raw scores: 200 and 100000 are above 150, while 150 is
    // not.
    EXPECT_EQ(fillBook(book, nodes, raw, 150), 2);
    std::unique_ptr<quorvel::BoardCore> start(quorvel::createBoard(quorvel::ChessVariant::standard));
    start->newGame("");
    const auto entries = book.search(start->key());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].weight, 50000);
    EXPECT_EQ(entries[1].weight, 100);
    EXPECT_EQ(entries[1].getMove(start.get()), quorvel::Move(52, 36));
}

TEST(ComputeTree, EveryBookMoveWeighsItsOwnNodeAtLeastOne)
{
    // 1.e4 e5: the reply carries its own weight, the root move its own;
    // a scaled 0 becomes 1.
    std::vector<BNodes> nodes = {computeNode(-1, 1, 52, 36, 0, 3), computeNode(0, 2, 12, 28, 131068, 3),
                                 computeNode(0, 2, 11, 27, 2, 3)};
    // The smallest score 0 shifts all by 1 to 1, 131069 and 3. Halved they are 0, 65534 and 1, and
    // the book lifts the 0 to 1.
    const auto raw = updateTreeScores(nodes, methodForward, -10, computeMate);
    quorvel::BookPolyglot book;
    EXPECT_EQ(fillBook(book, nodes, raw, -10), 3);
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
    board->newGame("");
    ASSERT_EQ(book.search(board->key()).size(), 1u);
    EXPECT_EQ(book.search(board->key())[0].weight, 1);
    // Book entries are found by the key of the position they are played from, so 1.e4 has to be on
    // the board before its replies can be looked up.
    ASSERT_TRUE(board->checkMake(52, 36, 0));
    const auto replies = book.search(board->key());
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].weight, 65534);
    EXPECT_EQ(replies[1].weight, 1);
    // A line through a move that is none (a damaged tree) is left out.
    std::vector<BNodes> bad = {computeNode(-1, 1, 20, 28, 5, 3)};
    quorvel::BookPolyglot none;
    // The move starts on e6, an empty square. Its score 5 is above the threshold 0, so it is the
    // move and not the score that keeps it out.
    EXPECT_EQ(fillBook(none, bad, {5}, 0), 0);
    EXPECT_FALSE(updateLine(board.get(), bad, 0));
}

// A tree of n plies holds the sum of the positions at each ply, at 16 bytes a node, and may take
// up half the memory given.
TEST(ComputeTree, AFullTreeMustFitHalfTheMemory)
{
    EXPECT_EQ(fullTreeNodes(1), 20);
    EXPECT_EQ(fullTreeNodes(3), 20 + 400 + 8902);
    // The constant is 64 bits wide because 4096 times it is 2^42, far beyond a 32-bit int.
    const int64_t gib = int64_t(1) << 30;
    struct Case {
        int ply;
        int64_t memory;
        bool fits;
    };
    // At 6 plies the nodes need about 2 GB: half of 8 GiB holds them, half of 3 GiB does not. At 7
    // plies some 3.3 billion nodes, about 53 GB, would fit half of 4096 GiB, so there it is the
    // count that refuses.
    const Case cases[] = {
        {5, 16 * gib, true},
        {6, 8 * gib, true},     // 124 M nodes, 2 GB
        {6, 3 * gib, false},
        {7, 4096 * gib, false}, // beyond 32-bit node counts
        {99, 4096 * gib, false},
        {3, 0, true},           // memory unknown
    };
    for (const auto& c : cases) EXPECT_EQ(fullTreeFits(c.ply, c.memory), c.fits) << c.ply;
    EXPECT_GT(physicalMemoryBytes(), 0);
}

namespace {

// Builds the file by hand so that it can hold what storeTree would not write. The node count comes
// from the header and not from the vector, so the two can disagree; cut takes bytes off the end.
std::string computeRawFile(const RunHeader& h, const std::vector<BNodes>& nodes, size_t cut = 0)
{
    // Bytes 12 to 63 of the header stay zero.
    std::string bytes(64, '\0');
    std::memcpy(&bytes[0], &h.magic, 2);
    bytes[2] = static_cast<char>(h.method);
    bytes[3] = static_cast<char>(h.maxPly);
    std::memcpy(&bytes[4], &h.threshold, 4);
    std::memcpy(&bytes[8], &h.nodeCount, 4);
    bytes.append(reinterpret_cast<const char*>(nodes.data()), nodes.size() * sizeof(BNodes));
    if (cut) bytes.resize(bytes.size() - cut);
    return bytes;
}

void computeWrite(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

// A round trip through the file: finished scores survive, while a node that was sent but not
// answered comes back as if never sent.
TEST(ComputeResumeFile, ATreeComesBackWithItsNodeInFlightReset)
{
    qvgtest::TempDir tmp;
    const std::string path = resumePath(tmp.file("book.bin"));
    EXPECT_EQ(path, tmp.file("book.bin.tmp"));
    EXPECT_EQ(resumePath(""), "tmpfile.tmp");

    RunHeader h;
    h.method = methodFullTree;
    h.maxPly = 2;
    h.threshold = -300;
    std::vector<BNodes> nodes = {computeNode(-1, 1, 52, 36), computeNode(0, 0, 12, 28, 40, 3),
                                 computeNode(0, 0, 11, 27, noScore, 1)};
    ASSERT_TRUE(storeTree(path, h, nodes));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 64 + 16 * 3);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(in.get(), 0x3E);
    EXPECT_EQ(in.get(), 0x57);

    RunHeader back;
    std::vector<BNodes> loaded;
    std::string why;
    ASSERT_EQ(loadTree(path, back, loaded, why), LoadResult::loaded) << why;
    EXPECT_EQ(back.method, methodFullTree);
    EXPECT_EQ(back.maxPly, 2);
    EXPECT_EQ(back.threshold, -300);
    // The test never set a count in the header it stored, so the 3 comes from the number of nodes.
    EXPECT_EQ(back.nodeCount, 3);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[1].score, 40);
    EXPECT_EQ(loaded[1].flags, 3);
    EXPECT_EQ(loaded[2].flags, 0);   // sent, never answered: evaluated again
    // A file that is not there has a result of its own, apart from a damaged one, so a caller can
    // pass over it without a message.
    EXPECT_EQ(loadTree(tmp.file("none.tmp"), back, loaded, why), LoadResult::missing);
}

TEST(ComputeResumeFile, DamagedFilesAreRefusedWithTheirReason)
{
    qvgtest::TempDir tmp;
    RunHeader good;
    good.method = methodForward;
    good.maxPly = 3;
    good.nodeCount = 2;
    const std::vector<BNodes> fine = {computeNode(-1, 1, 52, 36), computeNode(0, 2, 12, 28)};
    // Starts from a fresh copy of the good header and nodes for each case, so a refusal is due to
    // the one change made.
    auto with = [&](auto change) {
        RunHeader h = good;
        std::vector<BNodes> n = fine;
        change(h, n);
        return computeRawFile(h, n);
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A count of 2^31 - 1 would call for about 34 GB of nodes, while the file holds 32 bytes of
    // them. The count 0 case also clears the nodes, so its length agrees with the count. In both
    // the cycle and the own parent case a node's parent index is not below its own.
    const Case cases[] = {
        {"short header", computeRawFile(good, fine).substr(0, 40)},
        {"short nodes", computeRawFile(good, fine, 5)},
        {"wrong magic", with([](RunHeader& h, std::vector<BNodes>&) { h.magic = 0x1234; })},
        {"count 0", with([](RunHeader& h, std::vector<BNodes>& n) { h.nodeCount = 0; n.clear(); })},
        {"count 2^31 - 1 on a small file", with([](RunHeader& h, std::vector<BNodes>&) { h.nodeCount = 0x7FFFFFFF; })},
        {"method 2", with([](RunHeader& h, std::vector<BNodes>&) { h.method = 2; })},
        {"max ply 0", with([](RunHeader& h, std::vector<BNodes>&) { h.maxPly = 0; })},
        {"max ply 100", with([](RunHeader& h, std::vector<BNodes>&) { h.maxPly = 100; })},
        {"parent cycle", with([](RunHeader&, std::vector<BNodes>& n) { n[0].parent = 1; })},
        {"own parent", with([](RunHeader&, std::vector<BNodes>& n) { n[1].parent = 1; })},
        {"parent below -1", with([](RunHeader&, std::vector<BNodes>& n) { n[1].parent = -2; })},
        {"square 64", with([](RunHeader&, std::vector<BNodes>& n) { n[1].dest = 64; })},
        {"negative square", with([](RunHeader&, std::vector<BNodes>& n) { n[0].from = -1; })},
        {"promotion 1", with([](RunHeader&, std::vector<BNodes>& n) { n[1].promotion = 1; })},
        {"promotion 6", with([](RunHeader&, std::vector<BNodes>& n) { n[1].promotion = 6; })},
    };
    for (const auto& c : cases) {
        const std::string path = tmp.file("b.bin.tmp");
        computeWrite(path, c.bytes);
        RunHeader h;
        // The 77 and the single node below are marks: a refused file must leave the caller's
        // header and nodes as they were.
        h.threshold = 77;
        std::vector<BNodes> nodes(1);
        std::string why;
        EXPECT_EQ(loadTree(path, h, nodes, why), LoadResult::damaged) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(h.threshold, 77) << c.what;
        EXPECT_EQ(nodes.size(), 1u) << c.what;
    }
    // Promotions 2 to 5 are pieces.
    computeWrite(tmp.file("p.tmp"), with([](RunHeader&, std::vector<BNodes>& n) { n[1].promotion = 5; }));
    RunHeader h;
    std::vector<BNodes> nodes;
    std::string why;
    // The base for the damaged cases loads when its one change is valid, which shows that the
    // refusals above are not caused by the base itself.
    EXPECT_EQ(loadTree(tmp.file("p.tmp"), h, nodes, why), LoadResult::loaded) << why;
}

// A store that breaks off, by an error or by a kill, must not touch the tree already in the file,
// since that is what a later resume reads.
TEST(ComputeResumeFile, AFailedOrKilledStoreLeavesTheOldTreeLoadable)
{
    qvgtest::TempDir tmp;
    const std::string path = tmp.file("b.bin.tmp");
    RunHeader h;
    h.maxPly = 4;
    std::vector<BNodes> small = {computeNode(-1, 1, 52, 36)};
    ASSERT_TRUE(storeTree(path, h, small));
    std::vector<BNodes> big(200000, computeNode(-1, 1, 52, 36));
    {
        // The big tree needs about 3.2 MB, far over 4096 bytes, so the write must fail. The limit
        // ends with this block, before the old tree is loaded again.
        qvgtest::FileSizeLimit full(4096);
        EXPECT_FALSE(storeTree(path, h, big));
    }
    RunHeader back;
    std::vector<BNodes> loaded;
    std::string why;
    ASSERT_EQ(loadTree(path, back, loaded, why), LoadResult::loaded) << why;
    EXPECT_EQ(loaded.size(), 1u);

    // A child that stores big trees without end, killed in the middle.
    std::vector<BNodes> huge(4000000, computeNode(-1, 1, 52, 36));
    // The child creates this file once it runs, so the parent does not count its delay from the
    // fork itself.
    const std::string started = tmp.file("started");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ofstream(started) << "1";
        // The loop has no end, so the child never falls through into the rest of the test. At 64
        // MB a store, the kill is likely to land in the middle of one.
        for (;;) storeTree(path, h, huge);
    }
    // Gives up after 2000 waits of 5 ms, about 10 seconds, so a child that never starts cannot
    // hang the test.
    for (int i = 0; i < 2000 && ::access(started.c_str(), F_OK) != 0; ++i) ::usleep(5000);
    ::usleep(150000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(loadTree(path, back, loaded, why), LoadResult::loaded) << why;
    // Stores may have finished before the kill, so the old single node and the complete huge tree
    // are both right; a size in between would mean a torn file.
    EXPECT_TRUE(loaded.size() == 1u || loaded.size() == huge.size());
}
