#pragma once
// Perft counted by a UCI engine: the engine's program is started, told the
// position and asked "go perft d" for each depth of the range; its root-move
// lines and node count come back as the same report lines and kinds as the
// built-in count gives, and an end report follows the last.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/board/perft.h"

namespace quorvel {
class Config;
}

class PerftEngineProcess;

class EnginePerft {
public:
    using ReportFunc = std::function<void(const std::string& text, int kind)>;

    EnginePerft(const quorvel::Config& config, bool chess960, const std::string& fen, int depthFrom, int depthTo,
                ReportFunc report, quorvel::Perft::EndFunc endReport);
    // Ends the program (told to quit, killed when it does not).
    ~EnginePerft();
    EnginePerft(const EnginePerft&) = delete;
    EnginePerft& operator=(const EnginePerft&) = delete;

    void kickStart();
    // The engine counts without reading its input: it is ended by signal,
    // and the end report (stopped) comes once its process has gone.
    void stop();

    // "e2e4: 20" as an engine writes it: the move and the count; false for
    // any other line.
    static bool parseRootLine(const std::string& line, std::string& move, uint64_t& count);

private:
    void started();
    // Ends a program that finishes no handshake within the tools' bound, or
    // that runs on with its output closed (it can never count again).
    void watchEngine();
    void line(const std::string& text);
    void finished();
    // With the mutex held.
    void askDepth();
    void end(quorvel::Perft::End how, const std::string& text);
    int secondsSince(std::chrono::steady_clock::time_point t) const;

    std::mutex mutex;
    std::string name, fen;
    bool chess960;
    int depthFrom, depthTo, depth;
    bool handshaken = false, stopping = false, ended = false;
    bool closing = false, handshakeMissed = false, outputClosed = false;
    std::condition_variable watchWake;   // with mutex
    std::thread watcher;
    std::chrono::steady_clock::time_point start, depthStart;
    ReportFunc report;
    quorvel::Perft::EndFunc endReport;
    std::unique_ptr<PerftEngineProcess> engine;
};
