// The tournament manager: which records start on a tick (concurrency, GPU
// and human priority, thread budgets, selections), byes, the end of a round
// and of the tournament, stop and shut-down, deferred writes, and whole
// tournaments of real engines (round robin, gauntlet, knockout, a stopped
// and resumed tournament, very fast games at concurrency 4).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/base/helpers.h"
#include "engine/configs/configmng.h"
#include "engine/driver/engine.h"
#include "engine/player/player.h"
#include "engine/pool/playermng.h"
#include "game/tourmng/tourfilemng.h"
#include "game/tourmng/tourmng.h"
#include "common/filehooks.h"
#include "common/testdata.h"
#include "tests/gamemng/quiettourmng.h"
#include "tests/gamemng/tourrecordfixture.h"

using namespace quorvel;
using namespace std::chrono_literals;
using qvgtour::QuietTourMng;

namespace {

// Tests the tournament manager in two ways. The TourMngLogic tests fill the record list by hand
// and call playMatches() or tick() themselves, so the test decides when something happens. The
// TourMngEngines tests let real engine processes play whole tournaments within a time limit and
// then compare three accounts of them: the match records, the PGN log and the player statistics.
// There EngineTour owns the manager, counts ended games, gathers process ids and shuts everything
// down at the end. Those tests are skipped when a program they need is missing.
bool tourWaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is asked before the clock, so one that already holds gives true even with a
    // limit of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison or a count of 0 games and not as an exception.
std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// `mng` is a member, so its destructor, which removes the remaining games, runs after TearDown();
// the ticking has to be stopped earlier, before the base fixture takes its set-up down.
class TourMngLogic : public qvgtour::TourRecordFixture {
protected:
    void SetUp() override
    {
        TourRecordFixture::SetUp();
        // The state is set by hand instead of through startTournament(), so playMatches() acts
        // while no ticking has been started.
        mng.tourState = static_cast<int32_t>(TourMng::TourState::playing);
    }
    void TearDown() override
    {
        mng.stopTicking();
        TourRecordFixture::TearDown();
    }
    // Humans play these games: they never move, so they run until removed.
    QuietTourMng mng;
};

}  // namespace

// The GPU record, index 1, is started ahead of index 0, and the rest follow in list order. Running
// games still count as uncompleted, hence 3 after three starts.
TEST_F(TourMngLogic, GpuRecordStartsFirstThenTheOthersInOrder)
{
    mng.concurrency = 3;
    add(mng, "A", "B");
    add(mng, "C", "D")->gpu = true;
    add(mng, "E", "F");
    mng.playMatches();
    EXPECT_EQ(mng.gameOrder(), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(mng.uncompletedMatches(), 3);
    EXPECT_TRUE(mng.isTherePlayingMatch());
    EXPECT_EQ(mng.count(TourEvent::matchStarted), 3);
    // A full game list stops the next call before it looks at the records.
    add(mng, "G", "H");
    mng.playMatches();
    EXPECT_EQ(mng.gameList_size(), 3);
}

// Concurrency would allow all three games, but the kinds limit it: the GPU game (2) starts first,
// then the first human game (0), and the second human game (1) has to wait. Calling again while
// both run adds nothing.
TEST_F(TourMngLogic, OneGpuAndOneHumanGameAtATime)
{
    mng.concurrency = 4;
    add(mng, "A", "B")->human = true;
    add(mng, "C", "D")->human = true;
    add(mng, "E", "F")->gpu = true;
    mng.playMatches();
    EXPECT_EQ(mng.gameOrder(), (std::vector<int>{2, 0}));
    mng.playMatches();
    EXPECT_EQ(mng.gameList_size(), 2);
}

TEST_F(TourMngLogic, ThreadBudgetLimitsConcurrentGames)
{
    struct Case {
        int threads;
        bool ponder;
        int records;
        int expectedGames;
    };
    // Two threads each: two games; pondering doubles a record: one game; a
    // record larger than the budget still starts when nothing plays.
    const Case cases[] = {{2, false, 4, 2}, {2, true, 4, 1}, {8, false, 1, 1}};
    for (const auto& c : cases) {
        QuietTourMng m;
        m.tourState = static_cast<int32_t>(TourMng::TourState::playing);
        m.concurrency = 4;
        // With this flag `concurrency` is a budget of 4 threads, not of 4 games. overrideMode lets
        // the manager's own thread and ponder options apply to the players, so the cases can set
        // the cost of a record.
        m.concurrencyThreads = true;
        m.overrideMode = true;
        m.threadsOption.spinValue = c.threads;
        m.ponderOption.checkValue = c.ponder;
        for (int i = 0; i < c.records; ++i) add(m, "W" + std::to_string(i), "B" + std::to_string(i));
        m.playMatches();
        EXPECT_EQ(m.gameList_size(), c.expectedGames) << c.threads << " " << c.ponder;
        const auto brief = m.getBrief();
        EXPECT_EQ(brief.at("playing"), c.expectedGames);
        // The brief must report the threads in use, which for the three cases is 2 games of 2, 1
        // game of 4, and 1 game of 8, the last one beyond the budget of 4.
        EXPECT_EQ(brief.at("threads"), c.expectedGames * (c.ponder ? 2 * c.threads : c.threads));
    }
}

// Record 0 is unmarked and comes first in the list, so starting only index 1 shows that the mark
// decides and not the order.
TEST_F(TourMngLogic, SelectedPurposePlaysOnlyMarkedRecordsThenFinishes)
{
    mng.concurrency = 4;
    add(mng, "A", "B");
    auto* marked = add(mng, "C", "D");
    marked->marked = true;
    mng.tourPurpose = static_cast<int32_t>(TourPurpose::selected);
    mng.playMatches();
    EXPECT_EQ(mng.gameOrder(), (std::vector<int>{1}));

    // The marked game is over and gone: nothing of the selection is left.
    mng.removeAllGames();
    {
        std::lock_guard<std::mutex> lock(mng.gameListMutex);
        mng.gameList.clear();
    }
    // Completing the record by hand leaves no marked one waiting. The next playMatches() must then
    // finish the tournament although record 0 is still unplayed, and must leave that record as it
    // is.
    marked->state = MatchRecord::completed;
    marked->result = Result(ResultType::draw);
    mng.playMatches();
    EXPECT_EQ(mng.tourState.load(), static_cast<int32_t>(TourMng::TourState::finished));
    EXPECT_EQ(mng.count(TourEvent::tourStopped), 1);
    EXPECT_EQ(mng.getMatchRecord(0)->state, MatchRecord::unplayed);
}

TEST_F(TourMngLogic, ByeIsAWinNeverAGameAndABrokenRecordIsAnError)
{
    mng.concurrency = 4;
    auto* bye = add(mng, "A", "");      // a bye that came back waiting
    auto* none = add(mng, "", "");
    // The complaint about the record without players goes to stderr. It is captured to check that
    // it appears, and that the bye of A is not reported as broken too.
    testing::internal::CaptureStderr();
    mng.playMatches();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(bye->state, MatchRecord::completed);
    EXPECT_EQ(bye->result.result, ResultType::win);
    EXPECT_EQ(none->state, MatchRecord::error);
    EXPECT_NE(err.find("Error: match record invalid or missing players "), std::string::npos) << err;
    EXPECT_EQ(err.find("names: , A"), std::string::npos) << err;
    EXPECT_EQ(mng.gameList_size(), 0);
    EXPECT_EQ(mng.getBrief().at("error"), 1);
}

// Three players make two records in round 0: one pair and one bye, told apart by the empty black
// name. The bye is already completed when the list is made, so the pair's game is the only one to
// wait for.
TEST_F(TourMngLogic, KnockoutOfThreeBeginsWithAWonByeAndPairsTheNextRound)
{
    setEngines({"E1", "E2", "E3"});
    mng.type = TourType::knockout;
    mng.participantList = {"E1", "E2", "E3"};
    mng.tourState = static_cast<int32_t>(TourMng::TourState::idle);
    ASSERT_TRUE(mng.createMatchList());
    EXPECT_EQ(mng.count(TourEvent::matchListLoaded), 1);
    int byes = 0;
    MatchRecord* game = nullptr;
    for (auto* r : mng.matchRecordList) {
        if (r->blackName().empty()) {
            ++byes;
            EXPECT_EQ(r->state, MatchRecord::completed);
            EXPECT_EQ(r->result.result, ResultType::win);
        } else {
            game = r;
        }
    }
    ASSERT_EQ(byes, 1);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(mng.matchRecordList.size(), 2u);

    // The pair's game is won: the final is made when the game list is empty.
    game->state = MatchRecord::completed;
    game->result = Result(ResultType::win);
    mng.tourState = static_cast<int32_t>(TourMng::TourState::playing);
    mng.concurrency = 4;   // nothing waits, so only the end of the round acts
    mng.playMatches();
    EXPECT_EQ(mng.count(TourEvent::nextRoundCreated), 1);
    // Rounds count from 0, so the final, the third record, has round 1. One finalist is the winner
    // of the pair, here White.
    ASSERT_EQ(mng.matchRecordList.size(), 3u);
    const MatchRecord* final = mng.matchRecordList.back();
    EXPECT_EQ(final->round, 1);
    std::set<std::string> finalists = {final->whiteName(), final->blackName()};
    EXPECT_TRUE(finalists.count(game->whiteName()));
    // A new round asks for a deferred write. The count starts at 4 and the file is written when a
    // tick takes it below zero, which is the fifth one.
    EXPECT_EQ(mng.saveMatchRecordCountdown.load(), 4);
}

TEST_F(TourMngLogic, SwissOfThreeGivesEachRoundAByeToAnotherPlayerAndEnds)
{
    setEngines({"E1", "E2", "E3"});
    mng.type = TourType::swiss;
    mng.swissRounds = 2;
    mng.participantList = {"E1", "E2", "E3"};
    ASSERT_TRUE(mng.createMatchList());
    mng.concurrency = 4;
    std::set<std::string> byePlayers;
    // A set of two names has no colours, so A-B and B-A are the same entry and a repeated pairing
    // makes the insert fail.
    std::set<std::set<std::string>> pairs;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Each round of three players adds one game and one bye, so there are 2 records in round 0
        // and 4 once round 1 is paired.
        ASSERT_EQ(mng.matchRecordList.size(), 2u * (round + 1));
        for (auto* r : mng.matchRecordList) {
            if (r->round != round) continue;
            if (r->blackName().empty()) {
                EXPECT_EQ(r->state, MatchRecord::completed);
                byePlayers.insert(r->whiteName());
                continue;
            }
            EXPECT_TRUE(pairs.insert({r->whiteName(), r->blackName()}).second) << "pair met twice";
            r->state = MatchRecord::completed;
            r->result = Result(ResultType::draw);
        }
        // With the round's game completed, the first call pairs round 1. The second finds both
        // swissRounds played and finishes, which is why one nextRoundCreated is expected and not
        // two.
        mng.playMatches();
    }
    EXPECT_EQ(byePlayers.size(), 2u);
    EXPECT_EQ(mng.count(TourEvent::nextRoundCreated), 1);
    EXPECT_EQ(mng.tourState.load(), static_cast<int32_t>(TourMng::TourState::finished));
    EXPECT_EQ(mng.getBrief().at("error"), 0);
}

TEST_F(TourMngLogic, StopPutsPlayingRecordsBackAndIgnoresTheirGames)
{
    mng.concurrency = 2;
    add(mng, "A", "B");
    add(mng, "C", "D");
    mng.playMatches();
    ASSERT_EQ(mng.gameList_size(), 2);
    // The pointer is kept because the stopped game stays in the list after the stop; later it
    // plays the part of a late result from an old run.
    Game* first = mng.gameList_at(0);
    mng.stopTournament();
    EXPECT_EQ(first->getState(), GameState::stopped);
    EXPECT_EQ(mng.uncompletedMatches(), 2);
    EXPECT_FALSE(mng.isTherePlayingMatch());
    EXPECT_EQ(mng.count(TourEvent::tourStopped), 1);
    // A second stop has nothing to do and must not raise tourStopped again.
    mng.stopTournament();
    EXPECT_EQ(mng.count(TourEvent::tourStopped), 1);

    // Played anew at once: the old stopped game must not end the new one.
    mng.startTournament(TourPurpose::normal);
    mng.stopTicking();
    // The two stopped games still take places in the list, so a concurrency of 2 would leave no
    // room. With 4 there is space for both records to be played anew, as games 2 and 3 of the
    // list.
    mng.concurrency = 4;   // the two stopped games are still listed
    mng.playMatches();
    ASSERT_EQ(mng.gameList_size(), 4);
    // The old game and the new one belong to the same record, so the index alone cannot tell them
    // apart. The stopped one must be ignored: record 0 goes on playing and no matchEnded is
    // raised.
    mng.matchCompleted(first);
    EXPECT_EQ(mng.getMatchRecord(0)->state, MatchRecord::playing);
    EXPECT_EQ(mng.count(TourEvent::matchEnded), 0);

    // A result whose record was renumbered away still counts as an ended game.
    {
        std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
        // After this the game at list position 2, begun for record 0, finds no record with its
        // index. Its end is still announced and a write requested, but neither record may be
        // marked completed by it.
        mng.matchRecordList[0]->gameIdx = 99;
    }
    // Cleared first, so that the 4 read below can only come from the matchCompleted() call that
    // follows.
    mng.saveMatchRecordCountdown = -1;
    mng.matchCompleted(mng.gameList_at(2));
    EXPECT_EQ(mng.count(TourEvent::matchEnded), 1);
    EXPECT_EQ(mng.getMatchRecord(0)->state, MatchRecord::playing);
    EXPECT_EQ(mng.getMatchRecord(1)->state, MatchRecord::playing);
    EXPECT_EQ(mng.saveMatchRecordCountdown.load(), 4);
}

TEST_F(TourMngLogic, FlipStartsOnlyWithWaitingRecords)
{
    // With an empty list there is nothing to play, so the flip must not start anything. Once a
    // record waits, the same call starts the tournament, and the next one stops it and leaves the
    // state idle.
    mng.tourState = static_cast<int32_t>(TourMng::TourState::finished);
    mng.flipTournament();
    EXPECT_EQ(mng.count(TourEvent::tourStarted), 0);
    add(mng, "A", "B");
    mng.flipTournament();
    mng.stopTicking();
    EXPECT_EQ(mng.tourState.load(), static_cast<int32_t>(TourMng::TourState::playing));
    mng.flipTournament();
    EXPECT_EQ(mng.tourState.load(), static_cast<int32_t>(TourMng::TourState::idle));
}

// A knockout stopped between two rounds has every game played: starting it
// plays on with the next round; after its final it stays finished.
TEST_F(TourMngLogic, FlipGoesOnWithAKnockoutsNextRound)
{
    // With lastRound 1 the game stands for the final, so nothing is left to play. With lastRound 0
    // the bye of E3 and the win of E1 are both in round 0, and those two winners still need a game
    // in round 1.
    for (const int lastRound : {1, 0}) {
        SCOPED_TRACE(lastRound);
        mng.reset();
        mng.type = TourType::knockout;
        mng.setupRunningTourData();
        auto* bye = add(mng, "E3", "", MatchRecord::completed, ResultType::win);
        bye->round = 0;
        bye->pairId = 1;
        auto* game = add(mng, "E1", "E2", MatchRecord::completed, ResultType::win, ReasonType::mate);
        game->round = lastRound;
        game->pairId = 2;
        mng.tourState = static_cast<int32_t>(TourMng::TourState::idle);
        EXPECT_EQ(mng.hasGamesToPlay(), lastRound == 0);
        // The event list keeps growing through both passes, so the checks compare differences and
        // not totals.
        const int started = mng.count(TourEvent::tourStarted);
        mng.flipTournament();
        mng.stopTicking();
        EXPECT_EQ(mng.count(TourEvent::tourStarted) - started, lastRound == 0 ? 1 : 0);
        if (lastRound != 0) continue;
        const int rounds = mng.count(TourEvent::nextRoundCreated);
        // Starting alone does not pair anybody; the next round is made here, and the list grows
        // beyond its two records.
        mng.playMatches();
        mng.stopTicking();
        EXPECT_EQ(mng.count(TourEvent::nextRoundCreated) - rounds, 1);
        EXPECT_GT(mng.getMatchRecordListSize(), 2);
    }
}

TEST_F(TourMngLogic, QueriesOverTheList)
{
    add(mng, "A", "B", MatchRecord::completed, ResultType::win);
    add(mng, "A", "C", MatchRecord::playing);
    add(mng, "rm::u:E", "A", MatchRecord::playing);
    add(mng, "B", "C");
    // A is named in records 0, 1 and 2, whichever colour it has, and C in records 1 and 3.
    EXPECT_EQ(mng.getMatchRecordListSize("A"), 3);
    EXPECT_EQ(mng.getMatchRecordListSize("C"), 2);
    // The list holds indexes 0 to 3; an index past the end or below zero gives nullptr.
    EXPECT_EQ(mng.getMatchRecord(4), nullptr);
    EXPECT_EQ(mng.getMatchRecord(-1), nullptr);
    EXPECT_TRUE(mng.areThereRemotePlayers());
    EXPECT_TRUE(mng.therePlayedMatches());
    // Two indexes packed into one 64-bit number: the first playing record, 1, in the low 32 bits
    // and the last, 2, in the high ones. The cast to int64_t comes before the shift, as 2 << 32
    // does not fit an int.
    EXPECT_EQ(mng.matchRecordList_playingRange(), (int64_t(2) << 32) | 1);
    EXPECT_EQ(mng.getRealParticipantList(), (std::vector<std::string>{"B", "A", "C", "rm::u:E"}));
    EXPECT_EQ(mng.getRealGauntletNameSet(), (std::set<std::string>{"A"}));
    mng.gauntletNameSet = {"A"};
    // The check passes while the gauntlet name A is among the participants and fails as soon as A
    // is taken out.
    mng.participantList = {"B", "A"};
    EXPECT_TRUE(mng.checkGauntletName());
    mng.participantList = {"B"};
    EXPECT_FALSE(mng.checkGauntletName());
}

TEST_F(TourMngLogic, CountdownsWriteOnTheFifthTickAndFlushWithinTwo)
{
    qvgtest::installFileHooks();
    qvgtest::TempDir dir;
    tourFileMng.folder = dir.path();
    TourMng m;
    m.initData();
    const std::string path = m.backupMng.getMainJsonPath();
    EXPECT_EQ(path, dir.file("quorvelplaying.json"));
    add(m, "E1", "E2");

    m.requestSaveMatchRecords();
    // A second request while one is pending does not put the write off: it still comes on the
    // fifth tick.
    m.requestSaveMatchRecords();
    // From 4 the count goes 3, 2, 1, 0 in these ticks, and no file may exist yet. The fifth tick
    // takes it to -1 and starts the write.
    for (int i = 0; i < 4; ++i) {
        m.tick();
        EXPECT_FALSE(std::filesystem::exists(path)) << i;
    }
    m.tick();
    // The tick hands the write to the writer thread.
    m.waitForPlayingFileWrites();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_LT(m.saveMatchRecordCountdown.load(), 0);
    // The file is removed so that finding it again proves a new write.
    std::filesystem::remove(path);

    m.requestSaveMatchRecords();
    m.flushData();
    // Flushing shortens the wait instead of writing at once: from 1 the first tick leaves 0 and no
    // file, the second goes below zero and writes.
    EXPECT_EQ(m.saveMatchRecordCountdown.load(), 1);
    m.tick();
    EXPECT_FALSE(std::filesystem::exists(path));
    m.tick();
    m.waitForPlayingFileWrites();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(dir.file("tourbk")));

    // Shutting down writes a save still pending.
    std::filesystem::remove(path);
    {
        TourMng other;
        other.initData();
        add(other, "E1", "E3");
        other.requestSaveMatchRecords();
        other.shutdownTour();
        EXPECT_LT(other.saveMatchRecordCountdown.load(), 0);
    }
    // E3 occurs only in the records of `other`, so finding it shows that the shut-down wrote that
    // manager's state.
    EXPECT_NE(readAll(path).find("E3"), std::string::npos);
    tourFileMng.folder.clear();
}

// ---- real engines ----

namespace {

// ASSERT_TRUE leaves this function alone, not the SetUp() that calls it: a failed insert is
// reported here and the set-up goes on with the next engine.
void addEngine(const std::string& name, const std::string& program, Protocol protocol)
{
    auto config = new Config();
    config->name = config->fullName = name;
    config->protocol = protocol;
    config->command = program;
    config->detailsPending = false;
    ASSERT_TRUE(configMng.insert(config, true));
}

// The tests of the manager's bookkeeping allow a generous margin, so a
// machine busy with other work does not decide their games on time; the
// time-loss test itself keeps a small one.
TimeControllerRecord timeControl(TimeControlMode mode, int value, double time, double increment,
                                 double margin = 1.0)
{
    TimeControllerRecord r;
    // For example, (standard, 0, 1, 0.01, 0.2) is one second a game plus 0.01 a move with a margin
    // of 0.2, while (depth, 4, 0, 0) is a search to depth 4 without a clock.
    r.timeController.setup(mode, value, time, increment, margin);
    return r;
}

// A tournament of real engines with PGN logging into `dir`.
struct EngineTour {
    explicit EngineTour(const qvgtest::TempDir& dir)
    {
        mng.gameConfig.mode = true;
        mng.gameConfig.tablebase = false;
        mng.gameConfig.scoreDrawMode = false;
        // Caps the length of a game, which bounds the time a whole tournament takes. The knockout
        // test raises this to 300, as early draws would bring it extra tie-breaks.
        mng.gameConfig.drawIfGameLengthOver = 60;
        mng.bookMng.mode = false;
        mng.logMode = true;
        mng.pgnLogMode = true;
        // All games go to one file, so the tests can count and compare them in a single read. A
        // second EngineTour on the same `dir` adds to that file.
        mng.pgnLogOneFile = true;
        mng.pgnLogPath = dir.file("tour.pgn");
        mng.event = "Engine test";
        mng.site = "Here";
        mng.overrideMode = false;
        mng.tourEventFunc = [this](TourEvent e, int) {
            // The counter is atomic because the event can be raised on another thread while the
            // test thread polls it.
            if (e == TourEvent::matchEnded) ++ended;
        };
    }
    // The shut-down comes first, so that no game is still being played when the games are
    // released. expectNoProcessLeft() may already have shut the manager down; a second call has to
    // be harmless.
    ~EngineTour()
    {
        mng.shutdownTour();
        EXPECT_TRUE(qvgtour::releaseGames(mng));
    }

    void setTimeControl(const TimeControllerRecord& tc)
    {
        mng.setTourTimeControl(tc);
    }

    // Notes engine process ids while the tournament runs.
    bool runUntilFinished(std::chrono::seconds limit)
    {
        // Returns false when the limit passes and leaves the tournament running; the destructor
        // then ends it. The process ids are sampled at each poll, about every 50 ms.
        const auto end = std::chrono::steady_clock::now() + limit;
        // A console tournament is over when it has ended the program: its
        // state turns finished before the last file work and the report.
        const auto over = [this] {
            if (mng.consoleMode) return finishedByConsole.load();
            return mng.tourState.load() == static_cast<int32_t>(TourMng::TourState::finished);
        };
        while (!over()) {
            if (std::chrono::steady_clock::now() > end) return false;
            notePids();
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    void notePids()
    {
        // The manager changes the list on its own threads, so it is walked under its mutex. `pids`
        // needs no lock, as the test thread alone uses it.
        std::lock_guard<std::mutex> lock(mng.gameListMutex);
        for (Game* g : mng.gameList) {
            for (Side side : {Side::white, Side::black}) {
                auto engine = dynamic_cast<Engine*>(g->getPlayer(side));
                // A player need not be an engine, and an engine without a started process has no
                // positive id; both are passed over. The set keeps an id once however often it is
                // seen.
                if (engine && engine->getPid() > 0) pids.insert(engine->getPid());
            }
        }
    }

    void expectNoProcessLeft()
    {
        mng.shutdownTour();
        // A killed engine is gone once the system has reaped it.
        for (int pid : pids) EXPECT_TRUE(tourWaitFor([pid] { return !isRunning(pid); }, 5000ms)) << pid;
    }

    TourMng mng;
    std::atomic<int> ended{0};
    // Set by the endProgram callback that a console test installs, and read by runUntilFinished().
    // Without such a callback a console run would wait until its limit.
    std::atomic<bool> finishedByConsole{false};
    std::set<int> pids;
};

struct PgnGame {
    std::map<std::string, std::string> tags;
};

// The games of a PGN text, by their tags.
std::vector<PgnGame> pgnGames(const std::string& text)
{
    std::vector<PgnGame> games;
    std::istringstream in(text);
    std::string line;
    bool inTags = false;
    while (std::getline(in, line)) {
        if (line.rfind("[", 0) == 0) {
            // The first tag line after other text, or at the start, opens a new game; the tag
            // lines after it belong to the same one.
            if (!inTags) games.emplace_back();
            inTags = true;
            const auto space = line.find(' ');
            const auto q1 = line.find('"'), q2 = line.rfind('"');
            if (space != std::string::npos && q1 != std::string::npos && q2 > q1) {
                // In [White "tmng-sf-a"] the space is at 6 and the quotes at 7 and 17, so the key
                // is the 5 characters from 1 and the value the 9 characters from 8. The value may
                // be empty, as the two quotes then still differ in position.
                games.back().tags[line.substr(1, space - 1)] = line.substr(q1 + 1, q2 - q1 - 1);
            }
        } else {
            inTags = false;
        }
    }
    return games;
}

// pgn-extract reads the file without a word on its error stream.
void expectCleanPgn(const std::string& pgnExtract, const qvgtest::TempDir& dir, const std::string& path,
                    size_t games)
{
    const std::string out = dir.file("check.out"), err = dir.file("check.err");
    const std::string cmd = "timeout 30 " + pgnExtract + " -s -o " + out + " " + path + " 2>" + err + " >/dev/null";
    // `timeout` ends a hanging run after 30 seconds with a status other than 0, so this also
    // catches a tool that never returns.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(readAll(err), "");
    // Counts the games in what pgn-extract wrote out, so a game it could not take in is missed
    // here.
    EXPECT_EQ(pgnGames(readAll(out)).size(), games);
}

// Every record completed, its game once in the PGN log with its round and
// result, no game lost by a fault of the program, and statistics that agree.
void expectTournamentPlayed(TourMng& mng, const std::vector<PgnGame>& pgn)
{
    std::map<std::string, int> points;   // half points per player from the records
    // Multisets, because two games of a pair can share colours, round and result. With plain sets
    // a game missing from the log, or logged twice, could go unnoticed.
    std::multiset<std::string> recordKeys, pgnKeys;
    for (const MatchRecord* r : mng.matchRecordList) {
        EXPECT_EQ(r->state, MatchRecord::completed) << r->toString();
        if (r->blackName().empty() || r->whiteName().empty()) {
            // One of the two names is empty, so joining them gives the player with the bye. No
            // game was played, so no key is added for the PGN comparison.
            points[r->whiteName() + r->blackName()] += 2;   // a bye is a won game
            continue;
        }
        EXPECT_FALSE(r->result.isNone()) << r->toString();
        EXPECT_NE(r->result.reason, ReasonType::crash) << r->toString();
        EXPECT_NE(r->result.reason, ReasonType::illegalmove) << r->toString();
        EXPECT_NE(r->result.reason, ReasonType::timeout) << r->toString();
        const std::string result = resultType2String(r->result.result, false);
        // A key looks like A|B|0|1-0. The round and the result are compared as text, so they must
        // be spelled as the log spells them in its tags.
        recordKeys.insert(r->whiteName() + "|" + r->blackName() + "|" + std::to_string(r->round) + "|" + result);
        // Half points for White: 2 for a win, 1 for a draw, 0 for a loss. Black gets the rest, so
        // every game hands out 2.
        const int white = r->result.result == ResultType::win ? 2 : r->result.result == ResultType::draw ? 1 : 0;
        points[r->whiteName()] += white;
        points[r->blackName()] += 2 - white;
    }
    for (const auto& g : pgn) {
        // Checked first, because at("Round") would throw on a missing tag and end the test without
        // this message.
        ASSERT_TRUE(g.tags.count("Round")) << "no Round tag";
        pgnKeys.insert(g.tags.at("White") + "|" + g.tags.at("Black") + "|" + g.tags.at("Round") + "|" +
                       g.tags.at("Result"));
        EXPECT_EQ(g.tags.at("Event"), "Engine test");
    }
    EXPECT_EQ(recordKeys, pgnKeys);

    // playerMap is filled by this call, so it has to come before the lookups. score() is expected
    // in half points too, with a bye worth 2.
    mng.createTournamentStats(nullptr, nullptr);
    for (const auto& entry : points) {
        auto it = mng.playerMap.find(entry.first);
        ASSERT_NE(it, mng.playerMap.end()) << entry.first;
        EXPECT_EQ(it->second.score(), entry.second) << entry.first;
    }
}

class TourMngEngines : public ::testing::Test {
protected:
    void SetUp() override
    {
        sf = qvgtest::findProgram("stockfish");
        fm = qvgtest::findProgram("fairymax");
        pgnExtract = qvgtest::findProgram("pgn-extract");
        // The skip returns before any engine is added, yet gtest still runs TearDown(), which then
        // removes names that were never inserted.
        if (sf.empty() || fm.empty() || pgnExtract.empty()) GTEST_SKIP() << "stockfish, fairymax or pgn-extract missing";
        qvgtest::installFileHooks();
        // Three entries share one program under different names, since the records, the log and
        // the statistics tell players apart by name. The fourth talks the WinBoard protocol
        // instead of UCI.
        addEngine("tmng-sf-a", sf, Protocol::uci);
        addEngine("tmng-sf-b", sf, Protocol::uci);
        addEngine("tmng-sf-c", sf, Protocol::uci);
        addEngine("tmng-fm", fm, Protocol::wb);
        tourFileMng.folder = dir.path();
    }
    void TearDown() override
    {
        for (const char* n : {"tmng-sf-a", "tmng-sf-b", "tmng-sf-c", "tmng-fm"}) configMng.remove(n);
        tourFileMng.folder.clear();
    }

    std::string sf, fm, pgnExtract;
    qvgtest::TempDir dir;
};

}  // namespace

TEST_F(TourMngEngines, RoundRobinOfThreeEnginesAtThreeConcurrentGames)
{
    EngineTour tour(dir);
    TourMng& mng = tour.mng;
    mng.initData();
    mng.type = TourType::roundRobin;
    mng.gamePerPair = 2;
    mng.participantList = {"tmng-sf-a", "tmng-sf-b", "tmng-fm"};
    mng.concurrency = 3;
    // A WinBoard engine that starts slowly on a busy machine is let play
    // before it has answered; a depth limit has no clock to lose on.
    tour.setTimeControl(timeControl(TimeControlMode::depth, 4, 0, 0));
    ASSERT_TRUE(mng.createMatchList());
    // Three players form three pairs, and with two games per pair that makes 6 records.
    ASSERT_EQ(mng.getMatchRecordListSize(), 6);
    mng.startTournament(TourPurpose::normal);
    ASSERT_TRUE(tour.runUntilFinished(120s)) << mng.getBrief().at("completed");

    EXPECT_EQ(tour.ended.load(), 6);
    const std::string pgn = readAll(dir.file("tour.pgn"));
    expectCleanPgn(pgnExtract, dir, dir.file("tour.pgn"), 6);
    expectTournamentPlayed(mng, pgnGames(pgn));
    EXPECT_EQ(mng.getPGNForAllPlayedRecords().empty(), false);
    EXPECT_TRUE(std::filesystem::exists(mng.backupMng.getMainJsonPath()));
    tour.expectNoProcessLeft();
}

TEST_F(TourMngEngines, GauntletPlaysOnlyTheGauntletPlayersGames)
{
    EngineTour tour(dir);
    TourMng& mng = tour.mng;
    mng.initData();
    mng.type = TourType::gauntlet;
    mng.gamePerPair = 2;
    mng.participantList = {"tmng-sf-a", "tmng-sf-b", "tmng-sf-c"};
    // One player against two opponents with two games each gives 4 records; a round robin of the
    // same three would give 6.
    mng.gauntletNameSet = {"tmng-sf-a"};
    mng.concurrency = 2;
    // Which games are played is the point, not the clock: a two-second game
    // is lost on time when a busy machine starves an engine for a move.
    tour.setTimeControl(timeControl(TimeControlMode::depth, 4, 0, 0));
    ASSERT_TRUE(mng.createMatchList());
    ASSERT_EQ(mng.getMatchRecordListSize(), 4);
    mng.startTournament(TourPurpose::normal);
    ASSERT_TRUE(tour.runUntilFinished(120s));

    const auto games = pgnGames(readAll(dir.file("tour.pgn")));
    expectCleanPgn(pgnExtract, dir, dir.file("tour.pgn"), 4);
    expectTournamentPlayed(mng, games);
    for (const auto& g : games) {
        EXPECT_TRUE(g.tags.at("White") == "tmng-sf-a" || g.tags.at("Black") == "tmng-sf-a");
    }
    tour.expectNoProcessLeft();
}

TEST_F(TourMngEngines, KnockoutOfThreeWithAByeReachesItsFinal)
{
    EngineTour tour(dir);
    TourMng& mng = tour.mng;
    mng.initData();
    mng.type = TourType::knockout;
    mng.gamePerPair = 1;
    mng.participantList = {"tmng-sf-a", "tmng-sf-b", "tmng-sf-c"};
    mng.concurrency = 2;
    // A drawn pair plays tie-breaks: timed moves and long games make them rare.
    tour.setTimeControl(timeControl(TimeControlMode::movetime, 0, 0.02, 0));
    mng.gameConfig.drawIfGameLengthOver = 300;
    ASSERT_TRUE(mng.createMatchList());
    mng.startTournament(TourPurpose::normal);
    const bool finished = tour.runUntilFinished(150s);
    ASSERT_TRUE(finished);

    // A drawn pair gets tie-breaks until it is decided, so the count varies.
    int rounds = 0, byes = 0, games = 0;
    for (const MatchRecord* r : mng.matchRecordList) {
        // Rounds count from 0, so the final in round 1 makes this 2. Tie-breaks add games but must
        // not add a round.
        rounds = std::max(rounds, r->round + 1);
        if (r->blackName().empty()) ++byes;
        else ++games;
    }
    EXPECT_EQ(rounds, 2);
    EXPECT_EQ(byes, 1);
    const auto pgn = pgnGames(readAll(dir.file("tour.pgn")));
    // The bye is left out, as it is a record without a game in the log.
    EXPECT_EQ(pgn.size(), static_cast<size_t>(games));
    expectTournamentPlayed(mng, pgn);
    tour.expectNoProcessLeft();
}

// Stopped in the middle by destroying the manager, then resumed by a new
// manager from the playing file as the console does with "-yes".
TEST_F(TourMngEngines, StoppedTournamentResumesWithoutLossOrDoubleCount)
{
    const std::string tourPath = dir.file("tour.json");
    std::map<int, std::string> firstResults;   // game index -> result and length
    // Kept outside the block, since the first EngineTour and its own set are destroyed at the end
    // of it while the processes are checked afterwards.
    std::set<int> pids;
    {
        EngineTour tour(dir);
        TourMng& mng = tour.mng;
        mng.type = TourType::roundRobin;
        mng.gamePerPair = 2;
        mng.participantList = {"tmng-sf-a", "tmng-sf-b", "tmng-fm"};
        mng.concurrency = 2;
        tour.setTimeControl(timeControl(TimeControlMode::depth, 3, 0, 0));
        // The tournament file names the engines file it reads.
        mng.engineConfigPath = dir.file("engines.json");
        ASSERT_TRUE(JsonSavable::saveToJsonFile(mng.engineConfigPath, std::string(), configMng.createJsonForSaving(),
                                                true));
        Json::Value json = mng.createJsonForSaving();
        ASSERT_TRUE(JsonSavable::saveToJsonFile(tourPath, std::string(), json, true));
        // The first manager loads the file it has just written, as the second one will, so both
        // runs begin from the same settings. The file is created before the match list, so it
        // holds no records of games.
        ASSERT_TRUE(mng.loadFromJsonFile(tourPath, true));
        mng.initData();
        ASSERT_TRUE(mng.createMatchList());
        mng.startTournament(TourPurpose::normal);
        ASSERT_TRUE(tourWaitFor([&] {
            tour.notePids();
            return tour.ended.load() >= 2;
        }, 120000ms));
        mng.shutdownTour();
        pids = tour.pids;
        for (const MatchRecord* r : mng.matchRecordList) {
            if (r->state == MatchRecord::completed) {
                firstResults[r->gameIdx] = resultType2String(r->result.result, false) + "/" +
                                           std::to_string(r->gameMoves.size());
            }
        }
        // The test has a point only if the stop came in the middle: at least the two games waited
        // for are completed, and at least one of the six is left to resume.
        ASSERT_GE(firstResults.size(), 2u);
        ASSERT_LT(firstResults.size(), 6u);
    }
    for (int pid : pids) EXPECT_TRUE(tourWaitFor([pid] { return !isRunning(pid); }, 5000ms)) << pid;
    const size_t firstPgnGames = pgnGames(readAll(dir.file("tour.pgn"))).size();
    // Games cut off by the shut-down must not be in the log, or they would be counted twice once
    // the second run has played them.
    EXPECT_EQ(firstPgnGames, firstResults.size());

    EngineTour tour(dir);
    TourMng& mng = tour.mng;
    mng.consoleMode = true;
    std::atomic<int> exitCode{-1};
    mng.endProgram = [&](int code) {
        // The exit code is stored before the flag, because the test thread reads the code as soon
        // as it sees the flag.
        exitCode = code;
        tour.finishedByConsole = true;
    };
    bool asked = false;
    // The callback would refuse to resume, and it also notes that it was called. The run must go
    // on without asking it.
    ASSERT_TRUE(mng.start(tourPath, true, false, [&] {
        asked = true;
        return false;
    }));
    EXPECT_FALSE(asked);
    // Six records again and not more: the old list is taken up, no second one is added to it.
    ASSERT_EQ(mng.getMatchRecordListSize(), 6);
    ASSERT_TRUE(tour.runUntilFinished(120s));
    EXPECT_EQ(exitCode.load(), 0);
    // The finished console tournament removes its playing file.
    EXPECT_FALSE(std::filesystem::exists(mng.backupMng.getMainJsonPath()));

    for (const MatchRecord* r : mng.matchRecordList) {
        auto it = firstResults.find(r->gameIdx);
        if (it == firstResults.end()) continue;
        // Games completed before the stop keep their result and their number of moves, which shows
        // that they were not played again.
        EXPECT_EQ(resultType2String(r->result.result, false) + "/" + std::to_string(r->gameMoves.size()), it->second);
    }
    // This counter belongs to the second run. If 2 games were done before the stop, it must have
    // seen exactly 4 end.
    EXPECT_EQ(tour.ended.load(), static_cast<int>(6 - firstResults.size()));
    const std::string pgn = readAll(dir.file("tour.pgn"));
    expectCleanPgn(pgnExtract, dir, dir.file("tour.pgn"), 6);
    expectTournamentPlayed(mng, pgnGames(pgn));
    tour.expectNoProcessLeft();
}

// Very fast games four at a time: the manager's own delays must never cost
// a game on time, and a bestmove is followed by the next "go" at once.
TEST_F(TourMngEngines, NoTimeLossesAtOneSecondWithFourConcurrentGames)
{
    EngineTour tour(dir);
    TourMng& mng = tour.mng;
    mng.initData();
    mng.type = TourType::roundRobin;
    mng.gamePerPair = 8;
    mng.participantList = {"tmng-sf-a", "tmng-sf-b"};
    mng.concurrency = 4;
    tour.setTimeControl(timeControl(TimeControlMode::standard, 0, 1, 0.01, 0.2));

    using Clock = std::chrono::steady_clock;
    std::mutex lineMutex;
    std::map<const Game*, std::vector<std::pair<Clock::time_point, bool>>> lines;   // true: a bestmove
    // Lines of several games can arrive at the same time on different threads, so the map and its
    // lists are changed under one mutex. Both engines of a game go into one sequence, in the order
    // the lines came.
    mng.gameCallback.logFuncs[4242] = [&](const Game* game, const EngineLog& log) {
        const bool best = log.logType == LogType::received && log.line.rfind("bestmove", 0) == 0;
        const bool go = log.logType == LogType::sent && log.line.rfind("go ", 0) == 0;
        if (!best && !go) return;
        std::lock_guard<std::mutex> lock(lineMutex);
        lines[game].emplace_back(Clock::now(), best);
    };

    ASSERT_TRUE(mng.createMatchList());
    ASSERT_EQ(mng.getMatchRecordListSize(), 8);
    const auto began = Clock::now();
    mng.startTournament(TourPurpose::normal);
    ASSERT_TRUE(tour.runUntilFinished(120s));
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    int timeLosses = 0;
    for (const MatchRecord* r : mng.matchRecordList) {
        if (r->result.reason == ReasonType::timeout) ++timeLosses;
    }
    double load = 0;
    getloadavg(&load, 1);
    // Time losses are excused only when the load average is above the number of cores. If the load
    // cannot be read it stays 0, and the losses count as a failure.
    if (timeLosses > 0 && load > getNumberOfCores()) {
        // The skip leaves the test at once, so the processes are checked before it.
        tour.expectNoProcessLeft();
        GTEST_SKIP() << timeLosses << " time losses on an overloaded machine (load " << load << ")";
    }
    EXPECT_EQ(timeLosses, 0);

    std::vector<double> gaps;   // milliseconds from a bestmove to the next go
    {
        std::lock_guard<std::mutex> lock(lineMutex);
        for (const auto& entry : lines) {
            const auto& seq = entry.second;
            for (size_t i = 0; i + 1 < seq.size(); ++i) {
                // A bestmove followed by a go is the turn passing from one engine to the other.
                // The last bestmove of a game has no go after it and gives no gap.
                if (seq[i].second && !seq[i + 1].second) {
                    gaps.push_back(std::chrono::duration<double, std::milli>(seq[i + 1].first - seq[i].first).count());
                }
            }
        }
    }
    ASSERT_GT(gaps.size(), 100u);
    std::sort(gaps.begin(), gaps.end());
    // For 101 sorted gaps this is number 50, the middle one. A single stall on a busy machine
    // moves the maximum but hardly the median, so the limit is set on the median.
    const double median = gaps[gaps.size() / 2];
    std::cout << "8 games at 1+0.01, concurrency 4: " << seconds << " s, time losses " << timeLosses
              << ", bestmove to go: median " << median << " ms, max " << gaps.back() << " ms over " << gaps.size()
              << " moves" << std::endl;
    EXPECT_LT(median, 5.0);
    expectTournamentPlayed(mng, pgnGames(readAll(dir.file("tour.pgn"))));
    tour.expectNoProcessLeft();
}
