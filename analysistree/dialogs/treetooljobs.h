#pragma once
// The background jobs of the tree tools, one thread per kind. The panel owns
// them, so a dialog closed while its job runs neither waits for it nor is
// written by it; the panel's destructor joins them.
#include <functional>

#include "uikit/jobs/jobthread.h"

class QObject;

namespace dpa {
class Tree;
}

class TreeToolJobs {
public:
    enum Kind { scan, verify, epd, merge, bookExport, graph, kindCount };

    TreeToolJobs() = default;
    TreeToolJobs(const TreeToolJobs&) = delete;
    TreeToolJobs& operator=(const TreeToolJobs&) = delete;
    ~TreeToolJobs();

    // Runs job with the active tree pinned (null when there is none) once the
    // kind's last job has ended; the GUI thread does not block meanwhile, it
    // retries from its event loop and gives up when context is gone.
    void run(Kind kind, QObject* context, std::function<void(dpa::Tree*)> job);
    bool isRunning(Kind kind) const { return threads[kind].isRunning(); }
    void waitAll();

private:
    JobThread threads[kindCount];
};
