#pragma once
// The text-input side of the database jobs: PGN files cut into games in
// blocks and handed to the pool, EPD files read into records, and text
// files read one game or one record per call.
#include <cstdint>
#include <fstream>
#include <string>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "gamedb/core.h"

namespace quorvel {
class BoardCore;
}

namespace kelbo {

// A game's tags in file order: name and value, both NUL-terminated inside
// the scanned buffer.  A plain list: a worker refills one for every game of
// its batch without going to the heap.
using PgnTags = std::vector<std::pair<char*, char*>>;

class PGNRead : virtual public Core {
public:
    PGNRead();
    ~PGNRead() override;

    void resetCnts() override;
    virtual void processPGNGame(const PgnTags& tags, char* moveText);
    virtual void processPGNGameWithAThread(ThreadRecord* t, const PgnTags& tags, char* moveText);
    virtual void processPGNGameByAThread(const PgnTags& tags, char* moveText);
    // Scans length bytes (a NUL follows them). With blockFlag the bytes are
    // a block of a file and an unfinished game waits for the next block;
    // without it they end the text.
    virtual void processDataBlock(char* buffer, int64_t length, bool blockFlag);
    virtual void processFile_Epd(const QString& path);
    virtual std::vector<EPDRecord> processFile_Epd(const QString& path, quorvel::BoardCore** keyBoard,
                                                   std::unordered_set<uint64_t>& keys, bool remove);
    virtual void processEpd(const std::vector<EPDRecord>& records);

    int processFile_Pgn(const QString& path);
    static void processALine_Epd(const QString& line, EPDRecord& record);

    bool textFile_open(const QString& path);
    std::string textFile_readAPGNGame();
    EPDRecord textFile_readAEpdRecord();

    int64_t fileSize = 0;
    // Bytes read per block.  The block buffer is reused block after block
    // and asks for huge pages: small pages cost a fault each on their first
    // touch, some 2,000 per 8 MiB block.
    int64_t blockSize = 8 * 1024 * 1024;
    std::unordered_set<uint64_t> epdKeySet;
    quorvel::BoardCore* keyBoard = nullptr;
    std::string pendingLine;
    std::ifstream textFile;
    // Input files that did not open or could not be read to their end, as
    // given; a job empties it when it starts.
    QStringList unreadFiles;

protected:
    // Games are numbered as they are cut from the text, over all the files
    // of a job: a worker hands the number on with the game's result.
    void restartGameOrder() { nextGameOrder = 0; }

private:
    uint64_t nextGameOrder = 0;
    struct TagSpan {
        int64_t name;
        int64_t value;
    };
    // Scanner state; offsets into the buffer being scanned, so that an
    // unfinished game survives the move to the front of the next buffer.
    struct Scanner {
        int state = 0;
        int64_t pos = 0;            // next byte to scan
        int64_t gameStart = -1;     // first tag of the open game
        int64_t moveStart = -1;
        int64_t tagStart = -1;      // the '[' of the tag being read
        int64_t nameEnd = -1;
        int64_t valueStart = -1;
        bool nulByte = false;       // in a tag value of the open game
        std::vector<TagSpan> tags;
        void reset() { *this = Scanner(); }
    };
    // Scanned games not yet handed to the pool: one task takes a batch, so
    // that the producer copies no tag map and queues a task per batch.
    struct GameBatch {
        struct Game {
            uint32_t firstTag, tagCount;
            char* moves;
            uint64_t order;
            bool nulByte;           // the reader cuts the text there
        };
        std::vector<std::pair<char*, char*>> tags;
        std::vector<Game> games;
    };
    static constexpr size_t kBatchGames = 16;
    void dispatchGame(char* buffer, int64_t endOffset);
    void flushBatch();
    void runBatch(const GameBatch& batch);
    // Batches a worker has run come back emptied, their room kept: the
    // reader makes one a few games and a worker frees it, and blocks that
    // go from thread to thread are the costly ones for the heap.
    struct SpareBatches {
        std::mutex mutex;
        std::vector<std::unique_ptr<GameBatch>> batches;
    };
    std::unique_ptr<GameBatch> takeBatch();
    // Owned with the tasks that hold batches, which may outlive the reader.
    static void giveBackBatch(const std::shared_ptr<SpareBatches>& spare, GameBatch* batch);
    void finishTag(char* buffer, int64_t quoteOffset);
    void dropScanner(int64_t from);

    Scanner scan;
    std::unique_ptr<GameBatch> batch;
    std::shared_ptr<SpareBatches> spareBatches = std::make_shared<SpareBatches>();
    // Not zeroed when made: every byte scanned was read into it first.
    struct BufferFree {
        void operator()(char* p) const;
    };
    std::unique_ptr<char[], BufferFree> buffer;
    size_t bufferSize = 0;
    int64_t bufferUsed = 0;         // bytes held, carried ones included
};

}  // namespace kelbo
