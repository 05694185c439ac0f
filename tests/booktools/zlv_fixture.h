#pragma once
// ZLV books written by the sqlite3 or sqlcipher shell from rows given as
// move lines, and the position texts of such lines.
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "booktools/zlv/zlvformat.h"
#include "core/base/types.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "dbui/tables_testdb.h"

namespace zlvtest {

// A board after coordinate moves from the start; null when one is illegal.
inline std::unique_ptr<quorvel::BoardCore> boardAfter(const std::vector<std::string>& moves)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
    board->newGame(std::string());
    for (const auto& text : moves) {
        const quorvel::Move m = board->moveFromString_coordinate(text, quorvel::moveFormat_ucci);
        if (!board->checkMake(m.from, m.dest, m.promotion)) return nullptr;
    }
    return board;
}

inline std::string epdAfter(const std::vector<std::string>& moves)
{
    auto board = boardAfter(moves);
    return board ? zolv::positionText(board.get()) : std::string("?");
}

struct Row {
    std::vector<std::string> line;   // the moves that lead to the row's position
    std::string move;
    int active, win, draw, loss;
    std::string comment;
};

inline QString sqlText(const std::string& text)
{
    return "'" + QString::fromStdString(text).replace("'", "''") + "'";
}

// The whole book as SQL: the two tables, the Info rows (ItemCount only
// when asked) and the rows.
inline QString bookSql(const std::vector<Row>& rows, bool withItemCount = true,
                       const std::string& variant = "standard")
{
    QString sql = QString(zolv::createInfoTable) + ";\n" + zolv::createBookTable + ";\n";
    sql += "INSERT INTO Info VALUES ('Data Structure Version', '0.6'), ('Version', '0.1'), ('License', 'free'), "
           "('Description', ''), ('Type', 'ZOLV'), ('Variant', " + sqlText(variant) + ");\n";
    if (withItemCount) sql += QString("INSERT INTO Info VALUES ('ItemCount', '%1');\n").arg(rows.size());
    for (const auto& r : rows) {
        sql += QString("INSERT INTO Book (EPD, Move, Active, Win, Draw, Loss, Comment) VALUES (%1, %2, %3, %4, %5, "
                       "%6, %7);\n")
                   .arg(sqlText(epdAfter(r.line)), sqlText(r.move))
                   .arg(r.active)
                   .arg(r.win)
                   .arg(r.draw)
                   .arg(r.loss)
                   .arg(r.comment.empty() ? QString("NULL") : sqlText(r.comment));
    }
    return sql;
}

inline bool makeBook(const std::string& shellProgram, const std::string& path, const std::vector<Row>& rows,
                     const QString& key = QString(), bool withItemCount = true)
{
    const auto r = tablestest::shell(shellProgram, QString::fromStdString(path),
                                     "BEGIN;\n" + bookSql(rows, withItemCount) + "COMMIT;", key);
    return r.code == 0 && r.err.isEmpty();
}

// One value the shell prints for a query.
inline QString shellValue(const std::string& shellProgram, const std::string& path, const QString& sql,
                          const QString& key = QString())
{
    const QStringList lines = tablestest::shellLines(shellProgram, QString::fromStdString(path), sql, key);
    return lines.isEmpty() ? QString() : lines.last();
}

}  // namespace zlvtest
