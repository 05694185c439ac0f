/*
 * Probes executables, or configurations already listed, to find chess engines, then stores what it
 * finds in the engine list and writes the engines file and, if asked, a tournament file. The build
 * and updateConfigs calls fill a queue of candidates, and kickStart resets the counters and
 * registers a 20 ms timer event. From then on tickWork moves the probes along, starts new ones and
 * collects results until queue and probes are both empty, when completed sorts, merges and saves.
 * The job's state is guarded by one recursive mutex, because these steps call one another and run
 * callbacks while holding it.
 */
#include "engine/detect/jsonmaker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>

#include <json/json.h>

#include "core/base/helpers.h"
#include "core/base/jsonable.h"
#include "core/base/jsonsavable.h"
#include "core/report/report.h"
#include "engine/configs/configmng.h"
#include "engine/detect/jsonengine.h"

namespace quorvel {

// Looked up by isRunable without the dot and in lower case. An entry must itself be lower case and
// at most four characters long, since longer suffixes are not looked up.
const std::set<std::string> JsonMaker::skippedExtensions = {
    "txt", "pdf", "ini", "db", "mak", "def", "prj", "sln", "dat", "htm", "html", "xml", "json", "doc",
    "docx", "rtf", "md", "md5", "log", "bk", "jpg", "jpeg", "gif", "png", "bmp", "ico", "rc", "rb",
    "zip", "7z", "rar", "arj", "gz", "tgz", "bok", "pgn", "lrn", "epd", "rtbw", "rtbz", "cp4", "atbw",
    "atbz", "emd", "cmp", "h", "hpp", "c", "cpp", "cc", "java", "bas", "o", "obj", "bat", "bin", "exe",
    "dll"
};

const std::set<std::string> JsonMaker::skippedNames = { "makefile", "readme", "license" };

// Defaults for writeTournamentFile, which adds them only where the user's file has no value. That
// function reaches into "logs" for the "engine", "pgn" and "result" paths and puts the working
// folder before them, so these keys and the relative paths must stay as they are. The text has to
// remain valid JSON, because the result of parsing it is not checked.
const char* const JsonMaker::tournamentTemplate = R"({
    "base": {
        "concurrency": 2,
        "event": "Computer event",
        "games per pair": 2,
        "swap pair sides": true,
        "guide": "type: roundrobin, knockout, swiss; event, site for PGN tags; shuffle: random players for roundrobin or swiss",
        "ponder": false,
        "resumable": true,
        "shuffle players": false,
        "site": "Somewhere on Earth",
        "swiss rounds": 6,
        "type": "roundrobin"
    },
    "engine configurations": {
        "path": "",
        "update": false
    },
    "inclusive players": {
        "guide": "matches are counted with players in this list only; side: white, black, any",
        "mode": false,
        "players": [],
        "side": "black"
    },
    "logs": {
        "engine": {
            "game title surfix": true,
            "guide": "one file: if false, games are stored in multi files using game indexes as surfix; game title surfix: use players names, results for file name surfix, affective only when 'one file' is false; separate by sides: each side has different logs",
            "mode": true,
            "one file": false,
            "path": "logengine.txt",
            "separate by sides": false,
            "show time": true
        },
        "pgn": {
            "game title surfix": true,
            "guide": "one file: if false, games are stored in multi files using game indexes as surfix; game title surfix: use players names, results for file name surfix, affective only when 'one file' is false; rich info: log more info such as scores, depths, elapses",
            "mode": true,
            "one file": true,
            "path": "games.pgn",
            "rich info": false
        },
        "result": {
            "mode": true,
            "path": "logresult.txt"
        }
    },
    "openings": {
        "base": {
            "guide": "seed for random, -1 completely random; select types: samepair: same opening for a pair, same2gamepair: same opening for 2 swapped-sides games of a pair, allnew: all games use different openings, allone: all games use one opening, from 'allone fen' or 'allone san moves' or books",
            "seed": -1,
            "select type": "allnew"
        },
        "books": [
            {
                "mode": false,
                "path": "",
                "type": "epd"
            },
            {
                "mode": false,
                "path": "",
                "type": "pgn"
            },
            {
                "guide": "maxply: ply to play; top100: percents of top moves (for a given position) to select ranndomly an opening move, 0 is always the best",
                "maxply": 12,
                "mode": false,
                "path": "",
                "top100": 20,
                "type": "polyglot"
            }
        ]
    },
    "endgames": {
        "guide": "syzygypath used for both 'override options' and 'game adjudication'",
        "syzygypath": ""
    },
    "game adjudication": {
        "mode": true,
        "guide": "finish and adjudicate result; set game length zero to turn it off; tablebase path is from endgames",
        "draw if game length over": 500,
        "tablebase max pieces": 7,
        "tablebase": true
    },
    "override options": {
        "base": {
            "guide": "threads (cores), memory (hash), syzygypath (from endgames) will overwrite for any relative options (both UCI and Winboard), memory in MB, set zero/empty to disable them; options will relplace engines' options which are same names and types, 'value' is the most important, others ignored; to avoid some options from specific engines being overridden, add and set field 'overridable' to false for them",
            "mode": true,
            "threads": 1,
            "memory": 64
        },
        "options": [
            {
                "default": 2,
                "max": 100,
                "min": 1,
                "name": "SyzygyProbeDepth",
                "type": "spin",
                "value": 1
            },
            {
                "default": false,
                "name": "Syzygy50MoveRule",
                "type": "check",
                "value": true
            },
            {
                "default": 6,
                "max": 7,
                "min": 0,
                "name": "SyzygyProbeLimit",
                "type": "spin",
                "value": 7
            }
        ]
    },
    "players": [
        "stockfish",
        "fruit",
        "crafty",
        "gaviota-1.0"
    ],
    "time control": {
        "guide": "unit's second; time: could be a real number (e.g. 6.5 for 6.5s) or a string (e.g. '2:10:30' for 2h 20m 30s); mode: standard, infinite, depth, movetime; margin: an extra delay time before checking if time's over",
        "increment": 0.5,
        "margin": 0.8,
        "mode": "standard",
        "moves": 40,
        "time": 6.5
    }
}
)";

namespace {

// Uses the same key as the engine list, so that sorting ignores letter case just as the list's
// lookup does.
std::string lowerName(const Config& config)
{
    return ConfigMng::toKey(config.name);
}

}  // namespace

JsonMaker::JsonMaker() : timer(new TickTimer())
{
}

// The order matters. The timer goes before workMutex is taken, because destroying it joins its
// thread, and a tick on that thread may be waiting for the same mutex. Once the thread is gone
// nothing can tick a probe while it is deleted. For the same reason the object must not be
// destroyed from its own timer thread.
JsonMaker::~JsonMaker()
{
    shutdown();
    timer.reset();
    std::lock_guard<std::recursive_mutex> guard(workMutex);
    destroyProbes();
    clearCandidates();
}

bool JsonMaker::isRunable(const std::string& path)
{
    if (!isExecutable(path)) return false;
    const auto dot = path.rfind('.');
    if (dot != std::string::npos) {
        std::string suffix = path.substr(dot + 1);
        // The last dot may belong to a folder or a version number. For "/a.b/engine" the suffix is
        // "b/engine", eight characters, and is not looked up; for "gaviota-1.0" it is "0", which
        // is not in the set, so both pass. "Notes.PDF" gives "pdf" and is refused.
        if (suffix.size() <= 4) {
            toLower(suffix);
            if (skippedExtensions.count(suffix)) return false;
        }
    }
    std::string name = getFileName(path);
    toLower(name);
    return skippedNames.count(name) == 0;
}

// The folder is expanded first, so the paths have the form that build stores as commands and later
// compares with those already listed.
std::vector<std::string> JsonMaker::listExcecutablePaths(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& path : listdir(getFullPath(folder.c_str()))) {
        if (isRunable(path)) paths.push_back(path);
    }
    return paths;
}

// Deletes only what this class allocated; a configuration passed to build(Config*) stays the
// caller's. Both containers are emptied together, so that no old address can mark a later object
// as owned.
void JsonMaker::clearCandidates()
{
    for (Config* config : candidates) {
        if (ownedCandidates.count(config)) delete config;
    }
    candidates.clear();
    ownedCandidates.clear();
}

// Called with workMutex held, so no tick is using the probes meanwhile.
void JsonMaker::destroyProbes()
{
    // A probe may still have a live engine after a shutdown: its engines are
    // killed first, and their destructors wait for their process threads.
    for (JsonEngine* probe : running) {
        // Abandoning a probe reports nothing, so onProbeResult is not called for it.
        probe->abandon();
        delete probe;
    }
    running.clear();
}

// Queues the runnable files of a folder that the list does not know yet. With an empty folder
// name, no runnable file or nothing new, no run is started and no callback comes, so callers have
// to check afterwards whether one is going.
void JsonMaker::build(const std::string& folder_, int concurrency_)
{
    folder = folder_;
    concurrency = concurrency_;
    if (folder.empty()) return;

    const std::vector<std::string> paths = listExcecutablePaths(folder);
    if (paths.empty()) return;

    std::lock_guard<std::recursive_mutex> guard(workMutex);
    clearCandidates();
    configMng.setDetectionMode(true);

    // Commands of the engines already listed, compared as exact strings. Their programs are not
    // probed again, which leaves the user's settings for them alone.
    std::set<std::string> known;
    for (const Config* config : configMng.configList(ChessVariant::unknown,
                                                     { ConfigSelection::uci, ConfigSelection::wb,
                                                       ConfigSelection::mix })) {
        if (!config->command.empty()) known.insert(config->command);
    }

    for (const auto& path : paths) {
        if (known.count(path)) continue;
        auto* config = new Config();
        config->command = path;
        config->workingFolder = getFolder(path);
        config->createRandomColor();
        config->detailsPending = false;
        // Leaves the protocol open, so that the probe tries UCI first and then WinBoard. A
        // candidate with a protocol already set gets only that one try.
        config->protocol = Protocol::none;
        candidates.push_back(config);
        ownedCandidates.insert(config);
    }

    printText("JsonMaker::build, configVec.size: " + std::to_string(candidates.size()));
    if (!candidates.empty()) kickStart();
}

// Probes the listed engines again. Each copy keeps its command, so merge recognises the result as
// the same program and updates the entry instead of giving it a new name. Unlike build for a
// folder, this starts a run even with nothing to probe, and that run completes on its first tick.
void JsonMaker::updateConfigs(int concurrency_)
{
    std::lock_guard<std::recursive_mutex> guard(workMutex);
    concurrency = concurrency_;
    configMng.setDetectionMode(true);
    clearCandidates();
    // Copies taken here, on the caller's thread: the listed ones may be
    // edited there while the probes run.
    for (const Config* listed : configMng.configList(ChessVariant::unknown, { ConfigSelection::uci, ConfigSelection::wb,
                                                                               ConfigSelection::mix })) {
        auto* copy = new Config(*listed);
        candidates.push_back(copy);
        ownedCandidates.insert(copy);
    }
    kickStart();
}

// Probes one configuration, which stays the caller's and must live until tickWork has copied it
// into a probe. Null gives an empty run that still completes. The concurrency of an earlier call
// stays in force.
void JsonMaker::build(Config* config)
{
    std::lock_guard<std::recursive_mutex> guard(workMutex);
    clearCandidates();
    if (config) candidates.push_back(config);
    kickStart();
}

// Starts a run over the queued candidates. The old timer event and any probes left from an earlier
// run go first, so that two events never drive the same job. The callers already hold workMutex,
// which is one reason it is recursive.
void JsonMaker::kickStart()
{
    std::lock_guard<std::recursive_mutex> guard(workMutex);
    removeTimerEvent();
    destroyProbes();

    printText(" executable file number: " + std::to_string(candidates.size()) + ", concurrency: "
              + std::to_string(concurrency) + "\n");
    done = 0;
    total = static_cast<int>(candidates.size());
    // A probe turns an open protocol into UCI, so it does not report none itself, and the first
    // stage of a run always counts as a change.
    stageTold = Protocol::none;
    idleTicks = 0;
    results.clear();
    state = stateRunning;

    const auto period = std::chrono::milliseconds(20);
    // The event holds a plain pointer to this object, so it has to be removed before the object
    // goes.
    timerId = static_cast<int64_t>(timer->add(TickTimer::Clock::now() + period,
                                              [this](size_t) { tick(); }, period));
}

// Can be called repeatedly: the id is reset after the removal, so an event is not removed twice.
void JsonMaker::removeTimerEvent()
{
    if (timerId != noTimerId) {
        timer->remove(static_cast<size_t>(timerId));
        timerId = noTimerId;
    }
}

// The state changes before the lock is taken, so a tick still waiting for the mutex returns at its
// state check. Taking the lock then waits for a tick in progress. Probes and candidates stay where
// they are until the next kickStart or the destructor.
void JsonMaker::shutdown()
{
    state = stateStopped;
    std::lock_guard<std::recursive_mutex> guard(workMutex);
    removeTimerEvent();
}

void JsonMaker::tickWork()
{
    std::lock_guard<std::recursive_mutex> guard(workMutex);
    if (state != stateRunning) return;

    // The counter goes back to zero when a probe starts or reports, so it measures ticks in which
    // neither happened. With a limit of 3, the fourth quiet tick ends the run. What was found
    // until then is still handed on by completed.
    if (idleTicks++ >= idleLimit) {
        printText("Error: idle too long. Force to quit!");
        completed();
        return;
    }

    // Finished probes are gathered here and removed after the loop, because erasing from running
    // while iterating over it would invalidate the iterator.
    std::vector<JsonEngine*> due;
    for (JsonEngine* probe : running) {
        probe->tickWork();
        // Stages are told only for a run with a single candidate, and once per change, for example
        // UCI and later WinBoard when the first try got no answer.
        if (total == 1 && stageFunc && probe->isRunning() && probe->getProtocol() != stageTold) {
            stageTold = probe->getProtocol();
            stageFunc(stageTold);
        }
        // The delay counts down only once the probe has finished, since the first condition guards
        // the decrement. Starting at 50, the probe becomes due on its 50th check, about one second
        // at 20 ms a tick. Progress therefore counts removed probes, not reported results.
        if (probe->isFinished() && probe->deleteDelay-- <= 1) {
            ++done;
            due.push_back(probe);
        }
    }

    if (!due.empty()) {
        if (progressFunc) progressFunc(done, total);
        for (JsonEngine* probe : due) {
            running.erase(std::find(running.begin(), running.end(), probe));
            delete probe;
        }
    }

    // At most one probe starts per tick, which spreads the process starts out. Candidates are
    // taken from the back; completed sorts the results, so this order does not show. Concurrency
    // must be at least 1, or no probe starts and the run ends only at the idle limit.
    if (!candidates.empty() && static_cast<int>(running.size()) < concurrency) {
        idleTicks = 0;
        Config* candidate = candidates.back();
        candidates.pop_back();
        auto* probe = new JsonEngine(*candidate);
        // The probe has copied the configuration by now, so an owned candidate can go at once. For
        // one that belongs to the caller, erase returns 0 and it is left alone.
        if (ownedCandidates.erase(candidate)) delete candidate;
        running.push_back(probe);
        // The callback comes from inside the probe's own tickWork, so the probe is alive and
        // workMutex is held when it runs.
        probe->kickStart([this, probe](Config* result) { onProbeResult(probe->getConfig(), result); });
    }

    if (candidates.empty() && running.empty()) completed();
}

// The candidate is needed for the message, because a program that is not an engine comes with a
// null result.
void JsonMaker::onProbeResult(const Config& candidate, Config* result)
{
    idleTicks = 0;
    if (!result) {
        printText("  not an engine: " + candidate.command);
        return;
    }
    if (result->name.empty() || result->name.find("<<<") != std::string::npos) {
        result->name = result->idName.empty() ? getFileNameAndExt(result->command) : result->idName;
    }
    printText("OK, an engine detected: " + result->name + ", " + nameFromProtocol(result->protocol));
    // Stored as a copy, since the result lives inside the probe's engine and is destroyed with it.
    results.push_back(*result);
}

// Ends a run in one of three ways. With handOverFunc set, the results go to it and nothing is
// merged or written here. With completionFunc set, they are merged and the engines file is saved,
// but no tournament file is written. Otherwise the tournament file, if wanted, and the engines
// file are both written. The callbacks run with workMutex held, so they may call back into this
// object from the same thread, while other threads wait.
void JsonMaker::completed()
{
    std::lock_guard<std::recursive_mutex> guard(workMutex);
    state = stateStopped;
    removeTimerEvent();

    printText("All engines / executable files are checked, finishing! Total engines: "
              + std::to_string(results.size()));

    std::stable_sort(results.begin(), results.end(),
                     [](const Config& a, const Config& b) { return lowerName(a) < lowerName(b); });

    if (handOverFunc) {
        handOverFunc(results);
        if (finishedFunc) finishedFunc();
        return;
    }
    merge(results);

    bool written = true;
    auto saveEngines = [&written] {
        if (saveConfigs()) return;
        written = false;
    };
    if (completionFunc) {
        saveEngines();
        completionFunc(results);
    } else {
        if (!tournamentPath.empty() && !writeTournamentFile()) {
            written = false;
            report(ReportKind::systemError,
                   "Error: cannot write the tournament file " + tournamentPath + ": " + std::strerror(errno));
        }
        // Has to come before the save, which writes to the list's current path. An empty
        // enginesPath leaves that path as it was.
        if (!enginesPath.empty()) configMng.setJsonPath(enginesPath);
        saveEngines();
    }
    // Set before finishedFunc runs, because the console's callback asks wroteFiles() for the
    // outcome.
    filesWritten = written;
    if (finishedFunc) finishedFunc();
}

void JsonMaker::merge(const std::vector<Config>& found)
{
    // The programs already listed before these results: an engine found
    // elsewhere under one of their names must not overwrite the user's
    // command and option values, so it gets a name of its own.
    std::map<std::string, std::string> listedCommands;
    for (const Config* config : configMng.configList(ChessVariant::unknown)) {
        listedCommands[ConfigMng::toKey(config->name)] = config->command;
    }
    for (const Config& result : found) {
        auto* config = new Config(result);
        if (config->fullName.empty()) config->fullName = config->name;
        const auto listed = listedCommands.find(ConfigMng::toKey(config->name));
        // A result with the same command as the listed entry keeps its name, and insert updates
        // that entry in place. With "Fruit" listed for /a/fruit, a find at /b/fruit becomes "Fruit
        // (2)", or "Fruit (3)" if that name is taken too. The empty name makes the loop run at
        // least once.
        if (listed != listedCommands.end() && !listed->second.empty() && listed->second != config->command) {
            const std::string taken = config->name;
            std::string name;
            for (int n = 2; name.empty() || configMng.isNameExistent(name); ++n) {
                name = taken + " (" + std::to_string(n) + ")";
            }
            config->name = name;
            // The full name follows only when it was the same as the short one; a distinct full
            // name is kept.
            if (config->fullName == taken) config->fullName = name;
        }
        // The list now owns the object and may already have destroyed it by merging it into an
        // entry, so config must not be used after this call.
        configMng.insert(config, true);
    }
}

bool JsonMaker::saveConfigs()
{
    if (configMng.save()) return true;
    report(ReportKind::systemError,
           "Error: cannot write the engines file " + configMng.getJsonPath() + ": " + std::strerror(errno));
    return false;
}

// Combines the user's existing file with the template, then sets what this run decides: the
// engines path and the players. A file that cannot be read counts as empty, so the outcome is then
// the template with those values.
bool JsonMaker::writeTournamentFile() const
{
    Json::Value root;
    if (!JsonSavable::loadFromJsonFile(tournamentPath, root, false)) root = Json::Value();

    Json::Value templ;
    JsonSavable::loadFromJsonString(tournamentTemplate, templ, false);
    const std::string prefix = currentWorkingFolder() + "/";
    // The prefix goes on the template before the merge, so only default paths get it: in /work,
    // "games.pgn" becomes "/work/games.pgn". Paths the user's file already has stay untouched.
    for (const char* log : { "engine", "pgn", "result" }) {
        Json::Value& path = templ["logs"][log]["path"];
        path = prefix + path.asString();
    }

    // Valid JSON may still be an array or a plain value at the top, and looking up members by name
    // needs an object.
    if (!root.isObject()) root = Json::Value(Json::objectValue);
    Jsonable::merge(root, templ, JsonMerge::keepExisting);

    Json::Value configs = root["engine configurations"];
    if (!configs.isObject()) configs = Json::Value(Json::objectValue);
    configs["path"] = enginesPath;
    if (!configs.isMember("update")) configs["update"] = false;
    root["engine configurations"] = configs;

    Json::Value players(Json::arrayValue);
    std::string last;
    for (const Config& result : results) {
        // Relies on the results being sorted by name: "Crafty", "Crafty", "Fruit" gives two
        // players. The check for an empty array lets the first name through whatever it is.
        if (!players.empty() && result.name == last) continue;
        players.append(result.name);
        last = result.name;
    }
    // A run that found nothing new keeps the players the file already names.
    if (!players.empty() || !root["players"].isArray()) root["players"] = players;

    return JsonSavable::saveToJsonFile(tournamentPath, tournamentPath + ".bk", root, true);
}

// ---- start-up and console detection ----

const char* const enginesFolderName = "qvg-engines";

// Entries whose programs are gone are dropped first and the list saved, so that build compares the
// folder with an up-to-date list. The return value tells whether a run is in progress; its results
// arrive later, from the timer.
bool installFolderEngines(JsonMaker& detector, const std::string& folder, int concurrency)
{
    if (configMng.removeNotExistentInFolder(folder) != 0) configMng.save();
    detector.build(folder, concurrency);
    return detector.isRunning();
}

namespace {

// Never destroyed: its completion may end the process from its own timer
// thread, where destroying it would join that very thread.
JsonMaker* consoleDetector = nullptr;
// Guards the creation and reading of the pointer only. It is released before build, so a shutdown
// can reach the detector during a run.
std::mutex consoleDetectorMutex;

}  // namespace

void consoleDetectEngines(const std::string& folder, int concurrency, const std::string& enginesPath,
                          const std::string& tourPath, std::function<void(bool written)> finished)
{
    JsonMaker* detector;
    {
        std::lock_guard<std::mutex> guard(consoleDetectorMutex);
        if (!consoleDetector) consoleDetector = new JsonMaker();
        detector = consoleDetector;
    }
    // The engines file is the path given, else the list's current one, else the default name in
    // the working folder.
    std::string engines = enginesPath.empty() ? configMng.getJsonPath() : enginesPath;
    if (engines.empty()) engines = currentWorkingFolder() + "/" + ConfigMng::defaultFileName;

    detector->tournamentPath = tourPath;
    detector->enginesPath = engines;
    // All fields are set before build, because the first tick can come 20 ms after it starts the
    // run. The captured pointer stays valid, as the detector is never destroyed.
    detector->finishedFunc = [detector, finished] {
        if (finished) finished(detector->wroteFiles());
    };
    detector->build(folder, concurrency);
    // With no run started, no tick will ever complete it. Calling completed here still writes the
    // files and calls finished, this time on the caller's thread instead of the timer's.
    if (detector->neverRan()) {
        printText("No new engine found in the folder " + folder + ".");
        detector->completed();
    }
}

// Does nothing when no console detection was ever started.
void consoleDetectShutdown()
{
    std::lock_guard<std::mutex> guard(consoleDetectorMutex);
    if (consoleDetector) consoleDetector->shutdown();
}

}  // namespace quorvel
