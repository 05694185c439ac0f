/*
 * Runs the evaluation and growth of an analysis tree. In state 6 idle engines are queued for a
 * worker thread, or found by the tick in process_evaluate, and get the next unscored node;
 * storeResult takes a result and carries it to the parents. When no node is left, state 5 expands
 * the tree and leads back to 6, or the run ends in 4. treeMutex guards the nodes and handoutMutex
 * the giving out of work; where both are needed, handoutMutex is taken first.
 */
#include "analysistree/tree/tree.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <unordered_set>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "analysistree/tree/loadwalks.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "analysistree/tree/vkaanalyser.h"
#include "book/polyglot/bookpolyglot.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/report/report.h"
#include "core/score/enginescore.h"
#include "game/base/bookrecords.h"
#include "game/base/gamecallback.h"

namespace dpa {

std::mutex Tree::logMutex;
int64_t Tree::silenceLimitMs = 30000;
int64_t Tree::stopAnswerMs = 5000;
Tree::LogFunction Tree::vkaLogFunction;

namespace {

// Leaves the piece out, unlike fullCode, so that a move from a book matches the generated move
// with the same squares and promotion.
uint32_t bookCode(const quorvel::Move& m)
{
    return static_cast<uint32_t>(m.from) | static_cast<uint32_t>(m.dest) << 7 |
           static_cast<uint32_t>(m.promotion) << 14;
}

uint32_t fullCode(const quorvel::MoveFull& m)
{
    return Node::packMove(m);
}

// The hand-out worker runs for microseconds when an engine finishes, while
// the engines keep every core busy: with the default time slice it waits
// milliseconds for one of them to give up its core.  A short slice lets it
// in at once (kernels without custom slices ignore the request).
void askForShortTimeSlice()
{
#if defined(__linux__)
    // The kernel's struct sched_attr, first version.
    struct {
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
    } attr{};
    attr.size = sizeof(attr);
    attr.policy = SCHED_OTHER;
    // The call sets the nice value too: keep the one the program runs at.
    errno = 0;
    // -1 is a valid nice value, so errno, cleared above, is what tells a failure from a result.
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return;
    attr.nice = nice;
    attr.runtime = 100 * 1000;   // ns
    // The first 0 means the calling thread, so the worker has to make this request itself; the
    // outcome is not checked.
    syscall(SYS_sched_setattr, 0, &attr, 0);
#endif
}

}  // namespace

Tree::Tree(TreeRecord* record_) : TreeBasic(record_) {}

Tree::~Tree()
{
    if (isComputing()) stop();
    // A run that ended by itself leaves the worker waiting at its queue, so it is joined here even
    // if stop was not called. Destroying a std::thread that is still joinable ends the program.
    stopWorker();
    {
        // Idle engines stay in the pool for the next tree: they forget this one.
        std::lock_guard<std::mutex> h(handoutMutex);
        for (VkaAnalyser* a : ownAnalysers()) {
            // Not while its engine thread is inside a call through it.
            std::lock_guard<std::mutex> use(a->treeUse);
            // Another tree may have taken the engine over since; its pointers are left alone.
            if (a->tree == this) {
                a->tree = nullptr;
                a->node = nullptr;
            }
        }
    }
    delete handoutBoard;
}

void Tree::setLogFunction(LogFunction f)
{
    std::lock_guard<std::mutex> guard(logMutex);
    vkaLogFunction = std::move(f);
}

void Tree::forwardLog(int index, const quorvel::EngineLog& log)
{
    // Held while the callback runs, so a callback that calls setLogFunction or logs through here
    // again would deadlock.
    std::lock_guard<std::mutex> guard(logMutex);
    if (vkaLogFunction) vkaLogFunction(index, log);
}

// The chosen engine counts at least once: chosen A with 0 instances and remote entries B with 2
// and C with 0 give A once and B twice. With no chosen name and no remote entries the set is
// empty.
std::vector<std::pair<std::string, int>> Tree::engineSet()
{
    std::vector<std::pair<std::string, int>> set;
    const auto chosen = treeMng.engine();
    if (!chosen.first.empty()) set.emplace_back(chosen.first, std::max(1, chosen.second));
    for (const auto& e : dpaRemotePlayerList.get()) {
        if (!e.first.empty() && e.second > 0) set.push_back(e);
    }
    return set;
}

quorvel::Analyser* Tree::makeAnalyser(const std::string& name)
{
    return new VkaAnalyser(name, &Tree::forwardLog);
}

// ---- lifecycle ----

void Tree::kickStart()
{
    {
        std::lock_guard<std::mutex> guard(treeMutex);
        // A board is made for one variant, so both are replaced when the record's variant differs.
        for (quorvel::BoardCore** b : {&workBoard, &showBoard}) {
            if (!*b || (*b)->variant != record->variant) {
                delete *b;
                *b = quorvel::createBoard(record->variant);
            }
        }
        state = 1;
    }
    logHappend(Event::stateChanged);
}

// Just notes the path and sets state 1; the reading is done by load, which does nothing in other
// states.
void Tree::requestLoad(const std::string& path)
{
    {
        std::lock_guard<std::mutex> guard(treeMutex);
        setJsonPath(path);
        state = 1;
    }
    logHappend(Event::stateChanged);
}

// Replaces the whole tree under treeMutex and ends in state 2, or in 4 after an error. The events
// go out after the lock is released, so a listener can take it.
void Tree::load()
{
    {
        std::lock_guard<std::mutex> guard(treeMutex);
        if (state != 1) return;
        if (!workBoard) workBoard = quorvel::createBoard(record->variant);
        _deleteAll();
        _setErrors({});
        loadError = 0;
        const std::string path = getJsonPath();
        LoadWalks walks;
        // A size of 0 or less is no error and leads to a new tree with just a root.
        if (quorvel::getFileSize(path) > 0 && !readTreeFile(path, &walks)) loadError = loadError | 1;
        if (nodeList.empty()) {
            // Run again because a failed read may have left other data behind although the node
            // list is empty.
            _deleteAll();
            createRoot();
        } else if (!root) {
            // A file that names no root gets its first node as one.
            root = nodeList.front();
        }
        keepBrokenFile = loadError != 0;
        record->nodeCnt = static_cast<int>(nodeList.size());
        _finishLoad(walks);
        _moveFirst();
        state = loadError ? 4 : 2;
    }
    logHappend(Event::dataLoaded);
    logHappend(Event::stateChanged);
}

quorvel::TimeControllerRecord Tree::timeControl() const
{
    quorvel::TimeControllerRecord tc;
    switch (static_cast<int>(record->timerMode)) {
    case 0: tc.timeController.setup(quorvel::TimeControlMode::depth, record->depth, 0, 0, 0); break;
    case 1: tc.timeController.setup(quorvel::TimeControlMode::movetime, 0, record->moveTime, 0, 0.5); break;
    default: tc.timeController.setup(quorvel::TimeControlMode::infinite, 0, 0, 0, 0); break;
    }
    return tc;
}

// Toggles the run: state 4 starts it, states above 4 stop it, lower ones are ignored. Engines that
// failed in an earlier run get a new chance, since their guards are cleared.
void Tree::flipResume()
{
    const int s = state;
    if (s <= 4) {
        if (s != 4) return;   // still loading: nothing to evaluate yet
        measure_elapse_start();
        startWorker();
        // Has to precede setupEngine: the worker throws away the report of an idle engine that it
        // handles in another state. Until the setup is done it waits at handoutMutex.
        state = 6;
        {
            std::lock_guard<std::mutex> h(handoutMutex);
            engineGuards.clear();
            failedEngines.clear();
            {
                std::lock_guard<std::mutex> f(failureMutex);
                failureText.clear();
            }
            quorvel::analyserMng.setupEngine(quorvel::Analyser::analysisTree, record->variant, engineSet(),
                                             &Tree::makeAnalyser);
            // Engines still starting tell the worker when they are ready.
            for (VkaAnalyser* a : ownAnalysers()) a->tree = this;
        }
        logHappend(Event::stateChanged);
        return;
    }
    stop();
}

// Works in a fixed order: the state keeps new work from starting, then the worker is joined, the
// engines are removed, and at last the marks on the nodes are cleared. In state 4 or below nothing
// happens.
void Tree::stop()
{
    if (state <= 4) return;
    state = 4;
    // Joined before handoutMutex is taken, because the worker takes that mutex too and the join
    // might never return.
    stopWorker();
    {
        std::lock_guard<std::mutex> h(handoutMutex);
        {
            // Nodes under way are not engines lost: they are handed out again
            // after a resume.  The pool's list is read before treeMutex: an
            // engine's reader holds its game's lock while it takes treeMutex,
            // and the pool takes games' locks under its own.
            const std::vector<VkaAnalyser*> own = ownAnalysers();
            std::lock_guard<std::mutex> guard(treeMutex);
            for (VkaAnalyser* a : own) a->node = nullptr;
        }
        quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::analysisTree);
    }
    std::lock_guard<std::mutex> guard(treeMutex);
    for (Node* n : nodeList) n->clear(Node::computing);
    computingCount = 0;
    failures.clear();
    // Nodes that were under way can lie before the cursor, and the next run would miss them
    // without this.
    _resetEvalCursor();
    measure_elapse_end();
    // Shorter runs add no time and ask for no save; 95500 ms adds 95 seconds.
    if (lastElapsed >= 31000) {
        elapsedSeconds += static_cast<int>(lastElapsed / 1000);
        requestSave(1);
    }
}

void Tree::stopAndDestroy()
{
    if (isComputing()) stop();
    // The loops that expand, merge or walk a book test this and leave early.
    running = false;
}

// ---- the hand-out ----

std::vector<VkaAnalyser*> Tree::ownAnalysers() const
{
    // Call this before taking treeMutex, for the lock order explained in stop. The list is a
    // snapshot, so it is fetched anew for each round of work.
    std::vector<VkaAnalyser*> list;
    for (quorvel::Analyser* a : quorvel::analyserMng.getList(quorvel::Analyser::analysisTree)) {
        if (auto* v = dynamic_cast<VkaAnalyser*>(a)) list.push_back(v);
    }
    return list;
}

// Inner nodes count if the record's internodes is set, otherwise leaves alone. A node whose search
// was lost maxTries times no longer qualifies, which lets the run end.
bool Tree::_needsScore(const Node* n) const
{
    if (!((record->internodes || n->children.empty()) && n->score == ScoreNull && !n->isClosed())) return false;
    auto it = failures.find(n);
    return it == failures.end() || it->second.count < maxTries;
}

// The board must stand on the node's position. Mate gives -100000 with 0/0/100 and stalemate 0
// with 0/100/0, both for the side to move. True means the node is scored and its parents are
// updated, so the caller goes on to another node.
bool Tree::_scoreWithoutEngine(Node* node, quorvel::BoardCore* board)
{
    std::vector<quorvel::MoveFull> moves;
    board->genLegalOnly(moves, board->side);
    if (!moves.empty()) return false;
    // No legal move: mated or stalemated, and no engine is asked (some wait
    // for "stop" there).
    const bool mated = board->isIncheck(board->side);
    // The calls with -1 and 1 enclose the change, so that the status counts lose the node as it
    // was and gain it as it is now. Code that adds children below follows the same pattern.
    _countNode(node, -1);
    node->oScore = mated ? -100000 : 0;
    node->oWdl[0] = 0;
    node->oWdl[1] = mated ? 0 : 100;
    node->oWdl[2] = mated ? 100 : 0;
    hasWdlData = true;
    if (node->children.empty()) {
        node->score = node->oScore;
        std::copy(node->oWdl, node->oWdl + 3, node->wdl);
    } else {
        node->propagateScoreFromChildren(true);
    }
    _countNode(node, 1);
    // Skips 0 when the counter wraps, because propagateScore reads 0 as a request to use the
    // visited marks, which are not cleared here.
    if (++walkEpoch == 0) ++walkEpoch;
    node->propagateScore(true, walkEpoch, &statusCounts.evaluated);
    limitsDirty = true;
    requestSave(50);
    return true;
}

// Say engine A lost node 7 and B also runs. When A asks, the cursor is set back to 7 and A may get
// node 9; B then starts at 7. The returned node is marked as computing, so the caller must start
// its search or release it.
Node* Tree::_nextNodeToEvaluate(quorvel::BoardCore* board, const std::string& engine, bool otherEngines)
{
    // A node whose last search this engine lost waits for another engine
    // while there is one; the cursor stays before it.
    bool passedOne = false;
    for (size_t i = evalCursor; i < nodeList.size();) {
        Node* n = nodeList[i++];
        if (!passedOne) evalCursor = i;
        if (!_needsScore(n) || n->has(Node::computing)) continue;
        if (otherEngines) {
            auto failed = failures.find(n);
            if (failed != failures.end() && failed->second.lastEngine == engine) {
                if (!passedOne) evalCursor = i - 1;
                passedOne = true;
                continue;
            }
        }
        // Sets the board both for the test below and for the search that the caller starts with
        // it.
        _replay(board, n, false);
        if (_scoreWithoutEngine(n, board)) continue;
        n->set(Node::computing);
        ++computingCount;
        return n;
    }
    return nullptr;
}

// Has no effect unless the node is marked as computing. The cursor moves back so that the node is
// found again, for example from 40 to 12 for node 12, which relies on idx being the place in
// nodeList. After maxTries failures the node is given up and the cursor stays.
void Tree::_releaseNode(Node* n, bool failed, const std::string& engine)
{
    if (!n->has(Node::computing)) return;
    n->clear(Node::computing);
    if (computingCount) --computingCount;
    if (failed) failures[n].lastEngine = engine;
    if (failed && ++failures[n].count >= maxTries) {
        quorvel::report(quorvel::ReportKind::engineError, "Error: no engine score for node " + std::to_string(n->idx) + " after " +
                                                                std::to_string(maxTries) + " tries");
        return;
    }
    evalCursor = std::min<size_t>(evalCursor, n->idx);
}

// n may have been deleted, so it is compared and not dereferenced; the key is what is looked up.
// In lostEngine this test must therefore come before n->has.
bool Tree::_isAlive(const Node* n, uint64_t key) const
{
    auto it = nodeIndex.find(key);
    return it != nodeIndex.end() && it->second == n;
}

void Tree::lostEngine(Node* n, uint64_t key, const std::string& engine)
{
    std::lock_guard<std::mutex> guard(treeMutex);
    if (!_isAlive(n, key) || !n->has(Node::computing)) return;
    _releaseNode(n, true, engine);
    std::lock_guard<std::mutex> counters(statsMutex);
    ++engineCrashes;
}

// Compares names, so several instances of one engine do not count as different.
bool Tree::hasOtherEngine(const std::vector<VkaAnalyser*>& analysers, const VkaAnalyser* a)
{
    return std::any_of(analysers.begin(), analysers.end(),
                       [a](const VkaAnalyser* b) { return b->getEngineName() != a->getEngineName(); });
}

// False means either that the tree was locked, for the tick does not wait, or that no node was
// left; the caller releases the engine in both cases. compute runs after treeMutex is let go,
// since an engine's reader takes it while holding its game's lock.
bool Tree::_handOut(VkaAnalyser* a, quorvel::BoardCore* board, bool otherEngines)
{
    Node* n;
    {
        std::unique_lock<std::mutex> guard(treeMutex, std::try_to_lock);
        if (!guard) return false;
        n = _nextNodeToEvaluate(board, a->getEngineName(), otherEngines);
    }
    if (!n) return false;
    a->compute(board, this, n);
    return true;
}

std::string Tree::engineFailure() const
{
    std::lock_guard<std::mutex> f(failureMutex);
    return failureText;
}

// The wanted engines less those already out of the evaluation; the result can be empty.
std::vector<std::pair<std::string, int>> Tree::runEngineSet() const
{
    auto set = engineSet();
    set.erase(std::remove_if(set.begin(), set.end(), [this](const std::pair<std::string, int>& e) {
                  return failedEngines.count(e.first) > 0;
              }),
              set.end());
    return set;
}

// One guard serves all instances of an engine name. If it refuses a restart, the name goes into
// failedEngines, and runEngineSet leaves it out until flipResume starts a new run.
void Tree::noteEngineFailure(const quorvel::EngineFailure& failure)
{
    quorvel::EngineRunGuard& guard = engineGuards[failure.engineName];
    if (guard.hasEnded()) return;   // its other instances, already out
    const bool goesOn = guard.onFailure(failure);
    quorvel::report(quorvel::ReportKind::engineError,
                    "Error: " + guard.message() + (goesOn ? ", restarted" : ", out of the evaluation"));
    if (goesOn) return;
    failedEngines.insert(failure.engineName);
    std::lock_guard<std::mutex> f(failureMutex);
    failureText = guard.message();
}

// True when engines are set up but none may still run. An empty engine set gives false and so does
// not end the run.
bool Tree::watchEngines()
{
    // The node a failed engine was on is released by its analyser's deletion.
    for (const quorvel::EngineFailure& failure : quorvel::analyserMng.checkEngines(quorvel::Analyser::analysisTree))
        noteEngineFailure(failure);
    return !engineSet().empty() && runEngineSet().empty();
}

// The tick's part of the hand-out. It tries handoutMutex and treeMutex and leaves the work to a
// later tick if one is taken, where handoutLoop waits. The state is read again under the lock,
// because stop may have come first.
void Tree::process_evaluate()
{
    if (state != 6) return;
    std::unique_lock<std::mutex> h(handoutMutex, std::try_to_lock);
    if (!h || state != 6) return;
    if (!handoutBoard || handoutBoard->variant != record->variant) {
        delete handoutBoard;
        handoutBoard = quorvel::createBoard(record->variant);
    }
    // Modes 2 and 3 also stop engines that say nothing; engines that do
    // not stop are given up, as failed ones.
    for (VkaAnalyser* a : ownAnalysers()) {
        a->tree = this;
        if (!a->isComputing()) continue;
        a->applyStopRule();
        if (!a->watchdog(silenceLimitMs, stopAnswerMs)) continue;
        quorvel::EngineFailure failure;
        failure.kind = quorvel::EngineFailure::Kind::stoppedAnswering;
        failure.engineName = a->getEngineName();
        quorvel::analyserMng.giveUp(a);
        noteEngineFailure(failure);
    }
    if (watchEngines()) {
        // No engine left: the evaluation ends, the scores so far kept.
        h.unlock();
        // With handoutMutex still held this would deadlock: stop joins the worker, which may be
        // waiting for that mutex, and then locks it itself.
        stop();
        logHappend(Event::stateChanged);
        return;
    }
    auto idle = quorvel::analyserMng.getAvaiList(quorvel::Analyser::analysisTree, record->variant, runEngineSet(),
                                                &Tree::makeAnalyser);
    if (!idle.empty() && running) {
        const auto own = ownAnalysers();
        for (size_t i = idle.size(); i-- > 0 && state == 6 && running;) {
            auto* a = dynamic_cast<VkaAnalyser*>(idle[i]);
            if (!a || !a->tryClaim()) continue;
            if (!_handOut(a, handoutBoard, hasOtherEngine(own, a))) {
                // The engine was claimed but got no node, so the claim is given back for a later
                // round.
                a->release();
                break;
            }
        }
    }
    bool pending;
    {
        std::unique_lock<std::mutex> guard(treeMutex, std::try_to_lock);
        if (!guard) return;
        pending = _evaluationPending();
    }
    // The pass is over when an engine was free and yet no node waits or is being computed.
    if (idle.empty() || pending) return;
    _endEvaluation();
}

// Moves evalCursor for good past nodes that need no engine. Nodes being computed are passed too;
// computingCount stands for them here, and _releaseNode brings the cursor back if one is lost.
bool Tree::_evaluationPending()
{
    _ensureLimits();
    // Skips what no engine needs, so that the test is cheap.
    while (evalCursor < nodeList.size() &&
           (!_needsScore(nodeList[evalCursor]) || nodeList[evalCursor]->has(Node::computing)))
        ++evalCursor;
    return computingCount > 0 || evalCursor < nodeList.size();
}

// Both the tick and the worker can get here. The exchange succeeds for one of them, and for
// neither if stop has already set 4, so the events go out once. It takes treeMutex itself, so the
// caller must not hold it.
void Tree::_endEvaluation()
{
    size_t givenUp = 0;
    {
        std::lock_guard<std::mutex> guard(treeMutex);
        for (const auto& f : failures) givenUp += f.second.count >= maxTries;
    }
    const int next = record->expandingMode != 0 ? 5 : 4;
    int expected = 6;
    if (!state.compare_exchange_strong(expected, next)) return;
    if (givenUp) {
        // The run ends short of its work: not "all evaluated".
        std::lock_guard<std::mutex> f(failureMutex);
        failureText = "No engine score for " + std::to_string(givenUp) + (givenUp == 1 ? " position" : " positions") +
                      " after " + std::to_string(maxTries) + " tries";
    }
    // Not sent when the tree is about to grow or when nodes were given up.
    if (next == 4 && !givenUp) logHappend(Event::allEvaluated);
    logHappend(Event::stateChanged);
}

// Just queues the engine with the time of its report, so the reporting thread does not wait for
// handoutMutex or treeMutex; the worker does the rest.
void Tree::analyserIdle(VkaAnalyser* a)
{
    {
        std::lock_guard<std::mutex> q(queueMutex);
        if (workerStop) return;
        idleQueue.emplace_back(a, std::chrono::steady_clock::now());
    }
    queueCv.notify_one();
}

// Assigning to a joinable std::thread ends the program, hence the join first. workerStop has to be
// cleared before the thread starts, or its loop would leave at once.
void Tree::startWorker()
{
    stopWorker();
    {
        std::lock_guard<std::mutex> q(queueMutex);
        workerStop = false;
        idleQueue.clear();
    }
    worker = std::thread([this] {
        askForShortTimeSlice();
        handoutLoop();
    });
}

// The flag is set under queueMutex so that the worker cannot miss it between testing and waiting.
// Calling this without a running worker is allowed, but not from the worker itself or with
// handoutMutex held.
void Tree::stopWorker()
{
    {
        std::lock_guard<std::mutex> q(queueMutex);
        workerStop = true;
        idleQueue.clear();
    }
    queueCv.notify_all();
    if (worker.joinable()) worker.join();
}

// Serves one report at a time and drops those it cannot use; the tick looks for idle engines on
// its own. A stop takes precedence over reports still in the queue.
void Tree::handoutLoop()
{
    for (;;) {
        std::pair<VkaAnalyser*, std::chrono::steady_clock::time_point> item;
        {
            std::unique_lock<std::mutex> q(queueMutex);
            queueCv.wait(q, [this] { return workerStop || !idleQueue.empty(); });
            if (workerStop) return;
            item = idleQueue.front();
            idleQueue.pop_front();
        }
        const auto dequeued = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> h(handoutMutex);
        if (state != 6 || !running) continue;
        // The pool may have dropped it since it reported.
        const auto own = ownAnalysers();
        // The queued pointer may refer to a deleted analyser, so it is looked up by address before
        // it is used.
        if (std::find(own.begin(), own.end(), item.first) == own.end()) continue;
        VkaAnalyser* a = item.first;
        // An engine just started is made ready here, not at the next tick.
        if (a->isComputing() || !a->becomeReady() || !a->tryClaim()) continue;
        if (!handoutBoard || handoutBoard->variant != record->variant) {
            delete handoutBoard;
            handoutBoard = quorvel::createBoard(record->variant);
        }
        Node* n;
        bool pending = true;
        {
            // Waits for the lock, unlike the tick, so that the engine is served now.
            std::lock_guard<std::mutex> guard(treeMutex);
            n = _nextNodeToEvaluate(handoutBoard, a->getEngineName(), hasOtherEngine(own, a));
            if (!n) pending = _evaluationPending();
        }
        if (!n) {
            a->release();
            // The last result ends the pass now rather than at the next tick.
            if (!pending) _endEvaluation();
            continue;
        }
        const auto picked = std::chrono::steady_clock::now();
        // handoutMutex stays held here, as the tick uses the same handoutBoard.
        a->compute(handoutBoard, this, n);
        const auto done = std::chrono::steady_clock::now();
        auto us = [](std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count());
        };
        std::lock_guard<std::mutex> s(statsLock);
        // gapsUs is the whole time from the report until compute returns, and the other three are
        // its parts: 40 in the queue, 200 for locks and choice and 60 in compute make 300.
        // Recording stops at 1048576 samples until takeHandoutStats empties the lists.
        if (handoutStats.gapsUs.size() < (1u << 20)) {
            handoutStats.gapsUs.push_back(us(item.second, done));
            handoutStats.queueUs.push_back(us(item.second, dequeued));
            handoutStats.lockUs.push_back(us(dequeued, picked));
            handoutStats.computeUs.push_back(us(picked, done));
        }
    }
}

Tree::HandoutStats Tree::takeHandoutStats()
{
    std::lock_guard<std::mutex> s(statsLock);
    HandoutStats out;
    std::swap(out, handoutStats);
    return out;
}

void Tree::noteResultLock(int64_t us)
{
    std::lock_guard<std::mutex> s(statsLock);
    if (handoutStats.resultLockUs.size() < (1u << 20)) handoutStats.resultLockUs.push_back(us);
}

// Results just set limitsDirty, so a burst of them costs one recomputation, done when the limits
// are next needed.
void Tree::_ensureLimits()
{
    if (!limitsDirty) return;
    limitsDirty = false;
    _limitNodes();
    // Results move the best line as they move the limits.
    _updateBestLine();
}

// Takes the result as the node's own, derives score from it or from the children, and passes the
// change up. treeMutex must be held. Time, depth and node count are clamped to their fields, so
// they do not wrap.
void Tree::storeResult(Node* n, const quorvel::EngineScore& score, uint64_t timeMs)
{
    _countNode(n, -1);
    n->setOScore(score.score, score.mating);
    n->elapsed = static_cast<uint32_t>(std::min<uint64_t>(timeMs, UINT32_MAX));
    n->depth = static_cast<uint16_t>(std::clamp(score.depth, 0, 65535));
    n->nodes = static_cast<uint64_t>(std::max<int64_t>(score.nodes, 0));
    const double s = static_cast<double>(score.win) + score.draw + score.loss;
    // Negative or all-zero shares count as no WDL, and the former oWdl stays.
    if (score.win >= 0 && score.draw >= 0 && score.loss >= 0 && s > 0) {
        const int w = static_cast<int>(std::lround(score.win * 100.0 / s));
        const int d = static_cast<int>(std::lround(score.draw * 100.0 / s));
        n->oWdl[0] = static_cast<uint8_t>(std::clamp(w, 0, 100));
        n->oWdl[1] = static_cast<uint8_t>(std::clamp(d, 0, 100));
        // Loss is the remainder, so that the three make 100. Rounding both others up can exceed
        // that: 335, 665 and 0 give 34, 67 and -1, which the clamp turns into 0.
        n->oWdl[2] = static_cast<uint8_t>(std::clamp(100 - w - d, 0, 100));
        hasWdlData = true;
    }
    if (n->children.empty()) {
        n->score = n->oScore;
        std::copy(n->oWdl, n->oWdl + 3, n->wdl);
    } else {
        n->propagateScoreFromChildren(true);
    }
    _countNode(n, 1);
    if (++walkEpoch == 0) ++walkEpoch;
    n->propagateScore(true, walkEpoch, &statusCounts.evaluated);
    limitsDirty = true;
}

// False means the key is not in the tree. Closing or opening a child changes what its parents may
// take as best, so they are recomputed first and then the nodes above them.
bool Tree::setIgnored(uint64_t key, bool on)
{
    {
        std::lock_guard<std::mutex> guard(treeMutex);
        Node* n = findNode(key);
        if (!n) return false;
        if (on) n->set(Node::closed);
        else n->clear(Node::closed);
        for (Node* p : n->parents) {
            p->propagateScoreFromChildren(true);
            p->sortChildrenByScores();
            // A new epoch per parent, or the marks of the previous climb would block this one.
            if (++walkEpoch == 0) ++walkEpoch;
            p->propagateScore(true, walkEpoch);
        }
        _updateBestLine();
        // Counted afresh, since the climbs above were given no counter to update.
        _recount();
        limitsDirty = true;
        // An opened node may lie before the cursor.
        _resetEvalCursor();
    }
    requestSave(50);
    return true;
}

// ---- growth ----

int Tree::process_expand(Node* node, quorvel::BoardCore* board)
{
    // Set even if no move results, so that process_expand does not choose the node again.
    node->set(Node::expanded);
    _replay(board, node, false);
    const int links = expandAllMoves(node, board, true);
    if (links && node == currentNode) logHappend(Event::currentNodeChanged);
    return links;
}

// Expands one ply at a time, lowest first, and stops after the first that brings new nodes: if
// plies 0 to 2 are done, ply 3 is expanded and evaluation follows in state 6. Without a new node
// the run ends in state 4. Nodes at maxPly are not expanded.
void Tree::process_expand()
{
    if (state != 5) return;
    std::unique_lock<std::mutex> guard(treeMutex);
    if (state != 5) return;
    _ensureLimits();
    const size_t n0 = nodeList.size();
    if (running) {
        for (int p = 0; p < record->maxPly && nodeList.size() == n0 && running; ++p) {
            // Stops at n0, so nodes added in this round are left for a later one, after their
            // evaluation.
            for (size_t j = 0; j < n0 && state > 4 && running; ++j) {
                Node* node = nodeList[j];
                if (node->isClosed() || node->has(Node::outOfLimit) || node->has(Node::expanded) ||
                    node->score == ScoreNull || node->ply != p)
                    continue;
                process_expand(node, workBoard);
                const size_t added = nodeList.size() - n0;
                if (node == currentNode || (added && added % 4096 == 0)) logHappend(Event::currentNodeChanged);
            }
        }
    }
    if (nodeList.size() != n0) {
        after_expand(false);
        guard.unlock();
        int expected = 5;
        // The exchange fails if stop has set 4 meanwhile, and the run then stays stopped.
        if (state.compare_exchange_strong(expected, 6)) logHappend(Event::stateChanged);
        return;
    }
    int expected = 5;
    const bool changed = state.compare_exchange_strong(expected, 4);
    guard.unlock();
    if (!changed) return;
    logHappend(Event::stateChanged);
    quorvel::report(quorvel::ReportKind::info, "Tree::process_expand, stuck, no new created node, sz: " + std::to_string(n0));
    logHappend(Event::expandStuck);
}

void Tree::after_expand(bool propagate)
{
    updateNodeInfo(propagate);
    // updateNodeInfo clears the best line; the scores still hold one.
    _updateBestLine();
    record->nodeCnt = static_cast<int>(nodeList.size());
    requestSave(50);
    logHappend(Event::nodesChanged);
}

bool Tree::expand_manually(Node* node, const std::vector<quorvel::MoveFull>& moves)
{
    if (!node || state == 5 || moves.empty()) return false;
    std::unique_lock<std::mutex> guard(treeMutex);
    if (state == 5) return false;
    node->set(Node::expanded);
    _replay(workBoard, node, false);
    std::unordered_set<uint32_t> codes;
    for (const auto& c : node->children) codes.insert(fullCode(c.move));
    int links = 0;
    _countNode(node, -1);
    for (const auto& m : moves) {
        // codes holds the existing moves and the ones added here, so a move given twice is linked
        // once.
        if (codes.count(fullCode(m))) continue;
        // Kept before make, which passes the turn; the test below asks whether the side that moved
        // left its own king in check.
        const quorvel::Side mover = workBoard->side;
        workBoard->make(m);
        if (!workBoard->isIncheck(mover)) {
            const uint64_t key = workBoard->key();
            Node* child = findNode(key);
            if (!child) {
                child = new Node;
                child->hashKey = key;
                child->ply = PlyUnknown;
                append(child);
            }
            node->insertChild(m, child);
            codes.insert(fullCode(m));
            ++links;
        }
        // Undone for illegal moves as well, to have the board ready for the next one.
        workBoard->takeBack();
    }
    _countNode(node, 1);
    if (!links) return false;
    after_expand(false);
    guard.unlock();
    requestSave(1);
    return true;
}

// A history entry holds the key before its move, so the position after move a is in entry a + 1,
// or in finalKey for the last. Linking starts at the first position the tree knows: of moves 0 to
// 3, with the position before move 2 known, moves 2 and 3 are linked. Returns the number of new
// links.
int Tree::expandByBoard(quorvel::BoardCore* board, int fromPly, int toPly, bool finish)
{
    if (!board || toPly < fromPly || !running) return 0;
    std::vector<quorvel::Hist> hist;
    uint64_t finalKey;
    std::string startFen;
    {
        // Copied under the board's lock, which is released before treeMutex is taken.
        std::lock_guard<std::mutex> b(board->dataMutex);
        hist = board->histList;
        finalKey = board->hashKey;
        startFen = board->startFen;
    }
    // A game read with side lines holds them in its history too, each after
    // the move it replaces: the game's own line is the main line alone.
    const auto sideLine = [](const quorvel::Hist& h) { return h.vr.level != 0; };
    if (std::any_of(hist.begin(), hist.end(), sideLine)) {
        // Read before the side lines are erased. If true, the board's key belongs to the side
        // line, and the main line is replayed to get its own.
        const bool endsInSideLine = sideLine(hist.back());
        hist.erase(std::remove_if(hist.begin(), hist.end(), sideLine), hist.end());
        if (endsInSideLine) {
            std::unique_ptr<quorvel::BoardCore> mainLine(quorvel::createBoard(board->variant));
            mainLine->newGame(startFen, hist, false);
            finalKey = mainLine->hashKey;
        }
    }
    const int count = static_cast<int>(hist.size());
    if (fromPly < 0) fromPly = 0;
    if (fromPly >= count) return 0;
    const int last = std::min(count - 1, toPly);
    std::lock_guard<std::mutex> guard(treeMutex);
    Node* current = nullptr;
    int a = fromPly;
    for (; a <= last; ++a) {
        current = findNode(hist[a].hashKey);
        if (current) break;
    }
    if (!current) return 0;
    int links = 0;
    for (; a <= last && running; ++a) {
        const uint64_t key = a + 1 < count ? hist[a + 1].hashKey : finalKey;
        Node* next = findNode(key);
        if (!next) {
            next = new Node;
            next->hashKey = key;
            // Capped at 9999, since 10000 is PlyUnknown.
            next->ply = static_cast<uint16_t>(std::min<int>(current->ply + 1, PlyUnknown - 1));
            append(next);
        }
        next->insertParent(current);
        const quorvel::MoveFull& m = hist[a].move;
        bool linked = false;
        for (const auto& c : current->children) {
            if (c.move.from == m.from && c.move.dest == m.dest && c.move.promotion == m.promotion) {
                linked = true;
                break;
            }
        }
        if (!linked) {
            _countNode(current, -1);
            current->insertChild(m, next);
            _countNode(current, 1);
            ++links;
        }
        current = next;
    }
    if (finish && links) after_expand(false);
    return links;
}

// Returns the number of new nodes; links to nodes already in the tree are made without being
// counted. maxPly is exclusive. A node whose position the book does not know is left as it was.
int Tree::bookStep(int minPly, int maxPly, Node* node, const BookProbe& probe)
{
    if (node->ply < minPly || node->ply >= maxPly) return 0;
    _replay(workBoard, node, false);
    bool any = false;
    const std::vector<quorvel::Move> bookMoves = probe(workBoard, any, false);
    if (!any) return 0;
    node->set(Node::expanded);
    std::unordered_set<uint32_t> codes;
    for (const auto& m : bookMoves) codes.insert(bookCode(m));
    std::vector<quorvel::MoveFull> moves;
    workBoard->gen(moves, workBoard->side);
    const quorvel::Side mover = workBoard->side;
    int added = 0;
    const uint16_t childPly = static_cast<uint16_t>(std::min<int>(node->ply + 1, PlyUnknown - 1));
    std::vector<quorvel::MoveFull> others;
    for (const auto& m : moves) {
        if (!codes.count(bookCode(m))) {
            others.push_back(m);
            continue;
        }
        workBoard->make(m);
        const bool legal = !workBoard->isIncheck(mover);
        const uint64_t key = workBoard->key();
        // Taken back before the tests below can leave the round.
        workBoard->takeBack();
        if (!legal) continue;
        Node* child = findNode(key);
        if (child && node->hasChild(child)) continue;
        if (!child) {
            child = new Node;
            child->hashKey = key;
            child->ply = childPly;
            append(child);
            ++added;
        }
        _countNode(node, -1);
        node->insertChild(m, child);
        _countNode(node, 1);
    }
    // Moves that transpose into the book.
    if (node->ply + 1 == maxPly || !running) return added;
    // A move the book does not name can still lead to a position it knows. The board stays on that
    // position for the probe and is taken back afterwards.
    for (const auto& m : others) {
        workBoard->make(m);
        const bool legal = !workBoard->isIncheck(mover);
        const uint64_t key = workBoard->key();
        if (legal && !findNode(key)) {
            bool hit = false;
            probe(workBoard, hit, true);
            if (hit) {
                auto* child = new Node;
                child->hashKey = key;
                child->ply = childPly;
                append(child);
                _countNode(node, -1);
                node->insertChild(m, child);
                _countNode(node, 1);
                ++added;
            }
        }
        workBoard->takeBack();
    }
    return added;
}

int Tree::bookWalk(int minPly, int maxPly, const BookProbe& probe, bool finish, const std::atomic<bool>* keepGoing)
{
    size_t before;
    {
        std::lock_guard<std::mutex> guard(treeMutex);
        before = nodeList.size();
    }
    // Node by node under the lock, so that engine results are not held
    // back for the whole walk; nodes added are walked too.
    for (size_t i = 0; running && (!keepGoing || *keepGoing); ++i) {
        // The size is tested afresh under the lock in each round, since the list grows during the
        // walk and other threads may change it between rounds.
        std::lock_guard<std::mutex> guard(treeMutex);
        if (i >= nodeList.size()) break;
        bookStep(minPly, maxPly, nodeList[i], probe);
    }
    std::lock_guard<std::mutex> guard(treeMutex);
    const int added = static_cast<int>(nodeList.size() - before);
    if (finish && added) after_expand(false);
    return added;
}

int Tree::expand(int minPly, int maxPly, std::function<std::vector<quorvel::BookPolyglotItem>(uint64_t)> probe,
                 bool finish, const std::atomic<bool>* keepGoing)
{
    return bookWalk(minPly, maxPly,
                    [&probe](quorvel::BoardCore* board, bool& any, bool) {
                        std::vector<quorvel::Move> moves;
                        const auto items = probe(board->key());
                        any = !items.empty();
                        for (const auto& item : items) moves.push_back(item.getMove(board));
                        return moves;
                    },
                    finish, keepGoing);
}

int Tree::expand(int minPly, int maxPly,
                 std::function<std::vector<quorvel::BookMove>(const quorvel::BoardCore*)> probe, bool finish,
                 const std::atomic<bool>* keepGoing)
{
    return bookWalk(minPly, maxPly,
                    [&probe](quorvel::BoardCore* board, bool& any, bool anyEntry) {
                        std::vector<quorvel::Move> moves;
                        const auto entries = probe(board);
                        any = !entries.empty();
                        // Here the caller asks just whether the position has an entry, so no moves
                        // are built.
                        if (anyEntry) return moves;
                        for (const auto& e : entries) {
                            // Entries without flag are not followed, but they still make any true,
                            // so the node counts as known to the book.
                            if (e.flag) moves.push_back(e.hist.move);
                        }
                        return moves;
                    },
                    finish, keepGoing);
}

// ---- other trees ----

int Tree::importEval(Tree* other)
{
    // A tree is refused as its own source, because its mutex cannot be locked twice.
    if (!other || other == this) return 0;
    int count = 0;
    {
        // Takes both locks with deadlock avoidance, so two trees that import from each other at
        // the same time do not block for good.
        std::scoped_lock guard(treeMutex, other->treeMutex);
        for (Node* o : other->nodeList) {
            if (!running) break;
            if (o->oScore == ScoreNull) continue;
            Node* mine = findNode(o->hashKey);
            if (!mine || mine->oScore != ScoreNull) continue;
            mine->oScore = o->oScore;
            std::copy(o->oWdl, o->oWdl + 3, mine->oWdl);
            if (mine->hasWDL()) hasWdlData = true;
            ++count;
        }
        if (count) {
            _resetEvalCursor();
            after_expand(true);
            _limitNodes();
        }
    }
    if (count) logHappend(Event::nodeEvaluated);
    return count;
}

// Offers the nodes of the other tree one by one as a start, so the walk can begin at whichever
// positions both trees hold; what it has marked is not walked twice.
int Tree::merge(Tree* other)
{
    if (!other || other == this) return 0;
    int count = 0;
    {
        std::scoped_lock guard(treeMutex, other->treeMutex);
        // The other tree's load left its walk marks set.
        other->clearVisitedFlags();
        for (Node* o : other->nodeList) {
            if (!running) break;
            count += merge(o);
        }
        if (count) {
            after_expand(true);
            _limitNodes();
        }
    }
    return count;
}

// Copies what hangs below a position both trees have, and returns the number of nodes created. A
// start unknown to this tree gives 0 and stays unmarked, so it can still be walked if a later
// start brings it in.
int Tree::merge(Node* start)
{
    int count = 0;
    std::vector<Node*> stack{start};
    bool first = true;
    while (!stack.empty()) {
        Node* o = stack.back();
        stack.pop_back();
        if (o->has(Node::visited)) continue;
        Node* mine = findNode(o->hashKey);
        if (!mine) {
            if (first) return 0;
            continue;
        }
        first = false;
        o->set(Node::visited);
        std::vector<Node*> next;
        for (const auto& link : o->children) {
            Node* oc = link.node;
            Node* child = findNode(oc->hashKey);
            // A link both trees have is not followed here; merge(Tree*) reaches the child as a
            // start of its own.
            if (child && mine->hasChild(child)) continue;
            if (!child) {
                child = new Node;
                // Takes the stored values alone; the propagated score starts empty and links are
                // made as the walk goes on.
                child->setStored(oc->stored());
                child->ply = PlyUnknown;
                append(child);
                ++count;
            }
            _countNode(mine, -1);
            mine->insertChild(link.move, child);
            _countNode(mine, 1);
            next.push_back(oc);
        }
        // Pushed in reverse, so that the children come off the stack in their own order.
        for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
    }
    return count;
}

}  // namespace dpa
