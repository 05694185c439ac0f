#pragma once
// Writes data out of an open game or EPD database: to PGN or EPD text, into
// a new game or EPD database, or as a page copy of a whole connection.
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include "gamedb/commentcursor.h"
#include "gamedb/dbread.h"

namespace kelbo {

class Exporter : virtual public DbRead {
public:
    Exporter() = default;
    ~Exporter() override;

    // 0 when the copy finished, else an SQLite result code (1: it could not
    // start).  A keyed source is copied only with its key, into a file
    // keyed the same.
    static int backupDb(QSqlDatabase& source, const QString& path, const QString& key = QString());

    // Every game (or those in filter) of the open database appended to path;
    // false, with the file cut back to its old length, when writing failed
    // or the running flag was cleared before the end.
    bool exportToPGN(const QString& path, const QSet<int>* filter);
    bool kelbo2kelbo_pgn(DbRead& source, const QString& sql, const QString& path, const QString& key);
    bool kelbo2pgn(DbRead& source, const std::set<int>& ids, const QString& path);
    bool kelbo2kelbo(DbRead& source, const std::set<int>& ids, const QString& path, const QString& key);
    bool epd2epd_file(DbRead& source, const QString& sql, const QString& path, const QString& key);
    bool epd2epd(DbRead& source, const std::set<int>& ids, const QString& path, const QString& key);
    bool epd2epdfile(DbRead& source, const std::set<int>& ids, const QString& path);
    // False when SQLite could not read them all.
    static bool epd2_loadAllRecords(DbRead& source, const std::set<int>& ids, std::vector<EPDRecord>& records);

    bool openKELBO(const QString& path, const QString& key) override;
    void setupDbFlag();
    // One game of a bulk read; its comments are not attached (exportToPGN
    // reads them on its own thread and hands them over).
    void processAGame(const quorvel::PgnRecord& record, const std::vector<int8_t>& moves) override;

    const QSet<int>* idFilter = nullptr;
    int32_t moveDecodingMode = 0;
    std::mutex outputMutex;
    std::ofstream output;

    // True when path names, in any spelling, the open database of source.
    static bool isSameFile(DbRead& source, const QString& path);

private:
    // order >= 0: the game's place in the export, written after those before it.
    void exportGame(const quorvel::PgnRecord& record, const std::vector<int8_t>& moves,
                    const GameComments& comments, int64_t order = -1);
    // The IDs a query over source yields from idColumn, else "ID".
    static bool collectIds(DbRead& source, const QString& sql, const QString& idColumn, std::set<int>& ids);
    bool openOutput(const QString& path, int64_t& oldLength);
    bool closeOutput(const QString& path, int64_t oldLength, bool ok);
    void writeGame(const std::string& text);
    // The workers finish in any order; the texts go out in the order read.
    void writeInOrder(int64_t order, std::string text);
    bool hasCommentQuery = false;
    std::map<int64_t, std::string> waitingTexts;   // guarded by outputMutex
    int64_t nextOrder = 0;                          // guarded by outputMutex
};

}  // namespace kelbo
