#pragma once
// The position search of a game, EPD or book database: every game is
// replayed on the task pool and tested with a parsed query at each
// position; found record IDs are kept in a set that the SQL function
// "pqlInResultSet" filters the database's own rows with.
//
// Reports go through the job's virtual operations (showMessage,
// showProgress, printStats) and the three below, which a window overrides
// to reach its thread.
#include <mutex>
#include <set>
#include <string>

#include <QSqlDatabase>
#include <QString>

#include "gamedb/dbread.h"
#include "gamedb/pql/parser.h"

struct sqlite3;

namespace kelbo {

// Removes every "//" comment up to the end of its line and trims the rest.
void trimComments(QString& text);

class PqlSearch : virtual public DbRead {
public:
    PqlSearch();
    ~PqlSearch() override;

    // Opens a game, EPD or book database for searching; false when it is none.
    bool openDatabase(const QString& path, const QString& key);

    // Parses text without its comments for the job's variant; false when
    // nothing is left or the parse failed (reported).
    bool parseQuery(QString text);
    // The whole search, on the calling thread; the database's own variant
    // ("Variant" of its Info) parses the query and replays the games.
    void searchPosition(QString text);
    // Each returns the error message when SQLite could not read every record.
    QString searchPosition_kelbo();
    QString searchPosition_epd();

    void processAGameWithAThread(ThreadRecord* t, const quorvel::PgnRecord& record,
                                 const std::vector<int8_t>& moves) override;
    void processEpdRecord(int id, const QString& epd);
    // Records one found ID; any thread.
    void foundId(int id);
    // The parsed query holds for the position of one game (the position callback).
    bool testPosition(const quorvel::BitboardBase* position, const quorvel::PgnRecord* record);

    void printStats(bool finished) override;

    // Whether an ID is shown: tested against the early snapshot while there
    // is one, else against every found ID.
    bool inResultSet(int64_t id);
    // The found IDs so far.
    std::set<int> foundIds();
    // Empties both sets, as for a newly opened database.
    void clearResults();
    // True when no search was running; clears the running flag either way.
    bool couldCloseDown();

    // Exports the found games: PGN text for a path ending ".pgn", a new game
    // database (keyed when key is set) for ".db3"; reported, true when done.
    bool saveAs(const QString& path, const QString& key);

    // The SQL that shows the found rows of the open database, empty for an
    // unknown kind.
    QString resultQueryText() const;
    // Registers "pqlInResultSet" for this job on a connection; the job must
    // outlive the queries that call it.
    bool registerInResultSet(sqlite3* handle);
    bool registerInResultSet(QSqlDatabase& db);
    // The calling thread's connection with "pqlInResultSet" registered.
    QSqlDatabase resultConnection();

    const Parser& getParser() const { return parser; }

protected:
    // The controls may (true) or may not (false) be used: searching a game database.
    virtual void controlsEnabled(bool enabled) { (void)enabled; }
    // New rows to show: the early snapshot or the final results.
    virtual void resultsChanged() {}
    virtual void dataSizeChanged(int count) { (void)count; }

private:
    // The message for a read SQLite ended early, naming the file.
    QString readFailureText(const QSqlQuery& q) const;
    int foundCount();

    Parser parser;
    std::mutex resultMutex;
    std::set<int> resultSet;
    std::set<int> displaySet;
};

}  // namespace kelbo
