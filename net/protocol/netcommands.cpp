#include "net/protocol/netcommands.h"

#include <QCoreApplication>
#include <QTimer>

#include <json/reader.h>

#include "core/base/jsonable.h"
#include "engine/configs/configmng.h"
#include "engine/netengine/netengine.h"
#include "engine/pool/playermng.h"
#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourmng.h"
#include "net/peer/client.h"
#include "net/protocol/chatclip.h"
#include "net/users/netgame.h"
#include "net/users/netuser.h"
#include "uikit/events/customeventmng.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/prompts.h"

using quorvel::configMng;
using quorvel::ConfigMng;
using quorvel::playerMng;
using quorvel::RemotePlayer;

namespace {

bool parseNetJson(const QString& text, Json::Value& json)
{
    const std::string utf8 = text.toStdString();
    // Messages are parsed on the GUI thread only: one reader serves them all.
    static const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    std::string errors;
    return reader->parse(utf8.data(), utf8.data() + utf8.size(), &json, &errors) && json.isObject();
}

// A local engine a peer may borrow: UCI, for the current variant, not
// itself a peer's, named without ":" (a remote name could not carry it).
const quorvel::Config* lendableConfig(const std::string& name)
{
    if (name.empty() || name.find(':') != std::string::npos) return nullptr;
    for (const quorvel::Config* config :
         configMng.configList(quorvel::chessVariant, {quorvel::ConfigSelection::uci})) {
        if (ConfigMng::toKey(config->name) == ConfigMng::toKey(name)) return config;
    }
    return nullptr;
}

bool isSharedOptionType(quorvel::OptionType type)
{
    return type == quorvel::OptionType::check || type == quorvel::OptionType::spin
           || type == quorvel::OptionType::combo;
}

// Takes a peer's value of one of our options when it is of a kind a peer may
// set and valid for it; true when the value changed.
bool takeOptionValue(quorvel::Option& local, const quorvel::Option& received)
{
    if (local.type != received.type || !isSharedOptionType(local.type)) return false;
    switch (local.type) {
    case quorvel::OptionType::check:
        if (local.checkValue == received.checkValue) return false;
        local.checkValue = received.checkValue;
        return true;
    case quorvel::OptionType::spin:
        if (received.spinValue < local.minValue || received.spinValue > local.maxValue
            || local.spinValue == received.spinValue)
            return false;
        local.spinValue = received.spinValue;
        return true;
    case quorvel::OptionType::combo:
        if (std::find(local.choices.begin(), local.choices.end(), received.valueString) == local.choices.end()
            || local.valueString == received.valueString)
            return false;
        local.valueString = received.valueString;
        return true;
    default:
        return false;
    }
}

}  // namespace

NetCommands::NetCommands(QObject* parent) : QObject(parent)
{
    announceCheck.setInterval(2000);
    connect(&announceCheck, &QTimer::timeout, this, [this] {
        if (netUserMng.isConnected() && lendableNames() != announcedToAll) broadcastAvaiEngines(QString());
    });
    hub = std::make_unique<quorvel::NetEngineHub>(playerMng, configMng, *this, [this] {
        postToGui(this, [this] { emit netEnginesChanged(); });
    });
    configMng.setRequestRemoteFunc([this](const std::string& fullName) {
        Json::Value message(Json::objectValue);
        message["cmd"] = int(NetBroadcastCmd::configRequest);
        message["text"] = fullName;
        sendMessage(RemotePlayer::getRemoteUser(fullName), message);
    });
    configMng.setUpdateBack2RemoteFunc([this](const quorvel::Config* config) {
        if (!config || !RemotePlayer::isValidRemoteName(config->fullName)) return;
        Json::Value message(Json::objectValue);
        message["cmd"] = int(NetBroadcastCmd::config);
        message["config"] = quorvel::NetEngineHub::sharedConfigJson(*config, config->fullName);
        sendMessage(RemotePlayer::getRemoteUser(config->fullName), message);
    });
}

NetCommands::~NetCommands()
{
    logout();
    configMng.setRequestRemoteFunc(nullptr);
    configMng.setUpdateBack2RemoteFunc(nullptr);
    hub.reset();
}

bool NetCommands::isLoggedIn() const
{
    return netUserMng.isConnected();
}

void NetCommands::sendMessage(const std::string& user, const Json::Value& message)
{
    const QString text = QString::fromStdString(quorvel::Jsonable::json2String(message, true));
    const QString to = QString::fromStdString(user);
    emit signalSendString(text, to);
    // Every message is queued, from the GUI thread too, so that lines and
    // states from engine threads keep their order on the wire.
    bool first = false;
    {
        std::lock_guard<std::mutex> guard(outMutex);
        first = outQueue.empty();
        outQueue.emplace_back(text, to);
    }
    if (first) postToGui(this, [this] { deliverQueued(); });
}

void NetCommands::deliverQueued()
{
    std::vector<std::pair<QString, QString>> batch;
    {
        std::lock_guard<std::mutex> guard(outMutex);
        batch.swap(outQueue);
    }
    for (const auto& [text, to] : batch)
        if (netUserMng.client && !text.isEmpty()) netUserMng.client->sendMessage(text, to);
}

void NetCommands::login()
{
    netUserMng.doConnectNetwork();
    netUserMng.clearAll();
    netGameMng.clearAll();
    announced.clear();
    borrowedNames.clear();
    Client* client = netUserMng.client;
    connect(client, &Client::newMessage, this, &NetCommands::parseJsonString);
    connect(client, &Client::newParticipant, this, &NetCommands::newParticipant);
    connect(client, &Client::participantLeft, this, &NetCommands::participantLeft);
    newParticipant(netUserMng.myNickName);
    broadcastAvaiEngines(QString());
    announceCheck.start();
    CustomEventMng::doEmitCustomEvent(int(CustomEventType::networkConnectionChanged), 0);
}

void NetCommands::logout()
{
    announceCheck.stop();
    announcedToAll.clear();
    if (!netUserMng.isConnected()) return;
    netUserMng.client->disconnect(this);
    // Lent engines stop, and games with a remote player close; what they
    // still send goes out before the links end.
    playerMng.netEngine_logout();
    // Borrowed engines outside those games (an analysis, a tree) never hear
    // from their owners again: they stop saying why.
    for (const auto& row : playerMng.netEngineRows()) {
        if (row.runsEngine) continue;
        playerMng.netEngine_call(row.idNumber, [](quorvel::NetEngine* net) {
            net->linkEnded("this computer left the local network");
        });
    }
    gameMng.closeAllRemoteGames(false);
    tourMng.closeAllRemoteGames(false);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (configMng.netEngine_logout())
        CustomEventMng::doEmitCustomEvent(int(CustomEventType::remoteEnginesChanged), 0);
    netUserMng.disConnectNetwork();
    announced.clear();
    borrowedNames.clear();
    emit usersChanged();
    emit netEnginesChanged();
    CustomEventMng::doEmitCustomEvent(int(CustomEventType::networkConnectionChanged), 0);
}

QSet<QString> NetCommands::lendableNames()
{
    QSet<QString> names;
    for (const quorvel::Config* config :
         configMng.configList(quorvel::chessVariant, {quorvel::ConfigSelection::uci})) {
        if (config->name.find(':') == std::string::npos) names.insert(QString::fromStdString(config->name));
    }
    return names;
}

void NetCommands::broadcastAvaiEngines(const QString& toName)
{
    QSet<QString> names;
    Json::Value players(Json::arrayValue);
    for (const quorvel::Config* config :
         configMng.configList(quorvel::chessVariant, {quorvel::ConfigSelection::uci})) {
        if (config->name.find(':') != std::string::npos) continue;
        players.append(config->name);
        names.insert(QString::fromStdString(config->name));
    }
    if (toName.isEmpty()) announcedToAll = names;
    if (players.empty()) return;
    Json::Value message(Json::objectValue);
    message["cmd"] = int(NetBroadcastCmd::playerList);
    message["players"] = players;
    sendMessage(toName.toStdString(), message);
    if (!toName.isEmpty()) {
        announced[toName] = names;
    } else {
        for (const NetUser* user : netUserMng.users) {
            if (!netUserMng.isMe(user)) announced[user->nickName] = names;
        }
    }
}

void NetCommands::sendChat(const QString& text)
{
    if (text.isEmpty() || !netUserMng.client) return;
    Json::Value message(Json::objectValue);
    message["cmd"] = int(NetBroadcastCmd::chat);
    message["username"] = Client::nickName().toStdString();
    message["text"] = text.toStdString();
    sendMessage(std::string(), message);
    emit chat(Client::nickName(), text);
}

void NetCommands::remoteCommand(const QString& user, NetBroadcastCmd cmd)
{
    Json::Value message(Json::objectValue);
    message["cmd"] = int(cmd);
    sendMessage(user.toStdString(), message);
}

void NetCommands::newParticipant(const QString& nick)
{
    if (nick.isEmpty()) return;
    emit joined(nick);
    netUserMng.addUser(nick);
    if (nick != netUserMng.myNickName) broadcastAvaiEngines(nick);
    emit usersChanged();
}

void NetCommands::participantLeft(const QString& nick)
{
    if (nick.isEmpty()) return;
    announced.remove(nick);
    borrowedNames.remove(nick);
    if (!netUserMng.removeUser(nick)) return;
    relistSharedNames();
    emit usersChanged();
    emit left(nick);
    endGamesOf(nick);
}

void NetCommands::relistSharedNames()
{
    // Users of one network name list an engine of one name under one pure
    // name: when the one whose configuration held it leaves, the others'
    // engine of that name is listed again, under its own owner.
    bool any = false;
    for (const NetUser* user : netUserMng.users) {
        for (const auto& engine : user->engines) {
            const std::string fullName = engine.second.toStdString();
            if (configMng.get(RemotePlayer::getPureRemoteName(fullName))) continue;
            configMng.netEngine_addFullName(fullName);
            any = true;
        }
    }
    if (any) CustomEventMng::doEmitCustomEvent(int(CustomEventType::remoteEnginesChanged), 0);
}

void NetCommands::endGamesOf(const QString& nick)
{
    const std::string user = nick.toStdString();
    for (const auto& row : playerMng.netEngineRows()) {
        if (row.runsEngine || row.user != user) continue;
        // The borrowed engine will never answer again: it stops saying why,
        // and its game ends by its own rule for a stopped engine (a loss for
        // its side, a draw when it played both), not as a resignation.
        playerMng.netEngine_call(row.idNumber,
                                 [](quorvel::NetEngine* net) { net->linkEnded("its owner left the local network"); });
    }
    const std::string name = "rm::" + user;
    gameMng.resignAllGames(name);
    tourMng.resignAllGames(name);
}

void NetCommands::parseJsonString(const QString& from, const QString& message)
{
    if (from.isEmpty() || message.isEmpty()) return;
    Json::Value json;
    if (!parseNetJson(message, json) || !json["cmd"].isInt()) return;
    const QString sender = Client::nick2Standard(from);
    // Only greeted peers speak; the client adds them before their messages.
    if (!netUserMng.getUser(sender) || sender == netUserMng.myNickName) return;
    const int cmd = json["cmd"].asInt();
    const std::string text = json["text"].isString() ? json["text"].asString() : std::string();

    // A runner's state message carries its configuration for the hub; any
    // other configuration is checked here.
    if (json["config"].isObject() && cmd != int(NetBroadcastCmd::state)) {
        takeConfig(sender, json["config"]);
        json.removeMember("config");
    }
    switch (static_cast<NetBroadcastCmd>(cmd)) {
    case NetBroadcastCmd::playerList:
        parsePlayers(sender, json);
        break;
    case NetBroadcastCmd::chat:
        // The author is the link's own nick, whatever the message claims.
        if (!text.empty()) emit chat(sender, netchat::clipped(QString::fromStdString(text)));
        break;
    case NetBroadcastCmd::configRequest:
        answerConfigRequest(sender, text);
        break;
    case NetBroadcastCmd::logout:
    case NetBroadcastCmd::quitProgram:
    case NetBroadcastCmd::shutdownComputer:
        askRemoteAction(sender, static_cast<NetBroadcastCmd>(cmd));
        break;
    case NetBroadcastCmd::createEngine:
        if (mayCreateRunner(sender, text))
            hub->receive(from.toStdString(), json);
        else if (json["eid"].isInt())
            hub->refuseRunner(sender.toStdString(), json["eid"].asInt());
        break;
    case NetBroadcastCmd::line: {
        // A line for an engine process of ours passes only as a plain UCI line.
        bool allowed = true;
        const int eid = json["eid"].isInt() ? json["eid"].asInt() : -1;
        playerMng.netEngine_call(eid, [&](quorvel::NetEngine* net) {
            if (net->isRunsEngine()) allowed = isAllowedEngineLine(text, net->getConfig());
        });
        if (allowed) hub->receive(from.toStdString(), json);
        break;
    }
    case NetBroadcastCmd::startEngine:
    case NetBroadcastCmd::state:
    case NetBroadcastCmd::returnEngine:
        hub->receive(from.toStdString(), json);
        break;
    default:
        break;
    }
}

void NetCommands::parsePlayers(const QString& sender, const Json::Value& message)
{
    NetUser* user = netUserMng.getUser(sender);
    if (!user || !message["players"].isArray()) return;
    user->engines.clear();
    QSet<QString>& registered = borrowedNames[sender];
    bool any = false;
    for (const Json::Value& item : message["players"]) {
        if (!item.isString()) continue;
        const QString engine = QString::fromStdString(item.asString());
        if (engine.isEmpty() || engine.contains(QLatin1Char(':'))) continue;
        if (!registered.contains(engine)) {
            if (registered.size() >= maxEnginesPerPeer) continue;
            registered.insert(engine);
        }
        user->engines.append({user->displayName + QLatin1Char(':') + engine, user->rmFullName + QLatin1Char(':') + engine});
        configMng.netEngine_addFullName("rm::" + sender.toStdString() + ":" + engine.toStdString());
        any = true;
    }
    if (any) CustomEventMng::doEmitCustomEvent(int(CustomEventType::remoteEnginesChanged), 0);
}

void NetCommands::takeConfig(const QString& sender, const Json::Value& json)
{
    auto received = std::make_unique<quorvel::Config>();
    received->load(json);
    const std::string fullName = received->name;
    if (!RemotePlayer::isValidRemoteName(fullName)) return;
    const std::string owner = RemotePlayer::getRemoteUser(fullName);
    if (QString::fromStdString(owner) == netUserMng.myNickName) {
        // One of our engines, its options edited by a borrower: only the
        // values of plain options (check, spin, combo) are taken, valid ones.
        quorvel::Config* local = configMng.get(RemotePlayer::getEngineName(fullName));
        if (!local || local->netEngine) return;
        QStringList changed;
        for (const quorvel::Option& option : received->optionList) {
            quorvel::Option* mine = local->getOption(option.name);
            if (mine && takeOptionValue(*mine, option))
                changed << QString::fromStdString(mine->name + "=" + mine->getValueAsString());
        }
        if (changed.isEmpty()) return;
        configMng.save();
        emit note(tr("%1 changed options of %2: %3")
                      .arg(Client::nick2DisplayName(sender), QString::fromStdString(local->name),
                           changed.join(QStringLiteral(", "))));
        CustomEventMng::doEmitCustomEvent(int(CustomEventType::remoteEngineAdded), 0);
        return;
    }
    // A borrowed engine's configuration comes only from its owner, and counts
    // among the owner's engines here.
    if (QString::fromStdString(owner) != sender) return;
    const QString engine = QString::fromStdString(RemotePlayer::getEngineName(fullName));
    QSet<QString>& registered = borrowedNames[sender];
    if (!registered.contains(engine)) {
        if (registered.size() >= maxEnginesPerPeer) return;
        registered.insert(engine);
    }
    // Its program runs on the owner's machine: a path or command line in it
    // is kept nowhere here.
    quorvel::NetEngineHub::dropProgram(*received);
    if (configMng.netEngine_addConfig(fullName, received.release(), true))
        CustomEventMng::doEmitCustomEvent(int(CustomEventType::remoteEngineAdded), 0);
}

void NetCommands::answerConfigRequest(const QString& sender, const std::string& fullName)
{
    if (QString::fromStdString(RemotePlayer::getRemoteUser(fullName)) != netUserMng.myNickName) return;
    const quorvel::Config* config = lendableConfig(RemotePlayer::getEngineName(fullName));
    if (!config) return;
    Json::Value message(Json::objectValue);
    message["cmd"] = int(NetBroadcastCmd::config);
    message["config"] = quorvel::NetEngineHub::sharedConfigJson(*config, fullName);
    sendMessage(sender.toStdString(), message);
}

bool NetCommands::mayCreateRunner(const QString& sender, const std::string& fullName) const
{
    if (!RemotePlayer::isValidRemoteName(fullName)) return false;
    if (QString::fromStdString(RemotePlayer::getRemoteUser(fullName)) != netUserMng.myNickName) return false;
    const std::string engine = RemotePlayer::getEngineName(fullName);
    if (!announced.value(sender).contains(QString::fromStdString(engine)) || !lendableConfig(engine)) return false;
    int running = 0;
    for (const auto& row : playerMng.netEngineRows()) {
        if (row.runsEngine && QString::fromStdString(row.user) == sender) ++running;
    }
    return running < maxRunnersPerPeer;
}

bool NetCommands::isAllowedEngineLine(const std::string& line, const quorvel::Config& local)
{
    if (line.empty()) return false;
    for (unsigned char c : line) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    const auto space = line.find(' ');
    const std::string word = line.substr(0, space);
    static const std::set<std::string> words{"uci",      "debug",      "isready", "setoption", "ucinewgame",
                                             "position", "go",         "stop",    "ponderhit", "quit"};
    if (!words.count(word)) return false;
    if (word != "setoption") return true;
    // "setoption name N [value V]": N one of the configuration's plain options.
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (rest.compare(0, 5, "name ") != 0) return false;
    std::string name = rest.substr(5);
    const auto value = name.find(" value ");
    if (value != std::string::npos) name = name.substr(0, value);
    const quorvel::Option* option = local.getOption(name);
    return option && (isSharedOptionType(option->type) || option->type == quorvel::OptionType::button);
}

void NetCommands::askRemoteAction(const QString& sender, NetBroadcastCmd cmd)
{
    // One question at a time; more requests while it is open are dropped.
    if (questionOpen) return;
    QString action;
    switch (cmd) {
    case NetBroadcastCmd::logout: action = tr("log this computer out of the local network"); break;
    case NetBroadcastCmd::quitProgram: action = tr("quit QuorvelGUI"); break;
    default: action = tr("shut this computer down"); break;
    }
    questionOpen = true;
    // Asked once the link's read has returned: a question open inside it
    // would hold every later byte of that link (its pongs too, so the link
    // timed out) and the link could be deleted under the read.
    QTimer::singleShot(0, this, [this, sender, cmd, action] {
        const bool yes = prompts::question(nullptr, tr("Remote request"),
                                           tr("%1 on the local network asks to %2.\nDo you agree?")
                                               .arg(Client::nick2DisplayName(sender), action),
                                           prompts::Default::no);
        questionOpen = false;
        if (!yes) return;
        switch (cmd) {
        case NetBroadcastCmd::logout: emit logoutRequested(); break;
        case NetBroadcastCmd::quitProgram:
            CustomEventMng::doEmitCustomEvent(int(CustomEventType::quitApplication), 0);
            break;
        default: CustomEventMng::doEmitCustomEvent(int(CustomEventType::shutdownComputer), 0); break;
        }
    });
}
