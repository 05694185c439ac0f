// The project manager: records and the project file, indexes, cloning,
// removal with files, the data-file scan, switching, merging and the
// saves pending when a tree leaves or the program ends.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "core/base/damagedfiles.h"
#include "core/base/jsonsavable.h"
#include "core/report/report.h"
#include "core/base/helpers.h"
#include "common/filesizelimit.h"
#include "treetesthelper.h"

using namespace qvgtree;

namespace {

class TreeMngTest : public ::testing::Test {
protected:
    TreeFolder folder;
    dpa::TreeMng mng;

    void SetUp() override { mng.init(); }

    dpa::TreeRecord* addProject(const std::string& name)
    {
        auto r = makeRecord(0);
        r->name = name;
        EXPECT_TRUE(mng.add(r.get()));
        return r.release();
    }

    // Ticks the manager's tick by hand until the condition holds.
    bool tickUntil(const std::function<bool()>& done, int maxTicks = 500)
    {
        for (int i = 0; i < maxTicks; ++i) {
            if (done()) return true;
            mng.tickWork();
        }
        return done();
    }
};

}  // namespace

TEST_F(TreeMngTest, IndexesValidityAndTheProjectFile)
{
    EXPECT_EQ(mng.getAvailableIdx(), 0);
    addProject("a");
    addProject("b");
    addProject("c");
    EXPECT_EQ(mng.getAvailableIdx(), 3);
    mng.recordsByIdx.erase(2);
    mng.records[2]->idx = 3;
    mng.recordsByIdx[3] = mng.records[2];
    EXPECT_EQ(mng.getAvailableIdx(), 2);

    auto bad = makeRecord(0);
    bad->timerMode = 0;
    bad->depth = 0;
    EXPECT_FALSE(mng.add(bad.get()));
    bad->depth = 20;
    bad->moveTime = 0;
    EXPECT_TRUE(mng.add(bad.release()));

    writeFile(mng.getJsonPath(), R"({"base":{"concurrency":0,"engineName":"x"},"project":[
        {"idx":4,"name":"first","depth":5},{"idx":4,"name":"second","depth":5,"timerMode":7},
        {"idx":5,"name":"","depth":5},{"idx":6,"name":"nodepth"}]})");
    dpa::TreeMng other;
    other.init();
    EXPECT_EQ(other.concurrency, 1);
    EXPECT_EQ(other.engineName, "x");
    ASSERT_EQ(other.records.size(), 2u);
    EXPECT_EQ(other.recordsByIdx[4]->name, "second");
    EXPECT_EQ(other.records[1]->timerMode, 0);
}

TEST_F(TreeMngTest, CloneRemoveAndScan)
{
    dpa::TreeRecord* sicilian = addProject("Sicilian");
    EXPECT_EQ(mng.cloneByRow(0), nullptr);   // never saved
    EXPECT_EQ(mng.records.size(), 1u);

    ASSERT_TRUE(mng.activeByRow(0, true));
    dpa::Tree* tree = mng.getActiveTree();
    tree->kickStart();
    ASSERT_TRUE(tickUntil([&] { return tree->state == 4; }));
    tree->expandToPly(1);
    ASSERT_TRUE(tree->save());
    ASSERT_TRUE(tree->save());   // a backup copy too

    dpa::TreeRecord* c1 = mng.cloneByRow(0);
    dpa::TreeRecord* c2 = mng.cloneByRow(0);
    ASSERT_TRUE(c1 && c2);
    EXPECT_EQ(c1->name, "Sicilian copy");
    EXPECT_EQ(c2->name, "Sicilian copy 2");
    EXPECT_NE(c1->idx, sicilian->idx);
    EXPECT_EQ(readFile(c1->getDataPath()), readFile(sicilian->getDataPath()));

    writeFile(folder.vka("quorvel-vka.x.json"), "{}");
    mng.file_scanFolderForAllTreeJsonDataFiles(-1);
    ASSERT_EQ(mng.dataFilesByIdx[sicilian->idx].size(), 2u);
    std::set<std::string> suffixes;
    for (const auto& f : mng.dataFilesByIdx[sicilian->idx]) suffixes.insert(f.suffix);
    EXPECT_EQ(suffixes, (std::set<std::string>{"json", "1"}));
    EXPECT_FALSE(mng.dataFilesByIdx.count(-1));

    // Deleting the active project stops it and takes its files.
    const std::string path = sicilian->getDataPath();
    mng.removeByRow(0);
    EXPECT_EQ(mng.getActiveTree(), nullptr);
    EXPECT_EQ(quorvel::getFileSize(path), 0);
    mng.file_scanFolderForAllTreeJsonDataFiles(-1);
    EXPECT_FALSE(mng.dataFilesByIdx.count(0));
    EXPECT_TRUE(tickUntil([&] { return mng.pendingCount() == 0; }));
}

// A clone whose tree file cannot be copied whole (a full disk) is no
// project: the clone reports failure and leaves no record or file behind.
TEST_F(TreeMngTest, ACloneThatCannotBeCopiedIsNoProject)
{
    dpa::TreeRecord* source = addProject("big");
    ASSERT_TRUE(mng.activeByRow(0, true));
    dpa::Tree* tree = mng.getActiveTree();
    tree->kickStart();
    ASSERT_TRUE(tickUntil([&] { return tree->state == 4; }));
    tree->expandToPly(2);
    ASSERT_TRUE(tree->save());
    ASSERT_GT(quorvel::getFileSize(source->getDataPath()), 8192);
    {
        qvgtest::FileSizeLimit limit(4096);
        EXPECT_EQ(mng.cloneByRow(0), nullptr);
    }
    EXPECT_EQ(mng.records.size(), 1u);
    EXPECT_EQ(mng.recordsByIdx.size(), 1u);
    mng.file_scanFolderForAllTreeJsonDataFiles(-1);
    EXPECT_EQ(mng.dataFilesByIdx.size(), 1u);
    dpa::TreeMng reread;
    reread.init();
    EXPECT_EQ(reread.records.size(), 1u);
    // With room the clone is made.
    dpa::TreeRecord* clone = mng.cloneByRow(0);
    ASSERT_TRUE(clone);
    EXPECT_TRUE(readFile(clone->getDataPath()) == readFile(source->getDataPath()));
}

// The project file cannot be written (a full disk): the save says so, in
// the error list too, and the old file stays.
TEST_F(TreeMngTest, AProjectFileThatCannotBeWrittenIsTold)
{
    addProject("kept");
    const std::string before = readFile(mng.getJsonPath());
    ASSERT_FALSE(before.empty());
    mng.records[0]->name = "a longer name that the full disk does not take";
    std::vector<std::string> told;
    quorvel::ScopedReportSink sink{[&](quorvel::ReportKind kind, const std::string& text) {
        if (kind == quorvel::ReportKind::systemError) told.push_back(text);
    }};
    {
        qvgtest::FileSizeLimit limit(16);
        EXPECT_FALSE(mng.save());
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Error: cannot write the project file " + mng.getJsonPath());
    EXPECT_TRUE(readFile(mng.getJsonPath()) == before);
    EXPECT_TRUE(mng.save());
}

TEST_F(TreeMngTest, SwitchingKeepsEveryPendingSave)
{
    addProject("A");
    addProject("B");
    ASSERT_TRUE(mng.activeByRow(0, true));
    dpa::Tree* a = mng.getActiveTree();
    a->kickStart();
    ASSERT_TRUE(tickUntil([&] { return a->state == 4; }));
    a->expandToPly(2);   // asks for a save 50 ticks ahead
    const size_t aNodes = a->nodeList.size();
    ASSERT_TRUE(mng.activeByRow(1, true));
    EXPECT_FALSE(mng.records[0]->active);
    dpa::Tree* b = mng.getActiveTree();
    ASSERT_NE(b, a);
    EXPECT_TRUE(tickUntil([&] { return mng.pendingCount() == 0; }));

    dpa::Tree check(mng.records[0]);
    loadTree(check);
    EXPECT_EQ(check.nodeList.size(), aNodes);

    // The program ends with B's save pending.
    b->kickStart();
    ASSERT_TRUE(tickUntil([&] { return b->state == 4; }));
    b->expandToPly(1);
    mng.shutdown();
    dpa::Tree checkB(mng.records[1]);
    loadTree(checkB);
    EXPECT_EQ(checkB.nodeList.size(), 21u);
}

TEST_F(TreeMngTest, MergeAndImportFromAnotherProject)
{
    dpa::TreeRecord* big = addProject("big");
    addProject("small");
    {
        dpa::Tree t(big);
        loadTree(t);
        t.expandToPly(2);
        for (dpa::Node* n : t.nodeList) {
            if (n->children.empty()) n->oScore = 10;
        }
        ASSERT_TRUE(t.save());
    }
    ASSERT_TRUE(mng.activeByRow(1, true));
    dpa::Tree* small = mng.getActiveTree();
    small->kickStart();
    ASSERT_TRUE(tickUntil([&] { return small->state == 4; }));
    small->expandToPly(1);
    EXPECT_EQ(mng.importEval(big), 0);   // the ply-1 nodes of big are not evaluated
    EXPECT_EQ(mng.merge(big), 400);
    EXPECT_EQ(small->nodeList.size(), 421u);
    EXPECT_EQ(mng.merge(big), 0);
    // Leaves at 10 for their side: the ply-1 nodes -10, the root +10.
    EXPECT_EQ(small->root->score, 10);
    EXPECT_EQ(mng.merge(mng.records[1]), 0);   // itself
    EXPECT_GT(small->saveCountdown, -1);

    // A Chess960 tree from the same start castles king-takes-rook: not
    // merged into a standard tree, whose verification stays clean.
    dpa::TreeRecord* fischer = addProject("960");
    fischer->variant = quorvel::ChessVariant::chess960;
    fischer->fen = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
    auto castles = makeRecord(0, fischer->fen);
    castles->name = "castles";
    ASSERT_TRUE(mng.add(castles.get()));
    dpa::TreeRecord* standard = castles.release();
    {
        dpa::Tree t(fischer);
        loadTree(t);
        t.expandToPly(2);
        ASSERT_TRUE(t.save());
    }
    ASSERT_TRUE(mng.activeByRow(3, true));
    dpa::Tree* target = mng.getActiveTree();
    ASSERT_EQ(target->record, standard);
    target->kickStart();
    ASSERT_TRUE(tickUntil([&] { return target->state == 4; }));
    EXPECT_EQ(mng.merge(fischer), 0);
    EXPECT_EQ(target->nodeList.size(), 1u);
    EXPECT_TRUE(target->verify([](dpa::Node*) {}).empty());
}

// Reading the project file again while a project is active: its tree leaves
// with its record intact, writes its pending save, and the reread records
// are listed with none active.
TEST_F(TreeMngTest, InitAgainWithAnActiveTreeKeepsItsRecordUntilItLeaves)
{
    addProject("a");
    addProject("b");
    ASSERT_TRUE(mng.activeByRow(0, true));
    dpa::Tree* a = mng.getActiveTree();
    a->kickStart();
    ASSERT_TRUE(tickUntil([&] { return a->state == 4; }));
    a->expandToPly(1);
    ASSERT_GE(a->saveCountdown, 0);
    const std::string path = a->record->getDataPath();

    mng.init();
    EXPECT_EQ(mng.getActiveTree(), nullptr);
    EXPECT_EQ(mng.pendingCount(), 1u);
    ASSERT_EQ(mng.records.size(), 2u);
    EXPECT_FALSE(mng.records[0]->active);
    EXPECT_EQ(mng.records[0]->name, "a");
    EXPECT_TRUE(tickUntil([&] { return mng.pendingCount() == 0; }));

    dpa::Tree check(mng.records[0]);
    EXPECT_EQ(check.getJsonPath(), path);
    loadTree(check);
    EXPECT_EQ(check.nodeList.size(), 21u);
    // The reread record works as any other.
    ASSERT_TRUE(mng.activeByRow(1, true));
    EXPECT_EQ(mng.getActiveTree()->record, mng.records[1]);
}

namespace {

// A project file that does not read whole: the projects that read are kept,
// the user is told which file, and a copy of it outlives the rotation of
// its backups by the saves to come. Each case in a folder of its own (a
// file is told of once a run).
// The project file lost a project (damaged, or its entry hand-edited
// away) while its tree file and backups stay: a new project does not take
// that index, so it neither opens the tree of another root nor writes
// over it.
TEST_F(TreeMngTest, ANewProjectLeavesTheTreeFilesOfALostOneAlone)
{
    dpa::TreeRecord* lost = addProject("lost");
    ASSERT_TRUE(mng.activeByRow(0, true));
    dpa::Tree* tree = mng.getActiveTree();
    tree->kickStart();
    ASSERT_TRUE(tickUntil([&] { return tree->state == 4; }));
    tree->expandToPly(2);
    ASSERT_TRUE(tree->save());
    ASSERT_TRUE(tree->save());   // a backup copy too
    mng.stopAndDestroyActiveTree();
    ASSERT_TRUE(tickUntil([&] { return mng.pendingCount() == 0; }));
    const std::string lostPath = lost->getDataPath();
    const std::string lostTree = readFile(lostPath);
    ASSERT_FALSE(lostTree.empty());

    struct Case {
        const char* what;
        std::string projectFile;
    } cases[] = {
        {"cut short", R"({"project":[{"idx":0,"name":"lost","de)"},
        {"entry made invalid", R"({"project":[{"idx":0,"name":"lost","depth":0}]})"},
    };
    quorvel::takeDamagedFileNotes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(mng.getJsonPath(), c.projectFile);
        testing::internal::CaptureStderr();
        mng.init();
        testing::internal::GetCapturedStderr();
        quorvel::takeDamagedFileNotes();
        ASSERT_TRUE(mng.records.empty());
        EXPECT_EQ(mng.getAvailableIdx(), 0);

        auto french = makeRecord(0, "rnbqkbnr/pppp1ppp/4p3/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
        french->name = "French";
        ASSERT_TRUE(mng.add(french.get()));
        dpa::TreeRecord* added = french.release();
        EXPECT_NE(added->idx, 0);
        ASSERT_TRUE(mng.activeByRow(0, true));
        dpa::Tree* t = mng.getActiveTree();
        t->kickStart();
        ASSERT_TRUE(tickUntil([&] { return t->state == 4; }));
        EXPECT_EQ(t->nodeList.size(), 1u);   // its own root only
        EXPECT_TRUE(t->verificationErrors().empty());
        t->expandToPly(1);
        ASSERT_TRUE(t->save());
        EXPECT_TRUE(readFile(lostPath) == lostTree);
        endProjects(mng);
        EXPECT_TRUE(readFile(lostPath) == lostTree);
    }
}

TEST_F(TreeMngTest, ADamagedProjectFileIsToldAndACopyKept)
{
    const std::string project = R"({"idx":4,"name":"kept","depth":5})";
    struct Case {
        const char* what;
        std::string bytes;
        size_t projects;
        const char* told;
    };
    const Case cases[] = {
        {"zero bytes", "", 0, "No project could be read"},
        {"cut short", R"({"project":[)" + project + R"(,{"idx":5,"na)", 0, "No project could be read"},
        {"not JSON", "project=kept\n", 0, "No project could be read"},
        {"an array", "[" + project + "]", 0, "0 projects were read and kept; 1 could not"},
        {"an entry of the wrong kind", R"({"project":[)" + project + R"(,7,"x"]})", 1,
         "1 project was read and kept; 2 could not"},
    };
    quorvel::takeDamagedFileNotes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeFolder own;
        dpa::TreeMng other;
        other.init();   // the project file's path
        writeFile(other.getJsonPath(), c.bytes);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        other.init();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(other.records.size(), c.projects);
        const std::vector<std::string> notes = quorvel::takeDamagedFileNotes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find(other.getJsonPath()), std::string::npos) << notes[0];
        EXPECT_NE(notes[0].find(c.told), std::string::npos) << notes[0];
        for (int i = 0; i < 8; ++i) other.save();
        size_t copies = 0;
        for (const auto& entry : std::filesystem::directory_iterator(own.dir.path())) {
            if (entry.path().extension() != ".bk") continue;
            ++copies;
            EXPECT_EQ(readFile(entry.path().string()), c.bytes);
        }
        EXPECT_EQ(copies, 1u);
    }
    // A sound file is not told of.
    TreeFolder sound;
    dpa::TreeMng fresh;
    fresh.init();
    writeFile(fresh.getJsonPath(), R"({"project":[)" + project + "]}");
    fresh.init();
    EXPECT_EQ(fresh.records.size(), 1u);
    EXPECT_TRUE(quorvel::takeDamagedFileNotes().empty());
}

}  // namespace

namespace {

// A project file of a newer version: the members this one does not read, at
// the top, in "base" and in a project's entry, come back through a save.
TEST_F(TreeMngTest, MembersOfANewerVersionSurviveASave)
{
    writeFile(mng.getJsonPath(), R"({"base":{"concurrency":2,"engineName":"sf","hash":512},"layout":[1,2],)"
                                 R"("project":[{"idx":4,"name":"kept","depth":5,"colour":"blue","extra":{"a":1}}]})");
    mng.init();
    ASSERT_EQ(mng.records.size(), 1u);
    mng.records[0]->depth = 9;
    mng.save();
    Json::Value json;
    ASSERT_TRUE(quorvel::JsonSavable::loadFromJsonFile(mng.getJsonPath(), json, false));
    EXPECT_EQ(json["layout"][1], 2);
    EXPECT_EQ(json["base"]["hash"], 512);
    EXPECT_EQ(json["base"]["engineName"], "sf");
    EXPECT_EQ(json["project"][0]["colour"], "blue");
    EXPECT_EQ(json["project"][0]["extra"]["a"], 1);
    EXPECT_EQ(json["project"][0]["depth"], 9);

    // A "base" of the wrong kind is written anew.
    writeFile(mng.getJsonPath(), R"({"base":5,"project":[]})");
    mng.init();
    mng.save();
    ASSERT_TRUE(quorvel::JsonSavable::loadFromJsonFile(mng.getJsonPath(), json, false));
    EXPECT_TRUE(json["base"].isObject());
}

}  // namespace
