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

// Draws lines in the painter's pen, clipped to clip; image is the device
// the painter paints (nullptr: one that cannot be read, where every line
// is drawn).
void drawStackedLines(QPainter& painter, const QImage* image, const QRect& clip, const std::vector<QLine>& lines);
