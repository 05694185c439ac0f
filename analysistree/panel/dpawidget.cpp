/*
 * Builds the analysis-tree panel and keeps it in step with the active tree held by dpa::treeMng.
 * Custom events arrive in onCustomEvent, which refreshes widgets at once or calls an updating
 * method that arms a one-shot timer behind a pending flag, so a burst shares one refresh. Engine
 * log lines travel separately: the tree's log function emits through a forwarder, and a queued
 * connection brings them to the log tab. Boards from the tabs and from the tree end in showBoard,
 * which picks the embedded preview or a separate analysis tab by the saved view mode. Construction
 * builds the widgets first and leaves the engine list and log function to init, which runs later.
 */
#include "analysistree/panel/dpawidget.h"

#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysistree/dialogs/dpaverifydlg.h"
#include "analysistree/dialogs/treetooljobs.h"
#include "analysistree/graph/dpagraphviewer.h"
#include "analysistree/node/dpanodewidget.h"
#include "analysistree/panel/dpastatus.h"
#include "analysistree/project/dpaprojectwidget.h"
#include "analysistree/remote/dparemoteselectordlg.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "analysistree/treeview/dpatreewidget.h"
#include "app/dialogs/windowservices.h"
#include "board/scene/scenebasic.h"
#include "core/board/boardcore.h"
#include "engine/configs/configmng.h"
#include "game/base/gamecallback.h"
#include "game/model/game.h"
#include "game/tourmng/gameids.h"
#include "panels/boardview/boardviews.h"
#include "panels/enginelog/dpaenginelogwidget.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

// Plain pointers to the panel's widgets. Deleting a Form destroys no widget: those are freed
// through Qt's parent-child tree.
struct DPAWidget::Form {
    QSplitter* splitter = nullptr;
    QWidget* layoutWidget = nullptr;
    QPushButton* startBtn = nullptr;
    QLabel* elapsedLabel = nullptr;
    QLabel* engineLabel = nullptr;
    QComboBox* engineComboBox = nullptr;
    QLabel* label_2 = nullptr;
    QSpinBox* concurrencySpinBox = nullptr;
    QToolButton* remoteBtn = nullptr;
    QLabel* boardLocationLabel = nullptr;
    QComboBox* boardModeComboBox = nullptr;
    QCheckBox* logViewCheckBox = nullptr;
    QLabel* namelabel = nullptr;
    QLabel* infoLabel = nullptr;
    QTabWidget* tabWidget = nullptr;
    DPAProjectWidget* tabProject = nullptr;
    DPANodeWidget* tabNode = nullptr;
    DPATreeWidget* tabTree = nullptr;
};

namespace {

// The result is also the index in boardModeComboBox: 0 none, 1 right, 2 left, 3 big. A stored
// value outside the range is pulled in, so 7 reads as 3 and -1 as 0; without Settings the answer
// is 0.
int boardViewMode()
{
    return Settings::instance ? std::clamp<int>(Settings::instance->vka_boardViewMode, 0, 3) : 0;
}

bool anyNetEngine()
{
    for (const quorvel::Config* c : quorvel::configMng.configList(quorvel::chessVariant,
                                                                 {quorvel::ConfigSelection::netEngine})) {
        if (c && c->netEngine) return true;
    }
    return false;
}

}  // namespace

DPAWidget::DPAWidget(QWidget* parent) : QWidget(parent), toolJobs(std::make_unique<TreeToolJobs>()), form(new Form)
{
    setObjectName(QStringLiteral("DPAWidget"));
    // A queued connection stores its arguments until delivery, so the type must be registered
    // under the name used in the signal's signature. Without it the log lines could not be queued.
    qRegisterMetaType<quorvel::EngineLog>("quorvel::EngineLog");
    // Must precede languageChange and the connections below, which all dereference the widgets
    // made here.
    buildForm();
    languageChange();
    logForwarder = new DPALogForwarder(this);
    // The tab may be gone by the time a line arrives: looked for here.
    connect(
        logForwarder, &DPALogForwarder::signalLog, this,
        [this](const quorvel::EngineLog& log, int index) {
            if (engineLogWidget) emit engineLogWidget->signalLog(log, true, index);
        },
        Qt::QueuedConnection);

    connect(form->startBtn, &QPushButton::clicked, this, &DPAWidget::startOrStop);
    // The item data carries the config name, which may differ from the text shown. Only the name
    // is replaced; the concurrency half of the pair is kept. Clearing startError lets updatingInfo
    // write the status line again.
    connect(form->engineComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        dpa::treeMng.setEngine(form->engineComboBox->currentData().toString().toStdString(),
                               dpa::treeMng.engine().second);
        dpa::treeMng.save();
        startError.clear();
    });
    connect(form->concurrencySpinBox, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        dpa::treeMng.setEngine(dpa::treeMng.engine().first, value);
        dpa::treeMng.save();
        startError.clear();
        // Needed for the red border, which depends on whether the value is 0.
        updateUi();
    });
    connect(form->tabProject, &DPAProjectWidget::signalFENChanged, this,
            [this](const QString& fen, quorvel::ChessVariant variant) {
                // The board belongs to this lambda and is destroyed as soon as showBoard returns.
                std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::createBoard(variant));
                board->newGame(fen.toStdString());
                showBoard(board.get());
            });
    // Here and for tabTree the signal carries the board as void*, so the cast holds only while the
    // sender passes a quorvel::BoardCore pointer.
    connect(form->tabNode, &DPANodeWidget::signalShowBoard, this,
            [this](void* board) { showBoard(static_cast<quorvel::BoardCore*>(board)); });
    connect(form->tabTree, &DPATreeWidget::signalShowBoard, this,
            [this](void* board) { showBoard(static_cast<quorvel::BoardCore*>(board)); });
    // Removed nodes: both views let go of the old tree at once.
    connect(form->tabNode, &DPANodeWidget::signalNodesRemoved, form->tabTree, &DPATreeWidget::loadTree);
    connect(form->logViewCheckBox, &QCheckBox::toggled, this, &DPAWidget::showEngineLogTab);
    // Set before the connection below is made, so restoring the saved mode does not write the
    // settings again.
    form->boardModeComboBox->setCurrentIndex(boardViewMode());
    connect(form->boardModeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (Settings::instance) {
            // Stored before boardViewModeChanged runs, because that method reads the mode back
            // from Settings and takes no argument.
            Settings::instance->vka_boardViewMode = index;
            Settings::instance->save();
        }
        boardViewModeChanged();
    });
    connect(form->remoteBtn, &QToolButton::clicked, this, [this] {
        DPARemoteSelectorDlg dlg(this);
        prompts::runDialog(&dlg);
        updateUi();
    });

    CustomEventMng::doConnect(this);
    // With this as the context object, the call is dropped if the panel is destroyed within the
    // half second. In recoverMode nothing is scheduled here.
    if (!recoverMode) QTimer::singleShot(500, this, &DPAWidget::init);
    boardViewModeChanged();
    elapsedTimerId = startTimer(1000);
    updateUi();
}

// Deleting the graph window also fires the destroyed handler set in showGraphViewer, which nulls
// graphViewer while the panel is still whole. If no window is open the pointer is null and the
// delete does nothing.
DPAWidget::~DPAWidget()
{
    // The graph window draws with the panel's jobs: gone first, then the
    // jobs are joined.
    delete graphViewer;
    toolJobs.reset();
    // No engine line after this: clearing takes the log's lock.
    dpa::Tree::setLogFunction(nullptr);
    // Has to run while form is alive, since it takes the page out of form->tabWidget.
    deleteEngineLogTab();
    CustomEventMng::removeConnect(this);
    delete boardView;
    boardView = nullptr;
    delete form;
}

// Creates the widgets without visible texts; languageChange supplies them and can therefore run
// again whenever the language changes.
void DPAWidget::buildForm()
{
    resize(934, 273);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(2);
    outer->setContentsMargins(2, 2, 2, 2);
    form->splitter = named<QSplitter>(this, "splitter");
    form->splitter->setOrientation(Qt::Horizontal);
    outer->addWidget(form->splitter);
    form->layoutWidget = named<QWidget>(form->splitter, "layoutWidget");
    form->splitter->addWidget(form->layoutWidget);
    auto* column = new QVBoxLayout(form->layoutWidget);
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 0);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(4);
    QWidget* w = form->layoutWidget;
    form->startBtn = named<QPushButton>(w, "startBtn");
    form->startBtn->setMinimumWidth(80);
    form->elapsedLabel = named<QLabel>(w, "elapsedLabel");
    form->elapsedLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->engineLabel = named<QLabel>(w, "engineLabel");
    form->engineLabel->setIndent(8);
    form->engineComboBox = named<QComboBox>(w, "engineComboBox");
    form->engineComboBox->setMinimumWidth(120);
    form->label_2 = named<QLabel>(w, "label_2");
    form->concurrencySpinBox = named<QSpinBox>(w, "concurrencySpinBox");
    // Zero is allowed as an entry but not as a start: updateUi marks it with a red border and
    // startRefusal rejects it.
    form->concurrencySpinBox->setRange(0, 1000);
    form->concurrencySpinBox->setValue(1);
    form->remoteBtn = named<QToolButton>(w, "remoteBtn");
    form->boardLocationLabel = named<QLabel>(w, "boardLocationLabel");
    form->boardModeComboBox = named<QComboBox>(w, "boardModeComboBox");
    // Four blank items reserve the indexes 0 to 3. languageChange only renames items that exist,
    // and the index is stored as the board view mode, so the order must match boardViewMode.
    form->boardModeComboBox->addItems({QString(), QString(), QString(), QString()});
    form->logViewCheckBox = named<QCheckBox>(w, "logViewCheckBox");
    form->namelabel = named<QLabel>(w, "namelabel");
    form->namelabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    for (QWidget* c : std::initializer_list<QWidget*>{form->startBtn, form->elapsedLabel, form->engineLabel,
                                                       form->engineComboBox, form->label_2, form->concurrencySpinBox,
                                                       form->remoteBtn, form->boardLocationLabel,
                                                       form->boardModeComboBox, form->logViewCheckBox, form->namelabel})
        controls->addWidget(c);
    column->addLayout(controls);

    auto* status = new QHBoxLayout;
    form->infoLabel = named<QLabel>(w, "infoLabel");
    form->infoLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    form->infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status->addWidget(form->infoLabel);
    column->addLayout(status);

    form->tabWidget = named<QTabWidget>(w, "tabWidget");
    // The three pages are created without a parent; addTab below hands them to the tab widget,
    // which then owns them.
    form->tabProject = new DPAProjectWidget();
    form->tabProject->setObjectName(QStringLiteral("tabProject"));
    form->tabNode = new DPANodeWidget();
    form->tabNode->setObjectName(QStringLiteral("tabNode"));
    form->tabTree = new DPATreeWidget();
    form->tabTree->setObjectName(QStringLiteral("tabTree"));
    // The order of these calls is fixed by languageChange, which titles the pages by index 0, 1
    // and 2.
    form->tabWidget->addTab(form->tabProject, QString());
    form->tabWidget->addTab(form->tabNode, QString());
    form->tabWidget->addTab(form->tabTree, QString());
    form->tabWidget->setCurrentIndex(0);
    column->addWidget(form->tabWidget, 1);
}

void DPAWidget::languageChange()
{
    form->startBtn->setText(dpa::treeMng.getActiveTree() && dpa::treeMng.getActiveTree()->isComputing() ? tr("Stop")
                                                                                                         : tr("Start"));
    // Only a placeholder: the next one-second tick writes the active tree's time over it.
    form->elapsedLabel->setText(QStringLiteral("0:00"));
    form->engineLabel->setText(tr("Engine:"));
    form->engineLabel->setToolTip(tr("UCI engines only"));
    form->engineComboBox->setToolTip(tr("UCI engines only"));
    form->label_2->setText(tr("Concurrency:"));
    form->remoteBtn->setToolTip(tr("Select local network/remote engines"));
    form->boardLocationLabel->setText(tr("Board:"));
    const QStringList places{tr("none"), tr("right"), tr("left"), tr("big")};
    for (int i = 0; i < places.size(); ++i) form->boardModeComboBox->setItemText(i, places[i]);
    form->boardModeComboBox->setToolTip(tr("Preview board location"));
    form->logViewCheckBox->setText(tr("Engine info"));
    form->tabWidget->setTabText(0, tr("Project"));
    form->tabWidget->setTabText(1, tr("Node"));
    form->tabWidget->setTabText(2, tr("Tree"));
    // The log page is appended after the three permanent ones, so it has index 3 whenever it
    // exists.
    if (engineLogWidget) form->tabWidget->setTabText(3, tr("Engine info"));
}

void DPAWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}

DPAProjectWidget* DPAWidget::projectTab() const
{
    return form->tabProject;
}

DPANodeWidget* DPAWidget::nodeTab() const
{
    return form->tabNode;
}

DPATreeWidget* DPAWidget::treeTab() const
{
    return form->tabTree;
}

void DPAWidget::init()
{
    // Comes first because setupEngineList reads the chosen engine and concurrency from treeMng.
    dpa::treeMng.init();
    setupEngineList();
    updatingTreeTables();
    form->tabProject->updateDisplayingData();
    // The log function captures the forwarder and not the panel, so an engine thread touches
    // nothing but that object. The destructor clears the function before the forwarder is deleted
    // as a child of the panel.
    DPALogForwarder* forwarder = logForwarder;
    dpa::Tree::setLogFunction(
        [forwarder](int index, const quorvel::EngineLog& log) { emit forwarder->signalLog(log, index); });
    const int w = form->splitter->width(), h = form->splitter->height();
    // The second pane gets 60% of the height as its width, but at most half of the splitter. At
    // 900 by 300 that is min(180, 450) = 180, giving panes of 720 and 180; at 300 by 400 it is
    // min(240, 150) = 150, an even split.
    const int a = std::min((6 * h) / 10, w / 2);
    form->splitter->setSizes({w - a, a});
    // The panel receives this event too: its case in onCustomEvent reloads the tree tab and the
    // project list and schedules the tables and the status line.
    CustomEventMng::doEmitCustomEvent(CustomEventType::vkaTreeDataChanged, 0);
}

void DPAWidget::setupEngineList()
{
    // Filling the widgets would otherwise fire the handlers set in the constructor. The first item
    // added to an empty combo box becomes current, so the saved engine would be overwritten before
    // it could be selected again.
    form->engineComboBox->blockSignals(true);
    form->concurrencySpinBox->blockSignals(true);
    form->engineComboBox->clear();
    const auto chosen = dpa::treeMng.engine();
    QString current;
    for (const quorvel::Config* c : quorvel::configMng.configList(
             quorvel::chessVariant, {quorvel::ConfigSelection::uci, quorvel::ConfigSelection::netEngine})) {
        if (!c) continue;
        // A network engine is shown by its full name when it has one. The item data is the plain
        // config name in either case, and that is what treeMng stores and startRefusal looks up.
        const QString text = QString::fromStdString(c->netEngine && !c->fullName.empty() ? c->fullName : c->name);
        form->engineComboBox->addItem(text, QString::fromStdString(c->name));
        if (c->name == chosen.first) current = text;
    }
    // If the stored engine is no longer listed, the combo box stays on its first item. treeMng
    // does not learn of that until startOrStop passes the displayed values on.
    if (!current.isEmpty()) form->engineComboBox->setCurrentText(current);
    form->concurrencySpinBox->setValue(chosen.second);
    form->engineComboBox->blockSignals(false);
    form->concurrencySpinBox->blockSignals(false);
}

void DPAWidget::updateUi()
{
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    // State 4 gives an enabled Start, 5 and above an enabled Stop. Below 4, or with no active
    // tree, the button reads Start and is disabled.
    form->startBtn->setText(tree && tree->state >= 5 ? tr("Stop") : tr("Start"));
    form->startBtn->setEnabled(tree && tree->state >= 4);
    UiLib::setRedBorderStyle(form->concurrencySpinBox, form->concurrencySpinBox->value() == 0);
    // Shown while the local network lists an engine: its choice reaches the
    // tree's engine set.
    form->remoteBtn->setVisible(anyNetEngine());
}

// Looks the selected name up in the current engine list instead of trusting the combo box. The
// engine is checked before the concurrency, so when both are wrong the message is about the
// engine.
QString DPAWidget::startRefusal() const
{
    const std::string name = form->engineComboBox->currentData().toString().toStdString();
    bool known = false;
    if (!name.empty()) {
        for (const quorvel::Config* c : quorvel::configMng.configList(
                 quorvel::chessVariant, {quorvel::ConfigSelection::uci, quorvel::ConfigSelection::netEngine})) {
            if (c && c->name == name) known = true;
        }
    }
    if (!known) return tr("Error: no engine selected");
    if (form->concurrencySpinBox->value() <= 0) return tr("Error: concurrency is 0");
    return QString();
}

void DPAWidget::startOrStop()
{
    if (dpa::Tree* tree = dpa::treeMng.getActiveTree()) {
        // Both values are passed on even if the user changed neither: setupEngineList fills the
        // widgets with signals blocked, so what they show may not have reached treeMng.
        dpa::treeMng.setEngine(form->engineComboBox->currentData().toString().toStdString(),
                               form->concurrencySpinBox->value());
        // A start without an engine would evaluate nothing for ever: refused,
        // the tree stays ready.
        const QString refusal = tree->isComputing() ? QString() : startRefusal();
        if (refusal.isEmpty()) {
            startError.clear();
            tree->flipResume();
        } else {
            // While this is set, the timer in updatingInfo returns early and so cannot replace the
            // message.
            startError = refusal;
            UiLib::showMsg(form->infoLabel, refusal, MsgType::error);
        }
    }
    form->tabNode->updateActiveProject();
    form->tabTree->updateActiveProject();
    form->tabProject->updateActiveProject();
    updateUi();
}

// Drops the old preview and builds a new one for the current mode. It runs in the constructor and
// after each change of the combo box, so it must cope with there being no preview yet.
void DPAWidget::boardViewModeChanged()
{
    if (boardViewIndex >= 0 && form->splitter->handle(boardViewIndex)) form->splitter->handle(boardViewIndex)->hide();
    delete boardView;
    boardView = nullptr;
    const int mode = boardViewMode();
    // Neither mode has an embedded preview; for 3, showBoard opens a tab when a board arrives.
    // Returning here also leaves an already opened big board tab alone.
    if (mode == 0 || mode == 3) return;
    if (bigBoardIdNumber >= 0) {
        if (WindowServices::instance) WindowServices::instance->tabCloseWithGameIdNumber(bigBoardIdNumber);
        // -1 means that no big board tab has been assigned, so the next one gets a fresh number.
        bigBoardIdNumber = -1;
    }
    boardView = new EmbededBoardMoveListViewWidget(nullptr);
    boardView->setObjectName(QStringLiteral("boardView"));
    // Mode 1 puts the preview at index 1, right of the controls. Mode 2 puts it at index 0, which
    // moves the controls to index 1.
    boardViewIndex = mode == 1 ? 1 : 0;
    form->splitter->insertWidget(boardViewIndex, boardView);
    // In a splitter, handle 1 lies between the first and second panes, so it is the right one for
    // both placements.
    if (form->splitter->handle(1)) form->splitter->handle(1)->show();
}

// Sends a board to the preview if there is one, otherwise to the big board tab. A null board or
// mode 0 is ignored.
void DPAWidget::showBoard(quorvel::BoardCore* board)
{
    const int mode = boardViewMode();
    if (mode == 0 || !board) return;
    if (boardView) {
        boardView->showBoard(board, -1);
        return;
    }
    WindowServices* window = WindowServices::instance;
    if (!window) return;
    // The scene is looked up by number each time instead of being kept as a pointer, because its
    // tab may have been closed. If none is found, a tab is opened under the same number; a new
    // number is drawn only when none is assigned.
    SceneBasic* scene = bigBoardIdNumber >= 0 ? window->sceneWithGameIdNumber(bigBoardIdNumber) : nullptr;
    if (!scene) {
        if (bigBoardIdNumber < 0) bigBoardIdNumber = quorvel::freeGameIdNumber();
        scene = window->openAnalysisBoardTab(static_cast<int>(board->variant), bigBoardIdNumber);
        if (!scene) return;
    }
    quorvel::Game* game = scene->getGame();
    if (!game) return;
    // The position is copied into the tab's own game before the scene is refreshed, and goLast
    // comes at the end to move to the last position.
    quorvel::Game::cloneBoardFrom(game->getBoard(), board);
    scene->cloneBoards();
    scene->setupGameResult();
    scene->show();
    scene->goLast();
}

// Compares the check box with the existing page, so a repeated call with an unchanged box does
// nothing.
void DPAWidget::showEngineLogTab()
{
    if (form->logViewCheckBox->isChecked() && !engineLogWidget) {
        engineLogWidget = new DPAEngineLogWidget();
        engineLogWidget->setObjectName(QStringLiteral("engineLogWidget"));
        form->tabWidget->addTab(engineLogWidget, tr("Engine info"));
    } else if (!form->logViewCheckBox->isChecked() && engineLogWidget) {
        deleteEngineLogTab();
    }
}

void DPAWidget::deleteEngineLogTab()
{
    if (!engineLogWidget) return;
    const int index = form->tabWidget->indexOf(engineLogWidget);
    // removeTab only detaches the page and does not destroy it, hence the delete below. The
    // pointer must then be null, as the log connection and languageChange test it.
    if (index >= 0) form->tabWidget->removeTab(index);
    delete engineLogWidget;
    engineLogWidget = nullptr;
}

// The first call starts the one-second wait and later ones join it: calls at 0, 300 and 900 ms
// give one refresh at 1000 ms, and a call at 1100 ms starts the next.
void DPAWidget::updatingTreeTables()
{
    if (tablesUpdatePending) return;
    tablesUpdatePending = true;
    QTimer::singleShot(1000, this, [this] {
        ++tableRefreshes;
        form->tabNode->updateDisplayingData();
        form->tabTree->updateDisplayingData();
        // Cleared after the refresh, so a request raised by the two updates themselves is absorbed
        // and does not start an endless cycle.
        tablesUpdatePending = false;
    });
}

void DPAWidget::updatingShowBoard()
{
    if (showBoardUpdatePending) return;
    showBoardUpdatePending = true;
    QTimer::singleShot(100, this, [this] {
        // Cleared before the early return below; otherwise one run without an active tree would
        // block all later previews.
        showBoardUpdatePending = false;
        dpa::Tree* tree = dpa::treeMng.getActiveTree();
        if (!tree) return;
        std::unique_ptr<quorvel::BoardCore> copy;
        {
            // The tree's board is cloned under its mutex, but drawn after the lock is released, so
            // drawing does not hold up a thread waiting for the tree.
            std::lock_guard<std::mutex> guard(tree->treeMutex);
            if (tree->showBoard) copy.reset(quorvel::Game::cloneBoardFrom(tree->showBoard));
        }
        if (copy) showBoard(copy.get());
    });
}

// Updates the clock at once and the status text a second later. force skips only the pending
// check, not the delay, so forced calls can leave several timers running, each doing its own
// refresh.
void DPAWidget::updatingInfo(bool force)
{
    updatingElapsedTime();
    if (infoUpdatePending && !force) return;
    infoUpdatePending = true;
    QTimer::singleShot(1000, this, [this] {
        infoUpdatePending = false;
        if (!startError.isEmpty()) return;
        dpa::Tree* tree = dpa::treeMng.getActiveTree();
        const QString text = getBriefInfoString(tree);
        // Counted before the null test, so an attempt on a busy tree counts as well.
        ++infoRefreshes;
        // Tests for null and not for empty, as null is how getBriefInfoString reports that it
        // could not count. shownSaveFailure stays unchanged here, so timerEvent asks again on a
        // later tick if it still differs.
        if (text.isNull()) return;
        // Work that does not reach the disk is told of until a save succeeds.
        shownSaveFailure = tree && tree->lastSaveFailed;
        if (shownSaveFailure) {
            UiLib::showMsg(form->infoLabel,
                           text + "; " +
                               tr("Error: cannot write the tree file %1")
                                   .arg(QString::fromStdString(tree->record->getDataPath())),
                           MsgType::error);
            return;
        }
        // An evaluation its engines ended says why until the next start.
        const std::string failure = tree && !tree->isComputing() ? tree->engineFailure() : std::string();
        if (!failure.empty()) {
            UiLib::showMsg(form->infoLabel, text + "; " + QString::fromStdString(failure) + tr(". Stopped!"),
                           MsgType::error);
            return;
        }
        // Removes the styling left by an earlier error before the ordinary text is set.
        form->infoLabel->setStyleSheet(QString());
        form->infoLabel->setText(text);
        form->infoLabel->show();
    });
}

void DPAWidget::updatingElapsedTime()
{
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    form->elapsedLabel->setText(tree ? UiLib::secondToClockString(tree->getElapsedTimeInSecond(), QStringLiteral(":"))
                                     : QStringLiteral("0:00"));
}

QString DPAWidget::getBriefInfoString(dpa::Tree* tree) const
{
    if (!tree) return tr("No active tree");
    // Read once, so the test and the text use the same value even if the state changes in between.
    const int state = tree->state;
    // These two states are reported with blank counts and zero time, without counting the tree.
    if (state == 1 || state == 3) return dpastatus::statusText(state, dpastatus::Counts(), 0);
    dpastatus::Counts counts;
    if (!dpastatus::count(tree, counts)) return QString();
    return dpastatus::statusText(state, counts, tree->getElapsedTimeInSecond());
}

void DPAWidget::timerEvent(QTimerEvent* event)
{
    // Timer events with another id are ignored.
    if (event->timerId() != elapsedTimerId) return;
    updatingElapsedTime();
    // A save runs on the tick with no event of its own.
    const dpa::Tree* tree = dpa::treeMng.getActiveTree();
    // Fires when the tree's flag and the displayed one disagree, in either direction: a save that
    // starts failing gives true against false, a later success false against true. No active tree
    // counts as no failure.
    if ((tree && tree->lastSaveFailed) != shownSaveFailure) updatingInfo(true);
}

// Climbs from w itself through its parents to the nearest DPAWidget, so a dialog parented inside
// the panel finds it too. The panel keeps ownership of the returned jobs; a null w gives null.
TreeToolJobs* DPAWidget::toolJobsFor(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (auto* panel = qobject_cast<DPAWidget*>(w)) return panel->toolJobs.get();
    }
    return nullptr;
}

bool DPAWidget::openVerifyDialog(QWidget* parent)
{
    TreeToolJobs* jobs = toolJobsFor(parent);
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    if (!jobs || !tree) return false;
    // A local copy declared before the dialog, which receives its address, so it is destroyed
    // after the dialog.
    const std::map<dpa::TreeError, uint64_t> found = tree->verificationErrors();
    DPAVerifyDlg dlg(*jobs, &found, parent);
    prompts::runDialog(&dlg);
    return true;
}

bool DPAWidget::showGraphViewer()
{
    if (!graphViewer) {
        // Created without a parent, so the destructor must delete it explicitly. The destroyed
        // handler resets the pointer when the window goes away, and the next call then builds a
        // new one.
        graphViewer = new DPAGraphViewer(*toolJobs);
        connect(graphViewer, &QObject::destroyed, this, [this] { graphViewer = nullptr; });
    }
    static_cast<DPAGraphViewer*>(graphViewer)->showDialog();
    return true;
}

// A broken data file is reported in place of the verification findings, never together with them.
void DPAWidget::treeLoaded()
{
    if (dpa::Tree* tree = dpa::treeMng.getActiveTree()) {
        if (tree->loadError) {
            prompts::warning(this, tr("Cannot read or parse JSON data file"), tr("Error: JSON data file is broken"));
        } else if (!tree->verificationErrors().empty()) {
            // Postponed so that the tabs below are refreshed before the dialog opens.
            QTimer::singleShot(10, this, [this] { openVerifyDialog(this); });
        }
    }
    form->tabTree->loadTree();
    form->tabProject->updateActiveProject();
    updateUi();
    updatingTreeTables();
}

void DPAWidget::onCustomEvent(CustomEvent event)
{
    switch (event.type) {
    case CustomEventType::gameOpened:
    case CustomEventType::moveMade:
    case CustomEventType::moveReviewMade:
    case CustomEventType::gameConnected: form->tabNode->modeMade(1, event.value); break;
    case CustomEventType::graphicsBackgroundChanged: updatingTreeTables(); break;
    case CustomEventType::engineListChanged:
    case CustomEventType::remoteEnginesChanged:
        // The list is rebuilt first; updateUi then decides from the current configuration whether
        // the remote button is visible.
        setupEngineList();
        updateUi();
        break;
    case CustomEventType::vkaShowBoard: updatingShowBoard(); break;
    case CustomEventType::vkaCurrentNodeChanged: updatingTreeTables(); break;
    case CustomEventType::vkaTreeDataChanged:
        // Changed tree data needs everything a changed project list needs, plus a reload of the
        // tree tab, hence the fall through.
        form->tabTree->loadTree();
        [[fallthrough]];
    case CustomEventType::vkaProjectListChanged:
        form->tabProject->updateDisplayingData();
        updatingTreeTables();
        updatingInfo(true);
        updateUi();
        break;
    case CustomEventType::vkaScoreChanged:
    case CustomEventType::vkaTreeStateChanged:
        updateUi();
        // Not forced, so a stream of score events shares one pending refresh.
        updatingInfo(false);
        break;
    case CustomEventType::vkaActiveProjectChanged:
        form->tabProject->updateActiveProject();
        updateUi();
        updatingTreeTables();
        break;
    case CustomEventType::vkaTreeLoaded: treeLoaded(); break;
    case CustomEventType::vkaShowTreeImage: showGraphViewer(); break;
    case CustomEventType::vkaAllEvaluated:
        prompts::information(this, tr("Job done"), tr("All nodes are evaluated"));
        break;
    case CustomEventType::vkaCannotExpand:
        prompts::warning(this, tr("Cannot expand"), tr("Cannot expand any more"));
        break;
    default: break;
    }
}
