#pragma once
// What the tournament code asks of the engine configurations and the
// tournament manager, without linking to them: the program's start-up fills
// these in (installProgramHooks).  Unset entries answer "no", empty, or nothing.
#include <functional>
#include <string>
#include <vector>

#include "core/base/enums.h"

namespace quorvel {

class Config;
class MatchRecord;

struct TourHooks {
    // A configuration of that name exists (case-insensitive).
    std::function<bool(const std::string&)> isNameExistent;
    // Names of every engine configuration usable for a variant.
    std::function<std::vector<std::string>(ChessVariant)> nameList;
    // The configuration of a player name (case-insensitive), null when none.
    // Configurations outlive the records that look at them.
    std::function<const Config*(const std::string&)> getConfig;
    // The tournament manager's technical statistics of a loaded record.
    std::function<void(const MatchRecord*)> addEngineStats;
    // The program's verbose flag: warnings go to the console when set.
    std::function<bool()> verbose;

    bool nameExists(const std::string& name) const { return isNameExistent && isNameExistent(name); }
    bool isVerbose() const { return verbose && verbose(); }
};

// The process-wide hooks (built on first use, so static objects may set them).
TourHooks& tourHooks();

}  // namespace quorvel
