// qvg-bench movelist [--plies 600]
// A game of 300 moves with 40 variations, comments and computer information
// in a 400 x 600 move list (offscreen): render time as the game grows ten
// plies at a time and while stepping through it.
//
// qvg-bench enginelog [--lines 100000]
// A visible engine log fed from a worker thread at full rate: lines shown
// per second, GUI-thread latency (a 5 ms timer's lateness), blocks kept and
// the resident memory before and after.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/benchjob.h"
#include "bench/options.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "panels/enginelog/plaintextlog.h"
#include "panels/movelist/movelistbasic.h"
#include "uikit/resources/resourceinit.h"
#include "uikit/settings/settings.h"

namespace {

// Takes a copy because it sorts, and gives the sample nearest to rank p * (n - 1), rounded half
// up. Four samples at p 0.5 give 1.5 + 0.5 = index 2, the third smallest; p 1.0 gives the largest.
// No samples give 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The second field of statm is the resident size in pages, so it is scaled by the page size: with
// 4096-byte pages, 256 pages are 1 MB. If the file cannot be read, the result is 0.
double rssMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

// The caller owns the application; both jobs hold it in a unique_ptr declared before their
// widgets, so it is destroyed after them.
QApplication* makeApp()
{
    // The last argument 0 keeps a platform already set in the environment. It has to be set before
    // QApplication is constructed, which is when Qt picks the platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static because QApplication keeps references to argc and argv for its whole life, which
    // outlasts this call.
    static int argc = 1;
    static char name[] = "qvg-bench";
    static char* argv[] = {name, nullptr};
    auto app = new QApplication(argc, argv);
    qvgInitResources();
    return app;
}

// A random game of the plies, with comments, scores and variations.
std::unique_ptr<quorvel::BoardCore> makeGame(int plies, int variations)
{
    // A random game can run out of legal moves before it is long enough, so up to 199 seeds are
    // tried. Fixed seeds make runs with the same ply count use the same game.
    for (unsigned seed = 1; seed < 200; seed++) {
        std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
        board->newGame("");
        std::mt19937 random(seed);
        while (static_cast<int>(board->histList.size()) < plies) {
            std::vector<quorvel::MoveFull> moves;
            board->genLegalOnly(moves, board->side);
            if (moves.empty()) break;
            const quorvel::MoveFull m = moves[random() % moves.size()];
            board->checkMake(m.from, m.dest, m.promotion);
        }
        if (static_cast<int>(board->histList.size()) < plies) continue;
        for (size_t i = 0; i < board->histList.size(); i++) {
            quorvel::Hist& h = board->histList[i];
            if (i % 5 == 0) h.comment = "a comment, maybe a blunder";
            quorvel::EngineScore s;
            s.depth = 20;
            // Scores climb from -100 to 99 and start again every 200 plies, so both signs occur.
            s.score = static_cast<int>(i % 200) - 100;
            s.time = 1500;
            s.nodes = 1234567;
            h.engineScores.push_back(s);
        }
        // Variations: a copy of a move as its alternative, after it.
        const int step = plies / (variations + 1);
        // Goes from the back so that an insertion does not shift the places still to come. With
        // 600 plies and 40 variations step is 600 / 41 = 14: the first copy goes in after index
        // 560, the last after index 14, and the list ends with 640 entries.
        for (int v = variations; v >= 1; v--) {
            const size_t at = static_cast<size_t>(v * step);
            quorvel::Hist alt = board->histList[at];
            alt.vr.level = 1;
            alt.vr.index = static_cast<uint8_t>(v);
            alt.vr.flag = 1;
            board->histList.insert(board->histList.begin() + static_cast<long>(at) + 1, alt);
        }
        return board;
    }
    // Null when no seed gave a long enough game; runMoveList turns that into exit code 1.
    return nullptr;
}

int runMoveList(const std::vector<std::string>& args)
{
    int plies = 600;
    qvgbench::Options options("movelist");
    if (!options.number("--plies", 20, 5000, plies).read(args)) return 2;
    std::unique_ptr<QApplication> app(makeApp());
    QTemporaryDir dir;
    Settings settings(dir.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());
    settings.move_list_scoreMode = true;
    std::unique_ptr<quorvel::BoardCore> game = makeGame(plies, 40);
    if (!game) {
        std::cerr << "movelist: no random game of " << plies << " plies\n";
        return 1;
    }
    MoveListBasic list;
    list.resize(400, 600);
    list.show();
    QApplication::processEvents();

    std::vector<double> growing, stepping;
    std::unique_ptr<quorvel::BoardCore> part(quorvel::createBoard(quorvel::ChessVariant::standard));
    // Each round gives the list a longer prefix of the finished game. The prefix is copied before
    // the timer starts, so only the setupMoveList call is measured.
    for (size_t n = 10; n <= game->histList.size(); n += 10) {
        part->histList.assign(game->histList.begin(), game->histList.begin() + static_cast<long>(n));
        QElapsedTimer timer;
        timer.start();
        list.setupMoveList(part.get(), n);
        growing.push_back(msSince(timer));
    }
    // Here the game stays whole and only the current ply moves, six entries at a time; with 640
    // entries that is 107 renders, the last at 636.
    for (size_t ply = 0; ply <= game->histList.size(); ply += 6) {
        QElapsedTimer timer;
        timer.start();
        list.setupMoveList(game.get(), ply);
        stepping.push_back(msSince(timer));
    }
    std::vector<double> all = growing;
    all.insert(all.end(), stepping.begin(), stepping.end());
    qvgbench::report("plies", game->histList.size());
    qvgbench::report("render_ms_median", percentile(all, 0.5));
    qvgbench::report("render_ms_max", percentile(all, 1.0));
    qvgbench::report("render_ms_growing_max", percentile(growing, 1.0));
    qvgbench::report("render_ms_stepping_median", percentile(stepping, 0.5));
    qvgbench::report("render_ms_at_end", stepping.empty() ? 0.0 : stepping.back());
    return 0;
}

int runEngineLog(const std::vector<std::string>& args)
{
    long long lines = 100000;
    qvgbench::Options options("enginelog");
    if (!options.number("--lines", 100, 10000000, lines).read(args)) return 2;
    std::unique_ptr<QApplication> app(makeApp());
    QTemporaryDir dir;
    Settings settings(dir.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());
    PlainTextLog log;
    log.resize(600, 400);
    log.show();
    QApplication::processEvents();
    const double before = rssMb();

    std::vector<double> lateness;
    QElapsedTimer clock;
    clock.start();
    double last = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&]() {
        const double now = msSince(clock);
        // Time beyond the 5 ms due since the previous tick, never below 0: a gap of 12 ms counts
        // as 7. A busy GUI thread delays the tick, so this is the latency the job reports.
        lateness.push_back(std::max(0.0, now - last - 5));
        last = now;
    });
    tick.start(5);
    // Emits with no pause, while the loop below handles events on the GUI thread until all lines
    // are handled or ten minutes have passed. Every tenth line is marked as sent, the others as
    // received.
    std::thread worker([&log, lines]() {
        for (long long i = 0; i < lines; i++) {
            emit log.signalLog(quorvel::EngineLog("Stockfish",
                                                  "info depth 20 seldepth 30 multipv 1 score cp 35 nodes " +
                                                      std::to_string(i) + " pv e2e4 e7e5 g1f3",
                                                  i % 10 ? quorvel::LogType::received : quorvel::LogType::sent),
                               i % 2 == 0, 0);
        }
    });
    while (log.handledCount() < lines && msSince(clock) < 600000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    // Taken before the join and the last event round, so neither counts towards the rate.
    const double elapsed = msSince(clock);
    // The worker holds a reference to log, so it has to end before log leaves scope.
    worker.join();
    QApplication::processEvents();
    tick.stop();
    qvgbench::report("lines", lines);
    qvgbench::report("lines_per_second", static_cast<long long>(log.handledCount() * 1000.0 / std::max(1.0, elapsed)));
    qvgbench::report("latency_ms_median", percentile(lateness, 0.5));
    qvgbench::report("latency_ms_p99", percentile(lateness, 0.99));
    qvgbench::report("latency_ms_max", percentile(lateness, 1.0));
    qvgbench::report("blocks_kept", log.document()->blockCount());
    qvgbench::report("rss_mb_before", before);
    qvgbench::report("rss_mb_after", rssMb());
    return 0;
}

// Constructed during static initialisation, this ties the job's name and help text to its runner.
// The runner passes the same name to Options for its usage text.
const qvgbench::Register moveListJob("movelist", "[--plies 600]: move-list render time of a long annotated game",
                                     runMoveList);
const qvgbench::Register engineLogJob("enginelog", "[--lines 100000]: engine log fed from a worker thread",
                                      runEngineLog);

}  // namespace
