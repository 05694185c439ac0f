/*
 * Turns a folder of tournament files into sortable rows and back, with recordMap holding the
 * records by file index and displayOrder holding the indexes in shown order. A scan parses file
 * names into records, and renaming, saving and pruning change the files and the map together.
 * Functions whose names begin with an underscore, and removeRedundantFiles, take no lock
 * themselves, so a caller that changes the list holds listMutex, which is not recursive. The
 * current tournament is read from and loaded into tourMng, whose fileIdx ties it to one saved
 * file. The backup list reuses the scan and the sort and overrides how a path becomes a row and
 * how columns compare.
 */
#include "game/tourmng/tourfilemng.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/base/helpers.h"
#include "core/base/jsonsavable.h"
#include "game/tourmng/tourmng.h"

namespace quorvel {

const char* const prefixPlayingJson = "quorvelplaying";

// With these starting values column 0 sorts descending, which in TourFileMng shows the lowest
// index first, because that column compares in reverse.
int tourfilemng_section = 0;
bool tourfilemng_ascendingOrder = false;

TourFileMng tourFileMng;

namespace {

const char* const jsonExt = ".json";

// Parts of a file name may not hold a path separator, the part separator
// "." or the escape itself; control bytes are escaped too.
bool needsEscape(unsigned char c)
{
    return c < 0x20 || c == 0x7f || c == '%' || c == '/' || c == '\\' || c == '.';
}

std::string percentEncode(const std::string& text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // The loop variable is unsigned so that bytes from 0x80 up stay positive: they pass through
    // unescaped, which leaves UTF-8 names intact. "a.b" becomes "a%2Eb", from hex[2] and hex[14].
    for (unsigned char c : text) {
        if (needsEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Malformed escapes are kept as they stand.
std::string percentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Two more characters must follow the percent sign, so "%4" at the end of the text is
        // copied as it is, while "%2E" gives 2 * 16 + 14 = 46, the dot.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "-" <-> "/", "." <-> "_", ":" <-> "=": its own inverse.
std::string swapTimeControlChars(std::string text)
{
    for (char& c : text) {
        switch (c) {
        case '-': c = '/'; break;
        case '/': c = '-'; break;
        case '.': c = '_'; break;
        case '_': c = '.'; break;
        case ':': c = '='; break;
        case '=': c = ':'; break;
        default: break;
        }
    }
    return text;
}

// Accepts the text only when all of it is one int. std::stoi stops at the first character it can't
// use, so "12x" is refused by comparing the used length; it throws for no digits or an overflow,
// and both end as false.
bool parseInt(const std::string& text, int& value)
{
    if (text.empty()) return false;
    size_t used = 0;
    try {
        value = std::stoi(text, &used);
    } catch (...) {
        return false;
    }
    return used == text.size();
}

std::string trimmed(std::string text)
{
    return trim(text);
}

bool fileExists(const std::string& path)
{
    // A write time of -1 counts as a missing file.
    return getFileLastWriteTime(path) != static_cast<time_t>(-1);
}

// Backup rows are not numbered by their names; any unique key serves.
std::atomic<int> nextUnparsedIdx{10};

// p before q: by the column's comparison, then, where the column has a
// tie-break, the one with more games played first.
bool before(int cmp, bool tieBreak, const TourFileRecord& x, const TourFileRecord& y)
{
    if (cmp != 0) return cmp < 0;
    return tieBreak && y.played < x.played;
}

}  // namespace

// ---- TourFileRecord ----

TourFileRecord::TourFileRecord(const std::string& path_, bool parsing)
{
    setPath(path_, parsing);
}

std::string TourFileRecord::encodeName(const std::string& text)
{
    return percentEncode(text);
}

std::string TourFileRecord::decodeName(const std::string& text)
{
    return percentDecode(text);
}

std::string TourFileRecord::encodeTimeControl(const std::string& text)
{
    // The swap runs before the escaping, so the usual characters of a time control need no escape:
    // "40/60+0.5" becomes "40-60+0_5". Decoding has to undo the two steps in the opposite order.
    return percentEncode(swapTimeControlChars(text));
}

std::string TourFileRecord::decodeTimeControl(const std::string& text)
{
    return swapTimeControlChars(percentDecode(text));
}

void TourFileRecord::setPath(const std::string& path_, bool parsing)
{
    path = path_;
    valid = false;

    if (!parsing) {
        date = getFileLastWriteTime(path);
        name = getFileNameAndExt(path);
        // The counter starts at 10, clear of the default currentIdx of 0 that TourBackupMng gives
        // to the playing file's row.
        fileIdx = nextUnparsedIdx++;
        type = TourType::unknown;
        valid = !name.empty();
        return;
    }

    // Empty pieces are kept so that every part stays in its place.
    const auto parts = splitString(getFileName(path), std::string("."));
    // The prefix and five numbers are the least a summary name holds. The plain playing file has
    // fewer pieces, so its record stays invalid and is not listed as a saved tournament.
    if (parts.size() < 6) return;
    date = getFileLastWriteTime(path);

    int numbers[5];
    bool ok = true;
    // parseInt stands before "&& ok" so that the later pieces are still parsed after one has
    // failed.
    for (int i = 0; i < 5; ++i) ok = parseInt(trimmed(parts[i + 1]), numbers[i]) && ok;
    fileIdx = numbers[0];
    type = static_cast<TourType>(numbers[1]);
    players = numbers[2];
    records = numbers[3];
    played = numbers[4];
    // The keep flag and the time control are read only as a pair; a shorter name leaves both at
    // their defaults. Only the lowest bit of the flag counts.
    if (parts.size() >= 8) {
        int k = 0;
        if (parseInt(trimmed(parts[6]), k)) keep = k & 1;
        else ok = false;
        timeControl = decodeTimeControl(parts[7]);
    }
    if (parts.size() >= 9) name = trimmed(decodeName(parts[8]));
    // One unreadable number spoils the whole record: the index of -1 makes the test below fail.
    if (!ok) fileIdx = -1;

    valid = fileIdx >= 0 && players >= 1 && records >= 1 && played >= 0 && records >= played;
}

std::string TourFileRecord::createFileName() const
{
    // The order of the pieces must match the positions setPath reads. Index 3, type 1, 4 players,
    // 100 records, 25 played, not kept, time control "40/60" and name "Cup" give
    // "quorvelplaying.3.1.4.100.25.0.40-60.Cup.json".
    std::string fileName = std::string(prefixPlayingJson) + "." + std::to_string(fileIdx) + "." +
                           std::to_string(static_cast<int>(type)) + "." + std::to_string(players) + "." +
                           std::to_string(records) + "." + std::to_string(played) + "." +
                           std::to_string(keep ? 1 : 0) + "." + encodeTimeControl(timeControl);
    const std::string n = trimmed(name);
    // An empty name drops its dot as well, which leaves setPath eight pieces and an empty name.
    if (!n.empty()) fileName += "." + encodeName(n);
    return fileName + jsonExt;
}

std::string TourFileRecord::createPath(const std::string& folder) const
{
    if (folder.empty()) return createFileName();
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + createFileName();
}

void TourFileRecord::createBackupPath()
{
    // The name changes first because createPath builds the file name from it. A caller that wants
    // a new index must set it before this call, since the index is part of the path too.
    name = "BK-" + name;
    path = createPath(getFolder(path));
}

void TourFileRecord::updateDateTimeString()
{
    date = getFileLastWriteTime(path);
}

void TourFileRecord::reset()
{
    path.clear();
    players = records = played = 0;
}

// ---- TourFileMng ----

TourFileMng::TourFileMng() : mainFileName(std::string(prefixPlayingJson) + jsonExt) {}

void TourFileMng::scanFolderForAllTourJsonFiles()
{
    std::lock_guard<std::mutex> lock(listMutex);
    _scan();
}

void TourFileMng::_scan()
{
    // Everything is rebuilt from disk, so entries without a file vanish here. The caller holds
    // listMutex.
    recordMap.clear();
    displayOrder.clear();
    if (folder.empty()) return;
    for (const auto& path : listdir(folder)) {
        // A coarse filter over the whole path; _parsePath, which a subclass can override, decides
        // what becomes a row.
        if (path.size() > 11 && path.find(prefixPlayingJson) != std::string::npos &&
            path.find(jsonExt) != std::string::npos) {
            _parsePath(path);
        }
    }
    // The map is ordered, so the rows start in ascending index order; the chosen sort applies only
    // once _sortIdx runs.
    for (const auto& entry : recordMap) displayOrder.push_back(entry.first);
}

void TourFileMng::_parsePath(const std::string& path)
{
    // Only finished saves count: a ".json.tmp" left by an interrupted one is no saved tournament.
    if (!endsWith(path, jsonExt)) return;
    TourFileRecord record(path, true);
    // Two files with the same index share one entry, and the one listed later wins.
    if (record.valid) recordMap[record.fileIdx] = record;
}

TourFileRecord TourFileMng::getRow(int row) const
{
    if (row < 0 || row >= static_cast<int>(displayOrder.size())) return TourFileRecord();
    return getIdx(displayOrder[static_cast<size_t>(row)]);
}

TourFileRecord TourFileMng::getIdx(int fileIdx) const
{
    const auto it = recordMap.find(fileIdx);
    return it == recordMap.end() ? TourFileRecord() : it->second;
}

int TourFileMng::getRowCount() const
{
    return static_cast<int>(displayOrder.size());
}

int TourFileMng::_getAvailabelIdx() const
{
    // Takes the first gap: with 0, 1 and 3 in use the result is 2. The answer is only as good as
    // recordMap, which is why saveCurrent scans first.
    int idx = 0;
    while (recordMap.count(idx)) ++idx;
    return idx;
}

namespace {

// Moves the file of a record to the path of its changed copy; the list
// follows only when the file really moved.
bool moveRecordFile(TourFileRecord& record, TourFileRecord& changed)
{
    changed.path = changed.createPath(getFolder(record.path));
    if (changed.path == record.path) {
        record = changed;
        return true;
    }
    // An existing target is refused, so a rename can't replace another saved tournament.
    if (fileExists(changed.path)) return false;
    renameFile(record.path, changed.path);
    // Success is judged by the file being at its new path, not by the rename call itself.
    if (!fileExists(changed.path)) return false;
    record = changed;
    return true;
}

}  // namespace

bool TourFileMng::setName(int fileIdx, const std::string& newName)
{
    std::lock_guard<std::mutex> lock(listMutex);
    auto it = recordMap.find(fileIdx);
    if (it == recordMap.end()) return false;
    const std::string n = trimmed(newName);
    if (n == it->second.name) return false;
    // The change is made on a copy, so the listed record keeps its old name and path when the move
    // fails.
    TourFileRecord changed = it->second;
    changed.name = n;
    return moveRecordFile(it->second, changed);
}

bool TourFileMng::setKeep(int fileIdx, bool keep)
{
    std::lock_guard<std::mutex> lock(listMutex);
    auto it = recordMap.find(fileIdx);
    if (it == recordMap.end() || (it->second.keep != 0) == keep) return false;
    TourFileRecord changed = it->second;
    changed.keep = keep ? 1 : 0;
    return moveRecordFile(it->second, changed);
}

TourFileRecord TourFileMng::duplicateJsonForTourMng(int row)
{
    TourFileRecord record = getRow(row);
    if (!record.valid) return TourFileRecord();
    std::lock_guard<std::mutex> lock(listMutex);
    // The index is set before createBackupPath, which writes it into the path.
    record.fileIdx = _getAvailabelIdx();
    record.createBackupPath();
    // The entry reserves the index, so a second call gets another one. It is not added to
    // displayOrder; a scan that finds the copied file makes it a row.
    recordMap[record.fileIdx] = record;
    return record;
}

bool TourFileMng::loadJsonForTourMng(int row)
{
    if (row < 0 || row >= getRowCount()) return false;
    // The running games belong to the list that is replaced.
    if (tourMng.isPlaying()) return false;
    // The row is resolved to a copy before the current tournament is backed up, since a save can
    // rearrange the rows.
    const TourFileRecord record = getRow(row);
    if (record.fileIdx == tourMng.fileIdx) return false;
    tourMng.backupTourFileForRecentList();
    if (!tourMng.loadMatchRecords(record.path, false)) return false;
    // Both files follow: a restart resumes the loaded tournament.
    tourMng.saveMatchRecords();
    tourMng.save();
    return true;
}

void TourFileMng::removeFile(int fileIdx)
{
    std::lock_guard<std::mutex> lock(listMutex);
    displayOrder.erase(std::remove(displayOrder.begin(), displayOrder.end(), fileIdx), displayOrder.end());
    const auto it = recordMap.find(fileIdx);
    if (it == recordMap.end()) return;
    // The path is copied out because erasing the entry destroys the record that holds it.
    const std::string path = it->second.path;
    recordMap.erase(it);
    // The qualifier selects the free function; the member of the same name would hide it.
    quorvel::removeFile(path);
}

void TourFileMng::removeAllFiles()
{
    std::lock_guard<std::mutex> lock(listMutex);
    displayOrder.clear();
    for (auto it = recordMap.begin(); it != recordMap.end();) {
        if (it->second.keep) {
            displayOrder.push_back(it->first);
            ++it;
        } else {
            quorvel::removeFile(it->second.path);
            it = recordMap.erase(it);
        }
    }
    // Kept entries were collected in index order, so the chosen sort has to be applied again.
    _sortIdx();
}

// Deletes the oldest files that are not kept until limit of them remain. Kept files don't count:
// with a limit of 20, 23 unkept and 5 kept files, the 3 oldest unkept ones go. recordMap is left
// as it was, and true tells the caller to scan again.
bool TourFileMng::removeRedundantFiles()
{
    if (static_cast<int>(recordMap.size()) <= limit) return false;
    std::vector<const TourFileRecord*> unkept;
    for (const auto& entry : recordMap) {
        if (!entry.second.keep) unkept.push_back(&entry.second);
    }
    if (static_cast<int>(unkept.size()) <= limit) return false;
    std::stable_sort(unkept.begin(), unkept.end(),
                     [](const TourFileRecord* a, const TourFileRecord* b) { return a->date > b->date; });
    for (size_t i = static_cast<size_t>(limit); i < unkept.size(); ++i) quorvel::removeFile(unkept[i]->path);
    return true;
}

bool TourFileMng::saveCurrent()
{
    std::lock_guard<std::mutex> lock(listMutex);
    if (limit < 1) return false;

    // The scan comes first so that the lookup of the old file and the choice of a free index match
    // what is on disk.
    _scan();
    const int total = tourMng.getMatchRecordListSize();
    const int played = tourMng.getBrief()["completed"];

    TourFileRecord record;
    std::string oldPath;
    const auto it = tourMng.fileIdx >= 0 ? recordMap.find(tourMng.fileIdx) : recordMap.end();
    if (it != recordMap.end()) {
        // Equal counts are taken as nothing new to save, so no file is written.
        if (it->second.records == total && it->second.played == played) return false;
        record.fileIdx = it->second.fileIdx;
        // Name and keep flag are carried over from the previous file, since the fields filled in
        // below don't include them.
        record.name = it->second.name;
        record.keep = it->second.keep;
        oldPath = it->second.path;
    } else {
        record.fileIdx = _getAvailabelIdx();
    }

    const TourMngData& definition = tourMng.runningTourData;
    record.type = definition.type;
    record.players = static_cast<int>(definition.participantList.size());
    record.timeControl = definition.timeControllerRecord.toString();
    record.records = total;
    record.played = played;
    record.path = record.createPath(folder);

    // The file index is part of the content, so it is set before writing;
    // the old file goes only once the new one is complete.
    const int oldFileIdx = tourMng.fileIdx;
    tourMng.fileIdx = record.fileIdx;
    if (!tourMng.saveMatchRecords2Path(record.path)) {
        tourMng.fileIdx = oldFileIdx;
        return false;
    }
    // When the path did not change, the write went to the same file, and removing it would delete
    // the save just made.
    if (!oldPath.empty() && oldPath != record.path) quorvel::removeFile(oldPath);

    record.updateDateTimeString();
    record.valid = true;
    recordMap[record.fileIdx] = record;

    if (static_cast<int>(recordMap.size()) > limit) {
        _scan();
        if (removeRedundantFiles()) _scan();
    }
    _sortIdx();
    return true;
}

void TourFileMng::sortIdx(int column, bool ascending)
{
    // When the lock is busy, the new column and direction are not stored either.
    std::unique_lock<std::mutex> lock(listMutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    tourfilemng_section = column;
    tourfilemng_ascendingOrder = ascending;
    _sortIdx();
}

void TourFileMng::_sortIdx()
{
    if (displayOrder.size() < 2) return;
    const int column = tourfilemng_section;
    const bool ascending = tourfilemng_ascendingOrder;
    std::stable_sort(displayOrder.begin(), displayOrder.end(), [&](int p, int q) {
        // operator[] would insert an empty record for an unknown index, so displayOrder may hold
        // only indexes that are in recordMap.
        const TourFileRecord& a = recordMap[p];
        const TourFileRecord& b = recordMap[q];
        // Descending swaps the arguments instead of negating the result, so equal rows stay equal,
        // as std::stable_sort requires. The tie-break on games played turns round with it.
        return ascending ? columnBefore(column, a, b) : columnBefore(column, b, a);
    });
}

bool TourFileMng::columnBefore(int column, const TourFileRecord& x, const TourFileRecord& y) const
{
    switch (column) {
    // The arguments are reversed, so ascending puts index 7 before index 3. Indexes are unique and
    // need no tie-break.
    case 0: return before(threeWay(y.fileIdx, x.fileIdx), false, x, y);
    case 1: return before(threeWay(x.type, y.type), true, x, y);
    case 2: return before(threeWay(x.keep, y.keep), true, x, y);
    case 3: return before(threeWay(x.players, y.players), true, x, y);
    case 4: return before(threeWay(x.records, y.records), true, x, y);
    case 5: return before(threeWay(x.played, y.played), false, x, y);
    case 6: return before(threeWay(x.timeControl, y.timeControl), true, x, y);
    case 7: return before(threeWay(x.date, y.date), false, x, y);
    case 8: return before(threeWay(x.name, y.name), true, x, y);
    // An unknown column makes all rows equal, and the stable sort leaves their order alone.
    default: return false;
    }
}

// ---- TourBackupMng ----

void TourBackupMng::_parsePath(const std::string& path)
{
    // Matching part of the path also lets in copies whose names merely contain the playing file's
    // name.
    if (path.find(mainFileName) == std::string::npos) return;
    TourFileRecord record(path, false);
    // Only the playing file itself matches exactly. Its row is filled from the tournament in
    // memory; the other rows hold just path, date, name and a fresh index until analyse reads
    // their files.
    if (record.name == mainFileName) {
        record.fileIdx = currentIdx;
        record.type = tourMng.type;
        record.variant = tourMng.variant;
        record.timeControl = tourMng.tourTimeControl().toString();
        record.players = static_cast<int>(tourMng.participantList.size());
        record.records = tourMng.getMatchRecordListSize();
        record.played = record.records - tourMng.uncompletedMatches();
        record.corrupted = tourMng.corruptedMatchRecordCount();
    }
    recordMap[record.fileIdx] = record;
}

bool TourBackupMng::columnBefore(int column, const TourFileRecord& x, const TourFileRecord& y) const
{
    switch (column) {
    case 0: return before(threeWay(x.name, y.name), true, x, y);
    // Reversed like the index column of the base class: ascending shows the newest file first. The
    // column numbers here differ from the base class, though both lists share the stored column.
    case 1: return before(threeWay(y.date, x.date), false, x, y);
    case 2: return before(threeWay(x.type, y.type), true, x, y);
    case 3: return before(threeWay(x.timeControl, y.timeControl), true, x, y);
    case 4: return before(threeWay(x.players, y.players), true, x, y);
    case 5: return before(threeWay(x.records, y.records), true, x, y);
    case 6: return before(threeWay(x.played, y.played), false, x, y);
    case 7: return before(threeWay(x.corrupted, y.corrupted), false, x, y);
    case 8: return before(threeWay(x.variant, y.variant), true, x, y);
    case 9: return before(threeWay(x.path, y.path), true, x, y);
    default: return false;
    }
}

void TourBackupMng::analyse(TourFileRecord* record, ChessVariant variant)
{
    // The playing file's row already has its values from tourMng, so it is not read from disk.
    if (!record || record->fileIdx == currentIdx) return;
    Json::Value json;
    // A file that doesn't load leaves the record unchanged.
    if (!JsonSavable::loadFromJsonFile(record->path, json, false)) return;

    TourMngData definition(variant);
    definition.loadJson(json, variant);
    record->type = definition.type;
    record->variant = definition.variant;
    record->timeControl = definition.timeControllerRecord.toString();
    record->players = static_cast<int>(definition.participantList.size());

    // The records are read with the variant the loaded definition ended up with, which need not be
    // the one passed in.
    auto records = TourMng::straightLoadMatchRecords(definition.variant, json);
    record->records = static_cast<int>(records.size());
    record->played = 0;
    record->corrupted = 0;
    for (auto* r : records) {
        // Any record with at least one move counts as played here, whereas the playing file's row
        // counts total minus uncompleted matches.
        if (r->moveCount() > 0) ++record->played;
        if (r->isCorrupted()) ++record->corrupted;
        // The loaded records belong to this function, so each is freed once it has been counted.
        delete r;
    }
}

}  // namespace quorvel
