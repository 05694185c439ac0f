// Tournament match record: construction, flags, reset and its "recordList"
// element in both directions.
#include <memory>

#include <json/json.h>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/board/chessboard.h"
#include "tourfixture.h"

using namespace quorvel;

namespace {

// EXPECT_TRUE records a parse failure with the reader's own error text but doesn't stop the test,
// so the caller then works on whatever value came out. The end pointer comes from size(), so a NUL
// inside the text would not cut it short.
Json::Value parse(const std::string& text)
{
    Json::Value v;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << errors;
    return v;
}

// GoogleTest builds a new fixture object for each test, so each one gets its own board and nothing
// done to it leaks into the next test.
class MatchRecordTest : public qvgtour::TourFixture {
protected:
    // The base class is set up before the board is made. Loading takes a board because move texts
    // are played through on it, so it must exist before a test calls loaded().
    void SetUp() override
    {
        TourFixture::SetUp();
        board.reset(createBoard(ChessVariant::standard));
        board->newGame("");
    }

    // Several loads in one test share the same board, so a load may not depend on the position an
    // earlier one left behind. The outcome of load is not passed on here; the test of wrong field
    // kinds calls the form with an error text directly.
    MatchRecord loaded(const std::string& text)
    {
        MatchRecord r;
        r.load(board.get(), parse(text));
        return r;
    }

    // Owned by the fixture and lent to load as a raw pointer.
    std::unique_ptr<BoardCore> board;
};

TEST_F(MatchRecordTest, SchedulingConstructorPlacesNamesAndTimers)
{
    // The arguments name White first, but slot 0 is Black and slot 1 is White. Each timer id
    // travels with its name: A brings 1 and sits in slot 1, B brings 2 and sits in slot 0.
    MatchRecord r("A", "B", false, 1, 2);
    EXPECT_EQ(r.whiteName(), "A");
    EXPECT_EQ(r.blackName(), "B");
    Json::Value j = r.saveToJson();
    EXPECT_EQ(j["players"][0].asString(), "B");
    EXPECT_EQ(j["players"][1].asString(), "A");
    EXPECT_EQ(j["timerIds"][0].asInt(), 2);
    EXPECT_EQ(j["timerIds"][1].asInt(), 1);
    EXPECT_EQ(r.state, MatchRecord::unplayed);
    EXPECT_TRUE(r.result.isNone());
    EXPECT_TRUE(r.openingPending);

    // The third argument swaps the sides. A now sits in slot 0 with timer 1 and B in slot 1 with
    // timer 2, so a timer id still follows its player and not the colour.
    MatchRecord s("A", "B", true, 1, 2);
    EXPECT_EQ(s.whiteName(), "B");
    EXPECT_EQ(s.timerIds[1], 2);
    EXPECT_EQ(s.timerIds[0], 1);
    // toString lists the names in slot order, Black first, which is the reverse of the
    // constructor's argument order when nothing is swapped.
    EXPECT_EQ(s.toString(), "names: A, B, status: 0, round: 0");
}

TEST_F(MatchRecordTest, GpuAndHumanDetection)
{
    // The configs are changed before any record is built, because the flags are read straight
    // after construction with no further call that could refresh them.
    setEngines({"Gpu", "Cpu", "Human"});
    config("Gpu").gpu = true;
    config("Human").fullName = Config::humanFullName;

    // Black human decides first: human, not GPU.
    MatchRecord a("Gpu", "Human", false, -1, -1);
    EXPECT_TRUE(a.human);
    EXPECT_FALSE(a.gpu);
    MatchRecord b("Gpu", "Cpu", false, -1, -1);
    EXPECT_TRUE(b.gpu);
    EXPECT_FALSE(b.human);
    // "Nobody" is not among the engines set up above. An unknown name has to leave both flags
    // clear and not fail the construction.
    MatchRecord c("Cpu", "Nobody", false, -1, -1);
    EXPECT_FALSE(c.gpu || c.human);

    // Loading must work out the flags as well, not only the scheduling constructor. The GPU engine
    // is White here, in slot 1.
    MatchRecord e = loaded(R"({"players": ["Cpu", "gpu"]})");   // names compare case-insensitively
    EXPECT_TRUE(e.gpu);
}

TEST_F(MatchRecordTest, ValidityAndStates)
{
    // A record needs both names to be valid. The pairing code relies on this: a bye is a record
    // with an empty Black name, and it must not count as a playable game.
    EXPECT_FALSE(MatchRecord("A", "", false, -1, -1).isValid());
    EXPECT_TRUE(MatchRecord("A", "B", false, -1, -1).isValid());
    EXPECT_TRUE(MatchRecord("rm:x:E", "B", false, -1, -1).isThereRemovePlayer());
    EXPECT_FALSE(MatchRecord("A", "B", false, -1, -1).isThereRemovePlayer());

    MatchRecord t = loaded(R"({"players": ["A", "B"], "result": "0-1", "reason": "timeout"})");
    EXPECT_TRUE(t.isTimeout());
    EXPECT_FALSE(t.isCrashed());
    MatchRecord c = loaded(R"({"players": ["A", "B"], "result": "1-0", "reason": "crash"})");
    EXPECT_TRUE(c.isCrashed());
    // The result still says crash at this point. Only the state has changed, so isCrashed has to
    // look at both: a game being played is not a crashed one, whatever reason is left in its
    // result.
    c.state = MatchRecord::playing;
    EXPECT_FALSE(c.isCrashed());
}

TEST_F(MatchRecordTest, TimerIdEdgeCases)
{
    // Each ids text starts with a comma because it is pasted in after the players list. The two
    // ids stand or fall together: in [3, 12] the 3 would do, but 12 is out of range, so both
    // become -1. [9, 0] shows that 9 and 0 are still accepted.
    struct Case { const char* ids; int id0, id1; bool written; } cases[] = {
        {"", -1, -1, false},
        {R"(, "timerIds": [3, 12])", -1, -1, false},
        {R"(, "timerIds": [-1, 4])", -1, -1, false},
        {R"(, "timerIds": [4, -2])", -1, -1, false},
        {R"(, "timerIds": [5])", -1, -1, false},
        {R"(, "timerIds": [9, 0])", 9, 0, true},
    };
    for (const auto& c : cases) {
        MatchRecord r = loaded(std::string(R"({"players": ["A", "B"])") + c.ids + "}");
        EXPECT_EQ(r.timerIds[0], c.id0) << c.ids;
        EXPECT_EQ(r.timerIds[1], c.id1) << c.ids;
        // A pair that was refused on loading must not come back as [-1, -1]: the key is left out
        // altogether, which loads as -1 and -1 again, as the first case shows.
        EXPECT_EQ(r.saveToJson().isMember("timerIds"), c.written) << c.ids;
    }
    // The range is applied on writing too. Timer 2 is usable but 10 is not, so the whole pair is
    // left out and no half-valid list is stored.
    MatchRecord partial("A", "B", false, 10, 2);
    EXPECT_FALSE(partial.saveToJson().isMember("timerIds"));
}

TEST_F(MatchRecordTest, ResultDecidesTheState)
{
    // The state is not stored as a key of its own here; load derives it from "result". Only a
    // recognised final result completes the record: "*", a missing key and the unknown "2-0" all
    // leave it unplayed.
    EXPECT_EQ(loaded(R"({"players": ["A", "B"], "result": "1-0"})").state, MatchRecord::completed);
    EXPECT_EQ(loaded(R"({"players": ["A", "B"], "result": "*", "gameMoves": "e2e4 e7e5"})").state,
              MatchRecord::unplayed);
    // Stored moves don't make a game played, but they aren't thrown away either: both stay in the
    // record while its state is unplayed.
    MatchRecord none = loaded(R"({"players": ["A", "B"], "gameMoves": "e2e4 e7e5"})");
    EXPECT_EQ(none.state, MatchRecord::unplayed);
    EXPECT_EQ(none.gameMoves.size(), 2u);
    EXPECT_EQ(loaded(R"({"players": ["A", "B"], "result": "2-0"})").state, MatchRecord::unplayed);
}

TEST_F(MatchRecordTest, UnknownReasonSurvivesAsComment)
{
    // A reason text that matches no known reason is moved into the comment, with extracomment as
    // the type, so the wording isn't lost.
    MatchRecord r = loaded(R"({"players": ["A", "B"], "result": "1/2-1/2", "reason": "agreed by moonlight"})");
    EXPECT_EQ(r.result.reason, ReasonType::extracomment);
    EXPECT_EQ(r.result.comment, "agreed by moonlight");
    Json::Value j = r.saveToJson();
    // What is written is the type's own name, with the wording under its separate key. The next
    // load therefore meets a reason it knows and takes the comment from "reason comment", as the
    // resign case below does.
    EXPECT_EQ(j["reason"].asString(), reasonType2String(ReasonType::extracomment));
    EXPECT_EQ(j["reason comment"].asString(), "agreed by moonlight");
    EXPECT_EQ(j["result"].asString(), "1/2-1/2");

    MatchRecord k = loaded(R"({"players": ["A", "B"], "result": "1-0", "reason": "resign", "reason comment": "c"})");
    EXPECT_EQ(k.result.reason, ReasonType::resign);
    EXPECT_EQ(k.result.comment, "c");
}

TEST_F(MatchRecordTest, GameLengthAndCorruption)
{
    // Without "gameLen" the length stays 0, and 0 means unknown: three moves against a length of 0
    // must not be reported as corruption.
    MatchRecord zero = loaded(R"({"players": ["A", "B"], "result": "1-0", "gameMoves": "e2e4 e7e5 g1f3"})");
    EXPECT_EQ(zero.gameLen, 0);
    EXPECT_EQ(zero.gameMoves.size(), 3u);
    EXPECT_FALSE(zero.isCorrupted());
    Json::Value saved = zero.saveToJson();
    // Saving writes the number of moves actually held, 3, and not the 0 that was loaded. From then
    // on the length can be compared, so the reloaded record has 3 against 3.
    EXPECT_EQ(saved["gameLen"].asInt(), 3);
    MatchRecord again;
    again.load(board.get(), saved);
    EXPECT_EQ(again.gameLen, 3);
    EXPECT_FALSE(again.isCorrupted());

    // A text that breaks off: fewer moves than stored.
    MatchRecord broken = loaded(R"({"players": ["A", "B"], "result": "1-0", "gameLen": 4,
                                    "gameMoves": "e2e4 e7e5 e1e8 g8f6"})");
    // The king can't go from e1 to e8, so reading stops at the third move. The legal g8f6 behind
    // it is not picked up either, which leaves 2 moves against a stored length of 4.
    EXPECT_EQ(broken.gameMoves.size(), 2u);
    EXPECT_TRUE(broken.isCorrupted());
}

TEST_F(MatchRecordTest, StartPositionAndOpeningFlag)
{
    // The position after 1.e4, with Black to move.
    const std::string fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    MatchRecord f = loaded(R"({"players": ["A", "B"], "startFen": ")" + fen + R"("})");
    EXPECT_EQ(f.startFen, fen);
    // A start position counts as the opening being settled, so none is to be assigned any more. An
    // empty "startFen" says nothing and must leave the flag set.
    EXPECT_FALSE(f.openingPending);
    EXPECT_TRUE(loaded(R"({"players": ["A", "B"], "startFen": ""})").openingPending);

    MatchRecord m = loaded(R"({"players": ["A", "B"], "startMoves": "e2e4 c7c5 "})");
    ASSERT_EQ(m.startMoves.size(), 2u);
    EXPECT_FALSE(m.openingPending);
    // Each start move is written with a blank after it, the last one included, so the text comes
    // back exactly as it was read.
    EXPECT_EQ(m.saveToJson()["startMoves"].asString(), "e2e4 c7c5 ");

    // Only the variant is altered; the board object stays the same. Start moves in this notation
    // are dropped for such a variant, and with nothing loaded the opening has to stay pending.
    board->variant = ChessVariant::xiangqi;   // not of the chess family
    MatchRecord x = loaded(R"({"players": ["A", "B"], "startMoves": "e2e4 c7c5 "})");
    EXPECT_TRUE(x.startMoves.empty());
    EXPECT_TRUE(x.openingPending);
}

TEST_F(MatchRecordTest, FullElementRoundTrips)
{
    const std::string fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    // Black moves first in this position, so c7c5 is ply 0, g1f3 with its score ply 1 and d7d6 ply
    // 2. "gameMoves" holds the opening move as well, which is why three moves agree with a
    // "gameLen" of 3.
    const std::string text = R"({"players": ["Black", "White"], "startFen": ")" + fen +
                             R"(", "startMoves": "c7c5 ", "gameMoves": "c7c5 g1f3 {+0.25/12 1.5s} d7d6",
                             "timerIds": [1, 2], "result": "0-1", "reason": "resign", "reason comment": "late",
                             "gameIdx": 14, "round": 3, "pairId": 99, "gameLen": 3})";
    MatchRecord r = loaded(text);
    EXPECT_EQ(r.blackName(), "Black");
    EXPECT_EQ(r.whiteName(), "White");
    EXPECT_EQ(r.gameIdx, 14);
    EXPECT_EQ(r.round, 3);
    EXPECT_EQ(r.pairId, 99);
    EXPECT_EQ(r.gameMoves.size(), 3u);
    EXPECT_FALSE(r.isCorrupted());
    // The ASSERT protects the index in the next line. In the move comment the number after the
    // slash is the depth, 12.
    ASSERT_FALSE(r.gameMoves[1].engineScores.empty());
    EXPECT_EQ(r.gameMoves[1].engineScores[0].depth, 12);
    EXPECT_EQ(r.state, MatchRecord::completed);

    Json::Value out = r.saveToJson();
    const Json::Value in = parse(text);
    // "gameMoves" is missing from these keys on purpose of the check: its text need not equal the
    // hand-written one, so it is compared move by move and score by score after a second load.
    for (const char* key : {"players", "startFen", "startMoves", "timerIds", "result", "reason", "reason comment",
                            "gameIdx", "round", "pairId", "gameLen"}) {
        EXPECT_EQ(out[key], in[key]) << key;
    }
    // Going through text and back, and not just handing over the Json value, also catches content
    // that doesn't survive being written. Saving once more must then give an equal element.
    MatchRecord back = loaded(Json::FastWriter().write(out));
    EXPECT_EQ(back.saveToJson(), out);
    ASSERT_EQ(back.gameMoves.size(), 3u);
    EXPECT_EQ(back.gameMoves[1].engineScores.size(), r.gameMoves[1].engineScores.size());
    EXPECT_EQ(back.gameMoves[1].engineScores[0].score, r.gameMoves[1].engineScores[0].score);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(back.gameMoves[i].move, r.gameMoves[i].move);

    // Without optional content the element holds only the fixed keys.
    Json::Value bare = MatchRecord("A", "B", false, -1, -1).saveToJson();
    for (const char* key : {"startFen", "startMoves", "gameMoves", "timerIds", "reason comment"}) {
        EXPECT_FALSE(bare.isMember(key)) << key;
    }
    // "result" and "gameLen" are written even for a game without moves.
    EXPECT_EQ(bare["result"].asString(), "*");
    EXPECT_EQ(bare["gameLen"].asInt(), 0);
}

TEST_F(MatchRecordTest, ResetKeepsScheduleAndOpening)
{
    // Two moves against a length of 5 make the record corrupted on purpose, so the check after the
    // reset can show that this condition is gone.
    MatchRecord r = loaded(R"({"players": ["A", "B"], "startMoves": "e2e4 ", "timerIds": [1, 2], "result": "1-0",
                              "reason": "mate", "reason comment": "x", "gameMoves": "e2e4 e7e5", "gameLen": 5,
                              "gameIdx": 4, "round": 2, "pairId": 7})");
    // These fields are set by hand because the JSON above doesn't supply them. The first is a
    // trace of play and must go; the other two belong to the schedule and opening and must stay.
    r.marked = true;
    r.openingText = "B20";
    r.pairGameIdx = 1;
    EXPECT_TRUE(r.isCorrupted());
    r.reset4Reuse();
    EXPECT_EQ(r.state, MatchRecord::unplayed);
    EXPECT_FALSE(r.marked);
    EXPECT_TRUE(r.result.isNone());
    EXPECT_TRUE(r.result.comment.empty());
    EXPECT_TRUE(r.gameMoves.empty());
    EXPECT_FALSE(r.isCorrupted());
    EXPECT_EQ(r.startMoves.size(), 1u);
    EXPECT_EQ(r.openingText, "B20");
    EXPECT_EQ(r.timerIds[0], 1);
    EXPECT_EQ(r.gameIdx, 4);
    EXPECT_EQ(r.round, 2);
    EXPECT_EQ(r.pairId, 7);
    EXPECT_EQ(r.pairGameIdx, 1);
}

}  // namespace

TEST_F(MatchRecordTest, FieldsOfTheWrongKindFailTheRecordAndNameTheField)
{
    struct Case {
        const char* fields;
        const char* error;
    };
    // Each case has exactly one field of the wrong kind. Nothing is converted: "3" in quotes is
    // not taken as an integer, 2.5 is not rounded, and one bad entry in a pair spoils the whole
    // list.
    const Case cases[] = {
        {R"("players": ["A", "B"], "result": "1-0", "gameMoves": {"e2e4": 1})", "\"gameMoves\" is not a text"},
        {R"("players": ["A", "B"], "result": "1-0", "gameMoves": ["e2e4"])", "\"gameMoves\" is not a text"},
        {R"("players": ["A", "B"], "gameIdx": "3")", "\"gameIdx\" is not an integer"},
        {R"("players": ["A", "B"], "result": 1)", "\"result\" is not a text"},
        {R"("players": "A B")", "\"players\" is not a list of two names"},
        {R"("players": ["A", 2])", "\"players\" is not a list of two names"},
        {R"("players": ["A", "B"], "round": "1")", "\"round\" is not an integer"},
        {R"("players": ["A", "B"], "result": "1-0", "reason": ["mate"])", "\"reason\" is not a text"},
        {R"("players": ["A", "B"], "timerIds": "0 1")", "\"timerIds\" is not a list of two integers"},
        {R"("players": ["A", "B"], "gameLen": 2.5)", "\"gameLen\" is not an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        MatchRecord r;
        std::string why;
        EXPECT_FALSE(r.load(board.get(), parse(std::string("{") + c.fields + "}"), why));
        // Searching for the message inside the text, and not comparing the whole, lets load put
        // more around it.
        EXPECT_NE(why.find(c.error), std::string::npos) << why;
        // Neither played nor waiting: nothing may start or count it.
        EXPECT_EQ(r.state, MatchRecord::error);
        EXPECT_TRUE(r.gameMoves.empty());
    }
    MatchRecord r;
    std::string why;
    EXPECT_FALSE(r.load(board.get(), parse("[1, 2]"), why));
    EXPECT_EQ(why, "the record is not an object");
    // The same record and the same text are used again after a failure: a good load must succeed
    // and also empty the message the failed one left.
    EXPECT_TRUE(r.load(board.get(), parse(R"({"players": ["A", "B"], "result": "1-0", "gameMoves": "e2e4"})"), why));
    EXPECT_EQ(why, "");
}

// Scores are kept from the mover's side; the stored move text shows some of
// them from White's. Both ways back give the mover's score again, in every
// style of engine information.
TEST_F(MatchRecordTest, ScoresOfBothSidesComeBackFromTheMoversSide)
{
    // The style is a global setting that saving reads, so it is put back at the end for the tests
    // that follow.
    const CommentComputerInfoType savedType = commentComputerInfoType;
    struct Line {
        int score;
        bool mating;
    };
    // White has plies 0 and 2, Black 1 and 3, so both sides have a negative score. Seen from
    // White, Black's -20 would read +20 and must be turned back to -20. The last line is a mate
    // score for Black, which has to keep its mating flag.
    const Line lines[4] = {{31, false}, {-20, false}, {-150, false}, {3, true}};
    for (auto type : {CommentComputerInfoType::standard, CommentComputerInfoType::tcec,
                      CommentComputerInfoType::enhancedpgn}) {
        commentComputerInfoType = type;
        const std::string text =
            R"({"players": ["Black", "White"], "gameMoves": "e2e4 e7e5 g1f3 b8c6", "result": "*", "gameLen": 4})";
        MatchRecord r = loaded(text);
        ASSERT_EQ(r.gameMoves.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            // The depth differs for each ply, 10 to 13, so a score that ends up on the wrong move
            // shows.
            EngineScore s;
            s.depth = 10 + i;
            s.score = lines[i].score;
            s.mating = lines[i].mating;
            s.time = 100;
            s.nodes = 5000;
            r.gameMoves[i].engineScores = {s};
        }
        // The scores were put straight into gameMoves, past the record's own methods, so the
        // record is told about the change before it is saved or compacted.
        r.changed();
        // An ASSERT inside a lambda leaves only the lambda, which is enough to protect the
        // indexing below it.
        auto check = [&](const std::vector<Hist>& moves, const char* how) {
            ASSERT_EQ(moves.size(), 4u) << how;
            for (int i = 0; i < 4; ++i) {
                ASSERT_EQ(moves[i].engineScores.size(), 1u) << how << " ply " << i;
                EXPECT_EQ(moves[i].engineScores[0].score, lines[i].score) << how << " ply " << i << " type " << int(type);
                EXPECT_EQ(moves[i].engineScores[0].mating, lines[i].mating) << how << " ply " << i;
                EXPECT_EQ(moves[i].engineScores[0].depth, 10 + i) << how << " ply " << i;
            }
        };
        const Json::Value saved = r.saveToJson();
        check(loaded(Json::FastWriter().write(saved)).gameMoves, "reloaded");
        // Compacting works on a copy, so r keeps its full moves to compare with. The moves must
        // come back through readGameMoves, and saving the compacted record must give the same
        // element as saving the full one.
        MatchRecord compacted = r;
        compacted.compactGame(r.gameMoves);
        check(compacted.readGameMoves(board.get()), "compacted");
        EXPECT_EQ(compacted.saveToJson(), saved) << int(type);
    }
    commentComputerInfoType = savedType;
}
