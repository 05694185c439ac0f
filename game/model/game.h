#pragma once
// One game: a board with its history, the two players, the clocks, the
// listener bundle and a small state machine ticked by the game manager.
//
// Locks: moveMutex (making a move, the time-over/crash check of a playing
// game, manual adjudication), stateMutex (reset; the manager detaching an
// ended game's players, which views copy under it), probeMutex (the book probe
// map), playersMutex (the two player slots, innermost: nothing is locked
// under it). probeMutex may be taken while moveMutex is held, never the
// reverse; stateMutex is never held together with either.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/base/obj.h"
#include "core/base/ticktimer.h"
#include "core/base/types.h"
#include "core/text/pgnwriter.h"
#include "engine/player/player.h"
#include "engine/toolengines/enginewatch.h"
#include "game/base/bookrecords.h"
#include "game/base/gamecallback.h"
#include "game/base/gametypes.h"
#include "game/base/timecontroller.h"
#include "game/model/gameconfig.h"

namespace quorvel {

class Book;
class CompPlayer;

struct PGNTagValue {
    PGNTag tag;
    std::string value;
};

enum class AnalyseMode : int32_t {
    none = 0,
    onfly = 1,
    comments = 2,
    blunders = 3
};

class Game : public Obj, public Tickable {
public:
    enum class NewGameType : int32_t { plain = 0, endOfOpening = 1 };

    Game(ChessVariant variant, GameType type, int idx, int idNumber, Player* white, Player* black,
         const TimeControllerRecord& timeControl, int whiteTimeControlIndex, int blackTimeControlIndex,
         const GameConfig& config, const GameCallback& callback);
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    const char* className() const override { return "Game"; }
    bool isValid() const override;
    std::string toString() const override;      // gametext.cpp
    void tickWork() override;

    // ---- board (the factory decides the board class of a variant) ----
    static void standardiseVariant(ChessVariant& variant);
    static BoardCore* createBoard(ChessVariant variant);
    static BoardCore* createBoard(const BoardCore* board);
    static BoardCore* cloneBoardFrom(const BoardCore* source);
    static BoardCore* cloneBoardFrom(BoardCore* target, const BoardCore* source);
    BoardCore* cloneTheBoard(BoardCore* target) const;
    bool updateVariant(ChessVariant variant);
    BoardCore* getBoard() const { return board; }

    // ---- players ----
    void changePlayer(Player* player, Side side);
    Player* deattachPlayer(Side side);
    Player* getPlayer(Side side);
    const Player* getPlayer(Side side) const;
    Player* playerToMove();
    // The side to move, read under the board's lock (Side::none without a board).
    Side sideToMove() const;
    Player* getPlayerByIdNumber(int id) const;
    bool hasPlayer(const Player* player) const;
    Side getPlayerSideByIdNumber(int id) const;
    bool isThereRemotePlayer() const;
    // Read under the clean-up lock: an analysis ends itself on its engine's thread.
    CompPlayer* getAnalyser() const
    {
        std::lock_guard<std::mutex> guard(analysisCleanupMutex);
        return analyser;
    }

    // ---- clocks ----
    static void setupGameTimer(GameTimeController& clocks, const TimeControllerRecord& timeControl,
                               int whiteIndex, int blackIndex);
    void set(const TimeControllerRecord& timeControl, int whiteIndex, int blackIndex);
    double getTimeLeft(Side side) const;
    bool isTimeControlInfinite() const;

    // ---- start position and running controls ----
    void setStartup(const std::string& fen, const std::vector<Hist>& moves);
    void newGame(NewGameType type);
    void resetGame(std::string fen, std::vector<Hist> moves);
    void kickStart();
    void flipPause();
    bool takeBack();
    void stop();
    void setState(GameState state);
    GameState getState() const { return state.load(); }
    void addCallback(const GameCallback& other);
    GameCallback& getCallback() { return callback; }
    // A weak handle for answers that may come after the game is gone.
    GameHandle handle() const { return callback.handle(); }

    // ---- opening-book probe map ----
    void probeMap_set(const Book* book, const std::vector<BookMove>& moves);
    std::vector<BookMove> probeMap_get(const Book* book) const;
    void probeMap_clear(const Book* book);
    void probeMap_clear();
    bool shouldProbeOpeningBook() const;

    // ---- queries ----
    int getIdx() const { return idx; }
    int getIdNumber() const { return idNumber; }
    GameType getGameType() const { return gameType; }
    bool isGameTour() const { return gameType == GameType::tournament; }
    bool isPlaying() const { return state.load() == GameState::playing; }
    bool canGamePlay() const { return board && state.load() < GameState::stopped; }
    bool isGameOver() const;
    bool canRuleTheGame() const;
    bool canAdjudicateTheGame() const;

    // ---- flow ----
    void moveFromPlayer(bool fromEngine, const Move& move, const std::string& moveText, Side side,
                        EngineComputingState computingState, double elapsed, int whiteMs, int blackMs);
    bool make(const Move& move, const std::string& moveText);
    // Whether the side to move has a legal move on the game's board.
    bool sideToMoveCanMove() const;
    bool checkPlayers(int& readyCount, int& stoppedCount);
    bool checkTimeOver();
    // A tournament game's engine whose search without a clock (depth, nodes) runs past its bound loses.
    bool checkUntimedSearch();
    void startThinking();
    void gameOver(const Result& result);
    void gameOver(Side winner, ReasonType reason);
    bool setGameOver(const Result& result);
    void systemLog(const std::string& text);
    void updateComputingInfo(Hist& hist, Player* player, double elapsed) const;

    // ---- adjudication (gameadjudication.cpp) ----
    bool adjudicateGame(std::function<void()> continuation);

    // ---- analysis mode (gameanalysis.cpp) ----
    void analysis_init(AnalyseMode mode, bool white, bool black, bool forward, int fromPly, int toPly,
                       int blunderThreshold, const TimeControllerRecord& timeControl,
                       const std::vector<std::string>& engineNames);
    void analysis_init(const TimeControllerRecord& timeControl, const std::vector<std::string>& engineNames);
    void analysis_init(const std::vector<std::string>& engineNames);
    void analysis_onfly_init(const std::vector<std::string>& engineNames, const BoardCore* board,
                             const TimeControllerRecord& timeControl, GameType type, bool otherSide);
    void analysis_update(const TimeControllerRecord& timeControl);
    void analysis_onfly_go(const BoardCore* board);
    bool analysis_clone(const BoardCore* board);
    bool analysis_next(const Move& move, const std::string& moveText, double elapsed);
    void analysis_stop();
    void analysis_cleanup();
    void analysis_storeComputingInfo(const Move& move, const std::string& moveText, double elapsed);
    void analysis_checkBlunder(Hist* earlier, Hist* later, size_t engineIndex) const;
    std::string analysis_analyserBriefInfo() const;
    // Why the last whole-game analysis ended early: "" when it ran through.
    std::string analysis_failure() const;
    BoardCore* getAnalysisBoard() const { return analysisBoard; }

    // ---- PGN, EPD and titles (gametext.cpp) ----
    std::string toPgn(Notation notation, const MoveFormat& format, CommentComputerInfoType commentStyle,
                      int gameIndex, bool flag) const;
    static std::string toPgnString(const std::string& white, int whiteElo, const std::string& black, int blackElo,
                                   int gameIndex, const std::vector<PGNTagValue>& extraTags, BoardCore* board,
                                   const GameTimeController& clocks, Notation notation, const MoveFormat& format,
                                   CommentComputerInfoType commentStyle, bool flag);
    static std::string createPgnHeader(const std::map<PGNTag, std::string>& tags);
    std::string toEdpString() const;
    // Name and value of each header tag in the order read.
    using PgnTagList = std::vector<std::pair<std::string, std::string>>;
    // With ordered, the header tags also come back as read (name in its own
    // case, in order).
    static bool parsePGN(const std::vector<std::string>& lines, std::map<std::string, std::string>& tags,
                         std::vector<Hist>& moves, BoardCore* board, PgnTagList* ordered = nullptr);
    static bool parsePGNString(const std::string& text, std::map<std::string, std::string>& tags,
                               std::vector<Hist>& moves, PgnTagList* ordered = nullptr);
    static bool parsePGNString(BoardCore& board, const std::string& text);
    static bool parsePGNFile(const std::string& path, std::map<std::string, std::string>& tags,
                             std::vector<Hist>& moves, PgnTagList* ordered = nullptr);
    std::string getGameTitleString(bool withResult) const;
    static std::string getGameTitleString(GameType type, int unused, const std::string& whiteName,
                                          const std::string& blackName, const Result& result, bool withResult);

    static std::string gameState2String(GameState state);

    // The extra PGN tags. The tag editor replaces them on the GUI thread
    // while a tournament game's PGN is written on the tick thread: code that
    // runs while the game is in play goes through these two.
    void setPgnTagValues(std::vector<PGNTagValue> tags);
    std::vector<PGNTagValue> getPgnTagValues() const;
    // Every header tag of the text the game was read from, name and value as
    // read, in order; empty for a game played here.
    void setPgnReadTags(std::vector<std::pair<std::string, std::string>> tags);
    std::vector<std::pair<std::string, std::string>> getPgnReadTags() const;

    // Read and written directly by the managers and the interface.
    GameTimeController gameTimeController;
    // Guarded by pgnTagMutex once the game is in play.
    std::vector<PGNTagValue> pgnTagValues;
    // Atomic: a whole-game analysis ends itself on its engine's thread while
    // the window reads the type.
    std::atomic<GameType> gameType;
    std::atomic<int32_t> viewCount{0};
    // Threads inside moveFromPlayer: while any is, an ended game keeps its
    // players attached (the mover may go on to start the next one).
    std::atomic<int32_t> moversInside{0};
    bool hasGPUEngines = false;
    int32_t idNumber;
    int32_t matchIndex = 0;
    int32_t bookMaxPly = 50;
    int32_t onlineMode = 0;
    int32_t deleteCountdown = 20;
    std::mutex moveMutex;
    std::mutex stateMutex;
    AnalyseMode analyseMode = AnalyseMode::onfly;
    bool analyseWhite = true, analyseBlack = true, analyseForward = true, analyseOtherSide = false;
    int64_t analyseFromPly = 0, analyseToPly = 0;
    int32_t blunderThreshold = 100;
    // A whole-game analysis replaces the evaluations a move already has
    // (read from a file or from an earlier analysis) only when this is set.
    bool analyseReplacesEvaluations = false;
    std::atomic<int32_t> timeOverExtra{0};
    GameConfig gameConfig;
    std::string startFen;
    std::vector<Hist> startMoves;

private:
    void _attachPlayer(Player* player, Side side);
    void updateGpuFlag();
    void writePlayerIdsIntoHistory();
    void afterMove(const MoveFull& move);
    void askOnlineAdjudication(const GameCallback::AdjudicateOnlineFunc& online,
                               std::function<void()> continuation);
    void playWithInfiniteTime(const Move& move);
    void crashEnd(bool blackStopped, bool whiteStopped);
    // The result of a game whose stopped[side] engines left it.
    Result stoppedPlayersResult(ResultType rt, const bool stopped[2]) const;
    void startNewGameForPlayers();
    BoardCore* copyBoardFor(BoardCore* given, PlayerPurpose purpose);
    void event(GameEvent e, const MoveFull& move = MoveFull::illegalMove);
    // Analysis mode (gameanalysis.cpp): the analyser's answer in a whole-game
    // analysis, and the move of the copy onto a side that is analysed.
    void analysis_takeAnswer(const Move& move, const std::string& moveText, double elapsed, int whiteMs,
                             int blackMs);
    bool analysis_walkToAnalysedSide();
    // The analysis copy (and the analyser) as they stand, read under the clean-up lock.
    BoardCore* analysis_copyNow(CompPlayer** walker = nullptr) const;
    int plyCount() const;
    bool takeBackToHumanTurn(int plies);
    // A game that was over or paused goes on from the ply taken back.
    void playOnAfterTakeBack(int plies);
    // Back to the clocks as they stood before the given ply, when that ply
    // was played on them; the record of that ply and later ones goes.
    void restoreClocksBeforePly(size_t ply);
    // Both clocks as they stood before each ply of the game was made
    // (indexed by ply, black 0, white 1; none for the plies the game was set
    // up with); guarded by moveMutex.
    std::vector<std::optional<std::array<double, 2>>> clockBeforePly;

    GameCallback callback;
    int32_t idx;
    BoardCore* board = nullptr;
    BoardCore* analysisBoard = nullptr;
    CompPlayer* analyser = nullptr;
    // Lets one of two racing clean-ups (the analyser's own thread ending an
    // analysis, the manager's tick) take the analyser and the copy.
    mutable std::mutex analysisCleanupMutex;
    // The analysers' watches (one an engine) and the failure that ended a
    // run; the tick and the analyser's thread both reach them.
    bool analysis_watch();
    void analysis_searchStarted();
    // Takes an analyser of these engines from the pool and starts it; false when none could be made.
    bool analysis_takeAnalyser();
    // The first failure of a run: a fresh analyser goes on from the same position.
    bool analysis_restart();
    mutable std::mutex analysisWatchMutex;
    std::vector<EngineWatch> analysisWatches;
    std::string analysisFailure;
    EngineRunGuard analysisGuard;
    std::vector<std::string> analysisEngineNames;
    mutable std::mutex probeMutex;
    std::map<const Book*, std::vector<BookMove>> probeMap;
    mutable std::mutex pgnTagMutex;
    std::vector<std::pair<std::string, std::string>> pgnReadTags;   // guarded by pgnTagMutex
    std::atomic<GameState> state{GameState::none};
    // Only the two slots: views read them while the manager detaches an ended
    // game's players on its thread. Nothing else is locked under it.
    mutable std::mutex playersMutex;
    Player* players[2] = {nullptr, nullptr};     // indexed by Side: black 0, white 1
    std::array<Player*, 2> playersCopy() const;
};

}  // namespace quorvel
