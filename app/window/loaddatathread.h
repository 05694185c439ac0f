#pragma once
// Loads the opening books of both game managers and the Syzygy tables on a
// thread of its own, so the window stays responsive at start-up and after a
// tablebase folder changes.
#include <QThread>

class LoadDataThread : public QThread {
    Q_OBJECT
public:
    enum Flag : int { loadBooks = 1, loadSyzygy = 2 };

    explicit LoadDataThread(int flags) : flags(flags) {}

    int flags;

protected:
    void run() override;
};
