#pragma once
// Many aliased lines of one colour on a picture that can be read back: a
// line is left out when every block of pixels its course could touch is
// already that colour throughout, so the result is the same pixels without
// drawing the thousands of links a big tree stacks on the same places.
#include <vector>

class QImage;
class QLine;
class QPainter;
class QRect;

// painter paints image (its top-left pixel at the tile's top-left, ratio
// device pixels a unit) in the colour of its pen; without an image every
// line is drawn.
void drawStackedLines(QPainter& painter, const QImage* image, const QRect& tile, double ratio,
                      const std::vector<QLine>& lines);
