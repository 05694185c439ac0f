#pragma once
// The windowed program: everything the entry does after the console mode has
// declined the command line, up to the end of the event loop.
#include <functional>

struct WindowStartObserver {
    std::function<void()> windowShown;     // right after the window is shown
    std::function<void()> startupDone;     // after the window's start-up work
};

// Returns the event loop's value.  observer may be null.
int runWindowedProgram(int argc, char** argv, const WindowStartObserver* observer = nullptr);

// Stops the analysers, both game managers and every engine process; the
// loader of books and tablebases must have ended.
void stopManagersAndEngines();

// The parts of the start-up the tests use on their own: the application's
// names and the meta types that cross threads.
void setupApplicationNames();
void registerWindowMetaTypes();
