#pragma once
// Finds the other copies of the program: announces this one every two
// seconds by UDP broadcast ([nick name, TCP port]) and dials those it hears.
// Server is the TCP server on the announced port.
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

class Client;
class Connection;

class PeerManager : public QObject {
    Q_OBJECT
public:
    // Links dialled to one address that have not greeted yet: more
    // announcements from there wait, so a flood cannot take every socket.
    static constexpr int maxDialsPerAddress = 4;

    explicit PeerManager(Client* client);
    ~PeerManager() override;

    void setServerPort(int port) { serverPort = port; }
    void startBroadcasting();
    bool isLocalHostAddress(const QHostAddress& address) const;
    void updateAddresses();
    const QList<QHostAddress>& targets() const { return broadcastTargets; }
    // Only loopback targets: the program is announced on this machine alone.
    bool loopbackOnly() const;

    // The datagram announcing nick on port.
    static QByteArray encodeDatagram(const QString& nick, int port);
    // False for anything but [text, unsigned].
    static bool decodeDatagram(const QByteArray& datagram, QString& nick, int& port);
    // The machine's IPv4 subnets, and loopback: where peers may dial in from.
    static bool isPeerAddressAllowed(const QHostAddress& address);

signals:
    void newConnection(Connection* connection);

public slots:
    void sendBroadcastDatagram();
    void readBroadcastDatagram();

private:
    int dialsInFlight(const QHostAddress& address) const;

    Client* client;
    QList<QHostAddress> broadcastTargets;
    QList<QHostAddress> localAddresses;
    QUdpSocket udpSocket;
    QTimer announceTimer;
    int serverPort = 0;
    quint16 discoveryPort = 45000;
};

class Server : public QTcpServer {
    Q_OBJECT
public:
    // Links from one address that have not greeted yet; more are closed at
    // once, so links that never greet cannot take every socket.
    static constexpr int maxWaitingPerAddress = 256;

    // Listens on a port the system picks; on loopback alone when asked.
    Server(bool loopbackOnly, QObject* parent = nullptr);

signals:
    void newConnection(Connection* connection);

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};
