// The game dialogs in the real main window: their actions are connected and
// on, "Edit Board" puts the main board on the accepted FEN, "Add game" refuses an
// empty game, the Analysis menu and the on-the-fly button open the analysis
// dialog, the move list's symbol editor and the remover run their dialogs,
// and Game setup's edited starting board is where the game starts.
#include <QAction>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "common/formchild.h"
#include "app/window/mainwindow.h"
#include "board/scene/scene.h"
#include "board/view/tabboard.h"
#include "common/modalanswer.h"
#include "common/promptrecorder.h"
#include "common/stockfishlog.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "dialogs/analysis/analysedlg.h"
#include "dialogs/analysis/removecomputerinfodlg.h"
#include "dialogs/edit/editdlg.h"
#include "dialogs/moves/moveevaluationsymboldlg.h"
#include "dialogs/positioneditor/editwidget.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "setup/game/gamesetupdialog.h"
#include "setup/game/timecontrolwidget.h"
#include "setup/game/playerselectionwidget.h"
#include "panels/movelist/movelist.h"
#include "windowfixture.h"

namespace {

// Runs the tests on a main window that is shown and has finished its startup and data load. A test
// can therefore trigger actions at once and use the main game without waiting for it.
class GameDialogsWindowTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The variant is a global, so it is set before the window is made and does not depend on
        // what an earlier test left.
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        main = std::make_unique<MainWindow>();
        bool started = false;
        // Connected before show(), so the signal cannot be missed by the wait below.
        QObject::connect(main.get(), &MainWindow::signalStartupDone, [&started] { started = true; });
        main->show();
        // A failed assertion here leaves SetUp at once and marks the failure as fatal, so the test
        // body does not run on a window that is only half started.
        ASSERT_TRUE(windowtest::waitFor([&started] { return started; }, 20000));
        main->waitForDataLoad();
    }
    void TearDown() override
    {
        // The window goes before the games, so its boards and panels are gone when the games they
        // show are removed. The game list is global and would otherwise carry over into the next
        // test.
        main.reset();
        gameMng.removeAllGames();
        WindowFixture::TearDown();
    }
    // Returns a text instead of failing when there is no game or board. Tests poll this while a
    // new game is being set up, and the text simply does not match the wanted FEN until then.
    std::string mainStartFen() const
    {
        const quorvel::Game* game = main->mainGame();
        return game && game->getBoard() ? game->getBoard()->getStartingFen() : std::string("no game");
    }

    std::unique_ptr<MainWindow> main;
};

TEST_F(GameDialogsWindowTest, TheGameDialogActionsAreConnectedAndOn)
{
    ASSERT_NE(main->mainGame(), nullptr);
    // Each puts up its dialog (an empty game: "Add game" its message).
    qvgtest::PromptRecorder prompts;
    for (QAction* action :
         {windowtest::part(main, "actionEdit"), windowtest::part(main, "actionEditPGNTags"),
          windowtest::part(main, "actionExclusiveMoves"), windowtest::part(main, "actionRemoveMoveInfo"),
          windowtest::part(main, "actionAnalysis"), windowtest::part(main, "actionAddGame2Db")}) {
        SCOPED_TRACE(action->objectName().toStdString());
        EXPECT_TRUE(action->isEnabled());
        // Read anew for each action: the recorder keeps the earlier prompts, and each trigger has
        // to add exactly one, neither none nor a second.
        const size_t before = prompts.seen.size();
        action->trigger();
        EXPECT_EQ(prompts.seen.size(), before + 1);
    }
}

TEST_F(GameDialogsWindowTest, EditBoardSetsTheMainBoardToTheAcceptedFen)
{
    const std::string fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    const int tabs = main->tabCount();
    qvgtest::PromptRecorder prompts;
    bool seen = false;
    prompts.onDialog = [&](QDialog* dialog) {
        auto edit = qobject_cast<EditDlg*>(dialog);
        // Dialogs other than the editor are turned down, so an unexpected one cannot hold up the
        // test or count as seen.
        if (!edit) return int(QDialog::Rejected);
        seen = true;
        auto line = edit->findChild<QLineEdit*>("fenLineEdit");
        // With the old FEN selected, the first typed character replaces it. Typing by key events
        // goes through the line edit as a user's input does, where setText() would not send
        // textEdited.
        line->selectAll();
        QTest::keyClicks(line, QString::fromStdString(fen));
        return int(QDialog::Accepted);
    };
    windowtest::part(main, "actionEdit")->trigger();
    ASSERT_TRUE(seen);
    // A normal game's tab takes the position, as a pasted FEN does.
    ASSERT_TRUE(windowtest::waitFor([&] { return mainStartFen() == fen; }, 10000)) << mainStartFen();
    // The position goes into the tab that is already there; a new tab would raise the count.
    EXPECT_EQ(main->tabCount(), tabs);
}

TEST_F(GameDialogsWindowTest, AddGameRefusesAGameWithoutMoves)
{
    qvgtest::PromptRecorder prompts;
    windowtest::part(main, "actionAddGame2Db")->trigger();
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::warning);
    EXPECT_EQ(prompts.seen[0].text, "Error: Game is empty!\nCannot add this game to the database");
}

TEST_F(GameDialogsWindowTest, TheAnalysisMenuAndTheOnTheFlyButtonOpenTheDialog)
{
    // With no analyser chosen, the on-the-fly button has no engine to start and opens the dialog
    // instead. The Stockfish tests fill this list, and there the same action starts the analysis.
    settings->analysis_analysers.clear();
    qvgtest::PromptRecorder prompts;
    int dialogs = 0;
    prompts.onDialog = [&dialogs](QDialog* dialog) {
        dialogs += qobject_cast<AnalyseDlg*>(dialog) != nullptr;
        return int(QDialog::Rejected);
    };
    windowtest::part(main, "actionAnalysis")->trigger();
    EXPECT_EQ(dialogs, 1);
    windowtest::part(main, "actionAnalysisOnTheFly")->trigger();
    EXPECT_EQ(dialogs, 2);
}

TEST_F(GameDialogsWindowTest, GameSetupStartsFromTheEditedBoard)
{
    const QString fen = "4k3/8/8/8/8/8/3QP3/4K3 w - - 0 1";
    // Starts as an error text and is cleared only when the dialog appears, so a dialog that never
    // opens fails the test with this message.
    QString problem = "dialog not shown";
    qvgtest::whenShown<GameSetupDialog>([&](GameSetupDialog* d) {
        problem.clear();
        qvgtest::formChild<QCheckBox>(*d, "editCheckBox")->click();
        if (!qvgtest::formChild<EditWidget>(*d, "editWidget")->isVisible()) problem = "the editor is not shown";
        qvgtest::formChild<QLineEdit>(*d, "fenLineEdit")->setFocus();
        qvgtest::formChild<QLineEdit>(*d, "fenLineEdit")->selectAll();
        QTest::keyClicks(qvgtest::formChild<QLineEdit>(*d, "fenLineEdit"), fen);
        // A mismatch is only noted here and OK is still pressed. That closes the dialog and lets
        // trigger() return, and the assertion after it reports the problem.
        if (qvgtest::formChild<EditWidget>(*d, "editWidget")->getFenString() != fen) problem = "the editor is at " + qvgtest::formChild<EditWidget>(*d, "editWidget")->getFenString();
        qvgtest::formChild<QPushButton>(*d, "okBtn")->click();
    });
    windowtest::part(main, "actionSetupGame")->trigger();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    ASSERT_TRUE(windowtest::waitFor([&] { return mainStartFen() == fen.toStdString(); }, 10000)) << mainStartFen();
}

// Edits through the scene instead of the FEN line. Squares count from a8 = 0 along the rows, so 51
// = 6 * 8 + 3 is the seventh row from the top and the fourth file: d2.
TEST_F(GameDialogsWindowTest, GameSetupStartsFromABoardEditedWithPieces)
{
    QString problem = "dialog not shown";
    QString edited;
    qvgtest::whenShown<GameSetupDialog>([&](GameSetupDialog* d) {
        problem.clear();
        qvgtest::formChild<QCheckBox>(*d, "editCheckBox")->click();
        // A white queen dropped on d2 of the start position.
        qvgtest::formChild<EditWidget>(*d, "editWidget")->scene()->editingDuty(3, quorvel::QUEEN, quorvel::Side::white, 51);
        edited = qvgtest::formChild<EditWidget>(*d, "editWidget")->getFenString();
        // Clicking a disabled button does nothing, and the dialog would stay open with trigger()
        // waiting inside it. It is rejected instead, with the position kept for the message.
        if (!qvgtest::formChild<QPushButton>(*d, "okBtn")->isEnabled()) {
            problem = "OK is off for " + edited;
            d->reject();
            return;
        }
        qvgtest::formChild<QPushButton>(*d, "okBtn")->click();
        // A press of OK that is refused leaves the dialog visible; it is closed here for the same
        // reason, so the test fails instead of hanging.
        if (d->isVisible()) {
            problem = "OK left the dialog open on " + edited;
            d->reject();
        }
    });
    windowtest::part(main, "actionSetupGame")->trigger();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    // The queen has taken the place of the d2 pawn, which turns the second row into PPPQPPPP. Only
    // the start of the FEN, up to the side to move, is fixed here; the wait below compares it in
    // full.
    ASSERT_TRUE(edited.startsWith("rnbqkbnr/pppppppp/8/8/8/8/PPPQPPPP/RNBQKBNR w")) << edited.toStdString();
    ASSERT_TRUE(windowtest::waitFor([&] { return mainStartFen() == edited.toStdString(); }, 10000)) << mainStartFen();
}

TEST_F(GameDialogsWindowTest, TheMoveListsSymbolEditorAndTheRemoverRunTheirDialogs)
{
    qvgtest::PromptRecorder prompts;
    prompts.onDialog = [](QDialog* dialog) {
        auto symbols = qobject_cast<MoveEvaluationSymbolDlg*>(dialog);
        if (!symbols) return int(QDialog::Rejected);
        symbols->findChild<QRadioButton*>("goodRadioButton")->click();
        symbols->findChild<QPlainTextEdit*>("plainTextEdit")->setPlainText("strong");
        // The handler presses through the dialog itself and hands back its result, so the dialog's
        // own accept code runs before editMoveSymbols() reads the choice.
        symbols->accept();
        return symbols->result();
    };
    quorvel::Hist record;
    EXPECT_TRUE(main->editMoveSymbols("1. e4", &record));
    EXPECT_EQ(record.mes, quorvel::MoveEvaluationSymbol::good);
    EXPECT_EQ(record.comment, "strong");
    // Without a record to fill, the call has to report false.
    EXPECT_FALSE(main->editMoveSymbols("1. e4", nullptr));

    bool remover = false;
    // The handler is replaced, so the symbol answers above do not apply to the remover. Rejected
    // leaves the game as it is; only the kind of dialog matters here.
    prompts.onDialog = [&remover](QDialog* dialog) {
        remover = qobject_cast<RemoveComputerInfoDlg*>(dialog) != nullptr;
        return int(QDialog::Rejected);
    };
    main->removeComputerInfo();
    EXPECT_TRUE(remover);
}

// A symbol set on a move in the middle of a game: the view stays on that move,
// so next steps on from it; set on the last move, the view stays at the end.
TEST_F(GameDialogsWindowTest, TheViewStaysOnTheMoveWhoseSymbolWasSet)
{
    SceneBasic* scene = main->newGameWithContent(
        quorvel::ChessVariant::standard,
        "[Event \"E\"]\n[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 {out} Nc6 3. Bc4 Bc5 *\n", -1, true);
    ASSERT_NE(scene, nullptr);
    // The game has three moves by each side, so the view is at the end when the shown board has 6
    // plies. Stepping back before that could be undone by the loading.
    ASSERT_TRUE(windowtest::waitFor([&] { return quorvel::plyCount(scene->getShowBoard()) == 6; }, 10000));
    MoveList* list = nullptr;
    for (MoveList* candidate : main->findChildren<MoveList*>()) {
        // Move lists with a scene of their own are passed over; the one wanted here follows the
        // window's main scene.
        if (!candidate->hasOwnScene()) list = candidate;
    }
    ASSERT_NE(list, nullptr);
    qvgtest::PromptRecorder prompts;
    prompts.onDialog = [](QDialog* dialog) {
        auto symbols = qobject_cast<MoveEvaluationSymbolDlg*>(dialog);
        if (!symbols) return int(QDialog::Rejected);
        symbols->findChild<QRadioButton*>("goodRadioButton")->click();
        symbols->accept();
        return symbols->result();
    };
    // The position after 1. e4 e5 2. Nf3, with Black to move. It stops at the side to move, so the
    // fields behind it are not compared.
    const std::string fenAt3 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b";
    struct Case { int ply; int afterNext; };
    // From ply 3 of 6 the next step leads to 4. From ply 6 there is nothing further, so the view
    // stays at 6.
    for (const Case c : {Case{3, 4}, Case{6, 6}}) {
        SCOPED_TRACE(c.ply);
        main->goMoveAtPly(c.ply);
        ASSERT_EQ(quorvel::plyCount(scene->getShowBoard()), c.ply);
        list->editComment();
        const std::vector<quorvel::Hist> history = quorvel::historyCopy(scene->getGame()->getBoard());
        // Setting a symbol while the view is in the middle must not cut off the moves behind it.
        ASSERT_EQ(history.size(), 6u);
        // The history counts from 0, so ply 3 is entry 2, the move Nf3.
        EXPECT_EQ(history[static_cast<size_t>(c.ply - 1)].mes, quorvel::MoveEvaluationSymbol::good);
        EXPECT_EQ(quorvel::plyCount(scene->getShowBoard()), c.ply);
        if (c.ply == 3) {
            const std::string fen = scene->getShowBoard()->getFen(false, false);
            // Finding the text at position 0 makes this a test of the beginning of the FEN.
            EXPECT_EQ(fen.rfind(fenAt3, 0), 0u) << fen;
        }
        main->goNext();
        EXPECT_TRUE(windowtest::waitFor([&] { return quorvel::plyCount(scene->getShowBoard()) == c.afterNext; }, 10000))
            << quorvel::plyCount(scene->getShowBoard());
    }
    // The dialog's text was not touched, so the comment that came with Nf3 has to survive the new
    // symbol.
    EXPECT_EQ(quorvel::historyCopy(scene->getGame()->getBoard())[2].comment, "out");
}

// Removing the moves' comments from the middle of a game keeps the view
// on its move, so next steps on from there.
TEST_F(GameDialogsWindowTest, RemovingInfoKeepsTheViewOnItsMove)
{
    SceneBasic* scene = main->newGameWithContent(
        quorvel::ChessVariant::standard,
        "[Event \"E\"]\n[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 {out} Nc6 3. Bc4 Bc5 *\n", -1, true);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(windowtest::waitFor([&] { return quorvel::plyCount(scene->getShowBoard()) == 6; }, 10000));
    qvgtest::PromptRecorder prompts;
    prompts.onDialog = [](QDialog* dialog) {
        auto remover = qobject_cast<RemoveComputerInfoDlg*>(dialog);
        if (!remover) return int(QDialog::Rejected);
        // With each box checked, comments are part of what is removed, and the test does not need
        // to know which box stands for them.
        for (QCheckBox* box : remover->findChildren<QCheckBox*>()) box->setChecked(true);
        remover->accept();
        return remover->result();
    };
    main->goMoveAtPly(3);
    ASSERT_EQ(quorvel::plyCount(scene->getShowBoard()), 3);
    main->removeComputerInfo();
    // Entry 2 is Nf3, the move that carried "out" and also the one the view stands on.
    EXPECT_EQ(quorvel::historyCopy(scene->getGame()->getBoard())[2].comment, "");
    EXPECT_EQ(quorvel::plyCount(scene->getShowBoard()), 3);
    main->goNext();
    EXPECT_TRUE(windowtest::waitFor([&] { return quorvel::plyCount(scene->getShowBoard()) == 4; }, 10000))
        << quorvel::plyCount(scene->getShowBoard());
}

// ---- with Stockfish ----

class GameDialogsStockfishTest : public GameDialogsWindowTest {
protected:
    void SetUp() override
    {
        GameDialogsWindowTest::SetUp();
        // An assertion that fails in the base SetUp returns only from that function, so the
        // failure has to be looked up here before going on.
        if (HasFatalFailure()) return;
        // Skipping also leaves SetUp, but TearDown still runs, so it has to cope with an engine
        // that was not started.
        if (!stockfish.start(dir.file("engines.log"))) GTEST_SKIP() << "stockfish not installed";
        settings->analysis_analysers = QStringList({"Stockfish"});
    }
    // Analysis is stopped first, then the window and the games go, and only then does the wait for
    // the engine processes begin, since the games may still be using them. The base class repeats
    // the clean-up on a null window and an emptied list.
    void TearDown() override
    {
        if (main) main->analyseGameStop();
        main.reset();
        gameMng.removeAllGames();
        // An expectation and not an assertion, so the base TearDown still runs when a process
        // stays alive.
        EXPECT_TRUE(windowtest::waitFor([] { return windowtest::childProcesses().empty(); }, 15000));
        GameDialogsWindowTest::TearDown();
    }
    // Counts the log lines that contain the text. In the searches below, "> " stands before what
    // the engine says and "< " before what it is sent.
    int engineLines(const QString& text) const { return stockfish.linesWith(text).size(); }

    qvgtest::StockfishWithLog stockfish;
};

// A symbol set through the move list while Stockfish plays lands on the move
// it was asked for, though the engine answered while the dialog was open.
TEST_F(GameDialogsStockfishTest, AMoveSymbolSetWhileStockfishPlaysLandsOnItsMove)
{
    qvgtest::whenShown<GameSetupDialog>([](GameSetupDialog* d) {
        qvgtest::formChild<QComboBox>(*qvgtest::formChild<PlayerSelectionWidget>(*d, "m_whiteWidget"), "playerComboBox")->setCurrentText("Stockfish");
        // Stockfish takes White and moves first; the entry at index 0 leaves Black's moves to the
        // test, which plays one with tryMove() below.
        qvgtest::formChild<QComboBox>(*qvgtest::formChild<PlayerSelectionWidget>(*d, "m_blackWidget"), "playerComboBox")->setCurrentIndex(0);
        TimeControlWidget* tc = qvgtest::formChild<TimeControlWidget>(*d, "timeControlWidget");
        // The mode is looked up by its text, so its place in the list does not matter.
        qvgtest::formChild<QComboBox>(*tc, "m_tcComboBox")->setCurrentIndex(qvgtest::formChild<QComboBox>(*tc, "m_tcComboBox")->findText("All moves"));
        qvgtest::formChild<QComboBox>(*tc, "m_timeUnitComboBox")->setCurrentIndex(2);
        qvgtest::formChild<QSpinBox>(*tc, "timeSpinBox")->setValue(1);
        qvgtest::formChild<QDoubleSpinBox>(*tc, "m_incrementDoubleSpinBox")->setValue(1.0);
        qvgtest::formChild<QPushButton>(*d, "okBtn")->click();
    });
    windowtest::part(main, "actionSetupGame")->trigger();
    Scene* scene = qobject_cast<Scene*>(main->mainScene());
    ASSERT_NE(scene, nullptr);
    quorvel::Game* game = scene->getGame();
    ASSERT_NE(game, nullptr);
    // The first entry is Stockfish's opening move, whichever it chooses. The test may only move
    // for Black after it.
    ASSERT_TRUE(windowtest::waitFor([scene] { return scene->getShowBoard()->histList.size() == 1; }, 30000));
    // From 12 = 1 * 8 + 4 to 28 = 3 * 8 + 4, counted from a8. After a single white move e6 and e5
    // are still empty, so the move is legal against whatever opening was played.
    scene->tryMove(nullptr, 12, 28);   // e7-e5; Stockfish thinks again
    ASSERT_TRUE(windowtest::waitFor([scene] { return scene->getShowBoard()->histList.size() == 2; }, 10000));

    MoveList* list = nullptr;
    for (MoveList* candidate : main->findChildren<MoveList*>()) {
        if (!candidate->hasOwnScene()) list = candidate;
    }
    ASSERT_NE(list, nullptr);
    qvgtest::PromptRecorder prompts;
    bool answeredMeanwhile = false;
    prompts.onDialog = [game, &answeredMeanwhile](QDialog* dialog) {
        auto symbols = qobject_cast<MoveEvaluationSymbolDlg*>(dialog);
        if (!symbols) return int(QDialog::Rejected);
        // Holds the dialog open until the game has its third ply. Stockfish's answer thus arrives
        // between the opening of the dialog and its acceptance, which is the case under test.
        answeredMeanwhile = windowtest::waitFor([game] { return quorvel::plyCount(game->getBoard()) >= 3; }, 30000);
        symbols->findChild<QRadioButton*>("goodRadioButton")->click();
        symbols->accept();
        return symbols->result();
    };
    list->editComment();
    EXPECT_TRUE(answeredMeanwhile);
    // Works on a copy of the history, because the game goes on and may add moves while the entries
    // are checked.
    const std::vector<quorvel::Hist> history = quorvel::historyCopy(game->getBoard());
    ASSERT_GE(history.size(), 3u);
    // Entry 1 is e7-e5, the last move when the dialog was opened. Entry 2 came in meanwhile; a
    // symbol put on whatever move is last at the time of acceptance would land there.
    EXPECT_EQ(history[1].mes, quorvel::MoveEvaluationSymbol::good);
    EXPECT_EQ(history[0].mes, quorvel::MoveEvaluationSymbol::none);
    EXPECT_EQ(history[2].mes, quorvel::MoveEvaluationSymbol::none);
}

TEST_F(GameDialogsStockfishTest, OnTheFlyAnalysisGetsScores)
{
    Scene* scene = qobject_cast<Scene*>(main->mainScene());
    ASSERT_NE(scene, nullptr);
    windowtest::part(main, "actionAnalysisOnTheFly")->trigger();
    // Three lines of search output show that the engine is really searching and that its output
    // keeps coming, not just that it was started.
    ASSERT_TRUE(windowtest::waitFor([this] { return engineLines("> info depth") >= 3; }, 30000));
    EXPECT_EQ(scene->getGame()->getGameType(), quorvel::GameType::onTheFlyAnalysis);
    EXPECT_GE(engineLines("< go infinite"), 1);
}

TEST_F(GameDialogsStockfishTest, AllMovesAnalysisScoresEveryPly)
{
    SceneBasic* scene = main->newGameWithContent(
        quorvel::ChessVariant::standard,
        "[Event \"E\"]\n[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 *\n", -1, true);
    ASSERT_NE(scene, nullptr);
    // Five moves by each side make 10 plies. The wait goes through the window's main game, so it
    // also shows that the new game has become the main one.
    ASSERT_TRUE(windowtest::waitFor(
        [this] { return main->mainGame() && quorvel::plyCount(main->mainGame()->getBoard()) == 10; }, 10000))
        << quorvel::plyCount(scene->getGame()->getBoard()) << " " << (scene->getGame() == main->mainGame());
    quorvel::Game* game = main->mainGame();
    quorvel::TimeControllerRecord quick;
    quick.timeController.mode = quorvel::TimeControlMode::movetime;
    // Seconds here, milliseconds in the engine's command: 0.2 becomes the "go movetime 200" looked
    // for at the end.
    quick.timeController.time = 0.2;
    // Stored before the analysis dialog is opened, so the dialog starts with the short time.
    settings->analysis_timer = QString::fromStdString(quick.saveToJsonString());

    qvgtest::PromptRecorder prompts;
    prompts.onDialog = [](QDialog* dialog) {
        auto analyse = qobject_cast<AnalyseDlg*>(dialog);
        if (!analyse) return int(QDialog::Rejected);
        // The start button closes the dialog by itself, so the handler passes on the dialog's own
        // result instead of choosing one.
        analyse->findChild<QPushButton*>("startBtn")->click();
        return dialog->result();
    };
    windowtest::part(main, "actionAnalysis")->trigger();
    // Counts the moves that have at least one engine score. Each call takes a fresh copy of the
    // history, as the analysis is still writing to the game while this is polled.
    auto scored = [game] {
        int n = 0;
        for (const quorvel::Hist& h : quorvel::historyCopy(game->getBoard())) n += !h.engineScores.empty();
        return n;
    };
    // Ten searches of 0.2 seconds need about 2 seconds; the limit is far above that to leave room
    // for the engine's start and a slow machine.
    ASSERT_TRUE(windowtest::waitFor([&scored] { return scored() == 10; }, 90000)) << scored();
    // At least one search per ply. More are allowed, since only a lower bound is known for the
    // number of commands.
    EXPECT_GE(engineLines("< go movetime 200"), 10);
}

}  // namespace
