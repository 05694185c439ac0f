// EPD exchange: the dialog's states, the lines it writes and keeps, what an
// import takes, and the failures that leave file and tree alone.
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>

#include "analysistree/dialogs/dpaimportexportdlg.h"
#include "analysistree/dialogs/epdfile.h"
#include "common/testdata.h"
#include "treetoolsfixture.h"
#include "uikit/paths/patheditwidget.h"

using namespace qvgtools;
using qvgtree::readFile;
using qvgtree::writeFile;

namespace {

// Checks the exchange of evaluations between a tree and EPD files, mostly through the dialog and
// at the end through the file functions alone. Every dialog test starts from a tree of one ply in
// which just the root and its first child have a score, so the counts in the messages can be
// worked out by hand. An export or import runs as a job: the run helper sets up the widgets,
// accepts, waits for the done signal and gives back the message shown. Node values are set under
// the tree's mutex where the tree is prepared for a run.
class EpdTest : public ToolsTest {
protected:
    dpa::Tree* t = nullptr;

    void SetUp() override
    {
        ToolsTest::SetUp();
        addProject("epd");
        t = activate(0);
        t->expandToPly(1);
        // Held to the end of SetUp, while the node values are written; it is taken after
        // expandToPly, which is called without it.
        std::lock_guard<std::mutex> guard(t->treeMutex);
        t->root->oScore = 25;
        t->root->depth = 20;
        t->root->elapsed = 12000;
        child(t->root, 0)->oScore = -30;
    }

    // Runs one import or export through the dialog; its message.
    QString run(DPAImportExportDlg& dlg, bool exporting, const std::string& path, bool overwrite = false)
    {
        dlg.findChild<QRadioButton*>(exporting ? "exportRB" : "importRB")->click();
        dlg.findChild<PathEditWidget*>("pathEditWidget")->setPath(QString::fromStdString(path));
        dlg.findChild<QCheckBox*>("overwriteCheckBox")->setChecked(overwrite);
        // The spy must exist before accept, or a quick job's signal could be missed. A new one for
        // each run starts again from zero, so one dialog can serve several runs.
        QSignalSpy done(&dlg, &DPAImportExportDlg::signalDone);
        dlg.accept();
        EXPECT_TRUE(waitFor([&] { return done.count() == 1; }));
        return dlg.findChild<QLabel*>("infoLabel")->text();
    }
};

}  // namespace

TEST_F(EpdTest, TheDialogFollowsImportOrExport)
{
    DPAImportExportDlg dlg(*jobs);
    auto* path = dlg.findChild<PathEditWidget*>("pathEditWidget");
    QPushButton* ok = dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    auto* label = dlg.findChild<QLabel*>("pathNameLabel");
    EXPECT_EQ(label->text(), "Import from:");
    EXPECT_EQ(path->browseMode, 1);
    EXPECT_TRUE(dlg.findChild<QWidget*>("exportWidget")->isHidden());
    EXPECT_FALSE(dlg.findChild<QWidget*>("importWidget")->isHidden());
    path->setPath(QString());
    // No user leaves the field here, so the test sends the signal itself before it looks at the OK
    // button.
    emit path->signalEditingFinished();
    EXPECT_FALSE(ok->isEnabled());
    path->setPath("/tmp/x.epd");
    emit path->signalEditingFinished();
    EXPECT_TRUE(ok->isEnabled());
    dlg.findChild<QRadioButton*>("exportRB")->click();
    EXPECT_EQ(label->text(), "Export to:");
    EXPECT_EQ(path->browseMode, 0);
    EXPECT_FALSE(dlg.findChild<QWidget*>("exportWidget")->isHidden());
    EXPECT_TRUE(dlg.findChild<QWidget*>("importWidget")->isHidden());
    // Changing the direction keeps the path typed before, and OK stays enabled with it.
    EXPECT_EQ(path->getPath(), "/tmp/x.epd");
    EXPECT_TRUE(ok->isEnabled());
}

TEST_F(EpdTest, ExportWritesKeyedLinesAndTheImportTakesThemBack)
{
    const std::string file = folder.dir.file("tree.epd");
    DPAImportExportDlg dlg(*jobs);
    // The tree has 21 nodes, but only the two scored in SetUp are written.
    EXPECT_EQ(run(dlg, true, file), "Export successfully. New #nodes: 2, total saved: 2");
    const std::string text = readFile(file);
    const size_t at = text.find(" hk 5060803636482931868; asc ");
    ASSERT_NE(at, std::string::npos) << text;
    // The text before the key must be the four position fields and nothing more, so the root's
    // line is also the first of the file.
    EXPECT_EQ(text.substr(0, at), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    // The node keeps milliseconds and the file seconds: 12000 is written as 12, and the import
    // below brings back 12000.
    EXPECT_NE(text.find(" acs 12;"), std::string::npos);

    // Import with overwrite off fills only nodes without a score.
    {
        std::lock_guard<std::mutex> guard(t->treeMutex);
        // The root is emptied and the child gets a score that differs from the file's -30. Without
        // overwrite just the root is filled, so two items are read but one node is changed.
        t->root->oScore = dpa::ScoreNull;
        t->root->elapsed = 0;
        child(t->root, 0)->oScore = 99;
    }
    EXPECT_EQ(run(dlg, false, file), "Done, #data items: 2, imported values for #nodes: 1");
    EXPECT_EQ(t->root->oScore, 25);
    EXPECT_EQ(t->root->elapsed, 12000u);
    EXPECT_EQ(child(t->root, 0)->oScore, 99);
    // With overwrite the child's 99 gives way to the file's value as well, which makes two nodes.
    EXPECT_EQ(run(dlg, false, file, true), "Done, #data items: 2, imported values for #nodes: 2");
    EXPECT_EQ(child(t->root, 0)->oScore, -30);
}

// A file long enough to be read in slices side by side: every line reaches
// its own node, none is lost at a slice's edge, and each is counted once.
TEST_F(EpdTest, ALargeFileGivesEveryNodeItsOwnLine)
{
    t->expandToPly(4);
    std::vector<std::pair<dpa::Node*, int>> scores;
    {
        std::lock_guard<std::mutex> guard(t->treeMutex);
        for (dpa::Node* n : t->nodeList) {
            // Scores run from -1000 to 1000 and depths from 0 to 59. As a pair they repeat only
            // after 40,020 indices, so a line given to a neighbouring node shows up as a wrong
            // value.
            n->oScore = static_cast<int>(n->idx % 2001) - 1000;
            n->depth = static_cast<uint16_t>(n->idx % 60);
            scores.emplace_back(n, n->oScore);
        }
    }
    const size_t nodes = scores.size();
    ASSERT_GT(nodes, 70000u);
    const std::string file = folder.dir.file("large.epd");
    DPAImportExportDlg dlg(*jobs);
    // Both %1 markers are replaced by the one arg call, so the two numbers must be equal: the file
    // is new and holds nothing but the tree's lines.
    EXPECT_EQ(run(dlg, true, file), QString("Export successfully. New #nodes: %1, total saved: %1").arg(nodes));
    {
        std::lock_guard<std::mutex> guard(t->treeMutex);
        for (dpa::Node* n : t->nodeList) {
            // Cleared so that the values compared below can only come from the file.
            n->oScore = dpa::ScoreNull;
            n->depth = 0;
        }
    }
    EXPECT_EQ(run(dlg, false, file), QString("Done, #data items: %1, imported values for #nodes: %1").arg(nodes));
    size_t wrong = 0;
    // Each mismatch adds one, so a failure reports a single count and not tens of thousands of
    // lines.
    for (const auto& [n, score] : scores) wrong += n->oScore != score || n->depth != n->idx % 60;
    EXPECT_EQ(wrong, 0u);
}

TEST_F(EpdTest, ExportIntoASuiteKeepsItsLinesByteForByte)
{
    QVG_REQUIRE_DATA("epd/bratko-kopec.epd", suite);
    const std::string file = folder.dir.file("bk.epd");
    const std::string original = readFile(suite);
    writeFile(file, original);
    DPAImportExportDlg dlg(*jobs);
    // The two lines of the tree and the 24 of the suite make 26.
    EXPECT_EQ(run(dlg, true, file), "Export successfully. New #nodes: 2, total saved: 26");
    const std::string text = readFile(file);
    ASSERT_GT(text.size(), original.size());
    // The suite's lines carry no key, so they follow the tree's keyed lines as one unchanged block
    // at the end of the file.
    EXPECT_EQ(text.substr(text.size() - original.size()), original);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file + ".tmp")));
    // Again: the tree's lines are replaced, not repeated.
    EXPECT_EQ(run(dlg, true, file), "Export successfully. New #nodes: 2, total saved: 26");
    EXPECT_EQ(readFile(file).size(), text.size());
}

TEST_F(EpdTest, KeysOperandsAndFailures)
{
    // The second child has no score from SetUp, so an import without overwrite may fill it.
    const uint64_t key = child(t->root, 1)->hashKey;
    const std::string k = std::to_string(key);
    const std::string file = folder.dir.file("in.epd");
    writeFile(file, "x hk " + k + "; asc 1;\n"
                    "x hk " + k + "; asc nine; acd 7;\n"   // later line wins, its bad operand skipped
                    "x hk 1f; asc 5;\n"                    // no decimal key
                    "no key at all\n");
    dpaepd::EpdFile read = dpaepd::readEpdFile(file);
    EXPECT_EQ(read.keyed.size(), 1u);
    EXPECT_EQ(read.loose, (std::vector<std::string_view>{"x hk 1f; asc 5;", "no key at all"}));
    DPAImportExportDlg dlg(*jobs);
    EXPECT_EQ(run(dlg, false, file), "Done, #data items: 1, imported values for #nodes: 1");
    // The later line replaces the earlier one as a whole: "asc 1" is gone with it and "asc nine"
    // is no number, so no score arrives. The depth of 7 from the same line is still taken, and
    // that is enough to count the node as imported.
    EXPECT_EQ(child(t->root, 1)->oScore, dpa::ScoreNull);
    EXPECT_EQ(child(t->root, 1)->depth, 7);

    // A file without a single keyed line ends in the same message as one that does not exist.
    writeFile(file, "no key\n");
    EXPECT_EQ(run(dlg, false, file), "Can't import. The file is empty or broken");
    EXPECT_EQ(run(dlg, false, folder.dir.file("missing.epd")), "Can't import. The file is empty or broken");

    // The file beside it cannot be made: the old file stays as it was.
    const std::string out = folder.dir.file("out.epd");
    writeFile(out, "kept\n");
    // A folder placed under the temporary name keeps the export from creating its file there, so
    // it fails before the target is touched.
    QDir().mkpath(QString::fromStdString(out + ".tmp"));
    EXPECT_EQ(run(dlg, true, out), "Can't export. Please check the file");
    EXPECT_EQ(readFile(out), "kept\n");

    t->resetAllScores(true);
    for (dpa::Node* n : t->nodeList) n->oScore = dpa::ScoreNull;
    // The export is refused before a file is made, so no empty one is left behind.
    EXPECT_EQ(run(dlg, true, folder.dir.file("none.epd")), "Can't export. There is not any evaluated node yet.");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder.dir.file("none.epd"))));
}

TEST_F(EpdTest, ASuccessClosesTheDialogTwelveSecondsLater)
{
    DPAImportExportDlg dlg(*jobs);
    dlg.show();
    QElapsedTimer clock;
    clock.start();
    run(dlg, true, folder.dir.file("close.epd"));
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_TRUE(waitFor([&] { return !dlg.isVisible(); }, 20000));
    // The clock starts before the export, so the time measured includes the job. The bound is a
    // second below the twelve to allow for a coarse timer, while the wait above gives up after 20
    // s.
    EXPECT_GE(clock.elapsed(), 11000);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// A file's keyed lines the tree has no position for stay in key order
// between the tree's own; a key both have takes the tree's line; lines of a
// key repeated out of order keep the last.
TEST(EpdFileTest, FreshLinesMergeIntoTheOldByKey)
{
    qvgtest::TempDir dir;
    const std::string file = dir.file("m.epd");
    writeFile(file, "a hk 7; asc 7;\n"
                    "a hk 1; asc 1;\n"
                    "loose one\n"
                    "a hk 3; asc 3;\n"
                    "a hk 1; asc 11;\n"
                    "a hk 2; asc 2;\n");
    dpaepd::EpdFile old = dpaepd::readEpdFile(file);
    // Five keyed lines with key 1 twice leave four entries, sorted as 1, 2, 3, 7 although the file
    // has them as 7, 1, 3, 1, 2.
    ASSERT_EQ(old.keyed.size(), 4u);
    EXPECT_EQ(old.keyed[0].second, "a hk 1; asc 11;");
    const dpaepd::EpdFile moved = std::move(old);   // the views stay on its text
    EXPECT_EQ(moved.keyed[3].second, "a hk 7; asc 7;");
    size_t lines = 0;
    // Old keys 1, 2, 3, 7 meet new keys 2, 5, 9: key 2 takes the new line, and the rest interleave
    // to 1, 2, 3, 5, 7, 9. With the loose line last that makes the seven lines counted. The target
    // is the very file the old lines were read from.
    ASSERT_TRUE(dpaepd::writeEpdFile(file, {{2, "t hk 2; asc 20;"}, {5, "t hk 5;"}, {9, "t hk 9;"}}, moved, &lines));
    EXPECT_EQ(readFile(file), "a hk 1; asc 11;\n"
                              "t hk 2; asc 20;\n"
                              "a hk 3; asc 3;\n"
                              "t hk 5;\n"
                              "a hk 7; asc 7;\n"
                              "t hk 9;\n"
                              "loose one\n");
    EXPECT_EQ(lines, 7u);
}
