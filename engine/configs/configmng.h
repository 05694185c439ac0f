#pragma once
// The list of every engine configuration the program knows, one per name,
// looked up without letter case, kept in the engines file
// "quorvelengines.json".  It also holds the configurations that peers on the
// local network share (net engines), always under their remote names.
//
// Entries taken out of the list one by one are unlinked, not destroyed: a
// pointer a caller still holds stays usable, and the object is the caller's
// again.  clear() and the list's end destroy what the list holds.  Every
// operation is serialised by one lock, never held while a callback runs.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

#include "core/base/enums.h"
#include "core/base/jsonsavable.h"
#include "core/base/obj.h"
#include "engine/config/config.h"

namespace quorvel {

enum class ConfigSelection : int {
    human = 0,
    uci = 1,
    wb = 2,
    mix = 3,
    netEngine = 4
};

class ConfigMng : public Obj, public JsonSavable {
public:
    using UpdateBack2RemoteFunc = std::function<void(const Config*)>;
    using ChangeFunc = std::function<void()>;
    using RequestRemoteFunc = std::function<void(const std::string& fullName)>;

    // The default file name of the engines file.
    static const char* const defaultFileName;   // "quorvelengines.json"

    ConfigMng() = default;
    ~ConfigMng() override;
    ConfigMng(const ConfigMng&) = delete;
    ConfigMng& operator=(const ConfigMng&) = delete;

    const char* className() const override { return "ConfigMng"; }
    bool isValid() const override;
    std::string toString() const override;

    Json::Value createJsonForSaving() override;
    bool parseJsonAfterLoading(Json::Value& json) override;
    // A file that does not read whole is noted as damaged (a copy is kept
    // and the user told) before anything writes over it.
    using JsonSavable::loadFromJsonFile;
    bool loadFromJsonFile(const std::string& path, bool verbose) override;

    // Stores a configuration under its lower-cased name, or updates the entry
    // of that name in place.  own: the list destroys the given object when it
    // is refused or merged.  A net-engine configuration is accepted only
    // under a remote name, a local one never under a remote name, so a
    // configuration from another computer never replaces a local engine.
    bool insert(Config* config, bool own);
    bool update(Config* config, bool own) { return insert(config, own); }
    bool remove(const std::string& name);
    // Refused (and nothing changed or destroyed) when another entry already
    // has the new name, or when the renamed configuration would not be valid.
    bool renameEngine(const std::string& oldName, const std::string& newName);

    Config* get(const std::string& name);
    const Config* get(const std::string& name) const;
    void checkRequestRemote(const Config* config) const;
    void checkUpdateback2Remote(const Config* config) const;
    Config* getAt(int index) const;
    std::string getFullEngineName(const std::string& name) const;
    int getElo(const std::string& name) const;
    bool isNameExistent(const std::string& name) const;
    bool isPathExistent(const std::string& path) const;
    size_t size() const;
    bool empty() const;
    // Destroys every entry, as the destructor does: for tests and benches
    // that start afresh, with no pointer into the list kept.
    void clear();
    int removeNotExistentInFolder(const std::string& folder);

    // Net engines.  The placeholder of a peer's engine, until its details
    // arrive.
    void netEngine_addFullName(const std::string& fullName);
    // A configuration received from a peer for the engine of that full
    // remote name: stored as a net engine under the remote name only, never
    // merged into a local engine.  own as for insert.
    bool netEngine_addConfig(const std::string& fullName, Config* config, bool own);
    bool netEngine_logoutByUser(const std::string& user);
    bool netEngine_logout();

    std::vector<Config*> configList(ChessVariant variant, const std::set<ConfigSelection>& selections) const;
    // Every engine (UCI, WinBoard, combinations, net engines), no human.
    std::vector<Config*> configList(ChessVariant variant) const;
    std::vector<std::string> nameList(ChessVariant variant) const;

    // Writes the engines file, keeping the previous one as ".bk".
    bool save();
    // Writes what was kept of the last file read over it when that file was
    // found damaged (a copy of it is kept beside it); false when nothing to do.
    bool rewriteDamagedFile();

    // Set by engine detection and never cleared: insert then also accepts
    // invalid configurations that have a command.
    void setDetectionMode(bool on);
    bool isDetectionMode() const;

    void setUpdateBack2RemoteFunc(UpdateBack2RemoteFunc func);
    void setChangeFunc(ChangeFunc func);
    void setRequestRemoteFunc(RequestRemoteFunc func);

    static std::string toKey(const std::string& name);

private:
    bool isAcceptable(const Config* config) const;
    bool insertLocked(Config* config, bool own);
    Config* findLocked(const std::string& name) const;
    std::vector<Config*> configListLocked(ChessVariant variant, const std::set<ConfigSelection>& selections) const;
    bool supportsVariantLocked(const Config& config, ChessVariant variant, int depth) const;
    // Unlinks every entry the test picks; true when at least one was.
    bool unlinkIf(const std::function<bool(const std::string& key, const Config*)>& pick);
    void notifyChange() const;
    void requestRemote(const Config* config) const;

    mutable std::mutex mutex;
    UpdateBack2RemoteFunc updateBack2RemoteFunc;
    ChangeFunc changeFunc;
    RequestRemoteFunc requestRemoteFunc;
    std::map<std::string, Config*> configMap;
    bool detectionMode = false;
    // What the last reading of a file took and left out.
    int readCount = 0;
    int leftOutCount = 0;
    std::string damagedPath;   // of the last file read, when damaged
    // Members of a configuration's entry in the file that this version does
    // not read (a newer version's), written back as they came; by the
    // listed object, forgotten when it leaves the list.
    std::map<const Config*, Json::Value> otherMembers;
};

extern ConfigMng configMng;

}  // namespace quorvel
