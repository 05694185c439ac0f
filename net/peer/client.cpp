/*
 * Keeps the table of greeted links and decides which links get into it. Dialled links come from
 * PeerManager and accepted ones from Server; both enter through newConnection, which hooks their
 * signals, and reach the table in readyForUse once the peer has greeted. An error or a disconnect
 * leads to removeConnection, which takes the link out again. The set of nicks being dialled keeps
 * repeated announcements from opening a second link meanwhile.
 */
#include "net/peer/client.h"

#include <QRegularExpression>

#include "net/peer/connection.h"
#include "uikit/settings/settings.h"

namespace {

const char* const dialNickProperty = "qvgDialNick";

bool discoveryOnLoopback()
{
    // The server listens where the announcements go: loopback targets alone
    // keep it off the machine's other interfaces.
    const QString configured = Settings::instance ? Settings::instance->network_discovery : QString();
    if (configured.trimmed().isEmpty()) return false;
    for (const QString& text : configured.split(QRegularExpression(QStringLiteral("[,; ]+")), Qt::SkipEmptyParts)) {
        if (!QHostAddress(text).isLoopback()) return false;
    }
    return true;
}

}  // namespace

Client::Client() : tcpServer(discoveryOnLoopback())
{
    manager = new PeerManager(this);
    manager->setServerPort(tcpServer.serverPort());
    manager->startBroadcasting();
    connect(manager, &PeerManager::newConnection, this, &Client::newConnection);
    connect(&tcpServer, &Server::newConnection, this, &Client::newConnection);
}

Client::~Client()
{
    // The links' own signals must not reach a half-destroyed client.
    for (Connection* connection : findChildren<Connection*>()) connection->disconnect(this);
    // The server is a member without a parent, so its accepted links are not among this object's
    // children and need their own pass.
    for (Connection* connection : tcpServer.findChildren<Connection*>()) connection->disconnect(this);
    // Deletes the dialled links, its children; the accepted ones go with tcpServer afterwards.
    delete manager;
    manager = nullptr;
    peerTable.clear();
}

QString Client::nickName()
{
    if (!Settings::instance) return QString();
    return Settings::instance->network_name + QLatin1Char(':') + QString::number(Settings::instance->network_id);
}

bool Client::isValidNick(const QString& nick)
{
    static const QRegularExpression rule(QStringLiteral("^[a-zA-Z0-9\\-_ ]+:[0-9]+$"));
    return rule.match(nick).hasMatch();
}

QString Client::nick2DisplayName(const QString& nick)
{
    const int colon = nick.indexOf(QLatin1Char(':'));
    return colon < 0 ? nick : nick.left(colon);
}

QString Client::nick2Standard(const QString& name)
{
    const int at = name.indexOf(QLatin1Char('@'));
    return at < 0 ? name : name.left(at);
}

void Client::sendMessage(const QString& message, const QString& toName)
{
    if (message.isEmpty()) return;
    for (auto it = peerTable.cbegin(); it != peerTable.cend(); ++it) {
        if (toName.isEmpty() || it.key() == toName) it.value()->sendMessage(message);
    }
}

bool Client::hasConnection(const QHostAddress& address, int port) const
{
    for (Connection* connection : peerTable) {
        if (!connection->peerAddress().isEqual(address, QHostAddress::TolerantConversion)) continue;
        if (port == -1 || connection->peerPort() == port) return true;
    }
    return false;
}

bool Client::shouldDial(const QString& nick) const
{
    // The order is by character code: "Zed:1" dials "anna:1", which waits to be dialled. The
    // strict comparison also rules out dialling the own nick.
    return isValidNick(nick) && !peerTable.contains(nick) && !dialing.contains(nick) && nickName() < nick;
}

void Client::noteDialing(Connection* connection, const QString& nick)
{
    dialing.insert(nick);
    // The socket carries the announced nick because the peer may greet with another one or never
    // greet; without it the entry in dialing could not be cleared.
    connection->setProperty(dialNickProperty, nick);
}

void Client::newConnection(Connection* connection)
{
    connection->setGreetingMessage(nickName());
    connect(connection, &QAbstractSocket::errorOccurred, this, &Client::connectionError);
    connect(connection, &QAbstractSocket::disconnected, this, &Client::disconnected);
    connect(connection, &Connection::readyForUse, this, &Client::readyForUse);
}

void Client::readyForUse()
{
    auto connection = qobject_cast<Connection*>(sender());
    if (!connection) return;
    dialing.remove(connection->property(dialNickProperty).toString());
    const QString nick = connection->nick();
    // One link per nick, and only nicks the panel could have made: a later
    // link of a known nick, a copy of this one's nick or a malformed greeting
    // is closed.
    if (!isValidNick(nick) || nick == nickName() || peerTable.contains(nick)) {
        // Disconnected first, so that the abort does not lead into removeConnection.
        connection->disconnect(this);
        connection->abort();
        connection->deleteLater();
        return;
    }
    connect(connection, &Connection::newMessage, this, &Client::newMessage);
    // Entered before the signal, so a handler can already send to this nick.
    peerTable.insert(nick, connection);
    emit newParticipant(nick);
}

void Client::disconnected()
{
    if (auto connection = qobject_cast<Connection*>(sender())) removeConnection(connection);
}

void Client::connectionError(QAbstractSocket::SocketError)
{
    if (auto connection = qobject_cast<Connection*>(sender())) removeConnection(connection);
}

void Client::removeConnection(Connection* connection)
{
    dialing.remove(connection->property(dialNickProperty).toString());
    const QString nick = connection->nick();
    auto it = peerTable.find(nick);
    // The nick alone is not enough: the entry must belong to this very link.
    if (it != peerTable.end() && it.value() == connection) {
        peerTable.erase(it);
        emit participantLeft(nick);
    }
    // A failing socket can report both an error and a disconnect; the second must not come back
    // here. Deletion waits because the link is still emitting.
    connection->disconnect(this);
    connection->deleteLater();
}
