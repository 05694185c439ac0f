#pragma once
// Fills the console hooks of console.h with the console mode's own
// tournament manager and the engine detector, after installProgramHooks.
// Called by the program's entry before the command line is read.
void installConsoleHooks();

