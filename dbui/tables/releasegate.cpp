#include "dbui/tables/releasegate.h"

#include <atomic>

namespace ReleaseGate {

namespace {
std::atomic<int> holds{0};
}

Hold::Hold()
{
    ++holds;
}

Hold::~Hold()
{
    --holds;
}

bool shut()
{
    return holds.load() > 0;
}

}  // namespace ReleaseGate
