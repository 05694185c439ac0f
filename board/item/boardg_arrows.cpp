// Arrows, bubbles and number tags of the board item.
#include <cmath>

#include <QMutexLocker>
#include <QPointF>
#include <QSet>

#include "board/annotations/arrow.h"
#include "board/annotations/numbertag.h"
#include "board/item/boardg.h"
#include "board/pieces/pieceg.h"

void BoardG::showArrow(int id, int from, int to, unsigned color, int offset, bool clearFirst, ArrowType type)
{
    showArrow(id, QList<int>{from + 256 * to}, color, offset, clearFirst, type);
}

void BoardG::showArrow(int id, const QList<int>& moves, unsigned color, int offset, bool clearFirst, ArrowType type)
{
    if (clearFirst) clearArrows(id);
    QSet<int> startSquares;
    {
        QMutexLocker lock(&arrowMutex);
        // Pieces get 5 or 22 below, so temporary and user arrows pass over all of them, and other
        // arrows only over those at 5.
        const double z = type == arrowTypeUser ? 42 : type == arrowTypeTemporary ? 40 : 20;
        const unsigned count = unsigned(moves.size());
        for (int i = 0; i < moves.size(); ++i) {
            // Squares go up to 89, so each fits the byte it is unpacked from.
            const int from = moves[i] & 0xff, to = (moves[i] >> 8) & 0xff;
            if (from == to) continue;
            // Later moves of a line fade out.
            unsigned c = color;
            // The top byte is the alpha, lowered by an equal step per move. With 0xC0112233 and
            // three moves the step is 0x40, so the alphas are 0xC0, 0x80 and 0x40. If the step
            // would round to 0 the colour stays as given, since the later arrows would otherwise
            // vanish.
            if (i > 0 && color >= 0x1000000u && ((color / count) & 0xff000000u) != 0) {
                c = (count - unsigned(i)) * ((color / count) & 0xff000000u) + (color & 0xffffffu);
            }
            const int level = i == 0 ? 0 : (i % 2 == 1 ? 2 : 1);
            auto arrow = new Arrow(id, from, to, c, offset, level, type, Arrow::lengthFull, this);
            arrow->setZValue(z);
            arrowList.append(arrow);
            // Taken right after the first arrow is added, so the set holds its start square and
            // those of arrows already listed, but not those of this line's later moves.
            if (i == 0) {
                for (const Arrow* a : arrowList) startSquares.insert(a->from);
            }
        }
    }
    // Pieces on the arrows' start squares stay above them, the others below.
    QMutexLocker lock(&pieceMutex);
    bool any = false;
    for (PieceG* item : pieces) any = any || item;
    if (!any) return;
    for (int pos = 0; pos < pieces.size(); ++pos) {
        if (pieces[pos]) pieces[pos]->setZValue(startSquares.contains(pos) ? 22 : 5);
    }
}

// Removes the first match at most and reports whether there was one, so a caller can tell a
// removal from an arrow not yet drawn.
bool BoardG::checkToRemoveArrow(int from, int to, ArrowType type)
{
    QMutexLocker lock(&arrowMutex);
    for (int i = 0; i < arrowList.size(); ++i) {
        Arrow* arrow = arrowList[i];
        if (arrow->type == type && arrow->from == from && arrow->to == to) {
            arrowList.removeAt(i);
            delete arrow;
            return true;
        }
    }
    return false;
}

// The test runs with arrowMutex held, so it must not call a method that locks it again. Survivors
// go into a new list, which avoids removing entries from the list being walked.
void BoardG::deleteArrowsIf(const std::function<bool(const Arrow*)>& test)
{
    QMutexLocker lock(&arrowMutex);
    QList<Arrow*> kept;
    for (Arrow* arrow : arrowList) {
        if (test(arrow)) {
            delete arrow;
        } else {
            kept.append(arrow);
        }
    }
    arrowList = kept;
}

void BoardG::deleteBubblesIf(const std::function<bool(const ArrowNumber*)>& test)
{
    QMutexLocker lock(&bubbleMutex);
    QList<ArrowNumber*> kept;
    QSet<int> freed;
    for (ArrowNumber* bubble : bubbleList) {
        if (test(bubble)) {
            freed.insert(bubble->to);
            delete bubble;
        } else {
            kept.append(bubble);
        }
    }
    bubbleList = kept;
    // Must follow the assignment above, because shareSquare() walks bubbleList, which until then
    // still holds deleted bubbles. The remaining bubbles on each freed square then spread out
    // again.
    for (int to : freed) shareSquare(to);
}

void BoardG::clearArrows()
{
    deleteArrowsIf([](const Arrow*) { return true; });
}

void BoardG::clearArrows(ArrowType type)
{
    // This type stands for the whole bubble list, scores included, whatever type each bubble has.
    if (type == arrowTypeBubbles) {
        clearBubbles();
        return;
    }
    deleteArrowsIf([type](const Arrow* a) { return a->type == type; });
}

void BoardG::clearArrows(int id)
{
    deleteArrowsIf([id](const Arrow* a) { return a->id == id; });
}

void BoardG::clearArrows(const QSet<int>& ids)
{
    deleteArrowsIf([&ids](const Arrow* a) { return ids.contains(a->id); });
    deleteBubblesIf([&ids](const ArrowNumber* b) { return ids.contains(b->id); });
}

void BoardG::clearArrows_exceptUserArrow()
{
    deleteArrowsIf([](const Arrow* a) { return a->type != arrowTypeUser; });
}

void BoardG::showBubble(int id, int from, int to, unsigned color, ArrowType type, int size, const QString& text,
                        const QString& text2, bool highlight)
{
    if (to < 0 || (from >= 0 && from == to)) return;
    auto bubble = new ArrowNumber(id, from, to, color, type, size, text, text2, highlight, this);
    QMutexLocker lock(&bubbleMutex);
    bubbleList.append(bubble);
    shareSquare(to);
}

// Bubbles of several books or moves ending on one square would cover each
// other's numbers: they are laid out in a grid inside the square, in the
// order they came.  A score is drawn over the board and keeps its place.
void BoardG::shareSquare(int to)
{
    QList<ArrowNumber*> sharing;
    for (ArrowNumber* bubble : bubbleList) {
        if (bubble->to == to && bubble->type != arrowTypeScore) sharing.append(bubble);
    }
    if (sharing.isEmpty()) return;
    // The smallest square grid that holds them all: 1 bubble gives 1 per row, 2 to 4 give 2, and 5
    // to 9 give 3. For three bubbles on a square of 720 each part is 360, and the third (i = 2)
    // goes to column 0, row 1, centred 180 right of and 540 below the corner.
    const int perRow = int(std::ceil(std::sqrt(double(sharing.size()))));
    const QPointF middle = posToPoint(to);
    const double cw = getCellWidth(), part = cw / perRow;
    const QPointF corner = middle - QPointF(cw / 2, cw / 2);
    for (int i = 0; i < sharing.size(); i++) {
        const QPointF centre = perRow == 1 ? middle
                                           : corner + QPointF((i % perRow + 0.5) * part, (i / perRow + 0.5) * part);
        sharing[i]->tag->setShare(centre, perRow);
    }
}

void BoardG::updateBubble(int id, int from, int to, unsigned color, ArrowType type, int size, const QString& text,
                          const QString& text2, bool highlight)
{
    if (to < 0 || (from >= 0 && from == to)) return;
    {
        QMutexLocker lock(&bubbleMutex);
        for (ArrowNumber* bubble : bubbleList) {
            // A match on id and both squares is enough; the bubble found keeps its own type and
            // highlight, as only texts, colour and size are passed on.
            if (bubble->id == id && bubble->from == from && bubble->to == to) {
                bubble->updateValue(text, text2, color, size);
                return;
            }
        }
    }
    // Reached with the lock released by the block above, since showBubble() takes the same mutex.
    showBubble(id, from, to, color, type, size, text, text2, highlight);
}

void BoardG::clearBubbles()
{
    deleteBubblesIf([](const ArrowNumber*) { return true; });
}

void BoardG::clearBubbles(int id)
{
    deleteBubblesIf([id](const ArrowNumber* b) { return b->id == id; });
}

void BoardG::clearBubbles(ArrowType type)
{
    deleteBubblesIf([type](const ArrowNumber* b) { return b->type == type; });
}

void BoardG::showScore(int id, const QString& text, bool red, int from, int to)
{
    showBubble(id, from, to, red ? 0xffff0000u : 0xff0000ffu, arrowTypeScore, 2, text, QString(), false);
}

void BoardG::displayArrowNumbers(int pos)
{
    if (pos == displayedNumberPos) return;
    displayedNumberPos = pos;
    // Off the board or on an empty square all bubbles show; on a piece only those starting from
    // its square do. The piece is looked up before bubbleMutex is taken, so that lock is not held
    // during the call.
    const bool showAll = pos < 0 || pos >= cellCnt || !pieceAt(pos);
    QMutexLocker lock(&bubbleMutex);
    for (ArrowNumber* bubble : bubbleList) {
        const bool visible = showAll || bubble->from == pos;
        if (bubble->body) bubble->body->setVisible(visible);
        bubble->tag->setVisible(visible);
    }
}

void BoardG::showNumberTag(int pos, const QString& text)
{
    numberTagList.append(new NumberTag(pos, text, this));
}

void BoardG::removeNumberTags()
{
    for (NumberTag* tag : numberTagList) {
        tag->setParentItem(nullptr);
        tag->hide();
        delete tag;
    }
    numberTagList.clear();
}

QList<Arrow*> BoardG::arrows() const
{
    QMutexLocker lock(&arrowMutex);
    // The list is copied under the lock, but the arrows still belong to the board: the pointers go
    // stale once a clearing call deletes them.
    return arrowList;
}

QList<ArrowNumber*> BoardG::bubbles() const
{
    QMutexLocker lock(&bubbleMutex);
    return bubbleList;
}
