// The control panel's form: options bound to the settings, the three
// tables with their sorting, double-clicks and menus, the chat line and the
// challenge dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/configs/configmng.h"
#include "engine/player/player.h"
#include "ics/core/icsmng.h"
#include "ics/telnet/qtelnet.h"
#include "ics/ui/icsbasicctrlwidget.h"
#include "ics/ui/icschallengedlg.h"
#include "ics/ui/icscolumnsizer.h"
#include "ics/ui/icslistlanding.h"
#include "ics/ui/icsplayercombo.h"
#include "ics/ui/icstablemodels.h"
#include "panels/enginelog/plaintextlog.h"
#include "uikit/lib/memcombobox.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

// Gives the three lists the same behaviour. Rows cannot be selected, so the handlers take the row
// from the clicked index or the mouse position, not from a selection. Sorting has to be enabled
// for a click on the header to move the sort indicator, which the sort slots and shownOrder read.
QTableView* makeTable(QWidget* parent, const char* name)
{
    auto view = named<QTableView>(parent, name);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSortingEnabled(true);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setStyleSheet(UiLib::transparentTableStyleSheet);
    return view;
}

// The list is sorted and shown at once; its columns are sized after the
// text waiting to be read.
void sortAndSize(QTableView* view, IcsTableModel* model, IcsColumnSizer* sizer)
{
    // The order comes from the header's indicator, not from the caller, so a header click and a
    // newly landed list go through the same code. The sort comes before the reset, because the
    // reset is what makes the view read the rows again.
    const QHeaderView* header = view->horizontalHeader();
    model->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    model->resetModel();
    sizer->request();
}

// Takes a snapshot of the order the header shows, to be compared later with the order a list was
// sorted by. The direction is kept as an int: column 5 ascending gives {5, 0}, descending {5, 1}.
IcsBasicCtrlWidget::ListOrder shownOrder(const QTableView* view)
{
    const QHeaderView* header = view->horizontalHeader();
    return {header->sortIndicatorSection(), int(header->sortIndicatorOrder())};
}

// A list sorted as it landed is shown as it is, unless the table's order
// changed meanwhile.
void showSorted(QTableView* view, IcsTableModel* model, IcsColumnSizer* sizer,
                const IcsBasicCtrlWidget::ListOrder& sortedAs)
{
    // For example, a list sorted by column 0 ascending while the user clicked column 2 compares
    // {0, 0} with {2, 0} and is sorted again. When both agree the second sort is saved and only
    // the reset and the sizing remain.
    const IcsBasicCtrlWidget::ListOrder shown = shownOrder(view);
    if (shown.column != sortedAs.column || shown.order != sortedAs.order) {
        sortAndSize(view, model, sizer);
        return;
    }
    model->resetModel();
    sizer->request();
}

}  // namespace

// Sets the panel up in an order that matters: widgets first, then models, then the timers and
// sizers that work on them, then the stored values, and the user-facing signals last. Loading the
// stored values therefore does not set off the handlers that would save or send something.
IcsBasicCtrlWidget::IcsBasicCtrlWidget(QWidget* parent) : RemoteBaseWidget(parent)
{
    if (!telnet) telnet = new QTelnet(nullptr);
    connect(telnet, &QTelnet::stateChanged, this, &IcsBasicCtrlWidget::onStateChanged);
    connect(telnet, &QTelnet::newData, this, &IcsBasicCtrlWidget::hasText);

    buildForm();
    gameModel = new IcsGameTableModel();
    playerModel = new IcsPlayerTableModel();
    seekingModel = new IcsSeekingPlayerTableModel();
    ui.gameTableView->setModel(gameModel);
    ui.playerTableView->setModel(playerModel);
    ui.challengerTableView->setModel(seekingModel);
    for (QTableView* view : {ui.gameTableView, ui.playerTableView, ui.challengerTableView}) {
        view->setColumnWidth(0, 150);
        view->setColumnWidth(1, 150);
        view->setColumnWidth(2, 40);
    }
    // The starting orders are set before the headers are connected to the sort slots below,
    // because those slots use the column sizers, which do not exist yet at this point.
    ui.gameTableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    ui.playerTableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    ui.challengerTableView->horizontalHeader()->setSortIndicator(5, Qt::AscendingOrder);
    // Text waiting to be read goes first, then the lines read that wait
    // behind board lines, then the lists, then the sizes.
    waitingDrain = new QTimer(this);
    // Single shot, so each run decides whether another is needed: after a millisecond while unread
    // text remains, at once while lines are left over. Going back through the event loop between
    // runs lets socket and user events in.
    waitingDrain->setSingleShot(true);
    connect(waitingDrain, &QTimer::timeout, this, [this] {
        if (telnet && telnet->hasPendingInput()) {
            waitingDrain->start(1);
            return;
        }
        processWaitingLines(false);
        if (waitingDone < waitingLines.size()) waitingDrain->start(0);
    });
    // The shared test for work that goes before the lists: unread text in the connection, or lines
    // already read but not yet handled. waitingDone counts the handled lines at the front of
    // waitingLines, so the two are equal when nothing is left.
    const auto inputWaiting = [this] {
        return (telnet && telnet->hasPendingInput()) || waitingDone < waitingLines.size();
    };
    // Each list gets two callbacks. The first works out the row order for the sort the header
    // shows at that moment and notes that sort; the second puts the list in place and compares the
    // noted sort with the header, which the user may have clicked in between.
    lists = new IcsListLanding(
        inputWaiting,
        [this](const QList<IcsGame>& games) {
            gamesSortedAs = shownOrder(ui.gameTableView);
            return IcsMng::gameOrder(games, gamesSortedAs.column, Qt::SortOrder(gamesSortedAs.order));
        },
        [this](const QList<IcsGame>& games) { landGames(games); },
        [this](const QList<IcsPlayer>& players) {
            playersSortedAs = shownOrder(ui.playerTableView);
            return IcsMng::playerOrder(players, playersSortedAs.column, Qt::SortOrder(playersSortedAs.order));
        },
        [this](const QList<IcsPlayer>& players) { landPlayers(players); }, this);
    loginTimer = new QTimer(this);
    loginTimer->setSingleShot(true);
    connect(loginTimer, &QTimer::timeout, this, &IcsBasicCtrlWidget::loginTimedOut);
    playerBoxFill = new QTimer(this);
    playerBoxFill->setSingleShot(true);
    // Refilling the recipient box is put off while text or lines wait, with a new look every
    // millisecond. inputWaiting is captured by copy because the local variable is gone by the time
    // the timer fires.
    connect(playerBoxFill, &QTimer::timeout, this, [this, inputWaiting] {
        if (inputWaiting()) playerBoxFill->start(1);
        else fillChatPlayers();
    });
    // The sizers also wait for lists still on their way, since a landing list resets the table and
    // asks for sizing again, which would waste the widths measured so far. The lambda reads lists
    // through the panel, so lists must be set before a sizer's timer fires.
    const auto listsWaiting = [this, inputWaiting] { return inputWaiting() || lists->pending(); };
    // The numbers are the columns each sizer measures: 10 for games, 4 for players and 7 for
    // seeks. They must not exceed what the models provide, and a column added to a model is not
    // sized until its number here grows too.
    gameSizer = new IcsColumnSizer(ui.gameTableView, 10, listsWaiting, this);
    playerSizer = new IcsColumnSizer(ui.playerTableView, 4, listsWaiting, this);
    seekingSizer = new IcsColumnSizer(ui.challengerTableView, 7, listsWaiting, this);
    languageChange();

    // The default server is item 0. A stored host is added and selected as item 1 only when it
    // differs, so the same name does not appear twice.
    ui.hostComboBox->addItem(Settings::icsDefaultServer);
    const QString storedHost = Settings::instance ? Settings::instance->ics_host : QString();
    if (!storedHost.isEmpty() && storedHost != Settings::icsDefaultServer) {
        ui.hostComboBox->addItem(storedHost);
        ui.hostComboBox->setCurrentIndex(1);
    }
    // The pattern also matches an empty name, which is how a guest logs in.
    ui.userNameLineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[a-zA-Z]*$")), ui.userNameLineEdit));
    if (Settings::instance) ui.userNameLineEdit->setText(Settings::instance->ics_account);
    fillPlayerCombo();
    // Binding must follow the filling of the host, user and engine fields. Clearing and filling
    // the engine box changes its current text, and with the handler already connected that would
    // overwrite the stored engine with the human entry.
    bindSettings();
    // Host and account were filled in before their handlers were connected, so the password that
    // belongs to them has to be loaded explicitly.
    loadPassword();

    connect(this, &IcsBasicCtrlWidget::signalNeedSendCmd, this, &IcsBasicCtrlWidget::writeCmd);
    // The logout runs one second after it is asked for. The panel is the timer's context object,
    // so a shot still pending when the panel is destroyed is dropped.
    connect(this, &IcsBasicCtrlWidget::signalRequestLogout, this,
            [this] { QTimer::singleShot(1000, this, &IcsBasicCtrlWidget::logout); });
    connect(ui.connectBtn, &QToolButton::clicked, this, &IcsBasicCtrlWidget::on_connectBtn_clicked);
    connect(ui.seekBtn, &QPushButton::clicked, this, &IcsBasicCtrlWidget::on_seekBtn_clicked);
    connect(ui.stopSeekingBtn, &QPushButton::clicked, this, &IcsBasicCtrlWidget::on_stopSeekingBtn_clicked);
    connect(ui.chatLineEdit, &QLineEdit::returnPressed, this, &IcsBasicCtrlWidget::sendChat);
    // The message type decides whether the recipient box is shown, so a change goes through
    // updateUI.
    connect(ui.chatTypeComboBox, &QComboBox::currentTextChanged, this, &IcsBasicCtrlWidget::updateUI);
    connect(ui.gameTableView, &QTableView::customContextMenuRequested, this,
            &IcsBasicCtrlWidget::customGameMenuRequested);
    connect(ui.playerTableView, &QTableView::customContextMenuRequested, this,
            &IcsBasicCtrlWidget::customPlayerMenuRequested);
    connect(ui.challengerTableView, &QTableView::customContextMenuRequested, this,
            &IcsBasicCtrlWidget::customChallengerMenuRequested);
    for (QTableView* view : {ui.gameTableView, ui.playerTableView, ui.challengerTableView}) {
        connect(view, &QTableView::doubleClicked, this,
                [this, view](const QModelIndex& index) { tableDoubleClicked(view, index.isValid() ? index.row() : -1); });
    }
    connect(ui.gameTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &IcsBasicCtrlWidget::sortAndResizeGameTable);
    connect(ui.playerTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &IcsBasicCtrlWidget::sortAndResizePlayerTable);
    connect(ui.challengerTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &IcsBasicCtrlWidget::sortAndResizeChallengerTable);
    updateUI();
}

// Creates the widgets and layouts without visible texts; languageChange sets those, so that a
// change of language can set them again without rebuilding the form. It has to run before anything
// else in the constructor touches ui.
void IcsBasicCtrlWidget::buildForm()
{
    // A name given before construction reaches this point is kept.
    if (objectName().isEmpty()) setObjectName(QStringLiteral("IcsCtrlWidget"));
    auto outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);
    auto top = new QHBoxLayout();
    outer->addLayout(top);

    ui.loginFrame = named<QFrame>(this, "loginFrame");
    ui.loginFrame->setFrameShape(QFrame::StyledPanel);
    ui.loginFrame->setFrameShadow(QFrame::Sunken);
    auto form = new QFormLayout(ui.loginFrame);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(0);
    form->setContentsMargins(2, 1, 2, 1);
    top->addWidget(ui.loginFrame, 1);

    ui.label = named<QLabel>(ui.loginFrame, "label");
    auto hostRow = new QHBoxLayout();
    ui.hostComboBox = named<MemComboBox>(ui.loginFrame, "hostComboBox");
    ui.hostComboBox->setEditable(true);
    ui.hostComboBox->setMinimumWidth(50);
    ui.hostComboBox->setMaxVisibleItems(100);
    ui.hostComboBox->setMinimumContentsLength(10);
    ui.hostComboBox->setStyleSheet(UiLib::transparentStyleSheet);
    ui.userNameLineEdit = named<QLineEdit>(ui.loginFrame, "userNameLineEdit");
    ui.userNameLineEdit->setMinimumWidth(80);
    ui.userNameLineEdit->setMaxLength(100);
    ui.userNameLineEdit->setClearButtonEnabled(true);
    ui.userNameLineEdit->setStyleSheet(UiLib::transparentStyleSheet);
    ui.passwordLineEdit = named<QLineEdit>(ui.loginFrame, "passwordLineEdit");
    ui.passwordLineEdit->setMinimumWidth(50);
    ui.passwordLineEdit->setMaxLength(100);
    ui.passwordLineEdit->setEchoMode(QLineEdit::Password);
    ui.passwordLineEdit->setClearButtonEnabled(true);
    ui.passwordLineEdit->setStyleSheet(UiLib::transparentStyleSheet);
    ui.connectBtn = named<QToolButton>(ui.loginFrame, "connectBtn");
    hostRow->addWidget(ui.hostComboBox, 2);
    hostRow->addWidget(ui.userNameLineEdit, 2);
    hostRow->addWidget(ui.passwordLineEdit, 1);
    hostRow->addWidget(ui.connectBtn);
    form->addRow(ui.label, hostRow);

    ui.label_2 = named<QLabel>(ui.loginFrame, "label_2");
    auto autoRow = new QHBoxLayout();
    ui.autoUpdateCheckBox = named<QCheckBox>(ui.loginFrame, "autoUpdateCheckBox");
    ui.periodSpinBox = named<QSpinBox>(ui.loginFrame, "periodSpinBox");
    // The box clamps what it is given: a stored period of 2 is shown as 5.
    ui.periodSpinBox->setRange(5, 9999);
    ui.periodSpinBox->setStyleSheet(UiLib::transparentStyleSheet);
    ui.openGameCheckBox = named<QCheckBox>(ui.loginFrame, "openGameCheckBox");
    ui.closeGameCheckBox = named<QCheckBox>(ui.loginFrame, "closeGameCheckBox");
    autoRow->addWidget(ui.autoUpdateCheckBox);
    autoRow->addWidget(ui.periodSpinBox);
    autoRow->addWidget(ui.openGameCheckBox);
    autoRow->addWidget(ui.closeGameCheckBox);
    autoRow->addStretch();
    form->addRow(ui.label_2, autoRow);

    ui.label_3 = named<QLabel>(ui.loginFrame, "label_3");
    auto engineRow = new QHBoxLayout();
    ui.playerComboBox = named<QComboBox>(ui.loginFrame, "playerComboBox");
    ui.playerComboBox->setMinimumWidth(80);
    ui.playerComboBox->setStyleSheet(UiLib::transparentComboBoxStyleSheet);
    ui.seekBtn = named<QPushButton>(ui.loginFrame, "seekBtn");
    ui.stopSeekingBtn = named<QPushButton>(ui.loginFrame, "stopSeekingBtn");
    engineRow->addWidget(ui.playerComboBox);
    engineRow->addWidget(ui.seekBtn);
    engineRow->addWidget(ui.stopSeekingBtn);
    engineRow->addStretch();
    form->addRow(ui.label_3, engineRow);

    ui.frame = named<QFrame>(this, "frame");
    ui.frame->setFrameShape(QFrame::StyledPanel);
    ui.frame->setFrameShadow(QFrame::Sunken);
    auto filters = new QVBoxLayout(ui.frame);
    filters->setSpacing(2);
    filters->setContentsMargins(4, 2, 2, 2);
    ui.acceptSeekCheckBox = named<QCheckBox>(ui.frame, "acceptSeekCheckBox");
    filters->addWidget(ui.acceptSeekCheckBox);
    auto grid = new QGridLayout();
    grid->setSpacing(6);
    ui.unratedCheckBox = named<QCheckBox>(ui.frame, "unratedCheckBox");
    ui.ratedCheckBox = named<QCheckBox>(ui.frame, "ratedCheckBox");
    ui.registerCheckBox = named<QCheckBox>(ui.frame, "registerCheckBox");
    ui.guestCheckBox = named<QCheckBox>(ui.frame, "guestCheckBox");
    ui.standardCheckBox = named<QCheckBox>(ui.frame, "standardCheckBox");
    ui.blitzCheckBox = named<QCheckBox>(ui.frame, "blitzCheckBox");
    ui.lightningCheckBox = named<QCheckBox>(ui.frame, "lightningCheckBox");
    grid->addWidget(ui.unratedCheckBox, 0, 0);
    grid->addWidget(ui.ratedCheckBox, 0, 1);
    grid->addWidget(ui.registerCheckBox, 0, 2);
    grid->addWidget(ui.guestCheckBox, 0, 3);
    grid->addWidget(ui.standardCheckBox, 1, 0);
    grid->addWidget(ui.blitzCheckBox, 1, 1);
    grid->addWidget(ui.lightningCheckBox, 1, 2);
    filters->addLayout(grid);
    top->addWidget(ui.frame);

    ui.splitter = named<QSplitter>(this, "splitter");
    ui.splitter->setOrientation(Qt::Horizontal);
    ui.tabWidget = named<QTabWidget>(ui.splitter, "tabWidget");
    ui.gameTableView = makeTable(ui.tabWidget, "gameTableView");
    ui.playerTableView = makeTable(ui.tabWidget, "playerTableView");
    ui.challengerTableView = makeTable(ui.tabWidget, "challengerTableView");
    ui.challengerTableView->horizontalHeader()->setCascadingSectionResizes(true);
    // The tabs have no titles yet. languageChange titles them by position, 0 games, 1 players and
    // 2 seeks, so a new tab or another order must be matched there.
    ui.tabWidget->addTab(ui.gameTableView, QString());
    ui.tabWidget->addTab(ui.playerTableView, QString());
    ui.tabWidget->addTab(ui.challengerTableView, QString());
    ui.tabWidget->setCurrentIndex(0);
    ui.chatPainTextEdit = named<PlainTextLog>(ui.splitter, "chatPainTextEdit");
    ui.chatPainTextEdit->setReadOnly(true);
    ui.chatPainTextEdit->setStyleSheet(UiLib::transparentPlainTextEditStyleSheet);
    ui.splitter->addWidget(ui.tabWidget);
    ui.splitter->addWidget(ui.chatPainTextEdit);
    ui.splitter->setSizes({300, 100});
    outer->addWidget(ui.splitter, 1);

    auto chatRow = new QHBoxLayout();
    ui.chatTypeComboBox = named<QComboBox>(this, "chatTypeComboBox");
    // These entries are the server's own command words and must stay untranslated: sendChat puts
    // the chosen one at the start of the line it sends, and updateUI compares it with "tell".
    ui.chatTypeComboBox->addItems({QStringLiteral("tell"), QStringLiteral("say"), QStringLiteral("shout"),
                                   QStringLiteral("cshout")});
    ui.chatTypeComboBox->setMinimumWidth(50);
    ui.chatTypeComboBox->setStyleSheet(UiLib::transparentStyleSheet);
    ui.chatPlayerComboBox = named<QComboBox>(this, "chatPlayerComboBox");
    ui.chatPlayerComboBox->setEditable(true);
    ui.chatPlayerComboBox->setMinimumWidth(50);
    ui.chatPlayerComboBox->setMinimumContentsLength(20);
    ui.chatPlayerComboBox->setStyleSheet(UiLib::transparentStyleSheet);
    ui.chatLineEdit = named<QLineEdit>(this, "chatLineEdit");
    ui.chatLineEdit->setMaxLength(400);
    ui.chatLineEdit->setStyleSheet(UiLib::transparentStyleSheet);
    chatRow->addWidget(ui.chatTypeComboBox);
    chatRow->addWidget(ui.chatPlayerComboBox);
    chatRow->addWidget(ui.chatLineEdit, 1);
    outer->addLayout(chatRow);
}

// Sets every fixed text of the form anew, and can be called as often as the language changes. The
// texts that depend on the connection, such as the one on the connect button, come from the
// closing updateUI.
void IcsBasicCtrlWidget::languageChange()
{
    ui.label->setText(tr("Host:"));
    ui.userNameLineEdit->setToolTip(tr("Username, let empty to log as a guest"));
    ui.userNameLineEdit->setPlaceholderText(tr("User name, letters only. Let empty to log in as a Guest"));
    ui.passwordLineEdit->setToolTip(tr("Password"));
    ui.passwordLineEdit->setPlaceholderText(tr("password"));
    ui.label_2->setText(tr("Auto"));
    ui.autoUpdateCheckBox->setText(tr("update, period:"));
    ui.autoUpdateCheckBox->setToolTip(tr("update games, players tables"));
    ui.periodSpinBox->setSuffix(tr("s"));
    ui.periodSpinBox->setToolTip(tr("update games, players tables"));
    ui.openGameCheckBox->setText(tr("open games"));
    ui.openGameCheckBox->setToolTip(tr("auto open games to view"));
    ui.closeGameCheckBox->setText(tr("close"));
    ui.closeGameCheckBox->setToolTip(tr("auto close completed games"));
    ui.label_3->setText(tr("Engine:"));
    ui.playerComboBox->setToolTip(tr("Engine/human to play"));
    ui.seekBtn->setText(tr("Challenge/Seek"));
    ui.stopSeekingBtn->setText(tr("Stop seeking"));
    ui.stopSeekingBtn->setToolTip(tr("Stop your auto seeking"));
    ui.acceptSeekCheckBox->setText(tr("Auto try seekings"));
    ui.unratedCheckBox->setText(tr("unrated"));
    ui.ratedCheckBox->setText(tr("rated"));
    ui.registerCheckBox->setText(tr("registered"));
    ui.guestCheckBox->setText(tr("guest"));
    ui.standardCheckBox->setText(tr("standard"));
    ui.blitzCheckBox->setText(tr("blitz"));
    ui.lightningCheckBox->setText(tr("lightning"));
    ui.tabWidget->setTabText(0, tr("Games"));
    ui.tabWidget->setTabText(1, tr("Players"));
    ui.tabWidget->setTabText(2, tr("Seekings"));
    ui.chatLineEdit->setToolTip(tr("Enter a message then press enter to send"));
    ui.chatLineEdit->setPlaceholderText(tr("type a message, press enter to send"));
    // The first call comes from the constructor before the box is filled, hence the check. Item 0
    // is the human entry; renaming it while it is selected may run the save handler, which goes by
    // the index and so still stores an empty name.
    if (ui.playerComboBox->count() > 0) ui.playerComboBox->setItemText(0, tr("<Human>"));
    updateUI();
}

// Lists the human first and then the configured engines. Index 0 must stay the human entry, since
// languageChange and the save handler recognise it by that position. The item data holds a name
// that does not depend on the language.
void IcsBasicCtrlWidget::fillPlayerCombo()
{
    ui.playerComboBox->clear();
    ui.playerComboBox->addItem(tr("<Human>"), QString::fromStdString(quorvel::Human::humanName));
    // Every engine kind, no variant filter.
    for (const quorvel::Config* config : quorvel::configMng.configList(quorvel::ChessVariant::unknown)) {
        const QString text = QString::fromStdString(config->name);
        ui.playerComboBox->addItem(text, text);
    }
    const QString stored = Settings::instance ? Settings::instance->ics_player : QString();
    // An engine that is stored but no longer configured gives -1 and an empty setting also counts
    // as -1; both fall back to the human entry at 0. An engine in third place gives 2 and is
    // selected.
    const int found = stored.isEmpty() ? -1 : ui.playerComboBox->findText(stored);
    ui.playerComboBox->setCurrentIndex(found > 0 ? found : 0);
}

// Loads each stored option into its widget and connects the widget afterwards, so that loading
// does not write the settings back. Without a settings object nothing is connected, and the panel
// keeps its widgets' initial values.
void IcsBasicCtrlWidget::bindSettings()
{
    Settings* s = Settings::instance;
    if (!s) return;
    // Ties a check box to the settings field it shows through a pointer to member, so one loop
    // serves them all. refresh says whether a change also calls updateUI.
    struct Bound {
        QCheckBox* box;
        bool Settings::*member;
        bool refresh;
    };
    const Bound bound[] = {
        {ui.autoUpdateCheckBox, &Settings::ics_mode, false},
        {ui.openGameCheckBox, &Settings::ics_open, true},
        {ui.closeGameCheckBox, &Settings::ics_close, true},
        {ui.acceptSeekCheckBox, &Settings::ics_accept_seek, true},
        {ui.ratedCheckBox, &Settings::ics_accept_rated, true},
        {ui.unratedCheckBox, &Settings::ics_accept_unrated, true},
        {ui.guestCheckBox, &Settings::ics_accept_guess, true},
        {ui.registerCheckBox, &Settings::ics_accept_register, true},
        {ui.standardCheckBox, &Settings::ics_accept_standard, true},
        {ui.blitzCheckBox, &Settings::ics_accept_blitz, true},
        {ui.lightningCheckBox, &Settings::ics_accept_lightning, true},
    };
    for (const Bound& b : bound) {
        b.box->setChecked(s->*b.member);
        // The entry is captured by copy: the table is local to this method and gone when the box
        // is toggled. The settings pointer is looked up again at each toggle instead of being
        // kept.
        connect(b.box, &QCheckBox::toggled, this, [this, b](bool on) {
            if (!Settings::instance) return;
            Settings::instance->*b.member = on;
            Settings::instance->save();
            if (b.refresh) updateUI();
        });
    }
    // Set before the connection, so a value the box has clamped is not saved until the user
    // changes it.
    ui.periodSpinBox->setValue(s->ics_preriod);
    connect(ui.periodSpinBox, qOverload<int>(&QSpinBox::valueChanged), this, [](int value) {
        if (!Settings::instance) return;
        Settings::instance->ics_preriod = value;
        Settings::instance->save();
    });
    // Going by the index keeps the translated human text out of the settings: index 0 stores an
    // empty string, a higher one the engine's name.
    connect(ui.playerComboBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!Settings::instance) return;
        // The human entry is stored by its untranslated meaning: empty.
        Settings::instance->ics_player = ui.playerComboBox->currentIndex() > 0 ? text : QString();
        Settings::instance->save();
    });
    // textEdited reports typing only, not text set by the program. The password follows each
    // keystroke, so typing "Bob" looks up "B", "Bo" and "Bob" in turn, and the field shows what is
    // stored for the name as it stands.
    connect(ui.userNameLineEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!Settings::instance) return;
        Settings::instance->ics_account = text.trimmed();
        Settings::instance->save();
        loadPassword();
    });
    connect(ui.hostComboBox, &QComboBox::currentTextChanged, this, [this] { loadPassword(); });
    // The password is saved under the host and account shown at the moment of typing. loadPassword
    // fills the field with setText, which does not emit textEdited, so a password just looked up
    // is not stored again under the new key.
    connect(ui.passwordLineEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (Settings::instance)
            Settings::instance->setIcsPassword(sessionHost(), ui.userNameLineEdit->text().trimmed(), text.trimmed());
    });
}

void IcsBasicCtrlWidget::loadPassword()
{
    // Each host and account shows its own password, none when none was stored.
    const QString password = Settings::instance
                                 ? Settings::instance->icsPassword(sessionHost(), ui.userNameLineEdit->text().trimmed())
                                 : QString();
    const QSignalBlocker block(ui.passwordLineEdit);
    ui.passwordLineEdit->setText(password);
}

// Derives the state of the buttons and fields from the connection, the chosen message type and
// challengeMode. It keeps nothing of its own and can be called at any time, but it must be called
// after each change of one of these, or the form shows the old state.
void IcsBasicCtrlWidget::updateUI()
{
    const bool connected = telnet && telnet->isConnected();
    ui.connectBtn->setText(connected ? tr("Disconnect") : tr("Connect"));
    ui.connectBtn->setStyleSheet(QStringLiteral("background-color:%1;color:white;padding:4px;margin:2px")
                                     .arg(connected ? "darkred" : "darkgreen"));
    // Host, account and password identify the running session, so they can be edited only while
    // disconnected. The password is also stored under the other two.
    for (QWidget* w : {static_cast<QWidget*>(ui.hostComboBox), static_cast<QWidget*>(ui.userNameLineEdit),
                       static_cast<QWidget*>(ui.passwordLineEdit)}) {
        w->setEnabled(!connected);
    }
    // These need a server to act on. The engine box is not among them: the engine can be chosen
    // before connecting.
    for (QWidget* w : {static_cast<QWidget*>(ui.gameTableView), static_cast<QWidget*>(ui.playerTableView),
                       static_cast<QWidget*>(ui.challengerTableView), static_cast<QWidget*>(ui.seekBtn),
                       static_cast<QWidget*>(ui.chatPainTextEdit), static_cast<QWidget*>(ui.chatTypeComboBox),
                       static_cast<QWidget*>(ui.chatLineEdit), static_cast<QWidget*>(ui.chatPlayerComboBox)}) {
        w->setEnabled(connected);
    }
    ui.chatPlayerComboBox->setVisible(ui.chatTypeComboBox->currentText() == QLatin1String("tell"));
    // Mode 2 is the automatic seek, the only one that leaves something for the button to stop.
    ui.stopSeekingBtn->setVisible(challengeMode == 2);
}

// The signal's section and direction are not taken as arguments, because sortAndSize reads both
// from the header.
void IcsBasicCtrlWidget::sortAndResizeGameTable()
{
    sortAndSize(ui.gameTableView, gameModel, gameSizer);
}

void IcsBasicCtrlWidget::sortAndResizePlayerTable()
{
    sortAndSize(ui.playerTableView, playerModel, playerSizer);
}

void IcsBasicCtrlWidget::sortAndResizeChallengerTable()
{
    sortAndSize(ui.challengerTableView, seekingModel, seekingSizer);
}

// True until the lines read, the lists made from them and the recipient box have all caught up.
// Column sizing does not count: it changes only the look of a table, not its data.
bool IcsBasicCtrlWidget::listsPending() const
{
    return waitingDone < waitingLines.size() || lists->pending() || playerBoxFill->isActive();
}

// The list must come in the order that gamesSortedAs describes, since showSorted sorts again only
// when the header shows another one. It is stored before the model is reset, so that the view
// reads the new rows.
void IcsBasicCtrlWidget::landGames(const QList<IcsGame>& games)
{
    icsMng.gameList = games;
    showSorted(ui.gameTableView, gameModel, gameSizer, gamesSortedAs);
}

void IcsBasicCtrlWidget::landPlayers(const QList<IcsPlayer>& players)
{
    icsMng.playerList = players;
    showSorted(ui.playerTableView, playerModel, playerSizer, playersSortedAs);
    // The recipient box is filled from the timer, not here. Starting a running timer again only
    // restarts it, so two lists landing close together cause one refill.
    playerBoxFill->start(0);
}

// The recipient is worked out before the box is refilled, while its text and items still belong
// together.
void IcsBasicCtrlWidget::fillChatPlayers()
{
    // The handle a tell would go to, not the box's text of it ("Bob, 1702"),
    // which no player has.
    fillServerPlayers(ui.chatPlayerComboBox, chatRecipient());
}

// Carries out a list's main action: observe a game, open the challenge dialog for a player, or try
// to play a seek. Row numbers are looked up in icsMng directly, so its lists must stay in the
// order the tables show.
void IcsBasicCtrlWidget::tableDoubleClicked(QTableView* view, int row)
{
    // An invalid index arrives as -1; the upper bound catches a row the table no longer has.
    if (row < 0 || row >= view->model()->rowCount()) return;
    if (view == ui.gameTableView) {
        const IcsGame g = icsMng.game_at(row);
        // An entry without both players or a positive number is not a game that can be observed,
        // so a double-click on it does nothing.
        if (!g.white.isEmpty() && !g.black.isEmpty() && g.gameNumber > 0)
            sendCmd(QStringLiteral("observe %1").arg(g.gameNumber));
    } else if (view == ui.playerTableView) {
        const IcsPlayer p = icsMng.player_at(row);
        if (!p.name.isEmpty()) showChallengeDlg(p.name);
    } else {
        const SeekingPlayer s = icsMng.seeking_at(row);
        if (!s.name.isEmpty() && s.index > 0) sendPlay(s);
    }
}

void IcsBasicCtrlWidget::customGameMenuRequested(const QPoint& pos)
{
    // The position is relative to the table's viewport, which is what indexAt expects and why the
    // menu is mapped through the viewport below. Below the last row the result is -1 and no menu
    // opens.
    const int row = ui.gameTableView->indexAt(pos).row();
    if (row < 0 || row >= icsMng.gameList.size()) return;
    // A copy, not a row number: the event loop runs while the menu is open, so a new list may land
    // and move the rows. The action still uses the game that was clicked.
    const IcsGame g = icsMng.game_at(row);
    if (g.white.isEmpty() || g.black.isEmpty() || g.gameNumber <= 0) return;
    QMenu menu(this);
    menu.addAction(tr("Observe game id %1").arg(g.gameNumber), this,
                   [this, g] { sendCmd(QStringLiteral("observe %1").arg(g.gameNumber)); });
    menu.exec(ui.gameTableView->viewport()->mapToGlobal(pos));
}

void IcsBasicCtrlWidget::customPlayerMenuRequested(const QPoint& pos)
{
    const int row = ui.playerTableView->indexAt(pos).row();
    if (row < 0 || row >= icsMng.playerList.size()) return;
    const IcsPlayer p = icsMng.player_at(row);
    if (p.name.isEmpty()) return;
    QMenu menu(this);
    menu.addAction(tr("Challenge %1").arg(p.name), this, [this, p] { showChallengeDlg(p.name); });
    menu.addAction(tr("Tell to %1").arg(p.name), this, [this, p] {
        // The change of type runs updateUI, which brings up the recipient box if it was hidden.
        ui.chatTypeComboBox->setCurrentText(QStringLiteral("tell"));
        // The box keeps the order the list came in; a table sorted since
        // has other rows, so the player is found by the handle.
        const int item = ui.chatPlayerComboBox->findData(p.name);
        // A player missing from the box gives -1, which selects nothing; the handle is then put in
        // as if typed, and chatRecipient reads it just the same.
        ui.chatPlayerComboBox->setCurrentIndex(item);
        if (item < 0) ui.chatPlayerComboBox->setEditText(p.name);
    });
    menu.exec(ui.playerTableView->viewport()->mapToGlobal(pos));
}

void IcsBasicCtrlWidget::customChallengerMenuRequested(const QPoint& pos)
{
    const int row = ui.challengerTableView->indexAt(pos).row();
    if (row < 0 || row >= icsMng.seekingList.size()) return;
    const SeekingPlayer s = icsMng.seeking_at(row);
    // Only a seek with a name and a positive index can be answered, the same condition the
    // double-click uses.
    if (s.name.isEmpty() || s.index <= 0) return;
    QMenu menu(this);
    menu.addAction(tr("Try to play vs %1").arg(s.name), this, [this, s] { sendPlay(s); });
    menu.exec(ui.challengerTableView->viewport()->mapToGlobal(pos));
}

// Works out the bare handle for a tell. When the text equals an item, that item's data is the
// handle: "Bob, 1702" gives "Bob". Other text is taken as typed, cut at the first comma and
// trimmed, so "Ann, 1500" gives "Ann". Empty text gives an empty handle, which sendChat refuses.
QString IcsBasicCtrlWidget::chatRecipient() const
{
    // A handle typed over the box's choice is the one meant: the current
    // item stays the last one chosen while the user types, and a tell
    // would go to that player.
    const QString text = ui.chatPlayerComboBox->currentText();
    const int item = ui.chatPlayerComboBox->findText(text);
    QString recipient = item >= 0 ? ui.chatPlayerComboBox->itemData(item).toString() : QString();
    if (recipient.isEmpty()) {
        recipient = text;
        const int comma = recipient.indexOf(',');
        if (comma > 0) recipient.truncate(comma);
        recipient = recipient.trimmed();
    }
    return recipient;
}

// Builds one server line from the type, the recipient and the message. The input is cleared only
// after all checks have passed, so a line that is refused can be corrected and sent again.
void IcsBasicCtrlWidget::sendChat()
{
    const QString text = ui.chatLineEdit->text().trimmed();
    if (text.isEmpty()) return;
    // The server reads Latin-1: other letters would go out as "?".
    if (QString::fromLatin1(text.toLatin1()) != text) {
        // "café" comes through the conversion unchanged, while a Cyrillic letter comes back as "?"
        // and ends here.
        showMessage(tr("Only Latin-1 text can be sent to the server; the line was not sent"), error);
        return;
    }
    const QString type = ui.chatTypeComboBox->currentText();
    QString recipient;
    if (type == QLatin1String("tell")) {
        recipient = chatRecipient();
        // A tell needs a recipient; without one the first word of the message would be read as the
        // handle.
        if (recipient.isEmpty()) return;
    }
    ui.chatLineEdit->clear();
    // Gives "tell Bob hello" or, without a recipient, "shout hello". The three values are filled
    // in with one call, so a "%1" typed in the message is sent as it is and not replaced.
    sendCmd(QStringLiteral("%1%2 %3").arg(type, recipient.isEmpty() ? QString() : QStringLiteral(" ") + recipient, text));
}

void IcsBasicCtrlWidget::on_seekBtn_clicked()
{
    showChallengeDlg(QString());
}

// Runs the dialog to its end and takes over its result. An empty name comes from the seek button,
// a filled one from the player list.
void IcsBasicCtrlWidget::showChallengeDlg(const QString& name)
{
    IcsChallengeDlg dlg(name, this);
    if (prompts::runDialog(&dlg) != QDialog::Accepted) return;
    // Asked only after acceptance, because this call also stores the dialog's values in the
    // settings; a cancelled dialog leaves both them and the current seek as they were.
    const IcsChallengeCmd cmd = dlg.getCmdString();
    seekCmd = cmd.cmd;
    challengeMode = cmd.mode;
    autoSeekPeriod = cmd.period;
    // A challenge that names no player yields an empty command and nothing is sent. The mode has
    // been taken over all the same, so an automatic seek that was running is ended by it.
    if (!seekCmd.isEmpty()) {
        // An automatic seek is posted repeatedly, so seeks still standing are withdrawn before the
        // new one goes out.
        if (challengeMode == 2) sendCmd(QStringLiteral("unseek"));
        sendCmd(seekCmd);
        autoSeekCounter = 0;
    }
    updateUI();
}

void IcsBasicCtrlWidget::on_stopSeekingBtn_clicked()
{
    // Mode 0 ends the automatic seek and lets updateUI hide the stop button. The counter goes to
    // -1, apart from the 0 it gets when a command has just been sent.
    challengeMode = 0;
    autoSeekCounter = -1;
    updateUI();
}
