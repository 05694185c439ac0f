#pragma once
// A readers-writer lock whose writer is not starved: std::shared_mutex on
// glibc lets new readers in while a writer waits, so threads that probe in
// a loop can keep a reload out for good. A waiting writer holds the gate,
// which new readers must pass; the readers inside finish and the writer
// gets its turn. Shared locks must not nest.
#include <mutex>
#include <shared_mutex>

namespace quorvel {

class WriterFirstSharedMutex {
public:
    void lock()
    {
        std::lock_guard<std::mutex> turn(gate);
        rw.lock();
    }
    void unlock() { rw.unlock(); }
    void lock_shared()
    {
        { std::lock_guard<std::mutex> turn(gate); }
        rw.lock_shared();
    }
    void unlock_shared() { rw.unlock_shared(); }

private:
    std::mutex gate;
    std::shared_mutex rw;
};

}  // namespace quorvel
