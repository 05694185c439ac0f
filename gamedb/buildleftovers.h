#pragma once
// A build killed midway leaves its file beside the target
// ("target.XXXXXX.tmp", ".target.XXXXXX.building"); the next build of the
// same target removes those of earlier runs at its start.
#include <QString>

namespace kelbo {

// Removes, in the target's folder, the files of the two build patterns of
// this target last changed before this process started (a build running
// now, in this process or a later one, keeps its file). The number removed.
int removeBuildLeftovers(const QString& target);

}  // namespace kelbo
