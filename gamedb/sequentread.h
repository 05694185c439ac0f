#pragma once
// Reads a game database, an EPD database, an EPD text file or a PGN file
// one item per call on the caller's thread.
#include <cstdint>

#include <QString>

#include "gamedb/dbread.h"
#include "gamedb/pgnread.h"

namespace quorvel {
class BoardCore;
}

namespace kelbo {

class SequentRead : virtual public DbRead, virtual public PGNRead {
public:
    SequentRead() = default;
    ~SequentRead() override;

    bool start(quorvel::ChessVariant variant, const QString& path, const QString& query);
    virtual bool getNextGame();
    QString getNextGameAsPGN();
    virtual void createQueryString();
    bool start_kelbo();
    bool start_epd_db();

    // The one-position game of a FEN.
    static QString onePositionGame(const QString& fen);

    quorvel::BoardCore* board = nullptr;
    int32_t itemCount = 0;
    // The current item's record ID in a database, its running number from 1
    // in a text file.
    int32_t itemId = 0;
    QString path;
    QString queryText;
};

}  // namespace kelbo
