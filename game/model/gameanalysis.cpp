// Analysis mode: an analysing engine that walks through a game on a copy of
// its board and writes evaluations, comments and blunder marks into the
// history, or follows the positions the board hands it (on the fly).
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/board/historyline.h"
#include "core/report/report.h"
#include "engine/driver/engine.h"
#include "engine/player/compplayer.h"
#include "engine/pool/playermng.h"
#include "game/errors/errormanager.h"
#include "game/model/game.h"

namespace quorvel {

namespace {

const char* const analyserPlayerName = "AnalysicEngines";
// Doubles as a marker: analysis_init looks for this text at the front of the game comment to
// replace the brief of an earlier analysis, so changing it would leave old briefs unrecognised.
const char* const briefInfoPrefix = "Analyser: ";

// Locks dataMutex itself, so the caller must not hold it: std::mutex cannot be taken twice by one
// thread. A null board counts as 0 plies, which also ends the take-back loops that use this as
// their condition.
int plyCountOf(const BoardCore* b)
{
    if (!b) return 0;
    std::lock_guard<std::mutex> guard(b->dataMutex);
    return static_cast<int>(b->histList.size());
}

// Indexes into b's history of its main line, oldest first.
std::vector<int> mainLineOf(const BoardCore* b)
{
    if (!b) return {};
    std::lock_guard<std::mutex> guard(b->dataMutex);
    return historyMainLine(b->histList);
}

// A copy of source (in target when it fits) holding only the records at
// `line` of its history, as one plain line: an engine is sent that history
// move by move, and the walk counts its plies.
BoardCore* lineCopy(BoardCore* target, const BoardCore* source, const std::vector<int>& line)
{
    // The result replaces target for the caller, who owns it and must store it back, as
    // analysis_clone does with analysisBoard.
    target = cloneBoardFrom(target, source);
    if (!target) return target;
    std::vector<Hist> records;
    {
        std::lock_guard<std::mutex> guard(target->dataMutex);
        // When the cloned history is already exactly the wanted line, the replay below is spared.
        if (historyIsMainLineUpTo(target->histList, static_cast<int>(target->histList.size()) - 1) &&
            line.size() == target->histList.size())
            return target;
        // The records are copied out first because the take-backs below empty the history they
        // come from.
        for (int i : line) records.push_back(target->histList[static_cast<size_t>(i)]);
    }
    while (plyCountOf(target) > 0) target->takeBack();
    for (Hist& h : records) {
        // The variation data describes places in the old history, which has side lines; in the
        // plain copy it is cleared before the move is made.
        h.vr = VariationRec();
        // A move that cannot be made ends the copy there, so the result may be shorter than
        // `line`.
        if (!target->checkMake(h, true)) break;
    }
    return target;
}

// The game whose analyser's answer this thread is walking on with: the
// window may end the analysis meanwhile, and must not free the copy under it.
thread_local const Game* walkingGame = nullptr;

// Needs a non-null board, unlike the two history helpers above, and takes dataMutex itself.
Side sideToMoveOf(const BoardCore* b)
{
    std::lock_guard<std::mutex> guard(b->dataMutex);
    return b->side;
}

// The SAN text of move in the position before ply n of board's game; the
// coordinate text when it cannot be made there.
std::string sanBefore(const BoardCore* board, int n, const Move& move, const std::string& fallback)
{
    // Works on a scratch clone, so the board passed in, usually the walking copy, keeps its
    // position. The clone is freed on return.
    std::unique_ptr<BoardCore> scratch(cloneBoardFrom(board));
    if (!scratch) return fallback;
    while (static_cast<int>(scratch->histList.size()) > n) scratch->takeBack();
    // The position has to be the one before ply n, since SAN depends on the other pieces there;
    // the text is then read from the record that making the move leaves behind.
    if (!scratch->checkMake(move, VariationRec(), true) || scratch->histList.empty()) return fallback;
    const std::string san = scratch->histList.back().moveString;
    return san.empty() ? fallback : san;
}

void appendPart(std::string& text, const std::string& part)
{
    if (!text.empty()) text += "; ";
    text += part;
}

// Mates rank beyond every centipawn score, nearer mates further.
int comparableScore(const EngineScore& s)
{
    // With the base at 30000, a mate in 3 gives 29997 and a mate in 5 gives 29995; being mated in
    // 3 (score -3) gives -29997, below being mated in 5 at -29995.
    constexpr int mateBase = 30000;
    if (!s.mating) return s.score;
    return s.score >= 0 ? mateBase - s.score : -mateBase - s.score;
}

std::string scoreText(const EngineScore& s)
{
    if (!s.mating) return std::to_string(s.score);
    // The minus sign comes with the number, so just the plus is added by hand: "M+3" and "M-3".
    return std::string("M") + (s.score > 0 ? "+" : "") + std::to_string(s.score);
}

std::string pvTextOf(const EngineScore& s)
{
    return s.pv.empty() ? s.pvText : s.getPVString(Notation::san, moveFormat, true);
}

}  // namespace

std::string Game::analysis_analyserBriefInfo() const
{
    std::string names;
    if (analyser) {
        for (int i = 0; i < analyser->getEngineCount(); ++i) {
            const CompPlayer* engine = analyser->getEngineAt(i);
            if (!engine) continue;
            if (!names.empty()) names += ", ";
            names += engine->getName();
        }
    }
    return briefInfoPrefix + names + "; Timer: " + gameTimeController.getTimeController(Side::white).toString();
}

// Gives the analyser back to the pool and frees the copy. Both pointers are swapped for null under
// the lock, so a second or concurrent call finds nothing left and neither is released twice.
void Game::analysis_cleanup()
{
    CompPlayer* player;
    BoardCore* copy;
    {
        std::lock_guard<std::mutex> guard(analysisCleanupMutex);
        player = std::exchange(analyser, nullptr);
        copy = std::exchange(analysisBoard, nullptr);
    }
    if (player) {
        player->deattach();
        playerMng.returnPlayer(player);
    }
    // An answer being walked on by the engine's thread still reads the copy
    // it took: it is freed once that walk is over.
    if (copy && walkingGame != this) {
        // The wait is bounded: up to 5000 sleeps of at least 1 ms, so about five seconds or
        // somewhat more.
        for (int i = 0; i < 5000 && moversInside.load() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    delete copy;
}

// Reads analyser and copy under one lock, so that the two belong to the same moment. The pointers
// stay owned by the game; callers test them for null, which means that the analysis has been
// cleaned up.
BoardCore* Game::analysis_copyNow(CompPlayer** walker) const
{
    std::lock_guard<std::mutex> guard(analysisCleanupMutex);
    if (walker) *walker = analyser;
    return analysisBoard;
}

// Fetches a player for analysisEngineNames and makes it the analyser. On false the analyser member
// is untouched and the player obtained has been disposed of.
bool Game::analysis_takeAnalyser()
{
    Player* player = playerMng.createPlayer(analyserPlayerName, analysisEngineNames);
    auto comp = player->getType() == PlayerType::engine ? dynamic_cast<CompPlayer*>(player) : nullptr;
    if (!comp) {
        // The pool's stand-in human is not listed there: nobody else frees it.
        if (player->getType() == PlayerType::human) delete player;
        else playerMng.returnPlayer(player);
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(analysisCleanupMutex);
        analyser = comp;
    }
    analyser->setPurpose(PlayerPurpose::analysing);
    _attachPlayer(analyser, Side::white);
    {
        std::lock_guard<std::mutex> guard(analysisWatchMutex);
        // One watch for an engine or for each member of a group, in member order, because
        // analysis_watch pairs them by index. Fresh watches also drop what was noted about an
        // earlier analyser.
        analysisWatches.assign(static_cast<size_t>(std::max(1, comp->getEngineCount())), EngineWatch());
        for (EngineWatch& watch : analysisWatches) watch.started();
    }
    return true;
}

// Last step of the other overloads: takes the analyser, notes it in the game comment and starts.
// Without engine names or a board it does nothing, and without an analyser it returns before the
// comment is touched.
void Game::analysis_init(const std::vector<std::string>& engineNames)
{
    if (engineNames.empty() || !board) return;
    analysisEngineNames = engineNames;
    {
        std::lock_guard<std::mutex> guard(analysisWatchMutex);
        analysisFailure.clear();
        // A new analysis starts with a clean failure count. analysis_restart leaves the guard
        // alone, so that a second failure is still seen as the second.
        analysisGuard.reset();
    }
    if (!analysis_takeAnalyser()) return;

    const std::string brief = analysis_analyserBriefInfo();
    {
        std::lock_guard<std::mutex> guard(board->dataMutex);
        std::string& comment = board->gameComment;
        if (!comment.empty()) {
            // A comment that starts with our prefix is dropped whole and written anew; other text
            // is kept, so "Round 1" becomes "Round 1; Analyser: ...".
            if (comment.rfind(briefInfoPrefix, 0) == 0) comment.clear();
            else comment += "; ";
        }
        comment += brief;
    }
    kickStart();
}

// Swaps the failed analyser for a new one with the same engine names. The analysis copy is not
// touched, so the walk resumes at the ply where the failure happened. Takes analysisCleanupMutex,
// so the caller must not hold it.
bool Game::analysis_restart()
{
    CompPlayer* failed;
    {
        std::lock_guard<std::mutex> guard(analysisCleanupMutex);
        failed = std::exchange(analyser, nullptr);
    }
    if (failed) {
        failed->deattach();
        playerMng.returnPlayer(failed);
    }
    if (!analysis_takeAnalyser()) return false;
    kickStart();
    return true;
}

void Game::analysis_init(const TimeControllerRecord& timeControl, const std::vector<std::string>& engineNames)
{
    setupGameTimer(gameTimeController, timeControl, 1, 0);
    if (players[1]) _attachPlayer(players[1], Side::white);
    if (players[0]) _attachPlayer(players[0], Side::black);
    analysis_init(engineNames);
}

// Sets up the walk over a whole game. Stopping and cleaning up come first, since the settings and
// the copy written below would otherwise change under a running analyser.
void Game::analysis_init(AnalyseMode mode, bool white, bool black, bool forward, int fromPly, int toPly,
                         int threshold, const TimeControllerRecord& timeControl,
                         const std::vector<std::string>& engineNames)
{
    if (!board) return;
    analyseMode = mode;
    stop();
    analysis_cleanup();

    // The walk follows the main line; side lines keep what they hold.
    const std::vector<int> mainLine = mainLineOf(board);
    const int gamePlies = static_cast<int>(mainLine.size());
    // The last position that is analysed is the one before the last move: in a game of 40 plies a
    // backward walk asked to start at 60 starts at 39.
    if (!forward && toPly > gamePlies - 1) toPly = gamePlies - 1;
    analyseWhite = white;
    analyseBlack = black;
    analyseForward = forward;
    analyseFromPly = fromPly;
    analyseToPly = toPly;
    // At least 1: with 0, two scores that cancel out exactly would already reach the threshold in
    // analysis_checkBlunder.
    blunderThreshold = std::max(1, threshold);

    analysisBoard = lineCopy(nullptr, board, mainLine);
    // The copy's ply count is the walk's position. Forward it starts at analyseFromPly, backward
    // at analyseToPly, and a negative bound means the start of the game.
    const int64_t keep = std::max<int64_t>(0, forward ? analyseFromPly : analyseToPly);
    while (plyCountOf(analysisBoard) > keep) analysisBoard->takeBack();
    analysis_walkToAnalysedSide();

    // Set before the analyser starts, because analysis_takeAnswer and analysis_watch go on only
    // while the game is of this type.
    gameType = GameType::wholeGameAnalysis;
    setupGameTimer(gameTimeController, timeControl, 1, 0);
    if (players[1]) _attachPlayer(players[1], Side::white);
    if (players[0]) _attachPlayer(players[0], Side::black);
    analysis_init(engineNames);
    event(GameEvent::analysisSetup);
}

// Moves the copy one ply on in the walking direction when the side to move is not to be analysed.
// With White alone chosen and Black to move after 11 plies, a forward walk goes to 12 and a
// backward one to 10. False means there is no such ply.
bool Game::analysis_walkToAnalysedSide()
{
    // Blunders are found by comparing the scores of two neighbouring plies, so both sides have to
    // be evaluated whatever the choice of side.
    if (analyseMode == AnalyseMode::blunders) return true;
    BoardCore* const copy = analysis_copyNow();
    if (!copy) return false;
    const Side side = sideToMoveOf(copy);
    if ((side == Side::black && analyseBlack) || (side == Side::white && analyseWhite)) return true;

    const int n = plyCountOf(copy);
    if (analyseForward) {
        const std::vector<int> mainLine = mainLineOf(board);
        // The last position of the game is never analysed.
        if (n + 1 >= static_cast<int>(mainLine.size())) return false;
        return copy->checkMake(board->getHistAt(mainLine[static_cast<size_t>(n)]), true);
    }
    if (n == 0) return false;
    copy->takeBack();
    return true;
}

// Stores the answer, then moves the copy to the next ply to analyse. False means the walk is over,
// and analysis_takeAnswer then stops the analysis.
bool Game::analysis_next(const Move& move, const std::string& moveText, double elapsed)
{
    // Must come before the copy moves: the copy's ply count tells which record of the game the
    // evaluation belongs to.
    analysis_storeComputingInfo(move, moveText, elapsed);
    CompPlayer* walker = nullptr;
    BoardCore* const copy = analysis_copyNow(&walker);
    if (!walker || !copy) return false;

    const int n = plyCountOf(copy);
    const std::vector<int> mainLine = mainLineOf(board);
    const int gamePlies = static_cast<int>(mainLine.size());
    MoveFull walked = MoveFull::illegalMove;
    if (analyseForward) {
        // In a game of 40 plies the copy may advance from 38 to 39, but not from 39 to 40, the
        // position after the last move.
        if (n >= analyseToPly || n + 1 >= gamePlies) return false;
        const Hist hist = board->getHistAt(mainLine[static_cast<size_t>(n)]);
        if (!copy->checkMake(hist, true)) return false;
        walked = hist.move;
    } else {
        // The test against gamePlies keeps the index n - 1 within the main line, should the game
        // have become shorter than the copy.
        if (n == 0 || analyseFromPly >= n || n > gamePlies) return false;
        // Going backward, the move reported in the event is the one taken back.
        walked = board->getHistAt(mainLine[static_cast<size_t>(n - 1)]).move;
        copy->takeBack();
    }
    if (!analysis_walkToAnalysedSide()) return false;
    event(GameEvent::moveMade, walked);
    return true;
}

// Entry point for an analyser's answer: charges the clock, stores and walks on, then either starts
// the next search or ends the analysis.
void Game::analysis_takeAnswer(const Move& move, const std::string& moveText, double elapsed, int whiteMs,
                               int blackMs)
{
    // Marks this thread as walking for this game until the function is left by any path. The
    // earlier value is put back rather than null, so nested calls for different games keep their
    // own mark.
    struct Walking {
        const Game* outer;
        explicit Walking(const Game* game) : outer(std::exchange(walkingGame, game)) {}
        ~Walking() { walkingGame = outer; }
    } walking(this);
    CompPlayer* walker = nullptr;
    BoardCore* const copy = analysis_copyNow(&walker);
    // Stopped meanwhile: the answer comes too late.
    if (!copy || !walker) return;
    Side mover = Side::none;
    int plies = 0;
    {
        std::lock_guard<std::mutex> guard(copy->dataMutex);
        plies = static_cast<int>(copy->histList.size());
        if (plies > 0) mover = copy->histList.back().move.piece.side;
    }
    if (plies > 0) gameTimeController.udateClockAfterMove(mover, plies, elapsed, whiteMs, blackMs);
    if (analysis_next(move, moveText, elapsed)) {
        // Not when the window stopped the analysis while this answer was walked on.
        if (gameType.load() != GameType::wholeGameAnalysis || getAnalyser() != walker) return;
        startThinking();
    } else {
        analysis_stop();
    }
}

// Writes the answer for the copy's position into the game's record of the move played from there.
// Records are copied out, worked on without the board's lock, and written back at the end.
void Game::analysis_storeComputingInfo(const Move& move, const std::string& moveText, double elapsed)
{
    CompPlayer* walker = nullptr;
    BoardCore* const copy = analysis_copyNow(&walker);
    if (!copy || !board) return;
    const int n = plyCountOf(copy);
    const std::vector<int> mainLine = mainLineOf(board);
    const int gamePlies = static_cast<int>(mainLine.size());
    if (n >= gamePlies) return;

    int elapsedMs = static_cast<int>(elapsed * 1000);
    if (elapsedMs < 0) elapsedMs = 0;
    // The neighbour is the ply visited before this one when both sides are walked: n - 1 going
    // forward, n + 1 going backward. Its scores are needed for the blunder check.
    const int neighbourPly = analyseForward ? n - 1 : n + 1;
    const bool hasNeighbour = neighbourPly >= 0 && neighbourPly < gamePlies;
    // Where the two plies' records stand in the history.
    const size_t at = static_cast<size_t>(mainLine[static_cast<size_t>(n)]);
    const size_t neighbour = hasNeighbour ? static_cast<size_t>(mainLine[static_cast<size_t>(neighbourPly)]) : 0;

    Hist current;
    {
        std::lock_guard<std::mutex> guard(board->dataMutex);
        if (at >= board->histList.size()) return;
        current = board->histList[at];
    }
    // A move that already has its evaluation keeps it unless the user chose
    // to replace such evaluations. A comment read from a file is no
    // evaluation by itself: the reader keeps an empty score for any.
    const bool ownEvaluation = std::any_of(current.engineScores.begin(), current.engineScores.end(),
                                           [](const EngineScore& e) { return e.hasScore(); });
    // A kept evaluation also keeps its comment: both are written back under the same condition
    // below.
    const bool keep = ownEvaluation && !analyseReplacesEvaluations;
    for (auto& score : current.engineScores) score.time = elapsedMs;
    std::string text = current.comment;
    const bool withComments = analyseMode == AnalyseMode::comments && !keep;

    if (walker && !keep) {
        const int engineCount = walker->getEngineCount();
        if (engineCount <= 1) {
            updateComputingInfo(current, walker, elapsed);
            // The cast compares the bare moves, leaving out what MoveFull adds. If the engine
            // chose the move that was played, there is nothing to add to the comment.
            if (withComments && static_cast<const Move&>(current.move) != move) {
                // The engine's choice in SAN with its evaluation.
                std::string part = walker->getName() + ": " + sanBefore(copy, n, move, moveText);
                const std::string info = current.computingString(commentComputerInfoType, false, false, 2, false);
                if (!info.empty()) part += " (" + info + ")";
                appendPart(text, part);
            }
        } else {
            // The group's evaluation is one score per member, in member order.
            std::vector<EngineScore> scores;
            const CommentComputerInfoType infoType = commentComputerInfoType;
            for (int i = 0; i < engineCount; ++i) {
                CompPlayer* member = walker->getEngineAt(i);
                if (!member) continue;
                // Each member fills a record of its own, so its scores and text can be taken
                // separately before they are joined in `scores`.
                Hist scratch;
                scratch.move = current.move;
                scratch.quietCnt = current.quietCnt;
                updateComputingInfo(scratch, member, elapsed);
                for (auto& s : scratch.engineScores) scores.push_back(s);
                if (!withComments) continue;
                std::string piece = member->getName() + ": ";
                const auto engine = dynamic_cast<const Engine*>(member);
                // `move` is the answer of the group; a member that preferred another move has that
                // move named before its evaluation.
                if (engine && engine->getLastMove() != move)
                    piece += sanBefore(copy, n, engine->getLastMove(), engine->getLastMoveString()) + ", ";
                piece += scratch.computingString(infoType, false, false, 2, false);
                appendPart(text, piece);
            }
            current.engineScores = scores;
        }
    }
    if (withComments) current.comment = text;

    Hist neighbourHist;
    if (hasNeighbour) {
        std::lock_guard<std::mutex> guard(board->dataMutex);
        if (neighbour < board->histList.size()) neighbourHist = board->histList[neighbour];
    }
    if (analyseMode == AnalyseMode::blunders && hasNeighbour) {
        Hist* earlier = analyseForward ? &neighbourHist : &current;
        Hist* later = analyseForward ? &current : &neighbourHist;
        // The lists may differ in length, for example after a change of engines;
        // analysis_checkBlunder skips an index that is missing in either.
        const size_t count = std::max(earlier->engineScores.size(), later->engineScores.size());
        for (size_t i = 0; i < count; ++i) analysis_checkBlunder(earlier, later, i);
    }

    std::lock_guard<std::mutex> guard(board->dataMutex);
    auto& list = board->histList;
    // The history may have been shortened while the lock was released, so the index is tested
    // again before writing.
    if (at >= list.size()) return;
    if (!keep) {
        list[at].engineScores = current.engineScores;
        list[at].comment = current.comment;
        // Our own engine evaluated this move now: its comment is ours to write.
        list[at].commentAsRead = false;
    }
    // For the neighbour just the comment is written back, since a forward walk puts the blunder
    // mark there. Its scores stay as they are.
    if (hasNeighbour && neighbour < list.size()) list[neighbour].comment = neighbourHist.comment;
}

// Compares one engine's scores before and after the move of `earlier` and adds a mark to that
// record's comment if the move lost too much. The index must mean the same engine in both lists.
void Game::analysis_checkBlunder(Hist* earlier, Hist* later, size_t engineIndex) const
{
    if (!earlier || !later) return;
    if (engineIndex >= earlier->engineScores.size() || engineIndex >= later->engineScores.size()) return;
    const EngineScore& s = earlier->engineScores[engineIndex];
    const EngineScore& t = later->engineScores[engineIndex];
    // A line without a score says nothing about the move.
    if (!s.hasScore() || !t.hasScore()) return;
    // Without a line there is no better move to show, and a move that the engine itself would have
    // played is not marked.
    if (s.pv.empty() || static_cast<const Move&>(s.pv.front().move) == static_cast<const Move&>(earlier->move)) {
        return;
    }
    // Each score is seen from its own side to move, so a move that loses nothing gives a sum near
    // 0: +50, then -50. With a threshold of 100, +50 followed by +80 for the opponent sums to 130
    // and is marked.
    if (comparableScore(s) + comparableScore(t) < blunderThreshold) return;

    report(ReportKind::info, "Blunder detected");
    std::string mark = "Blunder ";
    CompPlayer* const walker = getAnalyser();
    const int engineCount = walker ? walker->getEngineCount() : 0;
    // The engine is named only when several take part; with a single one the plain mark is enough.
    if (engineCount >= 2 && static_cast<int>(engineIndex) < engineCount) {
        if (const CompPlayer* engine = walker->getEngineAt(static_cast<int>(engineIndex))) {
            mark = "Blunder by " + engine->getName() + " ";
        }
    }
    // The mark shows the opponent's score after the move, then the line the engine preferred
    // instead.
    mark += scoreText(t) + " " + pvTextOf(s);
    appendPart(earlier->comment, mark);
}

// Changes the timer alone: the analyser, the copy and the timer text already written into the game
// comment stay as they were.
void Game::analysis_update(const TimeControllerRecord& timeControl)
{
    setupGameTimer(gameTimeController, timeControl, 1, 0);
}

// Brings analysisBoard to the position to analyse on the fly, either the line shown or the same
// position with the other side to move. False tells analysis_onfly_go not to start a search.
bool Game::analysis_clone(const BoardCore* given)
{
    if (!given) return false;
    if (!analyseOtherSide) {
        // The line shown, without the side lines stored between its moves.
        std::vector<int> line;
        {
            std::lock_guard<std::mutex> guard(given->dataMutex);
            line = historyLineOf(given->histList, static_cast<int>(given->histList.size()) - 1);
        }
        analysisBoard = lineCopy(analysisBoard, given, line);
        return true;
    }

    given->printOut("showingBoard");
    const Side toMove = sideToMoveOf(given);
    if (given->isIncheck(xSide(toMove))) return false;
    // The board is reused while the variant stays the same; another variant needs a board of its
    // own kind.
    if (!analysisBoard || analysisBoard->variant != given->variant) {
        delete analysisBoard;
        analysisBoard = createBoard(given->variant);
    }
    std::string fen = given->getFen(false, false);
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= fen.size()) {
        const size_t space = fen.find(' ', start);
        fields.push_back(fen.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    // Turning the move over is done in the FEN text: "... w KQkq e3 0 1" becomes "... b KQkq - 0
    // 1". A FEN carries no moves, so the analyser gets the position without the game that led to
    // it.
    if (fields.size() > 1) fields[1] = fields[1] == "w" ? "b" : "w";
    // The en-passant square belongs to the other side's move: it cannot stay.
    if (fields.size() > 3) fields[3] = "-";
    fen.clear();
    for (const auto& f : fields) {
        if (!fen.empty()) fen += ' ';
        fen += f;
    }
    analysisBoard->newGame(fen);
    analysisBoard->printOut("analysis_board");
    return true;
}

void Game::analysis_onfly_init(const std::vector<std::string>& engineNames, const BoardCore* given,
                               const TimeControllerRecord& timeControl, GameType type, bool otherSide)
{
    analyseMode = AnalyseMode::onfly;
    stop();
    analysis_cleanup();

    // Must be set before analysis_clone, which reads it to choose between the line shown and the
    // turned position.
    analyseOtherSide = otherSide;
    analysis_clone(given);

    setupGameTimer(gameTimeController, timeControl, -1, -1);
    if (players[1]) _attachPlayer(players[1], Side::white);
    if (players[0]) _attachPlayer(players[0], Side::black);

    gameType = type;
    analysis_init(engineNames);
    event(GameEvent::analysisSetup);
}

// The search is stopped before the board under it is rewritten. If the position cannot be used,
// the analyser stays idle, but the event is still sent so that listeners learn of the change.
void Game::analysis_onfly_go(const BoardCore* given)
{
    if (!analyser) return;
    analyser->stopThinking();
    if (analysis_clone(given)) analyser->go();
    event(GameEvent::analysisBoardUpdated);
}

std::string Game::analysis_failure() const
{
    std::lock_guard<std::mutex> guard(analysisWatchMutex);
    return analysisFailure;
}

// Tells the watches how long the new search may last, judged by the clock of the side to move in
// the copy. Members of a group share one limit, as they search the same position.
void Game::analysis_searchStarted()
{
    const BoardCore* const copy = analysis_copyNow();
    if (!copy) return;
    const int limitMs = EngineWatch::searchLimitMs(gameTimeController.getTimeController(sideToMoveOf(copy)));
    std::lock_guard<std::mutex> guard(analysisWatchMutex);
    for (EngineWatch& watch : analysisWatches) watch.searchStarted(limitMs);
}

// From the tick: an analyser that crashed, exited or stopped answering is
// started again once and goes on where it failed; its second failure ends
// the walk with a message, as no answer is coming.
bool Game::analysis_watch()
{
    if (gameType.load() != GameType::wholeGameAnalysis || moversInside.load() > 0) return false;
    std::string message;
    bool goOn = false;
    {
        // Held during the whole check, so that analysis_cleanup cannot hand the analyser back
        // while its engines are read. analysis_cleanup and analysis_restart lock it too, hence
        // both are called after this block.
        std::lock_guard<std::mutex> cleanup(analysisCleanupMutex);
        if (!analyser) return false;
        std::lock_guard<std::mutex> guard(analysisWatchMutex);
        const int count = std::min<int>(analyser->getEngineCount(), static_cast<int>(analysisWatches.size()));
        // Ends at the first failure with a message: one restart replaces the whole analyser, so
        // further failing members need no handling of their own.
        for (int i = 0; i < count && message.empty(); ++i) {
            const auto engine = dynamic_cast<const Engine*>(analyser->getEngineAt(i));
            if (!engine) continue;
            const PlayerState ps = engine->getState();
            const bool ready = ps == PlayerState::ready || ps == PlayerState::playing;
            const EngineFailure failure = analysisWatches[static_cast<size_t>(i)].check(engine, engine->getName(), ready);
            if (!failure) continue;
            // A member that has answered waits, silent, for the others: the
            // silence is theirs.
            if (failure.kind == EngineFailure::Kind::stoppedAnswering &&
                engine->getComputingState() == EngineComputingState::idle && count > 1)
                continue;
            // The ply goes along with the failure, or -1 when there is no copy.
            goOn = analysisGuard.onFailure(failure, analysisBoard ? plyCountOf(analysisBoard) : -1);
            message = analysisGuard.message();
        }
        if (!message.empty() && !goOn) analysisFailure = message;
    }
    if (message.empty()) return false;
    if (goOn) {
        systemLog(message + ": restarting it");
        if (analysis_restart()) return true;
        std::lock_guard<std::mutex> guard(analysisWatchMutex);
        // The restart was allowed but gave no analyser, so the failure is recorded here and the
        // walk ends as after a second failure.
        analysisFailure = message;
    }
    systemLog(message);
    errorMng.add(ErrorType::engine, message + ": the analysis stopped");
    analysis_stop();
    return true;
}

// Relies on the order of GameType: values from wholeGameAnalysis upwards count as analysis, and a
// lower one makes this a no-op. Since the type becomes normal here, a repeated call returns at
// once.
void Game::analysis_stop()
{
    if (static_cast<int>(gameType.load()) < static_cast<int>(GameType::wholeGameAnalysis)) return;
    stop();
    gameType = GameType::normal;
    setState(GameState::pausing);
    event(GameEvent::analysisStopped);
    // Comes after the event, so its listeners are told before the analyser and the copy are given
    // up.
    analysis_cleanup();
}

}  // namespace quorvel
