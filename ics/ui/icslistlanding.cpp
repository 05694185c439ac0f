#include "ics/ui/icslistlanding.h"

#include <QElapsedTimer>

#include "ics/core/icslines.h"

IcsListLanding::IcsListLanding(std::function<bool()> inputWaiting, GamesLanded gamesLanded,
                               PlayersLanded playersLanded, QObject* parent)
    : QObject(parent),
      inputWaiting(std::move(inputWaiting)),
      gamesLanded(std::move(gamesLanded)),
      playersLanded(std::move(playersLanded))
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &IcsListLanding::slice);
}

template <typename Row>
void IcsListLanding::Pending<Row>::start(const QStringList& whole)
{
    waiting = true;
    lines = whole;
    parsed = 0;
    rows.clear();
}

template <typename Row>
void IcsListLanding::Pending<Row>::clear()
{
    waiting = false;
    lines.clear();
    rows.clear();
}

template <typename Row>
template <typename Parse>
bool IcsListLanding::Pending<Row>::parse(const QElapsedTimer& clock, Parse parseLine)
{
    while (parsed < lines.size() && clock.nsecsElapsed() < sliceNs) parseLine(lines.at(parsed++), rows);
    return parsed == lines.size();
}

void IcsListLanding::addGames(const QStringList& lines)
{
    games.start(lines);
    if (!timer.isActive()) timer.start(0);
}

void IcsListLanding::addPlayers(const QStringList& lines)
{
    players.start(lines);
    if (!timer.isActive()) timer.start(0);
}

void IcsListLanding::clear()
{
    timer.stop();
    games.clear();
    players.clear();
}

bool IcsListLanding::pending() const
{
    return games.waiting || players.waiting;
}

void IcsListLanding::slice()
{
    // Text waiting to be read goes first; look again in a millisecond.
    if (inputWaiting && inputWaiting()) {
        timer.start(1);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // The games list first, as the server sent it; one list handed on per
    // slice, its tables' reset being the slice's work.
    if (games.waiting) {
        if (games.parse(clock, [](const QString& line, QList<IcsGame>& rows) {
                if (auto row = ics::parseGamesRow(line)) rows.append(*row);
            })) {
            const QList<IcsGame> landed = games.rows;
            games.clear();
            gamesLanded(landed);
        }
    } else if (players.waiting) {
        if (players.parse(clock, [](const QString& line, QList<IcsPlayer>& rows) {
                rows.append(ics::parsePlayersLine(line));
            })) {
            const QList<IcsPlayer> landed = players.rows;
            players.clear();
            playersLanded(landed);
        }
    }
    if (pending()) timer.start(0);
}
