#pragma once
// The users of the local network as this computer knows them: one NetUser
// per peer that joined and one for the local user (the first), owned by
// netUserMng, which also owns the peer client while logged in.
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <memory>

class Client;

class NetUser {
public:
    explicit NetUser(const QString& nickName);
    virtual ~NetUser() = default;

    QString nickName;
    QString displayName;
    QString userIdString;
    QString rmDisplayName;
    QString rmFullName;
    // (display name ":" engine, full remote name) of every engine offered.
    QList<QPair<QString, QString>> engines;
    int userId = 0;
    int maxGames = 1;
    bool sharing = false;
};

class NetUserMng : public QObject {
    Q_OBJECT
public:
    NetUserMng() = default;
    ~NetUserMng() override;

    bool isConnected() const { return client != nullptr; }
    void doConnectNetwork();
    void disConnectNetwork();
    void clearAll();
    bool addUser(const QString& nickName);
    void addUser(NetUser* user);
    NetUser* getUser(const QString& nickName) const;
    bool removeUser(const QString& nickName);
    bool removeUser(NetUser* user);
    int playerCount() const;
    QPair<QString, QString> playerPairAt(int index) const;
    // Whether the user is this computer's own: by nick, as two copies may
    // draw one id.
    bool isMe(const NetUser* user) const { return user && !myNickName.isEmpty() && user->nickName == myNickName; }

    Client* client = nullptr;
    QString myNickName;
    QString myRmFullName;
    QList<NetUser*> users;
    QMap<QString, NetUser*> userMap;

signals:
    void signalUserAdded(int userId);
    void signalUserRemoved(const QString& nickName, int userId);
};

extern NetUserMng netUserMng;
