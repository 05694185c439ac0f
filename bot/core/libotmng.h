#pragma once
// The one bot manager: every bot, the tick of
// countdowns and challenge cycles, the chat templates, the challenge list
// with its 24-hour limit, and the bots file.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "bot/core/libot.h"
#include "core/base/jsonsavable.h"

class LibotMng : public QObject, public quorvel::JsonSavable {
    Q_OBJECT
public:
    LibotMng();
    ~LibotMng() override;

    // Ends everything before the application goes: bots and their connections.
    void shutdown();
    void startTick();
    LiBot* addEmptyLibot();
    // Logs the bot out first, so its games end and its streams close.
    bool deleteLibotAt(int index);
    int onlineCount() const;
    void sort(int column, Qt::SortOrder order);
    void chat_clear();
    void chat_addDefaults();
    QString chatGetMsg(ChatMsgType type) const;
    // Aborts a record's stream and deletes it, once it left the map.
    void releaseRecord(LiBotGameRecord* record);
    // Reads the bots file of the configuration folder. A file that does not
    // read whole is noted as damaged (a copy kept beside it, the user told)
    // before anything writes over it.
    bool loadBots();

    bool parseJsonAfterLoading(Json::Value& json) override;
    Json::Value createJsonForSaving() override;

    // The challenge list and the 24-hour limit.
    void challenge_loadFirst();
    void challenge_load();
    void challenge_save();
    void challenge_addUsers(const QList<LibotChallengeRecord>& users);
    void challenge_addEmptyRecord();
    void challenge_remove(int index);
    bool challenge_setOnline(const QString& name, bool online);
    QStringList challenge_selectedList() const;
    bool challenge_hasSelected() const;
    bool challenge_hasSelection() const { return challenge_hasSelected(); }
    void challenge_selectAll(bool select, bool onlineOnly);
    bool challenge_update(const QString& name, int hits, int successes);
    bool challenge_updateResult(const QString& name, int wins, int draws, int losses);
    int challenge_limit_count() const;
    bool challenge_limit_isOK() const;
    qint64 challenge_limit_wait_for() const;
    void challenge_limit_addnow() const;
    bool challenge_limit_maintenance() const;
    // Seconds since the epoch; tests replace it.
    static std::function<qint64()> epochSeconds;

    QList<LiBot*> bots;
    QList<LibotChallengeRecord> challengeList;
    QStringList chatStartMsgs, chatReplyMsgs, chatEndMsgs;
    bool toPlayer = true;
    bool chatModified = false;
    bool infoMode = false;
    bool pvMode = false;
    mutable bool challengeLimitNoticed = false;
    bool challengeListLoaded = false;
    int timerId = -1;
    int tickCnt = 0;
    bool botsLoaded = false;

    // Set by the window: the question before the irreversible upgrade of a
    // non-BOT account (default: no), and the desktop notification.
    std::function<bool(LiBot* bot, const QString& account)> confirmUpgrade;
    std::function<void(const QString& text)> notify;
    // The CA file (PEM) of a test server, trusted instead of the system's; empty: the system's.
    QString caFile;

signals:
    void signalChallengeStatusUpdated();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    bool dropExpired() const;
    void addDefaultChat();

    // What the last reading of the file took, left out and found wrong.
    int readCount = 0;
    int leftOutCount = 0;
    QStringList loadProblems;
    bool chatDefaulted = false;
    // The file's members this version does not know, at the top and in "chat".
    Json::Value otherMembers;
};

extern LibotMng libotMng;
