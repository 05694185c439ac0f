// Detaching a player from its game while other threads call through the
// game's callback bundle: once deattach has returned, no call of that player
// reaches the game or is still running in it.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/board/boardfactory.h"
#include "enginetesthelper.h"
#include "engine/player/compplayer.h"

using namespace quorvel;
using enginetest::TestGame;

namespace {

// Bound of every wait below; each ends as soon as its condition holds.
constexpr auto kDetachBound = std::chrono::seconds(20);

class DetachPlayer : public CompPlayer {
public:
    DetachPlayer() : CompPlayer("detach") {}
    bool isSafeToDeattach() const override { return true; }
    void prepareToDeattach() override {}
};

// A flag another thread waits for.
class DetachFlag {
public:
    void set()
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            value = true;
        }
        cv.notify_all();
    }
    bool isSet() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return value;
    }
    bool waitSet() const
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, kDetachBound, [this] { return value; });
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable cv;
    bool value = false;
};

pid_t detachThreadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// Whether the kernel has the thread asleep: blocked in a lock or a condition.
bool detachThreadSleeps(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'S';
}

// The calls through the bundle, each reaching a listener of its own.
enum class DetachCall { log, state, score, board };

void detachMakeCall(DetachPlayer& p, DetachCall call)
{
    switch (call) {
    case DetachCall::log:
        p.log("hold", LogType::received);
        break;
    case DetachCall::state:
        p.setState(PlayerState::playing);
        break;
    case DetachCall::score:
        p.logScore(EngineScoreType::newLine, -1);
        break;
    case DetachCall::board:
        p.updateBoard();
        break;
    }
}

}  // namespace

TEST(PlayerDetach, DeattachWaitsForACallbackRunningOnAnotherThread)
{
    // A listener holds one thread inside the game while another detaches the
    // player, from outside any callback or from inside one of its own on
    // that thread (through a listener of another kind: the bundle lets one
    // thread at a time into each kind). deattach returns only after the held
    // listener has left.
    static thread_local bool detachingThread = false;
    for (DetachCall call : {DetachCall::log, DetachCall::state, DetachCall::score, DetachCall::board}) {
        for (bool fromOwnCallback : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(call)) + (fromOwnCallback ? " inside" : " outside"));
            TestGame game;
            DetachPlayer p;
            game.attach(&p);

            DetachFlag entered, open;
            std::atomic<bool> inside{false}, returned{false}, insideAtReturn{false}, returnedSeenInside{false};
            auto hold = [&] {
                inside = true;
                entered.set();
                open.waitSet();
                returnedSeenInside = returned.load();
                inside = false;
            };
            auto detach = [&] {
                p.deattach();
                insideAtReturn = inside.load();
                returned = true;
            };
            auto listener = [&] {
                if (detachingThread) detach();
                else hold();
            };
            game.callback.logFuncs[1] = [listener](const Game*, const EngineLog&) { listener(); };
            game.callback.playerStateFuncs[1] = [listener](const Player*, PlayerState) { listener(); };
            game.callback.scoreFuncs[1] = [listener](const Game*, int, EngineScoreType, int) { listener(); };
            game.callback.boardCopyFunc = [listener](BoardCore* given, PlayerPurpose) {
                listener();
                return given ? given : createBoard(ChessVariant::standard);
            };

            std::thread caller([&] { detachMakeCall(p, call); });
            ASSERT_TRUE(entered.waitSet());
            std::atomic<pid_t> detacherId{0};
            std::thread detacher([&] {
                detachingThread = true;
                detacherId = detachThreadId();
                if (!fromOwnCallback) detach();
                else detachMakeCall(p, call == DetachCall::log ? DetachCall::state : DetachCall::log);
            });
            // Until deattach has returned (the fault) or its thread sleeps in it.
            const auto end = std::chrono::steady_clock::now() + kDetachBound;
            while (!returned && !(detacherId && detachThreadSleeps(detacherId)) &&
                   std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_FALSE(returned);
            open.set();
            caller.join();
            detacher.join();
            EXPECT_TRUE(returned);
            EXPECT_FALSE(returnedSeenInside);
            EXPECT_FALSE(insideAtReturn);
        }
    }
}

TEST(PlayerDetach, DeattachFromInsideItsOwnCallbackReturns)
{
    // Depth 1: the log listener detaches; depth 2: a state listener logs and
    // that log's listener detaches. The calls made after it inside the
    // listeners no longer reach the game.
    for (int depth : {1, 2}) {
        SCOPED_TRACE(depth);
        struct Scene {
            TestGame game;
            DetachPlayer p;
            int lateCalls = 0;
            bool detached = false;
        };
        auto scene = std::make_shared<Scene>();
        Scene& s = *scene;
        s.game.attach(&s.p);
        s.game.callback.logFuncs[1] = [&s](const Game*, const EngineLog& entry) {
            if (s.detached) {
                ++s.lateCalls;
                return;
            }
            if (entry.line != "detach") return;
            s.p.deattach();
            s.detached = true;
            s.p.log("after", LogType::received);
            s.p.logScore(EngineScoreType::newLine, -1);
        };
        s.game.callback.playerStateFuncs[1] = [&s](const Player*, PlayerState) {
            if (s.detached) {
                ++s.lateCalls;
                return;
            }
            s.p.log("detach", LogType::received);
            s.p.setState(PlayerState::ready);
        };
        s.game.callback.scoreFuncs[1] = [&s](const Game*, int, EngineScoreType, int) { ++s.lateCalls; };

        // On a thread of its own, so that a deattach waiting for itself fails
        // the test instead of hanging it; the scene is then left to that thread.
        auto done = std::make_shared<DetachFlag>();
        std::thread run([scene, done, depth] {
            if (depth == 1) scene->p.log("detach", LogType::received);
            else scene->p.setState(PlayerState::playing);
            scene->p.log("later", LogType::received);
            done->set();
        });
        const bool finished = done->waitSet();
        if (!finished) {
            run.detach();
            FAIL() << "deattach waited for its own thread";
        }
        run.join();
        EXPECT_TRUE(s.detached);
        EXPECT_EQ(s.lateCalls, 0);
        EXPECT_FALSE(s.p.isAttached());
    }
}

TEST(PlayerDetach, NoCallbackReachesAGameAfterItsDeattachReturned)
{
    // Three threads call through the bundle without pause while the player
    // goes from one game to the other and back: a listener of a game that
    // has already let the player go must never run.
    TestGame games[2];
    std::atomic<bool> live[2] = {{false}, {false}};
    std::atomic<int> late{0}, calls[2] = {{0}, {0}};
    for (int g = 0; g < 2; ++g) {
        auto seen = [&live, &late, &calls, g] {
            if (!live[g]) ++late;
            ++calls[g];
        };
        games[g].callback.logFuncs[1] = [seen](const Game*, const EngineLog&) { seen(); };
        games[g].callback.playerStateFuncs[1] = [seen](const Player*, PlayerState) { seen(); };
        games[g].callback.scoreFuncs[1] = [seen](const Game*, int, EngineScoreType, int) { seen(); };
    }
    DetachPlayer p;
    std::atomic<bool> stop{false};
    std::thread callers[] = {
        std::thread([&] {
            while (!stop) p.log("line", LogType::received);
        }),
        std::thread([&] {
            for (int i = 0; !stop; ++i) p.setState(i % 2 ? PlayerState::ready : PlayerState::playing);
        }),
        std::thread([&] {
            while (!stop) p.logScore(EngineScoreType::newLine, -1);
        }),
    };
    constexpr int kSwitches = 200;
    int reached = 0;
    for (int i = 0; i < kSwitches; ++i) {
        const int g = i % 2;
        const int before = calls[g];
        live[g] = true;
        games[g].attach(&p);
        // Until a call has reached this game.
        const auto end = std::chrono::steady_clock::now() + kDetachBound;
        while (calls[g] == before && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        if (calls[g] != before) ++reached;
        p.deattach();
        live[g] = false;
    }
    stop = true;
    for (auto& t : callers) t.join();
    EXPECT_EQ(reached, kSwitches);
    EXPECT_EQ(late.load(), 0);
}
