/*
 * Holds a conversation with a UCI program on behalf of its owner: "uci", the wait for "uciok",
 * then a position and "go perft" for each depth, ending in one end report. The process calls back
 * into started(), line() and finished(), while a watcher thread ends a program that stays silent
 * or closes its output. These, together with stop(), share the flags and the current depth under
 * one mutex. Whichever path gets to end() first sets `ended`, and the others then do nothing.
 */
#include "tools/perft/engineperft.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/base/helpers.h"
#include "engine/config/config.h"
#include "engine/toolengines/benchmarkengine.h"
#include "engine/toolengines/enginewatch.h"

// The program's process, telling its owner when the process is there to be
// written to (before that a write is lost).
class PerftEngineProcess : public quorvel::BenchmarkEngine {
public:
    PerftEngineProcess(const std::string& commandLine, const std::string& folder, LineFunc lines,
                       FinishedFunc finished, std::function<void()> startedFunc_)
        : BenchmarkEngine(commandLine, folder, quorvel::Protocol::uci, std::move(lines), std::move(finished)),
          startedFunc(std::move(startedFunc_))
    {
    }
    // Disconnecting here rather than leaving it to the base destructor means that `startedFunc`
    // and the setState() override still exist while it happens.
    ~PerftEngineProcess() override { disconnect(); }
    void setState(quorvel::PlayerState s) override
    {
        // The base takes in the new state first, since the callback writes to the process straight
        // away.
        BenchmarkEngine::setState(s);
        if (s == quorvel::PlayerState::starting0 && startedFunc) startedFunc();
    }

private:
    std::function<void()> startedFunc;
};

namespace {
// The program and its arguments as one command line, each word quoted.
std::string commandLineOf(const quorvel::Config& config)
{
    // Command `eng` with arguments `a b` and `c` gives "eng" "a b" "c", so a space inside an
    // argument does not split it.
    std::string line = "\"" + config.command + "\"";
    for (const auto& a : config.arguments) line += " \"" + a + "\"";
    return line;
}
}  // namespace

EnginePerft::EnginePerft(const quorvel::Config& config, bool chess960_, const std::string& fen_, int depthFrom_,
                         int depthTo_, ReportFunc report_, quorvel::Perft::EndFunc endReport_)
    : name(config.name), fen(fen_), chess960(chess960_), depthFrom(depthFrom_), depthTo(depthTo_),
      depth(depthFrom_), report(std::move(report_)), endReport(std::move(endReport_))
{
    // Created in the body, when the fields its callbacks use are already set. Nothing runs before
    // kickStart().
    engine = std::make_unique<PerftEngineProcess>(
        commandLineOf(config), config.workingFolder, [this](const std::string& text) { line(text); },
        [this]() { finished(); }, [this]() { started(); });
}

EnginePerft::~EnginePerft()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        closing = true;
    }
    // The watcher uses `engine`, so it is woken and joined before the engine is touched below.
    watchWake.notify_all();
    if (watcher.joinable()) watcher.join();
    if (engine && engine->sendQuit()) {
        // A moment to obey before the engine's destructor kills it.
        for (int i = 0; i < 20 && !engine->isSafeToDelete(); i++) {
            // At most 20 waits of 10 ms, so a program that ignores "quit" delays the caller by
            // about 200 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Destroyed by hand while the mutex, flags and report functions still exist, because its
    // callbacks use them. The mutex is not held here, so a callback still running can finish.
    engine.reset();
}

void EnginePerft::kickStart()
{
    std::unique_lock<std::mutex> lock(mutex);
    start = std::chrono::steady_clock::now();
    report("Perft by engine starting...", quorvel::Perft::ReportOther);
    report("Engine: " + name, quorvel::Perft::ReportOther);
    report("FEN: " + fen, quorvel::Perft::ReportOther);
    report("Depth from: " + std::to_string(depthFrom) + " to: " + std::to_string(depthTo), quorvel::Perft::ReportOther);
    // An empty range, such as 5 to 4, counts as completed without a process or watcher being
    // started.
    if (depthFrom > depthTo) {
        end(quorvel::Perft::End::completed, "Perft completed, elapsed: " + quorvel::formatPeriod(0));
        return;
    }
    // Unlocked: the engine's threads take their own locks before this one.
    lock.unlock();
    watcher = std::thread([this] { watchEngine(); });
    engine->kickStart();
}

// Runs on its own thread and looks every 100 ms, or sooner when woken. It only kills the process;
// the end report still comes from finished(), which reads the flag set here to name the cause.
void EnginePerft::watchEngine()
{
    const auto handshakeBound = start + std::chrono::milliseconds(quorvel::EngineWatch::limits().handshakeMs);
    // Well past the moment an exiting program's output ends and it is reaped.
    const auto closedGrace = std::chrono::seconds(2);
    // The zero time point stands for "output not yet seen closed".
    std::chrono::steady_clock::time_point closedSince{};
    std::unique_lock<std::mutex> lock(mutex);
    while (!ended && !stopping && !closing) {
        watchWake.wait_for(lock, std::chrono::milliseconds(100));
        if (ended || stopping || closing) return;
        const auto now = std::chrono::steady_clock::now();
        if (!handshaken && now > handshakeBound) {
            handshakeMissed = true;
        } else if (engine->outputClosed()) {
            if (closedSince == std::chrono::steady_clock::time_point{}) closedSince = now;
            // Closed output first seen at 1.0 s leads to a kill at the first look after 3.0 s. A
            // program that exits normally within that time reaches finished() without the flag.
            outputClosed = now - closedSince > closedGrace;
        }
        if (handshakeMissed || outputClosed) {
            engine->kill();
            return;
        }
    }
}

void EnginePerft::stop()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (ended) return;
    // `ended` stays false here, so that finished() can still give the stopped report.
    stopping = true;
    watchWake.notify_all();
    engine->kill();
}

void EnginePerft::started()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (ended) return;
    // A stop while the program was still being launched found no process
    // to signal: it is carried out now that there is one.
    if (stopping || handshakeMissed || outputClosed) {
        engine->kill();
        return;
    }
    engine->write("uci");
}

void EnginePerft::askDepth()
{
    depthStart = std::chrono::steady_clock::now();
    report("\nPerft depth: " + std::to_string(depth), quorvel::Perft::ReportDepth);
    // The position is sent again with each depth. A negative depth is asked as 0.
    engine->write(std::vector<std::string>{"position fen " + fen, "go perft " + std::to_string(std::max(depth, 0))});
}

void EnginePerft::line(const std::string& raw)
{
    // Trailing white space is cut so that "uciok" followed by a carriage return still matches.
    std::string text = raw;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::lock_guard<std::mutex> lock(mutex);
    if (ended || stopping) return;
    if (!handshaken) {
        if (text != "uciok") return;
        handshaken = true;
        watchWake.notify_all();
        // Sent before the first position, so that the engine already reads castling rights in the
        // Chess960 way when the FEN arrives.
        if (chess960) engine->write("setoption name UCI_Chess960 value true");
        askDepth();
        return;
    }
    std::string move;
    uint64_t count = 0;
    // "Nodes searched: 400" fails this test, its colon being at index 14, and goes on to the total
    // below.
    if (parseRootLine(text, move, count)) {
        report(move + ": " + std::to_string(count), quorvel::Perft::ReportRootMove);
        return;
    }
    const std::string nodesKey = "Nodes searched:";
    if (text.rfind(nodesKey, 0) != 0) return;
    const uint64_t total = std::strtoull(text.c_str() + nodesKey.size(), nullptr, 10);
    // Whole seconds, so a quick count gives 0 and the speed divides by 1 instead: 400 nodes in 0 s
    // show as 400 NPS.
    const int seconds = secondsSince(depthStart);
    report("Completed depth: " + std::to_string(depth) + "\nTotal nodes: " + std::to_string(total) + "\nElapsed: " +
               quorvel::formatPeriod(seconds) + "\nSpeed NPS: " +
               std::to_string(total / static_cast<uint64_t>(std::max(1, seconds))) +
               "\n\n",
           quorvel::Perft::ReportOther);
    // With a range of 4 to 5, the total for 4 asks for 5; the total for 5 makes `depth` 6 and ends
    // the run.
    if (++depth <= depthTo) {
        askDepth();
        return;
    }
    engine->write("quit");
    end(quorvel::Perft::End::completed, "Perft completed, elapsed: " + quorvel::formatPeriod(secondsSince(start)));
}

void EnginePerft::finished()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (ended) return;
    if (stopping) {
        end(quorvel::Perft::End::stopped, "Perft stopped, elapsed: " + quorvel::formatPeriod(secondsSince(start)));
        return;
    }
    quorvel::EngineFailure failure = quorvel::EngineWatch::endedFailure(*engine, name, handshaken);
    // The watcher's reason replaces the one derived from the exit, which followed from the
    // watcher's own kill.
    if (handshakeMissed) failure.kind = quorvel::EngineFailure::Kind::noHandshake;
    if (outputClosed) failure.kind = quorvel::EngineFailure::Kind::closedOutput;
    end(quorvel::Perft::End::failed, "Error: " + failure.message() + "; depth " + std::to_string(depth) + " not counted");
}

// Both report functions are called with the mutex held, and it is not recursive. They must not
// call stop() or destroy this object directly; the owner has to pass the news on to another thread
// or a later event.
void EnginePerft::end(quorvel::Perft::End how, const std::string& text)
{
    ended = true;
    watchWake.notify_all();
    report(text, quorvel::Perft::ReportOther);
    if (endReport) endReport(how);
}

int EnginePerft::secondsSince(std::chrono::steady_clock::time_point t) const
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t).count());
}

bool EnginePerft::parseRootLine(const std::string& text, std::string& move, uint64_t& count)
{
    const auto colon = text.find(": ");
    // The colon's index is the length of the move: 4 for "e2e4", 5 for a promotion such as
    // "a7a8q". A line without ": " fails here too.
    if (colon != 4 && colon != 5) return false;
    for (size_t i = 0; i < colon; i++) {
        const char c = text[i];
        // Even places must hold a file letter and odd ones a rank digit; a fifth character must be
        // one of q, r, b, n.
        const bool square = (i % 2 == 0) ? (c >= 'a' && c <= 'h') : (c >= '1' && c <= '8');
        if (i < 4 ? !square : std::string("qrbn").find(c) == std::string::npos) return false;
    }
    const std::string digits = text.substr(colon + 2);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // The outputs are written only now, so a refused line leaves the caller's values as they were.
    move = text.substr(0, colon);
    count = std::strtoull(digits.c_str(), nullptr, 10);
    return true;
}
