// The tree file: round trips, the load faults with their marks and the
// ".broken" copy, other programs reading what is written, the save
// countdown, backups and a full disk.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treerecord.h"
#include "common/filesizelimit.h"
#include "core/base/helpers.h"
#include "treetesthelper.h"

using namespace qvgtree;

namespace {

// Googletest builds a new fixture for each test, so each starts with its own folder and record.
// Trees are given the record as a raw pointer while the fixture keeps ownership, and two trees
// made from the same record read and write the same path.
class TreeFileTest : public ::testing::Test {
protected:
    TreeFolder folder;
    std::unique_ptr<dpa::TreeRecord> record = makeRecord(3);
    std::string path() const { return record->getDataPath(); }

    // A grown tree saved once.
    std::unique_ptr<dpa::Tree> grown(int ply)
    {
        // Scores go straight into the node fields, so updateNodeInfo must run before the save to
        // bring the derived values in line with them.
        auto tree = std::make_unique<dpa::Tree>(record.get());
        loadTree(*tree);
        tree->expandToPly(ply);
        int i = 0;
        for (dpa::Node* n : tree->nodeList) {
            // Counting starts at 1, so the 3rd, 6th, 9th node and so on are filled and the rest
            // keep what expansion gave them. The score stays within -100 to 99: i = 3 gives -97, i
            // = 300 gives 0. The three oWdl values add up to 100.
            if (++i % 3 == 0) {
                n->oScore = i % 200 - 100;
                n->depth = 12;
                n->elapsed = 1500;
                n->nodes = 123456;
                n->oWdl[0] = 20;
                n->oWdl[1] = 70;
                n->oWdl[2] = 10;
            }
        }
        tree->updateNodeInfo(true);
        EXPECT_TRUE(tree->save());
        return tree;
    }
};

}  // namespace

TEST_F(TreeFileTest, RoundTripIsByteIdenticalAndReadByOthers)
{
    auto first = grown(3);
    // Keep the text now, because the second tree saves over the same file.
    const std::string text1 = readFile(path());
    ASSERT_FALSE(text1.empty());

    dpa::Tree second(record.get());
    loadTree(second);
    EXPECT_EQ(second.loadError, 0);
    EXPECT_EQ(second.nodeList.size(), first->nodeList.size());
    EXPECT_EQ(second.state, 4);
    EXPECT_TRUE(second.errors.empty());
    ASSERT_TRUE(second.save());
    // Holds only if loading loses nothing that is written and saving keeps a fixed order and
    // number format.
    EXPECT_EQ(readFile(path()), text1);

    const std::string py = qvgtest::findProgram("python3");
    if (!py.empty()) {
        // The script exits with 0 only if the file parses and holds 5783 nodes, the count for a
        // tree expanded to ply 3. Without python3 on the machine this check is skipped.
        const std::string cmd = py + " -c \"import json,sys; d=json.load(open(sys.argv[1])); "
                                     "sys.exit(0 if len(d['nodes'])==5783 else 1)\" " + path();
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    const std::string jq = qvgtest::findProgram("jq");
    if (!jq.empty()) {
        // With -e, jq turns a false result into a non-zero exit status, so a wrong count fails as
        // well as a parse error.
        const std::string cmd = jq + " -e '.nodes|length == 5783' " + path() + " > /dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

TEST_F(TreeFileTest, AnyValidJsonIsRead)
{
    // Keys in another order, blanks, unknown keys and escapes.
    writeFile(path(), " { \"extra\" : [ {\"a\":[1,2,{\"b\":null}]}, true ],\n"
                      "  \"nodes\" : [ { \"c\" : [ 5771828 , 1 ], \"zz\": \"\\u00e9\\\"\", \"v\" : [ 1e3 , 12, 0 ] },\n"
                      "               {\"v\":[2000,123456,1]} ],\n"
                      "  \"base\" : { \"engineName\" : \"sf\\u0020x\", \"elapsed\": 7 } }\n");
    dpa::Tree tree(record.get());
    loadTree(tree);
    EXPECT_EQ(tree.loadError, 0);
    ASSERT_EQ(tree.nodeList.size(), 2u);
    // The key was written as 1e3, so exponent notation has to be accepted for integers too.
    EXPECT_EQ(tree.root->hashKey, 1000u);
    EXPECT_EQ(tree.root->oScore, 12);
    ASSERT_EQ(tree.root->children.size(), 1u);
    // The second number of the "c" pair is an index into "nodes", with the root at index 0, so 1
    // leads to the entry with key 2000.
    EXPECT_EQ(tree.root->children[0].node->hashKey, 2000u);
    // The closed mark comes from the third number in "v", which is 1 here and 0 for the root.
    EXPECT_TRUE(tree.nodeList[1]->isClosed());
    EXPECT_EQ(tree.engineName, "sf x");
    EXPECT_EQ(tree.elapsedSeconds.load(), 7);
}

TEST_F(TreeFileTest, LoadFaults)
{
    // Two sound entries, the first linking to the second. The cases that append a bad third entry
    // show that these two survive it.
    const std::string two = "{\"v\":[1000,0,0],\"c\":[5771828,1]},{\"v\":[2000,5,0]}";
    struct Case {
        const char* name;
        std::string text;
        int loadError;
        // A repeated key keeps its entry, giving 3 nodes, while an entry with a bad value is
        // dropped whole, leaving 2. In "child index = N" only the link is wrong: with two entries
        // the valid indices are 0 and 1, so 2 is the first one out of range, and both nodes stay.
        size_t nodes;       // after the load step (a root is made for none)
        bool broken;        // ".broken" kept at the next save
    } cases[] = {
        {"empty nodes", "{\"nodes\":[]}", 0, 1, false},
        {"child index = N", "{\"nodes\":[{\"v\":[1000,0,0],\"c\":[5771828,2]},{\"v\":[2000,5,0]}]}", 2, 2, true},
        {"repeated key", "{\"nodes\":[" + two + ",{\"v\":[2000,7,0]}]}", 1, 3, true},
        {"string in v", "{\"nodes\":[" + two + ",{\"v\":[3000,\"x\",0]}]}", 2, 2, true},
        {"square 100", "{\"nodes\":[" + two + ",{\"v\":[3000,0,0],\"c\":[100,0]}]}", 2, 2, true},
        {"no v", "{\"nodes\":[" + two + ",{\"w\":[3000]}]}", 2, 2, true},
        {"truncated", "{\"nodes\":[" + two + ",{\"v\":[30", 1, 2, true},
        {"not json", "hello", 1, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one path, so the folder is emptied each time; otherwise a ".broken" copy
        // from one case would still be there for the next.
        std::filesystem::remove_all(folder.dir.path() + "/vka");
        quorvel::createFolder(folder.dir.path() + "/vka");
        writeFile(path(), c.text);
        dpa::Tree tree(record.get());
        loadTree(tree);
        // Only the two lowest bits are compared; other bits of loadError may be set without
        // failing the case.
        EXPECT_EQ(tree.loadError & 3, c.loadError);
        EXPECT_EQ(tree.nodeList.size(), c.nodes);
        EXPECT_EQ(tree.state, 4);
        EXPECT_TRUE(tree.root);
        // A countdown of 0 saves on the very next tick, so one tickWork call is enough.
        tree.requestSave(0);
        tree.tickWork();
        EXPECT_EQ(quorvel::getFileSize(path() + ".broken") > 0, c.broken);
        if (c.broken) {
            EXPECT_EQ(readFile(path() + ".broken"), c.text);
        }
    }
}

// A damaged file is replaced only once its copy is made: with no room for
// the copy (a full disk) the save fails and the file stays as it was.
TEST_F(TreeFileTest, ADamagedFileStaysWhileItsCopyCannotBeMade)
{
    std::string text = "{\"nodes\":[{\"v\":[1000,0,0],\"c\":[5771828,1]},{\"v\":[2000,5,0]}";
    // The blanks push the damaged text past the 4096 byte limit set below, while the two-node tree
    // itself is far smaller. It is therefore the copy that does not fit.
    text += std::string(8192, ' ');
    text += ",{\"v\":[30";   // cut off
    writeFile(path(), text);
    dpa::Tree tree(record.get());
    testing::internal::CaptureStderr();
    loadTree(tree);
    ASSERT_NE(tree.loadError, 0);
    {
        // The limit ends with this block, so the later save can succeed.
        qvgtest::FileSizeLimit limit(4096);
        EXPECT_FALSE(tree.save());
    }
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(tree.lastSaveFailed);
    // Compared inside EXPECT_TRUE so that a mismatch does not print both long texts.
    EXPECT_TRUE(readFile(path()) == text);
    EXPECT_EQ(quorvel::getFileSize(path() + ".broken"), 0);
    // With room, the copy and then the tree.
    ASSERT_TRUE(tree.save());
    EXPECT_TRUE(readFile(path() + ".broken") == text);
    dpa::Tree again(record.get());
    loadTree(again);
    EXPECT_EQ(again.loadError, 0);
    EXPECT_EQ(again.nodeList.size(), 2u);
}

TEST_F(TreeFileTest, MillionNodeChainLoadsVerifiesAndSaves)
{
    // A chain of a million positions: no walk may recurse.  The keys are
    // not reachable by real moves, so verification finds the bad links.
    const size_t count = 1000000;
    std::string text = "{\"nodes\":[";
    text.reserve(count * 40);
    for (size_t i = 0; i < count; ++i) {
        if (i) text += ",";
        // Keys run upwards from 100000, so none repeats, and each entry but the last links to the
        // index after its own.
        text += "{\"v\":[" + std::to_string(100000 + i) + ",123456,0]";
        if (i + 1 < count) text += ",\"c\":[5771828," + std::to_string(i + 1) + "]";
        text += "}";
    }
    text += "]}";
    writeFile(path(), text);
    dpa::Tree tree(record.get());
    loadTree(tree);
    ASSERT_EQ(tree.loadError, 0);
    ASSERT_EQ(tree.nodeList.size(), count);
    // The last node is 999999 moves deep, more than ply can hold here, so it stops one below
    // PlyUnknown. subtreeCnt is not capped and counts the root as well.
    EXPECT_EQ(tree.nodeList.back()->ply, count - 1 > 9999 ? dpa::PlyUnknown - 1 : count - 1);
    EXPECT_EQ(tree.root->subtreeCnt, count);
    tree.nodeList.back()->oScore = 40;
    {
        std::lock_guard<std::mutex> guard(tree.treeMutex);
        tree.updateNodeInfo(true);
    }
    // The score changes sign at each step up. From the last node to the root there are count - 1 =
    // 999999 steps, an odd number, so 40 arrives as -40.
    EXPECT_EQ(tree.root->score, count % 2 ? 40 : -40);
    // Height stops at 65535, the largest 16-bit value, instead of wrapping round.
    EXPECT_EQ(tree.root->height, 65535);
    dpa::Node* last = tree.nodeList.back();
    EXPECT_TRUE(tree.updateBoard(tree.workBoard, last, false));
    ASSERT_TRUE(tree.save());
    dpa::Tree again(record.get());
    loadTree(again);
    EXPECT_EQ(again.nodeList.size(), count);
    // Cutting at the root's only child removes everything except the root.
    EXPECT_EQ(again.removeBranch(again.nodeList[1]), count - 1);
    EXPECT_TRUE(again.isValid());
}

TEST_F(TreeFileTest, SaveCountdownBackupsAndFullDisk)
{
    dpa::Tree tree(record.get());
    loadTree(tree);
    tree.requestSave(50);
    // A later request with a shorter wait must not bring a pending save forward.
    tree.requestSave(1);
    int ticks = 0;
    // The bound of 100 ends the loop if no save ever comes.
    while (quorvel::getFileSize(path()) == 0 && ticks < 100) {
        tree.tickWork();
        ++ticks;
    }
    // Fifty ticks run the countdown down and the next one writes the file.
    EXPECT_EQ(ticks, 51);

    for (int i = 0; i < 6; ++i) {
        // Each pass changes the root score, so successive saves differ in content.
        tree.root->oScore = i;
        ASSERT_TRUE(tree.save());
    }
    int copies = 0;
    for (const auto& f : quorvel::listdir(folder.dir.path() + "/vka/bk")) copies += f.find(".json.bk.") != std::string::npos;
    // Six saves found an earlier file to replace, yet five copies remain.
    EXPECT_EQ(copies, 5);

    tree.expandToPly(3);
    // The expanded tree is only in memory at this point; the file still holds the small one. With
    // thousands of nodes the new text cannot fit in 4096 bytes, so the save has to fail and leave
    // the old file whole.
    const std::string before = readFile(path());
    {
        qvgtest::FileSizeLimit limit(4096);
        EXPECT_FALSE(tree.save());
    }
    EXPECT_TRUE(tree.lastSaveFailed);
    EXPECT_EQ(readFile(path()), before);
}
