// Openings of the scheduled games: off, a fixed opening, Chess960 positions
// in sequence or shared by all, and sharing within a pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/board/chessboard960.h"
#include "tests/gamemng/quiettourmng.h"
#include "tests/gamemng/tourrecordfixture.h"

using namespace quorvel;
using qvgtour::QuietTourMng;

namespace {

// Fixture whose tests set the opening options on mng.bookMng, build a match list with newList and
// then check startFen, startMoves and openingPending of the records. Options have to be set before
// newList, because the tests expect the openings to be in place as soon as it returns.
class TourOpenings : public qvgtour::TourRecordFixture {
protected:
    void SetUp() override
    {
        TourRecordFixture::SetUp();
        // chessVariant outlives a single test and newList overwrites it, so it is kept here and
        // put back in TearDown. Otherwise the next test in the same process would start under this
        // one's variant.
        savedVariant = chessVariant;
        mng.type = TourType::roundRobin;
        mng.bookMng.mode = true;
    }
    void TearDown() override
    {
        chessVariant = savedVariant;
        TourRecordFixture::TearDown();
    }

    // A new list of the definition under the program's variant.
    void newList(ChessVariant variant, const std::vector<std::string>& players, int gamesPerPair)
    {
        chessVariant = variant;
        mng.participantList = players;
        mng.gamePerPair = gamesPerPair;
        // A gtest ASSERT needs a function returning void, and on failure it leaves only this
        // helper, not the calling test.
        ASSERT_TRUE(mng.createMatchList());
    }

    // Start positions in list order, so a test can compare the sequence as well as the set.
    std::vector<std::string> fens()
    {
        std::vector<std::string> list;
        for (const MatchRecord* r : mng.matchRecordList) list.push_back(r->startFen);
        return list;
    }

    ChessVariant savedVariant = ChessVariant::standard;
    QuietTourMng mng;
};

}  // namespace

TEST_F(TourOpenings, OffLeavesRecordsWaitingUntilReset)
{
    mng.bookMng.mode = false;
    // A selection is set even though the mode is off, so the mode alone accounts for the records
    // still waiting.
    mng.bookMng.selectType = BookSelectType::allnewsequence;
    newList(ChessVariant::chess960, {"E1", "E2", "E3"}, 1);
    for (const MatchRecord* r : mng.matchRecordList) {
        EXPECT_TRUE(r->openingPending);
        EXPECT_TRUE(r->startFen.empty());
    }
    mng.bookMng.mode = true;
    // Three players with one game per pair make 3 records, and the reset counts each of them.
    EXPECT_EQ(mng.matchRecordList_resetAllOpenings(), 3);
    for (const MatchRecord* r : mng.matchRecordList) {
        EXPECT_FALSE(r->openingPending);
        EXPECT_FALSE(r->startFen.empty());
    }
}

TEST_F(TourOpenings, Chess960InSequenceStartsAgainWithANewList)
{
    mng.bookMng.selectType = BookSelectType::allnewsequence;
    const std::vector<std::string> expected = {ChessBoard960::index2Fen(0), ChessBoard960::index2Fen(1),
                                               ChessBoard960::index2Fen(2), ChessBoard960::index2Fen(3),
                                               ChessBoard960::index2Fen(4)};
    // One pair with 5 games makes 5 records, which take indices 0 to 4. The second list must give
    // 0 to 4 again, not 5 to 9.
    newList(ChessVariant::chess960, {"E1", "E2"}, 5);
    EXPECT_EQ(fens(), expected);
    newList(ChessVariant::chess960, {"E1", "E2"}, 5);
    EXPECT_EQ(fens(), expected);
}

TEST_F(TourOpenings, Chess960AllOneGivesEveryRecordTheSamePositionLaterOnes)
{
    mng.bookMng.selectType = BookSelectType::allone;
    newList(ChessVariant::chess960, {"E1", "E2", "E3", "E4"}, 1);
    const std::vector<std::string> list = fens();
    const std::set<std::string> distinct(list.begin(), list.end());
    // Four players make 6 records, yet one position is expected. The ASSERT also guards the
    // dereferences of distinct.begin() below.
    ASSERT_EQ(distinct.size(), 1u);
    EXPECT_FALSE(distinct.begin()->empty());

    auto* later = add(mng, "E1", "E2");
    mng.createOpenings();
    EXPECT_EQ(later->startFen, *distinct.begin());
    EXPECT_FALSE(later->openingPending);
}

TEST_F(TourOpenings, PairSelectOneSharesAcrossAPair)
{
    mng.bookMng.selectType = BookSelectType::allnewsequence;
    mng.bookMng.pairSelectType = BookPairSelectType::one;
    newList(ChessVariant::chess960, {"E1", "E2", "E3"}, 2);
    std::map<int, std::set<std::string>> byPair;
    for (const MatchRecord* r : mng.matchRecordList) byPair[r->pairId].insert(r->startFen);
    ASSERT_EQ(byPair.size(), 3u);
    std::set<std::string> all;
    for (const auto& entry : byPair) {
        EXPECT_EQ(entry.second.size(), 1u);
        all.insert(*entry.second.begin());
    }
    // Three pairs need three positions. Without this check, one position shared by all 6 records
    // would pass the loop above.
    EXPECT_EQ(all.size(), 3u);
}

TEST_F(TourOpenings, PairSelectOneGivesLaterRecordsTheirPairsOpening)
{
    mng.bookMng.selectType = BookSelectType::allnewsequence;
    mng.bookMng.pairSelectType = BookPairSelectType::one;
    newList(ChessVariant::chess960, {"E1", "E2", "E3"}, 2);
    std::map<int, std::string> pairFen;
    // emplace keeps the first position seen for a pair id and ignores the second game's.
    for (const MatchRecord* r : mng.matchRecordList) pairFen.emplace(r->pairId, r->startFen);
    ASSERT_EQ(pairFen.size(), 3u);

    // Records of known pairs, one placed before the others, and one of a new pair.
    const int firstPair = mng.matchRecordList.front()->pairId;
    // Both ids are read before any record is added, since the front and back of the list change
    // below.
    const int lastPair = mng.matchRecordList.back()->pairId;
    auto* early = add(mng, "E2", "E1");
    early->pairId = firstPair;
    {
        std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
        // Moves the last record to the front: [a, b, early] becomes [early, a, b]. The waiting
        // record then precedes those already holding its pair's opening, so a single forward pass
        // that remembers earlier records would not find it.
        std::rotate(mng.matchRecordList.begin(), mng.matchRecordList.end() - 1, mng.matchRecordList.end());
    }
    auto* late = add(mng, "E3", "E1");
    late->pairId = lastPair;
    auto* fresh = add(mng, "E3", "E2");
    fresh->pairId = 1000;
    mng.createOpenings();

    EXPECT_EQ(early->startFen, pairFen[firstPair]);
    EXPECT_EQ(late->startFen, pairFen[lastPair]);
    EXPECT_FALSE(fresh->startFen.empty());
    // The new pair must go on in the sequence, not reuse one of the three positions already given
    // out.
    for (const auto& entry : pairFen) EXPECT_NE(fresh->startFen, entry.second);
    for (const MatchRecord* r : mng.matchRecordList) EXPECT_FALSE(r->openingPending);
}

TEST_F(TourOpenings, PairSelectOne2GamesSharesWithTheReversedColours)
{
    mng.bookMng.selectType = BookSelectType::allnewsequence;
    mng.bookMng.pairSelectType = BookPairSelectType::one2games;
    newList(ChessVariant::chess960, {"E1", "E2"}, 4);
    ASSERT_EQ(mng.matchRecordList.size(), 4u);
    std::map<std::string, std::vector<const MatchRecord*>> byFen;
    for (const MatchRecord* r : mng.matchRecordList) byFen[r->startFen].push_back(r);
    // Four games of one pair split into two positions with two games each.
    ASSERT_EQ(byFen.size(), 2u);
    for (const auto& entry : byFen) {
        ASSERT_EQ(entry.second.size(), 2u);
        // With only two players, White of one game being Black of the other means the colours are
        // swapped.
        EXPECT_EQ(entry.second[0]->whiteName(), entry.second[1]->blackName());
    }
}

TEST_F(TourOpenings, FixedOpeningOverridesEverything)
{
    mng.bookMng.selectType = BookSelectType::allnewsequence;
    const std::string fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    // The opening is stored under the variant that newList sets next. Its two moves give the
    // startMoves size of 2 checked below.
    mng.bookMng.fenMovesMap[ChessVariant::chess960].setup(fen, "e2e4 e7e5");
    newList(ChessVariant::chess960, {"E1", "E2", "E3"}, 1);
    for (const MatchRecord* r : mng.matchRecordList) {
        EXPECT_EQ(r->startFen, fen);
        EXPECT_EQ(r->startMoves.size(), 2u);
        EXPECT_FALSE(r->openingPending);
    }
}
