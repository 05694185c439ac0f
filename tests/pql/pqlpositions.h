#pragma once
// Positions for the query tests: games of random legal moves (captures and
// promotions preferred, so the material thins out and queens multiply),
// their positions as pgn-extract writes them with "-Wepd", and a plain
// reading of those EPD lines that the expected counts are computed from.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/testdata.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"

namespace pqltest {

// One game of random moves: its move text and its move codes.
struct RandomGame {
    std::string moveText;
    std::vector<int8_t> moves1;   // one or two bytes a move
    std::vector<int8_t> moves2;   // two bytes a move, low byte first
    int plies = 0;
};

inline std::vector<RandomGame> randomGames(int games, unsigned seed, int maxPlies = 240)
{
    std::mt19937 rng(seed);
    std::vector<RandomGame> out;
    for (int g = 0; g < games; g++) {
        RandomGame game;
        std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
        b->newGame("");
        for (int ply = 0; ply < maxPlies; ply++) {
            std::vector<quorvel::MoveFull> moves;
            b->genLegalOnly(moves, b->side);
            if (moves.empty()) break;
            const quorvel::MoveFull* pick = &moves[rng() % moves.size()];
            for (const auto& m : moves) {
                const bool capture = !b->pieces[static_cast<size_t>(m.dest)].isEmpty();
                const bool pawn = b->pieces[static_cast<size_t>(m.from)].type == quorvel::PAWN;
                if (m.promotion == quorvel::QUEEN || ((pawn || capture) && rng() % 4 == 0)) pick = &m;
            }
            const auto one = b->encode1Byte(*pick);
            game.moves1.push_back(static_cast<int8_t>(one.first & 0xFF));
            if (one.second == 2) game.moves1.push_back(static_cast<int8_t>((one.first >> 8) & 0xFF));
            quorvel::Hist hist;
            hist.move = *pick;
            const uint16_t two = b->encode2Bytes(hist);
            game.moves2.push_back(static_cast<int8_t>(two & 0xFF));
            game.moves2.push_back(static_cast<int8_t>(two >> 8));
            if (!b->checkMake(pick->from, pick->dest, pick->promotion)) break;
            game.plies++;
        }
        game.moveText = b->toMoveListString(quorvel::Notation::san, 16, false,
                                            quorvel::CommentComputerInfoType::none, false, 0);
        out.push_back(std::move(game));
    }
    return out;
}

inline std::string toPgn(const std::vector<RandomGame>& games)
{
    std::string out;
    for (size_t g = 0; g < games.size(); g++) {
        out += "[Event \"random " + std::to_string(g + 1) + "\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n"
               "[Round \"-\"]\n[White \"a\"]\n[Black \"b\"]\n[Result \"*\"]\n\n";
        out += games[g].moveText + " *\n\n";
    }
    return out;
}

// Games of random moves as PGN text.
inline std::string randomGamesPgn(int games, unsigned seed)
{
    return toPgn(randomGames(games, seed));
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The EPD lines pgn-extract writes for every position of the games in pgn,
// an empty line after each game.
inline std::vector<std::string> pgnExtractEpd(const std::string& program, const std::string& pgn,
                                              const std::string& out, bool keepEmpty = false)
{
    const std::string command = "timeout 120 " + program + " -s -Wepd -o " + out + " " + pgn + " 2>/dev/null";
    std::vector<std::string> lines;
    if (std::system(command.c_str()) != 0) return lines;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (keepEmpty || !line.empty()) lines.push_back(line);
    }
    return lines;
}

// One EPD line read by hand: the board (a8 = 0 .. h1 = 63, '.' empty), the
// side to move, the castling field and the en passant square.
struct Position {
    std::array<char, 64> at{};
    char side = 'w';
    std::string castling;
    int enpassant = -1;
    std::string fen;   // the four fields and " 0 1"

    static int file(int sq) { return sq & 7; }
    static int rank(int sq) { return 8 - (sq >> 3); }
    static bool isWhite(char c) { return c >= 'A' && c <= 'Z'; }
    static bool isBlack(char c) { return c >= 'a' && c <= 'z'; }

    template <class Pred>
    int count(Pred pred) const
    {
        int n = 0;
        for (int sq = 0; sq < 64; sq++) {
            if (at[sq] != '.' && pred(at[sq], sq)) n++;
        }
        return n;
    }
    int count(char piece) const
    {
        return count([piece](char c, int) { return c == piece; });
    }

    // What the position key tells apart: placement, side, castling and an
    // en passant square only when a pawn of the side to move stands beside
    // the pawn that passed it.
    std::string keyText() const
    {
        std::string s(at.begin(), at.end());
        s += side;
        s += castling;
        if (enpassant >= 0) {
            const char pawn = side == 'w' ? 'P' : 'p';
            const int row = side == 'w' ? 3 : 4;   // the row of the pushed pawn
            const int col = file(enpassant);
            const bool beside = (col > 0 && at[row * 8 + col - 1] == pawn) || (col < 7 && at[row * 8 + col + 1] == pawn);
            if (beside) s += std::to_string(enpassant);
        }
        return s;
    }
};

inline bool readPosition(const std::string& epd, Position& p)
{
    std::istringstream in(epd);
    std::string placement, side, castling, ep;
    if (!(in >> placement >> side >> castling >> ep)) return false;
    p.at.fill('.');
    int sq = 0;
    for (char c : placement) {
        if (c == '/') continue;
        if (c >= '1' && c <= '8') sq += c - '0';
        else if (sq < 64) p.at[static_cast<size_t>(sq++)] = c;
    }
    if (sq != 64) return false;
    p.side = side[0];
    p.castling = castling == "-" ? "" : castling;
    p.enpassant = ep == "-" ? -1 : (ep[0] - 'a') + 8 * ('8' - ep[1]);
    p.fen = placement + " " + side + " " + castling + " " + ep + " 0 1";
    return true;
}

// The positions of randomGamesPgn(games, seed) as pgn-extract sees them.
inline std::vector<Position> pgnExtractPositions(const std::string& program, const qvgtest::TempDir& dir,
                                                 int games, unsigned seed, const std::string& extraPgn = "")
{
    const std::string pgn = dir.file("games.pgn");
    std::string text = randomGamesPgn(games, seed);
    writeFile(pgn, text);
    std::string files = pgn;
    if (!extraPgn.empty()) files += " " + extraPgn;
    std::vector<Position> positions;
    for (const auto& line : pgnExtractEpd(program, files, dir.file("positions.epd"))) {
        Position p;
        if (readPosition(line, p)) positions.push_back(p);
    }
    return positions;
}

// The positions of each game as pgn-extract sees them, game by game.
inline std::vector<std::vector<Position>> pgnExtractGames(const std::string& program, const std::string& pgn,
                                                          const std::string& out)
{
    std::vector<std::vector<Position>> games(1);
    for (const auto& line : pgnExtractEpd(program, pgn, out, true)) {
        Position p;
        if (line.empty()) {
            if (!games.back().empty()) games.emplace_back();
        } else if (readPosition(line, p)) {
            games.back().push_back(p);
        }
    }
    if (games.back().empty()) games.pop_back();
    return games;
}

}  // namespace pqltest
