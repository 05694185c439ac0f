#pragma once
// One thread, started on first use and kept for the program's life, that
// reads the quiet streams of every process (engines seldom write to their
// error stream): it polls them all and hands each chunk to its stream's
// callback, so no process needs a thread of its own for them.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace TinyProcessLib {

class SharedReader {
public:
    struct Stream {
        int fd = -1;
        std::size_t chunk_size = 1;                            // no chunk is longer
        std::function<void(const char*, std::size_t)> deliver;  // on the shared thread
        std::function<void()> ended;  // once, on the shared thread, at end of file or an error
        unsigned long serial = 0;     // set by add: tells a new stream from a gone one at its address
    };

    static SharedReader& instance();

    // Reads the stream from now on; false when the thread could not be started.
    bool add(Stream* stream) noexcept;
    // Once it returns, no callback of the stream runs or will run.  True when
    // its end had been reported before.
    bool remove(Stream* stream) noexcept;

private:
    SharedReader() = default;
    void run() noexcept;
    void wake() noexcept;

    std::mutex mutex;
    std::condition_variable idle;
    std::vector<Stream*> streams;
    Stream* busy = nullptr;  // the stream being read right now
    unsigned long next_serial = 0;
    bool started = false;
    int wake_fds[2] = {-1, -1};
};

// Sets up the signals of a reader thread; defined with the process.
void prepareReaderThread() noexcept;

}  // namespace TinyProcessLib
