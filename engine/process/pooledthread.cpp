#include "engine/process/pooledthread.h"
#include "engine/process/readingpolicy.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <signal.h>

namespace TinyProcessLib {

struct PooledThread::Job {
    std::function<void()> work;
    pthread_t thread{};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

namespace {

// More parked threads than this end instead: enough for every engine of a
// busy tournament, without keeping a burst's threads for ever.
constexpr std::size_t kMaxParked = 64;

struct Worker {
    pthread_t thread = pthread_self();
    std::condition_variable wake;
    std::shared_ptr<PooledThread::Job> job;
};

// Never destroyed: parked threads wait on it while the program ends.
struct Pool {
    std::mutex mutex;
    std::vector<Worker*> parked;

    static Pool& instance()
    {
        static Pool* pool = new Pool;
        return *pool;
    }

    // The job's thread is named before the caller can signal it.
    void start(const std::shared_ptr<PooledThread::Job>& job)
    {
        std::lock_guard<std::mutex> named(job->mutex);
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!parked.empty()) {
                Worker* worker = parked.back();
                parked.pop_back();
                job->thread = worker->thread;
                worker->job = job;
                worker->wake.notify_one();
                return;
            }
        }
        const bool inherited = ReadingPolicy::active();
        std::thread thread([this, job, inherited] {
            if (inherited) ReadingPolicy::takeUsual();
            serve(job);
        });
        job->thread = thread.native_handle();
        thread.detach();
    }

    void serve(std::shared_ptr<PooledThread::Job> job)
    {
        Worker self;
        for (;;) {
            job->work();
            // What the work holds goes before its end is told, as at a thread's end.
            job->work = nullptr;
            {
                std::lock_guard<std::mutex> lock(job->mutex);
                job->done = true;
                job->ended.notify_all();
            }
            job.reset();
            std::unique_lock<std::mutex> lock(mutex);
            if (parked.size() >= kMaxParked) return;
            parked.push_back(&self);
            self.wake.wait(lock, [&self] { return self.job != nullptr; });
            job = std::move(self.job);
        }
    }
};

}  // namespace

PooledThread::PooledThread(std::function<void()> work) : job(std::make_shared<Job>())
{
    job->work = std::move(work);
    Pool::instance().start(job);
}

PooledThread& PooledThread::operator=(PooledThread&& other) noexcept
{
    job = std::move(other.job);
    return *this;
}

void PooledThread::join() noexcept
{
    if (!job) return;
    {
        std::unique_lock<std::mutex> lock(job->mutex);
        job->ended.wait(lock, [this] { return job->done; });
    }
    job.reset();
}

void PooledThread::signal(int sig) noexcept
{
    if (!job) return;
    std::lock_guard<std::mutex> lock(job->mutex);
    if (!job->done) pthread_kill(job->thread, sig);
}

}  // namespace TinyProcessLib
