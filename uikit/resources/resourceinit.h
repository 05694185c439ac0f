#pragma once
// Registers the built-in resources (textures, fonts, icons). Resources of a
// static library are dropped by the linker unless this runs: the program,
// the bench and the tests call it once before any window is built.
void qvgInitResources();
