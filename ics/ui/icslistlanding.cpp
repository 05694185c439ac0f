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

void IcsListLanding::addGames(const QStringList& lines)
{
    gamesWaiting = true;
    gameLines = lines;
    gameLinesParsed = 0;
    games.clear();
    if (!timer.isActive()) timer.start(0);
}

void IcsListLanding::addPlayers(const QStringList& lines)
{
    playersWaiting = true;
    playerLines = lines;
    playerLinesParsed = 0;
    players.clear();
    if (!timer.isActive()) timer.start(0);
}

void IcsListLanding::clear()
{
    timer.stop();
    gamesWaiting = playersWaiting = false;
    gameLines.clear();
    playerLines.clear();
    games.clear();
    players.clear();
}

bool IcsListLanding::pending() const
{
    return gamesWaiting || playersWaiting;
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
    if (gamesWaiting) {
        while (gameLinesParsed < gameLines.size() && clock.nsecsElapsed() < sliceNs)
            if (auto row = ics::parseGamesRow(gameLines.at(gameLinesParsed++))) games.append(*row);
        if (gameLinesParsed == gameLines.size()) {
            gamesWaiting = false;
            const QList<IcsGame> landed = games;
            gameLines.clear();
            games.clear();
            gamesLanded(landed);
        }
    } else if (playersWaiting) {
        while (playerLinesParsed < playerLines.size() && clock.nsecsElapsed() < sliceNs)
            players.append(ics::parsePlayersLine(playerLines.at(playerLinesParsed++)));
        if (playerLinesParsed == playerLines.size()) {
            playersWaiting = false;
            const QList<IcsPlayer> landed = players;
            playerLines.clear();
            players.clear();
            playersLanded(landed);
        }
    }
    if (pending()) timer.start(0);
}
