// The playing file byte for byte: a list of played, playing, waiting,
// corrupted and broken records with odd texts is written exactly as the
// stored sample, indented and plain, from fresh records, from kept texts
// and after a change, and a resume of it writes the same bytes again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/jsonsavable.h"
#include "core/board/boardcore.h"
#include "game/tourmng/tourfilemng.h"
#include "common/filehooks.h"
#include "common/testdata.h"
#include "tests/gamemng/quiettourmng.h"
#include "tests/gamemng/tourrecordfixture.h"

using namespace quorvel;
using qvgtour::QuietTourMng;

namespace {

// Saves a tournament through the manager and compares the bytes on disk, either with a stored
// sample or with the whole JSON document rendered separately. The fixture points the file manager
// at a temporary folder and fills the record list, then each test saves and reads the file back
// from one fixed path. Records are edited first and saved afterwards. Direct access to the record
// list is made under the manager's mutex, and that lock is released before a save is called.
std::string fileText(const std::string& path)
{
    // Binary mode keeps line endings as they are on disk. A file that can't be opened gives an
    // empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The list of records in a playing file's text.
std::string recordListText(const std::string& text)
{
    // Both markers begin with a newline and exactly two spaces, so a deeper nested bracket can't
    // end the search early. If either is missing, the result is empty.
    const size_t from = text.find("\n  \"recordList\" : ");
    const size_t to = from == std::string::npos ? from : text.find("\n  ]", from);
    return to == std::string::npos ? std::string() : text.substr(from, to - from);
}

EngineScore score(int depth, int cp, int64_t nodes, int ms)
{
    EngineScore s;
    s.depth = depth;
    s.score = cp;
    s.nodes = nodes;
    s.time = ms;
    s.id = 1;
    return s;
}

// The move-text setting and the folder are globals that outlive a test, so the fixture saves or
// clears them around each one.
class PlayingFileBytes : public qvgtour::TourRecordFixture {
protected:
    void SetUp() override
    {
        TourRecordFixture::SetUp();
        qvgtest::installFileHooks();
        savedInfoType = commentComputerInfoType;
        // The sample holds engine figures in this style. Under another setting the move texts
        // would differ and the comparison would fail.
        commentComputerInfoType = CommentComputerInfoType::standard;
        // Must be set before initData, which takes over a playing file it finds in the folder.
        tourFileMng.folder = dir.path();
        mng.initData();
        // Quotes, a backslash and non-ASCII letters in a name make the writer's escaping part of
        // the comparison.
        mng.participantList = {"E1", "E2", "E3", "Ünï \"q\" \\ name"};
        mng.event = "Odd \"event\"\twith\ttabs";
        mng.site = "Site é ♞";
        mng.setupRunningTourData();
        // A constant time keeps the output equal to the sample in every run. It is set after the
        // setup call so that nothing done there can replace it.
        mng.startTime = 0;
        path = mng.backupMng.getMainJsonPath();
    }
    void TearDown() override
    {
        commentComputerInfoType = savedInfoType;
        tourFileMng.folder.clear();
        TourRecordFixture::TearDown();
    }

    // The order matters: the sample lists the eight records in this order, and tests pick them by
    // index, such as 0 for the won game, 2 for the one from a FEN and 4 for the waiting one.
    void addList()
    {
        auto* played = add(mng, "E1", "E2", MatchRecord::completed, ResultType::win, ReasonType::mate);
        played->gameMoves = qvgtour::playedMoves({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
        // The only engine score in the list. It sits on ply 0, so the figures checked later count
        // one move for the side that moved first.
        played->gameMoves[0].engineScores.push_back(score(12, 31, 123456, 1500));
        played->gameMoves[2].comment = "a \"quoted\" note \\ with\nnew line and é ♞";
        // The space after \x01 ends the hex escape. Without it the "c" of "control" would be read
        // as another hex digit.
        played->gameMoves[3].comment = "tab\tand \x01 control";
        played->result.comment = "ends \"here\"\n";
        played->round = 3;
        played->pairId = 7;
        played->changed();

        auto* opening = add(mng, "E2", "E3", MatchRecord::completed, ResultType::draw, ReasonType::repetition);
        opening->startMoves = qvgtour::playedMoves({"d2d4", "d7d5"});
        // The game's moves repeat the two opening plies and add one, so the opening is contained
        // in the game and not kept apart from it.
        opening->gameMoves = qvgtour::playedMoves({"d2d4", "d7d5", "c2c4"});
        opening->changed();

        auto* fromFen = add(mng, "E1", "E2");
        // The position after d2-d4 with Black to move, so this record starts from neither the
        // normal position nor White's turn.
        fromFen->startFen = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1";
        fromFen->changed();

        auto* playing = add(mng, "E3", "E1", MatchRecord::playing);
        playing->startMoves = qvgtour::playedMoves({"c2c4", "e7e5"});
        playing->changed();

        auto* waiting = add(mng, "Ünï \"q\" \\ name", "E1");
        waiting->startMoves = qvgtour::playedMoves({"g1f3"});
        waiting->timerIds[0] = -1;   // no valid ids: none saved
        waiting->changed();

        // Saved with more plies than its moves.
        auto* corrupted = add(mng, "E1", "E3", MatchRecord::completed, ResultType::loss, ReasonType::timeout);
        corrupted->gameMoves = qvgtour::playedMoves({"a2a3", "a7a6", "b2b3"});
        // 40 plies claimed against three present. This is the one record the compact test expects
        // to be counted as corrupted.
        corrupted->gameLen = 40;
        corrupted->changed();

        auto* unknownReason = add(mng, "E2", "E1", MatchRecord::completed, ResultType::loss, ReasonType::extracomment);
        unknownReason->result.comment = "judged by \u00e9lan";
        unknownReason->changed();

        auto* broken = add(mng, "E3", "E2", MatchRecord::error);
        broken->timerIds[0] = broken->timerIds[1] = 9;
        broken->changed();
    }

    static std::string sample(const char* name) { return fileText(qvgtest::sourceFile(QVG_GAMEMNG_TEST_DIR) + "/" + name); }

    qvgtest::TempDir dir;
    QuietTourMng mng;
    std::string path;
    CommentComputerInfoType savedInfoType = CommentComputerInfoType::none;
};

TEST_F(PlayingFileBytes, TheFileIsTheStoredSampleFreshKeptAndResumed)
{
    const std::string expected = sample("playing-sample.json");
    // An unreadable sample would come back as an empty string, so this stops the test with a clear
    // cause.
    ASSERT_FALSE(expected.empty());
    addList();
    mng.saveMatchRecords();
    EXPECT_EQ(fileText(path), expected);
    // Every text kept now: the second write is a concatenation alone.
    mng.saveMatchRecords();
    EXPECT_EQ(fileText(path), expected);

    // The whole document through the JSON writer gives the same bytes.
    const std::string plainPath = dir.file("plain.json");
    // Written to a second path, so the playing file stays in place for the resume below.
    ASSERT_TRUE(mng.saveMatchRecords2Path(plainPath));
    EXPECT_EQ(fileText(plainPath), expected);

    // A resume reads the same records back and writes their same bytes.
    QuietTourMng other;
    // The folder is unchanged, so this loads the file just written by the first manager.
    other.initData();
    ASSERT_EQ(other.getMatchRecordListSize(), 8);
    other.saveMatchRecords();
    // Only the record list is compared, since the second manager was not given the event, site and
    // start time set in the fixture.
    EXPECT_EQ(recordListText(fileText(path)), recordListText(expected));
    other.shutdownTour();
}

TEST_F(PlayingFileBytes, CompactGamesAreWrittenAndReadBackAsTheWholeMoves)
{
    addList();
    std::vector<std::vector<Hist>> whole;
    {
        std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
        for (MatchRecord* r : mng.matchRecordList) {
            // The copy must be taken before compactGame, which leaves gameMoves empty. It is the
            // reference for every later check.
            whole.push_back(r->gameMoves);
            r->compactGame(r->gameMoves);
            EXPECT_TRUE(r->gameMoves.empty());
            // The count has to survive the emptying: five for the first record, zero for one
            // without moves.
            EXPECT_EQ(r->moveCount(), static_cast<int32_t>(whole.back().size()));
        }
    }
    mng.saveMatchRecords();
    // The moves are gone from gameMoves by now, so matching the sample shows that the compact form
    // alone yields the same text.
    EXPECT_EQ(fileText(path), sample("playing-sample.json"));
    EXPECT_EQ(mng.corruptedMatchRecordCount(), 1);

    // Viewers get the moves back whole, with the engines' figures.
    MatchRecord copy;
    ASSERT_TRUE(mng.copyMatchRecord(0, copy));
    ASSERT_EQ(copy.gameMoves.size(), whole[0].size());
    for (size_t i = 0; i < whole[0].size(); ++i) EXPECT_EQ(copy.gameMoves[i].move, whole[0][i].move) << i;
    ASSERT_FALSE(copy.gameMoves[0].engineScores.empty());
    EXPECT_EQ(copy.gameMoves[0].engineScores[0].nodes, 123456);
    EXPECT_EQ(copy.gameMoves[2].comment, whole[0][2].comment);
    MatchRecord::EngineFigures kept[2], counted[2];
    copy.engineFigures(kept);
    // Counts the figures from the uncompacted moves, to be compared with those the copied record
    // reports.
    MatchRecord::countEngineFigures(whole[0], counted);
    EXPECT_EQ(kept[1].nodes, counted[1].nodes);
    EXPECT_EQ(kept[1].moves, 1);
    EXPECT_DOUBLE_EQ(kept[1].seconds, counted[1].seconds);
    // The returned board belongs to the caller, and the unique_ptr deletes it.
    std::unique_ptr<BoardCore> board(mng.getBoardForMatchRecord(0));
    ASSERT_TRUE(board);
    EXPECT_EQ(board->histList.size(), whole[0].size());

    // Other move-text settings: the compact text is made again for the file.
    commentComputerInfoType = CommentComputerInfoType::none;
    mng.saveMatchRecords();
    const std::string written = fileText(path);
    // The closing quote right after the last move shows that the comments have gone as well as the
    // engine figures.
    EXPECT_NE(written.find("\"gameMoves\" : \"e2e4 e7e5 g1f3 b8c6 f1b5\""), std::string::npos) << written;
    EXPECT_EQ(written.find("123456"), std::string::npos);
}

TEST_F(PlayingFileBytes, PlainAndIndentedWritesMatchTheWholeDocument)
{
    addList();
    // The loop ends with indent on, so the writes after it are compared with an indented document.
    for (const bool indent : {false, true}) {
        SCOPED_TRACE(indent);
        mng.backupMng.indent = indent;
        mng.saveMatchRecords();
        const std::string written = fileText(path);
        Json::Value whole;
        {
            std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
            whole = mng.createMatchRecordsJsonObject();
        }
        const std::string wholePath = dir.file("whole.json");
        ASSERT_TRUE(JsonSavable::saveToJsonFile(wholePath, std::string(), whole, indent));
        EXPECT_EQ(written, fileText(wholePath));
    }

    // A change of one record is written, the others keep their bytes.
    {
        std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
        mng.matchRecordList[4]->state = MatchRecord::completed;
        mng.matchRecordList[4]->result = Result(ResultType::draw, ReasonType::insufficientmaterial);
        mng.matchRecordList[4]->changed();
        mng.matchRecordList[2]->round = 11;   // unmarked: still caught
    }
    mng.saveMatchRecords();
    Json::Value whole;
    {
        std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
        whole = mng.createMatchRecordsJsonObject();
    }
    const std::string wholePath = dir.file("whole.json");
    ASSERT_TRUE(JsonSavable::saveToJsonFile(wholePath, std::string(), whole, true));
    EXPECT_EQ(fileText(path), fileText(wholePath));
    // Equal files could both lack the new round, so its presence is checked separately.
    EXPECT_NE(fileText(path).find("\"round\" : 11"), std::string::npos);
}

TEST_F(PlayingFileBytes, AnEmptyListIsWrittenAsBefore)
{
    mng.saveMatchRecords();
    Json::Value whole;
    {
        std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
        whole = mng.createMatchRecordsJsonObject();
    }
    const std::string wholePath = dir.file("whole.json");
    ASSERT_TRUE(JsonSavable::saveToJsonFile(wholePath, std::string(), whole, true));
    EXPECT_EQ(fileText(path), fileText(wholePath));
    // An empty list stays on one line, with no closing bracket on a line of its own.
    EXPECT_NE(fileText(path).find("\"recordList\" : []"), std::string::npos);
}

}  // namespace
