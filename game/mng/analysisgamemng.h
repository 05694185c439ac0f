#pragma once
// The program's game manager: the base manager plus the analysis games that
// tools run, grouped by the job that owns them, so that a job can give all of
// its games back at once.
//
// Lock order: analysisMutex first, then a game's callback locks or the base
// manager's gameListMutex. returnGame is called under gameListMutex by the
// tick and takes analysisMutex, so nothing may take gameListMutex while it
// holds analysisMutex, and listeners of returned games must not call back
// into these operations.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/mng/gamemng.h"

namespace quorvel {

// The job that owns a group of analysis games.
enum class AnalysisTask : int32_t {
    testSuite = 0
};

struct AnalysisGameRecord {
    std::string engineName;     // the engine configuration the game analyses with
    Game* game = nullptr;       // owned by the manager's game list
};

class AnalysisGameMng : public GameMng {
public:
    AnalysisGameMng() = default;
    // The tick must stop before the task records go.
    ~AnalysisGameMng() override { stopTicking(); }

    // Forgets the game's record (in every task), then the base manager
    // returns it. Null is ignored.
    void returnGame(Game* game) override;

    // Files a game under a task; null games are refused.
    bool analysisGames_add(AnalysisTask task, const std::string& engineName, Game* game);
    // Stops and returns every game of the task and drops its records; the
    // number of records the task had.
    int analysisGames_returnGames(AnalysisTask task);
    // Records of a task (0 when it has none).
    int analysisGames_size(AnalysisTask task) const;

    Game* onFlyGame = nullptr;
    mutable std::mutex analysisMutex;
    // A task has an entry only while it has a record.
    std::map<AnalysisTask, std::vector<std::unique_ptr<AnalysisGameRecord>>> analysisGames;

private:
    // A game is computing while its analysing engine searches.
    static bool isComputing(const Game* game);
};

}  // namespace quorvel

// The game manager of the program (normal, analysis and analyser games).
extern quorvel::AnalysisGameMng gameMng;
