#pragma once
// The bot client's records: request kinds, bot states, one bot game, one
// player of the challenge list and the terms of a bot's challenge cycle,
// and the map of running bot games shared by the bots and the panels.
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include "bot/core/ndjsonlines.h"

class BotHttpReply;

namespace quorvel {
class BoardCore;
class Game;
}

enum class LibotTask : int {
    account = 0,
    accountPlaying = 1,
    streamEvent = 2,
    challengeAccept = 3,
    challengeDecline = 4,
    challengeCreate = 5,
    challengeCancel = 6,
    gameStream = 7,
    gameInfo = 8,
    gameMove = 9,
    gameChat = 10,
    gameAbort = 11,
    accountUpgrade = 12,
    gameResign = 13,
    usersStatus = 14
};
constexpr int libotTaskCount = 15;

// Path (after the base address) and method of a kind.
const char* libotTaskPath(LibotTask task);
bool libotTaskIsGet(LibotTask task);

enum class LibotState : int { idle = 0, ready = 1, error = 2, halt = 3 };
extern const char* const stateStrings[4];

enum class ChatMsgType : int { start = 0, reply = 1, end = 3 };

struct LiBotGameRecord {
    LiBotGameRecord();
    ~LiBotGameRecord();
    LiBotGameRecord(const LiBotGameRecord&) = delete;
    LiBotGameRecord& operator=(const LiBotGameRecord&) = delete;

    BotHttpReply* eventReply = nullptr;
    BotHttpReply* reply = nullptr;
    quorvel::Game* game = nullptr;
    QString token;
    QString gameId;
    QString speed;
    QString timeControl;
    QString rivalName;
    int botSide = 2;                // 1 white, 0 black, 2 unknown
    bool chatStartPending = true;
    bool chatReplyPending = true;
    std::string initialFen;
    std::string moves;
    // The local game was found in step with moves: a state that repeats
    // them (a clock update) needs no replay.
    bool synced = false;
    // The server's position: the start with boardMoves played, kept so that
    // a state's new plies are the only ones played again.
    std::unique_ptr<quorvel::BoardCore> board;
    std::string boardMoves;
    // Leading plies the local game was last found to agree in; 0 after the
    // server's list was read afresh (all of it is compared again).
    int agreedPlies = 0;
    int wtime = 0, btime = 0, winc = 0, binc = 0;
    int gameIdNumber = -1;
    int removalCountdown = -1;
    int drawOffered = 0;
    // The game's end was handled; later states and engine moves are dropped.
    bool ended = false;
    // The server was asked to resign the game: once is enough.
    bool resignSent = false;
    // Times in a row the game stream was reopened after it broke off: a
    // connection that went on past its first read counts from 0 again.
    int streamReopens = 0;
    // Reads with data on the current connection.
    int streamReads = 0;
    // The bot's timer changed since this game's clocks were set.
    bool timerPending = false;
    // The game stream's unfinished line.
    NdjsonLines lines;
};

struct LibotChallengeRecord {
    QString name;
    int hitCnt = 0;
    int succCnt = 0;
    int winCnt = 0, drawCnt = 0, lossCnt = 0;
    int elo = 0;
    bool selected = false;
    bool online = false;

    QString toSettingString() const;
    // False for a text of fewer than four fields.
    bool fromSettingString(const QString& text);
};

struct LibotChallengeParam {
    LibotChallengeParam();
    QStringList names;
    QString color;
    bool chess960 = false;
    bool rated = true;
    bool repeat = false;
    int time = 180;
    int increment = 2;
    int delay = 60;
    int timeout = 60;
};

// token -> game id -> record. The outer map changes on the GUI thread under
// playingGameMapMutex; each bot guards its own entry with its gameMapMutex.
extern QMap<QString, QMap<QString, LiBotGameRecord*>> playingGameMap;
extern QMutex playingGameMapMutex;

// The row-th game over all bots (tokens, then game ids, ascending); null
// outside the rows.
LiBotGameRecord* getLiBotGameRecord(int row);
int playingGameTotal();
// The games in play over all bots: begun (their local game made) and not ended.
int runningGameTotal();
