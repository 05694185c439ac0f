#pragma once
// Saved tournaments: copies of the playing file whose file names carry a
// summary (index, type, counts, keep flag, time control, name), so the list
// of recent tournaments is shown without opening the files. TourBackupMng
// lists the playing file and its backup copies the same way.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/enums.h"
#include "game/tour/tourtypes.h"

namespace quorvel {

// "quorvelplaying": the playing file's name without ".json".
extern const char* const prefixPlayingJson;

// Column and direction of the last sort, shared by both lists.
extern int tourfilemng_section;
extern bool tourfilemng_ascendingOrder;

class TourFileRecord {
public:
    TourFileRecord() = default;
    TourFileRecord(const std::string& path, bool parsing);

    // parsing: the fields come from the file name; otherwise (backup lists)
    // only the date, the file name as name and a fresh index are taken.
    void setPath(const std::string& path, bool parsing);
    // folder + the file name built from the fields.
    std::string createPath(const std::string& folder) const;
    // Turns the record into a copy: "BK-" + name, path in the same folder.
    void createBackupPath();
    void updateDateTimeString();
    void reset();

    // The file name without folder, as createPath builds it.
    std::string createFileName() const;

    // A file-name part encoded so that it can hold no path separator, no "."
    // (the part separator) and round-trips; the time control also exchanges
    // "-"/"/", "."/"_" and ":"/"=" first.
    static std::string encodeName(const std::string& text);
    static std::string decodeName(const std::string& text);
    static std::string encodeTimeControl(const std::string& text);
    static std::string decodeTimeControl(const std::string& text);

    std::string path;
    std::string name;
    int64_t date = -1;
    TourType type = TourType::unknown;
    int fileIdx = -1;
    int keep = 0;
    int players = -1;
    int records = -1;
    int played = -1;
    int corrupted = -1;
    std::string timeControl;
    ChessVariant variant = ChessVariant::unknown;
    bool valid = false;
};

class TourFileMng {
public:
    TourFileMng();
    virtual ~TourFileMng() = default;
    TourFileMng(const TourFileMng&) = delete;
    TourFileMng& operator=(const TourFileMng&) = delete;

    void scanFolderForAllTourJsonFiles();

    // Copies; an empty record (file index -1, not valid) when there is none.
    TourFileRecord getRow(int row) const;
    TourFileRecord getIdx(int fileIdx) const;
    int getRowCount() const;

    // Rename the file of a file index; true when something changed. A name
    // is trimmed; false when the file could not be renamed.
    bool setName(int fileIdx, const std::string& name);
    bool setKeep(int fileIdx, bool keep);

    // A new entry (smallest free index, "BK-" name) for a copy of the file at
    // a row; the caller copies the file to its path and rescans.
    TourFileRecord duplicateJsonForTourMng(int row);
    // Makes the file at a row the tournament of tourMng, keeping the current
    // one as a saved file first; false for a missing row, the same file, a
    // tournament that plays or a file that does not load.
    bool loadJsonForTourMng(int row);

    void removeFile(int fileIdx);
    // Deletes every file that is not kept.
    void removeAllFiles();
    // Saves the tournament of tourMng under its summary name; the previous
    // file of the same index goes only once the new one is written.
    bool saveCurrent();

    // Skipped when the list is busy.
    void sortIdx(int column, bool ascending);

    int _getAvailabelIdx() const;

    std::vector<int> displayOrder;
    std::string folder;
    int limit = 20;
    std::map<int, TourFileRecord> recordMap;
    std::string mainFileName;

protected:
    virtual void _parsePath(const std::string& path);
    void _sortIdx();
    // x before y in the shown order of that column (ascending).
    virtual bool columnBefore(int column, const TourFileRecord& x, const TourFileRecord& y) const;

    void _scan();
    bool removeRedundantFiles();

    mutable std::mutex listMutex;
};

class TourBackupMng : public TourFileMng {
public:
    // Fills a row from its file: definition and record counts.  The variant
    // stands for the program's (a job's thread must not read that one).
    void analyse(TourFileRecord* record, ChessVariant variant);

    int currentIdx = 0;

protected:
    void _parsePath(const std::string& path) override;
    bool columnBefore(int column, const TourFileRecord& x, const TourFileRecord& y) const override;
};

extern TourFileMng tourFileMng;

}  // namespace quorvel
