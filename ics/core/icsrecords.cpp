#include "ics/core/icsrecords.h"

#include <QStringList>

const QHash<QChar, QString> icsGameTypeNames = {
    {'b', "blitz"},        {'l', "lightning"}, {'u', "untimed"},   {'e', "examined game"},
    {'s', "standard"},     {'w', "wild"},      {'x', "atomic"},    {'z', "crazyhouse"},
    {'B', "Bughouse "},    {'L', "losers"},    {'S', "Suicide"},   {'n', "nonstandard game"},
};

const QSet<QString> excludedSeekTypes = {"suicide"};

IcsGame::IcsGame(int gameNumber_, const QString& white_, const QString& black_, const QString& typeField,
                 int whiteElo_, int blackElo_, int moveNumber_)
    : white(white_),
      black(black_),
      gameNumber(gameNumber_),
      whiteElo(whiteElo_),
      blackElo(blackElo_),
      moveNumber(moveNumber_)
{
    if (typeField.size() < 5) return;
    isPrivate = typeField.at(0) == 'p';
    rated = typeField.at(2) == 'r';
    const QStringList times = typeField.mid(4).split(' ', Qt::SkipEmptyParts);
    if (times.size() == 2) {
        baseMinutes = times.at(0).toInt();
        incrementSeconds = times.at(1).toInt();
    }
    type = icsGameTypeNames.value(typeField.at(1));
}

SeekingPlayer::SeekingPlayer(const QString& line)
{
    // Split at every single blank: two blanks shift the later positions.
    const QStringList tokens = line.split(' ');
    if (tokens.size() < 7 || tokens.at(2) != QLatin1String("seeking")) return;
    type = tokens.at(6);
    if (excludedSeekTypes.contains(type)) return;
    name = tokens.at(0);
    const QString& rating = tokens.at(1);
    if (rating.size() == 6 && rating.at(1).isDigit()) elo = rating.mid(1, 4).toInt();
    baseMinutes = tokens.at(3).toInt();
    incrementSeconds = tokens.at(4).toInt();
    rated = tokens.at(5) == QLatin1String("rated");
    const QString playToken = QStringLiteral("(\"play");
    for (int i = 7; i + 1 < tokens.size(); i++) {
        if (tokens.at(i) == playToken) index = tokens.at(i + 1).chopped(qMin(1, tokens.at(i + 1).size())).toInt();
    }
    createdAt = QDateTime::currentDateTime();
}
