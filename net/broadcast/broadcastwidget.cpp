/*
 * Talks to a broadcast server in JSON objects over UDP, each marked by an integer "type", and
 * shows the game list, the chat and a preview board. Outgoing messages pass through send, which
 * adds the common fields, to sendString; incoming ones go from readPendingDatagrams to handle,
 * which acts on the type. login opens the socket and waits for the server's type 0 answer, and
 * disconnectNetwork drops the socket and the session's data. A live broadcast remembers its scene
 * and game id, and onCustomEvent uses them to resend the game or to stop.
 */
#include "net/broadcast/broadcastwidget.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QUdpSocket>
#include <QVBoxLayout>

#include <json/reader.h>
#include <json/value.h>

#include <memory>

#include "app/dialogs/windowservices.h"
#include "board/scene/scenebasic.h"
#include "core/base/jsonable.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "net/broadcast/broadcastgamemodel.h"
#include "net/protocol/chatclip.h"
#include "panels/boardview/boardviews.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

int BroadcastWidget::loginTimeoutMs = 10000;

namespace {

// Without settings the id is 0. The same id goes out as "uid", picks the panel's own messages in
// handle and its own games in the table.
int broadcastOwnId()
{
    return Settings::instance ? Settings::instance->broadcast_id : 0;
}

}  // namespace

BroadcastWidget::BroadcastWidget(QWidget* parent) : PanelWidget(parent)
{
    model = new BroadcastingGameTableModel(this);
    model->ownId = broadcastOwnId();
    buildForm();
    languageChange();
    // Loaded before the signals below are connected, so filling the boxes does not write the
    // settings back.
    if (Settings::instance) {
        ui.nameEdit->setText(Settings::instance->broadcast_name);
        ui.autoCheckBox->setChecked(Settings::instance->broadcast_auto_login);
    }
    // The Name box is the name published as "user"; "auto" logs in by itself.
    connect(ui.nameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!Settings::instance) return;
        Settings::instance->broadcast_name = text.trimmed();
        Settings::instance->save();
        updateUI();
    });
    connect(ui.autoCheckBox, &QCheckBox::toggled, this, [](bool on) {
        if (!Settings::instance) return;
        Settings::instance->broadcast_auto_login = on;
        Settings::instance->save();
    });
    // broadcast and sendChatMessage only emit signalSend; this connection is what brings their
    // messages to the socket. Emitted in the panel's own thread, it runs send at once, before the
    // emit returns.
    connect(this, &BroadcastWidget::signalSend, this, &BroadcastWidget::send);
    connect(this, &BroadcastWidget::signalRequestGamePgn, this, &BroadcastWidget::requestGamePgn);
    connect(ui.chatLineEdit, &QLineEdit::returnPressed, this, &BroadcastWidget::returnPressed);
    connect(ui.tableView, &QWidget::customContextMenuRequested, this, &BroadcastWidget::customUserMenuRequested);
    connect(ui.connectBtn, &QPushButton::clicked, this, &BroadcastWidget::on_connectBtn_clicked);
    connect(ui.broadcastBtn, &QPushButton::clicked, this, &BroadcastWidget::on_broadcastBtn_clicked);
    updateUI();
    if (Settings::instance && Settings::instance->broadcast_auto_login && !ui.nameEdit->text().isEmpty())
        QTimer::singleShot(2000, this, [this] {
            // Two seconds after the start the user may have logged in by hand or still be waiting
            // for an answer; a socket that exists covers the second case.
            if (!loggedIn && !socket) login();
        });
}

BroadcastWidget::~BroadcastWidget()
{
    // The panel owns the preview board that openGame creates; the board view only receives the
    // pointer.
    delete previewBoard;
}

void BroadcastWidget::buildForm()
{
    setObjectName(QStringLiteral("BroadcastWidget"));
    resize(736, 391);
    auto top = new QVBoxLayout(this);
    auto row = new QHBoxLayout();
    auto nameLabel = new QLabel(tr("Name:"), this);
    ui.nameEdit = new QLineEdit(this);
    ui.nameEdit->setObjectName(QStringLiteral("nameEdit"));
    ui.nameEdit->setMaxLength(100);
    ui.nameEdit->setClearButtonEnabled(true);
    ui.autoCheckBox = new QCheckBox(this);
    ui.autoCheckBox->setObjectName(QStringLiteral("autoCheckBox"));
    ui.connectBtn = new QPushButton(this);
    ui.connectBtn->setObjectName(QStringLiteral("connectBtn"));
    ui.connectBtn->setMinimumWidth(100);
    row->addWidget(nameLabel);
    row->addWidget(ui.nameEdit);
    row->addWidget(ui.autoCheckBox);
    row->addWidget(ui.connectBtn);
    top->addLayout(row);

    ui.frame = new QFrame(this);
    ui.frame->setObjectName(QStringLiteral("frame"));
    ui.frame->setFrameShape(QFrame::StyledPanel);
    ui.frame->setFrameShadow(QFrame::Sunken);
    auto frameLayout = new QVBoxLayout(ui.frame);
    auto liveRow = new QHBoxLayout();
    ui.liveCheckBox = new QCheckBox(ui.frame);
    ui.liveCheckBox->setObjectName(QStringLiteral("liveCheckBox"));
    ui.broadcastBtn = new QPushButton(ui.frame);
    ui.broadcastBtn->setObjectName(QStringLiteral("broadcastBtn"));
    ui.broadcastBtn->setMinimumWidth(100);
    ui.infoLabel = new QLabel(ui.frame);
    ui.infoLabel->setObjectName(QStringLiteral("infoLabel"));
    ui.infoLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    liveRow->addWidget(ui.liveCheckBox);
    liveRow->addWidget(ui.broadcastBtn);
    liveRow->addWidget(ui.infoLabel);
    frameLayout->addLayout(liveRow);
    auto splitter = new QSplitter(Qt::Horizontal, ui.frame);
    ui.chatEdit = new QTextEdit(splitter);
    ui.chatEdit->setObjectName(QStringLiteral("chatEdit"));
    ui.chatEdit->setReadOnly(true);
    ui.tableView = new QTableView(splitter);
    ui.tableView->setObjectName(QStringLiteral("tableView"));
    // Without this policy the view never emits customContextMenuRequested, and the game menu would
    // not open.
    ui.tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::NoSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // sortAndResizeTable reads its column and direction from this indicator.
    ui.tableView->horizontalHeader()->setSortIndicatorShown(true);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    ui.tableView->setModel(model);
    ui.boardView = new EmbededBoardViewWidget(splitter);
    // Stays hidden until openGame shows the first preview.
    ui.boardView->setVisible(false);
    frameLayout->addWidget(splitter);
    auto chatRow = new QHBoxLayout();
    chatRow->addWidget(new QLabel(tr("Chat:"), ui.frame));
    ui.chatLineEdit = new QLineEdit(ui.frame);
    ui.chatLineEdit->setObjectName(QStringLiteral("chatLineEdit"));
    ui.chatLineEdit->setMaxLength(500);
    chatRow->addWidget(ui.chatLineEdit);
    frameLayout->addLayout(chatRow);
    top->addWidget(ui.frame);
}

void BroadcastWidget::languageChange()
{
    setWindowTitle(tr("Broadcast games"));
    ui.nameEdit->setToolTip(tr("Your name as an owner/publisher"));
    ui.nameEdit->setPlaceholderText(tr("Your name to broadcast as a game owner/publisher"));
    ui.autoCheckBox->setText(tr("auto"));
    ui.autoCheckBox->setToolTip(tr("auto login when starting up"));
    ui.connectBtn->setToolTip(tr("Refresh the game list"));
    ui.liveCheckBox->setText(tr("live"));
    ui.broadcastBtn->setToolTip(tr("Broadcast current game"));
    ui.chatLineEdit->setPlaceholderText(tr("Type a message then enter to send"));
    // The captions of the two main buttons depend on the connection state, so updateUI sets them
    // and must run again after a language change.
    updateUI();
}

// Derives the state of the controls from loggedIn, broadcasting and the Name box, so it has to run
// after any of them changes. Logged out, the whole frame with chat, table and broadcast button is
// disabled and the info text is cleared.
void BroadcastWidget::updateUI()
{
    ui.nameEdit->setEnabled(!loggedIn);
    ui.connectBtn->setEnabled(!ui.nameEdit->text().isEmpty());
    ui.connectBtn->setText(loggedIn ? tr("Logout") : tr("Login"));
    ui.frame->setEnabled(loggedIn);
    if (!loggedIn) {
        ui.infoLabel->clear();
        UiLib::setButtonStyle(ui.broadcastBtn, UiLib::btnStyleNone);
        return;
    }
    const bool hasScene = WindowServices::instance && WindowServices::instance->mainScene();
    // A running broadcast keeps the button enabled even with no main scene, so that it can still
    // be stopped.
    ui.broadcastBtn->setEnabled(broadcasting || hasScene);
    UiLib::setButtonStyle(ui.broadcastBtn, broadcasting ? UiLib::btnStyleGreen : UiLib::btnStyleNone);
    ui.broadcastBtn->setText(broadcasting ? tr("Stop") : tr("Broadcast"));
}

// Sets serverAddress and serverPort from the setting. "host:7000" gives port 7000; "host:70000" is
// out of range, so the port stays 6666, but the host is still cut at the colon. Text with "::" is
// taken whole as an IPv6 address without a port.
void BroadcastWidget::readServerAddress()
{
    // "host[:port]", the port 6666 unless given.
    const QString url = Settings::instance ? Settings::instance->broadcast_url.trimmed() : QString();
    serverPort = 6666;
    QString host = url;
    const int colon = url.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && !url.contains(QLatin1String("::"))) {
        bool ok = false;
        const int port = url.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) serverPort = quint16(port);
        host = url.left(colon);
    }
    serverAddress = QHostAddress(host);
    // Not a literal address, so the name is looked up, which blocks until the lookup ends. The
    // first IPv4 result is taken; with none, the address stays null and sendString sends nothing.
    if (serverAddress.isNull() && !host.isEmpty()) {
        const QHostInfo info = QHostInfo::fromName(host);
        for (const QHostAddress& address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                serverAddress = address;
                break;
            }
        }
    }
}

void BroadcastWidget::on_connectBtn_clicked(bool)
{
    ui.connectBtn->setEnabled(false);
    if (!loggedIn) {
        login();
        return;
    }
    loggedIn = false;
    QMap<QString, QVariant> message{{QStringLiteral("type"), 1}};
    // The logout message must go out before disconnectNetwork deletes the socket.
    send(message);
    disconnectNetwork();
    updateUI();
    QTimer::singleShot(5000, this, [this] { ui.connectBtn->setEnabled(true); });
}

// Starts a login that ends in one of two ways: handle sees the type 0 message with the own id and
// sets loginAnswered, or the timer finds it still false and takes the connection down.
void BroadcastWidget::login()
{
    ui.connectBtn->setEnabled(false);
    loginAnswered = false;
    QTimer::singleShot(loginTimeoutMs, this, [this] {
        if (!loginAnswered) {
            disconnectNetwork();
            prompts::warning(this, tr("Error Broadcasting"), tr("Cannot connect, please try later"));
        }
        // The timer fires after a successful login too, and then only refreshes the controls.
        // After a failure this enables the login button again if a name is entered.
        updateUI();
    });
    connectNetwork();
}

void BroadcastWidget::connectNetwork()
{
    broadcasting = false;
    broadcastGameId = -1;
    // Read again at each login, so a changed server setting takes effect without a restart.
    readServerAddress();
    // A socket left from an earlier attempt is used again with its port. The second test, under
    // the mutex, keeps two callers from both creating one.
    if (!socket) {
        QMutexLocker locker(&mutex);
        if (!socket) {
            socket = new QUdpSocket(this);
            // A random port from 6000 to 6999; createJsonItem reports it to the server in the
            // "port" field of each message.
            localPort = 6000 + int(QRandomGenerator::global()->bounded(1000));
            socket->bind(QHostAddress::Any, quint16(localPort), QUdpSocket::ReuseAddressHint);
            socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 65536);
            socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 65536);
            connect(socket, &QUdpSocket::readyRead, this, &BroadcastWidget::readPendingDatagrams);
        }
    }
    // Sent after the locker's scope has ended, because sendString locks the same mutex.
    send({{QStringLiteral("type"), 0}});
}

// Ends the session: stops a live broadcast, deletes the socket and forgets requests, games and
// chat. It leaves loggedIn alone, so the caller sets that and then calls updateUI.
void BroadcastWidget::disconnectNetwork()
{
    // Comes first and outside the lock: stopping sends the game a last time, which needs the
    // socket and takes the mutex in sendString.
    if (broadcasting) stopBroadcasting();
    {
        QMutexLocker locker(&mutex);
        if (socket) {
            socket->disconnectFromHost();
            delete socket;
            socket = nullptr;
        }
    }
    // Forgotten requests make handle ignore their answers if these arrive in a later session.
    pendingRequests.clear();
    clearAll();
}

// Adds the sender's id, name, port and version to the message's own fields; a message field with
// the same key replaces the common one. Strings stay strings and all other values go through
// toInt, so a message may hold only strings and ints.
Json::Value BroadcastWidget::createJsonItem(const QMap<QString, QVariant>& message) const
{
    Json::Value item(Json::objectValue);
    item["uid"] = broadcastOwnId();
    item["user"] = Settings::instance ? Settings::instance->broadcast_name.toStdString() : std::string();
    item["port"] = localPort;
    item["ver"] = 58;
    for (auto it = message.cbegin(); it != message.cend(); ++it) {
        if (it.value().type() == QVariant::String)
            item[it.key().toStdString()] = it.value().toString().toStdString();
        else
            item[it.key().toStdString()] = it.value().toInt();
    }
    return item;
}

void BroadcastWidget::send(const QMap<QString, QVariant>& message)
{
    sendString(QString::fromStdString(quorvel::Jsonable::json2String(createJsonItem(message), true)));
}

void BroadcastWidget::sendString(const QString& text)
{
    QMutexLocker locker(&mutex);
    // With no socket or an unresolved server the message is dropped without notice; during a login
    // the user learns of it from the timeout.
    if (!socket || serverAddress.isNull()) return;
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 65536);
    socket->writeDatagram(text.toUtf8(), serverAddress, serverPort);
}

void BroadcastWidget::readPendingDatagrams()
{
    // The socket is tested on each turn because handle can delete it, when the server confirms the
    // panel's own logout.
    while (socket && socket->hasPendingDatagrams()) {
        // pendingDatagramSize can return -1, which qMax turns into an empty buffer.
        QByteArray datagram(int(qMax<qint64>(socket->pendingDatagramSize(), 0)), Qt::Uninitialized);
        // The sender is compared with TolerantConversion below, so an IPv4 server also matches
        // when its address arrives as an IPv4-mapped IPv6 one.
        QHostAddress sender;
        quint16 senderPort = 0;
        if (socket->readDatagram(datagram.data(), datagram.size(), &sender, &senderPort) < 0) continue;
        // Only the server speaks to the panel.
        if (!sender.isEqual(serverAddress, QHostAddress::TolerantConversion) || senderPort != serverPort) continue;
        // Only the bytes before the first zero byte are parsed, so a terminated or zero-padded
        // message still reads as JSON.
        const int nul = datagram.indexOf('\0');
        if (nul >= 0) datagram.truncate(nul);
        // UTF-8, as it is written: a name like Jürgen arrives whole.
        Json::Value json;
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(datagram.constData(), datagram.constData() + datagram.size(), &json, nullptr)
            || !json.isObject())
            continue;
        handle(json);
    }
}

// Acts on one server message: 0 someone joined, 1 someone left, 3 a requested game, 4 the game
// list, 5 a chat line. Other types, and messages whose needed fields are missing or of the wrong
// type, are ignored. The argument must be a JSON object, which readPendingDatagrams checks.
void BroadcastWidget::handle(const Json::Value& json)
{
    if (!json["type"].isInt()) return;
    auto text = [&json](const char* key) {
        return json[key].isString() ? QString::fromStdString(json[key].asString()) : QString();
    };
    auto name = [&text]() { return netchat::clipped(text("user"), netchat::maxNameChars); };
    const bool hasUser = json["user"].isString() && json["uid"].isInt();
    switch (json["type"].asInt()) {
    case 0:
        if (!hasUser) return;
        if (socket) socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 65536);
        // The server's notice of the own id is the answer login waits for; for other ids only the
        // chat line below is added.
        if (json["uid"].asInt() == broadcastOwnId()) {
            loggedIn = loginAnswered = true;
            updateUI();
        }
        // append reads its text as HTML, so the name is escaped and a name like "<b>" shows as
        // typed.
        ui.chatEdit->append(QStringLiteral("<font color=\"darkgreen\">%1</font>")
                                .arg(tr("%1 has joined").arg(name().toHtmlEscaped())));
        break;
    case 1:
        if (!hasUser) return;
        if (json["uid"].asInt() == broadcastOwnId()) {
            loggedIn = false;
            // This also empties the chat, so the line below about the own departure is the first
            // one in it.
            disconnectNetwork();
            updateUI();
        }
        ui.chatEdit->append(QStringLiteral("<font color=\"indianred\">%1</font>")
                                .arg(tr("%1 has left").arg(name().toHtmlEscaped())));
        break;
    case 3: {
        if (!json["view"].isInt() || !json["guid"].isInt() || !json["uid"].isInt() || !json["pgn"].isString()) return;
        // Only the answer to a request of ours opens anything.
        const int guid = json["guid"].asInt();
        auto pending = pendingRequests.find(guid);
        if (pending == pendingRequests.end()) return;
        // The view comes from the remembered request, not from the reply. Erasing the entry means
        // one request opens one game, and a repeated answer is ignored.
        const int view = pending.value();
        pendingRequests.erase(pending);
        // Undoes makeGuid: the guid minus the owner's id gives back the owner's game number.
        openGame(int(quint32(guid) - quint32(json["uid"].asInt())), view, text("pgn"));
        break;
    }
    case 4:
        if (!json["list"].isArray()) return;
        // updateData does not notify the table; the reset in sortAndResizeTable makes the new rows
        // visible.
        model->updateData(json["list"]);
        sortAndResizeTable();
        break;
    case 5:
        if (!json["chat"].isString() || !hasUser) return;
        showMessage(name(), netchat::clipped(text("chat")));
        break;
    default:
        break;
    }
}

// Adds in unsigned arithmetic, where overflow wraps instead of being undefined. Owner 2147483647
// with game 2 gives guid -2147483647, and the unsigned subtraction in handle still returns 2.
int BroadcastWidget::makeGuid(int ownerId, int idNumber)
{
    return int(quint32(ownerId) + quint32(idNumber));
}

// Sends the whole game as a type 2 message, with its PGN, result and length, not just the last
// move. A missing player gives an empty name, and a null game or one without a board sends
// nothing.
void BroadcastWidget::broadcast(quorvel::Game* game, bool live)
{
    if (!game || !game->getBoard()) return;
    const quorvel::Player* white = game->getPlayer(quorvel::Side::white);
    const quorvel::Player* black = game->getPlayer(quorvel::Side::black);
    const std::string pgn = game->toPgn(quorvel::Notation::san, quorvel::moveFormat_ucci,
                                        quorvel::commentComputerInfoType, -1, false);
    QMap<QString, QVariant> message{
        {QStringLiteral("type"), 2},
        {QStringLiteral("guid"), makeGuid(broadcastOwnId(), game->getIdNumber())},
        {QStringLiteral("white"), white ? QString::fromStdString(white->getDisplayName()) : QString()},
        {QStringLiteral("black"), black ? QString::fromStdString(black->getDisplayName()) : QString()},
        {QStringLiteral("result"), QString::fromStdString(quorvel::resultType2String(game->getBoard()->result.result, false))},
        {QStringLiteral("pgn"), QString::fromStdString(pgn)},
        {QStringLiteral("length"), int(game->getBoard()->histList.size())},
        {QStringLiteral("live"), live ? 1 : 0},
    };
    // Built the same way as in send, common fields included, so the size measured is the size that
    // would be sent. UTF-8 bytes count, not characters: "ü" takes two.
    const QByteArray bytes =
        QString::fromStdString(quorvel::Jsonable::json2String(createJsonItem(message), true)).toUtf8();
    if (bytes.size() > maxDatagramBytes) {
        // A datagram cannot carry it: said, not sent cut.
        ui.infoLabel->setText(tr("The game is too long to broadcast (%1 bytes)").arg(bytes.size()));
        return;
    }
    emit signalSend(message);
}

void BroadcastWidget::on_broadcastBtn_clicked(bool)
{
    if (broadcasting) {
        stopBroadcasting();
        return;
    }
    broadcastGameId = -1;
    broadcastScene(WindowServices::instance ? WindowServices::instance->mainScene() : nullptr);
}

// Publishes the scene's game once or, with the live box ticked and no result yet, keeps it going:
// the scene and game id are stored for onCustomEvent to resend the game. A finished game is sent
// as not live even with the box ticked.
void BroadcastWidget::broadcastScene(SceneBasic* scene)
{
    if (!scene || !scene->getGame()) return;
    quorvel::Game* game = scene->getGame();
    const bool live = ui.liveCheckBox->isChecked() && game->getBoard() && game->getBoard()->result.isNone();
    broadcast(game, live);
    const QString title = QString::fromStdString(game->getGameTitleString(false));
    if (live) {
        broadcasting = true;
        broadcastGameId = game->getIdNumber();
        liveScene = scene;
        scene->broadcastMode = 1;
        ui.infoLabel->setText(tr("Broadcasting (live) %1...").arg(title));
    } else {
        ui.infoLabel->setText(tr("Broadcasted (not live) %1.").arg(title));
    }
    updateUI();
}

// Resends the live game on events 77 and 78 and ends the broadcast when it no longer applies: the
// scene holds another game, the game has a result or the live box is unticked.
void BroadcastWidget::onCustomEvent(CustomEvent event)
{
    PanelWidget::onCustomEvent(event);
    if (!broadcasting || (event.type != 77 && event.type != 78)) return;
    quorvel::Game* game = liveScene ? liveScene->getGame() : nullptr;
    // The scene can outlive its game. Comparing ids keeps a new game in the same scene from being
    // published in place of the old one.
    if (!game || game->getIdNumber() != broadcastGameId) {
        stopBroadcasting();
        return;
    }
    if (ui.liveCheckBox->isChecked() && game->getBoard() && game->getBoard()->result.isNone()) {
        broadcast(game, true);
        // On 78 the game goes out twice: live just above, then with live 0 from stopBroadcasting.
        if (event.type == 78) stopBroadcasting();
    } else {
        stopBroadcasting();
    }
}

// Ends the live broadcast and sends the game once more with live 0, provided the scene still holds
// that game. The scene and id are reset only afterwards, because this last send depends on them.
void BroadcastWidget::stopBroadcasting()
{
    broadcasting = false;
    if (broadcastGameId > 0 && liveScene) {
        liveScene->broadcastMode = 0;
        if (quorvel::Game* game = liveScene->getGame(); game && game->getIdNumber() == broadcastGameId)
            broadcast(game, false);
    }
    broadcastGameId = -1;
    liveScene = nullptr;
    ui.infoLabel->setText(tr("Stopped broadcasting!"));
    updateUI();
}

void BroadcastWidget::requestGamePgn(int guid, int view)
{
    // Stored before the request is sent; handle accepts an answer only with this entry. A second
    // request for the same guid before the answer replaces the view, so the latest choice counts.
    pendingRequests[guid] = view;
    send({{QStringLiteral("type"), 3}, {QStringLiteral("guid"), guid}, {QStringLiteral("view"), view}});
}

// View 1 shows the game on the preview board in the panel; any other view opens it as a new game.
// The first argument, the owner's game number, is not used.
void BroadcastWidget::openGame(int, int view, const QString& pgn)
{
    if (view == 1) {
        // One board serves all previews and is replaced only when its variant is not chess.
        if (previewBoard && previewBoard->variant != quorvel::chessVariant) {
            delete previewBoard;
            previewBoard = nullptr;
        }
        if (!previewBoard) previewBoard = quorvel::Game::createBoard(quorvel::chessVariant);
        quorvel::Game::parsePGNString(*previewBoard, pgn.toStdString());
        ui.boardView->setVisible(true);
        emit ui.boardView->signalShowBoard(previewBoard, -1);
        return;
    }
    // A game from the server opens in a tab of its own, never over one here.
    if (WindowServices::instance) WindowServices::instance->newGameWithContent(int(quorvel::chessVariant), pgn);
}

// Does not add the text to the chat view; lines appear there when the server sends a type 5
// message.
void BroadcastWidget::sendChatMessage(const QString& text)
{
    if (text.isEmpty()) return;
    emit signalSend({{QStringLiteral("type"), 5}, {QStringLiteral("chat"), text}});
}

void BroadcastWidget::returnPressed()
{
    sendChatMessage(ui.chatLineEdit->text());
    ui.chatLineEdit->clear();
}

void BroadcastWidget::showMessage(const QString& user, const QString& text)
{
    // The two-argument arg fills both places in one pass. With two chained calls, a user named
    // "%2" would have the message text put into the name.
    ui.chatEdit->append(QStringLiteral("<b>%1</b>: %2").arg(user.toHtmlEscaped(), text.toHtmlEscaped()));
}

void BroadcastWidget::customUserMenuRequested(const QPoint& pos)
{
    const QModelIndex index = ui.tableView->indexAt(pos);
    if (!index.isValid() || index.row() >= model->records().size()) return;
    // A copy, not a reference: messages are still handled while the menu is open, and a new list
    // could replace the records before an action runs.
    const BroadcastingGameRecord record = model->records().at(index.row());
    const int number = index.row() + 1;
    QMenu menu(this);
    if (record.uid == broadcastOwnId()) {
        // Only asks the server; the row stays until a new list arrives or the table is cleared.
        menu.addAction(tr("Remove game %1").arg(number), this, [this, record] {
            send({{QStringLiteral("type"), 6}, {QStringLiteral("guid"), record.guid}});
        });
    } else {
        menu.addAction(tr("Open game %1").arg(number), this, [this, record] { requestGamePgn(record.guid, 0); });
        menu.addAction(tr("Preview game %1").arg(number), this, [this, record] { requestGamePgn(record.guid, 1); });
    }
    // The position is relative to the viewport, not to the whole table with its headers, so the
    // viewport has to map it.
    menu.exec(ui.tableView->viewport()->mapToGlobal(pos));
}

void BroadcastWidget::sortAndResizeTable()
{
    model->sort(ui.tableView->horizontalHeader()->sortIndicatorSection(),
                ui.tableView->horizontalHeader()->sortIndicatorOrder());
    // The columns below are measured from the model's rows, so the view must first learn of the
    // new list.
    model->reset();
    for (int column = 0; column < 6; ++column) ui.tableView->resizeColumnToContents(column);
    ui.tableView->resizeRowsToContents();
    model->reset();
}

void BroadcastWidget::clearAll()
{
    model->clearAll();
    ui.chatEdit->clear();
}
