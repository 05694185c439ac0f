// Tournament definition: its JSON form, clamps, player filters and texts.
#include <json/json.h>

#include "game/tour/tourmngdata.h"
#include "tourfixture.h"

using namespace quorvel;

namespace {

// A parse error is recorded with EXPECT_TRUE because the fatal ASSERT macros need a void function.
// The test then goes on with whatever value the reader left.
Json::Value parseTourJson(const std::string& text)
{
    Json::Value v;
    Json::CharReaderBuilder builder;
    std::string errors;
    // newCharReader() returns a raw pointer that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << errors;
    return v;
}

// Adds only a suite name. The engines E1 to E8 set up by the fixture are the names the player
// filters below are checked against.
class TourDefinitionTest : public qvgtour::TourFixture {};

// Values outside the enum still give a text: -3 ends at "roundrobin" and 9 at "unknown". Reading
// is stricter: a text must match exactly, and the fallback differs by enum (unknown, none or
// point).
TEST_F(TourDefinitionTest, EnumTextsClampAndFallBack)
{
    EXPECT_EQ(tourType2String(TourType::gauntlet), "gauntlet");
    EXPECT_EQ(tourType2String(static_cast<TourType>(-3)), "roundrobin");
    EXPECT_EQ(tourType2String(static_cast<TourType>(9)), "unknown");
    EXPECT_EQ(string2TourType("swiss"), TourType::swiss);
    EXPECT_EQ(string2TourType("Swiss"), TourType::unknown);   // case-sensitive
    EXPECT_EQ(string2TourType(""), TourType::unknown);
    for (int i = 0; i < 4; ++i) {
        auto t = static_cast<ShuffleType>(i);
        EXPECT_EQ(string2ShuffleType(shuffleType2String(t)), t);
    }
    EXPECT_EQ(string2ShuffleType("random"), ShuffleType::none);
    EXPECT_EQ(scoreResultType2String(ScoreResultType::performant), "performant");
    EXPECT_EQ(scoreResultType2String(static_cast<ScoreResultType>(5)), "performant");
    EXPECT_EQ(string2ScoreResultType("percent"), ScoreResultType::percent);
    EXPECT_EQ(string2ScoreResultType("x"), ScoreResultType::point);
}

// The fields are first set to values that differ from the expected ones, so the checks prove that
// loading changed them. Numbers out of range are pulled back (0 games to 1, -3 rounds to 1), and
// switches absent from "base" return to true.
TEST_F(TourDefinitionTest, BaseNumbersAreClamped)
{
    TourMngData d;
    d.swapPairSides = false;
    d.seeding1stRound = false;
    d.type = TourType::swiss;
    d.loadJson(parseTourJson(R"({"base": {"games per pair": 0, "swiss rounds": -3, "seeding mode": 7}, "players": ["E1"]})"));
    EXPECT_EQ(d.gamePerPair, 1);
    EXPECT_EQ(d.swissRounds, 1);
    EXPECT_EQ(d.seedingMode, SeedingMode::strongestWeakest);
    EXPECT_TRUE(d.swapPairSides);
    EXPECT_TRUE(d.seeding1stRound);
    EXPECT_EQ(d.type, TourType::unknown);   // a "base" without "type"
}

// Counterpart of the test above: defaults are filled in only when a "base" object is present.
// Without one, even gamePerPair 4 and the cleared swapPairSides survive the load.
TEST_F(TourDefinitionTest, WithoutBaseTheBaseFieldsStay)
{
    TourMngData d;
    d.type = TourType::knockout;
    d.event = "Cup";
    d.site = "Here";
    d.swapPairSides = false;
    d.gamePerPair = 4;
    d.loadJson(parseTourJson(R"({"players": ["E1", "E2"]})"));
    EXPECT_EQ(d.type, TourType::knockout);
    EXPECT_EQ(d.event, "Cup");
    EXPECT_EQ(d.site, "Here");
    EXPECT_FALSE(d.swapPairSides);
    EXPECT_EQ(d.gamePerPair, 4);
}

// A numeric shuffle is ignored, even one inside the enum's range such as 2. Only the text form is
// read, and addJson writes that same text back.
TEST_F(TourDefinitionTest, ShuffleOnlyFromText)
{
    TourMngData d;
    d.loadJson(parseTourJson(R"({"base": {"type": "roundrobin", "shuffle": 2}})"));
    EXPECT_EQ(d.shuffle, ShuffleType::none);
    d.loadJson(parseTourJson(R"({"base": {"type": "roundrobin", "shuffle": "carousel"}})"));
    EXPECT_EQ(d.shuffle, ShuffleType::carousel);
    Json::Value out;
    d.addJson(out);
    EXPECT_EQ(out["base"]["shuffle"].asString(), "carousel");
}

// The number and the empty name vanish silently, while "Nobody" is dropped with a message. "e3"
// matches engine E3 regardless of case, keeps its spelling and is not merged with "E3". The "rm:"
// name passes although no engine E9 is configured.
TEST_F(TourDefinitionTest, PlayersKeepOnlyKnownNames)
{
    TourMngData d;
    testing::internal::CaptureStderr();
    d.loadJson(parseTourJson(R"({"players": [5, "", "Nobody", "e3", "rm:friend:E9", "E3"]})"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.participantList, (std::vector<std::string>{"e3", "rm:friend:E9", "E3"}));
    EXPECT_EQ(err, "Error: player Nobody (in \"players\") is not existent in engine configurations.\n");
}

// When filtering leaves no name at all, the list becomes all configured engines in the manager's
// order, not an empty tournament.
TEST_F(TourDefinitionTest, NoUsablePlayerTakesEveryEngine)
{
    TourMngData d;
    testing::internal::CaptureStderr();
    d.loadJson(parseTourJson(R"({"players": ["Nobody"]})"));
    // The text is not needed here, but the call must be made to end the capture.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.participantList, engineOrder);
}

// E1 is listed twice and the later "b" replaces "white". The entries with side "any", an empty
// name or no side add nothing, so one lock remains.
TEST_F(TourDefinitionTest, LockedSidesLaterEntryWins)
{
    TourMngData d;
    d.loadJson(parseTourJson(R"({"locked side players": {"mode": true, "players": [
        {"name": "E1", "side": "white"}, {"name": "E1", "side": "b"},
        {"name": "E2", "side": "any"}, {"name": "", "side": "white"}, {"name": "E3"}]}})"));
    EXPECT_TRUE(d.lockedMode);
    // Fatal on purpose: operator[] below would insert a default entry if E1 were missing.
    ASSERT_EQ(d.lockedSideMap.size(), 1u);
    EXPECT_EQ(d.lockedSideMap["E1"], Side::black);

    // E1 locked to black: refused on White, accepted on Black.
    EXPECT_FALSE(d.isAccepted(MatchRecord("E1", "E2", false, -1, -1)));
    // The third MatchRecord argument swaps the sides, so with true the first name, E1, plays
    // Black.
    EXPECT_TRUE(d.isAccepted(MatchRecord("E1", "E2", true, -1, -1)));
    // With the mode off the map is still filled, but it no longer restricts any pairing.
    d.lockedMode = false;
    EXPECT_TRUE(d.isAccepted(MatchRecord("E1", "E2", false, -1, -1)));

    Json::Value out;
    d.lockedMode = true;
    d.addJson(out);
    EXPECT_EQ(out["locked side players"]["players"][0]["side"].asString(), "black");
}

// A set mode is not enough to write the section: with no locked player it is left out, as are the
// other empty player lists.
TEST_F(TourDefinitionTest, EmptyLockedMapWritesNothing)
{
    TourMngData d;
    d.lockedMode = true;
    Json::Value out;
    d.addJson(out);
    EXPECT_FALSE(out.isMember("locked side players"));
    EXPECT_FALSE(out.isMember("inclusive players"));
    EXPECT_FALSE(out.isMember("players"));
}

// The side starts as white to show that "any" really overwrites it with none. On saving, none
// becomes the short text "n".
TEST_F(TourDefinitionTest, InclusiveSideAnyReadsAsNone)
{
    TourMngData d;
    d.inclusiveSide = Side::white;
    testing::internal::CaptureStderr();
    d.loadJson(parseTourJson(R"({"inclusive players": {"mode": true, "side": "any", "players": ["E2", "Ghost", 3]}})"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: player Ghost (in \"inclusive Players\") is not existent in engine configurations."),
              std::string::npos);
    EXPECT_EQ(d.inclusiveSide, Side::none);
    EXPECT_EQ(d.inclusivePlayers, (std::set<std::string>{"E2"}));
    Json::Value out;
    d.addJson(out);
    EXPECT_EQ(out["inclusive players"]["side"].asString(), "n");
    EXPECT_TRUE(out["inclusive players"]["mode"].asBool());

    // Inclusive rule by side.
    const MatchRecord e2White("E2", "E1", false, -1, -1), e2Black("E2", "E1", true, -1, -1),
        without("E3", "E1", false, -1, -1);
    // Expected answers for E2 as White, E2 as Black and a game without E2. Side none accepts E2
    // with either colour, and a game without a listed player is refused for each side.
    struct Case { Side side; bool white, black, none; } cases[] = {
        {Side::none, true, true, false}, {Side::white, true, false, false}, {Side::black, false, true, false}};
    for (const auto& c : cases) {
        d.inclusiveSide = c.side;
        EXPECT_EQ(d.isIncluded(e2White), c.white);
        EXPECT_EQ(d.isIncluded(e2Black), c.black);
        EXPECT_EQ(d.isIncluded(without), c.none);
    }
}

// Nearly every field gets a value unlike the one a missing member would give, so a member lost on
// saving or loading shows up in the comparison.
TEST_F(TourDefinitionTest, SaveKeepsForeignMembersAndRoundTrips)
{
    TourMngData d;
    d.type = TourType::gauntlet;
    d.variant = ChessVariant::chess960;
    d.event = "Ev";
    d.site = "St";
    d.gamePerPair = 3;
    d.swissRounds = 9;
    d.swapPairSides = false;
    d.seedingMode = SeedingMode::similarElo;
    d.seeding1stRound = false;
    // E1 appears twice because duplicates must survive the round trip, in order.
    d.participantList = {"E1", "E2", "E1"};
    d.timeControllerRecord.multimode = MultiType::multi;
    d.playerTimerIdMap = {{"E1", 2}, {"E2", 5}};

    // The target already holds members that addJson does not write. It has to merge into "base"
    // rather than replace it, or "concurrency" would be lost.
    Json::Value out = parseTourJson(R"({"base": {"concurrency": 4}, "other": 1})");
    d.addJson(out);
    EXPECT_EQ(out["base"]["concurrency"].asInt(), 4);
    EXPECT_EQ(out["other"].asInt(), 1);
    EXPECT_EQ(out["base"]["type"].asString(), "gauntlet");
    EXPECT_EQ(out["base"]["variant"].asString(), "chess960");
    EXPECT_EQ(out["playerTimerId"]["E2"].asInt(), 5);

    TourMngData back;
    back.loadJson(out);
    EXPECT_EQ(back.type, TourType::gauntlet);
    EXPECT_EQ(back.variant, ChessVariant::chess960);
    EXPECT_EQ(back.event, "Ev");
    EXPECT_EQ(back.site, "St");
    EXPECT_EQ(back.gamePerPair, 3);
    EXPECT_EQ(back.swissRounds, 9);
    EXPECT_FALSE(back.swapPairSides);
    EXPECT_EQ(back.seedingMode, SeedingMode::similarElo);
    EXPECT_FALSE(back.seeding1stRound);
    EXPECT_EQ(back.participantList, d.participantList);
    EXPECT_EQ(back.timeControllerRecord.multimode, MultiType::multi);
    EXPECT_EQ(back.playerTimerIdMap, d.playerTimerIdMap);
}

// JsonCpp throws when a value is read as a kind it cannot convert to, for instance asInt() on the
// text "x". The loader therefore has to check kinds first and treat a wrong one like a missing
// member.
TEST_F(TourDefinitionTest, WrongJsonKindsDoNotThrow)
{
    TourMngData d;
    EXPECT_NO_THROW(d.loadJson(parseTourJson(R"({"base": {"type": [1], "games per pair": "x", "swap pair sides": "yes",
        "event": {}}, "players": {"a": "E1"}, "locked side players": [1], "inclusive players": "E1"})")));
    EXPECT_EQ(d.gamePerPair, 1);
    EXPECT_TRUE(d.swapPairSides);
    // An object instead of an array yields no names, so the fallback to all engines applies.
    EXPECT_EQ(d.participantList, engineOrder);
}

}  // namespace
