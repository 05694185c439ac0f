/*
 * Checks how one line of engine output is printed, merged, stored and reset. Most tests start from
 * the same sample line, change a few fields and compare the exact text in the standard, tcec,
 * enhanced PGN or EPD form. What runs through them is the difference between unset and zero:
 * several fields use -1 for unset, so 0 is a value that gets printed and merged. The JSON test
 * shows that this difference is lost when a key is missing.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <json/json.h>

#include "core/score/enginescore.h"

using namespace quorvel;

namespace {

// The piece index 3 and the value 7 are there for the JSON test, which expects both to come back
// as 0 because they are not stored.
HistBasic pvMove(int from, int dest, int promotion, int type, Side side, const char* text)
{
    HistBasic h;
    h.move = MoveFull(from, dest, promotion, Piece(type, side, 3), 7);
    h.moveString = text;
    return h;
}

// depth 20, seldepth 31, +35 cp, 523 ms, 812 nodes, PV e4 e5 Nf3, hash 52.3%
EngineScore sampleLine()
{
    EngineScore s;
    s.depth = 20;
    s.selDepth = 31;
    s.score = 35;
    s.time = 523;
    s.nodes = 812;
    s.hashfull = 123;
    // The EPD text takes its pv from these coordinate moves, while the tcec and enhanced forms
    // print the short move texts of the list below.
    s.pvText = "e2e4 e7e5 g1f3";
    s.pv = {pvMove(52, 36, 0, PAWN, Side::white, "e4"), pvMove(12, 28, 0, PAWN, Side::black, "e5"),
            pvMove(62, 45, 0, KNIGHT, Side::white, "Nf3")};
    return s;
}

const auto standard = CommentComputerInfoType::standard;
const auto tcec = CommentComputerInfoType::tcec;
const auto enhanced = CommentComputerInfoType::enhancedpgn;

}  // namespace

TEST(EngineScore, FreshLine)
{
    EngineScore s;
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.isValid());
    EXPECT_FALSE(s.hasScore());
    EXPECT_FALSE(s.hasWDL());
    // Unset cannot be 0 here, because a score of 0 is a real evaluation and is printed as one.
    EXPECT_EQ(s.score, 268435455);
    EXPECT_EQ(s.multiPv, 1);
    EXPECT_EQ(s.id, -1);
    EXPECT_EQ(s.hashfull, -1);
    EXPECT_EQ(s.lcStats.id, -1);
    EXPECT_EQ(s.currMove.from, -1);
    EXPECT_EQ(s.toEPDString(), "");
    for (int t = 0; t <= 4; ++t) {
        EXPECT_EQ(s.computingString(static_cast<CommentComputerInfoType>(t), true, 0, true, false, 2, true), "");
    }
    EXPECT_EQ(s.score2string(true, true, false, 2), "");

    s.depth = 3;
    // Depth alone is enough to demand an id, although a line with only a depth still counts as
    // empty().
    EXPECT_FALSE(s.isValid());   // a real line has its player's id
    s.id = 2;
    EXPECT_TRUE(s.isValid());
}

TEST(EngineScore, StandardText)
{
    EngineScore s = sampleLine();
    s.pv.clear();
    s.win = 120;
    s.draw = 810;
    s.loss = 70;
    // The second argument chooses pawns or centipawns: 35 prints as +0.35 or as 35. Depth,
    // seconds, nodes and win/draw/loss follow.
    EXPECT_EQ(s.computingString(standard, true, 0, true, false, 2, false), "+0.35/20 0.523s 812 120/810/70");
    EXPECT_EQ(s.computingString(standard, false, 0, true, false, 2, false), "35/20 0.523s 812 120/810/70");
    // Seen from white on a black move.
    EXPECT_EQ(s.computingString(standard, true, 0, false, true, 2, false), "-0.35/20 0.523s 812 120/810/70");

    struct Case { int time; bool clock; const char* text; };
    // Minutes and seconds appear only when the flag is set and the time is above 10 seconds: 10000
    // ms stays "10s", 10001 ms becomes "0:10", and 125000 ms is 2 * 60 + 5 seconds, "2:05". In
    // plain seconds trailing zeros are dropped, so 1500 ms is "1.5s".
    const Case times[] = {
        {10000, true, "35/20 10s"}, {10001, true, "35/20 0:10"}, {125000, true, "35/20 2:05"},
        {125000, false, "35/20 125s"}, {2, false, "35/20 0.002s"}, {1500, false, "35/20 1.5s"},
    };
    // Zero nodes and an all-zero win/draw/loss vanish from the text.
    s.nodes = 0;
    s.win = s.draw = s.loss = 0;
    for (const auto& c : times) {
        s.time = c.time;
        EXPECT_EQ(s.computingString_standard(false, true, false, 2, c.clock), c.text) << c.time;
    }

    EngineScore bare;
    bare.score = -20;
    EXPECT_EQ(bare.computingString(standard, false, 0, true, false, 2, false), "-20");
}

TEST(EngineScore, MateTexts)
{
    EngineScore s;
    s.depth = 9;
    // With mating set, the score counts moves to mate, not centipawns.
    s.score = 5;
    s.mating = true;
    EXPECT_EQ(s.score2string(true, true, false, 2), "M+5");
    EXPECT_EQ(s.computingString(standard, true, 0, true, false, 2, false), "+M5/9 0s");
    // The tcec and enhanced forms run a mate count through the two-decimal format too, so mate in
    // 5 reads 0.05 after the mate sign.
    EXPECT_NE(s.computingString(tcec, true, 0, true, false, 2, false).find("wv=M0.05"), std::string::npos);
    EXPECT_EQ(s.computingString(enhanced, true, 0, true, false, 2, false).rfind("[%eval #0.05]", 0), 0u);
    EXPECT_EQ(s.toEPDString(), " acd 9; dm 5;");

    // A mate is never turned by the view flags.
    EXPECT_EQ(EngineScore::score2string(-3, true, true, false, true, 2), "M-3");
    EXPECT_EQ(EngineScore::score2string(0, true, true, false, true, 2), "M+0");
    s.score = -3;
    EXPECT_EQ(s.computingString(standard, true, 0, true, false, 2, false), "-M3/9 0s");
    EXPECT_NE(s.computingString_tcec(0, true).find("wv=-M0.03"), std::string::npos);
    EXPECT_EQ(s.computingString_enhancedpgn(0).rfind("[%eval -#0.03]", 0), 0u);
}

TEST(EngineScore, TcecAndEnhancedTexts)
{
    const EngineScore s = sampleLine();
    EXPECT_EQ(s.computingString(tcec, true, 0, true, false, 2, false),
              "d=20, sd=31, mt=523, n=812, pv=e4 e5 Nf3, h=12.3, wv=0.35, r50=50");
    EXPECT_EQ(s.computingString(enhanced, true, 0, true, false, 2, false),
              "[%eval 0.35][%d 20/31][%mt 523][%nodes 812][%pv e4 e5 Nf3][%h 12.3][%r50 50]");
    // On a black move TCEC's wv is white's view; enhanced PGN keeps the sign.
    EXPECT_NE(s.computingString_tcec(0, false).find("wv=-0.35"), std::string::npos);
    EXPECT_NE(s.computingString_enhancedpgn(0).find("[%eval 0.35]"), std::string::npos);

    EngineScore full = s;
    full.ponderText = "e7e5";
    full.timeLeft = 60000;
    full.nps = 1552;
    full.tbhits = 4;
    // A rate of 0 is known and prints as 0.0; the sample line, which never sets it, prints no ph
    // at all.
    full.ponderHitRate = 0;
    full.drawRuleCount = 3;
    full.resignRuleCount = 2;
    full.materialText = "+0+0+0+0+0";
    EXPECT_EQ(full.computingString_tcec(30, true),
              "d=20, sd=31, pd=e7e5, mt=523, tl=60000, s=1552, n=812, pv=e4 e5 Nf3, tb=4, h=12.3, ph=0.0, "
              "wv=0.35, r50=35, Rd=3, Rr=2, mb=+0+0+0+0+0");
    EXPECT_EQ(full.computingString_enhancedpgn(30),
              "[%eval 0.35][%d 20/31][%pd e7e5][%mt 523][%tl 60000][%nps 1552][%nodes 812][%pv e4 e5 Nf3]"
              "[%tb 4][%h 12.3][%ph 0.0][%r50 35][%Rd 3][%Rr 2][%mb +0+0+0+0+0]");

    EngineScore zero;
    zero.score = 0;
    const std::string t = zero.computingString(tcec, true, 0, true, false, 2, false);
    // No depth was set, yet the tcec and enhanced forms print 1 for it, while the standard form
    // leaves it out.
    EXPECT_EQ(t, "d=1, wv=0.00, r50=50");
    EXPECT_EQ(zero.computingString(enhanced, true, 0, true, false, 2, false), "[%eval 0.0][%d 1][%r50 50]");
    EXPECT_EQ(zero.computingString(standard, false, 0, true, false, 2, false), "0");

    // r50 is the number of full moves left before 100 half-moves, rounded down and never below 0:
    // a clock of 1 leaves 99 / 2 = 49, and 130 gives 0.
    const std::pair<int, int> fifty[] = {{0, 50}, {1, 49}, {99, 0}, {100, 0}, {130, 0}};
    for (const auto& [clock, left] : fifty) {
        EXPECT_NE(zero.computingString_tcec(clock, true).find("r50=" + std::to_string(left)), std::string::npos) << clock;
    }

    // hashfull counts thousandths, so 523 prints as 52.3 percent, and 0 is still printed.
    const std::pair<int, const char*> hashes[] = {{0, "h=0.0"}, {523, "h=52.3"}, {1000, "h=100.0"}};
    for (const auto& [hash, text] : hashes) {
        zero.hashfull = hash;
        EXPECT_NE(zero.computingString_tcec(0, true).find(text), std::string::npos) << hash;
    }
    zero.hashfull = -1;
    // "h=" also occurs inside "ph=", so this check works only while ponderHitRate stays unset.
    EXPECT_EQ(zero.computingString_tcec(0, true).find("h="), std::string::npos);
}

TEST(EngineScore, EpdOperations)
{
    EngineScore pvOnly;
    pvOnly.depth = 12;
    pvOnly.pvText = "e2e4 e7e5";
    EXPECT_FALSE(pvOnly.empty());
    EXPECT_EQ(pvOnly.toEPDString(), " acd 12; pv e2e4 e7e5;");

    EngineScore s = sampleLine();
    // acs holds whole seconds, rounded down: 999 ms gives 0.
    s.time = 999;
    s.nps = 800;
    s.win = 1;
    s.draw = 2;
    s.loss = 3;
    s.ponderText = "e7e5";
    EXPECT_EQ(s.toEPDString(),
              " acd 20; acn 812; acs 0; nps 800; ce 35; win 1; draw 2; loss 3; pm e7e5; pv e2e4 e7e5 g1f3;");

    std::map<std::string, std::string> epd{{"epd", "8/8/8/8/8/8/8/8 w - -"}, {"ce", "99"}, {"bm", "e4"}};
    // Operations the line knows replace those in the map, so ce goes from 99 to 35, while epd and
    // bm, which it does not set, stay.
    s.addToEPDMap(epd);
    const std::map<std::string, std::string> expected{
        {"epd", "8/8/8/8/8/8/8/8 w - -"}, {"bm", "e4"}, {"acd", "20"}, {"acn", "812"}, {"acs", "0"},
        {"nps", "800"}, {"ce", "35"}, {"win", "1"}, {"draw", "2"}, {"loss", "3"}, {"pm", "e7e5"},
        {"pv", "e2e4 e7e5 g1f3"}};
    EXPECT_EQ(epd, expected);

    EngineScore nothing;
    // An empty line must not touch the map, not even to add its depth as acd.
    nothing.depth = 5;   // no score, no nodes, no PV
    EXPECT_TRUE(nothing.empty());
    std::map<std::string, std::string> untouched{{"ce", "1"}};
    nothing.addToEPDMap(untouched);
    EXPECT_EQ(untouched.size(), 1u);
}

TEST(EngineScore, Merge)
{
    EngineScore base = sampleLine();
    base.tbhits = 57;
    base.id = 4;
    base.win = 10;

    // The update mixes fields that merge takes, such as nodes and a tbhits of 0, with ones it
    // ignores: id, win and nps. The ignored ones differ from the base, so a merge that copied them
    // would fail below.
    EngineScore update;
    update.tbhits = 0;
    update.nodes = 2000;
    update.id = 9;
    update.win = 99;
    update.nps = 5;
    EngineScore m = base;
    m.merge(update);
    EXPECT_EQ(m.tbhits, 0);
    EXPECT_EQ(m.nodes, 2000);
    EXPECT_EQ(m.score, 35);           // no score in the update: kept
    EXPECT_EQ(m.depth, 20);
    EXPECT_EQ(m.pv.size(), 3u);
    EXPECT_EQ(m.id, 4);               // never merged
    EXPECT_EQ(m.win, 10);
    EXPECT_EQ(m.nps, 0);

    EngineScore unset;                // tbhits -1
    m = base;
    m.merge(unset);
    EXPECT_EQ(m.tbhits, 57);
    EXPECT_EQ(m.multiPv, 1);

    EngineScore mate;
    mate.score = -4;
    mate.mating = true;
    mate.pv = {pvMove(8, 0, QUEEN, PAWN, Side::white, "a8=Q")};
    mate.lcStats.id = 3;
    mate.lcStats.moveString = "a7a8q";
    mate.lcStats.fields["N"] = "12";
    mate.movesLeft = 7;
    m = base;
    // The score brings its mating flag along, and the new PV replaces the three old moves instead
    // of following them.
    m.merge(mate);
    EXPECT_EQ(m.score, -4);
    EXPECT_TRUE(m.mating);
    ASSERT_EQ(m.pv.size(), 1u);
    EXPECT_EQ(m.pv[0].moveString, "a8=Q");
    EXPECT_EQ(m.lcStats.fields.at("N"), "12");
    EXPECT_EQ(m.movesLeft, 7);

    m.merge(m);                       // merging a line into itself changes nothing
    EXPECT_EQ(m.pv.size(), 1u);
}

TEST(EngineScore, JsonRoundTrip)
{
    EngineScore s = sampleLine();
    s.id = 3;
    s.nodes = 12345678901234LL;
    s.nps = 9876543210LL;
    s.mating = true;
    s.score = 7;
    s.tbhits = 11;
    s.ponderHitRate = 60;
    s.nnuehits = 42;
    s.win = 500;
    s.draw = 400;
    s.loss = 100;
    s.pv.push_back(pvMove(12, 4, QUEEN, PAWN, Side::black, "e1=Q"));
    s.timeLeft = 3000;        // no JSON key: not stored

    const Json::Value json = s.saveToJson();
    // A move is packed as from in bits 0 to 6, dest from bit 7, promotion from bit 14, piece type
    // from bit 18 and side at bit 22. For the last move that is 12 + 512 + 32768 + 1572864 + 0 =
    // 1606156. Changing a shift would make JSON saved earlier unreadable.
    EXPECT_EQ(json["pv"][3]["m"].asUInt(), 12u | 4u << 7 | 2u << 14 | 6u << 18 | 0u << 22);
    EXPECT_EQ(json["pv"][2]["m"].asUInt(), 62u | 45u << 7 | 5u << 18 | 1u << 22);
    EXPECT_TRUE(json["n"].isInt64());

    EngineScore back;
    // A marker value: since timeLeft has no key, loading must leave the 17 alone rather than clear
    // it or bring in 3000.
    back.timeLeft = 17;
    ASSERT_TRUE(back.loadFromJsonString(s.saveToJsonString()));
    EXPECT_EQ(back.depth, 20);
    EXPECT_EQ(back.id, 3);
    EXPECT_EQ(back.score, 7);
    EXPECT_TRUE(back.mating);
    EXPECT_EQ(back.selDepth, 31);
    EXPECT_EQ(back.time, 523);
    EXPECT_EQ(back.nodes, 12345678901234LL);
    EXPECT_EQ(back.nps, 9876543210LL);
    EXPECT_EQ(back.hashfull, 123);
    EXPECT_EQ(back.ponderHitRate, 60);
    EXPECT_EQ(back.tbhits, 11);
    EXPECT_EQ(back.nnuehits, 42);
    EXPECT_EQ(back.win + back.draw + back.loss, 1000);
    EXPECT_EQ(back.timeLeft, 17);
    EXPECT_TRUE(back.pvText.empty());
    ASSERT_EQ(back.pv.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const auto& a = s.pv[i].move;
        const auto& b = back.pv[i].move;
        EXPECT_EQ(b.from, a.from);
        EXPECT_EQ(b.dest, a.dest);
        EXPECT_EQ(b.promotion, a.promotion);
        EXPECT_EQ(b.piece.type, a.piece.type);
        EXPECT_EQ(b.piece.side, a.piece.side);
        EXPECT_EQ(b.piece.idx, 0);
        EXPECT_EQ(b.value, 0);
        EXPECT_EQ(back.pv[i].moveString, s.pv[i].moveString);
    }

    // Missing keys read as 0, not as the "unset" values; load replaces the PV.
    ASSERT_TRUE(back.loadFromJsonString("{\"d\": 4}"));
    EXPECT_EQ(back.depth, 4);
    EXPECT_EQ(back.score, 0);
    // After such a load the tcec text would show h=0.0, where the unset -1 shows nothing.
    EXPECT_EQ(back.hashfull, 0);
    EXPECT_EQ(back.tbhits, 0);
    EXPECT_TRUE(back.pv.empty());
    // A bare number is accepted as well and leaves depth at 0, so a true result does not prove
    // that any field was present.
    EXPECT_TRUE(back.load(Json::Value(3)));
    EXPECT_EQ(back.depth, 0);
}

TEST(EngineScore, ResetAndValueSemantics)
{
    EngineScore s = sampleLine();
    s.tbhits = 5;
    s.win = 3;
    s.ponderText = "e7e5";
    s.fen = "8/8/8/8/8/8/8/8 w - - 0 1";
    s.drawRuleCount = 4;
    s.movesLeft = 30;
    s.currMove = MoveFull(52, 36, 0, Piece(PAWN, Side::white));

    EngineScore copy = s;
    s.reset();
    EXPECT_FALSE(s.hasScore());
    EXPECT_EQ(s.depth, 0);
    EXPECT_TRUE(s.pv.empty());
    EXPECT_TRUE(s.fen.empty());
    EXPECT_EQ(s.drawRuleCount, -1);
    // reset() clears the score, depth, PV and counts of the line but keeps these three; only
    // resetAll() brings them back to their unset values.
    EXPECT_EQ(s.tbhits, 5);           // kept by reset
    EXPECT_EQ(s.ponderText, "e7e5");
    EXPECT_EQ(s.hashfull, 123);

    s.resetAll();
    EXPECT_EQ(s.tbhits, -1);
    EXPECT_EQ(s.hashfull, -1);
    EXPECT_EQ(s.movesLeft, -1);
    EXPECT_EQ(s.win, 0);
    EXPECT_TRUE(s.ponderText.empty());
    EXPECT_EQ(s.currMove.from, -1);

    // The copy is independent.
    EXPECT_EQ(copy.pv.size(), 3u);
    EXPECT_EQ(copy.score, 35);
    EngineScore moved = std::move(copy);
    EXPECT_EQ(moved.pv[2].moveString, "Nf3");
}
