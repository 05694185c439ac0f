#pragma once
// Engine auto-detection: scans a folder (with its subfolders) for programs
// no configuration uses yet, re-probes the configured engines, or probes one
// prepared configuration.  Several probes run at once on the job's own 20 ms
// timer; the programs that prove to be engines are merged into configMng,
// which is saved (or handed over for merging on another thread).  The
// completion, hand-over and progress callbacks run on the job's timer thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/base/obj.h"
#include "core/base/ticktimer.h"
#include "engine/config/config.h"

namespace quorvel {

class JsonEngine;

class JsonMaker : public Obj, public Tickable {
public:
    using CompletionFunc = std::function<void(const std::vector<Config>& results)>;
    using ProgressFunc = std::function<void(int done, int total)>;
    // The protocol a one-engine run is trying now, from the timer's thread.
    using StageFunc = std::function<void(Protocol trying)>;

    JsonMaker();
    ~JsonMaker() override;
    JsonMaker(const JsonMaker&) = delete;
    JsonMaker& operator=(const JsonMaker&) = delete;

    const char* className() const override { return "JsonMaker"; }
    bool isValid() const override { return true; }
    std::string toString() const override { return std::string(); }
    void tickWork() override;

    void build(const std::string& folder, int concurrency);
    void updateConfigs(int concurrency);
    void build(Config* config);
    void kickStart();
    void completed();
    void shutdown();

    bool isRunning() const { return state == stateRunning; }
    // No run was ever started: build found nothing new to probe.
    bool neverRan() const { return state == stateNeverRun; }
    int getState() const { return state; }
    int getDone() const { return done; }
    int getTotal() const { return total; }
    const std::vector<Config>& getResults() const { return results; }
    const std::string& lastFolder() const { return folder; }
    // Whether the last run that ended saved every file it had to write.
    bool wroteFiles() const { return filesWritten; }

    static std::vector<std::string> listExcecutablePaths(const std::string& folder);
    static bool isRunable(const std::string& path);

    static const std::set<std::string> skippedExtensions;
    static const std::set<std::string> skippedNames;
    static const char* const tournamentTemplate;

    enum State : int32_t { stateNeverRun = 0, stateRunning = 1, stateStopped = 2 };
    static constexpr int64_t noTimerId = 12345;

    CompletionFunc completionFunc;
    // When set, takes the sorted results in place of the merge into
    // configMng and of completionFunc: the listed configurations are then
    // changed only where the receiver merges them (merge, saveConfigs).
    CompletionFunc handOverFunc;
    static void merge(const std::vector<Config>& found);
    // Saves configMng, reporting a failure; false then.
    static bool saveConfigs();
    ProgressFunc progressFunc;
    StageFunc stageFunc;
    // Called last at the end of a run, after every file was written (the
    // console mode ends the program there).
    std::function<void()> finishedFunc;
    int32_t idleLimit = 15000;
    int32_t concurrency = 4;
    std::string tournamentPath;
    std::string enginesPath;

private:
    void clearCandidates();
    void onProbeResult(const Config& candidate, Config* result);
    bool writeTournamentFile() const;
    void removeTimerEvent();
    void destroyProbes();

    std::atomic<int32_t> state{stateNeverRun};
    int32_t idleTicks = 0;
    int32_t done = 0;
    int32_t total = 0;
    Protocol stageTold = Protocol::none;
    std::vector<Config*> candidates;
    std::set<const Config*> ownedCandidates;
    std::vector<JsonEngine*> running;
    std::vector<Config> results;
    std::unique_ptr<TickTimer> timer;
    // Held by every tick, so a shutdown returns only after the tick in
    // progress (and its callbacks) ended.
    std::recursive_mutex workMutex;
    int64_t timerId = noTimerId;
    std::string folder;
    std::atomic<bool> filesWritten{false};
};

// The engines folder beside the program's executable.
extern const char* const enginesFolderName;     // "qvg-engines"

// Start-up work on the engines folder: drops configurations of that folder
// whose program vanished (saving the list when any was), then detects the
// new engines there with the given detector (concurrency 2).  True when a
// detection run started.
bool installFolderEngines(JsonMaker& detector, const std::string& folder, int concurrency = 2);

// The console mode's detection ("-u -d FOLDER -c N"): finds the engines of
// the folder, merges them into configMng and saves it to enginesPath (its own
// path when empty, else "quorvelengines.json" in the working folder), writes
// the tournament file at tourPath when that is set, then calls finished on
// the detector's thread, telling whether every file was written.  A folder
// with no new engine probes nothing: the files are written at once, as after
// a run that found nothing, and finished is called on the caller's thread.
// The detector lives until the process ends, so finished may end the program.
void consoleDetectEngines(const std::string& folder, int concurrency, const std::string& enginesPath,
                          const std::string& tourPath, std::function<void(bool written)> finished);
// Stops the console detector (console "quit"); harmless when none runs.
void consoleDetectShutdown();

}  // namespace quorvel
