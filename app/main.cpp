#include "app/console/console.h"
#include "app/console/consolewiring.h"
#include "app/entry/startup.h"
#include "core/base/helpers.h"
#include "uikit/resources/resourceinit.h"

int main(int argc, char** argv)
{
    qvgInitResources();
    int exitCode = 0;
    installConsoleHooks();
    if (runBeforeWindow(argc, argv, exitCode)) {
        return exitCode;
    }
    // The windowed program is not part of this build yet.
    show_usage(quorvel::getAppName());
    return 0;
}
