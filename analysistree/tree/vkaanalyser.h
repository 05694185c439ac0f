#pragma once
// One engine of the shared pool evaluating nodes of an analysis tree, one
// at a time.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/analysers/analyser.h"

namespace quorvel {
class EngineScore;
}

namespace dpa {

class Node;
class Tree;

class VkaAnalyser : public quorvel::Analyser {
    Q_OBJECT
public:
    VkaAnalyser(const std::string& engineName, LogFunc log);
    // Clears its node's `computing` under the tree's lock: never delete one
    // while holding treeMutex.
    ~VkaAnalyser() override;

    bool compute(const quorvel::BoardCore* board, Tree* tree, Node* node);
    void kickStart(quorvel::ChessVariant variant) override;
    void extractComputingScore() override;

    // Whoever hands this analyser a node claims it first: the tick and the
    // hand-out worker never give it two.
    bool tryClaim();
    void release() { claimed = false; }

    // The stop rule of timer modes 2 and 3 on the latest line; true when
    // "stop" was sent.  Also run by the tick: a silent engine never calls
    // the score listener.
    bool applyStopRule();
    // The tick's guard of a search that does not end: sends "stop" to a
    // search past its limit; true when "stop" has gone unanswered for
    // stopAnswerMs (the engine is then given up).
    bool watchdog(int64_t silenceLimitMs, int64_t stopAnswerMs);

    std::atomic<Node*> node{nullptr};
    std::atomic<Tree*> tree{nullptr};
    // Held while an engine thread works through `tree`; the tree takes it
    // to let go of the analyser, so it is not deleted under such a call.
    // Order: the tree's handoutMutex, then this, then treeMutex.
    std::mutex treeUse;
    uint64_t evaluationCount = 0;
    uint64_t idleMs = 0;
    uint64_t crashCount = 0;
    uint64_t nodeKey = 0;   // of node: tells a deleted node from a live one

private:
    std::atomic<bool> claimed{false};
    void sendStop();
    // The engine's latest line of its best move.
    quorvel::EngineScore bestLine() const;

    std::atomic<bool> stopSent{false};
    std::atomic<bool> timedSearch{false};   // "go" with a depth or time, not analysis
    std::atomic<int64_t> lastLineMs{0};   // searchMs() at the engine's last line
    std::atomic<int64_t> stopSentMs{0};
};

}  // namespace dpa
