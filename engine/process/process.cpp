#include "engine/process/process.h"
#include "engine/process/readingpolicy.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TinyProcessLib {

namespace {

// Reading pipe ends that outlive the child: how long after the child's exit,
// and after the kill of what is left of its group, the reader keeps waiting.
constexpr int kAfterKillDrainMs = 500;
// The longest pause between two stop signals to a reader.
constexpr int kStopRepeatMaxMs = 32;

void closeFd(int& fd) noexcept
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Hands on what a stopped reader left in its pipe, in chunks of at most
// size bytes; only what is there now, since whatever still holds the pipe
// open may write on.
void drainPipe(int fd, const Process::reader_type& reader, std::mutex& callbackMutex,
               std::size_t size) noexcept
{
    if (fd < 0 || !reader) return;
    int left = 0;
    if (::ioctl(fd, FIONREAD, &left) != 0 || left <= 0) return;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    while (buffer && left > 0) {
        const ssize_t n = ::read(fd, buffer.get(), std::min(size, static_cast<std::size_t>(left)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        left -= static_cast<int>(n);
        std::lock_guard<std::mutex> lock(callbackMutex);
        reader(buffer.get(), static_cast<std::size_t>(n));
    }
}

// Our pipe ends must never be 0, 1 or 2: the child moves its ends onto those
// numbers, and dup2 onto itself would keep close-on-exec set.
bool keepAboveStdio(int& fd) noexcept
{
    if (fd > 2) return true;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    fd = moved;
    return moved >= 0;
}

// Close-on-exec from the start, so that children started meanwhile by other
// threads (other engines starting) never hold this child's pipes.
bool makePipe(int fds[2]) noexcept
{
    fds[0] = fds[1] = -1;
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        fds[0] = fds[1] = -1;
        return false;
    }
    if (!keepAboveStdio(fds[0]) || !keepAboveStdio(fds[1])) {
        closeFd(fds[0]);
        closeFd(fds[1]);
        return false;
    }
    return true;
}

void closePipe(int fds[2]) noexcept
{
    closeFd(fds[0]);
    closeFd(fds[1]);
}

bool setNonBlocking(int fd) noexcept
{
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The child's pipes; each end is -1 when that stream is not piped.
struct Pipes {
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    void closeAll() noexcept
    {
        closePipe(in);
        closePipe(out);
        closePipe(err);
    }
};

// A blocked or ignored SIGINT/SIGTERM would survive exec and make the child
// deaf to our stop signals; SIGPIPE must kill a writer as usual.  So every
// child starts with an empty signal mask and these at their default action.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGINT, SIGTERM};

// posix_spawn, not fork: glibc's fork holds every malloc lock while it copies
// this process, which stalls all other threads that allocate (the readers of
// running engines, whose clocks go on).  Our pipe ends are close-on-exec and
// above 2, so the copies on 0, 1 and 2 are the only ones the program gets.
// The child leads its own group before posix_spawn returns.  -1 when the
// program could not be started, with the reason in error.
pid_t spawnProgram(char* const argv[], char* const envp[], const char* folder,
                   const Pipes& pipes, bool inherit, int& error) noexcept
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : kDefaultSignals) sigaddset(&defaults, sig);
    bool ok = true;
    const int childEnds[3] = {pipes.in[0], pipes.out[1], pipes.err[1]};
    for (int target = 0; target < 3; ++target)
        if (childEnds[target] >= 0)
            ok = ok && posix_spawn_file_actions_adddup2(&actions, childEnds[target], target) == 0;
    // After the dup2s: closing from 3 would otherwise take their sources first.
    if (!inherit) ok = ok && posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    if (folder) ok = ok && posix_spawn_file_actions_addchdir_np(&actions, folder) == 0;
    short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // A program started while a reader reads gets the usual policy, not the reader's.
    if (ReadingPolicy::active()) {
        const sched_param usual{};
        flags |= POSIX_SPAWN_SETSCHEDULER;
        ok = ok && posix_spawnattr_setschedpolicy(&attr, SCHED_OTHER) == 0 &&
             posix_spawnattr_setschedparam(&attr, &usual) == 0;
    }
    ok = ok && posix_spawnattr_setpgroup(&attr, 0) == 0 &&
         posix_spawnattr_setsigmask(&attr, &none) == 0 &&
         posix_spawnattr_setsigdefault(&attr, &defaults) == 0 &&
         posix_spawnattr_setflags(&attr, flags) == 0;
    pid_t pid = -1;
    error = ok ? ::posix_spawn(&pid, argv[0], &actions, &attr, argv, envp) : EINVAL;
    if (error != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Only async-signal-safe calls below: this runs between fork and exit.
void closeInheritedDescriptors(int fdLimit) noexcept
{
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) == 0) return;
#endif
    for (int fd = 3; fd < fdLimit; ++fd) ::close(fd);
}

// A forked child set up like a spawned one, which runs the function (if
// any) and then exits with exitCode.
pid_t forkChild(Pipes& pipes, bool inherit, const std::function<void()>* function,
                int exitCode) noexcept
{
    long openMax = ::sysconf(_SC_OPEN_MAX);
    const int fdLimit = (openMax < 0 || openMax > 8192) ? 8192 : static_cast<int>(openMax);

    pid_t pid = ::fork();
    if (pid != 0) {
        // Setting the group here too means a signal sent right after the start
        // cannot miss a child that has not reached its own setpgid yet.
        if (pid > 0) ::setpgid(pid, pid);
        return pid;
    }
    // Our ends are all above 2, so dup2 clears close-on-exec.
    if (pipes.in[0] >= 0) ::dup2(pipes.in[0], 0);
    if (pipes.out[1] >= 0) ::dup2(pipes.out[1], 1);
    if (pipes.err[1] >= 0) ::dup2(pipes.err[1], 2);
    pipes.closeAll();
    if (!inherit) closeInheritedDescriptors(fdLimit);
    ::setpgid(0, 0);
    if (ReadingPolicy::active()) {
        const sched_param usual{};
        ::sched_setscheduler(0, SCHED_OTHER, &usual);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : kDefaultSignals) sigaction(sig, &dfl, nullptr);
    if (function) (*function)();
    ::_exit(exitCode);
}

// Set on reader threads, which block SIGPIPE for their whole life and take
// back every SIGPIPE their own writes raise: none can be pending there that
// is not ours, so their writes need no mask or pending check per call.
thread_local bool pipeSignalOwned = false;

void ownPipeSignal() noexcept
{
    sigset_t pipeSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pipeSignalOwned = pthread_sigmask(SIG_BLOCK, &pipeSet, nullptr) == 0;
}

// Breaks a reader's blocking read when it must stop: a real-time signal that
// nothing else sends, caught without SA_RESTART so that the read returns EINTR.
int stopSignal() noexcept
{
    static const int sig = SIGRTMIN + 7;
    return sig;
}

void onStopSignal(int) {}

void installStopHandler() noexcept
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(stopSignal(), &action, nullptr);
    });
}

// The thread that starts a reader may block every signal; the reader must hear this one.
void acceptStopSignal() noexcept
{
    sigset_t stopSet;
    sigemptyset(&stopSet);
    sigaddset(&stopSet, stopSignal());
    pthread_sigmask(SIG_UNBLOCK, &stopSet, nullptr);
}

}  // namespace

// Most writes to engines come from reader threads (the next "go" after a move).
void prepareReaderThread() noexcept
{
    ownPipeSignal();
    acceptStopSignal();
}

namespace {

// Writes everything to a non-blocking pipe end without ever raising SIGPIPE
// in this program.  Waits at most timeoutMs without progress (below 0: no bound).
bool writeAll(int fd, const char* bytes, std::size_t n, int timeoutMs) noexcept
{
    sigset_t pipeSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    // A SIGPIPE already pending belongs to someone else and must stay; one can
    // only be pending when the caller's thread had it blocked.
    bool restoreMask = false, wasPending = false;
    sigset_t oldMask;
    if (!pipeSignalOwned) {
        pthread_sigmask(SIG_BLOCK, &pipeSet, &oldMask);
        if (sigismember(&oldMask, SIGPIPE) == 1) {
            sigset_t pending;
            sigemptyset(&pending);
            sigpending(&pending);
            wasPending = sigismember(&pending, SIGPIPE) == 1;
        } else {
            restoreMask = true;
        }
    }

    bool ok = true, brokenPipe = false;
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, bytes + done, n - done);
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            struct pollfd p = {fd, POLLOUT, 0};
            int r = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
            if (r < 0 && errno == EINTR) continue;
            if (r > 0) continue;  // writable, or an error the next write reports
            ok = false;           // the child takes no input
            break;
        }
        brokenPipe = w < 0 && errno == EPIPE;
        ok = false;
        break;
    }

    if (brokenPipe && !wasPending) {
        // The signal this write raised is pending on this thread: swallow it.
        struct timespec zero = {0, 0};
        while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {}
    }
    if (restoreMask) pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    return ok;
}

}  // namespace

Process::Process(const std::vector<string_type>& arguments, const string_type& path,
                 reader_type read_stdout_, reader_type read_stderr_, bool open_stdin_,
                 const Config& config_) noexcept
    : read_stdout(std::move(read_stdout_)), read_stderr(std::move(read_stderr_)),
      open_stdin(open_stdin_), config(config_)
{
    open(&arguments, nullptr, nullptr, path, nullptr);
    async_read();
}

Process::Process(const std::vector<string_type>& arguments, const string_type& path,
                 const environment_type& environment, reader_type read_stdout_,
                 reader_type read_stderr_, bool open_stdin_, const Config& config_) noexcept
    : read_stdout(std::move(read_stdout_)), read_stderr(std::move(read_stderr_)),
      open_stdin(open_stdin_), config(config_)
{
    open(&arguments, nullptr, nullptr, path, &environment);
    async_read();
}

Process::Process(const string_type& command, const string_type& path, reader_type read_stdout_,
                 reader_type read_stderr_, bool open_stdin_, const Config& config_) noexcept
    : read_stdout(std::move(read_stdout_)), read_stderr(std::move(read_stderr_)),
      open_stdin(open_stdin_), config(config_)
{
    open(nullptr, &command, nullptr, path, nullptr);
    async_read();
}

Process::Process(const string_type& command, const string_type& path,
                 const environment_type& environment, reader_type read_stdout_,
                 reader_type read_stderr_, bool open_stdin_, const Config& config_) noexcept
    : read_stdout(std::move(read_stdout_)), read_stderr(std::move(read_stderr_)),
      open_stdin(open_stdin_), config(config_)
{
    open(nullptr, &command, nullptr, path, &environment);
    async_read();
}

Process::Process(const std::function<void()>& function, reader_type read_stdout_,
                 reader_type read_stderr_, bool open_stdin_, const Config& config_) noexcept
    : read_stdout(std::move(read_stdout_)), read_stderr(std::move(read_stderr_)),
      open_stdin(open_stdin_), config(config_)
{
    open(nullptr, nullptr, &function, string_type(), nullptr);
    async_read();
}

Process::~Process() noexcept
{
    std::lock_guard<std::mutex> wait(wait_mutex);
    if (data.id > 0 && !collected) {
        // Nobody collected the child: make sure it ends, and reap it.
        {
            std::lock_guard<std::mutex> lock(close_mutex);
            if (!closed) {
                ::kill(-data.id, SIGKILL);
                ::kill(data.id, SIGKILL);
            }
        }
        collect(true);
    }
    close_fds();
}

void Process::open(const std::vector<string_type>* arguments, const string_type* command,
                   const std::function<void()>* function, const string_type& path,
                   const environment_type* environment) noexcept
{
    // Everything the child needs is built here: a forked child must not allocate.
    std::vector<string_type> argStore;
    std::vector<char*> argv;
    std::vector<string_type> envStore;
    std::vector<char*> envp;
    try {
        if (arguments) {
            argStore = *arguments;
        } else if (command) {
            argStore = {"/bin/sh", "-c", *command};
        }
        for (auto& a : argStore) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        if (environment) {
            for (const auto& e : *environment) envStore.push_back(e.first + "=" + e.second);
            for (auto& e : envStore) envp.push_back(&e[0]);
            envp.push_back(nullptr);
        }
    } catch (...) {
        return;
    }
    const char* folder = path.empty() ? nullptr : path.c_str();
    const bool inherit = config.inherit_descriptors;

    Pipes pipes;
    if ((open_stdin && !makePipe(pipes.in)) || (read_stdout && !makePipe(pipes.out)) ||
        (read_stderr && !makePipe(pipes.err))) {
        pipes.closeAll();
        return;
    }

    pid_t pid = -1;
    if (function) {
        pid = forkChild(pipes, inherit, function, 1);
    } else if (argStore.empty()) {
        pid = forkChild(pipes, inherit, nullptr, 127);
    } else {
        pid = spawnProgram(argv.data(), environment ? envp.data() : environ, folder, pipes,
                           inherit, data.start_error);
        // A program that cannot be started, or a working folder that cannot be
        // entered, still shows as a child that ends with status 1.
        if (pid < 0) pid = forkChild(pipes, inherit, nullptr, 1);
    }
    if (pid < 0) {
        pipes.closeAll();
        return;
    }

    closeFd(pipes.in[0]);
    closeFd(pipes.out[1]);
    closeFd(pipes.err[1]);
    stdin_fd = pipes.in[1];
    stdout_fd = pipes.out[0];
    stderr_fd = pipes.err[0];
    // A child that stops reading must not block a writer for ever.
    if (stdin_fd >= 0) setNonBlocking(stdin_fd);
    {
        std::lock_guard<std::mutex> lock(close_mutex);
        closed = false;
    }
    data.id = pid;
}

void Process::async_read() noexcept
{
    if (data.id <= 0 || (stdout_fd < 0 && stderr_fd < 0)) return;
    installStopHandler();
    auto start = [this](PooledThread& thread, fd_type fd, reader_type& reader) {
        if (fd < 0) return;
        {
            std::lock_guard<std::mutex> lock(reader_mutex);
            ++readers_running;
        }
        try {
            thread = PooledThread([this, fd, &reader] { read_loop(fd, reader); });
        } catch (...) {
            std::lock_guard<std::mutex> lock(reader_mutex);
            --readers_running;
        }
    };
    start(stdout_thread, stdout_fd, read_stdout);
    if (stderr_fd < 0) return;
    try {
        error_stream.fd = stderr_fd;
        error_stream.chunk_size = config.read_buffer_size > 0 ? config.read_buffer_size : 1;
        error_stream.deliver = [this](const char* bytes, std::size_t n) {
            std::lock_guard<std::mutex> lock(callback_mutex);
            read_stderr(bytes, n);
        };
        error_stream.ended = [this] {
            std::lock_guard<std::mutex> lock(reader_mutex);
            --readers_running;
            reader_cv.notify_all();
        };
    } catch (...) {
        start(stderr_thread, stderr_fd, read_stderr);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(reader_mutex);
        ++readers_running;
    }
    error_stream_shared = SharedReader::instance().add(&error_stream);
    if (!error_stream_shared) {
        {
            std::lock_guard<std::mutex> lock(reader_mutex);
            --readers_running;
        }
        start(stderr_thread, stderr_fd, read_stderr);
    }
}

void Process::read_loop(fd_type fd, reader_type& reader) noexcept
{
    prepareReaderThread();
    const ReadingPolicy policy;
    const std::size_t size = config.read_buffer_size > 0 ? config.read_buffer_size : 1;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);

    // One blocking read per chunk.  After a hang-up the pipe can still hold
    // data: the stream ends only when a read finds nothing left.
    while (buffer && !stop_reading.load(std::memory_order_acquire)) {
        ssize_t n = ::read(fd, buffer.get(), size);
        if (n > 0) {
            std::lock_guard<std::mutex> lock(callback_mutex);
            reader(buffer.get(), static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            if (n == 0 && fd == stdout_fd) stdout_ended.store(true, std::memory_order_release);
            break;
        }
    }

    std::lock_guard<std::mutex> lock(reader_mutex);
    --readers_running;
    reader_cv.notify_all();
}

bool Process::wait_readers(int ms) noexcept
{
    std::unique_lock<std::mutex> lock(reader_mutex);
    if (ms < 0) {
        reader_cv.wait(lock, [this] { return readers_running == 0; });
        return true;
    }
    return reader_cv.wait_for(lock, std::chrono::milliseconds(ms),
                              [this] { return readers_running == 0; });
}

void Process::stop_readers() noexcept
{
    stop_reading.store(true, std::memory_order_release);
    if (error_stream_shared && !SharedReader::instance().remove(&error_stream)) {
        std::lock_guard<std::mutex> lock(reader_mutex);
        --readers_running;
    }
    error_stream_shared = false;
    if (wait_readers(0)) return;
    // A signal that lands just before a reader enters its read is lost, so
    // it is sent again until every reader has returned.
    for (int ms = 1;; ms = std::min(ms * 2, kStopRepeatMaxMs)) {
        for (PooledThread* thread : {&stdout_thread, &stderr_thread}) thread->signal(stopSignal());
        if (wait_readers(ms)) break;
    }
}

int Process::get_exit_status() noexcept
{
    std::lock_guard<std::mutex> wait(wait_mutex);
    if (data.id <= 0) return -1;
    if (!collected) collect(true);
    return data.exit_status;
}

bool Process::try_get_exit_status(int& exit_status) noexcept
{
    if (data.id <= 0) return false;
    std::unique_lock<std::mutex> wait(wait_mutex, std::try_to_lock);
    if (!wait.owns_lock()) return false;  // another thread is collecting it
    if (!collected) collect(false);
    if (!collected) return false;
    exit_status = data.exit_status;
    return true;
}

void Process::collect(bool block_while_running) noexcept
{
    // Wait without reaping first: the id stays ours until closed is set under
    // the close mutex, so kill() can never hit a recycled process id.
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    const int flags = WEXITED | WNOWAIT | (block_while_running ? 0 : WNOHANG);
    int r;
    do {
        r = ::waitid(P_PID, static_cast<id_t>(data.id), &info, flags);
    } while (r < 0 && errno == EINTR);
    if (r == 0 && info.si_pid == 0) return;  // still running

    // The child is a zombie now: its id still names its group.
    if (r == 0 && config.end_group_with_child) ::kill(-data.id, SIGKILL);

    int status = -1;
    int signal = 0;
    if (r == 0) {
        if (info.si_code == CLD_EXITED) {
            status = info.si_status;
        } else if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) {
            status = info.si_status;  // the signal's number
            signal = info.si_status;
        }
    }
    {
        std::lock_guard<std::mutex> lock(close_mutex);
        closed = true;
        if (r == 0) {
            int raw = 0;
            while (::waitpid(data.id, &raw, 0) < 0 && errno == EINTR) {}
        }
    }
    data.exit_status = status;
    data.exit_signal = signal;
    collected = true;
    close_fds();
}

void Process::close_fds() noexcept
{
    if (stdout_thread.joinable() || stderr_thread.joinable() || error_stream_shared) {
        bool stopped = false;
        if (!wait_readers(config.exit_drain_ms)) {
            // Processes the child left in its group still hold the output.
            if (data.id > 0) ::kill(-data.id, SIGKILL);
            if (!wait_readers(kAfterKillDrainMs)) {
                stop_readers();
                stopped = true;
            }
        }
        if (stdout_thread.joinable()) stdout_thread.join();
        if (stderr_thread.joinable()) stderr_thread.join();
        // Its end was reported, but the shared reader may still be on its way out of it.
        if (error_stream_shared) SharedReader::instance().remove(&error_stream);
        error_stream_shared = false;
        // A reader that was only behind (a busy machine, a slow callback)
        // leaves what the child wrote in the pipe: it is handed on here.
        if (stopped) {
            const std::size_t size = config.read_buffer_size > 0 ? config.read_buffer_size : 1;
            drainPipe(stdout_fd, read_stdout, callback_mutex, size);
            drainPipe(stderr_fd, read_stderr, callback_mutex, size);
        }
    }
    {
        std::lock_guard<std::mutex> lock(stdin_mutex);
        closeFd(stdin_fd);
    }
    closeFd(stdout_fd);
    closeFd(stderr_fd);
}

bool Process::write(const char* bytes, std::size_t n)
{
    if (!open_stdin)
        throw std::invalid_argument(
            "Can't write to an unopened stdin pipe. Please set open_stdin=true when "
            "constructing the process.");
    std::lock_guard<std::mutex> lock(stdin_mutex);
    if (stdin_fd < 0) return false;
    return writeAll(stdin_fd, bytes, n, config.write_timeout_ms);
}

void Process::close_stdin() noexcept
{
    std::lock_guard<std::mutex> lock(stdin_mutex);
    closeFd(stdin_fd);
}

void Process::kill(bool force) noexcept
{
    std::lock_guard<std::mutex> lock(close_mutex);
    if (data.id <= 0 || closed) return;
    const int sig = force ? SIGTERM : SIGINT;
    // The child may have moved to another group; it is still ours to signal.
    if (::kill(-data.id, sig) != 0) ::kill(data.id, sig);
}

void Process::kill(id_type id, bool force) noexcept
{
    if (id <= 0) return;
    ::kill(-id, force ? SIGTERM : SIGINT);
}

}  // namespace TinyProcessLib
