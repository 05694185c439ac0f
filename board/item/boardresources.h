#pragma once
// Registers the board's resources (the project's piece set and pictures).
// Resources of a static library are dropped by the linker unless this runs;
// the board items call it before their first use of a resource.
void initBoardResources();
