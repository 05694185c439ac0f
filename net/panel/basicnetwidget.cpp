#include "net/panel/basicnetwidget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <json/value.h>

#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "net/panel/netenginetablemodel.h"
#include "net/panel/netremoteactdlg.h"
#include "net/peer/client.h"
#include "net/protocol/netcommands.h"
#include "net/users/netgame.h"
#include "net/users/netuser.h"
#include "net/users/netusertablemodel.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

BasicNetWidget::BasicNetWidget(QWidget* parent) : BasicWidget(parent, 0, Qt::white)
{
    listenerId = int(QRandomGenerator::global()->bounded(1, 0x7fffffff));
    userModel = new NetUserTableModel();
    engineModel = new NetEngineTableModel();
    buildForm();
    languageChange();

    // The stored values go in before the handlers: building writes nothing.
    Settings* settings = Settings::instance;
    if (settings) {
        ui.nameLineEdit->setText(settings->network_name);
        ui.autoConnectCheckBox->setChecked(settings->network_auto);
        ui.moveIncrementDoubleSpinBox->setValue(settings->network_increment);
    }
    connect(ui.nameLineEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!Settings::instance) return;
        Settings::instance->network_name = text.trimmed();
        Settings::instance->save();
        updateUI();
    });
    connect(ui.autoConnectCheckBox, &QCheckBox::toggled, this, [](bool on) {
        if (!Settings::instance) return;
        Settings::instance->network_auto = on;
        Settings::instance->save();
    });
    connect(ui.moveIncrementDoubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [](double value) {
        if (!Settings::instance) return;
        Settings::instance->network_increment = value;
        Settings::instance->save();
    });
    connect(ui.userTableView, &QWidget::customContextMenuRequested, this, &BasicNetWidget::customUserMenuRequested);
    connect(ui.userTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateUI(); });
    connect(ui.gameTableView, &QAbstractItemView::doubleClicked, this, &BasicNetWidget::openSharedGame);
    connect(ui.chatLineEdit, &QLineEdit::returnPressed, this, &BasicNetWidget::returnPressed);
    connect(ui.connectBtn, &QPushButton::clicked, this, &BasicNetWidget::on_connectBtn_clicked);
    connect(ui.remoteActBtn, &QToolButton::clicked, this, &BasicNetWidget::on_remoteActBtn_clicked);
    refreshUserTable();
}

BasicNetWidget::~BasicNetWidget()
{
    callback_remove();
    ui.userTableView->setModel(nullptr);
    ui.gameTableView->setModel(nullptr);
    delete userModel;
    delete engineModel;
}

void BasicNetWidget::buildForm()
{
    setObjectName(QStringLiteral("NetWidget"));
    resize(693, 290);
    auto top = new QVBoxLayout(this);
    top->setSpacing(2);
    top->setContentsMargins(2, 2, 2, 2);

    auto form = new QFormLayout();
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(2);
    ui.label = new QLabel(this);
    ui.label->setObjectName(QStringLiteral("label"));
    auto row = new QHBoxLayout();
    row->setSpacing(8);
    ui.nameLineEdit = new QLineEdit(this);
    ui.nameLineEdit->setObjectName(QStringLiteral("nameLineEdit"));
    ui.nameLineEdit->setMinimumWidth(80);
    ui.nameLineEdit->setClearButtonEnabled(true);
    ui.nameLineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[a-zA-Z0-9-_ ]*$")), ui.nameLineEdit));
    ui.autoConnectCheckBox = new QCheckBox(this);
    ui.autoConnectCheckBox->setObjectName(QStringLiteral("autoConnectCheckBox"));
    ui.connectBtn = new QPushButton(this);
    ui.connectBtn->setObjectName(QStringLiteral("connectBtn"));
    ui.label_5 = new QLabel(this);
    ui.label_5->setObjectName(QStringLiteral("label_5"));
    ui.label_5->setIndent(4);
    ui.moveIncrementDoubleSpinBox = new QDoubleSpinBox(this);
    ui.moveIncrementDoubleSpinBox->setObjectName(QStringLiteral("moveIncrementDoubleSpinBox"));
    ui.moveIncrementDoubleSpinBox->setDecimals(1);
    formrows::add(row,
                  {ui.nameLineEdit, ui.autoConnectCheckBox, ui.connectBtn, ui.label_5, ui.moveIncrementDoubleSpinBox});
    row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    form->addRow(ui.label, row);
    top->addLayout(form);

    ui.frame = new QFrame(this);
    ui.frame->setObjectName(QStringLiteral("frame"));
    ui.frame->setFrameShape(QFrame::StyledPanel);
    ui.frame->setFrameShadow(QFrame::Raised);
    auto frameLayout = new QVBoxLayout(ui.frame);
    frameLayout->setSpacing(2);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    ui.mainSplitter = new QSplitter(Qt::Horizontal, ui.frame);
    ui.mainSplitter->setObjectName(QStringLiteral("mainSplitter"));
    ui.userTableView = new QTableView(ui.mainSplitter);
    ui.userTableView->setObjectName(QStringLiteral("userTableView"));
    ui.userTableView->setAlternatingRowColors(true);
    ui.userTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.userTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.userTableView->horizontalHeader()->setStretchLastSection(true);
    ui.userTableView->setContextMenuPolicy(Qt::CustomContextMenu);
    ui.userTableView->setModel(userModel);
    ui.splitter = new QSplitter(Qt::Vertical, ui.mainSplitter);
    ui.splitter->setObjectName(QStringLiteral("splitter"));
    ui.gameTableView = new QTableView(ui.splitter);
    ui.gameTableView->setObjectName(QStringLiteral("gameTableView"));
    ui.gameTableView->setAlternatingRowColors(true);
    ui.gameTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.gameTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.gameTableView->horizontalHeader()->setCascadingSectionResizes(true);
    ui.gameTableView->horizontalHeader()->setStretchLastSection(true);
    ui.gameTableView->setModel(engineModel);
    ui.gameTableView->setColumnWidth(0, 300);
    ui.textEdit = new QTextEdit(ui.splitter);
    ui.textEdit->setObjectName(QStringLiteral("textEdit"));
    ui.textEdit->setReadOnly(true);
    ui.textEdit->setAcceptRichText(true);
    ui.textEdit->setTabChangesFocus(false);
    // A peer that floods the chat must not fill the memory: older lines go.
    ui.textEdit->document()->setMaximumBlockCount(maxEventLines);
    ui.mainSplitter->setSizes({200, 500});
    frameLayout->addWidget(ui.mainSplitter);

    auto chatRow = new QHBoxLayout();
    chatRow->setSpacing(8);
    ui.remoteActBtn = new QToolButton(ui.frame);
    ui.remoteActBtn->setObjectName(QStringLiteral("remoteActBtn"));
    ui.label_2 = new QLabel(ui.frame);
    ui.label_2->setObjectName(QStringLiteral("label_2"));
    ui.chatLineEdit = new QLineEdit(ui.frame);
    ui.chatLineEdit->setObjectName(QStringLiteral("chatLineEdit"));
    ui.chatLineEdit->setMaxLength(500);
    ui.chatLineEdit->setClearButtonEnabled(true);
    chatRow->addWidget(ui.remoteActBtn);
    chatRow->addWidget(ui.label_2);
    chatRow->addWidget(ui.chatLineEdit);
    frameLayout->addLayout(chatRow);
    top->addWidget(ui.frame);

    ui.userTableView->setStyleSheet(UiLib::transparentTableStyleSheet);
    ui.gameTableView->setStyleSheet(UiLib::transparentTableStyleSheet);
    for (QWidget* w : {static_cast<QWidget*>(ui.chatLineEdit), static_cast<QWidget*>(ui.nameLineEdit),
                       static_cast<QWidget*>(ui.textEdit), static_cast<QWidget*>(ui.moveIncrementDoubleSpinBox)})
        w->setStyleSheet(UiLib::transparentStyleSheet);
}

void BasicNetWidget::languageChange()
{
    setWindowTitle(tr("Local net players"));
    ui.label->setText(tr("Name:"));
    ui.autoConnectCheckBox->setText(tr("Auto connect"));
    ui.label_5->setText(tr("Add time:"));
    ui.label_5->setToolTip(tr("Move increase time for remote engines"));
    ui.moveIncrementDoubleSpinBox->setSuffix(tr("s"));
    ui.moveIncrementDoubleSpinBox->setToolTip(tr("Move increase time for remote engines"));
    ui.userTableView->setToolTip(tr("Net users"));
    ui.gameTableView->setToolTip(tr("Net games"));
    ui.textEdit->setToolTip(tr("Events"));
    ui.remoteActBtn->setText(tr("Remote act"));
    ui.remoteActBtn->setToolTip(tr("Control remote computer"));
    ui.label_2->setText(tr("Chat:"));
    ui.chatLineEdit->setPlaceholderText(tr("Type a message then enter to send"));
    ui.connectBtn->setText(netUserMng.isConnected() ? tr("Disconnect") : tr("Connect"));
}

void BasicNetWidget::updateUI()
{
    const bool connected = netUserMng.isConnected();
    ui.frame->setEnabled(connected);
    ui.nameLineEdit->setEnabled(!connected);
    UiLib::setButtonStyle(ui.connectBtn, connected ? UiLib::btnStyleRed : UiLib::btnStyleNone);
    ui.connectBtn->setText(connected ? tr("Disconnect") : tr("Connect"));
    if (!connected) {
        const QString name = ui.nameLineEdit->text();
        ui.connectBtn->setEnabled(!name.isEmpty() && !name.contains(QLatin1Char(':')));
    }
    ui.remoteActBtn->setEnabled(selectedPeer() != nullptr);
}

NetUser* BasicNetWidget::selectedPeer() const
{
    const QModelIndexList rows = ui.userTableView->selectionModel()->selectedIndexes();
    if (rows.isEmpty()) return nullptr;
    const int row = rows.first().row();
    if (row < 0 || row >= netUserMng.users.size()) return nullptr;
    NetUser* user = netUserMng.users.at(row);
    return netUserMng.isMe(user) ? nullptr : user;
}

void BasicNetWidget::refreshUserTable()
{
    userModel->refresh();
}

void BasicNetWidget::clearAllInfo()
{
    ui.chatLineEdit->clear();
    ui.textEdit->clear();
    netUserMng.clearAll();
    netGameMng.clearAll();
    userModel->refresh();
}

void BasicNetWidget::callback_add()
{
    if (!gameEventListener) return;
    gameMng.addHapendedEvent(listenerId, gameEventListener);
    tourMng.addHapendedEvent(listenerId, gameEventListener);
}

void BasicNetWidget::callback_remove()
{
    gameMng.removeCallbacks(listenerId);
    tourMng.removeCallbacks(listenerId);
}

void BasicNetWidget::appendMessage(const QString& nickName, const QString& text)
{
    // Names and texts are a peer's: shown as they were typed, never as markup.
    const NetUser user(nickName);
    const QString line = tr("<b><font color=%1>%2:</font></b> %3")
                             .arg(nickName == netUserMng.myNickName ? QStringLiteral("darkblue")
                                                                    : QStringLiteral("black"),
                                  user.displayName.toHtmlEscaped(), text.toHtmlEscaped());
    ui.textEdit->append(line);
    ui.textEdit->verticalScrollBar()->setValue(ui.textEdit->verticalScrollBar()->maximum());
}

void BasicNetWidget::appendNote(const QString& text)
{
    const QColor before = ui.textEdit->textColor();
    ui.textEdit->setTextColor(Qt::gray);
    ui.textEdit->append(text);
    ui.textEdit->setTextColor(before);
}

void BasicNetWidget::sendChatMessage(const QString& text)
{
    if (commands) commands->sendChat(text);
}

bool BasicNetWidget::updateTimer(quorvel::Game* game, const Json::Value& json, bool withTimeLeft) const
{
    if (!game || game->onlineMode != 1) return false;
    game->gameTimeController.getTimeController(quorvel::Side::white).load(json["wtimer"]);
    game->gameTimeController.getTimeController(quorvel::Side::black).load(json["btimer"]);
    if (withTimeLeft) game->gameTimeController.updateTimeLeft(json["wtimeleft"].asInt(), json["btimeleft"].asInt());
    return true;
}

bool BasicNetWidget::closeGame(quorvel::Game* game)
{
    if (!game) return true;
    const int id = game->getIdNumber();
    netGameMng.removeGame(id);
    gameIdSet.erase(id);
    if (game->getGameType() == quorvel::GameType::tournament)
        tourMng.returnGame(game);
    else
        gameMng.returnGame(game);
    CustomEventMng::doEmitCustomEvent(int(CustomEventType::onlineGameEnded), id);
    return true;
}

void BasicNetWidget::returnPressed()
{
    sendChatMessage(ui.chatLineEdit->text());
    ui.chatLineEdit->clear();
}

void BasicNetWidget::customUserMenuRequested(const QPoint& pos)
{
    const QModelIndex index = ui.userTableView->indexAt(pos);
    const int row = index.isValid() ? index.row() : -1;
    QMenu menu(this);
    NetUser* user = row >= 0 && row < netUserMng.users.size() ? netUserMng.users.at(row) : nullptr;
    if (user && !netUserMng.isMe(user)) {
        const QString target = user->rmFullName;
        menu.addAction(tr("Create a new game vs %1").arg(user->displayName), this, [target] {
            CustomEventMng::doEmitCustomEvent(int(CustomEventType::showGameSetupDialog), 1, target);
        });
    } else {
        menu.addAction(tr("Create a new game"), this, [] {
            CustomEventMng::doEmitCustomEvent(int(CustomEventType::showGameSetupDialog), 1);
        });
    }
    menu.exec(ui.userTableView->viewport()->mapToGlobal(pos));
}

void BasicNetWidget::on_connectBtn_clicked(bool)
{
    if (netUserMng.isConnected()) {
        if ((gameMng.hasMyRemoteGame() || tourMng.hasMyRemoteGame())
            && !prompts::question(this, tr("You are playing some local network games"),
                                  tr("Do you want to close all local network games then log out?"),
                                  prompts::Default::no))
            return;
        callback_remove();
        disConnectNetwork();
    } else if (Settings::instance && !Settings::instance->network_name.isEmpty()) {
        doConnectNetwork();
    }
    updateUI();
}

void BasicNetWidget::on_remoteActBtn_clicked(bool)
{
    NetUser* user = selectedPeer();
    if (!user) return;
    NetRemoteActDlg dialog(user->nickName, this);
    prompts::runDialog(&dialog);
}

void BasicNetWidget::removedUser(const QString& nickName, int)
{
    const std::vector<int> ids = netGameMng.getUserGames(nickName);
    for (int id : ids) {
        quorvel::Game* game = gameMng.getGameWithIdNumber(id);
        if (!game) game = tourMng.getGameWithIdNumber(id);
        if (game) closeGame(game);
    }
    if (!ids.empty()) {
        userModel->refresh();
        engineModel->refresh();
    }
}

void BasicNetWidget::openSharedGame(const QModelIndex& index)
{
    // The second table shows the engines; the game list it would open from
    // is never filled, so a row opens a game only once a list entry holds one.
    if (!index.isValid() || index.row() >= netGameMng.gameList_size()) return;
    const NetGame entry = netGameMng.gameList_at(index.row());
    if (entry.whiteName.empty() || entry.blackName.empty() || entry.idNumber <= 0 || !entry.game) return;
    CustomEventMng::doEmitCustomEvent(int(CustomEventType::showGameInTab), entry.game->getIdx());
}
