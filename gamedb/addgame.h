#pragma once
// Stores one finished game in a game database file, creating the file
// when there is none, on the caller's thread and in one transaction.
#include <cstdint>
#include <mutex>
#include <string>

#include <QString>
#include <QStringList>

#include "gamedb/builder.h"

namespace quorvel {
class Game;
struct Result;
}

namespace kelbo {

class AddGame : public Builder {
public:
    AddGame() = default;
    ~AddGame() override = default;

    // The game into the database of para's first output path; true when it
    // was stored, else an "Error: " line reported (and kept in failureText).
    // `result`, when given, is stored for the game's own (a result set by
    // hand).
    bool addGame(const ParaRecord& para, const quorvel::Game* game, const QString& event, const QString& site,
                 const quorvel::Result* result = nullptr);
    bool addGame(const quorvel::Game* game, const QString& event, const QString& site,
                 const quorvel::Result* result = nullptr);
    const std::string& failureText() const { return failure; }
    void extractGameTableInfo();
    int getEventNameID(const QString& name);
    int getSiteNameID(const QString& name);
    int getPlayerNameID(const QString& name, int elo);
    int getNameId(const QString& table, int32_t& newCnt, const QString& name, int elo);

    std::mutex addMutex;
    QStringList gameFields;
    int32_t newPlayerCnt = 0;
    int32_t newEventCnt = 0;
    int32_t newSiteCnt = 0;
    int32_t newCommentCnt = 0;

private:
    // Counts Info lacks are taken from the tables.
    void recountMissing();
    // Why a file that is there cannot take the game, from SQLite's reason.
    static std::string openFailure(const std::string& target, const QString& reason);
    void fail(const std::string& text);
    QString lastError;
    std::string failure;
};

}  // namespace kelbo
