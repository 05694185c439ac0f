#pragma once
// Where the pieces of each style come from: the names of the sets' files, the
// element ids of an all-in-one SVG set, and the lookup of a set's file in the
// resources and then in the user's piece-set folder (settings key
// "path/pieceSets").
#include <QString>
#include <QStringList>

#include "core/base/move.h"

namespace piecesets {

constexpr int firstSvgStyle = 12;      // 12-19: all-in-one SVG sets
constexpr int defaultStyle = 14;       // the project's own set
constexpr int alphaStyle = 20;         // one SVG file per piece
constexpr int kosalStyle = 21;         // one SVG file per piece
constexpr int customStyle = 22;        // the user's files
constexpr int nonChessStyle = 4;       // the style of boards outside the chess family

extern const char* const defaultSetFile;   // ":/fantasy.svg"
extern const char* const pieceSetsKey;     // "path/pieceSets"

// Black 0-5, white 6-11, king to pawn; -1 for a piece no set draws.
int pieceIndex(const quorvel::Piece& piece);

// The three element ids a set may give a piece of that index.
QStringList elementIds(int index);

// The bare file name of the all-in-one set of style 12-19 ("celtic.svg").
QString allInOneFileName(int style);
// The bare file name of one piece of style 20 or 21 ("alpha-wk.svg").
QString singlePieceFileName(int style, int index);

// Whether the style draws a set of its own here: its font is installed or
// its files are found (the project's set and "Custom" always are).
bool offered(int style);
// The style a stored one is shown as: itself when offered, else the
// project's set.
int offeredStyle(int style);

// The file of a set's name: the resource ":/" + name when it exists, else the
// file of that name in the user's piece-set folder; empty when neither has it.
QString locate(const QString& name);

}  // namespace piecesets
