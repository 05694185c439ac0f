/*
 * Runs one bot's session against the Lichess HTTP API. Requests enter through sendRequest or
 * signalSendRequest, wait in a queue while a rate-limit pause lasts, are built and checked in
 * send, and come back to replyFinished, which picks the follow-up by task. A long-lived event
 * stream announces challenges and games, and each game followed has a stream of its own whose
 * lines are parsed as they arrive. Game records sit in playingGameMap, keyed by token and game id;
 * code needing both mutexes takes playingGameMapMutex before gameMapMutex. Engine callbacks reach
 * the bot through a shared handle that the destructor clears.
 */
#include "bot/core/libot.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "app/entry/onlineadjudication.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "bot/core/libotdom.h"
#include "bot/core/libotjson.h"
#include "bot/core/libotmng.h"
#include "engine/driver/engine.h"
#include "engine/player/player.h"
#include "game/model/game.h"
#include "uikit/jobs/guithread.h"
#include "uikit/settings/settings.h"

using namespace quorvel;

// simdjson may read up to SIMDJSON_PADDING bytes past the end of its input. streamGame parses
// lines where they lie in the reply's buffer, so the build has to stop if that buffer reserves
// less room behind its data.
static_assert(simdjson::SIMDJSON_PADDING <= BotHttpReply::readPadding, "a stream's lines need the parser's padding");

// Waits between reconnects double from the first value up to the maximum: 1000, 2000, 4000 and so
// on to 32000 ms, and the seventh would be 64000 but is held to 60000.
int LiBot::reconnectFirstMs = 1000;
int LiBot::reconnectMaxMs = 60000;
int LiBot::silenceMs = 20000;
int LiBot::rateLimitMs = 60000;
int LiBot::gameStreamReopenMax = 5;
// Milliseconds since the first call, not the time of day, so setting the system clock does not
// stretch or cut a pause. Its values only have meaning when compared with each other, as
// pausedUntil and lastGameMsgTime are.
std::function<qint64()> LiBot::clockMs = [] {
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
};
LiBot::OnlineProbe LiBot::onlineProbe = [](BoardCore* board, int mode, int timeoutMs,
                                           std::function<void(Result)> done) {
    adjudicationOnline(board, mode, timeoutMs, std::move(done));
};

namespace {

// A coordinate move: a file and rank twice, then perhaps a promotion piece.
bool safeMove(const QString& move)
{
    // The length is settled first, so the index reads of the first four characters below stay in
    // range.
    if (move.size() != 4 && move.size() != 5) return false;
    auto in = [&move](int i, char low, char high) { return move[i].unicode() >= low && move[i].unicode() <= high; };
    // A four-character move has no piece to check, and the short circuit keeps move[4] from being
    // read. So "e2e4" and "e7e8q" pass, while "e7e8k", "E2E4" and "0000" are refused.
    const bool promotion = move.size() == 4 || QStringLiteral("qrbn").contains(move[4]);
    return in(0, 'a', 'h') && in(1, '1', '8') && in(2, 'a', 'h') && in(3, '1', '8') && promotion;
}

bool loopback(const QUrl& url)
{
    const QString host = url.host();
    if (host == QLatin1String("localhost")) return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// Both halves of a pair are encoded before joining, so a '&' or '=' inside a value cannot start a
// new field: the text "a&b" travels as "a%26b". An empty list gives an empty string, which is the
// body of posts without parameters.
QString formEncode(const QList<QPair<QString, QString>>& items)
{
    QStringList parts;
    for (const auto& item : items) {
        parts << QString::fromLatin1(QUrl::toPercentEncoding(item.first)) + "="
                     + QString::fromLatin1(QUrl::toPercentEncoding(item.second));
    }
    return parts.join("&");
}


// The service takes chat lines of at most 140 characters and refuses a
// longer or blank one whole: a long line (an engine's PV) is cut at a blank.
QString chatText(const QString& text)
{
    constexpr int most = 140;
    QString t = text.trimmed();
    if (t.size() <= most) return t;
    int cut = most;
    // A character outside the basic plane takes two units. If unit 140 is the first half of such a
    // pair, the cut moves to 139 so that no half character is sent.
    if (t.at(cut - 1).isHighSurrogate()) cut--;
    const int blank = t.lastIndexOf(' ', cut);
    // A blank counts only in the second half, so that little text is lost: with the last blank at
    // 100 the line ends there, with the last one at 30 it is cut hard at 140.
    if (blank > most / 2) cut = blank;
    return t.left(cut).trimmed();
}

// The id of the bot's game still going on over this local game; empty when
// there is none. With forResign, a game whose resignation was asked for
// already gives none, and a found one is marked as asked.
QString liveGameId(LiBot* bot, const Game* game, bool forResign)
{
    // Runs on whatever thread the game's callback uses, hence the locks. Testing and setting
    // resignSent under gameMapMutex means that of two resign callbacks for one game, the second
    // finds the mark and gets no id.
    QMutexLocker outer(&playingGameMapMutex);
    auto it = playingGameMap.constFind(bot->token);
    if (it == playingGameMap.constEnd()) return QString();
    QMutexLocker lock(&bot->gameMapMutex);
    QString gameId;
    for (LiBotGameRecord* r : it.value()) {
        if (r->game != game || r->ended || (forResign && r->resignSent)) continue;
        gameId = r->gameId;
        if (forResign) r->resignSent = true;
    }
    return gameId;
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

}  // namespace

// The game callbacks capture the shared handle instead of this, because a game may still hold them
// after the bot is gone. Each locks the handle's mutex and tests its bot pointer before using it.
// The mutex is recursive, so a callback that leads to another on the same thread does not lock
// itself out.
LiBot::LiBot() : gameParser(std::make_unique<simdjson::dom::parser>())
{
    handle->bot = this;
    const std::shared_ptr<LiBotHandle> h = handle;
    gameCallback.resignFuncs[0] = [h](Game* game, Player* player) {
        if (!game || !player || player->getType() == PlayerType::human) return;
        std::lock_guard<std::recursive_mutex> guard(h->mutex);
        LiBot* bot = h->bot;
        if (!bot) return;
        const QString gameId = liveGameId(bot, game, true);
        if (!gameId.isEmpty()) bot->sendResign(gameId);
    };
    // A local game that ended on its own (its engine failed to start, or
    // was stopped for a move it could not make) is looked at on the bot's thread.
    auto gone = [h](const Game* game) {
        std::lock_guard<std::recursive_mutex> guard(h->mutex);
        LiBot* bot = h->bot;
        if (!bot) return;
        const QString gameId = liveGameId(bot, game, false);
        // The id is posted rather than the record: by the time the posted call runs the record may
        // be deleted, and checkEngineGone looks it up afresh.
        if (!gameId.isEmpty()) postToGui(bot, [bot, gameId] { bot->checkEngineGone(gameId); });
    };
    gameCallback.eventFuncs[0] = [h, gone](const Game* game, GameEvent event, const MoveFull& move) {
        if (!game) return;
        if (event == GameEvent::gameOver) {
            gone(game);
            return;
        }
        if (event != GameEvent::moveMade) return;
        std::lock_guard<std::recursive_mutex> guard(h->mutex);
        if (h->bot) h->bot->onEngineMove(game, move);
    };
    http = new BotHttp(this);
    gateTimer = new QTimer(this);
    // Held requests are polled for four times a second, so they leave up to about 250 ms after the
    // pause ends. The timer runs only while something is paused or held.
    gateTimer->setInterval(250);
    connect(gateTimer, &QTimer::timeout, this, &LiBot::releaseHeld);
    // The bot is the receiver, so Qt queues a signal emitted on another thread to the bot's own.
    // That lets engine callbacks ask for requests, while the sockets, the timers and the held
    // queue are touched on one thread.
    connect(this, &LiBotBasic::signalSendRequest, this,
            [this](int task, QString s0, QString s1, QString query, int retryCnt) {
                sendRequest(static_cast<LibotTask>(task), s0, s1, query, retryCnt);
            });
    copyRules();
}

// Clearing the pointer under the handle's mutex waits for a callback that is already running;
// later ones find null and return. It has to come first, before members the callbacks use are torn
// down.
LiBot::~LiBot()
{
    {
        std::lock_guard<std::recursive_mutex> guard(handle->mutex);
        handle->bot = nullptr;
    }
    logNetworkFlush();
    state = LibotState::idle;
}

// Takes a snapshot of the draw, resign and tablebase settings, so that a reader calling rulesCopy
// gets one consistent set. The copy is built before locking, and the mutex is held just for the
// assignment. Without settings the earlier rules stay. A login calls this too and so picks up
// changed settings.
void LiBot::copyRules()
{
    const Settings* s = Settings::instance;
    if (!s) return;
    Rules r;
    r.drawMode = s->lichess_bot_draw_mode;
    r.drawFromPly = s->lichess_bot_draw_from_fly;
    r.drawRange = s->lichess_bot_draw_range;
    r.drawScore = s->lichess_bot_draw_score;
    r.drawEgtb = s->lichess_bot_draw_egtb;
    r.resignMode = s->lichess_bot_resign_mode;
    r.resignPlyRange = s->lichess_bot_resign_ply_range;
    r.resignScore = s->lichess_bot_resign_score;
    r.resignEgtb = s->lichess_bot_resign_egtb;
    r.egtbLocal = s->lichess_bot_egtb_local;
    r.egtbOnlineMode = s->lichess_bot_egtb_online_mode;
    r.egtbOnlineTimeoutMs = s->lichess_bot_egtb_online_timeout_ms;
    std::lock_guard<std::mutex> guard(rulesMutex);
    rules = r;
}

LiBot::Rules LiBot::rulesCopy() const
{
    std::lock_guard<std::mutex> guard(rulesMutex);
    return rules;
}

// ---- requests ------------------------------------------------------------

void LiBot::sendRequest(LibotTask task, QString s0, QString s1, QString query, int retryCnt)
{
    const int kind = static_cast<int>(task);
    // The task may arrive as a plain int through signalSendRequest, so a value outside the
    // enumeration is dropped here before it can select a path.
    if (kind < 0 || kind >= libotTaskCount) return;
    const Pending request{task, s0, s1, query, retryCnt};
    // The second test keeps the order: once the pause is over but the timer has not yet fired, a
    // new request must still queue behind the ones held before it.
    if (pausedUntil > clockMs() || !held.isEmpty()) {
        held.append(request);
        gateTimer->start();
        return;
    }
    send(request);
}

// Extends a pause but does not shorten it: with pausedUntil at 90000, a call for 60000 ms at clock
// 20000 gives 80000 and leaves 90000 in place.
void LiBot::holdFor(qint64 ms)
{
    pausedUntil = std::max(pausedUntil, clockMs() + ms);
    gateTimer->start();
}

// Sends held requests oldest first. The timer is stopped before the loop because a new pause set
// meanwhile starts it again through holdFor; stopping it afterwards would strand the rest of the
// queue. For the same reason the loop tests the pause again before each send.
void LiBot::releaseHeld()
{
    if (pausedUntil > clockMs()) return;
    gateTimer->stop();
    while (!held.isEmpty() && pausedUntil <= clockMs()) send(held.takeFirst());
}

void LiBot::send(const Pending& request)
{
    const LibotTask task = request.task;
    QString path = QString::fromLatin1(libotTaskPath(task));
    // The number of markers in the task's path says which arguments it takes: one means s0, two
    // mean s0 and then s1, which has to be a move.
    const int markers = path.count('%');

    // Ids and names reach a path only when plain; then percent-encoded.
    auto refuse = [this](const QString& what) {
        log_event(tr("Refused to send a request with the unsafe value %1").arg(escaped(what)), "", true);
    };
    if (markers >= 1) {
        // Only the status query takes several names, separated by commas. Each is checked and
        // encoded alone and the commas are put back plain; a single bad name refuses the whole
        // request.
        const QStringList ids = task == LibotTask::usersStatus ? request.s0.split(',') : QStringList{request.s0};
        QStringList encoded;
        for (const QString& id : ids) {
            if (!libotjson::safeId(id)) {
                refuse(request.s0);
                return;
            }
            encoded << QString::fromLatin1(QUrl::toPercentEncoding(id));
        }
        path = path.arg(encoded.join(","));
    }
    if (markers >= 2) {
        if (!safeMove(request.s1)) {
            refuse(request.s1);
            return;
        }
        path = path.arg(QString::fromLatin1(QUrl::toPercentEncoding(request.s1)));
    }

    QString base = Settings::instance ? Settings::instance->lichess_bot_base_url : QString("https://lichess.org/");
    // With the slash added here, a base address set with or without it gives the same URL and the
    // same cached verdict.
    if (!base.endsWith('/')) base += '/';
    // The token goes only over verified HTTPS; plain HTTP only to this machine.
    // The path leaves scheme and host as the base address has them: judged
    // (and encoded) once a base.
    if (base != checkedBase) {
        checkedBase = base;
        const QUrl b(base, QUrl::TolerantMode);
        baseSecure = b.scheme() == QLatin1String("https") || (b.scheme() == QLatin1String("http") && loopback(b));
        encodedBase = b.toEncoded();
    }
    // The path is plain ASCII by now: its ids are checked and percent-encoded.
    QByteArray url = encodedBase + path.toLatin1();
    if (!request.query.isEmpty()) {
        // The query is a single name=value pair, and one without '=' is left out. It is joined
        // with '&' when the task's path already carries a query of its own.
        const QStringList pieces = request.query.split('=');
        if (pieces.size() >= 2) {
            url += (path.contains('?') ? '&' : '?') + QUrl::toPercentEncoding(pieces[0]) + '='
                   + QUrl::toPercentEncoding(pieces[1]);
        }
    }
    if (!baseSecure) {
        log_event(tr("Refused to send the token to %1: not a secure address").arg(escaped(QString::fromLatin1(url))), "",
                  true);
        return;
    }

    http->setCaFile(libotMng.caFile);
    BotHttpReply* reply = nullptr;
    if (libotTaskIsGet(task)) {
        // The streams stay open for a whole session or game: on connections
        // of their own, so that no move waits behind them.
        const bool stream = task == LibotTask::streamEvent || task == LibotTask::gameStream;
        reply = http->get(url, token.toUtf8(), stream);
    } else {
        QList<QPair<QString, QString>> items;
        // The challenge's parameters are read from the bot at this moment and do not travel in the
        // request. A challenge held back by a pause therefore goes out with whatever
        // challengeParam contains when it is released.
        if (task == LibotTask::challengeCreate) {
            if (challengeParam.chess960) items << qMakePair(QString("variant"), QString("chess960"));
            items << qMakePair(QString("rated"), QString(challengeParam.rated ? "true" : "false"))
                  << qMakePair(QString("color"), challengeParam.color)
                  << qMakePair(QString("clock.limit"), QString::number(challengeParam.time))
                  << qMakePair(QString("clock.increment"), QString::number(challengeParam.increment));
        } else if (task == LibotTask::gameChat) {
            const QString text = chatText(request.s1);
            // A blank line would be refused by the server, so it ends here without a connection or
            // a log entry.
            if (text.isEmpty()) return;
            items << qMakePair(QString("room"), QString(libotMng.toPlayer ? "player" : "spectator"))
                  << qMakePair(QString("text"), text);
        }
        reply = http->post(url, token.toUtf8(), formEncode(items).toUtf8());
    }
    if (networkLogged()) logNetwork(false, QUrl::fromEncoded(url).toString(), "", false, "");

    // The request rides with its handler: no properties set (each an event) and read back.
    connect(reply, &BotHttpReply::finished, this, [this, request](BotHttpReply* r) { replyFinished(r, request); });

    if (task == LibotTask::gameStream) {
        const QString gameId = request.s0;
        LiBotGameRecord* record = getGameRecord(gameId);
        // No record means the game is new; an existing one means its stream is being reopened. The
        // difference matters below, where the idle timer is started once a game and not again at
        // each reopening.
        const bool first = !record;
        if (!record) {
            record = new LiBotGameRecord;
            record->eventReply = eventStream;
            record->token = token;
            record->gameId = gameId;
            // The record is filled before it is inserted, and both locks are held for the
            // insertion, because engine callbacks walk this map from other threads in liveGameId.
            QMutexLocker outer(&playingGameMapMutex);
            QMutexLocker lock(&gameMapMutex);
            playingGameMap[token].insert(gameId, record);
        }
        record->reply = reply;
        record->streamReads = 0;
        // Half a line left over from a cut connection must not be joined to the first line of the
        // new one.
        record->lines.clear();
        // The handler keeps the id and not the record, which may be deleted while the connection
        // is still delivering data.
        connect(reply, &BotHttpReply::readyRead, this, [this, gameId] { streamGame(gameId); });
        watchStream(reply);
        const int timeout = Settings::instance ? Settings::instance->lichess_bot_timeout : 60;
        // The setting is in seconds, and a value below 1 turns the abort off.
        if (timeout >= 1 && first) {
            QTimer::singleShot(timeout * 1000, timeout * 1000 < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer, this,
                               [this, gameId] {
                                   LiBotGameRecord* r = getGameRecord(gameId);
                                   if (!r || !r->game || r->ended) return;
                                   const Game* game = r->game;
                                   // Only a game that has hardly begun is aborted, and only while
                                   // the rival is to move. If the bot is white (side 1) and has
                                   // played its first move, there is one ply and toMove is 0, so
                                   // the game is aborted; after the rival's answer there are two
                                   // plies and it goes on.
                                   if (plyCount(game->getBoard()) > 1) return;
                                   const int toMove = game->sideToMove() == Side::white ? 1 : 0;
                                   if (toMove == r->botSide) return;
                                   emit signalSendRequest(static_cast<int>(LibotTask::gameAbort), gameId, QString(),
                                                          QString(), 0);
                                   log_event(QString("rival idled. Timeout, aborted the game %1")
                                                 .arg(escaped(QString::fromStdString(game->getGameTitleString(false)))),
                                             escaped(r->rivalName));
                               });
        }
        CustomEventMng::doEmitCustomEvent(CustomEventType::botGameChanged, 0);
    } else if (task == LibotTask::streamEvent) {
        eventStream = reply;
        // Clearing the flag makes a reconnect timer that is still waiting do nothing, so it cannot
        // open a second event stream.
        eventStreamPending = false;
        eventLines.clear();
        connect(reply, &BotHttpReply::readyRead, this, &LiBot::slotStreamEvent);
        watchStream(reply);
        CustomEventMng::doEmitCustomEvent(CustomEventType::botStateChanged, 0);
    }
}

void LiBot::watchStream(BotHttpReply* reply)
{
    // The server writes a keep-alive line every few seconds: a silent
    // stream was cut somewhere on the way. Data only stamps the time (a
    // timer restarted at every read cost more than the read); the timer,
    // once due, looks how long the stream has really been silent.
    auto* silence = new QTimer(reply);
    silence->setSingleShot(true);
    auto heard = std::make_shared<QElapsedTimer>();
    heard->start();
    // The timer is both context and child of the reply, so this connection and the timer disappear
    // with the stream they watch.
    connect(reply, &BotHttpReply::readyRead, silence, [heard] { heard->restart(); });
    // The bot is the context: a timer that outlives its bot calls nothing.
    connect(silence, &QTimer::timeout, this, [this, silence, heard, stream = QPointer<BotHttpReply>(reply)] {
        if (!stream) return;
        const qint64 quiet = heard->elapsed();
        // With the limit at 20000 ms and the last data 15000 ms into the wait, the timer fires
        // after 5000 ms of quiet and is set for the remaining 15000. It then falls due exactly 20
        // s after that data.
        if (quiet < silenceMs) {
            silence->start(static_cast<int>(silenceMs - quiet));
            return;
        }
        log_event(tr("The stream was silent for %1 s: reconnecting").arg(silenceMs / 1000), "", true);
        // Nothing is reopened here; whether and when to connect again is decided in replyFinished.
        stream->abort();
    });
    silence->start(silenceMs);
}

// Tells whether the engine finished its search without giving a move. A null player or one that is
// not an engine gives false, as the cast then yields null.
bool LiBot::gaveNoMove(const LiBotGameRecord* record, const Player* own)
{
    // A search answered with no move ("(none)", "0000") while the bot had
    // moves: the online game lets it pass, and the bot would sit in the game
    // until the server's clock ended it. Judged only once the engine is done
    // and the local game holds what the server has, the bot to move.
    const auto* engine = dynamic_cast<const Engine*>(own);
    if (!engine || engine->getState() != PlayerState::playing || engine->isComputing() || !record->synced
        || !record->board)
        return false;
    const Game* game = record->game;
    const int toMove = game->sideToMove() == Side::white ? 1 : 0;
    // The ply counts must agree: if the server's list holds 31 moves and the local board 30, a
    // move is still on its way to the board, and the engine's last text belongs to an earlier
    // position.
    if (toMove != record->botSide || plyCount(game->getBoard()) != static_cast<int>(record->board->histList.size())) {
        return false;
    }
    const std::string text = engine->getLastMoveString();
    return text.find("none") != std::string::npos || text.find("0000") != std::string::npos
           || text.find("null") != std::string::npos;
}

// Resigns a game whose engine was stopped, whose local game is over, or whose search brought no
// move. It is called after the game's stream delivers data and after a local gameOver event, so it
// must be harmless to repeat: a missing or ended record, or a resignation already asked for,
// returns at once.
void LiBot::checkEngineGone(const QString& gameId)
{
    LiBotGameRecord* record = getGameRecord(gameId);
    if (!record || record->ended || !record->game || record->resignSent) return;
    const Game* game = record->game;
    const Player* own = game->getPlayer(record->botSide == 1 ? Side::white : Side::black);
    const bool stopped = own && own->getType() == PlayerType::engine && own->getState() == PlayerState::stopped;
    if (!stopped && !game->isGameOver() && !gaveNoMove(record, own)) return;
    {
        // The mark is set before the request goes out, under the lock liveGameId uses, so that a
        // resign callback coming in afterwards does not send a second one.
        QMutexLocker lock(&gameMapMutex);
        record->resignSent = true;
    }
    log_event(tr("Error: the engine %1 stopped in the game %2: resigning it").arg(escaped(engineName), escaped(gameId)),
              escaped(record->rivalName), true);
    sendResign(gameId);
}

void LiBot::sendResign(const QString& gameId)
{
    // The signal is used instead of a direct sendRequest because the resign callback may call this
    // from a game's thread.
    emit signalSendRequest(static_cast<int>(LibotTask::gameResign), gameId, QString(), QString(), 0);
}

// ---- login and logout ------------------------------------------------------

void LiBot::login()
{
    if (!isValid()) return;
    copyRules();
    // A new session starts again with the shortest reconnect wait, whatever the last one had
    // climbed to.
    eventReconnects = 0;
    LiBotBasic::login();
}

void LiBot::logout()
{
    LiBotBasic::logout();
    // Read before the flags are cleared. A second logout finds neither an online bot nor a stream
    // and stops below, so the games are ended and the events sent once.
    const bool wasOnline = online || eventStream;
    online = false;
    eventStreamPending = false;
    if (!wasOnline) return;
    BotHttpReply* stream = eventStream;
    eventStream = nullptr;

    // Games end without a result: nothing is left playing with its engine.
    QList<LiBotGameRecord*> records;
    {
        // The records are taken out of the map under the locks but ended after both are released.
        // The callback for a gameOver event takes these same mutexes in liveGameId, and by then it
        // finds no live game here and asks for no resignation.
        QMutexLocker outer(&playingGameMapMutex);
        auto it = playingGameMap.find(token);
        if (it != playingGameMap.end()) {
            QMutexLocker lock(&gameMapMutex);
            records = it.value().values();
            for (LiBotGameRecord* r : records) r->ended = true;
            playingGameMap.erase(it);
        }
    }
    for (LiBotGameRecord* record : records) {
        if (record->reply) {
            BotHttpReply* r = record->reply;
            record->reply = nullptr;
            // Disconnected before the abort, so that replyFinished is not run for a stream whose
            // record is about to be deleted.
            r->disconnect(this);
            if (r->isRunning()) r->abort();
            r->deleteLater();
        }
        if (record->game) {
            Game* game = record->game;
            if (game->getState() < GameState::stopped) {
                game->gameOver(Result());
                if (game->getState() < GameState::stopped) game->setState(GameState::stopped);
            }
            CustomEventMng::doEmitCustomEvent(CustomEventType::onlineGameEnded, record->gameIdNumber);
        }
        delete record;
    }
    if (stream) {
        stream->disconnect(this);
        if (stream->isRunning()) stream->abort();
        stream->deleteLater();
    }
    // Requests still waiting belong to the games and challenges of this session and are dropped.
    // pausedUntil is left as it is, so a rate limit still running also holds back requests made
    // after a new login.
    held.clear();
    gateTimer->stop();
    state = LibotState::idle;
    CustomEventMng::doEmitCustomEvent(CustomEventType::botStateChanged, 0);
    CustomEventMng::doEmitCustomEvent(CustomEventType::botGameChanged, 1);
    log_event(tr("Logged out!"), "");
}

// Schedules one reopening of the event stream; the pending flag keeps a second call from adding
// another timer. Three reconnects so far give 1000 << 3 = 8000 ms. The shift is capped at 16
// because the counter keeps growing while the server is away, and a larger one would overflow an
// int.
void LiBot::reopenEventStream()
{
    if (!online || eventStreamPending) return;
    eventStreamPending = true;
    const int wait = std::min(reconnectMaxMs, reconnectFirstMs << std::min(eventReconnects, 16));
    eventReconnects++;
    log_event(tr("The event stream ended: reconnecting in %1 ms").arg(wait), "", true);
    QTimer::singleShot(wait, this, [this] {
        // The state is looked at again after the wait: a logout or a stream opened in the meantime
        // has cleared the flags.
        if (!online || !eventStreamPending) return;
        startPlaying();
    });
}

// ---- replies -------------------------------------------------------------

void LiBot::replyFinished(BotHttpReply* reply, const Pending& request)
{
    const LibotTask task = request.task;
    const int httpStatus = reply->status();

    if (httpStatus == 429) {
        // The header is read as whole seconds: "120" gives 120000 ms and wins over the default
        // 60000. A missing header or one that is not a number converts to 0, so the default
        // applies.
        const qint64 retryAfter = reply->header("Retry-After").toLongLong() * 1000;
        holdFor(std::max<qint64>(rateLimitMs, retryAfter));
        log_event(tr("The server asked to slow down: no request for %1 s")
                      .arg(std::max<qint64>(rateLimitMs, retryAfter) / 1000),
                  "", true);
    }

    if (httpStatus == 401 && task != LibotTask::account) {
        // The token was revoked: nothing the bot sends is taken any more. It
        // logs out (its games end) rather than sit in games it cannot play.
        if (task == LibotTask::gameStream) {
            // This reply is disposed of below, so the record and eventStream must let go of it
            // first; otherwise the logout would abort and delete it a second time.
            LiBotGameRecord* record = getGameRecord(request.s0);
            if (record && record->reply == reply) record->reply = nullptr;
        }
        if (reply == eventStream) eventStream = nullptr;
        reply->disconnect(this);
        http->dispose(reply);
        // Several requests may come back with 401 together. The first logs out and sets online to
        // false, so the others only dispose of their replies.
        if (online) {
            log_event(tr("Error: the server refused the token (401)"), "", true);
            logout();
        }
        return;
    }

    if (task == LibotTask::gameStream) {
        logNetworkFlush();
        const QString gameId = request.s0;
        LiBotGameRecord* record = getGameRecord(gameId);
        if (record && record->reply != reply) {
            // An older connection of a reopened stream.
            http->dispose(reply);
            return;
        }
        if (record) record->reply = nullptr;
        reply->disconnect(this);
        // The text is copied now because the reply is handed back on the next line, while the
        // message is needed further down.
        const QString errorText = reply->failed() ? reply->errorString() : QString();
        http->dispose(reply);
        // A game not begun yet is opened again only when the server was busy
        // or slowed the bot down: its stream may never have been served.
        const bool busy = httpStatus == 429 || httpStatus >= 500;
        if (record && (record->game || busy) && !record->ended && online
            && record->streamReopens < gameStreamReopenMax) {
            // With the defaults the five reopenings wait 1, 2, 4, 8 and 16 seconds. When they are
            // used up without the stream recovering, control falls through and the game's record
            // is ended.
            const int wait = std::min(reconnectMaxMs, reconnectFirstMs << record->streamReopens);
            record->streamReopens++;
            log_event(tr("The stream of game %1 ended: reconnecting").arg(escaped(gameId)), escaped(record->rivalName),
                      true);
            QTimer::singleShot(wait, this, [this, gameId] {
                // During the wait a logout may have deleted the record, or the stream may be open
                // again, so it is looked up by id and tested anew. The request then passes the
                // gate like any other.
                LiBotGameRecord* r = getGameRecord(gameId);
                if (online && r && !r->reply && !r->ended) sendRequest(LibotTask::gameStream, gameId, "", "", 0);
            });
            return;
        }
        if (record && !record->game && !errorText.isEmpty()) {
            log_event(tr("Error: the stream of game %1 could not be opened: %2").arg(escaped(gameId), escaped(errorText)),
                      "", true);
        }
        endGameRecord(record, gameId);
        return;
    }
    if (task == LibotTask::streamEvent) {
        if (reply == eventStream) {
            eventStream = nullptr;
            reply->disconnect(this);
            http->dispose(reply);
            if (online) {
                // Waits out a 429 pause too: the reopen goes through the gate.
                reopenEventStream();
            }
        }
        return;
    }

    const QString rival = reply->property("rivalname").toString();
    const QByteArray body = reply->readAll();
    if (reply->failed()) {
        // A redirect is not followed (the token would go with it to wherever
        // it points) and is no success either.
        const bool redirected = httpStatus >= 300 && httpStatus < 400;
        const QString errorText = reply->errorString();
        logNetwork(true, "Error: " + errorText, "", false, rival);
        QString serverError;
        Json::Value doc;
        // The server may explain a refusal as an object with an "error" text. A body that is not
        // such an object leaves serverError empty, and the connection's own error text stands
        // alone.
        if (libotjson::parseLine(body, doc) && doc.isObject()) serverError = libotjson::text(doc, "error");
        if (redirected && serverError.isEmpty()) serverError = errorText;
        if (httpStatus == 429) {
            // Resent once the pause is over, ahead of what waited.
            held.prepend(request);
        } else if (task == LibotTask::gameMove) {
            moveResend(request, escaped(rival), httpStatus, serverError);
        } else if (task == LibotTask::accountUpgrade) {
            log_event("Fail to upgrade account to BOT! Stop!", "", true);
            logout();
        } else {
            QString text = tr("Error: %1").arg(escaped(errorText));
            if (!serverError.isEmpty() && serverError != errorText) text += ": " + escaped(serverError);
            log_event(text, escaped(rival), true);
            // The name is compared because the failed request may be an older challenge; it must
            // not cut short the wait for an answer from the rival challenged now.
            if (task == LibotTask::challengeCreate && challengeWaitCnt > 0 && request.s0 == challengingName) {
                // No challenge was made, so no answer will come: the cycle
                // goes on as after a decline, not after the whole timeout.
                challengeWaitCnt = -1;
                challengeDelayCnt = 5;
            }
            if (task == LibotTask::account) {
                online = false;
                CustomEventMng::doEmitCustomEvent(CustomEventType::botStateChanged, 0);
            }
        }
        http->dispose(reply);
        return;
    }

    if (networkLogged()) logNetwork(true, QString::fromUtf8(body), "", false, rival);
    // Most answers (a move, an acceptance) say only that they were taken.
    const bool readsBody = task == LibotTask::account || task == LibotTask::usersStatus;
    Json::Value doc;
    const bool parsed = readsBody && libotjson::parseLine(body, doc);
    if (parsed && doc.isArray()) {
        bool found = false;
        for (const Json::Value& e : doc) {
            if (!e.isObject() || !e.isMember("name")) continue;
            const bool isOnline = libotjson::flag(e, "online");
            // The call stands before the "||" on purpose: with found first, the short circuit
            // would skip updating every name after the first match.
            found = libotMng.challenge_setOnline(libotjson::text(e, "name"), isOnline) || found;
        }
        if (found) emit libotMng.signalChallengeStatusUpdated();
    }
    switch (task) {
    case LibotTask::accountUpgrade:
        log_event("Upgraded successfully to BOT account! Waiting for challenges...", "");
        isBotAccount = true;
        startPlaying();
        break;
    case LibotTask::gameMove:
        if (request.retryCnt != 0) {
            log_game(QString("Resent successfully move %1").arg(request.s1), escaped(rival));
        }
        break;
    case LibotTask::account: {
        // Only an account object may lead to the irreversible upgrade.
        if (!parsed || !doc.isObject() || libotjson::text(doc, "id").isEmpty()) {
            log_event(tr("Error: the server's account reply is not an account"), "", true);
            online = false;
            CustomEventMng::doEmitCustomEvent(CustomEventType::botStateChanged, 0);
            break;
        }
        username = libotjson::text(doc, "username");
        userId = libotjson::text(doc, "id");
        title = libotjson::text(doc, "title");
        const QString display = escaped(QString("%1 %2").arg(title, username));
        isBotAccount = title == "BOT";
        if (isBotAccount) {
            log_event(QString("Logged in as <b><font color=\"darkgreen\">%1</font></b>! Waiting for challenges...")
                          .arg(display),
                      "");
            startPlaying();
        } else if (libotMng.confirmUpgrade && libotMng.confirmUpgrade(this, username)) {
            // Reached only when a confirmUpgrade handler is set and agrees; an unset handler
            // counts as a refusal, and the bot goes offline in the branch below.
            log_event(QString("Logged in as <b>%1</b>, requesting to upgrade to BOT account...").arg(display), "");
            sendRequest(LibotTask::accountUpgrade, "", "", "", 0);
        } else {
            log_event(tr("%1 is not a BOT account and was not upgraded").arg(display), "", true);
            online = false;
            CustomEventMng::doEmitCustomEvent(CustomEventType::botStateChanged, 0);
        }
        break;
    }
    default:
        break;
    }
    http->dispose(reply);
}

// Decides whether a failed move is tried again. A 404 ends it, while a 503 or a lost connection
// leads to another try until moveResendMax is reached. A 429 does not come here, since
// replyFinished puts that request back in the queue. An ended or removed game stops the chain.
void LiBot::moveResend(const Pending& request, const QString& rival, int httpStatus, const QString& serverError)
{
    const QString& gameId = request.s0;
    const QString& move = request.s1;
    LiBotGameRecord* record = getGameRecord(gameId);
    if (!record || record->ended) return;
    const int count = request.retryCnt;
    // The server said no, or sent the move elsewhere: sending it again
    // changes nothing. Only network errors and server faults are resent.
    if (httpStatus >= 300 && httpStatus < 500) {
        log_game(QString("Error: cannot send move %1: %2").arg(move, escaped(serverError)), rival, true);
        return;
    }
    if (count >= moveResendMax || gameId.isEmpty() || move.isEmpty()) {
        log_game(QString("Error: cannot send move %1. Stopped!").arg(move), rival, true);
        return;
    }
    if (count == 0) log_game(QString("Error: Can't send move %1 to Lichess server. Retrying...").arg(move), rival, true);
    // The first retry has a delay of 0 ms and the next ones 200, 400, 600 and so on. The count
    // travels in the request, so each failed reply knows which attempt it was.
    const int delay = count * 200;
    QTimer::singleShot(delay, delay < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer, this, [this, gameId, move, count] {
        sendRequest(LibotTask::gameMove, gameId, move, QString(), count + 1);
    });
}

// Ends the local game without a result if it is still running, then removes and deletes the
// record. The caller's pointer is invalid afterwards. A null record is allowed: the id is still
// removed from the map and the change announced.
void LiBot::endGameRecord(LiBotGameRecord* record, const QString& gameId)
{
    if (record && record->game) {
        Game* game = record->game;
        log_event(QString("Game finished, %1").arg(escaped(QString::fromStdString(game->getGameTitleString(true)))),
                  escaped(record->rivalName));
        if (!game->isGameOver() || game->getState() < GameState::stopped) {
            game->gameOver(Result());
            if (game->getState() < GameState::stopped) game->setState(GameState::stopped);
        }
        CustomEventMng::doEmitCustomEvent(CustomEventType::onlineGameEnded, record->gameIdNumber);
        // These fields are also read by liveGameId on other threads. The lock ends with this
        // block, since the next one must take playingGameMapMutex first to keep the order of the
        // two.
        QMutexLocker lock(&gameMapMutex);
        record->ended = true;
        record->game = nullptr;
        record->gameIdNumber = -1;
        record->removalCountdown = 10;
    }
    {
        QMutexLocker outer(&playingGameMapMutex);
        QMutexLocker lock(&gameMapMutex);
        auto it = playingGameMap.find(token);
        // The record leaves the map before it is deleted, so a callback on another thread can no
        // longer find the pointer.
        if (it != playingGameMap.end()) it.value().remove(gameId);
    }
    delete record;
    CustomEventMng::doEmitCustomEvent(CustomEventType::botGameChanged, 1);
}

// ---- streams -------------------------------------------------------------

int LiBot::streamRead(BotHttpReply* reply, NdjsonLines& lines, const QString& rival, const NdjsonLines::OnLine& onLine)
{
    // Streams carry megabytes: the reply's data is cut into lines where it
    // lies (a handler may start a read of its own: this one keeps its data
    // apart) and its buffer handed back; decoded for the log only when kept.
    const QPointer<BotHttpReply> guard(reply);
    QByteArray data = reply->takeBody();
    const int size = data.size();
    if (networkLogged() && !data.isEmpty()) logNetwork(true, QString::fromUtf8(data), "", false, rival);
    // A handler may lead to another read inside this one. The outer range is saved and put back,
    // so that lines still to come from the outer buffer are judged against their own data.
    const char* const outer = readStart;
    const char* const outerEnd = readEnd;
    readStart = data.constData();
    readEnd = data.constData() + data.size();
    const NdjsonLines::Fed fed = lines.feed(data.constData(), data.size(), onLine);
    readStart = outer;
    readEnd = outerEnd;
    // A handler may have logged the bot out or ended the game and the reply with it; the buffer is
    // handed back only if the reply still exists.
    if (guard) reply->recycle(std::move(data));
    for (int i = 0; i < fed.oversized; i++) {
        log_event(tr("Error: a stream line over %1 bytes was dropped").arg(NdjsonLines::maxLineBytes), "", true);
    }
    // The raw byte count, so a read of nothing but keep-alives also counts as data for the caller.
    return size;
}

void LiBot::slotStreamEvent()
{
    if (!eventStream) return;
    // The first data of any kind shows that the server accepted the stream, so even a keep-alive
    // makes the bot ready and, below, resets the reconnect wait.
    if (state != LibotState::ready) {
        state = LibotState::ready;
        CustomEventMng::doEmitCustomEvent(CustomEventType::botStateChanged, 0);
    }
    eventReconnects = 0;
    BotHttpReply* stream = eventStream;
    streamRead(stream, eventLines, stream->property("rivalname").toString(), [this](const char* text, int size) {
        Json::Value value;
        // The bytes are wrapped without a copy, so the array is valid only inside this call; the
        // parsed value is what is passed on.
        if (!libotjson::parseLine(QByteArray::fromRawData(text, size), value) || !value.isObject()) {
            dropLine(text, size);
            return;
        }
        parseJson(value, 0, std::string());
    });
}

// Only the first 200 bytes are logged, so a broken stream cannot flood the log, and they are
// escaped because the log shows HTML.
void LiBot::dropLine(const char* text, int size)
{
    log_event(tr("Error: a stream line that is not JSON was dropped: %1")
                  .arg(escaped(QString::fromUtf8(text, std::min(size, 200)))),
              "", true);
}

void LiBot::parseJson(Json::Value& value, int taskId, const std::string&)
{
    if (taskId == 0) parseJson_streamEvent(value);
}

void LiBot::parseJson_streamEvent(Json::Value& value)
{
    const QString type = libotjson::text(value, "type");
    if (type == "challenge") {
        checkChallenge(libotjson::member(value, "challenge"));
    } else if (type == "challengeDeclined") {
        const Json::Value& c = libotjson::member(value, "challenge");
        log_event(QString("%1 declined: %2").arg(escaped(libotjson::text(libotjson::member(c, "destUser"), "name")), escaped(libotjson::text(c, "declineReason"))),
                  "");
        // The same values as after a failed challenge request: no answer is awaited any more, and
        // the next step of the challenge cycle follows after a short delay.
        challengeWaitCnt = -1;
        challengeDelayCnt = 5;
    } else if (type == "gameStart") {
        const QString id = libotjson::text(libotjson::member(value, "game"), "id");
        if (!libotjson::safeId(id)) {
            log_event(tr("Error: a game id that is not plain was refused: %1").arg(escaped(id)), "", true);
            return;
        }
        // A game already followed (its stream open or reopening) opens nothing.
        if (getGameRecord(id)) return;
        emit signalSendRequest(static_cast<int>(LibotTask::gameStream), id, QString(), QString(), 0);
    }
}

bool LiBot::checkChallenge(const Json::Value& challenge)
{
    const Json::Value& challenger = libotjson::member(challenge, "challenger");
    const QString id = libotjson::text(challenge, "id");
    // The event stream reports the bot's own challenges too. Those are only remembered and never
    // answered. The test for an empty userId keeps a challenge without a challenger id from
    // passing as the bot's own.
    if (libotjson::text(challenger, "id") == userId && !userId.isEmpty()) {
        challengeId = id;
        challengeDestName = libotjson::text(libotjson::member(challenge, "destUser"), "name");
        return false;
    }
    const QString challengerText =
        QString("%1 %2, %3").arg(libotjson::text(challenger, "title"), libotjson::text(challenger, "name")).arg(libotjson::number(challenger, "rating"));
    const QString detail = QString("<b>%1</b> color %2 speed %3")
                               .arg(escaped(challengerText), escaped(libotjson::text(challenge, "color")),
                                    escaped(libotjson::text(challenge, "speed")));
    log_event(QString("challenged by %1").arg(detail), "");
    // The id would become part of the answer's path, so with an unsafe one neither an acceptance
    // nor a refusal is sent.
    if (!libotjson::safeId(id)) {
        log_event(tr("Error: a challenge id that is not plain was refused: %1").arg(escaped(id)), "", true);
        return false;
    }
    const Settings* s = Settings::instance;
    QString reason;
    bool pass = true;
    // The checks form one else-if chain, so the first that fails supplies the reason and the later
    // ones are not looked at.
    auto fail = [&](const QString& why) {
        pass = false;
        reason = why;
    };
    const QString variant = libotjson::text(libotjson::member(challenge, "variant"), "key");
    const Json::Value& rated = libotjson::member(challenge, "rated");
    const QString color = libotjson::text(challenge, "color");
    const QString speed = libotjson::text(challenge, "speed");
    if (!challenge.isObject() || !challenge.isMember("variant")) {
        // Without a variant there is nothing to judge: the challenge is declined with an empty
        // reason.
        fail(QString());
    } else if (!((variant == "standard" && s->lichess_bot_challenge_chess)
                 || (variant == "chess960" && s->lichess_bot_challenge_chess960))) {
        fail(tr("it is not right variant"));
    } else if (totalPlayingGameCnt(true) >= libotjson::concurrency()) {
        fail(tr("reached the limit of concurrency of playing games"));
    } else if (libotjson::text(challenger, "title") == "BOT" && !s->lichess_bot_challenge_bot) {
        fail(tr("BOT is not accepted"));
    } else if (rated.isBool() && !(rated.asBool() ? s->lichess_bot_challenge_rated : s->lichess_bot_challenge_casual)) {
        fail(tr("rated/casual is not matched"));
    } else if (!(s->lichess_bot_challenge_white && s->lichess_bot_challenge_black)
               && ((color == "white" && !s->lichess_bot_challenge_black)
                   || (color == "black" && !s->lichess_bot_challenge_white))) {
        // The colour is the challenger's, which leaves the bot the other one: "white" fails when
        // the bot may not play black. Any other value, such as "random", matches neither test and
        // passes even if only one side is allowed.
        fail(tr("side is not matched"));
    } else if (!((speed == "bullet" && s->lichess_bot_challenge_bullet)
                 || (speed == "blitz" && s->lichess_bot_challenge_blitz)
                 || (speed == "rapid" && s->lichess_bot_challenge_rapid)
                 || (speed == "ultraBullet" && s->lichess_bot_challenge_ultrabullet)
                 || (speed == "classical" && s->lichess_bot_challenge_classical))) {
        fail(tr("speed is not matched"));
    }
    emit signalSendRequest(static_cast<int>(pass ? LibotTask::challengeAccept : LibotTask::challengeDecline), id,
                           QString(), QString(), 0);
    log_event(QString("%1 %2%3").arg(pass ? tr("Accepted") : tr("Declined"), detail,
                                     pass ? QString() : ", " + escaped(reason)),
              "");
    return pass;
}

// Handles one read of a game's stream: parses its lines, then uses the occasion to look after the
// engine and the idle rival. The record is looked up again after each step that may end the game,
// because those steps can delete it.
void LiBot::streamGame(const QString& gameId)
{
    LiBotGameRecord* record = getGameRecord(gameId);
    if (!record || !record->reply) return;
    BotHttpReply* reply = record->reply;
    bool heard = false;
    const int size = streamRead(reply, record->lines, record->rivalName, [this, &gameId, &heard](const char* text, int size) {
        // A long game's first object may be big: its parser's buffers go with it.
        std::unique_ptr<simdjson::dom::parser> own;
        simdjson::dom::parser* parser = gameParser.get();
        if (size > 64 * 1024) parser = (own = std::make_unique<simdjson::dom::parser>()).get();
        // A line in the data being read has the parser's padding after it and
        // is read where it lies; one pieced together from two reads is copied.
        const bool inPlace = text >= readStart && text + size <= readEnd;
        simdjson::dom::element value;
        // The last argument asks the parser to copy the text into a padded buffer of its own,
        // which only a line outside the current read's data needs.
        if (parser->parse(text, static_cast<size_t>(size), !inPlace).get(value) != simdjson::SUCCESS
            || !value.is_object()) {
            dropLine(text, size);
            return;
        }
        if (parseJson_streamGame(value, gameId)) heard = true;
    });
    // The clock once a read, not once a line.
    if (heard) lastGameMsgTime = clockMs();
    // The line handlers may have ended the game or logged the bot out, so the pointer from the
    // start of the function is no longer used.
    record = getGameRecord(gameId);
    // A reopened stream that goes on past its first read (keep-alives
    // included) is working again: the next cut may be reopened as well. One
    // the server closes right after its first object counts on.
    if (record && size > 0 && ++record->streamReads >= 2) record->streamReopens = 0;
    if (!record || !record->game || record->ended) return;
    // An engine that died mid-game says nothing: the stream's next line,
    // keep-alives included, finds it stopped.
    checkEngineGone(gameId);
    record = getGameRecord(gameId);
    if (!record || !record->game || record->ended) return;
    const int timeout = Settings::instance ? Settings::instance->lichess_bot_timeout : 60;
    if (timeout < 1) return;
    const Game* game = record->game;
    const int toMove = game->sideToMove() == Side::white ? 1 : 0;
    // The same rule as the timer set when the stream was first opened, but counted from the last
    // game message, not from the opening. With a timeout of 60, a keep-alive arriving 61 s after
    // that message, with the rival still to make a first move, aborts the game.
    if (plyCount(game->getBoard()) <= 1 && toMove != record->botSide
        && (clockMs() - lastGameMsgTime) / 1000 >= timeout) {
        emit signalSendRequest(static_cast<int>(LibotTask::gameAbort), gameId, QString(), QString(), 0);
        log_event(QString("Timeout, aborted game %1").arg(escaped(QString::fromStdString(game->getGameTitleString(false)))),
                  "");
    }
}
