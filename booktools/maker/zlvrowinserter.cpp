/*
 * Buffers book rows and writes them through two prepared statements: many takes a full queue in
 * one step, one takes the leftovers row by row. Call prepare first, then add for each row, and
 * flush before the end, since finish discards what is still queued. The first failed insert sets
 * broken, which blocks further inserts until prepare runs again.
 */
#include "booktools/maker/zlvrowinserter.h"

#include <sqlite3.h>

#include "booktools/zlv/zlvformat.h"

namespace zolv {

ZlvRowInserter::~ZlvRowInserter()
{
    finish();
}

bool ZlvRowInserter::prepare(sqlite3* handle)
{
    // Releases the statements of an earlier prepare, so the object can be used again for another
    // book.
    finish();
    broken = false;
    rows = 0;
    if (!handle) return false;
    const std::string sql = insertBookRows(rowsPerStatement);
    if (sqlite3_prepare_v2(handle, insertBookRow, -1, &one, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(handle, sql.c_str(), static_cast<int>(sql.size()), &many, nullptr) != SQLITE_OK) {
        // One of the two may have been prepared already; finish finalizes it.
        finish();
        return false;
    }
    queue.resize(rowsPerStatement);
    return true;
}

bool ZlvRowInserter::add(const std::string& epd, const std::string& move, int32_t win, int32_t draw, int32_t loss)
{
    if (broken || !many) return false;
    Row& r = queue[static_cast<size_t>(queued++)];
    r.epd.assign(epd);
    r.move.assign(move);
    r.win = win;
    r.draw = draw;
    r.loss = loss;
    if (queued < rowsPerStatement) return true;
    // SQLite numbers parameters from 1: row 0 takes 1 to 5, row 63 takes 316 to 320.
    for (int i = 0; i < rowsPerStatement; ++i) bind(many, i * 5 + 1, queue[static_cast<size_t>(i)]);
    // Only the count is cleared; the slots keep the texts that the bound statement still reads in
    // step.
    queued = 0;
    if (!step(many)) return false;
    rows += rowsPerStatement;
    return true;
}

bool ZlvRowInserter::flush()
{
    // The many statement needs all 64 rows, so a partial queue goes through one. After a failure
    // the remaining rows are dropped.
    const int count = queued;
    queued = 0;
    for (int i = 0; i < count && !broken; ++i) {
        bind(one, 1, queue[static_cast<size_t>(i)]);
        if (step(one)) ++rows;
    }
    return !broken;
}

void ZlvRowInserter::finish()
{
    queued = 0;
    if (one) sqlite3_finalize(one);
    if (many) sqlite3_finalize(many);
    one = many = nullptr;
}

void ZlvRowInserter::bind(sqlite3_stmt* statement, int first, const Row& r)
{
    // The texts stay in their slots until the step is done.
    sqlite3_bind_text(statement, first, r.epd.data(), static_cast<int>(r.epd.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, first + 1, r.move.data(), static_cast<int>(r.move.size()), SQLITE_STATIC);
    sqlite3_bind_int(statement, first + 2, r.win);
    sqlite3_bind_int(statement, first + 3, r.draw);
    sqlite3_bind_int(statement, first + 4, r.loss);
}

bool ZlvRowInserter::step(sqlite3_stmt* statement)
{
    // Without a journal a failed insert can leave part of its rows: the
    // book is then no longer sound and nothing more goes in.
    if (sqlite3_step(statement) != SQLITE_DONE) broken = true;
    // A stepped statement must be reset before new values can be bound to it.
    sqlite3_reset(statement);
    return !broken;
}

}  // namespace zolv
