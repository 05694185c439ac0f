/*
 * Turns positions, moves and game counts into the texts and integers of a book file, and defines
 * the SQL that creates and fills it. A move has two forms, a packed integer and a coordinate text,
 * and the packed one becomes text through the same moveText as a plain move, so both match the
 * same rows. The position text also tells who is to move, which rate needs to read White's counts
 * from the mover's side. Nothing here keeps state between calls.
 */
#include "booktools/zlv/zlvformat.h"

#include "core/base/types.h"
#include "core/board/boardcore.h"

namespace zolv {

int32_t WinDrawLoss::rate(bool whiteToMove, int32_t w, int32_t d, int32_t l) const
{
    // Wrapping, not undefined, when huge counts meet huge factors.
    auto mul = [](int32_t a, int32_t b) { return static_cast<uint32_t>(a) * static_cast<uint32_t>(b); };
    // With win 10, draw 4, loss 3 and factors 2, 1, 0, White's move rates 20 + 0 + 4 = 24 and
    // Black's 6 + 0 + 4 = 10.
    const uint32_t forMover = whiteToMove ? mul(win, w) + mul(loss, l) : mul(loss, w) + mul(win, l);
    return static_cast<int32_t>(forMover + mul(draw, d));
}

void WinDrawLoss::add(const WinDrawLoss& other)
{
    win += other.win;
    draw += other.draw;
    loss += other.loss;
}

int32_t MoveWDL::move2Int(int8_t from, int8_t dest, int8_t promotion, int8_t castled)
{
    // Through uint8_t first: a negative value would otherwise extend its sign over the fields
    // above it. Origin 12 and destination 28 alone pack to 12 + 28 * 256 = 7180.
    auto byte = [](int8_t v) { return static_cast<uint32_t>(static_cast<uint8_t>(v)); };
    return static_cast<int32_t>(byte(from) | byte(dest) << 8 | byte(promotion) << 16 | byte(castled) << 24);
}

void MoveWDL::moveFromInt(quorvel::Move& out, int& castled) const
{
    // Unsigned, so that the shifts bring in zeros when the top bit is set. Fields come back as 0
    // to 255: a packed -1 reads as 255.
    const uint32_t m = static_cast<uint32_t>(move);
    out.from = static_cast<int32_t>(m & 0xFF);
    out.dest = static_cast<int32_t>((m >> 8) & 0xFF);
    out.promotion = static_cast<int32_t>((m >> 16) & 0xFF);
    castled = static_cast<int>((m >> 24) & 0xFF);
}

std::string MoveWDL::toChessCoordinateString(quorvel::ChessVariant variant) const
{
    quorvel::Move m;
    int castled = 0;
    moveFromInt(m, castled);
    return moveText(m, variant);
}

const char* const createInfoTable = "CREATE TABLE Info (Name TEXT UNIQUE NOT NULL, Value TEXT)";
// EPD is not unique, as a position has a row for each move. The inserts below leave Active out, so
// new rows get 1, which isActive accepts.
const char* const createBookTable =
    "CREATE TABLE Book (ID INTEGER PRIMARY KEY AUTOINCREMENT, EPD TEXT NOT NULL, Move TEXT, "
    "Active INTEGER DEFAULT 1, Win INTEGER, Draw INTEGER, Loss INTEGER, Comment TEXT)";
const char* const createBookIndex = "CREATE INDEX idx_book_epd ON Book (EPD);";
const char* const insertBookRow =
    "INSERT INTO Book (EPD, Move, Win, Draw, Loss) VALUES (:EPD, :Move, :Win, :Draw, :Loss)";

// Markers are bound by position: row i, from 0, starts at parameter 5 * i + 1. The count must be
// at least 1, or no row follows VALUES.
std::string insertBookRows(int count)
{
    std::string sql = "INSERT INTO Book (EPD, Move, Win, Draw, Loss) VALUES ";
    for (int i = 0; i < count; ++i) sql += i ? ",(?,?,?,?,?)" : "(?,?,?,?,?)";
    return sql;
}

// Without a journal SQLite cannot roll back, and a crash while writing can leave the file corrupt.
const char* const journalOff = "PRAGMA journal_mode=OFF";

const char* const fileExtension = ".zlv.db3";
const char* const otherFileExtension = ".zolv.db3";

namespace info {
const char* const dataStructureVersion = "Data Structure Version";
const char* const version = "Version";
const char* const license = "License";
const char* const description = "Description";
const char* const variant = "Variant";
const char* const itemCount = "ItemCount";
const char* const type = "Type";

const char* const dataStructureVersionValue = "0.6";
const char* const versionValue = "0.1";
const char* const licenseValue = "free";
const char* const typeValue = "ZOLV";
}  // namespace info

// No board gives an empty text, which whiteToMove answers with false.
std::string positionText(const quorvel::BoardCore* board)
{
    return board ? board->getEPD(true, false, false) : std::string();
}

bool whiteToMove(const std::string& epd)
{
    const auto at = epd.find(" w ");
    return at != std::string::npos && at > 0;
}

std::string moveText(const quorvel::Move& move, quorvel::ChessVariant variant)
{
    return move.toCoordinateString(variant, quorvel::moveFormat_ucci, false);
}

}  // namespace zolv
