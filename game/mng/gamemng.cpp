/*
 * Creates games, drives them from a timer and deletes them when their work is over. createMatch
 * joins two players, a time control and the callbacks in a Game, lists it and starts the timer. On
 * the timer thread tickWork serves the player pool and, less often, tickGames returns stopped
 * games, takes ended ones off the list and hands back their players, and deleteEndedGames frees
 * them once isGameUntouched finds no user. gameListMutex guards the list, while deletingGameList
 * has no lock and belongs to the ticking thread until ticking has stopped.
 */
#include "game/mng/gamemng.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <thread>

#include "core/report/report.h"
#include "engine/driver/engine.h"
#include "engine/pool/playermng.h"
#include "game/errors/errormanager.h"

namespace quorvel {

namespace {

// The books reach a game through this table: the books sit beside the game
// library, not above it, so the managers' library, which links both, fills it.
constexpr BookGameAccess bookGameAccess = {
    [](Game* game) { return game->getBoard(); },
    [](Game* game, const Book* book) { game->probeMap_clear(book); },
    [](Game* game, Book* book, const std::vector<BookMove>& moves) { game->probeMap_set(book, moves); },
    [](Game* game) { game->probeMap_clear(); },
};

// Decides whether the tick may return a stopped game by itself. Tournament games go at once, three
// other types wait until no view shows them, and the rest are left for another caller of
// returnGame.
bool returnedByTick(const Game* game)
{
    switch (game->getGameType()) {
    case GameType::tournament:
        return true;
    case GameType::normal:
    case GameType::onlineBot:
    case GameType::demoTournament:
        return game->viewCount.load() <= 0;
    default:
        return false;
    }
}

// A view still showing the game copies its players under the state lock;
// once detached here they go back to the pool, which deletes them.
Player* deattachShown(Game* game, Side side)
{
    std::lock_guard<std::mutex> guard(game->stateMutex);
    return game->deattachPlayer(side);
}

// Tells only of this moment, as the mutex is released at once. try_lock may also fail without
// cause, which merely delays a deletion. The calling thread must not already hold the mutex.
bool isFree(std::mutex& mutex)
{
    if (!mutex.try_lock()) return false;
    mutex.unlock();
    return true;
}

}  // namespace

void installBookGameAccess()
{
    Book::setGameAccess(&bookGameAccess);
}

void GameMng::handBack(Player* player)
{
    if (!player) return;
    // Humans and server sides belong to no pool.
    if (player->getType() == PlayerType::human || player->getType() == PlayerType::remote) delete player;
    else playerMng.returnPlayer(player);
}

GameMng::GameMng() : listenerId(std::rand())
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    // createMatch copies these listeners into each game it makes, and they hold this manager's
    // address, so no game may use them after the manager is gone.
    gameCallback.logFuncs[listenerId] = [this](const Game* game, const EngineLog& log) { engineLog(game, log); };
    gameCallback.optionOverrideFuncs[listenerId] = [this](const Engine* engine, Option& option, bool gpu) {
        checkOverrideOption(engine, option, gpu);
    };
    gameCallback.probeFunc = [this](const GameHandle& handle, bool random, GameCallback::MoveAnswer answer) {
        bookMng.probe(handle, random, std::move(answer));
    };
    gameCallback.resignFuncs[listenerId] = [](Game* game, Player* player) {
        if (!game || !player) return;
        if (player == game->getPlayer(Side::white)) game->gameOver(Side::black, ReasonType::resign);
        else if (player == game->getPlayer(Side::black)) game->gameOver(Side::white, ReasonType::resign);
    };
}

GameMng::~GameMng()
{
    // The tick must be over before deletingGameList is read here without a lock.
    stopTicking();
    // A game released just before the end waits for a tick that no longer
    // comes. One still touched by another thread after a short wait is left
    // alone: a leak is better than freeing what is in use.
    for (Game* game : deletingGameList) {
        for (int i = 0; i < 200 && !isGameUntouched(game); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (isGameUntouched(game)) delete game;
    }
    deletingGameList.clear();
}

std::string GameMng::toString() const
{
    std::ostringstream s;
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (size_t i = 0; i < gameList.size(); ++i) s << i << ") " << gameList[i]->toString() << "\n";
    s << "\n";
    return s.str();
}

// ---- creating games ----

Game* GameMng::createMatch(ChessVariant variant, GameType gameType, int idx, int idNumber,
                           Game::NewGameType newGameType, const std::string& whiteName,
                           const std::string& blackName, int whiteTimerId, int blackTimerId,
                           const std::string& startFen, const std::vector<Hist>& startMoves,
                           const GameCallback* callback, const TimeControllerRecord* timeControl)
{
    try {
        auto makePlayer = [this](const std::string& name) {
            return playerFactory ? playerFactory(name) : playerMng.createPlayer(name);
        };
        Player* white = makePlayer(whiteName);
        Player* black = makePlayer(blackName);
        if (!white || !black) {
            handBack(white);
            handBack(black);
            return nullptr;
        }

        GameCallback callbacks(gameCallback);
        if (callback) callbacks.addFrom(*callback);

        // Declared outside the branch because tc may point to it until the Game is built. The two
        // types below get infinite time even when the caller gave a time control.
        TimeControllerRecord infinite;
        const TimeControllerRecord* tc = timeControl ? timeControl : &timeControllerRecord;
        if (gameType == GameType::analysisTreeView || gameType == GameType::unused6) {
            infinite.timeController.mode = TimeControlMode::infinite;
            tc = &infinite;
        }

        auto game = new Game(variant, gameType, idx, idNumber, white, black, *tc, whiteTimerId, blackTimerId,
                             gameConfig, callbacks);
        if (!game->isValid()) {
            delete game;
            handBack(white);
            handBack(black);
            return nullptr;
        }

        game->setStartup(startFen, startMoves);
        // If the timer already runs, a tick can reach the game from here on, before newGame has
        // run.
        addGame(game);
        reportGameStarting(game);
        game->newGame(newGameType);
        game->getCallback().hasEvent(game, GameEvent::created, MoveFull::illegalMove);
        startTicking();
        ++createdGameCount;
        return game;
    } catch (const std::exception& e) {
        report(ReportKind::error, std::string("Exception caught in GameMng::createMatch: ") + e.what());
    }
    return nullptr;
}

Game* GameMng::createMatch(ChessVariant variant, GameType gameType, int idx, int idNumber,
                           Game::NewGameType newGameType, const std::string& whiteName,
                           const std::string& blackName, const std::string& startFen,
                           const std::vector<Hist>& startMoves, const GameCallback* callback)
{
    auto timerIdOf = [this](const std::string& name) {
        auto it = playerTimerIdMap.find(name);
        return it == playerTimerIdMap.end() ? 0 : it->second;
    };
    return createMatch(variant, gameType, idx, idNumber, newGameType, whiteName, blackName, timerIdOf(whiteName),
                       timerIdOf(blackName), startFen, startMoves, callback, nullptr);
}

bool GameMng::addGame(Game* game)
{
    if (!game) return false;
    std::lock_guard<std::mutex> guard(gameListMutex);
    gameList.push_back(game);
    return true;
}

// ---- ticking ----

void GameMng::startTicking()
{
    std::lock_guard<std::mutex> guard(timerMutex);
    if (timerId.load() != noTimerId) return;
    // Set before the event is registered, as timerEvent drops a tick that finds it false.
    tickActive = true;
    const auto period = std::chrono::microseconds(20000);
    timerId = static_cast<int64_t>(tickTimer.add(TickTimer::Clock::now() + period, [this](size_t) { timerEvent(); },
                                                 period));
    startTime = std::time(nullptr);
}

void GameMng::stopTicking()
{
    // A tick under way finishes first, unless it is the caller.
    std::unique_lock<std::mutex> run(tickRunMutex, std::defer_lock);
    // On the tick's own thread timerEvent already holds tickRunMutex, and locking it again could
    // block for ever. Any other thread takes it before timerMutex and so waits out the running
    // tick.
    if (std::this_thread::get_id() != tickThreadId.load()) run.lock();
    std::lock_guard<std::mutex> guard(timerMutex);
    if (timerId.load() == noTimerId) return;
    tickTimer.remove(static_cast<size_t>(timerId.load()));
    timerId = noTimerId;
    tickActive = false;
}

void GameMng::timerEvent()
{
    std::lock_guard<std::mutex> run(tickRunMutex);
    // An event may have been waiting for tickRunMutex while stopTicking held it; it must do
    // nothing once it gets through.
    if (!tickActive) return;
    tickThreadId = std::this_thread::get_id();
    tick();
}

void GameMng::shutdown()
{
    stopTicking();
    playerMng.shutdown();
}

void GameMng::tickWork()
{
    playerMng.tick();
    // Passes when the low five bits are 0, one count in 32. If the counter rises by one per 20 ms
    // tick, games are served about every 640 ms, while the pool is served each time.
    if ((tickCounter.load() & 31) != 0) return;
    tickGames();
    deleteEndedGames();
}

void GameMng::tickGames()
{
    std::vector<Game*> ended, finished;
    {
        std::lock_guard<std::mutex> guard(gameListMutex);
        std::vector<Game*> stay;
        stay.reserve(gameList.size());
        for (Game* game : gameList) {
            game->tick();
            const GameState state = game->getState();
            if (state == GameState::stopped) {
                // A stopped game is only noted and stays listed; returnGame below moves it to
                // ending. An override that left it stopped would get the same game again on a
                // later pass.
                if (returnedByTick(game)) finished.push_back(game);
            } else if (state == GameState::ended && !(isTourMng && game->viewCount.load() > 0)
                       && game->moversInside.load() == 0) {
                // An ended game leaves only with no move under way and, in a tournament manager,
                // no view on it; otherwise it stays listed and is tried again on the next pass.
                for (Side side : {Side::black, Side::white}) {
                    if (Player* p = game->getPlayer(side)) p->quit();
                }
                ended.push_back(game);
                continue;
            }
            stay.push_back(game);
        }
        gameList.swap(stay);
    }

    // Results, logs and statistics are written outside the list lock; only
    // this thread removes games, so the ones returned here stay alive.
    for (Game* game : finished) {
        // matchCompleted comes second, so it runs after the game was stopped and its returned
        // event sent.
        returnGame(game);
        matchCompleted(game);
    }

    for (Game* game : ended) {
        handBack(deattachShown(game, Side::black));
        // Detaches the analysing player, hands it back and clears it.
        if (game->getAnalyser()) game->analysis_cleanup();
        handBack(deattachShown(game, Side::white));
        deletingGameList.push_back(game);
    }
}

bool GameMng::isGameUntouched(Game* game)
{
    // A move being made, a reset, a tick or a listener of its bundle still
    // running on another thread keeps the game alive for one more pass.
    if (game->moversInside.load() > 0) return false;
    GameCallback& cb = game->getCallback();
    std::mutex* busy[] = {&game->moveMutex, &game->stateMutex, &game->tickMutex, &cb.logMutex, &cb.scoreMutex,
                          &cb.optionOverrideMutex, &cb.eventMutex, &cb.playerStateMutex, &cb.funcMutex,
                          &cb.resignMutex};
    // The mutexes are tried one by one, not held together, so a game should be off the list before
    // this answer is used to delete it.
    for (std::mutex* m : busy) {
        if (!isFree(*m)) return false;
    }
    return true;
}

void GameMng::deleteEndedGames()
{
    std::vector<Game*> keep;
    for (Game* game : deletingGameList) {
        // Counts passes, not time: from 3, the passes read 3, 2 and 1, and the third may delete. A
        // game still in use then is kept, and later passes try again, as the count only falls
        // further.
        const int before = game->deleteCountdown--;
        if (before <= 1 && isGameUntouched(game)) {
            delete game;
            ++deletedGameCount;
        } else {
            keep.push_back(game);
        }
    }
    deletingGameList.swap(keep);
    // A copy for other threads, which must not read the vector itself.
    deletingGameCount = static_cast<int32_t>(deletingGameList.size());
}

// ---- returning and ending games ----

void GameMng::returnGame(Game* game)
{
    if (!game) return;
    // Stop and state come before the event, so listeners already find the game ending.
    game->stop();
    game->setState(GameState::ending);
    game->getCallback().hasEvent(game, GameEvent::returned, MoveFull::illegalMove);
}

void GameMng::removeAllGames()
{
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (Game* game : gameList) {
        // Only marks the games; a later pass of tickGames returns those that returnedByTick
        // accepts. The test relies on the order of GameState, so a new value must be placed on the
        // right side of playing.
        if (game->getState() <= GameState::playing) game->setState(GameState::stopped);
    }
}

void GameMng::matchCompleted(const Game*)
{
}

// A hook for subclasses; createMatch calls it with the game listed but newGame not yet run.
void GameMng::reportGameStarting(Game*)
{
}

// ---- looking games up ----

int GameMng::gameList_size() const
{
    std::lock_guard<std::mutex> guard(gameListMutex);
    return static_cast<int>(gameList.size());
}

Game* GameMng::gameList_at(int i) const
{
    std::lock_guard<std::mutex> guard(gameListMutex);
    // i is a place in the list, which shifts when earlier games leave. The lock ends with the call
    // and does not keep the returned game alive.
    if (i < 0 || i >= static_cast<int>(gameList.size())) return nullptr;
    return gameList[static_cast<size_t>(i)];
}

Game* GameMng::getGameWithIdNumber(int id) const
{
    // Negative numbers are refused before the search, so a listed game with id -1 is not found by
    // asking for -1. When ids repeat, the earliest listed game wins.
    if (id < 0) return nullptr;
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (Game* game : gameList) {
        if (game->getIdNumber() == id) return game;
    }
    return nullptr;
}

Game* GameMng::getGameWithIdx(int idx) const
{
    if (idx < 0) return nullptr;
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (Game* game : gameList) {
        if (game->getIdx() == idx) return game;
    }
    return nullptr;
}

void GameMng::printGameList() const
{
    std::lock_guard<std::mutex> guard(gameListMutex);
    // report runs with gameListMutex held, so whatever receives the messages must not ask for the
    // list.
    report(ReportKind::info, "GameMng::printGameList sz" + std::to_string(gameList.size()));
    for (size_t i = 0; i < gameList.size(); ++i) {
        report(ReportKind::info, std::to_string(i) + ", " + std::to_string(gameList[i]->getIdx()) + ", " +
                                     std::to_string(gameList[i]->getIdNumber()));
    }
}

}  // namespace quorvel
