/*
 * Builds the translated name lists once in the constructor and then looks names up by the number
 * of a side or piece type, so the order of the entries must follow those enums.
 */
#include "uikit/lib/stringlib.h"

#include <algorithm>

StringLib* stringLib = nullptr;

StringLib::StringLib(QObject* parent)
    : QObject(parent)
{
    // Index 0 is the empty name, which keeps the real pieces at 1 to 6.
    chessPieceNames = QStringList{QString(), tr("king"), tr("queen"), tr("rook"), tr("bishop"), tr("knight"), tr("pawn")};
    xqPieceNames = QStringList{QString(),  tr("king"),   tr("bishop"), tr("elephant"), tr("rook"),
                    tr("cannon"), tr("knight"), tr("pawn"),   tr("jeiqi")};
    sideNames = QStringList{tr("black"), tr("white"), QString()};
    concurrencyToolTip =
        tr("Multi games could play at the same time and limited by the number\n"
           "Set the number to 0 for gently pausing\n"
           "If #threads:\n"
           "-unchecked: limited by the total of playing games\n"
           "-checked: limited by the total of threads using for all playing games");
}

QString StringLib::side2String(quorvel::Side side) const
{
    const int s = static_cast<int>(side);
    return s == 0 || s == 1 ? sideNames.at(s) : QString();
}

QString StringLib::pieceType2FullNames(quorvel::ChessVariant variant, int type) const
{
    const QStringList& names = quorvel::isChessFamily(variant) ? chessPieceNames : xqPieceNames;
    // Clamped because at() needs a valid index: chess type 9 gives entry 6, the pawn, and -1 gives
    // the empty name.
    return names.at(std::clamp(type, 0, int(names.size()) - 1));
}
