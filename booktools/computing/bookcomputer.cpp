#include "booktools/computing/bookcomputer.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>

#include "book/polyglot/bookpolyglot.h"
#include "booktools/computing/computedtree.h"
#include "booktools/computing/resumefile.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/board/perft.h"
#include "core/report/report.h"
#include "engine/driver/engine.h"

using namespace quorvel;
using namespace computedbook;

namespace {

int64_t nowSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

int64_t millisSince(std::chrono::steady_clock::time_point began)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
}

// CPU time of the calling thread in microseconds.
int64_t threadCpuMicros()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

bool engineUsable(const Player* engine)
{
    if (!engine) return false;
    const PlayerState s = engine->getState();
    return s == PlayerState::ready || s == PlayerState::playing;
}

}  // namespace

BookComputer::BookComputer()
{
    GameCallback& cb = record.callbacks;
    // The engine thinks on the line board, or on the start board while
    // there is none.
    cb.boardCopyFunc = [this](BoardCore* given, PlayerPurpose) {
        std::lock_guard<std::mutex> lock(boardMutex);
        const BoardCore* source = lineBoard ? lineBoard : record.board;
        return source ? cloneBoardFrom(given, source) : given;
    };
    cb.scoreFuncs[record.listenerId] = [this](const Game*, int id, EngineScoreType type, int value) {
        onEngineScore(id, type, value);
    };
    control = std::thread(&BookComputer::controlLoop, this);
}

BookComputer::~BookComputer()
{
    shutdown();
    std::lock_guard<std::mutex> lock(boardMutex);
    delete lineBoard;
    lineBoard = nullptr;
}

void BookComputer::cleanup()
{
    // The engine goes back without the board lock: the pool's tick holds its
    // own lock while it reaches into the engine, whose reader takes the board
    // lock in the board function, so holding both here could deadlock.
    record.releaseEngine();
    // The board function reads the start board under the board lock.
    std::lock_guard<std::mutex> lock(boardMutex);
    record.releaseBoard();
}

// ---- preparing and starting ----

void BookComputer::prepareFresh(int method, int maxPly, int threshold)
{
    if (state.load() == running) return;
    joinWorker();
    header = RunHeader();
    header.method = static_cast<uint8_t>(method == methodFullTree ? methodFullTree : methodForward);
    header.maxPly = static_cast<uint8_t>(std::max(1, std::min(maxPlyLimit, maxPly)));
    header.threshold = threshold;
    std::vector<BNodes>().swap(nodes);
    publishedCount = 0;
    leafCount = evaluatedCount = ignoredCount = bookEntryCount = 0;
    generationComplete = false;
    resumed = false;
}

void BookComputer::prepareResume()
{
    if (state.load() == running) return;
    joinWorker();
    int64_t leaves = 0, evaluatedNodes = 0, ignoredNodes = 0;
    for (const BNodes& n : nodes) {
        if (n.flags & flagRequested) ++evaluatedNodes;
        if (n.hasScore() && n.score < header.threshold) ++ignoredNodes;
        if (header.method == methodFullTree && n.ply < 1) ++leaves;
    }
    leafCount = leaves;
    evaluatedCount = evaluatedNodes;
    ignoredCount = ignoredNodes;
    bookEntryCount = 0;
    publishedCount = static_cast<int64_t>(nodes.size());
    generationComplete = header.method == methodFullTree;
    resumed = !nodes.empty();
}

bool BookComputer::processing()
{
    if (state.load() == running && worker.joinable()) return false;
    joinWorker();
    onMessage(std::string(), MsgType::info);
    currentNode = -1;
    currentDepth = 0;
    nextLeaf = nextNode = nextExpansion = 0;
    {
        // The line board follows the tree by node indices: a new run's tree
        // starts it afresh.
        std::lock_guard<std::mutex> lock(boardMutex);
        delete lineBoard;
        lineBoard = nullptr;
        madeLine.clear();
    }
    quitting = false;
    kickPending = false;
    resendPending = false;
    engineGuard.reset();

    if (header.method == methodFullTree && !resumed) {
        if (!fullTreeFits(header.maxPly, physicalMemoryBytes())) {
            endBeforeStart("Error: a full tree of " + std::to_string(header.maxPly) +
                           " plies needs more than half of this computer's memory");
            return false;
        }
        try {
            nodes.assign(static_cast<size_t>(fullTreeNodes(header.maxPly)), BNodes());
        } catch (const std::bad_alloc&) {
            std::vector<BNodes>().swap(nodes);
            endBeforeStart("Error: not enough memory for a full tree of " + std::to_string(header.maxPly) +
                           " plies");
            return false;
        }
        publishedCount = 0;
    }

    TimeController tc = timeControl;
    clocks.createFrom(tc, Side::white);
    clocks.createFrom(tc, Side::black);
    {
        // The control thread may end the run at once (an engine that died
        // at start): not before the worker it joins exists.
        std::lock_guard<std::mutex> control(controlMutex);
        {
            std::lock_guard<std::recursive_mutex> lock(engineMutex);
            engine_kickStart(engineName, clocks, std::string(), ChessVariant::standard);
            if (!getEngine()) {
                endBeforeStart("Error: \"" + engineName + "\" is not an engine that can be started");
                return false;
            }
            getEngine()->updateBoard();
            lastSave = nowSeconds();
            setState(running);
            // One that could not even start told so before the run began.
            if (getEngine()->getState() >= PlayerState::stopping) post({EventKind::died});
        }
        worker = std::thread(&BookComputer::generationWorker, this);
    }
    onUpdateUI();
    onProgress();
    return true;
}

void BookComputer::endBeforeStart(const std::string& text)
{
    if (!resumed && header.method == methodFullTree) {
        std::vector<BNodes>().swap(nodes);
        publishedCount = 0;
    }
    setState(idle);
    onMessage(text, MsgType::error);
    onUpdateUI();
}

void BookComputer::generationWorker()
{
    std::unique_ptr<BoardCore> board(createBoard(ChessVariant::standard));
    board->newGame(std::string());
    try {
        if (resumed) {
            // A stored tree is whole for method 1 and holds at least the
            // start position's moves for method 0.
            post({EventKind::kick});
            return;
        }
        if (header.method == methodFullTree) {
            generating = true;
            const auto began = std::chrono::steady_clock::now();
            const int64_t cpuBegan = threadCpuMicros();
            perft(board.get(), -1, header.maxPly, 0);
            generationMs = millisSince(began);
            generationCpuMs = (threadCpuMicros() - cpuBegan) / 1000;
            if (state.load() == running && publishedCount.load() == static_cast<int64_t>(nodes.size())) {
                generationComplete = true;
            }
            generating = false;
            // The end of the generation starts the evaluation once more, so
            // that the run reaches its end after the last leaf.
            post({EventKind::kick});
            onProgress();
            onUpdateUI();
        } else if (methodForward_gen(board.get(), -1, 1) > 0) {
            post({EventKind::kick});
        }
    } catch (const std::bad_alloc&) {
        generating = false;
        post({EventKind::fail, 0, "Error: not enough memory to grow the tree"});
    } catch (const std::exception& e) {
        generating = false;
        report(ReportKind::error, std::string("Exception caught in Engine::kickStart: ") + e.what());
    }
}

int64_t BookComputer::perft(BoardCore* board, int parent, int depth, int ply)
{
    if (state.load() != running) return 0;
    // The core's perft walk, with each legal move appended as a node
    // before its subtree; the newest node of every ply is the parent of
    // the next ply's.
    std::vector<int32_t>& parents = scratchParents;
    parents.assign(static_cast<size_t>(ply + depth) + 1, -1);
    parents[static_cast<size_t>(ply)] = parent;
    return static_cast<int64_t>(perftWalk(*board, depth, [&](const MoveFull& m, int left, int at) {
        if (state.load(std::memory_order_relaxed) != running) return false;
        const int64_t index = publishedCount.load(std::memory_order_relaxed);
        if (index >= static_cast<int64_t>(nodes.size())) throw std::length_error("the tree outgrew its size");
        const size_t level = static_cast<size_t>(ply + at);
        BNodes& node = nodes[static_cast<size_t>(index)];
        node = BNodes();
        node.parent = parents[level];
        node.ply = static_cast<int8_t>(left - 1);
        node.from = static_cast<int8_t>(m.from);
        node.dest = static_cast<int8_t>(m.dest);
        node.promotion = static_cast<int8_t>(m.promotion);
        // Published only when whole: the evaluation reads up to the count.
        publishedCount.store(index + 1, std::memory_order_release);
        if (left == 1) {
            // Only this thread counts while the tree grows.
            const int64_t leaves = leafCount.load(std::memory_order_relaxed) + 1;
            leafCount.store(leaves, std::memory_order_relaxed);
            // An evaluation out of leaves says so (no current node) before
            // it reads the count once more; with the fence between this
            // count and the look at the current node, one of the two sees
            // the other, so no leaf waits long unkicked. A fence per leaf
            // costs about a move made: it comes at every 64th leaf (the
            // first one among them), and the end of the generation kicks
            // for the last ones.
            if ((leaves & 63) == 1) {
                std::atomic_thread_fence(std::memory_order_seq_cst);
                if (currentNode.load(std::memory_order_relaxed) == -1 && !kickPending.exchange(true)) {
                    post({EventKind::kick});
                }
            }
        } else {
            parents[level + 1] = static_cast<int32_t>(index);
        }
        return true;
    }));
}

int BookComputer::methodForward_gen(BoardCore* board, int parent, int ply)
{
    std::vector<MoveFull> moves;
    board->genLegalOnly(moves, board->side);
    for (const MoveFull& m : moves) {
        BNodes node;
        node.parent = parent;
        node.ply = static_cast<int8_t>(ply);
        node.from = static_cast<int8_t>(m.from);
        node.dest = static_cast<int8_t>(m.dest);
        node.promotion = static_cast<int8_t>(m.promotion);
        nodes.push_back(node);
    }
    publishedCount = static_cast<int64_t>(nodes.size());
    onProgress();
    return static_cast<int>(moves.size());
}

// ---- the control thread ----

void BookComputer::post(Event event)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.push_back(std::move(event));
    }
    queueWake.notify_one();
}

void BookComputer::controlLoop()
{
    for (;;) {
        Event event;
        {
            std::unique_lock<std::mutex> lock(queueMutex);
            // Woken at least twice a second to look at the engine.
            if (queueWake.wait_for(lock, std::chrono::milliseconds(500), [this] { return !queue.empty(); })) {
                event = std::move(queue.front());
                queue.pop_front();
            } else {
                event = Event(EventKind::watch);
            }
        }
        if (event.kind == EventKind::quitThread) return;
        runHandler(event);
        if (event.kind == EventKind::stop) {
            std::lock_guard<std::mutex> lock(queueMutex);
            ++stopsDone;
            stopWake.notify_all();
        }
    }
}

void BookComputer::runHandler(const Event& event)
{
    std::vector<Engine*> released;
    {
        // The engine's reader runs results through here: an engine the
        // handler gives up goes back to the pool only after the lock.
        std::lock_guard<std::mutex> lock(controlMutex);
        record.holdReleased = true;
        try {
            handle(event);
        } catch (const std::bad_alloc&) {
            endWithMessage("Error: not enough memory to grow the tree");
        }
        record.holdReleased = false;
        released = record.takeHeld();
    }
    EngineRunnerRecord::giveBack(released);
}

void BookComputer::handle(const Event& event)
{
    switch (event.kind) {
    case EventKind::kick:
        if (state.load() != running) return;
        // An engine not ready yet keeps the generator from kicking again;
        // its ready notice kicks.
        if (!engineUsable(getEngine())) return;
        kickPending = false;
        if (resendPending.exchange(false) && currentNode.load() >= 0) {
            onGo();
            return;
        }
        startEvaluating();
        return;
    case EventKind::result: {
        const int index = currentNode.load();
        if (state.load() != running || index < 0) return;
        acceptScore(index, event.score);
        if (nowSeconds() - lastSave > saveInterval) {
            lastSave = nowSeconds();
            if (header.method == methodForward || generationComplete.load()) storeTmpData();
        }
        onProgress();
        if (header.method == methodFullTree) {
            evaluateLeaves();
        } else {
            methodForward_evaluateNodes();
        }
        return;
    }
    case EventKind::died:
        if (state.load() != running) return;
        watchEngine(true);
        return;
    case EventKind::watch:
        if (state.load() != running) return;
        watchEngine(false);
        return;
    case EventKind::fail:
        if (state.load() != running) return;
        endWithMessage(event.text);
        return;
    case EventKind::stop:
        stopOnControl();
        return;
    case EventKind::finish:
        if (state.load() == running) workdDone();
        return;
    case EventKind::quitThread:
        return;
    }
}

void BookComputer::startEvaluating()
{
    if (currentNode.load() != -1 || !engineUsable(getEngine())) return;
    if (header.method == methodFullTree) {
        if (leafCount.load() == 0) return;
        evaluateLeaves();
    } else {
        if (publishedCount.load() == 0) return;
        methodForward_evaluateNodes();
    }
}

void BookComputer::evaluateLeaves()
{
    for (;;) {
        const size_t published = static_cast<size_t>(publishedCount.load());
        for (; nextLeaf < published; ++nextLeaf) {
            BNodes& node = nodes[nextLeaf];
            if (node.ply != 0 || node.flags != 0) continue;
            const int index = static_cast<int>(nextLeaf);
            node.flags = flagRequested;
            currentNode = index;
            if (!buildLine(index) || scoreWithoutEngine(index)) continue;
            ++nextLeaf;
            onGo();
            return;
        }
        if (!generating.load()) {
            currentNode = -1;
            if (generationComplete.load()) post({EventKind::finish});
            return;
        }
        // No leaf yet: the next one kicks. Checked once more after saying
        // so, against a leaf that came in between.
        currentNode = -1;
        if (static_cast<size_t>(publishedCount.load()) == published) return;
    }
}

void BookComputer::methodForward_evaluateNodes()
{
    for (;;) {
        for (; nextNode < nodes.size(); ++nextNode) {
            BNodes& node = nodes[nextNode];
            if (node.flags != 0) continue;
            const int index = static_cast<int>(nextNode);
            node.flags = flagRequested;
            currentNode = index;
            currentDepth = node.ply;
            if (!buildLine(index) || scoreWithoutEngine(index)) continue;
            ++nextNode;
            onProgress();
            onGo();
            return;
        }
        if (nodes.empty()) {
            post({EventKind::finish});
            return;
        }
        bool expanded = false;
        for (; nextExpansion < nodes.size() && !expanded; ++nextExpansion) {
            BNodes& node = nodes[nextExpansion];
            if (!(node.flags & flagScored) || (node.flags & flagExpanded) || !node.hasScore() ||
                node.score < header.threshold || node.ply >= header.maxPly) {
                continue;
            }
            node.flags |= flagExpanded;
            const int index = static_cast<int>(nextExpansion);
            const int ply = node.ply;
            if (!buildLine(index)) continue;
            std::lock_guard<std::mutex> lock(boardMutex);
            expanded = methodForward_gen(lineBoard, index, ply + 1) > 0;
        }
        if (!expanded) {
            currentNode = -1;
            post({EventKind::finish});
            return;
        }
    }
}

bool BookComputer::buildLine(int index)
{
    std::lock_guard<std::mutex> lock(boardMutex);
    if (!record.board) return false;
    // The next node mostly shares all but its last move with the one
    // before: only the moves below the common ancestor are taken back and
    // made, instead of a new copy of the start and the whole line.
    bool ok = pathOf(nodes, index, wantedLine);
    if (ok) {
        if (!lineBoard) {
            lineBoard = cloneBoardFrom(record.board);
            madeLine.clear();
        }
        size_t common = 0;
        while (common < madeLine.size() && common < wantedLine.size() && madeLine[common] == wantedLine[common]) {
            ++common;
        }
        while (madeLine.size() > common) {
            lineBoard->takeBack();
            madeLine.pop_back();
        }
        for (size_t k = common; k < wantedLine.size() && ok; ++k) {
            ok = makeNodeMove(lineBoard, nodes[static_cast<size_t>(wantedLine[k])]);
            if (ok) madeLine.push_back(wantedLine[k]);
        }
    }
    if (ok) return true;
    // Only a damaged tree gets here: the node is left without a score.
    BNodes& node = nodes[static_cast<size_t>(index)];
    node.flags |= flagScored;
    ++evaluatedCount;
    return false;
}

bool BookComputer::scoreWithoutEngine(int index)
{
    int engineScore;
    {
        // The line board is only touched under the board lock.
        std::lock_guard<std::mutex> lock(boardMutex);
        if (lineBoard->_canMove(lineBoard->side)) return false;
        // No engine answers a position without a move: mated or stalemated.
        engineScore = lineBoard->_isIncheck(lineBoard->side) ? -mateScore : 0;
    }
    acceptScore(index, engineScore);
    return true;
}

void BookComputer::acceptScore(int index, int engineScore)
{
    BNodes& node = nodes[static_cast<size_t>(index)];
    node.score = moverScore(engineScore, EngineRunner::noScore);
    node.flags |= flagScored;
    ++evaluatedCount;
    if (node.hasScore() && node.score < header.threshold) ++ignoredCount;
}

void BookComputer::workdDone()
{
    engine_quit();
    const size_t count = static_cast<size_t>(publishedCount.load());
    if (nodes.size() > count) nodes.resize(count);
    bool keepResumeFile = false;
    if (!nodes.empty()) {
        const std::vector<int32_t> raw = updateTreeScores(nodes, header.method, header.threshold, mateScore);
        BookPolyglot book;
        book.name = "ComputingBook";
        book.path = bookPath;
        book.variant = ChessVariant::standard;
        book.mode = true;
        book.white = true;
        book.black = true;
        book.bubble = true;
        const int64_t entries = fillBook(book, nodes, raw, header.threshold);
        bookEntryCount = entries;
        if (entries == 0) {
            onMessage("No position scored above the threshold: no book was written", MsgType::info);
        } else if (!book.save()) {
            onMessage("Error: cannot write the book " + bookPath, MsgType::error);
            keepResumeFile = true;
        }
    }
    std::vector<BNodes>().swap(nodes);
    publishedCount = 0;
    {
        std::lock_guard<std::mutex> lock(boardMutex);
        delete lineBoard;
        lineBoard = nullptr;
        madeLine.clear();
    }
    if (!keepResumeFile) std::remove(getTmpDataPath().c_str());
    setState(done);
    onUpdateUI();
    onProgress();
}

void BookComputer::storeTmpData()
{
    if (nodes.empty()) return;
    const auto began = std::chrono::steady_clock::now();
    const bool stored = storeTree(getTmpDataPath(), header, nodes);
    storeMs = millisSince(began);
    if (!stored) {
        onMessage("Error: cannot write the resume file " + getTmpDataPath(), MsgType::error);
    }
}

void BookComputer::endWithMessage(const std::string& text)
{
    onMessage(text, MsgType::error);
    {
        // An engine that failed may not go when asked.
        std::lock_guard<std::recursive_mutex> lock(engineMutex);
        if (Engine* engine = getEngine()) {
            if (checkEngine()) engine->kill();
        }
    }
    engine_quit();
    currentNode = -1;
    // Method 0's worker may still be adding the start position's moves
    // (an engine that cannot start ends the run that early); it ends by
    // itself right after them.
    if (header.method == methodForward) joinWorker();
    // Stored before the state says done, so that done means stored.
    if (header.method == methodForward || generationComplete.load()) storeTmpData();
    setState(done);
    onUpdateUI();
    onProgress();
}

void BookComputer::watchEngine(bool died)
{
    quorvel::EngineFailure failure = checkEngine();
    if (!failure && died) {
        failure.kind = quorvel::EngineFailure::Kind::stoppedAnswering;
        failure.engineName = engineName;
    }
    if (!failure) return;
    if (engineGuard.onFailure(failure)) {
        onMessage(engineGuard.message() + ", restarted", MsgType::info);
        restartEngine();
        return;
    }
    endWithMessage("Error: " + engineGuard.message() + "; the run can be resumed when this window opens again");
}

void BookComputer::restartEngine()
{
    std::lock_guard<std::recursive_mutex> lock(engineMutex);
    // Killed, not asked: it has stopped answering.
    if (Engine* engine = getEngine()) engine->kill();
    engine_quit();
    quitting = false;
    resendPending = currentNode.load() >= 0;
    engine_kickStart(engineName, clocks, std::string(), ChessVariant::standard);
    if (getEngine()) getEngine()->updateBoard();
    else endWithMessage("Error: \"" + engineName + "\" is not an engine that can be started");
}

void BookComputer::stopOnControl()
{
    engine_quit();
    currentNode = -1;
    if (header.method == methodForward || generationComplete.load()) storeTmpData();
    onUpdateUI();
    onProgress();
}

// ---- stopping ----

void BookComputer::stopRun()
{
    if (shutDown) return;
    setState(done);
    int64_t target;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        target = stopsDone + 1;
        queue.push_back({EventKind::stop});
    }
    queueWake.notify_one();
    {
        std::unique_lock<std::mutex> lock(queueMutex);
        stopWake.wait(lock, [&] { return stopsDone >= target; });
    }
    joinWorker();
}

void BookComputer::shutdown()
{
    if (shutDown) return;
    if (state.load() == running) stopRun();
    joinWorker();
    post({EventKind::quitThread});
    if (control.joinable()) control.join();
    shutDown = true;
    engine_quit();
    // An engine thread may still be in a hook of ours, from before its engine
    // was given back (a dying engine tells its end late).
    record.awaitReleasedEngines();
}

void BookComputer::joinWorker()
{
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
}

void BookComputer::setState(int32_t s)
{
    std::lock_guard<std::recursive_mutex> lock(engineMutex);
    state = s;
    runState = s;
}

// ---- the engine ----

bool BookComputer::hasEngine() const
{
    std::lock_guard<std::recursive_mutex> lock(engineMutex);
    return getEngine() != nullptr;
}

void BookComputer::withEngine(const std::function<void(Engine*)>& f)
{
    std::lock_guard<std::recursive_mutex> lock(engineMutex);
    if (getEngine()) f(getEngine());
}

void BookComputer::acknowledgeDone()
{
    if (state.load() == done) setState(idle);
}

void BookComputer::goEngine()
{
    std::lock_guard<std::recursive_mutex> lock(engineMutex);
    if (state.load() != running || currentNode.load() < 0 || !getEngine()) return;
    noteSearchStarted(quorvel::EngineWatch::searchLimitMs(timeControl));
    getEngine()->go();
}

void BookComputer::engine_madeMove(const Move&, const std::string&, int score, double, int, int,
                                   EngineComputingState)
{
    // On the reader thread: the next node goes out from here, without a
    // hop to the control thread.
    runHandler({EventKind::result, score});
}

void BookComputer::engine_changeState(const Player*, PlayerState s)
{
    if (s == PlayerState::ready) {
        kickPending = true;
        post({EventKind::kick});
    } else if (s >= PlayerState::stopping && !quitting.load() && state.load() == running) {
        post({EventKind::died});
    }
}

void BookComputer::engine_quit()
{
    std::lock_guard<std::recursive_mutex> lock(engineMutex);
    quitting = true;
    EngineRunner::engine_quit();
    onUpdateUI();
}

// ---- the resume file ----

std::string BookComputer::getTmpDataPath() const
{
    return resumePath(bookPath);
}

bool BookComputer::loadTmpData()
{
    if (state.load() == running) return false;
    std::string why;
    RunHeader loadedHeader;
    std::vector<BNodes> loaded;
    switch (loadTree(getTmpDataPath(), loadedHeader, loaded, why)) {
    case LoadResult::missing:
        return false;
    case LoadResult::damaged:
        onMessage("The resume file " + getTmpDataPath() + " is damaged (" + why + ") and is not used",
                  MsgType::error);
        return false;
    case LoadResult::loaded:
        break;
    }
    joinWorker();
    header = loadedHeader;
    nodes.swap(loaded);
    publishedCount = static_cast<int64_t>(nodes.size());
    return true;
}

std::vector<BNodes> BookComputer::nodesCopy() const
{
    if (state.load() == running) return {};
    return std::vector<BNodes>(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(publishedCount.load()));
}

BoardCore* BookComputer::copyLineBoard() const
{
    std::lock_guard<std::mutex> lock(boardMutex);
    return lineBoard ? cloneBoardFrom(lineBoard) : nullptr;
}
