/*
 * Turns whole lists of server lines into ordered rows in short turns on the event loop, so one
 * long list never holds the thread for its full length. A new list arms a single-shot timer; each
 * tick runs slice, which works on one list against a fresh clock and arms the timer again while a
 * list is waiting. A list passes through parsing, sorting, ordering and ready, then goes to its
 * callback. Games are finished before players are begun.
 */
#include "ics/ui/icslistlanding.h"

#include <QElapsedTimer>

#include "ics/core/icslines.h"

IcsListLanding::IcsListLanding(std::function<bool()> inputWaiting, GamesOrder gamesOrder, GamesLanded gamesLanded,
                               PlayersOrder playersOrder, PlayersLanded playersLanded, QObject* parent)
    : QObject(parent),
      inputWaiting(std::move(inputWaiting)),
      gamesOrder(std::move(gamesOrder)),
      gamesLanded(std::move(gamesLanded)),
      playersOrder(std::move(playersOrder)),
      playersLanded(std::move(playersLanded))
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &IcsListLanding::slice);
}

template <typename Row>
void IcsListLanding::Pending<Row>::start(const QStringList& whole)
{
    // Starting over from the first line and the parsing stage is what drops a list of the same
    // kind still in work; its old sort is never continued.
    waiting = true;
    lines = whole;
    parsed = 0;
    rows.clear();
    stage = Stage::parsing;
}

template <typename Row>
void IcsListLanding::Pending<Row>::clear()
{
    waiting = false;
    lines.clear();
    rows.clear();
    stage = Stage::parsing;
    sort.start(0, {});
}

template <typename Row>
template <typename Parse, typename Order>
bool IcsListLanding::Pending<Row>::work(const QElapsedTimer& clock, Parse parseLine, const Order& order)
{
    switch (stage) {
    case Stage::parsing: {
        while (parsed < lines.size() && clock.nsecsElapsed() < sliceNs) parseLine(lines.at(parsed++), rows);
        // Out of time: the next slice resumes at parsed. The clock is read before each line, so a
        // slice can overrun by one line.
        if (parsed < lines.size()) return false;
        IcsRowSort::Less less = order ? order(rows) : IcsRowSort::Less();
        // With no order the rows are handed on in this same slice, as they came.
        if (!less) return true;
        sort.start(rows.size(), std::move(less));
        stage = Stage::sorting;
        [[fallthrough]];
    }
    // Sorting may use what is left of the parsing slice. An ordered list takes at least three
    // calls: one that ends the sort, one that arranges the rows, and one that returns true.
    case Stage::sorting:
        if (sort.run(clock, sliceNs)) stage = Stage::ordering;
        return false;
    // Copying the rows into their order and letting the others go, then
    // the table's reset: each a slice of its own.
    case Stage::ordering:
        rows = sort.apply(rows);
        sort.start(0, {});
        stage = Stage::ready;
        return false;
    case Stage::ready:
        break;
    }
    stage = Stage::parsing;
    return true;
}

void IcsListLanding::addGames(const QStringList& lines)
{
    games.start(lines);
    // An active timer is left alone, as its next slice will find the new lines.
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
        if (games.work(
                clock,
                [](const QString& line, QList<IcsGame>& rows) {
                    if (auto row = ics::parseGamesRow(line)) rows.append(*row);
                },
                gamesOrder)) {
            // The rows are taken out and the list cleared before the callback, so a callback that
            // adds a new list does not have it wiped afterwards.
            const QList<IcsGame> landed = games.rows;
            games.clear();
            gamesLanded(landed);
        }
    } else if (players.waiting) {
        if (players.work(
                clock, [](const QString& line, QList<IcsPlayer>& rows) { rows.append(ics::parsePlayersLine(line)); },
                playersOrder)) {
            const QList<IcsPlayer> landed = players.rows;
            players.clear();
            playersLanded(landed);
        }
    }
    // Going back through the event loop lets new input arrive between slices.
    if (pending()) timer.start(0);
}
