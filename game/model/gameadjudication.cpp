// Ending a tournament game early: by its length, by endgame tablebases
// (local, then online) and by the engines' own scores.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "core/board/boardcore.h"
#include "game/model/game.h"

namespace quorvel {

namespace {

// The bookkeeping of one online request, shared by the answer callback and
// the watchdog: whichever comes first settles it, the other finds it settled.
struct OnlineRequest {
    std::mutex mutex;
    std::condition_variable cv;
    bool settled = false;
    std::function<void()> continuation;

    // True for the one caller that may act on the request.
    bool settle()
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (settled) return false;
        settled = true;
        cv.notify_all();
        return true;
    }
};

int countPieces(const BoardCore& board)
{
    int count = 0;
    for (const auto& piece : board.pieces)
        if (piece.type != EMPTY) ++count;
    return count;
}

}  // namespace

bool Game::adjudicateGame(std::function<void()> continuation)
{
    timeOverExtra = 0;
    Result candidate;
    BoardCore* b = board;
    if (!b) {
        if (continuation) continuation();
        return false;
    }
    const int plyCount = static_cast<int>(b->histList.size());

    if (gameConfig.drawIfGameLengthOver > 0 && plyCount >= gameConfig.drawIfGameLengthOver) {
        candidate = Result(ResultType::draw, ReasonType::adjudication_length);
    } else if (gameConfig.tablebase && GameConfig::egtbAdjudicationMode.load()) {
        bool failed = false;
        Result r = b->probeEgtb(gameConfig.tablebaseMaxPieces, failed);
        if (!r.isNone()) {
            candidate = Result(r.result, ReasonType::adjudication_egtb);
        } else if (failed && plyCount > 0 && b->histList.back().cap.type != EMPTY) {
            systemLog("Error: unable to probe tablebase, position invalid, illegal or not in the tablebase");
        }
    }

    if (candidate.isNone() && gameConfig.scoreDrawMode && gameConfig.scoreDrawPlyRange > 0) {
        candidate = b->adjudicationDraw(false, gameConfig.scoreDrawFromPly, gameConfig.scoreDrawPlyRange,
                                        gameConfig.scoreDrawScoreRange);
    }

    if (candidate.isNone() && gameConfig.scoreResignMode) {
        const bool scoreCondition = gameConfig.scoreResignScore < 0;
        const bool materialCondition = b->getRawMaterialScore() <= -gameConfig.scoreResignMaterial;
        const bool plyRange = gameConfig.scoreResignPlyRange > 0;
        bool ask;
        switch (gameConfig.scoreResignMaterialMode) {
        case 1:
            ask = scoreCondition && materialCondition && plyRange;
            break;
        case 2:
            ask = (scoreCondition && plyRange) || materialCondition;
            break;
        default:
            ask = scoreCondition && plyRange;
            break;
        }
        if (ask) {
            candidate = b->adjudicationScoreResign(gameConfig.scoreResignOneSide, gameConfig.scoreResignPlyRange,
                                                   gameConfig.scoreResignScore);
        }
    }

    if (candidate.isNone() && gameConfig.tablebase && continuation && countPieces(*b) <= 7) {
        GameCallback::AdjudicateOnlineFunc online;
        {
            std::lock_guard<std::mutex> guard(callback.funcMutex);
            online = callback.adjudicateOnlineFunc;
        }
        if (online) {
            askOnlineAdjudication(online, std::move(continuation));
            return true;
        }
    }

    if (!candidate.isNone()) {
        candidate.comment.clear();
        gameOver(candidate);
    }
    if (continuation) continuation();
    return !candidate.isNone();
}

void Game::askOnlineAdjudication(const GameCallback::AdjudicateOnlineFunc& online,
                                 std::function<void()> continuation)
{
    timeOverExtra = 10000;

    auto request = std::make_shared<OnlineRequest>();
    request->continuation = std::move(continuation);
    const GameHandle handle = callback.handle();

    // The answer may come on any thread, long after this call and even after
    // the game was returned and deleted: it reaches the game only through the
    // handle, and only the first of answer and watchdog acts.
    auto finish = [request, handle](const Result* result) {
        if (!request->settle()) return;
        std::function<void()> next = std::move(request->continuation);
        handle.withGame([&](Game* game) {
            if (result && !result->isNone()) game->gameOver(*result);
            if (next) next();
            game->timeOverExtra = 0;
        });
    };

    // A lost answer must not leave the game waiting for ever: after the bound
    // it plays on as if the online tablebase had no result.
    const auto bound = std::chrono::milliseconds(GameConfig::onlineAdjudicationTimeoutMs.load());
    std::thread([request, finish, bound]() {
        {
            std::unique_lock<std::mutex> lock(request->mutex);
            if (request->cv.wait_for(lock, bound, [&] { return request->settled; })) return;
        }
        finish(nullptr);
    }).detach();

    online(board, [finish](Result result) { finish(&result); });
}

}  // namespace quorvel
