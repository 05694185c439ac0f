/*
 * Turns a style number and a piece into file names, SVG element ids and finally a path that can be
 * opened. The numbering from pieceIndex ties the tables together, so their rows must stay in the
 * order black then white, king to pawn. locate() decides where a name is found, and offered()
 * builds on it and on the installed fonts to tell which styles can be shown.
 */
#include "board/pieces/piecesets.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "board/pieces/glyphsets.h"
#include "core/base/enums.h"
#include "uikit/settings/settings.h"

namespace piecesets {

const char* const defaultSetFile = ":/fantasy.svg";
const char* const pieceSetsKey = "path/pieceSets";

int pieceIndex(const quorvel::Piece& piece)
{
    if (piece.type < quorvel::KING || piece.type > quorvel::PAWN) return -1;
    if (piece.side != quorvel::Side::black && piece.side != quorvel::Side::white) return -1;
    // Relies on black being side 0 and white side 1: a white queen, type 2, gives 2 - 1 + 6 = 7.
    return piece.type - 1 + 6 * static_cast<int>(piece.side);
}

QStringList elementIds(int index)
{
    // Case alone separates the colours in the first two ids: "k" is black's king and "K" white's.
    static const char* const ids[12][3] = {
        {"king", "k", "BlackKing"},     {"queen", "q", "BlackQueen"},   {"rook", "r", "BlackRook"},
        {"bishop", "b", "BlackBishop"}, {"knight", "n", "BlackKnight"}, {"pawn", "p", "BlackPawn"},
        {"King", "K", "WhiteKing"},     {"Queen", "Q", "WhiteQueen"},   {"Rook", "R", "WhiteRook"},
        {"Bishop", "B", "WhiteBishop"}, {"Knight", "N", "WhiteKnight"}, {"Pawn", "P", "WhitePawn"},
    };
    if (index < 0 || index >= 12) return {};
    return {ids[index][0], ids[index][1], ids[index][2]};
}

QString allInOneFileName(int style)
{
    static const char* const names[8] = {"celtic.svg", "eyes.svg",  "fantasy.svg", "fantasy_alt.svg",
                                         "freak.svg",  "prmi.svg",  "skulls.svg",  "spatial.svg"};
    if (style < firstSvgStyle || style >= firstSvgStyle + 8) return QString();
    // Style 14 gives entry 2, "fantasy.svg", the same file that defaultSetFile names.
    return names[style - firstSvgStyle];
}

QString singlePieceFileName(int style, int index)
{
    if (index < 0 || index >= 12) return QString();
    if (style == alphaStyle) {
        const char side = index >= 6 ? 'w' : 'b';
        // The remainder undoes the colour offset: index 9 is 'w' with type 9 % 6 + 1 = 4.
        return QString("alpha-%1%2.svg").arg(side).arg(quorvel::chessPieceType2Char(index % 6 + 1));
    }
    if (style == kosalStyle) {
        static const char* const names[12] = {
            "kosal_black_king.svg",  "kosal_black_queen.svg",  "kosal_black_rook.svg",
            "kosal_black_bishop.svg", "kosal_black_knight.svg", "kosal_black_pawn.svg",
            "kosal_white_king.svg",  "kosal_white_queen.svg",  "kosal_white_rook.svg",
            "kosal_white_bishop.svg", "kosal_white_knight.svg", "kosal_white_pawn.svg"};
        return names[index];
    }
    return QString();
}

QString locate(const QString& name)
{
    if (name.isEmpty()) return QString();
    const QString resource = ":/" + name;
    // Resources come first, so a file in the user's folder cannot replace a built-in one of the
    // same name.
    if (QFileInfo::exists(resource)) return resource;
    // Only a bare file name is looked up: a set's name never leaves the folder.
    if (name.contains('/') || name.contains('\\')) return QString();
    if (!Settings::instance || !Settings::instance->settings) return QString();
    const QString folder = Settings::instance->settings->value(pieceSetsKey).toString();
    if (folder.isEmpty()) return QString();
    const QString file = QDir(folder).filePath(name);
    // A directory with the set's name does not count as found.
    return QFileInfo(file).isFile() ? file : QString();
}

bool offered(int style)
{
    if (style == defaultStyle || style == customStyle) return true;
    if (style >= 0 && style < firstSvgStyle) return glyphsets::available(style);
    if (style == alphaStyle || style == kosalStyle) {
        for (int index = 0; index < 12; index++) {
            // One missing piece withdraws the whole style.
            if (locate(singlePieceFileName(style, index)).isEmpty()) return false;
        }
        return true;
    }
    // A number outside the known styles yields an empty name, which locate() does not find, so it
    // is not offered.
    return !locate(allInOneFileName(style)).isEmpty();
}

int offeredStyle(int style)
{
    return offered(style) ? style : defaultStyle;
}

}  // namespace piecesets
