/*
 * Cuts PGN text into games and carries text to and from an external program. splitGames walks the
 * text line by line and lets parseTag decide which lines are tags; everything else after the first
 * tag becomes move text, kept raw. Game::record() then packs one game into the form a board's
 * fromMoveList takes. A typical caller writes a file, runs a command on it, reads the result back
 * and splits it again.
 */
#pragma once
// Helpers of the PGN tests: splitting a PGN file into games and running
// pgn-extract with a time bound.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/types.h"

namespace pgntest {

struct Game {
    std::vector<std::pair<std::string, std::string>> tags;   // in file order, values unescaped
    std::string moves;

    // The first tag of that name wins; an absent tag gives an empty string, the same as an empty
    // value.
    std::string tag(const std::string& name) const
    {
        for (const auto& t : tags)
            if (t.first == name) return t.second;
        return std::string();
    }
    quorvel::PgnRecord record() const
    {
        quorvel::PgnRecord r;
        for (const auto& t : tags) r.tags[t.first] = t.second;
        r.fen = tag("FEN");
        r.moves = moves;
        return r;
    }
};

inline bool parseTag(const std::string& line, std::pair<std::string, std::string>& out)
{
    size_t sp = line.find(' ');
    size_t q = line.find('"');
    if (line.size() < 4 || line[0] != '[' || sp == std::string::npos || q == std::string::npos) return false;
    out.first = line.substr(1, sp - 1);
    out.second.clear();
    for (size_t i = q + 1; i < line.size(); ++i) {
        // A backslash makes the next character literal, so \" doesn't end the value: [White "A
        // \"B\""] gives A "B".
        if (line[i] == '\\' && i + 1 < line.size()) out.second += line[++i];
        else if (line[i] == '"') break;
        else out.second += line[i];
    }
    return true;
}

// Games of a PGN text: tag lines start a game, the rest is move text.
inline std::vector<Game> splitGames(const std::string& text)
{
    std::vector<Game> games;
    std::istringstream in(text);
    std::string line;
    bool inMoves = false;
    bool first = true;
    while (std::getline(in, line)) {
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        first = false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::pair<std::string, std::string> tag;
        if (!line.empty() && line[0] == '[' && parseTag(line, tag)) {
            // Only a tag after move text opens another game, so a blank line between two tags
            // doesn't split them.
            if (games.empty() || inMoves) games.emplace_back();
            inMoves = false;
            games.back().tags.push_back(tag);
            continue;
        }
        if (games.empty()) continue;
        bool blank = line.find_first_not_of(" \t") == std::string::npos;
        // Blank lines ahead of the moves are dropped; later ones stay in the move text.
        if (blank && !inMoves) continue;
        inMoves = true;
        games.back().moves += line + "\n";
    }
    return games;
}

inline std::string trimmed(std::string s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

inline std::string readFile(const std::string& path)
{
    // A path that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Runs a shell command (bounded by timeout(1)); its standard output.
inline std::string run(const std::string& command, int* status = nullptr)
{
    std::string full = "timeout 30 " + command;
    std::string out;
    if (FILE* p = popen(full.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
        // This is the wait status from pclose, not a bare exit code; if popen fails, *status keeps
        // its old value.
        int rc = pclose(p);
        if (status) *status = rc;
    }
    return out;
}

}  // namespace pgntest
