#pragma once
// This copy's presence on the local network while its user is logged in:
// the listening server, the discovery, and one link per peer, keyed by the
// nick name the peer greeted with.
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>

#include "net/peer/peermanager.h"

class Connection;

class Client : public QObject {
    Q_OBJECT
public:
    Client();
    // Every greeted link writes its closing break on the way.
    ~Client() override;

    void sendMessage(const QString& message, const QString& toName);
    // "network/name" ":" "network/id".
    static QString nickName();
    bool hasConnection(const QHostAddress& address, int port = -1) const;
    bool hasNick(const QString& nick) const { return peerTable.contains(nick); }
    QStringList peerNicks() const { return peerTable.keys(); }
    int serverPort() const { return int(tcpServer.serverPort()); }
    QHostAddress serverAddress() const { return tcpServer.serverAddress(); }

    // Whether discovery should dial the announced nick: not linked, not
    // being dialled, and this end's nick the smaller one, so two copies
    // that hear each other at once do not cross two links.
    bool shouldDial(const QString& nick) const;
    void noteDialing(Connection* connection, const QString& nick);

    // A greeting nick as the panel makes them: name ":" id.
    static bool isValidNick(const QString& nick);
    static QString nick2DisplayName(const QString& nick);
    static QString nick2Standard(const QString& name);

signals:
    void newMessage(const QString& from, const QString& message);
    void newParticipant(const QString& nick);
    void participantLeft(const QString& nick);

public slots:
    void newConnection(Connection* connection);
    void connectionError(QAbstractSocket::SocketError socketError);
    void disconnected();
    void readyForUse();

private:
    void removeConnection(Connection* connection);

    Server tcpServer;
    PeerManager* manager = nullptr;
    QHash<QString, Connection*> peerTable;
    QSet<QString> dialing;
};
