// The games of a bot: the game stream's objects, the local game that
// mirrors the server's, the engine's moves back to the server, and the
// automatic draw offers and resignation that go with them.
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <mutex>
#include <string_view>

#include "bot/core/libot.h"
#include "bot/core/libotdom.h"
#include "bot/core/libotjson.h"
#include "bot/core/libotmng.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "engine/player/compplayer.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/gameids.h"
#include "ics/remote/remotebasewidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/jobs/guithread.h"
#include "uikit/settings/settings.h"

using namespace quorvel;

namespace {

// A castling in standard chess written as the king taking its own rook, as
// the server writes it in games from a position: the king's own square.
Move standardCastling(const BoardCore* board, Move m)
{
    if (board->variant == ChessVariant::chess960 || m.from < 0 || m.dest < 0 || m.from > 63 || m.dest > 63) return m;
    const Piece& king = board->pieces[static_cast<size_t>(m.from)];
    const Piece& rook = board->pieces[static_cast<size_t>(m.dest)];
    if (king.type != KING || rook.type != ROOK || king.side != rook.side || m.from / 8 != m.dest / 8) return m;
    m.dest = m.from / 8 * 8 + (m.dest > m.from ? 6 : 2);
    return m;
}

// Plays the coordinate moves of moves from offset on; false at the first
// that does not play.
bool playOn(BoardCore* board, const std::string& moves, size_t offset)
{
    std::lock_guard<std::mutex> guard(board->dataMutex);
    for (size_t i = offset; i < moves.size();) {
        while (i < moves.size() && moves[i] == ' ') i++;
        size_t end = i;
        while (end < moves.size() && moves[end] != ' ') end++;
        if (end == i) break;
        Move m = board->moveFromString_coordinate(moves.substr(i, end - i), moveFormat_ucci);
        if (m.from == m.dest || m.from < 0 || m.dest < 0) return false;
        m = standardCastling(board, m);
        if (!board->_quickCheckMake(m.from, m.dest, m.promotion, false)) return false;
        i = end;
    }
    return true;
}

// Builds board from the start FEN and the server's coordinate moves; false
// when a move does not replay.
bool replay(BoardCore* board, const std::string& fen, const std::string& moves)
{
    board->newGame(fen);
    return playOn(board, moves, 0);
}

using libotdom::Found;

// A game's start FEN: empty for the start position.
std::string startFen(const Found& value)
{
    const std::string_view fen = libotdom::textView(value["initialFen"]);
    return fen == "startpos" ? std::string() : std::string(fen);
}

// The user's change of the bot's timer goes to every game it plays, each
// taking it at its own next state.
void spreadTimerChange(LiBotBasic& bot)
{
    if (!bot.timerChanged) return;
    bot.timerChanged = false;
    auto it = playingGameMap.find(bot.token);
    if (it == playingGameMap.end()) return;
    for (LiBotGameRecord* r : it.value()) {
        if (r->game && !r->ended) r->timerPending = true;
    }
}

bool samePly(const Hist& a, const Hist& b)
{
    return a.move.from == b.move.from && a.move.dest == b.move.dest && a.move.promotion == b.move.promotion;
}

}  // namespace

bool LiBot::replayServerMoves(LiBotGameRecord* record, ChessVariant variant)
{
    if (record->board && record->board->variant != variant) record->board.reset();
    if (!record->board) {
        record->board.reset(Game::createBoard(variant));
        record->boardMoves.clear();
        record->board->newGame(record->initialFen);
    }
    BoardCore* board = record->board.get();
    const std::string& held = record->boardMoves;
    const std::string& moves = record->moves;
    if (moves == held) return true;
    // A list that goes on from the one the board holds: its new plies only.
    const bool goesOn = moves.size() > held.size() && moves.compare(0, held.size(), held) == 0
                        && (held.empty() || moves[held.size()] == ' ');
    if (goesOn && playOn(board, moves, held.size())) {
        record->boardMoves = moves;
        return true;
    }
    record->agreedPlies = 0;
    if (replay(board, record->initialFen, moves)) {
        record->boardMoves = moves;
        return true;
    }
    // The board goes back to the list it held.
    replay(board, record->initialFen, held);
    return false;
}

void LiBot::readGameState(const simdjson::dom::element& state, LiBotGameRecord* record, std::string_view& status,
                          std::string_view& winner)
{
    static constexpr std::array<std::string_view, 7> names{"moves", "wtime", "btime", "winc", "binc", "status", "winner"};
    const std::array<Found, 7> v = libotdom::members(state, names);
    // A new list is compared with the local game again; the same one (a
    // clock update) is not.
    if (libotdom::readText(v[0], record->moves)) record->synced = false;
    record->wtime = std::max(1, libotdom::number(v[1]));
    record->btime = std::max(1, libotdom::number(v[2]));
    record->winc = std::max(0, libotdom::number(v[3]));
    record->binc = std::max(0, libotdom::number(v[4]));
    status = libotdom::textView(v[5]);
    winner = libotdom::textView(v[6]);
}

bool LiBot::parseJson_streamGame(const simdjson::dom::element& element, const QString& gameId)
{
    LiBotGameRecord* record = getGameRecord(gameId);
    if (!record) return false;
    const Found value = libotdom::found(element);
    const std::string_view type = libotdom::textView(value["type"]);

    if (type == "gameState") {
        if (record->ended || !record->game) return true;
        std::string_view status, winner;
        readGameState(element, record, status, winner);
        parseJson_streamGame_gameState(record, status, winner);
        return true;
    }
    const QString rival = record->rivalName.toHtmlEscaped();
    if (type == "chatLine") {
        const QString user = libotdom::text(value["username"]);
        log_event(QString("<b>%1:</b> %2 @%3")
                      .arg(user.toHtmlEscaped(), libotdom::text(value["text"]).toHtmlEscaped(),
                           libotdom::text(value["room"]).toHtmlEscaped()),
                  rival);
        CustomEventMng::doEmitCustomEvent(CustomEventType::botGameChanged, 3);
        if (record->chatReplyPending && user != username) autoChatSend(record, ChatMsgType::reply);
        return true;
    }
    if (type == "gameFull") {
        simdjson::dom::element state;
        const bool hasState = value["state"].get(state) == simdjson::SUCCESS
                              && libotdom::textView(libotdom::found(state)["type"]) == "gameState";
        // A game taken up again after its stream reopened goes on as it is.
        if (record->game && !record->ended) {
            record->initialFen = startFen(value);
            if (hasState) {
                std::string_view status, winner;
                readGameState(state, record, status, winner);
                parseJson_streamGame_gameState(record, status, winner);
            }
            return true;
        }
        if (record->ended) return true;
        // Games whose starts came together all have records before the first
        // full state: only the games already begun count, and this one.
        if (runningGameTotal() + 1 > libotjson::concurrency()) {
            emit signalSendRequest(static_cast<int>(LibotTask::gameAbort), gameId, QString(), QString(), 0);
            log_event(QString("Over the concurrency limit, aborted the game %1").arg(gameId), rival);
            return true;
        }
        std::string_view status, winner;
        if (hasState) readGameState(state, record, status, winner);
        record->initialFen = startFen(value);
        parseJson_streamGame_gameFull(element, record, status, winner);
        return true;
    }
    // "opponentGone" and other notices change nothing of the game.
    log_event(tr("Game notice %1").arg(QString::fromUtf8(type.data(), int(type.size())).toHtmlEscaped()), rival);
    return true;
}

void LiBot::parseJson_streamGame_gameFull(const simdjson::dom::element& element, LiBotGameRecord* record,
                                          std::string_view status, std::string_view winner)
{
    const Found value = libotdom::found(element);
    const Found white = value["white"];
    const Found black = value["black"];
    const QString whiteName = libotdom::text(white["name"]);
    const QString blackName = libotdom::text(black["name"]);

    if (challenge_isWorking() && !challengingName.isEmpty()
        && (whiteName.compare(challengingName, Qt::CaseInsensitive) == 0
            || blackName.compare(challengingName, Qt::CaseInsensitive) == 0)) {
        libotMng.challenge_update(challengingName, 0, 1);
        challengeWaitCnt = -1;
        challengeDelayCnt = challengeParam.delay;
        challengingName.clear();
    }

    // The opponent is always a human player: no name picks an engine.
    std::string whitePlayer, blackPlayer;
    {
        QMutexLocker lock(&gameMapMutex);
        if (libotdom::text(white["id"]) == userId) {
            record->rivalName = blackName;
            record->botSide = 1;
            whitePlayer = engineName.toStdString();
            blackPlayer = Human::createHumanName(QString("%1 %2").arg(blackName).arg(libotdom::number(black["rating"])).toStdString());
        } else {
            record->rivalName = whiteName;
            record->botSide = 0;
            blackPlayer = engineName.toStdString();
            whitePlayer = Human::createHumanName(QString("%1 %2").arg(whiteName).arg(libotdom::number(white["rating"])).toStdString());
        }
    }
    if (record->eventReply) record->eventReply->setProperty("rivalname", record->rivalName);

    const ChessVariant variant =
        libotdom::textView(value["variant"]["key"]) == "chess960" ? ChessVariant::chess960 : ChessVariant::standard;
    if (!replayServerMoves(record, variant)) {
        log_event(tr("Error: the game's moves do not replay: %1").arg(QString::fromStdString(record->moves).toHtmlEscaped()),
                  record->rivalName.toHtmlEscaped(), true);
        return;
    }
    record->speed = libotdom::text(value["speed"]);
    record->timeControl = QString("%1+%2")
                              .arg(libotdom::number(value["clock"]["initial"]) / 1000)
                              .arg(libotdom::number(value["clock"]["increment"]) / 1000);

    const std::vector<Hist> history = record->board->histList;
    copyRules();
    Game* game = gameMng.createMatch(variant, GameType::onlineBot, freeGameIndex(), freeGameIdNumber(),
                                     Game::NewGameType::plain, whitePlayer, blackPlayer, record->initialFen, history,
                                     &gameCallback);
    // An engine name that names no engine gives a human player in its place:
    // the bot would sit in the game while the server's clock runs. That game
    // goes back to the manager at once and the server's game is aborted.
    const Player* own = game ? game->getPlayer(record->botSide == 1 ? Side::white : Side::black) : nullptr;
    if (game && (!own || own->getType() == PlayerType::human)) {
        game->gameOver(Result());
        if (game->getState() < GameState::stopped) game->setState(GameState::stopped);
        game = nullptr;
        emit signalSendRequest(static_cast<int>(LibotTask::gameAbort), record->gameId, QString(), QString(), 0);
    }
    if (!game) {
        log_event(tr("Error: the game could not be created with engine %1").arg(engineName.toHtmlEscaped()),
                  record->rivalName.toHtmlEscaped(), true);
        return;
    }
    game->onlineMode = 2;
    {
        QMutexLocker lock(&gameMapMutex);
        record->game = game;
        record->removalCountdown = -1;
        record->drawOffered = 0;
        record->gameIdNumber = game->getIdNumber();
    }
    setupGameTimer(record);
    // A game aborted or decided before its stream opened: an engine started
    // in it would post moves the server refuses.
    const bool over = !status.empty() && status != "created" && status != "started";
    if (!over) game->kickStart();
    gameCnt++;

    const Settings* s = Settings::instance;
    if (s && s->lichess_bot_notify && libotMng.notify) libotMng.notify(tr("New Lichess game created"));
    if (s && s->lichess_bot_show) CustomEventMng::doEmitCustomEvent(CustomEventType::showGameInTab, game->getIdx());
    auto shown = [](const std::string& player) {
        return QString::fromStdString(Human::isHumanName(player) ? Human::getPureHumanName(player) : player)
            .toHtmlEscaped();
    };
    log_event(QString("game started, %1 vs %2").arg(shown(whitePlayer), shown(blackPlayer)),
              record->rivalName.toHtmlEscaped());
    CustomEventMng::doEmitCustomEvent(CustomEventType::botGameChanged, 0);
    if (record->chatStartPending) autoChatSend(record, ChatMsgType::start);
    libotMng.saveToJsonFile(true);
    if (over) gameEnded(record, status, winner);
}

bool LiBot::syncMoves(LiBotGameRecord* record, QString& gameLogText)
{
    Game* game = record->game;
    BoardCore* localBoard = game->getBoard();
    const std::vector<Hist>& server = record->board->histList;
    const size_t s = server.size();
    // The plies agreed at the last look stay agreed (the local game only
    // grows): the last of them and the newer ones are compared, not the game.
    size_t g = static_cast<size_t>(plyCount(localBoard));
    const size_t from = std::min<size_t>({static_cast<size_t>(std::max(0, record->agreedPlies - 1)), s, g});
    std::vector<Hist> local;
    local.reserve(g - from + 1);
    for (size_t i = from; i < g; i++) local.push_back(localBoard->getHistAt(static_cast<int>(i)));
    auto agree = [&](size_t n) {
        for (size_t i = from; i < n; i++) {
            if (!samePly(server[i], local[i - from])) return false;
        }
        return true;
    };
    // The local game's plies from g on, as they stand now.
    auto readOn = [&] {
        const size_t now = static_cast<size_t>(plyCount(localBoard));
        local.resize(std::min(local.size(), now > from ? now - from : 0));
        for (size_t i = from + local.size(); i < now; i++) local.push_back(localBoard->getHistAt(static_cast<int>(i)));
    };
    const int whiteMs = clockForEngine(record->wtime);
    const int blackMs = clockForEngine(record->btime);

    if (s == g && agree(s)) {
        record->agreedPlies = static_cast<int>(s);
        return false;
    }
    if (s + 1 == g && agree(s)) {   // our move, not yet confirmed
        record->agreedPlies = static_cast<int>(s);
        return true;
    }
    bool outOfStep = s < g || !agree(std::min(s, g));
    // The opponent's new plies go in one by one. The engine may answer one at
    // once (a quick engine, a book move) before the local game is looked at
    // again: a ply the local game has already must agree, it is not out of step.
    while (!outOfStep && g < s) {
        readOn();
        if (from + local.size() <= g) {
            Player* toMove = game->playerToMove();
            if (!toMove || toMove->getType() != PlayerType::human) {
                outOfStep = true;
                break;
            }
            toMove->humanMove(Move(server[g].move.from, server[g].move.dest, server[g].move.promotion), whiteMs,
                              blackMs);
            readOn();
            if (from + local.size() > g && samePly(server[g], local[g - from])) {
                gameLogText =
                    QString("%1 move %2 ")
                        .arg(QString::fromStdString(side2String(g % 2 == 0 ? Side::white : Side::black, false)),
                             QString::fromStdString(localBoard->toString_coordinate(local[g - from].move)));
            }
        }
        if (from + local.size() <= g || !samePly(server[g], local[g - from])) {
            outOfStep = true;
            break;
        }
        g++;
    }
    if (outOfStep) {
        log_event(tr("Error: the local game was out of step with the server; it takes the server's moves"),
                  record->rivalName.toHtmlEscaped(), true);
        game->resetGame(record->initialFen, server);
        game->kickStart();
    }
    record->agreedPlies = static_cast<int>(s);
    return true;
}

void LiBot::parseJson_streamGame_gameState(LiBotGameRecord* record, std::string_view status, std::string_view winner)
{
    if (!record->board || !record->game || record->ended) return;
    spreadTimerChange(*this);
    if (record->synced) {
        if (record->timerPending) setupGameTimer(record);
        if (status == "created" || status == "started") return;
        gameEnded(record, status, winner);
        return;
    }
    if (!replayServerMoves(record, record->board->variant)) {
        log_event(tr("Error: the server's move list does not replay and was ignored: %1")
                      .arg(QString::fromStdString(record->moves).toHtmlEscaped()),
                  record->rivalName.toHtmlEscaped(), true);
        return;
    }
    if (record->timerPending) setupGameTimer(record);
    QString text;
    const bool changed = syncMoves(record, text);
    record->synced = true;
    if (changed) {
        log_game(text, record->rivalName.toHtmlEscaped());
        CustomEventMng::doEmitCustomEvent(CustomEventType::botGameChanged, 2);
    }
    if (status == "created" || status == "started") return;
    gameEnded(record, status, winner);
}

void LiBot::gameEnded(LiBotGameRecord* record, std::string_view status, std::string_view winner)
{
    static constexpr std::array<std::string_view, 12> known{
        "aborted", "mate", "resign", "stalemate", "timeout", "draw", "outoftime", "cheat", "noStart", "unknownFinish",
        "variantEnd", "insufficientMaterialClaim"};
    if (std::find(known.begin(), known.end(), status) == known.end()) {
        // A word of a newer server: the game ends by its winner alone, and the log says what came.
        log_event(tr("The game %1 ended with the status \"%2\", which this program does not know")
                      .arg(record->gameId.toHtmlEscaped(), QString::fromUtf8(status.data(), int(status.size())).toHtmlEscaped()),
                  record->rivalName.toHtmlEscaped());
    }
    autoChatSend(record, ChatMsgType::end);
    Result result;
    const bool hasWinner = !winner.empty();
    if (status == "draw" || status == "stalemate" || status == "insufficientMaterialClaim"
        || ((status == "outoftime" || status == "timeout") && !hasWinner)) {
        result.result = ResultType::draw;
    } else if (status == "aborted" || status == "noStart" || status == "unknownFinish") {
        result.result = ResultType::noresult;
    } else if (hasWinner) {
        result.result = winner == "white" ? ResultType::win : winner == "black" ? ResultType::loss : ResultType::draw;
    }
    if (status == "stalemate") result.reason = ReasonType::stalemate;
    if (status == "mate" && !result.isNone()) result.reason = ReasonType::mate;
    if (status == "outoftime" || status == "timeout") result.reason = ReasonType::timeout;
    if (status == "resign") result.reason = ReasonType::resign;

    Game* game = record->game;
    {
        QMutexLocker lock(&gameMapMutex);
        record->ended = true;
        record->removalCountdown = 10;
    }
    game->gameOver(result);
    if (game->getState() < GameState::stopped) game->setState(GameState::stopped);
    RemoteBaseWidget::logGame(game, "Lichess");
    int botView = static_cast<int>(result.result);
    if (record->botSide == 0 && (result.result == ResultType::win || result.result == ResultType::loss)) {
        botView = result.result == ResultType::win ? 3 : 1;
    }
    emit signalUpdateResult(botView);
    if (!result.isNone()) {
        libotMng.challenge_updateResult(record->rivalName, botView == 1, botView == 2, botView == 3);
    }
    CustomEventMng::doEmitCustomEvent(CustomEventType::onlineGameEnded, record->gameIdNumber);
    // The word shows; the bot's other games go on.
    this->state = LibotState::error;
    CustomEventMng::doEmitCustomEvent(CustomEventType::botStateChanged, 0);
}

// ---- the engine's moves (game threads) -------------------------------------

void LiBot::onEngineMove(const Game* constGame, const MoveFull& move)
{
    Game* game = const_cast<Game*>(constGame);
    QString gameId;
    {
        QMutexLocker outer(&playingGameMapMutex);
        auto it = playingGameMap.constFind(token);
        if (it == playingGameMap.constEnd()) return;
        QMutexLocker lock(&gameMapMutex);
        for (LiBotGameRecord* r : it.value()) {
            if (r->game == game && !r->ended) gameId = r->gameId;
        }
    }
    if (gameId.isEmpty()) return;
    const Side moved = game->sideToMove() == Side::white ? Side::black : Side::white;
    const Player* player = game->getPlayer(moved);
    if (!player || player->getType() == PlayerType::human) return;
    const QString moveText = QString::fromStdString(game->getBoard()->toString_coordinate(move));
    // The chat line shows the score and the engine's own PV text: its moves
    // need not be read on a board here, on the engine's thread, each move.
    EngineScore score;
    if (auto* comp = dynamic_cast<const CompPlayer*>(player)) score = comp->getEngineScoreAsSent(0, -1);
    const std::shared_ptr<LiBotHandle> h = handle;
    checkAutoDrawResign(game, [h, gameId, moveText, score](Result result) {
        std::lock_guard<std::recursive_mutex> guard(h->mutex);
        if (h->bot) h->bot->sendEngineMove(gameId, moveText, score, result);
    });
}

void LiBot::sendEngineMove(const QString& gameId, const QString& moveText, const EngineScore& score,
                           const Result& result)
{
    const Rules r = rulesCopy();
    QString query, rival;
    int plies = 0, botSide = 2;
    bool resign = false;
    {
        QMutexLocker outer(&playingGameMapMutex);
        auto it = playingGameMap.constFind(token);
        if (it == playingGameMap.constEnd()) return;
        QMutexLocker lock(&gameMapMutex);
        LiBotGameRecord* record = it.value().value(gameId, nullptr);
        if (!record || record->ended || !record->game) return;
        rival = record->rivalName;
        botSide = record->botSide;
        plies = plyCount(record->game->getBoard());
        const bool lost = (botSide == 1 && result.result == ResultType::loss) || (botSide == 0 && result.result == ResultType::win);
        // One resignation a game: later lost moves before the server's end ask nothing.
        resign = r.resignMode && lost && !record->resignSent;
        if (resign) record->resignSent = true;
        if (r.drawMode && result.result == ResultType::draw && record->drawOffered == 0) {
            record->drawOffered = 1;
            query = "offeringDraw=true";
        }
    }
    if (!query.isEmpty()) {
        log_event(QString("Offering a draw to %1 at #move %2 (adjudication)...").arg(rival.toHtmlEscaped()).arg(plies / 2 + 1),
                  rival.toHtmlEscaped());
    }
    if (QThread::currentThread() == thread()) {
        sendRequest(LibotTask::gameMove, gameId, moveText, query, 0);
        postToGui(this, [this, gameId, score] { autoChatSendMoveInfo(gameId, score); });
    } else {
        // From the engine's thread the move and its chat line go over in one
        // hand-over: two were two wake-ups of the bot's thread a move.
        postToGui(this, [this, gameId, moveText, query, score] {
            sendRequest(LibotTask::gameMove, gameId, moveText, query, 0);
            autoChatSendMoveInfo(gameId, score);
        });
    }
    if (resign) {
        sendResign(gameId);
        log_event(QString("Resigned to %1 (adjudication)").arg(rival.toHtmlEscaped()), rival.toHtmlEscaped());
    }
}

void LiBot::checkAutoDrawResign(Game* game, std::function<void(Result)> callback)
{
    const Rules r = rulesCopy();
    BoardCore* b = game->getBoard();
    bool useTables = false;
    if (r.drawMode) {
        const Result draw = b->adjudicationDraw(true, r.drawFromPly, r.drawRange, r.drawScore);
        if (draw.result == ResultType::draw) {
            callback(draw);
            return;
        }
        useTables = r.drawEgtb;
    }
    if (r.resignMode) {
        const Result lost = b->adjudicationScoreResign(true, r.resignPlyRange, r.resignScore);
        if (lost.result == ResultType::win || lost.result == ResultType::loss) {
            callback(lost);
            return;
        }
        if (r.resignEgtb != 0) useTables = true;
    }
    if (useTables && (r.egtbLocal || r.egtbOnlineMode != 0)) {
        int pieces = 0;
        for (const Piece& p : piecesCopy(b)) {
            if (!p.isEmpty()) pieces++;
        }
        if (pieces <= 7) {
            if (r.egtbLocal) {
                bool failed = false;
                const Result tables = b->probeEgtb(7, failed);
                if (!tables.isNone()) {
                    callback(tables);
                    return;
                }
            }
            if (r.egtbOnlineMode != 0) {
                // Exactly one answer, whatever the service does: a guard
                // timer answers without a result when it stays silent.
                auto once = std::make_shared<std::atomic<bool>>(false);
                auto answer = [once, callback](Result result) {
                    if (!once->exchange(true)) callback(result);
                };
                const int timeout = std::max(100, r.egtbOnlineTimeoutMs);
                postToGui(this, [this, answer, timeout] {
                    QTimer::singleShot(timeout + 500, this, [answer] { answer(Result()); });
                });
                std::unique_ptr<BoardCore> copy(Game::cloneBoardFrom(b));
                onlineProbe(copy.get(), r.egtbOnlineMode, timeout, answer);
                return;
            }
        }
    }
    callback(Result());
}
