#pragma once
// What the tournament code asks of the program without linking to it: the
// program's start-up fills it in (installProgramHooks).  Unset, it answers "no".
#include <functional>

namespace quorvel {

struct TourHooks {
    // The program's verbose flag: warnings go to the console when set.
    std::function<bool()> verbose;

    bool isVerbose() const { return verbose && verbose(); }
};

// The process-wide hooks (built on first use, so static objects may set them).
TourHooks& tourHooks();

}  // namespace quorvel
