// The setup page's conversions and the new-project dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

#include "analysistree/project/dpacreatenewprojectdlg.h"
#include "analysistree/project/dpasetupwidget.h"
#include "../analysistree/treetesthelper.h"
#include "panelfixture.h"
#include "uikit/paths/patheditwidget.h"

using namespace qvgpanel;

namespace {

class SetupPageTest : public PanelFixture {
protected:
    template <class T>
    T* child(QWidget* w, const char* name)
    {
        // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. A
        // wrong object name is reported by that name.
        T* c = w->findChild<T*>(name);
        EXPECT_TRUE(c) << name;
        return c;
    }
};

TEST_F(SetupPageTest, MoveTimesShowInTheirUnitAndHoursSave)
{
    dpa::TreeRecord* r = addProject("times");
    ASSERT_TRUE(r);
    DPASetupWidget page;
    QSignalSpy changed(&page, &DPASetupWidget::signalDataChanged);
    // The page picks the largest unit that divides the time evenly, with 0 for seconds, 1 for
    // minutes and 2 for hours. So 5400 shows as 90 minutes since it is no whole number of hours,
    // 3600 as 1 hour, and 61 stays in seconds.
    const struct {
        int seconds, shown, unit;
    } cases[] = {{30, 30, 0}, {120, 2, 1}, {7200, 2, 2}, {5400, 90, 1}, {3600, 1, 2}, {61, 61, 0}};
    for (const auto& c : cases) {
        r->moveTime = c.seconds;
        page.setupRecord(r);
        EXPECT_EQ(child<QSpinBox>(&page, "moveTimeSpinBox")->value(), c.shown) << c.seconds;
        EXPECT_EQ(child<QComboBox>(&page, "timeUnitComboBox")->currentIndex(), c.unit) << c.seconds;
        EXPECT_EQ(static_cast<int>(r->moveTime), c.seconds);
    }
    // The boxes took new values for six records in a row, so the page has to tell its own filling
    // from an edit by the user; otherwise merely showing a project would store it.
    EXPECT_EQ(changed.count(), 0);   // showing writes and tells nothing

    child<QComboBox>(&page, "timeUnitComboBox")->setCurrentIndex(2);
    child<QSpinBox>(&page, "moveTimeSpinBox")->setValue(3);
    // 3 hours of 3600 seconds each: the record keeps seconds whatever unit is shown.
    EXPECT_EQ(static_cast<int>(r->moveTime), 10800);
    EXPECT_GT(changed.count(), 0);
    // The test calls no save, so finding 10800 through a fresh manager proves that the edit itself
    // stored the project.
    dpa::TreeMng reread;
    reread.init();
    ASSERT_EQ(reread.recordCount(), 1u);
    EXPECT_EQ(static_cast<int>(reread.getRecordByRow(0)->moveTime), 10800);
}

TEST_F(SetupPageTest, TopPercentCutsTheTopAndModesShowTheirRows)
{
    dpa::TreeRecord* r = addProject("top");
    r->topMode = 0;
    r->top = 200;
    DPASetupWidget page;
    // The page has to be shown, because isVisible() is false for children of a hidden window and
    // the row checks below would mean nothing.
    page.show();
    page.setupRecord(r);
    auto* top = child<QSpinBox>(&page, "topSpinBox");
    EXPECT_EQ(top->value(), 200);
    // Index 1 switches from a count to a percentage. 200 is beyond the new limit, so the box drops
    // to 100, and the record has to follow it together with the mode.
    child<QComboBox>(&page, "topComboBox")->setCurrentIndex(1);
    EXPECT_EQ(top->value(), 100);
    EXPECT_EQ(top->suffix(), "%");
    EXPECT_EQ(static_cast<int>(r->top), 100);
    EXPECT_EQ(static_cast<int>(r->topMode), 1);

    auto* mix = child<QComboBox>(&page, "mixComboBox");
    auto* depth = child<QSpinBox>(&page, "depthSpinBox");
    auto* time = child<QSpinBox>(&page, "moveTimeSpinBox");
    // Each pair says whether the depth and the time box are visible: mode 0 shows depth alone,
    // mode 1 time alone, modes 2 and 3 both.
    const bool rows[4][2] = {{true, false}, {false, true}, {true, true}, {true, true}};
    for (int mode = 0; mode < 4; ++mode) {
        mix->setCurrentIndex(mode);
        EXPECT_EQ(depth->isVisible(), rows[mode][0]) << mode;
        EXPECT_EQ(time->isVisible(), rows[mode][1]) << mode;
    }
    child<QRadioButton>(&page, "manuallyRB")->click();
    // Manual mode disables the box but does not reset the value, so the 100 is still there when
    // another mode is chosen.
    EXPECT_FALSE(top->isEnabled());
    EXPECT_EQ(static_cast<int>(r->expandingMode), 0);
    EXPECT_EQ(static_cast<int>(r->top), 100);
}

TEST_F(SetupPageTest, NewProjectDialogCreatesWhatItShows)
{
    DPACreateNewProjectDlg dlg;
    auto* name = child<QLineEdit>(&dlg, "nameLineEdit");
    auto* fen = child<QLineEdit>(&dlg, "fenLineEdit");
    auto* create = child<QPushButton>(&dlg, "createBtn");
    // No main window: the start position.
    EXPECT_TRUE(fen->text().startsWith("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"));
    EXPECT_FALSE(create->isEnabled());
    name->setText("   ");
    // QLineEdit emits textEdited for typing by the user and not for setText, so the tests emit it
    // themselves wherever the dialog has to react.
    emit name->textEdited(name->text());
    EXPECT_TRUE(create->isEnabled());   // white space counts as a name
    const QString typed = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    fen->setText(typed);
    emit fen->textEdited(typed);
    EXPECT_TRUE(fen->text().startsWith("4k3/8/8/8/8/8/4P3/4K3 w"));
    // A position with the side not to move in check is no root.
    fen->setText("4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1");
    emit fen->textEdited(fen->text());
    // White's queen on e7 attacks the king on e8 while it is White's move. The name is still
    // filled in, so the position alone turns the button off.
    EXPECT_FALSE(create->isEnabled());
    fen->setText(typed);
    // The legal position has to turn the button on again, since click() does nothing on a disabled
    // button.
    emit fen->textEdited(typed);
    // The spaces around the path are trimmed before it is stored, whereas the name of three spaces
    // is kept as typed. Nothing has created x.json, so a path without a file is accepted.
    dlg.findChild<PathEditWidget*>("dataPahtEditWidget")->setPath("  " + QString::fromStdString(dir.file("x.json")) + " ");
    dlg.findChild<QCheckBox*>("evalInternodeCheckBox")->setChecked(true);
    create->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(dpa::treeMng.recordCount(), 1u);
    const dpa::TreeRecord* r = dpa::treeMng.getRecordByRow(0);
    EXPECT_EQ(r->name, "   ");
    EXPECT_EQ(r->dataPath, dir.file("x.json"));
    EXPECT_TRUE(r->internodes);
    // 22 characters are the piece placement, 21 long, and the space after it; the fields behind it
    // are left out of the comparison.
    EXPECT_EQ(r->fen.substr(0, 22), "4k3/8/8/8/8/8/4P3/4K3 ");
}

// A data file that is no tree (games picked by mistake, another JSON file)
// is refused with a warning: the project's saves would write over it. An
// existing tree file gives the project its root.
TEST_F(SetupPageTest, ADataFileThatIsNoTreeIsRefusedAndKept)
{
    const std::string games = "[Event \"x\"]\n\n1. e4 e5 *\n";
    // Three ways to be no tree: the first is not JSON at all, the second is valid JSON with a base
    // and a fen but no nodes, and the third has nodes but breaks off inside an array.
    const struct {
        const char* name;
        std::string text;
    } files[] = {{"games.pgn", games}, {"tour.json", R"({"base":{"fen":"8/8/8/8/8/8/8/K6k w - - 0 1"}})"},
                 {"cut.json", R"({"nodes":[{"v":[1,)"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = dir.file(f.name);
        qvgtree::writeFile(path, f.text);
        DPACreateNewProjectDlg dlg;
        // Shown so that isVisible() further down can tell whether the refusal left the dialog
        // open.
        dlg.show();
        auto* name = child<QLineEdit>(&dlg, "nameLineEdit");
        name->setText("on a file");
        emit name->textEdited(name->text());
        dlg.findChild<PathEditWidget*>("dataPahtEditWidget")->setPath(QString::fromStdString(path));
        // The recorder keeps the prompts of earlier passes, so the count is taken anew for each
        // file and has to grow by exactly one.
        const size_t before = prompts.seen.size();
        child<QPushButton>(&dlg, "createBtn")->click();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dpa::treeMng.recordCount(), 0u);
        ASSERT_EQ(prompts.seen.size(), before + 1);
        EXPECT_EQ(prompts.seen.back().kind, prompts::Kind::warning);
        EXPECT_NE(prompts.seen.back().text.indexOf("not an analysis tree data file"), -1) << prompts.seen.back().text.toStdString();
        // The content is compared in full, so the refusal must come before anything is written to
        // the file.
        EXPECT_EQ(qvgtree::readFile(path), f.text);
    }
    const std::string tree = dir.file("tree.json");
    // An empty nodes array is enough: unlike tour.json above, this file has the key, so it passes
    // as a tree.
    qvgtree::writeFile(tree, R"({"base":{"fen":"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1","variant":"standard"},"nodes":[]})");
    DPACreateNewProjectDlg dlg;
    auto* name = child<QLineEdit>(&dlg, "nameLineEdit");
    name->setText("on a tree");
    emit name->textEdited(name->text());
    dlg.findChild<PathEditWidget*>("dataPahtEditWidget")->setPath(QString::fromStdString(tree));
    child<QPushButton>(&dlg, "createBtn")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(dpa::treeMng.recordCount(), 1u);
    // No position was entered in the dialog, which opens on the start position, so this one can
    // only come from the base of the file.
    EXPECT_EQ(dpa::treeMng.getRecordByRow(0)->fen, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
}

TEST_F(SetupPageTest, ARefusedRecordKeepsTheDialogOpen)
{
    DPACreateNewProjectDlg dlg;
    dlg.show();
    auto* name = child<QLineEdit>(&dlg, "nameLineEdit");
    name->setText("refused");
    emit name->textEdited(name->text());
    auto* depth = child<QSpinBox>(&dlg, "depthSpinBox");
    // A spin box clamps values to its range, so the minimum is lowered first to let 0 through to
    // the manager.
    depth->setMinimum(0);
    depth->setValue(0);   // depth only, depth 0: the manager refuses it
    child<QPushButton>(&dlg, "createBtn")->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dpa::treeMng.recordCount(), 0u);
    // The typed name survives the refusal, so the user can correct the depth and try again.
    EXPECT_EQ(name->text(), "refused");
}

}  // namespace
