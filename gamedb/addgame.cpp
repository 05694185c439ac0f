/*
 * Stores one game in a game database and creates the file when it does not exist. The outer
 * addGame opens or creates the database, checks that its variant fits, and runs the inner addGame
 * and the update of the stored counts in one transaction, so that the file gets all of it or
 * nothing. Which values are written follows from the columns found in the Games table. The helpers
 * leave a database error in lastError, and the outer method turns it into the message that is
 * reported. Connection, counters and errors are members shared by these steps, so one lock covers
 * the whole call.
 */
#include "gamedb/addgame.h"

#include <map>
#include <memory>

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/report/report.h"
#include "core/text/pgnwriter.h"
#include "engine/driver/engine.h"
#include "game/model/game.h"

namespace kelbo {

namespace {

// The game's own header, by lower-cased tag name: the tags it was read with,
// then the known tags as the tag editor left them.
std::map<QString, QString> ownTagsOf(const quorvel::Game& game)
{
    // The second loop overrides the first: a Site of "Paris" read with the game disappears when
    // the editor left it empty or "*", and changes when the editor holds another text. Lower-case
    // names let a tag match a column whatever its capitals.
    std::map<QString, QString> tags;
    for (const auto& nameValue : game.getPgnReadTags())
        tags[QString::fromStdString(nameValue.first).toLower()] = QString::fromStdString(nameValue.second);
    for (const auto& tv : game.getPgnTagValues()) {
        const QString name = QString::fromStdString(quorvel::pgnTagRecordVec[static_cast<size_t>(tv.tag)].name).toLower();
        if (tv.value.empty() || tv.value == "*") tags.erase(name);
        else tags[name] = QString::fromStdString(tv.value);
    }
    return tags;
}

}  // namespace

// Reads the column names of the Games table. Their order in gameFields is later the order of the
// placeholders in the insert, and an empty list means that there is no such table.
void AddGame::extractGameTableInfo()
{
    // Reset first, as the object may have been used with another database before.
    searchField = SearchField::none;
    gameFields.clear();
    QSqlQuery q(mDb);
    if (!q.exec("PRAGMA table_info(Games)")) {
        lastError = q.lastError().text();
        return;
    }
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (name.isEmpty()) continue;
        gameFields << name;
        // Two-byte codes win over one-byte codes, and these over move text, in whatever order the
        // columns come: a table with Moves and Moves2 ends at moves2. The flags, in contrast,
        // collect every form that is present.
        if (name == "Moves2") {
            searchField = SearchField::moves2;
            paraRecord.optionFlag |= opt_moves2;
        } else if (name == "Moves1") {
            paraRecord.optionFlag |= opt_moves1;
            if (searchField < SearchField::moves1) searchField = SearchField::moves1;
        } else if (name == "Moves") {
            paraRecord.optionFlag |= opt_moves;
            if (searchField < SearchField::moves) searchField = SearchField::moves;
        }
    }
}

// For a database whose Info table lacks some of the counts. Those it does have are left alone,
// which spares a count over a large table.
void AddGame::recountMissing()
{
    QSet<QString> present;
    QSqlQuery q(mDb);
    if (q.exec("SELECT Name FROM Info"))
        while (q.next()) present.insert(q.value(0).toString());
    // A failed query, for instance on a table that does not exist, counts as 0, and so does the
    // null that max gives for an empty table.
    auto number = [this](const QString& sql) {
        QSqlQuery c(mDb);
        return c.exec(sql) && c.next() ? c.value(0).toInt() : 0;
    };
    if (!present.contains("GameCount")) gameCnt = number("SELECT count(*) FROM Games");
    // The highest ID serves as the count for the name tables, since getNameId hands out IDs by
    // adding one to the highest.
    if (!present.contains("PlayerCount")) playerCnt = number("SELECT max(ID) FROM Players");
    if (!present.contains("EventCount")) eventCnt = number("SELECT max(ID) FROM Events");
    if (!present.contains("SiteCount")) siteCnt = number("SELECT max(ID) FROM Sites");
    if (!present.contains("CommentCount")) commentCnt = number("SELECT count(*) FROM Comments");
}

// Returns false with the reason in "failure". The connection is opened for this call and closed
// again on each way out that opened it.
bool AddGame::addGame(const ParaRecord& para, const quorvel::Game* game, const QString& event, const QString& site,
                      const quorvel::Result* result)
{
    std::lock_guard<std::mutex> lock(addMutex);
    failure.clear();
    paraRecord = para;
    chessVariant = para.chessVariant;
    dbType = DbType::kelbo;
    if (para.outputPaths.isEmpty() || !game || !game->getBoard()) {
        fail("Error: no game or no database to add it to");
        return false;
    }
    const QString target = para.outputPaths.first();
    const std::string shownTarget = target.toStdString();
    // Asked before the file is touched, since it exists in either case afterwards. The answer
    // later decides about removing the file, checking the variant and starting the counts.
    const bool created = !QFile::exists(target);
    if (!created) {
        DbCore::closeDb();
        lastError.clear();
        mDb = openDB(uniqueConnectionName("append::" + target), target, para.encryptKey);
        dbKey = para.encryptKey;
        if (mDb.isOpen()) extractGameTableInfo();
        // Another program's Games table, without moves, is not ours to add to.
        if (!mDb.isOpen() || searchField == SearchField::none) {
            const QString reason = lastError.isEmpty() ? mDb.lastError().text() : lastError;
            DbCore::closeDb();
            fail("Error: " + openFailure(shownTarget, reason) +
                 (reason.trimmed().isEmpty() ? std::string() : ": " + reason.toStdString()));
            return false;
        }
    } else {
        if (!createDb_KELBO(target, para.encryptKey)) {
            const QString reason = mDb.lastError().text();
            DbCore::closeDb();
            // Removes what a failed creation left behind. This branch is reached just for a file
            // that did not exist before, so no stored games are lost, and the connection is closed
            // first because Windows does not delete an open file.
            QFile::remove(target);
            fail("Error: cannot create database " + shownTarget +
                 (reason.trimmed().isEmpty() ? std::string() : ": " + reason.toStdString()));
            return false;
        }
        // Creation leaves the journal off; the game goes in with it on, so
        // that a crash while it is written leaves the new file whole.
        QSqlQuery(mDb).exec("PRAGMA journal_mode=DELETE");
        extractGameTableInfo();
        if (gameFields.isEmpty()) {
            DbCore::closeDb();
            fail("Error: cannot create database " + shownTarget);
            return false;
        }
    }
    // The move codes are read back with the database's variant: a game of
    // another one (a Chess960 castling in a standard file) came back without
    // its moves.
    if (!created) {
        QSqlQuery variantRow(mDb);
        // A database that names no variant is accepted as it is.
        if (variantRow.exec("SELECT Value FROM Info WHERE Name='Variant'") && variantRow.next()) {
            const std::string fileVariant = variantRow.value(0).toString().toStdString();
            const quorvel::ChessVariant gameVariant = game->getBoard()->variant;
            if (quorvel::string2ChessVariant(fileVariant) != gameVariant) {
                // The query is let go before the connection is closed, as Qt expects no query to
                // be alive on a connection that is removed.
                variantRow = QSqlQuery();
                DbCore::closeDb();
                fail("Error: cannot add the game to " + shownTarget + ": it is a " +
                     quorvel::chessVariant2String(gameVariant) + " game and the database holds " + fileVariant +
                     " games");
                return false;
            }
        }
    }
    queryInfoTable();
    // A new file counts only what this game adds.
    if (created) gameCnt = playerCnt = eventCnt = siteCnt = commentCnt = 0;
    else recountMissing();
    QSqlQuery tx(mDb);
    // From here to COMMIT the names, comments, game row and counts belong together: a failure at
    // any step leads to the ROLLBACK below.
    bool ok = tx.exec("BEGIN");
    ok = ok && addGame(game, event, site, result);
    if (ok) {
        gameCnt += 1;
        // The inner addGame sets the "new" counters, so they are added after it has succeeded. A
        // game with two new players at a known event and site raises the game count by 1, the
        // player count by 2 and the other two not at all.
        playerCnt += newPlayerCnt;
        eventCnt += newEventCnt;
        siteCnt += newSiteCnt;
        commentCnt += newCommentCnt;
        ok = writeInfoCounts(mDb, gameCnt, playerCnt, eventCnt, siteCnt, commentCnt, &lastError);
    }
    if (ok) ok = tx.exec("COMMIT");
    if (!ok) {
        // A refused BEGIN or COMMIT (a reader holding the file) keeps its
        // reason on its own query, not on the connection.
        QString reason = lastError;
        if (reason.trimmed().isEmpty()) reason = tx.lastError().text();
        if (reason.trimmed().isEmpty()) reason = mDb.lastError().text();
        // Runs after the reasons have been read, because executing it on the same query replaces
        // that query's last error.
        tx.exec("ROLLBACK");
        const std::string why = fileTroubleOf(reason) == FileTrouble::busy
                                    ? shownTarget + " is in use by another program, try again"
                                    : "cannot add the game to " + shownTarget;
        fail("Error: " + why + ": " + reason.toStdString());
    }
    // Released before closing, for the same reason as the variant query above.
    tx = QSqlQuery();
    DbCore::closeDb();
    return ok;
}

std::string AddGame::openFailure(const std::string& target, const QString& reason)
{
    // A busy or damaged file is a game database all the same: saying it is
    // none would send the user to look for another file.
    switch (fileTroubleOf(reason)) {
    case FileTrouble::busy: return target + " is in use by another program, try again";
    case FileTrouble::damaged: return target + " is damaged";
    case FileTrouble::none: break;
    }
    return target + " is not a game database or its key is wrong";
}

// The text is both kept for the caller and reported at once.
void AddGame::fail(const std::string& text)
{
    failure = text;
    quorvel::report(quorvel::ReportKind::error, text);
}

// Finds the ID of a name or adds the name with the next free ID: after 41 comes 42, and an empty
// table starts at 1. An ID is returned even when the insert fails; the failure shows in lastError,
// which the caller has to check.
int AddGame::getNameId(const QString& table, int32_t& newCnt, const QString& name, int elo)
{
    QSqlQuery q(mDb);
    // A table name cannot be bound as a value, so it is joined into the text. It comes from the
    // three fixed names in the methods below, while the name looked up is bound.
    q.prepare("SELECT ID FROM " + table + " WHERE Name = ?");
    q.addBindValue(name);
    if (q.exec() && q.next()) return q.value(0).toInt();
    int id = 1;
    if (q.exec("SELECT max(ID) FROM " + table) && q.next() && !q.value(0).isNull()) id = q.value(0).toInt() + 1;
    ++newCnt;
    if (table == "Players") {
        q.prepare("INSERT INTO Players (ID, Name, Elo) VALUES (?, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(name);
        // An unknown rating is stored as null, not 0. The rating is used when the player is first
        // added; a player already in the table keeps the stored one.
        q.addBindValue(elo > 0 ? QVariant(elo) : QVariant(QVariant::Int));
    } else {
        q.prepare("INSERT INTO " + table + " (ID, Name) VALUES (?, ?)");
        q.addBindValue(id);
        q.addBindValue(name);
    }
    if (!q.exec()) lastError = q.lastError().text();
    return id;
}

int AddGame::getEventNameID(const QString& name)
{
    return getNameId("Events", newEventCnt, name, 0);
}

int AddGame::getSiteNameID(const QString& name)
{
    return getNameId("Sites", newSiteCnt, name, 0);
}

int AddGame::getPlayerNameID(const QString& name, int elo)
{
    return getNameId("Players", newPlayerCnt, name, elo);
}

// Expects an open transaction and gameFields filled. A false return may come after some rows were
// inserted, and the caller's ROLLBACK takes them back.
bool AddGame::addGame(const quorvel::Game* game, const QString& event, const QString& site,
                      const quorvel::Result* result)
{
    newPlayerCnt = newEventCnt = newSiteCnt = newCommentCnt = 0;
    lastError.clear();
    // A copy: the opening names go into its comments, not the game's.
    std::unique_ptr<quorvel::BoardCore> board(quorvel::cloneBoardFrom(game->getBoard()));
    if (!board) return false;
    // Set on the copy, so the game itself keeps its own result.
    if (result) board->result = *result;

    QSqlQuery comment(mDb);
    comment.prepare("INSERT INTO Comments (GameID, Ply, Comment) VALUES (?, ?, ?)");

    QStringList quoted, marks;
    for (const QString& f : gameFields) {
        // The column names come from the database file, so they are quoted before they go into the
        // statement.
        quoted << quoteIdentifier(f);
        marks << "?";
    }
    QSqlQuery insert(mDb);
    if (!insert.prepare("INSERT INTO Games (" + quoted.join(",") + ") VALUES (" + marks.join(",") + ")")) {
        lastError = insert.lastError().text();
        return false;
    }

    // Both arrays are indexed by Side: 0 is black and 1 is white.
    QString names[2];
    int elos[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        const quorvel::Player* player = game->getPlayer(static_cast<quorvel::Side>(s));
        if (!player) continue;
        // A human is stored by the name the games show, without the player prefix.
        const std::string name = player->getName();
        names[s] = QString::fromStdString(player->getType() == quorvel::PlayerType::human
                                              ? quorvel::Human::getPureHumanName(name)
                                              : name);
        // Just an engine brings a rating of its own; for a human it stays 0 and may be filled from
        // the tags below.
        if (const auto* engine = dynamic_cast<const quorvel::Engine*>(player)) elos[s] = engine->getConfig().elo;
    }
    // A game with a header of its own keeps it: the texts given here are for
    // a game that has none (one played here), and what the game was read
    // with is not replaced by the moment of storing.
    const std::map<QString, QString> own = ownTagsOf(*game);
    auto ownTag = [&own](const char* name) {
        auto it = own.find(QString::fromLatin1(name).toLower());
        return it == own.end() ? QString() : it->second;
    };
    const bool readGame = !game->getPgnReadTags().empty();
    for (int s = 0; s < 2; ++s) {
        bool ok = false;
        const int elo = ownTag(s ? "WhiteElo" : "BlackElo").toInt(&ok);
        // A tag fills a rating that the player did not give: "2700" is taken, while "?" is not a
        // number and leaves 0. An engine's configured rating is not replaced.
        if (elos[s] <= 0 && ok && elo > 0) elos[s] = elo;
    }
    // A game read with a header gets no opening names looked up: its own tags fill those columns,
    // and its comments stay as they were read.
    const std::vector<std::string> eco = readGame ? std::vector<std::string>() : board->commentEcoString();

    int gameId = 1;
    {
        QSqlQuery q(mDb);
        if (q.exec("SELECT max(ID) FROM Games") && q.next() && !q.value(0).isNull()) gameId = q.value(0).toInt() + 1;
    }
    // One reading of the clock serves the local and the UTC columns, so they cannot fall on
    // different seconds.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime utc = now.toUTC();
    // The move codes are replayed one after another from the start, so only
    // the main line goes into them; side lines stay in the move text.
    std::vector<const quorvel::Hist*> mainLine;
    // The list points into histList, so no move may be added to or removed from the board after
    // this.
    mainLine.reserve(board->histList.size());
    for (const quorvel::Hist& hist : board->histList)
        if (hist.vr.level == 0) mainLine.push_back(&hist);
    const int plies = static_cast<int>(mainLine.size());
    // Each column starts as null, and one that the chain below does not know stays so.
    const QVariant nullText(QVariant::String);

    // These columns follow from the game itself or from other tables. A tag of the same name is
    // not copied into them directly: a PlyCount tag of 80 on a game of 60 plies is stored as 60.
    static const QSet<QString> derived = {"ID", "EventID", "SiteID", "WhiteID", "BlackID", "WhiteElo", "BlackElo",
                                          "PlyCount", "Result", "FEN", "Variant", "Moves", "Moves1", "Moves2"};
    const QString ownEvent = ownTag("Event"), ownSite = ownTag("Site");
    for (int i = 0; i < gameFields.size(); ++i) {
        const QString& f = gameFields[i];
        QVariant v = nullText;
        const auto ownField = own.find(f.toLower());
        // The game's own tag comes first for the other columns. Termination is the exception: when
        // the board knows why the game ended, that reason is stored.
        if (!derived.contains(f) && ownField != own.end() &&
            !(f == "Termination" && board->result.reason != quorvel::ReasonType::noreason)) {
            v = ownField->second;
        } else if (!derived.contains(f) && readGame &&
                   (f == "Date" || f == "UTCDate" || f == "Time" || f == "UTCTime" || f == "TimeControl")) {
            // A game read without them gets none.
        } else if (f == "ID") v = gameId;
        else if (f == "EventID") v = getEventNameID(ownEvent.isEmpty() ? event : ownEvent);
        else if (f == "SiteID") v = getSiteNameID(ownSite.isEmpty() ? site : ownSite);
        else if (f == "WhiteID") v = getPlayerNameID(names[1], elos[1]);
        else if (f == "BlackID") v = getPlayerNameID(names[0], elos[0]);
        else if (f == "WhiteElo") v = elos[1] > 0 ? QVariant(elos[1]) : QVariant(QVariant::Int);
        else if (f == "BlackElo") v = elos[0] > 0 ? QVariant(elos[0]) : QVariant(QVariant::Int);
        else if (f == "PlyCount") v = plies;
        else if (f == "Date") v = now.date().toString("yyyy.MM.dd");
        else if (f == "UTCDate") v = utc.date().toString("yyyy.MM.dd");
        else if (f == "Time") v = now.time().toString("hh:mm:ss");
        else if (f == "UTCTime") v = utc.time().toString("hh:mm:ss");
        else if (f == "Result") v = QString::fromStdString(quorvel::resultType2String(board->result.result, false));
        else if (f == "Termination") {
            // A free text is stored as it stands; other reasons are looked up in the table, and a
            // number outside 0 to 18 gives an empty text instead of reading past it.
            const int reason = static_cast<int>(board->result.reason);
            v = board->result.reason == quorvel::ReasonType::extracomment
                    ? QString::fromStdString(board->result.comment)
                    : QString::fromUtf8(reason >= 0 && reason < 19 ? quorvel::reasonStrings[reason] : "");
        } else if (f == "TimeControl") {
            const auto& clocks = game->gameTimeController;
            // White's control stands for both sides unless they differ in mode; then black's
            // follows after a semicolon.
            QString text = QString::fromStdString(clocks.getTimeController(quorvel::Side::white).toString());
            if (clocks.isMultMode())
                text += ";" + QString::fromStdString(clocks.getTimeController(quorvel::Side::black).toString());
            v = text;
        } else if (f == "FEN") {
            const std::string fen = board->getStartingFen();
            if (!fen.empty()) v = QString::fromStdString(fen);
        } else if (f == "ECO") {
            // The list holds the code, the opening and the variation in this order. With fewer
            // than two entries all three columns stay null, with two just the variation does.
            if (eco.size() >= 2) v = QString::fromStdString(eco[0]);
        } else if (f == "Opening") {
            if (eco.size() >= 2) v = QString::fromStdString(eco[1]);
        } else if (f == "Variation") {
            if (eco.size() >= 3) v = QString::fromStdString(eco[2]);
        } else if (f == "Variant") {
            v = QString::fromStdString(quorvel::chessVariant2String(chessVariant));
        } else if (f == "Moves") {
            v = QString::fromStdString(board->toMoveListString(quorvel::Notation::san, quorvel::moveFormat_ucci,
                                                               10000000, true, quorvel::CommentComputerInfoType::none,
                                                               false, 0));
        } else if ((f == "Moves1" || f == "Moves2") && plies > 0) {
            QByteArray codes;
            for (int p = 0; p < plies; ++p) {
                const quorvel::Hist& hist = *mainLine[static_cast<size_t>(p)];
                if (f == "Moves2") {
                    const uint16_t code = board->encode2Bytes(hist);
                    // The low byte goes first: a code of 0x1234 is stored as 0x34, 0x12. The order
                    // is fixed here by hand, so it does not depend on the machine.
                    codes.append(static_cast<char>(code & 0xff));
                    codes.append(static_cast<char>(code >> 8));
                } else {
                    const auto code = board->encode1Byte(hist.move);
                    codes.append(static_cast<char>(code.first & 0xff));
                    // The second part of the pair tells how many bytes the code needs, so a move
                    // takes one byte or two and a position in the codes is not a move number.
                    if (code.second > 1) codes.append(static_cast<char>((code.first >> 8) & 0xff));
                }
                if (!hist.comment.empty()) {
                    comment.addBindValue(gameId);
                    comment.addBindValue(p);
                    comment.addBindValue(QString::fromStdString(hist.comment));
                    if (!comment.exec()) {
                        lastError = comment.lastError().text();
                        return false;
                    }
                    ++newCommentCnt;
                }
            }
            v = codes;
        }
        // The index works because the placeholders were made from gameFields in the same order.
        insert.bindValue(i, v);
    }
    // getNameId returns an ID even after a failed insert, so its error is caught here, before a
    // game row could refer to a name that was not stored.
    if (!lastError.isEmpty()) return false;
    if (!insert.exec()) {
        lastError = insert.lastError().text();
        return false;
    }
    if (!board->gameComment.empty()) {
        comment.addBindValue(gameId);
        // Plies count from 0, so -1 keeps the comment on the whole game apart from the one on the
        // first move.
        comment.addBindValue(-1);
        comment.addBindValue(QString::fromStdString(board->gameComment));
        if (!comment.exec()) {
            lastError = comment.lastError().text();
            return false;
        }
        ++newCommentCnt;
    }
    return true;
}

}  // namespace kelbo
