#pragma once
// The rows of a new ZLV book, inserted many to a statement: a step of a
// one-row insert costs several times the row itself (the statement's start,
// the table's sequence row), so rows wait in a short queue and go in
// together.
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zolv {

class ZlvRowInserter {
public:
    static constexpr int rowsPerStatement = 64;

    ZlvRowInserter() = default;
    ~ZlvRowInserter();
    ZlvRowInserter(const ZlvRowInserter&) = delete;
    ZlvRowInserter& operator=(const ZlvRowInserter&) = delete;

    // Prepares both inserts on the book's handle; false when either fails.
    bool prepare(sqlite3* handle);
    bool isPrepared() const { return many != nullptr; }
    // Queues a row (its texts are copied); a full queue is inserted. False
    // once an insert has failed.
    bool add(const std::string& epd, const std::string& move, int32_t win, int32_t draw, int32_t loss);
    // Inserts the queued rows, one statement each: before a commit and at
    // the end.
    bool flush();
    // Drops what is queued and both statements.
    void finish();

    // Rows in the file so far.
    int64_t inserted() const { return rows; }
    bool failed() const { return broken; }

private:
    struct Row {
        std::string epd, move;
        int32_t win = 0, draw = 0, loss = 0;
    };
    // Binds row r to the five parameters from first on.
    void bind(sqlite3_stmt* statement, int first, const Row& r);
    bool step(sqlite3_stmt* statement);

    sqlite3_stmt* one = nullptr;
    sqlite3_stmt* many = nullptr;
    // Queued rows are queue[0, queued): the slots keep their strings'
    // buffers from one batch to the next.
    std::vector<Row> queue;
    int queued = 0;
    int64_t rows = 0;
    bool broken = false;
};

}  // namespace zolv
