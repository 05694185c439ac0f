#include "app/console/console.h"
#include "app/entry/programhooks.h"
#include "app/entry/startup.h"
#include "core/base/helpers.h"
#include "uikit/resources/resourceinit.h"

int main(int argc, char** argv)
{
    qvgInitResources();
    int exitCode = 0;
    installProgramHooks();
    if (runBeforeWindow(argc, argv, exitCode)) {
        return exitCode;
    }
    // The windowed program is not part of this build yet.
    show_usage(quorvel::getAppName());
    return 0;
}
