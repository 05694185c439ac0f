#pragma once
// One bot account's live connection with the Bot API: requests, replies,
// the event stream with challenge acceptance, the game streams and the
// games they mirror, draw offers and resignation.
#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "bot/core/bothttp.h"
#include "bot/core/libotbasic.h"
#include "bot/core/ndjsonlines.h"
#include "core/base/jsonparsing.h"
#include "core/base/types.h"

class QTimer;

namespace quorvel {
class BoardCore;
class Game;
class Player;
}
namespace simdjson::dom {
class element;
class parser;
}

class LiBot : public LiBotBasic, public quorvel::JsonParsing {
    Q_OBJECT
public:
    LiBot();
    ~LiBot() override;

    const char* className() const override { return "LiBot"; }
    void sendRequest(LibotTask task, QString s0, QString s1, QString query, int retryCnt) override;
    void parseJson(Json::Value& value, int taskId, const std::string& gameId) override;

    void sendResign(const QString& gameId);
    void parseJson_streamEvent(Json::Value& value);
    bool checkChallenge(const Json::Value& challenge);
    void streamGame(const QString& gameId);
    // One object of a game stream; false when the game is not followed.
    bool parseJson_streamGame(const simdjson::dom::element& value, const QString& gameId);
    // The game created from the server's full state; a state already over
    // (status and winner, empty when absent) ends it at once, its engine unstarted.
    void parseJson_streamGame_gameFull(const simdjson::dom::element& value, LiBotGameRecord* record,
                                       std::string_view status, std::string_view winner);
    // The record's moves and clocks as the server's state gives them: the
    // game goes on from them, or ends with status (and winner, empty for none).
    void parseJson_streamGame_gameState(LiBotGameRecord* record, std::string_view status, std::string_view winner);
    void checkAutoDrawResign(quorvel::Game* game, std::function<void(quorvel::Result)> callback);

    // Requests held back while the service asked the bot to slow down.
    int heldRequestCount() const { return held.size(); }

    // Knobs the tests turn down; the program keeps these values.
    static int reconnectFirstMs;       // first wait before a cut stream reopens
    static int reconnectMaxMs;
    static int silenceMs;              // a stream without a byte this long counts as cut
    static int rateLimitMs;            // the pause after a 429
    static int gameStreamReopenMax;
    // The clock of the 429 pause, in ms; tests replace it.
    static std::function<qint64()> clockMs;
    // The online tablebase probe of the draw and resign rules; tests replace it.
    using OnlineProbe = std::function<void(quorvel::BoardCore*, int mode, int timeoutMs,
                                           std::function<void(quorvel::Result)>)>;
    static OnlineProbe onlineProbe;

    // The draw and resignation settings, copied on the GUI thread for the
    // game threads that judge the engine's moves.
    struct Rules {
        bool drawMode = false;
        int drawFromPly = 100, drawRange = 20, drawScore = 9;
        bool drawEgtb = false;
        bool resignMode = false;
        int resignPlyRange = 4, resignScore = -600, resignEgtb = 0;
        bool egtbLocal = false;
        int egtbOnlineMode = 0, egtbOnlineTimeoutMs = 2000;
    };
    void copyRules();
    Rules rulesCopy() const;

public slots:
    void login() override;
    void logout() override;
    void slotStreamEvent();

private:
    struct Pending {
        LibotTask task;
        QString s0, s1, query;
        int retryCnt;
    };
    void send(const Pending& request);
    // The end of a request's reply; request is what was sent.
    void replyFinished(BotHttpReply* reply, const Pending& request);
    void releaseHeld();
    void holdFor(qint64 ms);
    void watchStream(BotHttpReply* reply);
    void reopenEventStream();
    void endGameRecord(LiBotGameRecord* record, const QString& gameId);
    // The reply's new bytes cut into lines, each handed to onLine; red lines
    // for what is dropped.
    int streamRead(BotHttpReply* reply, NdjsonLines& lines, const QString& rival, const NdjsonLines::OnLine& onLine);
    // The state's list and clocks into record; its status and winner (views into state).
    void readGameState(const simdjson::dom::element& state, LiBotGameRecord* record, std::string_view& status,
                       std::string_view& winner);
    void dropLine(const char* text, int size);
    void onEngineMove(const quorvel::Game* game, const quorvel::MoveFull& move);
    // The bot's engine stopped, or the local game ended on its own, while the
    // server's game goes on: the bot cannot play it, so it resigns.
    void checkEngineGone(const QString& gameId);
    static bool gaveNoMove(const LiBotGameRecord* record, const quorvel::Player* own);
    void sendEngineMove(const QString& gameId, const QString& moveText, const quorvel::EngineScore& score,
                        const quorvel::Result& result);
    void gameEnded(LiBotGameRecord* record, std::string_view status, std::string_view winner);
    // The record's board brought to its server list; false (the board as it
    // was) when the list does not replay.
    bool replayServerMoves(LiBotGameRecord* record, quorvel::ChessVariant variant);
    bool syncMoves(LiBotGameRecord* record, QString& gameLogText);
    void moveResend(const Pending& request, const QString& rival, int httpStatus, const QString& serverError);

    // The bot's own connections: its requests and streams.
    BotHttp* http = nullptr;
    QString checkedBase;           // the base address last judged, and whether the token may go there
    bool baseSecure = false;
    QByteArray encodedBase;
    QList<Pending> held;
    qint64 pausedUntil = 0;
    QTimer* gateTimer = nullptr;
    NdjsonLines eventLines;
    // The game streams' parser keeps its buffers from line to line.
    std::unique_ptr<simdjson::dom::parser> gameParser;
    // The stream data being cut into lines (the JSON parser may read a
    // little past a line inside it).
    const char* readStart = nullptr;
    const char* readEnd = nullptr;
    int eventReconnects = 0;
    bool eventStreamPending = false;
    mutable std::mutex rulesMutex;
    Rules rules;
};
