#include "engine/wb/wbengine.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/historyline.h"
#include "game/base/timecontroller.h"

namespace quorvel {

const Engine::CmdMap WbEngine::wbEngineCmd = {
    {"feature", cmdFeature},           {"move", cmdMove},
    {"resign", cmdResign},             {"offer", cmdOffer},
    {"illegal", cmdIllegal},           {"Illegal", cmdIllegal},
    {"Error", cmdError},               {"ping", cmdPing},
    {"pong", cmdPong},                 {"tellopponent", cmdTellOpponent},
    {"tellothers", cmdTellOthers},     {"tellall", cmdTellAll},
    {"telluser", cmdTellUser},         {"tellusererror", cmdTellUserError},
    {"tellicsnoalias", cmdTellIcsNoAlias}, {"My", cmdMyMove},
};

namespace {

const std::vector<std::string> wbProtocolLines = {"xboard", "protover 2"};

// Ticks of quiet after a "feature" line before the negotiation may end.
constexpr int32_t featureWaitAfterLine = 3;

}  // namespace

WbEngine::WbEngine(const Config& config_) : Engine(config_)
{
    protocol = Protocol::wb;
    oneWritePerLine = true;
}

WbEngine::~WbEngine()
{
    disconnect();
}

const std::vector<std::string>& WbEngine::protocolVector() const
{
    return wbProtocolLines;
}

const Engine::CmdMap& WbEngine::getEngineCmdMap() const
{
    return wbEngineCmd;
}

std::map<std::string, std::string> WbEngine::getFeatureMap() const
{
    std::lock_guard<std::mutex> guard(featureMutex);
    return featureMap;
}

std::string WbEngine::featureValue(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(featureMutex);
    auto it = featureMap.find(name);
    return it == featureMap.end() ? std::string() : it->second;
}

// ---- start-up ----

void WbEngine::finishNegotiation(bool writeForce)
{
    if (writeForce) write("force");
    stallTestOff = true;
    if (getState() < PlayerState::ready) setState(PlayerState::ready);
    if (pingFeature && outstandingPings == 0) sendPing();
    if (updateRequested.exchange(false)) newGame();
}

void WbEngine::tickWork()
{
    Engine::tickWork();
    if (getState() != PlayerState::starting) {
        startingSinceMs = -1;
        return;
    }
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count();
    if (startingSinceMs < 0) {
        startingSinceMs = protocolRepeatedMs = now;
        protocolRepeats = 0;
    }
    const bool protocolWaitOver = now - startingSinceMs >= protocolWaitMs;
    // Spread over the whole wait: an engine still starting reads every repeat
    // at once when it is ready, and GNU Chess aborts on fifteen "protover 2".
    const int64_t repeatGap = std::max<int64_t>(protocolRepeatMs, protocolWaitMs / (protocolRepeatLimit + 1));
    if (!featureSeen && !protocolWaitOver && protocolRepeats < protocolRepeatLimit
        && now - protocolRepeatedMs >= repeatGap) {
        // GNU Chess's input thread holds its input while it waits for a line,
        // so the engine cannot start until one more comes, and it drops what
        // came with the line that lets it start: ask again, alone.
        protocolRepeatedMs = now;
        ++protocolRepeats;
        write(wbProtocolLines.back());
    }

    int32_t wait = featureWait;
    if (wait >= 1) featureWait = --wait;
    if (wait == 0) {
        // Engines that never say "done" still get the protocol's full wait.
        if (protocolWaitOver) finishNegotiation(true);
        return;
    }
    if (wait < 0 && protocolWaitOver && getRecognisedLines() < 2) {
        // Silent through the whole wait: a protocol-1 engine, or one that
        // holds its output until it reads more.  Features sent later still count.
        log("Warning: " + getName() + " sent no features; going on without them", LogType::system);
        finishNegotiation(true);
    }
}

// ---- pings and deferred tasks ----

bool WbEngine::sendPing()
{
    ++outstandingPings;
    const int n = ++pingNumber;
    return write("ping " + std::to_string(n));
}

bool WbEngine::sendPong(const std::string& text)
{
    return write("pong " + text);
}

bool WbEngine::candoSyncTaskNow(SyncTask task)
{
    if (!pingFeature || outstandingPings == 0) return true;
    std::lock_guard<std::mutex> guard(taskMutex);
    if (outstandingPings != 0) {
        taskQueue.push_back(task);
        return false;
    }
    return true;
}

bool WbEngine::doSyncTask()
{
    if (outstandingPings != 0) return false;
    std::lock_guard<std::mutex> guard(taskMutex);
    if (taskQueue.empty()) return false;
    const SyncTask task = taskQueue.front();
    taskQueue.erase(taskQueue.begin());
    if (task == SyncTask::newGame)
        newGame_straight();
    else
        go_straight();
    return true;
}

void WbEngine::tickPing()
{
    if (computingState == EngineComputingState::thinking || !pingFeature) return;
    if (++pingCounter >= pingInterval) {
        pingCounter = 0;
        sendPing();
    } else {
        doSyncTask();
    }
}

bool WbEngine::searchHasNoClock() const
{
    if (!timeController) return false;
    const Side side = boardSide();
    switch (timeController->getTimeController(side).mode) {
    case TimeControlMode::depth:
    case TimeControlMode::nodes:
    case TimeControlMode::infinite:
    case TimeControlMode::none:
        return true;
    default:
        return false;
    }
}

bool WbEngine::isIdleCrash() const
{
    if (stallTestOff) {
        // An idle WinBoard engine may stay silent for ever, but one searching
        // without a clock must speak again some time.
        return computingState == EngineComputingState::thinking && searchHasNoClock()
            && stallCounter > searchStallLimit;
    }
    return Engine::isIdleCrash();
}

// ---- games ----

void WbEngine::newGame()
{
    Engine::newGame();
    Player::newGame();
    if (getState() < PlayerState::ready) {
        // Set up once the negotiation has told how to speak to the engine.
        updateRequested = true;
        return;
    }
    if (candoSyncTaskNow(SyncTask::newGame)) newGame_straight();
}

void WbEngine::newGame_straight()
{
    Engine::newGame();
    computingState = EngineComputingState::idle;
    updateBoard();
    leaveAnalysis();
    sendOptions();
    write(isPonderOn() ? "hard" : "easy");
    write("post");
    sendPosition(false);
    writeTimeControl();
    if (pingFeature) {
        ++outstandingPings;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sendPing();
    } else {
        setState(PlayerState::playing);
    }

    Move kept;
    std::string keptText;
    {
        std::lock_guard<std::mutex> guard(keptMoveMutex);
        kept = keptMove;
        keptText = keptMoveText;
    }
    if (kept != Move::illegalMove && getState() >= PlayerState::ready) {
        write({"force", move2String(kept, keptText)});
        std::lock_guard<std::mutex> guard(keptMoveMutex);
        keptMove = Move::illegalMove;
        keptMoveText.clear();
    }
}

void WbEngine::sendPosition(bool resetAlways)
{
    const std::string reuse = featureValue("reuse");
    if (resetAlways || reuse.empty() || reuse == "1") write("new");
    if (variant == ChessVariant::chess960) write("variant fischerandom");
    if (board && !board->fromOriginPosition()) {
        if (featureValue("setboard") == "0")
            sendEditSetup(board->getStartingFen(moveFormat));
        else
            write("setboard " + board->getStartingFen(moveFormat));
    }
    if (board && !board->histList.empty()) {
        write("force");
        // The line that leads to the position: a game read with side lines
        // holds their records beside it.
        const std::vector<Hist> history = board->histList;
        for (int i : historyLineOf(history, static_cast<int>(history.size()) - 1)) {
            write(move2String(history[i].move, history[i].moveString));
        }
    }
}

void WbEngine::writeTimeControl()
{
    const std::vector<std::string> lines = timeControlLines();
    for (const std::string& line : lines) write(line);
    if (lines.back() == "analyze") analysing = true;
}

void WbEngine::leaveAnalysis()
{
    if (analysing.exchange(false)) write("exit");
}

namespace {

// Castling rights as K/Q/k/q letters; file letters (Shredder and X-FEN) are
// read against the king's file.
std::set<char> castlingLetters(const std::string& field, int whiteKingFile, int blackKingFile)
{
    std::set<char> out;
    for (char c : field) {
        if (c == 'K' || c == 'Q' || c == 'k' || c == 'q') {
            out.insert(c);
        } else if (c >= 'A' && c <= 'H') {
            out.insert(c - 'A' > whiteKingFile ? 'K' : 'Q');
        } else if (c >= 'a' && c <= 'h') {
            out.insert(c - 'a' > blackKingFile ? 'k' : 'q');
        }
    }
    return out;
}

}  // namespace

// For engines without setboard: the protocol's edit mode.  It cannot carry
// the side to move, so for Black a first move is made on the start position
// as xboard does; castling rights follow from kings and rooks on their home
// squares, and an en-passant square cannot be given at all.
void WbEngine::sendEditSetup(const std::string& fen)
{
    const std::vector<std::string> fields = splitString(fen, ' ');
    if (fields.empty()) return;
    const int columns = board->columnCount();
    std::vector<std::string> pieceLines[2];    // by side index
    std::map<std::string, char> occupied;      // square name to FEN letter
    int rank = 0, file = 0, whiteKingFile = -1, blackKingFile = -1;
    for (size_t i = 0; i < fields[0].size(); ++i) {
        const char c = fields[0][i];
        if (c == '/') {
            ++rank;
            file = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            file += std::atoi(fields[0].c_str() + i);
            while (i + 1 < fields[0].size() && std::isdigit(static_cast<unsigned char>(fields[0][i + 1]))) ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            const bool white = std::isupper(static_cast<unsigned char>(c));
            const std::string square = board->posToCoordinateString(rank * columns + file, moveFormat);
            occupied[square] = c;
            if (c == 'K') whiteKingFile = file;
            if (c == 'k') blackKingFile = file;
            pieceLines[white ? 1 : 0].push_back(
                std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c)))) + square);
            ++file;
        }
    }

    write("force");
    if (fields.size() > 1 && fields[1] == "b") {
        write(move2String(Move(board->coordinateStringToPos("a2", moveFormat),
                               board->coordinateStringToPos("a3", moveFormat), 0), "a3"));
    }
    write("edit");
    write("#");
    for (const auto& l : pieceLines[1]) write(l);
    write("c");
    for (const auto& l : pieceLines[0]) write(l);
    write(".");

    auto on = [&](const char* square, char letter) {
        auto it = occupied.find(square);
        return it != occupied.end() && it->second == letter;
    };
    std::set<char> implied;
    if (on("e1", 'K') && on("h1", 'R')) implied.insert('K');
    if (on("e1", 'K') && on("a1", 'R')) implied.insert('Q');
    if (on("e8", 'k') && on("h8", 'r')) implied.insert('k');
    if (on("e8", 'k') && on("a8", 'r')) implied.insert('q');
    const std::string castling = fields.size() > 2 ? fields[2] : "-";
    std::vector<std::string> lost;
    if (castlingLetters(castling, whiteKingFile, blackKingFile) != implied)
        lost.push_back("the castling rights " + castling);
    if (fields.size() > 3 && fields[3] != "-") lost.push_back("the en-passant square " + fields[3]);
    if (!lost.empty()) {
        std::string what = lost[0];
        if (lost.size() > 1) what += " and " + lost[1];
        log("Warning: " + getName() + " has no setboard and its edit mode cannot show " + what, LogType::system);
    }
}

void WbEngine::prepareToDeattach()
{
    if (detachCountdown < 0) {
        stop();
        detachCountdown = detachCountdownStart;
    }
}

// "force" ends a search without a move: none is to be waited for.
bool WbEngine::stop()
{
    leaveAnalysis();
    const bool written = write("force");
    computingState = EngineComputingState::idle;
    return written;
}

void WbEngine::takeBack()
{
    leaveAnalysis();
    write("force");
    computingState = EngineComputingState::idle;
    write("undo");
}

void WbEngine::moveNow()
{
    write("?");
}

bool WbEngine::goPonder()
{
    // A WinBoard engine ponders by itself after "hard".
    Player::go();
    return false;
}

bool WbEngine::go()
{
    if (!candoSyncTaskNow(SyncTask::go)) return false;
    go_straight();
    return true;
}

void WbEngine::go_straight()
{
    Player::go();
    resetScoreList();
    probe(true, [this](Move move) {
        bool book = move.isValid() && board && board->isPositionValid(move.from) && board->isPositionValid(move.dest);
        if (book) {
            std::vector<MoveFull> full;
            board->createFullMoves(full, MoveFull(move.from, move.dest, move.promotion, Piece(), 0));
            book = !full.empty();
        }
        if (!book) {
            computingState = EngineComputingState::thinking;
            resetIdle();
            if (purpose == PlayerPurpose::analysing) {
                // The game gives an analyser a new board between searches
                // and tells it no moves: each search sets its position up
                // afresh. In analysis "go" would make the engine play.
                leaveAnalysis();
                write("force");
                // The engine holds a position of this game: "new" even
                // where a new game would not get one.
                sendPosition(true);
                writeTimeControl();
                if (analysing) {
                    // Analysis takes the moves left out as it runs.
                    std::vector<std::string> lines;
                    appendExclusions(lines);
                    write(lines);
                    return;
                }
                // A searching analyser that never had a new game was never
                // told to show its thinking, and its score is what is asked for.
                write("post");
            }
            std::vector<std::string> lines = timeLeftString();
            appendExclusions(lines);
            lines.push_back("go");
            write(lines);
            return;
        }
        // The engine learns the book move as if the opponent had forced it.
        std::string sanText;
        updatePvBoard();
        {
            std::lock_guard<std::mutex> pv(pvMutex);
            if (pvBoard && pvBoard->checkMake(move.from, move.dest, move.promotion) && !pvBoard->histList.empty())
                sanText = pvBoard->histList.back().moveString;
        }
        write({"force", move2String(move, sanText)});
        computingState = EngineComputingState::thinking;
        engineMove_thread(move, board->toString(move, moveFormat), EngineComputingState::thinking);
    });
}

bool WbEngine::oppositeMadeMove(const Move& move, const std::string& moveText)
{
    if (getState() < PlayerState::ready) {
        std::lock_guard<std::mutex> guard(keptMoveMutex);
        keptMove = move;
        keptMoveText = moveText;
        return true;
    }
    Player::oppositeMadeMove(move, moveText);
    return write({"force", move2String(move, moveText)});
}

std::string WbEngine::move2String(const Move& move, const std::string& text) const
{
    std::string s = usermove ? "usermove " : "";
    if (san)
        s += text;
    else if (board)
        s += board->toString(move, moveFormat);
    return s;
}

void WbEngine::appendExclusions(std::vector<std::string>& lines)
{
    if (!excludeFeature) return;
    std::vector<Move> excluded;
    std::vector<std::string> included;
    getSearchMoves(excluded, included);
    if (excluded.empty()) return;
    lines.push_back("include all");
    if (!san) {
        std::lock_guard<std::recursive_mutex> guard(boardMutex);
        if (!board) return;
        for (const Move& move : excluded) lines.push_back("exclude " + board->toString(move, moveFormat));
        return;
    }
    updatePvBoard();
    std::lock_guard<std::mutex> pv(pvMutex);
    if (!pvBoard) return;
    for (const Move& move : excluded) {
        if (!pvBoard->checkMake(move.from, move.dest, move.promotion) || pvBoard->histList.empty()) continue;
        lines.push_back("exclude " + pvBoard->histList.back().moveString);
        pvBoard->takeBack();
    }
}

// ---- time controls ----

std::vector<std::string> WbEngine::timeControlLines() const
{
    if (!timeController) return {std::string()};
    const Side side = boardSide();
    const TimeController& tc = timeController->getTimeController(side);
    switch (tc.mode) {
    case TimeControlMode::depth:
        return {"level 0 " + std::to_string(unclockedSeconds / 60) + " 0", "sd " + std::to_string(tc.depth)};
    case TimeControlMode::nodes:
        // WinBoard counts nodes as time: at "nps N" one second of "st 1" is
        // N nodes. An engine that does not count so still moves in a second.
        return {"st 1", "nps " + std::to_string(tc.nodes)};
    case TimeControlMode::movetime: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "st %.6f", tc.time);
        return {buf};
    }
    case TimeControlMode::standard:
    case TimeControlMode::allmoves: {
        int mps = 0;
        if (tc.mode == TimeControlMode::standard && tc.moves > 0) {
            const int plies = board ? static_cast<int>(board->histList.size()) : 0;
            mps = tc.moves - (plies / 2) % tc.moves;
        }
        const double left = timeController->getTimeLeft(side);
        const int64_t t = left > 0 ? static_cast<int64_t>(left) : 0;
        std::string base = std::to_string(t / 60);
        if (t % 60 > 0) base += ":" + std::to_string(t % 60);
        const int64_t inc = tc.increment > 0 ? static_cast<int64_t>(tc.increment) : 0;
        return {"level " + std::to_string(mps) + " " + base + " " + std::to_string(inc)};
    }
    case TimeControlMode::infinite:
        return {"analyze"};
    default:
        return {std::string()};
    }
}

std::vector<std::string> WbEngine::timeLeftString() const
{
    if (!timeController) return {};
    const Side side = boardSide();
    const TimeController& tc = timeController->getTimeController(side);
    // A clock below zero is sent as no time left, never as a negative time.
    auto cs = [](double seconds) { return std::to_string(static_cast<int64_t>(std::max(seconds, 0.0) * 100)); };
    switch (tc.mode) {
    case TimeControlMode::standard:
    case TimeControlMode::allmoves: {
        const Side other = side == Side::white ? Side::black : Side::white;
        return {"time " + cs(timeController->getTimeLeft(side)), "otim " + cs(timeController->getTimeLeft(other))};
    }
    case TimeControlMode::movetime:
        return {"time " + cs(tc.time), "otim " + cs(tc.time)};
    case TimeControlMode::depth:
        return {"time " + cs(unclockedSeconds), "otim " + cs(unclockedSeconds)};
    case TimeControlMode::nodes:
        return {"time " + cs(1), "otim " + cs(1)};
    default:
        return {};
    }
}

// ---- options ----

void WbEngine::sendMemoryAndCoreOptions()
{
    CallbackUse bundle(*this);
    if (!bundle) return;
    std::string held;
    auto take = [&](const char* feature, const char* optionName, const char* command) {
        if (featureValue(feature) != "1") return;
        Option option{std::string(optionName)};
        bundle->overallCall(this, option, config.gpu);
        if (!option.isValid()) {
            const Option* own = config.getOption(optionName);
            if (own) option = *own;
        }
        if (!option.isValid()) return;
        if (!held.empty()) write(held);
        held = std::string(command) + " " + option.getValueAsString();
    };
    take("memory", "memory", "memory");
    take("smp", "cores", "cores");
    if (!held.empty()) write(held);
}

namespace {

// The protocol wants 0 or 1 for a check option, not a word.
std::string wbValueText(const Option& option)
{
    if (option.type == OptionType::check) return option.checkValue ? "1" : "0";
    return option.getValueAsString();
}

}  // namespace

bool WbEngine::sendOptions()
{
    if (!isWritable()) return false;
    sendMemoryAndCoreOptions();
    const std::vector<Option> options = config.optionList;
    for (Option option : options) {
        if (option.name == "cores" || option.name == "memory" || option.type == OptionType::button) continue;
        {
            CallbackUse bundle(*this);
            if (bundle) bundle->overallCall(this, option, config.gpu);
        }
        if (option.type == OptionType::combo || !option.isDefaultValue()) {
            write("option " + option.name + "=" + wbValueText(option));
        }
    }
    return true;
}

bool WbEngine::isPonderOn() const
{
    if (!config.ponderable) return false;
    CallbackUse bundle(*this);
    if (!bundle) return true;
    Option option(OptionType::check, "ponder");
    option.setDefaultValue(true);
    bundle->overallCall(this, option, config.gpu);
    return option.checkValue;
}

bool WbEngine::sendOption(const std::string& optionName, int value)
{
    std::string lower = optionName;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "threads" || lower == "core threads" || lower == "cores") {
        write("cores " + std::to_string(value));
        return true;
    }
    if (lower == "memory" || lower == "hash") {
        write("memory " + std::to_string(value));
        return true;
    }
    Option* option = config.getOption(optionName);
    if (!option || option->name != optionName) return false;
    if (!isWritable()) return false;
    if (option->type == OptionType::check) {
        option->setValue(value != 0);
        write("option " + option->name + "=" + wbValueText(*option));
    } else if (option->type == OptionType::spin) {
        option->setValue(value);
        write("option " + option->name + "=" + wbValueText(*option));
    } else {
        write("option " + option->name);
    }
    return false;
}

// ---- engine lines ----

void WbEngine::parseLine(int index, const std::string&, const std::string& line)
{
    if (index >= 0 && featureWait < 0) featureWait = featureWaitAfterLine;
    switch (index) {
    case cmdFeature:
        featureSeen = true;
        if (featureWait < featureWaitAfterLine) featureWait = featureWaitAfterLine;
        parseFeatures(line);
        break;
    case cmdMove: {
        if (isGameOver()) break;
        const auto words = splitString(line, ' ');
        if (words.size() >= 2) engineMove(words[1]);
        break;
    }
    case cmdMyMove: {
        // "My move is : e2e4" or "My move is: e2e4"; other "My ..." lines are talk.
        const auto colon = line.find(':');
        if (isGameOver() || line.compare(0, 10, "My move is") != 0 || colon == std::string::npos) break;
        std::string text = line.substr(colon + 1);
        const auto words = splitString(trim(text), ' ');
        if (!words.empty()) engineMove(words[0]);
        break;
    }
    case cmdResign: {
        // Outside a played game (an analysis, a tool's search) a resignation
        // is only the engine's view: its move or its score still follows.
        if (purpose == PlayerPurpose::analysing) {
            log(getName() + " resigned while analysing: its search goes on", LogType::system);
            break;
        }
        // Resigning ends the search: the game need not wait for a move that
        // never comes before it lets the engine go.
        computingState = EngineComputingState::idle;
        CallbackUse bundle(*this);
        if (bundle) bundle->resign(bundle->ownerGame, this);
        break;
    }
    case cmdPing: {
        const auto words = splitString(line, ' ');
        sendPong(words.size() >= 2 ? words[1] : std::string());
        break;
    }
    case cmdPong: {
        // Only the answer to the last ping counts: a late or repeated answer
        // to an earlier one (GNU Chess answers each ping twice) says nothing
        // of the commands sent since.
        const auto words = splitString(line, ' ');
        if (words.size() >= 2 && !words[1].empty()
            && std::all_of(words[1].begin(), words[1].end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })
            && words[1] != std::to_string(pingNumber.load())) {
            break;
        }
        outstandingPings = 0;
        // A new game held back by the ping goes out first: it sends a ping of
        // its own, and the engine plays only once that one is answered too.
        doSyncTask();
        if (outstandingPings == 0 && getState() == PlayerState::ready) setState(PlayerState::playing);
        break;
    }
    case -1:
        if (getState() != PlayerState::playing || computingState != EngineComputingState::thinking) break;
        if (isResultClaim(line)) {
            resultClaimed(line);
        } else if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
            parseThinking(line);
        }
        break;
    default:
        break;
    }
}

bool WbEngine::isResultClaim(const std::string& line)
{
    const auto words = splitString(line, ' ');
    return !words.empty() && (words[0] == "1-0" || words[0] == "0-1" || words[0] == "1/2-1/2");
}

void WbEngine::resultClaimed(const std::string& line)
{
    if (isGameOver()) return;
    log("Error: " + getName() + " claimed \"" + line + "\", which the game does not show: it loses as if it resigned",
        LogType::system);
    // As with a resignation, no move is left to wait for.
    computingState = EngineComputingState::idle;
    CallbackUse bundle(*this);
    if (bundle) bundle->resign(bundle->ownerGame, this);
}

void WbEngine::engineMove(const std::string& text)
{
    if (text.size() < 2 || !std::isalpha(static_cast<unsigned char>(text[0]))) return;
    if (!board) updateBoard();
    Move move = board ? board->moveFromString_coordinate(text, moveFormat) : Move::illegalMove;
    if (!move.isValid()) {
        updatePvBoard();
        std::lock_guard<std::mutex> pv(pvMutex);
        if (pvBoard) move = pvBoard->moveFromString_san(text, moveFormat);
    }
    Engine::engineMove(move, text, EngineComputingState::thinking);
}

}  // namespace quorvel
