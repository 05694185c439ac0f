// qvg-bench tour-views [--engines 100] [--records 10000] [--log-lines 100000]
// The tournament docks over a finished tournament (offscreen): the view
// panel's events 54 and 51, one paint, the results computation (worker side)
// and updateResultSlot (GUI side), the diagram rebuild, and the lines per
// second of the engine-log viewer on a log shared by all games.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>

#include "bench/benchjob.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "tourui/diagram/graphwidget.h"
#include "tourui/log/logviewerwidget.h"
#include "tourui/results/tourresultwidget.h"
#include "tourui/views/tourviewwidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/stringlib.h"
#include "uikit/settings/settings.h"

using namespace quorvel;

namespace {

// Keeps the fraction that QElapsedTimer::elapsed() would drop: 1500000 ns gives 1.5 ms.
double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Plays ten opening plies on a real board, so the move records are ones the board itself made. The
// result is a copy of its history, since the board is freed on return.
std::vector<Hist> gameMoves()
{
    std::unique_ptr<BoardCore> board(Game::createBoard(ChessVariant::standard));
    board->newGame("");
    for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1", "f8e7"}) {
        const Move mv = board->moveFromString_coordinate(m, moveFormat);
        board->checkMake(mv.from, mv.dest, mv.promotion);
    }
    std::vector<Hist> moves = board->histList;
    for (Hist& h : moves) {
        // One score entry per move, filled with fixed figures.
        h.engineScores.resize(1);
        h.engineScores[0].nodes = 100000;
        h.engineScores[0].depth = 12;
        h.engineScores[0].time = 500;
    }
    return moves;
}

int run(const std::vector<std::string>& args)
{
    long long engines = 100, records = 10000, logLines = 100000;
    qvgbench::Options options("tour-views");
    // The upper bounds keep both counts within the int loop counters below, and at least two
    // engines are needed for a pairing.
    options.number("--engines", 2, 2000, engines).number("--records", 1, 1000000, records);
    if (!options.number("--log-lines", 1, 10000000, logLines).read(args)) return 2;

    qvgbench::OffscreenApp app;
    // Declared before the settings, so the folder is removed only after they are destroyed.
    QTemporaryDir dir;
    Settings settings(dir.filePath("QuorvelGUI.ini"));
    CustomEventMng bus;
    stringLib = new StringLib(&app);

    std::vector<std::string> names;
    for (int i = 0; i < engines; ++i) names.push_back("engine" + std::to_string(i));
    tourMng.type = TourType::roundRobin;
    tourMng.variant = tourMng.runningTourData.variant = ChessVariant::standard;
    tourMng.participantList = names;
    const std::vector<Hist> moves = gameMoves();
    // The fixed seed, used with plain remainders, repeats the same pairings and results in each
    // run with the same options.
    std::mt19937 random(7);
    {
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        for (int i = 0; i < records; ++i) {
            const size_t w = random() % names.size();
            // The offset from w runs from 1 to size - 1, so no engine meets itself. With 100
            // engines, w = 99 and a remainder of 0 give (99 + 1 + 0) % 100 = 0; a remainder of 98
            // gives 98.
            const size_t b = (w + 1 + random() % (names.size() - 1)) % names.size();
            auto* r = new MatchRecord(names[w], names[b], false, 0, 0);
            r->state = MatchRecord::completed;
            r->result = Result(static_cast<ResultType>(1 + random() % 3), ReasonType::adjudication_score);
            // Each record gets its own copy of the moves, so memory grows with --records.
            r->gameMoves = moves;
            r->gameLen = static_cast<int32_t>(moves.size());
            r->gameIdx = i;
            // The list holds raw pointers; the loop at the end of this function deletes them.
            tourMng.matchRecordList.push_back(r);
            tourMng.addEngineStats(r);
        }
    }

    TourViewWidget panel;
    panel.resize(420, 900);
    panel.show();
    // Handles the events of the first show before the timer starts, so they do not count in
    // event54_ms.
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    panel.onCustomEvent({CustomEventType::tourMatchListChanged, 0, QString()});
    // Called directly, so the figure covers the event, the rebuild and whatever events the two
    // left pending.
    panel.setupUI();
    QCoreApplication::processEvents();
    qvgbench::report("event54_ms", msSince(timer));

    {
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        tourMng.matchRecordList[5]->state = MatchRecord::playing;
    }
    timer.restart();
    panel.onCustomEvent({CustomEventType::tourMatchCompleted, 0, QString()});
    panel.setupUI();
    QCoreApplication::processEvents();
    qvgbench::report("event51_ms", msSince(timer));
    {
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        tourMng.matchRecordList[5]->state = MatchRecord::completed;
    }

    timer.restart();
    const QPixmap picture = panel.grab();
    qvgbench::report("paint_ms", msSince(timer));

    TourResultWidget results(nullptr, nullptr, nullptr, true);
    results.resize(900, 600);
    timer.restart();
    // The text serves only for report_chars; it is not handed to the results widget.
    const std::string report = tourMng.createTournamentStats(nullptr, nullptr);
    qvgbench::report("results_ms", msSince(timer));
    timer.restart();
    results.updateResultSlot();
    qvgbench::report("update_result_ms", msSince(timer));
    qvgbench::report("report_chars", report.size());

    GraphWidget graph;
    timer.restart();
    graph.slot_setupData();
    qvgbench::report("diagram_ms", msSince(timer));

    tourMng.engineLogMode = true;
    tourMng.engineLogOneFile = true;
    tourMng.engineLogSeparateBySides = false;
    tourMng.engineLogPath = dir.filePath("engines.txt").toStdString();
    const std::string white = names[0], black = names[1];
    {
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        // Players[1] is White and players[0] Black. The random pairing is replaced so that the
        // record names the two engines in the log; the results and the diagram are already
        // measured by now.
        tourMng.matchRecordList[0]->players[1] = white;
        tourMng.matchRecordList[0]->players[0] = black;
        tourMng.matchRecordList[0]->gameIdx = 0;
        // The stream closes at the end of this block, so the whole file is written before the
        // viewer loads it.
        std::ofstream out(tourMng.engineLogPath);
        out << "1. " << white << " vs " << black << "\n";
        out << "1." << white << "< position startpos\n";
        // Lines alternate between the engines: i = 31 gives "1.engine1> info depth 1 nodes 31".
        for (long long i = 0; i < logLines; ++i)
            out << "1." << (i % 2 ? black : white) << "> info depth " << i % 30 << " nodes " << i << "\n";
    }
    auto* viewer = new LogViewerWidget(nullptr);
    // Connected before the load starts, so a signal sent during the call itself is counted too.
    QSignalSpy done(viewer, &LogViewerWidget::signalLoadFinished);
    timer.restart();
    viewer->showLogWithGameRow(0);
    while (done.count() == 0 && timer.elapsed() < 600000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The floor keeps the division below finite. If the wait ended at its limit of 600000 ms, the
    // rate counts the records loaded so far.
    const double seconds = std::max(msSince(timer) / 1000.0, 1e-6);
    qvgbench::report("log_lines", viewer->records.size());
    qvgbench::report("log_lines_per_second", static_cast<long long>(viewer->records.size() / seconds));
    delete viewer;

    // Declared last, so the mutex is released before the widgets above are destroyed.
    std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
    for (auto* r : tourMng.matchRecordList) delete r;
    // The manager outlives this function and must not keep pointers to deleted records.
    tourMng.matchRecordList.clear();
    return 0;
}

// The figures in the help text repeat the defaults set in run; change them together.
const qvgbench::Register reg("tour-views",
                             "the tournament docks over a finished tournament (--engines 100 --records 10000 "
                             "--log-lines 100000)",
                             run);

}  // namespace
