// The engine configuration list: case-insensitive names, in-place updates,
// renames that never lose an engine, net engines kept apart from local ones,
// selections by kind and variant, and the engines file.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <json/json.h>
#include <gtest/gtest.h>

#include "core/base/damagedfiles.h"
#include "core/base/helpers.h"
#include "engine/configs/configmng.h"
#include "engine/player/player.h"
#include "common/filehooks.h"
#include "common/testdata.h"

using namespace quorvel;

namespace {

// The returned object is on the heap and belongs to the caller until a list takes it.
// detailsPending is cleared because the list refuses a pending configuration outside detection
// mode; tests that want one set it back to true. An empty command also gets a uci configuration
// refused.
Config* engineConfig(const std::string& name, Protocol protocol = Protocol::uci,
                     const std::string& command = "/usr/games/stockfish")
{
    auto* config = new Config();
    config->name = config->fullName = name;
    config->protocol = protocol;
    config->command = command;
    config->detailsPending = false;
    return config;
}

// A mix is built with an empty command, and the list still takes it, unlike a uci configuration
// without one. Its two members share the score range -100 to 100 and differ in name, so a round
// trip can count them.
Config* mixConfig(const std::string& name)
{
    auto* config = engineConfig(name, Protocol::mix, "");
    MixConfig a, b;
    a.name = "a";
    b.name = "b";
    a.scoreFrom = b.scoreFrom = -100;
    a.scoreTo = b.scoreTo = 100;
    config->engines = { a, b };
    return config;
}

// A failed load is reported as a non-fatal failure naming the path, and the test goes on with the
// returned value. A file holding null also returns a null value, so the expectation is what tells
// the two apart.
Json::Value readJson(const std::string& path)
{
    Json::Value json;
    EXPECT_TRUE(JsonSavable::loadFromJsonFile(path, json, true)) << path;
    return json;
}

}  // namespace

TEST(ConfigMng, InsertUpdatesInPlaceWithAnyCase)
{
    ConfigMng list;
    int changes = 0;
    // Counts notifications: the first insert and the merge each raise it once, which makes the 2
    // checked below.
    list.setChangeFunc([&] { ++changes; });

    Config* first = engineConfig("stockfish");
    ASSERT_TRUE(list.insert(first, true));
    // Differs from the first in case and elo only, so it shows both which object survives and
    // whose values win.
    Config* second = engineConfig("Stockfish");
    second->elo = 3500;
    ASSERT_TRUE(list.insert(second, true));   // merged and destroyed

    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(changes, 2);
    for (const char* name : { "stockfish", "STOCKFISH", "StockFish" }) {
        // Compares pointers, not names: the object inserted first stays in the list, so pointers
        // that callers hold survive an update.
        EXPECT_EQ(list.get(name), first) << name;
    }
    // The merge takes over the spelling of the later configuration too, not just its settings.
    EXPECT_EQ(first->name, "Stockfish");
    EXPECT_EQ(first->elo, 3500);
    EXPECT_EQ(list.getElo("STOCKFISH"), 3500);
    // An unknown name gives 0 instead of an error, so 0 alone does not prove that the engine
    // exists.
    EXPECT_EQ(list.getElo("nobody"), 0);
    EXPECT_TRUE(list.isNameExistent("sTockfish"));
    // Names ignore case but paths do not: the same command with a capital S is a different
    // program.
    EXPECT_TRUE(list.isPathExistent("/usr/games/stockfish"));
    EXPECT_FALSE(list.isPathExistent("/usr/games/Stockfish"));
    EXPECT_TRUE(list.isValid());
}

TEST(ConfigMng, InvalidIsRefusedAndOwnershipRespected)
{
    ConfigMng list;
    int changes = 0;
    list.setChangeFunc([&] { ++changes; });

    // Passing true hands the object over even when insert refuses it, so noCommand must not be
    // used or deleted after the call.
    Config* noCommand = engineConfig("broken", Protocol::uci, "");
    EXPECT_FALSE(list.insert(noCommand, true));   // destroyed (checked by the sanitizers)

    // This one lives on the stack and has no command. With false as the second argument a refusal
    // must not delete it; deleting a stack object would be undefined behaviour.
    Config kept;
    kept.name = kept.fullName = "kept";
    kept.protocol = Protocol::uci;
    EXPECT_FALSE(list.insert(&kept, false));     // the caller's object is left alone
    EXPECT_EQ(kept.name, "kept");
    EXPECT_EQ(list.size(), 0u);
    // Refused inserts raise no change notification.
    EXPECT_EQ(changes, 0);

    // Detection mode also takes invalid configurations that have a command.
    list.setDetectionMode(true);
    Config* pending = engineConfig("pending");
    // A command is present, so the pending details are what makes this one invalid. The next
    // insert shows that a missing command is refused in detection mode as well.
    pending->detailsPending = true;
    EXPECT_TRUE(list.insert(pending, true));
    EXPECT_FALSE(list.insert(engineConfig("nocmd", Protocol::uci, ""), true));
    EXPECT_EQ(list.size(), 1u);
    // Being accepted does not make an entry valid: the list reports itself invalid while it holds
    // the pending one.
    EXPECT_FALSE(list.isValid());
}

TEST(ConfigMng, RenameCases)
{
    ConfigMng list;
    Config* foo = engineConfig("Foo");
    Config* bar = engineConfig("Bar");
    list.insert(foo, true);
    list.insert(bar, true);

    // Both spellings lead to the same entry, so the collision check must not mistake the engine
    // for its own rival.
    EXPECT_TRUE(list.renameEngine("Foo", "foo"));     // a change of case is a rename
    EXPECT_EQ(foo->name, "foo");
    EXPECT_EQ(foo->fullName, "foo");
    EXPECT_FALSE(list.renameEngine("foo", ""));
    EXPECT_FALSE(list.renameEngine("", "x"));
    // Exactly the same name is no rename and returns false, as do an empty name on either side and
    // an unknown engine.
    EXPECT_FALSE(list.renameEngine("foo", "foo"));
    EXPECT_FALSE(list.renameEngine("missing", "x"));

    // The old name is looked up without regard to case: the entry is now spelled "foo" and is
    // found as "FOO".
    EXPECT_TRUE(list.renameEngine("FOO", "Baz"));
    EXPECT_EQ(list.get("baz"), foo);
    // The old key has to go; if it stayed, one object would be held under two names.
    EXPECT_EQ(list.get("foo"), nullptr);
    EXPECT_EQ(foo->name, "Baz");
    EXPECT_TRUE(list.isValid());
}

TEST(ConfigMng, RenameOntoAnotherNameIsRefusedAndLosesNothing)
{
    ConfigMng list;
    // The two engines differ in command and protocol, so the checks at the end would show if a
    // refused rename had copied one over the other.
    Config* foo = engineConfig("Foo", Protocol::uci, "/engines/foo");
    Config* bar = engineConfig("Bar", Protocol::wb, "/engines/bar");
    list.insert(foo, true);
    list.insert(bar, true);

    for (const char* target : { "Bar", "bar", "BAR" }) {
        EXPECT_FALSE(list.renameEngine("Foo", target)) << target;
    }
    // Fatal on purpose: had a rename dropped an engine, the pointers read below could dangle.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.get("foo"), foo);
    EXPECT_EQ(list.get("bar"), bar);
    EXPECT_EQ(foo->command, "/engines/foo");
    EXPECT_EQ(bar->command, "/engines/bar");
    EXPECT_EQ(bar->protocol, Protocol::wb);
}

TEST(ConfigMng, RenameOfAnInvalidConfigurationKeepsIt)
{
    ConfigMng list;
    list.setDetectionMode(true);
    Config* pending = engineConfig("Pending");
    pending->detailsPending = true;     // accepted only in detection mode
    ASSERT_TRUE(list.insert(pending, true));

    // Leaving detection mode does not drop what was accepted in it. The rename is refused because
    // the configuration is invalid by the normal rules, and a refusal leaves both the key and the
    // object's name as they were.
    list.setDetectionMode(false);
    EXPECT_FALSE(list.renameEngine("Pending", "Other"));
    EXPECT_EQ(list.get("pending"), pending);
    EXPECT_EQ(pending->name, "Pending");

    // A local engine never takes a remote name.
    Config* local = engineConfig("Local");
    list.insert(local, true);
    // The "rm::" prefix marks a remote name. A local engine renamed to one could no longer be told
    // from a net engine by its name.
    EXPECT_FALSE(list.renameEngine("Local", "rm::bob:Local"));
    EXPECT_EQ(list.get("local"), local);
}

TEST(ConfigMng, EditedNameMovesItsEntry)
{
    ConfigMng list;
    Config* foo = engineConfig("Foo");
    Config* bar = engineConfig("Bar");
    list.insert(foo, true);
    list.insert(bar, true);

    // The option editor loads edited JSON into the list's own object.
    foo->name = "Qux";
    // Before this call the entry still sits under "foo" while the object already says "Qux".
    // update moves the same object to the new key and leaves nothing under the old one.
    EXPECT_TRUE(list.update(foo, true));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.get("qux"), foo);
    EXPECT_EQ(list.get("foo"), nullptr);

    // Now the edited name belongs to another entry. The call passes true as for a handover, yet
    // the object is the list's own, so destroying it on refusal would leave the list with a
    // dangling pointer.
    foo->name = "bar";
    EXPECT_FALSE(list.update(foo, true));    // refused, and never destroyed
    EXPECT_EQ(list.get("qux"), foo);
    EXPECT_EQ(list.get("bar"), bar);
    // After the refusal the entry is still keyed "qux", so the name is put back to match before
    // the list is checked as a whole.
    foo->name = "Qux";
    EXPECT_TRUE(list.isValid());
}

TEST(ConfigMng, RemovedEntriesStayUsable)
{
    ConfigMng list;
    Config* foo = engineConfig("Foo");
    list.insert(foo, true);
    EXPECT_FALSE(list.remove(""));
    EXPECT_FALSE(list.remove("nobody"));
    // remove hands ownership back: the list forgets the object, and the caller has to delete it,
    // as done below.
    EXPECT_TRUE(list.remove("FOO"));
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(foo->name, "Foo");       // unlinked, not destroyed
    delete foo;

    list.insert(engineConfig("A"), true);
    list.insert(engineConfig("b"), true);
    EXPECT_EQ(list.getAt(0)->name, "A");
    EXPECT_EQ(list.getAt(1)->name, "b");
    // Valid positions run from 0 to size() - 1. With two entries, 2 is the first one past the end
    // and -1 lies before the start; both give null.
    EXPECT_EQ(list.getAt(2), nullptr);
    EXPECT_EQ(list.getAt(-1), nullptr);
    list.clear();
    EXPECT_TRUE(list.empty());
}

// What the list holds is destroyed once, by clear or by the list's end;
// what was removed is the caller's and outlives both.
TEST(ConfigMng, ClearAndTheListsEndDestroyWhatItHolds)
{
    // The destructor overrides the one of Config, so deleting through a Config pointer is counted
    // too. The counter is held by reference and must outlive the object, which is why the counters
    // are declared outside the inner block.
    struct Counted : Config {
        explicit Counted(int& count_) : count(count_) {}
        ~Counted() override { ++count; }
        int& count;
    };
    auto counted = [](const std::string& name, int& count) {
        auto* config = new Counted(count);
        config->name = config->fullName = name;
        config->protocol = Protocol::uci;
        config->command = "/usr/games/stockfish";
        config->detailsPending = false;
        return config;
    };
    int cleared = 0, ended = 0, removedCount = 0;
    // Declared before the block so that the removed engine outlives the list; declared inside
    // after the list, it would be destroyed first and prove nothing.
    std::unique_ptr<Config> removed;
    {
        ConfigMng list;
        ASSERT_TRUE(list.insert(counted("one", cleared), true));
        ASSERT_TRUE(list.insert(counted("two", cleared), true));
        Config* back = counted("back", removedCount);
        ASSERT_TRUE(list.insert(back, true));
        ASSERT_TRUE(list.remove("back"));
        // The unique_ptr takes the object only after remove has succeeded. Taking it earlier would
        // give it two owners and a double delete.
        removed.reset(back);
        list.clear();
        EXPECT_EQ(cleared, 2);
        EXPECT_TRUE(list.empty());

        // The list is usable again after clear. A separate counter tells what the list's end
        // destroys from what clear destroyed.
        ASSERT_TRUE(list.insert(counted("three", ended), true));
        EXPECT_EQ(ended, 0);
    }
    // Still 2 after the list is gone: the cleared entries were not destroyed a second time.
    EXPECT_EQ(cleared, 2);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(removedCount, 0);
    EXPECT_EQ(removed->name, "back");
}

TEST(ConfigMng, NetEngineNeverReplacesALocalEngine)
{
    ConfigMng list;
    Config* local = engineConfig("Stockfish", Protocol::uci, "/usr/games/stockfish");
    // The local value 256 differs from the default 16 that the peer's option carries, so an
    // overwrite by the peer would show up as 16.
    Option hash(OptionType::spin, "Hash");
    hash.setDefaultValue(16, 1, 1024);
    hash.setValue(256);
    local->appendOption(hash);
    list.insert(local, true);

    std::vector<std::string> requests;
    list.setRequestRemoteFunc([&](const std::string& fullName) { requests.push_back(fullName); });

    const std::string remote = "rm::alice:Stockfish";
    // Adds a placeholder under the remote name. It is a key of its own beside "Stockfish", hence
    // two entries.
    list.netEngine_addFullName(remote);
    ASSERT_EQ(list.size(), 2u);

    // What the peer sends is its own local configuration, named like ours.
    Config* received = engineConfig("Stockfish", Protocol::uci, "/peer/evil");
    Option peerHash(OptionType::spin, "Hash");
    peerHash.setDefaultValue(16, 1, 1024);
    received->appendOption(peerHash);
    // The details are filed under the remote name given as the first argument, not under the name
    // inside the received object, which would hit the local engine.
    EXPECT_TRUE(list.netEngine_addConfig(remote, received, true));

    EXPECT_EQ(list.get("stockfish"), local);
    EXPECT_EQ(local->command, "/usr/games/stockfish");
    EXPECT_EQ(local->getOption("Hash")->spinValue, 256);
    EXPECT_FALSE(local->netEngine);

    // Looked up only after the details have arrived. On a placeholder get sends a request, and the
    // check for no requests below would fail.
    Config* net = list.get(remote);
    ASSERT_NE(net, nullptr);
    EXPECT_NE(net, local);
    EXPECT_TRUE(net->netEngine);
    EXPECT_FALSE(net->detailsPending);
    EXPECT_EQ(net->fullName, remote);
    EXPECT_EQ(net->command, "/peer/evil");
    EXPECT_TRUE(requests.empty());        // details arrived: nothing more to ask

    // A plain insert of a net configuration under a local name is refused.
    Config* sneaky = engineConfig("Stockfish", Protocol::uci, "/peer/evil");
    // The net flag is set but the name is a local one. Merging it would put a peer's command into
    // the local engine, so insert refuses, and netEngine_addConfig refuses a local name in the
    // same way.
    sneaky->netEngine = true;
    EXPECT_FALSE(list.insert(sneaky, true));
    EXPECT_FALSE(list.netEngine_addConfig("Stockfish", engineConfig("x"), true));
    EXPECT_EQ(local->command, "/usr/games/stockfish");
    EXPECT_EQ(list.size(), 2u);
}

TEST(ConfigMng, NetEnginePlaceholderCallbacksAndLogout)
{
    ConfigMng list;
    std::vector<std::string> requests;
    std::vector<const Config*> updates;
    list.setRequestRemoteFunc([&](const std::string& fullName) { requests.push_back(fullName); });
    list.setUpdateBack2RemoteFunc([&](const Config* config) { updates.push_back(config); });

    list.netEngine_addFullName("rm::alice:E");
    list.netEngine_addFullName("rm::alice:host2:F");   // kept as rm:alice:F
    list.netEngine_addFullName("rm::bob:G");
    ASSERT_EQ(list.size(), 3u);
    // A name check does not ask the peer: the list of requests compared below holds only the one
    // that get sends.
    EXPECT_TRUE(list.isNameExistent("rm:alice:F"));

    // Finding a placeholder with get asks for its details. The request carries the stored full
    // name, not the spelling used for the lookup.
    Config* e = list.get("RM::ALICE:E");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(requests, std::vector<std::string>{ "rm::alice:E" });
    Config* f = list.get("rm::alice:host2:F");          // looked up through its shortened name
    ASSERT_NE(f, nullptr);
    // The request uses the full form with the host part, although the entry is kept under the
    // shortened name.
    EXPECT_EQ(requests.back(), "rm::alice:host2:F");
    // Turns the shortened name back into the full one. A name with no such entry comes back
    // unchanged, even when it contains a colon.
    EXPECT_EQ(list.getFullEngineName("rm:alice:F"), "rm::alice:host2:F");
    EXPECT_EQ(list.getFullEngineName("nobody"), "nobody");
    EXPECT_EQ(list.getFullEngineName("no:body"), "no:body");

    list.checkUpdateback2Remote(e);      // still a placeholder
    EXPECT_TRUE(updates.empty());
    // e is used again after this call, so the test relies on the details being filled into the
    // placeholder object and not into a replacement.
    list.netEngine_addConfig("rm::alice:E", engineConfig("E"), true);
    list.checkUpdateback2Remote(e);
    EXPECT_EQ(updates, std::vector<const Config*>{ e });
    // Of the three calls that follow only the one for f sends a request: e has its details by now,
    // and null is ignored. That is the one added to asked.
    const size_t asked = requests.size();
    list.checkRequestRemote(e);          // no longer a placeholder
    list.checkRequestRemote(nullptr);
    list.checkRequestRemote(f);
    EXPECT_EQ(requests.size(), asked + 1);

    // Placeholders and filled net engines are selected alike. The next line shows that E, received
    // as a uci engine, still counts as a net engine and not as a uci one.
    EXPECT_EQ(list.configList(ChessVariant::unknown, { ConfigSelection::netEngine }).size(), 3u);
    EXPECT_TRUE(list.configList(ChessVariant::unknown, { ConfigSelection::uci }).empty());
    EXPECT_TRUE(list.createJsonForSaving().isNull());   // net engines are never saved

    // Removes both engines of that user, with and without a host part, leaving one. A second call
    // finds nothing to remove and returns false.
    EXPECT_TRUE(list.netEngine_logoutByUser("alice"));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(list.netEngine_logoutByUser("alice"));
    // A local engine is added before the full logout to show that it is spared.
    list.insert(engineConfig("Local"), true);
    EXPECT_TRUE(list.netEngine_logout());
    EXPECT_FALSE(list.netEngine_logout());
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(list.isNameExistent("local"));
}

TEST(ConfigMng, SelectionsAndVariants)
{
    ConfigMng list;
    Json::Value none;
    list.parseJsonAfterLoading(none);            // the human
    list.insert(engineConfig("uciA"), true);
    Config* xq = engineConfig("xqEngine", Protocol::uci, "/e/xq");
    // Limits this engine to one variant. The others set no variants, and the local ones among them
    // are then listed for standard but not for xiangqi.
    xq->variantSet = { "xiangqi" };
    list.insert(xq, true);
    list.insert(engineConfig("wbB", Protocol::wb, "/e/wb"), true);
    list.insert(mixConfig("mixC"), true);
    list.netEngine_addFullName("rm::bob:D");

    auto names = [](const std::vector<Config*>& configs) {
        std::vector<std::string> out;
        for (auto c : configs) out.push_back(c->name);
        return out;
    };
    using V = std::vector<std::string>;
    // With ChessVariant::unknown the variant does not filter: uci gives both uciA and xqEngine,
    // where standard leaves only uciA. The net placeholder is selected for xiangqi although it
    // names no variant.
    const struct {
        ChessVariant variant;
        std::set<ConfigSelection> selections;
        V expected;
    } cases[] = {
        { ChessVariant::unknown, { ConfigSelection::human }, V{ "hm::Human" } },
        { ChessVariant::unknown, { ConfigSelection::uci }, V{ "uciA", "xqEngine" } },
        { ChessVariant::standard, { ConfigSelection::uci }, V{ "uciA" } },
        { ChessVariant::xiangqi, { ConfigSelection::uci, ConfigSelection::wb }, V{ "xqEngine" } },
        { ChessVariant::unknown, { ConfigSelection::wb, ConfigSelection::mix }, V{ "mixC", "wbB" } },
        { ChessVariant::xiangqi, { ConfigSelection::netEngine }, V{ "rm::bob:D" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(list.configList(c.variant, c.selections)), c.expected)
            << chessVariant2String(c.variant);
    }
    // Without selections the human is left out and the other kinds are returned, in the order of
    // their names.
    EXPECT_EQ(names(list.configList(ChessVariant::unknown)), (V{ "mixC", "rm::bob:D", "uciA", "wbB", "xqEngine" }));
    EXPECT_EQ(list.nameList(ChessVariant::xiangqi), (V{ "rm::bob:D", "xqEngine" }));
    EXPECT_EQ(list.nameList(ChessVariant::standard), (V{ "mixC", "rm::bob:D", "uciA", "wbB" }));
}

TEST(ConfigMng, RemoveNotExistentInFolder)
{
    // One file has content and the other has no bytes at all; the second is treated like a missing
    // program.
    qvgtest::TempDir dir;
    const std::string present = dir.file("present");
    const std::string empty = dir.file("empty");
    std::ofstream(present) << "#!/bin/sh\n";
    std::ofstream(empty).close();

    // The folder must work with and without a trailing slash. Each pass fills a new list, because
    // the call removes entries.
    for (const std::string& folder : std::vector<std::string> { dir.path(), dir.path() + "/" }) {
        ConfigMng list;
        list.insert(engineConfig("present", Protocol::uci, present), true);
        list.insert(engineConfig("empty", Protocol::uci, empty), true);
        list.insert(engineConfig("gone", Protocol::uci, dir.file("gone")), true);
        list.insert(engineConfig("outside", Protocol::uci, "/nowhere/gone"), true);
        // This path starts with the same characters as the folder but lies beside it, as
        // "/tmp/ax/gone" does to "/tmp/a". A plain prefix comparison would remove it.
        list.insert(engineConfig("sibling", Protocol::uci, dir.path() + "x/gone"), true);

        testing::internal::CaptureStdout();
        // The two are "empty" and "gone". "outside" has no file either but is not in the folder,
        // so it stays.
        EXPECT_EQ(list.removeNotExistentInFolder(folder), 2) << folder;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("WARNING: ConfigMng::removeNotExistentInFolder, remove not existern engine "
                           + dir.file("gone")), std::string::npos);
        EXPECT_TRUE(list.isNameExistent("present"));
        EXPECT_TRUE(list.isNameExistent("outside"));
        EXPECT_TRUE(list.isNameExistent("sibling"));
        EXPECT_FALSE(list.isNameExistent("gone"));
        // An empty folder name matches nothing; it is not taken as the root, or the missing
        // programs still listed would go.
        EXPECT_EQ(list.removeNotExistentInFolder(""), 0);
    }

    // Detection names programs under the folder's resolved path; the folder
    // may still be given through a link.
    qvgtest::TempDir other;
    const std::string link = other.file("engines");
    ASSERT_EQ(::symlink(dir.path().c_str(), link.c_str()), 0);
    const std::string resolved = getFullPath(dir.path().c_str());
    ConfigMng list;
    list.insert(engineConfig("gone", Protocol::uci, resolved + "/gone"), true);
    list.insert(engineConfig("present", Protocol::uci, resolved + "/present"), true);
    testing::internal::CaptureStdout();
    // The stored commands start with the resolved path, not with the link, so the folder has to be
    // resolved before it is compared with them.
    EXPECT_EQ(list.removeNotExistentInFolder(link), 1);
    // The text is not needed, but the call ends the capture, so later output is shown again.
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(list.isNameExistent("gone"));
    EXPECT_TRUE(list.isNameExistent("present"));
}

TEST(ConfigMng, EnginesFileRoundTrip)
{
    qvgtest::installFileHooks();
    qvgtest::TempDir dir;
    const std::string path = dir.file(ConfigMng::defaultFileName);

    {
        ConfigMng list;
        // Only the human: the file holds null, and loads back as the human.
        Json::Value none;
        list.parseJsonAfterLoading(none);
        EXPECT_TRUE(list.createJsonForSaving().isNull());
        list.setJsonPath(path);
        ASSERT_TRUE(list.save());
        EXPECT_TRUE(readJson(path).isNull());

        ConfigMng back;
        // A file holding null counts as a good load, and the human is added just as when null is
        // parsed directly.
        ASSERT_TRUE(back.loadFromJsonFile(path, true));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_TRUE(back.getAt(0)->isHuman());
    }

    ConfigMng list;
    Json::Value none;
    list.parseJsonAfterLoading(none);
    Config* sf = engineConfig("Stockfish");
    Option hash(OptionType::spin, "Hash");
    hash.setDefaultValue(16, 1, 1024);
    hash.setValue(64);
    sf->appendOption(hash);
    sf->elo = 3400;
    list.insert(sf, true);
    list.insert(engineConfig("fairymax", Protocol::wb, "/usr/games/fairymax"), true);
    list.insert(mixConfig("Group"), true);
    // With the human this makes five entries, of which three belong in the file.
    list.netEngine_addFullName("rm::bob:Remote");
    list.setJsonPath(path);
    // The path still holds the null written above. The first save replaces it and the second moves
    // the first one's output to the backup, so both files then hold the same engines.
    ASSERT_TRUE(list.save());
    ASSERT_TRUE(list.save());                    // the previous file becomes the backup

    const Json::Value json = readJson(path);
    ASSERT_TRUE(json.isArray());
    ASSERT_EQ(json.size(), 3u);                  // no human, no net engine
    // Entries are written in name order ignoring case. In byte order the capitals would come first
    // and "fairymax" last.
    EXPECT_EQ(json[0]["app"]["name"].asString(), "fairymax");
    EXPECT_EQ(json[1]["app"]["name"].asString(), "Group");
    EXPECT_EQ(json[2]["app"]["name"].asString(), "Stockfish");
    EXPECT_EQ(readJson(path + ".bk").toStyledString(), json.toStyledString());
    std::ifstream text(path);
    std::stringstream content;
    content << text.rdbuf();
    EXPECT_NE(content.str().find("\n  "), std::string::npos);   // indented

    ConfigMng back;
    ASSERT_TRUE(back.loadFromJsonFile(path, true));
    EXPECT_EQ(back.size(), 4u);                  // with the human
    EXPECT_TRUE(back.isValid());
    const Config* sfBack = back.get("stockfish");
    ASSERT_NE(sfBack, nullptr);
    EXPECT_EQ(sfBack->elo, 3400);
    // Option names are found in any case as well. The 64 is the value that was set; 16 would mean
    // that only the default had survived.
    EXPECT_EQ(sfBack->getOption("hash")->spinValue, 64);
    EXPECT_EQ(back.get("group")->engines.size(), 2u);
    EXPECT_EQ(back.createJsonForSaving().toStyledString(), json.toStyledString());

    // Loading again merges: a later element with the same name updates.
    ConfigMng merged;
    // The second element updates the first. The third has no name or command, the fourth uses a
    // remote name and the fifth has no "app"; these are skipped without failing the load.
    const std::string text2 = R"([
        {"app": {"name": "A", "protocol": "uci", "command": "/a"}},
        {"app": {"name": "a", "protocol": "uci", "command": "/b"}},
        {"app": {"protocol": "uci"}},
        {"app": {"name": "rm::x:Y", "protocol": "uci", "command": "/y"}},
        {"nothing": 1}
    ])";
    ASSERT_TRUE(merged.loadFromJsonString(text2, true));
    EXPECT_EQ(merged.size(), 2u);                // the human and "a"
    EXPECT_EQ(merged.get("A")->command, "/b");
    EXPECT_EQ(merged.get("A")->name, "a");

    // A missing file leaves the list empty, without even the human.
    ConfigMng missing;
    // Unlike a file holding null, a file that cannot be opened makes the load return false.
    EXPECT_FALSE(missing.loadFromJsonFile(dir.file("none.json"), false));
    EXPECT_TRUE(missing.empty());
}

TEST(ConfigMng, TextForms)
{
    ConfigMng list;
    EXPECT_STREQ(list.className(), "ConfigMng");
    EXPECT_EQ(list.toString(), "\n");
    list.insert(engineConfig("A"), true);
    const std::string text = list.toString();
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(text.rfind("Config: A", 0), 0u);
    // The last newline is the one an empty list gives too; the one before it ends the entry.
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

// An engines file of a newer version: the members this one does not read,
// of an entry and of its "app", come back through a load, an edit, a rename
// and a save; a removed engine's do not pass to a new one of its name.
TEST(ConfigMng, MembersOfANewerVersionSurviveASave)
{
    qvgtest::installFileHooks();
    qvgtest::TempDir dir;
    const std::string path = dir.file(ConfigMng::defaultFileName);
    {
        // The inner block closes the stream, so the text is on disk before the list loads it.
        std::ofstream out(path);
        out << R"([{"app": {"name": "A", "protocol": "uci", "command": "/a", "nnue": {"net": "x.nnue"}},
                    "options": [], "tags": ["fast"], "comment": "c"},
                   {"app": {"name": "B", "protocol": "uci", "command": "/b"}, "rating": 2800}])";
    }
    ConfigMng list;
    ASSERT_TRUE(list.loadFromJsonFile(path, true));
    // The edit writes straight to the object and the rename moves its key, so the unread members
    // have to follow the object through both.
    list.get("a")->elo = 3000;
    ASSERT_TRUE(list.renameEngine("A", "Alpha"));
    list.setJsonPath(path);
    ASSERT_TRUE(list.save());

    Json::Value json = readJson(path);
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[0]["app"]["name"], "Alpha");
    EXPECT_EQ(json[0]["app"]["elo"], 3000);
    EXPECT_EQ(json[0]["app"]["nnue"]["net"], "x.nnue");
    EXPECT_EQ(json[0]["tags"][0], "fast");
    EXPECT_EQ(json[1]["rating"], 2800);

    // Read back, written again: the same document.
    ConfigMng back;
    ASSERT_TRUE(back.loadFromJsonFile(path, true));
    back.setJsonPath(dir.file("again.json"));
    ASSERT_TRUE(back.save());
    // Compares the parsed documents, so spacing and the order of members within an object do not
    // matter.
    EXPECT_EQ(readJson(dir.file("again.json")), json);

    ASSERT_TRUE(back.remove("b"));
    back.insert(engineConfig("B"), true);
    EXPECT_FALSE(back.createJsonForSaving()[0].isMember("rating"));
}

// A damaged engines file: what reads is kept, the user is told which file
// and how much was kept, and a copy of it stays beside it. Each case has a
// file of its own (a file is told of once a run).
TEST(ConfigMng, ADamagedEnginesFileIsToldWithWhatWasKept)
{
    qvgtest::installFileHooks();
    qvgtest::TempDir dir;
    // A readable entry that the cases put beside damaged ones, to show whether it is kept.
    const std::string good = R"({"app": {"name": "A", "protocol": "uci", "command": "/a"}})";
    struct Case {
        const char* file;
        std::string bytes;
        size_t engines;   // with the human, who comes whenever the file parses
        const char* told;
    };
    // What decides is whether the text parses. "cut.json" breaks off inside its second element, so
    // its complete first one is lost too. "text.json" parses but is no array, so only the human
    // comes. In "kinds.json" the human and A make 2, and the number, the wrongly typed members and
    // the array as "app" are the 3 not read. In "huge.json" an elo of 1e300 costs only its own
    // entry, not the one after it.
    const Case cases[] = {
        {"empty.json", "", 0, "No engine configuration could be read"},
        {"cut.json", "[" + good + R"(, {"app": {"name": "B", "prot)", 0, "No engine configuration could be read"},
        {"notjson.json", "engine=A\n", 0, "No engine configuration could be read"},
        {"text.json", R"("A")", 1, "No engine configuration could be read"},
        {"kinds.json", "[" + good + R"(, 7, {"app": {"name": 5, "command": true}}, {"app": []}])", 2,
         "1 engine configuration was read and kept; 3 could not be read"},
        {"huge.json", R"([{"app": {"name": "H", "protocol": "uci", "command": "/h", "elo": 1e300}}, )" + good + "]", 2,
         "1 engine configuration was read and kept; 1 could not be read"},
    };
    // Empties the notes left by earlier tests, so that each case below finds only its own.
    takeDamagedFileNotes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.file(c.file);
        // The temporary stream is closed at the end of this statement, before the load. Binary
        // mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << c.bytes;
        ConfigMng list;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        list.loadFromJsonFile(path, true);
        // Both captures end before the checks, since failure messages printed during a capture
        // would be swallowed, and a second capture cannot start while one is running.
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(list.size(), c.engines);
        const std::vector<std::string> notes = takeDamagedFileNotes();
        // Fatal because notes[0] is read next. Exactly one note is expected for each damaged file.
        ASSERT_EQ(notes.size(), 1u);
        // The match ends at the dot after the path, leaving the rest of the copy's name open.
        EXPECT_NE(notes[0].find(path + " could not be read; a copy of it is kept as " + path + "."), std::string::npos)
            << notes[0];
        EXPECT_NE(notes[0].find(c.told), std::string::npos) << notes[0];
        // True the first time, even where no engine was kept; after that the damage counts as
        // dealt with and the call returns false.
        EXPECT_TRUE(list.rewriteDamagedFile());
        EXPECT_FALSE(list.rewriteDamagedFile());
    }
}
