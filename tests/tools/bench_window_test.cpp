// The benchmark window and its engine table: the table's columns, defaults,
// edits and sorting; runs of real programs (Stockfish's bench, the scripted
// engine, fairymax) with Stop, late finish reports, refusals and the view's
// follow rule.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextBlock>

#include <fstream>
#include <thread>

#include "common/settingsfixture.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "tools/benchmark/benchmarkenginetablemodel.h"
#include "tools/benchmark/benchmarkwidget.h"
#include "tools/benchmark/outputbatch.h"
#include "common/testdata.h"
#include "tools/benchmark/toolwindowparts.h"
#include "window/childprocesses.h"

using namespace quorvel;

namespace {

// Engines in the configuration list for one test, taken out again after it.
class BenchConfigs : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        configMng.clear();
        enginesFile = dir.file("engines.json");
        configMng.setJsonPath(enginesFile);
    }
    void TearDown() override
    {
        configMng.clear();
        configMng.setJsonPath(std::string());
        SettingsFixture::TearDown();
    }
    Config* add(const std::string& name, const std::string& command, Protocol protocol,
                const std::string& benchmark = std::string())
    {
        auto c = new Config;
        c->name = name;
        c->fullName = name;
        c->command = command;
        c->protocol = protocol;
        c->benchmark = benchmark;
        c->workingFolder = dir.path();
        c->detailsPending = false;
        EXPECT_TRUE(configMng.insert(c, true)) << name;
        return configMng.get(name);
    }
    static QStringList column(const QAbstractItemModel& m, int col)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); r++) out << m.data(m.index(r, col)).toString();
        return out;
    }
    std::string enginesFile;
};

// The window's widgets by their object names.
struct BenchForm {
    explicit BenchForm(BenchmarkWidget* w)
        : table(w->findChild<QTableView*>("tableView")),
          line(w->findChild<QLineEdit*>("lineEdit")),
          run(w->findChild<QPushButton*>("runBtn")),
          out(w->findChild<QPlainTextEdit*>("plainTextEdit"))
    {
    }
    // Selects the row of the engine named name.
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
    QTableView* table;
    QLineEdit* line;
    QPushButton* run;
    QPlainTextEdit* out;
};

// Parameters of /bin/sh that say "started" once the program runs, so a
// test waits for that instead of for time.
std::string benchStarted(const std::string& command)
{
    return "-c \"echo started; exec " + command + "\"";
}

std::string benchReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

QString benchNodesLine(const QString& text)
{
    for (const QString& l : text.split('\n')) {
        if (l.startsWith("Nodes searched")) return l.trimmed();
    }
    return QString();
}

}  // namespace

using BenchModel = BenchConfigs;

TEST_F(BenchModel, ColumnsDefaultsAndEdits)
{
    add("Stockfish 16", "/usr/games/stockfish", Protocol::uci);
    Config* lc0 = add("Leela", "/opt/lc0", Protocol::uci);
    Option weights;
    weights.name = "WeightsFile";
    weights.lowerName = "weightsfile";
    lc0->optionList.push_back(weights);
    add("Crafty", "/opt/crafty", Protocol::wb, "bench 3");
    Config* human = new Config;
    human->name = "Human";
    human->fullName = Config::humanFullName;
    configMng.insert(human, true);
    // Borrowed over the local network: nothing here to run.
    auto* borrowed = new Config;
    borrowed->name = borrowed->fullName = "rm:ann:Stockfish";
    borrowed->protocol = Protocol::uci;
    borrowed->netEngine = true;
    borrowed->detailsPending = false;
    ASSERT_TRUE(configMng.insert(borrowed, true));

    BenchmarkEngineTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Parameters");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Cmd");
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), "2");
    EXPECT_EQ(model.flags(model.index(0, 1)) & Qt::ItemIsEditable, Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsDropEnabled);

    for (int r = 0; r < model.rowCount(); r++) {
        const QString name = model.index(r, 0).data().toString();
        const QString params = model.index(r, 1).data().toString();
        EXPECT_EQ(params, name == "Leela" ? "benchmark" : name == "Crafty" ? "bench 3" : "bench") << name.toStdString();
        EXPECT_FALSE(name.contains("Human"));
        EXPECT_FALSE(name.startsWith("rm:"));
    }

    // The same text saves nothing; a new one is stored and saved.
    const QModelIndex params = model.index(0, 1);
    EXPECT_FALSE(model.setData(params, params.data()));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(enginesFile)));
    EXPECT_FALSE(model.setData(model.index(0, 0), "renamed"));
    EXPECT_TRUE(model.setData(params, "bench 16 1 10"));
    EXPECT_EQ(params.data().toString(), "bench 16 1 10");
    EXPECT_NE(benchReadFile(enginesFile).find("bench 16 1 10"), std::string::npos);
}

TEST_F(BenchModel, SortsNamesWithoutCaseAndTheRestByBytes)
{
    add("beta", "/b/Zed", Protocol::uci, "b");
    add("Alpha", "/b/alpha", Protocol::uci, "B");
    add("gamma", "/b/Beta", Protocol::uci, "a");
    BenchmarkEngineTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct Case {
        int column;
        Qt::SortOrder order;
        QStringList names;
    } cases[] = {
        {0, Qt::AscendingOrder, {"Alpha", "beta", "gamma"}},
        {0, Qt::DescendingOrder, {"gamma", "beta", "Alpha"}},
        {2, Qt::AscendingOrder, {"gamma", "beta", "Alpha"}},   // "/b/Beta" < "/b/Zed" < "/b/alpha"
        {1, Qt::AscendingOrder, {"Alpha", "gamma", "beta"}},   // "B" < "a" < "b"
        {1, Qt::DescendingOrder, {"beta", "gamma", "Alpha"}},
    };
    for (const auto& c : cases) {
        model.sortTable(c.column, c.order);
        EXPECT_EQ(column(model, 0), c.names) << c.column << " " << c.order;
    }
    model.sortTable(5, Qt::AscendingOrder);   // no such column: unchanged
    EXPECT_EQ(column(model, 0), cases[4].names);
    // Another model re-sorts with the last column and order.
    BenchmarkEngineTableModel other;
    other.sortTable();
    EXPECT_EQ(column(other, 0), cases[4].names);
}

using BenchRun = BenchConfigs;

TEST_F(BenchRun, SelectingARowFillsTheCommandLine)
{
    add("Engine", "/usr/games/stockfish", Protocol::uci, "bench");
    auto w = new BenchmarkWidget;
    BenchForm f(w);
    ASSERT_TRUE(f.select("Engine"));
    EXPECT_EQ(f.line->text(), "/usr/games/stockfish bench");
    EXPECT_TRUE(f.run->isEnabled());
    auto* model = qobject_cast<BenchmarkEngineTableModel*>(f.table->model());
    model->setData(model->index(0, 1), "");
    f.table->clearSelection();
    EXPECT_EQ(f.line->text(), "");
    EXPECT_FALSE(f.run->isEnabled());
    ASSERT_TRUE(f.select("Engine"));
    EXPECT_EQ(f.line->text(), "/usr/games/stockfish");   // no trailing space
    delete w;
}

// A blank command or no row starts nothing: the window stays idle and says why.
TEST_F(BenchRun, RefusesABlankCommandAndNoRow)
{
    add("Engine", "/usr/games/stockfish", Protocol::uci, "bench");
    auto w = new BenchmarkWidget;
    BenchForm f(w);
    ASSERT_TRUE(f.select("Engine"));
    f.line->setText("   ");
    w->setupUI();
    ASSERT_TRUE(f.run->isEnabled());
    f.run->click();
    EXPECT_FALSE(w->isRunning());
    QTest::qWait(30);
    EXPECT_EQ(f.run->text(), "Run");
    EXPECT_TRUE(f.out->toPlainText().contains("Error: the command line is empty"));

    f.table->clearSelection();
    f.line->setText("/usr/games/stockfish bench");
    w->setupUI();
    f.run->click();
    EXPECT_FALSE(w->isRunning());
    EXPECT_TRUE(f.out->toPlainText().contains("Error: select an engine to run"));
    delete w;
}

// Stockfish's bench through the window prints the node count of a direct run.
TEST_F(BenchRun, StockfishBenchAsItsDirectRun)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QProcess direct;
    direct.setProcessChannelMode(QProcess::MergedChannels);
    direct.start(QString::fromStdString(stockfish), {"bench", "16", "1", "6"});
    ASSERT_TRUE(direct.waitForFinished(120000));
    const QString expected = benchNodesLine(QString::fromUtf8(direct.readAll()));
    ASSERT_FALSE(expected.isEmpty());

    add("Stockfish", stockfish, Protocol::uci, "bench 16 1 6");
    auto w = new BenchmarkWidget;
    BenchForm f(w);
    ASSERT_TRUE(f.select("Stockfish"));
    f.run->click();
    ASSERT_TRUE(w->isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isRunning(); }, 120000));
    EXPECT_EQ(benchNodesLine(f.out->toPlainText()), expected);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.run->text() == "Run" && f.line->isEnabled(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->parkedCount() == 0; }, 10000));
    delete w;
}

// A program that ends by itself badly says how, naming the engine of the
// row; one that ends well adds no error.
TEST_F(BenchRun, AProgramThatEndsBadlySaysHow)
{
    add("Faulty", "/bin/sh", Protocol::uci, "");
    auto w = new BenchmarkWidget;
    BenchForm f(w);
    const struct {
        const char* command;
        const char* said;   // empty: no error line
    } cases[] = {
        {"/bin/sh -c \"echo half; exit 7\"", "Error: Engine Faulty exited with code 7"},
        {"/bin/sh -c \"echo half; kill -SEGV $$\"", "Error: Engine Faulty crashed (signal 11)"},
        {"/bin/sh -c \"echo all\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(f.select("Faulty"));
        f.line->setText(c.command);
        f.out->clear();
        f.run->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isRunning(); }, 30000));
        QCoreApplication::sendPostedEvents();
        const QString out = f.out->toPlainText();
        EXPECT_TRUE(out.contains("half") || out.contains("all")) << out.toStdString();
        if (*c.said) {
            EXPECT_TRUE(out.contains(c.said)) << out.toStdString();
        } else {
            EXPECT_FALSE(out.contains("Error")) << out.toStdString();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->parkedCount() == 0; }, 10000));
    }
    delete w;
}

// Stop writes the protocol's stop word then "quit": "stop" to a UCI
// engine, "force" to fairymax (its input copied to a log on the way).
TEST_F(BenchRun, StopSendsTheProtocolsWordsThenQuit)
{
    QVG_REQUIRE_PROGRAM("fairymax", fairymax);
    const std::string table = dir.file("table.txt");
    std::ofstream(table) << "position *\nend\n";
    const std::string uciLog = dir.file("uci.log"), wbLog = dir.file("wb.log");
    add("Fake", "/bin/sh", Protocol::uci, benchStarted(qvgtest::sourceFile(QVG_FAKE_ENGINE) + " table " + table + " " + uciLog));
    add("Fairymax", "/bin/sh", Protocol::wb, "-c \"echo started; tee " + wbLog + " | " + fairymax + "\"");
    struct Case {
        const char* engine;
        std::string log;
        const char* expected;
    } cases[] = {{"Fake", uciLog, "stop\nquit\n"}, {"Fairymax", wbLog, "force\nquit\n"}};
    for (const auto& c : cases) {
        auto w = new BenchmarkWidget;
        BenchForm f(w);
        ASSERT_TRUE(f.select(c.engine));
        f.run->click();
        ASSERT_TRUE(w->isRunning());
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.out->toPlainText().contains("started"); }, 10000));
        f.run->click();
        EXPECT_FALSE(w->isRunning());
        EXPECT_TRUE(QTest::qWaitFor([&] { return benchReadFile(c.log) == c.expected; }, 10000))
            << c.engine << ": " << benchReadFile(c.log);
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.run->text() == "Run"; }, 5000));
        delete w;
    }
}

// The finish of a program stopped earlier does not end the run started
// after it: the first program leaves only when told to by a file, once the
// second run is going.
TEST_F(BenchRun, ALateFinishLeavesTheNewRunGoing)
{
    const std::string go = dir.file("go");
    add("Late", "/bin/sh", Protocol::uci, "-c \"echo started; while [ ! -e " + go + " ]; do sleep 0.02; done\"");
    add("Slow", qvgtest::sourceFile(QVG_FAKE_ENGINE), Protocol::uci, "ignoreterm");
    auto w = new BenchmarkWidget;
    BenchForm f(w);
    ASSERT_TRUE(f.select("Late"));
    f.run->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.out->toPlainText().contains("started"); }, 10000));
    f.run->click();   // stop: the program ignores it and stays parked
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.run->text() == "Run"; }, 5000));
    EXPECT_EQ(w->parkedCount(), 1u);
    ASSERT_TRUE(f.select("Slow"));
    f.run->click();
    ASSERT_TRUE(w->isRunning());
    std::ofstream(go) << "go\n";
    // The first program's engine is deleted once its finish report came.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->parkedCount() == 0; }, 10000));
    QTest::qWait(50);
    EXPECT_TRUE(w->isRunning());
    EXPECT_EQ(f.run->text(), "Stop");
    EXPECT_FALSE(f.line->isEnabled());
    delete w;   // kills the program that ignores quit
}

// Closing mid-run: the program goes with the window.
TEST_F(BenchRun, ClosingMidRunEndsTheProgram)
{
    const std::string table = dir.file("table.txt"), log = dir.file("log.txt");
    std::ofstream(table) << "position *\nend\n";
    add("Fake", "/bin/sh", Protocol::uci, benchStarted(qvgtest::sourceFile(QVG_FAKE_ENGINE) + " table " + table + " " + log));
    QPointer<BenchmarkWidget> w = new BenchmarkWidget;
    w->show();
    BenchForm f(w);
    ASSERT_TRUE(f.select("Fake"));
    f.run->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.out->toPlainText().contains("started"); }, 10000));
    w->close();   // deleted on close
    // Bounds for a loaded machine: the program's stop and quit go through a shell.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return benchReadFile(log) == "stop\nquit\n"; }, 20000)) << benchReadFile(log);
}

// An endless program (yes): the view keeps a tail, Stop ends the program
// within its bounded steps and no more of its output is taken in.
TEST_F(BenchRun, StopEndsAnEndlessProgramAndItsOutput)
{
    add("Yes", "/usr/bin/yes", Protocol::uci);
    auto w = std::make_unique<BenchmarkWidget>();
    BenchForm f(w.get());
    ASSERT_TRUE(f.select("Yes"));
    f.run->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.out->document()->blockCount() > 100; }, 10000));
    QTest::qWait(1500);
    EXPECT_LE(f.out->document()->blockCount(), toolwindow::outputViewBlocks);
    f.run->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->parkedCount() == 0 && windowtest::childProcesses().empty(); }, 5000))
        << windowtest::childProcesses().size() << " children left";
    QTest::qWait(200);
    const QString last = f.out->document()->lastBlock().text();
    const int blocks = f.out->document()->blockCount();
    QTest::qWait(500);
    EXPECT_EQ(f.out->document()->blockCount(), blocks);
    EXPECT_EQ(f.out->document()->lastBlock().text(), last);
}

TEST(BenchOutput, FollowsOnlyAtTheBottom)
{
    qvgtest::ensureGuiApp();
    QPlainTextEdit edit;
    edit.resize(300, 120);
    edit.show();
    QStringList many;
    for (int i = 0; i < 200; i++) many << QString("line %1").arg(i);
    appendFollowingOutput(&edit, many.join('\n'));
    QScrollBar* bar = edit.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());   // nothing to scroll before: follows

    struct Case {
        int percent;
        bool follows;
    } cases[] = {{0, false}, {50, false}, {95, false}, {96, true}, {100, true}};
    for (const auto& c : cases) {
        const int value = bar->maximum() * c.percent / 100 + (c.percent == 96 ? 1 : 0);
        bar->setValue(value);
        appendFollowingOutput(&edit, "more");
        if (c.follows) {
            EXPECT_EQ(bar->value(), bar->maximum()) << c.percent;
        } else {
            EXPECT_EQ(bar->value(), value) << c.percent;
        }
    }
}

// Lines go to the view many to a text block; its plain text and the copy
// still give every line as it came (blank ones, leading blanks, blocks of
// every size), and the follow rule holds with lines of blocks laid out.
TEST(BenchOutput, LinesShareBlocksButReadBackExactly)
{
    qvgtest::ensureGuiApp();
    QPlainTextEdit edit;
    edit.resize(300, 120);
    edit.show();
    QStringList all;
    for (int size : {1, blockLines - 1, blockLines, blockLines + 1, 5 * blockLines + 7}) {
        QStringList batch;
        for (int i = 0; i < size; i++) {
            batch << (i % 7 == 3 ? QString() : i % 7 == 5 ? QString("  indented %1").arg(i) : QString("line %1").arg(i));
        }
        const int blocksBefore = edit.document()->isEmpty() ? 0 : edit.blockCount();
        appendFollowingOutput(&edit, outputBlocks(batch));
        EXPECT_EQ(edit.blockCount() - blocksBefore, (size + blockLines - 1) / blockLines) << size;
        all += batch;
    }
    EXPECT_EQ(edit.toPlainText(), all.join('\n'));
    toolwindow::copyOutput(&edit);
    EXPECT_EQ(QApplication::clipboard()->text(), all.join('\n'));
    EXPECT_EQ(outputBlocks({}), QString());

    QScrollBar* bar = edit.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());   // at the bottom all along: followed
    QStringList more;
    for (int i = 0; i < 3 * blockLines; i++) more << QString("more %1").arg(i);
    bar->setValue(bar->maximum() / 2);
    const int kept = bar->value();
    appendFollowingOutput(&edit, outputBlocks(more));
    EXPECT_EQ(bar->value(), kept);   // scrolled up: stays
    bar->setValue(bar->maximum());
    appendFollowingOutput(&edit, outputBlocks(more));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(edit.toPlainText().endsWith("more " + QString::number(3 * blockLines - 1)));
}

// Lines from other threads arrive whole and in order, in few hand-overs,
// and none after the owner has let go.
// A flood faster than the view: only the newest lines wait, and a line
// says how many were not shown.
TEST(BenchOutput, AFloodKeepsATailAndCountsTheRest)
{
    qvgtest::ensureGuiApp();
    QObject owner;
    QStringList got;
    auto batch = OutputBatch::create(&owner, [&](const QStringList& lines) { got += lines; });
    const int n = 5 * OutputBatch::maxPending + 7;
    std::thread writer([&] {
        for (int i = 0; i < n; i++) batch->add(QString::number(i));
    });
    writer.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.isEmpty() && got.last() == QString::number(n - 1); }, 10000));
    EXPECT_LE(got.size(), OutputBatch::maxPending + 1);
    ASSERT_TRUE(got.first().endsWith("lines not shown]")) << got.first().toStdString();
    const long long skipped = got.first().mid(1).section(' ', 0, 0).toLongLong();
    EXPECT_EQ(skipped + got.size() - 1, n);
    batch->detach();
}

TEST(BenchOutput, BatchesLinesFromOtherThreads)
{
    qvgtest::ensureGuiApp();
    QObject owner;
    QStringList got;
    int flushes = 0;
    auto batch = OutputBatch::create(&owner, [&](const QStringList& lines) {
        got += lines;
        flushes++;
    });
    const int n = 20000;
    std::thread writer([&] {
        for (int i = 0; i < n; i++) batch->add(QString::number(i));
    });
    writer.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == n; }, 10000));
    for (int i = 0; i < n; i++) ASSERT_EQ(got[i], QString::number(i));
    EXPECT_LE(flushes, n / OutputBatch::maxBatch + 2);
    batch->detach();
    batch->add("late");
    QTest::qWait(20);
    EXPECT_EQ(got.size(), n);
}
