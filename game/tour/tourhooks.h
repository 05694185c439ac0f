#pragma once
// What the tournament code asks of the tournament manager and the program,
// without linking to them: the program's start-up fills these in
// (installProgramHooks).  Unset entries answer "no" or do nothing.
#include <functional>

namespace quorvel {

class MatchRecord;

struct TourHooks {
    // The tournament manager's technical statistics of a loaded record.
    std::function<void(const MatchRecord*)> addEngineStats;
    // The program's verbose flag: warnings go to the console when set.
    std::function<bool()> verbose;

    bool isVerbose() const { return verbose && verbose(); }
};

// The process-wide hooks (built on first use, so static objects may set them).
TourHooks& tourHooks();

}  // namespace quorvel
