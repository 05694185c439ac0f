/*
 * Runs perft counts from a window, by the built-in generator, by a UCI engine, or by both for
 * comparison. startTask() checks the input, creates the jobs and gives them report functions; text
 * goes through the shared output batch to the text field, and end reports are posted to the GUI
 * thread as jobEnded(). In a debug run the root-move counts are gathered in a DebugRun instead,
 * and finishDebug() compares them after the last end. `running`, `runId`, `pendingEnds` and the
 * job pointers belong to the GUI thread, while DebugRun has its own mutex because the jobs write
 * to it.
 */
#include "tools/perft/perftwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <mutex>

#include "core/base/enums.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "dialogs/chess960/chess960positionselectordlg.h"
#include "engine/config/config.h"
#include "tools/benchmark/benchmarkenginetablemodel.h"
#include "tools/benchmark/outputbatch.h"
#include "tools/benchmark/toolwindowparts.h"
#include "tools/perft/engineperft.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

namespace {
const char* const startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
}

// Results of one comparison, by root move, for the built-in side and the engine side. Both ends
// start as failed, so a side counts as completed only once its end report has said so.
struct PerftWidget::DebugRun {
    std::mutex mutex;
    std::map<std::string, uint64_t> ours, engines;
    quorvel::Perft::End oursEnd = quorvel::Perft::End::failed, enginesEnd = quorvel::Perft::End::failed;
    int depth = 0;
};

PerftWidget::PerftWidget(QWidget* parent) : TheWidgetDialog(true, parent, "perftdlg")
{
    buildForm();
    setupAlwaysOnTop(ui.alwaysOnTopCheckBox, "perft/aot");
    model = new BenchmarkEngineTableModel(this);
    // Must come before the selectionModel() connection below, because setting a model gives the
    // view a new selection model.
    ui.tableView->setModel(model);
    ui.tableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    ui.stdRadioButton->setChecked(quorvel::chessVariant == quorvel::ChessVariant::standard);
    ui.chess960RadioButton->setChecked(quorvel::chessVariant == quorvel::ChessVariant::chess960);
    // Put here once: a language change must not undo the user's position.
    ui.fenLineEdit->setText(startFen);

    // The batch hands over its lines through a signal, which ends in appendOutput().
    output = OutputBatch::create(this, [this](const QStringList& lines) { emit signalEngineLine(outputBlocks(lines)); });
    connect(this, &PerftWidget::signalEngineLine, this, &PerftWidget::appendOutput);
    connect(this, &PerftWidget::signalUpdateUi, this, &PerftWidget::setupUI);
    connect(ui.tableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, model,
            [this](int column, Qt::SortOrder order) { model->sortTable(column, order); });
    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PerftWidget::setupUI);
    connect(ui.taskComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PerftWidget::setupUI);
    connect(ui.tableView, &QTableView::doubleClicked, model, &BenchmarkEngineTableModel::doubleClicked);
    connect(ui.runBtn, &QPushButton::clicked, this, &PerftWidget::on_runBtn_clicked);
    connect(ui.clearBtn, &QToolButton::clicked, this, &PerftWidget::on_clearBtn_clicked);
    connect(ui.copyBtn, &QToolButton::clicked, this, &PerftWidget::on_copyBtn_clicked);
    connect(ui.chess960StartPosBtn, &QToolButton::clicked, this, &PerftWidget::pickStartPosition);

    // Last, because it writes into the widgets built above and finishes with setupUI().
    languageChange();
}

PerftWidget::~PerftWidget()
{
    // No report reaches the window from here on; the jobs end with it.
    output->detach();
    // The report functions hold the batch by shared pointer, so a job may still add lines to it
    // while it is being stopped.
    releaseJobs();
}

void PerftWidget::buildForm()
{
    auto layout = new QVBoxLayout(this);
    ui.label = named<QLabel>(this, "label");
    toolwindow::setupNote(ui.label);
    layout->addWidget(ui.label);

    auto variantRow = new QHBoxLayout;
    ui.variantLabel = new QLabel(this);
    ui.stdRadioButton = named<QRadioButton>(this, "stdRadioButton");
    ui.chess960RadioButton = named<QRadioButton>(this, "chess960RadioButton");
    ui.runBtn = named<QPushButton>(this, "runBtn");
    variantRow->addWidget(ui.variantLabel);
    variantRow->addWidget(ui.stdRadioButton);
    variantRow->addWidget(ui.chess960RadioButton);
    variantRow->addStretch();
    variantRow->addWidget(ui.runBtn);
    layout->addLayout(variantRow);

    ui.taskLabel = new QLabel(this);
    ui.taskComboBox = named<QComboBox>(this, "taskComboBox");
    // The items are added empty so that their indexes exist; languageChange() fills in the texts
    // by task constant.
    for (int i = 0; i < 3; i++) ui.taskComboBox->addItem(QString());
    ui.taskComboBox->setMinimumContentsLength(10);
    ui.taskComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ui.threadsLabel = new QLabel(this);
    ui.coreSpinBox = named<QSpinBox>(this, "coreSpinBox");
    ui.coreSpinBox->setRange(1, 9999);
    ui.coreSpinBox->setValue(1);
    ui.depthFromLabel = new QLabel(this);
    ui.depthFromSpinBox = named<QSpinBox>(this, "depthFromSpinBox");
    ui.depthFromSpinBox->setRange(0, 9999);
    ui.depthFromSpinBox->setValue(4);
    ui.depthToLabel = new QLabel(this);
    ui.depthToSpinBox = named<QSpinBox>(this, "depthToSpinBox");
    ui.depthToSpinBox->setRange(0, 9999);
    // With both depths at 4 the default run counts depth 4 alone.
    ui.depthToSpinBox->setValue(4);
    layout->addLayout(formrows::row({ui.taskLabel, ui.taskComboBox, ui.threadsLabel, ui.coreSpinBox, ui.depthFromLabel,
                                     ui.depthFromSpinBox, ui.depthToLabel, ui.depthToSpinBox}));

    auto fenRow = new QHBoxLayout;
    ui.fenLabel = new QLabel(this);
    ui.fenLineEdit = named<QLineEdit>(this, "fenLineEdit");
    ui.fenLineEdit->setDragEnabled(true);
    ui.fenLineEdit->setClearButtonEnabled(true);
    ui.chess960StartPosBtn = named<QToolButton>(this, "chess960StartPosBtn");
    fenRow->addWidget(ui.fenLabel);
    fenRow->addWidget(ui.fenLineEdit, 1);
    fenRow->addWidget(ui.chess960StartPosBtn);
    layout->addLayout(fenRow);

    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->setWordWrap(true);
    layout->addWidget(ui.infoLabel);

    ui.splitter = named<QSplitter>(this, "splitter", Qt::Vertical);
    ui.tableView = named<QTableView>(ui.splitter, "tableView");
    toolwindow::setupEngineTable(ui.tableView);
    auto outputArea = new QWidget(ui.splitter);
    auto outputLayout = new QVBoxLayout(outputArea);
    outputLayout->setContentsMargins(0, 0, 0, 0);
    auto outputRow = new QHBoxLayout;
    ui.outputLabel = new QLabel(outputArea);
    ui.copyBtn = named<QToolButton>(outputArea, "copyBtn");
    ui.clearBtn = named<QToolButton>(outputArea, "clearBtn");
    toolwindow::setupOutputButtons(ui.copyBtn, ui.clearBtn);
    ui.alwaysOnTopCheckBox = named<QCheckBox>(outputArea, "alwaysOnTopCheckBox");
    outputRow->addWidget(ui.outputLabel);
    outputRow->addWidget(ui.copyBtn);
    outputRow->addWidget(ui.clearBtn);
    outputRow->addStretch();
    outputRow->addWidget(ui.alwaysOnTopCheckBox);
    outputLayout->addLayout(outputRow);
    ui.plainTextEdit = named<QPlainTextEdit>(outputArea, "plainTextEdit");
    toolwindow::setupOutputView(ui.plainTextEdit);
    outputLayout->addWidget(ui.plainTextEdit, 1);
    // Both widgets are already children of the splitter; adding them again in turn fixes the
    // order, table at 0 and output at 1. The stretch factor below relies on that index.
    ui.splitter->addWidget(ui.tableView);
    ui.splitter->addWidget(outputArea);
    ui.splitter->setStretchFactor(1, 2);
    layout->addWidget(ui.splitter, 1);
}

// May be called again at a later time, as it replaces texts only: the chosen task, the depths and
// the position stay as they are. The Start/Stop text depends on `running` and is left to
// setupUI().
void PerftWidget::languageChange()
{
    setWindowTitle(tr("Perft"));
    ui.label->setText(tr("Perft counts every move sequence from a position to the chosen depths, by the built-in "
                         "move generator or by an engine. Debug compares both and lists the moves whose counts "
                         "differ."));
    ui.variantLabel->setText(tr("Variant:"));
    ui.stdRadioButton->setText(tr("Standard"));
    ui.chess960RadioButton->setText(tr("Chess960"));
    ui.taskLabel->setText(tr("Task:"));
    ui.taskComboBox->setItemText(taskBuiltIn, tr("Perft by QVG"));
    ui.taskComboBox->setItemText(taskEngine, tr("Perft by an engine"));
    ui.taskComboBox->setItemText(taskDebug, tr("Debug"));
    ui.threadsLabel->setText(tr("Threads:"));
    ui.depthFromLabel->setText(tr("Depth from:"));
    ui.depthToLabel->setText(tr("to:"));
    ui.fenLabel->setText(tr("FEN:"));
    ui.fenLineEdit->setPlaceholderText(tr("FEN to start"));
    ui.chess960StartPosBtn->setText(tr("Pickup"));
    ui.outputLabel->setText(tr("Output:"));
    toolwindow::translateOutputButtons(ui.copyBtn, ui.clearBtn);
    ui.alwaysOnTopCheckBox->setText(tr("Always On Top"));
    setupUI();
}

// Brings the widgets in line with `running`, the chosen task and the FEN field. It changes none of
// these, so it can be called after a change to one of them, in whatever order.
void PerftWidget::setupUI()
{
    ui.runBtn->setEnabled(!ui.fenLineEdit->text().isEmpty());
    ui.runBtn->setText(running ? tr("Stop") : tr("Start"));
    // The position and the engine selection stay fixed during a run, while the run button remains
    // usable as Stop.
    ui.fenLineEdit->setEnabled(!running);
    ui.tableView->setEnabled(!running);
    ui.tableView->setVisible(ui.taskComboBox->currentIndex() != taskBuiltIn);
}

void PerftWidget::on_runBtn_clicked(bool)
{
    // Flipped first, so the rest of the method sees the wanted state: true means start, false
    // means stop.
    running = !running;
    // Delayed until this handler has returned, so the button shows the final value of `running`,
    // also when startTask() has failed and it was set back.
    QTimer::singleShot(10, this, [this]() { emit signalUpdateUi(); });
    if (!running) {
        // The jobs read the flag inside their counts; their end reports
        // release them.
        if (job) job->stop();
        if (engineJob) engineJob->stop();
        return;
    }
    // A stopped run keeps its jobs until their end reports arrive. If Start is clicked before
    // that, they are released here, so that the pointers can be reused.
    releaseJobs();
    if (!startTask()) running = false;
}

// Returns false, with a message shown and no job created, when the FEN or the engine choice is
// unusable. Otherwise the jobs are running on return and jobEnded() closes the run.
bool PerftWidget::startTask()
{
    showInfo(QString(), false);
    const bool chess960 = !ui.stdRadioButton->isChecked();
    const auto variant = chess960 ? quorvel::ChessVariant::chess960 : quorvel::ChessVariant::standard;
    const std::string text = ui.fenLineEdit->text().trimmed().toStdString();
    std::string fen;
    {
        std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(variant));
        board->newGame(text);
        if (!board->isValid()) {
            showInfo(tr("Error: invalid FEN"), true);
            return false;
        }
        // The jobs get the FEN as the board writes it, not as the user typed it, so both sides
        // count from the same text.
        fen = board->getFen(false, false);
    }
    const int task = ui.taskComboBox->currentIndex();
    const quorvel::Config* engine = nullptr;
    // `engine` is set only for the tasks that need one, and below a non-null value is what creates
    // the engine job. selectedUciEngine() has already shown the error when it returns null.
    if (task != taskBuiltIn && !(engine = selectedUciEngine())) return false;

    const int from = ui.depthFromSpinBox->value();
    // Debug compares a single depth: 4 to 6 counts only 4. The maps hold one count for each move,
    // so a further depth would overwrite the one before.
    const int to = task == taskDebug ? from : ui.depthToSpinBox->value();
    // Each run gets a new number, which its end reports carry back to jobEnded().
    const int id = ++runId;
    // Builds the end report for one side. It posts instead of calling jobEnded() directly, because
    // EnginePerft reports with its mutex held and jobEnded() may delete that job.
    auto endFunc = [this, id](bool engineSide) {
        return [this, id, engineSide](quorvel::Perft::End how) {
            postToGui(this, [this, id, engineSide, how]() { jobEnded(id, engineSide, how); });
        };
    };
    // A local copy for the lambda to capture, so the report functions depend on the batch and not
    // on this window.
    std::shared_ptr<OutputBatch> lines = output;
    auto show = [lines](const std::string& t, int) { lines->add(QString::fromUtf8(t.c_str(), int(t.size()))); };
    std::function<void(const std::string&, int)> ourReport = show, engineReport = show;
    if (task == taskDebug) {
        debug = std::make_shared<DebugRun>();
        debug->depth = from;
        // Builds a report function that keeps root-move counts and drops the other reports, so a
        // debug run prints just its heading and its result. It shares ownership of the run, which
        // therefore outlives `debug` being cleared for as long as a job can still report.
        auto gather = [](std::shared_ptr<DebugRun> run, bool engineSide) {
            return [run, engineSide](const std::string& t, int kind) {
                std::string move;
                uint64_t count = 0;
                if (kind != quorvel::Perft::ReportRootMove || !EnginePerft::parseRootLine(t, move, count)) return;
                // The two jobs report from different threads, and finishDebug() reads the maps
                // under the same mutex.
                std::lock_guard<std::mutex> lock(run->mutex);
                (engineSide ? run->engines : run->ours)[move] = count;
            };
        };
        ourReport = gather(debug, false);
        engineReport = gather(debug, true);
        lines->add(QString::fromStdString("Debug: depth " + std::to_string(from) + " by QVG and by " + engine->name +
                                          "\nFEN: " + fen));
    }
    // Both jobs are counted before either one starts; otherwise the end of a quick one could bring
    // the number to zero and close the run while the other was still to come.
    pendingEnds = 0;
    if (task != taskEngine) {
        job = new quorvel::Perft(variant, fen, from, to, ui.coreSpinBox->value(), ourReport);
        job->setEndReport(endFunc(false));
        pendingEnds++;
    }
    if (engine) {
        engineJob = new EnginePerft(*engine, chess960, fen, from, to, engineReport, endFunc(true));
        pendingEnds++;
    }
    if (job) job->kickStart();
    if (engineJob) engineJob->kickStart();
    return true;
}

// Gives the configuration of the first selected row, or null after showing why not. The pointer is
// used only while startTask() runs: EnginePerft takes the name, command line and folder from it in
// its constructor.
const quorvel::Config* PerftWidget::selectedUciEngine()
{
    const QModelIndexList rows = ui.tableView->selectionModel()->selectedRows();
    const quorvel::Config* config = rows.isEmpty() ? nullptr : model->configAt(rows.first().row());
    if (!config) {
        showInfo(tr("Error: select a UCI engine in the table"), true);
        return nullptr;
    }
    // Checked before a process is launched, since EnginePerft speaks UCI only.
    if (config->protocol != quorvel::Protocol::uci) {
        showInfo(tr("Error: %1 is not a UCI engine; only UCI engines count perft").arg(QString::fromStdString(config->name)),
                 true);
        return nullptr;
    }
    return config;
}

// Runs once for each job's end. If run 7 is stopped and run 8 started at once, a late end from 7
// must be ignored: it would lower the `pendingEnds` of run 8 and release its jobs too early.
void PerftWidget::jobEnded(int id, bool engineSide, quorvel::Perft::End how)
{
    assertGuiThread("PerftWidget::jobEnded");
    // A job released by a later start has nothing to say to this run.
    if (id != runId) return;
    if (how == quorvel::Perft::End::invalidPosition) showInfo(tr("Error: invalid FEN"), true);
    if (debug) {
        std::lock_guard<std::mutex> lock(debug->mutex);
        (engineSide ? debug->enginesEnd : debug->oursEnd) = how;
    }
    // In a debug run the count goes from 2 to 1 at the first end, which returns here, and to 0 at
    // the second, which goes on to close the run.
    if (--pendingEnds > 0) return;
    // Before releaseJobs(), which clears `debug`.
    if (debug) finishDebug();
    running = false;
    setupUI();
    releaseJobs();
}

void PerftWidget::finishDebug()
{
    // Taking the run out of the member marks the comparison as done. `run` is declared before the
    // lock, so the mutex is released before the object holding it can go.
    std::shared_ptr<DebugRun> run = std::move(debug);
    std::lock_guard<std::mutex> lock(run->mutex);
    QStringList text;
    // A stopped or failed side may have reported only some of its moves, and each missing one
    // would look like a difference.
    if (run->oursEnd != quorvel::Perft::End::completed || run->enginesEnd != quorvel::Perft::End::completed) {
        text << tr("Debug: not both counts completed, nothing compared");
    } else {
        // The total is the sum over the root moves: from the normal starting position at depth 2,
        // 20 moves with 20 replies each make 400.
        uint64_t ours = 0, engines = 0;
        for (const auto& [m, c] : run->ours) ours += c;
        for (const auto& [m, c] : run->engines) engines += c;
        text << tr("Debug depth %1: QVG %2 nodes, engine %3 nodes").arg(run->depth).arg(ours).arg(engines);
        const QStringList differences = countDifferences(run->ours, run->engines);
        if (differences.isEmpty()) {
            text << tr("Differences: none");
        } else {
            text << tr("Differences: %1").arg(differences.size()) << differences;
        }
    }
    output->add(text.join('\n'));
}

// Lists the moves whose counts differ, or that one side lacks, in the order of their text. With
// a2a3: 19 on our side only, b2b3: 19 on the engine's only and e2e4: 20 on both, the lines are
// "a2a3: QVG 19, engine -" and "b2b3: QVG -, engine 19".
QStringList PerftWidget::countDifferences(const std::map<std::string, uint64_t>& ours,
                                          const std::map<std::string, uint64_t>& engines)
{
    QStringList lines;
    auto text = [](const std::map<std::string, uint64_t>& m, const std::string& move) {
        const auto it = m.find(move);
        return it == m.end() ? QString("-") : QString::number(it->second);
    };
    // Used as a sorted set of the moves of both sides; the bool has no meaning.
    std::map<std::string, bool> moves;
    for (const auto& [m, c] : ours) moves[m] = true;
    for (const auto& [m, c] : engines) moves[m] = true;
    for (const auto& [move, unused] : moves) {
        const auto a = ours.find(move), b = engines.find(move);
        // Only a move known to both sides with equal counts is left out. A count of 0 against a
        // missing move is still listed.
        if (a != ours.end() && b != engines.end() && a->second == b->second) continue;
        lines << QString("%1: QVG %2, engine %3").arg(QString::fromStdString(move), text(ours, move), text(engines, move));
    }
    return lines;
}

// Called by the destructor, by a new start and after the last end. Each pointer is set to null
// after the delete, so a second call finds nothing to do.
void PerftWidget::releaseJobs()
{
    if (job) {
        job->stop();
        delete job;   // joins its thread, quick once stopped
        job = nullptr;
    }
    if (engineJob) {
        engineJob->stop();
        // The destructor joins the watcher and may wait about 200 ms for the program to quit, and
        // the GUI thread waits with it.
        delete engineJob;
        engineJob = nullptr;
    }
    debug.reset();
}

// An empty text with `error` false clears both the message and its colour, as startTask() does
// before its checks.
void PerftWidget::showInfo(const QString& text, bool error)
{
    ui.infoLabel->setText(text);
    ui.infoLabel->setStyleSheet(error ? "color: red;" : QString());
}

void PerftWidget::pickStartPosition()
{
    Chess960PositionSelectorDlg dialog(this);
    if (prompts::runDialog(&dialog) != QDialog::Accepted) return;
    ui.fenLineEdit->setText(dialog.selectedFenString());
    // This also unchecks the standard button, which is the one startTask() reads to choose the
    // variant.
    ui.chess960RadioButton->setChecked(true);
    // The field was filled from code, so the run button is brought up to date here.
    setupUI();
}

void PerftWidget::appendOutput(const QString& lines)
{
    // Output comes from the jobs' threads but reaches this slot through the batch and its signal,
    // as widgets may be touched only on the GUI thread.
    assertGuiThread("PerftWidget::appendOutput");
    appendFollowingOutput(ui.plainTextEdit, lines);
}

void PerftWidget::on_clearBtn_clicked(bool)
{
    toolwindow::clearOutputSoon(ui.plainTextEdit);
}

void PerftWidget::on_copyBtn_clicked(bool)
{
    toolwindow::copyOutput(ui.plainTextEdit);
}
