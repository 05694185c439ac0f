#pragma once
// Reads games and positions back out of game and EPD databases: in bulk
// over the task pool, or one at a time on the caller's board.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include "core/base/types.h"
#include "gamedb/dbcore.h"

namespace quorvel {
class BitboardBase;
class BoardCore;
}

namespace kelbo {

class DbRead : virtual public DbCore {
public:
    DbRead() = default;
    ~DbRead() override;

    static const char* const searchFieldNames[4];

    static SearchField getMoveField(QSqlDatabase& db, bool* hasMovesText);
    static DbType getDbType(QSqlDatabase& db);
    using Core::getDbType;
    static void extractHeader(QSqlQuery& query, quorvel::PgnRecord& record);
    // True when a game's move text starts with a comment of its own (a
    // built game's as read) rather than at its first move (a saved game's,
    // whose comment before the first move is in the comment table).
    static bool moveTextOpensWithComment(const std::string& moveText);
    static void queryForABoard(quorvel::PgnRecord& record, SearchField field, QSqlQuery& query,
                               QSqlQuery* commentQuery, quorvel::BoardCore* board);

    virtual void processAGame(const quorvel::PgnRecord& record, const std::vector<int8_t>& moves);
    virtual void processAGameWithAThread(ThreadRecord* t, const quorvel::PgnRecord& record,
                                         const std::vector<int8_t>& moves);
    virtual int processAGameWithAThread_extractedBoard(ThreadRecord* t, const quorvel::PgnRecord& record);
    virtual void extractBoard(quorvel::BoardCore* board, const quorvel::PgnRecord& record,
                              const std::vector<int8_t>& moves);
    virtual bool openKELBO(const QString& path, const QString& key);

    bool readKELBO(const QString& path, const QString& key, const QString& sql);
    bool readKelbo_withSqlString_init(const QString& sql);
    bool readKelboWithSqlString(const QString& sql);
    bool extractGame(QSqlQuery& query, const QString& idField, const QString& fenField, const QString& moveField,
                     quorvel::PgnRecord& record, std::vector<int8_t>& moves);
    bool readKelbo_getNext(quorvel::PgnRecord& record, quorvel::BoardCore* board);
    bool readKelbo_getNext(int& gameID, quorvel::BoardCore* board);
    QString readKelbo_getNextPGN(quorvel::BoardCore* board);
    bool readEpdDb_withSqlString_init(const QString& sql);
    bool readEpdDb_getNext(int& id, quorvel::BoardCore* board);

    // The calling thread's own connection to the open database.
    QSqlDatabase currentDB();
    void cloneData(DbRead* other, const QString& connectionName);
    void closeDb() override;

    int64_t threadKeyMix = 123;
    int32_t moveParseFlags = 0x48;
    std::function<bool(const quorvel::BitboardBase*, const quorvel::BoardCore*, const quorvel::PgnRecord*)>
        checkToStop;
    QMap<int64_t, QSqlDatabase> threadDbMap;
    std::mutex readMutex;
    QSqlQuery query;
    QString idFieldName;
    QString fenFieldName;
    QString moveFieldName;

    // Closes the connections currentDB opened; on the thread that opened them.
    void closeThreadConnections();

private:
    std::mutex threadDbMutex;
};

// Fetches one game, EPD row or book row by ID as PGN text.
class QueryGameRecord {
public:
    QueryGameRecord(QSqlDatabase& db, SearchField field, DbType dbType, const QString& gameQuery);
    ~QueryGameRecord();
    QueryGameRecord(const QueryGameRecord&) = delete;
    QueryGameRecord& operator=(const QueryGameRecord&) = delete;

    // The game record carries no variant: the board is made for the one given.
    QString queryAndCreatePGNByGameID(quorvel::PgnRecord& record,
                                      quorvel::ChessVariant variant = quorvel::chessVariant);

    QSqlQuery query;
    QSqlQuery* commentQuery = nullptr;
    quorvel::BoardCore* board = nullptr;
    SearchField searchField = SearchField::none;
    std::mutex mutex;
};

}  // namespace kelbo
