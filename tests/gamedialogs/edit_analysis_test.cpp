// "Analyse Current Game" over a scene that records what reaches it: the
// range the game gives, the modes, sides and range, what Start needs, the
// stored settings, the on-the-fly mode and the clear button's dialog.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "app/windowdialogs/engineselectorwidget.h"
#include "common/promptrecorder.h"
#include "dialogs/analysis/analysedlg.h"
#include "dialogs/analysis/removecomputerinfodlg.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "gamedialogsfixture.h"

namespace {

using gamedialogstest::GameDialogFixture;
using gamedialogstest::RecordingScene;
using quorvel::AnalyseMode;
using quorvel::TimeControlMode;

// Twenty knight moves each way: 40 plies.
std::string fortyPlies()
{
    // The eight-ply cycle brings every knight it moves back home, so five rounds of it stay legal
    // from the start position.
    std::string text = "[White \"A\"]\n[Black \"B\"]\n\n";
    const char* cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8", "Nc3", "Nc6", "Nb1", "Nb8"};
    for (int ply = 0; ply < 40; ply++) {
        // White's plies are the even ones, so ply 0 writes "1. ", ply 2 writes "2. " and ply 38
        // writes "20. ".
        if (ply % 2 == 0) text += std::to_string(ply / 2 + 1) + ". ";
        text += cycle[ply % 8];
        text += " ";
    }
    return text + "*\n";
}

// Every test here opens a scene first, then builds the dialog on it, sets widgets by their object
// names and clicks Start. What comes out is read from two places: the calls the scene recorded and
// the shared settings. Two engines are registered, but only one is stored as ticked, so Start has
// an engine without further setup.
class AnalyseDlgTest : public GameDialogFixture {
protected:
    void SetUp() override
    {
        GameDialogFixture::SetUp();
        // The engine registry is a global that outlives a test. Clearing it here and again in
        // TearDown keeps one test's engines out of the next.
        quorvel::configMng.clear();
        for (const char* name : {"alpha", "beta"}) {
            auto config = new quorvel::Config();
            config->name = config->fullName = name;
            config->command = std::string("/usr/games/") + name;
            config->protocol = quorvel::Protocol::uci;
            config->detailsPending = false;
            // A fatal failure in SetUp makes the test framework skip the test body, so no test
            // runs with half a registry.
            ASSERT_TRUE(quorvel::configMng.insert(config, true));
        }
        // Only beta is ticked. That is why the recorded calls carry just {"beta"}, and it leaves
        // alpha free to be ticked by the test of stored engine ticks.
        settings->analysis_analysers = QStringList({"beta"});
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the engines go first, then the base fixture.
        quorvel::configMng.clear();
        GameDialogFixture::TearDown();
    }

    // The lookup goes by type and object name through all descendants and gives null when either
    // does not match. Callers use the result unchecked, so the names must be kept in step with the
    // dialog's form.
    template <class T>
    static T* child(AnalyseDlg& dlg, const char* name)
    {
        return dlg.findChild<T*>(name);
    }
    static QPushButton* start(AnalyseDlg& dlg) { return child<QPushButton>(dlg, "startBtn"); }
    static EngineSelectorWidget* engines(AnalyseDlg& dlg)
    {
        return child<EngineSelectorWidget>(dlg, "engineSelectorWidget");
    }
};

TEST_F(AnalyseDlgTest, AGameWithoutMovesOffersOnlyOnTheFly)
{
    RecordingScene* scene = openGame("", true);
    AnalyseDlg dlg(scene, false, nullptr);
    EXPECT_TRUE(child<QRadioButton>(dlg, "onFlyRadioButton")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(dlg, "allMoveRadioButton")->isEnabled());
    // isHidden() reports whether the label itself was hidden. The tests never show the dialog, so
    // isVisible() would be false whatever the dialog decided.
    EXPECT_FALSE(child<QLabel>(dlg, "nomoveLabel")->isHidden());
    EXPECT_TRUE(child<QWidget>(dlg, "onFlyFrame")->isEnabled());
    EXPECT_FALSE(child<QWidget>(dlg, "allMoveFrame")->isEnabled());
}

TEST_F(AnalyseDlgTest, TheRangeFollowsTheGameAndTheShownPly)
{
    RecordingScene* scene = openGame(fortyPlies());
    // Checks the premise: if the reader stopped early, the range values below would say nothing
    // about the dialog.
    ASSERT_EQ(plies(scene->getGame()->getBoard()), 40);
    {
        AnalyseDlg dlg(scene, false, nullptr);
        EXPECT_TRUE(child<QRadioButton>(dlg, "allMoveRadioButton")->isChecked());
        EXPECT_TRUE(child<QLabel>(dlg, "nomoveLabel")->isHidden());
        EXPECT_EQ(child<QSpinBox>(dlg, "fromSpinBox")->value(), 0);
        EXPECT_EQ(child<QSpinBox>(dlg, "toSpinBox")->value(), 40);
    }
    // The range is compared in two dialogs, one built before this jump and one after it. The upper
    // end stays at the game's 40 plies, and only the lower end follows the shown position.
    scene->goMoveAtPly(12);
    ASSERT_EQ(plies(scene->getShowBoard()), 12);
    AnalyseDlg dlg(scene, false, nullptr);
    EXPECT_EQ(child<QSpinBox>(dlg, "fromSpinBox")->value(), 12);
    EXPECT_EQ(child<QSpinBox>(dlg, "toSpinBox")->value(), 40);
}

// Side lines are stored between the main line's moves: the range counts the
// main line, which is what the analysis walks.
TEST_F(AnalyseDlgTest, SideLinesDoNotCountInTheRange)
{
    // Eight main line moves (e4 e5 Nf3 Nc6 Bc4 Qg5 Nxg5 Nf6) and three side line moves (d6 d4, and
    // Nf6) make 11 stored entries.
    RecordingScene* scene =
        openGame("[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 Nc6 (2... d6 3. d4) (2... Nf6) 3. Bc4 Qg5 4. Nxg5 Nf6 *\n");
    ASSERT_EQ(plies(scene->getGame()->getBoard()), 11);
    // The position after 3. Bc4, with both side lines behind it.
    scene->goMoveAtPly(8);
    // The stored order up to here is e4 e5 Nf3 Nc6, then d6 d4 and Nf6 from the side lines, then
    // Bc4: eight entries, of which five are main line moves.
    ASSERT_EQ(plies(scene->getShowBoard()), 8);
    ASSERT_EQ(scene->getShowBoard()->histList.back().moveString, "Bc4");
    AnalyseDlg dlg(scene, false, nullptr);
    // 5 is 8 entries less the 3 side line moves, and 8 below is 11 less the same 3. Raw list sizes
    // would give 8 and 11.
    EXPECT_EQ(child<QSpinBox>(dlg, "fromSpinBox")->value(), 5);
    EXPECT_EQ(child<QSpinBox>(dlg, "toSpinBox")->value(), 8);
}

TEST_F(AnalyseDlgTest, ALongGameCapsTheRangeAt1000)
{
    RecordingScene* scene = openGame(fortyPlies());
    // Pads the history to 1500 entries with copies of its first record. The result is no playable
    // game, but its length is enough to pass the cap, and the change is made under the board's
    // lock.
    quorvel::withBoardLocked(scene->getGame()->getBoard(),
                             [](quorvel::BoardCore& b) { b.histList.resize(1500, b.histList.front()); });
    AnalyseDlg dlg(scene, false, nullptr);
    EXPECT_EQ(child<QSpinBox>(dlg, "toSpinBox")->value(), 1000);
}

TEST_F(AnalyseDlgTest, WhatStartHandsToTheScene)
{
    // One row: how to change a freshly opened dialog, and what the scene must then receive. The
    // replace flag defaults to false, so only the row that ticks the box names it.
    struct Case {
        const char* label;
        std::function<void(AnalyseDlg&)> set;
        AnalyseMode mode;
        bool white, black;
        int from, to, threshold;
        bool replace = false;
    };
    // While "all moves" is ticked the scene gets 0 to 100000, not the 0 to 40 shown in the spin
    // boxes for this game. An upper end that large leaves no move of the game out.
    const std::vector<Case> cases = {
        {"all moves", [](AnalyseDlg&) {}, AnalyseMode::comments, true, true, 0, 100000, 70},
        {"replacing the moves' own evaluations",
         [](AnalyseDlg& d) { child<QCheckBox>(d, "replaceEvalCheckBox")->setChecked(true); },
         AnalyseMode::comments, true, true, 0, 100000, 70, true},
        {"a range, white only",
         [](AnalyseDlg& d) {
             // The spin boxes take effect only after this tick is removed; then 3 and 9 reach the
             // scene as they are.
             child<QCheckBox>(d, "allMoveCheckBox")->setChecked(false);
             child<QSpinBox>(d, "fromSpinBox")->setValue(3);
             child<QSpinBox>(d, "toSpinBox")->setValue(9);
             child<QCheckBox>(d, "blackCheckBox")->setChecked(false);
         },
         AnalyseMode::comments, true, false, 3, 9, 70},
        {"blunders at 70",
         [](AnalyseDlg& d) { child<QRadioButton>(d, "blunderRB")->setChecked(true); },
         AnalyseMode::blunders, true, true, 0, 100000, 70},
        {"blunders at 3",
         [](AnalyseDlg& d) {
             child<QRadioButton>(d, "blunderRB")->setChecked(true);
             // Start writes the threshold into settings the whole loop shares. This row comes
             // last, so the rows that expect 70 run before 3 has been stored.
             child<QSpinBox>(d, "blunderThesholdSpinBox")->setValue(3);
         },
         AnalyseMode::blunders, true, true, 0, 100000, 3},
    };
    RecordingScene* scene = openGame(fortyPlies());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One scene serves every row, so its record is emptied first; the size check below then
        // proves one call for this click.
        scene->calls.clear();
        AnalyseDlg dlg(scene, false, nullptr);
        c.set(dlg);
        // click() does nothing on a disabled button, so without this check a refused setup would
        // show up only as a missing call.
        ASSERT_TRUE(start(dlg)->isEnabled());
        start(dlg)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // Fatal, because the next line indexes the first call.
        ASSERT_EQ(scene->calls.size(), 1u);
        const gamedialogstest::AnalysisCall& call = scene->calls[0];
        EXPECT_EQ(call.mode, c.mode);
        EXPECT_EQ(call.engines, QStringList({"beta"}));
        EXPECT_EQ(call.white, c.white);
        EXPECT_EQ(call.black, c.black);
        EXPECT_TRUE(call.forward);
        EXPECT_EQ(call.from, c.from);
        EXPECT_EQ(call.to, c.to);
        EXPECT_EQ(call.threshold, c.threshold);
        EXPECT_EQ(call.replaceEvaluations, c.replace) << "the default keeps a move's own evaluation";
        EXPECT_EQ(call.timeControl.timeController.mode, TimeControlMode::movetime);
        // The threshold is stored in every mode, including the comment rows that do not search for
        // blunders.
        EXPECT_EQ(settings->analysis_blunder_threshold, c.threshold);
    }
}

TEST_F(AnalyseDlgTest, StartNeedsAnEngineASideAndARange)
{
    RecordingScene* scene = openGame(fortyPlies());
    AnalyseDlg dlg(scene, false, nullptr);
    // Start is enabled at first, so each later refusal comes from the change made just before it.
    ASSERT_TRUE(start(dlg)->isEnabled());
    child<QCheckBox>(dlg, "whiteCheckBox")->setChecked(false);
    child<QCheckBox>(dlg, "blackCheckBox")->setChecked(false);
    EXPECT_FALSE(start(dlg)->isEnabled());
    // One side is enough; White stays unticked for the rest of the test.
    child<QCheckBox>(dlg, "blackCheckBox")->setChecked(true);
    child<QCheckBox>(dlg, "allMoveCheckBox")->setChecked(false);
    child<QSpinBox>(dlg, "fromSpinBox")->setValue(20);
    // From must be below to: 20 to 20 is an empty range and is refused, 20 to 21 is accepted.
    child<QSpinBox>(dlg, "toSpinBox")->setValue(20);
    EXPECT_FALSE(start(dlg)->isEnabled());
    child<QSpinBox>(dlg, "toSpinBox")->setValue(21);
    EXPECT_TRUE(start(dlg)->isEnabled());
    // Sides and range are valid at this point, so only the missing engine can disable Start.
    engines(dlg)->on_clearBtn_clicked();
    EXPECT_FALSE(start(dlg)->isEnabled());
    // On-the-fly mode drops the need for a side and a range, but not for an engine.
    child<QRadioButton>(dlg, "onFlyRadioButton")->click();
    EXPECT_FALSE(start(dlg)->isEnabled());
}

TEST_F(AnalyseDlgTest, OnTheFlyFromTheNormalDialogStartsWhateverTheAllMovesPartSays)
{
    RecordingScene* scene = openGame(fortyPlies());
    AnalyseDlg dlg(scene, false, nullptr);
    child<QCheckBox>(dlg, "whiteCheckBox")->setChecked(false);
    child<QCheckBox>(dlg, "blackCheckBox")->setChecked(false);
    child<QCheckBox>(dlg, "allMoveCheckBox")->setChecked(false);
    child<QSpinBox>(dlg, "fromSpinBox")->setValue(30);
    // No side, a range running from 30 down to 5 and the backward direction: the first two already
    // block Start in the all-moves mode, and none of them may show in the call below.
    child<QSpinBox>(dlg, "toSpinBox")->setValue(5);
    child<QRadioButton>(dlg, "backwardRadioButton")->setChecked(true);
    ASSERT_FALSE(start(dlg)->isEnabled());
    child<QRadioButton>(dlg, "onFlyRadioButton")->click();
    ASSERT_TRUE(start(dlg)->isEnabled());
    start(dlg)->click();
    ASSERT_EQ(scene->calls.size(), 1u);
    const gamedialogstest::AnalysisCall& call = scene->calls[0];
    EXPECT_EQ(call.mode, AnalyseMode::onfly);
    // On the fly sends fixed values: both sides, forward, 0 to 1000, with no time limit, whatever
    // the disabled part holds.
    EXPECT_TRUE(call.white && call.black && call.forward);
    EXPECT_EQ(call.from, 0);
    EXPECT_EQ(call.to, 1000);
    EXPECT_EQ(call.timeControl.timeController.mode, TimeControlMode::infinite);
}

TEST_F(AnalyseDlgTest, EmptySettingsGiveMovetimeEightAndInfiniteAndStartStoresBoth)
{
    // With both strings empty the values checked below can only be the dialog's own defaults.
    settings->analysis_timer.clear();
    settings->analysis_timerOnFly.clear();
    RecordingScene* scene = openGame(fortyPlies());
    AnalyseDlg dlg(scene, false, nullptr);
    // The dialog is in all-moves mode, yet Start has to store the on-the-fly timer as well.
    start(dlg)->click();
    quorvel::TimeControllerRecord allMoves, onFly;
    ASSERT_TRUE(allMoves.loadFromJsonString(settings->analysis_timer.toStdString()));
    ASSERT_TRUE(onFly.loadFromJsonString(settings->analysis_timerOnFly.toStdString()));
    EXPECT_EQ(allMoves.timeController.mode, TimeControlMode::movetime);
    EXPECT_DOUBLE_EQ(allMoves.timeController.time, 8);
    EXPECT_EQ(onFly.timeController.mode, TimeControlMode::infinite);
    // The stored text holds no double quotes, although loadFromJsonString reads it back. Anything
    // else that reads this setting must expect that form.
    EXPECT_FALSE(settings->analysis_timer.contains('"'));
}

TEST_F(AnalyseDlgTest, EngineTicksAndTheThreatBoxAreStoredAtOnceAndKeptOnCancel)
{
    RecordingScene* scene = openGame(fortyPlies());
    {
        AnalyseDlg dlg(scene, false, nullptr);
        EngineSelectorModel* model = engines(dlg)->model;
        // Rows are searched by engine name, so the test does not depend on how the model sorts
        // them.
        for (int row = 0; row < model->rowCount(); row++) {
            if (model->getConfig(row)->name == "alpha") {
                // Goes through setData with the check role, the same route an item view takes when
                // a box is clicked.
                model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
            }
        }
        child<QCheckBox>(dlg, "onFlyThreatCheckBox")->setChecked(true);
        // Cancel comes after both changes, so finding them in the settings shows they were not
        // waiting for Start.
        dlg.reject();
    }
    QStringList stored = settings->analysis_analysers;
    // Sorted because the order of the stored names is not part of what is tested.
    stored.sort();
    EXPECT_EQ(stored, QStringList({"alpha", "beta"}));
    EXPECT_TRUE(settings->analysis_threat);
    EXPECT_TRUE(scene->calls.empty());
}

TEST_F(AnalyseDlgTest, TheOnTheFlyModeOnlyStoresTheSettings)
{
    RecordingScene* scene = openGame(fortyPlies());
    // With the second argument true, Start only accepts and saves; the same click with false would
    // make the scene start an analysis.
    AnalyseDlg dlg(scene, true, nullptr);
    EXPECT_TRUE(child<QRadioButton>(dlg, "onFlyRadioButton")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(dlg, "allMoveRadioButton")->isEnabled());
    child<QSpinBox>(dlg, "blunderThesholdSpinBox")->setValue(55);
    start(dlg)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(scene->calls.empty());
    EXPECT_EQ(settings->analysis_blunder_threshold, 55);
    EXPECT_FALSE(settings->analysis_timerOnFly.isEmpty());
}

TEST_F(AnalyseDlgTest, ClearGameInfoRunsTheRemoverAndChangesNothingHere)
{
    RecordingScene* scene = openGame(fortyPlies());
    qvgtest::PromptRecorder prompts;
    bool remover = false;
    // The recorder passes the dialog to this callback instead of waiting for a user, and the
    // returned value serves as the answer.
    prompts.onDialog = [&remover](QDialog* dialog) {
        // qobject_cast gives null for any other class, so the flag shows which dialog was opened
        // and not merely that one was.
        remover = qobject_cast<RemoveComputerInfoDlg*>(dialog) != nullptr;
        return int(QDialog::Rejected);
    };
    AnalyseDlg dlg(scene, false, nullptr);
    child<QPushButton>(dlg, "clearGameInfoBtn")->click();
    EXPECT_TRUE(remover);
    EXPECT_TRUE(dlg.isEnabled());
    // 0 is the result before a dialog is finished and also the value of Rejected, so this shows
    // only that the dialog was not accepted.
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_TRUE(scene->calls.empty());
}

}  // namespace
