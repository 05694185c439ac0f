// qvg-bench tree-panel [--ply 5] [--leaves 20000] [--engines N] [--seconds 600]
// An offscreen analysis panel over a tree grown from the start to --ply
// (5: about 0.9 M positions) while one Stockfish per core (depth 1, at most
// 8) evaluates the --leaves leaves left unscored; then a save, a load (another
// project activated and back, double click to event 87, beside the bare load
// of the same file) and the removal of a branch of about 100,000 nodes.  The
// GUI thread's latency is sampled throughout.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

#include "analysistree/node/dpanodewidget.h"
#include "analysistree/panel/dpawidget.h"
#include "analysistree/project/dpaprojectwidget.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "analysistree/treeview/dpatreemodel.h"
#include "analysistree/treeview/dpatreewidget.h"
#include "bench/benchjob.h"
#include "bench/latencyprobe.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "bench/treebench.h"
#include "engine/configs/configmng.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/prompts.h"
#include "uikit/settings/settings.h"

namespace {

using PanelClock = std::chrono::steady_clock;

double panelMsSince(PanelClock::time_point t)
{
    return std::chrono::duration<double, std::milli>(PanelClock::now() - t).count();
}

// Counts the bus events the panel gets and notes when 87 comes.
class EventCounter : public QObject {
public:
    void onCustomEvent(CustomEvent e)
    {
        if (e.type >= CustomEventType::vkaShowBoard && e.type <= CustomEventType::vkaCannotExpand) ++count;
        if (e.type == CustomEventType::vkaTreeLoaded) loaded = true;
    }
    uint64_t count = 0;
    bool loaded = false;
};

bool runLoopUntil(const std::function<bool()>& done, double limitMs)
{
    const auto end = PanelClock::now() + std::chrono::milliseconds(static_cast<int64_t>(limitMs));
    while (!done()) {
        if (PanelClock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

int runTreePanel(const std::vector<std::string>& args)
{
    int ply = 5, leaves = 20000, seconds = 600;
    int engines = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    qvgbench::Options options("tree-panel");
    if (!options.number("--ply", 2, 5, ply)
             .number("--leaves", 1, 1000000, leaves)
             .number("--engines", 1, 8, engines)
             .number("--seconds", 10, 3600, seconds)
             .read(args))
        return 2;
    const char* stockfish = "/usr/games/stockfish";
    if (access(stockfish, X_OK) != 0) return options.refuse("no Stockfish at /usr/games/stockfish");

    qvgbench::OffscreenApp app;
    // The boxes the run raises ("Job done", "Cannot expand") wait for nobody.
    prompts::setHandler([](prompts::Prompt&) { return 1; });
    QTemporaryDir iniDir;
    Settings settings(iniDir.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());
    qvgbench::TreeBenchFolder folder;
    auto* config = new quorvel::Config;
    config->name = config->fullName = "stockfish";
    config->command = stockfish;
    config->protocol = quorvel::Protocol::uci;
    config->detailsPending = false;
    quorvel::configMng.insert(config, true);

    recoverMode = true;   // init() is called below, not 500 ms later
    auto panel = std::make_unique<DPAWidget>();
    recoverMode = false;
    panel->resize(1200, 500);
    panel->show();
    panel->init();
    for (const char* name : {"bench", "other"}) {
        auto r = std::make_unique<dpa::TreeRecord>();
        r->name = name;
        r->depth = 1;
        r->expandingMode = 0;
        r->variant = quorvel::ChessVariant::standard;
        dpa::treeMng.add(r.release());
    }
    EventCounter events;
    CustomEventMng::doConnect(&events);
    panel->onCustomEvent(CustomEvent{CustomEventType::vkaProjectListChanged, 0, QString()});
    auto* table = panel->projectTab()->findChild<QTableView*>("tableView");
    auto activate = [&](int row) { return table->model()->setData(table->model()->index(row, 1), true, Qt::EditRole); };
    activate(0);
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    if (!tree || !runLoopUntil([tree] { return tree->state == 4; }, 60000)) {
        std::cerr << "tree-panel: the project did not load\n";
        return 1;
    }
    auto t0 = PanelClock::now();
    tree->expandToPly(ply);
    qvgbench::report("grow_ms", panelMsSince(t0));
    // All leaves but `leaves` scored, by a fixed draw.
    {
        std::mt19937 rng(777);
        std::uniform_int_distribution<int> score(-200, 200);
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        std::vector<dpa::Node*> open;
        for (dpa::Node* n : tree->nodeList) {
            if (n->children.empty()) open.push_back(n);
        }
        std::shuffle(open.begin(), open.end(), rng);
        for (size_t i = static_cast<size_t>(leaves); i < open.size(); ++i) open[i]->setOScore(score(rng), false);
        tree->updateNodeInfo(true);
    }
    qvgbench::report("tree_nodes", tree->nodeCount());
    panel->onCustomEvent(CustomEvent{CustomEventType::vkaTreeDataChanged, 0, QString()});
    runLoopUntil([] { return false; }, 1500);

    // The views' own costs on the grown tree.
    t0 = PanelClock::now();
    panel->getBriefInfoString(tree);
    qvgbench::report("status_ms", panelMsSince(t0));
    DPANodeTableModel* nodeModel = panel->nodeTab()->tableModel();
    std::vector<double> resets;
    for (int i = 0; i < 20; ++i) {
        t0 = PanelClock::now();
        nodeModel->refresh();
        resets.push_back(panelMsSince(t0));
    }
    qvgbench::report("node_table_reset_ms", qvgbench::median(resets));
    t0 = PanelClock::now();
    panel->treeTab()->loadTree();
    DPATreeModel* outline = panel->treeTab()->treeModel();
    QModelIndex at;
    for (int level = 0; level < 4; ++level) {
        if (level > 0) {
            at = outline->index(0, 0, at);
            if (!at.isValid()) break;
        }
        if (outline->canFetchMore(at)) outline->fetchMore(at);
    }
    qvgbench::report("tree_view_expand_ms", panelMsSince(t0));

    // The evaluation, watched.
    qvgbench::LatencyProbe probe;
    probe.start();
    panel->findChild<QSpinBox*>("concurrencySpinBox")->setValue(engines);
    const uint64_t events0 = events.count, tables0 = panel->tableRefreshCount();
    const uint64_t hits0 = tree->engineHits;
    t0 = PanelClock::now();
    panel->findChild<QPushButton*>("startBtn")->click();
    runLoopUntil([&] { return tree->state < 5 || tree->engineHits - hits0 >= static_cast<uint64_t>(leaves); },
                 seconds * 1000.0);
    const double evalSeconds = panelMsSince(t0) / 1000.0;
    if (tree->isComputing()) panel->findChild<QPushButton*>("startBtn")->click();
    qvgbench::report("engines", engines);
    qvgbench::report("evaluations", tree->engineHits - hits0);
    qvgbench::report("evaluation_seconds", evalSeconds);
    qvgbench::report("events_per_second", (events.count - events0) / std::max(evalSeconds, 1e-9));
    qvgbench::report("table_refreshes_per_second", (panel->tableRefreshCount() - tables0) / std::max(evalSeconds, 1e-9));

    // A save, then another project and back: double click to event 87.
    // The save is the bench's own step (the program saves on the tick).
    probe.pause();
    t0 = PanelClock::now();
    tree->save();
    qvgbench::report("save_ms", panelMsSince(t0));
    probe.resume();
    const std::string path = tree->record->getDataPath();
    activate(1);
    dpa::Tree* other = dpa::treeMng.getActiveTree();
    runLoopUntil([other] { return other && other->state == 4; }, 60000);
    // Its own event 87 may still be on its way.
    runLoopUntil([] { return false; }, 500);
    events.loaded = false;
    t0 = PanelClock::now();
    activate(0);
    runLoopUntil([&] { return events.loaded && dpa::treeMng.getActiveTree()->nodeCount() > 1; }, 120000);
    qvgbench::report("activate_to_loaded_ms", panelMsSince(t0));
    tree = dpa::treeMng.getActiveTree();
    runLoopUntil([tree] { return tree->state == 4; }, 60000);
    {
        // The bare load of the same file (its reading), the goal's
        // reference, beside the tree's whole load to verification as the
        // program's tick runs it and tree-file times it.
        probe.pause();
        dpa::TreeRecord bare = *tree->record;
        {
            dpa::Tree fresh(&bare);
            fresh.requestLoad(path);
            t0 = PanelClock::now();
            fresh.load();
            qvgbench::report("core_load_verified_ms", panelMsSince(t0));
        }
        {
            dpa::Tree fresh(&bare);
            t0 = PanelClock::now();
            fresh.readTreeFile(path);
            qvgbench::report("core_load_ms", panelMsSince(t0));
        }
        probe.resume();
    }

    // The branch nearest to 100,000 nodes below the root goes.
    dpa::Node* branch = nullptr;
    {
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        long best = -1;
        for (dpa::Node* n : tree->nodeList) {
            const long d = std::labs(static_cast<long>(n->subtreeCnt) - 100000);
            if (n != tree->root && (best < 0 || d < best)) {
                best = d;
                branch = n;
            }
        }
    }
    t0 = PanelClock::now();
    const unsigned removed = branch ? tree->removeBranch(branch) : 0;
    panel->nodeTab()->updateDisplayingData();
    panel->treeTab()->loadTree();
    qvgbench::report("remove_branch_ms", panelMsSince(t0));
    qvgbench::report("removed_nodes", removed);
    runLoopUntil([] { return false; }, 500);
    probe.stop();
    qvgbench::report("gui_latency_ms_p99", probe.p99());
    qvgbench::report("gui_latency_ms_max", probe.max());
    CustomEventMng::removeConnect(&events);
    dpa::treeMng.activeByRow(0, false);
    panel.reset();
    dpa::treeMng.shutdown();
    prompts::setHandler(nullptr);
    return 0;
}

const qvgbench::Register regTreePanel(
    "tree-panel",
    "[--ply 5] [--leaves 20000] [--engines N] [--seconds 600]: the analysis panel over a large tree while "
    "Stockfish evaluates, a save, a load and a branch removal",
    runTreePanel);

}  // namespace
