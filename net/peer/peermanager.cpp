/*
 * Turns announcements heard by UDP into outgoing links and accepted TCP sockets into incoming
 * ones. A timer sends this copy's nick and server port to each broadcast target;
 * readBroadcastDatagram decodes what others send, filters it and dials. Both classes hand a new
 * Connection to the client by signal and stay its parent, so each can count its own ungreeted
 * links by walking its children. The server port has to be set before the first announcement goes
 * out.
 */
#include "net/peer/peermanager.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QNetworkInterface>
#include <QRegularExpression>

#include "net/peer/client.h"
#include "net/peer/connection.h"
#include "uikit/settings/settings.h"

namespace {

const char* const dialAddressProperty = "qvgDialAddress";

QHostAddress plainIpv4(const QHostAddress& address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : address;
}

}  // namespace

PeerManager::PeerManager(Client* client_) : QObject(client_), client(client_)
{
    // Outside 1 to 65535 the default port stays; a plain cast would turn 70000 into 4464.
    if (Settings::instance && Settings::instance->network_discoveryPort > 0
        && Settings::instance->network_discoveryPort < 65536)
        discoveryPort = quint16(Settings::instance->network_discoveryPort);
    updateAddresses();
    // Sharing the port lets several copies on one machine listen for announcements together.
    udpSocket.bind(QHostAddress::Any, discoveryPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    connect(&udpSocket, &QUdpSocket::readyRead, this, &PeerManager::readBroadcastDatagram);
    announceTimer.setInterval(2000);
    connect(&announceTimer, &QTimer::timeout, this, &PeerManager::sendBroadcastDatagram);
}

PeerManager::~PeerManager()
{
    announceTimer.stop();
    client = nullptr;
}

void PeerManager::startBroadcasting()
{
    announceTimer.start();
}

bool PeerManager::loopbackOnly() const
{
    for (const QHostAddress& target : broadcastTargets) {
        if (!target.isLoopback()) return false;
    }
    // An empty target list is not loopback only.
    return !broadcastTargets.isEmpty();
}

bool PeerManager::isLocalHostAddress(const QHostAddress& address) const
{
    const QHostAddress plain = plainIpv4(address);
    if (plain.isLoopback()) return true;
    for (const QHostAddress& local : localAddresses) {
        if (local.isEqual(plain, QHostAddress::TolerantConversion)) return true;
    }
    return false;
}

void PeerManager::updateAddresses()
{
    broadcastTargets.clear();
    localAddresses.clear();
    // A configured list replaces the machine's broadcast addresses (a test
    // or a network without broadcast); only IPv4 addresses are taken.
    const QString configured = Settings::instance ? Settings::instance->network_discovery : QString();
    if (!configured.trimmed().isEmpty()) {
        for (const QString& text : configured.split(QRegularExpression(QStringLiteral("[,; ]+")), Qt::SkipEmptyParts)) {
            QHostAddress target(text);
            if (target.protocol() != QAbstractSocket::IPv4Protocol) continue;
            broadcastTargets.append(target);
            // A configured target does not tell this machine's own address on that network, so a
            // null address takes its place. Own announcements coming back are then recognised by
            // their nick.
            localAddresses.append(target.isLoopback() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress());
        }
        return;
    }
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            // Entries without a broadcast address, such as IPv6 ones, cannot be announced to.
            if (entry.broadcast().isNull() || entry.ip() == QHostAddress(QHostAddress::LocalHost)) continue;
            broadcastTargets.append(entry.broadcast());
            localAddresses.append(entry.ip());
        }
    }
}

// "Anna:7" on port 50123 takes 11 bytes: one for the array head, seven for the text with its head,
// three for the number.
QByteArray PeerManager::encodeDatagram(const QString& nick, int port)
{
    QByteArray datagram;
    QCborStreamWriter writer(&datagram);
    writer.startArray(2);
    writer.append(nick);
    writer.append(quint64(port));
    writer.endArray();
    return datagram;
}

// On false, nick may already have been changed; port is written only on success.
bool PeerManager::decodeDatagram(const QByteArray& datagram, QString& nick, int& port)
{
    QCborStreamReader reader(datagram);
    if (!reader.isArray() || !reader.isLengthKnown() || reader.length() != 2) return false;
    reader.enterContainer();
    if (!reader.isString()) return false;
    nick.clear();
    auto chunk = reader.readString();
    // A text may come in several chunks; the loop ends at its end or at an error, which includes a
    // datagram cut short.
    while (chunk.status == QCborStreamReader::Ok) {
        nick += chunk.data;
        chunk = reader.readString();
    }
    if (chunk.status == QCborStreamReader::Error || !reader.isUnsignedInteger()) return false;
    const quint64 value = reader.toUnsignedInteger();
    if (value > 65535 || reader.lastError() != QCborError::NoError) return false;
    port = int(value);
    return true;
}

bool PeerManager::isPeerAddressAllowed(const QHostAddress& address)
{
    const QHostAddress plain = plainIpv4(address);
    if (plain.isLoopback()) return true;
    // Comes after the loopback test, so "::1" still passes.
    if (plain.protocol() != QAbstractSocket::IPv4Protocol) return false;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || entry.prefixLength() < 0) continue;
            if (plain.isInSubnet(entry.ip(), entry.prefixLength())) return true;
        }
    }
    return false;
}

void PeerManager::sendBroadcastDatagram()
{
    const QByteArray datagram = encodeDatagram(Client::nickName(), serverPort);
    bool failed = false;
    for (const QHostAddress& target : broadcastTargets) {
        if (udpSocket.writeDatagram(datagram, target, discoveryPort) == -1) failed = true;
    }
    // Done after the loop because it rebuilds the list being walked; the new targets are used from
    // the next tick on.
    if (failed) updateAddresses();
}

// Sees dialled links only, since accepted ones are children of Server. Links that have greeted or
// are closed no longer count.
int PeerManager::dialsInFlight(const QHostAddress& address) const
{
    const QString dialled = plainIpv4(address).toString();
    int count = 0;
    for (const Connection* connection : findChildren<Connection*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (connection->isReady() || connection->state() == QAbstractSocket::UnconnectedState) continue;
        if (connection->property(dialAddressProperty).toString() == dialled) ++count;
    }
    return count;
}

void PeerManager::readBroadcastDatagram()
{
    while (udpSocket.hasPendingDatagrams()) {
        QByteArray datagram(int(qMax<qint64>(udpSocket.pendingDatagramSize(), 0)), Qt::Uninitialized);
        QHostAddress sender;
        if (udpSocket.readDatagram(datagram.data(), datagram.size(), &sender) == -1) continue;
        QString nick;
        int port = 0;
        if (!decodeDatagram(datagram, nick, port)) continue;
        if (!client) continue;
        const QString own = Client::nickName();
        // The address alone does not mark an announcement as this copy's own: another copy on the
        // same machine shares it but has a different server port.
        if (nick == own || (isLocalHostAddress(sender) && port == serverPort)) continue;
        // One link per peer: none to a nick linked or being dialled.
        if (!client->shouldDial(nick) || dialsInFlight(sender) >= maxDialsPerAddress) continue;
        // Only dialled where a peer may dial in from: an announcement sent
        // from outside the machine's subnets names no peer.
        if (!isPeerAddressAllowed(sender)) continue;
        auto connection = new Connection(this);
        // Noted before the next datagram is read, so a second announcement of the same nick in
        // this loop is not dialled again.
        client->noteDialing(connection, nick);
        connection->setProperty(dialAddressProperty, plainIpv4(sender).toString());
        // The client sets the greeting and hooks the error signals in this call, so it must come
        // before connectToHost.
        emit newConnection(connection);
        connection->connectToHost(plainIpv4(sender), quint16(port));
    }
}

Server::Server(bool loopbackOnly, QObject* parent) : QTcpServer(parent)
{
    // Port 0 lets the system choose a free port; the client passes the result on to the
    // announcements.
    listen(loopbackOnly ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::Any), 0);
}

void Server::incomingConnection(qintptr socketDescriptor)
{
    // Already a child when the loop below runs, hence the test that leaves it out of the count.
    auto connection = new Connection(socketDescriptor, this);
    int waiting = 0;
    for (const Connection* other : findChildren<Connection*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != connection && !other->isReady() && other->state() == QAbstractSocket::ConnectedState
            && other->peerAddress().isEqual(connection->peerAddress(), QHostAddress::TolerantConversion))
            ++waiting;
    }
    // Peers are the machine's own copies and those of its own subnets.
    if (waiting >= maxWaitingPerAddress || !PeerManager::isPeerAddressAllowed(connection->peerAddress())) {
        // The client has not heard of this link yet, so it is closed and deleted here.
        connection->abort();
        connection->deleteLater();
        return;
    }
    emit newConnection(connection);
}
