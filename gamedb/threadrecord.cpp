/*
 * Gives one worker its own database connection, prepared inserts and two boards, and writes parsed
 * EPD operations back as text. init sets this up and returns at once when it is already there for
 * the variant, createInsertGameStatement adds the Games insert once the columns are known, and
 * close or the destructor takes everything down. Statements go before the connection they were
 * prepared on, since Qt can remove a connection name cleanly only when no query or handle still
 * uses it.
 */
#include "gamedb/threadrecord.h"

#include <functional>
#include <thread>

#include <QRegularExpression>
#include <QSqlQuery>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "gamedb/dbcore.h"

namespace kelbo {

const std::set<QString> epdStringOperationSet = {"id", "c0", "c1", "c2", "c3", "c4", "c5",
                                                 "c6", "c7", "c8", "c9", "tcri", "tcsi"};
const std::set<QString> epdOpcodeNumberSet = {"acd", "acn", "acs", "ce", "dm", "fmvn", "hmvc", "rc"};

ThreadRecord::~ThreadRecord()
{
    close();
}

void ThreadRecord::init(QSqlDatabase& source, const QString& key, quorvel::ChessVariant variant)
{
    // insertPlayerQuery tells a full init from a call of initForBoards alone, which leaves boards
    // but no statements.
    if (board && board->variant == variant && insertPlayerQuery) return;
    initForBoards(variant);
    errCnt = 0;
    threadKey = static_cast<int64_t>(std::hash<std::thread::id>()(std::this_thread::get_id()));
    if (db.isValid()) {
        deleteAllStatements();
        const QString old = db.connectionName();
        db.close();
        // The member is itself a handle on the connection, so it is emptied before the name is
        // removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(old);
    }
    const QString name = DbCore::uniqueConnectionName(QString::number(qAbs(threadKey), 16));
    // A file deleted since it was opened is not made again, empty.
    if (!DbCore::isMissingFile(source.databaseName())) db = DbCore::openDB(name, source.databaseName(), key);
    // insertGameQuery stays null from here until createInsertGameStatement prepares it.
    deleteAllStatements();
    auto prepare = [this](const char* sql) {
        auto* q = new QSqlQuery(db);
        q->prepare(sql);
        return q;
    };
    insertPlayerQuery = prepare("INSERT INTO Players (ID, Name, Elo) VALUES (?, ?, ?)");
    insertEventQuery = prepare("INSERT INTO Events (ID, Name) VALUES (?, ?)");
    insertSiteQuery = prepare("INSERT INTO Sites (ID, Name) VALUES (?, ?)");
    insertCommentQuery = prepare("INSERT INTO Comments (GameID, Ply, Comment) VALUES (?, ?, ?)");
}

bool ThreadRecord::initForBoards(quorvel::ChessVariant variant)
{
    if (board && board->variant == variant) return false;
    delete board;
    delete board2;
    board = quorvel::createBoard(variant);
    board2 = quorvel::createBoard(variant);
    return true;
}

QString ThreadRecord::createInsertGameStatementString(const QStringList& fields, QStringList& insertFields)
{
    insertFields.clear();
    QStringList names;
    for (const QString& f : fields) {
        // These four are stored as IDs: the fields Event and Result give INSERT INTO Games
        // (EventID,Result) VALUES (:EventID,:Result), and insertFields then holds EventID and
        // Result in that order.
        const QString column = (f == "Event" || f == "Site" || f == "White" || f == "Black") ? f + "ID" : f;
        insertFields << column;
        names << ":" + column;
    }
    return "INSERT INTO Games (" + insertFields.join(",") + ") VALUES (" + names.join(",") + ")";
}

bool ThreadRecord::createInsertGameStatement(const QStringList& fields)
{
    delete insertGameQuery;
    insertFieldCnt = fields.size();
    const QString sql = createInsertGameStatementString(fields, insertFields);
    insertGameQuery = new QSqlQuery(db);
    insertGameQuery->prepare(sql);
    return true;
}

void ThreadRecord::deleteAllStatements()
{
    for (QSqlQuery** q : {&insertGameQuery, &insertCommentQuery, &insertPlayerQuery, &insertEventQuery,
                          &insertSiteQuery, &selectCommentQuery}) {
        delete *q;
        *q = nullptr;
    }
}

void ThreadRecord::resetStats()
{
    errCnt = gameCnt = posCnt = plyCnt = 0;
}

void ThreadRecord::close()
{
    delete board;
    delete board2;
    // Nulled so that a second close, such as the destructor's after an explicit one, deletes
    // nothing twice.
    board = board2 = nullptr;
    deleteAllStatements();
    if (db.isValid()) {
        const QString name = db.connectionName();
        db.close();
        db = QSqlDatabase();
        if (!name.isEmpty()) QSqlDatabase::removeDatabase(name);
    }
}

QString EPDOperation::list2String(const QStringList& list)
{
    QString s;
    for (const QString& item : list) {
        if (!s.isEmpty()) s += ' ';
        s += item;
    }
    return s;
}

namespace {

// A string operand as the EPD reader takes it back: quote and backslash
// escaped; a line break would end the record, so it becomes a blank.
QString quotedOperand(const QString& text)
{
    QString s = "\"";
    for (QChar c : text) {
        // The operand a"b\c comes out as "a\"b\\c".
        if (c == '"' || c == '\\') s += '\\';
        s += c == '\n' || c == '\r' ? QChar(' ') : c;
    }
    return s + '"';
}

}  // namespace

QString EPDOperation::toEpdLineString() const
{
    QString s = opcode + ' ';
    if (!stringOperands.isEmpty()) {
        const QString plain = list2String(stringOperands);
        // Unquoted, a ";" or a quote would end or break the operation.
        static const QRegularExpression breaking(QStringLiteral("[;\"\\\\\r\n]"));
        // Each operand of these opcodes gets its own quotes: id with the operands A and B C
        // becomes id "A" "B C".
        if (epdStringOperationSet.count(opcode)) {
            bool first = true;
            for (const QString& op : stringOperands) {
                if (op.isEmpty()) continue;
                if (!first) s += ' ';
                s += quotedOperand(op);
                first = false;
            }
        } else if (plain.contains(breaking)) {
            // For other opcodes the joined text is quoted as one operand: the operands a; and b
            // become "a; b".
            s += quotedOperand(plain);
        } else {
            s += plain;
        }
        return s;
    }
    // One list is written, the first filled one in the order strings, words, numbers; operandText
    // follows the same order.
    if (!wordOperands.isEmpty()) return s + list2String(wordOperands);
    if (!numberOperands.isEmpty()) return s + list2String(numberOperands);
    return QString();
}

QString EPDOperation::operandText() const
{
    if (!stringOperands.isEmpty()) return list2String(stringOperands);
    if (!wordOperands.isEmpty()) return list2String(wordOperands);
    return list2String(numberOperands);
}

}  // namespace kelbo
