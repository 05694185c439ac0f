// qvg-bench tree-tools --tree F | --ply N [--share 0.6]
// The analysis-tree tools driven offscreen on one tree file: verification,
// statistics, EPD export and import, PGN, FEN and Polyglot export, merge and
// evaluation import of a second project holding the same file, and the
// graph's layout and paint, with the GUI thread's latency sampled
// throughout; beside the bare load of the file, Python reading the EPD
// export into a dict keyed by " hk " and pgn-extract reading the PGN export.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysistree/dialogs/dpaexportdlg.h"
#include "analysistree/dialogs/dpaimportexportdlg.h"
#include "analysistree/dialogs/dpamergedlg.h"
#include "analysistree/dialogs/dpastatsdlg.h"
#include "analysistree/dialogs/dpaverifydlg.h"
#include "analysistree/dialogs/treetooljobs.h"
#include "analysistree/graph/dpagraphwidget.h"
#include "analysistree/graph/graphlayout.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "bench/benchjob.h"
#include "bench/latencyprobe.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "bench/treebench.h"
#include "uikit/lib/prompts.h"
#include "uikit/paths/patheditwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

namespace {

using ToolsClock = std::chrono::steady_clock;

double toolsMsSince(ToolsClock::time_point t)
{
    return std::chrono::duration<double, std::milli>(ToolsClock::now() - t).count();
}

// Serves the GUI thread's events until done (bounded by ten minutes).
bool serveUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // Elapsed time is tested between event rounds, so one long handler can overrun the limit.
        if (clock.elapsed() > 600000) return false;
        // Each round serves events for at most about 5 ms, then sleeps half a millisecond to avoid
        // spinning. done is not called again after returning true, which lets the checks below
        // delete their dialog in that last call.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

// Returns a bare pointer: makeTree wraps it in a unique_ptr, while runTreeTools hands its two
// records to treeMng.
dpa::TreeRecord* toolsRecord(const std::string& name)
{
    auto* r = new dpa::TreeRecord;
    r->name = name;
    r->depth = 10;
    r->variant = quorvel::ChessVariant::standard;
    return r;
}

// A tree grown to ply with a seeded share scored, saved at path.
bool makeTree(int ply, double share, const std::string& path)
{
    // Declared before the tree, so it is destroyed after it. The data path is set before the tree
    // exists, and save() then writes there.
    std::unique_ptr<dpa::TreeRecord> r(toolsRecord("made"));
    r->idx = 0;
    r->dataPath = path;
    dpa::Tree tree(r.get());
    tree.kickStart();
    tree.tickWork();
    tree.tickWork();
    tree.expandToPly(ply);
    qvgbench::scoreShare(tree, share);
    return tree.save();
}

int runTreeTools(const std::vector<std::string>& args)
{
    std::string treeFile;
    int ply = 0;
    double share = 0.6;
    qvgbench::Options options("tree-tools");
    if (!options.text("--tree", treeFile).number("--ply", 1, 6, ply).real("--share", 0, 1, share).read(args))
        return 2;
    // The option's range starts at 1, so a ply of 0 can only mean it was not given. When both
    // options are given, the file is used and the ply ignored.
    if (treeFile.empty() && !ply) return qvgbench::usageError("tree-tools", "--tree F or --ply N is needed");
    if (!treeFile.empty() && !qvgbench::readableFile(treeFile))
        return qvgbench::usageError("tree-tools", "cannot read " + treeFile);

    qvgbench::OffscreenApp app;
    qvgbench::TreeBenchFolder setup;
    const std::string vka = setup.path + "/vka/";
    if (treeFile.empty()) {
        treeFile = vka + "made.json";
        if (!makeTree(ply, share, treeFile)) return 1;
    } else {
        // The tools save the tree: a copy, never the given file.
        std::error_code ec;
        // copy_file creates no directories, so vka must exist already; the error_code form reports
        // a failure instead of throwing.
        std::filesystem::copy_file(treeFile, vka + "given.json", ec);
        if (ec) return 1;
        treeFile = vka + "given.json";
    }
    // Every prompt is answered with 1 at once, so no box can hold up the unattended run.
    prompts::setHandler([](prompts::Prompt&) { return 1; });
    dpa::treeMng.init();
    dpa::TreeRecord* active = toolsRecord("active");
    dpa::TreeRecord* other = toolsRecord("other");
    active->dataPath = treeFile;
    other->dataPath = treeFile;
    dpa::treeMng.add(active);
    dpa::treeMng.add(other);

    {
        // Loads through the second record, directly and without ticks; the block frees this tree
        // before the active one is brought up. The time includes kickStart.
        dpa::Tree bare(other);
        const auto t0 = ToolsClock::now();
        bare.kickStart();
        bare.load();
        qvgbench::report("load_ms", toolsMsSince(t0));
        qvgbench::report("tree_nodes", bare.nodeCount());
    }
    dpa::treeMng.activeByRow(0, true);
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    tree->kickStart();
    // The tools need the tree at state 4. The count bounds the wait, so a tree that never gets
    // there ends the run with 1.
    for (int i = 0; i < 100000 && tree->state != 4; ++i) dpa::treeMng.tickWork();
    if (tree->state != 4) return 1;

    // The verification, import, export and merge dialogs and the graph widget are all built on
    // this object by reference, so it must outlive them.
    auto jobs = std::make_unique<TreeToolJobs>();
    qvgbench::LatencyProbe probe;
    probe.start();
    // start launches one tool and fills in done, the check for its end. The clock runs from before
    // the dialog is built until done returns true, so the dialog's construction and deletion are
    // part of each figure.
    auto timed = [&](const char* key, const std::function<void(std::function<bool()>&)>& start) {
        std::function<bool()> done;
        const auto t0 = ToolsClock::now();
        start(done);
        serveUntil(done);
        qvgbench::report(key, toolsMsSince(t0));
    };

    timed("verify_ms", [&](std::function<bool()>& done) {
        auto* dlg = new DPAVerifyDlg(*jobs, nullptr);
        // The dialog pointer is captured by value because the local is gone by the time serveUntil
        // polls.
        done = [dlg, &jobs] {
            if (jobs->isRunning(TreeToolJobs::verify)) return false;
            // One more round of events after the job ends lets what it queued reach the dialog
            // before the deletion.
            QApplication::processEvents();
            delete dlg;
            return true;
        };
    });
    {
        const auto t0 = ToolsClock::now();
        // Only the constructor is timed; the dialog is neither shown nor served with events.
        DPAStatsDlg stats;
        qvgbench::report("stats_ms", toolsMsSince(t0));
    }

    const std::string epd = setup.path + "/tree.epd";
    // Returns a start function for timed. exporting is copied because this parameter no longer
    // exists when the start function runs; the path is held by reference and lives to the end of
    // the run.
    auto epdRun = [&](bool exporting) {
        return [&, exporting](std::function<bool()>& done) {
            auto* dlg = new DPAImportExportDlg(*jobs);
            // The controls are looked up by object name, and findChild returns null for an unknown
            // one, so renaming a control in the dialog breaks this line.
            dlg->findChild<QRadioButton*>(exporting ? "exportRB" : "importRB")->click();
            dlg->findChild<PathEditWidget*>("pathEditWidget")->setPath(QString::fromStdString(epd));
            dlg->findChild<QCheckBox*>("overwriteCheckBox")->setChecked(true);
            dlg->accept();
            done = [dlg] {
                if (dlg->isWorking()) return false;
                delete dlg;
                return true;
            };
        };
    };
    timed("epd_export_ms", epdRun(true));
    // Reads back the file the export has just written, so the two must stay in this order.
    timed("epd_import_ms", epdRun(false));
    // commandOutput holds the GUI thread until the command ends; unpaused, the probe would count
    // that as the tools' latency.
    probe.pause();
    // The marker is four characters long, so the key starts at i+4 and runs to the next semicolon:
    // " hk 123;" gives 123. Lines lacking either are skipped. The time is printed by the script
    // itself, without the interpreter's start.
    const std::string py = qvgbench::commandOutput(
        "python3 -c \"import sys,time\n"
        "t=time.time(); d={}\n"
        "for l in open(sys.argv[1]):\n"
        "  i=l.find(' hk ')\n"
        "  if i<0: continue\n"
        "  j=l.find(';',i+4)\n"
        "  if j<0: continue\n"
        "  d[int(l[i+4:j])]=l\n"
        "print('%.1f' % ((time.time()-t)*1000))\" " + epd);
    qvgbench::report("py_epd_ms", py.substr(0, py.find('\n')));
    probe.resume();

    // type is the row in the book type box: the calls below use 0 for Polyglot, 1 for PGN and 2
    // for FEN. path is copied, since some callers pass a temporary.
    auto exportRun = [&](int type, const std::string& path) {
        return [&, type, path](std::function<bool()>& done) {
            auto* dlg = new DPAExportDlg(*jobs);
            dlg->findChild<QComboBox*>("bookTypeComboBox")->setCurrentIndex(type);
            dlg->findChild<PathEditWidget*>("pathEditWidget")->setPath(QString::fromStdString(path));
            dlg->findChild<QSpinBox*>("topSpinBox")->setValue(500);
            dlg->accept();
            done = [dlg] {
                if (dlg->isWorking()) return false;
                delete dlg;
                return true;
            };
        };
    };
    const std::string pgn = setup.path + "/tree.pgn";
    timed("pgn_export_ms", exportRun(1, pgn));
    probe.pause();
    {
        const auto t0 = ToolsClock::now();
        // The second command runs only if the first fails, for instance when pgn-extract is not on
        // PATH. The figure includes the shell and both attempts.
        qvgbench::commandOutput("pgn-extract -s -o /dev/null " + pgn + " 2>/dev/null || /usr/games/pgn-extract -s -o /dev/null " +
                     pgn + " 2>/dev/null");
        qvgbench::report("pgn_extract_ms", toolsMsSince(t0));
    }
    probe.resume();
    timed("fen_export_ms", exportRun(2, setup.path + "/tree.fen"));
    timed("polyglot_export_ms", exportRun(0, setup.path + "/tree.bin"));

    auto mergeRun = [&](DPAMergeDlg::Purpose purpose) {
        return [&, purpose](std::function<bool()>& done) {
            auto* dlg = new DPAMergeDlg(*jobs, purpose);
            // The source project is chosen by a flag on its record, set anew for each dialog after
            // construction and before accept.
            other->selected = true;
            dlg->accept();
            done = [dlg] {
                if (dlg->isWorking()) return false;
                delete dlg;
                return true;
            };
        };
    };
    timed("merge_ms", mergeRun(DPAMergeDlg::merge));
    // Works on the active tree as the merge left it.
    timed("import_eval_ms", mergeRun(DPAMergeDlg::importEvaluations));

    auto widget = std::make_unique<DPAGraphWidget>(*jobs);
    {
        const auto t0 = ToolsClock::now();
        // Both tests are needed: before the layout job has begun nothing is running, yet the
        // result is still empty.
        serveUntil([&] { return widget->layoutResult().nodeCount > 0 && !jobs->isRunning(TreeToolJobs::graph); });
        qvgbench::report("graph_layout_ms", toolsMsSince(t0));
    }
    widget->resize(800, 600);
    QPixmap view(800, 600);
    std::vector<double> paints;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = ToolsClock::now();
        // The region is in widget coordinates and lands at the picture's origin, so this paints
        // the graph's top left corner.
        widget->render(&view, QPoint(), QRegion(0, 0, 800, 600));
        paints.push_back(toolsMsSince(t0));
    }
    qvgbench::report("graph_paint_ms", qvgbench::median(paints));
    {
        // The view over the root, where the links of every ply cross, on a
        // picture in memory as the window's own is.
        const GraphLayout& g = widget->layoutResult();
        // Turns the root's layout position into widget pixels: x 100 at a scale of 10 gives 1060.
        // The region below then starts at 660, which puts the root in the middle of the 800
        // pixels; near the left edge it is held at 0. A negative root index means there is none.
        const int rootX = g.root >= 0 ? int(g.points[static_cast<size_t>(g.root)].x * widget->scaleX + 60) : 0;
        QImage screen(800, 600, QImage::Format_ARGB32_Premultiplied);
        // Emptied so that the first view's times stay out of this median.
        paints.clear();
        for (int i = 0; i < 5; ++i) {
            const auto t0 = ToolsClock::now();
            widget->render(&screen, QPoint(), QRegion(std::max(0, rootX - 400), 0, 800, 600));
            paints.push_back(toolsMsSince(t0));
        }
        qvgbench::report("graph_paint_root_ms", qvgbench::median(paints));
    }
    // The latency figures are read after the stop and span every tool since the start, apart from
    // the paused commands.
    probe.stop();
    qvgbench::report("gui_latency_ms_p99", probe.p99());
    qvgbench::report("gui_latency_ms_max", probe.max());

    // Taken down in order of use: the widget refers to the jobs, and the jobs work on the
    // manager's tree.
    widget.reset();
    jobs.reset();
    dpa::treeMng.shutdown();
    prompts::setHandler(nullptr);
    return 0;
}

const qvgbench::Register regTreeTools("tree-tools",
                                      "--tree F | --ply N [--share 0.6]: the analysis-tree tools on one tree file",
                                      runTreeTools);

}  // namespace
