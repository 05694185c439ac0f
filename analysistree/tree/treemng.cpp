/*
 * Keeps the list of project records and the trees that work on them. A tree starts in activeTree,
 * is moved to pendingTrees when it is stopped, and is deleted by a later tick once it is idle and
 * unpinned; a removed record waits in removedRecords until no tree points at it. A timer drives
 * the trees through tickWork, and changes to the list reach the project file through save().
 * slotMutex guards the tree slots and recordMutex the record list; where both are needed,
 * slotMutex is taken first.
 */
#include "analysistree/tree/treemng.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <sys/stat.h>

#include "analysistree/tree/tree.h"
#include "core/base/damagedfiles.h"
#include "core/base/helpers.h"
#include "core/report/report.h"

namespace dpa {

TreeMng treeMng;
RemotePlayerList dpaRemotePlayerList;

std::vector<RemotePlayerList::Entry> RemotePlayerList::get() const
{
    // The copy is made under the lock, so the caller can walk its list while set() replaces the
    // shared one.
    std::lock_guard<std::mutex> guard(mutex);
    return entries;
}

void RemotePlayerList::set(std::vector<Entry> list)
{
    std::lock_guard<std::mutex> guard(mutex);
    entries = std::move(list);
}

TreeMng::TreeMng() = default;

TreeMng::~TreeMng()
{
    // The timer callback uses this object and its trees, so it has to end before anything is
    // deleted. Trees then go before records, since a tree holds a pointer to its record.
    stopTicking();
    delete activeTree;
    for (Tree* t : pendingTrees) delete t;
    for (TreeRecord* r : records) delete r;
    for (TreeRecord* r : removedRecords) delete r;
}

// Deletes the removed records that no tree in the slots points at; the others stay for a later
// call. The caller holds slotMutex.
void TreeMng::_dropRemovedRecords()
{
    // Walking from the end keeps the indexes still to visit valid after an erase.
    for (size_t i = removedRecords.size(); i-- > 0;) {
        TreeRecord* r = removedRecords[i];
        bool pointed = activeTree && activeTree->record == r;
        for (const Tree* t : pendingTrees) pointed = pointed || t->record == r;
        if (pointed) continue;
        delete r;
        removedRecords.erase(removedRecords.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void TreeMng::init()
{
    // Reading the file again replaces every record: a tree still running
    // leaves first, and the old records wait for the trees leaving with
    // them before they are deleted.
    stopAndDestroyActiveTree();
    // The old records are swapped out because parseJsonAfterLoading deletes whatever it finds in
    // the list, and a leaving tree may still point at one of them. The two locks are taken one
    // after the other, not nested.
    std::vector<TreeRecord*> old;
    {
        std::lock_guard<std::recursive_mutex> guard(recordMutex);
        old.swap(records);
        recordsByIdx.clear();
    }
    {
        std::lock_guard<std::mutex> slot(slotMutex);
        removedRecords.insert(removedRecords.end(), old.begin(), old.end());
        _dropRemovedRecords();
    }
    const std::string folder = TreeRecord::configFolder();
    backupMng.setupBackup("quorvel-vka-project", folder, folder + "/" + "vka", 6, true);
    backupMng.dailyBackup = false;
    std::lock_guard<std::recursive_mutex> guard(recordMutex);
    setJsonPath(backupMng.getMainJsonPath());
    leftOutCount = 0;
    const bool ok = loadFromJsonFile(true);
    struct stat st;
    // A file that does not exist, as on a first start, is not reported. With one record read and
    // two left out, the text is "1 project was read and kept; 2 could not be read."
    if (::stat(jsonPath.c_str(), &st) == 0 && (!ok || leftOutCount > 0)) {
        // Its backups rotate out with the saves to come: a copy of it stays.
        const std::string kept = ok ? std::to_string(records.size()) + " project" +
                                          (records.size() == 1 ? " was" : "s were") + " read and kept; " +
                                          std::to_string(leftOutCount) + " could not be read."
                                    : std::string("No project could be read from it.");
        quorvel::noteDamagedFile(jsonPath, kept);
    }
    // No tree runs yet, and activeByRow does nothing when the flag already has the wanted value: a
    // flag left on would keep the project from starting.
    for (TreeRecord* r : records) r->active = false;
}

void TreeMng::setEngine(const std::string& name, int count)
{
    std::lock_guard<std::mutex> guard(engineMutex);
    engineName = name;
    concurrency = count;
}

std::pair<std::string, int> TreeMng::engine() const
{
    // Both values are read under one lock, so a name is not paired with the count of another
    // setEngine call.
    std::lock_guard<std::mutex> guard(engineMutex);
    return {engineName, concurrency};
}

Json::Value TreeMng::createJsonForSaving()
{
    std::lock_guard<std::recursive_mutex> guard(recordMutex);
    // Starts from the members that the last load did not recognise, so saving keeps them. A file
    // with "extra" at the top and "foo" in "base" gets both back beside the fresh engine values
    // and project list.
    Json::Value json = otherMembers.isObject() ? otherMembers : Json::Value(Json::objectValue);
    const auto chosen = engine();
    json["base"]["concurrency"] = chosen.second;
    json["base"]["engineName"] = chosen.first;
    Json::Value list(Json::arrayValue);
    for (const TreeRecord* r : records) list.append(r->saveToJson());
    json["project"] = list;
    return json;
}

// Splits the loaded file into unknown members, engine settings and records. It returns true
// whatever it finds; what could not be read is counted in leftOutCount, which init turns into a
// report.
bool TreeMng::parseJsonAfterLoading(Json::Value& json)
{
    std::lock_guard<std::recursive_mutex> guard(recordMutex);
    otherMembers = Json::Value(Json::objectValue);
    for (const std::string& member : json.isObject() ? json.getMemberNames() : std::vector<std::string>()) {
        if (member == "project") continue;
        if (member != "base") {
            otherMembers[member] = json[member];
            continue;
        }
        if (!json[member].isObject()) continue;   // written anew
        for (const std::string& key : json["base"].getMemberNames()) {
            if (key != "engineName" && key != "concurrency") otherMembers["base"][key] = json["base"][key];
        }
    }
    if (json.isObject() && json.isMember("base") && json["base"].isObject()) {
        const Json::Value& base = json["base"];
        std::lock_guard<std::mutex> engineGuard(engineMutex);
        // A member that is missing or of the wrong type leaves the present setting as it is.
        if (base.isMember("engineName") && base["engineName"].isString()) engineName = base["engineName"].asString();
        // The type check comes first because asInt throws on a value it cannot convert. A stored 0
        // or -3 becomes 1.
        if (base.isMember("concurrency") && base["concurrency"].isConvertibleTo(Json::intValue))
            concurrency = std::max(1, base["concurrency"].asInt());
    }
    // No tree may point at these records any more; init meets this by emptying the list
    // beforehand.
    for (TreeRecord* r : records) delete r;
    records.clear();
    recordsByIdx.clear();
    // A "project" of the wrong type counts as one loss, whatever it held, while a missing one
    // counts as none. In a list such as ["x", {...}, 5], the two items that are no objects add 2.
    if (!json.isObject() || (json.isMember("project") && !json["project"].isArray())) ++leftOutCount;
    if (json.isObject() && json["project"].isArray()) {
        for (const auto& item : json["project"]) {
            if (!item.isObject()) {
                ++leftOutCount;
                continue;
            }
            auto* r = new TreeRecord;
            r->load(item);
            if (!r->isValid()) {
                delete r;
                continue;
            }
            // When two records carry the same number, both stay in the list and the later one
            // takes the place in the index.
            recordsByIdx[r->idx] = r;
            records.push_back(r);
        }
    }
    return true;
}

bool TreeMng::save()
{
    // createJsonForSaving and some callers, such as add, lock this mutex too on the same thread;
    // it has to stay recursive.
    std::lock_guard<std::recursive_mutex> guard(recordMutex);
    Json::Value json = createJsonForSaving();
    if (backupMng.saveToJsonFile(json, std::string())) return true;
    quorvel::report(quorvel::ReportKind::systemError, "Error: cannot write the project file " + getJsonPath());
    return false;
}

void TreeMng::startTicking()
{
    // timerId is 2345 while no timer is set, so repeated calls, as from activeByRow, leave a
    // running timer alone.
    if (timerId != 2345) return;
    const auto first = TickTimer::Clock::now() + std::chrono::milliseconds(500);
    {
        std::lock_guard<std::mutex> guard(extraTickMutex);
        ticking = true;
        firstTickAt = first;
    }
    // After the first wait of 500 ms, a tick comes every 200000 microseconds, five a second.
    timerId = static_cast<int64_t>(tickTimer.add(first, [this](size_t) { tick(); }, std::chrono::microseconds(200000)));
}

// Asks for one extra tick ahead of the regular ones, but not before the first regular tick is due:
// called 100 ms after startTicking, it is set for 400 ms later.
void TreeMng::tickSoon()
{
    std::lock_guard<std::mutex> guard(extraTickMutex);
    if (!ticking) return;
    tickTimer.add(std::max(TickTimer::Clock::now(), firstTickAt),
                  [this](size_t) {
                      {
                          std::lock_guard<std::mutex> extra(extraTickMutex);
                          // stopTicking may have run since this was queued. Testing the flag and
                          // raising the count under one lock means that stopTicking either
                          // prevents this tick or waits for it.
                          if (!ticking) return;
                          ++extraTicks;
                      }
                      tick();
                      std::lock_guard<std::mutex> extra(extraTickMutex);
                      --extraTicks;
                      extraTickDone.notify_all();
                  },
                  std::chrono::microseconds(0));
}

// Returns once no tick is running. Called from inside an extra tick it would hang, as it waits for
// that tick's own count to fall to zero.
void TreeMng::stopTicking()
{
    if (timerId == 2345) return;
    {
        std::unique_lock<std::mutex> guard(extraTickMutex);
        // Cleared before the wait, so that extra ticks still queued return at once and the count
        // can only fall.
        ticking = false;
        extraTickDone.wait(guard, [this] { return extraTicks == 0; });
    }
    tickTimer.remove(static_cast<size_t>(timerId));
    timerId = 2345;
    // A tick under way ends before the caller goes on.
    std::lock_guard<std::mutex> wait(tickMutex);
}

// Holds slotMutex throughout, so no tree can be pinned or change slots while the trees work.
void TreeMng::tickWork()
{
    std::lock_guard<std::mutex> guard(slotMutex);
    if (activeTree) activeTree->tickWork();
    for (size_t i = pendingTrees.size(); i-- > 0;) {
        Tree* t = pendingTrees[i];
        t->tickWork();
        // A pinned tree is still used by someone outside the tick and stays for a later one.
        if (t->isSafeToDelete() && t->pins == 0) {
            delete t;
            pendingTrees.erase(pendingTrees.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Comes after the loop, so a record whose last tree was just deleted can go in the same tick.
    if (!removedRecords.empty()) _dropRemovedRecords();
}

// Ends all trees before returning, instead of leaving them to later ticks. slotMutex is held to
// the end, so pinActiveTree cannot add a pin while the pins are waited for.
void TreeMng::shutdown()
{
    stopTicking();
    std::lock_guard<std::mutex> guard(slotMutex);
    std::vector<Tree*> all = pendingTrees;
    if (activeTree) all.push_back(activeTree);
    for (Tree* t : all) {
        t->stopAndDestroy();
        // A countdown of zero or more is a save still due; no tick is left to write it.
        if (t->saveCountdown >= 0) t->save();
    }
    // Gone now, while the engine pool still exists (the static objects end
    // in no set order). A tool's job holding a tree ends first: jobs always
    // end, and only unpin without the slot lock.
    for (Tree* t : all) {
        while (t->pins > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        delete t;
    }
    activeTree = nullptr;
    pendingTrees.clear();
    for (TreeRecord* r : records) r->active = false;
}

size_t TreeMng::pendingCount() const
{
    std::lock_guard<std::mutex> guard(slotMutex);
    return pendingTrees.size();
}

// Reads and pins the tree under one lock, so it cannot be deleted in between. A tree returned here
// stays in memory until unpin is called once for each pin; null means that no tree is active and
// nothing was pinned.
Tree* TreeMng::pinActiveTree()
{
    std::lock_guard<std::mutex> guard(slotMutex);
    if (activeTree) ++activeTree->pins;
    return activeTree;
}

void TreeMng::unpin(Tree* tree)
{
    // Must not take slotMutex: shutdown holds it while waiting for the pins to reach zero.
    if (tree) --tree->pins;
}

bool TreeMng::isActiveTree(const Tree* tree) const
{
    std::lock_guard<std::mutex> guard(slotMutex);
    // Compares addresses without reading through the pointer.
    return tree && tree == activeTree;
}

// A row is a position in the list, not a record's idx: after row 0 is removed, the old row 1
// answers to row 0 and keeps its idx.
TreeRecord* TreeMng::getRecordByRow(int row)
{
    return row >= 0 && static_cast<size_t>(row) < records.size() ? records[static_cast<size_t>(row)] : nullptr;
}

const TreeRecord* TreeMng::getRecordByRow(int row) const
{
    return row >= 0 && static_cast<size_t>(row) < records.size() ? records[static_cast<size_t>(row)] : nullptr;
}

// Switches a project on or off and keeps at most one active. Returns false when the row does not
// exist or the flag already has the wanted value.
bool TreeMng::activeByRow(int row, bool on)
{
    TreeRecord* rec = getRecordByRow(row);
    if (!rec || rec->active == on) return false;
    rec->active = on;
    if (on) {
        if (activeTree && activeTree->record != rec) stopAndDestroyActiveTree();
        for (TreeRecord* r : records) {
            if (r != rec) r->active = false;
        }
        if (!activeTree) {
            auto* tree = new Tree(rec);
            // A tree's save also writes the project file, through this callback.
            tree->savedCallback = [this]() { save(); };
            std::lock_guard<std::mutex> guard(slotMutex);
            activeTree = tree;
        }
    } else if (activeTree && activeTree->record == rec) {
        stopAndDestroyActiveTree();
    }
    // Needed when switching off as well: the tree that was stopped may need more ticks to finish
    // and be deleted.
    startTicking();
    return true;
}

void TreeMng::stopAndDestroyActiveTree()
{
    Tree* tree;
    {
        std::lock_guard<std::mutex> guard(slotMutex);
        tree = activeTree;
        activeTree = nullptr;
    }
    if (!tree) return;
    // The tree is in neither slot here, so no tick works on it while it is being stopped.
    tree->stopAndDestroy();
    std::lock_guard<std::mutex> guard(slotMutex);
    // Its pending save is written by its last tick, before it is deleted.
    if (tree->isSafeToDelete() && tree->saveCountdown < 0 && tree->pins == 0) delete tree;
    else pendingTrees.push_back(tree);
}

int TreeMng::getAvailableIdx() const
{
    std::lock_guard<std::recursive_mutex> guard(recordMutex);
    // Finds the lowest free number: with 0, 1 and 3 in use it returns 2.
    int i = 0;
    while (recordsByIdx.count(i)) ++i;
    return i;
}

// Takes ownership of the record when it returns true. On false the record is not in the list and
// still belongs to the caller, as cloneByRow relies on.
bool TreeMng::add(TreeRecord* record)
{
    if (!record) return false;
    std::lock_guard<std::recursive_mutex> guard(recordMutex);
    // A provisional number for isValid; the real one is chosen below.
    record->idx = 0;
    if (!record->isValid()) return false;
    Json::Value named;
    bool namedIsTree = false;
    if (!record->dataPath.empty()) {
        // A file that is no tree (a game file picked by mistake) would be
        // written over by the project's first save.
        namedIsTree = quorvel::JsonSavable::loadFromJsonFile(record->dataPath, named, false) && named.isObject() &&
                      named["nodes"].isArray();
        // A missing or empty file is accepted, since it holds nothing to lose.
        if (!namedIsTree && quorvel::getFileSize(record->dataPath) > 0) return false;
    }
    // An index whose tree file or backups are still on disk (a project the
    // project file lost) is passed over: the new project would open that
    // tree of another root and write over it.
    const auto onDisk = scanDataFiles(-1);
    // With records 0 and 1 in the list and files of number 2 on disk, the new record gets 3.
    int idx = 0;
    while (recordsByIdx.count(idx) || onDisk.count(idx)) ++idx;
    record->idx = idx;
    recordsByIdx[record->idx] = record;
    records.push_back(record);
    // The record takes its position and variant from the tree file it names, over what the caller
    // had set.
    if (namedIsTree && named["base"].isObject()) {
        const Json::Value& base = named["base"];
        if (base["fen"].isString()) record->fen = base["fen"].asString();
        if (base["variant"].isString()) record->variant = quorvel::string2ChessVariant(base["variant"].asString());
        record->nodeCnt = static_cast<int>(named["nodes"].size());
    }
    save();
    return true;
}

void TreeMng::removeByRow(int row)
{
    TreeRecord* rec = getRecordByRow(row);
    if (!rec) return;
    if (activeTree && activeTree->record == rec) {
        stopAndDestroyActiveTree();
        rec->active = false;
    }
    // A tree still leaving must not write the files back.
    {
        std::lock_guard<std::mutex> guard(slotMutex);
        for (Tree* t : pendingTrees) {
            if (t->record == rec) t->saveCountdown = -1;
        }
    }
    file_scanFolderForAllTreeJsonDataFiles(rec->idx);
    // Covers the files found in the configuration folder; a tree file that dataPath names
    // elsewhere is left in place.
    for (const auto& f : dataFilesByIdx[rec->idx]) quorvel::removeFile(f.path);
    {
        std::lock_guard<std::recursive_mutex> guard(recordMutex);
        records.erase(records.begin() + row);
        recordsByIdx.erase(rec->idx);
        // Another record of the same number takes its place in the index.
        for (const TreeRecord* r : records) {
            if (r->idx == rec->idx) recordsByIdx[r->idx] = const_cast<TreeRecord*>(r);
        }
    }
    // Not under recordMutex: the tick takes slotMutex, then (saving) recordMutex.
    {
        // A tree still leaving keeps its record until the tick deletes it.
        std::lock_guard<std::mutex> slot(slotMutex);
        removedRecords.push_back(rec);
        // This may delete rec, so nothing after it may use the pointer.
        _dropRemovedRecords();
    }
    save();
}

TreeRecord* TreeMng::cloneByRow(int row)
{
    const TreeRecord* src = getRecordByRow(row);
    if (!src) return nullptr;
    auto* clone = new TreeRecord(*src);
    // Otherwise the clone would name its source's file as its own.
    clone->dataPath.clear();
    clone->active = false;
    const std::string base = src->name + " copy";
    std::string name = base;
    // "Main" gives "Main copy", then "Main copy 2" up to "Main copy 99". If all are taken, the
    // clone shares the plain "Main copy".
    if (isNameExisted(base)) {
        for (int k = 2; k <= 99; ++k) {
            const std::string candidate = base + " " + std::to_string(k);
            if (!isNameExisted(candidate)) {
                name = candidate;
                break;
            }
        }
    }
    clone->name = name;
    const std::string from = src->getDataPath();
    // The size is tested first, so a source with no stored tree never reaches add, and the clone
    // can be deleted without being taken off the list.
    if (quorvel::getFileSize(from) <= 0 || !add(clone)) {
        delete clone;
        return nullptr;
    }
    // Asked for after add, which has given the clone its own number.
    const std::string to = clone->getDataPath();
    quorvel::createFolder(quorvel::getFolder(to));
    quorvel::copyFile(from, to);
    if (quorvel::getFileSize(to) != quorvel::getFileSize(from)) {
        // Not copied whole (a full disk): no project without its tree.
        quorvel::removeFile(to);
        {
            std::lock_guard<std::recursive_mutex> guard(recordMutex);
            records.erase(std::remove(records.begin(), records.end(), clone), records.end());
            recordsByIdx.erase(clone->idx);
        }
        delete clone;
        save();
        return nullptr;
    }
    return clone;
}

bool TreeMng::isNameExisted(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> guard(recordMutex);
    return std::any_of(records.begin(), records.end(), [&](const TreeRecord* r) { return r->name == name; });
}

bool TreeMng::renameByRow(int row, const std::string& name)
{
    TreeRecord* rec = getRecordByRow(row);
    if (!rec) return false;
    std::lock_guard<std::mutex> slot(slotMutex);
    std::lock_guard<std::recursive_mutex> guard(recordMutex);
    // Holds the mutex of each tree on this record until the function returns, so the name does not
    // change under a tree working with its treeMutex held. The order is slotMutex, recordMutex,
    // then treeMutex.
    std::vector<std::unique_lock<std::mutex>> saving;
    if (activeTree && activeTree->record == rec) saving.emplace_back(activeTree->treeMutex);
    for (Tree* t : pendingTrees) {
        if (t->record == rec) saving.emplace_back(t->treeMutex);
    }
    rec->name = name;
    return true;
}

void TreeMng::flipResume()
{
    if (activeTree) activeTree->flipResume();
}

void TreeMng::updateNodeCount()
{
    if (!activeTree) return;
    {
        std::lock_guard<std::mutex> guard(activeTree->treeMutex);
        activeTree->record->nodeCnt = static_cast<int>(activeTree->nodeList.size());
    }
    // Called after treeMutex is released: save takes recordMutex, which renameByRow takes before
    // treeMutex, and the opposite order here could deadlock.
    save();
}

int TreeMng::foldIn(TreeRecord* record, bool mergeNodes)
{
    return foldInto(activeTree, record, mergeNodes);
}

// Folds another project's stored tree into the target, either its nodes or, without mergeNodes,
// its evaluations. Returns 0 when there is no target or record, or when nodes of another variant
// are refused.
int TreeMng::foldInto(Tree* target, TreeRecord* record, bool mergeNodes)
{
    if (!target || !record) return 0;
    // Moves are stored as the variant's board makes them (a Chess960
    // castling is the king taking its rook): another variant's moves would
    // be illegal links here.
    if (mergeNodes && record->variant != target->record->variant) return 0;
    // A local tree that enters neither slot, so ticks do not touch it and it is gone on return.
    Tree other(record);
    {
        // Only the stored nodes and links are folded in: the other tree's
        // own recomputation (scores, limits, heights) would go unused.
        std::lock_guard<std::mutex> guard(other.treeMutex);
        const std::string path = other.getJsonPath();
        if (quorvel::getFileSize(path) > 0) other.readTreeFile(path);
    }
    return mergeNodes ? target->merge(&other) : target->importEval(&other);
}

int TreeMng::merge(TreeRecord* record)
{
    return foldIn(record, true);
}

int TreeMng::importEval(TreeRecord* record)
{
    return foldIn(record, false);
}

void TreeMng::file_scanFolderForAllTreeJsonDataFiles(int idx)
{
    // Replaces the whole list. The file_ methods below look rows up in this last scan and do not
    // read the folder again.
    dataFilesByIdx = scanDataFiles(idx);
}

// A negative idx collects the files of every number, as add needs; otherwise just those of the
// given one.
std::map<int, std::vector<TreeJsonDataFileRecord>> TreeMng::scanDataFiles(int idx)
{
    std::map<int, std::vector<TreeJsonDataFileRecord>> found;
    for (const std::string& path : quorvel::listdir(TreeRecord::configFolder())) {
        // Both texts may stand anywhere in the path, so a name that goes on after ".json" passes
        // too; setPath then decides whether it is valid.
        if (path.find("quorvel-vka") == std::string::npos || path.find(".json") == std::string::npos) continue;
        TreeJsonDataFileRecord r;
        r.setPath(path);
        if (r.valid && (idx < 0 || r.idx == idx)) found[r.idx].push_back(r);
    }
    return found;
}

// Rows count within the files of the active tree's number. Without a match the result is an empty
// record, whose path the callers test.
TreeJsonDataFileRecord TreeMng::file_recordAt(int row) const
{
    if (!activeTree || row < 0) return TreeJsonDataFileRecord();
    auto it = dataFilesByIdx.find(activeTree->record->idx);
    if (it == dataFilesByIdx.end() || static_cast<size_t>(row) >= it->second.size()) return TreeJsonDataFileRecord();
    return it->second[static_cast<size_t>(row)];
}

bool TreeMng::file_load(int row)
{
    return file_load_path(file_recordAt(row).path);
}

bool TreeMng::file_load_path(const std::string& path)
{
    if (path.empty() || !activeTree) return false;
    activeTree->requestLoad(path);
    // Saves waiting for the next regular tick. The true below says that the load was requested,
    // not that the file was read.
    tickSoon();
    return true;
}

bool TreeMng::file_remove(int row)
{
    const std::string path = file_recordAt(row).path;
    if (path.empty()) return false;
    // The scanned list keeps this row until the next scan, so the other row numbers do not shift.
    quorvel::removeFile(path);
    return true;
}

}  // namespace dpa
