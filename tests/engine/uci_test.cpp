// The UCI protocol: parsing of engine lines, the texts written to engines,
// and Stockfish driven through whole searches and a whole game.
#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "core/board/boardcore.h"
#include "enginetesthelper.h"
#include "engine/uci/uciengine.h"
#include "common/testdata.h"

using namespace quorvel;
using enginetest::TestGame;
using enginetest::tickUntil;

namespace {

// An engine with no process: lines are fed to it directly.
struct UciOffline {
    // Declared before the engine, so it is destroyed after it: the game an engine is attached to
    // outlives the engine.
    TestGame game;
    UciEngine engine{Config()};
    UciOffline()
    {
        game.attach(&engine);
        engine.updateBoard();
        // The fed lines are taken as those of an engine in a running game, with no handshake
        // first. A test that wants the handshake sets the state back to starting.
        engine.setState(PlayerState::playing);
    }
    void feed(const std::string& line) { engine.parseLine(line); }
};

// Bound of a Stockfish start or search: they take well under a second, but
// a busy machine can make loading its network slow.
constexpr int kSlowPeer = 20000;

// Gives a bare configuration with an empty option list. Tests push their preset options into it
// before they build the engine, so that the handshake already finds them there.
Config stockfishConfig(const std::string& path)
{
    Config c;
    c.name = "stockfish";
    c.protocol = Protocol::uci;
    c.command = path;
    return c;
}

// Options the user changed before the engine told its list.
void presetSpin(Config& c, const std::string& name, int value, int def, int minValue, int maxValue)
{
    // The default and the range go in first, then the user's value. A call with equal value and
    // default, like 30 and 30 for "Move Overhead", gives an option the user never changed, while
    // 32 over 16 for "Hash" gives a changed one.
    Option o(OptionType::spin, name);
    o.setDefaultValue(def, minValue, maxValue);
    o.setValue(value);
    c.optionList.push_back(o);
}

void presetCheck(Config& c, const std::string& name, bool value)
{
    Option o(OptionType::check, name);
    // With false as the default, a preset of true counts as a change by the user, and a preset of
    // false equals the default.
    o.setDefaultValue(false);
    o.setValue(value);
    c.optionList.push_back(o);
}

std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& l : lines) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test. A prefix with a closing blank, like "go ", matches that whole word only.
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    }
    return out;
}

}  // namespace

TEST(UciInfo, FullLineBecomesOneScoreLine)
{
    UciOffline o;
    o.feed("info depth 20 seldepth 31 multipv 1 score cp 35 wdl 120 810 70 nodes 812 nps 40600 hashfull 12 "
           "tbhits 0 time 20 pv e2e4 e7e5 g1f3");
    ASSERT_EQ(o.engine.getEngineScoreListSize(), 1u);
    const EngineScore s = o.engine.getEngineScore(0);
    EXPECT_EQ(s.depth, 20);
    EXPECT_EQ(s.selDepth, 31);
    EXPECT_EQ(s.score, 35);
    EXPECT_FALSE(s.mating);
    EXPECT_EQ(s.wdlText, "120 810 70");
    // The three numbers are shares in thousandths: 120 + 810 + 70 = 1000.
    EXPECT_EQ(s.win + s.draw + s.loss, 1000);
    EXPECT_EQ(s.nodes, 812);
    EXPECT_EQ(s.nps, 40600);
    EXPECT_EQ(s.hashfull, 12);
    EXPECT_EQ(s.tbhits, 0);
    EXPECT_EQ(s.time, 20);
    EXPECT_EQ(s.pvText, "e2e4 e7e5 g1f3");
    ASSERT_EQ(s.pv.size(), 3u);
    // Squares count row by row from a8 = 0, so g1 is 7 * 8 + 6 = 62 and f3 is 5 * 8 + 5 = 45. The
    // third move is checked because it needs the two before it to be read as well.
    EXPECT_EQ(s.pv[2].move.from, 62);
    EXPECT_EQ(s.pv[2].move.dest, 45);
    // The score line carries the number the engine has now, which ties it to the search it came
    // from.
    EXPECT_EQ(s.id, o.engine.getIdNumber());
    EXPECT_EQ(o.game.countScoreType(EngineScoreType::newLine), 1u);
    EXPECT_EQ(o.game.countScoreType(EngineScoreType::special), 2u);
}

// Separates what a line publishes from what it leaves in the working score. "info depth 5 score
// cp" adds nothing to the score list, yet its depth of 5 stays in the working score. A score with
// neither "cp" nor "mate" counts a hundredfold, so 1 becomes 100.
TEST(UciInfo, EdgeCases)
{
    struct Case {
        const char* line;
        bool published;
        int depth, score;
        bool mating;
    };
    const Case cases[] = {
        {"info score mate -3 depth 5", true, 5, -3, true},
        {"info score 1 depth 5", true, 5, 100, false},
        {"info depth 5 score cp", false, 5, EngineScore::NoScore, false},
        {"info depth 7 nodes 3000000000 nps 3000000000 score cp 1", true, 7, 1, false},
        {"info depth x score cp 5", false, 0, EngineScore::NoScore, false},
    };
    for (const auto& c : cases) {
        // A fresh engine for each line: the working score keeps its values from line to line, so a
        // depth or score of the case before would hide one that was not read.
        UciOffline o;
        o.feed(c.line);
        EXPECT_EQ(o.engine.getEngineScoreListSize(), c.published ? 1u : 0u) << c.line;
        const EngineScore w = o.engine.getWorkingScore();
        EXPECT_EQ(w.depth, c.depth) << c.line;
        EXPECT_EQ(w.score, c.score) << c.line;
        EXPECT_EQ(w.mating, c.mating) << c.line;
        // The score alone, as tools read it, is the line's.
        int32_t score = 0;
        // Starts as the opposite of the expected value, so a call that leaves it untouched fails
        // the check.
        bool mating = !c.mating;
        o.engine.getWorkingScoreValue(score, mating);
        EXPECT_EQ(score, c.score) << c.line;
        EXPECT_EQ(mating, c.mating) << c.line;
    }
    // 3000000000 is above 2147483647, the largest 32-bit int, so these counts must be read and
    // kept in 64 bits.
    UciOffline big;
    big.feed("info depth 7 nodes 3000000000 nps 3000000000 tbhits 3000000000 score cp 1");
    EXPECT_EQ(big.engine.getEngineScore(0).nps, 3000000000LL);
    EXPECT_EQ(big.engine.getEngineScore(0).nodes, 3000000000LL);
}

TEST(UciInfo, PvTextIsWhatFollowsTheFirstBlankPvBlank)
{
    struct Case {
        const char* line;
        const char* pvText;
    };
    // The PV starts right behind the first "pv" that has a blank on both sides. In "multipv 2 pv
    // e2e4" the end of "multipv" does not count, and the second blank after "pv" belongs to the
    // text. A JSON object is taken out of the line first, so the PV around it closes up to "c2c4
    // g8f6"; "json x" is no object and leaves the rest of the line as it is.
    const Case cases[] = {
        {"info depth 3 score cp 1 pv e2e4 e7e5", "e2e4 e7e5"},
        {"info depth 3 score cp 1 multipv 2 pv  e2e4", " e2e4"},
        {"info depth 3 spv 1 pv e2e4", "e2e4"},
        {"info depth 3 pvx 5 upv pv g1f3", "g1f3"},
        {"info depth 3 score cp 1 pv", ""},
        {"info depth 3 score cp 1 pv ", ""},   // the line as fed, blank kept: nothing after it
        {"info  pv e2e4", "e2e4"},
        {"info pv e2e4", ""},                  // no blank before: not a PV
        {"info depth 3 pv pv e2e4", "pv e2e4"},
        {"info depth 3 json x pv d2d4", "d2d4"},
        {"info depth 3 json {\"a\":1} nodes 5 pv c2c4", "c2c4"},
        {"info depth 3 nodes 5 pv c2c4 json {\"a\":1} g8f6", "c2c4 g8f6"},
    };
    for (const auto& c : cases) {
        UciOffline o;
        o.feed(c.line);
        // Read from the working score, since some of these lines have no score and so would not
        // show in the score list.
        EXPECT_EQ(o.engine.getWorkingScore().pvText, c.pvText) << c.line;
    }
}

TEST(UciInfo, WordsBetweenRunsOfBlanksAtEveryOffset)
{
    // Unknown words in pairs become special values, so every word read
    // shows; the words and blank runs of every length put each word, blank
    // and " pv " at every place of the line. One line is long enough for
    // thousands of words, and the short lines after it are read the same.
    std::mt19937 random(7);
    // Gives 0 to n - 1, so n must be above zero. The generator has a fixed seed, so the test does
    // not change from run to run and a failure can be looked into again.
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Spells no word the reader knows; bytes next to a blank's, and 0xA0
    // (a blank with its top bit), are no blanks.
    const std::string letters = "abcfgkpv!\x1F\x7F\xA0\xE0\xFF";
    // Draws words of 1 to 11 characters. Only the exact word "pv" is drawn again, as it would
    // start the PV too early; words that merely contain it, like "pva" or "apv", are wanted.
    auto word = [&]() {
        std::string w;
        do {
            w.clear();
            for (int k = 1 + below(11); k > 0; --k) {
                w += letters[static_cast<size_t>(below(static_cast<int>(letters.size())))];
            }
        } while (w == "pv");
        return w;
    };
    UciOffline o;
    std::map<std::string, std::string> expected;   // of all lines, the later value kept
    // Lives outside the loop because a line without a PV must leave the text of an earlier line in
    // place.
    std::string pv;
    for (int line = 0; line < 300; ++line) {
        const int pairs = line == 100 ? 1500 : 1 + below(6);
        std::string text = "info" + std::string(1 + below(3), ' ');
        // Names must differ within one line only, and a repeated one grows by an 'a' until it is
        // new, which can never spell "pv". Between lines a name may come back, and then the later
        // value replaces the earlier one in both maps.
        std::set<std::string> names;
        for (int k = 0; k < pairs; ++k) {
            std::string name = word(), value = word();
            while (!names.insert(name).second) name += 'a';
            text += name + std::string(1 + below(3), ' ') + value + std::string(1 + below(3), ' ');
            expected[name] = value;
        }
        // Comes after all the pairs on purpose: if the reader lost step by one word, "depth" would
        // be taken as a value and the 3 as a name, and the checks below would show it.
        text += "depth 3";
        // True for three lines out of four.
        if (below(4)) {   // else the working line keeps the PV before
            // The text may begin with a blank and ends in "pv", either joined to the move or as
            // its own word. Neither may start the PV anew: the one added in front of it is the
            // first "pv" between blanks in the line.
            pv = std::string(below(2), ' ') + "e2e4" + std::string(below(2), ' ') + "pv";
            text += " pv " + pv;
        }
        o.feed(text);
        // Cuts the message of the line with 3000 words to its first 200 characters.
        SCOPED_TRACE(text.size() > 200 ? text.substr(0, 200) : text);
        // Compares the whole map, so a word read wrongly in an earlier line, or an entry too many,
        // fails here as well.
        EXPECT_EQ(o.engine.getSpecialValueMap(), expected);
        EXPECT_EQ(o.engine.getWorkingScore().pvText, pv);
        EXPECT_EQ(o.engine.getWorkingScore().depth, 3);
    }
}

TEST(UciInfo, NumbersReadAsTheStandardReadersDo)
{
    // A word that std::stoi (std::stoll for counts) cannot read ends the line
    // before its value is taken; any other word gives what they give.
    const char* words[] = {"7", "-7", "+7", "007", "-0", "7abc", "-", "+", "abc", "\v7", "7\r",
                           "2147483647", "2147483648", "-2147483648", "-2147483649",
                           "9223372036854775807", "9223372036854775808", "-9223372036854775809",
                           "99999999999999999999"};
    for (const char* w : words) {
        SCOPED_TRACE(w);
        // When std::stoi throws, nothing is assigned and this stays 1, which is also what the
        // working score holds when the word is not taken.
        int multiPv = 1;
        bool intRead = true;
        try {
            // Skips leading white space and stops at the first character that is no digit, so
            // "\v7", "7abc" and "7\r" all give 7. It throws for "abc", "-" and "+", which have no
            // number, and for 2147483648, which is out of the range of int.
            multiPv = std::stoi(w);
        } catch (const std::exception&) {
            intRead = false;
        }
        UciOffline a;
        // The score stands behind the tested word, so a line that ends at that word never reaches
        // it, and the empty score list shows this.
        a.feed(std::string("info depth 3 multipv ") + w + " score cp 1");
        EXPECT_EQ(a.engine.getWorkingScore().multiPv, multiPv);
        EXPECT_EQ(a.engine.getEngineScoreListSize(), intRead ? 1u : 0u);

        int64_t nodes = 0;
        bool countRead = true;
        try {
            // The wider range moves the limit: 2147483648 is read here though std::stoi refuses
            // it, and 9223372036854775808 is the first one too large.
            nodes = std::stoll(w);
        } catch (const std::exception&) {
            countRead = false;
        }
        UciOffline b;
        b.feed(std::string("info depth 3 nodes ") + w + " score cp 1");
        EXPECT_EQ(b.engine.getWorkingScore().nodes, nodes);
        EXPECT_EQ(b.engine.getEngineScoreListSize(), countRead ? 1u : 0u);
    }
}

TEST(UciInfo, SpecialValuesStringsAndJson)
{
    UciOffline o;
    // "currmove" has fields of its own in the working score, while "currmovenumber" ends up among
    // the special values as text. The "nodes" after both shows that each took just one word.
    o.feed("info currmove e2e4 currmovenumber 1 nodes 5");
    auto specials = o.engine.getSpecialValueMap();
    EXPECT_EQ(specials["currmovenumber"], "1");
    const EngineScore w = o.engine.getWorkingScore();
    EXPECT_EQ(w.currMoveText, "e2e4");
    EXPECT_EQ(w.currMove.from, 52);
    EXPECT_EQ(w.nodes, 5);

    // Without a blank before it "pv" is not the start of a PV here; it is read like an unknown
    // word and takes the next one, "e2e4", as its value.
    o.feed("info pv e2e4 e7e5");
    EXPECT_EQ(o.engine.getSpecialValueMap()["pv"], "e2e4");
    o.feed("info nodes 100 wdl 500 400 100");
    EXPECT_EQ(o.engine.getWorkingScore().wdlText, "500 400 100");
    // "lowerbound" stands alone, without a value. Were it treated as an unknown word, it would
    // take "nodes" as its value and appear in the map.
    o.feed("info depth 3 score cp 4 lowerbound nodes 9");
    EXPECT_EQ(o.engine.getSpecialValueMap().count("lowerbound"), 0u);
    o.feed("info cpuload 950 depth 3");
    EXPECT_EQ(o.engine.getSpecialValueMap()["cpuload"], "950");

    o.feed("info string hello world");
    // With no text behind it nothing is stored, so the list below still has one entry.
    o.feed("info string");
    EXPECT_EQ(o.engine.getStringList(), std::vector<std::string>{"hello world"});

    // The object stands in the middle of the line and has blanks, quotes and brackets of its own
    // kind to get past. The nodes behind it must still be read: they go from 9, set by the
    // "lowerbound" line, to 5.
    o.feed(R"(info depth 1 json {"table":{"name":"t","header":["a"],"rows":[[1]]},"arrow":"e2e4"} nodes 5)");
    EXPECT_EQ(o.engine.getExtJsonMapSize(), 1u);
    EXPECT_EQ(o.engine.getExtJsonArrows().size(), 1u);
    EXPECT_EQ(o.engine.getWorkingScore().nodes, 5);
    EXPECT_EQ(o.game.countScoreType(EngineScoreType::json), 1u);

    o.feed("id name Stockfish 15.1");
    EXPECT_EQ(o.engine.getConfig().idName, "Stockfish 15.1");
    // The same line is also kept among the engine's strings, with only "id " cut off.
    EXPECT_EQ(o.engine.getStringList().back(), "name Stockfish 15.1");
    // JSON is taken from this line too, not only from "info", and its arrow is added to the one
    // already there.
    o.feed("uci json {\"arrow\":\"d2d4\"}");
    EXPECT_EQ(o.engine.getExtJsonArrows().size(), 2u);
}

TEST(UciOption, LinesBecomeOptions)
{
    UciOffline o;
    struct Case {
        const char* line;
        bool taken;
    };
    // A spin without a default, a combo without any "var" and a line without a name are refused. A
    // check without a default is taken and starts as false. UCI_AnalyseMode is well formed but is
    // not taken into the list. Names may have several words: they run up to "type".
    const Case cases[] = {
        {"option name Hash type spin default 16 min 1 max 33554432", true},
        {"option name UCI_Elo type spin default 1350 min 1350 max 2850", true},
        {"option name UCI_AnalyseMode type check default false", false},
        {"option name Book File type string default \"my book.bin\" var x", true},
        {"option name Style type combo default Normal var Solid var Normal var Risky", true},
        {"option name Clear Hash type button", true},
        {"option name Ponder type check", true},
        {"option name Nothing type spin", false},
        {"option name Odd type combo default x", false},
        {"option type check default true", false},
    };
    for (const auto& c : cases) EXPECT_EQ(o.engine.parseOption(c.line), c.taken) << c.line;
    const Config& cfg = o.engine.getConfig();
    EXPECT_EQ(cfg.getOption("Hash")->maxValue, 33554432);
    EXPECT_EQ(cfg.getOption("Hash")->spinDefault, 16);
    // The quotes are part of the value, and the text stops before "var".
    EXPECT_EQ(cfg.getOption("Book File")->defaultString, "\"my book.bin\"");
    EXPECT_EQ(cfg.getOption("Style")->choices.size(), 3u);
    EXPECT_EQ(cfg.getOption("Style")->defaultString, "Normal");
    EXPECT_EQ(cfg.getOption("Clear Hash")->type, OptionType::button);
    EXPECT_FALSE(cfg.getOption("Ponder")->checkDefault);
}

TEST(UciLc0, StatisticsLinesAttachToScoreLines)
{
    UciOffline o;
    // The score line has to come first: the statistics for e2e4 are attached to the line whose PV
    // starts with that move.
    o.feed("info depth 3 multipv 1 score cp 21 nodes 100 pv e2e4 e7e5");
    o.feed("info string e2e4 (322 ) N:     123 (+ 2) (P: 10.52%) (Q:  0.01234)");
    o.feed("info string node  (20 ) N:     222 (+ 3) (P: 100.0%) (Q:  0.00900)");
    // Has no field with a value, so it must not add a third entry.
    o.feed("info string nokey");
    EXPECT_EQ(o.engine.getLcStatsListSize(), 0u);   // kept raw until the tick processes them
    // Called by hand because nothing ticks this engine; with a process the tick does it.
    o.engine.lc0RawMapProcessing();
    ASSERT_EQ(o.engine.getLcStatsListSize(), 2u);
    const auto names = std::vector<std::string>{o.engine.getLcStatsFieldName(0), o.engine.getLcStatsFieldName(1),
                                                o.engine.getLcStatsFieldName(2)};
    EXPECT_EQ(names, (std::vector<std::string>{"N", "P", "Q"}));
    EXPECT_EQ(o.engine.getLcStatsFieldNameSize(), 3u);
    const LcStats e4 = o.engine.getLcStats(0);
    EXPECT_EQ(e4.moveString, "e2e4");
    // A field is the raw text between its colon and the next bracket, blanks included. From "N:
    // 123 (+ 2)" that leaves the count with the blanks around it, and the "(+ 2)" is dropped.
    EXPECT_EQ(e4.fields.at("N"), "     123 ");
    EXPECT_EQ(e4.fields.at("P"), " 10.52%");
    EXPECT_EQ(e4.fields.at("Q"), "  0.01234");
    EXPECT_EQ(o.engine.getEngineScore(0).lcStats.moveString, "e2e4");
    EXPECT_EQ(o.game.countScoreType(EngineScoreType::lc0Stats), 1u);
}

TEST(UciProtocol, OptionValuesAndTimeControlTexts)
{
    UciOffline o;
    EXPECT_EQ(o.engine.timeControlString(), "depth 1");
    // The game's times are in seconds and the engine's text in milliseconds, so 2.5 becomes 2500.
    o.game.setTimeControl(TimeControlMode::movetime, 0, 2.5);
    EXPECT_EQ(o.engine.timeControlString(), "movetime 2500");
    o.game.setTimeControl(TimeControlMode::nodes, 5000);
    EXPECT_EQ(o.engine.timeControlString(), "nodes 5000");
    o.game.setTimeControl(TimeControlMode::infinite, 0);
    EXPECT_EQ(o.engine.timeControlString(), "infinite");
    o.game.setTimeControl(TimeControlMode::standard, 40, 60, 1);
    EXPECT_EQ(o.engine.timeControlString(), "wtime 60000 btime 60000 winc 1000 binc 1000 movestogo 40");
    // Moves left until the next time control, out of 40. After 2 plies each side has made one
    // move, so 39 are left. After 80 plies both have made 40 and a new period begins with 40.
    // After 81 plies Black is to move and has still made 40, so the count stays at 40.
    const struct { int plies, togo; } plies[] = {{2, 39}, {80, 40}, {81, 40}};
    for (const auto& p : plies) {
        // Plays on from the position of the case before, so the cases must be in rising order of
        // plies. Which moves are played does not matter, only how many, so the first legal one is
        // taken.
        while (static_cast<int>(o.game.board->histList.size()) < p.plies) {
            std::vector<MoveFull> moves;
            o.game.board->genLegalOnly(moves, o.game.board->side);
            ASSERT_FALSE(moves.empty());
            o.game.makeMove(moves.front());
        }
        // The moves were made on the game alone, so the engine is brought up to date before its
        // text is asked for.
        o.engine.updateBoard();
        EXPECT_EQ(o.engine.timeControlString(),
                  "wtime 60000 btime 60000 winc 1000 binc 1000 movestogo " + std::to_string(p.togo));
    }
}

// A clock that ran below zero (a human's, in a normal game) reaches the
// engine as no time left.
TEST(UciProtocol, NoTimeBelowZeroIsSent)
{
    UciOffline o;
    // 300 seconds for the whole game with one second added per move; with no number of moves set,
    // the text has no "movestogo".
    o.game.setTimeControl(TimeControlMode::allmoves, 0, 300, 1);
    const struct {
        double white, black;
        const char* text;
    } cases[] = {
        {-66.0, 250.401, "wtime 0 btime 250401 winc 1000 binc 1000"},
        {12.5, -0.004, "wtime 12500 btime 0 winc 1000 binc 1000"},
        {-1.0, -2.0, "wtime 0 btime 0 winc 1000 binc 1000"},
        {0.0, 0.001, "wtime 0 btime 1 winc 1000 binc 1000"},
    };
    for (const auto& c : cases) {
        // Index 1 is White and index 0 is Black. The values are seconds with a fraction that must
        // survive: 250.401 has to come out as 250401 and 0.001 as 1, while anything below zero is
        // sent as 0.
        o.game.clocks.timeLeft[1] = c.white;
        o.game.clocks.timeLeft[0] = c.black;
        EXPECT_EQ(o.engine.timeControlString(), c.text);
    }
}

// An engine is ready when it answers the "isready" after "uciok": one that
// says "uciok" and then loads for ever is still in its handshake.
TEST(UciProtocol, ReadyOnlyOnceReadyOkAnswersTheHandshake)
{
    UciOffline o;
    // The fixture starts in the playing state, where the handshake answers would prove nothing.
    o.engine.setState(PlayerState::starting);
    o.feed("readyok");
    EXPECT_EQ(o.engine.getState(), PlayerState::starting) << "a readyok before uciok ends no handshake";
    o.feed("uciok");
    EXPECT_EQ(o.engine.getState(), PlayerState::starting);
    o.feed("readyok");
    EXPECT_EQ(o.engine.getState(), PlayerState::ready);
    EXPECT_EQ(o.engine.getStallLimit(), 60000);
    // A later keep-alive answer changes nothing; a repeated handshake keeps it ready.
    o.engine.setState(PlayerState::playing);
    o.feed("readyok");
    EXPECT_EQ(o.engine.getState(), PlayerState::playing);
    o.feed("uciok");
    EXPECT_EQ(o.engine.getState(), PlayerState::ready);
}

TEST(UciProtocol, BestMoveWithAndWithoutPonder)
{
    UciOffline o;
    // The word "ponder" without a move behind it must not spoil the best move; it only leaves the
    // ponder move invalid.
    o.feed("bestmove e2e4 ponder");
    ASSERT_EQ(o.game.moveCount(), 1u);
    EXPECT_EQ(o.game.lastMove().text, "e2e4");
    EXPECT_TRUE(o.game.lastMove().fromEngine);
    EXPECT_FALSE(o.engine.getPonderMove().isValid());
    o.feed("bestmove e2e4 ponder e7e5");
    // e7 is square 12 and e5 is square 28, counted from a8 = 0.
    EXPECT_EQ(o.engine.getPonderMove(), Move(12, 28, 0));
    EXPECT_EQ(o.engine.getWorkingScore().ponderText, "e7e5");
    o.feed("bestmove (none)");
    EXPECT_EQ(o.game.lastMove().text, "(none)");
    EXPECT_FALSE(o.game.lastMove().move.isValid());
    // A bare "bestmove" is a search that ended without a move, like "(none)".
    o.feed("bestmove");
    // Counts the moves reported by the engine, one for each of the four lines fed. The board has
    // not moved, since the test game only records them until makeMove is called; that is why e2e4
    // could come twice.
    ASSERT_EQ(o.game.moveCount(), 4u);
    EXPECT_EQ(o.game.lastMove().text, "(none)");
    EXPECT_FALSE(o.game.lastMove().move.isValid());
}

// A null move in a running game gets one more search; a second in a row
// goes to the game, which judges it: an engine that always answers so would
// otherwise be asked again for ever in a game without a clock.
TEST(UciProtocol, NullMovesGetOneMoreSearchThenGoToTheGame)
{
    // Both forms must behave alike, and the second also reaches the game as "0000". The move count
    // runs 0, 1, 2, 2, 3 over the five lines fed: only the second null move of each pair, and the
    // real move, get through.
    for (const char* nullLine : {"bestmove 0000", "nobestmove"}) {
        SCOPED_TRACE(nullLine);
        UciOffline o;
        o.feed(nullLine);
        EXPECT_EQ(o.game.moveCount(), 0u);
        o.feed(nullLine);
        ASSERT_EQ(o.game.moveCount(), 1u);
        EXPECT_EQ(o.game.lastMove().text, "0000");
        EXPECT_FALSE(o.game.lastMove().move.isValid());
        // A real move between two null moves starts the count again.
        o.feed("bestmove e2e4");
        o.feed(nullLine);
        EXPECT_EQ(o.game.moveCount(), 2u);
        o.feed(nullLine);
        EXPECT_EQ(o.game.moveCount(), 3u);
        const auto errors = o.game.lines(LogType::error);
        // The colon in the prefix keeps the two messages apart: the first prefix does not match
        // the lines with "again". Two pairs of null moves give two of each.
        EXPECT_EQ(linesStartingWith(errors, "Not expected null move: ").size(), 2u);
        EXPECT_EQ(linesStartingWith(errors, "Not expected null move again: ").size(), 2u);
    }
}

// The side not to move searches its ponder move on the game's newest
// position; without pondering its next search still gets every move.
TEST(UciProtocol, PonderStartSeesTheLastMoveAndTheNextGoEveryMove)
{
    for (const bool ponderOn : {true, false}) {
        SCOPED_TRACE(ponderOn ? "pondering" : "not pondering");
        Config c;
        presetCheck(c, "Ponder", ponderOn);
        TestGame game;
        UciEngine engine{c};
        game.attach(&engine);
        engine.updateBoard();
        engine.setState(PlayerState::playing);

        // Made on the game only. The engine is not told, so the ponder search has to fetch this
        // move itself.
        ASSERT_TRUE(game.makeMove(Move(52, 36, 0)));    // e2e4, the engine's move
        engine.setPonderMove(Move(12, 28, 0));          // e7e5 expected
        // Called in both rounds. Without the "Ponder" option it must start nothing, and the empty
        // pondering text shows that.
        engine.goPonder();
        if (ponderOn) {
            // "e5" is Black's move, so it can be worked out only on a position in which e2e4 has
            // been played and Black is to move.
            EXPECT_EQ(engine.getWorkingScore().ponderingMoveString, "e5");
            EXPECT_EQ(engine.getPositionString(engine.getPonderMove()), "position startpos moves e2e4 e7e5");
        } else {
            EXPECT_TRUE(engine.getWorkingScore().ponderingMoveString.empty());
        }
        engine.stop();

        ASSERT_TRUE(game.makeMove(Move(12, 28, 0)));
        ASSERT_TRUE(game.makeMove(Move(62, 45, 0)));    // g1f3
        ASSERT_TRUE(game.makeMove(Move(1, 18, 0)));     // b8c6
        engine.go();
        // Move::illegalMove means that no expected move is added, so the list is just the four
        // moves played on the board.
        EXPECT_EQ(engine.getPositionString(Move::illegalMove), "position startpos moves e2e4 e7e5 g1f3 b8c6");
    }
}

// The ponder-hit rate is an engine's that ponders; without Ponder it is
// neither counted nor shown, though the engine names a ponder move.
TEST(UciProtocol, PonderHitRateOnlyWhilePondering)
{
    for (const bool ponderOn : {true, false}) {
        SCOPED_TRACE(ponderOn ? "pondering" : "not pondering");
        Config c;
        presetCheck(c, "Ponder", ponderOn);
        TestGame game;
        UciEngine engine{c};
        game.attach(&engine);
        engine.updateBoard();
        engine.setState(PlayerState::playing);

        engine.go();
        engine.parseLine("bestmove e2e4 ponder e7e5");
        ASSERT_TRUE(game.makeMove(Move(52, 36, 0)));
        ASSERT_TRUE(game.makeMove(Move(12, 28, 0)));   // the move it named
        // This second search is the point where the move the opponent played can be compared with
        // the one the engine named. One hit out of one gives 100.
        engine.go();
        const std::string shown = engine.getSpecialString(Notation::san, moveFormat);
        if (ponderOn) {
            EXPECT_EQ(engine.getWorkingScore().ponderHitRate, 100);
            EXPECT_NE(shown.find("ponderhits: 100%"), std::string::npos) << shown;
        } else {
            // -1 stands for no rate at all, which differs from 0, a rate without any hit.
            EXPECT_EQ(engine.getWorkingScore().ponderHitRate, -1);
            EXPECT_EQ(engine.getPonderHitCounter(), 0);
            EXPECT_EQ(shown.find("ponderhits"), std::string::npos) << shown;
        }
    }
}

TEST(UciProtocol, BestMoveWordsBetweenRunsOfBlanks)
{
    UciOffline o;
    // Tabs at the edge of a word are dropped: "ponder\t" still counts as the keyword, and the
    // ponder text is the plain "g8f6" although blanks and a tab follow it.
    o.feed("bestmove   g1f3  ponder\t  g8f6 \t");
    ASSERT_EQ(o.game.moveCount(), 1u);
    EXPECT_EQ(o.game.lastMove().text, "g1f3");
    EXPECT_EQ(o.engine.getPonderMove(), Move(6, 21, 0));
    EXPECT_EQ(o.engine.getWorkingScore().ponderText, "g8f6");
    // A tab inside a word does not cut it.
    o.feed("bestmove d2d4 ponder\td7d5");
    ASSERT_EQ(o.game.moveCount(), 2u);
    EXPECT_EQ(o.game.lastMove().text, "d2d4");
    EXPECT_FALSE(o.engine.getPonderMove().isValid());
}

TEST(UciFake, Lc0StatisticsJsonAndBigCountsFromAProcess)
{
    TestGame game;
    Config c;
    c.name = "fake-lc0";
    // The shell is the program started; the script's path and the word that picks its behaviour
    // are its arguments.
    c.command = "/bin/sh";
    c.initStrings = {enginetest::fakeEnginePath(), "lc0"};
    UciEngine e(c);
    // Set before kickStart, so that the start does not wait.
    e.startupDelay = 0;
    game.attach(&e);
    e.kickStart();
    e.newGame();
    e.go();
    ASSERT_TRUE(tickUntil({&e}, [&] { return game.moveCount() == 1; }));
    EXPECT_EQ(game.lastMove().text, "e2e4");
    ASSERT_GE(e.getEngineScoreListSize(), 1u);
    EXPECT_EQ(e.getEngineScore(0).nps, 3000000000LL);
    // Raw statistics are turned into lines on the 128th tick.
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.getLcStatsListSize() == 3; }));
    EXPECT_EQ(e.getLcStatsFieldNameSize(), 3u);
    EXPECT_EQ(e.getEngineScore(0).lcStats.moveString, "e2e4");

    TestGame game2;
    // The same configuration is used again with another name and mode; the first engine is already
    // running with the old one.
    c.name = "fake-json";
    c.initStrings = {enginetest::fakeEnginePath(), "json"};
    UciEngine j(c);
    j.startupDelay = 0;
    game2.attach(&j);
    j.kickStart();
    j.newGame();
    j.go();
    ASSERT_TRUE(tickUntil({&j}, [&] { return game2.moveCount() == 1; }));
    const auto tables = j.getExtJsonTableMap();
    ASSERT_EQ(tables.count("moves"), 1u);
    EXPECT_EQ(tables.at("moves").rows.size(), 2u);
    EXPECT_EQ(j.getExtJsonArrows().size(), 2u);
    ASSERT_EQ(j.getExtJsonBubbles().size(), 1u);
    // Square 36 is e4: 4 rows down from a8 and 4 files across, 4 * 8 + 4.
    EXPECT_EQ(j.getExtJsonBubbles()[0].square, 36);
}

TEST(UciStockfish, HandshakeSendsOnlyChangedOptions)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    // The variant alone makes the engine send UCI_Chess960, which is not among the preset options
    // below.
    TestGame game(ChessVariant::chess960);
    Config c = stockfishConfig(sf);
    presetSpin(c, "Hash", 32, 16, 1, 33554432);
    presetCheck(c, "UCI_ShowWDL", true);
    UciEngine e(c);
    e.startupDelay = 0;
    game.attach(&e);
    e.kickStart();
    e.newGame();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::playing; }, kSlowPeer));
    // A slow start on a busy machine may see keep-alive pings before "uciok"
    // (the test ticks every millisecond): they are not part of the handshake.
    auto handshake = game.lines(LogType::sent);
    // The pings are looked for only between "uci" and the first option. The "isready" that closes
    // the handshake comes after the options and has to stay in the list, where its place before
    // "ucinewgame" is checked.
    const auto firstOption = std::find(handshake.begin(), handshake.end(), "setoption name Hash value 32");
    handshake.erase(std::remove(handshake.begin() + 1, firstOption, std::string("isready")), firstOption);
    EXPECT_EQ(handshake,
              (std::vector<std::string>{"uci", "setoption name Hash value 32", "setoption name UCI_ShowWDL value true",
                                        "setoption name UCI_Chess960 value true", "isready", "ucinewgame"}));
    // Joins both sources: the range comes with the engine's own option line, and the user's 32
    // survives it.
    const Option* hash = e.getConfig().getOption("Hash");
    ASSERT_NE(hash, nullptr);
    EXPECT_EQ(hash->minValue, 1);
    EXPECT_EQ(hash->maxValue, 33554432);
    EXPECT_EQ(hash->spinValue, 32);
    ASSERT_NE(e.getConfig().getOption("SyzygyPath"), nullptr);
    EXPECT_EQ(e.getConfig().getOption("SyzygyPath")->type, OptionType::string);
    EXPECT_EQ(e.getConfig().getOption("UCI_AnalyseMode"), nullptr);
    EXPECT_EQ(e.getConfig().idName, "Stockfish 15.1");
    EXPECT_EQ(e.getHashSize(), 32);

    // A search with WDL on: every line carries it.
    game.setTimeControl(TimeControlMode::depth, 4);
    e.go();
    ASSERT_TRUE(tickUntil({&e}, [&] { return game.moveCount() == 1; }, kSlowPeer));
    const auto sent = game.lines(LogType::sent);
    EXPECT_TRUE(std::find(sent.begin(), sent.end(), "go depth 4") != sent.end());
    EXPECT_TRUE(e.engineScoreList_hasWDL());
    // Index 0 is the newest line, so after a search through several depths it has the last one.
    EXPECT_EQ(e.getEngineScore(0).depth, 4);
}

// Options saved from an older Stockfish: a value left at its old default
// (the network file of that version) follows the engine's own default, so
// the engine is not told a file it does not have (it quit at the first
// search); a value the user set is still sent.
TEST(UciStockfish, OptionsSavedFromAnOlderVersionKeepOnlyTheUsersValues)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    TestGame game;
    game.setTimeControl(TimeControlMode::depth, 5);
    Config c = stockfishConfig(sf);
    Option net(OptionType::string, "EvalFile");
    // No value is set after the default, so the option counts as never changed.
    net.setDefaultValue("nn-6877cd24400e.nnue");
    c.optionList.push_back(net);
    // The value 30 equals the old default of 30, so it is not sent, and the option ends up at 10,
    // the engine's own default. The 150 below differs from its default of 84 and is the only one
    // sent.
    presetSpin(c, "Move Overhead", 30, 30, 0, 5000);   // an old default, never changed
    presetSpin(c, "Slow Mover", 150, 84, 10, 1000);    // the user's value
    UciEngine e(c);
    e.startupDelay = 0;
    game.attach(&e);
    e.kickStart();
    e.newGame();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::playing; }, kSlowPeer));
    EXPECT_EQ(linesStartingWith(game.lines(LogType::sent), "setoption"),
              std::vector<std::string>{"setoption name Slow Mover value 150"});
    const Option* evalFile = e.getConfig().getOption("EvalFile");
    ASSERT_NE(evalFile, nullptr);
    EXPECT_TRUE(evalFile->isDefaultValue());
    EXPECT_EQ(e.getConfig().getOption("Move Overhead")->spinValue, 10);

    e.go();
    // Also ends when the process is gone, so an engine that quits at its first search fails at
    // once and not only after the full 20 seconds.
    ASSERT_TRUE(tickUntil({&e}, [&] { return game.moveCount() == 1 || e.exited(); }, kSlowPeer));
    EXPECT_EQ(game.moveCount(), 1u);
    EXPECT_FALSE(e.exited());
    e.quit();
    EXPECT_TRUE(tickUntil({&e}, [&] { return e.exited(); }, kSlowPeer));
}

TEST(UciStockfish, GoParametersAndMultiPv)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    TestGame game;
    Config c = stockfishConfig(sf);
    presetSpin(c, "MultiPV", 3, 1, 1, 500);
    UciEngine e(c);
    e.startupDelay = 0;
    game.attach(&e);
    e.kickStart();
    e.newGame();

    struct Step {
        TimeControlMode mode;
        int value;
        double time;
        const char* go;
    };
    // Times are given in seconds: 0.05 becomes "movetime 50", and the increment of 0.1 passed for
    // every step shows as 100 only where a clock is sent.
    const Step steps[] = {
        {TimeControlMode::depth, 6, 0, "go depth 6"},
        {TimeControlMode::nodes, 3000, 0, "go nodes 3000"},
        {TimeControlMode::movetime, 0, 0.05, "go movetime 50"},
        {TimeControlMode::standard, 40, 1, "go wtime 1000 btime 1000 winc 100 binc 100 movestogo 40"},
    };
    size_t moves = 0;
    for (const auto& s : steps) {
        game.setTimeControl(s.mode, s.value, s.time, 0.1);
        // Nothing here waits for the playing state, so the first call may come before the
        // handshake is over; its search must still run, and only once.
        e.go();
        ASSERT_TRUE(tickUntil({&e}, [&] { return game.moveCount() == moves + 1; }, kSlowPeer)) << s.go;
        ++moves;
        const auto gos = linesStartingWith(game.lines(LogType::sent), "go ");
        EXPECT_EQ(gos.back(), s.go);
    }
    EXPECT_TRUE(e.engineScoreList_hasMultiPV());
    int maxPv = 0;
    // The list holds lines of all three variations, so the highest number is searched for and not
    // read from one line.
    for (const auto& l : e.getEngineScoreList()) maxPv = std::max(maxPv, l.multiPv);
    EXPECT_EQ(maxPv, 3);
    // Sent once for the four searches: an option that has not changed is not repeated before each
    // "go".
    EXPECT_EQ(linesStartingWith(game.lines(LogType::sent), "setoption"),
              std::vector<std::string>{"setoption name MultiPV value 3"});
    // The moves the engine answers are never made on the board, so all four searches start from
    // the same position.
    EXPECT_EQ(linesStartingWith(game.lines(LogType::sent), "position"),
              std::vector<std::string>(4, "position startpos"));
}

TEST(UciStockfish, OptionsFromAnotherThreadGoOutOnlyBetweenSearches)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    TestGame game;
    game.setTimeControl(TimeControlMode::nodes, 20000);
    UciEngine e(stockfishConfig(sf));
    e.startupDelay = 0;
    game.attach(&e);
    e.kickStart();
    e.newGame();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::playing; }, kSlowPeer));

    // A few options per search, some during it, some between two.
    constexpr int kOptions = 1000;
    // Written by one thread and read by the other without a lock, so both must be atomic.
    std::atomic<bool> optionsDone{false}, stalled{false};
    std::thread options([&] {
        size_t seen = game.moveCount();
        for (int i = 0; i < kOptions && !stalled; ++i) {
            // The value runs 1, 2, 3, 1 and so on, so each differs from the one before it and all
            // 1000 are real changes that have to go out.
            e.sendOption("MultiPV", 1 + i % 3);
            if (i % 4 == 3) {
                std::unique_lock<std::mutex> lock(game.mutex);
                // After every fourth option the thread waits for a new best move, which spreads
                // the options over many searches. The list of moves is read under the game's
                // mutex, and a stall ends the wait too.
                game.cv.wait_for(lock, std::chrono::milliseconds(kSlowPeer),
                                 [&] { return game.moves.size() > seen || stalled; });
                seen = game.moves.size();
            }
        }
        optionsDone = true;
    });
    size_t moves = 0;
    while (!optionsDone) {
        e.go();
        if (!tickUntil({&e}, [&] { return game.moveCount() == moves + 1; }, kSlowPeer)) {
            // Set before the wake-up, so that the waiting thread finds its condition true and
            // leaves its loop; otherwise the join below would have to sit out the whole time
            // limit.
            stalled = true;
            game.cv.notify_all();
            // Leaves the loop rather than the test: a return here would destroy a thread that has
            // not been joined, and that ends the program.
            break;
        }
        ++moves;
    }
    options.join();
    ASSERT_FALSE(stalled) << "no best move after " << moves << " searches";

    // Still answering, and every option went out, none inside a search.
    e.sendPing();
    ASSERT_TRUE(tickUntil({&e}, [&] { return !linesStartingWith(game.lines(LogType::received), "readyok").empty(); },
                          kSlowPeer));
    EXPECT_EQ(linesStartingWith(game.lines(LogType::sent), "setoption name MultiPV").size(),
              static_cast<size_t>(kOptions));
    // The log is copied under the lock and examined afterwards, so the engine's threads are not
    // held up by the loop.
    std::vector<EngineLog> logs;
    {
        std::lock_guard<std::mutex> guard(game.mutex);
        logs = game.logs;
    }
    // Replays the log in order: a sent "go" opens a search, a received "bestmove" closes it, and
    // an option sent in between is counted. This relies on sent and received lines sharing one
    // log.
    bool inSearch = false;
    int inside = 0;
    for (const EngineLog& l : logs) {
        if (l.logType == LogType::sent && l.line.rfind("go ", 0) == 0) inSearch = true;
        if (l.logType == LogType::received && l.line.rfind("bestmove", 0) == 0) inSearch = false;
        if (l.logType == LogType::sent && l.line.rfind("setoption", 0) == 0 && inSearch) ++inside;
    }
    EXPECT_EQ(inside, 0) << "of " << kOptions << " options over " << moves << " searches";
    e.quit();
    EXPECT_TRUE(tickUntil({&e}, [&] { return e.exited(); }, kSlowPeer));
}

TEST(UciStockfish, PonderHitAndPonderMiss)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    TestGame game;
    Config c = stockfishConfig(sf);
    presetCheck(c, "Ponder", true);
    UciEngine e(c);
    e.startupDelay = 0;
    game.attach(&e);
    game.setTimeControl(TimeControlMode::depth, 8);
    e.kickStart();
    e.newGame();

    // The engine's answer only raises the move count; the test itself then plays it on the board,
    // so the next search starts one ply further.
    auto searchAndPlay = [&]() {
        const size_t before = game.moveCount();
        e.go();
        EXPECT_TRUE(tickUntil({&e}, [&] { return game.moveCount() == before + 1; }, kSlowPeer));
        EXPECT_TRUE(game.makeMove(game.lastMove().move));
    };
    searchAndPlay();
    ASSERT_TRUE(e.getPonderMove().isValid());
    // Kept aside because the next search of this engine names a new ponder move, while the checks
    // below still need this one.
    const Move ponder = e.getPonderMove();

    // Hit: the opponent plays the pondered move; only "ponderhit" goes out.
    ASSERT_TRUE(e.goPonder());
    EXPECT_EQ(e.getComputingState(), EngineComputingState::pondering);
    auto sent = game.lines(LogType::sent);
    EXPECT_EQ(sent.back().rfind("go ponder depth 8", 0), 0u);
    // The position goes out just before the "go" and already includes the expected move, as if the
    // opponent had played it.
    EXPECT_EQ(sent[sent.size() - 2], e.getPositionString(ponder));
    ASSERT_TRUE(game.makeMove(ponder));
    // Playing the opponent's move on the board does not change this count, which only follows the
    // engine's answers.
    const size_t before = game.moveCount();
    EXPECT_TRUE(e.go());
    EXPECT_EQ(game.lines(LogType::sent).back(), "ponderhit");
    ASSERT_TRUE(tickUntil({&e}, [&] { return game.moveCount() == before + 1; }, kSlowPeer));
    EXPECT_TRUE(game.makeMove(game.lastMove().move));
    ASSERT_TRUE(e.getPonderMove().isValid());

    // Miss: another move is played; "stop", the ponder result is dropped, a new search follows.
    ASSERT_TRUE(e.goPonder());
    std::vector<MoveFull> legal;
    game.board->genLegalOnly(legal, game.board->side);
    Move other = legal.front();
    // Any legal move except the expected one makes a miss. If the first one is the expected move,
    // the last one is taken, which is another move as long as there are at least two.
    if (other == e.getPonderMove()) other = legal.back();
    ASSERT_TRUE(game.makeMove(other));
    const size_t beforeMiss = game.moveCount();
    // False, unlike at the hit: the new search cannot start at once, because the engine first has
    // to answer the "stop".
    EXPECT_FALSE(e.go());
    ASSERT_TRUE(tickUntil({&e}, [&] { return game.moveCount() == beforeMiss + 1; }, kSlowPeer));
    sent = game.lines(LogType::sent);
    // Searches from the end for the last "stop". The base of a reverse iterator points one past
    // its element, so one step back gives the "stop" itself, and the tail then begins with it,
    // followed by the position and the "go".
    auto stopAt = std::find(sent.rbegin(), sent.rend(), "stop");
    ASSERT_NE(stopAt, sent.rend());
    std::vector<std::string> tail(stopAt.base() - 1, sent.end());
    ASSERT_GE(tail.size(), 3u);
    EXPECT_EQ(tail[1], e.getPositionString(Move::illegalMove));
    EXPECT_EQ(tail[2], "go depth 8");
    EXPECT_TRUE(game.makeMove(game.lastMove().move));   // the move answers the new position
    // One hit out of the two ponder searches; the miss adds nothing.
    EXPECT_EQ(e.getPonderHitCounter(), 1);
}

// Two Stockfish players and a minimal game loop: every move is checked on the
// game's board, the next side is asked to think, until the rules end it.
TEST(UciStockfish, PlaysACompleteGame)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    TestGame game;
    game.setTimeControl(TimeControlMode::nodes, 400);
    Config cw = stockfishConfig(sf), cb = stockfishConfig(sf);
    cw.name = "sf-white";
    cb.name = "sf-black";
    UciEngine white(cw), black(cb);
    // Indexed by Side, where Black is 0 and White is 1, the same order as in the clocks.
    UciEngine* bySide[2] = {&black, &white};

    // Guards the board and the results below, which the move callback changes while the waiting
    // loop reads them.
    std::mutex m;
    std::condition_variable cv;
    bool over = false;
    int rejected = 0, withoutScore = 0;
    Result result;
    const int maxPlies = 600;
    game.onMove = [&](const enginetest::ReceivedMove& mv) {
        UciEngine* next = nullptr;
        {
            std::lock_guard<std::mutex> guard(m);
            // Taken before the move is made, as making it passes the turn to the other side.
            const Side mover = game.board->side;
            UciEngine* engine = bySide[static_cast<int>(mover)];
            const EngineScore s = engine->getEngineScore(0);
            if (!s.hasScore() || s.depth < 1 || s.pv.empty()) ++withoutScore;
            if (!game.makeMove(mv.move)) {
                // An illegal move ends the game at once, so the failure shows as a count and not
                // as a time-out.
                ++rejected;
                over = true;
            } else {
                result = game.board->rule();
                // The limit of 600 plies ends a game that the rules have not ended by then.
                if (!result.isNone() || static_cast<int>(game.board->histList.size()) >= maxPlies) {
                    over = true;
                } else {
                    next = bySide[static_cast<int>(game.board->side)];
                }
            }
        }
        // Called after the lock has been released. The mutex cannot be locked twice by one thread,
        // so a move delivered from within this call would otherwise block in the callback.
        if (next) next->go();
        cv.notify_all();
    };
    for (auto e : bySide) {
        e->startupDelay = 0;
        game.attach(e);
        e->kickStart();
        e->newGame();
    }
    ASSERT_TRUE(tickUntil({&white, &black}, [&] {
        return white.getState() == PlayerState::playing && black.getState() == PlayerState::playing;
    }, kSlowPeer));
    white.go();
    const bool ended = tickUntil({&white, &black}, [&] {
        std::lock_guard<std::mutex> guard(m);
        return over;
    }, 60000);
    ASSERT_TRUE(ended);
    EXPECT_EQ(rejected, 0);
    EXPECT_EQ(withoutScore, 0);
    const int plies = static_cast<int>(game.board->histList.size());
    EXPECT_GT(plies, 10);
    std::cout << "game over after " << plies << " plies: " << resultType2String(result.result, false) << " "
              << reasonType2String(result.reason) << std::endl;
    // Every move an engine sent was played, and none came in after the end.
    EXPECT_EQ(game.moveCount(), static_cast<size_t>(plies));

    // The last position line each engine got names every move played before it.
    const auto sentPositions = linesStartingWith(game.lines(LogType::sent), "position");
    ASSERT_EQ(sentPositions.size(), static_cast<size_t>(plies));
    for (size_t i = 1; i < sentPositions.size(); ++i) {
        // Each position line is longer by one move than the one before. "position startpos moves"
        // has 2 blanks and each move adds one, so line i has i + 2. The first line has no "moves"
        // and is left out.
        EXPECT_EQ(std::count(sentPositions[i].begin(), sentPositions[i].end(), ' '), static_cast<long>(i) + 2);
    }
    const auto gos = linesStartingWith(game.lines(LogType::sent), "go ");
    EXPECT_EQ(gos, std::vector<std::string>(plies, "go nodes 400"));

    for (auto e : bySide) e->quit();
    // Keeps ticking until both processes are wound up, since the engines are destroyed at the end
    // of the test.
    EXPECT_TRUE(tickUntil({&white, &black}, [&] { return white.isSafeToDelete() && black.isSafeToDelete(); },
                          kSlowPeer));
}
