// The overall engine options of a game manager: which engine options they
// replace, which they leave alone, their JSON section, and a listener that
// never sees a half-changed setting.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include <json/json.h>

#include "engine/config/config.h"
#include "engine/uci/uciengine.h"
#include "game/mng/engineoverrides.h"
#include "game/mng/gamemng.h"

using namespace quorvel;

namespace {

// Manager for option checks that need no games. The destructor stops the ticking before the base
// class members are destroyed.
class OverrideMng : public GameMng {
public:
    OverrideMng() = default;
    ~OverrideMng() override { stopTicking(); }
};

// Bad JSON marks the test as failed with the parser's message, but the test carries on with
// whatever value is there.
Json::Value parse(const std::string& text)
{
    Json::Value v;
    std::string errors;
    EXPECT_TRUE(JsonSavable::loadFromJsonString(text, v, errors)) << errors;
    return v;
}

// Setting the default also sets the current value, so a fresh option counts as unchanged until an
// override touches it.
Option spin(const std::string& name, int def, int minValue, int maxValue)
{
    Option o(OptionType::spin, name);
    o.setDefaultValue(def, minValue, maxValue);
    return o;
}

Option text(const std::string& name, const std::string& def)
{
    Option o(OptionType::string, name);
    o.setDefaultValue(def);
    return o;
}

Option check(const std::string& name, bool def)
{
    Option o(OptionType::check, name);
    o.setDefaultValue(def);
    return o;
}

// The Syzygy path and egtbMode are static in GameMng and shared by every test of the process, so
// they are saved before each test and put back after it.
class EngineOverrides : public testing::Test {
protected:
    void SetUp() override
    {
        savedPath = GameMng::getSyzygyPathForEngines();
        savedMode = GameMng::egtbMode;
    }
    void TearDown() override
    {
        GameMng::setSyzygyPath(savedPath);
        GameMng::egtbMode = savedMode;
    }

    // The option is taken by value and changed in place by checkOverrideOption(), so a test can
    // pass the same option again and start from its unchanged state.
    Option overridden(Option o, bool gpu = false, const Engine* engine = nullptr)
    {
        mng.checkOverrideOption(engine, o, gpu);
        return o;
    }

    OverrideMng mng;
    std::string savedPath;
    bool savedMode = true;
};

}  // namespace

TEST_F(EngineOverrides, ThreadsForCpuAndGpuEngines)
{
    mng.loadOverrideOptions(parse(R"({"base": {"mode": true, "threads": 4, "gpu_threads": 2}})"));
    const Option threads = spin("Threads", 1, 1, 1024);

    const Option cpu = overridden(threads);
    EXPECT_EQ(cpu.name, "Threads");
    // The engine's own limit of 1024 is replaced as well: a value of 4 brings an upper limit of 8.
    EXPECT_EQ(cpu.spinValue, 4);
    EXPECT_EQ(cpu.minValue, 1);
    EXPECT_EQ(cpu.maxValue, 8);
    EXPECT_FALSE(cpu.isDefaultValue());   // so the engine is sent the value

    const Option gpu = overridden(threads, true);
    // GPU engines take their own count and limit: 2 threads and, when loaded from JSON, an upper
    // limit of 6.
    EXPECT_EQ(gpu.spinValue, 2);
    EXPECT_EQ(gpu.maxValue, 6);

    // Every name meaning threads, in the engine's own spelling.
    const Option cores = overridden(spin("Core Threads", 1, 1, 64));
    EXPECT_EQ(cores.name, "Core Threads");
    EXPECT_EQ(cores.spinValue, 4);

    // Asked for by name, there is no engine option to start from, so the default is the override
    // value itself, 4. In an overridden engine option the engine's default of 1 stays.
    const Option asked = mng.getOverrideOption("THREADS", false);
    EXPECT_EQ(asked.name, "THREADS");
    EXPECT_EQ(asked.spinValue, 4);
    EXPECT_EQ(asked.spinDefault, 4);
    EXPECT_EQ(asked.maxValue, 8);

    // A count of 0 disables its kind.
    mng.loadOverrideOptions(parse(R"({"base": {"mode": true, "threads": 0, "gpu_threads": 0}})"));
    EXPECT_EQ(overridden(threads).spinValue, 1);
    EXPECT_EQ(overridden(threads, true).spinValue, 1);
    // The answer for a disabled override is an invalid option, so callers have to test isValid()
    // before using it.
    EXPECT_FALSE(mng.getOverrideOption("Threads", false).isValid());
}

TEST_F(EngineOverrides, MemoryAndPonder)
{
    Option hash = spin("Hash", 16, 1, 33554432);
    // A value other than the default shows that memory 0 leaves the option untouched instead of
    // resetting it to 16.
    hash.setValue(32);
    mng.loadOverrideOptions(parse(R"({"base": {"mode": true, "memory": 0, "ponder": true}})"));
    EXPECT_EQ(overridden(hash).spinValue, 32);   // the engine's own value stays

    const Option ponder = overridden(check("Ponder", false));
    EXPECT_TRUE(ponder.checkValue);
    EXPECT_FALSE(ponder.isDefaultValue());

    mng.loadOverrideOptions(parse(R"({"base": {"mode": true, "memory": 128}})"));
    // The case of the name does not matter and the engine's spelling is kept; 128 brings an upper
    // limit of 256.
    for (const char* name : {"Hash", "hashsize", "MEMORY"}) {
        const Option o = overridden(spin(name, 16, 1, 4096));
        EXPECT_EQ(o.spinValue, 128) << name;
        EXPECT_EQ(o.maxValue, 256) << name;
        EXPECT_EQ(o.name, name);
    }
    // The pondering override acts in both directions: false switches off an option that was on.
    EXPECT_FALSE(overridden(check("Ponder", true)).checkValue);   // "ponder" missing reads false
    // The whole name has to match; starting with "Hash" is not enough.
    EXPECT_EQ(overridden(spin("HashFull", 3, 0, 10)).spinValue, 3);
}

TEST_F(EngineOverrides, SyzygyPath)
{
    GameMng::setSyzygyPath("/tb/syzygy");
    GameMng::egtbMode = true;
    mng.loadOverrideOptions(parse(R"({"base": {"mode": true}})"));

    const Option path = overridden(text("SyzygyPath", "<empty>"));
    EXPECT_EQ(path.name, "SyzygyPath");
    EXPECT_EQ(path.valueString, "/tb/syzygy");
    EXPECT_FALSE(path.isDefaultValue());
    EXPECT_EQ(overridden(text("EGTB Syzygy Path", "")).valueString, "/tb/syzygy");
    // Only path options are replaced; another option with Syzygy in its name keeps its value.
    EXPECT_EQ(overridden(spin("SyzygyProbeDepth", 1, 1, 100)).spinValue, 1);

    // A remote engine's path is a path on another computer.
    Config remote;
    remote.name = remote.fullName = "rm::alice:host:Engine";
    remote.protocol = Protocol::uci;
    UciEngine engine(remote);
    // The next check means something only if the engine really carries the remote name.
    ASSERT_EQ(engine.getName(), remote.name);
    EXPECT_EQ(overridden(text("SyzygyPath", "<empty>"), false, &engine).valueString, "<empty>");

    // Two more reasons to leave the path alone: the tablebase switch is off, or no path is set.
    GameMng::egtbMode = false;
    EXPECT_EQ(overridden(text("SyzygyPath", "<empty>")).valueString, "<empty>");
    GameMng::egtbMode = true;
    GameMng::setSyzygyPath("");
    EXPECT_EQ(overridden(text("SyzygyPath", "<empty>")).valueString, "<empty>");
}

TEST_F(EngineOverrides, NotOverridableAndModeOff)
{
    mng.loadOverrideOptions(parse(R"({"base": {"mode": true, "threads": 4}})"));
    Option fixed = spin("Threads", 1, 1, 64);
    // The option's own flag wins over an active override of 4 threads.
    fixed.overridable = false;
    EXPECT_EQ(overridden(fixed).spinValue, 1);

    // With the mode off nothing is replaced, and that includes the listed options, here MultiPV.
    mng.loadOverrideOptions(parse(R"({"base": {"mode": false, "threads": 4, "memory": 64, "ponder": true},
        "options": [{"name": "MultiPV", "type": "spin", "value": 3, "default": 1, "min": 1, "max": 10}]})"));
    EXPECT_EQ(overridden(spin("Threads", 1, 1, 64)).spinValue, 1);
    EXPECT_EQ(overridden(spin("Hash", 16, 1, 1024)).spinValue, 16);
    EXPECT_FALSE(overridden(check("Ponder", false)).checkValue);
    EXPECT_EQ(overridden(spin("MultiPV", 1, 1, 500)).spinValue, 1);
}

TEST_F(EngineOverrides, ListedOptions)
{
    // Two of the five entries are kept. "Broken" has the value 50 above its maximum of 10, the
    // next has no name, and 7 is not an object. Such entries are skipped without failing the load.
    EXPECT_TRUE(mng.loadOverrideOptions(parse(R"({"base": {"mode": true}, "options": [
        {"name": "SyzygyProbeLimit", "type": "spin", "value": 5, "default": 7, "min": 0, "max": 7},
        {"name": "Contempt", "type": "check", "value": true, "default": false},
        {"name": "Broken", "type": "spin", "value": 50, "default": 1, "min": 0, "max": 10},
        {"type": "spin"}, 7]})")));
    EXPECT_EQ(mng.overrideOptionMap.size(), 2u);

    const Option limit = overridden(spin("syzygyprobelimit", 7, 0, 7));
    EXPECT_EQ(limit.spinValue, 5);
    // Unlike the thread and memory overrides, a listed option brings its own spelling of the name.
    EXPECT_EQ(limit.name, "SyzygyProbeLimit");
    // The same name with another type is not overridden.
    EXPECT_EQ(overridden(spin("Contempt", 24, -100, 100)).spinValue, 24);
    EXPECT_TRUE(overridden(check("contempt", false)).checkValue);

    // "options" absent keeps the map, a non-array empties it.
    EXPECT_FALSE(mng.loadOverrideOptions(parse(R"({"base": {"mode": true}})")));
    EXPECT_EQ(mng.overrideOptionMap.size(), 2u);
    EXPECT_TRUE(mng.loadOverrideOptions(parse(R"({"options": {"name": "x"}})")));
    EXPECT_TRUE(mng.overrideOptionMap.empty());
}

TEST_F(EngineOverrides, SectionDefaultsAndWriting)
{
    // An empty "base" sets every field to its default: overriding off, tablebases on, one thread
    // of each kind, memory 0.
    mng.loadOverrideOptions(parse(R"({"base": {}})"));
    EXPECT_FALSE(mng.overrideMode);
    EXPECT_TRUE(mng.overrideEgtbMode);
    EXPECT_FALSE(mng.overridePonder);
    EXPECT_EQ(mng.overrideThreads, 1);
    EXPECT_EQ(mng.overrideGpuThreads, 1);
    EXPECT_EQ(mng.overrideMemory, 0);

    // Without "base" nothing is read.
    mng.overrideThreads = 9;
    mng.loadOverrideOptions(parse(R"({"other": 1})"));
    EXPECT_EQ(mng.overrideThreads, 9);

    mng.loadOverrideOptions(parse(R"({"options": [
        {"name": "b", "type": "check", "value": true, "default": false},
        {"name": "A", "type": "string", "value": "x", "default": ""}]})"));
    // Writing merges into the section that is already there: "guide" and "note" survive, while
    // threads goes from 1 to 9.
    Json::Value root = parse(R"({"overall options": {"base": {"guide": "kept", "threads": 1}, "note": 2}})");
    mng.setupOverrideOptions(root);
    const Json::Value& section = root["overall options"];
    EXPECT_EQ(section["base"]["guide"].asString(), "kept");
    EXPECT_EQ(section["base"]["threads"].asInt(), 9);
    for (const char* key : {"mode", "threads", "gpu_threads", "memory", "egtb mode", "ponder"})
        EXPECT_TRUE(section["base"].isMember(key)) << key;
    EXPECT_EQ(section["note"].asInt(), 2);
    ASSERT_EQ(section["options"].size(), 2u);
    EXPECT_EQ(section["options"][0]["name"].asString(), "A");   // key order: "a" before "b"
    EXPECT_EQ(section["options"][1]["name"].asString(), "b");

    // The written section must load again in a fresh manager with the same content.
    OverrideMng back;
    back.loadOverrideOptions(section);
    EXPECT_EQ(back.overrideThreads, 9);
    EXPECT_EQ(back.overrideOptionMap.size(), 2u);
}

TEST_F(EngineOverrides, UpdateRebuildsTheFourOptions)
{
    // Changing these fields alone does not alter the prepared options; updateOverrideOptions()
    // builds them anew.
    mng.overrideThreads = 3;
    mng.overrideGpuThreads = 5;
    mng.overrideMemory = 100;
    mng.overridePonder = true;
    mng.updateOverrideOptions();
    EXPECT_EQ(mng.threadsOption.name, "threads");
    EXPECT_EQ(mng.threadsOption.spinValue, 3);
    // The limits are twice the values here: 3 gives 6, 5 gives 10 and 100 gives 200.
    EXPECT_EQ(mng.threadsOption.maxValue, 6);
    EXPECT_EQ(mng.gpuThreadsOption.spinValue, 5);
    EXPECT_EQ(mng.gpuThreadsOption.maxValue, 10);
    EXPECT_EQ(mng.memoryOption.name, "memory");
    EXPECT_EQ(mng.memoryOption.maxValue, 200);
    EXPECT_EQ(mng.ponderOption.type, OptionType::check);
    EXPECT_TRUE(mng.ponderOption.checkValue);
}

TEST(EngineOverrideApply, KeepsTheEnginesDefault)
{
    // The engine starts from its own default: an override equal to it has
    // nothing to change, any other is sent.
    Option threads = spin("Threads", 1, 1, 1024);
    // The last two arguments are the value and the factor for the maximum, so 1 and 2 give a
    // maximum of 2, and 6 and 2 give 12. The second apply works on the option the first has
    // already changed, yet the engine's default of 1 remains.
    engineoverrides::apply(threads, engineoverrides::spinOverride(spin("threads", 0, 0, 1), 1, 2));
    EXPECT_TRUE(threads.isDefaultValue());
    engineoverrides::apply(threads, engineoverrides::spinOverride(spin("threads", 0, 0, 1), 6, 2));
    EXPECT_FALSE(threads.isDefaultValue());
    EXPECT_EQ(threads.spinDefault, 1);
    EXPECT_EQ(threads.maxValue, 12);
    EXPECT_EQ(threads.name, "threads");

    EXPECT_TRUE(engineoverrides::isSyzygyPathName("egtb syzygy path"));
    EXPECT_FALSE(engineoverrides::isSyzygyPathName("syzygyprobedepth"));
    EXPECT_TRUE(engineoverrides::isMemoryName("hashsize"));
    EXPECT_FALSE(engineoverrides::isMemoryName("clear hash"));
}

// The interface changes the settings while engines read them: an engine
// gets either the old or the new override, never a mix.
TEST_F(EngineOverrides, ListenerSeesWholeSettings)
{
    // The only valid pairs of value and maximum are 2 with 4 and 6 with 12. A mix such as 2 with
    // 12 breaks the rule that the maximum is twice the value, which the reader checks.
    const Json::Value two = parse(R"({"base": {"mode": true, "threads": 2}})");
    const Json::Value six = parse(R"({"base": {"mode": true, "threads": 6}})");
    mng.loadOverrideOptions(two);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0}, seen{0};
    std::thread reader([&] {
        while (!stop.load()) {
            Option o = spin("Threads", 1, 1, 64);
            mng.checkOverrideOption(nullptr, o, false);
            if (o.maxValue != 2 * o.spinValue || (o.spinValue != 2 && o.spinValue != 6)) ++bad;
            ++seen;
        }
    });
    // Odd steps load two threads and even steps six, so each load changes the setting. The wait
    // after the loop makes sure the reader has really run, even if its thread started late.
    for (int i = 0; i < 2000; ++i) mng.loadOverrideOptions(i % 2 ? two : six);
    while (seen.load() < 1000) std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}
