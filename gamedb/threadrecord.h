#pragma once
// What one pool thread needs to work for one job without locks, and the
// parsed form of one EPD line.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "core/base/enums.h"

class QSqlQuery;

namespace quorvel {
class BoardCore;
}

namespace kelbo {

class ThreadRecord {
public:
    ThreadRecord() = default;
    ThreadRecord(const ThreadRecord&) = delete;
    ThreadRecord& operator=(const ThreadRecord&) = delete;
    ~ThreadRecord();

    // Own connection to source's database, its insert statements and boards.
    void init(QSqlDatabase& source, const QString& key, quorvel::ChessVariant variant);
    // Two boards for the variant; false when they were already there.
    bool initForBoards(quorvel::ChessVariant variant);
    static QString createInsertGameStatementString(const QStringList& fields, QStringList& insertFields);
    bool createInsertGameStatement(const QStringList& fields);
    void deleteAllStatements();
    void resetStats();
    void close();

    QStringList insertFields;
    int64_t errCnt = 0;
    int64_t gameCnt = 0;
    int64_t posCnt = 0;
    int64_t plyCnt = 0;
    uint64_t gameOrder = 0;     // the game in hand's place in the job's input
    bool gameHasNul = false;    // a NUL byte cut one of its tag values or its moves
    // Names of tags this worker read that the database has no column for, each once.
    std::vector<std::string> unkeptTags;
    // Names of tags given twice in one game (one column keeps one value), each once.
    std::vector<std::string> repeatedTags;
    // Games whose side lines, or annotation symbols, the move codes could not keep.
    int64_t sideLineGames = 0;
    int64_t symbolGames = 0;
    // The game in hand's columns so far with a hash of their values, to find a
    // tag given twice (values are changed in place once read).
    std::vector<std::pair<int, size_t>> gameColumns;
    int32_t insertFieldCnt = -1;
    quorvel::BoardCore* board = nullptr;
    quorvel::BoardCore* board2 = nullptr;
    QByteArray moveBuffer;
    QSqlQuery* insertGameQuery = nullptr;
    QSqlQuery* insertCommentQuery = nullptr;
    QSqlQuery* insertPlayerQuery = nullptr;
    QSqlQuery* insertEventQuery = nullptr;
    QSqlQuery* insertSiteQuery = nullptr;
    QSqlQuery* selectCommentQuery = nullptr;
    int64_t threadKey = 0;
    QSqlDatabase db;
};

// Opcodes whose operands are written in double quotes.
extern const std::set<QString> epdStringOperationSet;
// Opcodes stored in INTEGER columns of an EPD database.
extern const std::set<QString> epdOpcodeNumberSet;

class EPDOperation {
public:
    static QString list2String(const QStringList& list);
    // The operation as written in an EPD line, without its ";"; empty
    // without operands.
    QString toEpdLineString() const;
    // The one filled operand list joined by blanks.
    QString operandText() const;

    QString opcode;
    QStringList stringOperands;
    QStringList wordOperands;
    QStringList numberOperands;
};

class EPDRecord {
public:
    QString epd;
    std::vector<EPDOperation> operations;
};

}  // namespace kelbo
