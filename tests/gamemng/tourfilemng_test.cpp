// Saved tournaments: file names with their summaries in both directions,
// scanning, rename / keep / duplicate / delete, saving the current
// tournament (write first, old file removed only after success, failing
// writes, the limit), loading one back, and the backup list.
#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/base/helpers.h"
#include "core/base/jsonsavable.h"
#include "engine/configs/configmng.h"
#include "game/tourmng/tourfilemng.h"
#include "common/filehooks.h"
#include "common/testdata.h"
#include "tourrecordfixture.h"

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

// Runs the two program-wide objects tourFileMng and tourMng against the temporary folder `dir` and
// checks the outcome both in the manager's rows and on the disk. savedFile() fakes a saved
// tournament by its name alone, while tournament() fills tourMng with records for saveCurrent() to
// write. Files put there by hand become rows through a scan or through saveCurrent(). Both objects
// outlive a test, so SetUp() gives them a known state and TearDown() empties them again.
class TourFileMngTest : public qvgtour::TourRecordFixture {
protected:
    void SetUp() override
    {
        TourRecordFixture::SetUp();
        qvgtest::installFileHooks();
        tourFileMng.folder = dir.path();
        tourFileMng.limit = 20;
        // Section 0 with the flag false lists the lowest index first, as SortByColumns shows, and
        // the rows expected after a scan count on that order.
        tourfilemng_section = 0;
        tourfilemng_ascendingOrder = false;
        resetTourMng();
        // A save builds its file name from this running data: the type, 3 players and the time
        // control. The tests that block a coming write rely on it to foretell the name.
        tourMng.runningTourData.type = TourType::roundRobin;
        tourMng.runningTourData.participantList = {"E1", "E2", "E3"};
        tourMng.jsonPath = dir.file("quorveltour.json");
    }

    void TearDown() override
    {
        resetTourMng();
        tourMng.runningTourData = TourMngData();
        // Assigning through the base type resets the TourMngData part of tourMng alone; the
        // manager object itself is not replaced.
        static_cast<TourMngData&>(tourMng) = TourMngData();
        tourMng.jsonPath.clear();
        tourFileMng.folder.clear();
        tourFileMng.recordMap.clear();
        tourFileMng.displayOrder.clear();
        TourRecordFixture::TearDown();
    }

    // Leaves tourMng without records and unsaved: with fileIdx -1 the next save takes a free index
    // instead of replacing a file, and a countdown of -1 means that no deferred write is pending.
    static void resetTourMng()
    {
        tourMng.matchRecordList_clear("");
        tourMng.fileIdx = -1;
        tourMng.saveMatchRecordCountdown = -1;
    }

    // A saved-tournament file with the given summary (content: an empty tournament).
    std::string savedFile(int idx, int players, int records, int played, bool keep = false,
                          const std::string& name = "", int hoursOld = 0)
    {
        // All that a scan can learn about this file sits in its name, as the content is a bare {}.
        // Passing `played` above `records` would make the scan drop it.
        TourFileRecord r;
        r.fileIdx = idx;
        r.type = TourType::roundRobin;
        r.players = players;
        r.records = records;
        r.played = played;
        r.keep = keep;
        r.timeControl = "40/60+1";
        r.name = name;
        const std::string path = r.createPath(dir.path());
        touch(path, hoursOld);
        return path;
    }

    static void touch(const std::string& path, int hoursOld = 0)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "{}";
        // The temporary stream has closed by now, so its write cannot overrule the age given here.
        // With hoursOld 30 the file looks 30 hours old, which is what the limit on saved files
        // goes by.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hoursOld));
    }

    static bool exists(const std::string& path) { return fs::exists(path); }

    std::vector<int> rows() const
    {
        std::vector<int> idx;
        for (int i = 0; i < tourFileMng.getRowCount(); ++i) idx.push_back(tourFileMng.getRow(i).fileIdx);
        return idx;
    }

    // The tournament of tourMng: `total` records, the first `played` completed.
    void tournament(int total, int played)
    {
        // The players go round in a ring: E1-E2, E2-E3, E3-E1, then E1-E2 again, so two records
        // are enough to name all three.
        for (int i = 0; i < total; ++i) {
            MatchRecord* r = add(tourMng, "E" + std::to_string(i % 3 + 1), "E" + std::to_string((i + 1) % 3 + 1));
            if (i < played) complete(r);
        }
    }

    // Two plies of moves come with the state and the result, so the record is saved as a played
    // game. A caller that wants the stored length to disagree with the moves sets gameLen
    // afterwards.
    static void complete(MatchRecord* r)
    {
        r->state = MatchRecord::completed;
        r->result = Result(ResultType::win, ReasonType::mate);
        r->gameMoves = qvgtour::playedMoves({"e2e4", "e7e5"});
    }

    qvgtest::TempDir dir;
};

// The parts of the name, split by dots, are index, type, players, records, played, keep flag, time
// control and, if there is one, the name. So 3.0.8.56.56.0.60+1 is file 3, a round robin of 8
// players with 56 of 56 games played, not kept.
TEST_F(TourFileMngTest, FileNameCarriesTheSummary)
{
    TourFileRecord r;
    r.fileIdx = 3;
    r.type = TourType::roundRobin;
    r.players = 8;
    r.records = 56;
    r.played = 56;
    r.timeControl = "60+1";
    EXPECT_EQ(r.createFileName(), "quorvelplaying.3.0.8.56.56.0.60+1.json");
    r.timeControl = "40/60+1";
    r.keep = 1;
    r.name = "  Final  ";
    // The slash of 40/60+1 is written as a dash, since it would otherwise begin a subfolder, and
    // the spaces around Final are trimmed. A folder given with a trailing slash must yield the
    // same path.
    EXPECT_EQ(r.createPath(dir.path()), dir.path() + "/quorvelplaying.3.0.8.56.56.1.40-60+1.Final.json");
    EXPECT_EQ(r.createPath(dir.path() + "/"), dir.path() + "/quorvelplaying.3.0.8.56.56.1.40-60+1.Final.json");
}

TEST_F(TourFileMngTest, NamesAndTimeControlsRoundTripWithoutLeavingTheFolder)
{
    struct Case {
        std::string timeControl, name;
    };
    // These texts hold characters the file name uses itself: a dot splits the parts, as in 60+0.5
    // or v1.2, and a dash stands for a slash, so the real dashes of -5- must come back as dashes.
    // a%2Fb looks escaped already and has to return unchanged.
    const std::vector<Case> cases = {
        {"40/60+1", ""},          {"movetime: 5", "Final round"}, {"a-b:c.d_e=f", "x"},
        {"depth: 12", "a/b"},     {"60+0.5", ".."},             {"nodes: 100", "../../escape"},
        {"infinite", "v1.2 50%"}, {"multi", "back\\slash"},     {"-5-", "a%2Fb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeControl + " / " + c.name);
        TourFileRecord r;
        r.fileIdx = 7;
        r.type = TourType::swiss;
        r.players = 9;
        r.records = 36;
        r.played = 12;
        r.keep = 1;
        r.timeControl = c.timeControl;
        r.name = c.name;
        const std::string path = r.createPath(dir.path());
        // Even ../../escape must stay one plain component: the folder of the path is still `dir`,
        // and the file name holds no separator of either kind.
        EXPECT_EQ(getFolder(path), dir.path());
        EXPECT_EQ(r.createFileName().find_first_of("/\\"), std::string::npos);

        TourFileRecord back(path, true);
        EXPECT_TRUE(back.valid);
        EXPECT_EQ(back.fileIdx, 7);
        EXPECT_EQ(back.type, TourType::swiss);
        EXPECT_EQ(back.players, 9);
        EXPECT_EQ(back.records, 36);
        EXPECT_EQ(back.played, 12);
        EXPECT_EQ(back.keep, 1);
        EXPECT_EQ(back.timeControl, c.timeControl);
        EXPECT_EQ(back.name, c.name);
    }
}

// Eleven files go in and three come out. The playing file and its copies in tourbk are no saved
// tournaments, and the other rejects have a broken name.
TEST_F(TourFileMngTest, ScanListsOnlyValidSavedFiles)
{
    touch(dir.file("quorvelplaying.json"));
    touch(dir.file("tourbk/quorvelplaying.json.bk"));
    touch(dir.file("tourbk/quorvelplaying.json.bk.1"));
    savedFile(5, 3, 6, 6);
    savedFile(1, 3, 6, 2, false, "Blitz");
    savedFile(2, 4, 12, 0, true);
    touch(dir.file("quorvelplaying.4.0.x.6.6.0.40-60+1.json"));     // players not a number
    touch(dir.file("quorvelplaying.6.0.3.0.0.0.40-60+1.json"));     // no records
    touch(dir.file("quorvelplaying.8.0.3.6.7.0.40-60+1.json"));     // played above records
    touch(dir.file("quorvelplaying.9.0.3.json"));                   // too few parts
    touch(dir.file("quorvelplaying.10.0.3.6.6.0.40-60+1.json.tmp")); // an interrupted save

    tourFileMng.scanFolderForAllTourJsonFiles();
    EXPECT_EQ(rows(), (std::vector<int>{1, 2, 5}));
    const TourFileRecord blitz = tourFileMng.getIdx(1);
    EXPECT_EQ(blitz.name, "Blitz");
    EXPECT_EQ(blitz.timeControl, "40/60+1");
    EXPECT_GT(blitz.date, 0);
    EXPECT_EQ(tourFileMng.getIdx(2).keep, 1);
    // Index 4 belongs to a rejected file, so the lookup yields a record with valid false. The rows
    // run from 0 to 2; asking for row 3 gives a record with fileIdx -1.
    EXPECT_FALSE(tourFileMng.getIdx(4).valid);
    EXPECT_EQ(tourFileMng.getRow(3).fileIdx, -1);
    // The smallest free index is wanted, not the next one after the highest: 1, 2 and 5 are taken,
    // so it is 0 and not 6.
    EXPECT_EQ(tourFileMng._getAvailabelIdx(), 0);
}

// A new name or keep flag changes the file's name on disk, so the steps ask getIdx() for the path
// again instead of reusing an old one.
TEST_F(TourFileMngTest, RenameAndKeep)
{
    const std::string first = savedFile(0, 3, 6, 6, false, "Cup");
    tourFileMng.scanFolderForAllTourJsonFiles();

    // Trimmed, this is the name the file already has, so there is nothing to change; index 4 in
    // the next check does not exist. Both calls answer false and the file stays where it is.
    EXPECT_FALSE(tourFileMng.setName(0, "  Cup "));
    EXPECT_FALSE(tourFileMng.setName(4, "Other"));
    EXPECT_TRUE(exists(first));

    ASSERT_TRUE(tourFileMng.setName(0, " Two words "));
    const std::string renamed = tourFileMng.getIdx(0).path;
    EXPECT_FALSE(exists(first));
    EXPECT_TRUE(exists(renamed));
    EXPECT_TRUE(endsWith(renamed, ".Two words.json")) << renamed;

    // Path separators in a name never leave the folder.
    ASSERT_TRUE(tourFileMng.setName(0, "../up/and/away"));
    EXPECT_EQ(getFolder(tourFileMng.getIdx(0).path), dir.path());
    EXPECT_TRUE(exists(tourFileMng.getIdx(0).path));

    ASSERT_TRUE(tourFileMng.setKeep(0, true));
    EXPECT_FALSE(tourFileMng.setKeep(0, true));
    // Reading the folder afresh shows that the name, slashes included, and the flag live on in the
    // file name.
    tourFileMng.scanFolderForAllTourJsonFiles();
    ASSERT_EQ(rows(), (std::vector<int>{0}));
    EXPECT_EQ(tourFileMng.getIdx(0).name, "../up/and/away");
    EXPECT_EQ(tourFileMng.getIdx(0).keep, 1);

    // A name whose file already exists: refused, nothing moves.
    const std::string taken = savedFile(1, 3, 6, 6);
    const std::string target = tourFileMng.getIdx(0).path;
    tourFileMng.scanFolderForAllTourJsonFiles();
    TourFileRecord clash = tourFileMng.getIdx(1);
    clash.name = "Taken";
    // This file appears after the scan and so is not among the rows just read, yet its path is the
    // very one that renaming file 1 would need.
    touch(clash.createPath(dir.path()));
    EXPECT_FALSE(tourFileMng.setName(1, "Taken"));
    EXPECT_TRUE(exists(taken));
    EXPECT_EQ(tourFileMng.getIdx(1).path, taken);
    EXPECT_TRUE(exists(target));
}

// The played count is part of the file name, so saving after another finished game goes to a new
// path: first quorvelplaying.0.0.3.3.1, then quorvelplaying.0.0.3.3.2.
TEST_F(TourFileMngTest, SaveCurrentWritesFirstAndReusesItsIndex)
{
    tournament(3, 1);
    ASSERT_TRUE(tourFileMng.saveCurrent());
    EXPECT_EQ(tourMng.fileIdx, 0);
    const TourFileRecord saved = tourFileMng.getIdx(0);
    ASSERT_TRUE(saved.valid);
    EXPECT_EQ(saved.records, 3);
    EXPECT_EQ(saved.played, 1);
    EXPECT_EQ(saved.players, 3);
    EXPECT_TRUE(exists(saved.path));
    EXPECT_FALSE(exists(saved.path + ".tmp"));

    Json::Value json;
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(saved.path, json, false));
    // The index has to be settled before the write, because the content carries it as well as the
    // name.
    EXPECT_EQ(json["base"]["fileIdx"].asInt(), 0);
    EXPECT_EQ(json["recordList"].size(), 3u);

    // Nothing new since the last save.
    EXPECT_FALSE(tourFileMng.saveCurrent());

    ASSERT_TRUE(tourFileMng.setName(0, "Cup"));
    const std::string named = tourFileMng.getIdx(0).path;
    complete(tourMng.matchRecordList[1]);
    ASSERT_TRUE(tourFileMng.saveCurrent());
    EXPECT_EQ(tourMng.fileIdx, 0);
    const TourFileRecord again = tourFileMng.getIdx(0);
    EXPECT_EQ(again.played, 2);
    EXPECT_EQ(again.name, "Cup");
    // The old path must go after the new file is written; otherwise the scan below would meet two
    // files with index 0.
    EXPECT_FALSE(exists(named));
    EXPECT_TRUE(exists(again.path));

    tourFileMng.scanFolderForAllTourJsonFiles();
    EXPECT_EQ(rows(), (std::vector<int>{0}));
}

TEST_F(TourFileMngTest, FailedWriteKeepsTheOldFile)
{
    tournament(4, 1);
    ASSERT_TRUE(tourFileMng.saveCurrent());
    const std::string oldPath = tourFileMng.getIdx(0).path;

    complete(tourMng.matchRecordList[1]);
    // Predicts the name of the coming save: the same summary with 2 games played instead of 1. A
    // folder at its .tmp path cannot be opened as a file, so the write fails before the target
    // exists.
    TourFileRecord next = tourFileMng.getIdx(0);
    next.played = 2;
    // The new file's ".tmp" cannot be created.
    fs::create_directory(next.createPath(dir.path()) + ".tmp");

    EXPECT_FALSE(tourFileMng.saveCurrent());
    EXPECT_TRUE(exists(oldPath));
    EXPECT_EQ(tourMng.fileIdx, 0);
    EXPECT_EQ(tourFileMng.getIdx(0).path, oldPath);
    Json::Value json;
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(oldPath, json, false));
    EXPECT_EQ(json["recordList"].size(), 4u);

    // With the obstacle gone the same save succeeds, so a failed try must not mark the tournament
    // as saved.
    fs::remove(next.createPath(dir.path()) + ".tmp");
    ASSERT_TRUE(tourFileMng.saveCurrent());
    EXPECT_FALSE(exists(oldPath));
    EXPECT_TRUE(exists(next.createPath(dir.path())));
}

TEST_F(TourFileMngTest, FailedFirstWriteLeavesTheTournamentUnsaved)
{
    tournament(2, 1);
    TourFileRecord planned;
    planned.fileIdx = 0;
    planned.type = TourType::roundRobin;
    planned.players = 3;
    planned.records = 2;
    planned.played = 1;
    // Taken from the running data, because a name that differs in one character would block the
    // wrong path and the save would succeed.
    planned.timeControl = tourMng.runningTourData.timeControllerRecord.toString();
    fs::create_directory(planned.createPath(dir.path()) + ".tmp");

    EXPECT_FALSE(tourFileMng.saveCurrent());
    EXPECT_FALSE(tourFileMng.getIdx(0).valid);
}

// The limit counts unkept files, the new one included: 1, 2, 3 and the fresh 4 make four, so with
// a limit of 2 the oldest two, 30 and 20 hours old, go. File 0 is older still but kept.
TEST_F(TourFileMngTest, LimitRemovesTheOldestUnkeptFiles)
{
    const std::string kept = savedFile(0, 3, 6, 6, true, "", 50);
    const std::string oldest = savedFile(1, 3, 6, 6, false, "", 30);
    const std::string older = savedFile(2, 3, 6, 6, false, "", 20);
    const std::string recent = savedFile(3, 3, 6, 6, false, "", 10);
    tourFileMng.limit = 2;

    tournament(2, 2);
    ASSERT_TRUE(tourFileMng.saveCurrent());
    // The index was chosen while 0 to 3 were all taken, so the two that the limit frees are not
    // used for this save.
    EXPECT_EQ(tourMng.fileIdx, 4);
    EXPECT_TRUE(exists(kept));
    EXPECT_FALSE(exists(oldest));
    EXPECT_FALSE(exists(older));
    EXPECT_TRUE(exists(recent));
    EXPECT_TRUE(exists(tourFileMng.getIdx(4).path));
    EXPECT_EQ(rows(), (std::vector<int>{0, 3, 4}));

    // A limit of 0 refuses the save even though a newly completed game is there to be written.
    tourFileMng.limit = 0;
    complete(add(tourMng, "E1", "E2"));
    EXPECT_FALSE(tourFileMng.saveCurrent());
}

TEST_F(TourFileMngTest, RemoveOneOrAllUnkept)
{
    const std::string a = savedFile(0, 3, 6, 6);
    const std::string b = savedFile(1, 3, 6, 6, true);
    const std::string c = savedFile(2, 3, 6, 6);
    tourFileMng.scanFolderForAllTourJsonFiles();

    tourFileMng.removeFile(0);
    EXPECT_FALSE(exists(a));
    EXPECT_FALSE(tourFileMng.getIdx(0).valid);
    EXPECT_EQ(tourFileMng.getRowCount(), 2);

    tourFileMng.removeAllFiles();
    EXPECT_TRUE(exists(b));
    EXPECT_FALSE(exists(c));
    EXPECT_EQ(rows(), (std::vector<int>{1}));
}

TEST_F(TourFileMngTest, DuplicateGetsTheSmallestFreeIndex)
{
    savedFile(0, 3, 6, 6, false, "Open");
    savedFile(2, 3, 6, 6);
    tourFileMng.scanFolderForAllTourJsonFiles();

    // Indexes 0 and 2 are taken, so the copy fills the gap at 1. It is a row at once, without
    // another scan.
    const TourFileRecord copy = tourFileMng.duplicateJsonForTourMng(0);
    ASSERT_TRUE(copy.valid);
    EXPECT_EQ(copy.fileIdx, 1);
    EXPECT_EQ(copy.name, "BK-Open");
    EXPECT_EQ(getFolder(copy.path), dir.path());
    EXPECT_TRUE(endsWith(copy.path, ".BK-Open.json"));
    EXPECT_TRUE(tourFileMng.getIdx(1).valid);
    EXPECT_FALSE(tourFileMng.duplicateJsonForTourMng(9).valid);
}

TEST_F(TourFileMngTest, SortByColumns)
{
    savedFile(0, 4, 12, 3);
    savedFile(1, 3, 6, 6, false, "b");
    savedFile(2, 3, 6, 1, false, "a");
    tourFileMng.scanFolderForAllTourJsonFiles();

    // Column 0 with true puts the highest index first; the other columns tried below put the
    // smallest value first.
    tourFileMng.sortIdx(0, true);
    EXPECT_EQ(rows(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(tourfilemng_section, 0);
    EXPECT_TRUE(tourfilemng_ascendingOrder);
    tourFileMng.sortIdx(0, false);
    EXPECT_EQ(rows(), (std::vector<int>{0, 1, 2}));

    tourFileMng.sortIdx(3, true);   // players; equal ones: more played first
    EXPECT_EQ(rows(), (std::vector<int>{1, 2, 0}));
    // The whole order turns round, ties too: of the two files with 3 players, file 2 with 1 game
    // played now comes before file 1 with 6.
    tourFileMng.sortIdx(3, false);
    EXPECT_EQ(rows(), (std::vector<int>{0, 2, 1}));
    tourFileMng.sortIdx(5, true);
    EXPECT_EQ(rows(), (std::vector<int>{2, 0, 1}));
    tourFileMng.sortIdx(8, true);   // names
    EXPECT_EQ(rows(), (std::vector<int>{0, 2, 1}));
}

// Loading replaces the records of tourMng, so the tournament held there must reach the disk first.
// B has 5 records and no file yet; it is saved as index 1, since A holds 0.
TEST_F(TourFileMngTest, LoadingASavedTournamentKeepsTheCurrentOne)
{
    tournament(2, 1);
    ASSERT_TRUE(tourFileMng.saveCurrent());   // tournament A as file 0

    resetTourMng();
    tournament(5, 2);                          // tournament B, never saved
    tourFileMng.scanFolderForAllTourJsonFiles();
    ASSERT_EQ(rows(), (std::vector<int>{0}));

    EXPECT_FALSE(tourFileMng.loadJsonForTourMng(3));
    ASSERT_TRUE(tourFileMng.loadJsonForTourMng(0));
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 2);
    EXPECT_EQ(tourMng.fileIdx, 0);
    EXPECT_TRUE(exists(tourMng.jsonPath));

    tourFileMng.scanFolderForAllTourJsonFiles();
    EXPECT_EQ(rows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(tourFileMng.getIdx(1).records, 5);
    EXPECT_EQ(tourFileMng.getIdx(1).played, 2);

    EXPECT_FALSE(tourFileMng.loadJsonForTourMng(0));   // already loaded
    tourMng.saveMatchRecordCountdown = -1;
}

TEST_F(TourFileMngTest, LoadIsRefusedWhilePlayingAndFailsOnADamagedFile)
{
    tournament(2, 1);
    ASSERT_TRUE(tourFileMng.saveCurrent());   // file 0
    resetTourMng();
    tournament(3, 1);
    tourFileMng.scanFolderForAllTourJsonFiles();
    ASSERT_EQ(rows(), (std::vector<int>{0}));

    // No game runs here: the refusal rests on tourState alone. It is put back to 0 so that the
    // second half gets past this check and reaches the damaged file.
    tourMng.tourState = static_cast<int32_t>(TourMng::TourState::playing);
    EXPECT_FALSE(tourFileMng.loadJsonForTourMng(0));
    tourMng.tourState = 0;
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 3);

    // The text ends inside an array. The row is still valid, as the scan went by the name, so the
    // load fails on the content, and the 3 current records must not have been dropped by then.
    std::ofstream(tourFileMng.getRow(0).path, std::ios::trunc) << "{ \"recordList\": [";
    EXPECT_FALSE(tourFileMng.loadJsonForTourMng(0));
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 3);
    tourMng.saveMatchRecordCountdown = -1;
}

TEST_F(TourFileMngTest, BackupListShowsThePlayingFileAndItsCopies)
{
    tournament(3, 2);
    tourMng.matchRecordList[1]->gameLen = 30;   // stored length differs from the moves: corrupted
    // tourMng now says gauntlet with 4 players while runningTourData still says round robin with
    // 3. The row of the playing file is expected to show the former, the analysed copy the latter.
    tourMng.type = TourType::gauntlet;
    tourMng.participantList = {"E1", "E2", "E3", "E4"};
    fs::create_directories(dir.file("tourbk"));
    ASSERT_TRUE(tourMng.saveMatchRecords2Path(dir.file("tourbk/quorvelplaying.json.bk.1")));
    // The playing file holds just {}, so the 3 records and 2 played games of its row come from
    // tourMng in memory.
    touch(dir.file("quorvelplaying.json"));
    savedFile(0, 3, 6, 6);   // a saved tournament is no backup

    TourBackupMng backups;
    backups.folder = dir.path();
    backups.scanFolderForAllTourJsonFiles();
    ASSERT_EQ(backups.getRowCount(), 2);

    TourFileRecord playing = backups.getIdx(0);
    ASSERT_TRUE(playing.valid);
    EXPECT_EQ(playing.name, "quorvelplaying.json");
    EXPECT_EQ(playing.type, TourType::gauntlet);
    EXPECT_EQ(playing.players, 4);
    EXPECT_EQ(playing.records, 3);
    EXPECT_EQ(playing.played, 2);
    EXPECT_EQ(playing.corrupted, 1);

    // Takes the row that is not index 0, so the test does not depend on the order the scan gives.
    TourFileRecord copy = backups.getRow(backups.getRow(0).fileIdx == 0 ? 1 : 0);
    EXPECT_EQ(copy.name, "quorvelplaying.json.bk.1");
    EXPECT_EQ(copy.type, TourType::unknown);
    backups.analyse(&copy, ChessVariant::standard);
    EXPECT_EQ(copy.type, TourType::roundRobin);
    EXPECT_EQ(copy.players, 3);
    EXPECT_EQ(copy.records, 3);
    EXPECT_EQ(copy.played, 2);
    EXPECT_EQ(copy.corrupted, 1);

    backups.sortIdx(0, true);   // by name
    EXPECT_EQ(backups.getRow(0).name, "quorvelplaying.json");
}

TEST_F(TourFileMngTest, BackupAnalysisTakesTheVariantItIsHandedNotTheProgramsOne)
{
    // A copy that names neither its variant nor its players: both come from
    // the variant the analysis was handed when it started.
    fs::create_directories(dir.file("tourbk"));
    ASSERT_TRUE(quorvel::JsonSavable::saveToJsonFile(dir.file("tourbk/quorvelplaying.json.bk.1"), "",
                                                     Json::Value(Json::objectValue), false));
    touch(dir.file("quorvelplaying.json"));
    // chessVariant is shared by the whole program, so its value is kept here and put back at the
    // end.
    const ChessVariant programs = chessVariant;
    chessVariant = ChessVariant::standard;
    TourBackupMng backups;
    backups.folder = dir.path();
    backups.scanFolderForAllTourJsonFiles();
    ASSERT_EQ(backups.getRowCount(), 2);
    TourFileRecord copy = backups.getRow(backups.getRow(0).fileIdx == 0 ? 1 : 0);
    // The program's variant stays standard, so chess960 in the first pass can only come from the
    // argument. The second pass reuses the same record and must overwrite what the first one left
    // in it.
    for (ChessVariant handed : {ChessVariant::chess960, ChessVariant::standard}) {
        backups.analyse(&copy, handed);
        EXPECT_EQ(copy.variant, handed);
        EXPECT_EQ(copy.players, static_cast<int>(configMng.nameList(handed).size()));
    }
    chessVariant = programs;
}

}  // namespace
