#include "dbui/tables/releasegate.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "uikit/jobs/jobthread.h"

namespace ReleaseGate {

namespace {
using Kept = std::vector<std::shared_ptr<void>>;

std::atomic<int> holds{0};
std::mutex keptMutex;
Kept kept;

// One thread frees what it is handed, and ends when nothing is left; the
// next hand-over starts it again. Joined at the latest when the program ends.
struct Releaser {
    std::mutex mutex;
    Kept queue;
    bool draining = false;
    std::mutex startMutex;  // start() joins the last thread: one caller at a time
    JobThread thread;

    void drain()
    {
        for (;;) {
            Kept gone;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (queue.empty()) {
                    draining = false;
                    return;
                }
                gone.swap(queue);
            }
        }
    }

    void hand(Kept&& items)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto& item : items) queue.push_back(std::move(item));
            if (draining) return;
            draining = true;
        }
        // A thread that found nothing left has already ended its loop: the
        // join inside start() does not wait for any freeing.
        std::lock_guard<std::mutex> lock(startMutex);
        thread.start([this] { drain(); });
    }
};

Releaser& releaser()
{
    static Releaser instance;
    return instance;
}

void freeKept()
{
    Kept gone;
    {
        std::lock_guard<std::mutex> lock(keptMutex);
        // A new Hold came first: what is kept waits for it.
        if (holds.load() > 0) return;
        gone.swap(kept);
    }
    if (!gone.empty()) releaser().hand(std::move(gone));
}
}  // namespace

Hold::Hold()
{
    ++holds;
}

Hold::~Hold()
{
    if (--holds == 0) freeKept();
}

bool shut()
{
    return holds.load() > 0;
}

void keep(std::shared_ptr<void> what)
{
    if (!what) return;
    {
        std::lock_guard<std::mutex> lock(keptMutex);
        if (holds.load() > 0) {
            kept.push_back(std::move(what));
            return;
        }
    }
    Kept one;
    one.push_back(std::move(what));
    releaser().hand(std::move(one));
}

}  // namespace ReleaseGate
