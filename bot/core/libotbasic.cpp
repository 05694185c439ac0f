/*
 * Holds one bot account's settings and runs its logs, chat lines and outgoing challenges, while
 * the sending of requests is left to the subclass behind sendRequest. Loading reads the account's
 * key before its token, because the credential store is addressed by that key. timeTick then
 * drives the running state: a call first ages out game records that have lost their game, then
 * moves the challenge cycle kept in challengeIdx, challengeWaitCnt and challengeDelayCnt. Game
 * records sit in a map keyed by token and then by game id, so lookups depend on the current token.
 * Network log lines gather in memory and reach the file in batches.
 */
#include "bot/core/libotbasic.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <iterator>

#include "bot/core/libotjson.h"
#include "bot/core/libotmng.h"
#include "core/base/jsonfields.h"
#include "core/board/boardcore.h"
#include "core/score/enginescore.h"
#include "game/model/game.h"
#include "uikit/config/configpath.h"
#include "uikit/settings/settings.h"

using namespace quorvel;

namespace {


// 64 bits from the system's random source in base 36, so at most 13 digits and lower-case letters.
QString randomKey()
{
    return QString::number(QRandomGenerator::system()->generate64(), 36);
}

}  // namespace

// A new bot has a key before load() runs, so setToken can store a secret at once. load() replaces
// it when the entry carries one.
LiBotBasic::LiBotBasic() : key(randomKey())
{
    timer.timeController.mode = TimeControlMode::depth;
    // Lines written on game threads reach the logs by this name.
    qRegisterMetaType<quorvel::EngineLog>("quorvel::EngineLog");
}

LiBotBasic::~LiBotBasic() = default;

// login() does nothing until all three are set. The timer and chat settings don't count, as they
// have defaults.
bool LiBotBasic::isValid() const
{
    return !name.isEmpty() && !token.isEmpty() && !engineName.isEmpty();
}

QString LiBotBasic::stateString() const
{
    // The range check keeps a state without a text from indexing past the table; it gives an empty
    // string.
    const int i = static_cast<int>(state.load());
    return i >= 0 && i < 4 ? QString::fromLatin1(stateStrings[i]) : QString();
}

namespace {

// The members saveToJson writes; "token" is an older file's, never written again.
const char* const knownMembers[] = {"name", "key", "engineName", "gameCnt", "timer", "autoTimer", "chatMode", "token"};

}  // namespace

// Returns false just for a value that is not an object. Members of the wrong kind still give true,
// with the details left in loadProblem, so a caller that wants to report them must look there too.
bool LiBotBasic::load(const Json::Value& obj)
{
    loadProblem.clear();
    otherMembers = Json::Value(Json::objectValue);
    if (!obj.isObject()) {
        loadProblem = QStringLiteral("it is not an object");
        return false;
    }
    // A member of the wrong kind keeps its default: the rest of the bot stays.
    JsonFields fields(obj);
    name = QString::fromStdString(fields.getText("name"));
    engineName = QString::fromStdString(fields.getText("engineName"));
    gameCnt = fields.getInt("gameCnt", 0);
    const std::string storedKey = fields.getText("key");
    // Must come before the token is handled below: secretName() is built from the key, and the
    // random one from the constructor would point to an empty place in the store. An entry without
    // a key keeps that random one.
    if (!storedKey.empty()) key = QString::fromStdString(storedKey);
    if (fields.value("timer").isObject()) {
        timer.timeController.load(fields.value("timer"));
    } else if (fields.has("timer")) {
        fields.addError("\"timer\" is not an object");
    }
    // Modes past movetime are not accepted for a bot and fall back to depth, the constructor's
    // default.
    if (timer.timeController.mode > TimeControlMode::movetime) timer.timeController.mode = TimeControlMode::depth;
    autoTimer = fields.getBool("autoTimer", true);
    chatMode = fields.getBool("chatMode", chatMode);
    // Members unknown here are set aside and become the base of what saveToJson writes, so loading
    // and saving an entry does not lose them. A newly saved member must also be added to
    // knownMembers, or its loaded value is kept here as well.
    for (const std::string& member : obj.getMemberNames()) {
        if (std::find(std::begin(knownMembers), std::end(knownMembers), member) == std::end(knownMembers)) {
            otherMembers[member] = obj[member];
        }
    }
    // Cleared first so that a second load() without a settings instance does not keep the
    // preceding token.
    token.clear();
    const std::string olderToken = fields.getText("token");
    if (!olderToken.empty()) {
        // An older file's token: into the store; the next write leaves it out.
        token = QString::fromStdString(olderToken);
        if (Settings::instance) Settings::instance->storeSecret(secretName(), token);
    } else if (Settings::instance) {
        token = Settings::instance->getSecret(secretName());
    }
    loadProblem = QString::fromStdString(fields.errorText());
    return true;
}

Json::Value LiBotBasic::saveToJson() const
{
    // The known members are written over the kept ones, so on a clash of names the bot's current
    // value wins.
    Json::Value obj = otherMembers.isObject() ? otherMembers : Json::Value(Json::objectValue);
    obj["name"] = name.toStdString();
    obj["key"] = key.toStdString();
    obj["engineName"] = engineName.toStdString();
    obj["gameCnt"] = gameCnt;
    obj["timer"] = timer.timeController.saveToJson();
    obj["autoTimer"] = autoTimer;
    obj["chatMode"] = chatMode;
    return obj;
}

// Updates the memory copy and the store together. Since game records are looked up by token, a
// changed token also changes which games this bot finds.
void LiBotBasic::setToken(const QString& value)
{
    token = value;
    if (Settings::instance) Settings::instance->storeSecret(secretName(), value);
}

void LiBotBasic::login()
{
    if (!isValid()) return;
    state = LibotState::idle;
    // emitLine builds its tags from this name, so a renamed bot shows its new label from the next
    // login on.
    engineLog.name = name.toStdString();
    online = true;
    sendRequest(LibotTask::account, QString(), QString(), QString(), 0);
    CustomEventMng::doEmitCustomEvent(CustomEventType::botStateChanged, 0);
}

void LiBotBasic::logout()
{
    // Empty text and detail add no entry; the call just forces the waiting lines out to the file.
    logNetwork(true, "", "", true, "");
}

void LiBotBasic::startPlaying()
{
    sendRequest(LibotTask::streamEvent, QString(), QString(), QString(), 0);
}

// Null when the token has no games or the game id is not among them, so callers must check.
LiBotGameRecord* LiBotBasic::getGameRecord(const QString& gameId)
{
    auto it = playingGameMap.find(token);
    if (it == playingGameMap.end()) return nullptr;
    QMutexLocker lock(&gameMapMutex);
    return it.value().value(gameId, nullptr);
}

int LiBotBasic::playingGameCnt() const
{
    auto it = playingGameMap.constFind(token);
    return it == playingGameMap.constEnd() ? 0 : it.value().size();
}

// Counts over all bots, since the concurrency limit is shared. A challenge awaiting its answer may
// become a game at any moment, so it takes a place: two games and one waiting bot make 3.
int LiBotBasic::totalPlayingGameCnt(bool withChallenges) const
{
    int total = playingGameTotal();
    if (withChallenges) {
        for (const LiBot* bot : libotMng.bots) {
            if (bot->challengeWaitCnt > 0) total++;
        }
    }
    return total;
}

// Gives the record's game its clocks, either from the server's times or from the bot's own timer
// setting. Without a record or a game it returns early and timerPending stays as it was.
void LiBotBasic::setupGameTimer(LiBotGameRecord* record)
{
    if (!record || !record->game) return;
    TimeControllerRecord clocks;
    clocks.multimode = MultiType::single;
    if (autoTimer) {
        auto side = [](int ms, int inc) {
            TimeController tc;
            // Server times are in milliseconds and the controller takes seconds: 180000 and 2000
            // become 180.0 and 2.0.
            tc.setup(TimeControlMode::allmoves, 0, ms / 1000.0, inc / 1000.0, 0);
            // The server sends both clocks after every move, increments included.
            tc.addIncrement = false;
            return tc;
        };
        clocks.timeController = side(record->wtime, record->winc);
        // A game taken up midway may start with the bot to move and the two
        // clocks far apart: each side its own, until the opponent's next move
        // hands both over.
        if (record->wtime != record->btime || record->winc != record->binc) {
            clocks.timeControllers = {clocks.timeController, side(record->btime, record->binc)};
            clocks.multimode = MultiType::multi;
        }
    } else {
        clocks.timeController = timer.timeController;
    }
    record->game->set(clocks, 0, 1);
    record->timerPending = false;
}

// With the 2000 ms margin used when there are no settings, 60000 gives 58000, while 2050 would
// leave 50 and is raised to 100. The engine thus never gets a zero or negative time.
int LiBotBasic::clockForEngine(int serverMs)
{
    const int margin = Settings::instance ? int(Settings::instance->lichess_bot_margin * 1000) : 2000;
    return serverMs - margin <= 100 ? 100 : serverMs - margin;
}

void LiBotBasic::timeTick(int)
{
    auto it = playingGameMap.find(token);
    if (it != playingGameMap.end()) {
        QMutexLocker lock(&gameMapMutex);
        // The loop walks a copy because it removes from the live map.
        const auto copy = it.value();
        for (auto g = copy.cbegin(); g != copy.cend(); ++g) {
            LiBotGameRecord* record = g.value();
            if (record->removalCountdown >= 0) {
                // Set to 10 on the tick that finds the game gone, the countdown falls by one on
                // each later tick, and the record goes on the tenth. A negative value means no
                // removal is under way.
                const int was = record->removalCountdown--;
                if (was <= 1) {
                    it.value().remove(g.key());
                    // Unlocked before the record is released and the event sent, so neither runs
                    // under the map's mutex. The loop must end here, as the remaining records
                    // would be read without the lock; they get their turn on the next tick.
                    lock.unlock();
                    libotMng.releaseRecord(record);
                    CustomEventMng::doEmitCustomEvent(CustomEventType::botGameChanged, 1);
                    break;
                }
            } else if (!record->game) {
                record->removalCountdown = 10;
            }
        }
    }

    if (challengeIdx < 0 || challengeParam.names.isEmpty()) return;
    // Logged out, the cycle pauses: no challenge leaves for a bot that
    // could not play its game.
    if (!isLoggedIn()) return;
    // While an answer is awaited nothing else in the cycle moves. A timeout of 3 lasts three
    // ticks: 2, 1, then 0, which cancels the challenge; the next one can leave on the following
    // tick at the earliest.
    if (challengeWaitCnt > 0) {
        if (--challengeWaitCnt == 0) {
            log_event(tr("challenge timeout for %1!").arg(challengingName.toHtmlEscaped()), "");
            cancelCurrentChallenging();
        }
        return;
    }
    if (totalPlayingGameCnt(true) >= libotjson::concurrency()) return;
    if (challengeIdx >= challengeParam.names.size() && !challengeParam.repeat) {
        challenge_stop();
        return;
    }
    // A tick does not wait for the mutex; if it is held, the attempt is left to the next tick.
    if (!challengeMutex.tryLock()) return;
    // Checked again under the mutex, since a challenge may have gone out after the check above. In
    // that case there is nothing to do.
    if (challengeWaitCnt > 0) {
    } else if (challengeDelayCnt > 0) {
        challengeDelayCnt--;
    } else if (totalPlayingGameCnt(true) < libotjson::concurrency()) {
        challenge_next();
    }
    challengeMutex.unlock();
}

// ---- logs ----------------------------------------------------------------

void LiBotBasic::emitLine(bool gameLine, const QString& text, const QString& who, bool error)
{
    // A copy: game threads write lines too.
    EngineLog log = engineLog;
    // The line is shown as HTML, so names and other outside text must be escaped by the caller, as
    // the challenge messages do with toHtmlEscaped().
    log.line = text.toStdString();
    log.logType = error ? LogType::error : LogType::system;
    const QString tag =
        who.isEmpty() ? QString::fromStdString(log.name) : QString::fromStdString(log.name) + "-" + who;
    if (gameLine) {
        emit signalLogGame(log, true, 0, tag);
    } else {
        emit signalLogEvent(log, true, 0, tag);
    }
}

void LiBotBasic::log_event(const QString& text, const QString& who, bool error)
{
    emitLine(false, text, who, error);
}

void LiBotBasic::log_game(const QString& text, const QString& who, bool error)
{
    emitLine(true, text, who, error);
}

// Each character outside letters, digits, underscore and hyphen becomes an underscore, which keeps
// separators in a bot's name out of the path: "My Bot/1" gives "libot-My_Bot_1.log".
QString LiBotBasic::networkLogPath() const
{
    QString safe = name;
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_-]"));
    safe.replace(other, QStringLiteral("_"));
    return QString("%1%2libot-%3.log").arg(getConfigFilePath(ConfigFolder), folderSeparator, safe);
}

bool LiBotBasic::networkLogged()
{
    return Settings::instance && Settings::instance->lichess_bot_logmode;
}

// Queues a line and writes the queue when asked to, when it reaches networkLogFlushAt, or when no
// bot has a game running. During games, disk writes are thus kept rare.
void LiBotBasic::logNetwork(bool received, const QString& text, const QString& detail, bool flushNow,
                            const QString& who)
{
    if (!networkLogged()) return;
    int queued = 0;
    if (!text.isEmpty() || !detail.isEmpty()) {
        // All four texts go in through one arg() call, so a "%1" inside network data is not taken
        // for a placeholder. A received line for Bob starts like "12:30:05 Bob<".
        const QString entry = QString("%1%2 %3%4\n")
                                  .arg(QTime::currentTime().toString("hh:mm:ss"),
                                       (who.isEmpty() ? QString() : " " + who) + (received ? "<" : ">"), text,
                                       detail);
        QMutexLocker lock(&logLinesMutex);
        networkLogLines.append(entry);
        queued = networkLogLines.size();
    }
    if (flushNow || queued >= networkLogFlushAt || totalPlayingGameCnt(false) == 0) logNetworkFlush();
}

void LiBotBasic::logNetworkFlush()
{
    QStringList lines;
    {
        QMutexLocker lock(&logLinesMutex);
        if (networkLogLines.isEmpty()) return;
        // The queue is taken over in one swap under its own mutex, so threads adding lines don't
        // wait for the disk. The file mutex then keeps two writes from mixing.
        lines.swap(networkLogLines);
    }
    QMutexLocker lock(&logFileMutex);
    QFile file(networkLogPath());
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    for (const QString& line : lines) out << line;
}

// ---- automatic chat ----------------------------------------------------

void LiBotBasic::autoChatDecorate(const LiBotGameRecord* record, QString& text) const
{
    // Cheap way out for texts without a placeholder. Without a record, "<RivalName>" stays in the
    // text.
    if (!text.contains('<') || !text.contains("Name>")) return;
    text.replace("<BotName>", username);
    if (record) text.replace("<RivalName>", record->rivalName);
    text.replace("<EngineName>", engineName);
}

// Start and reply messages go out once per set flag. The flag is cleared before the text is
// fetched, so an empty message uses it up too.
void LiBotBasic::autoChatSend(LiBotGameRecord* record, ChatMsgType type)
{
    if (!chatMode || !record) return;
    if (type == ChatMsgType::start) {
        if (!record->chatStartPending) return;
        record->chatStartPending = false;
    } else if (type == ChatMsgType::reply) {
        if (!record->chatReplyPending) return;
        record->chatReplyPending = false;
    }
    QString text = libotMng.chatGetMsg(type);
    if (text.isEmpty()) return;
    autoChatDecorate(record, text);
    // The delayed call carries the id rather than the record, which may be released before it
    // runs. With this as the timer's context, the call is dropped if the bot is destroyed first.
    const QString gameId = record->gameId;
    QTimer::singleShot(10, this, [this, gameId, text] {
        sendRequest(LibotTask::gameChat, gameId, text, QString(), 0);
    });
}

void LiBotBasic::autoChatSendMoveInfo(const QString& gameId, const EngineScore& score)
{
    if (!chatMode || score.score == EngineScore::NoScore) return;
    QString text;
    if (libotMng.infoMode) {
        text = "info: " + QString::fromStdString(score.computingString_standard(true, false, false, 1, true));
    }
    const QString pv = QString::fromStdString(score.pvText);
    if (libotMng.pvMode && !pv.isEmpty()) {
        if (!text.isEmpty()) text += " ";
        text += "pv: " + pv;
    }
    if (text.isEmpty()) return;
    // The timer runs the request in the bot's own thread, whichever thread reports the move.
    QTimer::singleShot(0, this, [this, gameId, text] {
        sendRequest(LibotTask::gameChat, gameId, text, QString(), 0);
    });
}

// ---- outgoing challenges ---------------------------------------------------

void LiBotBasic::challenge_start()
{
    // With no wait and no delay pending, the next tick that finds a free place sends the first
    // challenge. Settings in challengeParam must be in place by then.
    challengeDelayCnt = -1;
    challengeIdx = 0;
    challengeWaitCnt = 0;
    libotMng.startTick();
    CustomEventMng::doEmitCustomEvent(CustomEventType::botChallengeChanged, 0);
}

void LiBotBasic::challenge_stop()
{
    // A stopped cycle no longer counts its wait down: nothing stays pending.
    if (challengeWaitCnt > 0) cancelCurrentChallenging();
    challengeWaitCnt = -1;
    // A negative index is what marks the cycle as off, for timeTick as well as
    // challenge_isWorking.
    challengeIdx = -1;
    challengingName.clear();
    CustomEventMng::doEmitCustomEvent(CustomEventType::botChallengeChanged, 0);
}

// Sends the next challenge if the 24-hour limit allows. With two names the index goes 0, 1, 2; at
// 2 the lap is over and the cycle either restarts at 0 or stops.
void LiBotBasic::challenge_next()
{
    if (challengeIdx >= challengeParam.names.size()) {
        if (!challengeParam.repeat) {
            challenge_stop();
            return;
        }
        challengeIdx = 0;
        log_event(tr("Complete a lap of challenging. Repeat from the begining!"), "");
    }
    if (libotMng.challenge_limit_isOK()) {
        libotMng.challengeLimitNoticed = false;
        libotMng.challenge_limit_addnow();
        // Until the new challenge has an id, a cancel must not reach the preceding one;
        // cancelCurrentChallenging sends nothing while this is empty.
        challengeId.clear();
        challengingName = challengeParam.names.at(challengeIdx);
        challengeIdx += 1;
        challengeWaitCnt = challengeParam.timeout;
        challengeDelayCnt = 0;
        emit signalSendRequest(static_cast<int>(LibotTask::challengeCreate), challengingName, QString(), QString(),
                               0);
        log_event(QString("challenging %1").arg(challengingName.toHtmlEscaped()), "");
        libotMng.challenge_update(challengingName, 1, 0);
    } else if (!libotMng.challengeLimitNoticed && libotMng.challenge_limit_wait_for() > 0) {
        // In seconds: 3725 is shown as 01:02:05. The notice appears once, until a challenge is
        // allowed again, because timeTick would otherwise repeat it on each try.
        const qint64 wait = libotMng.challenge_limit_wait_for();
        log_event(tr("Reached the challenge limit for 24h. Must wait for %1")
                      .arg(QString("%1:%2:%3")
                               .arg(wait / 3600, 2, 10, QChar('0'))
                               .arg(wait / 60 % 60, 2, 10, QChar('0'))
                               .arg(wait % 60, 2, 10, QChar('0'))),
                  "");
        libotMng.challengeLimitNoticed = true;
    }
}

void LiBotBasic::cancelCurrentChallenging()
{
    if (challengeId.isEmpty()) return;
    emit signalSendRequest(static_cast<int>(LibotTask::challengeCancel), challengeId, QString(), QString(), 0);
}

bool LiBotBasic::challenge_isWorking() const
{
    return challengeIdx >= 0 && !challengeParam.names.isEmpty();
}

bool LiBotBasic::challenge_checkConcurrency() const
{
    return totalPlayingGameCnt(true) < libotjson::concurrency();
}

void LiBotBasic::requestUsersStatuses()
{
    libotMng.challenge_loadFirst();
    QStringList names;
    for (const LibotChallengeRecord& r : libotMng.challengeList) {
        if (!r.name.isEmpty()) names << r.name;
    }
    // The service answers at most 100 ids a request.
    for (int i = 0; i < names.size(); i += 100) {
        // mid() stops at the list's end, so 250 names go out as 100, 100 and 50, and an empty list
        // sends nothing.
        sendRequest(LibotTask::usersStatus, names.mid(i, 100).join(","), QString(), QString(), 0);
    }
}
