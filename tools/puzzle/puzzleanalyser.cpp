/*
 * Walks one engine through a game as a state machine: a compute call sets up the boards and starts
 * the first search, handleAnswer turns each answer into the next state, and nextComputing starts
 * the search which that state asks for. State 1 scans with one line, 2 and 3 verify with two lines
 * at growing depth, 4 searches with the side to move flipped, 5 builds the mating line, and 0 is
 * idle. workBoard stands on the examined position, and the length of its history is the index into
 * gameBoard's moves; testBoard is scratch space. The mutex guards what answers and new searches
 * share, and is released before a search starts.
 */
#include "tools/puzzle/puzzleanalyser.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>

#include "core/base/helpers.h"
#include "core/base/types.h"
#include "core/board/boardcore.h"
#include "engine/player/compplayer.h"
#include "game/base/timecontroller.h"
#include "game/model/game.h"
#include "tools/puzzle/puzzlegameparts.h"

using quorvel::BoardCore;
using quorvel::EngineScore;

namespace {

int pieceCount(const BoardCore* board)
{
    int count = 0;
    for (const quorvel::Piece& p : board->pieces) {
        if (p.type != quorvel::EMPTY) ++count;
    }
    return count;
}

// Side to move minus the other side, in centipawns.
int materialBalance(const BoardCore* board)
{
    // White's sum sits in the upper 16 bits and black's in the lower. With white 3900, black 3400
    // and black to move the result is -500.
    const int packed = board->materials();
    const int black = packed & 0xFFFF;
    const int white = (packed >> 16) & 0xFFFF;
    return board->side == quorvel::Side::white ? white - black : black - white;
}

// The line is a mate: its key move is the one after which the other side
// is mated; a move that only keeps a large lead is not the solution.
bool matedMover(const EngineScore& s)
{
    return s.hasScore() && s.mating && s.score < 0;
}

}  // namespace

PuzzleAnalyser::PuzzleAnalyser(const std::string& engineName, LogFunc logFunc)
    : Analyser(AnalyserType::puzzle, engineName, std::move(logFunc))
{
}

PuzzleAnalyser::~PuzzleAnalyser()
{
    // No engine answer may reach the boards below once they go.
    prepare2Delete();
    delete gameBoard;
    delete workBoard;
    delete testBoard;
}

bool PuzzleAnalyser::isWiningScore(const EngineScore& s) const
{
    return isMateScore(s) || isGoodScore(s);
}

bool PuzzleAnalyser::isMateScore(const EngineScore& s) const
{
    return s.hasScore() && s.mating && s.score > 0;
}

bool PuzzleAnalyser::isGoodScore(const EngineScore& s) const
{
    // Mates are kept out because their score counts moves: a mate in 3 would otherwise be compared
    // with the threshold as 3.
    return s.hasScore() && !s.mating && s.score >= param.threshold;
}

bool PuzzleAnalyser::isCorrectMaterial(const BoardCore* board) const
{
    // The balance is seen from the side to move. With a matThreshold of 300, mode 2 wants it at
    // least 300 ahead and mode 3 at least 300 behind; both bounds are inclusive.
    const int balance = materialBalance(board);
    switch (param.matMode) {
    case 1: return balance == 0;
    case 2: return balance >= param.matThreshold;
    case 3: return balance <= -param.matThreshold;
    default: return true;
    }
}

void PuzzleAnalyser::resetStats()
{
    for (auto* counter : {&gameCnt, &foundCnt, &posCnt, &processedPosCnt, &skiptPosCnt, &errCnt}) *counter = 0;
}

std::string PuzzleAnalyser::debugInfo() const
{
    return "idx: " + std::to_string(index.load()) + ", gameCnt: " + std::to_string(gameCnt.load()) +
           ", posCnt: " + std::to_string(posCnt.load()) + ", processedPosCnt: " +
           std::to_string(processedPosCnt.load()) + ", skiptPosCnt: " + std::to_string(skiptPosCnt.load()) +
           ", foundCnt: " + std::to_string(foundCnt.load()) + ", errCnt: " + std::to_string(errCnt.load());
}

int PuzzleAnalyser::gameLength() const
{
    return gameBoard ? static_cast<int>(gameBoard->histList.size()) : 0;
}

int PuzzleAnalyser::workPly() const
{
    return workBoard ? static_cast<int>(workBoard->histList.size()) : 0;
}

std::string PuzzleAnalyser::workFen() const
{
    return workBoard->getFen(false, workBoard->quietCnt, 1, false);
}

// After n moves the next one to play is entry n of the game's history, so no separate cursor is
// kept. False means either the end of the game or a move the board refused; callers tell the two
// apart by comparing workPly with scanEnd.
bool PuzzleAnalyser::makeNextGameMove()
{
    const int ply = workPly();
    if (ply >= gameLength()) return false;
    const quorvel::Hist& h = gameBoard->histList[static_cast<size_t>(ply)];
    if (!workBoard->_quickCheckMake(h.move.from, h.move.dest, h.move.promotion, false)) return false;
    ++skiptPosCnt;
    return true;
}

// Returns how many moves were made to reach a position worth searching, or -1 when the scan range
// holds no more.
int PuzzleAnalyser::skipUnInterestedPositions()
{
    // A game without moves is a bare position. It is taken unfiltered, and the test against
    // scanEnd, which is 0 here, would otherwise reject it.
    if (gameLength() == 0) return 0;
    // scanEnd is exclusive: in a whole game of 40 moves plies 0 to 39 are scanned, and the
    // position after the last move is not.
    if (workPly() >= scanEnd) return -1;
    int made = 0;
    while (true) {
        if (!workBoard->_isIncheck(workBoard->side) && isCorrectMaterial(workBoard)) return made;
        if (!makeNextGameMove()) return -1;
        ++made;
        if (workPly() >= scanEnd) return -1;
    }
}

bool PuzzleAnalyser::search(BoardCore* board, int depth, int multiPv)
{
    // Kept because verify compares it with depthMax, and both the deepening and the tree searches
    // start from it.
    curDepth = depth;
    // The option is sent only when it changes. A failed send leaves sentMultiPv as it was, which
    // the next test relies on; with one line wanted a failure does no harm, as the scan reads just
    // the best line.
    if (multiPv != sentMultiPv && sendOptionMultiPV(multiPv)) sentMultiPv = multiPv;
    // One line where two are asked for would pass any solution as the only one.
    if (multiPv > 1 && sentMultiPv != multiPv) {
        noMultiPv = true;
        return false;
    }
    quorvel::TimeControllerRecord control;
    control.timeController.setup(quorvel::TimeControlMode::depth, depth, 0, 0, 0);
    if (searchFunc)
        searchFunc(*this, board->getUciPositionString(quorvel::Move::illegalMove, quorvel::moveFormat), depth, multiPv,
                   hashCleared);
    // Cleared after the hook has seen it, so only the first search after a hash clear is reported
    // as such.
    hashCleared = false;
    return Analyser::compute(board, control);
}

// Boards are reused while the variant stays the same. workBoard may then still hold the previous
// game, so callers must call newGame on it before they use it.
void PuzzleAnalyser::takeGameBoard(const BoardCore* source)
{
    if (gameBoard && gameBoard->variant == source->variant) {
        quorvel::Game::cloneBoardFrom(gameBoard, source);
    } else {
        delete gameBoard;
        gameBoard = quorvel::Game::cloneBoardFrom(source);
    }
    if (!workBoard || workBoard->variant != gameBoard->variant) {
        delete workBoard;
        delete testBoard;
        workBoard = quorvel::Game::createBoard(gameBoard->variant);
        testBoard = quorvel::Game::createBoard(gameBoard->variant);
    }
}

bool PuzzleAnalyser::compute(const PuzzleParam& param_, int gameIdx_, const BoardCore* board)
{
    if (!board) return false;
    // Reports a part still held from the previous game as cut. It has to come before the lock
    // below, since leavePart takes the same non-recursive mutex.
    leavePart(true);
    {
        std::lock_guard<std::mutex> guard(mutex);
        state = 0;
        param = param_;
        ++gameCnt;
        // A game of n moves has n + 1 positions, counting the start.
        posCnt += static_cast<int64_t>(board->histList.size()) + 1;
        stopGame = false;
        gameIdx = gameIdx_;
        results.clear();
        candidateMoves.clear();
        rootNodes.clear();
        treeNodes.clear();

        takeGameBoard(board);
        workBoard->newGame(gameBoard->getStartingFen());
        // A start no game can reach (a king missing, the side that moved in
        // check) is no puzzle, and an engine may crash on it.
        if (!workBoard->isValid() || workBoard->isIncheck(quorvel::xSide(workBoard->side))) return false;
        partBegin = 0;
        scanEnd = gameLength();
        // Plays on until few enough pieces are left. The loop also ends when the game does, so the
        // count is tested again below. A return from there leaves onGame false and state 0, and no
        // other analyser can take a part of this game.
        while (pieceCount(workBoard) > param.pieceMax && makeNextGameMove()) {
        }
        const int pieces = pieceCount(workBoard);
        if (pieces > param.pieceMax || pieces < param.pieceMin || skipUnInterestedPositions() < 0) return false;
        state = 1;
        onGame = true;
    }
    // A fresh game: the engine forgets the last one, and MultiPV is set anew.
    hashCleared = clearHash();
    sentMultiPv = -1;
    if (search(workBoard, param.depthMin, 1)) return true;
    state = 0;
    leavePart(true);
    return false;
}

bool PuzzleAnalyser::computeLaterPart(PuzzleAnalyser& busy)
{
    // Locking the same mutex twice in the scoped_lock below would be undefined.
    if (&busy == this) return false;
    leavePart(true);
    bool replayed = true;
    int skipped = -1;
    {
        // Both mutexes are taken together by the lock's deadlock avoidance, so the order in which
        // two analysers are named does not matter.
        std::scoped_lock guard(busy.mutex, mutex);
        const int left = busy.positionsLeftLocked();
        if (left < 2) return false;
        // The busy one keeps the smaller half: it has a search under way.
        const int begin = busy.workPly() + 1 + left / 2;
        // At the first split the busy analyser's own part is registered too, for its end decides
        // whether later puzzles are released. Further splits share the same object.
        if (!busy.parts) {
            busy.parts = std::make_shared<PuzzleGameParts>();
            busy.parts->add(busy.partBegin);
        }
        busy.parts->add(begin);
        parts = busy.parts;
        partBegin = begin;
        // The old end must be read before busy's is shortened. Doing both under the two locks
        // leaves no ply scanned twice or by nobody.
        scanEnd = busy.scanEnd;
        busy.scanEnd = begin;

        state = 0;
        param = busy.param;
        gameIdx = busy.gameIdx;
        ++gameCnt;
        stopGame = false;
        results.clear();
        candidateMoves.clear();
        rootNodes.clear();
        treeNodes.clear();
        takeGameBoard(busy.gameBoard);
        // The earlier part makes and counts these moves.
        workBoard->newGame(gameBoard->getStartingFen());
        for (int ply = 0; ply < begin && replayed; ply++) {
            const quorvel::Hist& h = gameBoard->histList[static_cast<size_t>(ply)];
            replayed = workBoard->_quickCheckMake(h.move.from, h.move.dest, h.move.promotion, false);
        }
        if (replayed) skipped = skipUnInterestedPositions();
        if (skipped >= 0) {
            state = 1;
            onGame = true;
        }
    }
    // A skip result of -1 has two causes: the part ran through without a candidate, leaving
    // workPly at scanEnd, or a move failed before that. Only the second is a cut, and a cut would
    // drop the puzzles of all later parts.
    if (skipped < 0) {
        // A failed move cuts the game short here as it does the earlier part.
        leavePart(!replayed || workPly() < scanEnd);
        return false;
    }
    hashCleared = clearHash();
    sentMultiPv = -1;
    if (search(workBoard, param.depthMin, 1)) return true;
    state = 0;
    leavePart(true);
    return false;
}

int PuzzleAnalyser::positionsLeft()
{
    std::lock_guard<std::mutex> guard(mutex);
    return positionsLeftLocked();
}

// The caller must hold the mutex. The position under search is not counted: at ply 10 with scanEnd
// 52 the answer is 41.
int PuzzleAnalyser::positionsLeftLocked() const
{
    if (!onGame || stopGame || state == 0 || !workBoard) return 0;
    // Splitting a part whose puzzles will be dropped anyway would waste an engine, so it offers
    // nothing.
    if (parts && parts->cutBefore(partBegin)) return 0;
    return scanEnd - workPly() - 1;
}

void PuzzleAnalyser::leavePart(bool cut)
{
    std::shared_ptr<PuzzleGameParts> left;
    {
        std::lock_guard<std::mutex> guard(mutex);
        onGame = false;
        // Swapping the pointer out means a part is reported once: a second call finds it empty and
        // does nothing. The puzzles released by the end are then stored without holding this
        // analyser's mutex.
        left.swap(parts);
    }
    if (left) storeDue(left->ended(partBegin, cut));
}

void PuzzleAnalyser::storeDue(std::vector<EpdMap> due)
{
    // A puzzle is counted when it is released, not when it is found, and by the analyser whose
    // call released it, which need not be the finder.
    for (const EpdMap& puzzle : due) {
        ++foundCnt;
        if (storeFunc) storeFunc(puzzle);
    }
}

bool PuzzleAnalyser::nextComputing()
{
    bool overtaken = false;
    {
        std::lock_guard<std::mutex> guard(mutex);
        overtaken = parts && parts->cutBefore(partBegin);
    }
    if (!overtaken && nextSearch()) return true;
    // A part that went through has stepped workBoard exactly to scanEnd. A lower ply means a
    // failed move, a search that did not start or a tree error, and each of these ends the game
    // for later parts too.
    leavePart(overtaken || stopGame || workPly() < scanEnd);
    return false;
}

bool PuzzleAnalyser::nextSearch()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!gameBoard || !workBoard || stopGame) return false;
    }
    // The answer to the previous search has already set the state, so this only picks the board,
    // depth and line count that fit it. Only state 1 moves workBoard on; the others stay on the
    // candidate.
    switch (state.load()) {
    case 1:
        if (workPly() < scanEnd && makeNextGameMove() && skipUnInterestedPositions() >= 0)
            return search(workBoard, param.depthMin, 1);
        return false;
    case 2:
        return search(workBoard, param.depthMin, 2);
    case 3:
        return search(workBoard, curDepth + 1, 2);
    case 4: {
        // Giving the move to the other side shows what it threatens: a mate found on the flipped
        // board is one the solver has to reckon with.
        std::string fen = workFen();
        fen = fen.find(" w") != std::string::npos ? quorvel::replaceString(fen, " w", " b")
                                                  : quorvel::replaceString(fen, " b", " w");
        testBoard->newGame(fen);
        // The side that just moved may not stand in check: a position
        // searched in check would flip into one no game can reach.
        if (testBoard->isValid() && !testBoard->isIncheck(quorvel::xSide(testBoard->side)))
            return search(testBoard, param.depthMin, 1);
        // Searching the same position again would give the same answer and
        // come back here for ever: the position is dropped, the scan goes on.
        state = 1;
        return nextSearch();
    }
    case 5:
        return nextTreeSearch();
    default:
        return false;
    }
}

void PuzzleAnalyser::extractComputingScore()
{
    std::vector<EngineScore> lines;
    if (quorvel::CompPlayer* player = getAnalysingPlayer()) lines = player->getEngineScoreList();
    handleAnswer(std::move(lines));
}

// An empty list is a valid answer. In state 1 the scan simply goes on, and in the later states the
// candidate is dropped by returning to state 1.
void PuzzleAnalyser::handleAnswer(std::vector<EngineScore> lines)
{
    // A mate distance no game has is no mate to build a puzzle on.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const EngineScore& line) {
                                   return line.mating && (line.score >= 1000 || line.score <= -1000);
                               }),
                lines.end());
    for (EngineScore& line : lines) line.readPv();
    // The engine's list need not start with its best line.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const EngineScore& a, const EngineScore& b) { return a.multiPv < b.multiPv; });
    std::lock_guard<std::mutex> guard(mutex);
    switch (state.load()) {
    case 1: {
        ++processedPosCnt;
        results = lines;
        const int ply = workPly();
        // Stored with the ply so that puzzleMap can use the scan's lines when the position is
        // accepted.
        if (ply < gameLength()) gameBoard->histList[static_cast<size_t>(ply)].engineScores = lines;
        if (lines.empty()) return;
        const EngineScore& first = lines.front();
        // Purpose 0 wants a large score without mate. The others want a mate no shorter than
        // mateFrom: with mateFrom 2 a mate in 1 is passed over.
        const bool wanted = param.purpose == 0 ? isGoodScore(first)
                                               : isMateScore(first) && first.score >= param.mateFrom;
        if (!wanted || !acceptFirstMove(first)) return;
        // Purposes 0 and 1 need no proof of uniqueness, so the puzzle is stored at once and the
        // state stays 1. For the rest verifiedLine is reset, lest the mate distance of an earlier
        // candidate be written out.
        if (param.purpose <= 1) {
            storeResult();
        } else {
            verifiedLine = quorvel::EngineScore();
            state = 2;
        }
        return;
    }
    case 2:
    case 3:
        verify(lines);
        return;
    case 4:
    case 5:
        if (lines.empty()) {
            state = 1;
        } else {
            processFoundedResult(lines.front());
        }
        return;
    default:
        ++errCnt;
        return;
    }
}

// Refuses key moves that are too obvious: checks, moves that win material at once and, in standard
// chess, promotions, en passant captures and castling.
bool PuzzleAnalyser::acceptFirstMove(const EngineScore& line)
{
    if (line.pv.empty()) return false;
    const quorvel::Move move = line.pv.front().move;
    testBoard->newGame(workBoard->getFen(false, false));
    // Making the move passes the turn, so testBoard->side is now the opponent, and the test asks
    // whether the move gives check. It is tried on testBoard to leave the scan position alone.
    if (testBoard->checkMake(move.from, move.dest, move.promotion) && testBoard->isIncheck(testBoard->side))
        return false;
    if (workBoard->variant == quorvel::ChessVariant::standard) {
        if (move.promotion != quorvel::EMPTY) return false;
        const quorvel::Piece& mover = workBoard->pieces[static_cast<size_t>(move.from)];
        const int fileSteps = std::abs(workBoard->getColumn(move.from) - workBoard->getColumn(move.dest));
        // A pawn that changes file onto an empty square is capturing en passant.
        if (mover.type == quorvel::PAWN && fileSteps != 0 &&
            workBoard->pieces[static_cast<size_t>(move.dest)].type == quorvel::EMPTY)
            return false;
        if (mover.type == quorvel::KING && fileSteps == 2) return false;
    }
    const int see = workBoard->see(move);
    // With sacrifice set a value of 0 is refused as well, so only moves with a negative see value
    // pass.
    if (see > 0) return false;
    if (param.sacrifice && see == 0) return false;
    return true;
}

void PuzzleAnalyser::verify(const std::vector<EngineScore>& lines)
{
    // A rival solution wins the same way as the best line: beside a mate
    // only another mate, for a mate puzzle is still unique when every other
    // move merely keeps a large lead.
    const bool mateFirst = !lines.empty() && isMateScore(lines.front());
    // Line numbers are collected in a set, so a line reported twice is not its own rival. With a
    // threshold of 500, +900 beside +850 gives two winners and the position is dropped; a mate in
    // 3 beside +900 gives one.
    std::set<int> winning;
    for (const EngineScore& line : lines) {
        if (mateFirst ? isMateScore(line) : isWiningScore(line)) winning.insert(line.multiPv);
    }
    if (winning.empty()) {
        state = 1;
        ++errCnt;
        return;
    }
    if (winning.size() > 1) {
        state = 1;
        return;
    }
    // At least one deeper search follows the first. With depthMin 8 and depthMax 10 the depths are
    // 8, 9 and 10; with both at 10 they are 10 and 11.
    if (state != 3 || curDepth < param.depthMax) {
        state = 3;
        return;
    }
    verifiedLine = lines.front();
    rootNodes.clear();
    treeNodes.clear();
    candidateMoves.clear();
    if (param.purpose == 3) {
        state = 4;
    } else if (lines.front().mating && lines.front().score == 1) {
        // Stored before the state changes, because puzzleMap uses verifiedLine only from state 3
        // up. A mate in 1 needs no tree.
        storeResult();
        state = 1;
    } else {
        startBuildingTree();
    }
}

void PuzzleAnalyser::startBuildingTree()
{
    testBoard->newGame(workFen());
    candidateMoves.clear();
    // Generated moves may be illegal; nextTreeSearch drops those that checkMake refuses. It also
    // expects both node lists to be empty, which verify has seen to.
    testBoard->gen(candidateMoves, testBoard->side);
    state = 5;
}

void PuzzleAnalyser::treeError(const std::string& text, const char* heading)
{
    std::cerr << text << std::endl;
    workBoard->printOut(heading);
    // After an error in processFoundedResult the scan goes on with the next position. In
    // nextTreeSearch the false returned after it makes nextComputing leave the game.
    state = 1;
}

// Each call starts one search, in three phases: every legal first move in turn, then the position
// after the key move, then one more move of the line per call.
bool PuzzleAnalyser::nextTreeSearch()
{
    std::unique_lock<std::mutex> guard(mutex);
    const std::string puzzleFen = workFen();
    if (treeNodes.empty()) {
        while (!candidateMoves.empty()) {
            const quorvel::MoveFull move = candidateMoves.back();
            candidateMoves.pop_back();
            testBoard->newGame(puzzleFen);
            if (!testBoard->checkMake(move.from, move.dest, move.promotion)) continue;
            rootNodes.push_back({move, EngineScore()});
            // Answers come in on another thread and need this mutex, so it must be free before the
            // engine is started.
            guard.unlock();
            return search(testBoard, curDepth, 1);
        }
        if (rootNodes.empty()) {
            treeError("Error buildingTree: something wrong, tree_rootNodeVec sz: " + std::to_string(rootNodes.size()),
                      "buildingTree something wrong");
            return false;
        }
        // The key move mates fastest; slower mates by other moves are no
        // rival solutions, an equally fast one is.
        const TreeNode* key = nullptr;
        // The scores are the defender's, hence negative: -2 is a faster mate than -4 and compares
        // greater. Roots of -4, -2 and -3 give the key -2 with lost at 1; a second -2 makes it 2,
        // and no mate at all leaves it 0.
        int lost = 0;
        for (const TreeNode& node : rootNodes) {
            if (!matedMover(node.score)) continue;
            if (!key || node.score.score > key->score.score) {
                key = &node;
                lost = 1;
            } else if (node.score.score == key->score.score) {
                ++lost;
            }
        }
        if (lost != 1) {
            treeError("Error buildingTree: move illegal, tree_nodeVec sz: " + std::to_string(treeNodes.size()) +
                          ", cnt: " + std::to_string(lost),
                      "buildingTree move illegal");
            return false;
        }
        const quorvel::MoveFull move = key->move;
        testBoard->newGame(puzzleFen);
        if (!testBoard->checkMake(move.from, move.dest, move.promotion)) {
            state = 1;
            return false;
        }
        treeNodes.push_back({move, EngineScore()});
        guard.unlock();
        return search(testBoard, curDepth, 1);
    }
    const EngineScore& last = treeNodes.back().score;
    if (last.pv.empty()) {
        treeError("Error buildingTree: move illegal, tree_nodeVec sz: " + std::to_string(treeNodes.size()) +
                      ", cnt: 0",
                  "buildingTree move illegal");
        return false;
    }
    // testBoard still stands after the last node's move, so the first move of that answer
    // continues the line, for attacker and defender in turn.
    const quorvel::Move next = last.pv.front().move;
    if (!testBoard->checkMake(next.from, next.dest, next.promotion)) {
        state = 1;
        return false;
    }
    quorvel::MoveFull full = testBoard->histList.back().move;
    treeNodes.push_back({full, EngineScore()});
    guard.unlock();
    return search(testBoard, curDepth, 1);
}

void PuzzleAnalyser::processFoundedResult(const EngineScore& score)
{
    // The score belongs to the flipped board, so a mate here is the opponent's threat. A threat of
    // mate in 1 is stored directly, a longer one goes on to the tree for the solver's own line,
    // and no threat drops the candidate.
    if (state == 4) {
        if (isMateScore(score)) {
            if (score.score == 1) {
                storeResult();
            } else {
                startBuildingTree();
                return;
            }
        }
        state = 1;
        return;
    }
    // The mating line.
    if (treeNodes.empty()) {
        // Until the key move is chosen, the answer is for the first move searched last.
        if (!rootNodes.empty()) rootNodes.back().score = score;
        return;
    }
    if (!score.hasScore() || !score.mating) {
        treeError("Error buildingTree: score not mating, tree_nodeVec sz: " + std::to_string(treeNodes.size()),
                  "buildingTree not mating");
        return;
    }
    treeNodes.back().score = score;
    // For a mate in 3 the answers after the key run -2, 2, -1, 1. At 1 the mating move is taken
    // from the engine's line, which completes the five plies.
    if (score.score != 1) return;
    if (!score.pv.empty()) {
        const quorvel::Move last = score.pv.front().move;
        // The last move is not made on testBoard, so its piece can still be read from the square
        // it leaves.
        quorvel::MoveFull full(last.from, last.dest, last.promotion,
                               testBoard->pieces[static_cast<size_t>(last.from)]);
        treeNodes.push_back({full, EngineScore()});
    }
    storeResult();
    state = 1;
}

void PuzzleAnalyser::storeResult()
{
    // This makes nextSearch refuse to go on, and nextComputing then reports the part as cut, which
    // drops the later parts' puzzles.
    if (param.skip1st) stopGame = true;
    if (parts) {
        // In a parted game the puzzle may have to wait for earlier parts; only what is due now
        // comes back.
        storeDue(parts->found(partBegin, puzzleMap()));
        return;
    }
    ++foundCnt;
    if (storeFunc) storeFunc(puzzleMap());
}

PuzzleAnalyser::EpdMap PuzzleAnalyser::puzzleMap()
{
    EpdMap epd;
    epd["epd"] = workBoard->getFen(true, -1, -1, false);
    epd["id"] = std::to_string(gameIdx);
    const int ply = workPly();
    // A game without moves has no history entry, so the scan's answer kept in results serves
    // instead.
    if (ply < gameLength()) results = gameBoard->histList[static_cast<size_t>(ply)].engineScores;
    std::string pv;
    // Only in state 5 do the tree nodes hold this position's line. Otherwise the scan's own line
    // is used.
    if (state == 5) {
        for (const TreeNode& node : treeNodes) {
            if (!pv.empty()) pv += ' ';
            pv += testBoard->toString_coordinate(node.move);
        }
    }
    if (pv.empty() && !results.empty()) pv = results.front().pvText;
    if (!pv.empty()) epd["pv"] = pv;
    if (!results.empty() && results.front().hasScore()) {
        epd[results.front().mating ? "dm" : "ce"] = std::to_string(results.front().score);
    }
    // A deeper search often finds a shorter mate than the scan did: a
    // verified puzzle is a mate in the distance its verification saw.
    if (state >= 3 && isMateScore(verifiedLine)) {
        epd.erase("ce");
        epd["dm"] = std::to_string(verifiedLine.score);
    }
    const quorvel::ResultType result = gameBoard->result.result;
    const bool white = workBoard->side == quorvel::Side::white;
    // Written when the game has a result and the side to move did not win; a draw counts too.
    if (result != quorvel::ResultType::noresult &&
        !(white ? result == quorvel::ResultType::win : result == quorvel::ResultType::loss)) {
        epd["c0"] = "The mate missed, result " + quorvel::resultType2String(result, true);
    }
    return epd;
}
