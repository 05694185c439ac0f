#pragma once
// Grows the active analysis tree from files: PGN files and game databases
// (games replayed on the task pool), ZLV and Polyglot books (walked through
// the tree's book expansion).  The job pins the tree it started on: a
// project switch during the run changes nothing for it.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include <QString>
#include <QStringList>
#include <QThread>

#include "gamedb/dbread.h"
#include "gamedb/pgnread.h"

namespace dpa {
class Tree;
}

class DPAThread : public QThread, public kelbo::PGNRead, public kelbo::DbRead {
    Q_OBJECT
public:
    DPAThread(const QStringList& paths, int minPly, int maxPly);
    ~DPAThread() override;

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

protected:
    void run() override;

private:
    size_t treeSize() const;

    dpa::Tree* tree = nullptr;          // pinned from construction to destruction
    kelbo::SearchField moveField = kelbo::SearchField::none;
    int64_t probes = 0, used = 0;
};
