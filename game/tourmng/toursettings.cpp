// The tournament settings file: the game manager's part, the tournament
// definition, then the tournament manager's own keys in "base".
#include <algorithm>

#include <json/json.h>

#include "core/base/helpers.h"
#include "core/base/jsonfields.h"
#include "core/report/report.h"
#include "game/tour/tourhooks.h"
#include "game/tourmng/tourmng.h"

namespace quorvel {

namespace {

// 0, 1 or 2; anything else (and a missing key) is 0.
int32_t modeOf(const Json::Value& base, const char* key)
{
    // One of these values is cast to an enum, so a number such as 5 or -1 from an edited file must
    // not get through.
    const int v = JsonFields::intOf(base, key, 0);
    return v >= 0 && v <= 2 ? v : 0;
}

}  // namespace

// False means that the tournament cannot be started from this file, not that nothing was loaded:
// from the second check on, the settings have already been taken over.
bool TourMng::parseJsonAfterLoading(Json::Value& json)
{
    // Read whole even when refused: the window keeps and saves what it read.
    const bool gameOk = GameMng::parseJsonAfterLoading(json);
    if (!json.isObject()) return false;

    // Cleared before loading, or the players of a second file would be added to those of the
    // first.
    participantList.clear();
    inclusivePlayers.clear();
    TourMngData::loadJson(json);
    shareTimeControl();

    if (json.isMember("base") && json["base"].isObject()) {
        const Json::Value& base = json["base"];
        // Within "base" a missing key puts most settings back to their default, while the score
        // type and both concurrency values keep what they had. Without "base" none of them
        // changes.
        crosstableScore = modeOf(base, "crosstableScore");
        wdlType = static_cast<ScoreResultType>(modeOf(base, "wdlType"));
        resumable = JsonFields::boolOf(base, "resumable", true);
        eloOffset = JsonFields::intOf(base, "eloOffset", 0);
        eloOffsetName = JsonFields::textOf(base, "eloOffsetName");
        if (base.isMember("scoreType") && base["scoreType"].isString()) {
            scoreType = string2ScoreResultType(base["scoreType"].asString());
        }
        // Zero or a negative number becomes 1, so at least one game can run.
        concurrency = std::max(1, JsonFields::intOf(base, "concurrency", concurrency));
        concurrencyThreads = JsonFields::boolOf(base, "concurrencyThreads", concurrencyThreads);
    }

    if (!gameOk) return false;

    // The window keeps its settings and shows the list; a console run
    // must not play a field other than the one named.
    if (!playerErrors.empty() && consoleMode) {
        std::string text;
        for (const auto& e : playerErrors) text += (text.empty() ? "" : "; ") + e;
        report(ReportKind::error, "Error: the tournament cannot be played with these players: " + text + ".");
        return false;
    }

    if (participantList.size() < 2) {
        if (consoleMode || tourHooks().isVerbose()) {
            report(ReportKind::error,
                   "Error: number of players in parametter \"players\" is not enough for a tournament!");
        }
        return false;
    }
    // The window may show a tournament whose type is still to be chosen; a console run has nobody
    // to choose it.
    if (type == TourType::unknown && consoleMode) {
        report(ReportKind::error,
               "Error: missing parametter \"type\" or it is incorrect (should be \"roundrobin\", \"knockout\")!");
        return false;
    }

    // Just the empty paths are filled in, so paths given in the file stand.
    if (pgnLogPath.empty()) pgnLogPath = pathBesideJsonFile("tourgames.pgn");
    if (dbLogPath.empty()) dbLogPath = pathBesideJsonFile("tourdb.kelbo.db3");
    if (engineLogPath.empty()) engineLogPath = pathBesideJsonFile("logengins.txt");

    // Two engines play in each game: 4 games at once mean 8 engines.
    const int64_t engines = 2 * static_cast<int64_t>(concurrency);
    int64_t threads = 1, memory = 0;
    {
        std::lock_guard<std::mutex> guard(overrideMutex);
        if (overrideMode) {
            // Without the override the need of an engine is taken as one thread and no memory, so
            // the warnings give a lower bound. They do not stop the loading.
            threads = std::max(1, overrideThreads);
            memory = overrideMemory;
        }
    }
    const int64_t cores = getNumberOfCores();
    if (threads * engines >= cores) {
        printText("Warning: concurrent engines (" + std::to_string(engines) + ") may use from " +
                  std::to_string(threads * engines) + " threads, more than the number of computer cores (" +
                  std::to_string(cores) + ")");
    }
    // Three quarters of the memory in MB: 17179869184 bytes are 16384 MB, giving a limit of 12288.
    // Eight engines with 2048 MB each need 16384 and bring the warning.
    const int64_t memoryMb = static_cast<int64_t>(getMemorySize() / 1048576 * 3 / 4);
    if (memory * engines >= memoryMb) {
        printText("Warning: concurrent engines (" + std::to_string(engines) + ") may use from " +
                  std::to_string(memory * engines) + " MB memory");
    }
    return true;
}

Json::Value TourMng::createJsonForSaving()
{
    shareTimeControl();
    Json::Value obj = GameMng::createJsonForSaving();
    addJson(obj);

    // "base" may already hold keys written by the calls above, so it is taken over and extended;
    // starting from an empty object would lose them.
    Json::Value base = obj.isMember("base") && obj["base"].isObject() ? obj["base"] : Json::Value(Json::objectValue);
    base["concurrency"] = concurrency;
    base["concurrencyThreads"] = concurrencyThreads;
    base["crosstableScore"] = crosstableScore;
    base["wdlType"] = static_cast<int>(wdlType);
    base["eloOffset"] = eloOffset;
    base["eloOffsetName"] = eloOffsetName;
    base["scoreType"] = scoreResultType2String(scoreType);
    base["resumable"] = resumable;
    obj["base"] = base;
    return obj;
}

}  // namespace quorvel
