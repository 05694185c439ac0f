/*
 * Keeps the hooks in a function-local static, whose first construction C++ makes thread-safe.
 */
#include "game/tour/tourhooks.h"

namespace quorvel {

TourHooks& tourHooks()
{
    static TourHooks hooks;
    return hooks;
}

}  // namespace quorvel
