#include "engine/process/processreaper.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "engine/process/process.h"

namespace quorvel {

namespace {

int openPidFd(int pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

}  // namespace

void ProcessReaper::expect()
{
    std::lock_guard<std::mutex> guard(mutex);
    expecting = true;
    killAsked = false;
}

void ProcessReaper::wait(TinyProcessLib::Process& process)
{
    const int id = process.get_id();
    if (id <= 0) {
        std::lock_guard<std::mutex> guard(mutex);
        expecting = false;
        killAsked = false;
        return;
    }

    const int pidFd = openPidFd(id);
    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
    {
        std::lock_guard<std::mutex> guard(mutex);
        wakeFds[0] = wake[0];
        wakeFds[1] = wake[1];
    }
    for (;;) {
        int status = 0;
        if (process.try_get_exit_status(status)) break;
        bool killNow = false;
        {
            std::lock_guard<std::mutex> guard(mutex);
            killNow = killAsked;
            killAsked = false;
        }
        if (killNow) {
            ::kill(-id, SIGKILL);
            ::kill(id, SIGKILL);
            continue;
        }
        struct pollfd fds[2];
        int count = 0;
        if (pidFd >= 0) fds[count++] = {pidFd, POLLIN, 0};
        if (wake[0] >= 0) fds[count++] = {wake[0], POLLIN, 0};
        // The process descriptor turns readable at the exit and the wake pipe
        // at a kill, so with both nothing else needs a look; without them the
        // exit and the kill are polled for.
        const int timeout = pidFd >= 0 && wake[0] >= 0 ? -1 : 10;
        if (::poll(fds, count, timeout) > 0 && wake[0] >= 0) {
            char drain[16];
            while (::read(wake[0], drain, sizeof drain) > 0) {}
        }
    }
    {
        // The child is gone: a kill asked for from now on is late, and
        // must not reach the next one.
        std::lock_guard<std::mutex> guard(mutex);
        wakeFds[0] = wakeFds[1] = -1;
        expecting = false;
        killAsked = false;
    }
    if (pidFd >= 0) ::close(pidFd);
    if (wake[0] >= 0) ::close(wake[0]);
    if (wake[1] >= 0) ::close(wake[1]);
}

void ProcessReaper::killHard()
{
    std::lock_guard<std::mutex> guard(mutex);
    if (!expecting) return;
    killAsked = true;
    if (wakeFds[1] >= 0) {
        char c = 1;
        while (::write(wakeFds[1], &c, 1) < 0 && errno == EINTR) {}
    }
}

}  // namespace quorvel
