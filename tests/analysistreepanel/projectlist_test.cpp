// The project list: buttons by selection and state, activation, rename,
// clone, delete, and a refused activation during an expansion by files.
#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "analysistree/project/dpaprojecttablemodel.h"
#include "analysistree/project/dpaprojectwidget.h"
#include "panelfixture.h"

using namespace qvgpanel;

namespace {

// Starts each test with two inactive projects, alpha in row 0 and beta in row 1, and a list widget
// that is never shown.
class ProjectListTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        ASSERT_TRUE(addProject("alpha"));
        ASSERT_TRUE(addProject("beta"));
        list = std::make_unique<DPAProjectWidget>();
        table = list->findChild<QTableView*>("tableView");
        list->updateDisplayingData();
    }
    void TearDown() override
    {
        // The widget goes before the base class removes the records it displays.
        list.reset();
        PanelFixture::TearDown();
    }
    QPushButton* button(const char* name) { return list->findChild<QPushButton*>(name); }
    void select(int row) { table->selectRow(row); }
    // Goes through column 1 of the table model, the way the view edits it, instead of calling the
    // manager as activate() does. The result tells whether the change was accepted; it does not
    // wait for the tree to load.
    bool setActive(int row, bool on)
    {
        return table->model()->setData(table->model()->index(row, 1), on, Qt::EditRole);
    }
    std::unique_ptr<DPAProjectWidget> list;
    QTableView* table = nullptr;
};

TEST_F(ProjectListTest, ButtonsFollowSelectionActiveComputingAndLoaded)
{
    EXPECT_FALSE(button("deleteBtn")->isEnabled());
    EXPECT_FALSE(button("cloneBtn")->isEnabled());
    EXPECT_TRUE(button("newBtn")->isEnabled());
    // isVisible() would be false for every child of a window that is not shown; isVisibleTo asks
    // whether the button would appear along with the list.
    EXPECT_FALSE(button("testBtn")->isVisibleTo(list.get()));
    select(1);
    EXPECT_TRUE(button("deleteBtn")->isEnabled());
    EXPECT_TRUE(button("cloneBtn")->isEnabled());
    EXPECT_FALSE(button("openBtn")->isEnabled());   // not active

    ASSERT_TRUE(setActive(1, true));
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    ASSERT_TRUE(tree);
    ASSERT_TRUE(waitFor([tree] { return tree->state == 4; }));
    // The buttons are worked out again here, so the checks below see the loaded state and not the
    // one at the moment of activation.
    list->setupUI();
    EXPECT_FALSE(button("deleteBtn")->isEnabled());   // the active project stays
    EXPECT_TRUE(button("cloneBtn")->isEnabled());
    EXPECT_TRUE(button("openBtn")->isEnabled());
    // The tools open on the active, loaded project.
    EXPECT_TRUE(button("statsBtn")->isEnabled());
    EXPECT_TRUE(button("moreBtn")->isEnabled());
    EXPECT_TRUE(button("backupBtn")->isEnabled());
    EXPECT_FALSE(button("addCurrentGameBtn")->isEnabled());   // no main game
    // The state is set by hand and no search runs, so setupUI has to be called for the buttons to
    // take notice.
    tree->state = 6;   // computing
    list->setupUI();
    EXPECT_FALSE(button("cloneBtn")->isEnabled());
    EXPECT_FALSE(button("statsBtn")->isEnabled());
    EXPECT_FALSE(button("moreBtn")->isEnabled());
    // Back to the loaded state, because the rest of the test switches projects on a tree that
    // computes nothing.
    tree->state = 4;
    // The active row is white on dark green.
    EXPECT_EQ(table->model()->data(table->model()->index(1, 2), Qt::BackgroundRole).value<QColor>(),
              QColor(Qt::darkGreen));
    EXPECT_EQ(table->model()->data(table->model()->index(0, 3), Qt::BackgroundRole).value<QColor>(),
              QColor(222, 222, 222, 128));
    // Another project takes its place.
    ASSERT_TRUE(setActive(0, true));
    // One project at most is active: switching row 0 on has switched row 1 off without a call for
    // it.
    EXPECT_FALSE(dpa::treeMng.getRecordByRow(1)->active);
    ASSERT_TRUE(setActive(0, false));
    EXPECT_EQ(dpa::treeMng.getActiveTree(), nullptr);
}

TEST_F(ProjectListTest, RenameCloneAndDelete)
{
    QAbstractItemModel* m = table->model();
    // An empty name is answered with true yet changes nothing, so the return value does not tell
    // whether a rename took place; the record does.
    EXPECT_TRUE(m->setData(m->index(0, 2), QString(), Qt::EditRole));
    EXPECT_EQ(dpa::treeMng.getRecordByRow(0)->name, "alpha");
    EXPECT_TRUE(m->setData(m->index(0, 2), QStringLiteral("gamma"), Qt::EditRole));
    EXPECT_EQ(dpa::treeMng.getRecordByRow(0)->name, "gamma");

    // A project without its data file yet cannot be cloned.
    select(0);
    button("cloneBtn")->click();
    ASSERT_EQ(dpa::treeMng.recordCount(), 2u);
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].title, "Can't clone the project");
    {
        // The clone asks for a data file to be there; an empty JSON object is enough for it.
        std::ofstream out(dpa::treeMng.getRecordByRow(0)->getDataPath());
        out << "{}";
    }
    button("cloneBtn")->click();
    ASSERT_EQ(dpa::treeMng.recordCount(), 3u);
    EXPECT_EQ(dpa::treeMng.getRecordByRow(2)->name, "gamma copy");
    EXPECT_EQ(prompts.seen.back().title, "Clone the project");
    // Row 0 is selected again so that the source is gamma itself. "gamma copy" is taken by row 2,
    // so the next copy gets a number and lands in row 3.
    select(0);
    button("cloneBtn")->click();
    EXPECT_EQ(dpa::treeMng.getRecordByRow(3)->name, "gamma copy 2");

    select(1);
    // Answering no must leave all four records, two original and two copies; the same click with
    // yes then leaves three.
    prompts.answerYes = false;
    button("deleteBtn")->click();
    EXPECT_EQ(dpa::treeMng.recordCount(), 4u);
    EXPECT_EQ(prompts.seen.back().text, "Are you sure to delete project beta and its data?");
    prompts.answerYes = true;
    button("deleteBtn")->click();
    EXPECT_EQ(dpa::treeMng.recordCount(), 3u);
    // With no selection left, the delete button has no row that a second click could remove by
    // mistake.
    EXPECT_FALSE(table->selectionModel()->hasSelection());
    list->updateDisplayingData();
    EXPECT_EQ(m->rowCount(), 3);
}

// The active project renamed while the tick thread keeps saving its tree
// and the project file (both read the name): the new name reaches both.
TEST_F(ProjectListTest, RenamingTheActiveProjectWhileItSaves)
{
    ASSERT_TRUE(setActive(0, true));
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    ASSERT_TRUE(waitFor([tree] { return tree->state == 4; }));
    // Written here and read by the saver thread, hence atomic. The thread holds done and tree by
    // reference, so it has to be joined before they go out of scope.
    std::atomic<bool> done{false};
    std::thread saver([&] {
        while (!done) tree->save();
    });
    QAbstractItemModel* m = table->model();
    for (int i = 0; i < 200; ++i) {
        // Names of this length do not fit the in-object buffer of the usual std::string
        // implementations, so a rename can replace heap memory that a save is reading at that
        // moment.
        EXPECT_TRUE(m->setData(m->index(0, 2), QStringLiteral("a name long enough for the heap %1").arg(i),
                               Qt::EditRole));
    }
    done = true;
    saver.join();
    // One more save after the join, so the file holds the name of the last pass, number 199, and
    // not whichever one the thread caught.
    ASSERT_TRUE(tree->save());
    const std::string last = "a name long enough for the heap 199";
    std::ifstream treeFile(tree->record->getDataPath());
    // The parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(treeFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"name\":\"" + last + "\""), std::string::npos);
    // A second manager reads the project list from disk, which shows that the new name was stored
    // and not just kept in memory.
    dpa::TreeMng reread;
    reread.init();
    ASSERT_GE(reread.recordCount(), 1u);
    EXPECT_EQ(reread.getRecordByRow(0)->name, last);
}

TEST_F(ProjectListTest, NoOtherProjectWhileFilesExpandTheTree)
{
    ASSERT_TRUE(setActive(0, true));
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    ASSERT_TRUE(waitFor([tree] { return tree->state == 4; }));
    // A large PGN keeps the expansion running while the user clicks.
    const std::string pgn = dir.file("many.pgn");
    {
        std::ofstream out(pgn);
        // All 3000 games repeat the same eight half-moves, so the reading takes time while the
        // tree gains few positions.
        for (int i = 0; i < 3000; ++i)
            out << "[Event \"g" << i << "\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 *\n\n";
    }
    list->startExpandingByFile({QString::fromStdString(pgn)}, 0, 1000);
    ASSERT_TRUE(list->isExpandingByFile());
    EXPECT_EQ(button("openBtn")->text(), "Stop expanding");
    // The refusal has three visible results: setData returns false, row 0 stays active, and the
    // label gives the reason.
    EXPECT_FALSE(setActive(1, true));
    EXPECT_TRUE(dpa::treeMng.getRecordByRow(0)->active);
    auto* info = list->findChild<QLabel*>("infoLabel");
    EXPECT_EQ(info->text(), "Stop the expansion first");
    list->stopExpandingByFile();
    // The stop is a request and the work may end later, so events run until the list reports it. A
    // stopped run closes with the same text as a finished one.
    ASSERT_TRUE(waitFor([this] { return !list->isExpandingByFile(); }));
    EXPECT_EQ(info->text(), "Expanding completed!");
    EXPECT_EQ(button("openBtn")->text(), "Expand by files");
    // The very activation refused above goes through once the expansion is over.
    EXPECT_TRUE(setActive(1, true));
}

// Closing the window mid-expansion: the list stops and joins the thread
// before the tree can go.
TEST_F(ProjectListTest, ClosingDuringAnExpansionJoinsIt)
{
    ASSERT_TRUE(setActive(0, true));
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    ASSERT_TRUE(waitFor([tree] { return tree->state == 4; }));
    const std::string pgn = dir.file("many.pgn");
    {
        std::ofstream out(pgn);
        for (int i = 0; i < 3000; ++i) out << "[Event \"g" << i << "\"]\n\n1. d4 d5 2. c4 e6 *\n\n";
    }
    list->startExpandingByFile({QString::fromStdString(pgn)}, 0, 1000);
    // The destructor runs while games are still being read. TearDown resets the pointer again,
    // which does nothing when it is empty.
    list.reset();   // no crash, no thread left writing
    // The tree has outlived the widget and can still be deactivated.
    EXPECT_TRUE(dpa::treeMng.activeByRow(0, false));
}

}  // namespace
