// Variation editing: adding, continuing and deleting side lines of a game
// between humans, the records they leave in the game's own board, the PGN
// they give, and the two dialogs.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "board/scene/variationhelpdlg.h"
#include "board/scene/variationtaskdlg.h"
#include "common/formchild.h"
#include "scenebasictesthelper.h"

using namespace basictest;
using quorvel::Move;

namespace {

// Test fixture for editing side lines through the scene. A test puts moves on the board with
// sceneWithMoves, steps to a ply, switches editing on and enters alternatives. It then checks the
// result in two independent forms: the flat record list that history() copies from the game's own
// board, and the bracketed move text that moves() derives from the PGN. Dialog answers are queued
// with answerTask before the call that opens the dialog.
class VariationTest : public BasicSceneFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first. lastTask is static, so a choice made in one test
        // would otherwise still be preselected in the next; resetting it makes the tests
        // independent of their order.
        BasicSceneFixture::SetUp();
        VariationTaskDlg::lastTask = VariationTaskDlg::taskAdd;
    }

    // Builds a move from two square names such as "c7" and "c5"; nothing here checks that it is
    // legal on the current board.
    Move move(const char* from, const char* to) const { return Move(square(from), square(to)); }

    // Returns a copy taken under the board's dataMutex, so a test can keep the list and compare it
    // after the scene has changed the game again.
    std::vector<quorvel::Hist> history() const
    {
        quorvel::BoardCore* own = scene->getGame()->getBoard();
        std::lock_guard<std::mutex> guard(own->dataMutex);
        return own->histList;
    }

    std::string pgn() const
    {
        return scene->getGame()->toPgn(quorvel::Notation::san, quorvel::moveFormat,
                                       quorvel::CommentComputerInfoType::none, -1, true);
    }
    // The move text without blanks, line ends and comments.
    std::string moves() const
    {
        const std::string text = pgn();
        std::string out;
        int depth = 0;
        // The last "]\n" closes the header tags, and adding 2 steps over both characters to the
        // start of the move text.
        for (size_t i = text.rfind("]\n") + 2; i < text.size(); i++) {
            const char c = text[i];
            // depth counts open braces, so text inside a comment is dropped whole. Round brackets
            // are kept because they show where a side line begins and ends: "1. e4 e5 (1... c5)"
            // is reduced to a short string like "1.e4e5(c5)".
            if (c == '{') depth++;
            else if (c == '}') depth--;
            else if (depth == 0 && c != ' ' && c != '\n') out += c;
        }
        // Without the marker of a game that goes on.
        if (!out.empty() && out.back() == '*') out.pop_back();
        return out;
    }

    // Answers the next task dialog with one of its radio buttons.
    void answerTask(int task, bool accept = true)
    {
        // Registers the answer and returns; the dialog appears later, so this has to be called
        // before variation_edit(true). Task 0 ticks addRB, 1 ticks editRB and any other value
        // delRB. With accept false the button is still ticked but the dialog is rejected.
        qvgtest::whenShown<VariationTaskDlg>([task, accept](VariationTaskDlg* dlg) {
            QRadioButton* b = qvgtest::formChild<QRadioButton>(*dlg, task == 0 ? "addRB" : task == 1 ? "editRB" : "delRB");
            b->setChecked(true);
            if (accept)
                dlg->accept();
            else
                dlg->reject();
        });
    }

    // 1. e4 e5 (1... c5), the show board on c5 in the side line.
    void withOneVariation()
    {
        // After sceneWithMoves the board stands on e5, a main-line move, and here editing starts
        // adding without a task dialog to answer. c5 is then entered as the alternative to e5, and
        // leaving edit mode gives the three records e4, e5, c5 that the other tests start from.
        sceneWithMoves("e2e4 e7e5");
        scene->variation_edit(true);
        scene->variation_make(move("c7", "c5"));
        scene->variation_edit(false);
    }
};

}  // namespace

TEST_F(VariationTest, OnlyGamesBetweenHumansWithMovesCanBeEdited)
{
    // With no move played there is nothing to put a side line beside, so the request to edit is
    // ignored and the mode stays off.
    sceneWithMoves("");
    EXPECT_FALSE(scene->variation_isAble());
    scene->variation_edit(true);
    EXPECT_FALSE(scene->variation_mode());

    play("e2e4");
    EXPECT_TRUE(scene->variation_isAble());
    // The moves are the same as a moment ago; the changed game type alone is what makes editing
    // unavailable.
    scene->setGameTypeCopy(1);   // a tournament game
    EXPECT_FALSE(scene->variation_isAble());
    scene->variation_edit(true);
    EXPECT_FALSE(scene->variation_mode());
}

TEST_F(VariationTest, AddingASideLineAtTheLastMove)
{
    sceneWithMoves("e2e4 e7e5");
    EventRecorder events;
    scene->variation_edit(true);
    EXPECT_TRUE(scene->variation_mode());
    // Both navigation directions are blocked while editing, so the board cannot be walked away
    // from the point where the side line is being built.
    EXPECT_FALSE(scene->canGoBack());
    EXPECT_FALSE(scene->canGoNext());
    // Editing steps back one ply, because an alternative to e5 must be played from the position in
    // which e5 was played.
    EXPECT_EQ(scene->plies(), 1);   // the position after 1. e4
    EXPECT_EQ(scene->variation_infoString(), "Adding a variation to move 1. ... e5");
    EXPECT_EQ(events.count(CustomEventType::variationEdited), 1);

    scene->variation_make(move("c7", "c5"));
    std::vector<quorvel::Hist> h = history();
    // The list is flat: e4 and e5 stay at 0 and 1, and the side line's move is appended behind
    // them as record 2.
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[2].move.from, square("c7"));
    // Level 1 is one step below the main line, index 0 is the first side line at this move, and
    // flag 1 marks the record that opens a line.
    EXPECT_EQ(h[2].vr.level, 1);
    EXPECT_EQ(h[2].vr.index, 0);
    EXPECT_EQ(h[2].vr.flag, 1);
    EXPECT_EQ(scene->autoSaves, 1);
    ASSERT_EQ(events.count(CustomEventType::variationChanged), 1);
    // The event carries the game's id number, which lets a receiver tell which game changed.
    EXPECT_EQ(events.events.last().value, scene->getGame()->getIdNumber());
    EXPECT_EQ(moves(), "1.e4e5(c5)") << pgn();

    // A second side line at the same move gets the next index.
    scene->variation_edit(false);
    EXPECT_FALSE(scene->variation_mode());
    // Ply 2 is e5 again. Plies count from 1 and records from 0, so ply n shows record n - 1.
    scene->goMoveAtPly(2);
    scene->variation_edit(true);
    // Index 0 is taken by c5, so the new line is given 1 before any of its moves is entered.
    EXPECT_EQ(scene->variationIndex, 1);
    scene->variation_make(move("d7", "d6"));
    scene->variation_make(move("d2", "d4"));
    h = history();
    ASSERT_EQ(h.size(), 5u);
    EXPECT_EQ(h[3].vr.level, 1);
    EXPECT_EQ(h[3].vr.index, 1);
    EXPECT_EQ(h[3].vr.flag, 1);
    // d4 continues the line that d6 opened, so its flag is 0; only the opening record has 1.
    EXPECT_EQ(h[4].vr.flag, 0);
    EXPECT_EQ(moves(), "1.e4e5(c5)(d62.d4)") << pgn();

    // The ranges of the records.
    EXPECT_EQ(scene->variation_range(2), qMakePair(2, 2));
    // Record 4 is d4, and its line runs from d6 at 3 to d4 at 4. Asking about any record of a line
    // gives the whole line, while a main-line record such as 1 gives -1 for both ends and an empty
    // string.
    EXPECT_EQ(scene->variation_range(4), qMakePair(3, 4));
    EXPECT_EQ(scene->variation_range(1), qMakePair(-1, -1));
    EXPECT_EQ(scene->variation_rangeString(1), "");
    EXPECT_EQ(scene->variation_rangeString(4), "[1. ... d6, 2. d4]");
}

TEST_F(VariationTest, TheSavedGameIsCleanForPgnExtract)
{
    const QString tool = "/usr/games/pgn-extract";
    // The check needs an external program, so the test is skipped rather than failed on a machine
    // without it.
    if (!QFile::exists(tool)) GTEST_SKIP() << "pgn-extract is not installed";
    withOneVariation();
    const QString path = QString::fromStdString(dir.file("variation.pgn"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(pgn()));
    // Closing flushes the buffered text to disk; without it the other process could read an
    // incomplete file.
    file.close();
    QProcess p;
    p.start(tool, {"-r", path});
    ASSERT_TRUE(p.waitForFinished(30000));
    // Both output streams are joined, so a complaint is found whichever one it was written to, and
    // the whole report is printed when a check fails.
    const QString report = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << report.toStdString();
    // Every move, side lines included, is one pgn-extract can play.
    EXPECT_FALSE(report.contains("Failed")) << report.toStdString();
    // The first letter is left out so that "Illegal" and "illegal" both match; "rror" below does
    // the same for "Error".
    EXPECT_FALSE(report.contains("llegal")) << report.toStdString();
    EXPECT_FALSE(report.contains("rror")) << report.toStdString();
}

TEST_F(VariationTest, TakingBackRemovesTheLastAddedRecords)
{
    sceneWithMoves("e2e4 e7e5");
    scene->variation_edit(true);
    scene->variation_make(move("c7", "c5"));
    scene->variation_make(move("g1", "f3"));
    // Two main-line records plus c5 and Nf3. Each take-back removes the last one: 4, then 3, then
    // 2.
    EXPECT_EQ(history().size(), 4u);
    EXPECT_TRUE(scene->variation_takeBack());
    EXPECT_EQ(history().size(), 3u);
    EXPECT_TRUE(scene->variation_takeBack());
    EXPECT_EQ(history().size(), 2u);
    // With the side line gone the call refuses, so e4 and e5 cannot be removed this way.
    EXPECT_FALSE(scene->variation_takeBack());
    // The show board is back on the main line.
    EXPECT_EQ(scene->currentMoveString(false), "e5");
}

TEST_F(VariationTest, ContinuingPutsTheBoardAtTheEndOfTheLine)
{
    withOneVariation();
    // The task dialog offers to continue or delete a line because the board now stands on one of
    // its moves. The answer has to be queued before editing is switched on.
    scene->goMoveAtPly(3);   // on c5, inside the side line
    answerTask(VariationTaskDlg::taskContinue);
    scene->variation_edit(true);
    ASSERT_TRUE(scene->variation_mode());
    // The one move already in the line, c5, is counted from the start, so the next move is entered
    // behind it.
    EXPECT_EQ(scene->variationMoveCount, 1);
    scene->variation_make(move("g1", "f3"));
    std::vector<quorvel::Hist> h = history();
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[3].move.from, square("g1"));
    EXPECT_EQ(h[3].vr.level, 1);
    // Nf3 joins the existing line instead of opening another, hence flag 0 and a single pair of
    // brackets in the text.
    EXPECT_EQ(h[3].vr.flag, 0);
    EXPECT_EQ(moves(), "1.e4e5(c52.Nf3)") << pgn();

    // Taking back twice removes the line's last two moves from the game.
    EXPECT_TRUE(scene->variation_takeBack());
    // The second call removes c5, which was there before this edit began: when continuing,
    // take-back reaches the line's older moves too.
    EXPECT_TRUE(scene->variation_takeBack());
    EXPECT_EQ(history().size(), 2u);
    EXPECT_EQ(VariationTaskDlg::lastTask, VariationTaskDlg::taskContinue);
}

TEST_F(VariationTest, DeletingAsksFirst)
{
    withOneVariation();
    scene->goMoveAtPly(3);
    answerTask(VariationTaskDlg::taskDelete);
    // The returned object records whether the message box appeared and what it said, so the test
    // can check the question as well as its effect.
    auto no = qvgtest::answerMessageBox(QMessageBox::No, [] {});
    scene->variation_edit(true);
    EXPECT_TRUE(no->seen);
    // A range is written as first and last move. This line has one move, so c5 stands at both
    // ends.
    EXPECT_TRUE(no->text.contains("[1. ... c5, 1. ... c5]")) << no->text.toStdString();
    EXPECT_EQ(history().size(), 3u);
    EXPECT_FALSE(scene->variation_mode());

    // The refused attempt is followed by a fresh one: the board is put back on c5 and a new dialog
    // answer is queued, as each queued answer serves one dialog.
    scene->goMoveAtPly(3);
    answerTask(VariationTaskDlg::taskDelete);
    auto yes = qvgtest::answerMessageBox(QMessageBox::Yes);
    scene->variation_edit(true);
    EXPECT_TRUE(yes->seen);
    EXPECT_EQ(history().size(), 2u);
    // The board stood on ply 3, whose record is now deleted, so it must have moved to a ply that
    // still exists.
    EXPECT_LE(scene->plies(), 2);
}

TEST_F(VariationTest, ACancelledTaskDialogChangesNothing)
{
    withOneVariation();
    scene->goMoveAtPly(3);
    // The add button is ticked and the dialog then rejected, which shows that a ticked button has
    // no effect without acceptance.
    answerTask(VariationTaskDlg::taskAdd, false);
    scene->variation_edit(true);
    EXPECT_FALSE(scene->variation_mode());
    EXPECT_EQ(history().size(), 3u);
}

TEST_F(VariationTest, TheTaskDialogPreselectsTheLastTask)
{
    withOneVariation();
    scene->goMoveAtPly(3);
    // lastTask must be set before the dialog is built, because the ticked button is checked
    // straight after construction. The dialog is never shown; its controls are read directly.
    VariationTaskDlg::lastTask = VariationTaskDlg::taskDelete;
    VariationTaskDlg dlg(scene.get());
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(dlg, "delRB")->isChecked());
    EXPECT_EQ(dlg.windowTitle(), "Add/Edit Variations");
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(dlg, "addRB")->text().endsWith("1. ... c5"));
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "otherVariationLabel")->text(), "Current variation range: [1. ... c5, 1. ... c5]");
    qvgtest::formChild<QRadioButton>(dlg, "editRB")->setChecked(true);
    // The editRB button stands for taskContinue. Once getTask has answered, lastTask holds the new
    // choice too, ready for the next dialog.
    EXPECT_EQ(dlg.getTask(), VariationTaskDlg::taskContinue);
    EXPECT_EQ(VariationTaskDlg::lastTask, VariationTaskDlg::taskContinue);
}

TEST_F(VariationTest, TheHelpOpensOnlyWhileTheSettingIsOn)
{
    settings->showVariationHelp = true;
    sceneWithMoves("e2e4 e7e5");
    bool shown = false;
    // The watcher is set up before editing starts. It unticks the box before accepting, so the
    // checks below see the effect of the tick itself.
    qvgtest::whenShown<VariationHelpDlg>([&shown](VariationHelpDlg* dlg) {
        shown = true;
        // Unticking turns the setting off at once.
        qvgtest::formChild<QCheckBox>(*dlg, "showNextTimeCheckBox")->setChecked(false);
        dlg->accept();
    });
    scene->variation_edit(true);
    // The wait keeps the event loop turning until the dialog has been handled, and stops the test
    // here if it never appears.
    ASSERT_TRUE(qvgtest::waitFor([&] { return shown; }));
    EXPECT_FALSE(settings->showVariationHelp);
    QSettings file(iniPath, QSettings::IniFormat);
    // Read through a separate QSettings object with true as the default: if the key had not been
    // written to the file, this would yield true and fail.
    EXPECT_FALSE(file.value("showVariationHelp", true).toBool());

    scene->variation_edit(false);
    scene->goMoveAtPly(2);
    shown = false;
    // The second watcher expects nothing. It still accepts a dialog that does appear, so a failure
    // is reported instead of leaving the test stuck.
    qvgtest::whenShown<VariationHelpDlg>([&shown](VariationHelpDlg* dlg) {
        shown = true;
        dlg->accept();
    }, 500);
    scene->variation_edit(true);
    // The 600 here outlasts the 500 given to the watcher, so shown is checked, and goes out of
    // scope, after the watching has ended.
    qvgtest::spin(600);
    EXPECT_FALSE(shown);
}
