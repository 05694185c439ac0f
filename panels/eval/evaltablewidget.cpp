/*
 * Shows one player's search output in a table and lets the user set that engine's options, copy
 * its lines and play them on the PV board. setPlayer binds the widget to a game and a player id;
 * signalEval then leads through coalesceEval to onEval, which copies the player's record into
 * tableRecord, the store shared with the model, the delegate and the view. The player is looked up
 * by id when needed and not kept as a pointer. Where mutexes nest, the record's own is the inner
 * one, and recordMutex keeps the record from being deleted during a copy. remove takes the parts
 * down in order before the widget goes.
 */
#include "panels/eval/evaltablewidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "app/dialogs/windowservices.h"
#include "board/item/boardg.h"
#include "board/pieces/pieceg.h"
#include "board/scene/scene.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "engine/configs/configmng.h"
#include "engine/driver/engine.h"
#include "engine/pool/playermng.h"
#include "engine/uci/uciengine.h"
#include "game/model/game.h"
#include "panels/eval/evaldelegate.h"
#include "panels/eval/evaltablemodel.h"
#include "panels/eval/evaltablerecord.h"
#include "panels/eval/evaltableview.h"
#include "panels/pvboards/pvwidget.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"
#include "uikit/widgets/mymenu.h"

using quorvel::CompPlayer;
using quorvel::EngineScoreType;

namespace {

// A button option has no value of its own, so the two places that press one, the combo box and the
// context menu, pass this constant to sendOption.
constexpr int buttonValue = 0x0FFFFFFF;

QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& icon, const QString& tip)
{
    auto b = new QToolButton(parent);
    b->setObjectName(name);
    b->setStyleSheet("QToolButton{border: 0px}");
    if (!icon.isEmpty()) b->setIcon(IconLookup::icon(icon));
    b->setToolTip(tip);
    return b;
}

QFrame* line(QWidget* parent, const char* name)
{
    auto f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// The option a box is filled from: the first name the configuration has.
const quorvel::Option* findOption(const quorvel::Config& config, std::initializer_list<const char*> names,
                                  QString* found)
{
    // The list is an order of preference: with Hash before memory, an engine that has both fills
    // the box from Hash. The name handed back is the option's own spelling, which is the one to
    // send later. Without a match the caller's string is left as it was.
    for (const char* name : names) {
        if (const quorvel::Option* o = config.getOption(name)) {
            *found = fromStd(o->name);
            return o;
        }
    }
    return nullptr;
}

// An engine changes its configuration while its handshake lists its
// options, on its reader thread; once it is ready the options stay.
bool handshakeDone(const quorvel::Engine* engine)
{
    // Relies on the order of PlayerState, where ready and the states after it pass. Null counts as
    // not done, so the result of a failed cast can be passed straight in.
    return engine && engine->getState() >= quorvel::PlayerState::ready;
}

}  // namespace

EvalTableWidget::EvalTableWidget(bool anyGame, QWidget* parent)
    : BasicWidget(parent, 0, Qt::white)
    , anyGame(anyGame)
{
    // The record comes first because the model and the delegate are built on it. The view has to
    // exist before it gets them, and its selection model exists only after setModel, which is why
    // the selection is connected further down.
    tableRecord = new EvalTableRecord;
    model = new EvalTableModel(tableRecord);
    delegate = new EvalDelegate(tableRecord);
    buildForm();
    ui.tableView->setModel(model);
    ui.tableView->setItemDelegate(delegate);
    languageChange();
    for (int c = 0; c < EvalTableModel::columnTotal; c++) ui.tableView->setColumnWidth(c, 40);
    // The engines of the engines file are loaded before the window is built:
    // no change of the list will tell this table of them.
    setupEngineComboBox();

    connect(model, &MyAbstractTableModel::signalRefresh, model, qOverload<>(&MyAbstractTableModel::refresh));
    connect(ui.colorLabel, &ClickableLabel::clicked, this, &EvalTableWidget::colorPickup);
    connect(ui.m_reloadEnginesBtn, &QToolButton::clicked, this, [this]() {
        if (auto scene = dynamic_cast<Scene*>(WindowServices::currentMainScene())) {
            scene->reloadPlayer(tableRecord ? tableRecord->side : quorvel::Side::none);
        }
    });
    connect(ui.settingsBtn, &QToolButton::clicked, this,
            []() { CustomEventMng::doEmitCustomEvent(CustomEventType::showSettingsDialog, 0); });
    connect(ui.copyBtn, &QToolButton::clicked, this, &EvalTableWidget::copyToClipboard);
    connect(ui.pvBoardBtn, &QToolButton::clicked, this, &EvalTableWidget::flipShowPVBoard);
    connect(ui.closeBtn, &QToolButton::clicked, this, [this]() { emit signalClose(this); });
    connect(ui.addEngineBtn, &QToolButton::clicked, this, &EvalTableWidget::signalAddEvalWidget);
    // setPlayer, removePlayer and setupEngineComboBox block this signal while they change the box,
    // so a refilled list is not taken for a user choosing another engine.
    connect(ui.engineComboBox, qOverload<int>(&QComboBox::currentIndexChanged), ui.engineComboBox,
            [this](int) { onEngineChanged(); });
    connect(ui.funcComboBox, qOverload<int>(&QComboBox::currentIndexChanged), ui.funcComboBox, [this](int index) {
        // Index 0 is the placeholder, so the timed return to it below ends here and sends nothing.
        if (index <= 0) return;
        sendOption(ui.funcComboBox->itemText(index), buttonValue);
        // Going back to the placeholder lets the user press the same button again, since choosing
        // the entry that is already current emits no change.
        QTimer::singleShot(2000, Qt::CoarseTimer, ui.funcComboBox, [this]() { ui.funcComboBox->setCurrentIndex(0); });
    });
    // The name found by updateUI is sent, such as cores; while none has been found the usual UCI
    // name is used.
    connect(ui.coreSpinBox, qOverload<int>(&QSpinBox::valueChanged), ui.coreSpinBox,
            [this](int value) { sendOption(threadsOptionName.isEmpty() ? "Threads" : threadsOptionName, value); });
    connect(ui.hashSizeSpinBox, qOverload<int>(&QSpinBox::valueChanged), ui.hashSizeSpinBox,
            [this](int value) { sendOption(hashOptionName.isEmpty() ? "Hash" : hashOptionName, value); });
    // Set before toggled is connected, so showing the stored setting does not write it back.
    ui.statsCheckBox->setChecked(Settings::instance ? Settings::instance->stats_table_mode : true);
    connect(ui.statsCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!Settings::instance) return;
        Settings::instance->stats_table_mode = on;
        Settings::instance->save();
        ui.moveStatsTableView->setVisible(on);
        ui.moveStatsLine->setVisible(on);
    });
    // A line the user picks stays on the PV board until automatic display is on again.
    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this]() {
        PvWidget* panel = WindowServices::instance ? WindowServices::instance->getPvBoard() : nullptr;
        // selectedRows lists a row only when all its columns are selected, so the first selected
        // cell stands in when it is empty. An emptied selection leaves the panel as it is.
        const QModelIndexList rows = ui.tableView->selectionModel()->selectedRows();
        const QModelIndexList cells = ui.tableView->selectionModel()->selectedIndexes();
        if (!panel || (rows.isEmpty() && cells.isEmpty())) return;
        // Automatic display goes off first; otherwise the next result would have onEval put row 0
        // over the line just picked.
        panel->setAutoDisplayPv(false);
        updatePvBoard(rows.isEmpty() ? cells.first().row() : rows.first().row());
    });
    connect(ui.tableView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        PvWidget* panel = WindowServices::instance ? WindowServices::instance->showPvBoard() : nullptr;
        if (!panel) return;
        panel->setAutoDisplayPv(false);
        updatePvBoard(index.row());
    });
    // With the default connection type a signal from another thread is queued to the widget's
    // thread, so coalesceEval and the timer it starts run where widgets may be touched.
    connect(this, &EvalTableWidget::signalEval, this, &EvalTableWidget::coalesceEval);

    setupByEngineName();
    // Brings a new table to the unbound state: no game, id -1 and no engine chosen in the box,
    // although filling the box has just selected its first entry.
    removePlayer();
    updateUI();
    CustomEventMng::doConnect(this);
    // At once, so a table made during a game asks its dock for no more
    // height than it keeps; again once the style sheets are applied.
    setupTableViewFontSize();
    QTimer::singleShot(10, this, [this]() { setupTableViewFontSize(); });
}

EvalTableWidget::~EvalTableWidget()
{
    // The child widgets still exist here, as QWidget deletes them after this body; remove needs
    // the view to detach the model and the delegate.
    remove();
}

// Builds the parts from top to bottom in the order they appear: the row of controls, the status
// text, the move statistics and the table of lines. Their parent is ui.frame, which deletes them,
// so the ui pointers own nothing. The button list and the statistics start hidden until
// createEngineBtnList and setupForMoveStats find something to show in them.
void EvalTableWidget::buildForm()
{
    setObjectName("EvalTableWidget");
    setWindowTitle("EvalTableWidget");
    auto outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_2");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    ui.frame = new QFrame(this);
    ui.frame->setObjectName("frame");
    outer->addWidget(ui.frame);
    auto layout = new QVBoxLayout(ui.frame);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto top = new QHBoxLayout;
    top->setObjectName("topHorizontalLayout");
    top->setSpacing(4);
    top->setContentsMargins(2, 0, 2, 0);
    ui.colorLabel = new ClickableLabel(ui.frame);
    ui.colorLabel->setObjectName("colorLabel");
    ui.colorLabel->setFixedSize(14, 14);
    ui.colorLabel->setFrameShape(QFrame::Box);
    top->addWidget(ui.colorLabel);
    ui.sideLabel = new QLabel(ui.frame);
    ui.sideLabel->setObjectName("sideLabel");
    ui.sideLabel->setFixedSize(20, 20);
    // setupPlayerIcon supplies a pixmap of up to 48 pixels, and scaled contents fit it into the 20
    // of this label.
    ui.sideLabel->setScaledContents(true);
    top->addWidget(ui.sideLabel);
    ui.activeCheckBox = new QCheckBox(ui.frame);
    ui.activeCheckBox->setObjectName("activeCheckBox");
    ui.activeCheckBox->hide();
    top->addWidget(ui.activeCheckBox);
    ui.engineComboBox = new QComboBox(ui.frame);
    ui.engineComboBox->setObjectName("engineComboBox");
    ui.engineComboBox->setMinimumWidth(80);
    // The width follows the 16 characters set below and not the longest entry, so one long engine
    // name cannot stretch the row.
    ui.engineComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui.engineComboBox->setMinimumContentsLength(16);
    top->addWidget(ui.engineComboBox);
    ui.coreSpinBox = new QSpinBox(ui.frame);
    ui.coreSpinBox->setObjectName("coreSpinBox");
    ui.coreSpinBox->setMinimumWidth(50);
    // A starting range; updateUI replaces it with the limits of the engine's own option.
    ui.coreSpinBox->setRange(1, 300);
    ui.coreSpinBox->setSuffix(" u");
    top->addWidget(ui.coreSpinBox);
    ui.hashSizeSpinBox = new QSpinBox(ui.frame);
    ui.hashSizeSpinBox->setObjectName("hashSizeSpinBox");
    ui.hashSizeSpinBox->setMinimumWidth(50);
    ui.hashSizeSpinBox->setRange(1, 64000);
    ui.hashSizeSpinBox->setSingleStep(32);
    ui.hashSizeSpinBox->setSuffix(" MB");
    top->addWidget(ui.hashSizeSpinBox);
    ui.infoLabel = new QLabel(ui.frame);
    ui.infoLabel->setObjectName("infoLabel");
    // Takes the spare width of the row, which moves the controls after it to the right edge.
    ui.infoLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    top->addWidget(ui.infoLabel);
    ui.funcComboBox = new QComboBox(ui.frame);
    ui.funcComboBox->setObjectName("funcComboBox");
    ui.funcComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ui.funcComboBox->hide();
    top->addWidget(ui.funcComboBox);
    ui.statsCheckBox = new QCheckBox(ui.frame);
    ui.statsCheckBox->setObjectName("statsCheckBox");
    ui.statsCheckBox->hide();
    top->addWidget(ui.statsCheckBox);
    ui.addEngineBtn = toolButton(ui.frame, "addEngineBtn", ":/plus@2x.png", tr("add an engine"));
    ui.pvBoardBtn = toolButton(ui.frame, "pvBoardBtn", ":/board@2x.png", tr("show board for pv moves"));
    ui.pvBoardBtn->setCheckable(true);
    ui.copyBtn = toolButton(ui.frame, "copyBtn", ":/copy@2x.png", QString());
    ui.m_reloadEnginesBtn = toolButton(ui.frame, "m_reloadEnginesBtn", ":/reset@2x.png", tr("reload engine"));
    ui.settingsBtn = toolButton(ui.frame, "settingsBtn", ":/setting@2x.png", tr("settings"));
    ui.closeBtn = toolButton(ui.frame, "closeBtn", ":/stop@2x.png", tr("close"));
    ui.closeBtn->setText("...");
    for (QToolButton* b : {ui.addEngineBtn, ui.pvBoardBtn, ui.copyBtn, ui.m_reloadEnginesBtn, ui.settingsBtn, ui.closeBtn}) {
        top->addWidget(b);
    }
    layout->addLayout(top);

    ui.textLine = line(ui.frame, "textLine");
    layout->addWidget(ui.textLine);
    ui.textBrowser = new QTextBrowser(ui.frame);
    ui.textBrowser->setObjectName("textBrowser");
    // Holds until setupTableViewFontSize works the height out from the font in use.
    ui.textBrowser->setFixedHeight(28);
    ui.textBrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.textBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.textBrowser->document()->setDocumentMargin(2);
    ui.textBrowser->setStyleSheet(UiLib::transparentStyleSheet);
    layout->addWidget(ui.textBrowser);
    ui.moveStatsLine = line(ui.frame, "moveStatsLine");
    layout->addWidget(ui.moveStatsLine);
    ui.moveStatsTableView = new QTableView(ui.frame);
    ui.moveStatsTableView->setObjectName("moveStatsTableView");
    ui.moveStatsTableView->setFont(QFont("Arial"));
    ui.moveStatsTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.moveStatsTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.moveStatsTableView->setSortingEnabled(true);
    ui.moveStatsTableView->horizontalHeader()->setSortIndicatorShown(true);
    ui.moveStatsTableView->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    ui.moveStatsTableView->horizontalHeader()->setStretchLastSection(true);
    ui.moveStatsTableView->verticalHeader()->setStretchLastSection(true);
    ui.moveStatsTableView->setStyleSheet(UiLib::transparentTableStyleSheet);
    ui.moveStatsTableView->hide();
    ui.moveStatsLine->hide();
    layout->addWidget(ui.moveStatsTableView);
    ui.tableViewLine = line(ui.frame, "tableViewLine");
    layout->addWidget(ui.tableViewLine);
    ui.tableView = new EvalTableView(ui.frame);
    ui.tableView->setObjectName("tableView");
    ui.tableView->setFont(QFont("Arial", 9));
    ui.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->setWordWrap(false);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    ui.tableView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    ui.tableView->verticalHeader()->hide();
    ui.tableView->setStyleSheet(UiLib::transparentTableStyleSheet + " " + UiLib::boardToolTipStyleSheet);
    layout->addWidget(ui.tableView);
    setupPlayerIcon(quorvel::chessVariant, quorvel::Side::white);
}

void EvalTableWidget::languageChange()
{
    ui.colorLabel->setToolTip(tr("click to pickup temporally color"));
    ui.sideLabel->setToolTip(tr("side"));
    ui.activeCheckBox->setToolTip(tr("active"));
    ui.engineComboBox->setToolTip(tr("engine list"));
    ui.coreSpinBox->setToolTip(tr("cores/threads"));
    ui.hashSizeSpinBox->setToolTip(tr("hash size"));
    ui.statsCheckBox->setText(tr("stats"));
    // Entry 0 is the placeholder; the entries after it are names given by the engine and are not
    // translated.
    if (ui.funcComboBox->count() > 0) ui.funcComboBox->setItemText(0, tr("--none--"));
    // The headers are the model's, asked for again.
    if (QAbstractItemModel* m = ui.tableView->model()) emit m->headerDataChanged(Qt::Horizontal, 0, m->columnCount() - 1);
}

// Gives null both for an id without a player and for a player that is no CompPlayer, so callers
// test the result. The pointer owns nothing: a caller that needs the player to stay takes
// playerMng.holdPlayer for the same id first and keeps what it returns.
CompPlayer* EvalTableWidget::getPlayer() const
{
    return dynamic_cast<CompPlayer*>(quorvel::playerMng.getPlayer(playerIdNumber));
}

// Binds the table to a player of a game, or to nobody when player is null. The new binding is
// stored first, because updateUI, setupForMoveStats and showSpecialColumns find the player through
// playerIdNumber and not through the argument. After that the tooltips, the engine name and the
// columns are brought into line with it.
void EvalTableWidget::setPlayer(quorvel::Game* g, CompPlayer* player, quorvel::Side side, bool withIcon)
{
    {
        QMutexLocker lock(&bindingMutex);
        game = g;
        playerIdNumber = player ? player->getIdNumber() : -1;
        evalCount = 0;
        // The new engine may still be in its handshake, so onEval has to schedule one more
        // updateUI when its first line with a depth arrives.
        controlsFollowEngine = false;
        pendingEvals.clear();
        std::lock_guard<std::mutex> recordLock(tableRecord->mutex);
        tableRecord->side = side;
        // Without a game or a board the default variant is stored; the view builds its tooltip and
        // PGN boards from this value.
        tableRecord->variant = g && g->getBoard() ? g->getBoard()->variant : quorvel::chessVariant;
    }
    setupForMoveStats();
    updateUI();
    QString tip;
    if (auto engine = dynamic_cast<quorvel::Engine*>(player); engine && player->getType() == quorvel::PlayerType::engine) {
        const quorvel::Config& config = engine->getConfig();
        if (!config.engineAbout.empty()) {
            tip = fromStd(config.engineAbout);
        } else {
            tip = fromStd(config.idName);
            // With both parts the tip reads as name, comma, author; without a name the comma is
            // left out.
            if (!config.author.empty()) tip += (tip.isEmpty() ? "" : ", ") + fromStd(config.author);
        }
    }
    setToolTip(tip);
    ui.tableView->setToolTip(tip);
    ui.tableViewLine->setToolTip(tip);
    // Gives setupBriefTooltips up to five tries while the engine is starting. The call below is
    // the first, and onEval makes the later ones.
    tooltipCountdown = 5;
    setupBriefTooltips();
    ui.infoLabel->clear();
    {
        const QSignalBlocker blocker(ui.engineComboBox);
        // On a box that cannot be edited this selects the matching entry and does nothing when
        // there is none; setupByEngineName then refills the list for a player that is not human.
        if (player) ui.engineComboBox->setCurrentText(fromStd(player->getDisplayName()));
    }
    model->refresh();
    showSpecialColumns();
    if (withIcon && player) setupPlayerIcon(player->getVariant(), side);
    if (player && player->getType() != quorvel::PlayerType::human) {
        setupByEngineName();
        const int id = playerIdNumber;
        // Asks for one refresh without waiting for a signal, so lines the player already has are
        // shown. The id is captured by value: if the table has been given another player of a game
        // within the 100 ms, onEval turns the late call away.
        QTimer::singleShot(100, this, [this, id]() { onEval(id, EngineScoreType::newLine, -1); });
    } else {
        refresh_resizeToFitTableView();
    }
}

// Undoes setPlayer. The binding is dropped before the controls are updated, so that they are no
// longer set up from the former player, and the lines are emptied last.
void EvalTableWidget::removePlayer()
{
    {
        QMutexLocker lock(&bindingMutex);
        game = nullptr;
        playerIdNumber = -1;
        evalCount = 0;
        pendingEvals.clear();
        if (tableRecord) {
            std::lock_guard<std::mutex> recordLock(tableRecord->mutex);
            tableRecord->side = quorvel::Side::none;
            tableRecord->variant = quorvel::chessVariant;
        }
    }
    setupForMoveStats();
    updateUI();
    // A table left without an engine (a game between humans) names none and
    // shows no speed: the last engine's would be stale.
    ui.infoLabel->clear();
    {
        const QSignalBlocker blocker(ui.engineComboBox);
        ui.engineComboBox->setCurrentIndex(-1);
    }
    // Taken before the null test because remove deletes the record under this mutex; the record's
    // own mutex then guards the contents.
    QMutexLocker lock(&recordMutex);
    if (!tableRecord) return;
    std::lock_guard<std::mutex> recordLock(tableRecord->mutex);
    tableRecord->record.clear();
    tableRecord->side = quorvel::Side::none;
}

// Has the model read the record again and fits the optional columns. The stored lines stay;
// emptying them is done in removePlayer.
void EvalTableWidget::clear()
{
    if (model) model->refresh();
    showSpecialColumns();
}

void EvalTableWidget::detachToRemove()
{
    remove();
    hide();
    // Without a parent the widget is no longer deleted along with one, so whoever detaches it has
    // to delete it.
    setParent(nullptr);
}

// Takes the widget out of service: events first, then the player id and the signals, then the
// view's helpers and last the record. It runs from detachToRemove and again from the destructor,
// so each pointer is set to null after its delete and the second pass finds nothing left to
// delete.
void EvalTableWidget::remove()
{
    CustomEventMng::removeConnect(this);
    playerIdNumber = -1;
    disconnect(this, nullptr, this, nullptr);
    // A view does not own its model or its delegate and would keep pointing at them, so it lets go
    // of both before they are deleted.
    if (ui.tableView) {
        ui.tableView->setItemDelegate(nullptr);
        ui.tableView->setModel(nullptr);
    }
    delete delegate;
    delegate = nullptr;
    delete model;
    model = nullptr;
    delete pvBoard;
    pvBoard = nullptr;
    // The record goes last, as the model and the delegate were built with a pointer to it. A
    // method that waits on this mutex then finds null and returns.
    QMutexLocker lock(&recordMutex);
    delete tableRecord;
    tableRecord = nullptr;
}

// Folds a burst of results into one refresh of each kind. The first signal stores its key and
// starts a 10 ms timer; later ones find the key and return. Their lines still appear, because
// onEval reads the player's record when the timer fires and not when the signal came.
void EvalTableWidget::coalesceEval(int id, EngineScoreType type, int)
{
    if (id != playerIdNumber) return;
    // The type fills the low byte and the id the bits above it: type 2 of player 5 gives 2 | 1280
    // = 1282. Keys stay distinct as long as the type is below 256.
    const int key = static_cast<int>(type) | (id << 8);
    if (!pendingEvals.insert(key).second) return;   // a refresh of this kind is pending
    QTimer::singleShot(10, Qt::PreciseTimer, this, [this, id, type, key]() {
        // Removed before the refresh, so the next signal of this kind starts a timer whichever way
        // onEval returns.
        pendingEvals.erase(key);
        onEval(id, type, -1);
    });
}

// Copies the player's record into tableRecord and then updates what the type calls for. A special
// result changes just the status text, lc0Stats just the table; other types go on to the controls,
// the PV board, the speed and the table. The binding is tested before the copy and again after it.
void EvalTableWidget::onEval(int id, EngineScoreType type, int)
{
    {
        QMutexLocker lock(&bindingMutex);
        // A table without a game takes over the id it is called with. With a game it refuses
        // another player's id, a game that is not the main one unless anyGame is set, a game past
        // playing, and one whose viewCount is not positive.
        if (!game) {
            playerIdNumber = id;
        } else if (id != playerIdNumber || !(anyGame || game == WindowServices::currentMainGame()) ||
                   game->getState() > quorvel::GameState::playing || game->viewCount.load() <= 0 ||
                   !game->getPlayerByIdNumber(id)) {
            return;
        }
    }
    // Held to the end: the pool may drop a returned engine meanwhile.
    const auto held = quorvel::playerMng.holdPlayer(id);
    CompPlayer* player = dynamic_cast<CompPlayer*>(held.get());
    if (!player || player->getState() > quorvel::PlayerState::playing) return;
    {
        QMutexLocker lock(&recordMutex);
        if (!tableRecord) return;
        // Asked before the record's mutex is taken, so the views are not kept waiting for a call
        // into the game.
        const quorvel::Side side = game ? game->getPlayerSideByIdNumber(id) : quorvel::Side::none;
        std::lock_guard<std::mutex> recordLock(tableRecord->mutex);
        player->cloneEvalRecordTo(tableRecord->record);
        tableRecord->side = side;
    }
    refreshCount++;
    const int kind = static_cast<int>(type);
    // The counters are indexed by the type's number; a type beyond the array is left uncounted so
    // that nothing is written past its end.
    if (kind >= 0 && kind < int(refreshesByType.size())) refreshesByType[size_t(kind)]++;
    evalCount++;

    quorvel::EngineScore newest;
    {
        QMutexLocker lock(&bindingMutex);
        // Tested again because bindingMutex was free during the copy: the table may have been
        // bound to another player, or the player may have left the game.
        if (!player->hasIdNumber(playerIdNumber) || player->getState() > quorvel::PlayerState::playing ||
            (game && !game->hasPlayer(player))) {
            return;
        }
        if (type == EngineScoreType::special) {
            // The rest of this branch does not need the binding, so the lock is given up before
            // text is built and widgets are changed.
            lock.unlock();
            if (hasSpecialText()) {
                const int notation = Settings::instance ? Settings::instance->notation : 0;
                const QString text =
                    fromStd(player->getSpecialString(static_cast<quorvel::Notation>(notation), quorvel::moveFormat));
                ui.textBrowser->setHtml(text.toHtmlEscaped());
                ui.textBrowser->setVisible(!text.isEmpty());
                ui.textLine->setVisible(!text.isEmpty());
            }
            return;
        }
        if (type == EngineScoreType::lc0Stats) {
            lock.unlock();
            refresh_resizeToFitTableView();
            return;
        }
        if (player->getEngineScoreListSize(playerIdNumber) == 0) return;
        // Row 0 alone decides what follows: whether there is a searched line at all, whether the
        // PV board moves, and which speed is shown.
        newest = player->getEngineScore(0, playerIdNumber);
    }
    if (newest.depth <= 0) return;
    // An engine's options (threads, hash, buttons) are known only after its
    // handshake: the controls are set up again once it has searched.
    if (!controlsFollowEngine) {
        controlsFollowEngine = true;
        QTimer::singleShot(200, this, [this]() { updateUI(); });
    }
    if (!newest.pv.empty()) {
        PvWidget* panel = WindowServices::instance ? WindowServices::instance->getPvBoard() : nullptr;
        if (panel && panel->isAutoDisplayPv()) updatePvBoard(0);
    }
    if (newest.time > 0) {
        int64_t nps = newest.nps;
        // An engine that reports no speed gets one worked out from its totals, with time in
        // milliseconds: 3000000 nodes in 1500 ms give 2000000 n/s. The test above keeps the
        // divisor from being zero.
        if (nps == 0) nps = newest.nodes * 1000 / newest.time;
        ui.infoLabel->setText(speedToString(static_cast<int>(nps)));
    }
    setupBriefTooltips();
    refresh_resizeToFitTableView();
}

QString EvalTableWidget::speedToString(int nps)
{
    if (nps == 0) return tr("0 n/s");
    if (nps < 10000) return tr("%1 n/s").arg(nps);
    QString unit;
    int value, tenth;
    // Below 10000 the plain number has been returned already, so thousands start at 10 Kn/s. The
    // bound is inclusive: 1000000 reads 1000 Kn/s and millions begin just above it.
    if (nps <= 1000000) {
        unit = tr("Kn/s");
        value = nps / 1000;
        tenth = (nps % 1000) / 100;
    } else {
        unit = tr("Mn/s");
        value = nps / 1000000;
        tenth = (nps % 1000000) / 100000;
    }
    // The tenth is shown only beside a single digit, and digits are cut, not rounded: 2590000
    // gives 2.5 Mn/s, 12300000 gives 12 Mn/s and 3000000 gives 3 Mn/s.
    if (value <= 9 && tenth != 0) return QStringLiteral("%1.%2 %3").arg(value).arg(tenth).arg(unit);
    return QStringLiteral("%1 %2").arg(value).arg(unit);
}

// Sets the controls to what the bound player allows. It hides and disables first and shows things
// again step by step, so an early return leaves the rest hidden: a human or invalid player stops
// before the colour, and an engine still in its handshake stops before the thread and hash boxes.
void EvalTableWidget::updateUI()
{
    createEngineBtnList();
    // Kept to the end of the method, as the configuration is used by reference below and must not
    // go away with its engine.
    const auto held = quorvel::playerMng.holdPlayer(playerIdNumber);
    CompPlayer* player;
    {
        QMutexLocker lock(&bindingMutex);
        player = getPlayer();
    }
    bool enabled = false, normal = false, local = true;
    quorvel::Game* main = WindowServices::currentMainGame();
    const bool valid = CheckMainGame::isValidPlayer(player);
    if (valid) {
        normal = main->getGameType() == quorvel::GameType::normal;
        local = !main->isThereRemotePlayer();
        // Changing a value needs a game that can still be played, while showing the boxes below
        // does not. In a local normal game where canGamePlay says no they are therefore visible
        // but greyed out.
        enabled = normal && local && main->canGamePlay();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui.activeCheckBox, ui.engineComboBox, ui.coreSpinBox, ui.hashSizeSpinBox}) {
        w->setEnabled(enabled);
    }
    // The boxes show only figures the engine was given: before its handshake
    // and for a human they would show the boxes' own minimum.
    ui.coreSpinBox->hide();
    ui.hashSizeSpinBox->hide();
    ui.pvBoardBtn->setVisible(showExtraButtons);
    ui.settingsBtn->setVisible(showExtraButtons);
    ui.addEngineBtn->hide();
    ui.activeCheckBox->hide();
    ui.closeBtn->hide();
    const bool special = hasSpecialText();
    ui.textBrowser->setVisible(special);
    ui.textLine->setVisible(special);

    const bool boxes = ui.engineComboBox->count() > 0 && normal && local;
    if (!valid || player->getType() == quorvel::PlayerType::human) return;
    ui.colorLabel->setColor(player->getColor(), true);
    auto engine = dynamic_cast<quorvel::Engine*>(player);
    if (!boxes || !handshakeDone(engine) || !engine->getConfig().isValid()) return;
    const quorvel::Config& config = engine->getConfig();
    // The value sent at the start (overall settings applied) or since,
    // else the configuration's own.
    auto fill = [](QSpinBox* box, const quorvel::Option* option, int given) {
        if (!option) return;
        const QSignalBlocker blocker(box);
        const int value = given > 0 ? given : option->spinValue;
        // The range is widened to hold the value in use, as setValue would clamp it: for limits of
        // 1 to 64 and a given 128 the range becomes 1 to 128 and the box shows 128. With signals
        // blocked, neither call sends the option back to the engine.
        box->setRange(std::min(option->minValue, value), std::max(option->maxValue, value));
        box->setValue(value);
        box->show();
    };
    // Emptied because findOption does not touch them on a miss; the name of an earlier engine's
    // option would otherwise be sent to this one.
    threadsOptionName.clear();
    hashOptionName.clear();
    fill(ui.coreSpinBox, findOption(config, {"Threads", "cores"}, &threadsOptionName), engine->getThreadCount());
    fill(ui.hashSizeSpinBox, findOption(config, {"Hash", "memory"}, &hashOptionName), engine->getHashSize());
}

void EvalTableWidget::setupEngineComboBox()
{
    const QSignalBlocker blocker(ui.engineComboBox);
    ui.engineComboBox->clear();
    for (const quorvel::Config* config : quorvel::configMng.configList(quorvel::ChessVariant::unknown)) {
        ui.engineComboBox->addItem(fromStd(config->name));
    }
    CompPlayer* player = getPlayer();
    const int index = player ? ui.engineComboBox->findText(fromStd(player->getDisplayName())) : -1;
    // findText gives -1 for a name that is not in the list, and the maximum turns that, like a
    // missing player, into the first entry.
    ui.engineComboBox->setCurrentIndex(std::max(0, index));
}

// Refills the box only when it does not already show the bound player's name. The result is
// carried out of the locked block because updateUI takes bindingMutex itself.
void EvalTableWidget::setupByEngineName()
{
    bool differs;
    {
        QMutexLocker lock(&bindingMutex);
        CompPlayer* player = getPlayer();
        differs = player && fromStd(player->getDisplayName()) != ui.engineComboBox->currentText();
        if (differs) setupEngineComboBox();
    }
    if (differs) updateUI();
}

// Turns a choice in the box into a change of player in the main game. Nothing happens when the
// chosen name is the one already bound, or when the main game is not a normal one with this player
// in it.
void EvalTableWidget::onEngineChanged()
{
    QString white, black;
    quorvel::Side side;
    {
        QMutexLocker lock(&bindingMutex);
        CompPlayer* player = getPlayer();
        if (!player || fromStd(player->getDisplayName()) == ui.engineComboBox->currentText()) return;
        side = tableRecord ? tableRecord->side : quorvel::Side::none;
    }
    updateUI();
    quorvel::Game* main = WindowServices::currentMainGame();
    auto scene = dynamic_cast<Scene*>(WindowServices::currentMainScene());
    CompPlayer* player = getPlayer();
    if (!main || main->getGameType() != quorvel::GameType::normal || !scene || !tableRecord || !player ||
        !main->hasPlayer(player)) {
        return;
    }
    auto name = [main](quorvel::Side s) {
        const quorvel::Player* p = main->getPlayer(s);
        return p ? fromStd(p->getDisplayName()) : QString();
    };
    // changePlayer takes the names of both sides, so the side this table does not show passes its
    // present name. If the table shows white and black is engine B, choosing engine C passes C and
    // B. With no side, both present names are passed.
    white = side == quorvel::Side::white ? ui.engineComboBox->currentText() : name(quorvel::Side::white);
    black = side == quorvel::Side::black ? ui.engineComboBox->currentText() : name(quorvel::Side::black);
    scene->changePlayer(white, black);
}

// True when the bound player is the main game's analyser or plays one of its sides. sendOption
// relies on it, so a table bound to a player outside the main game sends nothing.
bool EvalTableWidget::isCurrentPlayerValid() const
{
    CompPlayer* player = getPlayer();
    quorvel::Game* main = WindowServices::currentMainGame();
    if (!player || !main) return false;
    // An analysis engine takes its options too.
    if (main->getAnalyser() && main->getAnalyser()->isSame(player)) return true;
    for (quorvel::Side side : {quorvel::Side::white, quorvel::Side::black}) {
        const quorvel::Player* p = main->getPlayer(side);
        if (p && p->isSame(player)) return true;
    }
    return false;
}

// Sends one option to the bound engine. In a game the option goes out alone; during an analysis
// the order is stop where needed, the option, then go, so that the next search runs with the new
// value.
void EvalTableWidget::sendOption(const QString& name, int value)
{
    if (!isCurrentPlayerValid()) return;
    auto engine = dynamic_cast<quorvel::Engine*>(getPlayer());
    if (!engine) return;
    // The engine keeps an option that comes during a search for the search's
    // end.  An analysis is stopped for it and goes on with it: "go" during a
    // search stops it and runs once the options are out.  An analysis whose
    // search flag is not kept still hears "stop" first.
    quorvel::Game* g = game;
    // Two cases count as analysis: a game type beyond unused6, and a game of another type whose
    // analyser is this engine.
    const bool analysis = g && (g->getGameType() > quorvel::GameType::unused6 || g->getAnalyser() == engine);
    auto uci = dynamic_cast<quorvel::UciEngine*>(engine);
    // Left out only for a UCI engine that says it is searching, where go does the stopping; an
    // engine that is no UciEngine gets the stop here as well.
    if (analysis && !(uci && uci->isSearching())) engine->write("stop");
    engine->sendOption(name.toStdString(), value);
    if (analysis) engine->go();
}

// Rebuilds the list of the engine's button options, with the placeholder first. The hold keeps the
// engine, and with it the option list, in place while the loop reads it.
void EvalTableWidget::createEngineBtnList()
{
    const QSignalBlocker blocker(ui.funcComboBox);
    ui.funcComboBox->clear();
    ui.funcComboBox->addItem(tr("--none--"));
    const auto held = quorvel::playerMng.holdPlayer(playerIdNumber);
    QMutexLocker lock(&bindingMutex);
    CompPlayer* player = getPlayer();
    auto engine = dynamic_cast<quorvel::Engine*>(player);
    if (handshakeDone(engine) && CheckMainGame::isValidInMainGame(player)) {
        for (const quorvel::Option& option : engine->getConfig().optionList) {
            if (option.type == quorvel::OptionType::button) ui.funcComboBox->addItem(fromStd(option.name));
        }
    }
    // The placeholder alone makes a count of 1, so the box appears from the first button on.
    ui.funcComboBox->setVisible(ui.funcComboBox->count() > 1);
}

bool EvalTableWidget::hasSpecialText() const
{
    const auto held = quorvel::playerMng.holdPlayer(playerIdNumber);
    CompPlayer* player = getPlayer();
    if (!player) return false;
    const quorvel::EngineScore running = player->getWorkingScore();
    // Zero is a real figure for the hash fill and the ponder hit rate, so a negative value is what
    // means not reported. When none of these is present, an entry in the special value map is
    // enough.
    if (running.hashfull >= 0 || running.ponderHitRate >= 0 || running.hasWDL()) return true;
    return !player->getSpecialValueMap().empty();
}

void EvalTableWidget::setupPlayerIcon(quorvel::ChessVariant variant, quorvel::Side side)
{
    const QPixmap pixmap = PieceG::_createPiecePixmap(variant, quorvel::Piece(quorvel::KING, side),
                                                      BoardG::getFixedCellWidth(), boardPurposePv);
    ui.sideLabel->setPixmap(pixmap.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Shows each of these columns only when the player's lines have a figure for it, and hides them
// all when there is no player. It runs after each refresh of the table, since a later line may
// bring the first such figure.
void EvalTableWidget::showSpecialColumns()
{
    const auto held = quorvel::playerMng.holdPlayer(playerIdNumber);
    CompPlayer* player = getPlayer();
    ui.tableView->setColumnHidden(EvalTableModel::multipvColumn, !player || !player->engineScoreList_hasMultiPV());
    ui.tableView->setColumnHidden(EvalTableModel::wdlColumn, !player || !player->engineScoreList_hasWDL());
    ui.tableView->setColumnHidden(EvalTableModel::tbhitsColumn, !player || !player->engineScoreList_hasTbhits());
    ui.tableView->setColumnHidden(EvalTableModel::nnueColumn, !player || !player->engineScoreList_hasNNUE());
    ui.tableView->setColumnHidden(EvalTableModel::movesleftColumn, !player || !player->engineScoreList_hasMovesLeft());
}

void EvalTableWidget::setupForMoveStats()
{
    int most;
    {
        QMutexLocker lock(&bindingMutex);
        CompPlayer* player = getPlayer();
        most = player ? player->getMostStatsLines() : 0;
    }
    // Fewer than four lines hide the statistics together with their check box. From four on the
    // check box is offered, and the table follows the stored setting.
    ui.statsCheckBox->setVisible(most >= 4);
    if (most >= 4) {
        // isVisible is also false while a parent is hidden; show then just marks the table to
        // appear together with that parent.
        if (!ui.moveStatsTableView->isVisible() && Settings::instance && Settings::instance->stats_table_mode) {
            ui.moveStatsTableView->show();
            ui.moveStatsLine->show();
        }
    } else {
        ui.moveStatsTableView->hide();
        ui.moveStatsLine->hide();
    }
}

void EvalTableWidget::refresh_resizeToFitTableView()
{
    // remove sets the model to null, and a timer started before it can still call this until the
    // widget is deleted.
    if (!model) return;
    model->refresh();
    const bool oneLine = Settings::instance && Settings::instance->eval_oneLinePV;
    ui.tableView->setWordWrap(!oneLine);
    // In one-line mode the column is made far wider than the view, so a long PV is reached by
    // scrolling sideways. Otherwise it starts narrow and the text wraps.
    ui.tableView->setColumnWidth(EvalTableModel::pvColumn, oneLine ? 10000 : 100);
    for (int c = 0; c < EvalTableModel::pvColumn; c++) ui.tableView->resizeColumnToContents(c);
    // Comes after the columns, because the height of wrapped text depends on their widths.
    // One-line rows keep the height they have.
    if (!oneLine) ui.tableView->resizeRowsToContents();
    showSpecialColumns();
}

void EvalTableWidget::setupTableViewFontSize()
{
    if (!delegate) return;
    const int size = Settings::instance ? Settings::instance->eval_fontSize : 14;
    const int type = Settings::instance ? Settings::instance->eval_fontType : 0;
    QFont font(UiLib::getFontName(type, false));
    // QFont takes only sizes above zero, so any other setting leaves the font's default size.
    if (size > 0) font.setPointSize(size);
    ui.tableView->horizontalHeader()->setFont(font);
    ui.textBrowser->setFont(font);
    // One line of the status in its font.
    ui.textBrowser->setFixedHeight(QFontMetrics(font).lineSpacing() +
                                   2 * static_cast<int>(ui.textBrowser->document()->documentMargin()) +
                                   2 * ui.textBrowser->frameWidth());
    // The header and the status text already have their own copies of the font, so the family for
    // graphic notation reaches just the table and its delegate.
    if (Settings::instance && Settings::instance->graphicNotation) font.setFamily(UiLib::getFontName(type, true));
    ui.tableView->setFont(font);
    // The delegate has a font of its own, so it is set together with the view's before the refresh
    // measures columns and rows.
    delegate->font = font;
    refresh_resizeToFitTableView();
}

// The height the status text and its line would add if they were shown. Just the hidden ones
// count: with 22 for the text and 3 for the line, both hidden give 25 and both shown give 0. The
// minimum height is the one fixed by setupTableViewFontSize.
int EvalTableWidget::hiddenStatusHeight() const
{
    int height = 0;
    if (ui.textBrowser->isHidden()) height += ui.textBrowser->minimumHeight();
    if (ui.textLine->isHidden()) height += ui.textLine->sizeHint().height();
    return height;
}

// Writes the engine's settings into the tooltips of the controls. Thread count and hash size may
// not be known while the engine starts, so the tip is written again on later calls until the
// countdown ends. The first call that finds the engine past starting writes it a last time.
void EvalTableWidget::setupBriefTooltips()
{
    if (tooltipCountdown <= 0) return;
    auto engine = dynamic_cast<quorvel::Engine*>(getPlayer());
    if (!engine || engine->getType() != quorvel::PlayerType::engine) {
        tooltipCountdown = 0;
        return;
    }
    auto row = [](const QString& name, const QString& value) {
        // Names and values come from the engine and its configuration, so they are escaped; a < in
        // a path would otherwise be read as markup.
        return QStringLiteral("<tr><td>%1:</td><td>%2</td></tr>").arg(name.toHtmlEscaped(), value.toHtmlEscaped());
    };
    QString tip = "<html><body><table>";
    bool wrote = false;
    if (engine->getThreadCount() > 0) {
        tip += row("Threads", QString::number(engine->getThreadCount()));
        wrote = true;
    }
    if (engine->getHashSize() > 0) {
        tip += row("Hash", QString::number(engine->getHashSize()));
        wrote = true;
    }
    if (wrote) {
        tip += row("Ponder", engine->getPonder() ? "true" : "false");
        tip += row("EGTB path", fromStd(engine->getSyzygyPath()));
    }
    const quorvel::Config& config = engine->getConfig();
    for (const auto& [name, value] : config.getChangedOptionMap()) {
        const QString lower = fromStd(name).toLower();
        // These have their own rows above and would appear twice. The names are compared in lower
        // case, and a path option is known by holding both words: EgtbPath is passed over,
        // EgtbCache is not.
        if (lower == "threads" || lower == "hash" || lower == "ponder" || (lower.contains("egtb") && lower.contains("path"))) {
            continue;
        }
        tip += row(fromStd(name), fromStd(value));
    }
    tip += row("Cmd", fromStd(config.command));
    tip += row("Folder", fromStd(config.workingFolder));
    tip += "</table></body></html>";
    for (QWidget* w : std::initializer_list<QWidget*>{ui.sideLabel, ui.engineComboBox, ui.coreSpinBox, ui.hashSizeSpinBox}) {
        w->setToolTip(tip);
    }
    if (engine->getState() > quorvel::PlayerState::starting) {
        tooltipCountdown = 0;
    } else {
        tooltipCountdown--;
    }
}

// Writes the engine's name, the game's FEN, the status text and one text row for each searched
// line. It asks the player itself and not tableRecord, so the text can be newer than what the
// table shows.
QString EvalTableWidget::getPlainText() const
{
    CompPlayer* player = getPlayer();
    if (!player) return QString();
    QString text = fromStd(player->getDisplayName()) + "\n";
    if (game && game->hasPlayer(player) && game->getBoard()) text += "FEN: " + fromStd(game->getBoard()->getFen(false, false)) + "\n";
    if (ui.textBrowser->isVisible()) text += ui.textBrowser->toPlainText() + "\n";
    const bool unitPawn = Settings::instance ? Settings::instance->score_unit_pawn : true;
    const int notation = Settings::instance ? Settings::instance->notation : 0;
    const quorvel::BoardCore* board = player->getBoard();
    // A player without a board is treated as playing chess.
    const bool chess = !board || quorvel::isChessFamily(board->variant);
    for (const quorvel::EngineScore& line : player->getEngineScoreList(-1)) {
        if (line.depth <= 0) continue;
        text += QStringLiteral("depth: %1").arg(line.depth);
        if (line.selDepth != 0) text += QStringLiteral("/%1").arg(line.selDepth);
        // Time, counts and PV all depend on this test, so a line without a score gives its depth
        // and nothing more.
        if (line.hasScore()) {
            text += " score: ";
            // A mating score is printed as the number it holds, so 3 becomes M 3; other scores are
            // converted by the unit the user has set.
            text += line.mating ? QStringLiteral("M %1").arg(line.score) : fromStd(quorvel::score2String(line.score, unitPawn, 2));
            text += QStringLiteral(" time: %1 nodes: %2").arg(line.time).arg(line.nodes);
            if (!line.wdlText.empty()) text += " wdl: " + fromStd(line.wdlText);
            if (line.tbhits > 0) text += QStringLiteral(" tbhits: %1").arg(line.tbhits);
            if (line.nnuehits > 0) text += QStringLiteral(" nnuehits: %1").arg(line.nnuehits);
            if (line.movesLeft > 0) text += QStringLiteral(" movesleft: %1").arg(line.movesLeft);
            if (!line.pv.empty()) {
                text += " pv: " + fromStd(line.getPVString(static_cast<quorvel::Notation>(notation), quorvel::moveFormat, chess));
            }
        }
        text += "\n";
    }
    return text;
}

void EvalTableWidget::copyToClipboard() const
{
    const QString text = getPlainText();
    // An empty text means there is no player to describe, and what the clipboard holds is then
    // kept.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void EvalTableWidget::copyPGNToClipboard() const
{
    const QString text = ui.tableView->getPGNForCurrentPointedRow();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void EvalTableWidget::colorPickup()
{
    CompPlayer* player = getPlayer();
    if (!player || player->getType() == quorvel::PlayerType::human) return;
    const QColor colour = prompts::colour(this, UiLib::colorWithAlpha(player->getColor()));
    if (!colour.isValid()) return;
    const unsigned argb = colour.rgba();
    // The label and the player get the same value, and no setting is saved, so the choice lasts no
    // longer than the player object.
    ui.colorLabel->setColor(argb, true);
    player->setColor(argb);
}

// The work is put on timers, so it runs after the sender of the event has returned. The widget is
// the context of each timer, so Qt drops the call if the table is deleted in the meantime.
void EvalTableWidget::onCustomEvent(CustomEvent event)
{
    switch (event.type) {
    case CustomEventType::moveStatsChanged:
        QTimer::singleShot(10, this, [this]() { setupForMoveStats(); });
        break;
    case CustomEventType::engineListChanged:
    case CustomEventType::remoteEnginesChanged:
    case CustomEventType::networkConnectionChanged:
        QTimer::singleShot(10, this, [this]() { setupEngineComboBox(); });
        break;
    case CustomEventType::mainTabChanged:
        QTimer::singleShot(200, this, [this]() { updateUI(); });
        break;
    case CustomEventType::evalTableFontChanged:
        QTimer::singleShot(10, this, [this]() { setupTableViewFontSize(); });
        break;
    default:
        break;
    }
}

void EvalTableWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // exec returns only when the menu has closed, so the menu can be deleted at the end of this
    // method.
    std::unique_ptr<MyMenu> menu(new MyMenu(this));
    menu->addAction(tr("Copy"), this, &EvalTableWidget::copyToClipboard);
    menu->addAction(tr("Copy PGN"), this, &EvalTableWidget::copyPGNToClipboard);
    menu->addSeparator();
    const bool shown = WindowServices::instance && WindowServices::instance->getPvBoard();
    menu->addAction(shown ? tr("Hide PV board") : tr("Show PV board"), this, &EvalTableWidget::flipShowPVBoard);
    QAction* tooltips = menu->addAction(tr("Show last PV's positions as Tooltips"));
    tooltips->setCheckable(true);
    tooltips->setChecked(Settings::instance && Settings::instance->pv_tooltip);
    connect(tooltips, &QAction::triggered, this, []() {
        if (!Settings::instance) return;
        Settings::instance->pv_tooltip = !Settings::instance->pv_tooltip;
        Settings::instance->save();
    });
    menu->addSeparator();
    ui.tableView->addMenuItems(menu.get());
    menu->addSeparator();
    menu->addAction(tr("Zoom In"), this, []() {
        if (!Settings::instance) return;
        Settings::instance->eval_fontSize++;
        Settings::instance->save();
        // The size is not applied here. The event brings it to this table and to others that
        // listen, and each sets its font in onCustomEvent.
        CustomEventMng::doEmitCustomEvent(CustomEventType::evalTableFontChanged, 0);
    });
    menu->addAction(tr("Zoom Out"), this, []() {
        // Five is the smallest size this action reaches: 6 goes down to 5, and at 5 nothing is
        // saved or sent.
        if (!Settings::instance || Settings::instance->eval_fontSize <= 5) return;
        Settings::instance->eval_fontSize--;
        Settings::instance->save();
        CustomEventMng::doEmitCustomEvent(CustomEventType::evalTableFontChanged, 0);
    });
    {
        // Not held while the menu is open: the pool waits for no menu.
        const auto held = quorvel::playerMng.holdPlayer(playerIdNumber);
        auto engine = dynamic_cast<quorvel::Engine*>(getPlayer());
        if (handshakeDone(engine) && CheckMainGame::isValidInMainGame(engine)) {
            bool first = true;
            for (const quorvel::Option& option : engine->getConfig().optionList) {
                if (option.type != quorvel::OptionType::button) continue;
                if (first) menu->addSeparator();
                first = false;
                const QString name = fromStd(option.name);
                // The name is copied into the action because the engine is no longer held when the
                // user picks it. sendOption looks the player up again and returns if it has left
                // the main game.
                menu->addAction(name, this, [this, name]() { sendOption(name, buttonValue); });
            }
        }
    }
    menu->exec(event->globalPos());
}

namespace {

// Both boards of the PV panel: the setting, and a game of two engines.
bool twoPvBoards()
{
    if (!Settings::instance || !Settings::instance->pv_two) return false;
    quorvel::Game* main = WindowServices::currentMainGame();
    // Without a main game the setting alone decides; with one, a single human or missing side is
    // enough for one board.
    if (!main) return true;
    for (auto side : {quorvel::Side::white, quorvel::Side::black}) {
        const quorvel::Player* player = main->getPlayer(side);
        if (!player || player->getType() == quorvel::PlayerType::human) return false;
    }
    return true;
}

}  // namespace

void EvalTableWidget::flipShowPVBoard()
{
    if (!WindowServices::instance) return;
    PvWidget* panel = WindowServices::instance->flipShowPvBoardDockWidget();
    SceneBasic* scene = WindowServices::instance->mainScene();
    // The clone belongs to this method until it becomes pvBoard. If there is no panel to show it
    // in, it is deleted here and the former pvBoard stays.
    quorvel::BoardCore* copy = scene ? scene->cloneMainBoard() : nullptr;
    if (!panel || !copy) {
        delete copy;
        return;
    }
    delete pvBoard;
    pvBoard = copy;
    emit panel->signalShowBoard(pvBoard, twoPvBoards(), -1);
}

// Plays the line of a row on the widget's own board and hands that board to the panel. onEval
// calls it with row 0, the selection and double-click handlers with the row picked. It does
// nothing without a panel, a searched line or a main game that can be played.
void EvalTableWidget::updatePvBoard(int row)
{
    PvWidget* panel = WindowServices::instance ? WindowServices::instance->getPvBoard() : nullptr;
    if (!panel) return;
    quorvel::EngineScore line;
    {
        QMutexLocker lock(&recordMutex);
        if (!tableRecord) return;
        // The line is copied under the lock and replayed after it, so a new result does not wait
        // for the moves to be made.
        line = tableRecord->lineAt(row);
    }
    quorvel::Game* main = WindowServices::currentMainGame();
    if (line.depth <= 0 || !main || !main->canGamePlay()) return;
    const quorvel::BoardCore* mainBoard = main->getBoard();
    const quorvel::ChessVariant variant = mainBoard ? mainBoard->variant : quorvel::chessVariant;
    // The board is used again for as long as the main game's variant stays the same; newGame below
    // sets its position each time.
    if (!pvBoard || pvBoard->variant != variant) {
        delete pvBoard;
        pvBoard = quorvel::createBoard(variant);
    }
    pvBoard->newGame(line.fen);
    for (const quorvel::HistBasic& step : line.pv) {
        if (!pvBoard->checkMake(step.move.from, step.move.dest, step.move.promotion)) break;
    }
    // Connected directly: the panel copies the board before it changes again.
    emit panel->signalShowBoard(pvBoard, twoPvBoards(), -1);
}
