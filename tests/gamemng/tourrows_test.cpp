// The copies the windows read of the tournament manager: rows, whole
// records, players, technical figures, concurrency and the play marks.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "tourrecordfixture.h"

using namespace quorvel;

namespace {

// Checks the copying accessors through which other threads can read the tournament manager without
// holding pointers into its lists. Tests put records or table entries into a fresh TourMng, fetch
// copies by index or as whole lists, and compare them with what was put in. Indexes outside the
// list must be refused with false or skipped. The last test reads rows while a second thread edits
// the list.
class TourRowsTest : public qvgtour::TourRecordFixture {
protected:
    void SetUp() override
    {
        TourRecordFixture::SetUp();
        mng = std::make_unique<TourMng>();
    }
    void TearDown() override
    {
        mng.reset();
        TourRecordFixture::TearDown();
    }
    MatchRecord* add(const std::string& white, const std::string& black, int32_t state = MatchRecord::unplayed,
                     ResultType result = ResultType::noresult, ReasonType reason = ReasonType::noreason)
    {
        return TourRecordFixture::add(*mng, white, black, state, result, reason);
    }
    std::unique_ptr<TourMng> mng;
};

// Two 32-bit indexes share one 64-bit value, the first in the low half and the last in the high
// half. Records 0 and 3 in play give 3 x 2^32 + 0; with none in play both halves are -1.
TEST_F(TourRowsTest, PlayingRangePacksFirstAndLastRecordInPlay)
{
    struct Case {
        const char* label;
        std::vector<int32_t> states;
        int first, last;
    };
    const int32_t u = MatchRecord::unplayed, p = MatchRecord::playing, c = MatchRecord::completed;
    const std::vector<Case> cases = {
        {"empty list", {}, -1, -1},
        {"none in play", {c, u, u}, -1, -1},
        {"one", {c, p, u}, 1, 1},
        {"first and last", {p, u, c, p}, 0, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        mng = std::make_unique<TourMng>();
        for (int32_t state : k.states) add("W", "B", state);
        const int64_t r = mng->matchRecordList_playingRange();
        // The mask removes the high half, and the cast turns 0xffffffff back into -1.
        EXPECT_EQ(static_cast<int32_t>(r & 0xffffffff), k.first);
        EXPECT_EQ(static_cast<int32_t>(r >> 32), k.last);
    }
}

TEST_F(TourRowsTest, RowCopiesEveryShownField)
{
    MatchRecord* r = add("W", "B", MatchRecord::completed, ResultType::loss, ReasonType::timeout);
    r->result.comment = "flag";
    r->gameMoves = qvgtour::playedMoves({"e2e4", "e7e5", "g1f3"});
    r->gameLen = 5;   // differs from the moves: corrupted
    r->round = 2;
    r->pairId = 7;
    r->openingText = "C20";
    r->human = true;

    MatchRecordRow row;
    ASSERT_TRUE(mng->getMatchRecordRow(0, row));
    // Index 1 is White and index 0 Black, the reverse of the order in which add takes the names.
    EXPECT_EQ(row.players[1], "W");
    EXPECT_EQ(row.players[0], "B");
    EXPECT_EQ(row.state, MatchRecord::completed);
    EXPECT_EQ(row.result.result, ResultType::loss);
    EXPECT_EQ(row.result.reason, ReasonType::timeout);
    EXPECT_EQ(row.result.comment, "flag");
    // Both lengths are kept in the row, 3 moves stored against a gameLen of 5, and their
    // difference sets the corrupted flag.
    EXPECT_EQ(row.moveCount, 3);
    EXPECT_EQ(row.gameLen, 5);
    EXPECT_EQ(row.round, 2);
    EXPECT_EQ(row.pairId, 7);
    EXPECT_EQ(row.gameIdx, 0);
    EXPECT_TRUE(row.human);
    EXPECT_TRUE(row.corrupted);
    EXPECT_EQ(row.openingText, "C20");

    EXPECT_FALSE(mng->getMatchRecordRow(1, row));
    EXPECT_FALSE(mng->getMatchRecordRow(-1, row));

    // Unlike the row, which carries a move count, the full copy brings the moves themselves.
    MatchRecord copy;
    ASSERT_TRUE(mng->copyMatchRecord(0, copy));
    EXPECT_EQ(copy.gameMoves.size(), 3u);
    EXPECT_FALSE(mng->copyMatchRecord(3, copy));

    EXPECT_EQ(mng->getMatchRecordRows().size(), 1u);
    EXPECT_EQ(mng->corruptedMatchRecordCount(), 1);
}

TEST_F(TourRowsTest, PlayMarksSkipRecordsInPlay)
{
    add("A", "B", MatchRecord::completed, ResultType::win);
    MatchRecord* playing = add("B", "C", MatchRecord::playing);
    MatchRecord* waiting = add("C", "A");
    // Marked beforehand and not in the list passed below, so the call has to take this mark away.
    waiting->marked = true;

    // One new mark out of five indexes: 0 counts once although it is given twice, 1 is in play,
    // and 9 and -2 are outside the list.
    EXPECT_EQ(mng->markRecordsForPlay({0, 1, 0, 9, -2}), 1);
    MatchRecord copy;
    ASSERT_TRUE(mng->copyMatchRecord(0, copy));
    EXPECT_TRUE(copy.marked);
    // Marking a finished game makes it playable again, so its old result has to go as well.
    EXPECT_EQ(copy.state, MatchRecord::unplayed);
    EXPECT_EQ(copy.result.result, ResultType::noresult);
    EXPECT_FALSE(playing->marked);
    EXPECT_EQ(playing->state, MatchRecord::playing);
    EXPECT_FALSE(waiting->marked);   // every other mark is cleared
}

TEST_F(TourRowsTest, StatisticsCopiesAndConcurrency)
{
    mng->playerMap["A"] = TourPlayer("A");
    mng->playerNames.insert("A");
    mng->engineStatsMap["A"].nodeTotal = 1000;
    EXPECT_EQ(mng->copyTourPlayerList().size(), 1u);
    EXPECT_EQ(mng->copyPlayerNames().count("A"), 1u);
    EXPECT_EQ(mng->copyEngineStats()["A"].nodeTotal, 1000);

    mng->participantList = {"A", "B"};
    EXPECT_EQ(mng->getParticipantList().size(), 2u);

    // Zero is kept as given and not raised to one.
    mng->setConcurrency(0, true);
    EXPECT_EQ(mng->getConcurrency(), 0);
    EXPECT_TRUE(mng->getConcurrencyThreads());
}

TEST_F(TourRowsTest, RowsReadWhileTheListChanges)
{
    for (int i = 0; i < 50; ++i) add("A", "B");
    std::atomic<bool> stop{false};
    // The one thread that changes the list, so the size it reads for the erase is still right when
    // the erase runs. A round adds one record and removes one, which keeps the list near 50.
    std::thread editor([&] {
        for (int i = 0; i < 200 && !stop; ++i) {
            mng->matchRecordList_move(0, 49);
            MatchRecord* r = new MatchRecord("X", "Y", false, 0, 0);
            mng->matchRecordList_merge({r});
            mng->matchRecordList_erase(mng->getMatchRecordListSize() - 1);
        }
    });
    MatchRecordRow row;
    int seen = 0;
    for (int i = 0; i < 2000; ++i) {
        const int n = mng->getMatchRecordListSize();
        // The size may be out of date by now, so an index just past the end must give false
        // instead of a bad read; such misses are not counted. The max avoids a division by zero
        // for an empty list.
        if (mng->getMatchRecordRow(i % std::max(n, 1), row)) ++seen;
        mng->matchRecordList_playingRange();
    }
    stop = true;
    // The thread uses stop and the manager by reference and has to end before they go away;
    // destroying a std::thread that was not joined ends the program.
    editor.join();
    EXPECT_GT(seen, 0);
}

}  // namespace
