// The move texts the playing file keeps between writes: a write from kept
// texts is byte for byte the write made from the moves, every change of a
// record's moves (or of the move-text settings) is written anew, and after
// a write or a resume no record needs its moves copied again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/jsonsavable.h"
#include "core/board/boardcore.h"
#include "core/board/chessboard.h"
#include "game/model/game.h"
#include "game/tourmng/tourfilemng.h"
#include "common/filehooks.h"
#include "common/testdata.h"
#include "tests/gamemng/quiettourmng.h"
#include "tests/gamemng/tourrecordfixture.h"

using namespace quorvel;
using qvgtour::QuietTourMng;

namespace {

// Checks when a record's kept text may be reused and when it must be made again. Tests fill the
// list, save, and ask each record through currentSavedText whether its text still fits, where null
// means it does not. They then alter moves or settings, save again and compare the parsed file
// with text built straight from the moves. A second manager on the same folder plays the part of a
// resumed tournament. The move-text setting is global and affects both the saved and the expected
// text.
std::string playingFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string movesText(const std::vector<Hist>& moves)
{
    // Reads the global setting at the time of the call, so expected text must be built under the
    // same setting as the save it is compared with. The other arguments have to agree with those
    // used for the file's game moves.
    return BoardCore::toMoveListString(moves, ChessVariant::standard, Notation::coordinate, moveFormat_wiki, 10000,
                                       false, commentComputerInfoType, true, 3);
}

class PlayingFileTexts : public qvgtour::TourRecordFixture {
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
        // The setting is only remembered here, not forced, so tests that don't choose a style run
        // with the one already in force.
        savedInfoType = commentComputerInfoType;
    }
    void TearDown() override
    {
        commentComputerInfoType = savedInfoType;
        tourFileMng.folder.clear();
        TourRecordFixture::TearDown();
    }

    // Finished games, one with an opening and a comment, a waiting record
    // with an opening and one in play.
    void addList()
    {
        auto* a = add(mng, "E1", "E2", MatchRecord::completed, ResultType::win);
        a->gameMoves = qvgtour::playedMoves({"e2e4", "e7e5", "g1f3", "b8c6"});
        a->changed();
        auto* b = add(mng, "E2", "E3", MatchRecord::completed, ResultType::draw, ReasonType::repetition);
        b->startMoves = qvgtour::playedMoves({"d2d4", "d7d5"});
        b->gameMoves = qvgtour::playedMoves({"d2d4", "d7d5", "c2c4"});
        // Index 2 is c2c4, the first ply after the two opening moves.
        b->gameMoves[2].comment = "a gambit";
        b->result.comment = "agreed";
        b->changed();
        auto* c = add(mng, "E3", "E1");
        c->startMoves = qvgtour::playedMoves({"c2c4"});
        c->changed();
        add(mng, "E1", "E3", MatchRecord::playing);
    }

    // Takes the record mutex itself, so it must not be called while the caller holds it:
    // std::mutex can't be locked twice by one thread. An empty list gives true.
    bool allTextsKept()
    {
        std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
        for (const MatchRecord* r : mng.matchRecordList) {
            if (!r->currentSavedText(true)) return false;
        }
        return true;
    }

    Json::Value fileJson()
    {
        Json::Value json;
        // EXPECT is used because an ASSERT returns without a value and can't stand in a function
        // that returns one.
        EXPECT_TRUE(JsonSavable::loadFromJsonFile(path, json, false));
        return json;
    }

    qvgtest::TempDir dir;
    QuietTourMng mng;
    std::string path;
    CommentComputerInfoType savedInfoType = CommentComputerInfoType::none;
};

TEST_F(PlayingFileTexts, AWriteFromKeptTextsIsTheWriteFromTheMoves)
{
    addList();
    // Fresh records have no text yet. Without this check, the one after the save would not show
    // that the save made them.
    EXPECT_FALSE(allTextsKept());
    mng.saveMatchRecords();
    const std::string first = playingFileText(path);
    EXPECT_TRUE(allTextsKept());

    mng.saveMatchRecords();
    EXPECT_EQ(playingFileText(path), first);

    // The same list written by the plain path, from the moves alone.
    const std::string plainPath = dir.file("plain.json");
    {
        std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
        // Dropping the kept texts forces the next write to work from the moves. It can be done
        // through a const pointer, so a const record does not mean its kept text is fixed.
        for (const MatchRecord* r : mng.matchRecordList) r->keepSavedText(nullptr);
    }
    ASSERT_TRUE(mng.saveMatchRecords2Path(plainPath));
    Json::Value plain, kept = fileJson();
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(plainPath, plain, false));
    // The elapsed time may differ between the two writes, so it is removed from both sides before
    // they are compared.
    kept["base"].removeMember("elapsed");
    plain["base"].removeMember("elapsed");
    EXPECT_EQ(kept, plain);

    const Json::Value& list = kept["recordList"];
    ASSERT_EQ(list.size(), 4u);
    // Held until the end of the test, which is possible because no save or allTextsKept call
    // follows.
    std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
    EXPECT_EQ(list[0]["gameMoves"].asString(), movesText(mng.matchRecordList[0]->gameMoves));
    EXPECT_EQ(list[1]["gameMoves"].asString(), movesText(mng.matchRecordList[1]->gameMoves));
    // The opening text ends with a space after its last move, and the comparison includes it.
    EXPECT_EQ(list[1]["startMoves"].asString(), "d2d4 d7d5 ");
    EXPECT_EQ(list[1]["reason comment"].asString(), "agreed");
    // Three counts the two opening plies as well, since gameMoves holds them too.
    EXPECT_EQ(list[1]["gameLen"].asInt(), 3);
    EXPECT_EQ(list[2]["startMoves"].asString(), "c2c4 ");
    // A record without game moves has no such key at all, rather than an empty string. The same
    // holds for a missing opening below.
    EXPECT_FALSE(list[2].isMember("gameMoves"));
    EXPECT_FALSE(list[3].isMember("startMoves"));
}

TEST_F(PlayingFileTexts, EveryChangeOfTheMovesIsWrittenAnew)
{
    addList();
    mng.saveMatchRecords();
    ASSERT_TRUE(allTextsKept());

    const std::vector<Hist> replayed = qvgtour::playedMoves({"g1f3", "g8f6"});
    {
        std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
        auto& list = mng.matchRecordList;
        // Reset and played again, as the editor and the tick do it.
        list[0]->reset4Reuse();
        list[0]->gameMoves = replayed;
        list[0]->state = MatchRecord::completed;
        list[0]->changed();
        // A change of the count is caught even without changed().
        list[1]->gameMoves.pop_back();
        // A new opening for the waiting record.
        list[2]->startMoves = qvgtour::playedMoves({"e2e4"});
        list[2]->changed();
    }
    mng.saveMatchRecords();
    // Kept in a named variable because the list below is a reference into it. A temporary would be
    // destroyed and leave the reference dangling.
    Json::Value json = fileJson();
    const Json::Value& list = json["recordList"];
    EXPECT_EQ(list[0]["gameMoves"].asString(), movesText(replayed));
    EXPECT_EQ(list[1]["gameMoves"].asString(), movesText(qvgtour::playedMoves({"d2d4", "d7d5"})));
    EXPECT_EQ(list[2]["startMoves"].asString(), "e2e4 ");
    EXPECT_TRUE(allTextsKept());

    // A copy shares the kept texts of its original; its own change does not
    // touch the original's.
    {
        std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
        MatchRecord copy(*mng.matchRecordList[0]);
        // Equal pointers show that both records use one text and that copying does not build a
        // second.
        EXPECT_EQ(copy.currentSavedText(true), mng.matchRecordList[0]->currentSavedText(true));
        copy.gameMoves.clear();
        copy.changed();
        EXPECT_EQ(copy.currentSavedText(true), nullptr);
        EXPECT_NE(mng.matchRecordList[0]->currentSavedText(true), nullptr);
    }

    // Another move-text setting makes every text anew.
    commentComputerInfoType = commentComputerInfoType == CommentComputerInfoType::none
                                  ? CommentComputerInfoType::standard
                                  : CommentComputerInfoType::none;
    // No record was marked as changed, so the setting itself is part of what decides whether a
    // text still fits.
    EXPECT_FALSE(allTextsKept());
    mng.saveMatchRecords();
    EXPECT_TRUE(allTextsKept());
}

TEST_F(PlayingFileTexts, AResumedListKeepsTheTextsOfItsMoves)
{
    addList();
    mng.saveMatchRecords();
    // Parsed before the second manager starts, because that manager later writes over the same
    // file.
    const Json::Value before = fileJson();

    QuietTourMng other;
    other.initData();   // the same folder: the file is taken over at once
    ASSERT_EQ(other.getMatchRecordListSize(), 4);
    {
        std::lock_guard<std::mutex> lock(other.matchRecordMutex);
        // Checked before any save by this manager, so the texts must come from the loading itself.
        for (const MatchRecord* r : other.matchRecordList) EXPECT_NE(r->currentSavedText(true), nullptr);
    }
    other.saveMatchRecords();
    EXPECT_EQ(fileJson()["recordList"], before["recordList"]);
    other.shutdownTour();
}

// Engine lines of both sides, as a finished game stores them (each from its
// mover's side), come back the same to a resumed tournament, in every style
// of move text, whichever side moved first.
TEST_F(PlayingFileTexts, AResumedTournamentReadsTheScoresTheGameStored)
{
    struct Line {
        int score;
        bool mating;
    };
    // One entry for each ply, from the mover's side. The last two are mate scores of both signs.
    const Line lines[] = {{31, false}, {-20, false}, {-150, false}, {27, false}, {3, true}, {-4, true}};
    // The second game starts after e2-e4 with Black to move. The same line, such as 31 on ply 0,
    // therefore belongs to White in one game and Black in the other, and a sign turned for the
    // wrong side would show.
    const struct {
        const char* fen;
        std::vector<std::string> moves;
    } starts[] = {
        {"", {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"}},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", {"e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "c2c3"}},
    };
    for (auto style : {CommentComputerInfoType::standard, CommentComputerInfoType::tcec,
                       CommentComputerInfoType::enhancedpgn}) {
        commentComputerInfoType = style;
        {
            std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
            // The list holds raw pointers, so clearing it alone would leak the records. In the
            // first round it is still empty.
            for (MatchRecord* r : mng.matchRecordList) delete r;
            mng.matchRecordList.clear();
        }
        for (const auto& start : starts) {
            auto* r = add(mng, "E1", "E2", MatchRecord::completed, ResultType::draw, ReasonType::repetition);
            std::unique_ptr<BoardCore> board(Game::createBoard(ChessVariant::standard));
            board->newGame(start.fen);
            for (const auto& text : start.moves) {
                const Move m = board->moveFromString_coordinate(text, moveFormat);
                // Each move must be made before the next is read, since the board's history
                // becomes the record's game moves.
                ASSERT_TRUE(board->checkMake(m.from, m.dest, m.promotion)) << text;
            }
            r->startFen = start.fen;
            r->gameMoves = board->histList;
            for (size_t i = 0; i < r->gameMoves.size(); ++i) {
                EngineScore s;
                s.score = lines[i].score;
                s.mating = lines[i].mating;
                // Depths run from 12 to 17, so a score attached to the wrong ply would be noticed.
                s.depth = 12 + static_cast<int>(i);
                s.time = 400;
                s.nodes = 9000;
                r->gameMoves[i].engineScores = {s};
            }
            r->changed();
        }
        mng.saveMatchRecords();

        QuietTourMng resumed;
        // Reads the file just saved while the same style is still in force.
        resumed.initData();
        ASSERT_EQ(resumed.getMatchRecordListSize(), 2);
        std::unique_ptr<BoardCore> board(Game::createBoard(ChessVariant::standard));
        std::unique_lock<std::mutex> lock(resumed.matchRecordMutex);
        for (size_t g = 0; g < 2; ++g) {
            const MatchRecord* r = resumed.matchRecordList[g];
            // A loaded record may hold its game in compact form with gameMoves empty. In that case
            // the moves are read out with the help of the board.
            const std::vector<Hist> moves = r->gameMoves.empty() ? r->readGameMoves(board.get()) : r->gameMoves;
            ASSERT_EQ(moves.size(), 6u) << "game " << g;
            for (size_t i = 0; i < 6; ++i) {
                // Must be exactly one, which also makes the access to index 0 below valid.
                ASSERT_EQ(moves[i].engineScores.size(), 1u) << "style " << int(style) << " game " << g << " ply " << i;
                const EngineScore& s = moves[i].engineScores[0];
                EXPECT_EQ(s.score, lines[i].score) << "style " << int(style) << " game " << g << " ply " << i;
                EXPECT_EQ(s.mating, lines[i].mating) << "style " << int(style) << " game " << g << " ply " << i;
                EXPECT_EQ(s.depth, 12 + static_cast<int>(i));
            }
        }
        // Released by hand because the lock is still in scope when shutdownTour is called.
        lock.unlock();
        resumed.shutdownTour();
    }
}

}  // namespace
