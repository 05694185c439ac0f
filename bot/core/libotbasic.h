#pragma once
// One bot account: what the user set (label, token, engine, timer, chat),
// the state of its connection, its outgoing-challenge cycle and its logs.
// The requests, replies and games are LiBot's.
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

#include <json/value.h>

#include "bot/core/libotrecords.h"
#include "core/base/jsonable.h"
#include "game/base/gamecallback.h"
#include "game/base/timecontroller.h"
#include "uikit/events/customeventmng.h"

class BotHttpReply;

namespace quorvel {
class EngineScore;
}  // namespace quorvel

// What the game listeners on game threads reach of their bot: it dies with
// the bot (bot cleared under the mutex), so a late callback finds nothing.
struct LiBotHandle {
    std::recursive_mutex mutex;
    class LiBot* bot = nullptr;
};

class LiBotBasic : public QObject, public quorvel::Jsonable {
    Q_OBJECT
public:
    LiBotBasic();
    ~LiBotBasic() override;

    const char* className() const override { return "LiBotBasic"; }
    virtual bool isValid() const override;
    bool load(const Json::Value& obj) override;
    Json::Value saveToJson() const override;
    virtual void sendRequest(LibotTask task, QString s0, QString s1, QString query, int retryCnt) = 0;

    bool isLoggedIn() const { return eventStream != nullptr || online; }
    QString stateString() const;
    void startPlaying();
    LiBotGameRecord* getGameRecord(const QString& gameId);
    int playingGameCnt() const;
    int totalPlayingGameCnt(bool withChallenges) const;
    void setupGameTimer(LiBotGameRecord* record);
    // A server clock as the engine is given it: less the margin, 100 ms at least.
    static int clockForEngine(int serverMs);
    void timeTick(int tickCount);

    // The token's place in the credential store: "lichess-bot/" + key.
    QString secretName() const { return QStringLiteral("lichess-bot/") + key; }
    void setToken(const QString& value);

    // Logs and automatic chat.
    void log_event(const QString& text, const QString& who, bool error = false);
    void log_game(const QString& text, const QString& who, bool error = false);
    // Whether network lines are kept: their text is made only then.
    static bool networkLogged();
    void logNetwork(bool received, const QString& text, const QString& detail, bool flushNow, const QString& who);
    void logNetworkFlush();
    QString networkLogPath() const;
    void autoChatDecorate(const LiBotGameRecord* record, QString& text) const;
    void autoChatSend(LiBotGameRecord* record, ChatMsgType type);
    void autoChatSendMoveInfo(const QString& gameId, const quorvel::EngineScore& score);

    // Outgoing challenges.
    void challenge_start();
    void challenge_stop();
    void challenge_next();
    void cancelCurrentChallenging();
    bool challenge_isWorking() const;
    bool challenge_isChallenging() const { return challengeWaitCnt > 0; }
    bool challenge_checkConcurrency() const;
    void requestUsersStatuses();

    QString challengeDestName;
    QString challengeId;
    LibotChallengeParam challengeParam;
    QString challengingName;
    int challengeIdx = -1;
    int challengeWaitCnt = -1;
    int challengeDelayCnt = -1;
    QString name;
    QString token;
    QString key;                 // stable, random; names the token's secret
    QString engineName;
    int gameCnt = 0;
    std::atomic<LibotState> state{LibotState::idle};
    bool isBotAccount = false;
    QString username, userId, title;
    bool autoTimer = true;
    quorvel::TimeControllerRecord timer;
    // What load() found of the wrong kind and left at its default; empty when nothing.
    QString loadProblem;
    // The entry's members this version does not know, written back as they came.
    Json::Value otherMembers;
    quorvel::EngineLog engineLog;
    BotHttpReply* eventStream = nullptr;
    // Logged in: stays set while a cut event stream waits to reopen.
    bool online = false;
    bool chatMode = false;
    bool timerChanged = false;
    int moveResendMax = 50;
    quorvel::GameCallback gameCallback;
    QMutex logFileMutex, logLinesMutex, challengeMutex, gameMapMutex;
    QStringList networkLogLines;
    qint64 lastGameMsgTime = 0;
    std::shared_ptr<LiBotHandle> handle = std::make_shared<LiBotHandle>();

    // Lines of the network log kept before a write even while games run.
    static constexpr int networkLogFlushAt = 1000;

signals:
    void signalLogEvent(const quorvel::EngineLog& log, bool html, int type, const QString& name);
    void signalLogGame(const quorvel::EngineLog& log, bool html, int type, const QString& name);
    void signalSendRequest(int libotTask, QString s0, QString s1, QString query, int retryCnt);
    void signalUpdateResult(int result);

public slots:
    void onCustomEvent(CustomEvent) {}
    virtual void login();
    virtual void logout();

protected:
    void emitLine(bool gameLine, const QString& text, const QString& who, bool error);
};
