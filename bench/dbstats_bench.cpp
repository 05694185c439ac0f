/*
 * Clicks the Start button of a DbStatsWidget that is never shown and pumps the event loop on the
 * calling thread until each run ends. One tab and one database connection serve three runs in
 * turn: a full one without Elo, one stopped early, and a full one with Elo. A failed step returns
 * at once with its error text, and ok is set only after the last run. Reporting prints either the
 * whole set of figures or just that error.
 */
#include "bench/dbstats_bench.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest/QTest>

#include <atomic>
#include <chrono>
#include <iostream>

#include "bench/benchjob.h"
#include "dbui/stats/dbstatswidget.h"
#include "gamedb/dbcore.h"

namespace qvgbench {

namespace {

using StatsClock = std::chrono::steady_clock;

double statsMsBetween(StatsClock::time_point from, StatsClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Waits until both the task flag and the widget state say idle, handling events meanwhile so
// queued answers from the task can arrive. True means only that the run ended; callers that need a
// finished report also check for the shown state.
bool statsTaskEnded(DbStatsWidget& tab, int boundMs)
{
    return QTest::qWaitFor([&tab]() { return !tab.isComputing() && tab.getState() != DbStatsWidget::computing; },
                           boundMs);
}

}  // namespace

DbStatsFigures measureDbStats(const QString& dbPath, const QString& key)
{
    DbStatsFigures figures;
    DbStatsWidget tab;
    tab.mDb = kelbo::DbCore::openDB(kelbo::DbCore::uniqueConnectionName("bench-stats"), dbPath, key);
    tab.dbType = kelbo::DbType::kelbo;
    if (!tab.mDb.isOpen()) {
        figures.error = "cannot open " + dbPath.toStdString();
        return figures;
    }
    tab.findChild<QCheckBox*>("eloCheckBox")->setChecked(false);
    tab.findChild<QCheckBox*>("techCheckBox")->setChecked(false);
    QPushButton* start = tab.findChild<QPushButton*>("startBtn");

    // The first text after "Collecting data..." comes from the report.
    std::atomic<int64_t> collectedAt{0};
    // The direct connection runs the lambda in the emitting thread, so the time is that of the
    // emission, not of the GUI loop getting to it; hence the atomic. It stays connected for the
    // later runs, where the non-zero value makes it return early.
    QObject::connect(
        &tab, &DbStatsWidget::signalStatsProgress, &tab,
        [&collectedAt](long long, const std::string& text) {
            if (text.empty() || text == "Collecting data..." || collectedAt != 0) return;
            collectedAt = StatsClock::now().time_since_epoch().count();
        },
        Qt::DirectConnection);

    const int boundMs = 3600 * 1000;
    const auto begun = StatsClock::now();
    start->click();
    // A run that never set collectedAt counts as failed, since zero would be taken below for a
    // real clock reading.
    if (!statsTaskEnded(tab, boundMs) || tab.getState() != DbStatsWidget::shown || collectedAt == 0) {
        figures.error = "the statistics did not finish";
        return figures;
    }
    figures.totalMs = statsMsBetween(begun, StatsClock::now());
    figures.collectMs = statsMsBetween(begun, StatsClock::time_point(StatsClock::duration(collectedAt.load())));
    figures.games = tab.processedGameCnt;
    // For example 50000 games collected in 250 ms give 50000 * 1000 / 250 = 200000 per second.
    figures.gamesPerSecond = figures.collectMs > 0 ? figures.games * 1000.0 / figures.collectMs : 0;

    // Stop once the collection is under way.
    emit tab.signalAfterLoadingDb(true);
    // Zeroed so that the count of the first run cannot satisfy the wait below.
    tab.processedGameCnt = 0;
    start->click();
    // Either the first rows are counted or the task has already ended.
    (void)QTest::qWaitFor([&tab]() { return tab.processedGameCnt > 0 || !tab.isComputing(); }, boundMs);
    const auto stopped = StatsClock::now();
    // A small database may be done already: nothing to stop then.
    if (tab.getState() == DbStatsWidget::computing) start->click();
    // Only the end is checked here, because a stopped run need not reach the shown state.
    if (!statsTaskEnded(tab, boundMs)) {
        figures.error = "the statistics did not stop";
        return figures;
    }
    figures.stopMs = statsMsBetween(stopped, StatsClock::now());

    // The whole report with Elo (above 999 players the report has none).
    tab.findChild<QCheckBox*>("eloCheckBox")->setChecked(true);
    emit tab.signalAfterLoadingDb(true);
    const auto withElo = StatsClock::now();
    start->click();
    if (!statsTaskEnded(tab, boundMs) || tab.getState() != DbStatsWidget::shown) {
        figures.error = "the statistics with Elo did not finish";
        return figures;
    }
    figures.eloTotalMs = statsMsBetween(withElo, StatsClock::now());
    figures.players = static_cast<long long>(tab.tourStats.playerMap.size());
    figures.ok = true;
    return figures;
}

void reportDbStats(const DbStatsFigures& figures)
{
    if (!figures.ok) {
        std::cerr << "Error: statistics: " << figures.error << std::endl;
        return;
    }
    report("stats_games_per_second", static_cast<long long>(figures.gamesPerSecond));
    report("stats_games", figures.games);
    report("stats_collect_ms", figures.collectMs);
    report("stats_total_ms", figures.totalMs);
    report("stats_stop_ms", figures.stopMs);
    report("stats_players", figures.players);
    report("stats_elo_total_ms", figures.eloTotalMs);
}

}  // namespace qvgbench
