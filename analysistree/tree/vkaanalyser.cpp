#include "analysistree/tree/vkaanalyser.h"

#include <chrono>
#include <vector>

#include "analysistree/tree/node.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treerecord.h"
#include "core/report/report.h"
#include "core/score/enginescore.h"
#include "engine/config/config.h"
#include "engine/driver/engine.h"
#include "engine/player/compplayer.h"
#include "game/base/timecontroller.h"
#include "game/model/game.h"

namespace dpa {

VkaAnalyser::VkaAnalyser(const std::string& engineName_, LogFunc log)
    : Analyser(AnalyserType::analysisTree, engineName_, std::move(log))
{
    // Directly on the engine's thread: the hand-out worker gives the first
    // and the next node without waiting for the tick.
    auto idle = [this]() {
        std::lock_guard<std::mutex> use(treeUse);
        if (Tree* t = tree.load()) t->analyserIdle(this);
    };
    connect(this, &Analyser::signalCompleteComputing, this, idle, Qt::DirectConnection);
    connect(this, &Analyser::signalReady, this, idle, Qt::DirectConnection);
}

VkaAnalyser::~VkaAnalyser()
{
    prepare2Delete();
    std::lock_guard<std::mutex> use(treeUse);
    Tree* t = tree.load();
    Node* n = node.load();
    if (t && n) t->lostEngine(n, nodeKey, getEngineName());
}

bool VkaAnalyser::tryClaim()
{
    bool expected = false;
    return claimed.compare_exchange_strong(expected, true);
}

void VkaAnalyser::kickStart(quorvel::ChessVariant variant_)
{
    {
        std::lock_guard<std::mutex> guard(callbacks.scoreMutex);
        callbacks.scoreFuncs[listenerId] = [this](const quorvel::Game*, int, quorvel::EngineScoreType type, int) {
            if (type != quorvel::EngineScoreType(0) || abandoned) return;
            lastLineMs = searchMs();
            applyStopRule();
        };
    }
    Analyser::kickStart(variant_);
}

bool VkaAnalyser::applyStopRule()
{
    int mode, wantDepth;
    int64_t wantSeconds;
    {
        // The limits only: "stop" goes out without the lock.
        std::lock_guard<std::mutex> use(treeUse);
        Tree* t = tree.load();
        if (!t) return false;
        mode = t->record->timerMode;
        wantDepth = t->record->depth;
        wantSeconds = t->record->moveTime;
    }
    if (!getGame() || stopSent || !computing) return false;
    if (mode != 0 && mode != 2 && mode != 3) return false;
    quorvel::CompPlayer* player = getAnalysingPlayer();
    if (!player) return false;
    const quorvel::EngineScore line = player->getEngineScore(0, -1);
    // The engine's own time, or our clock when it says nothing.
    const int64_t seconds = line.id >= 0 || line.time > 0 ? line.time / 1000 : searchMs() / 1000;
    const int64_t clockSeconds = searchMs() / 1000;
    const bool deep = line.depth > wantDepth;
    const bool late = seconds > wantSeconds || clockSeconds > wantSeconds;
    // Depth only: an engine that searches on past the depth it was given
    // (one that ignores the limit and keeps talking) is stopped there; its
    // result is as deep as asked.
    bool stopNow = mode == 0 ? deep : mode == 3 ? (deep || late) : (deep && late);
    // Mode 2 with an engine that never reaches the depth still ends.
    if (mode == 2 && clockSeconds > 2 * wantSeconds + 5) stopNow = true;
    if (!stopNow) return false;
    sendStop();
    return true;
}

void VkaAnalyser::sendStop()
{
    if (stopSent.exchange(true)) return;
    stopSentMs = searchMs();
    quorvel::Engine* engine = getAnalysingEngine();
    if (!engine) return;
    // A search to a depth or for a time is asked for its move now: a
    // WinBoard engine told to stop ("force") drops such a search unanswered.
    if (timedSearch) engine->moveNow();
    else engine->stop();
}

bool VkaAnalyser::watchdog(int64_t silenceLimitMs, int64_t stopAnswerMs)
{
    Tree* t = tree.load();
    if (!t || !computing) return false;
    const int64_t now = searchMs();
    if (stopSent) return now - stopSentMs > stopAnswerMs;
    const int mode = t->record->timerMode;
    const int64_t moveMs = static_cast<int64_t>(t->record->moveTime) * 1000;
    const bool over = mode == 0 ? now - lastLineMs > silenceLimitMs : now > 2 * moveMs + 5000;
    if (over) sendStop();
    return false;
}

bool VkaAnalyser::compute(const quorvel::BoardCore* board, Tree* t, Node* n)
{
    tree = t;
    node = n;
    nodeKey = n->hashKey;
    quorvel::TimeControllerRecord timeControl = t->timeControl();
    const int mode = t->record->timerMode;
    const double moveSeconds = static_cast<int>(t->record->moveTime);
    quorvel::Engine* engine = getAnalysingEngine();
    if ((mode == 2 || mode == 3) && engine && engine->getConfig().protocol == quorvel::Protocol::wb) {
        // A WinBoard engine leaves analysis without a move: it searches
        // for its time instead (depth and time: as long as the stop rule
        // waits at most) and is asked for its move when the rule holds.
        const double seconds = mode == 3 ? moveSeconds : 2 * moveSeconds + 5;
        timeControl.timeController.setup(quorvel::TimeControlMode::movetime, 0, seconds, 0, 0.5);
    }
    timedSearch = timeControl.timeController.mode != quorvel::TimeControlMode::infinite;
    setTimer(timeControl);
    if (evaluationCount != 0) {
        measure_elapse_end();
        idleMs += static_cast<uint64_t>(lastElapsed);
    }
    stopSent = false;
    lastLineMs = 0;
    const bool started = Analyser::compute(board);
    if (!started) {
        std::lock_guard<std::mutex> guard(t->treeMutex);
        if (t->_isAlive(n, nodeKey)) t->_releaseNode(n);
        node = nullptr;
        release();
    }
    return started;
}

quorvel::EngineScore VkaAnalyser::bestLine() const
{
    quorvel::CompPlayer* player = getAnalysingPlayer();
    if (!player) return quorvel::EngineScore();
    // An engine set to show several lines sends its best line first at each
    // depth and its weaker ones after it: the newest line is then not the
    // position's score.
    const std::vector<quorvel::EngineScore> lines = player->getEngineScoreList(-1);
    for (const quorvel::EngineScore& line : lines) {
        if (line.multiPv <= 1) return line;
    }
    return lines.empty() ? quorvel::EngineScore() : lines.front();
}

void VkaAnalyser::extractComputingScore()
{
    std::lock_guard<std::mutex> use(treeUse);
    Tree* t = tree.load();
    Node* n = node.load();
    if (!t || !n) {
        quorvel::report(quorvel::ReportKind::info, "null tree & node");
        release();
        return;
    }
    const quorvel::EngineScore score = bestLine();
    bool stored = false;
    bool current = false;
    {
        const auto start = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> guard(t->treeMutex);
        node = nullptr;
        if (t->_isAlive(n, nodeKey)) {
            const uint64_t ms = static_cast<uint64_t>(searchMs());
            measure_elapse_start();   // the idle time until the next node
            ++evaluationCount;
            t->updateEngineStats(score, ms, idleMs, crashCount);
            idleMs = crashCount = 0;
            if (!score.hasScore()) {
                quorvel::report(quorvel::ReportKind::warning, "Warning: Engine returned ScoreNull");
                t->_releaseNode(n, true, getEngineName());
            } else if (!Node::isSoundEngineScore(score.score, score.mating)) {
                // Stored, it would pass for another score, or for none at all.
                quorvel::report(quorvel::ReportKind::warning,
                                "Warning: Engine " + getEngineName() + " gave a score no position has: " +
                                    (score.mating ? "mate " : "cp ") + std::to_string(score.score));
                t->_releaseNode(n, true, getEngineName());
            } else {
                t->_releaseNode(n);
                t->storeResult(n, score, ms);
                stored = true;
                current = n == t->currentNode;
            }
        }
        t->noteResultLock(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                              .count());
    }
    release();
    if (!stored) return;
    t->requestSave(50);
    t->logHappend(Event::nodeEvaluated);
    if (current) t->logHappend(Event::currentNodeChanged);
}

}  // namespace dpa
