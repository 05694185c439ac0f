/*
 * Speaks the text side of UCI with one engine: it answers the handshake with the options, writes
 * the position and clock before a search, and turns best moves into moves of the game. parseLine
 * is the way in for what the engine says; newGame, go, goPonder, stop and sendOption are the way
 * out. A new game, a go or an option that comes at a bad moment is queued and sent when the
 * handshake or the running search ends. The flag searching decides between sending and queueing,
 * and taskMutex keeps that decision, the queues and the write of a search together.
 */
#include "engine/uci/uciengine.h"

#include <algorithm>
#include <charconv>

#include "core/base/helpers.h"
#include "core/base/leadingpieces.h"
#include "core/board/boardcore.h"
#include "core/report/report.h"
#include "game/base/timecontroller.h"

namespace quorvel {

// Both handshake words give the same index, so parseLine needs no second branch for an engine that
// answers "ucciok".
const Engine::CmdMap UciEngine::uciEngineCmd = {
    {"uciok", cmdUciOk},     {"ucciok", cmdUciOk},        {"readyok", cmdReadyOk},
    {"option", cmdOption},   {"info", cmdInfo},           {"bestmove", cmdBestMove},
    {"nobestmove", cmdNoBestMove}, {"id", cmdId},         {"uci", cmdUci},
};

// Names are in lower case because parseOption compares the lower-cased name. An option that begins
// with "uci_" and is not listed here is refused there.
const std::set<std::string> UciEngine::handledUciOptionNames = {
    "uci_infojson",  "uci_showwdl", "uci_wdlinfo",       "uci_limitstrength", "uci_elo",
    "uci_chess960",  "uci_variant", "uci_showmovesleft", "uci_engineabout",   "uci_showcurrline",
};

namespace {

// Lives as long as the program, so protocolVector can hand out a reference to it.
const std::vector<std::string> uciProtocolLines = {"uci"};

// The longest int64_t has 20 characters with its sign, so 24 bytes always suffice and the error
// code need not be read. to_chars writes no terminator; the length comes from the end pointer.
void appendNumber(std::string& out, int64_t value)
{
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof(buf), value).ptr;
    out.append(buf, static_cast<size_t>(end - buf));
}

// Fractions of a millisecond are cut off, not rounded: 1.2345 seconds gives 1234.
void appendMs(std::string& out, double seconds)
{
    appendNumber(out, static_cast<int64_t>(seconds * 1000));
}

}  // namespace

UciEngine::UciEngine(const Config& config_) : Engine(config_)
{
    searching = false;
    protocol = Protocol::uci;
}

UciEngine::~UciEngine()
{
    // Must happen here and not be left to the base class: this class's queues and flags are
    // destroyed before the base destructor runs.
    disconnect();
}

const std::vector<std::string>& UciEngine::protocolVector() const
{
    return uciProtocolLines;
}

const Engine::CmdMap& UciEngine::getEngineCmdMap() const
{
    return uciEngineCmd;
}

void UciEngine::parseLine(int index, const std::string&, const std::string& line)
{
    try {
        switch (index) {
        case cmdUciOk:
            // A late answer of an engine already given up (stalled, told to
            // quit) does not bring it back.
            if (getState() >= PlayerState::stopping) break;
            // A repeated handshake of a ready engine leaves a search it runs alone.
            if (getState() < PlayerState::ready) {
                // A flag left set would make the doSyncTask in becomeReady return at once, and the
                // tasks that waited for the handshake would not start.
                searching = false;
                computingState = EngineComputingState::idle;
            }
            // The options go out before the engine is ready: whoever acts on
            // "ready" (or polls for it) must not slip a command in between
            // them, and sees the values the options set.
            sendOptions();
            // Ready only once "isready" is answered: an engine that loads
            // for ever after "uciok" stays in its handshake, where the stall
            // limit and the tools' watch find it.
            awaitingReadyOk = getState() < PlayerState::ready;
            sendPing();
            // An engine that was ready before has no handshake to finish, so it does not wait for
            // the answer to this ping.
            if (!awaitingReadyOk) becomeReady();
            break;
        case cmdReadyOk:
            // Answers to later pings change nothing here, because becomeReady has cleared the
            // flag.
            if (awaitingReadyOk && getState() == PlayerState::starting) becomeReady();
            break;
        case cmdOption:
            // The second test reads the raw line and minds case: a refused "UCI_" option is passed
            // over silently, while a refused "uci_" one is logged.
            if (!parseOption(line) && line.find(" UCI_") == std::string::npos) {
                log("Unknown option " + line, LogType::error);
            }
            break;
        case cmdInfo:
            parseInfo(line);
            break;
        case cmdBestMove:
        case cmdNoBestMove:
            bestMove(index, line);
            break;
        case cmdId:
            parseId(line);
            break;
        case cmdUci:
            parseUci(line);
            break;
        default:
            break;
        }
    } catch (const std::exception&) {
        // A value that does not read ends the handling of this line only.
    }
}

// The tasks come last, since a queued new game or go sets the state to playing and a later
// setState would undo that. With a new game and a go waiting, doSyncTask starts the first, and
// newGame_straight then calls it again for the second.
void UciEngine::becomeReady()
{
    awaitingReadyOk = false;
    setState(PlayerState::ready);
    pingInterval = 3000;
    stallLimit = 60000;
    doSyncTask();
}

// ---- options ----

void UciEngine::offerOverride(Option& option) const
{
    // Without a callback the option keeps the value it came with.
    CallbackUse bundle(*this);
    if (bundle) bundle->overallCall(this, option, config.gpu);
}

// True means written or queued, so it does not tell that the engine already has the value. NoScore
// marks a missing value and goes out as the word "null".
bool UciEngine::sendOption(const std::string& optionName, int value)
{
    const std::string text = value == EngineScore::NoScore ? std::string("null") : std::to_string(value);
    // The figures the window shows are the ones the engine was last given.
    switch (Option::detectSpecific(optionName)) {
    case Option::specificThreads:
        threadCount = value;
        break;
    case Option::specificHash:
        hashSize = value;
        break;
    default:
        break;
    }
    // Some engines hang on an option in the middle of a search: one that
    // comes then waits for the search's best move.  The decision and the
    // write of a search share the task mutex, so no option slips in between.
    std::lock_guard<std::mutex> guard(taskMutex);
    if (searching) {
        // Repeated names are not merged: of two values for one option the later goes out last and
        // so is the one that counts.
        pendingOptions.emplace_back(optionName, text);
        return true;
    }
    return sendOption(optionName, text);
}

void UciEngine::sendPendingOptions()
{
    std::lock_guard<std::mutex> guard(taskMutex);
    // Callers clear the flag first, but another search may have begun since; the options then stay
    // queued for its best move.
    if (searching) return;
    for (const auto& [optionName, text] : pendingOptions) sendOption(optionName, text);
    pendingOptions.clear();
}

// Writes at once, without looking at searching. It must not lock taskMutex: the overload with a
// number and sendPendingOptions call it with that mutex held, and a std::mutex cannot be locked
// twice by one thread.
bool UciEngine::sendOption(const std::string& optionName, const std::string& value)
{
    write("setoption name " + optionName + " value " + value);
    return true;
}

bool UciEngine::sendOptions()
{
    if (config.optionList.empty()) return true;
    // The loop works on copies, so values set here for the variant or by an override do not get
    // into config.optionList.
    const std::vector<Option> options = config.optionList;
    for (Option option : options) {
        const PlayerState now = getState();
        // Asked again before each option, as the state can change while they go out. False means
        // that the rest was not sent.
        if (now < PlayerState::starting0 || now > PlayerState::stopping) return false;
        // The two variant options follow the game being played, not the configuration, and are not
        // offered for an override.
        if (option.lowerName == "uci_chess960") {
            option.setValue(variant == ChessVariant::chess960);
        } else if (option.lowerName == "uci_variant") {
            const std::string v = chessVariant2String(variant);
            // An engine that does not list the variant among its choices keeps the value it had.
            for (const auto& choice : option.choices) {
                if (choice == v) {
                    option.setValue(v);
                    break;
                }
            }
        } else {
            offerOverride(option);
        }
        // Recorded before the test for the default value, so these figures are also right for an
        // option that is not sent.
        switch (option.detectSpecific()) {
        case Option::specificThreads:
            threadCount = option.spinValue;
            break;
        case Option::specificHash:
            hashSize = option.spinValue;
            break;
        case Option::specificPonder:
            ponder = option.checkValue;
            break;
        case Option::specificSyzygyPath:
            syzygyPath = option.valueString;
            break;
        default:
            break;
        }
        // The engine already has its own defaults, so only differing values are sent. UCI spells
        // an empty string as "<empty>".
        if (!option.isDefaultValue()) {
            std::string text = option.getValueAsString();
            if (text.empty() && option.type == OptionType::string) text = "<empty>";
            sendOption(option.name, text);
        }
    }
    return true;
}

bool UciEngine::isPonderOn() const
{
    if (!config.ponderable) return false;
    for (const auto& o : config.optionList) {
        if (o.lowerName == "ponder") {
            // The override is asked on a copy, as in sendOptions, so the stored option stays as it
            // is. An engine without such an option does not ponder.
            Option copy = o;
            offerOverride(copy);
            return copy.checkValue;
        }
    }
    return false;
}

bool UciEngine::clearHash()
{
    for (const auto& o : config.optionList) {
        // Matches by parts of the name, so "Clear Hash" and "hash_clean" both count, and the first
        // match wins. It is written without a value, the form UCI has for buttons.
        if (o.lowerName.find("hash") != std::string::npos
            && (o.lowerName.find("clear") != std::string::npos || o.lowerName.find("clean") != std::string::npos)) {
            write("setoption name " + o.name);
            return true;
        }
    }
    return false;
}

bool UciEngine::sendPing()
{
    return write("isready");
}

bool UciEngine::sendPong()
{
    return write("readyok");
}

// ---- games and searches ----

void UciEngine::newGame()
{
    Engine::newGame();
    Player::newGame();
    // A refused task has been queued by candoSyncTaskNow; becomeReady or the next best move runs
    // it through doSyncTask.
    if (candoSyncTaskNow(SyncTask::newGame)) newGame_straight();
}

void UciEngine::newGame_straight()
{
    Engine::newGame();
    ponderMove = Move::illegalMove;
    searching = false;
    nullMovesInARow = 0;
    computingState = EngineComputingState::idle;
    // Works only after searching was cleared above, as sendPendingOptions sends nothing during a
    // search.
    sendPendingOptions();
    if (write("ucinewgame")) setState(PlayerState::playing);
    // Starts a go that was queued behind this new game.
    doSyncTask();
}

void UciEngine::prepareToDeattach()
{
    // A negative countdown is one that has not started. Further calls neither stop the engine
    // again nor restart the count.
    if (detachCountdown < 0) {
        stop();
        detachCountdown = detachCountdownStart;
    }
}

// Leaves searching set: the engine still owes a best move, and bestMove clears the flag when that
// arrives. False means there was no search to stop.
bool UciEngine::stop()
{
    if (!searching) return false;
    return write("stop");
}

bool UciEngine::go()
{
    // Must come before the comparison below, which takes the last move in the history for the
    // opponent's reply.
    updateBoard();

    bool ponderHit = false;
    {
        std::lock_guard<std::recursive_mutex> guard(boardMutex);
        if (board && !board->histList.empty() && ponderMove.isValid()) {
            const Move last = board->histList.back().move;
            ponderHit = last == ponderMove;
        }
    }
    // Without pondering there are no ponder hits to count, nor a rate to show.
    const bool pondering = isPonderOn();
    if (ponderHit && pondering) ++ponderHitCounter;
    const int before = searchCounter++;
    // The searches before this one are the base, which also avoids dividing by zero on the first.
    // On the fifth search, with 3 hits including this one, the rate is 3 * 100 / 4 = 75.
    if (before > 0 && pondering) {
        std::lock_guard<std::mutex> guard(workingScoreMutex);
        workingScore.ponderHitRate = ponderHitCounter * 100 / before;
    }

    // The pondering search simply goes on as the real one, so no position is sent and searching
    // stays set. A right guess without a running pondering search takes the normal way below.
    if (ponderHit && computingState == EngineComputingState::pondering) {
        computingState = EngineComputingState::thinking;
        write("ponderhit");
        return true;
    }

    {
        std::lock_guard<std::mutex> guard(workingScoreMutex);
        workingScore.ponderingMove = MoveFull::illegalMove;
        workingScore.ponderingMoveString.clear();
    }
    if (!candoSyncTaskNow(SyncTask::go)) {
        // After a wrong guess the engine still ponders: the go is queued, "stop" brings a best
        // move, and bestMove drops that move because its doSyncTask starts the queued go. False
        // therefore means later, not failed.
        if (getState() >= PlayerState::ready) stop();
        return false;
    }
    go_straight();
    return true;
}

void UciEngine::go_straight()
{
    setState(PlayerState::playing);
    resetScoreList();
    // A valid move from probe is played without asking the engine; an invalid one means that the
    // engine has to search.
    probe(true, [this](Move move) {
        if (searching) return;
        if (!move.isValid()) {
            std::lock_guard<std::mutex> guard(taskMutex);
            if (searching) return;
            // Set before the write: a very quick best move would otherwise clear the flag first,
            // and it would then stay set with no search running.
            searching = true;
            computingState = EngineComputingState::thinking;
            // getGoString takes the board lock, so the order is task mutex, then board lock. Code
            // that holds the board lock must not ask for the task mutex.
            write(getGoString(Move::illegalMove));
            return;
        }
        std::string text;
        {
            std::lock_guard<std::recursive_mutex> guard(boardMutex);
            if (board) text = board->toString(move, moveFormat);
        }
        computingState = EngineComputingState::idle;
        engineMove_thread(move, text, EngineComputingState::thinking);
    });
}

bool UciEngine::goPonder()
{
    if (searching) return false;
    setState(PlayerState::playing);
    {
        std::lock_guard<std::mutex> guard(workingScoreMutex);
        workingScore.ponderingMove = MoveFull::illegalMove;
        workingScore.ponderingMoveString.clear();
    }
    bool written = false;
    // ponderMove is the reply the engine named with its last best move. Without one nothing is
    // written and the answer is false.
    if (config.ponderable && ponderMove.isValid() && isPonderOn()) {
        // Only a search reads the board now: without one the next go brings
        // it up to date.
        updateBoard();
        resetScoreList();
        {
            std::lock_guard<std::mutex> guard(taskMutex);
            searching = true;
            computingState = EngineComputingState::pondering;
            written = write(getGoString(ponderMove));
        }
        updatePvBoard();
        bool made = false;
        Hist last;
        {
            std::lock_guard<std::mutex> pv(pvMutex);
            // The move is made on the PV board so that its newest history entry gives the full
            // move and its text.
            if (pvBoard && pvBoard->checkMake(ponderMove.from, ponderMove.dest, ponderMove.promotion)) {
                last = pvBoard->getHistAt(static_cast<int>(pvBoard->histList.size()) - 1);
                made = true;
            }
        }
        // The working-score lock is never taken while the PV lock is held.
        if (made) {
            std::lock_guard<std::mutex> guard(workingScoreMutex);
            workingScore.ponderingMove = last.move;
            workingScore.ponderingMoveString = last.moveString;
        }
    }
    // Sent even when no search began, since the pondering move shown before was cleared above.
    logScore(EngineScoreType::special, -1);
    return written;
}

std::string UciEngine::getPositionString(const Move& move) const
{
    std::lock_guard<std::recursive_mutex> guard(boardMutex);
    if (!board) return std::string();
    return positionMemo.positionOf(*board, move, moveFormat);
}

std::string UciEngine::getStartingFen(const MoveFormat& format)
{
    if (!hasBoard()) updateBoard();
    std::lock_guard<std::recursive_mutex> guard(boardMutex);
    return board ? board->getStartingFen(format) : std::string();
}

// Gives two lines, the position first, because "go" searches the position last sent. With a minute
// on both clocks and a valid move, the second may read "go ponder wtime 60000 btime 60000 winc 0
// binc 0".
std::vector<std::string> UciEngine::getGoString(const Move& move) const
{
    // Sent before every search: each line is built in one buffer.
    std::string go;
    go.reserve(96);
    go += "go ";
    if (move.isValid()) go += "ponder ";
    appendTimeControl(go);
    const std::vector<std::string> limit = searchMoveLimit();
    if (!limit.empty()) {
        go += " searchmoves";
        for (const auto& t : limit) {
            go += ' ';
            go += t;
        }
    }
    std::vector<std::string> lines;
    lines.reserve(2);
    lines.push_back(getPositionString(move));
    lines.push_back(std::move(go));
    return lines;
}

std::string UciEngine::timeControlString() const
{
    std::string s;
    appendTimeControl(s);
    return s;
}

void UciEngine::appendTimeControl(std::string& out) const
{
    if (!timeController) return;
    std::lock_guard<std::recursive_mutex> guard(boardMutex);
    // The control of the side to move applies, or white's when there is no board.
    const Side side = board ? board->side : Side::white;
    const TimeController& tc = timeController->getTimeController(side);
    switch (tc.mode) {
    case TimeControlMode::depth:
        out += "depth ";
        appendNumber(out, tc.depth);
        break;
    case TimeControlMode::nodes:
        out += "nodes ";
        appendNumber(out, tc.nodes);
        break;
    case TimeControlMode::movetime:
        out += "movetime ";
        appendMs(out, tc.time);
        break;
    case TimeControlMode::standard:
        appendTimeControl_uci(out);
        if (tc.moves > 0) {
            const int plies = board ? static_cast<int>(board->histList.size()) : 0;
            out += " movestogo ";
            // Two plies make a move, and the count starts afresh after each period: with 40 moves,
            // 90 plies give 40 - 45 % 40 = 35, and 80 plies give 40. It is never 0.
            appendNumber(out, tc.moves - (plies / 2) % tc.moves);
        }
        break;
    case TimeControlMode::allmoves:
        appendTimeControl_uci(out);
        break;
    case TimeControlMode::infinite:
        out += "infinite";
        break;
    default:
        break;
    }
}

std::string UciEngine::timeControlString_uci() const
{
    std::string s;
    appendTimeControl_uci(s);
    return s;
}

void UciEngine::appendTimeControl_uci(std::string& out) const
{
    if (!timeController) return;
    // A clock may run below zero (a human never loses on time in a normal
    // game); an engine is told it has no time left, never a negative time.
    out += "wtime ";
    appendMs(out, std::max(timeController->getTimeLeft(Side::white), 0.0));
    out += " btime ";
    appendMs(out, std::max(timeController->getTimeLeft(Side::black), 0.0));
    out += " winc ";
    appendMs(out, timeController->getTimeController(Side::white).increment);
    out += " binc ";
    appendMs(out, timeController->getTimeController(Side::black).increment);
}

void UciEngine::bestMove(int index, const std::string& line)
{
    auto receiver = copyMoveReceiver();
    if (!timeController || !receiver) return;

    // The order matters: sendPendingOptions needs the flag cleared, and the options must be out
    // before doSyncTask may start the next search.
    searching = false;
    sendPendingOptions();
    if (getState() == PlayerState::starting) {
        setState(PlayerState::ready);
        return;
    }
    // Kept for engineMove, which is told whether the move came from thinking or pondering. The
    // reset must precede doSyncTask, or it would overwrite the state of a search started there.
    const EngineComputingState cs = computingState;
    computingState = EngineComputingState::idle;
    if (doSyncTask()) return;     // answered a search that a newer request replaced

    if (!gameCallback.load()) return;
    ponderMove = Move::illegalMove;
    std::string moveText, ponderText;
    if (index == cmdNoBestMove) {
        moveText = "0000";
    } else {
        std::string_view words[4];
        const size_t count = leadingPieces(line, words, 4);
        // A bare "bestmove" still ends the search: it is one without a move,
        // as "bestmove (none)" says, and the caller must not wait on.
        moveText = count < 2 ? std::string("(none)") : std::string(words[1]);
        // Needs all four words, as in "bestmove e2e4 ponder e7e5"; a "ponder" with nothing after
        // it is ignored.
        if (count > 3 && words[2] == "ponder") ponderText = words[3];
    }
    if (moveText.empty() || !copyMoveReceiver()) return;

    if (moveText == "0000") {
        updateBoard();
        bool ended;
        {
            std::lock_guard<std::recursive_mutex> guard(boardMutex);
            ended = !board || !board->result.isNone();
        }
        // A null move is a fitting answer once the game has ended, so it is only logged.
        if (ended) {
            log("Gameover, accepted null move: " + line, LogType::error);
            return;
        }
        if (nullMovesInARow++ == 0) {
            log("Not expected null move: " + line + ". Trying to continue by sending go...", LogType::error);
            // ponderMove was cleared above, so this go cannot pass for a ponder hit and asks for a
            // fresh search.
            go();
            return;
        }
        log("Not expected null move again: " + line + ". The game judges it", LogType::error);
        engineMove(Move::illegalMove, moveText, cs);
        return;
    }
    // Any text other than "0000" ends the row, even one that turns out to be no legal move.
    nullMovesInARow = 0;

    Move ponder = Move::illegalMove, move = Move::illegalMove;
    {
        std::lock_guard<std::recursive_mutex> guard(boardMutex);
        if (board && !ponderText.empty()) ponder = board->moveFromString_coordinate(ponderText, moveFormat);
        if (board) move = board->moveFromString_coordinate(moveText, moveFormat);
    }
    // Set before engineMove hands the move on, because a goPonder that follows reads it.
    ponderMove = ponder.isValid() ? ponder : Move::illegalMove;
    {
        std::lock_guard<std::mutex> guard(workingScoreMutex);
        workingScore.ponderText = ponder.isValid() ? ponderText : std::string();
    }
    if (!engineMove(move, moveText, cs)) {
        stop();
        report(ReportKind::engineError, "Illegal move detected: " + moveText + ", stopped the engine " + getName());
        CallbackUse bundle(*this);
        if (bundle) {
            bundle->log(bundle->ownerGame, EngineLog(getAppName(), "Illegal move detected: " + moveText, LogType::error));
        }
    }
}

// ---- deferred tasks ----

bool UciEngine::candoSyncTaskNow(SyncTask task)
{
    // Before the handshake ends every task is kept in order; becomeReady starts them.
    if (getState() <= PlayerState::starting) {
        std::lock_guard<std::mutex> guard(taskMutex);
        taskQueue.push_back(task);
        return false;
    }
    if (!searching) return true;
    std::lock_guard<std::mutex> guard(taskMutex);
    // Asked again under the lock. bestMove clears the flag before its doSyncTask takes this lock,
    // so a task queued while the flag is still set is sure to be found there; without this test it
    // could wait with no best move to come.
    if (!searching) return true;
    // A second go in a row adds nothing, and a new game makes the waiting tasks pointless: with a
    // go queued, a new game and another go leave just the new game and the last go.
    if (task == SyncTask::go) {
        if (!taskQueue.empty() && taskQueue.back() == SyncTask::go) return false;
    } else {
        taskQueue.clear();
    }
    taskQueue.push_back(task);
    return false;
}

// Starts at most one task for each call. True tells bestMove that its answer belongs to a search
// that has been replaced.
bool UciEngine::doSyncTask()
{
    SyncTask task;
    {
        std::lock_guard<std::mutex> guard(taskMutex);
        if (searching || taskQueue.empty()) return false;
        task = taskQueue.front();
        taskQueue.erase(taskQueue.begin());
    }
    // Runs after the lock is released, since both functions lock taskMutex themselves.
    if (task == SyncTask::go)
        go_straight();
    else
        newGame_straight();
    return true;
}

}  // namespace quorvel
