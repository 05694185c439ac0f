#include "engine/driver/engine.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/report/report.h"
#include "engine/player/boardsync.h"
#include "engine/process/process.h"
#include "engine/process/processreaper.h"
#include "game/base/timecontroller.h"

namespace quorvel {

namespace {

void reportError(const std::string& message)
{
    report(ReportKind::engineError, message);
}

// Bytes up to the blank count as white space, line ends included.
void trimLine(std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    s.erase(e);
    s.erase(0, b);
}

// Tabs become blanks; engines rarely send one, so the line is searched for
// them rather than looked at byte by byte.
void blankTabs(std::string& s)
{
    char* p = s.data();
    char* const end = p + s.size();
    while ((p = static_cast<char*>(std::memchr(p, '\t', static_cast<size_t>(end - p))))) *p++ = ' ';
}

}  // namespace

// Every launcher that runs, so the program's end can wait for their children
// and kill what is left; never destroyed, launchers may end during exit.
struct Engine::Registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<Link>> links;

    void add(const std::shared_ptr<Link>& link)
    {
        std::lock_guard<std::mutex> guard(mutex);
        links.push_back(link);
    }
    void remove(const std::shared_ptr<Link>& link)
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            links.erase(std::remove(links.begin(), links.end(), link), links.end());
        }
        changed.notify_all();
    }
};

Engine::Registry& Engine::registry()
{
    static Registry* instance = new Registry();
    return *instance;
}

int Engine::runningChildren()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    return static_cast<int>(r.links.size());
}

int Engine::endAllChildren(int quitWaitMs)
{
    Registry& r = registry();
    std::unique_lock<std::mutex> lock(r.mutex);
    const auto bound = std::chrono::milliseconds(quitWaitMs < 0 ? 0 : quitWaitMs);
    if (r.changed.wait_for(lock, bound, [&r] { return r.links.empty(); })) return 0;
    const std::vector<std::shared_ptr<Link>> left = r.links;
    lock.unlock();
    for (const auto& link : left) hardKill(*link);
    lock.lock();
    r.changed.wait_for(lock, bound, [&r] { return r.links.empty(); });
    return static_cast<int>(r.links.size());
}

Engine::Engine() : Engine(std::string())
{
}

Engine::Engine(const std::string& name_)
    : CompPlayer(name_, PlayerType::engine), link(std::make_shared<Link>())
{
    link->owner = this;
}

Engine::Engine(const Config& config_)
    : CompPlayer(config_.name, PlayerType::engine), config(config_), link(std::make_shared<Link>())
{
    link->owner = this;
}

void Engine::disconnect()
{
    std::lock_guard<std::mutex> guard(link->ownerMutex);
    link->owner = nullptr;
}

std::function<void()> Engine::callbackFence() const
{
    // The engine's own threads (reader, launcher, move) call back only under the owner lock.
    return [l = link] { std::lock_guard<std::mutex> guard(l->ownerMutex); };
}

Engine::~Engine()
{
    disconnect();

    auto waitLauncher = [this](int ms) {
        std::unique_lock<std::mutex> lock(link->wakeMutex);
        return link->wakeCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !link->running; });
    };

    if (link->running) {
        {
            std::lock_guard<std::mutex> guard(link->writeMutex);
            if (link->process) {
                report(ReportKind::outWarning, "Warning: a chess engine/program (" + name +
                                                   ", PID: " + std::to_string(pid) + ") refused to stop. Try to kill!");
                link->process->kill(true);
            }
        }
        if (!waitLauncher(500)) {
            report(ReportKind::outWarning, "Warning: a chess engine/program (" + name + ", PID: " +
                                               std::to_string(pid) + ") refused to stop, it may be still running");
            reportError("Engine " + name + " did not stop yet, wait for it!");
            // SIGTERM was not enough: no engine may keep its threads alive.
            hardKill();
            if (waitLauncher(10000)) reportError("Engine " + name + " has stopped!");
        }
    }
    if (launcher.joinable()) {
        if (!link->running)
            launcher.join();
        else
            launcher.detach();   // a child in uninterruptible sleep; the link outlives us
    }
}

bool Engine::kickStart()
{
    if (!exited() || link->running) {
        // A second start during the handshake (the game and its view both
        // start their players) must not ask again: the second answer would
        // come in the middle of the first search and reset its state.
        const PlayerState s = getState();
        if (s == PlayerState::starting0 || s == PlayerState::starting) return true;
        pingCounter = 0;
        write(protocolVector());
        return true;
    }
    pingCounter = 0;
    setState(PlayerState::none);
    return kickStart(config.command, config.workingFolder, config.initStrings);
}

bool Engine::kickStart(const std::string& command, const std::string& workingFolder,
                       const std::vector<std::string>& arguments)
{
    std::vector<std::string> list;
    list.push_back(command);
    list.insert(list.end(), arguments.begin(), arguments.end());
    setState(PlayerState::none);
    if (launcher.joinable()) {
        if (link->running) return true;
        launcher.join();
    }
    setStopReason(std::string());
    // Known at once, and worth saying: otherwise it shows as a crash.
    const std::string problem = Config::startProblem(command, workingFolder);
    if (!problem.empty()) {
        setStopReason("cannot be started: " + problem);
        reportError("Error: engine " + name + " cannot be started: " + problem + ".");
        setState(PlayerState::stopped);
        return false;
    }
    killStage = 0;
    crashSignal = 0;
    exitCode = -1;
    quitCountdown = -1;
    outputEndedNs = 0;
    outputTail.clear();
    droppingLine = false;
    {
        std::lock_guard<std::recursive_mutex> guard(link->startMutex);
        link->launching = true;
        link->quitWhileLaunching = false;
    }
    link->reaper.expect();
    link->running = true;
    registry().add(link);
    launcher = TinyProcessLib::PooledThread(
        [l = link, list = std::move(list), workingFolder, size = readBufferSize]() mutable {
            launch(std::move(l), std::move(list), workingFolder, size);
        });
    return true;
}

void Engine::launch(std::shared_ptr<Link> link, std::vector<std::string> arguments, std::string folder,
                    size_t bufferSize)
{
    auto setOwnerStopped = [&link](int endSignal, int endCode) {
        std::lock_guard<std::mutex> owner(link->ownerMutex);
        {
            std::lock_guard<std::recursive_mutex> start(link->startMutex);
            link->launching = false;
            std::lock_guard<std::mutex> guard(link->writeMutex);
            link->process = nullptr;
        }
        if (Engine* engine = link->owner) {
            if (endSignal > 0 && engine->killStage == 0) engine->crashSignal = endSignal;
            if (endSignal == 0) engine->exitCode = endCode;
            engine->setState(PlayerState::stopped);
        }
    };

    try {
        TinyProcessLib::Config cfg;
        cfg.read_buffer_size = bufferSize;
        cfg.inherit_descriptors = false;
        // What an engine or its wrapper script started must not outlive it.
        cfg.end_group_with_child = true;
        auto out = [link](const char* bytes, size_t n) {
            std::lock_guard<std::mutex> guard(link->ownerMutex);
            if (link->owner) link->owner->read_stdout(bytes, n);
        };
        auto err = [link](const char* bytes, size_t n) {
            std::lock_guard<std::mutex> guard(link->ownerMutex);
            if (link->owner) link->owner->read_stderr(bytes, n);
        };
        TinyProcessLib::Process process(arguments, folder, out, err, true, cfg);
        const int id = process.get_id();
        {
            std::lock_guard<std::mutex> owner(link->ownerMutex);
            // A quit comes either before the hand-over, and is carried out
            // here, or after starting0, and writes its own quit.
            std::lock_guard<std::recursive_mutex> start(link->startMutex);
            {
                std::lock_guard<std::mutex> guard(link->writeMutex);
                link->process = &process;
            }
            link->launching = false;
            if (Engine* engine = link->owner) {
                engine->pid = id;
                if (link->quitWhileLaunching) {
                    engine->quitCountdown = engine->quitCountdownStart;
                    engine->writeToChild({"quit"});
                } else {
                    engine->startCountdown = engine->startupDelay;
                    engine->setState(PlayerState::starting0);
                }
            }
        }

        // Only this thread reaps the child, so a hard kill meanwhile cannot
        // hit another process.
        link->reaper.wait(process);
        if (const int error = process.get_start_error()) {
            // Said as it is, not left to look like a crash.
            std::string why = std::strerror(error);
            if (!why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
            std::lock_guard<std::mutex> owner(link->ownerMutex);
            if (Engine* engine = link->owner) {
                engine->setStopReason("cannot start: " + why);
                reportError("Error: engine " + engine->name + " cannot start: " + why + ".");
            }
        }
        int code = -1;
        if (!process.try_get_exit_status(code)) code = -1;
        setOwnerStopped(process.get_exit_signal(), code);
    } catch (const std::exception& e) {
        report(ReportKind::error, std::string("Exception caught in Engine::kickStart: ") + e.what());
        setOwnerStopped(0, -1);
    }
    {
        std::lock_guard<std::mutex> guard(link->wakeMutex);
        link->running = false;
    }
    link->wakeCv.notify_all();
    registry().remove(link);
}

bool Engine::isLauncherRunning() const
{
    return link->running;
}

bool Engine::joinLauncher(int waitMs)
{
    auto ended = [this, waitMs] {
        std::unique_lock<std::mutex> lock(link->wakeMutex);
        return link->wakeCv.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return !link->running; });
    };
    if (!ended()) {
        hardKill();
        if (!ended()) return false;
    }
    if (launcher.joinable()) launcher.join();
    return true;
}

bool Engine::exited() const
{
    std::lock_guard<std::mutex> guard(link->writeMutex);
    return link->process == nullptr;
}

bool Engine::outputEnded() const
{
    std::lock_guard<std::mutex> guard(link->writeMutex);
    return link->process && link->process->output_ended();
}

bool Engine::isSafeToDelete() const
{
    // While the launcher runs a child may still be on its way.
    return exited() && !link->running;
}

bool Engine::isWritable() const
{
    const auto s = getState();
    return s == PlayerState::ready || s == PlayerState::playing || s == PlayerState::stopping;
}

void Engine::signalChild()
{
    std::lock_guard<std::mutex> guard(link->writeMutex);
    if (!link->process) return;
    link->process->kill(false);
    link->process->kill(true);
    quitCountdown = 6;
    if (killStage < 1) killStage = 1;
}

void Engine::hardKill()
{
    killStage = 2;
    hardKill(*link);
}

void Engine::hardKill(Link& l)
{
    std::lock_guard<std::mutex> guard(l.wakeMutex);
    if (l.running) l.reaper.killHard();
}

bool Engine::quit()
{
    bool launching;
    {
        // Nothing can be written to a child still being launched: the launcher
        // tells it to quit once it has it, and starts the countdown.
        std::lock_guard<std::recursive_mutex> guard(link->startMutex);
        launching = link->launching;
        if (launching) link->quitWhileLaunching = true;
    }
    if (!launching && sendQuit()) {
        setState(PlayerState::stopping);
        quitCountdown = quitCountdownStart;
    } else {
        setState(PlayerState::stopped);
        // Nothing could be written: when the child is still there, stop it the hard way.
        if (!launching && !exited()) signalChild();
    }
    return true;
}

bool Engine::kill()
{
    // Only the process object signals, and only while its child is not reaped:
    // a bare id may already belong to another program.
    signalChild();
    return true;
}

bool Engine::sendQuit()
{
    return write("quit");
}

void Engine::newGame()
{
    ponderHitCounter = 0;
    searchCounter = 0;
    std::lock_guard<std::mutex> guard(scoreMutex);
    evalRecord.specialValueMap.clear();
}

bool Engine::isSafeToDeattach() const
{
    return computingState == EngineComputingState::idle || exited() || !isAttached() || detachCountdown == 0;
}

void Engine::setColor(unsigned c)
{
    CompPlayer::setColor(c);
    config.color = c;
}

void Engine::attached()
{
    detachCountdown = -1;
    stallCounter = 0;
}

void Engine::tickWork()
{
    Player::tickWork();

    const PlayerState s = getState();
    if (s == PlayerState::starting0) {
        if (startCountdown <= 0) {
            setState(PlayerState::starting);
            write(protocolVector());
        } else {
            --startCountdown;
        }
        return;
    }

    if (detachCountdown > 0) --detachCountdown;

    const bool running = !exited();
    if (!running) {
        if (s >= PlayerState::stopping) setState(PlayerState::stopped);
        return;
    }
    // A stopped engine whose child still runs keeps its kill countdown going.
    if (s == PlayerState::stopped && quitCountdown <= 0) return;

    ++stateTicks;
    ++stallCounter;
    if (stateTicks % 128 == 0) {
        bool hasRaw;
        {
            std::lock_guard<std::mutex> guard(scoreMutex);
            hasRaw = !evalRecord.lc0RawMap.empty();
        }
        if (hasRaw) lc0RawMapProcessing();
    }

    // An exiting child ends its output just before it is reaped; one that
    // runs on without it has stopped talking for good.
    if (s >= PlayerState::starting && s < PlayerState::stopping && outputEnded()) {
        const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch()).count();
        if (outputEndedNs == 0) outputEndedNs = now;
        if (now - outputEndedNs > OutputEndedGraceNs) {
            setStopReason("closed its output");
            log("Error: " + name + " closed its output. Stopped!", LogType::system);
            signalChild();
            setState(PlayerState::stopped);
            return;
        }
    }

    if (s != PlayerState::stopped && isIdleCrash()) {
        if (s <= PlayerState::starting) setStopReason("no answer to the handshake");
        log("Error: " + name + " stalled too long or crashed. Stopped!", LogType::system);
        setState(PlayerState::stopped);
        return;
    }

    auto escalate = [this]() {
        if (killStage >= 1) {
            hardKill();
            quitCountdown = -1;
        } else {
            signalChild();      // SIGINT, SIGTERM; the 6-tick countdown then escalates
        }
        setState(PlayerState::stopped);
    };
    if (quitCountdown > 0) {
        if (--quitCountdown == 0) escalate();
    } else if (s == PlayerState::stopping) {
        escalate();
    }
    if (getState() != PlayerState::stopped) tickPing();
}

void Engine::tickPing()
{
    if (++pingCounter >= pingInterval) {
        pingCounter = 0;
        sendPing();
    }
}

void Engine::engineSentCorrectCmds()
{
    resetIdle();
    resetPing();
    ++recognisedLines;
}

void Engine::parseLine(const std::string& line)
{
    log(line, LogType::received);
    const auto p = line.find(' ');
    const std::string word = p == std::string::npos ? line : line.substr(0, p);
    const CmdMap& map = getEngineCmdMap();
    auto it = map.find(word);
    if (it != map.end()) {
        engineSentCorrectCmds();
        parseLine(it->second, word, line);
    } else {
        parseLine(-1, word, line);
    }
}

void Engine::read_stdout(const char* bytes, size_t n)
{
    if (n == 0 || !isAttached()) return;
    lastOutputNs = std::chrono::steady_clock::now().time_since_epoch().count();

    // Each byte is copied once into the line it belongs to, so a long line
    // costs its length however many chunks it comes in.  The line strings
    // are kept from chunk to chunk (taken while in use, so a nested call
    // starts with its own), and a search's lines allocate nothing.
    std::vector<std::string> lines;
    lines.swap(lineStore);
    size_t count = 0;
    size_t start = 0;
    while (start < n) {
        const void* found = std::memchr(bytes + start, '\n', n - start);
        if (!found) break;
        const size_t i = static_cast<size_t>(static_cast<const char*>(found) - bytes);
        if (droppingLine) {
            droppingLine = false;
        } else if (outputTail.size() + (i - start) <= MaxLineBytes) {
            if (count == lines.size()) lines.emplace_back();
            std::string& line = lines[count++];
            line.assign(outputTail);
            line.append(bytes + start, i - start);
        } else {
            dropLongLine();
        }
        outputTail.clear();
        start = i + 1;
    }
    if (!droppingLine && start < n) {
        if (outputTail.size() + (n - start) <= MaxLineBytes) {
            outputTail.append(bytes + start, n - start);
        } else {
            dropLongLine();
            droppingLine = true;
        }
    }

    const bool parse = getState() >= PlayerState::starting;
    for (size_t k = 0; k < count; ++k) {
        std::string& line = lines[k];
        blankTabs(line);
        trimLine(line);
        if (line.empty() || !parse) continue;
        parseLine(line);
    }
    // A rare long line gives its memory back.
    for (auto& line : lines) {
        if (line.capacity() > KeptLineBytes) std::string().swap(line);
    }
    if (lineStore.empty()) lineStore.swap(lines);
}

void Engine::dropLongLine()
{
    outputTail.clear();
    outputTail.shrink_to_fit();
    if (longLineWarned) return;
    longLineWarned = true;
    log("Warning: " + name + " sent a line longer than " + std::to_string(MaxLineBytes) +
            " bytes; it is dropped (and any more such lines, without a warning).",
        LogType::system);
}

void Engine::read_stderr(const char* bytes, size_t n)
{
    if (n == 0 || !isAttached() || !gameCallback.load() || getState() > PlayerState::playing) return;
    log(std::string(bytes, n), LogType::error);
}

bool Engine::write(const std::string& line)
{
    return write(std::vector<std::string>{line});
}

bool Engine::write(const std::vector<std::string>& lines)
{
    const auto s = getState();
    if (s < PlayerState::starting0 || s > PlayerState::stopping) return false;
    return writeToChild(lines);
}

bool Engine::writeToChild(const std::vector<std::string>& lines)
{
    // The lines of one command ("position" and "go") leave in one write: each
    // system call is dear, and the engine reads them the same way (unless it
    // wants a write per line).  Every
    // line is logged before it is written, so no answer is logged before it.
    std::lock_guard<std::mutex> guard(link->writeMutex);
    if (!link->process) return false;
    if (lines.empty()) return true;
    for (const auto& line : lines) log(line, LogType::sent);
    // Made after the logging (whose listeners may write to another engine)
    // in the thread's own buffer, which keeps its capacity.
    thread_local std::string text;
    bool written = true;
    if (oneWritePerLine) {
        for (const auto& line : lines) {
            text.assign(line);
            text += '\n';
            if (!(written = link->process->write(text))) break;
        }
    } else {
        text.clear();
        for (const auto& line : lines) {
            text += line;
            text += '\n';
        }
        written = link->process->write(text);
    }
    if (text.capacity() > KeptLineBytes) std::string().swap(text);
    if (!written) {
        // The engine closed its input or stopped reading: it is gone.
        link->process->kill(false);
        link->process->kill(true);
        if (killStage < 1) killStage = 1;
        quitCountdown = 6;
        return false;
    }
    return true;
}

bool Engine::engineMove(const Move& move, const std::string& moveText, EngineComputingState cs)
{
    auto receiver = copyMoveReceiver();
    if (!timeController || !receiver || moveText.empty()) return false;
    const double moveTime = timeController->moveTimeConsumed();
    computingState = EngineComputingState::idle;
    setLastMove(move, moveText);
    receiver(true, move, moveText, moveTime, -1, -1, cs);
    return true;
}

bool Engine::engineMove_thread(const Move& move, const std::string& moveText, EngineComputingState cs)
{
    // The engine may go before the thread runs: it reaches the engine only
    // through the link, as the child's output does.
    TinyProcessLib::PooledThread([link = link, move, moveText, cs]() {
        try {
            std::lock_guard<std::mutex> guard(link->ownerMutex);
            if (link->owner) link->owner->engineMove(move, moveText, cs);
        } catch (const std::exception& e) {
            report(ReportKind::error, std::string("Exception caught in Engine::engineMove_thread: ") + e.what());
        }
    }).detach();
    return true;
}

void Engine::updatePvBoard()
{
    std::lock_guard<std::mutex> guard(pvMutex);
    updatePvBoardLocked();
}

void Engine::updatePvBoardLocked()
{
    std::lock_guard<std::recursive_mutex> boardGuard(boardMutex);
    if (!board) return;
    PvBase& b = pvBase;
    bool sameGame;
    {
        std::lock_guard<std::mutex> dataGuard(board->dataMutex);
        sameGame = b.valid && pvBoard && pvBoard->variant == board->variant && b.key == board->hashKey &&
                   b.plies == board->histList.size() && b.quietCnt == board->quietCnt &&
                   b.startFullMove == board->startFullMove && b.side == board->side && b.startFen == board->startFen;
    }
    // Back to the copied position: the lines read on it leave their moves made.
    if (b.valid && pvBoard) {
        while (pvBoard->histList.size() > b.plies) pvBoard->takeBack();
    }
    if (sameGame && pvBoard->histList.size() == b.plies && pvBoard->hashKey == b.key && pvBoard->side == b.side &&
        pvBoard->quietCnt == b.quietCnt) {
        return;
    }
    ++b.copies;
    pvBoard = catchUpBoard(pvBoard, board, RecordCopy::play);
    if (!pvBoard) {
        b.valid = false;
        return;
    }
    // The copy holds what the game held: its own fields say what was copied.
    b.key = pvBoard->hashKey;
    b.plies = pvBoard->histList.size();
    b.quietCnt = pvBoard->quietCnt;
    b.startFullMove = pvBoard->startFullMove;
    b.side = pvBoard->side;
    b.startFen = pvBoard->startFen;
    b.valid = true;
}

void Engine::setLastMove(const Move& move, const std::string& text)
{
    std::lock_guard<std::mutex> guard(lastMoveMutex);
    lastMove = move;
    lastMoveString = text;
}

Move Engine::getLastMove() const
{
    std::lock_guard<std::mutex> guard(lastMoveMutex);
    return lastMove;
}

std::string Engine::getLastMoveString() const
{
    std::lock_guard<std::mutex> guard(lastMoveMutex);
    return lastMoveString;
}

std::string Engine::getStopReason() const
{
    std::lock_guard<std::mutex> guard(stopReasonMutex);
    return stopReason;
}

void Engine::setStopReason(const std::string& reason)
{
    std::lock_guard<std::mutex> guard(stopReasonMutex);
    stopReason = reason;
}

size_t Engine::getTaskQueueSize() const
{
    std::lock_guard<std::mutex> guard(taskMutex);
    return taskQueue.size();
}

}  // namespace quorvel
