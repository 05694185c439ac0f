#pragma once
// The style-12 board line a chess server sends after every move of a game
// the user plays or watches, checked field by field: a line with a rank
// that is not eight squares, a side other than W or B, a number that does
// not parse or a handle outside [A-Za-z0-9_-]{1,30} is not used.
#include <QString>

#include <optional>
#include <string>

struct Style12 {
    QString ranks[8];   // rank 8 first, files a to h, "-" for empty
    bool whiteToMove = true;
    int enPassantFile = -1;   // file of a pawn that just moved two squares
    bool castling[4] = {};    // white short, white long, black short, black long
    int halfMoves = 0;
    int gameNumber = 0;
    QString white, black;
    int relation = 0;   // 1 or -1: the user plays; anything else: watching
    int baseMinutes = 0;
    int incrementSeconds = 0;
    int whiteMs = 0, blackMs = 0;
    int moveNumber = 1;
    QString verboseMove;   // "P/e2-e4", "o-o", "none"
    QString prettyMove;    // "e4", "O-O", "none"
    std::string fen;       // the position as the board writes it

    bool userPlays() const { return relation == 1 || relation == -1; }
    // The text of the server's last move: short algebraic notation for a
    // castling (*san set), else a coordinate move such as "e2e4" or "e7e8=Q".
    // Empty before the first move.
    QString moveText(bool* san) const;
};

enum class Style12Fault { none, notBoard, tooShort, badField, badHandle, invalidPosition };

// The position text the fields give, before the board reads it.
std::string style12PlacementFen(const Style12& board);
std::optional<Style12> parseStyle12(const QString& line, Style12Fault* fault = nullptr);
// A server handle this client accepts.
bool isValidServerHandle(const QString& handle);
