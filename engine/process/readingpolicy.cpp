#include "engine/process/readingpolicy.h"

#include <pthread.h>

namespace TinyProcessLib {

namespace {
thread_local bool reading = false;
}

ReadingPolicy::ReadingPolicy() noexcept
{
    // A thread the user put under another policy keeps it.
    if (pthread_getschedparam(pthread_self(), &policy, &param) != 0 || policy != SCHED_OTHER) return;
    const sched_param batch{};
    changed = pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch) == 0;
    reading = changed;
}

ReadingPolicy::~ReadingPolicy()
{
    if (!changed) return;
    pthread_setschedparam(pthread_self(), policy, &param);
    reading = false;
}

bool ReadingPolicy::active() noexcept
{
    return reading;
}

void ReadingPolicy::takeUsual() noexcept
{
    const sched_param usual{};
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &usual);
}

}  // namespace TinyProcessLib
