#include "dbui/tables/releasegate.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace ReleaseGate {

namespace {
std::atomic<int> holds{0};
std::mutex keptMutex;
std::vector<std::shared_ptr<void>> kept;

void freeKept()
{
    std::vector<std::shared_ptr<void>> gone;
    {
        std::lock_guard<std::mutex> lock(keptMutex);
        // A new Hold came first: what is kept waits for it.
        if (holds.load() > 0) return;
        gone.swap(kept);
    }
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
    {
        std::lock_guard<std::mutex> lock(keptMutex);
        if (holds.load() > 0) {
            kept.push_back(std::move(what));
            return;
        }
    }
    what.reset();
}

}  // namespace ReleaseGate
