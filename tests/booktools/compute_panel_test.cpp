// The computed-book window offscreen: the button's states and the form,
// the progress line, the resume question and its answer, damaged resume
// files, an unknown engine and a whole Stockfish run.
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "board/scene/metatypes.h"
#include "book/polyglot/bookpolyglot.h"
#include "booktools/computing/resumefile.h"
#include "booktools/computingpanel/bookcomputingwidget.h"
#include "common/promptrecorder.h"
#include "common/settingsfixture.h"
#include "booktools/compute_testsupport.h"
#include "core/base/jsonable.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/pool/playermng.h"
#include "game/base/timecontroller.h"
#include "uikit/paths/patheditwidget.h"
#include "common/testdata.h"

using namespace computedbook;

namespace {

// Drives the book-building window through its child widgets, looked up by object name, and checks
// what they show and what a run leaves on disk. The fixture fills the settings first, because the
// window takes the values of its form from them when it is built. In most tests a scripted engine
// answers from a table and logs what it receives, so the searches sent can be counted. Progress
// depends on the polling helper, which delivers Qt events until a condition holds or the time is
// up; a plain sleep would leave the window standing still.
bool panelWaitFor(const std::function<bool()>& done, int maxMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents leaves deferred deletions alone when no event loop runs beneath it, so
        // they are sent by hand. Without this a window that deletes itself on close would never
        // go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The process id keeps test processes running side by side from sharing a name. The shell gets the
// fake engine's script, its mode, the table to answer from and the log to write as arguments.
std::string panelEngine(const std::string& name, const std::string& table, const std::string& log)
{
    const std::string full = "qvgpanel-" + name + "-" + std::to_string(::getpid());
    computetest::registerEngine(full, "/bin/sh", {qvgtest::sourceFile(QVG_FAKE_ENGINE), "table", table, log});
    return full;
}

// The settings hold the time control as JSON text, so a controller is set up and saved instead of
// spelling the text out.
QString panelTimer(quorvel::TimeControlMode mode, int value)
{
    quorvel::TimeController tc;
    tc.setup(mode, value, 60, 0, 0);
    return QString::fromStdString(quorvel::Jsonable::json2String(tc.saveToJson(), false));
}

// A test changes the settings it needs and then calls open(); a later change would miss the form.
class ComputePanelTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        qvgtest::SettingsFixture::SetUp();
        registerSceneMetaTypes();
        settings->computingbook_path = QString::fromStdString(dir.file("panel.bin"));
        settings->computingbook_timer = panelTimer(quorvel::TimeControlMode::depth, 1);
        // With one ply the tree is just the 20 first moves of the start position, which keeps the
        // runs short.
        settings->computingbook_maxply = 1;
        settings->computingbook_score = -500;
    }
    void TearDown() override
    {
        // The window goes before the base class tears down, since its destruction writes the form
        // back to the settings.
        window.reset();
        // Every engine of the window has gone with it.
        EXPECT_TRUE(panelWaitFor([] { return quorvel::playerMng.playerCount() <= before(); }, 10000));
        qvgtest::SettingsFixture::TearDown();
    }
    // The baseline is taken at the first call and kept for the whole process, so a player left
    // behind by one test does not raise the limit for the next.
    static size_t& before()
    {
        static size_t count = quorvel::playerMng.playerCount();
        return count;
    }
    void open()
    {
        // Called for its effect: the baseline has to be fixed before the window can start an
        // engine.
        before();
        window = std::make_unique<BookComputingWidget>(nullptr);
    }
    template <class T>
    T* child(const char* name) const
    {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString button() const { return child<QPushButton>("processingBtn")->text(); }
    QString progress() const { return child<QLabel>("progressLabel")->text(); }
    void click() { child<QPushButton>("processingBtn")->click(); }
    // An engine whose table the test writes.
    void useEngine(const std::string& name, const std::string& table)
    {
        tablePath = dir.file(name + ".table");
        logPath = dir.file(name + ".log");
        // The temporary stream closes at the end of this statement, so the table is complete
        // before an engine reads it.
        std::ofstream(tablePath) << table;
        settings->computingbook_engine = QString::fromStdString(panelEngine(name, tablePath, logPath));
    }

    std::unique_ptr<BookComputingWidget> window;
    std::string tablePath, logPath;
};

// The engine's -100 is for the side to move, so the move that led there gets 100. That lies above
// the thresholds of -500 and -400 used here, and the move enters the book.
const char* const panelAnswers = "position *\ninfo depth 1 score cp -100 nodes 10 pv a7a6\nbestmove a7a6\nend\n";

}  // namespace

// One button walks through a cycle: Start begins a run, Stop ends it at Done, and Done leads back
// to Start. An engine that never answers holds the run at its first node while the states are
// checked.
TEST_F(ComputePanelTest, TheButtonLeadsFromStartToStopToDoneAndBack)
{
    useEngine("silent", "position *\nend\n");   // no position is ever answered
    open();
    EXPECT_EQ(window->windowTitle(), "Build Opening Books by Computing");
    EXPECT_EQ(window->name, "bookcompdlg");
    EXPECT_EQ(button(), "Start");
    EXPECT_TRUE(child<QPushButton>("processingBtn")->isEnabled());
    EXPECT_FALSE(child<QWidget>("progressWidget")->isVisibleTo(window.get()));
    EXPECT_EQ(child<QSpinBox>("maxPlySpinBox")->value(), 1);
    EXPECT_EQ(child<QSpinBox>("scoreSpinBox")->value(), -500);
    EXPECT_EQ(child<QComboBox>("engineComboBox")->currentText(), settings->computingbook_engine);

    // Without a path there is nothing to start.
    auto* path = child<PathEditWidget>("pathEditWidget");
    path->setPath(QString());
    // The button's state is worked out from the path again when setupUI runs.
    window->setupUI();
    EXPECT_FALSE(child<QPushButton>("processingBtn")->isEnabled());
    path->setPath(settings->computingbook_path);
    window->setupUI();

    click();
    EXPECT_EQ(button(), "Stop");
    EXPECT_FALSE(child<QFrame>("setupFrame")->isEnabled());
    EXPECT_TRUE(child<QWidget>("progressWidget")->isVisibleTo(window.get()));
    EXPECT_FALSE(child<QProgressBar>("progressBar")->isVisibleTo(window.get()));
    ASSERT_TRUE(panelWaitFor([&] { return progress() == "#nodes: 20, depth: 1, #evaluated: 0, #ignored: 0"; }, 20000))
        << progress().toStdString();
    // Waiting for the search to reach the engine makes sure that Stop comes with a node in flight.
    ASSERT_TRUE(panelWaitFor([&] { return computetest::countLines(logPath, "go ") == 1; }, 20000));

    click();
    EXPECT_EQ(button(), "Done");
    // The stopped run leaves its resume file: a header of 64 bytes and 20 nodes of 16, 384 bytes
    // in all.
    EXPECT_EQ(computetest::fileSize(dir.file("panel.bin.tmp")), 64 + 16 * 20);
    EXPECT_FALSE(child<QFrame>("setupFrame")->isEnabled());
    click();
    EXPECT_EQ(button(), "Start");
    EXPECT_FALSE(child<QWidget>("progressWidget")->isVisibleTo(window.get()));
    EXPECT_TRUE(child<QFrame>("setupFrame")->isEnabled());
    // A second run in the window sends its first node like the first did.
    click();
    EXPECT_EQ(button(), "Stop");
    // The log still holds the line of the first run, so one new search makes two.
    ASSERT_TRUE(panelWaitFor([&] { return computetest::countLines(logPath, "go ") == 2; }, 20000));
    click();
    click();

    // No run follows this change, so the 4 reaches the settings through the window's destruction.
    child<QSpinBox>("maxPlySpinBox")->setValue(4);
    window.reset();
    EXPECT_EQ(settings->computingbook_maxply, 4);
    EXPECT_FALSE(settings->computingbook_timer.isEmpty());
}

TEST_F(ComputePanelTest, AStoppedRunIsResumedOnceWithItsOwnValues)
{
    useEngine("resume", panelAnswers);
    // A stopped run of its own: method 0, max ply 1, threshold -400; one
    // node was in flight.
    RunHeader h;
    h.method = methodForward;
    h.maxPly = 1;
    h.threshold = -400;
    std::vector<BNodes> nodes;
    std::unique_ptr<quorvel::BoardCore> start(quorvel::createBoard(quorvel::ChessVariant::standard));
    start->newGame("");
    std::vector<quorvel::MoveFull> moves;
    start->genLegalOnly(moves, start->side);
    for (size_t i = 0; i < moves.size(); ++i) {
        BNodes n;
        n.ply = 1;
        n.from = static_cast<int8_t>(moves[i].from);
        n.dest = static_cast<int8_t>(moves[i].dest);
        // Node 5 was sent but has no answer. The other 19 carry 100, the same score the scripted
        // engine yields, so all 20 end above the threshold.
        n.flags = i == 5 ? flagRequested : flagRequested | flagScored;
        n.score = i == 5 ? noScore : 100;
        nodes.push_back(n);
    }
    ASSERT_TRUE(storeTree(dir.file("panel.bin.tmp"), h, nodes));
    // Differs from the file's max ply on purpose: the 1 read from the form below must then come
    // from the file.
    settings->computingbook_maxply = 3;

    qvgtest::PromptRecorder prompts;
    open();
    EXPECT_TRUE(prompts.seen.empty());   // asked a second after opening
    ASSERT_TRUE(panelWaitFor([&] { return prompts.count(prompts::Kind::question) == 1; }, 10000));
    EXPECT_EQ(prompts.seen[0].title, "Resume");
    EXPECT_EQ(prompts.seen[0].text, "Do you want to resume last building?");
    EXPECT_EQ(child<QSpinBox>("maxPlySpinBox")->value(), 1);
    EXPECT_EQ(child<QSpinBox>("scoreSpinBox")->value(), -400);
    EXPECT_EQ(child<QComboBox>("methodComboBox")->currentIndex(), 0);
    // There is no click in this test; the answer to the question sets the run going.
    ASSERT_TRUE(panelWaitFor([&] { return button() == "Done"; }, 30000)) << progress().toStdString();
    EXPECT_EQ(prompts.count(prompts::Kind::question), 1);
    EXPECT_EQ(computetest::countLines(logPath, "go "), 1u);   // only the node in flight
    EXPECT_EQ(window->evaluated(), 20);
    EXPECT_EQ(progress(), "#nodes: 0, depth: 1, #evaluated: 20, #ignored: 0, #book nodes: 20");
    quorvel::BookPolyglot book;
    book.loadData(dir.file("panel.bin"));
    EXPECT_EQ(book.size(), 20);
    // A size of -1 means the file is gone: a finished run leaves nothing to resume.
    EXPECT_EQ(computetest::fileSize(dir.file("panel.bin.tmp")), -1);
}

TEST_F(ComputePanelTest, DamagedResumeFilesGiveAMessageAndNoQuestion)
{
    useEngine("damaged", panelAnswers);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Byte by byte: the magic 3E 57, method 0, max ply 2, a threshold of 0 in bytes 4 to 7 and a
    // node count of 2 from byte 8.
    std::string good(64, '\0');
    good[0] = 0x3E;
    good[1] = 0x57;
    good[3] = 2;
    good[8] = 2;
    BNodes a, b;
    a.from = 52;
    a.dest = 36;
    b.parent = 0;
    b.from = 12;
    b.dest = 28;
    good.append(reinterpret_cast<const char*>(&a), 16).append(reinterpret_cast<const char*>(&b), 16);
    std::string magic = good, empty = good.substr(0, 64), cycle = good, square = good;
    magic[0] = 0x3F;
    empty[8] = 0;
    cycle[64 + 4] = 1;        // the first node's parent is the second
    square[64 + 16 + 11] = 64;  // the second node's destination
    // The short file has 6 of the 32 node bytes its count calls for. The one with count 0 ends
    // after the header, so its length agrees and the count itself must be refused.
    const Case cases[] = {{"short", good.substr(0, 70)}, {"wrong magic", magic}, {"count 0", empty},
                          {"parent cycle", cycle}, {"square 64", square}};
    for (const auto& c : cases) {
        std::ofstream(dir.file("panel.bin.tmp"), std::ios::binary) << c.bytes;
        qvgtest::PromptRecorder prompts;
        open();
        auto* info = child<QLabel>("infoLabel");
        EXPECT_TRUE(info->isVisibleTo(window.get())) << c.what;
        EXPECT_TRUE(info->text().contains("damaged")) << c.what << " " << info->text().toStdString();
        // Nothing was loaded, so nothing is asked.
        EXPECT_EQ(window->nodeCount(), 0) << c.what;
        window.reset();
        EXPECT_TRUE(prompts.seen.empty()) << c.what;
    }
}

// The engine is registered like a good one, so the failure shows up when the run tries to start
// it, not when the window opens.
TEST_F(ComputePanelTest, AnEngineThatCannotRunEndsTheRunWithAMessage)
{
    const std::string name = "qvgpanel-missing-" + std::to_string(::getpid());
    computetest::registerEngine(name, dir.file("no-such-engine-program"));
    settings->computingbook_engine = QString::fromStdString(name);
    open();
    click();
    auto* info = child<QLabel>("infoLabel");
    ASSERT_TRUE(panelWaitFor([&] { return button() == "Done" && info->isVisibleTo(window.get()); }, 20000))
        << button().toStdString();
    // The message names the engine and what went wrong.
    EXPECT_TRUE(info->text().contains(QString::fromStdString(name) + " cannot be started"))
        << info->text().toStdString();
    EXPECT_FALSE(window->hasEngine());
}

// Two full plies are 20 first moves with 20 replies each. The engine scores the 400 leaves and the
// first moves take their scores from them, so the progress counts to 400 and not to 420.
TEST_F(ComputePanelTest, StockfishFillsTheFullTreeOfTwoPlies)
{
    const std::string stockfish = qvgtest::findProgram("stockfish");
    if (stockfish.empty()) GTEST_SKIP() << "program not installed: stockfish";
    const std::string name = "qvgpanel-stockfish";
    computetest::registerEngine(name, stockfish);
    settings->computingbook_engine = QString::fromStdString(name);
    settings->computingbook_maxply = 2;
    open();
    child<QComboBox>("methodComboBox")->setCurrentIndex(1);
    click();
    EXPECT_TRUE(child<QProgressBar>("progressBar")->isVisibleTo(window.get()));
    ASSERT_TRUE(panelWaitFor([&] { return button() == "Done"; }, 120000)) << progress().toStdString();
    EXPECT_TRUE(progress().startsWith("400 / 400, #book nodes: ")) << progress().toStdString();
    EXPECT_EQ(child<QProgressBar>("progressBar")->value(), 400);
    quorvel::BookPolyglot book;
    book.loadData(dir.file("panel.bin"));
    // The part after the first colon and space is the count alone: a text ending in "#book nodes:
    // 57" gives "57".
    EXPECT_EQ(QString::number(book.size()), progress().section(": ", 1));
}

TEST_F(ComputePanelTest, OneWindowAtATime)
{
    useEngine("one", panelAnswers);
    QPointer<BookComputingWidget> first = BookComputingWidget::showWindow(nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(BookComputingWidget::showWindow(nullptr), first.data());
    EXPECT_TRUE(first->testAttribute(Qt::WA_DeleteOnClose));
    first->close();
    // Closing only schedules the deletion; the pointer turns null once the helper has delivered
    // it.
    ASSERT_TRUE(panelWaitFor([&] { return first.isNull(); }, 5000));
    QPointer<BookComputingWidget> second = BookComputingWidget::showWindow(nullptr);
    ASSERT_TRUE(second);
    // The fixture's own window pointer is empty in this test, so TearDown would not delete this
    // one.
    delete second.data();
}
