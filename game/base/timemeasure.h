/*
 * Each start overwrites a single start point, and the end call measures from it, keeps the span as
 * the latest figure and adds it to a running total.
 */
#pragma once
// Millisecond stopwatch, a base of long-running jobs.
#include <chrono>
#include <cstdint>

namespace quorvel {

class TimeMeasure {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~TimeMeasure() = default;

    static Clock::time_point getNow() { return Clock::now(); }

    void measure_elapse_start() {
        startTime = getNow();
        ++count;
    }
    int64_t measure_elapse_current_diff() const { return measure_elapse_current_diff(startTime); }
    static int64_t measure_elapse_current_diff(Clock::time_point from) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(getNow() - from).count();
    }
    // Pair each call with one start: startTime stays set, so a second end would add the same span
    // again.
    void measure_elapse_end() {
        lastElapsed = measure_elapse_current_diff();
        totalElapsed += lastElapsed;
    }

    Clock::time_point startTime{};
    int64_t totalElapsed = 0;   // milliseconds
    int64_t count = 0;          // measurements started
    int64_t lastElapsed = 0;    // milliseconds
};

}  // namespace quorvel
