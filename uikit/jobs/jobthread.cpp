/*
 * Runs jobs one at a time, each on a newly made thread.
 */
#include "uikit/jobs/jobthread.h"

#include <utility>

JobThread::~JobThread()
{
    wait();
}

void JobThread::start(std::function<void()> job, std::function<void()> ended)
{
    // Assigning over a joinable std::thread would terminate the program.
    wait();
    running = true;
    thread = std::thread([this, job = std::move(job), ended = std::move(ended)] {
        job();
        running = false;
        if (ended) ended();
    });
}

void JobThread::wait()
{
    if (thread.joinable()) thread.join();
}
