#pragma once
// The parts of one game that several analysers scan side by side, each a run
// of consecutive plies. A game scanned in parts must give what it gives
// scanned whole: a part that ends the game early (its puzzle with one puzzle
// per game, or an error) drops every later part, so a later part's puzzles
// wait until all earlier parts went through to their ends.
//
// Thread-safe: puzzles arrive on the engines' reader threads, ends on the
// generator's thread.
#include <map>
#include <mutex>
#include <string>
#include <vector>

class PuzzleGameParts {
public:
    using EpdMap = std::map<std::string, std::string>;

    // A part starting at this ply.
    void add(int begin);
    // Both return the puzzles of the game now due to be stored.
    std::vector<EpdMap> found(int begin, EpdMap puzzle);
    // cut: the part stopped before its last ply and the game with it.
    std::vector<EpdMap> ended(int begin, bool cut);
    // An earlier part stopped the game: this part's work counts for nothing.
    bool cutBefore(int begin) const;

private:
    struct Part {
        bool ended = false;
        bool cut = false;
        std::vector<EpdMap> held;
    };
    std::vector<EpdMap> takeDue();

    mutable std::mutex mutex;
    std::map<int, Part> parts;  // by first ply
};
