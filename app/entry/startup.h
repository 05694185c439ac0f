#pragma once
// The part of the program's entry that runs before any Qt object exists.

// Broken-pipe handler: reports the signal and returns, so a write to an
// engine whose pipe has closed fails with EPIPE instead of ending the program.
// Async-signal-safe: it only calls write(2) and keeps errno.
extern "C" void signal_callback_handler(int signal);

// Seeds the C random generator and installs the broken-pipe handler.
void prepareProcess();

// Steps before the window: prepareProcess, then the console mode when there
// are arguments.  True when the program is to end with exitCode.
bool runBeforeWindow(int argc, char** argv, int& exitCode);
