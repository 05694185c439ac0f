// The perft window: its form, built-in runs that return to Start and
// release their job, Stop deep in a count, invalid FEN, closing mid-run,
// perft by a UCI engine (Stockfish, standard and Chess960), Debug against
// Stockfish and against a scripted engine with a wrong count, refusals.
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <map>

#include "common/faultengine.h"
#include "common/perftfile.h"
#include "common/promptrecorder.h"
#include "common/settingsfixture.h"
#include "core/base/enums.h"
#include "core/board/chessboard.h"
#include "core/board/chessboard960.h"
#include "dialogs/chess960/chess960positionselectordlg.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/toolengines/enginewatch.h"
#include "tools/perft/engineperft.h"
#include "tools/perft/perftwidget.h"
#include "common/testdata.h"
#include "window/childprocesses.h"

using namespace quorvel;

namespace {

// Gives each window test an engine list and a chess variant of its own. Both are process-wide
// globals, so SetUp clears the list, points its storage at a file in the test's directory and
// remembers the variant, and TearDown puts back what it can before the base fixture goes. A test
// fills the list with addEngine, creates a PerftWidget, then works its controls through PerftForm.
// Engines and variant have to be set before the widget is constructed, as every test here does.
class PerftWindow : public qvgtest::SettingsFixture {
protected:
    // The base SetUp runs first because dir, used for the JSON path, belongs to the settings
    // fixture. The list is cleared before the path changes, so engines left by an earlier test are
    // not in the new list.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        configMng.clear();
        configMng.setJsonPath(dir.file("engines.json"));
        savedVariant = chessVariant;
        chessVariant = ChessVariant::standard;
    }
    // Undoes SetUp in reverse: the variant and the engine list are reset while the settings
    // fixture still stands, and the base TearDown comes last.
    void TearDown() override
    {
        chessVariant = savedVariant;
        configMng.clear();
        configMng.setJsonPath(std::string());
        SettingsFixture::TearDown();
    }
    // Registers one engine under a name that also serves as the key for PerftForm::select. The
    // ASSERT inside leaves only this helper, not the calling test, so a failed insert shows up
    // again later as a select that returns false.
    void addEngine(const std::string& name, const std::string& command, Protocol protocol,
                   std::vector<std::string> arguments = {})
    {
        auto c = new Config;
        c->name = c->fullName = name;
        c->command = command;
        c->arguments = std::move(arguments);
        c->protocol = protocol;
        c->detailsPending = false;
        ASSERT_TRUE(configMng.insert(c, true));
    }
    ChessVariant savedVariant = ChessVariant::standard;
};

// Handles to the window's controls, found by object name. A control renamed in the form gives a
// null pointer here and a crash at its first use. Nothing is owned: the pointers die with the
// widget, so a PerftForm must not be used after its window is deleted or closed.
struct PerftForm {
    explicit PerftForm(PerftWidget* w)
        : run(w->findChild<QPushButton*>("runBtn")),
          task(w->findChild<QComboBox*>("taskComboBox")),
          threads(w->findChild<QSpinBox*>("coreSpinBox")),
          from(w->findChild<QSpinBox*>("depthFromSpinBox")),
          to(w->findChild<QSpinBox*>("depthToSpinBox")),
          fen(w->findChild<QLineEdit*>("fenLineEdit")),
          info(w->findChild<QLabel*>("infoLabel")),
          table(w->findChild<QTableView*>("tableView")),
          out(w->findChild<QPlainTextEdit*>("plainTextEdit")),
          standard(w->findChild<QRadioButton*>("stdRadioButton")),
          chess960(w->findChild<QRadioButton*>("chess960RadioButton")),
          window(w)
    {
    }
    void depths(int a, int b)
    {
        from->setValue(a);
        to->setValue(b);
    }
    // Starts and waits (bounded) until the window is back at Start.
    bool runToEnd(int ms = 120000)
    {
        run->click();
        const bool ended = QTest::qWaitFor([&] { return !window->isRunning() && !window->hasJob(); }, ms) &&
                           QTest::qWaitFor([&] { return run->text() == "Start"; }, 5000);
        // What the end itself wrote was posted after it.
        QCoreApplication::sendPostedEvents();
        return ended;
    }
    // Matches the whole text of column 0, so "Fault-exit" does not pick the row "Fault-exit7".
    // False, with the selection left as it was, when no row has that name.
    bool select(const QString& name)
    {
        for (int r = 0; r < table->model()->rowCount(); r++) {
            if (table->model()->index(r, 0).data().toString() == name) {
                table->selectRow(r);
                return true;
            }
        }
        return false;
    }
    // The root lines after the last "Perft depth" header.
    std::map<std::string, uint64_t> lastRootLines() const
    {
        std::map<std::string, uint64_t> roots;
        for (const QString& l : out->toPlainText().split('\n')) {
            if (l.startsWith("Perft depth")) roots.clear();
            std::string move;
            uint64_t count;
            if (EnginePerft::parseRootLine(l.toStdString(), move, count)) roots[move] = count;
        }
        return roots;
    }
    QPushButton* run;
    QComboBox* task;
    QSpinBox *threads, *from, *to;
    QLineEdit* fen;
    QLabel* info;
    QTableView* table;
    QPlainTextEdit* out;
    QRadioButton *standard, *chess960;
    PerftWidget* window;
};

}  // namespace

// Checks the defaults, which controls each task shows, and how the window treats the position
// field. The engine table matters only to the two engine tasks, so it is hidden for the built-in
// one, both at the start and after switching back.
TEST_F(PerftWindow, FormOpensAsItShould)
{
    auto w = new PerftWidget;
    PerftForm f(w);
    EXPECT_EQ(w->windowTitle(), "Perft");
    // Its own introduction, not the Benchmark window's.
    auto intro = w->findChild<QLabel*>("label");
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->text().startsWith("Perft counts")) << intro->text().toStdString();
    EXPECT_EQ(f.fen->text(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(f.threads->value(), 1);
    EXPECT_EQ(f.from->value(), 4);
    EXPECT_EQ(f.to->value(), 4);
    EXPECT_TRUE(f.standard->isChecked());
    EXPECT_EQ(f.run->text(), "Start");
    EXPECT_EQ(f.task->count(), 3);
    EXPECT_TRUE(f.table->isHidden());
    f.task->setCurrentIndex(PerftWidget::taskEngine);
    EXPECT_FALSE(f.table->isHidden());
    f.task->setCurrentIndex(PerftWidget::taskDebug);
    EXPECT_FALSE(f.table->isHidden());
    f.task->setCurrentIndex(PerftWidget::taskBuiltIn);
    EXPECT_TRUE(f.table->isHidden());
    // A language change keeps the user's position.
    f.fen->setText("8/8/8/8/8/8/8/K6k w - - 0 1");
    w->languageChange();
    EXPECT_EQ(f.fen->text(), "8/8/8/8/8/8/8/K6k w - - 0 1");
    // An empty position field has to leave Start disabled once the form is set up again.
    f.fen->clear();
    w->setupUI();
    EXPECT_FALSE(f.run->isEnabled());
    delete w;

    // Another variant ticks neither box and counts as Chess960.
    chessVariant = ChessVariant::xiangqi;
    // The variant was changed before this construction because the radio buttons take their state
    // from it when the window opens.
    w = new PerftWidget;
    PerftForm g(w);
    EXPECT_FALSE(g.standard->isChecked());
    EXPECT_FALSE(g.chess960->isChecked());
    g.fen->setText(QString::fromStdString(ChessBoard960::index2Fen(0)));
    g.depths(1, 1);
    ASSERT_TRUE(g.runToEnd());
    // At depth 1 every root move counts exactly one node, so the total must equal the number of
    // root lines. That checks the run without a fixed number for this start position.
    EXPECT_TRUE(g.out->toPlainText().contains("Total nodes: " + QString::number(g.lastRootLines().size())));
    delete w;
}

// A run shows every depth, returns to Start by itself and releases its job.
TEST_F(PerftWindow, BuiltInRunReturnsToStart)
{
    auto w = new PerftWidget;
    PerftForm f(w);
    f.threads->setValue(3);
    f.depths(4, 4);
    ASSERT_TRUE(f.runToEnd());
    const QString text = f.out->toPlainText();
    // 197281 is the well-known node count of the standard start position at depth 4. Three threads
    // share the work, so a root move counted twice or lost between them would change the sum.
    EXPECT_TRUE(text.contains("Total nodes: 197281"));
    // With from and to both 4 there is one depth, hence one header, and its 20 root lines are the
    // 20 first moves White has.
    EXPECT_EQ(text.count("Perft depth:"), 1);
    EXPECT_EQ(f.lastRootLines().size(), 20u);
    EXPECT_TRUE(text.contains("Perft completed, elapsed: "));
    EXPECT_TRUE(f.fen->isEnabled());

    // "clear" empties the panel a moment later.
    w->findChild<QToolButton*>("clearBtn")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.out->toPlainText().isEmpty(); }, 2000));
    delete w;
}

// Depth 8 from the start position has about 85 billion nodes, far more than can be counted within
// the waits, so the run can end only through Stop. That is also why no total may appear
// afterwards.
TEST_F(PerftWindow, StopEndsADeepCount)
{
    auto w = new PerftWidget;
    PerftForm f(w);
    f.threads->setValue(2);
    f.depths(8, 8);
    f.run->click();
    // Waiting for the header proves that the count itself is under way, so that Stop is tried on
    // working threads and not on a run still being prepared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.out->toPlainText().contains("Perft depth: 8"); }, 30000));
    // The button is relabelled a moment after the click: the count's first
    // line may come before that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.run->text() == "Stop"; }, 5000));
    f.run->click();
    // The job goes first; the closing message and the label follow through the event loop. Each is
    // therefore polled for by itself instead of being read right after the job has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->hasJob(); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.out->toPlainText().contains("Perft stopped, elapsed: "); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.run->text() == "Start"; }, 5000));
    EXPECT_FALSE(f.out->toPlainText().contains("Total nodes"));
    delete w;
}

// The first FEN is well formed but has no white king, the second is no FEN at all. Both must be
// refused within the click, so the state is read at once, without waiting. The typed text has to
// stay in the field for the user to correct.
TEST_F(PerftWindow, InvalidFenSaysSoInRed)
{
    auto w = new PerftWidget;
    PerftForm f(w);
    for (const char* fen : {"4k3/8/8/8/8/8/8/8 w - - 0 1", "not a position"}) {
        f.fen->setText(fen);
        f.run->click();
        EXPECT_FALSE(w->isRunning()) << fen;
        EXPECT_FALSE(w->hasJob());
        EXPECT_EQ(f.info->text(), "Error: invalid FEN");
        EXPECT_TRUE(f.info->styleSheet().contains("red"));
        EXPECT_EQ(f.fen->text(), fen);
    }
    // Lets the event loop turn for a moment, so that a label change or output posted by the
    // refused click would show up in the two checks below.
    QTest::qWait(30);
    EXPECT_EQ(f.run->text(), "Start");
    EXPECT_TRUE(f.out->toPlainText().isEmpty());
    delete w;
}

// Closing mid-run ends the job with the window; a new window then runs.
TEST_F(PerftWindow, ClosingMidRunThenANewWindowRuns)
{
    // Closing the window deletes it, so the test neither deletes it nor may touch it afterwards.
    // QPointer turns null when the widget is destroyed, which is what the wait below watches for.
    QPointer<PerftWidget> w = new PerftWidget;
    w->show();
    {
        // The inner block ends the form's life before the window closes, so its raw pointers
        // cannot be used on a destroyed widget.
        PerftForm f(w);
        f.threads->setValue(2);
        f.depths(9, 9);
        f.run->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.out->toPlainText().contains("Perft depth: 9"); }, 30000));
    }
    w->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 10000));
    // A job left over from the closed window could disturb or block this one. The run to depth 3
    // must give the full 8902 nodes of the start position.
    auto again = new PerftWidget;
    PerftForm g(again);
    g.depths(3, 3);
    ASSERT_TRUE(g.runToEnd());
    EXPECT_TRUE(g.out->toPlainText().contains("Total nodes: 8902"));
    delete again;
}

TEST_F(PerftWindow, PickupPutsTheChosenChess960Position)
{
    qvgtest::PromptRecorder prompts;
    QString chosen;
    // Stands in for the user: the dialog is accepted without being shown to anyone, and the
    // position it had selected is noted first. The field must then hold exactly that text,
    // whichever of the positions the dialog offered.
    prompts.onDialog = [&](QDialog* d) {
        chosen = static_cast<Chess960PositionSelectorDlg*>(d)->selectedFenString();
        return int(QDialog::Accepted);
    };
    auto w = new PerftWidget;
    PerftForm f(w);
    w->findChild<QToolButton*>("chess960StartPosBtn")->click();
    ASSERT_EQ(prompts.count(prompts::Kind::dialog), 1);
    EXPECT_FALSE(chosen.isEmpty());
    EXPECT_EQ(f.fen->text(), chosen);
    EXPECT_TRUE(f.chess960->isChecked());
    delete w;
}

// Both engine tasks must refuse before anything starts. Each pass tries no selection first and a
// WinBoard engine second, and expects a different message for each.
TEST_F(PerftWindow, EngineTasksRefuseWinBoardAndNoRow)
{
    addEngine("Fairymax", "/usr/games/fairymax", Protocol::wb);
    auto w = new PerftWidget;
    PerftForm f(w);
    for (int task : {PerftWidget::taskEngine, PerftWidget::taskDebug}) {
        f.task->setCurrentIndex(task);
        // Needed on the second pass, where the row chosen in the first would still be selected and
        // the wrong refusal would come up.
        f.table->clearSelection();
        f.run->click();
        EXPECT_FALSE(w->isRunning());
        EXPECT_EQ(f.info->text(), "Error: select a UCI engine in the table");
        ASSERT_TRUE(f.select("Fairymax"));
        f.run->click();
        EXPECT_FALSE(w->isRunning());
        EXPECT_TRUE(f.info->text().contains("not a UCI engine"));
        EXPECT_TRUE(f.info->styleSheet().contains("red"));
        EXPECT_FALSE(w->hasJob());
    }
    delete w;
}

// Perft by Stockfish gives the same root lines and totals as ours,
// standard and Chess960; Debug against it lists nothing.
TEST_F(PerftWindow, PerftByStockfishAndDebug)
{
    // The macro also declares the variable stockfish, which holds the program's path for the next
    // line.
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    addEngine("Stockfish", stockfish, Protocol::uci);
    auto w = new PerftWidget;
    PerftForm f(w);
    ASSERT_TRUE(f.select("Stockfish"));
    // The first position is rich in castling, captures, pins and promotions, where move generators
    // tend to disagree. The second is a Chess960 start, which needs the matching radio button, set
    // before the FEN is typed in.
    struct Case {
        bool chess960;
        std::string fen;
    } cases[] = {{false, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
                 {true, ChessBoard960::index2Fen(100)}};
    for (const auto& c : cases) {
        (c.chess960 ? f.chess960 : f.standard)->setChecked(true);
        f.fen->setText(QString::fromStdString(c.fen));
        f.depths(3, 3);
        f.task->setCurrentIndex(PerftWidget::taskBuiltIn);
        f.out->clear();
        ASSERT_TRUE(f.runToEnd());
        // The built-in count is kept as the yardstick for the engine run, root move by root move
        // and as a total.
        const auto ours = f.lastRootLines();
        // Takes what follows the first "Total nodes: " and cuts it at the line end: "Total nodes:
        // 97862" followed by more lines gives "97862".
        const QString ourTotal = f.out->toPlainText().section("Total nodes: ", 1, 1).section('\n', 0, 0);
        ASSERT_FALSE(ours.empty());

        f.task->setCurrentIndex(PerftWidget::taskEngine);
        f.out->clear();
        // Two depths, so that the run must ask the engine twice. Only the last depth's root lines
        // are compared, and that is again depth 3, the depth of the built-in count.
        f.depths(2, 3);
        ASSERT_TRUE(f.runToEnd());
        const QString text = f.out->toPlainText();
        EXPECT_TRUE(text.contains("Perft completed")) << text.toStdString();
        EXPECT_EQ(text.count("Perft depth:"), 2);
        EXPECT_EQ(f.lastRootLines(), ours) << c.fen;
        EXPECT_TRUE(text.contains("Total nodes: " + ourTotal)) << text.toStdString();

        // The range 2 to 3 is still set, but Debug works on the first depth alone, so this
        // compares depth 2.
        f.task->setCurrentIndex(PerftWidget::taskDebug);
        f.out->clear();
        ASSERT_TRUE(f.runToEnd());
        EXPECT_TRUE(f.out->toPlainText().contains("Differences: none")) << f.out->toPlainText().toStdString();
    }
    delete w;
}

// Debug against a scripted engine whose count of one move is wrong (and
// which lacks another) lists exactly those two moves.
TEST_F(PerftWindow, DebugListsTheCountsThatDiffer)
{
    // The board supplies the move list and the FEN, so the scripted answers use the same move
    // notation and the same position as the window.
    ChessBoard b;
    b.newGame("");
    std::vector<MoveFull> roots;
    b.genLegalOnly(roots, b.side);
    const std::string table = dir.file("perft.table");
    {
        // The inner block closes the stream, which writes the table to disk before the engine is
        // started and reads it.
        std::ofstream t(table);
        t << "position fen " << b.getFen(false, false) << "\n";
        for (const auto& m : roots) {
            const std::string move = b.toString_coordinate(m);
            if (move == "a2a3") continue;                              // left out
            t << move << ": " << (move == "e2e4" ? 31 : 20) << "\n";   // one count wrong
        }
        // The total agrees with the lines above: of the 20 moves one is left out, 18 count 20
        // nodes and e2e4 counts 31, so 18 * 20 + 31 = 391. The built-in count is 20 * 20 = 400.
        t << "\nNodes searched: 391\nend\n";
    }
    addEngine("Scripted", qvgtest::sourceFile(QVG_FAKE_ENGINE), Protocol::uci, {"table", table});
    auto w = new PerftWidget;
    PerftForm f(w);
    f.task->setCurrentIndex(PerftWidget::taskDebug);
    ASSERT_TRUE(f.select("Scripted"));
    f.depths(2, 5);   // Debug counts the first depth only
    ASSERT_TRUE(f.runToEnd(30000));
    const QString text = f.out->toPlainText();
    EXPECT_TRUE(text.contains("Debug depth 2: QVG 400 nodes, engine 391 nodes")) << text.toStdString();
    // The moves come in alphabetical order, and a dash stands for a move that one side does not
    // list. Any third difference would change the number in the first line.
    EXPECT_TRUE(text.contains("Differences: 2\na2a3: QVG 20, engine -\ne2e4: QVG 20, engine 31"))
        << text.toStdString();
    delete w;
}

// Tests the comparison and the line parser without a window or an engine. The maps cover the four
// cases: equal counts (a2a3, not listed), different counts (b2b3), a move only we have (c2c3) and
// a move only the engine has (d2d4).
TEST(PerftDifferences, ListsOnlyMovesThatDiffer)
{
    const std::map<std::string, uint64_t> ours = {{"a2a3", 1}, {"b2b3", 2}, {"c2c3", 3}};
    const std::map<std::string, uint64_t> theirs = {{"a2a3", 1}, {"b2b3", 5}, {"d2d4", 4}};
    EXPECT_EQ(PerftWidget::countDifferences(ours, theirs),
              QStringList({"b2b3: QVG 2, engine 5", "c2c3: QVG 3, engine -", "d2d4: QVG -, engine 4"}));
    EXPECT_TRUE(PerftWidget::countDifferences(ours, ours).isEmpty());

    std::string move;
    uint64_t count = 0;
    EXPECT_TRUE(EnginePerft::parseRootLine("e7e8q: 12", move, count));
    EXPECT_EQ(move, "e7e8q");
    EXPECT_EQ(count, 12u);
    // Each of these comes close to a root line: the engine's total has the same shape but no move,
    // then a missing count, a rank off the board, a prefix before the move and text after the
    // number. Accepting any of them would add false entries to the comparison.
    for (const char* bad : {"Nodes searched: 20", "e2e4:", "e2e9: 3", "info string e2e4: 3", "e2e4: 3x"}) {
        EXPECT_FALSE(EnginePerft::parseRootLine(bad, move, count)) << bad;
    }
}

// An engine that never answers: Stop ends it and the window returns to
// Start, also a Stop at once, while its program is still being launched;
// an engine that cannot start ends the run with the reason.
TEST_F(PerftWindow, EngineRunsEndOnStopAndOnAProgramThatCannotStart)
{
    addEngine("Silent", qvgtest::sourceFile(QVG_FAKE_ENGINE), Protocol::uci, {"silent"});
    addEngine("Missing", dir.file("no-such-engine"), Protocol::uci);
    auto w = new PerftWidget;
    PerftForm f(w);
    f.task->setCurrentIndex(PerftWidget::taskEngine);
    ASSERT_TRUE(f.select("Silent"));
    // On the first pass both clicks happen with no event processed between them, so the second
    // must act as Stop even if the button still reads "Start". The second pass waits until the run
    // has announced itself.
    for (bool atOnce : {true, false}) {
        f.out->clear();
        f.run->click();
        ASSERT_TRUE(w->isRunning());
        if (!atOnce) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return f.out->toPlainText().contains("Perft by engine starting..."); }, 5000));
        }
        f.run->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->hasJob(); }, 20000)) << atOnce;
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.out->toPlainText().contains("Perft stopped"); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.run->text() == "Start"; }, 5000));
    }

    ASSERT_TRUE(f.select("Missing"));
    f.out->clear();
    // Nobody presses Stop here: the run has to end by itself, and within the 20 seconds given.
    ASSERT_TRUE(f.runToEnd(20000));
    EXPECT_TRUE(f.out->toPlainText().contains("Error: Engine Missing cannot"))
        << f.out->toPlainText().toStdString();
    delete w;
}

// A perft by an engine that fails on demand at its first count: the run
// ends with the engine's name and what it did, leaves no process behind,
// and the window counts again with a sound engine.
TEST_F(PerftWindow, AFailingEngineEndsTheRunSayingWhatItDid)
{
    const std::string python = qvgtest::findProgram("python3");
    const std::string stockfish = qvgtest::findProgram("stockfish");
    // python3 runs the failing engine script, and Stockfish is the sound engine at the end.
    // Without either the test is skipped, not failed.
    if (python.empty() || stockfish.empty()) GTEST_SKIP() << "stockfish and python3 are needed";
    // The mode handed to the script, and what the window must say of it. The first four are ends
    // of the program or its output; the last two keep it running but never complete the UCI
    // handshake, so only a time limit can end them.
    struct Case {
        const char* mode;
        const char* said;
    } cases[] = {
        {"exit", "exited with code 3"},
        {"crash", "crashed (signal 11)"},
        {"exit7", "exited with code 7"},
        {"closeout", "closed its output"},
        {"mute", "sent no \"uciok\""},
        {"garbage", "sent no \"uciok\""},
    };
    for (const Case& c : cases) addEngine(std::string("Fault-") + c.mode, python,
                                          Protocol::uci, {qvgtest::sourceFile("tests/engine/fakeengine/faultengine.py"), c.mode, "0"});
    addEngine("Stockfish", stockfish, Protocol::uci);
    auto w = new PerftWidget;
    PerftForm f(w);
    f.task->setCurrentIndex(PerftWidget::taskEngine);
    // The engine fails at depth 1, so the error must also keep depths 2 and 3 from being tried.
    // The same range makes the sound engine finish with depth 3.
    f.depths(1, 3);
    const EngineWatchLimits saved = EngineWatch::limits();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The modes that fail the handshake must run into the limit, so it is made short for them.
        // The others get 20 seconds, so that a slow start of the interpreter is not reported as a
        // missing "uciok" in place of the fault under test.
        EngineWatch::limits().handshakeMs =
            qvgtest::FaultEngine::failsHandshake(c.mode) ? qvgtest::FaultEngine::handshakeFaultMs : 20000;
        ASSERT_TRUE(f.select(QString("Fault-") + c.mode));
        f.out->clear();
        const bool ended = f.runToEnd(60000);
        // Restored before the ASSERT below, which would leave the test at once: the limits are
        // shared by the whole process, and later tests would inherit the changed value.
        EngineWatch::limits() = saved;
        ASSERT_TRUE(ended) << c.mode << ": never ended";
        const std::string out = f.out->toPlainText().toStdString();
        EXPECT_NE(out.find(std::string("Error: Engine Fault-") + c.mode + " " + c.said), std::string::npos) << out;
        // The process may vanish slightly later than the window returns to Start, so the list of
        // children is polled until it is empty.
        EXPECT_TRUE(QTest::qWaitFor([] { return windowtest::childProcesses().empty(); }, 20000))
            << windowtest::childProcesses().size() << " engine processes left";
    }
    ASSERT_TRUE(f.select("Stockfish"));
    f.out->clear();
    ASSERT_TRUE(f.runToEnd(60000));
    EXPECT_TRUE(f.out->toPlainText().contains("Total nodes: 8902")) << f.out->toPlainText().toStdString();
    delete w;
}

// The window over the reference positions, the Chess960 ones (X-FEN
// castling rights) in Chess960 mode, typed in as a user does: the built-in
// count and Stockfish's both give the published totals. (Stockfish itself
// crashes on the impossible checker alignments: only the built-in counts them.)
TEST_F(PerftWindow, ReferencePositionsGiveThePublishedTotals)
{
    QVG_REQUIRE_DATA("perft/tricky.perft", path);
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    addEngine("Stockfish", stockfish, Protocol::uci);
    auto w = new PerftWidget;
    PerftForm f(w);
    ASSERT_TRUE(f.select("Stockfish"));
    const auto entries = qvgtest::readPerftFile(path);
    ASSERT_FALSE(entries.empty());
    for (const auto& e : entries) {
        if (e.id.rfind("asymmetrical", 0) == 0) continue;   // a right the board drops, see the core tests
        SCOPED_TRACE(e.id);
        (e.id.rfind("xfen", 0) == 0 ? f.chess960 : f.standard)->setChecked(true);
        f.fen->setText(QString::fromStdString(e.fen));
        int depth = 0;
        uint64_t count = 0;
        // The last entry of depth 3 or less wins, which is the deepest one when the depths are
        // listed in rising order: with counts for depths 1 to 5, depth 3 is used. This bounds the
        // time per position. An entry with deeper counts only leaves depth at 0 and fails the
        // check below.
        for (auto [d, n] : e.counts) {
            if (d <= 3) depth = d, count = n;
        }
        ASSERT_GT(depth, 0);
        f.depths(depth, depth);
        // Entries are sorted by how their id begins: rfind(x, 0) == 0 is true only for a match at
        // the very start.
        const bool impossible = e.id.rfind("align", 0) == 0 || e.id.rfind("ep-unrelated", 0) == 0;
        for (int task : {PerftWidget::taskBuiltIn, PerftWidget::taskEngine}) {
            if (impossible && task == PerftWidget::taskEngine) continue;
            f.task->setCurrentIndex(task);
            f.out->clear();
            ASSERT_TRUE(f.runToEnd());
            const QString text = f.out->toPlainText();
            // The number must be followed by a line end or by the end of the text. Otherwise an
            // expected 8902 would also be found in a wrong 89020.
            EXPECT_TRUE(text.contains("Total nodes: " + QString::number(count) + "\n") ||
                        text.endsWith("Total nodes: " + QString::number(count)))
                << "task " << task << ":\n" << text.toStdString();
        }
    }
    delete w;
}
