#pragma once
// Fills the console hooks of console.h with the console mode's own
// tournament manager and the engine detector.  Called by the program's
// entry before the command line is read.
void installConsoleHooks();

// Points the tournament code's hooks at the engine configurations and the
// verbose flag (the console mode and the benchmarks use it).
void installTourHooks();
