#pragma once
// The engine data one evaluation table shows: a copy of the player's record,
// the player's side and the board's variant, guarded by one mutex.
#include <mutex>

#include "core/base/enums.h"
#include "core/score/enginescore.h"
#include "engine/player/compplayer.h"

struct EvalTableRecord {
    std::mutex mutex;
    quorvel::EvalRecord record;
    quorvel::Side side = quorvel::Side::none;
    quorvel::ChessVariant variant = quorvel::chessVariant;

    // A copy of the line at a row; an empty line outside the list.
    quorvel::EngineScore lineAt(int row)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (row < 0 || row >= static_cast<int>(record.scoreList.size())) return quorvel::EngineScore();
        return record.scoreList[static_cast<size_t>(row)];
    }
};
