#pragma once
// The book maker: reads the games of PGN files and game databases on the
// job's task pool into one opening tree, then writes the tree as a ZLV,
// Polyglot, PGN-lines or EPD book. No widgets: it reports through the
// job's hooks (printStats, showMessage, showProgress) and standard output.
//
// The book is built beside its target and renamed over it at the end, so a
// run that fails (or makes an empty Polyglot book) leaves the old book as
// it was; an output that is one of the inputs is refused.
#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include "booktools/maker/booknode.h"
#include "booktools/maker/zlvrowinserter.h"
#include "gamedb/dbread.h"
#include "gamedb/pgnread.h"

namespace quorvel {
class BoardCore;
struct BookPolyglotItem;
}  // namespace quorvel

namespace zolv {

class BookMaker : public kelbo::DbRead, public kelbo::PGNRead {
public:
    enum OutputType : int32_t { zlvOutput = 0, polyglotOutput = 1, pgnOutput = 2, epdOutput = 3 };

    // The key of an encrypted input database, asked for before the run.
    struct InputKey {
        QString key;
        bool store = false;   // the user asked to keep it
    };

    BookMaker();
    ~BookMaker() override;

    void resetCnts() override;

    // Runs the whole job on the calling thread. True when the new book is
    // in place of the first output path.
    bool createBook();

    void processAGameWithAThread(kelbo::ThreadRecord* t, const quorvel::PgnRecord& record,
                                 const std::vector<int8_t>& moves) override;
    // Writes the tree and closes the output.
    virtual void toBook();
    void processPGNGameWithAThread(kelbo::ThreadRecord* t, const kelbo::PgnTags& tags,
                                   char* moveText) override;
    void printStats(bool done) override;

    // Called on the job's thread when a keyed input database was read with a
    // key its user asked to keep; the maker itself stores nothing.
    virtual void storeInputKey(const QString& path, const QString& key);

    bool createBookFile();
    QSqlDatabase createBookDb(const QString& path, const QString& description, const QString& key);
    void add(uint64_t key, const BookNode& node);
    bool add2Db(const std::string& epd, const std::vector<MoveWDL>& moves);
    int add2Polyglot(uint64_t key, std::vector<MoveWDL>& moves, bool whiteToMove);
    int32_t scoreForPolyglot(const WinDrawLoss& counts, bool whiteToMove) const;
    void toBookPgnEpd(quorvel::BoardCore* board, std::set<uint64_t>& path);
    void savePgnEpd(quorvel::BoardCore* board);
    void setupRandonSavingPly();
    void updateInfoTable();

    // The last error the job reported (empty when none).
    QString lastError() const;

    int32_t outputType = zlvOutput;
    std::atomic<int64_t> storedItems{0};
    std::atomic<int64_t> skippedGames{0};
    // Games handed to the tree builders (the job's game count).
    std::atomic<int64_t> gameCount{0};
    // Nodes in the tree, readable while it grows.
    std::atomic<int64_t> treeNodeCount{0};
    BookTree tree;
    double polyglotScale = 1.0;
    int32_t commitBatch = 0x80000;
    QSqlDatabase bookDb;
    std::mutex treeMutex;
    std::set<std::string> writtenPositions;
    int32_t lineLength = 0;
    // The row inserts, prepared on the book's own handle: rows go in many
    // at a time, without a text conversion each.
    ZlvRowInserter rowInserter;
    // Packed move to its row text: a few thousand moves fill a whole book.
    std::unordered_map<int32_t, std::string> moveTexts;
    std::ofstream textOutput;
    std::vector<quorvel::BookPolyglotItem> polyglotItems;
    // Path of an encrypted input database to its key.
    QMap<QString, InputKey> inputKeys;

protected:
    // Reports an error and keeps it as the run's failure.
    void fail(const QString& text);

private:
    // Adds the game on t's first board to the tree; the position texts of
    // new nodes are made outside the tree's lock.
    void addToTree(kelbo::ThreadRecord* t, const std::string& result);
    bool readInput(const QString& path);
    bool readDatabase(const QString& path);
    // Refuses an output that is one of the inputs (symlinks followed).
    bool outputIsAnInput(const QString& output) const;
    void finishInsert();
    void closeBookDb();
    // Puts the finished book in place of target; false keeps the old one.
    bool finishOutput(const QString& target);

    QString buildPath;        // where the new book is written
    QString connectionName;   // of the ZLV output
    bool writeFailed = false;
    bool polyglotWritten = false;
    mutable std::mutex errorMutex;
    QString errorText;
};

}  // namespace zolv
