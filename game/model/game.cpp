/*
 * Builds and steers one game: its board, clocks, listeners and two player slots, and the ways to
 * pause it, reset it or take moves back. The constructor makes the board, the callback bundle and
 * the clocks first and attaches the players last, because they receive pointers to the clocks and
 * the bundle. A start position is stored by setStartup and reaches the board only through newGame.
 * The methods here change the state through setState, which tells the listeners. Player slots are
 * read or swapped under their own short lock, which is released before a player is called.
 */
#include "game/model/game.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/report/report.h"
#include "engine/player/boardsync.h"
#include "engine/player/compplayer.h"

namespace quorvel {

namespace {

// Plies of a long engine game, reserved for the history at its start.
constexpr size_t expectedPlies = 256;

// What a game's callback bundle (a library below this one) may ask of it.
const GameAccess gameAccessTable = {
    [](const Game* g) { return g->getGameType(); },
    [](const Game* g) { return g->getState(); },
    [](const Game* g) { return g->getIdNumber(); },
    [](const Game* g) { return g->getBoard() != nullptr; },
    [](const Game* g) { return g->shouldProbeOpeningBook(); },
    [](Game* g) { g->probeMap_clear(); },
};

// Indexed by the numeric value of GameState, so the order and the count must follow that enum;
// gameState2String carries the matching upper bound of 8.
const char* const gameStateNames[] = {"none", "begin", "ready", "reset", "pausing",
                                      "playing", "stopped", "ending", "ended"};

}  // namespace

// A value outside 0 to 8 yields "none" instead of reading past the table: 5 gives "playing", 9 and
// -1 both give "none".
std::string Game::gameState2String(GameState s)
{
    const int i = static_cast<int>(s);
    return i >= 0 && i <= 8 ? gameStateNames[i] : gameStateNames[0];
}

Game::Game(ChessVariant variant, GameType type, int idx_, int idNumber_, Player* white, Player* black,
           const TimeControllerRecord& timeControl, int whiteTimeControlIndex, int blackTimeControlIndex,
           const GameConfig& config, const GameCallback& callback_)
    : gameType(type), idNumber(idNumber_), gameConfig(config), idx(idx_)
{
    board = createBoard(variant);
    board->newGame(std::string());
    callback.cloneFrom(callback_);
    // These assignments come after cloneFrom so that the bundle points at this game, whatever the
    // source bundle carried.
    callback.ownerGame = this;
    callback.gameAccess = gameAccessTable;
    callback.boardCopyFunc = [this](BoardCore* given, PlayerPurpose purpose) {
        return copyBoardFor(given, purpose);
    };
    // Both slots are filled before either player is attached, since attaching recomputes the GPU
    // flag and the history ids from the two slots together.
    players[1] = white;
    players[0] = black;
    setupGameTimer(gameTimeController, timeControl, whiteTimeControlIndex, blackTimeControlIndex);
    if (white) _attachPlayer(white, Side::white);
    if (black) _attachPlayer(black, Side::black);
}

Game::~Game()
{
    // Answers still owed to this game (book probes, online adjudication)
    // must find it gone before the board goes.
    callback.retire();
    // The analyser goes back to the pool and stops calling into this game.
    analysis_cleanup();
    // An answer being delivered on a reader thread (the last move of an
    // analysis, a move that came as the game ended) leaves first.
    for (int i = 0; i < 5000 && moversInside.load() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Only the board is deleted here. The player pointers are left alone, so the end of a game
    // does not end its players.
    delete board;
    board = nullptr;
}

// Both slots must hold a valid player; a game with an empty slot counts as invalid, even when an
// analyser is at work.
bool Game::isValid() const
{
    return players[0] && players[1] && players[0]->isValid() && players[1]->isValid();
}

void Game::setPgnTagValues(std::vector<PGNTagValue> tags)
{
    std::lock_guard<std::mutex> guard(pgnTagMutex);
    pgnTagValues = std::move(tags);
}

std::vector<PGNTagValue> Game::getPgnTagValues() const
{
    std::lock_guard<std::mutex> guard(pgnTagMutex);
    return pgnTagValues;
}

void Game::setPgnReadTags(std::vector<std::pair<std::string, std::string>> tags)
{
    std::lock_guard<std::mutex> guard(pgnTagMutex);
    pgnReadTags = std::move(tags);
}

std::vector<std::pair<std::string, std::string>> Game::getPgnReadTags() const
{
    std::lock_guard<std::mutex> guard(pgnTagMutex);
    return pgnReadTags;
}

// ---- board ----

void Game::standardiseVariant(ChessVariant& variant) { quorvel::standardiseVariant(variant); }
BoardCore* Game::createBoard(ChessVariant variant) { return quorvel::createBoard(variant); }
BoardCore* Game::createBoard(const BoardCore* b) { return quorvel::createBoard(b); }
BoardCore* Game::cloneBoardFrom(const BoardCore* source) { return quorvel::cloneBoardFrom(source); }
BoardCore* Game::cloneBoardFrom(BoardCore* target, const BoardCore* source)
{
    return quorvel::cloneBoardFrom(target, source);
}

BoardCore* Game::cloneTheBoard(BoardCore* target) const
{
    return cloneBoardFrom(target, board);
}

BoardCore* Game::copyBoardFor(BoardCore* given, PlayerPurpose purpose)
{
    // Only an analysing player is given the analysis copy, and only while there is one; in the
    // other cases the source is the game's own board.
    const BoardCore* source = purpose == PlayerPurpose::analysing && analysisBoard ? analysisBoard : board;
    // Without a source the caller gets its own board back unchanged.
    if (!source) return given;
    // Asked before every search: a player's copy usually lacks only the last
    // moves, and plays on without the records' scores and comments.
    return catchUpBoard(given, source, RecordCopy::play);
}

// Returns false, with board and history untouched, when the variant is already the current one.
// Otherwise the old board is deleted, so a pointer obtained earlier from getBoard() must not be
// used afterwards.
bool Game::updateVariant(ChessVariant variant)
{
    if (board && board->variant == variant) return false;
    delete board;
    board = createBoard(variant);
    board->newGame(std::string());
    if (players[0]) players[0]->updateVariant(variant);
    if (players[1]) players[1]->updateVariant(variant);
    if (analyser) analyser->updateVariant(variant);
    return true;
}

// Takes the board's dataMutex, which is not recursive: a caller already holding it must read
// histList directly.
int Game::plyCount() const
{
    if (!board) return 0;
    std::lock_guard<std::mutex> guard(board->dataMutex);
    return static_cast<int>(board->histList.size());
}

// Decided by the result on the board, not by the state machine, which is why both take-back paths
// have to reset that result.
bool Game::isGameOver() const
{
    if (!board) return false;
    std::lock_guard<std::mutex> guard(board->dataMutex);
    return !board->result.isNone();
}

// ---- players ----

void Game::_attachPlayer(Player* player, Side side)
{
    if (!player || !board) return;
    // The side is captured in the lambda, so a player's moves are reported for the side it was
    // attached to. A player that changes sides has to be attached again.
    player->attach(board->variant, &gameTimeController,
                   [this, side](bool fromEngine, const Move& move, const std::string& moveText, double moveTime,
                                int whiteMs, int blackMs, EngineComputingState computingState) {
                       moveFromPlayer(fromEngine, move, moveText, side, computingState, moveTime, whiteMs,
                                      blackMs);
                   },
                   &callback);
    updateGpuFlag();
    writePlayerIdsIntoHistory();
}

void Game::updateGpuFlag()
{
    hasGPUEngines = (players[0] && players[0]->isGPU()) || (players[1] && players[1]->isGPU());
}

void Game::writePlayerIdsIntoHistory()
{
    if (!board) return;
    // An empty slot gives -1, and the scores of that side keep the ids they have. With white 7 and
    // no black player, scores on white's moves become 7 and those on black's moves stay as they
    // were.
    const int ids[2] = {players[0] ? players[0]->getIdNumber() : -1, players[1] ? players[1]->getIdNumber() : -1};
    std::lock_guard<std::mutex> guard(board->dataMutex);
    for (auto& hist : board->histList) {
        const int id = ids[sideIndex(hist.move.piece.side)];
        if (id == -1) continue;
        for (auto& score : hist.engineScores) score.id = id;
    }
}

void Game::changePlayer(Player* player, Side side)
{
    // A null player is refused, so this method cannot empty a slot; that is what deattachPlayer is
    // for.
    if (!player || (side != Side::black && side != Side::white)) return;
    {
        std::lock_guard<std::mutex> guard(playersMutex);
        players[sideIndex(side)] = player;
    }
    // Attaching runs after playersMutex is released, because it calls into the player and takes
    // the board's lock, and nothing may be locked under playersMutex.
    _attachPlayer(player, side);
}

Player* Game::deattachPlayer(Side side)
{
    if (side != Side::black && side != Side::white) return nullptr;
    Player* player;
    {
        std::lock_guard<std::mutex> guard(playersMutex);
        // Reading and emptying the slot is one step under the lock, so of two threads detaching
        // the same side only one gets the player and the other gets null.
        player = std::exchange(players[sideIndex(side)], nullptr);
    }
    if (player) player->deattach();
    updateGpuFlag();
    return player;
}

Player* Game::getPlayer(Side side)
{
    std::lock_guard<std::mutex> guard(playersMutex);
    return players[sideIndex(side)];
}

const Player* Game::getPlayer(Side side) const
{
    std::lock_guard<std::mutex> guard(playersMutex);
    return players[sideIndex(side)];
}

// A snapshot of the pointers, letting callers work on both players without holding the lock. It
// does not keep the players alive.
std::array<Player*, 2> Game::playersCopy() const
{
    std::lock_guard<std::mutex> guard(playersMutex);
    return {players[0], players[1]};
}

Player* Game::playerToMove()
{
    // The board's lock is released inside sideToMove before getPlayer takes playersMutex, so the
    // two are not nested.
    return board ? getPlayer(sideToMove()) : nullptr;
}

Side Game::sideToMove() const
{
    if (!board) return Side::none;
    std::lock_guard<std::mutex> guard(board->dataMutex);
    return board->side;
}

Player* Game::getPlayerByIdNumber(int id) const
{
    // The analyser comes before the two players, so its id wins if both match. An analyser with
    // several engines is also searched engine by engine, so the id of a single member finds that
    // member.
    if (CompPlayer* current = getAnalyser()) {
        if (current->hasIdNumber(id)) return current;
        if (current->getEngineCount() > 1) {
            for (int i = 0; i < current->getEngineCount(); ++i) {
                CompPlayer* member = current->getEngineAt(i);
                if (member && member->hasIdNumber(id)) return member;
            }
        }
    }
    for (Player* p : playersCopy()) {
        if (p && p->hasIdNumber(id)) return p;
    }
    return nullptr;
}

bool Game::hasPlayer(const Player* player) const
{
    // Compares by id number, not by pointer: another player object with a matching id also counts
    // as present.
    return player && getPlayerByIdNumber(player->getIdNumber()) != nullptr;
}

Side Game::getPlayerSideByIdNumber(int id) const
{
    // While an analyser exists the slots are not consulted, and the answer is the side to move, as
    // it is for an unknown id.
    if (!getAnalyser()) {
        const auto both = playersCopy();
        if (both[0] && both[0]->hasIdNumber(id)) return Side::black;
        if (both[1] && both[1]->hasIdNumber(id)) return Side::white;
    }
    return board ? board->side : Side::white;
}

bool Game::isThereRemotePlayer() const
{
    // Only humans and computer players are ever made.
    const auto both = playersCopy();
    const Player* all[3] = {getAnalyser(), both[0], both[1]};
    for (auto p : all) {
        if (p && static_cast<int>(p->getType()) == 2) return true;
    }
    return false;
}

// ---- clocks ----

void Game::setupGameTimer(GameTimeController& clocks, const TimeControllerRecord& record, int whiteIndex,
                          int blackIndex)
{
    const auto& list = record.timeControllers;
    // One record serves both sides in single mode, and also when the list is empty, so the list
    // has at least one entry for the code below.
    if (record.multimode == MultiType::single || list.empty()) {
        clocks.createFrom(record.timeController, Side::black);
        clocks.createFrom(record.timeController, Side::white);
        return;
    }
    auto entry = [&list](int i) -> const TimeController& {
        // An index out of range falls back to entry 0. In a list of three, a white index of 2
        // picks the third entry while a black index of 5 picks the first.
        return list[i >= 0 && i < static_cast<int>(list.size()) ? i : 0];
    };
    const bool multi = record.multimode == MultiType::multi;
    // Outside multi mode the passed indices are ignored: white gets entry 0 and black entry 1.
    // With a single entry in the list both sides get that one.
    clocks.createFrom(entry(multi ? blackIndex : 1), Side::black);
    clocks.createFrom(entry(multi ? whiteIndex : 0), Side::white);
}

void Game::set(const TimeControllerRecord& timeControl, int whiteIndex, int blackIndex)
{
    setupGameTimer(gameTimeController, timeControl, whiteIndex, blackIndex);
    // The players are attached again once the clocks have been rebuilt from the new record.
    if (players[1]) _attachPlayer(players[1], Side::white);
    if (players[0]) _attachPlayer(players[0], Side::black);
}

double Game::getTimeLeft(Side side) const
{
    return gameTimeController.shownTimeLeft(side, side == sideToMove(), isPlaying());
}

bool Game::isTimeControlInfinite() const
{
    if (static_cast<int>(gameType.load()) > 6) return true;
    // Looks at the clock of the side to move only, so when the sides have different controls the
    // answer can change from ply to ply.
    const Side side = board ? board->side : Side::white;
    return gameTimeController.getTimeController(side).mode == TimeControlMode::infinite;
}

// ---- start position and running controls ----

void Game::setStartup(const std::string& fen, const std::vector<Hist>& moves)
{
    // Only stored here; the board keeps its present position until newGame or resetGame is called.
    startFen = fen;
    startMoves = moves;
}

void Game::newGame(NewGameType type)
{
    // The saved clocks are indexed by ply, so they must go together with the history they belong
    // to; otherwise a later take-back would restore times from the previous game.
    clockBeforePly.clear();
    board->newGame(startFen, startMoves, true);
    {
        // Room for a long game up front: the history then grows without
        // moving its records.
        std::lock_guard<std::mutex> guard(board->dataMutex);
        // With 40 set-up plies this reserves 256 records, with 200 it reserves 400. The lock is
        // confined to this block because writePlayerIdsIntoHistory below takes the same mutex.
        board->histList.reserve(std::max<size_t>(expectedPlies, board->histList.size() * 2));
    }
    // Read back from the board, so startFen holds the position actually set up and not just the
    // text that was passed in.
    startFen = board->getStartingFen();
    if (!startMoves.empty()) {
        if (type == NewGameType::endOfOpening) {
            std::lock_guard<std::mutex> guard(board->dataMutex);
            // Replaces any comment the last set-up move had.
            if (!board->histList.empty()) board->histList.back().comment = "End of opening";
        }
        writePlayerIdsIntoHistory();
    }
}

// Both arguments are taken by value, so a caller may pass the game's own startFen and startMoves
// to replay the same start.
void Game::resetGame(std::string fen, std::vector<Hist> moves)
{
    startFen = std::move(fen);
    startMoves = std::move(moves);
    // Held through setState as well, so the listeners are notified under stateMutex; one that runs
    // inside that call must not lock it again.
    std::lock_guard<std::mutex> guard(stateMutex);
    setState(GameState::reset);
    newGame(NewGameType::plain);
    // The analysis copy, if there is one, has to follow the new position or an analyser would go
    // on searching the old game.
    if (analysisBoard) analysisBoard = cloneBoardFrom(analysisBoard, board);
}

void Game::kickStart()
{
    auto start = [this](Player* p) {
        if (!p) return;
        // In a tournament a player whose state is already past playing is not started again.
        if (gameType == GameType::tournament && p->getState() > PlayerState::playing) return;
        try {
            p->kickStart();
        } catch (const std::exception& e) {
            // Caught for each player separately: if one fails to start, the other is still tried
            // and the game still moves on to begin.
            report(ReportKind::error, std::string("Exception caught in Game::kickStart: ") + e.what());
        }
    };
    // An existing analyser is started in place of the two players, not in addition to them.
    if (analyser) {
        start(analyser);
    } else {
        start(players[0]);
        start(players[1]);
    }
    setState(GameState::begin);
}

void Game::flipPause()
{
    const GameState s = state.load();
    // In the remaining states, such as stopped or ended, there is nothing to pause or resume and
    // the call does nothing.
    if (s != GameState::ready && s != GameState::reset && s != GameState::pausing && s != GameState::playing) return;
    const bool resumed = s == GameState::pausing;
    if (resumed) {
        setState(GameState::playing);
        gameTimeController.startMoveTimeClock();
    } else {
        // Only a playing game has move time worth storing; pausing from ready or reset skips this.
        if (s == GameState::playing) gameTimeController.storeCurrentMoveTimeConsumed();
        setState(GameState::pausing);
    }
    // Runs in both directions: a pause ends the searches, and a resume clears whatever still runs
    // before startThinking begins afresh.
    stop();
    if (resumed) startThinking();
}

bool Game::takeBack()
{
    const int plies = plyCount();
    if (plies == 0) return false;
    if (takeBackToHumanTurn(plies)) return true;
    // Kept from before the state changes below, because the last step depends on whether the game
    // was paused or stopped when the call came.
    const GameState s = state.load();
    const bool running = s == GameState::ready || s == GameState::playing;
    if (running) {
        flipPause();
    } else {
        setState(GameState::playing);
    }
    board->takeBack();
    if (players[0]) players[0]->takeBack();
    if (players[1]) players[1]->takeBack();
    if (analyser) analyser->takeBack();
    {
        std::lock_guard<std::mutex> guard(board->dataMutex);
        // The move taken back may have ended the game; with its result left in place isGameOver
        // would still say yes.
        board->result.reset();
    }
    if (s == GameState::pausing || s == GameState::stopped) playOnAfterTakeBack(plies);
    return true;
}

void Game::playOnAfterTakeBack(int plies)
{
    // The move clock last ran for the move taken back, maybe long ago: left
    // so, the side now to move lost on time at the next tick, and an engine
    // to move was never asked for its move.
    {
        std::lock_guard<std::mutex> guard(moveMutex);
        // The count was taken before the move was removed, so the removed ply has index plies - 1:
        // from 31 plies, the clocks saved before ply 30 come back.
        restoreClocksBeforePly(static_cast<size_t>(plies - 1));
        gameTimeController.holdMoveTimeClock();
        gameTimeController.startMoveTimeClock();
    }
    if (static_cast<int>(gameType.load()) > 6 || onlineMode != 0) return;
    const std::array<Player*, 2> both = playersCopy();
    const Side toMove = sideToMove();
    Player* mover = both[toMove == Side::white ? 1 : 0];
    Player* other = both[toMove == Side::white ? 0 : 1];
    // A human mover needs no request, so restoring the clocks is all that is done; the same holds
    // when a slot is empty.
    if (!mover || !other || mover->getType() == PlayerType::human) return;
    other->goPonder();
    mover->go();
}

bool Game::takeBackToHumanTurn(int plies)
{
    // On the human's turn against an engine the engine's reply and the
    // human's move before it go: the human is to move again, with the clocks
    // as they stood then, and the game goes on.
    if (plies < 2 || state.load() != GameState::playing) return false;
    const std::array<Player*, 2> both = playersCopy();
    const Side toMove = sideToMove();
    const Player* mover = both[toMove == Side::white ? 1 : 0];
    const Player* other = both[toMove == Side::white ? 0 : 1];
    if (!mover || !other || mover->getType() != PlayerType::human || other->getType() == PlayerType::human)
        return false;
    // Held until the clock restarts, so that no move can be made between the two take-backs, when
    // the board is only half way back.
    std::lock_guard<std::mutex> guard(moveMutex);
    stop();
    for (int i = 0; i < 2; ++i) {
        board->takeBack();
        for (Player* p : both)
            if (p) p->takeBack();
        if (analyser) analyser->takeBack();
    }
    {
        std::lock_guard<std::mutex> boardGuard(board->dataMutex);
        board->result.reset();
    }
    // Two plies are gone, so the clocks wanted are those before the human's move: from 12 plies,
    // the entry for ply 10.
    restoreClocksBeforePly(static_cast<size_t>(plies - 2));
    gameTimeController.startMoveTimeClock();
    return true;
}

void Game::restoreClocksBeforePly(size_t ply)
{
    // A ply beyond the saved entries leaves clocks and record alone. The caller must hold
    // moveMutex.
    if (ply >= clockBeforePly.size()) return;
    // Saved pairs have black at 0 and white at 1, while restoreTimeLeft is given white first. An
    // entry without a value leaves the clocks as they are.
    if (const auto& clocks = clockBeforePly[ply]) gameTimeController.restoreTimeLeft((*clocks)[1], (*clocks)[0]);
    // Drops this ply's entry and the later ones, so replayed moves line up again: after restoring
    // ply 10, entries 0 to 9 remain.
    clockBeforePly.resize(ply);
}

void Game::stop()
{
    if (CompPlayer* a = getAnalyser()) a->stopThinking();
    if (players[0]) players[0]->stopThinking();
    if (players[1]) players[1]->stopThinking();
}

void Game::setState(GameState s)
{
    // The atomic exchange makes the comparison reliable between threads: if two set the same new
    // state at once, only one of them sends the event. Setting the current state again sends none.
    if (state.exchange(s) != s) event(GameEvent::stateChanged);
}

void Game::event(GameEvent e, const MoveFull& move)
{
    callback.hasEvent(this, e, move);
}

void Game::addCallback(const GameCallback& other)
{
    callback.addFrom(other);
}

// ---- probe map ----

void Game::probeMap_set(const Book* book, const std::vector<BookMove>& moves)
{
    std::lock_guard<std::mutex> guard(probeMutex);
    probeMap[book] = moves;
}

std::vector<BookMove> Game::probeMap_get(const Book* book) const
{
    std::lock_guard<std::mutex> guard(probeMutex);
    auto it = probeMap.find(book);
    // Returns a copy, usable after the lock is gone. A book never stored and one whose moves were
    // cleared look the same to the caller: both give an empty list.
    return it == probeMap.end() ? std::vector<BookMove>() : it->second;
}

void Game::probeMap_clear(const Book* book)
{
    std::lock_guard<std::mutex> guard(probeMutex);
    auto it = probeMap.find(book);
    // Empties the moves but keeps the book's entry; the overload without an argument removes the
    // entries themselves.
    if (it != probeMap.end()) it->second.clear();
}

void Game::probeMap_clear()
{
    std::lock_guard<std::mutex> guard(probeMutex);
    probeMap.clear();
}

bool Game::shouldProbeOpeningBook() const
{
    // The limit is exclusive: with bookMaxPly at its default of 50, probing is allowed with 0 to
    // 49 plies played and stops at 50.
    return plyCount() < bookMaxPly
        && (gameType == GameType::normal || gameType == GameType::onlineBot || gameType == GameType::demoTournament);
}

bool Game::canRuleTheGame() const
{
    // A game a chess server drives (mode 2) ends with the server's notice:
    // the server does not end it on a repetition or fifty moves by itself.
    return (gameType == GameType::normal && onlineMode != 2)
        || (onlineMode == 0 && (gameType == GameType::tournament || gameType == GameType::demoTournament));
}

bool Game::canAdjudicateTheGame() const
{
    // Narrower than canRuleTheGame: a normal game can be ended by the rules but is not
    // adjudicated, and neither is a game with a nonzero onlineMode.
    return onlineMode == 0 && (gameType == GameType::tournament || gameType == GameType::demoTournament);
}

}  // namespace quorvel
