#pragma once
// "Save To Database": a copy of the game, taken on the GUI thread, goes into
// a game database (created when missing) on a job thread; the appender's
// answer comes back by a queued signal. Requests made while one is stored
// wait their turn.
#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <mutex>

#include "uikit/jobs/jobthread.h"

namespace quorvel {
class Game;
}

class DatabaseSaver : public QObject {
    Q_OBJECT
public:
    explicit DatabaseSaver(QObject* parent = nullptr);
    // Waits for the stores under way.
    ~DatabaseSaver() override;

    // The game into the database at `path`: `options` is the settings
    // string of the database options, `key` the file's key (empty: none).
    void save(const quorvel::Game& game, const QString& path, const QString& options, const QString& event,
              const QString& site, const QString& key);

signals:
    // On the GUI thread; `message` is the appender's error when not stored.
    void saved(bool stored, const QString& path, const QString& message);

private:
    struct Request;
    void storeAll();

    std::mutex queueMutex;
    std::deque<std::unique_ptr<Request>> queue;
    bool storing = false;
    JobThread job;
};
