/*
 * Holds the users of the local network and the client that links to them. The list owns the
 * NetUser objects and the map finds the same objects by nick, so both must change together.
 * NetCommands::login connects, clears, then adds this computer's own nick first, an order the
 * engine counts rely on.
 */
#include "net/users/netuser.h"

#include "engine/configs/configmng.h"
#include "engine/pool/playermng.h"
#include "net/peer/client.h"
#include "uikit/events/customeventmng.h"

NetUserMng netUserMng;

NetUser::NetUser(const QString& nick) : nickName(nick)
{
    // A nick "pc:12" gives display name "pc", id 12 and full name "rm::pc:12". Without a colon
    // only nickName is set; an id that is not a number becomes 0.
    const QStringList parts = nick.split(QLatin1Char(':'));
    if (parts.size() < 2) return;
    displayName = parts.at(0);
    userIdString = parts.at(1);
    rmDisplayName = QStringLiteral("rm::") + displayName;
    rmFullName = QStringLiteral("rm::") + nickName;
    bool ok = false;
    userId = userIdString.toInt(&ok);
    if (!ok) userId = 0;
}

NetUserMng::~NetUserMng()
{
    delete client;
    client = nullptr;
    clearAll();
}

void NetUserMng::doConnectNetwork()
{
    if (!client) client = new Client();
    myNickName = Client::nickName();
    myRmFullName = QStringLiteral("rm::") + myNickName;
}

void NetUserMng::disConnectNetwork()
{
    delete client;
    client = nullptr;
    clearAll();
}

void NetUserMng::clearAll()
{
    qDeleteAll(users);
    users.clear();
    userMap.clear();
}

bool NetUserMng::addUser(const QString& nickName)
{
    if (userMap.contains(nickName)) return false;
    addUser(new NetUser(nickName));
    return true;
}

void NetUserMng::addUser(NetUser* user)
{
    users.append(user);
    userMap.insert(user->nickName, user);
    emit signalUserAdded(user->userId);
}

NetUser* NetUserMng::getUser(const QString& nickName) const
{
    return userMap.value(nickName, nullptr);
}

bool NetUserMng::removeUser(const QString& nickName)
{
    return removeUser(getUser(nickName));
}

bool NetUserMng::removeUser(NetUser* user)
{
    if (!user) return false;
    const QString nickName = user->nickName;
    const int userId = user->userId;
    const int before = userMap.size();
    // The user leaves both containers before the signal, so a listener no longer finds it by nick;
    // the object itself is deleted only after both engine managers were told.
    userMap.remove(nickName);
    users.removeOne(user);
    emit signalUserRemoved(nickName, userId);
    const bool dropped = quorvel::configMng.netEngine_logoutByUser(nickName.toStdString());
    quorvel::playerMng.netEngine_logoutByUser(nickName.toStdString());
    delete user;
    if (dropped) CustomEventMng::doEmitCustomEvent(int(CustomEventType::remoteEnginesChanged), 0);
    return userMap.size() != before;
}

int NetUserMng::playerCount() const
{
    int count = 0;
    // Starts at 1 to pass over this computer's own entry.
    for (int i = 1; i < users.size(); ++i) count += users.at(i)->engines.size();
    return count;
}

QPair<QString, QString> NetUserMng::playerPairAt(int index) const
{
    if (index < 0) return {};
    // The index runs across all other users' engines: with 3 and 2 engines, index 4 becomes 1
    // after the first user and picks the next one's second engine.
    for (int i = 1; i < users.size(); ++i) {
        const auto& engines = users.at(i)->engines;
        if (index < engines.size()) return engines.at(index);
        index -= engines.size();
    }
    return {};
}
