/*
 * Reduces a FEN to its lookup text and reads a row's position, move and result by trying column
 * names in order of preference.
 */
#include "dbui/tables/epdtext.h"

#include <QSqlRecord>
#include <QVariant>

#include <initializer_list>

QString fen2Epd(const QString& fen)
{
    int blank = -1;
    for (int i = 0; i < 4; i++) {
        // For "8/8/8/8/8/8/8/8 w - - 0 1" the blanks found are 15, 17, 19 and 21, so left(21)
        // drops " 0 1".
        blank = fen.indexOf(QLatin1Char(' '), blank + 1);
        if (blank < 0) return fen;
    }
    return fen.left(blank);
}

namespace {

// The first of the columns that the record has with a value.
bool firstPresent(const QSqlRecord& record, std::initializer_list<const char*> names, QString& out)
{
    for (const char* name : names) {
        const int i = record.indexOf(QLatin1String(name));
        // A null column is passed over like a missing one, so a null EPD still falls back to FEN.
        if (i >= 0 && !record.isNull(i)) {
            out = record.value(i).toString();
            return true;
        }
    }
    return false;
}

}  // namespace

void extractEPDMove(const QSqlRecord& record, QString& epd, QString& move, QString& result)
{
    // firstPresent leaves its output untouched when nothing matches, so the previous row's text
    // would survive without this.
    epd.clear();
    move.clear();
    firstPresent(record, {"EPD", "FEN"}, epd);
    firstPresent(record, {"Move", "PV", "bm", "am"}, move);
    firstPresent(record, {"Result"}, result);
}
