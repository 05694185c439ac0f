#pragma once
// The comments of a game database's games, read in one pass.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <QSqlQuery>

class QSqlDatabase;

namespace kelbo {

// Ply and text of each comment of one game, in the order stored.
using GameComments = std::vector<std::pair<int, std::string>>;

// The comments of games asked for in ascending ID order, read in one pass:
// the table has no index on GameID, so a query per game reads the whole
// table for every game. A game asked for out of order is looked up alone.
class CommentCursor {
public:
    explicit CommentCursor(QSqlDatabase& db);

    // Appends the comments of the game to out.
    void commentsOf(int gameId, GameComments& out);

    // A read SQLite stopped midway (a damaged page) left comments out; a
    // database without comments is not one.
    bool failed() const { return broken; }

private:
    bool step();

    QSqlQuery all, one;
    bool more = false, rowIsNull = false, broken = false;
    qint64 rowGame = 0;
    int lastAsked;
};

}  // namespace kelbo
