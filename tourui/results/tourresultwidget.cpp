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
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/jobs/guithread.h"

using namespace quorvel;

int TourResultWidget::crossSortColumn = 4;
Qt::SortOrder TourResultWidget::crossSortOrder = Qt::DescendingOrder;

namespace {

TourResultTableView* tableView(QWidget* parent)
{
    auto* view = new TourResultTableView(parent);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setMinimumSectionSize(16);
    // Sizing to contents looks at the rows on screen only.
    view->horizontalHeader()->setResizeContentsPrecision(0);
    view->verticalHeader()->setResizeContentsPrecision(0);
    view->setSortingEnabled(false);
    view->horizontalHeader()->setSortIndicatorShown(true);
    view->horizontalHeader()->setSectionsClickable(true);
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

TourResultWidget::TourResultWidget(QWidget* parent, TourStats* stats_, ProgressFunc progress_, bool noInitialUpdate)
    : BasicWidget(parent, 0, Qt::white), stats(stats_), progress(std::move(progress_))
{
    setupForm();
    resultModel = new TourResultTableModel(nullptr);
    techModel = new TourTechResultTableModel(nullptr);
    crossModel = new TourCrossTableModel(nullptr);
    resultTableView->setModel(resultModel);
    techTableView->setModel(techModel);
    crossTableView->setModel(crossModel);

    if (followsTourMng()) {
        for (QTableView* v : {static_cast<QTableView*>(resultTableView), static_cast<QTableView*>(crossTableView),
                              static_cast<QTableView*>(techTableView)})
            v->setStyleSheet(UiLib::transparentTableStyleSheet);
        plainTextEdit->setStyleSheet(UiLib::transparentPlainTextEditStyleSheet);
    }
    tabWidget->setStyleSheet(UiLib::transparentTabStyleSheet);
    for (int i = 0; i < tabWidget->count(); ++i) tabWidget->widget(i)->setStyleSheet(UiLib::transparentTabStyleSheet);

    connect(copyBtn, &QToolButton::clicked, this, [this]() {
        plainTextEdit->selectAll();
        plainTextEdit->copy();
        QTextCursor cursor = plainTextEdit->textCursor();
        cursor.clearSelection();
        plainTextEdit->setTextCursor(cursor);
    });

    TourStats* s = theStats();
    crossComboBox->setCurrentIndex(std::max(0, std::min(2, s->crosstableScore)));
    wdlComboBox->setCurrentIndex(static_cast<int>(s->wdlType));
    scoreComboBox->setCurrentIndex(static_cast<int>(s->scoreType));
    connect(crossComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this]() { updateCrosstableDetailMode(); });
    connect(wdlComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        changeSetting([this, i]() { theStats()->wdlType = static_cast<ScoreResultType>(i >= 0 && i < 3 ? i : 0); });
        resizeResultTable();
        updateResult(false, true, nullptr);
    });
    connect(scoreComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        changeSetting([this, i]() { theStats()->scoreType = static_cast<ScoreResultType>(i >= 0 && i < 3 ? i : 0); });
        resizeResultTable();
        crossModel->refresh();
        resizeToContents(crossTableView, crossModel->columnCount());
        updateResult(false, true, nullptr);
    });

    resultTableView->horizontalHeader()->setSortIndicator(5, Qt::DescendingOrder);
    techTableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    crossTableView->horizontalHeader()->setSortIndicator(crossSortColumn, crossSortOrder);
    connect(resultTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) {
                resultModel->sortTourPlayers(section, order == Qt::AscendingOrder);
                resizeResultTable();
            });
    connect(techTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this]() { sortAndResizeTechTable(); });
    connect(crossTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) {
                if (section < 6) {
                    crossSortColumn = section;
                    crossSortOrder = order;
                    sortAndResizeCrossTable();
                    return;
                }
                QSignalBlocker blocker(crossTableView->horizontalHeader());
                crossTableView->horizontalHeader()->setSortIndicator(crossSortColumn, crossSortOrder);
            });

    techTableView->setToolTip(tr("Stats based on computing moves only, ignored moves with zero node"));
    connect(this, &TourResultWidget::signalRequestUpdate, this, &TourResultWidget::updateResultSlot);

    eloOffsetSpinBox->setValue(s->eloOffset);
    connect(eloOffsetSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
        if (v == theStats()->eloOffset) return;
        changeSetting([this, v]() { theStats()->eloOffset = v; });
        updateResult(true, true, nullptr);
    });
    connect(eloOfsToEngineComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        TourStats* st = theStats();
        const std::string name = i != 0 ? eloOfsToEngineComboBox->currentText().toStdString() : std::string();
        if (st->eloOffsetName == name) return;
        changeSetting([st, name]() { st->eloOffsetName = name; });
        updateResult(true, true, nullptr);
    });

    rateCheckBox->setChecked(Settings::instance && Settings::instance->tour_rated);
    diffNetCheckBox->setChecked(Settings::instance && Settings::instance->tour_distinguiRemotes);
    connect(rateCheckBox, &QCheckBox::toggled, this, [](bool on) {
        if (Settings::instance) Settings::instance->tour_rated = on;
        Settings::saveInstance();
    });
    connect(diffNetCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (Settings::instance) Settings::instance->tour_distinguiRemotes = on;
        Settings::saveInstance();
        updateResult(true, true, nullptr);
    });

    // The diagram is built and kept up to date, but this panel never shows it.
    tabWidget->removeTab(4);
    tabWidget->setCurrentIndex(Settings::instance ? Settings::instance->tourResultTabIdx : 0);
    connect(tabWidget, &QTabWidget::currentChanged, this, [](int i) {
        if (Settings::instance) Settings::instance->tourResultTabIdx = i;
        Settings::saveInstance();
    });

    crossTableView->crossTable = true;
    crossTableView->title = tr("Cross Table");
    resultTableView->title = tr("Result Table");
    techTableView->title = tr("Tech Table");
    const QList<ExportTableView*> all = {resultTableView, crossTableView, techTableView};
    for (ExportTableView* v : all) v->exportSiblings = all;

    connect(this, &TourResultWidget::signalUpdatePlainText, plainTextEdit, &QPlainTextEdit::setPlainText);
    QFont f = plainTextEdit->font();
    f.setPointSize(Settings::instance ? Settings::instance->tour_plainTextFontSize : 12);
    plainTextEdit->setFont(f);

    setupUI();
    scoreLabel->setToolTip(scoreComboBox->toolTip());
    wdlLabel->setToolTip(wdlComboBox->toolTip());
    crossLabel->setToolTip(crossComboBox->toolTip());
    eloOffsetLabel->setToolTip(eloOffsetSpinBox->toolTip());
    eloOffsetToEngineLabel->setToolTip(eloOfsToEngineComboBox->toolTip());

    if (!noInitialUpdate) updateResult(true, true, nullptr);
    if (followsTourMng()) CustomEventMng::doConnect(this);
}

TourResultWidget::~TourResultWidget()
{
    CustomEventMng::removeConnect(this);
    running = false;
    job.wait();
    resultTableView->setModel(nullptr);
    techTableView->setModel(nullptr);
    crossTableView->setModel(nullptr);
    delete resultModel;
    delete techModel;
    delete crossModel;
}

TourStats* TourResultWidget::theStats() const
{
    return stats ? stats : static_cast<TourStats*>(&tourMng);
}

void TourResultWidget::setupForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto label = [this](QWidget* buddy) {
        auto* l = new QLabel(this);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setBuddy(buddy);
        return l;
    };

    auto* row1 = new QHBoxLayout();
    scoreComboBox = new QComboBox(this);
    scoreComboBox->addItems({QString(), QString(), QString()});
    scoreLabel = label(scoreComboBox);
    wdlComboBox = new QComboBox(this);
    wdlComboBox->addItems({QString(), QString(), QString()});
    wdlLabel = label(wdlComboBox);
    crossComboBox = new QComboBox(this);
    crossComboBox->addItems({QString(), QString(), QString()});
    crossLabel = label(crossComboBox);
    diffNetCheckBox = new QCheckBox(this);
    copyBtn = new QToolButton(this);
    copyBtn->setIcon(IconLookup::icon(":/copy@2x.png"));
    copyBtn->setStyleSheet("QToolButton{border: 0px}");
    for (QWidget* w : std::initializer_list<QWidget*>{scoreLabel, scoreComboBox, wdlLabel, wdlComboBox, crossLabel,
                                                      crossComboBox, diffNetCheckBox})
        row1->addWidget(w);
    row1->addStretch();
    row1->addWidget(copyBtn);
    layout->addLayout(row1);

    auto* row2 = new QHBoxLayout();
    eloOffsetSpinBox = new QSpinBox(this);
    eloOffsetSpinBox->setRange(-50000, 50000);
    eloOffsetSpinBox->setSingleStep(100);
    eloOffsetLabel = label(eloOffsetSpinBox);
    eloOfsToEngineComboBox = new QComboBox(this);
    eloOffsetToEngineLabel = label(eloOfsToEngineComboBox);
    rateCheckBox = new QCheckBox(this);
    infoLabel = new QLabel(this);
    infoLabel->setMinimumWidth(50);
    progressBar = new QProgressBar(this);
    for (QWidget* w : std::initializer_list<QWidget*>{eloOffsetLabel, eloOffsetSpinBox, eloOffsetToEngineLabel,
                                                      eloOfsToEngineComboBox, rateCheckBox, infoLabel, progressBar})
        row2->addWidget(w);
    progressSpacer = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
    row2->addItem(progressSpacer);
    layout->addLayout(row2);

    tabWidget = new QTabWidget(this);
    resultTableView = tableView(this);
    crossTableView = tableView(this);
    techTableView = tableView(this);
    plainTextEdit = new TourResultPlainText(this);
    plainTextEdit->setReadOnly(true);
    QFont mono("Courier New");
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    plainTextEdit->setFont(mono);
    graphTab = new GraphCtrlWidget(this);
    tabWidget->addTab(page(resultTableView), QString());
    tabWidget->addTab(page(crossTableView), QString());
    tabWidget->addTab(page(techTableView), QString());
    tabWidget->addTab(page(plainTextEdit), QString());
    tabWidget->addTab(graphTab, QString());
    layout->addWidget(tabWidget, 1);
    languageChange();
}

void TourResultWidget::languageChange()
{
    setWindowTitle(tr("Tournament result"));
    scoreLabel->setText(tr("Score:"));
    scoreComboBox->setItemText(0, tr("number"));
    scoreComboBox->setItemText(1, tr("performance"));
    scoreComboBox->setItemText(2, tr("both"));
    scoreComboBox->setToolTip(
        tr("- number: point\n- performance: percentage of the maximum score (when all games are win)"));
    wdlLabel->setText(tr("WDL:"));
    wdlComboBox->setItemText(0, tr("number"));
    wdlComboBox->setItemText(1, tr("percent"));
    wdlComboBox->setItemText(2, tr("both"));
    wdlComboBox->setToolTip(tr("Win-Draw-Loss"));
    crossLabel->setText(tr("Crosstable:"));
    crossComboBox->setItemText(0, tr("number"));
    crossComboBox->setItemText(1, tr("details"));
    crossComboBox->setItemText(2, tr("full"));
    crossComboBox->setToolTip(tr("Crosstable:\n- number: score\n- details: all game results win(1), draw(=), "
                                 "loss(0)\n- full: details including not-played games (-)"));
    diffNetCheckBox->setText(tr("Remote names"));
    diffNetCheckBox->setToolTip(tr("Keep remote names, distinguish engines from other computers"));
    copyBtn->setToolTip(tr("Copy the plain text into clipboard"));
    eloOffsetLabel->setText(tr("Elo offset:"));
    eloOffsetSpinBox->setToolTip(tr("Add a same number to all Elos"));
    eloOffsetToEngineLabel->setText(tr("anchor to:"));
    eloOfsToEngineComboBox->setToolTip(tr("Use an engine as an anchor to add Elo"));
    rateCheckBox->setText(tr("Rated"));
    rateCheckBox->setToolTip(tr("Auto update Elo to engines"));
    const QStringList tabs = {tr("Result"), tr("Cross"), tr("Tech"), tr("Plain text"), tr("Graph")};
    for (int i = 0; i < tabWidget->count() && i < tabs.size(); ++i) tabWidget->setTabText(i, tabs[i]);
}

void TourResultWidget::saveTour()
{
    if (followsTourMng()) tourMng.save();
}

void TourResultWidget::updateResult(bool rated, bool async, const std::atomic<bool>* keepRunning)
{
    if (async && job.isRunning()) {
        // Tables computed before this change would stay stale: run once more.
        rerunPending = true;
        rerunRated = rerunRated || rated;
        return;
    }
    running = true;
    const std::atomic<bool>* flag = keepRunning ? keepRunning : &running;
    // Set here on the GUI thread, so the job finds the flags set and writes
    // nothing the window reads.
    setStatsFlags(rated);
    if (!async) {
        _updateResult(rated, flag);
        return;
    }
    job.start(
        [this, rated, flag]() {
            _updateResult(rated, flag);
            running = false;
        },
        [this]() { postToGui(this, [this] { jobFinished(); }); });
}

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
        pendingChanges.push_back(change);
        return;
    }
    job.wait();
    change();
    saveTour();
}

void TourResultWidget::jobFinished()
{
    // A job started since ends with a call of its own.
    if (job.isRunning()) return;
    job.wait();
    if (!pendingChanges.empty()) {
        for (const auto& change : pendingChanges) change();
        pendingChanges.clear();
        saveTour();
        rerunPending = true;
    }
    if (!rerunPending) return;
    const bool rated = rerunRated;
    rerunPending = rerunRated = false;
    updateResult(rated, true, nullptr);
}

void TourResultWidget::_updateResult(bool rated, const std::atomic<bool>* keepRunning)
{
    (void)rated;  // the flags were set on the GUI thread before
    const std::string text = theStats()->createTournamentStats(progress, keepRunning);
    {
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
        if (reportReady) {
            reportReady = false;
            const QString text = QString::fromStdString(report);
            lock.unlock();
            emit signalUpdatePlainText(text);
        }
    }
    TourStats* s = theStats();
    std::vector<TourPlayer> players;
    std::unordered_map<std::string, EngineTechStats> figures;
    std::set<std::string> names;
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
    QHeaderView* header = resultTableView->horizontalHeader();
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
        techModel->setResultVec({});
        techModel->setTechStats({});
        crossModel->rows.clear();
        crossModel->cross.clear();
        techModel->refresh();
        crossModel->refresh();
    }
    emit graphTab->signalDataChanged();
    setupUI();
    emit signalUpdated();
}

void TourResultWidget::setupUI()
{
    const bool mine = followsTourMng();
    infoLabel->setVisible(mine);
    progressBar->setVisible(mine);
    rateCheckBox->setVisible(mine);
    UiLib::showHorizontalSpacerItem(progressSpacer, !mine);

    TourStats* s = theStats();
    std::vector<std::string> names;
    if (mine) {
        names = tourMng.getParticipantList();
    } else {
        for (const std::string& name : s->playerNames) names.push_back(name);
    }
    {
        QSignalBlocker blocker(eloOfsToEngineComboBox);
        eloOfsToEngineComboBox->clear();
        eloOfsToEngineComboBox->addItem(tr("-add offset to all-"));
        int current = 0;
        for (const std::string& name : names) {
            eloOfsToEngineComboBox->addItem(QString::fromStdString(name));
            if (current == 0 && !s->eloOffsetName.empty() && name == s->eloOffsetName)
                current = eloOfsToEngineComboBox->count() - 1;
        }
        eloOfsToEngineComboBox->setCurrentIndex(current);
    }
    diffNetCheckBox->setVisible(std::any_of(names.begin(), names.end(), RemotePlayer::isRemoteName));

    if (!mine) return;
    const int n = tourMng.getMatchRecordListSize();
    const int u = tourMng.uncompletedMatches();
    QString text;
    if (n == 0) {
        text = tr("No tournament");
    } else {
        text = tr("#games: %1/%2").arg(n - u).arg(n);
        int fails = 0;
        for (const TourPlayer& p : resultModel->rows) fails += p.faultLossCount;
        if (fails > 0) text += tr(", #fails: %1").arg(fails);
    }
    UiLib::showMsg(infoLabel, text, MsgType::success);
    progressBar->setRange(0, n);
    progressBar->setValue(n - u);
}

void TourResultWidget::updateCrosstableDetailMode()
{
    const int mode = std::max(0, std::min(2, crossComboBox->currentIndex()));
    changeSetting([this, mode]() { theStats()->crosstableScore = mode; });
    crossModel->refresh();
    resizeToContents(crossTableView, crossModel->columnCount());
    updateResult(false, true, nullptr);
}

// Sizes are measured afresh on every resize: a new look may change them.
void TourResultWidget::resizeToContents(QTableView* view, int columns)
{
    if (auto* delegate = qobject_cast<CachedSizeDelegate*>(view->itemDelegate())) delegate->clearCache();
    for (int c = 0; c < columns; ++c) view->resizeColumnToContents(c);
    view->resizeRowsToContents();
}

void TourResultWidget::resizeResultTable()
{
    resultModel->refresh();
    resizeToContents(resultTableView, 9);
}

void TourResultWidget::sortAndResizeTechTable()
{
    QHeaderView* header = techTableView->horizontalHeader();
    techModel->sort(header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::AscendingOrder);
    techModel->refresh();
    resizeToContents(techTableView, 8);
}

void TourResultWidget::sortAndResizeCrossTable()
{
    crossModel->sortTourPlayers(crossSortColumn, crossSortOrder == Qt::AscendingOrder);
    crossModel->refresh();
    resizeToContents(crossTableView, std::min(6 + crossModel->rowCount(), crossModel->columnCount()));
}

void TourResultWidget::onCustomEvent(CustomEvent event)
{
    switch (event.type) {
    case CustomEventType::tourStarted:
    case CustomEventType::tourStopped:
    case CustomEventType::tourMatchCompleted:
    case CustomEventType::tourMatchListChanged:
        setupUI();
        updateResult(true, true, nullptr);
        break;
    case CustomEventType::tourTextFontChanged: {
        QFont f = plainTextEdit->font();
        f.setPointSize(Settings::instance ? Settings::instance->tour_plainTextFontSize : 12);
        plainTextEdit->setFont(f);
        break;
    }
    default: break;
    }
}
