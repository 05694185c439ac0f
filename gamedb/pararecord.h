/*
 * Holds what one database job needs: paths, key, limits, book settings and a word of option bits.
 * Only part of it goes into the settings string; the paths, the encryption key, the task and the
 * book members stay out. The option masks here and the shift counts in optionNameMap describe the
 * same bits, so they have to change together.
 */
#pragma once
// The parameters of one database job and their settings-string form.
#include <cstdint>
#include <map>

#include <QString>
#include <QStringList>

#include "core/base/enums.h"

namespace kelbo {

enum class Task : int32_t { create = 0, exportGames, merge, query, bench, getGame, duplicate, none };

// Bits of ParaRecord::optionFlag.
enum Option : int32_t {
    opt_moves = 1 << 0,
    opt_moves1 = 1 << 1,
    opt_moves2 = 1 << 2,
    opt_acceptnewtags = 1 << 3,
    opt_discardcomments = 1 << 4,
    opt_discardsites = 1 << 5,
    opt_discardnoelo = 1 << 6,
    opt_discardfen = 1 << 7,
    opt_discarderr = 1 << 8,
    opt_reseteco = 1 << 9,
    opt_printall = 1 << 10,
    opt_printfen = 1 << 11,
    opt_printpgn = 1 << 12,
    opt_remove = 1 << 15,
    opt_embededgames = 1 << 16,
    opt_nobot = 1 << 20,
    opt_bot = 1 << 21,
    opt_keepsite = 1 << 22,
    opt_special = 1 << 23,
    opt_emptyResultWhiteWins = 1 << 26,
    opt_emptyResultDraw = 1 << 27,
    opt_emptyResultBlackWins = 1 << 28,
    opt_bookNoDuplication = 1 << 29
};

// The known game fields, in column order.
extern const QStringList knownPgnTagVec;
// The move-storage choices of the options page.
extern const QStringList moveModeNames;
// Option name to bit number.
extern const std::map<QString, int> optionNameMap;

class ParaRecord {
public:
    static QString defaultFields();
    static QString list2fields2(const QStringList& list);
    static QStringList fields2List(const QString& text);
    QStringList fields2List() const { return fields2List(fields); }

    QString toSettingsString() const;
    void setupFromSettingsString(const QString& text);

    // Takes a mask, not a bit number: the default flag is 4, so opt_moves2 (4) is found, while a
    // bare 2 would test opt_moves1. Of several bits given, one that is set is enough.
    bool hasOption(int32_t bit) const { return (optionFlag & bit) != 0; }

    QStringList inputPaths;
    QStringList outputPaths;
    QString desc;
    QString encryptKey;
    QString fields = defaultFields();
    int32_t optionFlag = opt_moves2;
    Task task = Task::none;
    int32_t cpu = -1;
    int32_t minElo = 0;
    int32_t minGameLength = 0;
    int32_t bookMaxPly = 40;
    int32_t bookMinRepeat = 1;
    int32_t bookRandomPly = 2;
    int32_t plyDepth = 5;
    bool bookCreateIndex = false;
    int32_t winScore = 2;
    int32_t drawScore = 1;
    int32_t lossScore = 0;
    // The PGN reader takes 0 as no limit.
    int64_t gameNumberLimit = 281474976710655LL;
    int64_t resultNumberLimit = 281474976710655LL;
    // In units of 1048576 bytes; 0 or less means no limit.
    int64_t inputSizeLimit = 0;
    quorvel::ChessVariant chessVariant = quorvel::ChessVariant::standard;
};

}  // namespace kelbo
