/*
 * Shows a tournament's statistics as result, cross and technical tables plus a text report, either
 * for the global tourMng or for a statistics object handed in. An update sets the flags on the GUI
 * thread, computes the report (normally in a background job), stores it under reportMutex and
 * signals the GUI thread, where updateResultSlot() refills the models. Only one job runs at a
 * time: requests made meanwhile merge into one rerun, and changed settings wait in pendingChanges
 * until the job ends. jobFinished() then applies them and starts the rerun; settle() applies them
 * without one.
 */
#include "tourui/results/tourresultwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "engine/player/player.h"
#include "game/tourmng/tourmng.h"
#include "tourui/diagram/graphwidget.h"
#include "tourui/results/tourresultmodels.h"
#include "tourui/results/tourresultviews.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

using namespace quorvel;

// Static, so the cross table's sorting is shared by all panels and a new panel opens with the
// order last chosen.
int TourResultWidget::crossSortColumn = 4;
Qt::SortOrder TourResultWidget::crossSortOrder = Qt::DescendingOrder;

namespace {

TourResultTableView* tableView(QWidget* parent, const char* name)
{
    auto* view = named<TourResultTableView>(parent, name);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setMinimumSectionSize(16);
    // Sizing to contents looks at the rows on screen only.
    view->horizontalHeader()->setResizeContentsPrecision(0);
    view->verticalHeader()->setResizeContentsPrecision(0);
    // The view must not sort by itself: the panel listens to the header's indicator, sorts the
    // model's rows and measures the columns again. The header is therefore made clickable by hand
    // below.
    view->setSortingEnabled(false);
    view->horizontalHeader()->setSortIndicatorShown(true);
    view->horizontalHeader()->setSectionsClickable(true);
    // A view does not own its delegate; the parent passed here is what deletes it.
    view->setItemDelegate(new CachedSizeDelegate(view));
    return view;
}

QWidget* page(QWidget* content)
{
    auto* w = new QWidget();
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return w;
}

}  // namespace

// The order matters. languageChange() runs before the models exist and so skips setupUI(), which
// reads resultModel; that is why setupUI() is called again near the end. Controls get their stored
// values before their signals are connected, so that filling them neither saves the tournament nor
// starts an update.
TourResultWidget::TourResultWidget(QWidget* parent, TourStats* stats_, ProgressFunc progress_, bool noInitialUpdate)
    : BasicWidget(parent, 0, Qt::white), stats(stats_), progress(std::move(progress_))
{
    buildForm();
    languageChange();
    resultModel = new TourResultTableModel(nullptr);
    techModel = new TourTechResultTableModel(nullptr);
    crossModel = new TourCrossTableModel(nullptr);
    ui.resultTableView->setModel(resultModel);
    ui.techTableView->setModel(techModel);
    ui.crossTableView->setModel(crossModel);

    if (followsTourMng()) {
        for (QTableView* v : {static_cast<QTableView*>(ui.resultTableView), static_cast<QTableView*>(ui.crossTableView),
                              static_cast<QTableView*>(ui.techTableView)})
            v->setStyleSheet(UiLib::transparentTableStyleSheet);
        ui.plainTextEdit->setStyleSheet(UiLib::transparentPlainTextEditStyleSheet);
    }
    ui.tabWidget->setStyleSheet(UiLib::transparentTabStyleSheet);
    for (int i = 0; i < ui.tabWidget->count(); ++i) ui.tabWidget->widget(i)->setStyleSheet(UiLib::transparentTabStyleSheet);

    // Copying works on the selection, so the whole text is selected first and the selection is
    // dropped afterwards, or the report would stay highlighted.
    connect(ui.copyBtn, &QToolButton::clicked, this, [this]() {
        ui.plainTextEdit->selectAll();
        ui.plainTextEdit->copy();
        QTextCursor cursor = ui.plainTextEdit->textCursor();
        cursor.clearSelection();
        ui.plainTextEdit->setTextCursor(cursor);
    });

    TourStats* s = theStats();
    // The stored mode is a plain number, so it is clamped to the three items: 7 would select item
    // 2 and -1 item 0.
    ui.crossComboBox->setCurrentIndex(std::max(0, std::min(2, s->crosstableScore)));
    ui.wdlComboBox->setCurrentIndex(static_cast<int>(s->wdlType));
    ui.scoreComboBox->setCurrentIndex(static_cast<int>(s->scoreType));
    connect(ui.crossComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this]() { updateCrosstableDetailMode(); });
    // An index outside 0 to 2, such as -1 for no selection, falls back to the first type. The
    // table is measured again at once, then the report is redone with rated false, that is with
    // calcElo off. If a job is running, the change is only queued and shows after the rerun.
    connect(ui.wdlComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        changeSetting([this, i]() { theStats()->wdlType = static_cast<ScoreResultType>(i >= 0 && i < 3 ? i : 0); });
        resizeResultTable();
        updateResult(false, true, nullptr);
    });
    connect(ui.scoreComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        changeSetting([this, i]() { theStats()->scoreType = static_cast<ScoreResultType>(i >= 0 && i < 3 ? i : 0); });
        resizeResultTable();
        crossModel->refresh();
        resizeToContents(ui.crossTableView, crossModel->columnCount());
        updateResult(false, true, nullptr);
    });

    // The indicators are set before the connections below, so no sorting of the still empty models
    // is triggered.
    ui.resultTableView->horizontalHeader()->setSortIndicator(5, Qt::DescendingOrder);
    ui.techTableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    ui.crossTableView->horizontalHeader()->setSortIndicator(crossSortColumn, crossSortOrder);
    connect(ui.resultTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) {
                resultModel->sortTourPlayers(section, order == Qt::AscendingOrder);
                resizeResultTable();
            });
    connect(ui.techTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this]() { sortAndResizeTechTable(); });
    connect(ui.crossTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) {
                // Only the first six columns can be sorted by. A click on a later one has already
                // moved the indicator, so it is put back on the last accepted column.
                if (section < 6) {
                    crossSortColumn = section;
                    crossSortOrder = order;
                    sortAndResizeCrossTable();
                    return;
                }
                // Without the blocker, restoring the indicator would emit sortIndicatorChanged
                // again and sort the table for nothing.
                QSignalBlocker blocker(ui.crossTableView->horizontalHeader());
                ui.crossTableView->horizontalHeader()->setSortIndicator(crossSortColumn, crossSortOrder);
            });

    // The signal is emitted on whichever thread computed the report. The default connection type
    // queues it to the GUI thread when that was the worker, and calls the slot directly when the
    // update was synchronous.
    connect(this, &TourResultWidget::signalRequestUpdate, this, &TourResultWidget::updateResultSlot);

    ui.eloOffsetSpinBox->setValue(s->eloOffset);
    connect(ui.eloOffsetSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
        if (v == theStats()->eloOffset) return;
        changeSetting([this, v]() { theStats()->eloOffset = v; });
        updateResult(true, true, nullptr);
    });
    connect(ui.eloOfsToEngineComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        TourStats* st = theStats();
        // Item 0 is the entry for adding the offset to all and stands for an empty name; the other
        // items are player names, used as they are displayed.
        const std::string name = i != 0 ? ui.eloOfsToEngineComboBox->currentText().toStdString() : std::string();
        if (st->eloOffsetName == name) return;
        changeSetting([st, name]() { st->eloOffsetName = name; });
        updateResult(true, true, nullptr);
    });

    ui.rateCheckBox->setChecked(Settings::instance && Settings::instance->tour_rated);
    ui.diffNetCheckBox->setChecked(Settings::instance && Settings::instance->tour_distinguiRemotes);
    connect(ui.rateCheckBox, &QCheckBox::toggled, this, [](bool on) {
        if (Settings::instance) Settings::instance->tour_rated = on;
        Settings::saveInstance();
    });
    connect(ui.diffNetCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (Settings::instance) Settings::instance->tour_distinguiRemotes = on;
        Settings::saveInstance();
        updateResult(true, true, nullptr);
    });

    // The diagram is built and kept up to date, but this panel never shows it.
    ui.tabWidget->removeTab(4);
    // Restored before the connection below, so opening a panel does not write the settings. The
    // indexes stored are those of the four tabs left.
    ui.tabWidget->setCurrentIndex(Settings::instance ? Settings::instance->tourResultTabIdx : 0);
    connect(ui.tabWidget, &QTabWidget::currentChanged, this, [](int i) {
        if (Settings::instance) Settings::instance->tourResultTabIdx = i;
        Settings::saveInstance();
    });

    // Makes the export mark the diagonal cells, which the other two tables do not have.
    ui.crossTableView->crossTable = true;
    const QList<ExportTableView*> all = {ui.resultTableView, ui.crossTableView, ui.techTableView};
    for (ExportTableView* v : all) v->exportSiblings = all;

    connect(this, &TourResultWidget::signalUpdatePlainText, ui.plainTextEdit, &QPlainTextEdit::setPlainText);
    // Changing a copy of the current font keeps the fixed-pitch family chosen in buildForm(); only
    // the size comes from the settings.
    QFont f = ui.plainTextEdit->font();
    f.setPointSize(Settings::instance ? Settings::instance->tour_plainTextFontSize : 12);
    ui.plainTextEdit->setFont(f);

    setupUI();

    if (!noInitialUpdate) updateResult(true, true, nullptr);
    // Connected last, so that an event cannot reach a panel whose models and controls are not
    // ready.
    if (followsTourMng()) CustomEventMng::doConnect(this);
}

// The order is essential: first no further events, which could start another job, then the request
// to stop, then the wait, because the job uses this object. The views let go of the models before
// these are deleted, as the models have no parent to do it.
TourResultWidget::~TourResultWidget()
{
    CustomEventMng::removeConnect(this);
    running = false;
    job.wait();
    ui.resultTableView->setModel(nullptr);
    ui.techTableView->setModel(nullptr);
    ui.crossTableView->setModel(nullptr);
    delete resultModel;
    delete techModel;
    delete crossModel;
}

// Without statistics of its own the panel shows those of the global tourMng.
TourStats* TourResultWidget::theStats() const
{
    return stats ? stats : static_cast<TourStats*>(&tourMng);
}

void TourResultWidget::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    // Takes the field the label belongs to, so the field has to be created before its label.
    auto label = [this](QWidget* buddy, const char* name) {
        auto* l = named<QLabel>(this, name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setBuddy(buddy);
        return l;
    };

    auto* row1 = new QHBoxLayout();
    ui.scoreComboBox = named<QComboBox>(this, "scoreComboBox");
    // Three empty items hold the places; languageChange() fills in their texts by index and would
    // have no effect on items that do not exist.
    ui.scoreComboBox->addItems({QString(), QString(), QString()});
    ui.scoreLabel = label(ui.scoreComboBox, "scoreLabel");
    ui.wdlComboBox = named<QComboBox>(this, "wdlComboBox");
    ui.wdlComboBox->addItems({QString(), QString(), QString()});
    ui.wdlLabel = label(ui.wdlComboBox, "wdlLabel");
    ui.crossComboBox = named<QComboBox>(this, "crossComboBox");
    ui.crossComboBox->addItems({QString(), QString(), QString()});
    ui.crossLabel = label(ui.crossComboBox, "crossLabel");
    ui.diffNetCheckBox = named<QCheckBox>(this, "diffNetCheckBox");
    ui.copyBtn = named<QToolButton>(this, "copyBtn");
    ui.copyBtn->setIcon(IconLookup::icon(":/copy@2x.png"));
    ui.copyBtn->setStyleSheet("QToolButton{border: 0px}");
    formrows::add(row1, {ui.scoreLabel, ui.scoreComboBox, ui.wdlLabel, ui.wdlComboBox, ui.crossLabel, ui.crossComboBox,
                         ui.diffNetCheckBox});
    row1->addStretch();
    row1->addWidget(ui.copyBtn);
    layout->addLayout(row1);

    auto* row2 = new QHBoxLayout();
    ui.eloOffsetSpinBox = named<QSpinBox>(this, "eloOffsetSpinBox");
    ui.eloOffsetSpinBox->setRange(-50000, 50000);
    ui.eloOffsetSpinBox->setSingleStep(100);
    ui.eloOffsetLabel = label(ui.eloOffsetSpinBox, "eloOffsetLabel");
    ui.eloOfsToEngineComboBox = named<QComboBox>(this, "eloOfsToEngineComboBox");
    ui.eloOffsetToEngineLabel = label(ui.eloOfsToEngineComboBox, "eloOffsetToEngineLabel");
    ui.rateCheckBox = named<QCheckBox>(this, "rateCheckBox");
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->setMinimumWidth(50);
    ui.progressBar = named<QProgressBar>(this, "progressBar");
    formrows::add(row2, {ui.eloOffsetLabel, ui.eloOffsetSpinBox, ui.eloOffsetToEngineLabel, ui.eloOfsToEngineComboBox,
                         ui.rateCheckBox, ui.infoLabel, ui.progressBar});
    // Takes up the row's spare width when setupUI() hides the games line and the progress bar, so
    // the remaining fields stay together.
    ui.progressSpacer = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
    row2->addItem(ui.progressSpacer);
    layout->addLayout(row2);

    ui.tabWidget = named<QTabWidget>(this, "tabWidget");
    ui.resultTableView = tableView(this, "resultTableView");
    ui.crossTableView = tableView(this, "crossTableView");
    ui.techTableView = tableView(this, "techTableView");
    ui.plainTextEdit = named<TourResultPlainText>(this, "plainTextEdit");
    ui.plainTextEdit->setReadOnly(true);
    QFont mono("Courier New");
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    ui.plainTextEdit->setFont(mono);
    ui.graphTab = named<GraphCtrlWidget>(this, "graphTab");
    // The order of the pages is relied on elsewhere: languageChange() names them by position, and
    // the constructor removes the one at index 4.
    ui.tabWidget->addTab(page(ui.resultTableView), QString());
    ui.tabWidget->addTab(page(ui.crossTableView), QString());
    ui.tabWidget->addTab(page(ui.techTableView), QString());
    ui.tabWidget->addTab(page(ui.plainTextEdit), QString());
    ui.tabWidget->addTab(ui.graphTab, QString());
    layout->addWidget(ui.tabWidget, 1);
}

// Can be called again at any time: the item texts are replaced in place, so the current selections
// stay and no change signals start an update.
void TourResultWidget::languageChange()
{
    setWindowTitle(tr("Tournament result"));
    ui.scoreLabel->setText(tr("Score:"));
    ui.scoreComboBox->setItemText(0, tr("number"));
    ui.scoreComboBox->setItemText(1, tr("performance"));
    ui.scoreComboBox->setItemText(2, tr("both"));
    ui.scoreComboBox->setToolTip(
        tr("- number: point\n- performance: percentage of the maximum score (when all games are win)"));
    ui.wdlLabel->setText(tr("WDL:"));
    ui.wdlComboBox->setItemText(0, tr("number"));
    ui.wdlComboBox->setItemText(1, tr("percent"));
    ui.wdlComboBox->setItemText(2, tr("both"));
    ui.wdlComboBox->setToolTip(tr("Win-Draw-Loss"));
    ui.crossLabel->setText(tr("Crosstable:"));
    ui.crossComboBox->setItemText(0, tr("number"));
    ui.crossComboBox->setItemText(1, tr("details"));
    ui.crossComboBox->setItemText(2, tr("full"));
    ui.crossComboBox->setToolTip(tr("Crosstable:\n- number: score\n- details: all game results win(1), draw(=), "
                                 "loss(0)\n- full: details including not-played games (-)"));
    ui.diffNetCheckBox->setText(tr("Remote names"));
    ui.diffNetCheckBox->setToolTip(tr("Keep remote names, distinguish engines from other computers"));
    ui.copyBtn->setToolTip(tr("Copy the plain text into clipboard"));
    ui.eloOffsetLabel->setText(tr("Elo offset:"));
    ui.eloOffsetSpinBox->setToolTip(tr("Add a same number to all Elos"));
    ui.eloOffsetToEngineLabel->setText(tr("anchor to:"));
    ui.eloOfsToEngineComboBox->setToolTip(tr("Use an engine as an anchor to add Elo"));
    ui.rateCheckBox->setText(tr("Rated"));
    ui.rateCheckBox->setToolTip(tr("Auto update Elo to engines"));
    const QStringList tabs = {tr("Result"), tr("Cross"), tr("Tech"), tr("Plain text"), tr("Graph")};
    // Five pages exist on the first call from the constructor and four on later ones, after the
    // diagram's page was removed; the double bound covers both.
    for (int i = 0; i < ui.tabWidget->count() && i < tabs.size(); ++i) ui.tabWidget->setTabText(i, tabs[i]);
    ui.techTableView->setToolTip(tr("Stats based on computing moves only, ignored moves with zero node"));
    ui.crossTableView->title = tr("Cross Table");
    ui.resultTableView->title = tr("Result Table");
    ui.techTableView->title = tr("Tech Table");
    ui.scoreLabel->setToolTip(ui.scoreComboBox->toolTip());
    ui.wdlLabel->setToolTip(ui.wdlComboBox->toolTip());
    ui.crossLabel->setToolTip(ui.crossComboBox->toolTip());
    ui.eloOffsetLabel->setToolTip(ui.eloOffsetSpinBox->toolTip());
    ui.eloOffsetToEngineLabel->setToolTip(ui.eloOfsToEngineComboBox->toolTip());
    // The anchor list's first item and the games line; none before the models exist.
    if (resultModel) setupUI();
}

void TourResultWidget::saveTour()
{
    // Statistics handed in by the caller are never saved from here; their changes live only in the
    // object.
    if (followsTourMng()) tourMng.save();
}

// Starts an update or notes that one is needed. rated decides whether Elo is calculated, and
// keepRunning, when given, replaces the panel's own stop flag and must then outlive the job.
void TourResultWidget::updateResult(bool rated, bool async, const std::atomic<bool>* keepRunning)
{
    if (async && job.isRunning()) {
        // Tables computed before this change would stay stale: run once more.
        rerunPending = true;
        // Requests merge, and a rated one wins: false followed by true leads to a single rerun
        // with true, so no Elo calculation that was asked for is lost.
        rerunRated = rerunRated || rated;
        return;
    }
    // Set again for every update, since the previous job, settle() or the destructor leaves it
    // false, and a false flag would tell the new calculation to stop.
    running = true;
    const std::atomic<bool>* flag = keepRunning ? keepRunning : &running;
    // Set here on the GUI thread, so the job finds the flags set and writes
    // nothing the window reads.
    setStatsFlags(rated);
    if (!async) {
        _updateResult(rated, flag);
        return;
    }
    // The worker only computes and stores the report. What follows touches the panel's state, so
    // it is posted to the GUI thread.
    job.start(
        [this, rated, flag]() {
            _updateResult(rated, flag);
            running = false;
        },
        [this]() { postToGui(this, [this] { jobFinished(); }); });
}

// Brings the panel to rest before returning: the planned rerun is dropped, the job is told to stop
// and awaited, and queued changes are applied and saved, though no new report is made for them.
void TourResultWidget::settle()
{
    rerunPending = rerunRated = false;
    running = false;
    job.wait();
    if (!pendingChanges.empty()) {
        for (const auto& change : pendingChanges) change();
        pendingChanges.clear();
        saveTour();
    }
    // The worker's update signal may still be queued for this object; delivering it now lets the
    // tables take over the last report before the caller goes on.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TourResultWidget::setStatsFlags(bool rated)
{
    assertGuiThread("TourResultWidget::setStatsFlags");
    TourStats* s = theStats();
    const bool distinguish = Settings::instance && Settings::instance->tour_distinguiRemotes;
    if (s->distinguishRemotes != distinguish) s->distinguishRemotes = distinguish;
    if (s->calcElo != rated) s->calcElo = rated;
}

// The report reads the display settings on the worker: a change made while
// it runs waits for its end (the rerun then shows it).
void TourResultWidget::changeSetting(const std::function<void()>& change)
{
    if (job.isRunning()) {
        // Kept in order of arrival, so of two changes to the same setting the later one wins. The
        // closures run after the caller has returned, so they must capture their values by copy.
        pendingChanges.push_back(change);
        return;
    }
    job.wait();
    change();
    saveTour();
}

// Runs on the GUI thread after a job. If the WDL type was changed while it ran, the change sits in
// pendingChanges and rerunPending is set: the change is applied and saved here, then one more job
// shows it.
void TourResultWidget::jobFinished()
{
    // A job started since ends with a call of its own.
    if (job.isRunning()) return;
    job.wait();
    if (!pendingChanges.empty()) {
        for (const auto& change : pendingChanges) change();
        pendingChanges.clear();
        saveTour();
        // The finished report was made with the old settings, so applied changes need a rerun even
        // if nobody asked for one.
        rerunPending = true;
    }
    if (!rerunPending) return;
    // Read and cleared before the call, so that a request noted from then on counts for the next
    // rerun and is not wiped out.
    const bool rated = rerunRated;
    rerunPending = rerunRated = false;
    updateResult(rated, true, nullptr);
}

void TourResultWidget::_updateResult(bool rated, const std::atomic<bool>* keepRunning)
{
    (void)rated;  // the flags were set on the GUI thread before
    const std::string text = theStats()->createTournamentStats(progress, keepRunning);
    {
        // The lock covers only the handover, not the long calculation. It must be released before
        // the signal below: in a synchronous update the slot runs inside the emit and takes the
        // same mutex, which would deadlock.
        std::lock_guard<std::mutex> lock(reportMutex);
        report = text;
        reportReady = true;
    }
    emit signalRequestUpdate();
}

void TourResultWidget::updateResultSlot()
{
    QMutexLocker locker(&updateMutex);
    {
        // Taken under the lock the job wrote it under, as are the statistics
        // it computed before.
        std::unique_lock<std::mutex> lock(reportMutex);
        // False when an earlier call has already taken the report, as when two signals were
        // queued; the text then stays and only the tables are refilled.
        if (reportReady) {
            reportReady = false;
            const QString text = QString::fromStdString(report);
            // The text has been copied, so the lock is given up before the editor lays it out and
            // a worker need not wait for that.
            lock.unlock();
            emit signalUpdatePlainText(text);
        }
    }
    TourStats* s = theStats();
    std::vector<TourPlayer> players;
    std::unordered_map<std::string, EngineTechStats> figures;
    std::set<std::string> names;
    // Either way the slot goes on with local copies, and the tables are filled from one set of
    // players.
    if (followsTourMng()) {
        players = tourMng.copyTourPlayerList();
        figures = tourMng.copyEngineStats();
        names = tourMng.copyPlayerNames();
    } else {
        players = s->getTourPlayerList();
        figures = s->engineStatsMap;
        names = s->playerNames;
    }

    resultModel->setupTourStats(s, players);
    QHeaderView* header = ui.resultTableView->horizontalHeader();
    // New rows arrive in the statistics' order, so the header's current choice is applied again;
    // otherwise each finished game would undo the user's sorting.
    resultModel->sortTourPlayers(header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::AscendingOrder);
    resizeResultTable();
    resultModel->refresh();

    // The report's own limit: above 999 players it makes no crosstable.
    if (resultModel->rowCount() <= 999) {
        techModel->setResultVec(players);
        techModel->setTechStats(figures);
        techModel->stats = s;
        crossModel->rows = players;
        crossModel->stats = s;
        crossModel->copyCrossTable();
        if (followsTourMng()) {
            // Names without a row among the players get one made from the name alone, so they
            // still appear in the cross table. This comes before the sorting, which puts them in
            // their place.
            for (const std::string& name : names) {
                const bool known = std::any_of(players.begin(), players.end(),
                                               [&name](const TourPlayer& p) { return p.name == name; });
                if (!known) crossModel->rows.emplace_back(name);
            }
        }
        sortAndResizeTechTable();
        techModel->refresh();
        sortAndResizeCrossTable();
        crossModel->refresh();
    } else {
        // With 1000 players or more both tables are emptied, so they do not keep rows of an
        // earlier, smaller state; the result table is still filled.
        techModel->setResultVec({});
        techModel->setTechStats({});
        crossModel->rows.clear();
        crossModel->cross.clear();
        techModel->refresh();
        crossModel->refresh();
    }
    emit ui.graphTab->signalDataChanged();
    // Called after the models are filled, because the games line adds up the fault losses over
    // resultModel's rows.
    setupUI();
    emit signalUpdated();
}

// Brings the controls in line with the statistics. The anchor list is rebuilt for any source; the
// games line, the progress bar and the rating box belong to the running manager and are hidden
// otherwise.
void TourResultWidget::setupUI()
{
    const bool mine = followsTourMng();
    ui.infoLabel->setVisible(mine);
    ui.progressBar->setVisible(mine);
    ui.rateCheckBox->setVisible(mine);
    UiLib::showHorizontalSpacerItem(ui.progressSpacer, !mine);

    TourStats* s = theStats();
    std::vector<std::string> names;
    if (mine) {
        names = tourMng.getParticipantList();
    } else {
        for (const std::string& name : s->playerNames) names.push_back(name);
    }
    {
        // Clearing and refilling the list moves its current index. Unblocked, the handler would
        // take the passing index 0 for the user's choice and erase eloOffsetName.
        QSignalBlocker blocker(ui.eloOfsToEngineComboBox);
        ui.eloOfsToEngineComboBox->clear();
        ui.eloOfsToEngineComboBox->addItem(tr("-add offset to all-"));
        int current = 0;
        for (const std::string& name : names) {
            ui.eloOfsToEngineComboBox->addItem(QString::fromStdString(name));
            // Index 0 is taken by the general entry, so with the names A, B and C and B as anchor,
            // current becomes 2. It stays 0 when the anchor is no longer in the list.
            if (current == 0 && !s->eloOffsetName.empty() && name == s->eloOffsetName)
                current = ui.eloOfsToEngineComboBox->count() - 1;
        }
        ui.eloOfsToEngineComboBox->setCurrentIndex(current);
    }
    // The choice about remote names is offered only when at least one name is remote.
    ui.diffNetCheckBox->setVisible(std::any_of(names.begin(), names.end(), RemotePlayer::isRemoteName));

    if (!mine) return;
    const int n = tourMng.getMatchRecordListSize();
    const int u = tourMng.uncompletedMatches();
    QString text;
    if (n == 0) {
        text = tr("No tournament");
    } else {
        // Completed games are the difference: 40 records with 15 uncompleted ones give 25/40, and
        // the bar below gets the same numbers.
        text = tr("#games: %1/%2").arg(n - u).arg(n);
        int fails = 0;
        for (const TourPlayer& p : resultModel->rows) fails += p.faultLossCount;
        if (fails > 0) text += tr(", #fails: %1").arg(fails);
    }
    UiLib::showMsg(ui.infoLabel, text, MsgType::success);
    ui.progressBar->setRange(0, n);
    ui.progressBar->setValue(n - u);
}

void TourResultWidget::updateCrosstableDetailMode()
{
    const int mode = std::max(0, std::min(2, ui.crossComboBox->currentIndex()));
    changeSetting([this, mode]() { theStats()->crosstableScore = mode; });
    // The table is redrawn and measured at once, as the mode may change the length of its texts;
    // the update after it redoes the report.
    crossModel->refresh();
    resizeToContents(ui.crossTableView, crossModel->columnCount());
    updateResult(false, true, nullptr);
}

// Sizes are measured afresh on every resize: a new look may change them.
void TourResultWidget::resizeToContents(QTableView* view, int columns)
{
    if (auto* delegate = qobject_cast<CachedSizeDelegate*>(view->itemDelegate())) delegate->clearCache();
    // Columns come before rows, because the height of a wrapped text depends on the width its
    // column has just got.
    for (int c = 0; c < columns; ++c) view->resizeColumnToContents(c);
    view->resizeRowsToContents();
}

void TourResultWidget::resizeResultTable()
{
    // The views have to know the model's current contents before they are measured.
    resultModel->refresh();
    resizeToContents(ui.resultTableView, 9);
}

void TourResultWidget::sortAndResizeTechTable()
{
    // The order is read from the header, so the same method serves a click on it and an update
    // with new rows.
    QHeaderView* header = ui.techTableView->horizontalHeader();
    techModel->sort(header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::AscendingOrder);
    techModel->refresh();
    resizeToContents(ui.techTableView, 8);
}

void TourResultWidget::sortAndResizeCrossTable()
{
    crossModel->sortTourPlayers(crossSortColumn, crossSortOrder == Qt::AscendingOrder);
    crossModel->refresh();
    // Six leading columns plus one per player: 20 players give 26. The model's own column count is
    // the upper bound.
    resizeToContents(ui.crossTableView, std::min(6 + crossModel->rowCount(), crossModel->columnCount()));
}

void TourResultWidget::onCustomEvent(CustomEvent event)
{
    switch (event.type) {
    case CustomEventType::tourStarted:
    case CustomEventType::tourStopped:
    case CustomEventType::tourMatchCompleted:
    case CustomEventType::tourMatchListChanged:
        // Shows the new game count at once, without waiting for the report; the slot calls it
        // again when the tables are filled.
        setupUI();
        updateResult(true, true, nullptr);
        break;
    case CustomEventType::tourTextFontChanged: {
        QFont f = ui.plainTextEdit->font();
        f.setPointSize(Settings::instance ? Settings::instance->tour_plainTextFontSize : 12);
        ui.plainTextEdit->setFont(f);
        break;
    }
    default: break;
    }
}
