/*
 * Serves many pipes from one detached thread. add and remove change the stream list under the
 * mutex and then write a byte to the wake pipe, which breaks the thread's endless poll; the next
 * round copies the list afresh. Polling, reading and the callbacks run without the mutex, and busy
 * names the stream in use meanwhile, so that remove can wait for that one alone.
 */
#include "engine/process/sharedreader.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace TinyProcessLib {

SharedReader& SharedReader::instance()
{
    // Never destroyed: its thread may still be polling while the program ends.
    static SharedReader* reader = new SharedReader;
    return *reader;
}

bool SharedReader::add(Stream* stream) noexcept
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!started) {
            // Both ends are non-blocking: the drain loop in run ends when the pipe is empty, and
            // wake cannot hang on a full one.
            if (::pipe2(wake_fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
            try {
                std::thread([this] { run(); }).detach();
            } catch (...) {
                ::close(wake_fds[0]);
                ::close(wake_fds[1]);
                // started stays false, so a later add tries again from the beginning.
                wake_fds[0] = wake_fds[1] = -1;
                return false;
            }
            started = true;
        }
        int flags = ::fcntl(stream->fd, F_GETFL);
        if (flags < 0 || ::fcntl(stream->fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
        stream->serial = ++next_serial;
        try {
            streams.push_back(stream);
        } catch (...) {
            return false;
        }
    }
    wake();
    return true;
}

// Waits until the thread is out of this stream, then erases it under the same lock, so the thread
// cannot take it up in between. Called from the stream's own callback it would wait for itself for
// ever, as busy is cleared only after the callback returns.
bool SharedReader::remove(Stream* stream) noexcept
{
    {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [&] { return busy != stream; });
        auto it = std::find(streams.begin(), streams.end(), stream);
        if (it == streams.end()) return true;
        streams.erase(it);
    }
    // So that the poll lets go of the pipe at once.
    wake();
    return false;
}

void SharedReader::wake() noexcept
{
    char byte = 1;
    // A full pipe already holds a wake-up.
    while (::write(wake_fds[1], &byte, 1) < 0 && errno == EINTR) {}
}

void SharedReader::run() noexcept
{
    prepareReaderThread();
    struct Polled {
        Stream* stream;
        unsigned long serial;
    };
    std::vector<pollfd> fds;
    std::vector<Polled> polled;
    std::vector<char> buffer;
    for (;;) {
        try {
            std::lock_guard<std::mutex> lock(mutex);
            fds.assign(1, pollfd{wake_fds[0], POLLIN, 0});
            polled.clear();
            std::size_t size = 1;
            for (Stream* stream : streams) {
                // fds[0] is the wake pipe, so the stream of fds[i] is polled[i - 1]; both lists
                // have to grow together.
                fds.push_back(pollfd{stream->fd, POLLIN, 0});
                polled.push_back(Polled{stream, stream->serial});
                size = std::max(size, stream->chunk_size);
            }
            if (buffer.size() < size) buffer.resize(size);
        } catch (...) {
            // Out of memory: poll what the lists hold and try again next round.
            fds.resize(std::min(fds.size(), polled.size() + 1));
        }
        if (::poll(fds.data(), fds.size(), -1) < 0 || buffer.empty()) continue;
        if (fds[0].revents) {
            char drain[64];
            while (::read(wake_fds[0], drain, sizeof drain) > 0) {}
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            const short events = fds[i].revents;
            if (events == 0) continue;
            Stream* stream = polled[i - 1].stream;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Removed meanwhile, perhaps replaced by another at its address.
                if (std::find(streams.begin(), streams.end(), stream) == streams.end() ||
                    stream->serial != polled[i - 1].serial)
                    continue;
                busy = stream;
            }
            bool end = false;
            if (events & (POLLIN | POLLHUP | POLLERR)) {
                // After a hang-up the pipe can still hold data: the stream ends
                // only when a read finds nothing left.
                const std::size_t size = std::min(buffer.size(), stream->chunk_size);
                // One read a round: poll reports what is left again next time, so a busy stream
                // cannot hold up the others.
                ssize_t n = ::read(stream->fd, buffer.data(), size);
                if (n > 0) {
                    stream->deliver(buffer.data(), static_cast<std::size_t>(n));
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    end = true;
                }
            } else {
                end = true;  // not a descriptor any more
            }
            // The stream is still busy and listed here, so a remove on another thread returns only
            // after this callback, then finds the stream gone and answers true.
            if (end) stream->ended();
            {
                std::lock_guard<std::mutex> lock(mutex);
                busy = nullptr;
                if (end) streams.erase(std::find(streams.begin(), streams.end(), stream));
            }
            idle.notify_all();
        }
    }
}

}  // namespace TinyProcessLib
