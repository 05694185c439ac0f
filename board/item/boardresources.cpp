#include "board/item/boardresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void initBoardQrc()
{
    Q_INIT_RESOURCE(board);
}

void initBoardResources()
{
    static bool done = false;
    if (done) return;
    done = true;
    initBoardQrc();
}
