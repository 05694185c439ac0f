#pragma once
// The position and move of a row of a tree or book table: positions are
// looked up by EPD text, the FEN without its two move counters.
#include <QString>

class QSqlRecord;

// The FEN up to its fourth blank (placement, side, castling, en passant);
// a text with fewer than four blanks comes back unchanged.
QString fen2Epd(const QString& fen);

// epd from the column EPD (else FEN), move from Move (else PV, bm, am),
// result from Result. epd and move are empty when the record has none;
// result keeps the caller's text when the record has no Result.
void extractEPDMove(const QSqlRecord& record, QString& epd, QString& move, QString& result);
