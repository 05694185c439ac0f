#pragma once
// Runs a program with a command line of the user's choosing (usually an
// engine's own benchmark command) and hands every line it prints, on standard
// output and standard error alike, to its owner; speaks no protocol.  The
// owning window starts it, stops it and deletes it; the pool never sees it.
#include <functional>
#include <string>
#include <vector>

#include "engine/driver/engine.h"

namespace quorvel {

class BenchmarkEngine : public Engine {
public:
    using LineFunc = std::function<void(const std::string& line)>;
    using FinishedFunc = std::function<void()>;

    // The protocol only chooses the stop command ("stop" for UCI, else "force").
    BenchmarkEngine(const std::string& commandLine, const std::string& workingFolder, Protocol protocol,
                    LineFunc lineFunc, FinishedFunc finishedFunc);
    ~BenchmarkEngine() override;

    const char* className() const override { return "BenchmarkEngine"; }
    void setState(PlayerState state) override;
    bool kickStart() override;
    using Engine::kickStart;
    bool isAttached() const override { return true; }
    bool isSafeToDeattach() const override { return true; }
    void prepareToDeattach() override {}
    bool stop() override;
    const std::vector<std::string>& protocolVector() const override;
    const CmdMap& getEngineCmdMap() const override;
    bool sendOption(const std::string&, int) override { return true; }
    void moveNow() override {}
    bool sendPing() override { return true; }
    void parseLine(int, const std::string&, const std::string&) override {}
    void parseLine(const std::string& line) override;
    // Every line as printed: blank lines and leading blanks too (the base
    // trims and drops them, which is right for protocol lines only).
    void read_stdout(const char* bytes, size_t n) override;
    void read_stderr(const char* bytes, size_t n) override;
    bool candoSyncTaskNow(SyncTask) override { return true; }
    bool doSyncTask() override { return true; }

    // Ends the program without asking: SIGINT and SIGTERM to its group
    // (stage 1), then SIGKILL (stage 2). The pool never ticks this engine,
    // so the owner escalates.
    void terminate(int stage);

    // The program runs on with its output closed: it can say nothing more.
    // Its owner, which ticks it, decides how long to wait.
    bool outputClosed() const { return outputEnded(); }

    // The words of a command line; a quoted word may hold blanks and the other quote.
    static std::vector<std::string> splitCommandLine(const std::string& commandLine);

    const std::string& getCommand() const { return command; }
    const std::vector<std::string>& getArguments() const { return arguments; }
    const std::string& getWorkingFolder() const { return workingFolder; }

private:
    // Hands out what is left of a stream that ended without a line end.
    void flushTails();

    LineFunc lineFunc;
    FinishedFunc finishedFunc;
    std::string command;
    std::string workingFolder;
    std::vector<std::string> arguments;
    // The unfinished last line of standard error; standard output keeps its
    // own in the base, so the two streams never mix inside one line.
    std::string errorTail;
    // The rest of an over-long line is being dropped, per stream.
    bool cutting = false;
    bool errorCutting = false;
};

}  // namespace quorvel
