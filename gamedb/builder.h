#pragma once
// Turns PGN files into a new game database and PGN or EPD files into a new
// EPD database.  The job thread reads, pool workers filter and encode each
// game, and one writer thread stores everything in the files' order, where
// games and names get their IDs.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "gamedb/dbcore.h"
#include "gamedb/dbwriter.h"
#include "gamedb/pgnread.h"

namespace quorvel {
class BoardCore;
struct Hist;
}

namespace kelbo {

class Builder : virtual public DbCore, virtual public PGNRead {
public:
    Builder();
    ~Builder() override;

    // The build job over paraRecord; the owner learns the outcome through
    // the report operations and the counters.
    void createDb_KELBO();
    // An empty game database at path on mDb.
    bool createDb_KELBO(const QString& path, const QString& key);
    static bool createDb_KELBO(QSqlDatabase& db, quorvel::ChessVariant variant, const QString& path,
                               const QString& key, const QStringList& fields, const QString& description);
    void closeDb() override;

    // Under gameIdMutex adds 1 to gameCnt, the games kept so far (progress
    // and the game limit); their IDs are the writer's.
    void countKeptGame();
    virtual void updateInfoTable_KELBO();
    void processPGNGameWithAThread(ThreadRecord* t, const PgnTags& tags, char* moveText) override;
    virtual void processEpd(const std::vector<EPDRecord>& records) override;

    static bool saveToInfoTable(QSqlDatabase& db, const QString& name, int value);
    // The Info count rows as statements, for counts in this order: games,
    // players, events, sites, comments.  error, when given, gets SQLite's
    // reason of the first statement that failed.
    static bool writeInfoCounts(QSqlDatabase& db, int64_t games, int64_t players, int64_t events, int64_t sites,
                                int64_t comments, QString* error = nullptr);
    bool addNewField(const QString& name);

    // EPD databases.
    bool createDb_EPD();
    static bool createDb_EPD(QSqlDatabase& db, quorvel::ChessVariant variant, const QString& path,
                             const QString& key, const QString& description);
    // Writes records into table EPD, widening it first; the rows written.
    // Records that fail are skipped and counted in failed.
    static int saveToDb_EPD(QSqlDatabase& db, const std::vector<EPDRecord>& records, QStringList& columns,
                            int* failed = nullptr);
    void processPGNGameWithAThread_EPD(ThreadRecord* t, const PgnTags& tags, char* moveText);
    EPDRecord process_addBoard_EPD(quorvel::BoardCore* board, const quorvel::Hist& hist);

    // Games dropped for errors (no tags, another variant, an unreadable or
    // impossible FEN, bad moves with "discarderr"), games cut at a NUL byte
    // or (stored as move codes only) at a move that cannot be read, and
    // rows the database refused.
    int64_t errorCount() const;
    // The games counted in errorCount, by number in the build's input (from
    // 1), each with why; the first kErrorGamesKept of them.
    struct ErrorGame {
        uint64_t game;
        std::string why;
    };
    static constexpr size_t kErrorGamesKept = 1000;
    std::vector<ErrorGame> errorGames() const;
    // The CPU seconds of the last build's writer thread.
    double writerCpuSeconds() const { return writer.cpuSeconds.load(); }
    // "errors: 3 (games 2, 5, 9), files not read: b.pgn"; empty without errors.
    QString errorSummary() const;
    // The tags of the input the database has no column for, which it could
    // not keep (without "acceptnewtags"), sorted; known when a build ends.
    QStringList unkeptTags() const;
    // "tags not kept: GameDuration, Opening"; empty when every tag was kept.
    QString unkeptTagSummary() const;
    // All the last build read and could not keep: the tags above, tags given
    // twice in a game, and the side lines and annotation symbols of the games
    // stored only as move codes; empty when it kept everything.
    QString unkeptSummary() const;

    QStringList fieldList;
    std::mutex gameIdMutex;
    std::mutex commentMutex;
    std::mutex fieldMutex;
    QMap<QString, int> fieldMap;
    std::mutex transactionMutex;
    int32_t commitBatchSize = 0x40000;
    int32_t transactionCnt = 0;

    // EPD members.
    std::vector<EPDRecord> pendingEpdRecords;
    std::mutex epdRecordMutex;
    std::unordered_set<uint64_t> epdGameKeySet;
    std::mutex epdKeyMutex;

    // The web address that marks a game address in Site.
    QString gameAddressPrefix = "https://lichess.org/";

protected:
    // Columns and handling numbers as workers read them.
    struct FieldInfo {
        int handling;
        int column;
    };
    struct FieldTable {
        std::vector<std::string> names;
        std::unordered_map<std::string_view, FieldInfo> map;
        std::unordered_set<std::string> lowerNames;
        int movesColumn = -1, binaryColumn = -1, sourceColumn = -1;
        bool binaryIsMoves2 = true;
    };
    void setupTagVec(const QStringList& fields, int32_t optionFlag);
    std::shared_ptr<const FieldTable> fieldTable() const;
    void rebuildFieldTable();
    // Fills row from the game; false when the game is dropped.
    bool processPGNGameWithAThread_KELBO(ThreadRecord* t, const PgnTags& tags, char* moveText, GameRow& row);
    // Moves the finished temporary file over the target; false with a message.
    bool replaceTarget(const QString& temp, const QString& target);
    QString makeTemporaryPath(const QString& target);
    void clearRunState();

    DbWriter writer;
    // gameAddressPrefix as the workers compare it, set when a build starts.
    std::string sitePrefix;
    std::shared_ptr<const FieldTable> fields;
    mutable std::mutex fieldTableMutex;
    std::atomic<int64_t> droppedErrors{0};
    mutable std::mutex errorGameMutex;
    std::vector<ErrorGame> errorGameList;

    QStringList unkeptTagNames;         // the last build's, set at its end
    QStringList repeatedTagNames;
    int64_t sideLineGames = 0, symbolGames = 0;
    void collectUnkeptTags();
    // Counts an error of the game in hand and keeps its number and why.
    void countError(ThreadRecord* t, const std::string& why);
    // The error list gets the build's errors game by game.
    void reportErrors() const;
};

}  // namespace kelbo
