/*
 * Stores copies of games one after another on a single job thread. save builds a self-contained
 * request on the caller's thread and queues it, and storeAll takes requests until the queue is
 * empty, emitting one signal for each. The queue and the storing flag are shared between the
 * threads and are touched only under queueMutex. The flag tells save whether a running job will
 * pick the request up or a new one has to be started.
 */
#include "app/window/databasesaver.h"

#include "core/board/boardcore.h"
#include "engine/player/player.h"
#include "engine/uci/uciengine.h"
#include "game/base/timecontroller.h"
#include "game/model/game.h"
#include "gamedb/addgame.h"
#include "gamedb/pararecord.h"

struct DatabaseSaver::Request {
    // Players the copy names as the game does (an engine with its Elo).
    std::unique_ptr<quorvel::Player> white, black;
    // Declared after the players because it holds plain pointers to them: members are destroyed in
    // reverse order, so the game goes first.
    std::unique_ptr<quorvel::Game> game;
    kelbo::ParaRecord para;
    QString event, site;
};

namespace {

std::unique_ptr<quorvel::Player> playerLike(const quorvel::Player* player)
{
    // The cast gives null for a null player too, who then becomes a human with an empty name.
    if (const auto* engine = dynamic_cast<const quorvel::Engine*>(player))
        return std::make_unique<quorvel::UciEngine>(engine->getConfig());
    return std::make_unique<quorvel::Human>(player ? player->getName() : std::string());
}

}  // namespace

DatabaseSaver::DatabaseSaver(QObject* parent) : QObject(parent) {}

DatabaseSaver::~DatabaseSaver()
{
    // The job uses the queue, the mutex and this object's signal, so it must end before they are
    // destroyed. As storeAll drains the queue, this waits for queued requests as well.
    job.wait();
}

// A game without a board is dropped here, and no signal follows.
void DatabaseSaver::save(const quorvel::Game& game, const QString& path, const QString& options, const QString& event,
                         const QString& site, const QString& key)
{
    const quorvel::BoardCore* board = game.getBoard();
    if (!board) return;
    auto request = std::make_unique<Request>();
    request->white = playerLike(game.getPlayer(quorvel::Side::white));
    request->black = playerLike(game.getPlayer(quorvel::Side::black));
    request->game = std::make_unique<quorvel::Game>(
        board->variant, game.getGameType(), game.getIdx(), game.getIdNumber(), request->white.get(),
        request->black.get(), quorvel::TimeControllerRecord(), 0, 0, quorvel::GameConfig(), quorvel::GameCallback());
    // The game plays on while it is stored: the job has its own copy.
    quorvel::Game::cloneBoardFrom(request->game->getBoard(), board);
    request->game->gameTimeController = game.gameTimeController;
    // The game's own header goes with it.
    request->game->setPgnTagValues(game.getPgnTagValues());
    request->game->setPgnReadTags(game.getPgnReadTags());
    request->para.chessVariant = board->variant;
    request->para.setupFromSettingsString(options);
    request->para.outputPaths << path;
    request->para.encryptKey = key;
    request->event = event;
    request->site = site;

    // Queueing and testing the flag happen under one lock, as do the empty check and the reset in
    // storeAll. A request therefore either is seen by the running job or starts a new one.
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.push_back(std::move(request));
    if (storing) return;
    storing = true;
    job.start([this] { storeAll(); });
}

void DatabaseSaver::storeAll()
{
    for (;;) {
        std::unique_ptr<Request> request;
        {
            // Held only while a request is taken out, so save can queue more during a slow store.
            std::lock_guard<std::mutex> lock(queueMutex);
            if (queue.empty()) {
                storing = false;
                return;
            }
            request = std::move(queue.front());
            queue.pop_front();
        }
        kelbo::AddGame appender;
        const bool stored = appender.addGame(request->para, request->game.get(), request->event, request->site);
        emit saved(stored, request->para.outputPaths.first(), QString::fromStdString(appender.failureText()));
    }
}
