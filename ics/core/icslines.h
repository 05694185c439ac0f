#pragma once
// The server's lines read as values: a row of the games list, a line of the
// players list, and what kind of line a line is, with what it carries. The
// panel acts on the kind; these functions keep no state.
#include <QList>
#include <QString>

#include <optional>

#include "ics/core/icsrecords.h"

namespace ics {

// A games-list row such as "93 1424 GuestAB 1500 Someone [ br  2  12] 2:05 - 1:57 (39-39) W: 11";
// nothing for a row that does not parse or a game kind that is not listed.
std::optional<IcsGame> parseGamesRow(const QString& line);
// The rating and handle pairs of a players-list line such as "1803.Fred(U)   1702 Bob".
QList<IcsPlayer> parsePlayersLine(const QString& line);

enum class LineKind {
    ignored,
    gamesRow,          // a row to parse (not an examined game)
    gamesListEnd,
    playersLine,
    playersListEnd,
    board,             // a style-12 line or anything the board handling takes
    seek,
    gameDone,          // "{Game ..." without "Creating"
    gameCreating,      // number, rated, speed
    gameRemoved,       // number
    refusal,           // text shown in red; seekRefused when about a seek
    seekPosted,        // text shown in dark green
    information,       // text shown in dark green
    chat,              // speaker and text
    error,             // text shown in red
};

struct LineInfo {
    LineKind kind = LineKind::ignored;
    QString line;       // the line with a leading "fics% " prompt removed
    QString text;       // to show: cut by clippedForShow
    QString speaker;    // cut to 64 characters
    int number = -1;
    bool rated = false;
    bool seekRefused = false;
    QString speed;
};

// Classifies one server line of a logged-in session. The two flags say
// whether a games or players list is arriving; isBoard says whether the
// board handling takes the line (it is asked after the lists).
LineInfo classifyLine(const QString& line, bool gameListing, bool playerListing,
                      bool (*isBoard)(const QString&) = nullptr);

// A server's text as the panel shows it: cut after max characters with a
// note of how many more there were (a 64 KiB line took a second to lay out).
constexpr int maxShownChars = 2000;
QString clippedForShow(const QString& text, int max = maxShownChars);

// Whether the line starts a style-12 board.
bool isStyle12Line(const QString& line);

// Whether a board line read after this one may be handled before it: a
// bare prompt, or a line that starts (after the prompt) with a digit, "+"
// or "-" and holds no "seek". Such a line is a games or players list's row
// or end, or text none of the rules a board line reads depends on.
bool mayWaitForLaterBoards(const QString& line);

}  // namespace ics
