#pragma once
// Stores the games of a downloaded PGN file in a KELBO game database: a new
// file is built by the database builder; an existing one takes the games
// built into a scratch file beside it, appended in one transaction (names
// shared with games already there are kept once).
#include <QString>

#include <atomic>
#include <cstdint>

#include "gamedb/pararecord.h"

struct GameStoreResult {
    int64_t games = 0;
    QString error;   // empty on success
    // What the build could not keep: "errors: 2 (games 3, 9)", "tags not
    // kept: ...", "side lines not kept (1 game)", fields an existing
    // database lacks, joined by ", "; empty when it kept everything.
    QString notes;
};

GameStoreResult storeGamesInDatabase(const QString& pgnPath, const QString& dbPath, const kelbo::ParaRecord& options,
                                     std::atomic<bool>* running = nullptr);
