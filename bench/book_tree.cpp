// book-tree --book B: the book tree viewer's load with its first three
// plies (load_ms) and the growing of nodes three plies down (expand_ms, the
// median), on the GUI thread as the database window runs them.
#include <QModelIndex>

#include <chrono>
#include <string>
#include <vector>

#include "bench/benchjob.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "booktools/treeview/booktreeviewwidget.h"
#include "booktools/treeview/openingtreemodel.h"

namespace {

using Clock = std::chrono::steady_clock;

// The double count in std::milli keeps fractions of a millisecond, which an integer duration would
// cut off.
double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Nodes not yet grown, breadth first, up to count.
std::vector<QModelIndex> ungrown(OpeningTreeModel& model, size_t count)
{
    // The search starts at the invalid index, which stands for the model's root.
    std::vector<QModelIndex> found, queue{QModelIndex()};
    for (size_t at = 0; at < queue.size() && found.size() < count; ++at) {
        // Copied rather than referenced, since push_back on the queue below may move its elements.
        // The loop goes by position for the same reason.
        const QModelIndex parent = queue[at];
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex child = model.index(row, 0, parent);
            // A node that claims children but has no rows is not grown yet. Real leaves also go on
            // the queue, where they add nothing.
            if (model.hasChildren(child) && model.rowCount(child) == 0) found.push_back(child);
            else queue.push_back(child);
        }
    }
    // The rows of one parent are finished before the count is looked at again: with 48 found and
    // five more under the next parent, 53 are cut back to 50.
    if (found.size() > count) found.resize(count);
    return found;
}

int run(const std::vector<std::string>& args)
{
    std::string bookPath = "/usr/share/games/gnuchess/book.bin";
    int nodes = 50;
    qvgbench::Options options("book-tree");
    if (!options.text("--book", bookPath).number("--nodes", 1, 100000, nodes).read(args)) return 2;
    if (!qvgbench::readableFile(bookPath)) return options.refuse("not a readable file: " + bookPath);

    // Must exist before the widget, as Qt widgets need an application object.
    qvgbench::OffscreenApp app;
    BookTreeViewWidget widget;
    auto t0 = Clock::now();
    widget.loadOpening(QString::fromStdString(bookPath));
    const double loadMs = msSince(t0);
    OpeningTreeModel& model = *widget.treeModel();
    if (model.rowCount() == 0) {
        std::fprintf(stderr, "no tree for %s\n", bookPath.c_str());
        return 1;
    }

    std::vector<double> times;
    // The indexes are gathered once, ahead of the first expand and outside the clock. They are
    // plain, not persistent, so they depend on expand leaving the existing rows where they are.
    for (const QModelIndex& index : ungrown(model, static_cast<size_t>(nodes))) {
        t0 = Clock::now();
        model.expand(index);
        times.push_back(msSince(t0));
    }
    qvgbench::report("root_rows", model.rowCount());
    qvgbench::report("load_ms", loadMs);
    // Can be lower than --nodes when the tree has fewer ungrown nodes; with none at all the median
    // is 0.
    qvgbench::report("expanded", times.size());
    qvgbench::report("expand_ms", qvgbench::median(times));
    return 0;
}

qvgbench::Register reg("book-tree", "--book B [--nodes N]: the book tree viewer's load and node growing", run);

}  // namespace
