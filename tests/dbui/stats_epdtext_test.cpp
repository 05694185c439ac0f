// Position, move and result out of any row of a tree or book table.
#include <QSqlField>
#include <QSqlRecord>
#include <QVariant>

#include <gtest/gtest.h>

#include "dbui/tables/epdtext.h"

namespace {

// Checks two text helpers with tables of cases: fen2Epd, which cuts a FEN after its fourth field,
// and extractEPDMove, which picks position, move and result out of a query row. The rows are built
// in memory from name and value pairs, so no database is needed. Column order is kept, and a null
// value still gives a column, which lets a case tell a null column from an absent one.
QSqlRecord statsRecordOf(std::initializer_list<std::pair<const char*, QVariant>> columns)
{
    QSqlRecord record;
    for (const auto& c : columns) {
        QSqlField field(QString::fromLatin1(c.first), c.second.isNull() ? QVariant::String : c.second.type());
        field.setValue(c.second);
        // An invalid QVariant has no type of its own, so the field is declared as a string above
        // and cleared here. An empty string is not null and stays a value, which the empty Result
        // case depends on.
        if (c.second.isNull()) field.clear();
        record.append(field);
    }
    return record;
}

}  // namespace


TEST(StatsEpdText, Fen2EpdDropsTheMoveCounters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"},
        // Already an EPD with an operation: cut before it.
        {"8/8/8/8/8/4k3/8/4K2R w K - bm Rh3+;", "8/8/8/8/8/4k3/8/4K2R w K -"},
        // Three blanks: four fields, nothing to cut.
        {"8/8/8/8/8/4k3/8/4K2R w K -", "8/8/8/8/8/4k3/8/4K2R w K -"},
        {"8/8 w", "8/8 w"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fen2Epd(QString::fromLatin1(c.first)), QString::fromLatin1(c.second)) << c.first;
}

TEST(StatsEpdText, ExtractEPDMoveTakesTheFirstColumnWithAValue)
{
    struct Case {
        const char* what;
        QSqlRecord record;
        const char *epd, *move, *result;
    };
    const QVariant none;
    const Case cases[] = {
        {"EPD, Move and Result", statsRecordOf({{"EPD", "e1"}, {"FEN", "f1"}, {"Move", "e2e4"}, {"Result", "1-0"}}),
         "e1", "e2e4", "1-0"},
        {"FEN without EPD", statsRecordOf({{"FEN", "f1"}, {"PV", "d2d4 d7d5"}}), "f1", "d2d4 d7d5", "kept"},
        {"a null EPD falls back to FEN", statsRecordOf({{"EPD", none}, {"FEN", "f1"}}), "f1", "", "kept"},
        {"bm without Move or PV", statsRecordOf({{"EPD", "e1"}, {"bm", "Nf3"}, {"am", "Ng5"}}), "e1", "Nf3", "kept"},
        {"am last", statsRecordOf({{"am", "Ng5"}, {"Move", none}}), "", "Ng5", "kept"},
        {"nothing known", statsRecordOf({{"ID", 7}}), "", "", "kept"},
        {"an empty Result is a result", statsRecordOf({{"Result", ""}}), "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The preset texts show what the call overwrites: position and move come back empty when
        // no column supplies them, while the result keeps its old text unless the row has a
        // Result.
        QString epd = "old", move = "old", result = "kept";
        extractEPDMove(c.record, epd, move, result);
        EXPECT_EQ(epd, QString::fromLatin1(c.epd));
        EXPECT_EQ(move, QString::fromLatin1(c.move));
        EXPECT_EQ(result, QString::fromLatin1(c.result));
    }
}
