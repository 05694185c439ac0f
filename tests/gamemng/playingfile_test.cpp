// The playing file: what it holds, reading it back, duplicated game
// indexes, backups, the elapsed time, and the console's resume question
// ("yes", "no", an answer function, the end of standard input).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/jsonsavable.h"
#include "game/tourmng/tourfilemng.h"
#include "common/durabletrace.h"
#include "common/filehooks.h"
#include "common/testdata.h"
#include "tests/gamemng/quiettourmng.h"
#include "tests/gamemng/tourrecordfixture.h"

using namespace quorvel;
using qvgtour::QuietTourMng;

namespace {

class PlayingFile : public qvgtour::TourRecordFixture {
protected:
    void SetUp() override
    {
        TourRecordFixture::SetUp();
        qvgtest::installFileHooks();
        tourFileMng.folder = dir.path();
        mng.initData();
        mng.participantList = {"E1", "E2", "E3"};
        mng.setupRunningTourData();
        path = mng.backupMng.getMainJsonPath();
    }
    void TearDown() override
    {
        tourFileMng.folder.clear();
        TourRecordFixture::TearDown();
    }

    // A list with one record in each state, written to the playing file.
    void writeMixedList()
    {
        auto* done = add(mng, "E1", "E2", MatchRecord::completed, ResultType::win);
        done->gameMoves = qvgtour::playedMoves({"e2e4", "e7e5", "g1f3"});
        add(mng, "E2", "E3", MatchRecord::playing);
        add(mng, "E3", "E1");
        mng.fileIdx = 7;
        mng.saveMatchRecords();
    }

    Json::Value fileJson()
    {
        Json::Value json;
        EXPECT_TRUE(JsonSavable::loadFromJsonFile(path, json, false));
        return json;
    }

    qvgtest::TempDir dir;
    QuietTourMng mng;
    std::string path;
};

}  // namespace

TEST_F(PlayingFile, ReadBackGivesTheRecordsWithPlayingOnesWaiting)
{
    writeMixedList();
    const Json::Value json = fileJson();
    EXPECT_EQ(json["base"]["fileIdx"].asInt(), 7);
    ASSERT_EQ(json["recordList"].size(), 3u);

    QuietTourMng other;
    other.initData();   // the same folder: the file is taken over at once
    EXPECT_EQ(other.count(TourEvent::matchListLoaded), 1);
    ASSERT_EQ(other.getMatchRecordListSize(), 3);
    EXPECT_EQ(other.fileIdx, 7);
    EXPECT_EQ(other.getMatchRecord(0)->state, MatchRecord::completed);
    EXPECT_EQ(other.getMatchRecord(0)->result.result, ResultType::win);
    // Kept compact, read back whole on demand.
    EXPECT_EQ(other.getMatchRecord(0)->moveCount(), 3);
    MatchRecord copy;
    ASSERT_TRUE(other.copyMatchRecord(0, copy));
    EXPECT_EQ(copy.gameMoves.size(), 3u);
    EXPECT_EQ(other.getMatchRecord(1)->state, MatchRecord::unplayed);
    EXPECT_EQ(other.getMatchRecord(2)->state, MatchRecord::unplayed);
    EXPECT_EQ(other.participantList, (std::vector<std::string>{"E2", "E1", "E3"}));
    // Outside the console the tournament waits to be started.
    EXPECT_EQ(other.tourState.load(), static_cast<int32_t>(TourMng::TourState::idle));
}

TEST_F(PlayingFile, ResumingOffReadsNothing)
{
    writeMixedList();
    QuietTourMng other;
    other.resumable = false;
    other.initData();
    EXPECT_EQ(other.getMatchRecordListSize(), 0);
    EXPECT_FALSE(other.loadMatchRecords(path, false));
}

TEST_F(PlayingFile, DuplicatedGameIndexesAreReportedAndRenumbered)
{
    Json::Value json;
    for (int i = 0; i < 3; ++i) {
        MatchRecord r("E1", "E2", false, 0, 0);
        r.gameIdx = i == 2 ? 3 : 3 + i;
        json["recordList"].append(r.saveToJson());
    }
    testing::internal::CaptureStderr();
    auto records = TourMng::straightLoadMatchRecords(ChessVariant::standard, json);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Error: Duplicated gameIdx in tour records\n");
    ASSERT_EQ(records.size(), 3u);
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i]->gameIdx, static_cast<int>(i));
    for (auto* r : records) delete r;
    EXPECT_TRUE(TourMng::straightLoadMatchRecords(ChessVariant::standard, Json::Value()).empty());
}

TEST_F(PlayingFile, ElapsedAddsThePlayingTimeSinceTheStart)
{
    mng.elapsed = 50;
    mng.startTime = std::time(nullptr) - 100;
    const int written = mng.createMatchRecordsJsonObject()["base"]["elapsed"].asInt();
    EXPECT_GE(written, 150);
    EXPECT_LE(written, 152);
}

// A Swiss of three taken over after its first round: the player who had the
// bye does not get the next one. The bye of the new round is drawn at
// random: each take-over draws from its own seed, so a forgotten bye shows.
// The same holds in the manager itself when its running definition is set
// up again.
TEST_F(PlayingFile, ATakenOverSwissGivesTheNextByeToAnotherPlayer)
{
    mng.type = TourType::swiss;
    mng.swissRounds = 3;
    std::srand(1);
    ASSERT_TRUE(mng.createMatchList());
    std::string firstBye;
    for (auto* r : mng.matchRecordList) {
        if (r->blackName().empty()) {
            firstBye = r->whiteName();
        } else {
            r->state = MatchRecord::completed;
            r->result = Result(ResultType::draw);
        }
    }
    ASSERT_FALSE(firstBye.empty());
    const Json::Value json = mng.createMatchRecordsJsonObject();

    for (int take = 0; take < 20; ++take) {
        SCOPED_TRACE(take);
        QuietTourMng other;
        ASSERT_TRUE(other.loadMatchRecords(json, false));
        other.concurrency = 4;
        std::srand(static_cast<unsigned>(take));
        other.playMatches();
        ASSERT_EQ(other.count(TourEvent::nextRoundCreated), 1);
        std::vector<std::string> byes;
        for (auto* r : other.matchRecordList) {
            if (r->round == 1 && r->blackName().empty()) byes.push_back(r->whiteName());
        }
        ASSERT_EQ(byes.size(), 1u);
        EXPECT_NE(byes[0], firstBye);
    }

    // Offering a new player to a Swiss adds no games, nor forgets the byes.
    EXPECT_EQ(mng.addMatchListForNewEngine("E4"), 0);
    mng.collectStats(false);
    for (unsigned seed = 0; seed < 20; ++seed) {
        std::srand(seed);
        std::vector<std::string> byes;
        std::vector<MatchRecord*> list;
        for (const auto* r : mng.matchRecordList) list.push_back(new MatchRecord(*r));
        TourMngData running = mng.runningTourData;   // each draw from the same byes
        running.createNextRoundMatches(list, mng.getTourPlayerList());
        for (auto* r : list) {
            if (r->round == 1 && r->blackName().empty()) byes.push_back(r->whiteName());
            delete r;
        }
        ASSERT_EQ(byes.size(), 1u) << seed;
        EXPECT_NE(byes[0], firstBye) << seed;
    }
}

TEST_F(PlayingFile, SavesKeepNumberedAndDailyBackups)
{
    writeMixedList();
    mng.saveMatchRecords();
    mng.saveMatchRecords();
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("tourbk"))) {
        if (entry.path().filename().string().rfind("quorvelplaying", 0) == 0) ++copies;
    }
    EXPECT_GE(copies, 2);
    EXPECT_TRUE(mng.saveMatchRecords2Path(dir.file("saved.json")));
    EXPECT_EQ(fileJson()["recordList"].size(), 3u);
}

TEST_F(PlayingFile, ConsoleResumeAnswers)
{
    struct Case {
        const char* what;
        bool yes;
        int answer;          // -1 no answer function; 0 no; 1 yes
        const char* input;   // standard input when there is no answer function
        bool resumed;
        const char* printed;
    };
    const Case cases[] = {
        {"yes given", true, 0, "", true, ""},
        {"answer yes", false, 1, "", true, ""},
        {"answer no", false, 0, "", false, "Discarded last tournament!\n"},
        {"stdin yes", false, -1, "maybe\n\n  yes \n", true, ""},
        {"stdin no", false, -1, "n\n", false, "Discarded last tournament!\n"},
        {"end of input", false, -1, "what\n",
         false, "No answer before the end of input: the last tournament is not resumed.\nDiscarded last tournament!\n"},
    };
    writeMixedList();
    const Json::Value json = fileJson();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mng.saveMatchRecords();
        ASSERT_TRUE(std::filesystem::exists(path));
        QuietTourMng other;
        other.backupMng = mng.backupMng;
        other.consoleMode = true;
        bool asked = false;
        TourMng::ResumeQuestion ask;
        if (c.answer >= 0) {
            ask = [&] {
                asked = true;
                return c.answer == 1;
            };
        }
        std::istringstream in(c.input);
        std::streambuf* oldIn = std::cin.rdbuf(in.rdbuf());
        testing::internal::CaptureStdout();
        const bool resumed = other.loadMatchRecords(json, c.yes, ask);
        const std::string out = testing::internal::GetCapturedStdout();
        std::cin.rdbuf(oldIn);
        other.stopTicking();

        EXPECT_EQ(resumed, c.resumed);
        EXPECT_EQ(out, c.printed);
        EXPECT_EQ(asked, !c.yes && c.answer >= 0);
        // A discarded file goes; a resumed one is written anew at once.
        EXPECT_EQ(std::filesystem::exists(path), c.resumed);
        if (c.resumed) {
            EXPECT_EQ(fileJson()["recordList"].size(), 3u);
        }
        EXPECT_EQ(other.tourState.load(), static_cast<int32_t>(c.resumed ? TourMng::TourState::playing
                                                                          : TourMng::TourState::idle));
        EXPECT_EQ(other.getMatchRecordListSize(), c.resumed ? 3 : 0);
    }
}

TEST_F(PlayingFile, ConsoleWithEverythingPlayedMakesANewList)
{
    add(mng, "E1", "E2", MatchRecord::completed, ResultType::draw);
    mng.saveMatchRecords();
    QuietTourMng other;
    other.backupMng = mng.backupMng;
    other.consoleMode = true;
    EXPECT_FALSE(other.loadMatchRecords(fileJson(), true));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(other.getMatchRecordListSize(), 0);
}

// A kill between two rounds of a knockout or Swiss leaves a file whose games
// are all played: the tournament goes on with its next round; only one with
// no round left is made anew.
TEST_F(PlayingFile, ConsoleResumesAKnockoutOrSwissBetweenItsRounds)
{
    struct Case {
        const char* what;
        TourType type;
        int swissRounds;
        int lastRound;   // of the pair E1-E2, played and won by E1; a bye for E3 in round 0
        bool resumed;
    };
    const Case cases[] = {
        {"swiss with rounds left", TourType::swiss, 3, 0, true},
        {"swiss after its last round", TourType::swiss, 1, 0, false},
        {"knockout with two winners", TourType::knockout, 6, 0, true},
        {"knockout after its final", TourType::knockout, 6, 1, false},
        {"round robin", TourType::roundRobin, 6, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mng.reset();
        mng.type = c.type;
        mng.swissRounds = c.swissRounds;
        mng.setupRunningTourData();
        auto* bye = add(mng, "E3", "", MatchRecord::completed, ResultType::win);
        bye->round = 0;
        bye->pairId = 1;
        auto* game = add(mng, "E1", "E2", MatchRecord::completed, ResultType::win, ReasonType::mate);
        game->gameMoves = qvgtour::playedMoves({"f2f3", "e7e5", "g2g4", "d8h4"});
        game->round = c.lastRound;
        game->pairId = 2;
        mng.saveMatchRecords();
        const Json::Value json = fileJson();

        QuietTourMng other;
        other.backupMng = mng.backupMng;
        other.consoleMode = true;
        other.concurrency = 4;
        testing::internal::CaptureStdout();
        const bool resumed = other.loadMatchRecords(json, true);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(resumed, c.resumed);
        if (!c.resumed) {
            other.stopTicking();
            EXPECT_FALSE(std::filesystem::exists(path));
            EXPECT_EQ(other.getMatchRecordListSize(), 0);
            continue;
        }
        // The played games are kept and the next round is paired from them.
        ASSERT_EQ(other.getMatchRecordListSize(), 2);
        EXPECT_EQ(other.matchRecordList[1]->result.result, ResultType::win);
        other.playMatches();
        other.stopTicking();
        EXPECT_EQ(other.count(TourEvent::nextRoundCreated), 1);
        ASSERT_GT(other.getMatchRecordListSize(), 2);
        for (size_t i = 2; i < other.matchRecordList.size(); ++i) {
            EXPECT_EQ(other.matchRecordList[i]->round, 1);
        }
    }
}

namespace {

// Each damaged playing file resumed from a backup is kept under a name of
// its own; none replaces an earlier one.
TEST_F(PlayingFile, DamagedFilesAreKeptAsideUnderFreeNames)
{
    writeMixedList();
    mng.saveMatchRecords();   // the first version goes into the backups
    ASSERT_FALSE(mng.backupMng.backupPathsNewestFirst().empty());
    const std::vector<std::string> kept = {path + ".unreadable", path + ".unreadable.1", path + ".unreadable.2"};
    for (size_t k = 0; k < kept.size(); ++k) {
        SCOPED_TRACE(k);
        const std::string damaged = "{\"recordList\": [" + std::to_string(k);
        { std::ofstream(path, std::ios::trunc) << damaged; }
        mng.resumable = true;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(mng.loadMatchRecords(true));
        const std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find("kept as " + kept[k] + "."), std::string::npos) << out;
        EXPECT_EQ(mng.getMatchRecordListSize(), 3);
        EXPECT_FALSE(std::filesystem::exists(path));
        mng.saveMatchRecords();
    }
    for (size_t k = 0; k < kept.size(); ++k) {
        std::ifstream in(kept[k]);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "{\"recordList\": [" + std::to_string(k));
    }
}

}  // namespace

namespace {

// In the window, a damaged playing file without a clean backup is not
// resumed and is kept aside at once: the next tournament's saves (and the
// rotation of the backups) must not take its games.
TEST_F(PlayingFile, TheWindowKeepsADamagedFileWithoutBackupsAside)
{
    const std::string damaged = "{\"recordList\": [{\"gameIdx\": 0, \"players\": [\"E1\", \"E2\"]";
    { std::ofstream(path, std::ios::trunc) << damaged; }
    ASSERT_TRUE(mng.backupMng.backupPathsNewestFirst().empty());
    mng.resumable = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mng.loadMatchRecords(false));
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_TRUE(mng.resumeRefused);
    EXPECT_NE(out.find("kept as " + path + ".unreadable."), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(path));
    std::ifstream in(path + ".unreadable");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), damaged);

    // A new list written eleven times leaves the kept file as it was.
    writeMixedList();
    for (int i = 0; i < 11; ++i) mng.saveMatchRecords();
    std::ifstream again(path + ".unreadable");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), damaged);
}

}  // namespace

namespace {

// Resumed from an older backup, the records do not know games the log
// holds whole: they are played again, and the log's copies of them are kept
// aside, not cut away.
TEST_F(PlayingFile, AResumeFromABackupKeepsTheLoggedGamesItCuts)
{
    writeMixedList();
    mng.saveMatchRecords();   // the backup: game 2 still playing
    ASSERT_FALSE(mng.backupMng.backupPathsNewestFirst().empty());
    const std::string log = dir.file("games.pgn");
    auto game = [](const char* board, const char* white, const char* black, const char* result) {
        return std::string("[Event \"T\"]\n[Board \"") + board + "\"]\n[White \"" + white + "\"]\n[Black \"" + black +
               "\"]\n[Result \"" + result + "\"]\n\n1. e4 " + result + "\n\n";
    };
    const std::string first = game("1", "E1", "E2", "1-0");
    const std::string second = game("2", "E2", "E3", "0-1");
    { std::ofstream(log, std::ios::binary) << first << second; }
    { std::ofstream(path, std::ios::trunc) << "{\"recordList\": [{\"gameIdx\": 0,"; }

    QuietTourMng other;
    other.backupMng = mng.backupMng;
    other.consoleMode = true;
    other.logMode = other.pgnLogMode = other.pgnLogOneFile = true;
    other.pgnLogPath = log;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool resumed = other.loadMatchRecords(true);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    other.stopTicking();
    ASSERT_TRUE(resumed) << out;
    EXPECT_NE(out.find("the games cut are kept in " + log + ".cut.pgn."), std::string::npos) << out;
    EXPECT_EQ(qvgtest::readWholeText(log), first);
    EXPECT_EQ(qvgtest::readWholeText(log + ".cut.pgn"), second);
}

}  // namespace
