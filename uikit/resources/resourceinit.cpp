#include "uikit/resources/resourceinit.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void initUikitResources()
{
    Q_INIT_RESOURCE(uikit);
}

void qvgInitResources()
{
    static bool done = false;
    if (done) return;
    done = true;
    initUikitResources();
}
