/*
 * Starts the program in console or windowed mode.
 */
#include "app/entry/programhooks.h"
#include "app/entry/startup.h"
#include "app/window/windowstart.h"
#include "uikit/resources/resourceinit.h"

int main(int argc, char** argv)
{
    qvgInitResources();
    int exitCode = 0;
    installProgramHooks();
    // Without arguments this is false and the window opens.
    if (runBeforeWindow(argc, argv, exitCode)) {
        return exitCode;
    }
    return runWindowedProgram(argc, argv);
}
