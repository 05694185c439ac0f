#pragma once
// Piece sets drawn from the chess characters (U+2654-U+265F) of fonts the
// system has: the outlines are taken from the font at run time, the light
// body under them is the union of each character's contours, and a set is
// scaled as a whole so its pieces keep their sizes to one another.
#include <QColor>
#include <QRectF>

class QPainter;

namespace glyphsets {

// True when the style is drawn from a font and that font is installed
// with all twelve characters.
bool available(int style);

// A white character is an outline, a black one a solid shape with its inner
// lines open: under fills the character's whole area, over is the character.
struct Inks {
    QColor under;
    QColor over;
    bool rim = false;     // a rim of the under colour: a dark piece stays seen on dark squares
    bool shadow = false;
};

// Draws piece index (black 0-5, white 6-11, king to pawn) of the style
// centred in target; false when the style has no font here.
bool paint(QPainter* painter, QRectF target, int style, int index, const Inks& inks);

}  // namespace glyphsets
