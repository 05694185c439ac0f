/*
 * Builds the test-suite window and drives its runs: each selected engine searches the positions of
 * the list lap by lap, and its reports are judged into the records. A run goes from startWorking()
 * to ticks and kicks, which end in compute() handing positions to free engines; their callbacks
 * return through pickupResult(), and signals bring the news to the tables and labels. The status
 * of testSuiteMng steers all of it: 0 idle, 1 running, 2 finished. workMutex covers handing out
 * work and changes to the engine pool, dataMutex the records and counters, and the pool is not
 * called while dataMutex is held for the records.
 */
#include "tools/testsuite/testsuitewidget.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/windowdialogs/engineselectorwidget.h"
#include "engine/configs/configmng.h"
#include "panels/boardview/boardviews.h"
#include "panels/enginelog/dpaenginelogwidget.h"
#include "setup/game/timecontrolwidget.h"
#include "tools/journal/journaldb.h"
#include "tools/journal/journaldlg.h"
#include "tools/testsuite/testsuiteanalyser.h"
#include "tools/testsuite/testsuitemng.h"
#include "tools/testsuite/testsuitemodels.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/mymenu.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
// Stands in timerId for "no tick registered": startTicking() adds a tick only when it finds this
// value, and stopTicking() puts it back.
constexpr size_t noTimer = 0xffff;

// A QPointer turns null by itself when the window is destroyed, so openWindow() can tell a live
// window from a deleted one and build a new one.
QPointer<TestSuiteWidget> theWindow;

// May give null. Callers test for it and fall back on a default or on what the widgets show.
Settings* suiteSettings()
{
    return Settings::instance;
}

void saveSettings()
{
    if (Settings* s = suiteSettings()) s->save();
}

// Seconds since the epoch as an int, the unit of startTime and endTime in the manager. A negative
// endTime means that no end has been noted yet.
int suiteWindowNow()
{
    return static_cast<int>(std::time(nullptr));
}

}  // namespace

TestSuiteWidget* TestSuiteWidget::openWindow(QWidget* parent)
{
    if (!theWindow) theWindow = new TestSuiteWidget(parent);
    theWindow->showDialog();
    return theWindow;
}

void TestSuiteWidget::openJournal()
{
    // The record arrives through signalLoadedData, so the connection has to be made before the
    // dialog runs. The dialog is deleted by hand once runDialog() is back.
    auto dlg = new JournalDlg(this);
    connect(dlg, &JournalDlg::signalLoadedData, this, &TestSuiteWidget::loadJournalWithContent);
    prompts::runDialog(dlg);
    delete dlg;
}

TestSuiteWidget* TestSuiteWidget::currentWindow()
{
    return theWindow;
}

// The order matters. The form comes first because the rest uses its widgets, the models come
// before connectForm() because a view has no selection model until it has a model, and the stored
// settings go into the widgets before connectForm() so that filling them in does not run the
// handlers that save settings again.
TestSuiteWidget::TestSuiteWidget(QWidget* parent)
    : TheWidgetDialog(true, parent, "testsuitedlg"),
      tickTimer(new TickTimer),
      random(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()))
{
    buildForm();
    setupAlwaysOnTop(ui.alwaysOnTopCheckBox, "testsuite/aot");

    detailModel = new TestSuiteDetailTableModel;
    ui.detailTableView->setModel(detailModel);
    resultModel = new TestSuiteResultTableModel;
    ui.resultTableView->setModel(resultModel);
    // The header's signal is not connected yet, so setting the indicator does not sort. The model
    // is sorted by hand to agree with it.
    ui.resultTableView->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    resultModel->sort(1, Qt::DescendingOrder);

    Settings* s = suiteSettings();
    ui.pathEditWidget->showCheckBox(false);
    ui.pathEditWidget->browseMode = 1;
    ui.pathEditWidget->filter =
        "All known files (*.epd *.pgn);;Extended Position Description (*.epd);;Portable Game Notation "
        "(*.pgn);;All files (*.*)";
    ui.pathEditWidget->setPath(s ? s->testsuite_path : QString());
    ui.concurrencySpinBox->setValue(s ? std::max(1, s->testsuite_concurrency) : 2);
    concurrencySetting = s ? s->testsuite_concurrency : 2;
    ui.extraPlySpinBox->setValue(s ? s->testsuite_extraPly : 1);
    ui.engineSelectorWidget->updatePlayerList(
        {quorvel::ConfigSelection::uci, quorvel::ConfigSelection::mix, quorvel::ConfigSelection::netEngine});
    if (s) ui.engineSelectorWidget->setSelections(s->testsuite_engines);
    const bool bestMode = s ? s->testsuite_bestmoveMode : true;
    ui.bestMoveRB->setChecked(bestMode);
    ui.mateRB->setChecked(!bestMode);
    // With no stored text the manager's timer keeps the values it has. The control set up next
    // works on that same timer object, which is why its change handler saves testSuiteMng.timer.
    if (s && !s->testsuite_timer.isEmpty()) testSuiteMng.timer.loadFromJsonString(s->testsuite_timer.toStdString());
    ui.timeControlWidget->setupTimeController(TimeControlWidget::purposeTool, &testSuiteMng.timer);
    ui.computingInfoCheckBox->setChecked(s ? s->testsuite_computingInfoMode : true);

    connectForm();
    ui.suiteSplitter->setSizes({1000, 400});
    ui.resultSplitter->setSizes({300, 1000});
    // At least as wide as their titles in the font of the day.
    auto setWidths = [](QTableView* view, std::initializer_list<int> widths) {
        int column = 0;
        for (int width : widths) {
            const QString title = view->model() ? view->model()->headerData(column, Qt::Horizontal).toString() : QString();
            const int least = view->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 16;
            // For example, a column asked for 70 whose title measures 90 gets 106, while one asked
            // for 200 stays at 200.
            view->setColumnWidth(column++, std::max(width, least));
        }
    };
    setWidths(ui.detailTableView, {50, 120, 200, 60});
    setWidths(ui.resultTableView, {200, 70, 70});
    ui.boardWidget->showAutoDisplayPv(true);
    makeRunHooks();
    languageChange();
    showEngineLogTab();

    // The manager outlives the window and may still stand at 2 from an earlier one, so it is put
    // back to idle before the list is loaded.
    testSuiteMng.status = 0;
    testSuiteMng.loadPath(quorvel::chessVariant, s ? s->testsuite_path : QString());
    detailModel->reset();
    updateUi();
}

TestSuiteWidget::~TestSuiteWidget()
{
    // Stopping first sets the status to 2, which makes pickupResult() drop reports and kick()
    // refuse new timer entries while the rest is taken down.
    if (testSuiteMng.status == 1) stopWorking();
    // The pool's analysers hold callbacks into this window: they go first,
    // then the ticks, so nothing reaches the members below.
    removeAnalysers();
    stopTicking();
    tickTimer.reset();
    deleteEngineLogTab();
    // The models were created without a parent and are deleted here. The views let go of them
    // first so that they never hold a deleted model.
    ui.detailTableView->setModel(nullptr);
    ui.resultTableView->setModel(nullptr);
    delete detailModel;
    delete resultModel;
}

// Only creates and lays out the widgets. Texts stay empty until languageChange() and nothing
// reacts until connectForm(). The tab order is fixed, suite 0, engines 1, result 2, because
// languageChange() names the tabs by index and the log tab counts on being last.
void TestSuiteWidget::buildForm()
{
    setObjectName("TestSuiteWidget");
    resize(891, 723);
    auto outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    auto row1 = new QHBoxLayout;
    ui.controlBtn = new QPushButton(this);
    ui.controlBtn->setObjectName("controlBtn");
    ui.controlBtn->setDefault(true);
    ui.concurrencyLabel = new QLabel(this);
    ui.concurrencySpinBox = new QSpinBox(this);
    ui.concurrencySpinBox->setObjectName("concurrencySpinBox");
    // Zero is allowed and pauses a run gently: compute() then finds the cap reached and starts
    // nothing, while searches already going on run to their end.
    ui.concurrencySpinBox->setRange(0, 1000);
    ui.lapsLabel = new QLabel(this);
    ui.repeatSpinBox = new QSpinBox(this);
    ui.repeatSpinBox->setObjectName("repeatSpinBox");
    ui.repeatSpinBox->setRange(1, 1000);
    ui.repeatSpinBox->setValue(1);
    ui.failedTestOnlyCheckBox = new QCheckBox(this);
    ui.failedTestOnlyCheckBox->setObjectName("failedTestOnlyCheckBox");
    ui.failedTestOnlyCheckBox->setChecked(true);
    ui.dataLabel = new QLabel(this);
    ui.dataLabel->setObjectName("dataLabel");
    // Ignored: a long status text must not widen the window; it wraps instead.
    ui.dataLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ui.dataLabel->setWordWrap(true);
    ui.copyBtn = new QToolButton(this);
    ui.copyBtn->setObjectName("copyBtn");
    ui.copyBtn->setIcon(QIcon::fromTheme("edit-copy"));
    ui.logViewCheckBox = new QCheckBox(this);
    ui.logViewCheckBox->setObjectName("logViewCheckBox");
    ui.alwaysOnTopCheckBox = new QCheckBox(this);
    ui.alwaysOnTopCheckBox->setObjectName("alwaysOnTopCheckBox");
    formrows::add(row1,
                  {ui.controlBtn, ui.concurrencyLabel, ui.concurrencySpinBox, ui.lapsLabel, ui.repeatSpinBox,
                   ui.failedTestOnlyCheckBox, ui.dataLabel, ui.copyBtn, ui.logViewCheckBox, ui.alwaysOnTopCheckBox});
    outer->addLayout(row1);

    auto row2 = new QHBoxLayout;
    ui.lapLabel = new QLabel(this);
    ui.lapLabel->setObjectName("lapLabel");
    ui.lapLabel->setMinimumWidth(50);
    ui.lapProgressBar = new QProgressBar(this);
    ui.lapProgressBar->setObjectName("lapProgressBar");
    ui.lapSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    row2->addWidget(ui.lapLabel);
    row2->addWidget(ui.lapProgressBar);
    row2->addSpacerItem(ui.lapSpacer);
    outer->addLayout(row2);

    ui.tabWidget = new QTabWidget(this);
    ui.tabWidget->setObjectName("tabWidget");
    outer->addWidget(ui.tabWidget, 1);

    // "Test suite"
    ui.tabSuite = new QWidget;
    ui.tabSuite->setObjectName("tabSuite");
    auto suite = new QVBoxLayout(ui.tabSuite);
    suite->setContentsMargins(2, 2, 2, 2);
    auto findRow = new QHBoxLayout;
    ui.findLabel = new QLabel(ui.tabSuite);
    ui.bestMoveRB = new QRadioButton(ui.tabSuite);
    ui.bestMoveRB->setObjectName("bestMoveRB");
    ui.mateRB = new QRadioButton(ui.tabSuite);
    ui.mateRB->setObjectName("mateRB");
    ui.pasteBtn = new QToolButton(ui.tabSuite);
    ui.pasteBtn->setObjectName("pasteBtn");
    ui.pasteBtn->setIcon(QIcon::fromTheme("edit-paste"));
    ui.fileLabel = new QLabel(ui.tabSuite);
    ui.pathEditWidget = new PathEditWidget(ui.tabSuite);
    ui.pathEditWidget->setObjectName("pathEditWidget");
    findRow->addWidget(ui.findLabel);
    findRow->addWidget(ui.bestMoveRB);
    findRow->addWidget(ui.mateRB);
    findRow->addWidget(ui.pasteBtn);
    findRow->addWidget(ui.fileLabel);
    findRow->addWidget(ui.pathEditWidget, 1);
    suite->addLayout(findRow);
    ui.helpLabel = new QLabel(ui.tabSuite);
    ui.helpLabel->setObjectName("helpLabel");
    QFont italic = ui.helpLabel->font();
    italic.setItalic(true);
    ui.helpLabel->setFont(italic);
    suite->addWidget(ui.helpLabel);
    ui.suiteSplitter = new QSplitter(Qt::Horizontal, ui.tabSuite);
    ui.suiteSplitter->setObjectName("suiteSplitter");
    ui.detailTableView = new QTableView(ui.suiteSplitter);
    ui.detailTableView->setObjectName("detailTableView");
    ui.detailTableView->setAlternatingRowColors(true);
    // One row at a time, since updateBoardView() shows the row of the first selected index.
    ui.detailTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.detailTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.detailTableView->horizontalHeader()->setSortIndicatorShown(false);
    ui.detailTableView->horizontalHeader()->setStretchLastSection(true);
    auto right = new QWidget(ui.suiteSplitter);
    auto rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    ui.computingInfoCheckBox = new QCheckBox(right);
    ui.computingInfoCheckBox->setObjectName("computingInfoCheckBox");
    ui.boardWidget = new EmbededBoardViewWidget(right);
    ui.boardWidget->setObjectName("boardWidget");
    rightLayout->addWidget(ui.computingInfoCheckBox);
    rightLayout->addWidget(ui.boardWidget, 1);
    suite->addWidget(ui.suiteSplitter, 1);
    ui.tabWidget->addTab(ui.tabSuite, QString());

    // "Engines"
    ui.tabEngines = new QWidget;
    ui.tabEngines->setObjectName("tabEngines");
    auto engines = new QVBoxLayout(ui.tabEngines);
    engines->setContentsMargins(2, 2, 2, 2);
    ui.splitter = new QSplitter(Qt::Horizontal, ui.tabEngines);
    ui.splitter->setObjectName("splitter");
    auto left = new QWidget(ui.splitter);
    auto leftLayout = new QVBoxLayout(left);
    ui.timeControlWidget = new TimeControlWidget(left);
    ui.timeControlWidget->setObjectName("timeControlWidget");
    ui.timeControlWidget->setMinimumSize(100, 100);
    leftLayout->addWidget(ui.timeControlWidget);
    auto form = new QFormLayout;
    ui.treatLabel = new QLabel(left);
    ui.treatComboBox = new QComboBox(left);
    ui.treatComboBox->setObjectName("treatComboBox");
    // Three blank entries for languageChange() to fill. The chosen index is used directly as
    // treatMode, so their order has to match the treat constants that compute() and the analyser
    // callbacks compare with.
    ui.treatComboBox->addItems({QString(), QString(), QString()});
    ui.extraPlyLabel = new QLabel(left);
    ui.extraPlySpinBox = new QSpinBox(left);
    ui.extraPlySpinBox->setObjectName("extraPlySpinBox");
    ui.extraPlySpinBox->setRange(0, 1000);
    form->addRow(ui.treatLabel, ui.treatComboBox);
    form->addRow(ui.extraPlyLabel, ui.extraPlySpinBox);
    leftLayout->addLayout(form);
    ui.noteLabel = new QLabel(left);
    ui.noteLabel->setFont(italic);
    ui.noteLabel->setWordWrap(true);
    leftLayout->addWidget(ui.noteLabel);
    leftLayout->addStretch(1);
    ui.engineSelectorWidget = new EngineSelectorWidget(ui.splitter);
    ui.engineSelectorWidget->setObjectName("engineSelectorWidget");
    ui.engineSelectorWidget->setMinimumWidth(100);
    engines->addWidget(ui.splitter);
    ui.tabWidget->addTab(ui.tabEngines, QString());

    // "Result"
    ui.tabResult = new QWidget;
    ui.tabResult->setObjectName("tabResult");
    auto result = new QVBoxLayout(ui.tabResult);
    ui.resultSplitter = new QSplitter(Qt::Horizontal, ui.tabResult);
    ui.resultSplitter->setObjectName("resultSplitter");
    ui.resultTableView = new QTableView(ui.resultSplitter);
    ui.resultTableView->setObjectName("resultTableView");
    ui.resultTableView->setAlternatingRowColors(true);
    ui.resultTableView->setSelectionMode(QAbstractItemView::NoSelection);
    ui.resultTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.resultTableView->horizontalHeader()->setSortIndicatorShown(true);
    ui.resultTableView->horizontalHeader()->setSectionsClickable(true);
    ui.resultTableView->horizontalHeader()->setStretchLastSection(true);
    ui.textBrowser = new QTextBrowser(ui.resultSplitter);
    ui.textBrowser->setObjectName("textBrowser");
    ui.textBrowser->setFont(QFont("Courier New"));
    result->addWidget(ui.resultSplitter);
    ui.tabWidget->addTab(ui.tabResult, QString());
    ui.tabWidget->setCurrentIndex(0);
}

// Sets all texts, so it can run again for another language. It ends in updateUi() because the
// start button and the status line build their texts there from the current state.
void TestSuiteWidget::languageChange()
{
    setWindowTitle(tr("Test Positions"));
    setToolTip(tr("Right click for menu"));
    ui.concurrencyLabel->setText(tr("Concurrency:"));
    ui.concurrencySpinBox->setToolTip(tr("Changeable when computing. Set zero for gently pausing"));
    ui.lapsLabel->setText(tr("Laps:"));
    ui.failedTestOnlyCheckBox->setText(tr("Failed only"));
    ui.failedTestOnlyCheckBox->setToolTip(tr("Test with failed ones only for next laps"));
    ui.copyBtn->setToolTip(tr("Copy text result into clipboard"));
    ui.logViewCheckBox->setText(tr("Show log"));
    ui.alwaysOnTopCheckBox->setText(tr("Always on top"));
    ui.tabWidget->setTabText(0, tr("Test suite"));
    ui.tabWidget->setTabText(1, tr("Engines"));
    ui.tabWidget->setTabText(2, tr("Result"));
    // The fourth tab exists only while the engine log is shown.
    if (ui.tabWidget->count() > 3) ui.tabWidget->setTabText(3, tr("Engine info"));
    ui.findLabel->setText(tr("Find:"));
    ui.bestMoveRB->setText(tr("best move"));
    ui.mateRB->setText(tr("mate"));
    ui.pasteBtn->setToolTip(tr("Paste directly FENs, EPD text"));
    ui.fileLabel->setText(tr("Test suite file:"));
    ui.pathEditWidget->setPlaceholderText(tr("Path to an EPD, FEN, PGN file, droppable"));
    ui.helpLabel->setText(tr("Best moves:\n- EPD: use the tag bm, am (avoid move), if there is not any, use the first "
                             "move from the tag pv\n- PGN: use the first move of the move list"));
    ui.computingInfoCheckBox->setText(tr("Show computing info"));
    ui.treatLabel->setText(tr("For each computing:"));
    ui.treatComboBox->setItemText(0, tr("none"));
    ui.treatComboBox->setItemText(1, tr("clear hash"));
    ui.treatComboBox->setItemText(2, tr("new instance"));
    ui.extraPlyLabel->setText(tr("Extra ply:"));
    ui.noteLabel->setText(tr("After having 1st correct answer, continue for extra plies (not apply for am/avoid move)"));
    updateUi();
}

// Most handlers follow one pattern: put the value into the settings if there are any, save them,
// then refresh the window. This has to run after the models are set, because the selection model
// it connects to comes with the model.
void TestSuiteWidget::connectForm()
{
    connect(ui.detailTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateBoardView(); });
    connect(detailModel, &TestSuiteDetailTableModel::signalDataChanged, this, &TestSuiteWidget::updateUi);
    connect(ui.resultTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                resultModel->sort(column, order);
                resultModel->reset();
            });
    connect(ui.pathEditWidget, &PathEditWidget::signalEditingFinished, this, [this] {
        // Stored before loadTestSuite() is called, which reads the path from the settings and
        // would otherwise load the previous file again.
        if (Settings* s = suiteSettings()) s->testsuite_path = ui.pathEditWidget->getPath();
        saveSettings();
        updateUi();
        loadTestSuite();
    });
    connect(ui.concurrencySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        if (Settings* s = suiteSettings()) s->testsuite_concurrency = value;
        // compute() reads this copy at each hand-out, so a new value works in the middle of a run
        // without touching the settings from the timer's callbacks. A lower value stops no search;
        // it holds back new ones until enough have finished.
        concurrencySetting = value;
        saveSettings();
        updateUi();
    });
    connect(ui.extraPlySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        if (Settings* s = suiteSettings()) s->testsuite_extraPly = value;
        saveSettings();
        updateUi();
    });
    // The box sits on the engines tab, which updateUi() disables during a run, so the user cannot
    // switch the treatment between two positions of one run.
    connect(ui.treatComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { treatMode = index; });
    connect(ui.engineSelectorWidget, &EngineSelectorWidget::dataChanged, this, [this] {
        if (Settings* s = suiteSettings()) s->testsuite_engines = selectionToList(true);
        saveSettings();
        updateUi();
    });
    // clicked comes from the user and not from setChecked(), so showing a stored mode does not
    // write it back. The two buttons write the same flag with opposite meaning.
    connect(ui.bestMoveRB, &QRadioButton::clicked, this, [this](bool checked) {
        if (Settings* s = suiteSettings()) s->testsuite_bestmoveMode = checked;
        saveSettings();
        updateUi();
    });
    connect(ui.mateRB, &QRadioButton::clicked, this, [this](bool checked) {
        if (Settings* s = suiteSettings()) s->testsuite_bestmoveMode = !checked;
        saveSettings();
        updateUi();
    });
    connect(ui.timeControlWidget, &TimeControlWidget::signalDataChanged, this, [this] {
        if (Settings* s = suiteSettings())
            s->testsuite_timer = QString::fromStdString(testSuiteMng.timer.saveToJsonString());
        saveSettings();
        updateUi();
    });
    connect(ui.logViewCheckBox, &QCheckBox::toggled, this, [this] { showEngineLogTab(); });
    connect(ui.computingInfoCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (Settings* s = suiteSettings()) s->testsuite_computingInfoMode = on;
        saveSettings();
        detailModel->reset();
    });
    connect(ui.controlBtn, &QPushButton::clicked, this, &TestSuiteWidget::on_controlBtn_clicked);
    connect(ui.copyBtn, &QToolButton::clicked, this, &TestSuiteWidget::on_copyBtn_clicked);
    connect(ui.pasteBtn, &QToolButton::clicked, this, &TestSuiteWidget::on_pasteBtn_clicked);

    // These signals are also emitted from timer and engine callbacks. The receiver is this window,
    // so Qt queues the call to the GUI thread when the emitter runs on another one. Code outside
    // the GUI thread should therefore emit and not call the slots directly.
    connect(this, &TestSuiteWidget::signalUpdateResults, this, &TestSuiteWidget::updateResults);
    connect(this, &TestSuiteWidget::signalUpdateDisplaying, this, [this] {
        detailModel->reset();
        updateUi();
    });
    connect(this, &TestSuiteWidget::signalShowProgressBar, this, &TestSuiteWidget::showProgressBar);
    connect(this, &TestSuiteWidget::signalUpdateResultAtRow, this, [this](int row) {
        assertGuiThread("TestSuiteWidget");
        detailModel->reset();
        // The row may be out of date when the queued call arrives, hence the range check against
        // the model. Selecting it triggers selectionChanged, which draws the position on the
        // board.
        if (ui.boardWidget->isAutoDisplayPvChecked() && row >= 0 && row < detailModel->rowCount())
            ui.detailTableView->selectRow(row);
    });
    // Lets the tick end a run: it sets the status itself and leaves the rest of the stopping to
    // the GUI thread.
    connect(this, &TestSuiteWidget::signalStopWorking, this, &TestSuiteWidget::stopWorking);
}

// Prepares the callbacks that tie the engines to this window. They capture this, which is why the
// destructor removes the analysers before anything else they reach.
void TestSuiteWidget::makeRunHooks()
{
    logCallback = [this](int index, const quorvel::EngineLog& log) {
        // Held during the emit as well, so deleteEngineLogTab() cannot take the panel away between
        // the null test and the signal.
        std::lock_guard<std::mutex> guard(logMutex);
        if (engineLogWidget) emit engineLogWidget->signalLog(log, true, index);
    };
    analyserFactory = [this](const std::string& name) -> quorvel::Analyser* {
        auto a = new TestsuiteAnalyser(name, logCallback);
        // An interim report. It goes the same way as a final one, but with final false and an
        // illegal move, which tells judge() that no move has been played yet.
        a->scoreHandler = [this, a](const quorvel::Game* game, quorvel::EngineScoreType) {
            pickupResult(false, a, game, quorvel::MoveFull::illegalMove);
        };
        a->setTimer(runTimer);
        // The result is stored before the signals go out, so the slots already find it in the
        // records. In new-instance mode the analyser is marked as abandoned only after that,
        // having done its one search.
        a->completionFunc = [this, a](const quorvel::Game* game, const quorvel::MoveFull& move) {
            pickupResult(true, a, game, move);
            emit signalUpdateResults();
            emit signalShowProgressBar();
            if (treatMode == treatNewInstance) a->setAbandom(true);
        };
        // Raised once the analyser counts as idle again: the next search
        // starts on the completion, not on the next second's tick.
        QObject::connect(a, &quorvel::Analyser::signalCompleteComputing, a, [this] { kick(0); },
                         Qt::DirectConnection);
        // Its first search starts as soon as its engine is ready.
        QObject::connect(a, &quorvel::Analyser::signalReady, a, [this] { kick(0); }, Qt::DirectConnection);
        return a;
    };
}

// ---- the run ----

int TestSuiteWidget::getConcurrency() const
{
    // Rounds the setting up to a multiple of the engine count, so that the slots can be shared out
    // evenly. With 3 engines a setting of 4 gives 4 + 2 - 6 % 3 = 6, and 3 stays 3. Zero is left
    // at zero, or pausing would not work.
    int c = concurrencySetting;
    const int n = engineNameCount;
    if (n > 1 && c > 0) c = c + n - 1 - (c + n - 1) % n;
    return c;
}

// One button walks through the states: idle starts, running stops, finished goes back to idle. The
// status becomes 1 before startWorking() because kick() adds no timer entry otherwise.
// startWorking() may already have moved it to 2 when there is nothing to test.
void TestSuiteWidget::on_controlBtn_clicked(bool)
{
    switch (testSuiteMng.status.load()) {
    case 0:
        testSuiteMng.status = 1;
        startWorking();
        break;
    case 1:
        stopWorking();
        break;
    default:
        testSuiteMng.status = 0;
        break;
    }
    updateUi();
}

void TestSuiteWidget::removeAnalysers()
{
    // Waits for a hand-out in progress, so the pool is not emptied while compute() still walks
    // through the analysers it was given.
    std::lock_guard<std::mutex> work(workMutex);
    quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::testSuite);
}

// Resets everything a run depends on before the first tick can see it. The last steps mark a new
// lap as due, register the tick every second and kick once, so that the engines are set up without
// waiting for that first second.
void TestSuiteWidget::startWorking()
{
    assertGuiThread("TestSuiteWidget");
    Settings* s = suiteSettings();
    // Analysers of an earlier run (or window) go: every engine of this run
    // reports here, searches with this run's time control and starts clean.
    removeAnalysers();
    {
        std::lock_guard<std::mutex> work(workMutex);
        // Each engine begins the run with a fresh guard, and failures noted in an earlier run do
        // not count towards giving up in this one.
        engineGuards.clear();
    }
    {
        std::lock_guard<std::mutex> guard(failureMutex);
        engineFailureText.clear();
    }
    // The analysers get this copy, so the run keeps its time control even if the manager's timer
    // is edited or loaded anew later.
    runTimer.cloneFrom(testSuiteMng.timer);
    runVariant = quorvel::chessVariant;
    concurrencySetting = s ? s->testsuite_concurrency : ui.concurrencySpinBox->value();
    treatMode = ui.treatComboBox->currentIndex();

    const bool bestMode = s ? s->testsuite_bestmoveMode : ui.bestMoveRB->isChecked();
    {
        // The lap, the counters, the judging options and the engine names change under one lock,
        // so a reader holding it cannot see half of the old run and half of the new one.
        Lock lock(testSuiteMng.dataMutex);
        testSuiteMng.lap = 0;
        testSuiteMng.lapCnt = std::max(1, ui.repeatSpinBox->value());
        testSuiteMng.failedOnly = ui.failedTestOnlyCheckBox->isChecked();
        testSuiteMng.startTesting(bestMode);
        judgeOptions.bestMoveMode = bestMode;
        judgeOptions.extraPly = s ? s->testsuite_extraPly : ui.extraPlySpinBox->value();
        // Nothing to test: the run counts as finished at once. It returns before any tick is
        // registered, so there is nothing to take down.
        if (testSuiteMng.testItemCnt == 0) {
            testSuiteMng.status = 2;
            testSuiteMng.endTime = suiteWindowNow();
            return;
        }
        std::vector<std::string> names;
        for (const QString& name : s ? s->testsuite_engines : selectionToList(true)) names.push_back(name.toStdString());
        testSuiteMng.setEngineNameVec(names);
        testSuiteMng.extraPly = judgeOptions.extraPly;
        testSuiteMng.clearAllComputingCnts();
        engineNameCount = static_cast<int>(names.size());
    }
    handOuts = 0;
    newLapPending = true;
    startTicking();
    kick(0);
    emit signalUpdateResults();
    emit signalShowProgressBar();
}

// Registers the regular tick unless there is one already. It is the fallback that also notices
// failed engines; kick() brings the quicker reactions in between.
void TestSuiteWidget::startTicking()
{
    if (timerId != noTimer || !tickTimer) return;
    timerId = tickTimer->add(
        TickTimer::Clock::now() + std::chrono::seconds(1), [this](size_t) { tick(); },
        std::chrono::microseconds(1000000));
}

void TestSuiteWidget::stopTicking()
{
    // The exchange hands the id to one caller alone. The tick itself and the GUI thread may both
    // come here, and the second finds noTimer and removes nothing.
    const size_t id = timerId.exchange(noTimer);
    if (id != noTimer && tickTimer) tickTimer->remove(id);
}

// Asks for a look at the work after delayMs. Raising rerun comes first and without conditions: if
// a hand-out is going on, it makes tickWork() do one more round. kickPending is tested last, so it
// is set only when an entry really gets added; otherwise it would stay set and block later kicks.
// Several kicks while one is pending become a single timer entry.
void TestSuiteWidget::kick(int delayMs)
{
    rerun = true;
    // Status first: it is never 1 while the window takes its timer down.
    if (testSuiteMng.status != 1 || !tickTimer || kickPending.exchange(true)) return;
    tickTimer->add(
        TickTimer::Clock::now() + std::chrono::milliseconds(delayMs),
        [this](size_t) {
            // Cleared before the tick and not after it, so a completion that arrives while the
            // tick works can schedule another one.
            kickPending = false;
            tick();
        },
        std::chrono::microseconds(0));
}

// Sets the status first, so that reports arriving from now on are dropped. They can then no longer
// count down the computing marks, which is why those are cleared here. An end time that the run
// has already noted is kept.
void TestSuiteWidget::stopWorking()
{
    testSuiteMng.status = 2;
    stopTicking();
    {
        Lock lock(testSuiteMng.dataMutex);
        testSuiteMng.clearAllComputingCnts();
        if (testSuiteMng.endTime < 0) testSuiteMng.endTime = suiteWindowNow();
    }
    emit signalUpdateResults();
    emit signalUpdateDisplaying();
}

// Has to be called before the list is replaced or shortened. It ends the run, keeps hand-outs away
// with workMutex, stops the searches and then takes the row number from each analyser.
// pickupResult() ignores a negative row, so a late report cannot land on a position that has moved
// into the old place.
void TestSuiteWidget::stopRunForListChange()
{
    if (testSuiteMng.status == 1) stopWorking();
    // Searches still going would report on rows of the old list.
    std::lock_guard<std::mutex> work(workMutex);
    quorvel::analyserMng.stopAllAnalysers(quorvel::Analyser::testSuite);
    // The pool's lock never under the manager's: the engines' reports take
    // the manager's lock inside their callbacks, which the pool waits for.
    const auto analysers = quorvel::analyserMng.getList(quorvel::Analyser::testSuite);
    Lock lock(testSuiteMng.dataMutex);
    for (auto a : analysers) {
        if (auto ta = dynamic_cast<TestsuiteAnalyser*>(a)) ta->recordIdx = -1;
    }
}

void TestSuiteWidget::tickWork()
{
    // The regular tick takes itself down when the run has ended.
    if (testSuiteMng.status != 1) {
        stopTicking();
        return;
    }
    // Does not wait when another thread holds the work. If that is a hand-out in progress, the
    // rerun flag raised by kick() makes it look again, and otherwise the next tick will.
    std::unique_lock<std::mutex> work(workMutex, std::try_to_lock);
    if (!work.owns_lock()) return;
    // False means an engine has failed for good and the run is over.
    if (!watchEngines()) return;
    if (newLapPending) {
        std::vector<std::string> names;
        {
            // The names are copied so that dataMutex is free again before the engines are set up;
            // their reports need it.
            Lock lock(testSuiteMng.dataMutex);
            names = testSuiteMng.engineNameVec;
        }
        newLapWithInitEngines(names);
        newLapPending = false;
    }
    // Completions that come while a hand-out runs ask for one more.
    for (int round = 0; round < 64 && testSuiteMng.status == 1; ++round) {
        // Cleared before compute(), so a completion during the call raises it again and is not
        // missed. The limit of 64 rounds keeps one tick from going on without end; whatever is
        // left waits for the next kick or tick.
        rerun = false;
        compute();
        if (!rerun) break;
    }
}

// Looks for failed engines and returns whether the run may go on. Each engine name has its own
// guard that decides about giving up. When it does, its message is kept for the status line and
// the whole run ends, not just the part of that engine.
bool TestSuiteWidget::watchEngines()
{
    // The position a failed engine was on goes back to the front of its queue.
    const auto forget = [](quorvel::Analyser* a) {
        auto ta = dynamic_cast<TestsuiteAnalyser*>(a);
        if (!ta) return;
        Lock lock(testSuiteMng.dataMutex);
        const int row = ta->recordIdx;
        const int e = testSuiteMng.engineIndex(ta->getEngineName());
        // The row is taken off before its range is checked, so the analyser is detached in either
        // case and a late report from it finds no position.
        ta->recordIdx = -1;
        if (row < 0 || row >= testSuiteMng.records.size()) return;
        TestSuiteRecord* r = testSuiteMng.records.at(row);
        r->computing = std::max(0, r->computing - 1);
        if (e >= 0 && e < static_cast<int>(testSuiteMng.testIdxVec.size())) {
            int& next = testSuiteMng.testIdxVec[static_cast<size_t>(e)];
            // Handing out row 5 moved next to 6; the minimum brings it back to 5. A smaller value,
            // left by an earlier row that is still waiting, stays as it is.
            next = std::min(next, row);
        }
    };
    for (const quorvel::EngineFailure& failure :
         quorvel::analyserMng.checkEngines(quorvel::Analyser::testSuite, forget)) {
        quorvel::EngineRunGuard& guard = engineGuards[failure.engineName];
        if (guard.onFailure(failure)) continue;
        {
            std::lock_guard<std::mutex> lock(failureMutex);
            engineFailureText = QString::fromStdString(guard.message());
        }
        // Set here and not left to the queued stopWorking(), so that no further position is handed
        // out and no report counted until the GUI thread gets to it.
        testSuiteMng.status = 2;
        {
            Lock lock(testSuiteMng.dataMutex);
            testSuiteMng.endTime = suiteWindowNow();
        }
        emit signalStopWorking();
        return false;
    }
    return true;
}

QString TestSuiteWidget::engineFailure() const
{
    std::lock_guard<std::mutex> lock(failureMutex);
    return engineFailureText;
}

int TestSuiteWidget::getPoolSize() const
{
    // A fresh process per position: a second one per slot starts while the
    // first searches, so no search waits for an engine's start.
    const int c = getConcurrency();
    // With one engine and a concurrency of 4 this gives 8 processes, but compute() still lets only
    // 4 search at the same time.
    return treatMode == treatNewInstance ? 2 * c : c;
}

// Prepares the pool for a lap; tickWork() calls it with workMutex held, which also covers
// engineNames. While the concurrency is zero there is no pool to set up, and compute() passes the
// same names, size and factory to the pool once the value is raised.
void TestSuiteWidget::newLapWithInitEngines(const std::vector<std::string>& names)
{
    engineNames = names;
    engineNameCount = static_cast<int>(names.size());
    const int c = getPoolSize();
    if (c < 1) return;
    quorvel::analyserMng.setupEngine(quorvel::Analyser::testSuite, runVariant, engineNames, c, analyserFactory);
    emit signalUpdateResults();
    emit signalUpdateDisplaying();
    emit signalShowProgressBar();
}

void TestSuiteWidget::compute()
{
    using quorvel::analyserMng;
    if (testSuiteMng.status != 1) return;
    // The plain setting and not the rounded one: with 3 engines and a setting of 4 the pool holds
    // 6 analysers, but no more than 4 are to search together.
    const int cap = concurrencySetting;
    if (analyserMng.computingCnt(quorvel::Analyser::testSuite, runVariant) >= cap) return;
    const int c = getPoolSize();
    if (c < 1) return;
    auto list = analyserMng.getAvaiList(quorvel::Analyser::testSuite, runVariant, engineNames, c, analyserFactory);
    // The run may have been stopped while the pool was looking for free analysers.
    if (testSuiteMng.status != 1) return;
    // With fewer free slots than free analysers, the first ones in the list get the work.
    // Shuffling keeps the pool's order from favouring the same engine each time.
    if (list.size() >= 2 && engineNames.size() >= 2) std::shuffle(list.begin(), list.end(), random);

    int started = 0;
    for (quorvel::Analyser* a : list) {
        // Asked again for each analyser, because every search started in this loop uses up one
        // slot.
        if (analyserMng.computingCnt(quorvel::Analyser::testSuite, runVariant) >= cap) break;
        auto ta = dynamic_cast<TestsuiteAnalyser*>(a);
        if (!ta) continue;
        int row = -1, e = -1;
        std::string fen;
        {
            Lock lock(testSuiteMng.dataMutex);
            e = testSuiteMng.engineIndex(ta->getEngineName());
            if (e < 0 || e >= static_cast<int>(testSuiteMng.testIdxVec.size())) continue;
            // Each engine has its own place in the list and moves through it once per lap. The
            // place goes past skipped rows too: with next at 3, row 3 inactive and row 4 usable,
            // row 4 is handed out and next becomes 5.
            int& next = testSuiteMng.testIdxVec[static_cast<size_t>(e)];
            for (int i = next; i < testSuiteMng.records.size(); ++i) {
                next = i + 1;
                const TestSuiteRecord* r = testSuiteMng.records.at(i);
                if (!r->active || !r->isValid(judgeOptions.bestMoveMode)) continue;
                // Leaves out positions this engine already has a correct answer for, so that later
                // laps repeat the failed ones. Other engines may still get the same position.
                if (testSuiteMng.failedOnly && r->hasCorrectResultWithEngineIdx(e)) continue;
                row = i;
                break;
            }
            // This engine has been through the whole list and stays idle until the next lap.
            if (row < 0) continue;
            TestSuiteRecord* r = testSuiteMng.records.at(row);
            // Copied under the lock, since the search is started after it is released. The
            // engine's callbacks take the same lock, possibly from another thread.
            fen = r->fen.toStdString();
            // Set before the search starts: its first report may come at once.
            ta->recordIdx = row;
            ta->fen = fen;
            r->computing += 1;
        }
        if (treatMode == treatClearHash) ta->clearHash();
        ta->setTimer(runTimer);
        if (ta->compute(fen)) {
            ++handOuts;
            ++started;
            emit signalUpdateResultAtRow(row);
            continue;
        }
        // Not started: the position stays next for this engine.
        Lock lock(testSuiteMng.dataMutex);
        if (ta->recordIdx == row) ta->recordIdx = -1;
        // After a stop the marks have been cleared already, and counting down then would be wrong.
        // While the run goes on, the mark from above is taken back and the row offered again.
        if (testSuiteMng.status == 1 && row < testSuiteMng.records.size()) {
            TestSuiteRecord* r = testSuiteMng.records.at(row);
            r->computing = std::max(0, r->computing - 1);
            int& next = testSuiteMng.testIdxVec[static_cast<size_t>(e)];
            next = std::min(next, row);
        }
    }
    // A search was started, so the lap cannot be over yet.
    if (started > 0) return;

    // Both conditions are needed: the last positions may be handed out while their searches still
    // go on. The completion of such a search kicks again and leads back here.
    if (testSuiteMng.checkAllTestsDone() &&
        analyserMng.computingCnt(quorvel::Analyser::testSuite, runVariant) == 0) {
        Lock lock(testSuiteMng.dataMutex);
        // Read once more under the lock, as a stop from the GUI thread may have come in between.
        if (testSuiteMng.status != 1) return;
        // Laps count from 0, so with lapCnt 3 the laps 0 and 1 lead on to another one and lap 2
        // ends the run.
        if (testSuiteMng.lap + 1 < testSuiteMng.lapCnt) {
            // compute() may run again in the same tick before the pool is set up for the new lap.
            // The flag keeps such a round from counting the lap a second time.
            if (!newLapPending) {
                newLapPending = true;
                testSuiteMng.lap += 1;
                testSuiteMng.resetTestIdxVec();
                emit signalUpdateResults();
                kick(0);
            }
        } else {
            testSuiteMng.status = 2;
            testSuiteMng.endTime = suiteWindowNow();
            emit signalStopWorking();
        }
    } else if (list.empty()) {
        // Engines still starting: look again shortly rather than in a second.
        kick(50);
    }
}

// Takes a report from an engine's callback to the record it belongs to. The first status test,
// made without the lock, lets reports after a stop leave without waiting for it. A final report
// frees the position and is counted before the engine is looked up; with recordIdx at -1, anything
// the analyser still sends for that search is ignored.
void TestSuiteWidget::pickupResult(bool final, TestsuiteAnalyser* analyser, const quorvel::Game* game,
                                   const quorvel::MoveFull& move)
{
    if (!analyser || testSuiteMng.status != 1) return;
    Lock lock(testSuiteMng.dataMutex);
    // Status and row again under the lock: the list cannot change now.
    const int row = analyser->recordIdx;
    if (testSuiteMng.status != 1 || row < 0 || row >= testSuiteMng.records.size()) return;
    TestSuiteRecord* r0 = testSuiteMng.records.at(row);
    if (final) {
        r0->computing = std::max(0, r0->computing - 1);
        analyser->recordIdx = -1;
        testSuiteMng.resultCnt += 1;
    }
    const int e = testSuiteMng.engineIndex(analyser->getEngineName());
    if (e < 0) return;
    r0->judge(e, testSuiteMng.lap, game, final, move, judgeOptions);
}

// ---- display ----

void TestSuiteWidget::showProgressBar()
{
    // The numbers are copied under the lock and the widgets set after it, so engines reporting at
    // the same time do not wait for the drawing.
    assertGuiThread("TestSuiteWidget");
    int total, done, lap, lapCnt;
    {
        Lock lock(testSuiteMng.dataMutex);
        total = testSuiteMng.lapCnt * testSuiteMng.testItemCnt * static_cast<int>(testSuiteMng.engineNameVec.size());
        done = testSuiteMng.resultCnt;
        lap = testSuiteMng.lap;
        lapCnt = testSuiteMng.lapCnt;
    }
    // Two laps of 100 positions with 3 engines make a total of 600, so 150 results show as 25
    // percent. The maximum avoids a division by zero when there are no engines or positions.
    ui.lapProgressBar->setValue(done * 100 / std::max(total, 1));
    ui.lapLabel->setText(tr("Lap %1 of %2, completed %3 of %4").arg(lap + 1).arg(lapCnt).arg(done).arg(total));
}

// Refreshes everything that depends on results. It touches widgets and so belongs on the GUI
// thread; other threads get here by emitting signalUpdateResults.
void TestSuiteWidget::updateResults()
{
    assertGuiThread("TestSuiteWidget");
    sortAndResizeResultTable();
    detailModel->reset();
    ui.textBrowser->setPlainText(testSuiteMng.createTextResult());
    testSuiteBrief();
}

void TestSuiteWidget::sortAndResizeResultTable()
{
    auto header = ui.resultTableView->horizontalHeader();
    // New results change the counts that the rows are ordered by, so the order the user chose in
    // the header is applied again before the view is reset.
    resultModel->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    resultModel->reset();
}

void TestSuiteWidget::refreshAllTables()
{
    detailModel->reset();
}

void TestSuiteWidget::updateUi()
{
    // Lets early calls pass while the button or the model does not exist yet.
    if (!ui.controlBtn || !detailModel) return;
    testSuiteBrief();
    const int status = testSuiteMng.status;
    // Whatever would change the list, the engines or the laps is locked while a run goes on. The
    // concurrency box is left out on purpose of the list below, because its value may change
    // during a run.
    const bool idle = status != 1;
    for (QWidget* w : std::initializer_list<QWidget*>{ui.pathEditWidget, ui.tabEngines, ui.bestMoveRB, ui.mateRB,
                                                      ui.lapsLabel, ui.repeatSpinBox, ui.failedTestOnlyCheckBox})
        w->setEnabled(idle);
    ui.lapLabel->setVisible(status != 0);
    ui.lapProgressBar->setVisible(status != 0);
    UiLib::showHorizontalSpacerItem(ui.lapSpacer, status != 0);
    // Starting needs at least one selected engine, but stopping a run or leaving the finished
    // state has to work without one.
    ui.controlBtn->setEnabled(status != 0 || ui.engineSelectorWidget->getSelectedCount() > 0);
    ui.controlBtn->setText(status == 0 ? tr("Start") : status == 1 ? tr("Stop") : tr("Done"));
    Settings* s = suiteSettings();
    const bool bestMode = s ? s->testsuite_bestmoveMode : true;
    bool hasId, empty;
    {
        Lock lock(testSuiteMng.dataMutex);
        hasId = testSuiteMng.hasId;
        empty = testSuiteMng.records.isEmpty();
    }
    ui.detailTableView->setColumnHidden(3, !bestMode);
    ui.detailTableView->setColumnHidden(1, !hasId);
    ui.helpLabel->setVisible(empty);
}

void TestSuiteWidget::testSuiteBrief()
{
    Settings* s = suiteSettings();
    QString text;
    {
        Lock lock(testSuiteMng.dataMutex);
        if (testSuiteMng.fromStateFile) {
            text = tr("Journal record loaded");
        } else if (testSuiteMng.records.isEmpty()) {
            text = tr("Data empty");
        } else {
            // Not recounted during a run, because the total that progress is measured against
            // would shift under it.
            if (testSuiteMng.status != 1) testSuiteMng.updateTestItemCnt(s ? s->testsuite_bestmoveMode : true);
            text = tr("Data loaded, test items %1 of %2; Selected engines: %3")
                       .arg(testSuiteMng.testItemCnt)
                       .arg(testSuiteMng.records.size())
                       .arg(ui.engineSelectorWidget->getSelectedCount());
        }
        if (testSuiteMng.status > 0) {
            const int total = testSuiteMng.lapCnt * testSuiteMng.testItemCnt *
                              static_cast<int>(testSuiteMng.engineNameVec.size());
            const int done = testSuiteMng.resultCnt;
            // The clock runs on until an end is noted and then stands still: a start at 1000 and
            // an end at 1090 keep showing 90 seconds, however late this is called.
            const int end = testSuiteMng.status == 1 || testSuiteMng.endTime < 0 ? suiteWindowNow() : testSuiteMng.endTime;
            text += tr("; Completed tests: %1 of %2 (%3%), elapsed: %4")
                        .arg(done)
                        .arg(total)
                        .arg(done * 100 / std::max(total, 1))
                        .arg(UiLib::secondToClockString(end - testSuiteMng.startTime, ":"));
        }
    }
    // Fetched after dataMutex is released, so failureMutex is not taken inside it. The text stays
    // until the next start, and so the reason for the stop remains visible.
    const QString failure = engineFailure();
    if (!failure.isEmpty()) {
        UiLib::showMsg(ui.dataLabel, text + "; " + failure + tr(". Stopped!"), MsgType::error);
        return;
    }
    UiLib::showMsg(ui.dataLabel, text, MsgType::success);
}

void TestSuiteWidget::updateBoardView()
{
    const auto rows = ui.detailTableView->selectionModel()->selectedIndexes();
    if (rows.isEmpty()) return;
    const int row = rows.first().row();
    // Takes over just the three fields the board needs. Drawing then needs neither the lock nor a
    // pointer into a list that may be replaced.
    TestSuiteRecord copy;
    {
        Lock lock(testSuiteMng.dataMutex);
        if (row < 0 || row >= testSuiteMng.records.size()) return;
        const TestSuiteRecord* r = testSuiteMng.records.at(row);
        copy.fen = r->fen;
        copy.bestMoveList = r->bestMoveList;
        copy.avoidMoveList = r->avoidMoveList;
    }
    updateBoardView(&copy);
}

void TestSuiteWidget::updateBoardView(const TestSuiteRecord* record)
{
    if (!record) return;
    ui.boardWidget->showBoard(record->fen, quorvel::chessVariant);
    // Best moves win over avoid moves when a position has both. With neither, the arrows of the
    // position shown before have to be cleared, or they would stand on the new board.
    if (!record->bestMoveList.isEmpty())
        ui.boardWidget->showMoves(record->bestMoveList, 0xff00ff00u);
    else if (!record->avoidMoveList.isEmpty())
        ui.boardWidget->showMoves(record->avoidMoveList, 0xffff0000u);
    else
        ui.boardWidget->clearMoveArrows();
}

void TestSuiteWidget::showEngineLogTab()
{
    if (ui.logViewCheckBox->isChecked() && !engineLogWidget) {
        auto panel = new DPAEngineLogWidget;
        ui.tabWidget->addTab(panel, tr("Engine info"));
        // The pointer is published under the lock once the panel is complete and in its tab,
        // because logCallback starts using it as soon as it is not null.
        std::lock_guard<std::mutex> guard(logMutex);
        engineLogWidget = panel;
    } else if (!ui.logViewCheckBox->isChecked() && engineLogWidget) {
        deleteEngineLogTab();
    }
}

void TestSuiteWidget::deleteEngineLogTab()
{
    DPAEngineLogWidget* panel;
    {
        std::lock_guard<std::mutex> guard(logMutex);
        // The pointer is cleared under the lock and the panel deleted after it, so a log line that
        // comes later finds null and is dropped. Holding the lock for the removal would make the
        // engines wait for the GUI.
        panel = engineLogWidget;
        engineLogWidget = nullptr;
    }
    if (!panel) return;
    // The log tab is the last one because it is added after the three fixed tabs. removeTab() does
    // not delete the page, hence the delete that follows.
    ui.tabWidget->removeTab(ui.tabWidget->count() - 1);
    delete panel;
}

void TestSuiteWidget::loadTestSuite()
{
    // Comes before loading, while the rows the analysers refer to still exist. The status then
    // returns to idle, since a finished run says nothing about the new list.
    stopRunForListChange();
    testSuiteMng.status = 0;
    Settings* s = suiteSettings();
    testSuiteMng.loadPath(quorvel::chessVariant, s ? s->testsuite_path : ui.pathEditWidget->getPath());
    detailModel->reset();
    updateResults();
    updateUi();
}

// Gives the selected engines either by their config names, which is the form stored in the
// settings and handed to a run, or by their full names. Null entries are skipped.
QStringList TestSuiteWidget::selectionToList(bool configNames) const
{
    QStringList names;
    for (const quorvel::Config* config : ui.engineSelectorWidget->getSelectedList()) {
        if (config) names << QString::fromStdString(configNames ? config->name : config->fullName);
    }
    return names;
}

void TestSuiteWidget::setSelection(const QStringList& names)
{
    ui.engineSelectorWidget->setSelections(names);
}

// ---- user actions ----

void TestSuiteWidget::on_copyBtn_clicked(bool)
{
    ui.textBrowser->selectAll();
    QApplication::clipboard()->setText(ui.textBrowser->toPlainText());
}

void TestSuiteWidget::on_pasteBtn_clicked(bool)
{
    pasteText(QApplication::clipboard()->text());
}

void TestSuiteWidget::pasteText(const QString& text)
{
    QStringList kept;
    for (const QString& line : text.trimmed().split('\n')) {
        const QString l = line.trimmed();
        // Keeps lines that look like a position. A full FEN such as "8/8/8/8/8/8/8/K1k5 w - - 0 1"
        // has seven slashes and stays, while a heading or a line of moves is dropped.
        if (!l.isEmpty() && l.count('/') > 4) kept << l;
    }
    // Tested before anything is stopped or cleared, so pasting unusable text leaves the list and a
    // running test as they are.
    if (kept.isEmpty()) {
        prompts::warning(this, tr("Text empty"), tr("Pasted text is empty"));
        return;
    }
    stopRunForListChange();
    {
        // Clearing the path must not look like an edit by the user: that handler would store the
        // empty path and load again. Without a path, on_saveBtn_clicked() has no target and
        // returns.
        const QSignalBlocker blocker(ui.pathEditWidget);
        ui.pathEditWidget->setPath(QString());
    }
    testSuiteMng.status = 0;
    {
        Lock lock(testSuiteMng.dataMutex);
        testSuiteMng.path.clear();
        testSuiteMng.fileName.clear();
        testSuiteMng.loadData_EPD(kept);
    }
    emit signalUpdateDisplaying();
}

void TestSuiteWidget::on_selectAllBtn_clicked(bool)
{
    {
        Lock lock(testSuiteMng.dataMutex);
        // compute() reads active under the same lock, so a change during a run affects the
        // positions not yet handed out. The other selection actions below work the same way.
        for (TestSuiteRecord* r : testSuiteMng.records) r->active = true;
    }
    emit signalUpdateDisplaying();
}

void TestSuiteWidget::on_deselectAllBtn_clicked(bool)
{
    {
        Lock lock(testSuiteMng.dataMutex);
        for (TestSuiteRecord* r : testSuiteMng.records) r->active = false;
    }
    emit signalUpdateDisplaying();
}

void TestSuiteWidget::on_revertSelectBtn_clicked(bool)
{
    {
        Lock lock(testSuiteMng.dataMutex);
        for (TestSuiteRecord* r : testSuiteMng.records) r->active = !r->active;
    }
    emit signalUpdateDisplaying();
}

void TestSuiteWidget::on_selectIncorrectBtn_clicked(bool)
{
    {
        Lock lock(testSuiteMng.dataMutex);
        // Replaces the previous selection and does not add to it: positions that do not qualify
        // are switched off.
        for (TestSuiteRecord* r : testSuiteMng.records) r->active = r->hasAllIncorrectResult();
    }
    emit signalUpdateDisplaying();
}

void TestSuiteWidget::on_removeBtn_clicked(bool)
{
    // Engines report by row while a run goes: the list stays as it is.
    if (testSuiteMng.status == 1) {
        prompts::warning(this, tr("Remove items"), tr("Stop the test before removing items"));
        return;
    }
    const int n = testSuiteMng.selectedCnt();
    if (n == 0) return;
    if (!prompts::question(this, tr("Remove items"),
                           tr("%1 selected items will be removed.\nAre you sure?").arg(n)))
        return;
    // Needed although no run is going on: after a stop some searches may still be under way, with
    // row numbers that the removal would make wrong.
    stopRunForListChange();
    testSuiteMng.removeAllSelectedItems();
    emit signalUpdateDisplaying();
}

void TestSuiteWidget::on_saveBtn_clicked(bool)
{
    int count;
    QString path, fileName;
    {
        Lock lock(testSuiteMng.dataMutex);
        // Writing back makes sense only when positions were removed and the list came from a file.
        // The values are copied so that the lock is not held while the question waits for an
        // answer.
        if (testSuiteMng.removedCnt <= 0 || testSuiteMng.path.isEmpty()) return;
        count = testSuiteMng.records.size();
        path = testSuiteMng.path;
        fileName = testSuiteMng.fileName;
    }
    if (!prompts::question(this, tr("Save down changes"),
                           tr("%1 items will be written over the file %2").arg(count).arg(fileName)))
        return;
    if (!testSuiteMng.saveToPath(path))
        prompts::warning(this, tr("Error"), tr("Error: Can't write the file %1").arg(path));
    emit signalUpdateDisplaying();
}

QString TestSuiteWidget::createBriefForSaving() const
{
    Lock lock(testSuiteMng.dataMutex);
    return QString("%1; tests: %2; engines: %3; completed: %4")
        .arg(QFileInfo(testSuiteMng.path).fileName())
        .arg(testSuiteMng.records.size())
        .arg(testSuiteMng.engineNameVec.size())
        .arg(testSuiteMng.resultCnt.load());
}

void TestSuiteWidget::on_saveJournalBtn_clicked(bool)
{
    if (testSuiteMng.recordCount() == 0) return;
    const QString brief = createBriefForSaving();
    const QString content =
        QString::fromStdString(quorvel::JsonSavable::jsonText(testSuiteMng.createJsonForSaving(), true));
    JournalDb db;
    const QString reply = db.save(JournalTestSuite, brief, content);
    // An empty reply stands for failure; any other text is shown with the success message.
    if (!reply.isEmpty())
        prompts::information(this, tr("Success"), tr("Current test is saved as a record in Journal\n") + reply);
    else
        prompts::warning(this, tr("Error"), tr("Error: Can't save the Journal record"));
}

void TestSuiteWidget::loadJournalWithContent(const QString& content)
{
    if (content.isEmpty()) {
        prompts::warning(this, tr("Error"), tr("Error: Can't load Journal's record"));
        return;
    }
    // Done before the content is read, so that no search can report into the records while they
    // are replaced. If reading fails, the run stays stopped and the window shows the idle state.
    stopRunForListChange();
    testSuiteMng.status = 0;
    if (!testSuiteMng.loadFromJsonString(content.toStdString(), true)) {
        // The positions on hand stay: the record is not a readable test.
        updateUi();
        prompts::warning(this, tr("Error"), tr("Error: Can't load Journal's record"));
        return;
    }
    detailModel->reset();
    updateUi();
    emit signalUpdateResults();
    emit signalUpdateDisplaying();
    emit signalShowProgressBar();
    prompts::information(this, tr("Success"),
                         tr("A Journal record loaded\nReload the file or close/re-open the dialog to reset"));
}

void TestSuiteWidget::contextMenuEvent(QContextMenuEvent* event)
{
    auto menu = new MyMenu(this);
    const bool onSuite = ui.tabWidget->currentWidget() == ui.tabSuite;
    // These actions work on the list of positions and are offered only where that list is visible.
    // The journal and copy actions below appear on every tab.
    if (onSuite) {
        menu->addAction(tr("Select all"), this, [this] { on_selectAllBtn_clicked(); });
        menu->addAction(tr("Deselect all"), this, [this] { on_deselectAllBtn_clicked(); });
        menu->addAction(tr("Select all fails"), this, [this] { on_selectIncorrectBtn_clicked(); });
        menu->addAction(tr("Revert selection"), this, [this] { on_revertSelectBtn_clicked(); });
        menu->addAction(tr("Delete selection"), this, [this] { on_removeBtn_clicked(); });
        menu->addAction(tr("Save changes"), this, [this] { on_saveBtn_clicked(); });
        menu->addSeparator();
    }
    menu->addAction(tr("Save to Journal"), this, [this] { on_saveJournalBtn_clicked(); });
    menu->addAction(tr("Load from Journal"), this, [this] { openJournal(); });
    menu->addSeparator();
    menu->addAction(tr("Copy result as text"), this, [this] { on_copyBtn_clicked(); });
    menu->exec(event->globalPos());
    // exec() returns after the menu has closed, so it can be deleted here; its parent would
    // otherwise keep each menu until the window goes.
    delete menu;
}
