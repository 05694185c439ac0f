#pragma once
// How late the GUI thread serves a timer (10 ms unless asked), sampled while
// a bench job runs: the window's own latency under the job's load.
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace qvgbench {

class LatencyProbe {
public:
    explicit LatencyProbe(int intervalMs = 10) : intervalMs(intervalMs) {}
    void start()
    {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this]() { sample(); });
        clock.start();
        timer.start(intervalMs);
    }
    // One step measured whole, from here to stop(): its first and last
    // stretches count too (the step's own blocking call right after this).
    void startWhole()
    {
        start();
        last = 0;
        whole = true;
    }
    void stop()
    {
        if (whole) sample();
        timer.stop();
    }
    // The job's own blocking steps (a peer program it waits for) are no
    // latency of the window: the probe looks away meanwhile.
    void pause()
    {
        timer.stop();
        last = -1;
    }
    void resume() { timer.start(intervalMs); }
    double p99() const
    {
        if (late.empty()) return 0;
        std::vector<double> v = late;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(v.size() * 0.99))];
    }
    double max() const { return late.empty() ? 0 : *std::max_element(late.begin(), late.end()); }
    // The longest time between two turns of the GUI thread's loop.
    double maxGap() const { return max() + intervalMs; }

private:
    void sample()
    {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0) late.push_back(std::max(0.0, (now - last) / 1e6 - intervalMs));
        last = now;
    }
    const int intervalMs;
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = -1;
    bool whole = false;
    std::vector<double> late;
};

}  // namespace qvgbench
