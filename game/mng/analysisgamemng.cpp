/*
 * Keeps the per-task records in step with the base manager's game list. A game filed under a task
 * loses its record either when that one game is returned or when the whole task is handed back,
 * and both paths end in GameMng::returnGame. The records point to games without owning them.
 */
#include "game/mng/analysisgamemng.h"

#include <iterator>

#include "engine/driver/engine.h"
#include "engine/player/compplayer.h"

quorvel::AnalysisGameMng gameMng;

namespace quorvel {

bool AnalysisGameMng::isComputing(const Game* game)
{
    // The cast gives null for a null analyser or one that is not an Engine, and both count as not
    // computing.
    const auto engine = game ? dynamic_cast<const Engine*>(game->getAnalyser()) : nullptr;
    return engine && engine->isComputing();
}

void AnalysisGameMng::returnGame(Game* game)
{
    if (!game) return;
    {
        std::lock_guard<std::mutex> guard(analysisMutex);
        for (auto it = analysisGames.begin(); it != analysisGames.end();) {
            auto& records = it->second;
            for (auto r = records.begin(); r != records.end(); ++r) {
                if ((*r)->game && (*r)->game->getIdNumber() == game->getIdNumber()) {
                    records.erase(r);
                    break;
                }
            }
            // erase hands back the following entry, so the loop can go on after a task that lost
            // its last record is dropped.
            it = records.empty() ? analysisGames.erase(it) : std::next(it);
        }
    }
    GameMng::returnGame(game);
}

bool AnalysisGameMng::analysisGames_add(AnalysisTask task, const std::string& engineName, Game* game)
{
    if (!game) return false;
    auto record = std::make_unique<AnalysisGameRecord>();
    record->engineName = engineName;
    record->game = game;
    std::lock_guard<std::mutex> guard(analysisMutex);
    analysisGames[task].push_back(std::move(record));
    return true;
}

int AnalysisGameMng::analysisGames_returnGames(AnalysisTask task)
{
    std::lock_guard<std::mutex> guard(analysisMutex);
    auto it = analysisGames.find(task);
    if (it == analysisGames.end()) return 0;
    const int count = static_cast<int>(it->second.size());
    for (auto& record : it->second) {
        Game* game = record->game;
        if (!game) continue;
        if (isComputing(game)) game->stop();
        // The qualified call bypasses the override, which would lock analysisMutex again on the
        // thread that already holds it.
        GameMng::returnGame(game);
    }
    analysisGames.erase(it);
    return count;
}

int AnalysisGameMng::analysisGames_size(AnalysisTask task) const
{
    std::lock_guard<std::mutex> guard(analysisMutex);
    auto it = analysisGames.find(task);
    return it == analysisGames.end() ? 0 : static_cast<int>(it->second.size());
}

}  // namespace quorvel
