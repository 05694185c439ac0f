/*
 * Gives every player its link to the game, its own board copy, its state and its waiting move.
 * attach sets the callback bundle and move receiver, and deattach clears them; calls through the
 * bundle are counted by CallbackUse, so that deattach returns only when other threads have left
 * it. A human's move goes from humanMove straight to the receiver, or waits in a single slot until
 * tickWork finds the player ready. Board, receiver, waiting move, search moves and working line
 * each have a lock of their own. Human and RemotePlayer add their name prefixes.
 */
#include "engine/player/player.h"

#include <cstdlib>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "game/base/timecontroller.h"

namespace quorvel {

namespace {

// The log entry a thread reuses gives back the memory of longer lines.
constexpr size_t keptLogLineBytes = 64 * 1024;

// Indexed by the numeric value of PlayerState, so the order must follow the enum; getStateName
// accepts 0 to 6.
const char* const stateNames[] = {"none", "starting0", "starting", "ready", "playing", "stopping", "stopped"};

// The innermost bundle use this thread holds; each links to the one before.
thread_local const Player::CallbackUse* innermostCallbackUse = nullptr;

// A waiting deattach adds this to a player's use word.
constexpr int64_t callbackWaiterUnit = int64_t(1) << 32;
// The low 32 bits count uses and the bits above count waiting deattachs. Two uses and one waiter
// make 2^32 + 2, and the mask gives back 2.
constexpr int64_t callbackUseMask = callbackWaiterUnit - 1;

}  // namespace

// ---- CallbackUse ----

Player::CallbackUse::CallbackUse(const Player& player_) : player(player_)
{
    // Counted before the load: a deattach clearing the pointer either sees
    // this use or has cleared it before the load, which then reads null.
    player.callbackUses.fetch_add(1);
    bundle = player.gameCallback.load();
    if (!bundle) {
        // The destructor skips a use without a bundle, so its count has to be lowered here.
        release();
        return;
    }
    // Linked per thread so that waitForCallbackUses can tell this thread's uses from those of
    // others.
    outer = innermostCallbackUse;
    innermostCallbackUse = this;
}

// Uses must end on the thread that began them and in reverse order, as local variables do;
// otherwise the restored link would be wrong.
Player::CallbackUse::~CallbackUse()
{
    if (!bundle) return;
    innermostCallbackUse = outer;
    release();
}

void Player::CallbackUse::release()
{
    std::atomic<int64_t>& uses = player.callbackUses;
    int64_t word = uses.load();
    // Without a waiter the count goes down without the mutex. A plain decrement would not do: a
    // deattach could register between the load and the decrement and miss its wake-up. A failed
    // exchange reloads word, so the loop notices such a waiter and leaves for the locked path.
    while (word < callbackWaiterUnit) {
        if (uses.compare_exchange_weak(word, word - 1)) return;
    }
    // A deattach waits: lowered and told under its lock, so that it cannot
    // return (and the player go) before this last touch of the player.
    std::lock_guard<std::mutex> guard(player.callbackUseMutex);
    uses.fetch_sub(1);
    player.callbackUseEnded.notify_all();
}

void Player::waitForCallbackUses()
{
    // This thread's own uses end only after the deattach called inside them.
    int64_t own = 0;
    // Example: a listener calls deattach from inside one callback, so own is 1 and the wait ends
    // at a count of 1. Waiting for 0 would never end.
    for (const CallbackUse* use = innermostCallbackUse; use; use = use->outer) {
        if (&use->player == this) ++own;
    }
    auto othersDone = [this, own] { return (callbackUses.load() & callbackUseMask) <= own; };
    std::unique_lock<std::mutex> lock(callbackUseMutex);
    if (othersDone()) return;
    // From here on, releases take the locked path and notify. wait tests the condition before it
    // sleeps, so a use that ended just before this line is not missed.
    callbackUses.fetch_add(callbackWaiterUnit);
    callbackUseEnded.wait(lock, othersDone);
    callbackUses.fetch_sub(callbackWaiterUnit);
}

// ---- Player ----

Player::Player(const std::string& name_, PlayerType type_)
    : idNumber(std::rand()), name(name_), type(type_)
{
    // The working line carries its player's id; setIdNumber keeps the two equal.
    workingScore.id = idNumber;
}

Player::~Player()
{
    delete board;
}

// False until attach has supplied a time controller, even for a named player of a known type.
bool Player::isValid() const
{
    const int t = static_cast<int>(type);
    return !name.empty() && t >= 0 && t <= 2 && timeController != nullptr;
}

std::string Player::toString() const
{
    return name + ", idNumber: " + std::to_string(idNumber) + "\n";
}

std::string Player::getName() const
{
    return name;
}

std::string Player::getDisplayName() const
{
    return name;
}

PlayerState Player::getState() const
{
    return state.load();
}

void Player::setState(PlayerState s)
{
    // Restarts the tick count even when the state stays the same; only a real change reaches the
    // listener.
    stateTicks = 0;
    // The exchange is atomic, so of two threads setting the same new state only one reports it.
    if (state.exchange(s) == s) return;
    CallbackUse bundle(*this);
    if (bundle) bundle->playerChangeState(this, s);
}

bool Player::kickStart()
{
    return false;
}

bool Player::stopThinking()
{
    return false;
}

bool Player::quit()
{
    return false;
}

bool Player::kill()
{
    return false;
}

// A limit on search moves belongs to one position, so a new game drops it, as onMoveMade does.
void Player::newGame()
{
    clearSearchMoves();
}

// The time controller is borrowed: the player does not delete it, so it must outlive its use here.
void Player::attach(ChessVariant variant_, const GameTimeController* timeController_, MoveReceiver receiver,
                    GameCallback* bundle)
{
    variant = variant_;
    timeController = timeController_;
    gameCallback = bundle;
    {
        std::lock_guard<std::mutex> guard(moveReceiverMutex);
        moveReceiver = std::move(receiver);
    }
    // Called last, so an override finds the bundle, time controller and receiver in place.
    attached();
}

void Player::attached()
{
}

// The copy function gets the present board and returns the one to use from now on, so it decides
// what becomes of the old one. Without a bundle or function the board stays as it is.
void Player::updateBoard()
{
    CallbackUse bundle(*this);
    if (!bundle || !bundle->boardCopyFunc) return;
    std::lock_guard<std::recursive_mutex> guard(boardMutex);
    board = bundle->boardCopyFunc(board, purpose);
}

bool Player::updateVariant(ChessVariant v)
{
    std::lock_guard<std::recursive_mutex> guard(boardMutex);
    if (board && board->variant == v && variant == v) return false;
    delete board;
    // Set to null before updateBoard, which may return early without a bundle and would leave a
    // deleted pointer behind. updateBoard locks boardMutex again, which a recursive mutex allows.
    board = nullptr;
    variant = v;
    updateBoard();
    return true;
}

void Player::deattach()
{
    // Cleared before the wait below: a use that starts after this reads null, so the number of
    // uses to wait for can only run down.
    gameCallback = nullptr;
    {
        std::lock_guard<std::mutex> guard(moveReceiverMutex);
        moveReceiver = nullptr;
    }
    // A call through the bundle running on another thread may be about to
    // reach a game that is letting this player go.
    waitForCallbackUses();
}

bool Player::isAttached() const
{
    std::lock_guard<std::mutex> guard(moveReceiverMutex);
    return timeController && moveReceiver;
}

Side Player::boardSide() const
{
    std::lock_guard<std::recursive_mutex> guard(boardMutex);
    return board ? board->side : Side::white;
}

// Callers run the copy without the lock, so a receiver that calls deattach or isAttached does not
// block on moveReceiverMutex.
MoveReceiver Player::copyMoveReceiver() const
{
    std::lock_guard<std::mutex> guard(moveReceiverMutex);
    return moveReceiver;
}

bool Player::goPonder()
{
    return go();
}

bool Player::go()
{
    // The board comes first, so a listener told of the playing state finds the current position.
    updateBoard();
    setState(PlayerState::playing);
    return true;
}

void Player::probe(bool useBook, GameCallback::MoveAnswer continuation)
{
    CallbackUse bundle(*this);
    if (bundle && bundle->ownerGame) {
        bool infinite = false;
        if (timeController) {
            infinite = timeController->getTimeController(boardSide()).mode == TimeControlMode::infinite;
        }
        // The book is asked for only for non-human players whose side to move is not on infinite
        // time.
        const bool flag = useBook && !infinite && type != PlayerType::human;
        bundle->probe(bundle->ownerGame, flag, std::move(continuation));
        return;
    }
    // Without an owner game the answer comes at once as illegalMove, so a caller waiting for it is
    // not left hanging. Human::go passes no continuation, hence the test.
    if (continuation) continuation(Move::illegalMove);
}

void Player::onMoveMade(const Move&)
{
    clearSearchMoves();
}

bool Player::oppositeMadeMove(const Move& move, const std::string&)
{
    onMoveMade(move);
    return true;
}

bool Player::hasIdNumber(int id) const
{
    return idNumber == id;
}

bool Player::isSame(const Player* other) const
{
    return other && other->idNumber == idNumber;
}

// The board still belongs to the player: setBoard and updateVariant delete it and updateBoard may
// replace it, so the pointer must not be kept across those calls.
BoardCore* Player::getBoard() const
{
    return board;
}

// Takes ownership of the new board. Without the test for the same pointer, the board would be
// deleted and then kept.
void Player::setBoard(BoardCore* b)
{
    std::lock_guard<std::recursive_mutex> guard(boardMutex);
    if (b == board) return;
    delete board;
    board = b;
}

void Player::takeBack()
{
}

void Player::requestUpdateCurrentPosition()
{
}

void Player::setPurpose(PlayerPurpose p)
{
    purpose = p;
}

bool Player::isGPU() const
{
    return false;
}

void Player::tickWork()
{
    // Compares by the order of the states: ready and those after it let the move through, matching
    // humanMove, which stores a move only below ready.
    if (hasWaitingMove() && getState() >= PlayerState::ready) makeWaitingMove();
}

unsigned Player::getColor() const
{
    return color.load();
}

void Player::setColor(unsigned c)
{
    color = c;
}

void Player::updateElapse(int elapse)
{
    std::lock_guard<std::mutex> guard(workingScoreMutex);
    workingScore.time = elapse;
}

void Player::updateTimeLeft(int timeLeft)
{
    std::lock_guard<std::mutex> guard(workingScoreMutex);
    workingScore.timeLeft = timeLeft;
}

void Player::log(const std::string& text, LogType logType)
{
    // Nothing is logged once the player is stopping or stopped, the states after playing.
    if (text.empty() || getState() > PlayerState::playing) return;
    CallbackUse bundle(*this);
    // Lines reach listeners through the owner game only: a tool's engine
    // without one copies none of them.
    if (!bundle || !bundle->ownerGame) return;
    // Every line an engine sends or is sent is logged: a thread's lines go
    // out through one entry whose strings keep their capacity. A listener
    // that logs again gets an entry of its own.
    thread_local EngineLog entry;
    // Set while a listener runs. If that listener logs on the same thread, the inner call sees the
    // flag and builds its own entry instead of overwriting the one still being read.
    thread_local bool entryInUse = false;
    if (entryInUse) {
        bundle->log(bundle->ownerGame, EngineLog(getName(), text, logType));
        return;
    }
    entryInUse = true;
    // A destructor does the reset so that it also happens when a listener throws; otherwise the
    // thread would build a new entry for every later line.
    struct Release {
        ~Release()
        {
            entryInUse = false;
            // A rare long line gives its memory back.
            if (entry.line.capacity() > keptLogLineBytes) std::string().swap(entry.line);
        }
    } release;
    entry.name = getName();
    entry.line.assign(text);
    entry.logType = logType;
    bundle->log(bundle->ownerGame, entry);
}

void Player::setIdNumber(int id)
{
    idNumber = id;
    std::lock_guard<std::mutex> guard(workingScoreMutex);
    workingScore.id = id;
}

void Player::setName(const std::string& name_)
{
    name = name_;
}

std::string Player::getStateName(PlayerState s)
{
    const int i = static_cast<int>(s);
    return i >= 0 && i <= 6 ? stateNames[i] : stateNames[0];
}

std::string Player::getStateName() const
{
    return getStateName(getState());
}

// Without a bundle, as after deattach, the game counts as over.
bool Player::isGameOver() const
{
    CallbackUse bundle(*this);
    if (!bundle) return true;
    // A tool's engine serves no game: its moves are the answers it waits for.
    if (!bundle->ownerGame) return false;
    return bundle->isGameOver();
}

EngineScore Player::getWorkingScore() const
{
    std::lock_guard<std::mutex> guard(workingScoreMutex);
    // Virtual: CompPlayer reads the PV on its own board. Done under the lock because it changes
    // the working line, and later calls find the moves already read.
    readWorkingPv();
    return workingScore;
}

// For callers that need the number only: no PV is read and no line copied.
void Player::getWorkingScoreValue(int32_t& score, bool& mating) const
{
    std::lock_guard<std::mutex> guard(workingScoreMutex);
    score = workingScore.score;
    mating = workingScore.mating;
}

void Player::readWorkingPv() const
{
    workingScore.readPv();
}

void Player::humanMove(const Move& move, int whiteClock, int blackClock)
{
    // The move's text is made from the position before the move, so the board has to be current
    // first.
    updateBoard();
    // Whole seconds would charge a quick move nothing.
    const double moveTime = timeController ? timeController->moveTimeConsumed() : 0;
    std::string text;
    {
        std::lock_guard<std::recursive_mutex> guard(boardMutex);
        if (board) text = board->toString(move, moveFormat);
    }
    // A player still starting up cannot move yet, so the move is kept for tickWork. There is one
    // slot: a second move replaces the first.
    if (getState() < PlayerState::ready) {
        setWaitingMove(move, text, moveTime, whiteClock, blackClock);
    } else {
        makeHumanMove(move, text, moveTime, whiteClock, blackClock);
    }
}

void Player::makeHumanMove(const Move& move, const std::string& moveText, double moveTime, int whiteClock,
                           int blackClock)
{
    auto receiver = copyMoveReceiver();
    // A player that has been deattached has no receiver, and the move is dropped.
    if (!receiver) return;
    if (!hasBoard()) updateBoard();
    receiver(false, move, moveText, moveTime, whiteClock, blackClock,
             EngineComputingState::thinking);
    log("move " + moveText, LogType::received);
}

void Player::setWaitingMove(const Move& move, const std::string& moveText, double moveTime, int whiteClock,
                            int blackClock)
{
    std::lock_guard<std::mutex> guard(waitingMoveMutex);
    waitingMove = move;
    waitingMoveText = moveText;
    // The time used is fixed when the move is made, so the wait for the player to be ready is not
    // charged to the clock.
    waitingMoveTime = moveTime;
    waitingWhiteClock = whiteClock;
    waitingBlackClock = blackClock;
}

void Player::resetWaitingMove()
{
    std::lock_guard<std::mutex> guard(waitingMoveMutex);
    waitingMove = Move::illegalMove;
}

bool Player::hasWaitingMove() const
{
    std::lock_guard<std::mutex> guard(waitingMoveMutex);
    // illegalMove marks the empty slot.
    return waitingMove != Move::illegalMove;
}

void Player::makeWaitingMove()
{
    Move move;
    std::string text;
    double moveTime;
    int whiteClock, blackClock;
    {
        std::lock_guard<std::mutex> guard(waitingMoveMutex);
        // Tested again because hasWaitingMove has released the lock since, and another thread may
        // have taken or reset the move.
        if (waitingMove == Move::illegalMove) return;
        move = waitingMove;
        text = waitingMoveText;
        moveTime = waitingMoveTime;
        whiteClock = waitingWhiteClock;
        blackClock = waitingBlackClock;
        // Emptied under the same lock that read it, so the move is delivered once. The delivery
        // itself runs without the lock, so the receiver may store a new waiting move.
        waitingMove = Move::illegalMove;
    }
    makeHumanMove(move, text, moveTime, whiteClock, blackClock);
}

void Player::setSearchMoves(const std::vector<Move>& moves, const std::vector<std::string>& texts)
{
    std::lock_guard<std::mutex> guard(searchMovesMutex);
    searchMoves = moves;
    searchMoveTexts = texts;
}

void Player::getSearchMoves(std::vector<Move>& moves, std::vector<std::string>& texts) const
{
    std::lock_guard<std::mutex> guard(searchMovesMutex);
    moves = searchMoves;
    texts = searchMoveTexts;
}

// The moves decide whether there is a limit; an empty result means that there is none.
std::vector<std::string> Player::searchMoveLimit() const
{
    std::lock_guard<std::mutex> guard(searchMovesMutex);
    if (searchMoves.empty()) return {};
    return searchMoveTexts;
}

void Player::clearSearchMoves()
{
    std::lock_guard<std::mutex> guard(searchMovesMutex);
    searchMoves.clear();
    searchMoveTexts.clear();
}

// ---- Human ----

const std::string Human::humanNamePrefix = "hm::";
const std::string Human::humanName = "hm::Human";
const std::string Human::humanDisplayName = "<Human>";

std::string Human::getDisplayName() const
{
    return getPureHumanName(name);
}

bool Human::kickStart()
{
    // There is nothing to start up, so a human is ready at once.
    setState(PlayerState::ready);
    return true;
}

bool Human::go()
{
    updateBoard();
    setState(PlayerState::playing);
    // Asks without the book and passes no continuation, since the move comes through humanMove.
    probe(false, nullptr);
    return true;
}

bool Human::isHumanName(const std::string& n)
{
    return startsWith(n, humanNamePrefix);
}

std::string Human::getPureHumanName(const std::string& n)
{
    return isHumanName(n) ? n.substr(humanNamePrefix.size()) : n;
}

// Leaves a name that already has the prefix alone, so applying it twice changes nothing. "Guest"
// becomes "hm::Guest", and getPureHumanName turns it back.
std::string Human::createHumanName(const std::string& n)
{
    return isHumanName(n) ? n : humanNamePrefix + n;
}

// ---- RemotePlayer ----

namespace {
// Also matches names that begin with the full prefix "rm::".
const std::string remoteShortPrefix = "rm:";
}

const std::string RemotePlayer::remoteNamePrefix = "rm::";

bool RemotePlayer::isFullRemoteName(const std::string& n)
{
    return startsWith(n, remoteNamePrefix);
}

bool RemotePlayer::isRemoteName(const std::string& n)
{
    return startsWith(n, remoteShortPrefix);
}

bool RemotePlayer::isValidRemoteName(const std::string& n)
{
    if (!isFullRemoteName(n) || n.size() <= 6) return false;
    const auto p = n.rfind(':');
    // The last colon must leave at least one character on each side after the prefix. The shortest
    // valid name is "rm::a:b": 7 characters with the last colon at 5.
    return p != std::string::npos && p >= 5 && p + 1 < n.size();
}

// Cuts off four characters without testing the prefix, so it expects a full name. "rm::guest:eng"
// has its last colon at 9 and gives "guest"; in "rm::guest" the last colon belongs to the prefix,
// so the whole rest is returned.
std::string RemotePlayer::getRemoteUser(const std::string& n)
{
    if (n.size() <= 4) return std::string();
    const auto p = n.rfind(':');
    if (p == std::string::npos || p < 4) return n.substr(4);
    return n.substr(4, p - 4);
}

// Takes what follows the last colon: "rm::guest:eng" gives "eng", while a name without a colon
// comes back whole.
std::string RemotePlayer::getEngineName(const std::string& n)
{
    const auto p = n.rfind(':');
    return p == std::string::npos ? n : n.substr(p + 1);
}

std::string RemotePlayer::getPureRemoteName(const std::string& n)
{
    if (!isFullRemoteName(n)) return n;
    const auto pieces = splitString(n, ':');
    // The fourth piece is read below, so a name with fewer pieces is returned unchanged.
    if (pieces.size() < 4) return n;
    return pieces[0] + ":" + pieces[1] + ":" + pieces[3];
}

std::string RemotePlayer::createFullRemoteName(const std::string& n)
{
    // Tests the short prefix, so a name such as "rm:eng" is kept and does not get the full prefix
    // in front.
    return isRemoteName(n) ? n : remoteNamePrefix + n;
}

}  // namespace quorvel
