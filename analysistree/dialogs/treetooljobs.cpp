/*
 * Starts each job on its kind's thread with the active tree pinned, and unpins the tree on that
 * thread when the job returns.
 */
#include "analysistree/dialogs/treetooljobs.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <utility>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"

TreeToolJobs::~TreeToolJobs()
{
    waitAll();
}

void TreeToolJobs::run(Kind kind, QObject* context, std::function<void(dpa::Tree*)> job)
{
    if (threads[kind].isRunning()) {
        QPointer<QObject> guard(context);
        QTimer::singleShot(20, context, [this, kind, guard, job = std::move(job)]() mutable {
            if (guard) run(kind, guard, std::move(job));
        });
        return;
    }
    // Pinned only once the thread is free, so a request that waited gets the tree active by then.
    dpa::Tree* tree = dpa::treeMng.pinActiveTree();
    threads[kind].start([tree, job = std::move(job)] {
        job(tree);
        dpa::TreeMng::unpin(tree);
    });
}

void TreeToolJobs::waitAll()
{
    for (JobThread& t : threads) t.wait();
}
