#pragma once
// Helpers of the board tests that talk to real peers (Stockfish, pgn-extract)
// and play random legal games.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/board/chessboard.h"

namespace boardtest {

// Shell-quotes one argument.
inline std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// Runs a shell command with a time bound (coreutils timeout) and returns
// everything it wrote to standard output.
inline std::string runCommand(const std::string& command, int seconds)
{
    std::string cmd = "timeout -k 2 " + std::to_string(seconds) + " " + command;
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
    return out;
}

// Feeds the lines to Stockfish on its standard input and returns its output.
// Every command runs to its end before Stockfish reads the closing "quit".
inline std::string runStockfish(const std::string& program, const std::vector<std::string>& lines,
                                int seconds, const std::string& scratchFile)
{
    if (FILE* f = std::fopen(scratchFile.c_str(), "w")) {
        for (const auto& l : lines) std::fprintf(f, "%s\n", l.c_str());
        std::fprintf(f, "isready\nquit\n");
        std::fclose(f);
    }
    return runCommand(quoted(program) + " < " + quoted(scratchFile) + " 2>/dev/null", seconds);
}

// A random legal game of up to maxPlies plies from the board's position,
// made through checkMake. Captures, promotions and castling are favoured so
// that short games still meet every kind of move.
inline std::vector<quorvel::MoveFull> playRandomGame(quorvel::ChessBoard& b, std::mt19937& rng, int maxPlies)
{
    std::vector<quorvel::MoveFull> played;
    for (int ply = 0; ply < maxPlies; ply++) {
        std::vector<quorvel::MoveFull> moves;
        b.genLegalOnly(moves, b.side);
        if (moves.empty()) break;
        std::vector<quorvel::MoveFull> special;
        for (const auto& m : moves) {
            const auto& t = b.pieces[static_cast<size_t>(m.dest)];
            bool castle = m.piece.type == quorvel::KING
                && (std::abs(m.dest - m.from) == 2 || (t.type == quorvel::ROOK && t.side == m.piece.side));
            bool ep = m.piece.type == quorvel::PAWN && m.dest == b.enpassant;
            if (m.promotion || castle || ep || (!t.isEmpty() && rng() % 2)) special.push_back(m);
        }
        const auto& list = !special.empty() && rng() % 3 ? special : moves;
        auto m = list[rng() % list.size()];
        if (!b.checkMake(m.from, m.dest, m.promotion)) break;
        played.push_back(m);
    }
    return played;
}

}  // namespace boardtest
