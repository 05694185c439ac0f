/*
 * Walks the Comments table once, holding the cursor on the first row not yet handed out, and
 * merges it with the ascending game IDs asked for. An ID below the last one asked goes to a
 * second, prepared query, which leaves the walk's position alone.
 */
#include "gamedb/commentcursor.h"

#include <limits>

#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>

namespace kelbo {

CommentCursor::CommentCursor(QSqlDatabase& db) : all(db), one(db), lastAsked(std::numeric_limits<int>::min())
{
    all.setForwardOnly(true);
    more = all.exec("SELECT GameID, Ply, Comment FROM Comments ORDER BY GameID, ID") && step();
    one.prepare("SELECT Ply, Comment FROM Comments WHERE GameID = ? ORDER BY ID");
}

void CommentCursor::commentsOf(int gameId, GameComments& out)
{
    if (gameId < lastAsked) {
        one.bindValue(0, gameId);
        if (one.exec()) {
            while (one.next()) out.emplace_back(one.value(0).toInt(), one.value(1).toString().toStdString());
            broken = broken || one.lastError().isValid();
        }
        return;
    }
    lastAsked = gameId;
    while (more && (rowGame < gameId || rowIsNull)) more = step();
    while (more && rowGame == gameId) {
        out.emplace_back(all.value(1).toInt(), all.value(2).toString().toStdString());
        more = step();
    }
}

bool CommentCursor::step()
{
    if (!all.next()) {
        broken = broken || all.lastError().isValid();
        return false;
    }
    const QVariant game = all.value(0);
    // A NULL GameID reads as 0, so the flag lets commentsOf skip such rows instead of giving them
    // to game 0.
    rowIsNull = game.isNull();
    rowGame = game.toLongLong();
    return true;
}

}  // namespace kelbo
