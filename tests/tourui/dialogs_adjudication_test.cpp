// The adjudication dialog: every change stored at once, nothing on opening.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "common/formchild.h"
#include "dialogsfixture.h"
#include "tourui/dialogs/adjudicationdlg.h"
#include "uikit/paths/patheditwidget.h"

using namespace tourdialogs;

namespace {

class AdjudicationDlgTest : public DialogsFixture {};

}  // namespace

TEST_F(AdjudicationDlgTest, OpeningAndClosingWritesNothing)
{
    // Each value set here shows up in a control below, so the test also proves that the dialog
    // loads the stored state rather than its own defaults.
    quorvel::GameConfig config;
    config.drawIfGameLengthOver = 123;
    config.scoreResignOneSide = false;
    config.scoreResignMaterialMode = 2;
    tourMng.setGameConfig(config);
    settings->tour_adjudicationTimeout = 3500;
    settings->tour_adjudicationServer = 1;
    // Any settings file from the set-up is removed, so its existence at the end can only mean that
    // the dialog saved.
    QFile::remove(iniPath);
    {
        // The block ends the dialog's life before the files are checked, so a write from its
        // destructor would be caught as well. Filling the controls must not count as an edit
        // either.
        AdjudicationDlg dlg(nullptr);
        EXPECT_EQ(qvgtest::formChild<QSpinBox>(dlg, "adjudicationMaxGameLengthSpinBox")->value(), 123);
        EXPECT_TRUE(qvgtest::formChild<QRadioButton>(dlg, "twoSideRadioButton")->isChecked());
        EXPECT_EQ(qvgtest::formChild<QComboBox>(dlg, "resignMaterialComboBox")->currentIndex(), 2);
        // Stored in milliseconds and shown in seconds: 3500 becomes 3.5.
        EXPECT_DOUBLE_EQ(qvgtest::formChild<QDoubleSpinBox>(dlg, "timeoutDoubleSpinBox")->value(), 3.5);
        EXPECT_TRUE(qvgtest::formChild<QRadioButton>(dlg, "chessdbRB")->isChecked());
        dlg.show();
        dlg.close();
    }
    EXPECT_FALSE(tourFileWritten());
    EXPECT_FALSE(QFileInfo::exists(iniPath));
}

TEST_F(AdjudicationDlgTest, TimeoutInSecondsIsStoredInMilliseconds)
{
    AdjudicationDlg dlg(nullptr);
    // All three values go through one open dialog, so each must be stored by its own change and
    // not on closing: 0.2 gives 200, then 2.0 gives 2000, then 0.7 gives 700.
    for (const auto& c : {std::make_pair(0.2, 200), std::make_pair(2.0, 2000), std::make_pair(0.7, 700)}) {
        qvgtest::formChild<QDoubleSpinBox>(dlg, "timeoutDoubleSpinBox")->setValue(c.first);
        EXPECT_EQ(settings->tour_adjudicationTimeout, c.second) << c.first;
    }
    EXPECT_TRUE(QFileInfo::exists(iniPath));
}

TEST_F(AdjudicationDlgTest, EachControlStoresItsFieldAndSaves)
{
    AdjudicationDlg dlg(nullptr);
    // Zero has to be stored as a plain value; it is checked again after the file is read back.
    qvgtest::formChild<QSpinBox>(dlg, "adjudicationMaxGameLengthSpinBox")->setValue(0);
    qvgtest::formChild<QSpinBox>(dlg, "drawStartPlySpinBox")->setValue(40);
    qvgtest::formChild<QSpinBox>(dlg, "drawRangePlySpinBox")->setValue(8);
    qvgtest::formChild<QSpinBox>(dlg, "drawScoreSpinBox")->setValue(15);
    qvgtest::formChild<QSpinBox>(dlg, "resignRangePlySpinBox")->setValue(6);
    qvgtest::formChild<QSpinBox>(dlg, "resignScoreSpinBox")->setValue(-700);
    qvgtest::formChild<QSpinBox>(dlg, "resignMaterialSpinBox")->setValue(3);
    qvgtest::formChild<QComboBox>(dlg, "resignMaterialComboBox")->setCurrentIndex(1);
    // A click flips the box, so the expected results depend on the defaults: draw mode starts on
    // and ends off, resign mode starts off and ends on. Changing either default breaks the checks
    // below.
    qvgtest::formChild<QCheckBox>(dlg, "drawModeCheckBox")->click();
    qvgtest::formChild<QCheckBox>(dlg, "resignModeCheckBox")->click();
    qvgtest::formChild<QRadioButton>(dlg, "twoSideRadioButton")->click();

    // A copy taken once after all the edits, so a control that overwrote another one's field would
    // show up here.
    const quorvel::GameConfig c = tourMng.getGameConfig();
    EXPECT_EQ(c.drawIfGameLengthOver, 0);
    EXPECT_EQ(c.scoreDrawFromPly, 40);
    EXPECT_EQ(c.scoreDrawPlyRange, 8);
    EXPECT_EQ(c.scoreDrawScoreRange, 15);
    EXPECT_EQ(c.scoreResignPlyRange, 6);
    EXPECT_EQ(c.scoreResignScore, -700);
    EXPECT_EQ(c.scoreResignMaterial, 3);
    EXPECT_EQ(c.scoreResignMaterialMode, 1);
    EXPECT_FALSE(c.scoreDrawMode);
    EXPECT_TRUE(c.scoreResignMode);
    EXPECT_FALSE(c.scoreResignOneSide);
    // The way back is tested too, since a radio pair wired on one side only would pass the first
    // check.
    qvgtest::formChild<QRadioButton>(dlg, "oneSideRadioButton")->click();
    EXPECT_TRUE(tourMng.getGameConfig().scoreResignOneSide);

    ASSERT_TRUE(tourFileWritten());
    Json::Value json;
    ASSERT_TRUE(quorvel::JsonSavable::loadFromJsonFile(tourPath, json, true));
    quorvel::GameConfig saved;
    // Loaded into a fresh configuration from the file's own key, which proves that the edits
    // reached the disk and not just the manager's memory.
    saved.load(json["game adjudication"]);
    EXPECT_EQ(saved.scoreResignScore, -700);
    EXPECT_EQ(saved.drawIfGameLengthOver, 0);
}

TEST_F(AdjudicationDlgTest, ResetGivesEveryDefaultAlsoThoseWithoutControls)
{
    // The first three fields have no control in the dialog, so a reset that merely set the
    // controls back would leave them as they are here. The draw start ply does have one and covers
    // the other half.
    quorvel::GameConfig config;
    config.mode = true;
    config.tablebase = false;
    config.tablebaseMaxPieces = 5;
    config.scoreDrawFromPly = 11;
    tourMng.setGameConfig(config);
    AdjudicationDlg dlg(nullptr);
    qvgtest::formChild<QPushButton>(dlg, "resetBtn")->click();

    const quorvel::GameConfig c = tourMng.getGameConfig();
    EXPECT_FALSE(c.mode);
    EXPECT_TRUE(c.tablebase);
    EXPECT_EQ(c.tablebaseMaxPieces, 10);
    EXPECT_EQ(c.scoreDrawFromPly, 300);
    // The open controls must follow the reset as well; otherwise they would go on showing 11 while
    // the manager holds 300.
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(dlg, "drawStartPlySpinBox")->value(), 300);
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(dlg, "resignScoreSpinBox")->value(), -1000);
    EXPECT_TRUE(tourFileWritten());
}

TEST_F(AdjudicationDlgTest, AServerButtonStoresItsNumber)
{
    AdjudicationDlg dlg(nullptr);
    // The numbers are what the settings keep: 0 for no server, 1 for chessdb, 2 for lichess. No
    // server comes last, so the 0 has to replace a 1 and cannot be just an initial value.
    qvgtest::formChild<QRadioButton>(dlg, "lichessRB")->click();
    EXPECT_EQ(settings->tour_adjudicationServer, 2);
    qvgtest::formChild<QRadioButton>(dlg, "chessdbRB")->click();
    EXPECT_EQ(settings->tour_adjudicationServer, 1);
    qvgtest::formChild<QRadioButton>(dlg, "noServerRB")->click();
    EXPECT_EQ(settings->tour_adjudicationServer, 0);
}

// A game copies the settings when it is made; the tick makes it under the
// records lock the setter takes, so edits reach the games started later.
TEST_F(AdjudicationDlgTest, EditsReachTheConfigurationNewGamesCopy)
{
    AdjudicationDlg dlg(nullptr);
    qvgtest::formChild<QSpinBox>(dlg, "adjudicationMaxGameLengthSpinBox")->setValue(250);
    // Taken only after the edit, because the setter locks the same mutex and std::mutex cannot be
    // locked twice by one thread. The field is then read directly, as a new game would find it.
    // Being declared after the dialog, the lock is released before the dialog is destroyed.
    std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
    EXPECT_EQ(tourMng.gameConfig.drawIfGameLengthOver, 250);
}
