#pragma once
// A child process with its standard streams on pipes: output is read by a
// blocking reader thread of its own, error by the reader all processes share,
// and both are handed to callbacks chunk by chunk, one chunk at a time; input
// is written from any thread, and
// the child leads its own process group so that a signal reaches everything
// it started.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/process/pooledthread.h"
#include "engine/process/sharedreader.h"

namespace TinyProcessLib {

// Start options.
struct Config {
    // Size of the reader's buffer; no chunk handed to a callback is longer.
    std::size_t read_buffer_size = 16384;
    // When false the child closes every inherited descriptor from 3 upwards.
    bool inherit_descriptors = false;
    // How long a write may wait for a child that takes no input before it
    // gives up (false); below 0 it waits as long as it takes.
    int write_timeout_ms = 5000;
    // How long collecting the exit status waits for processes the child left
    // behind to close its output; then the rest of its group is killed and
    // reading stops.  Below 0 it waits as long as it takes.
    int exit_drain_ms = 3000;
    // When set, whatever is left in the child's process group is killed as
    // soon as the child has ended, before its status is collected (while the
    // group's id cannot name another process).
    bool end_group_with_child = false;
};

class Process {
public:
    typedef int id_type;
    typedef int fd_type;
    typedef std::string string_type;
    typedef std::map<string_type, string_type> environment_type;
    typedef std::function<void(const char* bytes, std::size_t n)> reader_type;

    struct Data {
        id_type id = -1;
        int exit_status = -1;
        int exit_signal = 0;     // the signal that ended the child, 0 when it exited
        int start_error = 0;     // why the program could not be started (errno), else 0
    };

    // The program at the path arguments[0], with the whole list as argv.
    Process(const std::vector<string_type>& arguments, const string_type& path = string_type(),
            reader_type read_stdout = nullptr, reader_type read_stderr = nullptr,
            bool open_stdin = false, const Config& config = Config()) noexcept;
    Process(const std::vector<string_type>& arguments, const string_type& path,
            const environment_type& environment,
            reader_type read_stdout = nullptr, reader_type read_stderr = nullptr,
            bool open_stdin = false, const Config& config = Config()) noexcept;
    // "/bin/sh -c command".
    Process(const string_type& command, const string_type& path = string_type(),
            reader_type read_stdout = nullptr, reader_type read_stderr = nullptr,
            bool open_stdin = false, const Config& config = Config()) noexcept;
    Process(const string_type& command, const string_type& path,
            const environment_type& environment,
            reader_type read_stdout = nullptr, reader_type read_stderr = nullptr,
            bool open_stdin = false, const Config& config = Config()) noexcept;
    // The function, run in the forked child.
    Process(const std::function<void()>& function,
            reader_type read_stdout = nullptr, reader_type read_stderr = nullptr,
            bool open_stdin = false, const Config& config = Config()) noexcept;

    // An uncollected child is killed (its whole group) and reaped, so no
    // zombie is left; then the reader is joined and the pipes closed.
    ~Process() noexcept;

    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // -1 when the start failed.
    id_type get_id() const noexcept { return data.id; }

    // Blocks until the child has ended: its exit code, or the number of the
    // signal that ended it; -1 at once when there is no child.
    int get_exit_status() noexcept;
    // The same without blocking on a running child (once it has ended, the
    // wait for its output to close is bounded by exit_drain_ms).
    bool try_get_exit_status(int& exit_status) noexcept;
    // Once the status is collected: the signal that ended the child, or 0.
    int get_exit_signal() const noexcept { return data.exit_signal; }
    // The errno of a program that could not be started (its child then ends
    // with status 1 at once), 0 when it started.
    int get_start_error() const noexcept { return data.start_error; }

    // One complete write of the bytes; false when the input is closed, the
    // child has gone or it took no input within the write time-out.  Throws
    // std::invalid_argument when the process was built without open_stdin.
    bool write(const char* bytes, std::size_t n);
    bool write(const std::string& text) { return write(text.data(), text.size()); }
    void close_stdin() noexcept;

    // The child's output has reached its end: it closed it or it ended.
    bool output_ended() const noexcept { return stdout_ended.load(std::memory_order_acquire); }

    // SIGINT, or SIGTERM when force is set, to the child's process group;
    // nothing once the exit status has been collected.
    void kill(bool force = false) noexcept;
    // The same signals to the group of any id above 0.
    static void kill(id_type id, bool force = false) noexcept;

private:
    void open(const std::vector<string_type>* arguments, const string_type* command,
              const std::function<void()>* function, const string_type& path,
              const environment_type* environment) noexcept;
    void async_read() noexcept;
    void read_loop(fd_type fd, reader_type& reader) noexcept;
    bool wait_readers(int ms) noexcept;
    void stop_readers() noexcept;
    void collect(bool block_while_running) noexcept;
    void close_fds() noexcept;

    Data data;
    bool closed = true;
    std::mutex close_mutex;

    reader_type read_stdout;
    reader_type read_stderr;
    PooledThread stdout_thread;
    // The error stream, read by the shared reader, or by a thread of its own
    // when that could not take it.
    SharedReader::Stream error_stream;
    bool error_stream_shared = false;
    PooledThread stderr_thread;
    // Lowered by each reader as its last step, so that their end can be awaited with a bound.
    int readers_running = 0;
    std::mutex reader_mutex;
    std::condition_variable reader_cv;
    std::atomic<bool> stdout_ended{false};
    // Tells the readers to return; a signal to a reader breaks its blocking read.
    std::atomic<bool> stop_reading{false};
    // Keeps the two readers' callbacks apart.
    std::mutex callback_mutex;

    bool open_stdin;
    std::mutex stdin_mutex;

    Config config;

    // Serialises collecting the exit status.
    std::mutex wait_mutex;
    bool collected = false;

    fd_type stdout_fd = -1, stderr_fd = -1, stdin_fd = -1;
};

}  // namespace TinyProcessLib
