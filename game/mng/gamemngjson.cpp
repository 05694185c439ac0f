// The game manager's JSON settings file: reading, writing, the built-in
// default and the process-wide Syzygy settings.

#include <json/json.h>

#include "book/syzygy/syzygytablebase.h"
#include "core/base/damagedfiles.h"
#include "core/base/enums.h"
#include "core/base/helpers.h"
#include "core/base/jsonable.h"
#include "core/base/jsonfields.h"
#include "core/base/jsonsavable.h"
#include "core/report/report.h"
#include "engine/configs/configmng.h"
#include "game/mng/gamemng.h"
#include "game/tour/tourhooks.h"
#include "game/tour/tourmngdata.h"

namespace quorvel {

// Loads, defaults and saves the manager's settings as one JSON document, and keeps the Syzygy
// paths shared by the whole process. Loading goes from loadConfigJsonFile to
// parseJsonAfterLoading, which spreads the sections over the member fields and then loads the
// engine configurations. This built-in text stands in for a file that cannot be read, supplies a
// replacement time control, and fills missing keys on saving. Saving rereads the file and lays the
// current fields over it, so keys unknown here survive in most sections. The Syzygy strings are
// guarded by syzygyMutex and the override settings by overrideMutex.
const std::string jsonGameMngString = R"JSON({
    "base": {
        "concurrency": 2,
        "event": "Computer event",
        "games per pair": 2,
        "guide": "type: roundrobin, knockout or swiss; event and site go to the PGN tags of the games; shuffle players: random players for round-robin or Swiss tournaments",
        "ponder": false,
        "resumable": true,
        "shuffle players": false,
        "site": "Somewhere on Earth",
        "swap pair sides": true,
        "swiss rounds": 6,
        "type": "roundrobin"
    },
    "endgames": {
        "bubble": true,
        "guide": "the Syzygy path serves both the overall options of the engines and the adjudication of games",
        "mode": true,
        "syzygypath": ""
    },
    "engine configurations": {
        "path": "",
        "update": false
    },
    "game adjudication": {
        "draw if game length over": 0,
        "mode": false,
        "resign score": 0,
        "tablebase": true
    },
    "logs": {
        "engine": {
            "game title surfix": true,
            "guide": "one file: every game logs into the same file, else one file per game; game title surfix: per-game file names carry the game title; separate by sides: one file per engine of a game",
            "mode": true,
            "one file": true,
            "path": "",
            "separate by sides": false,
            "show time": true
        }
    },
    "openings": {
        "base": {
            "guide": "seed: random seed, -1 for fully random; select type: samepair, same2gamepair, allnew or allone",
            "seed": -1,
            "select type": "allnew"
        },
        "books": [
            {
                "guide": "maxply: the deepest ply a book move is taken from; top100: the share in percent of the best moves chosen from",
                "maxply": 12,
                "mode": false,
                "path": "",
                "top100": 20,
                "type": "polyglot"
            }
        ]
    },
    "overall options": {
        "base": {
            "egtb mode": true,
            "guide": "threads, memory (MB) and the Syzygy path override the matching options of UCI and WinBoard engines; zero or empty disables them; listed options replace engine options of the same name and type, their value counting; an option with overridable false is left alone",
            "memory": 64,
            "mode": true,
            "threads": 1
        }
    },
    "time control": {
        "guide": "unit: seconds; a time is a number or a text of hours, minutes and seconds separated by colons; modes: standard, infinite, depth, movetime; margin: an extra delay before a time-out is tested",
        "increment": 1.0,
        "margin": 5.0,
        "mode": "standard",
        "moves": 40,
        "time": 300
    }
}
)JSON";

// These three switches are atomic because they are read without syzygyMutex, for instance in
// syzygyPathOverride. The built-in JSON has no "allpurpose" or "adjudicationmode" key, so loading
// it sets those two through the fallback true.
std::atomic<bool> GameMng::egtbMode{true};
std::atomic<bool> GameMng::egtbAllInOneMode{true};
std::atomic<bool> GameMng::egtbdjudicationMode{true};
bool GameMng::egtbBubbleMode = false;
// Guards the three statics below. The getters return copies made under the lock, so no reference
// to a string that another thread may replace gets out.
std::mutex GameMng::syzygyMutex;
std::string GameMng::syzygyPath;
std::string GameMng::syzygyAdjudicationPath;
Option GameMng::syzygyOption;

namespace {

// Index 0 is black and index 1 is white in all three key tables. The same index runs through
// humanNames, humanCountryCodes and humanLogoPaths, which the accessors reach through sideIndex,
// so the two orders must agree or the sides swap on loading and saving.
const char* const humanNameKeys[2] = {"blackhumanname", "whitehumanname"};
const char* const humanCountryKeys[2] = {"blackhumancountrycode", "whitehumancountrycode"};
const char* const humanLogoKeys[2] = {"blackhumanlogo", "whitehumanlogo"};

bool boolOf(const Json::Value& obj, const char* key, bool fallback)
{
    return JsonFields::boolOf(obj, key, fallback);
}

int intOf(const Json::Value& obj, const char* key, int fallback)
{
    return JsonFields::intOf(obj, key, fallback);
}

std::string textOf(const Json::Value& obj, const char* key, const std::string& fallback)
{
    return JsonFields::textOf(obj, key, fallback);
}

// The caller must pass an object or a null value: JsonCpp's isMember throws on an array, a number
// or a text.
bool hasObject(const Json::Value& obj, const char* key)
{
    return obj.isMember(key) && obj[key].isObject();
}

// The member as it is when it is an object, else a new object.
Json::Value objectOf(const Json::Value& obj, const char* key)
{
    // The isObject test has to come first, because hasObject would throw on a value of another
    // type. The result is a copy, so a caller that changes it must assign it back to its parent.
    return obj.isObject() && hasObject(obj, key) ? obj[key] : Json::Value(Json::objectValue);
}

void printError(const std::string& text)
{
    report(ReportKind::error, text);
}

}  // namespace

// ---- loading ----

bool GameMng::parseJsonAfterLoading(Json::Value& root)
{
    // Every lookup below relies on the root being an object; JsonCpp would throw on the first
    // isMember of an array or a text.
    if (!root.isObject()) return false;

    if (hasObject(root, "base")) {
        const Json::Value& base = root["base"];
        for (int side = 0; side < 2; ++side) {
            // The fallback is the present value, so a missing key leaves the name, country or logo
            // as it was. Most sections below differ: there a missing key takes a fixed default.
            humanNames[side] = textOf(base, humanNameKeys[side], humanNames[side]);
            humanCountryCodes[side] = textOf(base, humanCountryKeys[side], humanCountryCodes[side]);
            humanLogoPaths[side] = textOf(base, humanLogoKeys[side], humanLogoPaths[side]);
        }
        // asString throws on an array or an object, hence the type test. A tournament manager
        // skips the key here and also does not write it in createJsonForSaving.
        if (!isTourMng && base.isMember("computinginfomode") && base["computinginfomode"].isString()) {
            commentComputerInfoType = string2CommentComputerInfoType(base["computinginfomode"].asString());
        }
    }

    if (root.isMember("openings")) {
        bookMng.load(root["openings"]);
    } else if (root.isMember("opening books")) {
        // The alternative key counts only when "openings" is absent; with both present, "opening
        // books" is ignored.
        bookMng.load(root["opening books"]);
    }

    // These values are static and shared by every manager in the process, so a tournament manager
    // leaves them as they are. The section must be read before the tablebase start further down,
    // which asks for the adjudication path.
    if (!isTourMng && hasObject(root, "endgames")) {
        const Json::Value& endgames = root["endgames"];
        egtbAllInOneMode = boolOf(endgames, "allpurpose", true);
        egtbMode = boolOf(endgames, "mode", true);
        egtbdjudicationMode = boolOf(endgames, "adjudicationmode", true);
        setSyzygyAdjudicationPath(textOf(endgames, "syzygyadjudicationpath", std::string()));
        egtbBubbleMode = boolOf(endgames, "bubble", true);
        const std::string path = textOf(endgames, "syzygypath", std::string());
        // An empty path in the file does not clear one that is already set. The adjudication path
        // above is different: it is assigned even when empty.
        if (!path.empty()) setSyzygyPath(path);
    }
    // Runs for a tournament manager too, and without an "endgames" section, so that GameConfig's
    // copy follows the switch in every case.
    GameConfig::egtbAdjudicationMode = egtbdjudicationMode.load();

    loadJson_playerTimerId(root, playerTimerIdMap);

    std::string timeControlError;
    // A false result is kept in ok although the fallback below installs a usable time control. The
    // caller thus learns of the refusal, and the message is printed later, once it is known
    // whether errors are to be shown.
    bool ok = timeControllerRecord.load(root, timeControlError);
    if (!ok) {
        // Half read, it would hold a mode without its values: the built-in one instead.
        Json::Value defaults;
        std::string errors;
        std::string ignored;
        if (JsonSavable::loadFromJsonString(jsonGameMngString, defaults, errors)) {
            timeControllerRecord.load(defaults, ignored);
        }
    }

    // Set before the section is looked at, so a file without "demo" still leaves a movetime
    // control with a time of 8.
    demoTourTimeControllerRecord.timeController.mode = TimeControlMode::movetime;
    demoTourTimeControllerRecord.timeController.time = 8;
    if (hasObject(root, "demo")) {
        const Json::Value& demo = root["demo"];
        demoTourTimeControllerRecord.load(demo);
        if (demo.isMember("players") && demo["players"].isArray()) {
            for (const auto& v : demo["players"]) {
                // Items that are not text, and empty texts, are dropped without failing the load.
                if (v.isString() && !v.asString().empty()) demoTourPlayers.push_back(v.asString());
            }
        }
    }

    if (hasObject(root, "logs")) {
        const Json::Value& logs = root["logs"];
        logMode = boolOf(logs, "mode", true);
        // Each log group is read only when its object exists; without it the fields keep their
        // values. Inside an existing group a missing key takes the fallback given here, not the
        // earlier value.
        if (hasObject(logs, "pgn")) {
            const Json::Value& pgn = logs["pgn"];
            pgnLogMode = boolOf(pgn, "mode", false);
            pgnLogPath = textOf(pgn, "path", std::string());
            pgnLogOneFile = boolOf(pgn, "one file", true);
            pgnLogGameTitleSurfix = boolOf(pgn, "game title surfix", false);
        }
        if (hasObject(logs, "db")) {
            const Json::Value& db = logs["db"];
            dbLogMode = boolOf(db, "mode", false);
            dbLogPath = textOf(db, "path", std::string());
        }
        if (hasObject(logs, "engine")) {
            const Json::Value& engine = logs["engine"];
            engineLogMode = boolOf(engine, "mode", false);
            engineLogOneFile = boolOf(engine, "one file", false);
            engineLogSeparateBySides = boolOf(engine, "separate by sides", false);
            engineLogGameTitleSurfix = boolOf(engine, "game title surfix", false);
            engineLogShowTime = boolOf(engine, "show time", false);
            engineLogPath = textOf(engine, "path", std::string());
        }
    }

    if (hasObject(root, "game adjudication")) {
        const Json::Value& adjudication = root["game adjudication"];
        // Remembered before the load so that a mode above 2 can be undone: if the field held 1 and
        // the file says 7, it ends as 1 again.
        const int32_t materialMode = gameConfig.scoreResignMaterialMode;
        // Missing keys of these four switch their rule off or to its limit.
        gameConfig.mode = false;
        gameConfig.tablebase = false;
        gameConfig.drawIfGameLengthOver = 0;
        gameConfig.tablebaseMaxPieces = 10;
        gameConfig.load(adjudication);
        if (gameConfig.scoreResignMaterialMode > 2) gameConfig.scoreResignMaterialMode = materialMode;
    }

    // The tables are opened here only for a console run with adjudication on. The path depends on
    // "allpurpose": when that is true the engines' path is used, else the separate adjudication
    // path. An empty path starts nothing.
    if (gameConfig.mode && isConsoleRun()) {
        const std::string path = getSyzygyPathForAdjudication();
        if (!path.empty()) Tablebase::SyzygyTablebase::tb_init(path);
    }

    if (hasObject(root, "overall options")) loadOverrideOptions(root["overall options"]);

    if (hasObject(root, "engine configurations")) {
        // "update" is read for its type only: nothing acts on it.
        const Json::Value& configs = root["engine configurations"];
        // A path set beforehand, such as the argument of loadCreateJsonFile, wins over the one in
        // the file. Only when both are empty does the default name beside the JSON file apply.
        if (engineConfigPath.empty()) engineConfigPath = textOf(configs, "path", std::string());
    }
    if (engineConfigPath.empty()) engineConfigPath = pathBesideJsonFile(ConfigMng::defaultFileName);

    const bool verbose = isConsoleRun() || tourHooks().isVerbose();
    if (!ok && verbose) printError("Error: \"time control\" is not valid: " + timeControlError);
    // A file that loads but lists no engine counts as a failure too. Only a tournament manager
    // turns that into a false result; otherwise the settings are accepted without engines.
    if (!configMng.loadFromJsonFile(engineConfigPath, true) || configMng.empty()) {
        if (verbose) {
            printError("Error: missing parametter \"engine configurations\" or the file is not existed (" +
                       engineConfigPath + ")");
        }
        if (isTourMng) ok = false;
    }
    return ok;
}

// Returns true once the file has been read as a JSON object, even if parseJsonAfterLoading refused
// it or threw part way. Callers therefore cannot take true to mean that every section was valid.
bool GameMng::loadConfigJsonFile(const std::string& path)
{
    // Set before anything is read, since pathBesideJsonFile derives the default engine file from
    // it and createJsonForSaving rereads that same file.
    setJsonPath(path);
    Json::Value json;
    std::string why;
    if (JsonSavable::loadFromJsonFile(path, json, why) && json.isObject()) {
        // Taken as far as it reads, also when refused (an invalid time
        // control, a tournament's engine renamed since): the built-in
        // default in its place would be saved over every other setting.
        try {
            // The result is dropped on purpose of the rule above: a refused section does not bring
            // the defaults in. JsonCpp type errors end the parsing at that point, and the fields
            // filled before it keep their new values.
            parseJsonAfterLoading(json);
        } catch (const Json::Exception& e) {
            report(ReportKind::error, std::string("Error: Exception when parsing json file - ") + e.what());
        }
        return true;
    }
    // This compares with the exact wording given by JsonSavable, so the two texts must stay equal.
    // A file that cannot be opened goes straight to the defaults, without being noted as damaged.
    if (why != "cannot open the file") {
        // The defaults are saved over it later: a copy of it is kept first.
        if (why.empty()) why = "the document is not an object";
        noteDamagedFile(path, "Every setting of it has its default (" + why + ").");
    }
    return loadFromJsonString(jsonGameMngString, true);
}

bool GameMng::loadCreateJsonFile(const std::string& path, const std::string& engineConfigPath_)
{
    // Stored before the load because the parser takes the path from the JSON only while this field
    // is empty. An empty argument thus leaves the choice to the file.
    engineConfigPath = engineConfigPath_;
    const bool loaded = loadConfigJsonFile(path);
    if (loaded && !engineConfigPath.empty()) configMng.loadFromJsonFile(engineConfigPath, false);
    return loaded;
}

bool GameMng::loadDefaultConfigJsonFile()
{
    return loadFromJsonString(jsonGameMngString, true);
}

void GameMng::loadJson_playerTimerId(const Json::Value& root, std::map<std::string, int32_t>& map)
{
    TourMngData::loadJson_playerTimerId(root, map);
}

void GameMng::saveJson_playerTimerId(Json::Value& root, const std::map<std::string, int32_t>& map)
{
    TourMngData::saveJson_playerTimerId(root, map);
}

// Returns true only when an "options" member was present. A section with just "base" has its
// values applied and still returns false, so the result does not tell whether anything changed.
bool GameMng::loadOverrideOptions(const Json::Value& section)
{
    if (!section.isObject()) return false;
    if (hasObject(section, "base")) {
        const Json::Value& base = section["base"];
        {
            std::lock_guard<std::mutex> guard(overrideMutex);
            overrideMode = boolOf(base, "mode", false);
            overrideEgtbMode = boolOf(base, "egtb mode", true);
            overridePonder = boolOf(base, "ponder", false);
            overrideThreads = intOf(base, "threads", 1);
            overrideGpuThreads = intOf(base, "gpu_threads", 1);
            overrideMemory = intOf(base, "memory", 0);
        }
        updateOverrideOptions();
    }

    if (!section.isMember("options")) return false;
    // Built in a local map without the lock, so parsing does not hold up readers. If "options" is
    // present but not an array, the map stays empty and clears the present list.
    std::map<std::string, Option> options;
    if (section["options"].isArray()) {
        for (const auto& item : section["options"]) {
            Option option(item);
            // The lower-case name is the key, so names differing only in case are one entry and
            // the later one in the array wins. Invalid options are skipped.
            if (option.isValid()) options[option.lowerName] = option;
        }
    }
    std::lock_guard<std::mutex> guard(overrideMutex);
    // The whole list is replaced in one step. The guard was declared after the local map and is
    // destroyed first, so the old entries are freed after the mutex is released.
    overrideOptionMap.swap(options);
    return true;
}

// ---- saving ----

void GameMng::setupOverrideOptions(Json::Value& root)
{
    // Works on copies of the section and its base, which keeps keys not written here, such as
    // "guide". Both copies are assigned back below; without that the changes would be lost.
    Json::Value section = objectOf(root, "overall options");
    Json::Value base = objectOf(section, "base");
    std::lock_guard<std::mutex> guard(overrideMutex);
    base["mode"] = overrideMode;
    base["threads"] = overrideThreads;
    base["gpu_threads"] = overrideGpuThreads;
    base["memory"] = overrideMemory;
    base["egtb mode"] = overrideEgtbMode;
    base["ponder"] = overridePonder;
    section["base"] = base;

    if (!overrideOptionMap.empty()) {
        Json::Value list(Json::arrayValue);
        for (const auto& entry : overrideOptionMap) {
            if (entry.second.isValid()) list.append(entry.second.saveToJson());
        }
        section["options"] = list;
    }
    root["overall options"] = section;
}

// Builds the document in layers: the file as it stands, then the defaults for keys it lacks, then
// the current fields. The fields must come last, or stale values from the file would be saved
// again.
Json::Value GameMng::createJsonForSaving()
{
    // Keys of other owners in the file (the tournament's, unknown ones)
    // are written back as they were.
    Json::Value obj;
    // An unreadable file or a root that is not an object becomes an empty object, because the
    // keyed assignments below need one.
    if (!JsonSavable::loadFromJsonFile(jsonPath, obj, true) || !obj.isObject()) obj = Json::Value(Json::objectValue);

    if (!isTourMng) {
        Json::Value defaults;
        std::string errors;
        if (!JsonSavable::loadFromJsonString(jsonGameMngString, defaults, errors)) {
            printError("Error: GameMng::createJsonForSaving: " + errors);
        } else {
            // Existing values win, so this only adds what is absent, for example the "guide"
            // texts. A tournament manager's file does not get these defaults.
            Jsonable::merge(obj, defaults, JsonMerge::keepExisting);
        }
    }

    Json::Value base = objectOf(obj, "base");
    for (int side = 0; side < 2; ++side) {
        base[humanNameKeys[side]] = humanNames[side];
        base[humanCountryKeys[side]] = humanCountryCodes[side];
        base[humanLogoKeys[side]] = humanLogoPaths[side];
    }
    if (!isTourMng) base["computinginfomode"] = commentComputerInfoType2String(commentComputerInfoType);
    obj["base"] = base;

    obj["openings"] = bookMng.saveToJson();

    // Written for a tournament manager as well, although it does not read this section: the values
    // are the ones shared by the process.
    Json::Value endgames = objectOf(obj, "endgames");
    endgames["mode"] = egtbMode.load();
    endgames["adjudicationmode"] = egtbdjudicationMode.load();
    endgames["allpurpose"] = egtbAllInOneMode.load();
    endgames["bubble"] = egtbBubbleMode;
    endgames["syzygypath"] = getSyzygyPathForEngines();
    endgames["syzygyadjudicationpath"] = getSyzygyAdjudicationPath();
    obj["endgames"] = endgames;

    saveJson_playerTimerId(obj, playerTimerIdMap);
    timeControllerRecord.saveToJson(obj);

    // Starts from an empty object, unlike the sections taken with objectOf. Keys of "demo" not
    // written here disappear, and an empty player list removes an earlier "players" array.
    Json::Value demo(Json::objectValue);
    demoTourTimeControllerRecord.saveToJson(demo);
    if (!demoTourPlayers.empty()) {
        Json::Value players(Json::arrayValue);
        for (const auto& name : demoTourPlayers) players.append(name);
        demo["players"] = players;
    }
    obj["demo"] = demo;

    Json::Value logs = objectOf(obj, "logs");
    logs["mode"] = logMode;
    Json::Value pgn = objectOf(logs, "pgn");
    pgn["mode"] = pgnLogMode;
    pgn["path"] = pgnLogPath;
    pgn["one file"] = pgnLogOneFile;
    pgn["game title surfix"] = pgnLogGameTitleSurfix;
    logs["pgn"] = pgn;
    Json::Value db = objectOf(logs, "db");
    db["mode"] = dbLogMode;
    db["path"] = dbLogPath;
    logs["db"] = db;
    Json::Value engine = objectOf(logs, "engine");
    engine["mode"] = engineLogMode.load();
    engine["path"] = engineLogPath;
    engine["one file"] = engineLogOneFile;
    engine["separate by sides"] = engineLogSeparateBySides;
    engine["game title surfix"] = engineLogGameTitleSurfix;
    engine["show time"] = engineLogShowTime;
    logs["engine"] = engine;
    obj["logs"] = logs;

    // Also built afresh, so only the keys written by gameConfig.save remain in the section.
    Json::Value adjudication(Json::objectValue);
    gameConfig.save(adjudication);
    obj["game adjudication"] = adjudication;

    setupOverrideOptions(obj);

    // With an empty path the section already in the document is left alone, so a stored path is
    // not overwritten by nothing.
    if (!engineConfigPath.empty()) {
        Json::Value configs(Json::objectValue);
        configs["update"] = false;
        configs["path"] = engineConfigPath;
        obj["engine configurations"] = configs;
    }
    return obj;
}

bool GameMng::save()
{
    return saveToJsonFile(true);
}

std::string GameMng::pathBesideJsonFile(const std::string& fileName) const
{
    const std::string folder = getFolder(jsonPath);
    // Without a folder the bare name is returned, since a leading "/" would point to the root.
    // Folder "conf" and name "x.json" give "conf/x.json".
    return folder.empty() ? fileName : folder + "/" + fileName;
}

// ---- Syzygy settings ----

void GameMng::setSyzygyPath(const std::string& path)
{
    // The option is completed before the lock is taken. Path and option are then changed under one
    // lock, so that no getter finds a new path beside an old option.
    Option option(OptionType::string, "syzygyPath");
    option.setValue(path);
    std::lock_guard<std::mutex> guard(syzygyMutex);
    syzygyPath = path;
    syzygyOption = std::move(option);
}

void GameMng::setSyzygyAdjudicationPath(const std::string& path)
{
    std::lock_guard<std::mutex> guard(syzygyMutex);
    syzygyAdjudicationPath = path;
}

std::string GameMng::getSyzygyPathForAdjudication()
{
    // True means one path serves engines and adjudication alike, and the separate adjudication
    // path is ignored even if set.
    const bool allInOne = egtbAllInOneMode;
    std::lock_guard<std::mutex> guard(syzygyMutex);
    return allInOne ? syzygyPath : syzygyAdjudicationPath;
}

std::string GameMng::getSyzygyPathForEngines()
{
    std::lock_guard<std::mutex> guard(syzygyMutex);
    return syzygyPath;
}

std::string GameMng::getSyzygyAdjudicationPath()
{
    std::lock_guard<std::mutex> guard(syzygyMutex);
    return syzygyAdjudicationPath;
}

Option GameMng::getSyzygyOption()
{
    std::lock_guard<std::mutex> guard(syzygyMutex);
    return syzygyOption;
}

// Gives a default-constructed Option when tablebases are switched off or no path is set, whereas
// getSyzygyOption returns the stored option regardless of both.
Option GameMng::syzygyPathOverride()
{
    if (!egtbMode) return Option();
    std::lock_guard<std::mutex> guard(syzygyMutex);
    return syzygyPath.empty() ? Option() : syzygyOption;
}

}  // namespace quorvel
