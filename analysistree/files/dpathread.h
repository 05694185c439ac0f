#pragma once
// Grows the active analysis tree from files: PGN files and game databases
// (games replayed on the task pool), ZLV and Polyglot books (walked through
// the tree's book expansion).  The job pins the tree it started on: a
// project switch during the run changes nothing for it.  The job runs on a
// thread of its own that wait() and the destructor join, so what it wrote is
// ordered before what its owner reads next (Qt's threads end behind locks
// the thread checker cannot see).
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <QObject>
#include <QString>
#include <QStringList>

#include "gamedb/dbread.h"
#include "gamedb/pgnread.h"

namespace dpa {
class Tree;
}

class DPAThread : public QObject, public kelbo::PGNRead, public kelbo::DbRead {
    Q_OBJECT
public:
    DPAThread(const QStringList& paths, int minPly, int maxPly);
    // Stops the job and joins its thread.
    ~DPAThread() override;

    // Runs the job on its thread; `finished` follows on that thread.
    void start();
    // True once the job has ended (its thread joined), false when ms ran out.
    bool wait(unsigned long ms = ULONG_MAX);
    bool isRunning() const;
    void stop();
    void buildWithPGN(const QString& path);
    void buildWithDb(const QString& path, const QString& key);
    void buildWithZOLV(const QString& path);
    void buildWithPolyglot(const QString& path);
    void processPGNGameWithAThread(kelbo::ThreadRecord* record, const kelbo::PgnTags& tags, char* moveText) override;
    void processAGameWithAThread(kelbo::ThreadRecord* record, const quorvel::PgnRecord& game,
                                 const std::vector<int8_t>& moves) override;
    void expandByBoard(quorvel::BoardCore* board);

    QStringList paths;
    int gameCount = 0;
    int moveCount = 0;
    int linkCount = 0;
    std::mutex gameMutex;
    QString fileName;
    int minPly = 0;
    int maxPly = 0;

signals:
    void report(QString file, int games, int moves, int nodes);
    void reportString(QString text);
    void finished();

private:
    void run();
    size_t treeSize() const;

    dpa::Tree* tree = nullptr;          // pinned from construction to destruction
    kelbo::SearchField moveField = kelbo::SearchField::none;
    int64_t probes = 0, used = 0;

    std::thread worker;
    mutable std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = true;   // under doneMutex
    std::atomic<bool> stopRequested{false};
};
