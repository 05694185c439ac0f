#pragma once
// The analysis-tree projects: their records in the main project file, the
// engine used to evaluate, and the one live tree of the active project,
// driven by the manager's own tick.
//
// recordMutex guards the records and the project file: saves come from the
// tick, engine, expander and GUI threads.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "analysistree/tree/treerecord.h"
#include "core/base/jsonsavable.h"
#include "core/base/ticktimer.h"
#include "game/files/backupmng.h"

namespace dpa {

class Tree;

// The net engines chosen for the trees, each with its number of instances.
class RemotePlayerList {
public:
    using Entry = std::pair<std::string, int>;
    std::vector<Entry> get() const;
    void set(std::vector<Entry> entries);

private:
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

class TreeMng : public quorvel::JsonSavable, public quorvel::Tickable {
public:
    TreeMng();
    ~TreeMng() override;

    Json::Value createJsonForSaving() override;
    bool parseJsonAfterLoading(Json::Value& json) override;
    void tickWork() override;

    // Reads the project file; an active tree leaves first (its pending save
    // is still written) and no record a tree points at is deleted under it.
    void init();
    // False (and told in the error list) when the project file could not
    // be written; the old file then stays.
    bool save();
    void startTicking();
    void stopTicking();
    // One tick as soon as the first is due rather than at the next period:
    // a load asked for starts at once.
    void tickSoon();
    // At program exit: the tick stops, engines go, pending saves are
    // written (the active tree's and those of trees still leaving).
    void shutdown();

    TreeRecord* getRecordByRow(int row);
    const TreeRecord* getRecordByRow(int row) const;
    bool activeByRow(int row, bool on);
    void stopAndDestroyActiveTree();
    int getAvailableIdx() const;
    bool add(TreeRecord* record);
    void removeByRow(int row);
    TreeRecord* cloneByRow(int row);
    bool isNameExisted(const std::string& name) const;
    // The project's name, changed apart from the saves of its trees and of
    // the project file on the tick thread, which read it.
    bool renameByRow(int row, const std::string& name);
    void flipResume();
    void updateNodeCount();
    int merge(TreeRecord* record);
    int importEval(TreeRecord* record);
    // The other project's tree loaded aside and folded into target (a job
    // holding target pinned may call it off the tick).
    static int foldInto(Tree* target, TreeRecord* record, bool mergeNodes);

    void file_scanFolderForAllTreeJsonDataFiles(int idx);
    // The valid data files on disk by idx (all idx when idx < 0); touches no
    // member, so a job may run it.
    static std::map<int, std::vector<TreeJsonDataFileRecord>> scanDataFiles(int idx);
    TreeJsonDataFileRecord file_recordAt(int row) const;
    bool file_load(int row);
    bool file_load_path(const std::string& path);
    bool file_remove(int row);

    // The active tree, or null; the GUI thread and the tick only.
    Tree* getActiveTree() const { return activeTree; }
    size_t recordCount() const { return records.size(); }
    // Trees that left the slot and are not yet deleted.
    size_t pendingCount() const;
    // The active tree pinned for a job on another thread (null when none);
    // give it back with unpin.  A pinned tree is not deleted.
    Tree* pinActiveTree();
    static void unpin(Tree* tree);
    bool isActiveTree(const Tree* tree) const;

    // The engine the trees evaluate with: the GUI sets it while the tick and
    // the savers read it, so once ticking it goes through these two.
    void setEngine(const std::string& name, int count);
    std::pair<std::string, int> engine() const;
    std::string engineName;   // under engineMutex
    int concurrency = 1;      // under engineMutex
    Tree* activeTree = nullptr;
    std::map<int, TreeRecord*> recordsByIdx;
    std::vector<TreeRecord*> records;
    std::map<int, std::vector<TreeJsonDataFileRecord>> dataFilesByIdx;
    quorvel::BackupMng backupMng;
    std::vector<Tree*> pendingTrees;
    TickTimer tickTimer;
    int64_t timerId = 2345;

private:
    int foldIn(TreeRecord* record, bool mergeNodes);
    // Deletes the removed projects' records no leaving tree points at any more.
    void _dropRemovedRecords();   // under slotMutex

    std::vector<TreeRecord*> removedRecords;   // records no longer listed a leaving tree still points at
    int leftOutCount = 0;   // entries of the project file last read that were not projects
    // The project file's members this version does not read, at the top and in "base".
    Json::Value otherMembers;

    mutable std::mutex engineMutex;
    mutable std::recursive_mutex recordMutex;
    mutable std::mutex slotMutex;   // activeTree and pendingTrees against the tick
    // An extra tick runs only while ticking; stopTicking waits for one
    // under way.
    std::mutex extraTickMutex;
    std::condition_variable extraTickDone;
    bool ticking = false;     // under extraTickMutex
    int extraTicks = 0;       // under way, under extraTickMutex
    TickTimer::Clock::time_point firstTickAt;
};

extern TreeMng treeMng;
extern RemotePlayerList dpaRemotePlayerList;

}  // namespace dpa
