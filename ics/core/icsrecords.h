#pragma once
// The records of a chess-server session: a row of the games list, a player,
// a seek offer, a game shown on a board, a finished game.
#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include "core/base/types.h"

// One row of the server's games list.
struct IcsGame {
    QString white;
    QString black;
    QString type;   // empty when the type letter has no name
    int gameNumber = -1;
    int whiteElo = 0;
    int blackElo = 0;
    int moveNumber = 0;
    int baseMinutes = 0;
    int incrementSeconds = 0;
    bool isPrivate = false;
    bool rated = false;

    IcsGame() = default;
    // typeField is the text between the row's brackets, such as " br  2  12".
    IcsGame(int gameNumber, const QString& white, const QString& black, const QString& typeField, int whiteElo,
            int blackElo, int moveNumber);
};

struct IcsPlayer {
    QString name;
    QString type;   // the one-letter code after the handle, empty when none
    int elo = 0;
};

// One seek offer of another player (or the user's own).
struct SeekingPlayer {
    QString name;
    QString type;
    bool rated = false;
    bool mine = false;
    int index = -1;
    int elo = 0;
    int baseMinutes = 0;
    int incrementSeconds = 0;
    QDateTime createdAt;
    int tryState = 0;   // 0 not tried, 1 trying, 2 failed, 3 succeeded

    SeekingPlayer() = default;
    // Parses a seek announcement; an unparsable line leaves the record invalid.
    explicit SeekingPlayer(const QString& line);

    bool isValid() const { return !name.isEmpty() && index > 0; }
};

struct IcsShowingGame {
    int gameNumber = -1;
    int gameIdx = -1;
    int gameIdNumber = -1;
    int baseMinutes = 0;
    int incrementSeconds = 0;
    bool playing = false;
    // The server's handles: a board line of this number naming others is
    // of a new game that took the number over.
    QString white, black;
};

struct IcsGameResult {
    QString white;
    QString black;
    QString type;
    QString pgn;
    int baseMinutes = 0;
    int incrementSeconds = 0;
    QDateTime endTime;
    bool rated = false;
    int length = 0;
    quorvel::Result result;
};

// Game-type letter of the games list to its name.
extern const QHash<QChar, QString> icsGameTypeNames;
// Seek types the seek parser refuses.
extern const QSet<QString> excludedSeekTypes;
