#pragma once
// Results of a set of games gathered by player, by ordered pair of players and
// by engine, and the plain-text report made from them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/enums.h"
#include "core/base/types.h"
#include "game/base/timecontroller.h"
#include "game/stats/matchdetail.h"
#include "game/tour/tourplayer.h"
#include "game/tour/tourtypes.h"

namespace quorvel {

class Game;

// Results of the first player of a key "A-B" against the second.
struct ScoreDetail {
    int32_t winCount = 0;
    int32_t drawCount = 0;
    int32_t lossCount = 0;
    std::string allResults;        // "1", "=", "0", or "-" for a game without result
    std::string finishedResults;   // the same without the "-" marks
};

// Technical figures of one engine, over moves with a non-zero node count.
struct EngineTechStats {
    int64_t nodeTotal = 0;
    int64_t depthTotal = 0;
    int64_t moveCount = 0;
    int64_t gameCount = 0;
    double timeTotal = 0;          // seconds
};

class TourStats {
public:
    using ProgressFunc = std::function<void(int64_t, const std::string&)>;

    // Up to this many players the report has Elo and the crosstable.
    static constexpr size_t fullReportPlayers = 999;

    TourStats() = default;
    virtual ~TourStats() = default;

    // The text report. keepRunning (null: never cleared) may be cleared by
    // another thread; the report then returns an empty text.
    virtual std::string createTournamentStats(ProgressFunc progress, const std::atomic<bool>* keepRunning);

    void resetAllStats();

    void updateTourStats(const Game* game, const TimeControllerRecord& tc);
    void updateTourStats(const std::string& white, const std::string& black, const Result& result,
                         const TimeControllerRecord& tc,
                         std::unordered_map<std::string, TourPlayer>& players,
                         std::set<std::string>& names);

    void addCrossScoreTable(const Game* game);
    static void addCrossScoreTable(const std::string& white, const std::string& black, ResultType result,
                                   std::unordered_map<std::string, ScoreDetail>& cross,
                                   std::unordered_map<std::string, MatchDetail>& details);
    // One game with a result (win, draw or loss) on the entries of its
    // players: c1 and d1 under "white-black", c2 and d2 under "black-white".
    static void addCrossScore(ResultType result, ScoreDetail& c1, ScoreDetail& c2, MatchDetail& d1, MatchDetail& d2);

    ScoreDetail scoreBetweenPlayers(std::string a, std::string b);
    std::vector<TourPlayer> getTourPlayerList();
    // Columns 0..8: name, games, wins, draws, losses, score, elo, +, -.
    static void sortTourPlayers(std::vector<TourPlayer>& players, int column, bool smallerFirst);
    EngineTechStats* getStats(const std::string& engineName);
    void setupAllElos();

    // Runs `edit` on the crosstable and its match details under the lock the
    // report takes, so that callers hold no lock of their own.
    template <class Edit>
    void editCrossTables(Edit edit)
    {
        std::lock_guard<std::mutex> lock(mutex);
        edit(crossTable, matchDetailMap);
    }

    std::unordered_map<std::string, EngineTechStats> engineStatsMap;
    std::unordered_map<std::string, TourPlayer> playerMap;
    std::set<std::string> playerNames;
    std::mutex mutex;
    std::unordered_map<std::string, ScoreDetail> crossTable;
    std::unordered_map<std::string, MatchDetail> matchDetailMap;

    // Written by the console thread and the tick thread.
    std::atomic<bool> calcElo{true};
    int32_t eloOffset = 0;
    std::string eloOffsetName;
    int32_t crosstableScore = 0;   // 0 points, 1 finished marks, 2 all marks
    ScoreResultType scoreType = ScoreResultType::point;
    ScoreResultType wdlType = ScoreResultType::point;
    bool resumable = true;
    bool distinguishRemotes = true;

private:
    void computeElos(const std::atomic<bool>* keepRunning);
};

}  // namespace quorvel
