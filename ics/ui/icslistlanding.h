#pragma once
// The server's games and players lists, read whole, are parsed and sorted
// for their tables a slice at a time after the text waiting to be read: a
// board line sent after a 5,000-row list waited for every row to be parsed,
// a 10,000-row list to be sorted and the tables to be reset before its move
// was made.
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "ics/core/icsrecords.h"
#include "ics/core/icsrowsort.h"

class IcsListLanding : public QObject {
    Q_OBJECT
public:
    // One slice's work, so a board line arriving meanwhile waits no longer.
    static constexpr qint64 sliceNs = 1000000;

    using GamesLanded = std::function<void(const QList<IcsGame>&)>;
    using PlayersLanded = std::function<void(const QList<IcsPlayer>&)>;
    // The order a parsed list takes in its table (empty: as it came).
    using GamesOrder = std::function<IcsRowSort::Less(const QList<IcsGame>&)>;
    using PlayersOrder = std::function<IcsRowSort::Less(const QList<IcsPlayer>&)>;

    // inputWaiting says whether text is waiting to be read; no slice runs
    // while it does. The two callbacks get each list once parsed and sorted.
    IcsListLanding(std::function<bool()> inputWaiting, GamesOrder gamesOrder, GamesLanded gamesLanded,
                   PlayersOrder playersOrder, PlayersLanded playersLanded, QObject* parent = nullptr);

    // The lines of a whole list; one of its kind not handed on yet is
    // dropped for it.
    void addGames(const QStringList& lines);
    void addPlayers(const QStringList& lines);
    // Drops the lists not handed on yet.
    void clear();
    bool pending() const;

private:
    // One kind of list: its lines, how far they are parsed, the rows so
    // far, then their sort.
    template <typename Row>
    struct Pending {
        bool waiting = false;
        QStringList lines;
        int parsed = 0;
        QList<Row> rows;
        enum class Stage { parsing, sorting, ordering, ready } stage = Stage::parsing;
        IcsRowSort sort;
        void start(const QStringList& whole);
        void clear();
        // Parses, then sorts, until the clock has run sliceNs; true when the
        // rows are ready in their order.
        template <typename Parse, typename Order>
        bool work(const QElapsedTimer& clock, Parse parseLine, const Order& order);
    };

    void slice();

    std::function<bool()> inputWaiting;
    GamesOrder gamesOrder;
    GamesLanded gamesLanded;
    PlayersOrder playersOrder;
    PlayersLanded playersLanded;
    QTimer timer;
    Pending<IcsGame> games;
    Pending<IcsPlayer> players;
};
