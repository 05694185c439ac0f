/*
 * Runs one engine program at a time with an editable command line and shows its output. The Run
 * button starts or stops a run; output lines pass through a batch object, and the finish report is
 * posted to the GUI thread. An engine that is stopped or has ended is not deleted at once but
 * parked, and timers and signals bring removeAllEngines() back until its process has gone. The
 * shared flag in taking cuts off a stopped run's output, while runId keeps its late report from
 * touching a newer run.
 */
#include "tools/benchmark/benchmarkwidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "engine/config/config.h"
#include "engine/toolengines/benchmarkengine.h"
#include "engine/toolengines/enginewatch.h"
#include "tools/benchmark/benchmarkenginetablemodel.h"
#include "tools/benchmark/outputbatch.h"
#include "tools/benchmark/toolwindowparts.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/uilib.h"

BenchmarkWidget::BenchmarkWidget(QWidget* parent) : TheWidgetDialog(true, parent, "benchmarkdlg")
{
    buildForm();
    setupAlwaysOnTop(ui.alwaysOnTopCheckBox, "benchmark/aot");
    model = new BenchmarkEngineTableModel(this);
    ui.tableView->setModel(model);
    // Set before the header drives the sort, so the rows first come in the
    // configurations' order.
    ui.tableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);

    // The batch hands over several lines together, and the signal carries them as one text, so the
    // view is updated per batch and not per line.
    output = OutputBatch::create(this, [this](const QStringList& lines) { emit signalEngineLine(outputBlocks(lines)); });
    connect(this, &BenchmarkWidget::signalEngineLine, this, &BenchmarkWidget::appendOutput);
    connect(this, &BenchmarkWidget::signalUpdateUi, this, &BenchmarkWidget::setupUI);
    connect(this, &BenchmarkWidget::signalRemoveEngine, this, [this]() { removeAllEngines(false); });
    connect(ui.tableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, model,
            [this](int column, Qt::SortOrder order) { model->sortTable(column, order); });
    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BenchmarkWidget::selectionChanged);
    // The model is reset by a sort, which clears the selection model's rows.
    connect(model, &QAbstractItemModel::modelReset, this, &BenchmarkWidget::selectionChanged);
    connect(ui.tableView, &QTableView::doubleClicked, model, &BenchmarkEngineTableModel::doubleClicked);
    connect(ui.runBtn, &QPushButton::clicked, this, &BenchmarkWidget::on_runBtn_clicked);
    connect(ui.clearBtn, &QToolButton::clicked, this, &BenchmarkWidget::on_clearBtn_clicked);
    connect(ui.copyBtn, &QToolButton::clicked, this, &BenchmarkWidget::on_copyBtn_clicked);

    // Comes last because it sets texts on the widgets of buildForm() and ends in setupUI(), which
    // reads them.
    languageChange();
}

BenchmarkWidget::~BenchmarkWidget()
{
    // The output is detached first, so lines still arriving while the engines shut down no longer
    // lead to this widget. The current engine and then all parked ones are deleted here, even if
    // their programs are still running.
    output->detach();
    stopEngine(engine, true);
    engine = nullptr;
    removeAllEngines(true);
}

void BenchmarkWidget::buildForm()
{
    auto layout = new QVBoxLayout(this);
    ui.label = named<QLabel>(this, "label");
    toolwindow::setupNote(ui.label);
    layout->addWidget(ui.label);

    ui.tableView = named<QTableView>(this, "tableView");
    toolwindow::setupEngineTable(ui.tableView);
    layout->addWidget(ui.tableView, 1);

    auto cmdRow = new QHBoxLayout;
    ui.label_4 = named<QLabel>(this, "label_4");
    ui.lineEdit = named<QLineEdit>(this, "lineEdit");
    ui.runBtn = named<QPushButton>(this, "runBtn");
    ui.alwaysOnTopCheckBox = named<QCheckBox>(this, "alwaysOnTopCheckBox");
    cmdRow->addWidget(ui.label_4);
    cmdRow->addWidget(ui.lineEdit, 1);
    cmdRow->addWidget(ui.runBtn);
    cmdRow->addWidget(ui.alwaysOnTopCheckBox);
    layout->addLayout(cmdRow);

    auto outRow = new QHBoxLayout;
    ui.label_2 = named<QLabel>(this, "label_2");
    ui.copyBtn = named<QToolButton>(this, "copyBtn");
    ui.clearBtn = named<QToolButton>(this, "clearBtn");
    toolwindow::setupOutputButtons(ui.copyBtn, ui.clearBtn);
    outRow->addWidget(ui.label_2);
    outRow->addWidget(ui.copyBtn);
    outRow->addWidget(ui.clearBtn);
    outRow->addStretch();
    layout->addLayout(outRow);

    ui.plainTextEdit = named<QPlainTextEdit>(this, "plainTextEdit");
    toolwindow::setupOutputView(ui.plainTextEdit);
    // With stretch 2 against the table's 1, the output gets two thirds of the spare height.
    layout->addWidget(ui.plainTextEdit, 2);
}

void BenchmarkWidget::languageChange()
{
    setWindowTitle(tr("Run benchmark/command"));
    ui.label->setText(toolwindow::noteText());
    ui.label_4->setText(tr("Cmd:"));
    ui.lineEdit->setPlaceholderText(tr("Command to run, edit for temporary change"));
    ui.alwaysOnTopCheckBox->setText(tr("Always on top"));
    ui.label_2->setText(tr("Output:"));
    toolwindow::translateOutputButtons(ui.copyBtn, ui.clearBtn);
    // The Run button's text depends on the state as well as the language, so setupUI() sets it.
    setupUI();
}

void BenchmarkWidget::setupUI()
{
    // A run starts only with a non-empty command line, and the line and the table are disabled
    // during it. The button therefore stays enabled to serve as Stop.
    ui.runBtn->setEnabled(!ui.lineEdit->text().isEmpty());
    ui.runBtn->setText(running ? tr("Stop") : tr("Run"));
    ui.lineEdit->setEnabled(!running);
    ui.tableView->setEnabled(!running);
}

// Builds the command line from the selected row: command "lc0" with parameters "benchmark" gives
// "lc0 benchmark". It replaces whatever the user typed, and without a selection the line is
// emptied, which disables Run.
void BenchmarkWidget::selectionChanged()
{
    QString text;
    const QModelIndexList rows = ui.tableView->selectionModel()->selectedRows();
    if (const quorvel::Config* config = rows.isEmpty() ? nullptr : model->configAt(rows.first().row())) {
        text = QString::fromStdString(config->command);
        if (!config->benchmark.empty()) text += " " + QString::fromStdString(config->benchmark);
    }
    ui.lineEdit->setText(text);
    setupUI();
}

void BenchmarkWidget::on_runBtn_clicked(bool)
{
    // One button serves both ways, so the state is flipped first and the previous engine, if there
    // is one, is ended in either case.
    running = !running;
    endRun(engine);
    engine = nullptr;
    // The delayed refresh reads running when it fires, so it is also right when the start below is
    // refused and running goes back to false.
    QTimer::singleShot(10, this, [this]() { emit signalUpdateUi(); });
    if (!running) return;

    // Run starts a program or stays idle saying why: a Stop that stops
    // nothing would only mislead.
    const QModelIndexList rows = ui.tableView->selectionModel()->selectedRows();
    const quorvel::Config* config = rows.isEmpty() ? nullptr : model->configAt(rows.first().row());
    const QString commandLine = ui.lineEdit->text().trimmed();
    if (!config || commandLine.isEmpty()) {
        running = false;
        showRefusal(!config ? tr("Error: select an engine to run") : tr("Error: the command line is empty"));
        return;
    }
    const int id = ++runId;
    runEngineName = config->name;
    std::shared_ptr<OutputBatch> lines = output;
    // The line callback captures the batch and the run's own flag, not the widget. Each run has a
    // new flag, so late lines of a stopped run stay shut out even after the next one has started.
    auto take = std::make_shared<std::atomic<bool>>(true);
    taking = take;
    engine = new quorvel::BenchmarkEngine(
        commandLine.toStdString(), config->workingFolder, config->protocol,
        [lines, take](const std::string& line) {
            if (*take) lines->add(QString::fromUtf8(line.c_str(), int(line.size())));
        },
        [this, id]() {
            // An engine thread: the run is changed on the GUI thread only.
            postToGui(this, [this, id]() { engineFinished(id); });
        });
    // Started only after engine and runId are set, because engineFinished() compares against both.
    engine->kickStart();
}

void BenchmarkWidget::engineFinished(int id)
{
    assertGuiThread("BenchmarkWidget::engineFinished");
    // Two kinds of late report fail this test. If run 1 was stopped and run 2 started, id 1
    // differs from runId 2; if nothing was started since, the ids match but engine is null.
    if (id == runId && engine) {
        running = false;
        // A program that ends by itself says how, unless all went well.
        const quorvel::EngineFailure how = quorvel::EngineWatch::endedFailure(*engine, runEngineName, true);
        if (how.kind != quorvel::EngineFailure::Kind::exited || how.code != 0)
            showRefusal(tr("Error: %1").arg(QString::fromStdString(how.message())));
        stopEngine(engine, false);
        engine = nullptr;
        // Only this reference is dropped; the flag itself stays true, so the last lines of a
        // program that ended by itself still reach the output. endRun() sets it to false instead.
        taking.reset();
        emit signalUpdateUi();
    }
    // Sent for a late report too, since a stopped engine that has now finished may be ready to be
    // removed from the parked list.
    emit signalRemoveEngine();
}

void BenchmarkWidget::showRefusal(const QString& text)
{
    // Escaped because the message can contain an engine's name or error text, where a "<" would be
    // read as markup.
    ui.plainTextEdit->appendHtml("<font color=\"red\">" + text.toHtmlEscaped() + "</font>");
    ui.plainTextEdit->moveCursor(QTextCursor::End);
}

void BenchmarkWidget::appendOutput(const QString& lines)
{
    assertGuiThread("BenchmarkWidget::appendOutput");
    appendFollowingOutput(ui.plainTextEdit, lines);
}

void BenchmarkWidget::endRun(quorvel::BenchmarkEngine* e)
{
    // Cleared before the engine is told to stop, so nothing it prints on the way out is shown.
    if (taking) *taking = false;
    taking.reset();
    if (!e) return;
    stopEngine(e, false);
    // Parked engines are deleted only on this thread, after these steps.
    QTimer::singleShot(500, this, [this, e]() {
        std::lock_guard<std::mutex> lock(parkedMutex);
        // The engine may have been deleted during the wait. The pointer is therefore only compared
        // until it is found among the parked ones, and is used only after that.
        if (std::find(parked.begin(), parked.end(), e) != parked.end() && !e->isSafeToDelete()) e->terminate(1);
    });
    QTimer::singleShot(1500, this, [this, e]() {
        {
            std::lock_guard<std::mutex> lock(parkedMutex);
            if (std::find(parked.begin(), parked.end(), e) != parked.end() && !e->isSafeToDelete()) e->terminate(2);
        }
        // Emitted outside the block that holds the lock. The connected removeAllEngines() runs
        // directly on this thread and takes the same mutex, which is not recursive, so it would
        // deadlock inside.
        emit signalRemoveEngine();
    });
}

// Takes over the engine: it is either parked or deleted here, so the caller must drop its own
// pointer afterwards.
void BenchmarkWidget::stopEngine(quorvel::BenchmarkEngine* e, bool deleteNow)
{
    if (!e) return;
    if (e->stop()) e->sendQuit();
    if (!deleteNow) {
        std::lock_guard<std::mutex> lock(parkedMutex);
        parked.push_back(e);
        return;
    }
    deleteAfterGrace(e);
}

// Deletes the parked engines that are ready and keeps the others for another try 500 ms later,
// until none is left. With force all are deleted, which can block this thread for 200 ms per
// running program: three of them take about 600 ms.
void BenchmarkWidget::removeAllEngines(bool force)
{
    bool remain = false;
    {
        std::lock_guard<std::mutex> lock(parkedMutex);
        std::vector<quorvel::BenchmarkEngine*> kept;
        for (quorvel::BenchmarkEngine* e : parked) {
            if (!force && !e->isSafeToDelete()) {
                kept.push_back(e);
                continue;
            }
            deleteAfterGrace(e);
        }
        parked.swap(kept);
        // Noted under the lock, so that the timer can be set after the lock is released without
        // reading the list again.
        remain = !parked.empty();
    }
    if (remain && !force) QTimer::singleShot(500, this, [this]() { emit signalRemoveEngine(); });
}

void BenchmarkWidget::deleteAfterGrace(quorvel::BenchmarkEngine* e)
{
    // A program still running gets 200 ms to obey "quit" before its engine
    // kills it; one that has gone needs no wait.
    if (!e->isSafeToDelete()) QThread::msleep(200);
    delete e;
}

size_t BenchmarkWidget::parkedCount() const
{
    std::lock_guard<std::mutex> lock(parkedMutex);
    return parked.size();
}

void BenchmarkWidget::on_clearBtn_clicked(bool)
{
    toolwindow::clearOutputSoon(ui.plainTextEdit);
}

void BenchmarkWidget::on_copyBtn_clicked(bool)
{
    toolwindow::copyOutput(ui.plainTextEdit);
}
