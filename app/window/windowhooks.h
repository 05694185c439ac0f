#pragma once
// The hooks the windowed program adds to installProgramHooks(): what lower
// window libraries reach only through a factory or a source set from above.
// Called once on the GUI thread, before the first window is made.
void installWindowHooks();
