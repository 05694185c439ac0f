#pragma once
// The hooks the lower libraries leave to the program: the core's file
// operations, the book factories, the game database append, the tournament
// code's look-ups and the verbose flag.  Needs no application object; the
// console mode and the window start-up both call it before anything loads.
void installProgramHooks();
