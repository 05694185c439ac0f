/*
 * Checks time controls as they are loaded, saved, compared and shown, then the record that groups
 * a main control with a list for multi-game matches, and finally the running clocks of a game. A
 * control is read from JSON or built by setup, handed to a GameTimeController once per side, and
 * the clock is then set up before a move and charged after it. Tests that depend on elapsed time
 * replace the time source with a clock moved by hand, so they neither sleep nor vary with the
 * speed of the machine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>

#include <json/reader.h>
#include <json/value.h>

#include "game/base/timecontroller.h"
#include "game/base/timemeasure.h"

using namespace quorvel;
using namespace std::chrono;

namespace {

Json::Value parseTimeJson(const std::string& text) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string err;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    // A parse error marks the test as failed but does not stop it; the caller goes on with the
    // value as it is.
    EXPECT_TRUE(r->parse(text.data(), text.data() + text.size(), &v, &err)) << text << err;
    return v;
}

// The meaning of value follows the mode: the depth, the number of nodes, or the moves in a period.
// Modes without such a number pass 0. Times are in seconds.
TimeController make(TimeControlMode mode, int value, double time, double inc, double margin) {
    TimeController c;
    c.setup(mode, value, time, inc, margin);
    return c;
}

// A clock the test moves by hand.
struct ManualClock {
    GameTimeController::TimePoint t{};
    // Takes fractions of a millisecond; the cast cuts what is finer than a tick of the steady
    // clock.
    void advance(double ms) { t += duration_cast<steady_clock::duration>(duration<double, std::milli>(ms)); }
    void attach(GameTimeController& g) {
        g.setNowFunc([this] { return t; });
    }
};

}  // namespace

TEST(TimeController, ModeTextsAndUnknownTexts) {
    // The order is that of the enum's values, since the loop casts the index to the mode. A mode
    // put in between shifts all that follow.
    const char* names[] = {"depth", "nodes", "movetime", "standard", "allmoves", "infinite", "none"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(TimeController::string2TimeControlMode(names[i]), static_cast<TimeControlMode>(i));
        EXPECT_EQ(TimeController::timeControlMode2String(static_cast<TimeControlMode>(i)), names[i]);
    }
    // Matching is case-sensitive, and a text that is not known falls back to a fixed value instead
    // of failing: none for the mode, single for the match type and whitemustwin for the armageddon
    // result.
    EXPECT_EQ(TimeController::string2TimeControlMode("Standard"), TimeControlMode::none);
    EXPECT_EQ(TimeController::string2MultiType("armageddon"), MultiType::armageddon);
    EXPECT_EQ(TimeController::string2MultiType("Multi"), MultiType::single);
    EXPECT_EQ(TimeController::string2ArmageddonResultType("off"), ArmageddonResultType::off);
    EXPECT_EQ(TimeController::string2ArmageddonResultType("blackmustwin"), ArmageddonResultType::blackmustwin);
    EXPECT_EQ(TimeController::string2ArmageddonResultType("draw"), ArmageddonResultType::whitemustwin);
}

TEST(TimeController, LoadTable) {
    // The columns after ok are compared even where load fails, because a failed load leaves the
    // object partly filled and the table fixes what it holds then.
    struct Case {
        const char* json;
        bool ok;
        TimeControlMode mode;
        const char* text;
        double time;
        double margin;
    };
    // Time texts are read in parts of 60: "1:02:03" is 3600 + 120 + 3 = 3723. An empty part is
    // skipped, so "1::30" is 90 and not 3630, and blanks around a part do not matter. A number of
    // the right type is stored before its range is checked, so depth 0 shows as "depth: 0", while
    // the text "deep" leaves the default of 10.
    const Case cases[] = {
        {R"({"mode":"standard","time":"1:30","moves":40,"increment":2})", true, TimeControlMode::standard, "40/90+2", 90, 0},
        {R"({"mode":"standard","time":300,"moves":40,"increment":0,"margin":0.25})", true, TimeControlMode::standard, "40/300+0", 300, 0.25},
        {R"({"mode":"allmoves","time":"1:02:03","increment":1})", true, TimeControlMode::allmoves, "3723+1", 3723, 0},
        {R"({"mode":"allmoves","time":"1::30","increment":0.5})", true, TimeControlMode::allmoves, "90+0.5", 90, 0},
        {R"({"mode":"allmoves","time":" 2 : 00 ","increment":0})", true, TimeControlMode::allmoves, "120+0", 120, 0},
        {R"({"mode":"movetime","time":5})", true, TimeControlMode::movetime, "movetime: 5", 5, 0.5},
        {R"({"mode":"movetime","time":"abc"})", false, TimeControlMode::movetime, "movetime: 0", 0, 0.5},
        {R"({"mode":"depth","depth":12})", true, TimeControlMode::depth, "depth: 12", 60, 0.5},
        {R"({"mode":"depth","depth":0})", false, TimeControlMode::depth, "depth: 0", 60, 0.5},
        {R"({"mode":"depth","depth":"deep"})", false, TimeControlMode::depth, "depth: 10", 60, 0.5},
        {R"({"mode":"nodes"})", false, TimeControlMode::nodes, "nodes: 100000", 60, 0.5},
        {R"({"mode":"nodes","nodes":5000})", true, TimeControlMode::nodes, "nodes: 5000", 60, 0.5},
        {R"({"mode":"infinite"})", true, TimeControlMode::infinite, "infinite", 60, 0.5},
        {R"({"mode":"blitz","time":60})", false, TimeControlMode::none, "", 60, 0.5},
        {R"({"mode":7})", false, TimeControlMode::none, "", 60, 0.5},
        {R"({"mode":"standard","time":60,"moves":40})", false, TimeControlMode::standard, "40/60+1", 60, 0.5},
        {R"({"mode":"standard","time":60,"increment":1})", false, TimeControlMode::standard, "40/60+1", 60, 0.5},
        {R"({"mode":"allmoves","time":60,"increment":-1})", false, TimeControlMode::allmoves, "60+-1", 60, 0},
        {R"({"mode":"allmoves","time":0,"increment":1})", false, TimeControlMode::allmoves, "0+1", 0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh object for each row, as the expected texts show its defaults where a key was not
        // read: 60 seconds, increment 1, 40 moves, margin 0.5. Standard and allmoves set the
        // margin to 0 when the key is absent, but a load that fails earlier leaves 0.5, as in the
        // row without an increment.
        TimeController tc;
        EXPECT_EQ(tc.load(parseTimeJson(c.json)), c.ok);
        EXPECT_EQ(tc.mode, c.mode);
        EXPECT_EQ(tc.toString(), c.text);
        // Shown to a person, a move time has its unit.
        EXPECT_EQ(tc.displayText(), std::string(c.text) + (c.mode == TimeControlMode::movetime ? " s" : ""));
        EXPECT_DOUBLE_EQ(tc.time, c.time);
        EXPECT_DOUBLE_EQ(tc.margin, c.margin);
        // Checked in one direction only. A failed load may still leave a usable control, such as
        // 40/60+1 when the increment is absent, so the return value is what tells a bad input.
        if (c.ok) {
            EXPECT_TRUE(tc.isValid());
        }
    }
}

TEST(TimeController, LoadWithoutModeKeepsEverything) {
    // Depth 7 differs from the default of 10, so a load that reset the object before it found no
    // mode would show.
    TimeController tc = make(TimeControlMode::depth, 7, 0, 0, 0);
    EXPECT_FALSE(tc.load(parseTimeJson(R"({"depth":3})")));
    EXPECT_EQ(tc.mode, TimeControlMode::depth);
    EXPECT_EQ(tc.depth, 7);
    EXPECT_FALSE(tc.load(parseTimeJson("[1,2]")));
}

TEST(TimeController, SaveWritesOnlyTheModesKeys) {
    struct Case {
        TimeController tc;
        const char* keys;
    };
    // JsonCpp returns member names in sorted order, so the expected keys are in alphabetical order
    // and not in the order they are written.
    const Case cases[] = {
        {make(TimeControlMode::depth, 8, 0, 0, 0), "depth mode"},
        {make(TimeControlMode::nodes, 9000, 0, 0, 0), "mode nodes"},
        {make(TimeControlMode::movetime, 0, 2.5, 0, 0), "mode time"},
        {make(TimeControlMode::standard, 40, 300, 2, 0.3), "increment margin mode moves time"},
        {make(TimeControlMode::allmoves, 0, 180, 1, 0.2), "increment margin mode time"},
        {make(TimeControlMode::infinite, 0, 0, 0, 0), "mode"},
    };
    for (const auto& c : cases) {
        Json::Value v = c.tc.saveToJson();
        std::string keys;
        for (const auto& k : v.getMemberNames()) keys += (keys.empty() ? "" : " ") + k;
        EXPECT_EQ(keys, c.keys);
        TimeController back;
        EXPECT_TRUE(back.load(v)) << c.keys;
        EXPECT_TRUE(back.equal(c.tc)) << c.keys;
        // Saving the reloaded control again has to give the same JSON, which also covers values
        // that equal would treat as the same after rounding down.
        EXPECT_EQ(back.saveToJson(), v);
    }
}

TEST(TimeController, EqualComparesTruncatedUnits) {
    // In whole tenths of a second 5.04 and 5.01 are both 50, while 5.1 is 51 and 5.0 is 50.
    EXPECT_TRUE(make(TimeControlMode::movetime, 0, 5.04, 0, 0).equal(make(TimeControlMode::movetime, 0, 5.01, 0, 0)));
    EXPECT_FALSE(make(TimeControlMode::movetime, 0, 5.1, 0, 0).equal(make(TimeControlMode::movetime, 0, 5.0, 0, 0)));
    EXPECT_FALSE(make(TimeControlMode::standard, 40, 60, 1, 0).equal(make(TimeControlMode::standard, 30, 60, 1, 0)));
    EXPECT_FALSE(make(TimeControlMode::allmoves, 0, 60, 1, 0.5).equal(make(TimeControlMode::allmoves, 0, 60, 1, 0.4)));
    EXPECT_FALSE(make(TimeControlMode::allmoves, 0, 60, 1, 0).equal(make(TimeControlMode::standard, 0, 60, 1, 0)));
    TimeController a, b;
    a.mode = b.mode = TimeControlMode::infinite;
    // The times now differ, 1 against the default 60, but infinite does not use a time, so it must
    // not count.
    a.time = 1;
    EXPECT_TRUE(a.equal(b));
}

TEST(TimeControllerRecord, LoadFillsDefaultControls) {
    TimeControllerRecord r;
    // The record has no multi part here, so the match type and the armageddon rule take their
    // defaults and the list is filled up to ten. The filled entries are 40/300+0 with margin 0,
    // which is not what a newly made TimeController holds.
    EXPECT_TRUE(r.load(parseTimeJson(R"({"time control":{"mode":"allmoves","time":60,"increment":0}})")));
    EXPECT_EQ(r.multimode, MultiType::single);
    EXPECT_EQ(r.armageddonResultType, ArmageddonResultType::whitemustwin);
    ASSERT_EQ(r.timeControllers.size(), 10u);
    for (const auto& c : r.timeControllers) {
        EXPECT_EQ(c.toString(), "40/300+0");
        EXPECT_EQ(c.margin, 0);
    }
    EXPECT_EQ(r.toString(), "60+0");

    // Without "time control" the record still resets its multi part but loads false.
    TimeControllerRecord r2;
    EXPECT_FALSE(r2.load(parseTimeJson("{}")));
    EXPECT_EQ(r2.timeControllers.size(), 10u);
}

TEST(TimeControllerRecord, ListSizes) {
    // Builds a record whose list starts with valid depth controls numbered from 1, followed by
    // ones that cannot load because their depth is -1.
    auto recordWith = [](int valid, int invalid) {
        Json::Value list(Json::arrayValue);
        for (int i = 0; i < valid; ++i) list.append(make(TimeControlMode::depth, i + 1, 0, 0, 0).saveToJson());
        for (int i = 0; i < invalid; ++i) list.append(parseTimeJson(R"({"mode":"depth","depth":-1})"));
        Json::Value o;
        o["time control"] = make(TimeControlMode::infinite, 0, 0, 0, 0).saveToJson();
        o["multi time controls"]["multimode"] = "multi";
        o["multi time controls"]["armageddonResultType"] = "off";
        o["multi time controls"]["time controls"] = list;
        TimeControllerRecord r;
        EXPECT_TRUE(r.load(o));
        EXPECT_EQ(r.multimode, MultiType::multi);
        EXPECT_EQ(r.armageddonResultType, ArmageddonResultType::off);
        return r;
    };
    TimeControllerRecord twelve = recordWith(12, 0);
    // Ten is a lower bound for the list and not a limit: all twelve entries stay.
    EXPECT_EQ(twelve.timeControllers.size(), 12u);
    EXPECT_EQ(twelve.timeControllers[11].depth, 12);

    TimeControllerRecord mixed = recordWith(3, 2);
    // The two bad entries are dropped and seven defaults follow the three good ones, so index 3 is
    // already a default. The load as a whole still succeeds.
    ASSERT_EQ(mixed.timeControllers.size(), 10u);
    EXPECT_EQ(mixed.timeControllers[2].toString(), "depth: 3");
    EXPECT_EQ(mixed.timeControllers[3].toString(), "40/300+0");
    EXPECT_EQ(mixed.toString(), "multi");
}

TEST(TimeControllerRecord, RoundTripsThroughJsonAndIniString) {
    TimeControllerRecord r;
    r.timeController = make(TimeControlMode::standard, 40, 90, 2, 0.5);
    r.multimode = MultiType::armageddon;
    r.armageddonResultType = ArmageddonResultType::blackmustwin;
    r.timeControllers = {make(TimeControlMode::allmoves, 0, 300, 3, 0.5), make(TimeControlMode::allmoves, 0, 240, 3, 0.5)};
    EXPECT_TRUE(r.isValid());
    EXPECT_EQ(r.toString(), "armageddon");

    Json::Value v = r.saveToJson();
    EXPECT_TRUE(v["multi time controls"]["time controls"].isArray());
    TimeControllerRecord back;
    ASSERT_TRUE(back.load(v));
    EXPECT_EQ(back.multimode, MultiType::armageddon);
    EXPECT_EQ(back.armageddonResultType, ArmageddonResultType::blackmustwin);
    ASSERT_EQ(back.timeControllers.size(), 10u);     // two plus eight defaults
    EXPECT_TRUE(back.timeControllers[1].equal(r.timeControllers[1]));
    EXPECT_TRUE(back.timeController.equal(r.timeController));

    const std::string ini = r.saveToJsonString();
    // Double quotes are written as single quotes, so that the JSON can stand as a value in an ini
    // file; loadFromJsonString reads this form back.
    EXPECT_EQ(ini.find('"'), std::string::npos);
    EXPECT_NE(ini.find("'time control'"), std::string::npos);
    TimeControllerRecord fromIni;
    ASSERT_TRUE(fromIni.loadFromJsonString(ini));
    // Compared with back and not with r, because a load fills the list up to ten and r still has
    // its two entries.
    EXPECT_EQ(fromIni.saveToJson(), back.saveToJson());
    EXPECT_FALSE(fromIni.loadFromJsonString(""));
    EXPECT_FALSE(fromIni.loadFromJsonString("{'time control':"));

    // An empty list is written as an empty array, not null.
    TimeControllerRecord empty;
    empty.timeController = make(TimeControlMode::infinite, 0, 0, 0, 0);
    EXPECT_TRUE(empty.saveToJson()["multi time controls"]["time controls"].isArray());
}

TEST(TimeControllerRecord, Validity) {
    TimeControllerRecord r;
    r.timeController = make(TimeControlMode::infinite, 0, 0, 0, 0);
    r.multimode = MultiType::multi;
    EXPECT_TRUE(r.isValid());                       // empty list
    // Depth 0 is not a valid control, and one bad entry makes the whole record invalid in multi
    // mode.
    r.timeControllers.push_back(make(TimeControlMode::depth, 0, 0, 0, 0));
    EXPECT_FALSE(r.isValid());
    r.multimode = MultiType::armageddon;
    // The entry itself is valid now, so the failure below comes from the number of entries alone.
    r.timeControllers = {make(TimeControlMode::depth, 5, 0, 0, 0)};
    EXPECT_FALSE(r.isValid());                      // needs two entries
    r.timeControllers.push_back(make(TimeControlMode::depth, 6, 0, 0, 0));
    EXPECT_TRUE(r.isValid());
    // Both list entries are valid at this point, so it is the main control without a mode that
    // fails the record.
    r.multimode = MultiType::single;
    r.timeController.mode = TimeControlMode::none;
    EXPECT_FALSE(r.isValid());
}

// ---- the clocks of a game ----

static_assert(std::is_same<GameTimeController::Clock, std::chrono::steady_clock>::value,
              "move time must not follow changes of the system clock");

TEST(GameTimeController, CreateFromFillsBothClocks) {
    GameTimeController g;
    // The two sides get different times so that a mix-up of the sides would show.
    g.createFrom(make(TimeControlMode::allmoves, 0, 300, 2, 0.5), Side::black);
    g.createFrom(make(TimeControlMode::allmoves, 0, 180, 2, 0.5), Side::white);
    EXPECT_EQ(g.getTimeLeft(Side::black), 300);
    EXPECT_EQ(g.getTimeLeft(Side::white), 180);
    EXPECT_TRUE(g.isMultMode());
    EXPECT_TRUE(g.isValid());
    // White's time comes first, although black was set up first above.
    g.updateTimeLeft(61, 59);
    EXPECT_EQ(g.getTimeLeft(Side::white), 61);
    EXPECT_EQ(g.getTimeLeft(Side::black), 59);
}

TEST(GameTimeController, IncrementsAndPeriodsByPly) {
    // A new period starts as each side begins its move moves * k + 1.
    const struct {
        int moves;
        // Plies count from 0 with white on the even ones, so a side's move m is ply 2(m - 1) for
        // white and one more for black. With 40 moves, move 41 is ply 80 or 81 and move 81 is ply
        // 160 or 161. With 1 move, each move after a side's first opens a period.
        std::set<int> periodPlies;
    } cases[] = {{40, {80, 81, 160, 161}},
                 {1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                 {2, {4, 5, 8, 9}}};
    for (const auto& c : cases) {
        GameTimeController g;
        ManualClock clock;
        clock.attach(g);
        const TimeController tc = make(TimeControlMode::standard, c.moves, 100, 2, 0.5);
        g.createFrom(tc, Side::black);
        g.createFrom(tc, Side::white);

        // Has to reach beyond the second period of the 40-move case, and must not pass 11 in the
        // others, since their sets stop there.
        const int lastPly = c.moves == 40 ? 170 : 11;
        for (int ply = 0; ply <= lastPly; ++ply) {
            const Side side = ply % 2 == 0 ? Side::white : Side::black;
            const double before = g.getTimeLeft(side);
            g.setupClocksBeforeThinking(side, ply);
            // No move is charged in this loop, so the difference is exactly what the setup added.
            // At ply 80 of the 40-move case that is 2 + 100 = 102.
            const double delta = g.getTimeLeft(side) - before;
            double expected = 0;
            // The increment is credited when a side starts its next move, not when it ends one, so
            // the first move of either side, ply 0 and ply 1, gets none.
            if (ply >= 2) expected += 2;
            if (c.periodPlies.count(ply)) expected += 100;
            if (ply == 0) expected = 0;                  // refilled to the full time, which it already had
            EXPECT_DOUBLE_EQ(delta, expected) << c.moves << " moves, ply " << ply;
        }
    }
}

TEST(GameTimeController, MovetimeRefillsBeforeEveryMove) {
    GameTimeController g;
    ManualClock clock;
    clock.attach(g);
    g.createFrom(make(TimeControlMode::movetime, 0, 5, 0, 0), Side::black);
    g.createFrom(make(TimeControlMode::movetime, 0, 5, 0, 0), Side::white);
    // Both clocks are set below 5 so that a refill can be told from a clock left alone.
    g.timeLeft[1] = 1;
    g.timeLeft[0] = 2;
    g.setupClocksBeforeThinking(Side::white, 6);
    EXPECT_EQ(g.getTimeLeft(Side::white), 5);
    EXPECT_EQ(g.getTimeLeft(Side::black), 5);       // the other side is movetime too
    EXPECT_EQ(g.getTimeLeftForTCEC(Side::white), 5);
    // movetime never charges a move
    g.udateClockAfterMove(Side::white, 6, 3, -1, -1);
    EXPECT_EQ(g.getTimeLeft(Side::white), 5);
}

TEST(GameTimeController, MoveTimeAndFlagWithInjectedClock) {
    GameTimeController g;
    ManualClock clock;
    clock.attach(g);
    // One second plus a margin of 0.5 means that the time is over at 1500 ms, that moment
    // included: 1499 ms still passes.
    g.createFrom(make(TimeControlMode::allmoves, 0, 1, 0, 0.5), Side::black);
    g.createFrom(make(TimeControlMode::allmoves, 0, 1, 0, 0.5), Side::white);
    g.setupClocksBeforeThinking(Side::white, 0);

    clock.advance(3);
    EXPECT_DOUBLE_EQ(g.moveTimeConsumed(), 0.01);   // a move costs at least 10 ms

    struct Step {
        double atMs;
        int extra;
        bool over;
    };
    // The extra time is in milliseconds and moves the limit: with 10000 more, 2000 ms is within
    // it. The last step repeats that time without the extra and is over, so the answer depends on
    // the arguments of the call and is not kept from an earlier one.
    const Step steps[] = {{1000, 0, false}, {1499, 0, false}, {1500, 0, true}, {2000, 10000, false}, {2000, 0, true}};
    for (const auto& s : steps) {
        // Puts the clock back to the start of the move, so that each step is measured from there
        // and not from the step before.
        clock.t = g.moveStartTime;
        clock.advance(s.atMs);
        EXPECT_EQ(g.isTimeOver(Side::white, s.extra), s.over) << s.atMs << " ms, extra " << s.extra;
        // The time used is recorded by the check itself, in seconds, whether or not the time is
        // over.
        EXPECT_NEAR(g.timeUsedAtLastCheck, s.atMs / 1000, 1e-9);
    }
}

TEST(GameTimeController, PauseKeepsTimeUsed) {
    GameTimeController g;
    ManualClock clock;
    clock.attach(g);
    g.createFrom(make(TimeControlMode::allmoves, 0, 60, 0, 0), Side::black);
    g.createFrom(make(TimeControlMode::allmoves, 0, 60, 0, 0), Side::white);
    g.setupClocksBeforeThinking(Side::white, 2);
    clock.advance(4000);
    // The order matters: the time used so far is stored before the pause, and startMoveTimeClock
    // begins a new measurement after it. The result is 4 + 1 = 5 seconds; without the restart the
    // 60 seconds of pause would count as thinking time.
    g.storeCurrentMoveTimeConsumed();
    EXPECT_DOUBLE_EQ(g.getExtraTimeConsummed(), 4.0);
    clock.advance(60000);                            // paused: the clock does not run
    g.startMoveTimeClock();
    clock.advance(1000);
    EXPECT_DOUBLE_EQ(g.moveTimeConsumed(), 5.0);
    // Clears the stored time, so a caller that still needs the 4 seconds has to read them before
    // this call.
    g.setupClocksBeforeThinking(Side::white, 2);     // resuming sets the clocks up again
    EXPECT_EQ(g.getExtraTimeConsummed(), 0);
}

TEST(GameTimeController, NoClockModesNeverRunOut) {
    const TimeController controls[] = {make(TimeControlMode::depth, 5, 0, 0, 0), make(TimeControlMode::nodes, 100, 0, 0, 0),
                                       make(TimeControlMode::infinite, 0, 0, 0, 0)};
    for (const auto& tc : controls) {
        GameTimeController g;
        ManualClock clock;
        clock.attach(g);
        g.createFrom(tc, Side::black);
        g.createFrom(tc, Side::white);
        const double left = g.getTimeLeft(Side::white);
        g.setupClocksBeforeThinking(Side::white, 10);
        // About eleven and a half days, far beyond any limit that might be applied by mistake.
        clock.advance(1e9);
        EXPECT_FALSE(g.isTimeOver(Side::white, 0)) << tc.toString();
        g.udateClockAfterMove(Side::white, 10, 1e6, -1, -1);
        // Even server clocks are ignored in these modes, so the time left stays at its first
        // value.
        g.udateClockAfterMove(Side::white, 10, 1e6, 5000, 5000);
        EXPECT_EQ(g.getTimeLeft(Side::white), left) << tc.toString();
        EXPECT_EQ(g.getTimeLeftForTCEC(Side::white), -1);
    }
}

TEST(GameTimeController, ServerClocksAfterMove) {
    for (Side mover : {Side::white, Side::black}) {
        GameTimeController g;
        g.createFrom(make(TimeControlMode::standard, 40, 60, 0, 0), Side::black);
        g.createFrom(make(TimeControlMode::standard, 40, 60, 0, 0), Side::white);
        // Server clocks are in milliseconds, white's first, whoever moved. With both given they
        // replace the clocks, and the 2.5 seconds of the move are not charged on top.
        g.udateClockAfterMove(mover, 1, 2.5, 61500, 59000);
        EXPECT_DOUBLE_EQ(g.getTimeLeft(Side::white), 61.5);
        EXPECT_DOUBLE_EQ(g.getTimeLeft(Side::black), 59);

        // One server clock alone is not used. The mover is charged instead: white goes from 61.5
        // to 59, or black from 59 to 56.5, and the other side keeps its time.
        g.udateClockAfterMove(mover, 2, 2.5, 61500, -1);
        EXPECT_DOUBLE_EQ(g.getTimeLeft(mover), mover == Side::white ? 59 : 56.5);
        EXPECT_DOUBLE_EQ(g.getTimeLeft(xSide(mover)), mover == Side::white ? 59 : 61.5);
    }
    GameTimeController g;
    g.createFrom(make(TimeControlMode::allmoves, 0, 1, 0, 0), Side::black);
    g.createFrom(make(TimeControlMode::allmoves, 0, 1, 0, 0), Side::white);
    g.udateClockAfterMove(Side::white, 1, 3, -1, -1);
    // The clock is not held at 0: 1 - 3 gives -2, and isValid reports false for such a state.
    EXPECT_DOUBLE_EQ(g.getTimeLeft(Side::white), -2);   // may go negative
    EXPECT_FALSE(g.isValid());
}

TEST(TimeMeasure, CountsMeasurements) {
    struct Job : TimeMeasure {};
    Job job;
    EXPECT_EQ(job.count, 0);
    job.measure_elapse_start();
    // Moving the start back stands in for a wait of 25 ms. The real time between the calls comes
    // on top, so the check below is for at least 25.
    job.startTime -= milliseconds(25);
    job.measure_elapse_end();
    EXPECT_EQ(job.count, 1);
    EXPECT_GE(job.lastElapsed, 25);
    EXPECT_EQ(job.totalElapsed, job.lastElapsed);
    EXPECT_GE(TimeMeasure::measure_elapse_current_diff(TimeMeasure::getNow() - seconds(2)), 2000);
}

TEST(TimeController, LoadSaysWhichKeyIsWrong) {
    // Here why is the start of the expected message. The text "abc" reads as 0 seconds, so it is
    // reported as out of range, whereas an array is reported as a wrong type.
    const struct {
        const char* json;
        const char* why;
    } cases[] = {
        {R"({"mode": "standard", "moves": 40, "time": 0, "increment": 1})", "\"time\" is not above 0"},
        {R"({"mode": "standard", "moves": 40, "time": -5, "increment": 1})", "\"time\" is not above 0"},
        {R"({"mode": "standard", "moves": 40, "time": [60], "increment": 1})",
         "\"time\" is neither seconds nor a \"h:m:s\" text"},
        {R"({"mode": "standard", "moves": 40, "time": "abc", "increment": 1})", "\"time\" is not above 0"},
        {R"({"mode": "standard", "moves": "40", "time": 60, "increment": 1})", "\"moves\" is not an integer"},
        {R"({"mode": "standard", "moves": 40, "time": 60, "increment": -1})", "\"increment\" is negative"},
        {R"({"mode": "standard", "moves": 40, "time": 60})", "\"increment\" is missing"},
        {R"({"mode": "depth", "depth": 0})", "\"depth\" is not above 0"},
        {R"({"mode": "weekly"})", "\"mode\" is not one of"},
        {R"({"time": 60})", "\"mode\" is missing"},
        {R"("60+1")", "it is not an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Json::Value v;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::istringstream in(c.json);
        ASSERT_TRUE(Json::parseFromStream(builder, in, &v, &errors));
        quorvel::TimeController tc;
        std::string why;
        EXPECT_FALSE(tc.load(v, why));
        // Position 0 means that the message begins with the expected text; what follows it, such
        // as the list of modes, may change freely.
        EXPECT_EQ(why.find(c.why), 0u) << why;
    }
}
