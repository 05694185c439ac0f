/*
 * Keeps the engine configurations as raw pointers in one map keyed by lower-cased name, and fills
 * it from JSON, detection and network peers. New entries pass through insertLocked, which refuses
 * them, adds them or copies them onto the entry of the same name. One mutex guards the map, the
 * unread JSON members and the callbacks; it is not recursive, so functions ending in Locked, and
 * unlinkIf, rely on the caller to hold it. Callbacks are copied under the lock and run after its
 * release, so they can use the list themselves. Removing an entry unlinks it without deleting it,
 * whereas clear deletes what is still listed.
 */
#include "engine/configs/configmng.h"

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

#include "core/base/damagedfiles.h"
#include "core/base/helpers.h"
#include "engine/player/player.h"

namespace quorvel {

ConfigMng configMng;

const char* const ConfigMng::defaultFileName = "quorvelengines.json";

ConfigMng::~ConfigMng()
{
    clear();
}

// Each lookup and store has to build its key here, which makes "Stockfish" and "stockfish" the
// same entry.
std::string ConfigMng::toKey(const std::string& name)
{
    std::string key = name;
    toLower(key);
    return key;
}

bool ConfigMng::isValid() const
{
    std::lock_guard<std::mutex> guard(mutex);
    for (const auto& entry : configMap) {
        // The last test finds an object whose name was changed in place, so that its key no longer
        // fits.
        if (entry.first.empty() || !entry.second || !entry.second->isValid()
            || entry.first != toKey(entry.second->name)) {
            return false;
        }
    }
    return true;
}

std::string ConfigMng::toString() const
{
    std::lock_guard<std::mutex> guard(mutex);
    std::string text;
    for (const auto& entry : configMap) {
        text += entry.second->toString() + "\n";
    }
    return text + "\n";
}

bool ConfigMng::isAcceptable(const Config* config) const
{
    // During detection a configuration that is not yet valid is let in as long as it has a command
    // to start.
    if (!config->isValid() && !(detectionMode && !config->command.empty())) {
        return false;
    }
    // Net engines live under remote names and local engines never do, so a
    // configuration shared by a peer can never take over a local entry.
    return RemotePlayer::isRemoteName(config->name) == config->netEngine;
}

// With own set, the caller must not use config after the call, whatever the result, unless it was
// already listed: it may have been deleted on refusal or after being copied. Without own, a config
// that gets a new key is still stored itself, not as a copy, and clear deletes it later.
bool ConfigMng::insertLocked(Config* config, bool own)
{
    // Searched by pointer, because a listed object may have been renamed in place and its new key
    // would miss it.
    auto held = std::find_if(configMap.begin(), configMap.end(),
                             [config](const auto& entry) { return entry.second == config; });
    // The list's own objects are never destroyed here, whatever own says.
    const bool listed = held != configMap.end();
    if (!isAcceptable(config)) {
        if (own && !listed) delete config;
        return false;
    }
    const std::string key = toKey(config->name);
    auto it = configMap.find(key);
    if (listed) {
        // The key still fits the name, so there is nothing to move.
        if (held == it) return true;
        // Its name was edited in place: it moves to its new key unless
        // another entry has that name.
        if (it != configMap.end()) return false;
        configMap.erase(held);
        configMap[key] = config;
        return true;
    }
    if (it == configMap.end()) {
        configMap[key] = config;
    } else {
        // The listed object stays and takes over the contents, so pointers that others got from
        // the list go on showing the current entry.
        it->second->cloneFrom(config);
        if (own) delete config;
    }
    return true;
}

bool ConfigMng::insert(Config* config, bool own)
{
    if (!config) return false;
    bool inserted;
    {
        std::lock_guard<std::mutex> guard(mutex);
        inserted = insertLocked(config, own);
    }
    // Called after the block has released the mutex, since notifyChange locks it again and would
    // otherwise deadlock.
    if (inserted) notifyChange();
    return inserted;
}

void ConfigMng::notifyChange() const
{
    ChangeFunc func;
    {
        std::lock_guard<std::mutex> guard(mutex);
        func = changeFunc;
    }
    if (func) func();
}

// The object itself is not deleted, so a pointer obtained earlier stays usable. The removals in
// this code do not call changeFunc; insert and renameEngine do.
bool ConfigMng::remove(const std::string& name)
{
    if (name.empty()) return false;
    std::lock_guard<std::mutex> guard(mutex);
    auto it = configMap.find(toKey(name));
    if (it == configMap.end()) return false;
    // otherMembers is keyed by the object's address, and a leftover record could attach itself to
    // a later object at the same address. It has to go first, because erasing from configMap ends
    // the iterator.
    otherMembers.erase(it->second);
    configMap.erase(it);
    return true;
}

bool ConfigMng::renameEngine(const std::string& oldName, const std::string& newName)
{
    if (oldName.empty() || newName.empty() || oldName == newName) {
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(mutex);
        const std::string oldKey = toKey(oldName);
        const std::string newKey = toKey(newName);
        auto it = configMap.find(oldKey);
        if (it == configMap.end()) return false;
        // A change of case alone, "stockfish" to "Stockfish", keeps the key and must not be
        // stopped by the entry itself.
        if (newKey != oldKey && configMap.count(newKey)) return false;

        Config* config = it->second;
        // The new name is tried on a copy, so a refusal, such as a remote name for a local engine,
        // leaves the listed entry untouched.
        Config renamed = *config;
        renamed.name = newName;
        renamed.fullName = newName;
        if (!isAcceptable(&renamed)) return false;

        // The same object moves to the new key, so pointers to it and its record in otherMembers
        // stay good.
        configMap.erase(it);
        config->name = newName;
        config->fullName = newName;
        configMap[newKey] = config;
    }
    notifyChange();
    return true;
}

Config* ConfigMng::findLocked(const std::string& name) const
{
    auto it = configMap.find(toKey(name));
    if (it == configMap.end() && RemotePlayer::isFullRemoteName(name)) {
        // A full remote name whose entry is kept under its shortened form.
        it = configMap.find(toKey(RemotePlayer::getPureRemoteName(name)));
    }
    return it == configMap.end() ? nullptr : it->second;
}

// A lookup can have a side effect: as long as a net engine's details are pending, each call asks
// for them again through requestRemoteFunc. The entry is returned without waiting, so it may still
// lack them. The request comes after the unlock because requestRemote takes the mutex itself.
Config* ConfigMng::get(const std::string& name)
{
    Config* config;
    {
        std::lock_guard<std::mutex> guard(mutex);
        config = findLocked(name);
    }
    requestRemote(config);
    return config;
}

const Config* ConfigMng::get(const std::string& name) const
{
    const Config* config;
    {
        std::lock_guard<std::mutex> guard(mutex);
        config = findLocked(name);
    }
    requestRemote(config);
    return config;
}

void ConfigMng::requestRemote(const Config* config) const
{
    if (!config || !config->netEngine || !config->detailsPending) return;
    RequestRemoteFunc func;
    {
        std::lock_guard<std::mutex> guard(mutex);
        func = requestRemoteFunc;
    }
    if (func) func(config->fullName);
}

void ConfigMng::checkRequestRemote(const Config* config) const
{
    requestRemote(config);
}

void ConfigMng::checkUpdateback2Remote(const Config* config) const
{
    // The reverse of the test in requestRemote: an entry still waiting for its details is a mere
    // placeholder and is not passed on.
    if (!config || !config->netEngine || config->detailsPending) return;
    UpdateBack2RemoteFunc func;
    {
        std::lock_guard<std::mutex> guard(mutex);
        func = updateBack2RemoteFunc;
    }
    if (func) func(config);
}

Config* ConfigMng::getAt(int index) const
{
    std::lock_guard<std::mutex> guard(mutex);
    // The index follows the order of the lower-cased keys and shifts whenever an entry before it
    // is added or removed.
    if (index < 0 || index >= static_cast<int>(configMap.size())) return nullptr;
    auto it = configMap.begin();
    std::advance(it, index);
    return it->second;
}

std::string ConfigMng::getFullEngineName(const std::string& name) const
{
    // A name without a colon is returned as it is, which spares the lookup and a possible remote
    // request.
    if (name.find(':') == std::string::npos) return name;
    const Config* config = get(name);
    return config ? config->fullName : name;
}

int ConfigMng::getElo(const std::string& name) const
{
    const Config* config = get(name);
    // 0 stands for an unknown engine too, not just for one whose elo is 0.
    return config ? config->elo : 0;
}

bool ConfigMng::isNameExistent(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(mutex);
    // Just the exact key counts here; the shortened form that findLocked tries for full remote
    // names is not looked up.
    return configMap.count(toKey(name)) > 0;
}

bool ConfigMng::isPathExistent(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(mutex);
    for (const auto& entry : configMap) {
        if (entry.second->command == path) return true;
    }
    return false;
}

size_t ConfigMng::size() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return configMap.size();
}

bool ConfigMng::empty() const
{
    return size() == 0;
}

void ConfigMng::clear()
{
    std::map<std::string, Config*> taken;
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The map is emptied under the lock and the objects are deleted after it is released.
        // Pointers handed out by get or configList for these entries are dead from then on.
        taken.swap(configMap);
        otherMembers.clear();
    }
    for (auto& entry : taken) delete entry.second;
}

// The caller holds the mutex, so pick must not call a method that locks it. pick sees each entry
// before it is unlinked and can still copy data from it.
bool ConfigMng::unlinkIf(const std::function<bool(const std::string&, const Config*)>& pick)
{
    bool any = false;
    for (auto it = configMap.begin(); it != configMap.end();) {
        if (pick(it->first, it->second)) {
            otherMembers.erase(it->second);
            it = configMap.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    return any;
}

int ConfigMng::removeNotExistentInFolder(const std::string& folder)
{
    if (folder.empty()) return 0;
    // The closing separator keeps a folder from matching its neighbour: "/engines/a/" is no prefix
    // of "/engines/ab/x", while "/engines/a" would be.
    auto asPrefix = [](std::string path) {
        if (path.back() != '/' && path.back() != '\\') path += "/";
        return path;
    };
    // Detection names the programs under the folder's resolved path.
    const std::string prefix = asPrefix(folder);
    const std::string resolved = asPrefix(getFullPath(folder.c_str()));

    std::vector<std::string> removed;
    {
        std::lock_guard<std::mutex> guard(mutex);
        unlinkIf([&](const std::string&, const Config* config) {
            if (!startsWith(config->command, prefix) && !startsWith(config->command, resolved)) return false;
            // A size of zero counts as not existent, so an entry whose program file is empty is
            // unlinked as well.
            if (getFileSize(config->command) > 0) return false;
            removed.push_back(config->command);
            return true;
        });
    }
    for (const auto& command : removed) {
        printText("WARNING: ConfigMng::removeNotExistentInFolder, remove not existern engine " + command);
    }
    return static_cast<int>(removed.size());
}

void ConfigMng::netEngine_addFullName(const std::string& fullName)
{
    auto* config = new Config();
    config->fullName = fullName;
    config->name = RemotePlayer::getPureRemoteName(fullName);
    config->netEngine = true;
    // This mark makes get ask for the details. When netEngine_addConfig later brings them under
    // the same full name, insertLocked finds the same key and copies them onto this object.
    config->detailsPending = true;
    insert(config, true);
}

bool ConfigMng::netEngine_addConfig(const std::string& fullName, Config* config, bool own)
{
    if (!config) return false;
    if (!RemotePlayer::isValidRemoteName(fullName)) {
        // Deleted here as insert would do, so that own means the same to the caller on each path.
        if (own) delete config;
        return false;
    }
    config->fullName = fullName;
    config->name = RemotePlayer::getPureRemoteName(fullName);
    config->netEngine = true;
    config->detailsPending = false;
    return insert(config, own);
}

bool ConfigMng::netEngine_logoutByUser(const std::string& user)
{
    // "rm::ann:4:" must not match ann:42's engines.
    const std::string prefix = RemotePlayer::remoteNamePrefix + user + ":";
    std::lock_guard<std::mutex> guard(mutex);
    return unlinkIf([&](const std::string&, const Config* config) {
        return config->netEngine && startsWith(config->fullName, prefix);
    });
}

bool ConfigMng::netEngine_logout()
{
    std::lock_guard<std::mutex> guard(mutex);
    // The key is enough to tell, because isAcceptable lets remote names in for net engines alone.
    return unlinkIf([](const std::string& key, const Config*) { return RemotePlayer::isRemoteName(key); });
}

// A combination holds no variants of its own: it plays where its engines
// do. One without any of its engines in the list keeps its own answer, so
// it stays in sight and a game with it can tell what is missing.
bool ConfigMng::supportsVariantLocked(const Config& config, ChessVariant variant, int depth) const
{
    // The depth limit ends the recursion when combinations contain each other, as with A holding B
    // and B holding A. Past it the combination's own answer is taken.
    if (config.protocol != Protocol::mix || depth > 8) return config.supportVariant(variant);
    bool found = false;
    for (const auto& member : config.engines) {
        auto it = configMap.find(toKey(member.name));
        // Members that are not listed, the combination itself and humans have no say. With one
        // engine listed and another missing, the listed one alone decides.
        if (it == configMap.end() || it->second == &config || it->second->isHuman()) continue;
        // A single member that cannot play the variant rules out the whole combination.
        if (!supportsVariantLocked(*it->second, variant, depth + 1)) return false;
        found = true;
    }
    return found || config.supportVariant(variant);
}

std::vector<Config*> ConfigMng::configListLocked(ChessVariant variant,
                                                 const std::set<ConfigSelection>& selections) const
{
    std::vector<Config*> list;
    for (const auto& entry : configMap) {
        Config* config = entry.second;
        // Humans and net engines are picked by selection alone; the variant is tested just for
        // local engines, and ChessVariant::unknown lets all of those through.
        if (config->isHuman()) {
            if (selections.count(ConfigSelection::human)) list.push_back(config);
        } else if (config->netEngine) {
            if (selections.count(ConfigSelection::netEngine)) list.push_back(config);
        } else if (variant == ChessVariant::unknown || supportsVariantLocked(*config, variant, 0)) {
            ConfigSelection kind;
            switch (config->protocol) {
            case Protocol::uci: kind = ConfigSelection::uci; break;
            case Protocol::wb: kind = ConfigSelection::wb; break;
            case Protocol::mix: kind = ConfigSelection::mix; break;
            // A protocol without a selection kind of its own keeps the entry out of the list,
            // whatever was selected.
            default: continue;
            }
            if (selections.count(kind)) list.push_back(config);
        }
    }
    return list;
}

std::vector<Config*> ConfigMng::configList(ChessVariant variant, const std::set<ConfigSelection>& selections) const
{
    std::lock_guard<std::mutex> guard(mutex);
    return configListLocked(variant, selections);
}

std::vector<Config*> ConfigMng::configList(ChessVariant variant) const
{
    // Humans are left out of this default selection and have to be asked for by name.
    return configList(variant, { ConfigSelection::uci, ConfigSelection::wb, ConfigSelection::mix,
                                 ConfigSelection::netEngine });
}

std::vector<std::string> ConfigMng::nameList(ChessVariant variant) const
{
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const Config* config : configList(variant)) {
        // The map is ordered by stored keys, which lag behind a name edited in place, so the order
        // is built anew from the current names.
        keyed.emplace_back(toKey(config->name), config->name);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    names.reserve(keyed.size());
    for (const auto& item : keyed) names.push_back(item.second);
    return names;
}

namespace {

// The members of an entry (and of its "app") that Config does not read.
Json::Value membersNotRead(const Json::Value& item)
{
    // These sets have to grow with what Config reads and saves. A member missing from them would
    // be recorded at loading, and createJsonForSaving would then write that old value over the
    // current one.
    static const std::set<std::string> known = {"app", "options", "engines", "comment"};
    static const std::set<std::string> knownApp = {
        "name",  "author", "idName",  "engineAbout",    "protocol",   "logo",     "country code",
        "gpu",   "elo",    "color",   "mixType",        "command",    "working folder",
        "ponderable", "benchmark", "variants", "arguments", "initStrings"};
    Json::Value other(Json::objectValue);
    if (!item.isObject()) return other;
    for (const std::string& member : item.getMemberNames()) {
        if (!known.count(member)) other[member] = item[member];
    }
    const Json::Value& app = item["app"];
    if (!app.isObject()) return other;
    for (const std::string& member : app.getMemberNames()) {
        // "app" comes into being just when it has an unread member, so an empty result means there
        // is nothing to keep.
        if (!knownApp.count(member)) other["app"][member] = app[member];
    }
    return other;
}

}  // namespace

Json::Value ConfigMng::createJsonForSaving()
{
    std::lock_guard<std::mutex> guard(mutex);
    Json::Value array(Json::arrayValue);
    for (const auto& entry : configMap) {
        const Config* config = entry.second;
        // Humans are created anew at each loading, and net engines belong to their peers, so
        // neither is stored.
        if (config->isHuman() || config->netEngine || config->detailsPending) continue;
        Json::Value item = config->saveToJson();
        auto other = otherMembers.find(config);
        if (other != otherMembers.end()) {
            for (const std::string& member : other->second.getMemberNames()) {
                if (member != "app") item[member] = other->second[member];
            }
            // "app" is merged member by member, since assigning it whole would drop what Config
            // has just saved there. Where none was recorded, the lookup gives null, which has no
            // members, and the loop does not run.
            for (const std::string& member : other->second["app"].getMemberNames()) {
                item["app"][member] = other->second["app"][member];
            }
        }
        array.append(item);
    }
    // Without a local engine the result is null, which parseJsonAfterLoading accepts without
    // counting anything as left out.
    return array.empty() ? Json::Value() : array;
}

bool ConfigMng::parseJsonAfterLoading(Json::Value& json)
{
    // Done before the JSON is looked at, so the human entry exists even after an empty or missing
    // list. On a second loading insert copies it onto the one already there.
    auto* human = new Config();
    human->name = Human::humanName;
    human->fullName = Human::humanName;
    human->detailsPending = false;
    human->protocol = Protocol::none;
    insert(human, true);

    readCount = leftOutCount = 0;
    if (json.isArray() || json.isObject()) {
        int number = 0;
        for (const auto& item : json) {
            ++number;
            auto* config = new Config();
            // The result is not used: insert decides whether the entry is taken, and loadProblem
            // just supplies the text of the warning.
            config->load(item);
            if (!config->loadProblem.empty()) {
                printText("Warning: engine configuration " + std::to_string(number) + " of " + getJsonPath() +
                          " is left out: " + config->loadProblem + ".");
            }
            // Taken before insert, which may delete config. Afterwards the entry has to be found
            // again by this key, since it may be an older object that received the contents.
            const std::string key = toKey(config->name);
            Json::Value other = membersNotRead(item);
            if (insert(config, true)) {
                ++readCount;
                std::lock_guard<std::mutex> guard(mutex);
                if (const Config* listed = findLocked(key)) {
                    if (other.empty()) {
                        // A later entry of the same name replaces the earlier one, so the members
                        // recorded for that one must not be saved with it.
                        otherMembers.erase(listed);
                    } else {
                        otherMembers[listed] = std::move(other);
                    }
                }
            } else {
                ++leftOutCount;
            }
        }
    } else if (!json.isNull()) {
        // A lone number or text in place of a list counts as one entry left out, which lets
        // loadFromJsonFile treat the file as damaged.
        leftOutCount = 1;
    }
    return true;
}

bool ConfigMng::loadFromJsonFile(const std::string& path, bool verbose)
{
    // Cleared here as well, so that counts of an earlier file do not reach the message if reading
    // stops before parseJsonAfterLoading.
    readCount = leftOutCount = 0;
    const bool ok = JsonSavable::loadFromJsonFile(path, verbose);
    // An empty file counts too: it is what a write cut short leaves.
    struct stat st;
    // A file that does not exist, as on a first run, is no damage and is not noted.
    const bool present = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (present && (!ok || leftOutCount > 0)) {
        std::string kept;
        if (readCount == 0) {
            kept = "No engine configuration could be read from it.";
        } else {
            kept = std::to_string(readCount) + " engine configuration" + (readCount == 1 ? " was" : "s were") +
                   " read and kept; " + std::to_string(leftOutCount) + " could not be read.";
        }
        // The file stays where it is until this run saves over it: a run that
        // never saves (a refused console tournament) loses none of it.
        if (!noteDamagedFile(path, kept).empty()) damagedPath = path;
    }
    return ok;
}

bool ConfigMng::save()
{
    return saveToJsonFile(true);
}

bool ConfigMng::rewriteDamagedFile()
{
    if (damagedPath.empty()) return false;
    Json::Value json = createJsonForSaving();
    const bool saved = JsonSavable::saveToJsonFile(damagedPath, std::string(), json, jsonIndented);
    // Cleared whether or not the write succeeded, so each damaged file gets one attempt and the
    // next call returns false.
    damagedPath.clear();
    return saved;
}

void ConfigMng::setDetectionMode(bool on)
{
    std::lock_guard<std::mutex> guard(mutex);
    detectionMode = on;
}

bool ConfigMng::isDetectionMode() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return detectionMode;
}

void ConfigMng::setUpdateBack2RemoteFunc(UpdateBack2RemoteFunc func)
{
    // Replaced under the same mutex under which the callers copy it, so this can happen while
    // another thread reports. A call that already has its copy still runs the old function.
    std::lock_guard<std::mutex> guard(mutex);
    updateBack2RemoteFunc = std::move(func);
}

void ConfigMng::setChangeFunc(ChangeFunc func)
{
    std::lock_guard<std::mutex> guard(mutex);
    changeFunc = std::move(func);
}

void ConfigMng::setRequestRemoteFunc(RequestRemoteFunc func)
{
    std::lock_guard<std::mutex> guard(mutex);
    requestRemoteFunc = std::move(func);
}

}  // namespace quorvel
