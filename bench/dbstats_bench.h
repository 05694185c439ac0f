#pragma once
// The Stats tab's figures for the db-tree job: how fast it collects the
// games of a game database (no technical figures, no Elo) and how soon a
// Stop during the collection leaves it idle.
#include <QString>

#include <string>

namespace qvgbench {

struct DbStatsFigures {
    bool ok = false;
    std::string error;
    long long games = 0;          // rows the collection read
    double collectMs = 0;         // Start to the end of the collection
    double gamesPerSecond = 0;    // games over collectMs
    double totalMs = 0;           // Start to the report shown
    double stopMs = 0;            // Stop during the collection to the task's end
    long long players = 0;
    double eloTotalMs = 0;        // Start to the report shown, with Elo
};

// Runs an offscreen Stats tab over the database on the calling (GUI) thread;
// needs the application object and a Settings object.
DbStatsFigures measureDbStats(const QString& dbPath, const QString& key = QString());

// stats_games_per_second, stats_games, stats_collect_ms, stats_total_ms,
// stats_stop_ms, stats_players and stats_elo_total_ms lines; the problem on the error stream when not ok.
void reportDbStats(const DbStatsFigures& figures);

}  // namespace qvgbench
