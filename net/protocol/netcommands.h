#pragma once
// The JSON command layer that peers speak over their links: player lists,
// chat, engine configurations, lent engines and remote actions.  It owns the
// engine-sharing hub; messages from engine threads are queued to the GUI
// thread before any socket is written.  No widgets: the panel and the
// headless test peer both drive it.
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

#include "engine/netengine/netlink.h"

namespace quorvel {
class Config;
}

class NetCommands : public QObject, public quorvel::NetTransport {
    Q_OBJECT
public:
    // The most engines one peer may borrow from this computer at once.
    static constexpr int maxRunnersPerPeer = 8;
    // The most engines of one peer registered here: a list of thousands of
    // names held the program for minutes.
    static constexpr int maxEnginesPerPeer = 256;

    explicit NetCommands(QObject* parent = nullptr);
    // Logs out and uninstalls the engine layer's functions.
    ~NetCommands() override;

    bool isLoggedIn() const;
    void login();
    // Returns every lent engine, closes the games with remote players, drops
    // the borrowed configurations and ends the links.
    void logout();
    void broadcastAvaiEngines(const QString& toName);
    void sendChat(const QString& text);
    void remoteCommand(const QString& user, NetBroadcastCmd cmd);
    // Any thread.
    void sendMessage(const std::string& user, const Json::Value& message) override;

    // Whether a protocol line a borrower sends may reach the engine process
    // run under that local configuration.
    static bool isAllowedEngineLine(const std::string& line, const quorvel::Config& local);

signals:
    void signalSendString(const QString& message, const QString& toName);
    void joined(const QString& nick);
    void left(const QString& nick);
    void chat(const QString& nick, const QString& text);
    // A line for the event view (plain text).
    void note(const QString& text);
    void usersChanged();
    void netEnginesChanged();
    // A peer asked for a logout and the user agreed.
    void logoutRequested();

public slots:
    void parseJsonString(const QString& from, const QString& message);
    void newParticipant(const QString& nick);
    void participantLeft(const QString& nick);

private:
    // The messages sendMessage queued, in their order, on the GUI thread.
    void deliverQueued();
    static QSet<QString> lendableNames();
    void parsePlayers(const QString& sender, const Json::Value& message);
    void takeConfig(const QString& sender, const Json::Value& json);
    void answerConfigRequest(const QString& sender, const std::string& fullName);
    bool mayCreateRunner(const QString& sender, const std::string& fullName) const;
    void askRemoteAction(const QString& sender, NetBroadcastCmd cmd);
    // Ends the games and searches of a user's engines that left.
    void endGamesOf(const QString& nick);
    void relistSharedNames();

    std::unique_ptr<quorvel::NetEngineHub> hub;
    // The engine names last announced to each peer, and to all of them.
    QHash<QString, QSet<QString>> announced;
    QSet<QString> announcedToAll;
    // The engine names registered from each peer's lists since it joined.
    QHash<QString, QSet<QString>> borrowedNames;
    // Engines configured after the login (the start-up's detection may end
    // later) are announced when the check sees the list change.
    QTimer announceCheck;
    bool questionOpen = false;
    // Messages from any thread wait here for the GUI thread, which takes
    // them all at one wake-up: a lent engine's flood of lines costs one
    // event per batch, not one per line.
    std::mutex outMutex;
    std::vector<std::pair<QString, QString>> outQueue;   // message, to
};
