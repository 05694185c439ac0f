#pragma once
// The hooks the lower libraries leave to the program: the core's file
// operations, the book factories and the books' access to games, the game
// database append, the verbose flag and the sink of the libraries' messages.  Needs no application object; the
// console mode and the window start-up both call it before anything loads.
void installProgramHooks();
