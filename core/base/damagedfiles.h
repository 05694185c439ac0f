#pragma once
// Configuration files found damaged when they are read. Before the program
// writes over one, a copy is kept beside it; the user hears of each once, in
// the error list and from the window.
#include <string>
#include <vector>

namespace quorvel {

// Copies the file to "<path>.<yyyymmdd-hhmmss>.bk" (the first free name);
// the copy's path, empty when none could be made. A copy of the same bytes
// kept by an earlier run is taken instead of a new one.
std::string keepDamagedCopy(const std::string& path);

// Keeps a copy of the damaged file and reports which file it is, where the
// copy is and what the program kept of it (a sentence); once a run for each
// path; any thread. The copy's path, empty when none was made now.
std::string noteDamagedFile(const std::string& path, const std::string& kept);

// The notes not taken yet, oldest first; each is given once.
std::vector<std::string> takeDamagedFileNotes();

}  // namespace quorvel
