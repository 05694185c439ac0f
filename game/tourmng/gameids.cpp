/*
 * Two functions share one redraw loop, each passing it its own lookup in both managers.
 */
#include "game/tourmng/gameids.h"

#include <cstdlib>

#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourmng.h"

namespace quorvel {

namespace {

template <typename Taken>
int drawFree(const std::function<int()>& draw, Taken taken)
{
    // Tries are unlimited, so draw must sooner or later give a free number.
    while (true) {
        const int n = draw ? draw() : std::rand();
        if (!taken(n)) return n;
    }
}

}  // namespace

int freeGameIndex(const std::function<int()>& draw)
{
    return drawFree(draw, [](int n) { return gameMng.getGameWithIdx(n) || tourMng.getGameWithIdx(n); });
}

int freeGameIdNumber(const std::function<int()>& draw)
{
    // Nothing is reserved here: until a game holds the number, a later call can return it again.
    return drawFree(draw,
                    [](int n) { return gameMng.getGameWithIdNumber(n) || tourMng.getGameWithIdNumber(n); });
}

}  // namespace quorvel
