/*
 * Turns legal chess moves into SAN text and back, and plays random games written out as PGN.
 * Reading works by writing: findSan makes the text of each candidate with sanOf and compares, so
 * both directions share one set of rules. sanOf needs the board before the move and tries the move
 * on it to find the check sign, then takes it back. playRandomGame, in contrast, leaves the board
 * at the end of the game.
 */
#pragma once
// Test-side SAN writing and reading on a chess board, so the Polyglot peer
// tests can write PGN for the peer and replay the peer's printed lines.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/board/chessboard.h"

namespace booktest {

using quorvel::ChessBoard;
using quorvel::MoveFull;
using quorvel::Side;

inline std::vector<MoveFull> legalMoves(ChessBoard& board)
{
    std::vector<MoveFull> moves;
    board.genLegalOnly(moves, board.side);
    return moves;
}

inline std::string sanOf(ChessBoard& board, const MoveFull& m, const std::vector<MoveFull>& legal)
{
    const auto& piece = board.pieces[m.from];
    std::string san;
    if (piece.type == quorvel::KING && (m.dest - m.from == 2 || m.from - m.dest == 2)) {
        san = m.dest > m.from ? "O-O" : "O-O-O";
    } else {
        // En passant lands on an empty square, so a pawn that changes file counts as a capture
        // too.
        bool capture = !board.pieces[m.dest].isEmpty() ||
                       (piece.type == quorvel::PAWN && (m.from & 7) != (m.dest & 7));
        if (piece.type == quorvel::PAWN) {
            if (capture) san += char('a' + (m.from & 7));
        } else {
            san += "KQRBN"[piece.type - 1];
            bool clash = false, sameFile = false, sameRank = false;
            for (const auto& o : legal) {
                if (o.from == m.from || o.dest != m.dest || board.pieces[o.from].type != piece.type) continue;
                clash = true;
                if ((o.from & 7) == (m.from & 7)) sameFile = true;
                if ((o.from >> 3) == (m.from >> 3)) sameRank = true;
            }
            // File letter first, rank digit if a rival shares the file, the whole square if file
            // and rank are both shared. Rooks on a1 and a5 both reaching a3: 56 >> 3 is 7, '8' - 7
            // is '1', giving R1a3.
            if (clash) {
                if (!sameFile) san += char('a' + (m.from & 7));
                else if (!sameRank) san += char('8' - (m.from >> 3));
                else san += quorvel::chessPosToCoordinateString(m.from);
            }
        }
        if (capture) san += 'x';
        san += quorvel::chessPosToCoordinateString(m.dest);
        if (m.promotion) san += std::string("=") + "KQRBN"[m.promotion - 1];
    }
    // After checkMake board.side is the opponent, so the next line asks whether the move gives
    // check and whether a reply exists.
    board.checkMake(m.from, m.dest, m.promotion);
    if (board.isIncheck(board.side)) san += legalMoves(board).empty() ? "#" : "+";
    board.takeBack();
    return san;
}

// The legal move written as text (check signs and annotations ignored).
inline bool findSan(ChessBoard& board, std::string text, MoveFull* out)
{
    while (!text.empty() && (text.back() == '+' || text.back() == '#' || text.back() == '!' || text.back() == '?'))
        text.pop_back();
    auto legal = legalMoves(board);
    // Only moves onto the written square need their text made.
    std::string target = text.substr(0, text.find('='));
    // "exd8=Q" is cut at '=' and its last two characters give d8. Castling text names no square,
    // so -1 lets each legal move be compared.
    int dest = target.size() >= 2 && text[0] != 'O' ? quorvel::chessCoordinateStringToPos(target.substr(target.size() - 2)) : -1;
    for (const auto& m : legal) {
        if (dest >= 0 && m.dest != dest) continue;
        std::string s = sanOf(board, m, legal);
        while (!s.empty() && (s.back() == '+' || s.back() == '#')) s.pop_back();
        if (s == text) {
            *out = m;
            return true;
        }
    }
    return false;
}

struct RandomGame {
    std::string pgn;        // one PGN game
    std::string result;     // "1-0", "0-1", "1/2-1/2"
};

// Plays random legal moves on board (from its current position) and gives
// the game as PGN text.
inline RandomGame playRandomGame(ChessBoard& board, std::mt19937& rng, int maxPlies, int gameNo)
{
    static const char* results[3] = {"1-0", "0-1", "1/2-1/2"};
    RandomGame game;
    // The result is drawn at random and has no link to how the game ends.
    game.result = results[rng() % 3];
    std::string moves;
    for (int ply = 0; ply < maxPlies; ++ply) {
        auto legal = legalMoves(board);
        if (legal.empty()) break;
        const auto& m = legal[rng() % legal.size()];
        std::string san = sanOf(board, m, legal);
        if (ply % 2 == 0) moves += std::to_string(ply / 2 + 1) + ". ";
        moves += san + " ";
        board.checkMake(m.from, m.dest, m.promotion);
    }
    game.pgn = "[Event \"random " + std::to_string(gameNo) + "\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n"
               "[Round \"?\"]\n[White \"a\"]\n[Black \"b\"]\n[Result \"" + game.result + "\"]\n\n" + moves +
               game.result + "\n\n";
    return game;
}

}  // namespace booktest
