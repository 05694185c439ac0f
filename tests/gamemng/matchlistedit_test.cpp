// Editing the tournament manager's match list: delete, erase, swap, replace,
// multiply, move, sort, reset, shuffle, merge, counts and an added engine,
// on lists holding played, running and waiting records.
#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "tourrecordfixture.h"

using namespace quorvel;

namespace {

// Builds small match lists in a fresh manager for each test, applies one or more list edits, and
// checks the return value, the order of the records and their game indexes. Records are read back
// through order(), which gives "white-black" names, and indexes(), which gives the gameIdx values
// in list order. The rule behind many cases is that a record in play must keep its names, state
// and index, whatever happens around it. Tests hold raw record pointers across edits, since moving
// or sorting rearranges the list but not the records themselves.
class MatchListEditTest : public qvgtour::TourRecordFixture {
protected:
    void SetUp() override
    {
        // The fixture is set up before the manager is made, and TearDown goes the other way round,
        // so the manager lives wholly inside the fixture's set-up state.
        TourRecordFixture::SetUp();
        mng = std::make_unique<TourMng>();
    }
    void TearDown() override
    {
        // Destroying the manager here, not with the test object, makes its destructor run before
        // the fixture is torn down.
        mng.reset();
        TourRecordFixture::TearDown();
    }

    // Forwards to the fixture's add with this test's manager. The defaults give a waiting record;
    // the returned pointer lets a test set further fields or look at the same record after an
    // edit.
    MatchRecord* add(const std::string& white, const std::string& black, int32_t state = MatchRecord::unplayed,
                     ResultType result = ResultType::noresult, ReasonType reason = ReasonType::noreason)
    {
        return TourRecordFixture::add(*mng, white, black, state, result, reason);
    }

    // Puts an entry for A into both statistics maps. Without it the maps would be empty from the
    // start, and a later check that an edit dropped them would prove nothing.
    void statsSeeded()
    {
        mng->playerMap["A"] = TourPlayer("A");
        mng->engineStatsMap["A"].gameCount = 1;
    }

    std::unique_ptr<TourMng> mng;
};

TEST_F(MatchListEditTest, ClearByNameOrAll)
{
    add("A", "B");
    add("C", "D", MatchRecord::completed, ResultType::win);
    add("B", "C", MatchRecord::playing);
    statsSeeded();

    // B is matched on either side, so both A-B and B-C qualify. Only A-B is removed and counted;
    // the completed C-D does not match.
    EXPECT_EQ(mng->matchRecordList_clear("B"), 1);   // the game in play stays
    EXPECT_EQ(order(*mng), (std::vector<std::string>{"C-D", "B-C"}));
    EXPECT_TRUE(mng->playerMap.empty());
    EXPECT_TRUE(mng->engineStatsMap.empty());

    add("E", "F");
    // This call takes both C-D and E-F, so completed records go as well as waiting ones, and B-C
    // is held back by its playing state.
    EXPECT_EQ(mng->matchRecordList_clear(""), 2);
    EXPECT_EQ(order(*mng), (std::vector<std::string>{"B-C"}));
}

TEST_F(MatchListEditTest, EraseKeepsPlayingRecords)
{
    add("A", "B", MatchRecord::completed, ResultType::draw);
    add("A", "C", MatchRecord::playing);
    add("B", "C");

    // Three refusals: index 1 is the playing record, 3 is one past the end of a three-record list,
    // and -1 lies before it. The size check below shows that none of them removed anything.
    EXPECT_FALSE(mng->matchRecordList_erase(1));
    EXPECT_FALSE(mng->matchRecordList_erase(3));
    EXPECT_FALSE(mng->matchRecordList_erase(-1));
    EXPECT_EQ(mng->getMatchRecordListSize(), 3);
    EXPECT_TRUE(mng->matchRecordList_erase(0));
    EXPECT_EQ(order(*mng), (std::vector<std::string>{"A-C", "B-C"}));
}

TEST_F(MatchListEditTest, SwapTouchesOnlyUnplayedRecords)
{
    // A played game's result would go to the other engine, a running game
    // would play on under exchanged names.
    MatchRecord* done = add("A", "B", MatchRecord::completed, ResultType::win);
    done->gameMoves = qvgtour::playedMoves({"e2e4", "e7e5"});
    MatchRecord* running = add("A", "C", MatchRecord::playing);
    MatchRecord* waiting = add("A", "D");
    // Two different ids, so that an exchange of the two slots would show after the swap.
    waiting->timerIds[0] = 3;
    waiting->timerIds[1] = 5;
    // A record in the error state has no result to protect, so it is swapped just like a waiting
    // one.
    MatchRecord* failed = add("E", "A", MatchRecord::error);
    add("C", "D");
    mng->elapsed = 99;
    statsSeeded();

    // Four records name A, but the completed and the running one are passed over. A-D becomes D-A
    // and E-A becomes A-E, which makes 2.
    EXPECT_EQ(mng->matchRecordList_swap("A"), 2);
    EXPECT_EQ(done->whiteName(), "A");
    EXPECT_EQ(running->whiteName(), "A");
    EXPECT_EQ(waiting->whiteName(), "D");
    EXPECT_EQ(waiting->blackName(), "A");
    // The timer ids stay in their slots while the names change sides.
    EXPECT_EQ(waiting->timerIds[0], 3);
    EXPECT_EQ(failed->whiteName(), "A");
    // An edit that changes records also puts the elapsed time, 99 before the call, back to 0.
    EXPECT_EQ(mng->elapsed, 0);
    EXPECT_TRUE(mng->playerMap.empty());
    EXPECT_EQ(order(*mng)[4], "C-D");

    // The third swapped record is C-D, which the first call left alone. The other two are turned
    // back, so A-D and E-A read as they were added.
    EXPECT_EQ(mng->matchRecordList_swap(""), 3);
    EXPECT_EQ(done->result.result, ResultType::win);
    EXPECT_EQ(order(*mng), (std::vector<std::string>{"A-B", "A-C", "A-D", "E-A", "D-C"}));
}

TEST_F(MatchListEditTest, ReplaceResetAndOpeningsLeaveRecordsInPlay)
{
    MatchRecord* running = add("A", "B", MatchRecord::playing);
    running->startFen = "8/8/8/8/8/8/8/K1k5 w - - 0 1";
    running->openingPending = false;
    MatchRecord* done = add("A", "C", MatchRecord::completed, ResultType::draw);
    done->startFen = "8/8/8/8/8/8/8/K1k5 b - - 0 1";
    done->openingPending = false;

    // Unlike a swap, a replacement does rename a completed record: A-C becomes X-C. Only the
    // running A-B is skipped, hence 1.
    EXPECT_EQ(mng->matchRecordList_replace("A", "X"), 1);
    EXPECT_EQ(running->whiteName(), "A");
    EXPECT_EQ(done->whiteName(), "X");

    // The completed record is now waiting again, so the next step meets one running and one
    // waiting record.
    EXPECT_EQ(mng->matchRecordList_reset4reuse(TourMng::TourResetType::all, ""), 1);
    EXPECT_EQ(running->state, MatchRecord::playing);
    EXPECT_EQ(done->state, MatchRecord::unplayed);

    // The return value is 2, the length of the list, although the running record keeps its start
    // position and its openingPending flag. Do not read it as the number of openings changed.
    EXPECT_EQ(mng->matchRecordList_resetAllOpenings(), 2);
    EXPECT_EQ(running->startFen, "8/8/8/8/8/8/8/K1k5 w - - 0 1");
    EXPECT_FALSE(running->openingPending);
    // Only a difference from the old position is checked, not which position or empty text took
    // its place.
    EXPECT_NE(done->startFen, "8/8/8/8/8/8/8/K1k5 b - - 0 1");
}

TEST_F(MatchListEditTest, ReplaceNeverPutsOneNameOnBothSides)
{
    struct Case {
        std::string white, black, expectWhite, expectBlack;
    };
    // Records are stored as (first player = black, second = white); "A-B"
    // below means first player A, second B.
    const std::vector<Case> cases = {
        {"B", "A", "B", "A"},   // A-B: B already there, unchanged
        {"C", "A", "C", "B"},   // A-C gives B-C
        {"A", "C", "B", "C"},   // C-A gives C-B
        {"A", "A", "A", "B"},   // A-A gives B-A: only the first player changes
    };
    // add takes white first, while the notes in the table name the first player, who is black. The
    // row with white C and black A is therefore the one described as A-C.
    for (const auto& c : cases) add(c.white, c.black);
    statsSeeded();

    // Only the first row is left out of the count: renaming its A would give B against B. The A-A
    // row counts once, with just its black side renamed.
    EXPECT_EQ(mng->matchRecordList_replace("A", "B"), 3);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mng->matchRecordList[i]->whiteName(), cases[i].expectWhite);
        EXPECT_EQ(mng->matchRecordList[i]->blackName(), cases[i].expectBlack);
    }
    EXPECT_TRUE(mng->playerMap.empty());

    statsSeeded();
    // A name that no record carries gives 0, and the seeded statistics survive: they are dropped
    // only when a record really changed.
    EXPECT_EQ(mng->matchRecordList_replace("nobody", "X"), 0);
    EXPECT_FALSE(mng->playerMap.empty());   // nothing changed, statistics stay
}

TEST_F(MatchListEditTest, MultiplyAppendsExactCopiesInRounds)
{
    // A result and a move list on this record let the loop below tell a full copy from one that
    // takes over the names alone.
    add("A", "B", MatchRecord::completed, ResultType::loss)->gameMoves = qvgtour::playedMoves({"d2d4"});
    add("A", "C", MatchRecord::playing);
    add("B", "C");
    add("C", "D", MatchRecord::completed, ResultType::draw);

    // The factor is the total number of rounds, not the number added, and the return value is the
    // new length. A factor of 1 leaves 4 records, and 3 gives 4 * 3 = 12.
    EXPECT_EQ(mng->matchRecordList_multiply(1, false), 4);
    EXPECT_EQ(mng->matchRecordList_multiply(3, false), 12);
    std::vector<int> expected(12);
    for (int i = 0; i < 12; ++i) expected[i] = i;
    // Copies do not take over the game index of their original; they continue the numbering, so
    // positions 4 to 11 carry 4 to 11.
    EXPECT_EQ(indexes(*mng), expected);

    for (int i = 4; i < 12; ++i) {
        SCOPED_TRACE(i);
        const MatchRecord* copy = mng->matchRecordList[i];
        // Copies are appended a whole round at a time, so the original is found by the remainder:
        // position 9 repeats record 1, since 9 % 4 = 1.
        const MatchRecord* original = mng->matchRecordList[i % 4];
        // Each copy is an object of its own, so playing or editing it cannot reach the original.
        EXPECT_NE(copy, original);
        EXPECT_EQ(copy->whiteName(), original->whiteName());
        EXPECT_EQ(copy->blackName(), original->blackName());
        EXPECT_EQ(copy->result.result, original->result.result);
        EXPECT_EQ(copy->gameMoves.size(), original->gameMoves.size());
        // No game plays a copy of a running record: it waits to be played.
        EXPECT_EQ(copy->state, original->state == MatchRecord::playing ? MatchRecord::unplayed : original->state);
    }
    EXPECT_EQ(mng->matchRecordList[1]->state, MatchRecord::playing);
}

TEST_F(MatchListEditTest, MultiplyWithNewOpeningsResetsTheCopies)
{
    MatchRecord* r = add("A", "B", MatchRecord::completed, ResultType::win);
    r->startFen = "8/8/8/8/8/8/8/K1k5 w - - 0 1";
    r->openingPending = false;
    // With openings switched off the copy cannot be given a new one, which makes its empty start
    // position and pending flag predictable.
    mng->bookMng.mode = false;

    // The second argument asks for new openings. A result belongs to the opening it was played
    // from, so the copy drops it and waits, while the original keeps its start position.
    EXPECT_EQ(mng->matchRecordList_multiply(2, true), 2);
    const MatchRecord* copy = mng->matchRecordList[1];
    EXPECT_EQ(copy->state, MatchRecord::unplayed);
    EXPECT_TRUE(copy->result.isNone());
    EXPECT_TRUE(copy->startFen.empty());
    EXPECT_TRUE(copy->openingPending);   // openings are off: it keeps needing one
    EXPECT_EQ(r->startFen, "8/8/8/8/8/8/8/K1k5 w - - 0 1");
}

TEST_F(MatchListEditTest, MoveKeepsGameIndexes)
{
    add("A", "B");
    add("C", "D");
    add("E", "F");

    // A target beyond the end is taken as the last place, so A-B lands at position 2.
    EXPECT_TRUE(mng->matchRecordList_move(0, 10));
    EXPECT_EQ(order(*mng), (std::vector<std::string>{"C-D", "E-F", "A-B"}));
    EXPECT_TRUE(mng->matchRecordList_move(2, 0));
    EXPECT_EQ(order(*mng), (std::vector<std::string>{"A-B", "C-D", "E-F"}));
    EXPECT_EQ(indexes(*mng), (std::vector<int>{0, 1, 2}));

    // Here the index is seen to travel with its record: index 0 now stands at position 1. A
    // renumbering by position would give 0, 1, 2.
    mng->matchRecordList_move(0, 1);
    EXPECT_EQ(indexes(*mng), (std::vector<int>{1, 0, 2}));

    // Refused are a move onto the same place, a negative source or target, and a source past the
    // end. A target past the end is refused only if the record already stands last, as 5 then
    // means its own position 2.
    EXPECT_FALSE(mng->matchRecordList_move(1, 1));
    EXPECT_FALSE(mng->matchRecordList_move(-1, 0));
    EXPECT_FALSE(mng->matchRecordList_move(0, -1));
    EXPECT_FALSE(mng->matchRecordList_move(3, 0));
    EXPECT_FALSE(mng->matchRecordList_move(2, 5));   // already last
}

TEST_F(MatchListEditTest, SortByLengthThenPairIdAndRenumber)
{
    struct Row {
        const char* white;
        int32_t len, pair;
    };
    for (const Row& s : std::vector<Row>{{"a", 40, 2}, {"b", 0, 9}, {"c", 40, 1}, {"d", 12, 5}, {"e", 0, 3}}) {
        MatchRecord* r = add(s.white, "z");
        r->gameLen = s.len;
        r->pairId = s.pair;
    }
    using K = TourMng::MatchSortBy;
    // The second key decides only between equal lengths. Length 0 gives e (pair 3) before b (pair
    // 9), then d with 12, then c (pair 1) before a (pair 2) with 40.
    EXPECT_EQ(mng->matchRecordList_sortBy(K::lengths, true, K::pairIds, true), 5);
    EXPECT_EQ(order(*mng), (std::vector<std::string>{"e-z", "b-z", "d-z", "c-z", "a-z"}));
    // None of these records is completed or playing, so all may be renumbered by their new
    // positions.
    EXPECT_EQ(indexes(*mng), (std::vector<int>{0, 1, 2, 3, 4}));

    // With both directions turned the order is the exact reverse, which shows that each key
    // follows its own flag.
    mng->matchRecordList_sortBy(K::lengths, false, K::pairIds, false);
    EXPECT_EQ(order(*mng), (std::vector<std::string>{"a-z", "c-z", "d-z", "b-z", "e-z"}));
}

TEST_F(MatchListEditTest, SortByFaultyEndAndState)
{
    add("ok", "z", MatchRecord::completed, ResultType::win, ReasonType::mate);
    add("crash", "z", MatchRecord::completed, ResultType::win, ReasonType::crash);
    add("wait", "z");
    add("time", "z", MatchRecord::completed, ResultType::loss, ReasonType::timeout);
    add("run", "z", MatchRecord::playing);

    using K = TourMng::MatchSortBy;
    mng->matchRecordList_sortBy(K::crashes, false, K::none, true);
    auto names = order(*mng);
    // A timeout ranks with a crash as a faulty end. There is no second key, so the order of the
    // two is left open and they are compared as a set.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 2), (std::set<std::string>{"crash-z", "time-z"}));

    // Records without a result come first, then wins, then losses. The waiting record precedes the
    // running one although "run" sorts before "wait", so state is weighed before the second key;
    // the white name only puts crash before ok among the wins.
    mng->matchRecordList_sortBy(K::results, true, K::whiteNames, true);
    EXPECT_EQ(order(*mng), (std::vector<std::string>{"wait-z", "run-z", "crash-z", "ok-z", "time-z"}));
}

TEST_F(MatchListEditTest, ResetForReuseByTypeAndName)
{
    MatchRecord* timeout = add("A", "B", MatchRecord::completed, ResultType::win, ReasonType::timeout);
    MatchRecord* crash = add("A", "C", MatchRecord::completed, ResultType::loss, ReasonType::crash);
    MatchRecord* mate = add("B", "C", MatchRecord::completed, ResultType::win, ReasonType::mate);
    MatchRecord* running = add("C", "D", MatchRecord::playing);
    timeout->gameMoves = qvgtour::playedMoves({"e2e4"});
    timeout->startFen = "8/8/8/8/8/8/8/K1k5 w - - 0 1";
    timeout->round = 4;
    mng->elapsed = 50;

    // Only the record that ended by timeout is reset. Its result and moves go, but start position
    // and round stay, so the same game can be played again in its place.
    EXPECT_EQ(mng->matchRecordList_reset4reuse(TourMng::TourResetType::timeout, ""), 1);
    EXPECT_EQ(timeout->state, MatchRecord::unplayed);
    EXPECT_TRUE(timeout->gameMoves.empty());
    EXPECT_TRUE(timeout->result.isNone());
    EXPECT_EQ(timeout->startFen, "8/8/8/8/8/8/8/K1k5 w - - 0 1");
    EXPECT_EQ(timeout->round, 4);
    EXPECT_EQ(mng->elapsed, 0);

    // The name narrows the choice further: the crash happened in A-C, so B finds nothing and A
    // finds one.
    EXPECT_EQ(mng->matchRecordList_reset4reuse(TourMng::TourResetType::crash, "B"), 0);
    EXPECT_EQ(mng->matchRecordList_reset4reuse(TourMng::TourResetType::crash, "A"), 1);
    EXPECT_EQ(crash->state, MatchRecord::unplayed);

    // C-D is the only record with D, and it is in play, so even the widest type resets nothing.
    EXPECT_EQ(mng->matchRecordList_reset4reuse(TourMng::TourResetType::all, "D"), 0);
    EXPECT_EQ(running->state, MatchRecord::playing);   // its game plays on
    EXPECT_EQ(mate->state, MatchRecord::completed);

    // These calls give the type as a number and leave out the name. The mate record, which the
    // timeout and crash resets passed over, is waiting after them.
    mng->matchRecordList_reset4reuse(7);
    mng->matchRecordList_reset4reuse(2);
    EXPECT_EQ(mate->state, MatchRecord::unplayed);
}

TEST_F(MatchListEditTest, ShuffleRenumbersEveryRecord)
{
    for (int i = 0; i < 12; ++i) add("W" + std::to_string(i), "B");
    const auto before = order(*mng);
    EXPECT_EQ(mng->matchRecordList_shuffle(), 12);
    auto after = order(*mng);
    // The new order is random, so only the contents are compared: each pairing must still be there
    // as often as before.
    EXPECT_EQ(std::multiset<std::string>(after.begin(), after.end()),
              std::multiset<std::string>(before.begin(), before.end()));
    std::vector<int> expected(12);
    for (int i = 0; i < 12; ++i) expected[i] = i;
    EXPECT_EQ(indexes(*mng), expected);
}

TEST_F(MatchListEditTest, RenumberingKeepsTheIndexesOfRunningGames)
{
    for (int i = 0; i < 6; ++i) add("W" + std::to_string(i), "B", i == 2 ? MatchRecord::playing : MatchRecord::unplayed);
    MatchRecord* running = mng->matchRecordList[2];
    mng->matchRecordList_shuffle();
    EXPECT_EQ(running->gameIdx, 2);
    // The five waiting records share the numbers the running one leaves free, so together they
    // still cover 0 to 5.
    auto idx = indexes(*mng);
    EXPECT_EQ(std::set<int>(idx.begin(), idx.end()), (std::set<int>{0, 1, 2, 3, 4, 5}));

    using K = TourMng::MatchSortBy;
    mng->matchRecordList_sortBy(K::results, false, K::none, true);   // the running record first
    EXPECT_EQ(mng->matchRecordList[0], running);
    // The running record keeps 2 at the front, and the others take the free numbers in list order,
    // skipping 2: 0, 1, 3, 4, 5.
    EXPECT_EQ(indexes(*mng), (std::vector<int>{2, 0, 1, 3, 4, 5}));
}

TEST_F(MatchListEditTest, ShuffleGamesMovesOnlyWaitingRecords)
{
    // Played and running records are pinned with their indexes; running
    // games find their records by index when they end.
    std::vector<MatchRecord*> pinned;
    for (int i = 0; i < 12; ++i) {
        // The pattern repeats every four records: completed, playing, waiting, waiting. Positions
        // 2, 3, 6, 7, 10 and 11 are thus the ones free to move.
        const int32_t state = i % 4 == 0 ? MatchRecord::completed : (i % 4 == 1 ? MatchRecord::playing : MatchRecord::unplayed);
        MatchRecord* r = add("W" + std::to_string(i), "B", state,
                             state == MatchRecord::completed ? ResultType::draw : ResultType::noresult);
        // Starting at 100 separates index from position, so a renumbering from 0 would be noticed.
        r->gameIdx = 100 + i;
        pinned.push_back(state == MatchRecord::unplayed ? nullptr : r);
    }

    bool moved = false;
    // A shuffle of six records may by chance give the old order, so it is repeated until something
    // moves, at most 20 times. The pinning rules are checked after each attempt.
    for (int attempt = 0; attempt < 20 && !moved; ++attempt) {
        const auto before = order(*mng);
        mng->shuffleGames();
        moved = order(*mng) != before;

        std::set<int> waitingIdx;
        for (int i = 0; i < 12; ++i) {
            const MatchRecord* r = mng->matchRecordList[i];
            if (pinned[i]) {
                EXPECT_EQ(r, pinned[i]);
                EXPECT_EQ(r->gameIdx, 100 + i);
            } else {
                EXPECT_EQ(r->state, MatchRecord::unplayed);
                waitingIdx.insert(r->gameIdx);
            }
        }
        // The waiting records exchange their own indexes among themselves; no new number appears
        // and no pinned one is taken.
        EXPECT_EQ(waitingIdx, (std::set<int>{102, 103, 106, 107, 110, 111}));
        // In list order the waiting records carry ascending indexes.
        int last = -1;
        for (const auto* r : mng->matchRecordList) {
            if (r->state != MatchRecord::unplayed) continue;
            EXPECT_GT(r->gameIdx, last);
            last = r->gameIdx;
        }
    }
    EXPECT_TRUE(moved);
}

TEST_F(MatchListEditTest, MergeTakesOwnership)
{
    add("A", "B");
    // The null entry must be skipped, not stored or counted. The test does not delete the new
    // records, as the manager owns them after the merge.
    std::vector<MatchRecord*> more = {new MatchRecord("C", "D", false, 0, 0), nullptr,
                                      new MatchRecord("E", "F", false, 0, 0)};
    more[0]->gameIdx = 7;
    more[2]->gameIdx = 8;
    EXPECT_EQ(mng->matchRecordList_merge(more), 2);
    EXPECT_EQ(order(*mng), (std::vector<std::string>{"A-B", "C-D", "E-F"}));
    // The incoming indexes 7 and 8 are replaced by the numbers after the list's highest, which is
    // 0.
    EXPECT_EQ(indexes(*mng), (std::vector<int>{0, 1, 2}));
}

TEST_F(MatchListEditTest, MergedAndMultipliedIndexesStayUnique)
{
    // A finishing game completes every record of its index.
    add("A", "B", MatchRecord::completed, ResultType::win)->gameIdx = 5;
    add("A", "C")->gameIdx = 9;
    std::vector<MatchRecord*> more;
    for (int i = 0; i < 3; ++i) {
        more.push_back(new MatchRecord("D", "E" + std::to_string(i), false, 0, 0));
        more.back()->gameIdx = 5 + i;   // clash with the list's own
    }
    more[1]->state = MatchRecord::playing;   // saved while it ran: no game plays it here
    EXPECT_EQ(mng->matchRecordList_merge(more), 3);
    // Numbering goes on from the highest index, 9, for all three merged records. Only the incoming
    // 5 clashed, but 6 and 7 are replaced too, and the gap between 5 and 9 is not filled.
    EXPECT_EQ(indexes(*mng), (std::vector<int>{5, 9, 10, 11, 12}));
    // The caller's pointer still reaches the record, because the merge took over the object itself
    // and changed its state in place.
    EXPECT_EQ(more[1]->state, MatchRecord::unplayed);

    // The five copies continue after 12, so the first of them, at position 5, gets 13.
    EXPECT_EQ(mng->matchRecordList_multiply(2, false), 10);
    const auto idx = indexes(*mng);
    EXPECT_EQ(std::set<int>(idx.begin(), idx.end()).size(), idx.size());
    EXPECT_EQ(idx[5], 13);
}

TEST_F(MatchListEditTest, ShuffleAndSortKeepPlayedIndexes)
{
    // The engine log names a game by its index: played ones keep theirs.
    std::map<const MatchRecord*, int> kept;
    for (int i = 0; i < 10; ++i) {
        // Records 0, 3, 6 and 9 are completed and 4 is playing; these five are the ones whose
        // indexes must survive.
        const int32_t state = i % 3 == 0 ? MatchRecord::completed : (i == 4 ? MatchRecord::playing : MatchRecord::unplayed);
        MatchRecord* r = add("W" + std::to_string(i), "B", state,
                             state == MatchRecord::completed ? ResultType::draw : ResultType::noresult);
        // Lengths fall from 10 for W0 to 1 for W9, so an ascending sort by length has to turn the
        // list round.
        r->gameLen = 10 - i;
        if (state != MatchRecord::unplayed) kept[r] = r->gameIdx;
    }
    // Looks records up by pointer, not by position, because a completed record may move in the
    // list so long as its index stays. Ten distinct indexes show that the renumbered ones avoid
    // the kept ones.
    auto check = [&] {
        std::set<int> all;
        for (const MatchRecord* r : mng->matchRecordList) {
            all.insert(r->gameIdx);
            if (kept.count(r)) {
                EXPECT_EQ(r->gameIdx, kept[r]) << r->whiteName();
            }
        }
        EXPECT_EQ(all.size(), 10u);
    };
    EXPECT_EQ(mng->matchRecordList_shuffle(), 10);
    check();
    using K = TourMng::MatchSortBy;
    EXPECT_EQ(mng->matchRecordList_sortBy(K::lengths, true, K::none, true), 10);
    // W9 is completed and still moves to the front, which shuffleGames would not do to it.
    EXPECT_EQ(mng->matchRecordList.front()->whiteName(), "W9");
    check();
}

TEST_F(MatchListEditTest, GameCountsByFormula)
{
    struct Case {
        TourType type;
        int players, games, rounds, expected;
    };
    // Columns are type, players, games per pair, Swiss rounds and expected count. Five players in
    // a round robin form 10 pairs, times 2 games is 20. A knockout of 8 needs 4 + 2 + 1 = 7. A
    // Swiss of 7 has 3 pairs a round, the odd player not counted, and 6 rounds give 18.
    const std::vector<Case> cases = {
        {TourType::roundRobin, 5, 2, 6, 20}, {TourType::roundRobin, 2, 1, 6, 1},
        {TourType::knockout, 8, 1, 6, 7},    {TourType::knockout, 6, 2, 6, 8},
        {TourType::swiss, 7, 1, 6, 18},      {TourType::swiss, 8, 2, 3, 24},
        {TourType::gauntlet, 8, 2, 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        mng->type = c.type;
        // One manager serves all rows, so the players of the previous row must go first.
        mng->participantList.clear();
        for (int i = 0; i < c.players; ++i) mng->participantList.push_back("E" + std::to_string(i + 1));
        mng->gamePerPair = c.games;
        mng->swissRounds = c.rounds;
        EXPECT_EQ(mng->calcMatchNumber(), c.expected);
    }
}

TEST_F(MatchListEditTest, CalculatedGameNumberChangesNothing)
{
    mng->type = TourType::roundRobin;
    mng->participantList = {"E1", "E2", "E3", "E4"};
    mng->gamePerPair = 2;
    add("X", "Y");
    // Four players form 6 pairs, times 2 games is 12. The list still holds just the unrelated X-Y
    // record, so the number comes from the settings and not from the list.
    EXPECT_EQ(mng->calculateMatchGameNumber(), 12);
    EXPECT_EQ(mng->getMatchRecordListSize(), 1);
}

TEST_F(MatchListEditTest, NewEngineJoinsARoundRobin)
{
    mng->type = TourType::roundRobin;
    mng->participantList = {"E1", "E2", "E3"};
    mng->gamePerPair = 2;
    ASSERT_TRUE(mng->createMatchList());
    ASSERT_EQ(mng->getMatchRecordListSize(), 6);

    // The newcomer meets each of the three others twice. The call enters E4 among the participants
    // itself, and the games already in the list stay.
    EXPECT_EQ(mng->addMatchListForNewEngine("E4"), 6);
    EXPECT_EQ(mng->getMatchRecordListSize(), 12);
    EXPECT_EQ(std::count(mng->participantList.begin(), mng->participantList.end(), "E4"), 1);
    EXPECT_EQ(mng->getMatchRecordListSize("E4"), 6);
    EXPECT_EQ(mng->saveMatchRecordCountdown.load(), 4);

    // Already playing: nothing missing, no duplicated name.
    EXPECT_EQ(mng->addMatchListForNewEngine("E2"), 0);
    EXPECT_EQ(std::count(mng->participantList.begin(), mng->participantList.end(), "E2"), 1);
    EXPECT_EQ(mng->getMatchRecordListSize(), 12);

    // Its games against E4 deleted: only those come back.
    for (int i = mng->getMatchRecordListSize() - 1; i >= 0; --i) {
        const MatchRecord* r = mng->matchRecordList[i];
        if ((r->whiteName() == "E2" && r->blackName() == "E4") || (r->whiteName() == "E4" && r->blackName() == "E2")) {
            ASSERT_TRUE(mng->matchRecordList_erase(i));
        }
    }
    ASSERT_EQ(mng->getMatchRecordListSize(), 10);
    // What is missing is worked out pair by pair: E2 still has its 4 games against E1 and E3, so
    // only the 2 against E4 are added, which makes 6 again.
    EXPECT_EQ(mng->addMatchListForNewEngine("E2"), 2);
    EXPECT_EQ(mng->getMatchRecordListSize("E2"), 6);

    mng->tourState = static_cast<int32_t>(TourMng::TourState::playing);
    // While the tournament is playing, no engine can join and the call returns 0.
    EXPECT_EQ(mng->addMatchListForNewEngine("E5"), 0);
    // Set back by hand so that TearDown does not destroy a manager still marked as playing.
    mng->tourState = 0;
}

}  // namespace
