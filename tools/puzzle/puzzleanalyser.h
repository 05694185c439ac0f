#pragma once
// One engine of the shared pool working for the puzzle generator: it walks
// through a game, lets its engine search the positions that may be puzzles,
// and decides from the answers whether one is a puzzle of the run's kind:
// one good score, a single solution that stays unique while the search
// deepens, a mate threat of the other side, and the whole forced mating
// line built move by move. Accepted positions go to storeFunc as EPD
// opcode maps.
//
// compute and nextComputing run on the generator's thread, only while the
// analyser is idle; answers arrive in extractComputingScore on the engine's
// reader thread, under the analyser's mutex.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/score/enginescore.h"
#include "engine/analysers/analyser.h"
#include "tools/puzzle/puzzleparam.h"

namespace quorvel {
class BoardCore;
}
class PuzzleGameParts;

class PuzzleAnalyser : public quorvel::Analyser {
public:
    using StoreFunc = std::function<void(const std::map<std::string, std::string>& epdMap)>;
    // Sees every search started: the analyser, the UCI position command of
    // the searched line, its depth and MultiPV, and whether the engine's hash
    // was cleared just before it.
    using SearchFunc = std::function<void(const PuzzleAnalyser& analyser, const std::string& position, int depth,
                                          int multiPv, bool hashCleared)>;

    // A search answer after a move tried in the mating line.
    struct TreeNode {
        quorvel::MoveFull move;
        quorvel::EngineScore score;
    };

    PuzzleAnalyser(const std::string& engineName, LogFunc logFunc);
    ~PuzzleAnalyser() override;

    using Analyser::compute;
    // Takes a new game; false when it has no candidate position or its first
    // search could not start.
    bool compute(const PuzzleParam& param, int gameIdx, const quorvel::BoardCore* board);
    // Starts the next search of the current game; false when done with it.
    bool nextComputing();
    // Takes over the later half of the positions busy has still to visit in
    // its game; false when there are too few or the part starts no search.
    bool computeLaterPart(PuzzleAnalyser& busy);
    // Positions of the current game still ahead of the one under way.
    int positionsLeft();
    // The engine took no MultiPV: no solution can be shown to be the only
    // one, so the analyser gave its game up at the first candidate.
    bool cannotVerify() const { return noMultiPv.load(); }
    void extractComputingScore() override;

    // Handles one answer as the engine's list of lines (the engine's own
    // path reads it from the analysing player).
    void handleAnswer(std::vector<quorvel::EngineScore> lines);

    bool isWiningScore(const quorvel::EngineScore& score) const;
    bool isMateScore(const quorvel::EngineScore& score) const;
    bool isGoodScore(const quorvel::EngineScore& score) const;
    bool isCorrectMaterial(const quorvel::BoardCore* board) const;

    void resetStats();
    std::string debugInfo() const;
    int getState() const { return state.load(); }
    int currentDepth() const { return curDepth; }
    const quorvel::BoardCore* getWorkBoard() const { return workBoard; }
    const quorvel::BoardCore* getTestBoard() const { return testBoard; }

    StoreFunc storeFunc;
    SearchFunc searchFunc;

    // Read without a lock by the generator's statistics line.
    std::atomic<int64_t> gameCnt{0};
    std::atomic<int64_t> foundCnt{0};
    std::atomic<int64_t> posCnt{0};
    std::atomic<int64_t> processedPosCnt{0};
    std::atomic<int64_t> skiptPosCnt{0};
    std::atomic<int64_t> errCnt{0};

private:
    // A copy of source's game as the game board, with work and test boards
    // of its variant.
    void takeGameBoard(const quorvel::BoardCore* source);
    using EpdMap = std::map<std::string, std::string>;

    bool search(quorvel::BoardCore* board, int depth, int multiPv);
    bool nextSearch();
    int positionsLeftLocked() const;
    // Done with the current part; cut when it stopped before its last ply.
    void leavePart(bool cut);
    void storeDue(std::vector<EpdMap> due);
    EpdMap puzzleMap();
    int skipUnInterestedPositions();
    bool makeNextGameMove();
    bool acceptFirstMove(const quorvel::EngineScore& line);
    void verify(const std::vector<quorvel::EngineScore>& lines);
    void startBuildingTree();
    bool nextTreeSearch();
    void processFoundedResult(const quorvel::EngineScore& score);
    void storeResult();
    void treeError(const std::string& text, const char* heading);
    std::string workFen() const;
    int gameLength() const;
    int workPly() const;

    std::mutex mutex;
    quorvel::BoardCore* gameBoard = nullptr;
    quorvel::BoardCore* workBoard = nullptr;
    quorvel::BoardCore* testBoard = nullptr;
    std::vector<quorvel::MoveFull> candidateMoves;
    std::vector<TreeNode> rootNodes;
    std::vector<TreeNode> treeNodes;
    std::vector<quorvel::EngineScore> results;
    // The best line of the deepest verification search of the position.
    quorvel::EngineScore verifiedLine;
    bool stopGame = false;
    bool onGame = false;
    // The plies whose positions are this analyser's to scan: all of the game
    // unless it was parted with other analysers.
    int partBegin = 0;
    int scanEnd = 0;
    std::shared_ptr<PuzzleGameParts> parts;  // only when parted
    int gameIdx = 0;
    PuzzleParam param;
    std::atomic<int> state{0};
    int curDepth = 0;
    int sentMultiPv = -1;
    bool hashCleared = false;  // since the last search started
    std::atomic<bool> noMultiPv{false};
};
