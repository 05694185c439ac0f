#pragma once
// The opening books of both game managers and the Syzygy tables, loaded on
// the window's job thread so the window stays responsive at start-up and
// after a tablebase folder changes.
namespace StartupData {

enum Flag : int { loadBooks = 1, loadSyzygy = 2 };

// Loads what the Flag bits name; runs off the GUI thread.
void load(int flags);

}  // namespace StartupData
