/*
 * Variant, purpose and settings go into setupSizes(), which yields one rectangle for the whole
 * item and one for the squares; painting and the mapping between squares and points both read
 * these. Sizes must therefore stand before anything is placed, and a change of variant empties the
 * board after recomputing them. Arrows and bubbles carry an id and a type, by which callers later
 * remove them in groups. Each kind of item has its own list and most lists their own mutex, while
 * the materials and the label font are static and common to all boards.
 */
#pragma once
// The board item: draws the board base, the squares, the frame and the
// coordinates, maps squares to scene points, and owns every item shown on the
// board (pieces, arrows, bubbles, number tags, marks, highlights, texts and
// the evaluation bar). Scene units: a square is cellWidth wide (720, or 792
// when the squares fill the margin). GUI thread only; the settings object
// must exist.
#include <QFont>
#include <QGraphicsItem>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPixmap>
#include <QRect>
#include <QSet>
#include <QVector>

#include <functional>

#include "board/item/boardtypes.h"
#include "core/base/enums.h"
#include "core/base/move.h"
#include "uikit/material/material.h"

class Arrow;
class ArrowNumber;
class BoardText;
class NumberTag;
class PieceG;
class QPropertyAnimation;
class ScoreIndicator;
class TargetHighlights;
struct MarkStyleRec;

class BoardG : public QGraphicsItem {
public:
    explicit BoardG(QGraphicsItem* parent = nullptr);
    ~BoardG() override;

    static Material whiteCellMaterial;
    static Material blackCellMaterial;
    static Material boardMaterial;
    static QFont coFont;
    static int maxH;
    static QPixmap* ballPixmap;

    // ---- construction and geometry ----
    bool setChessVariant(quorvel::ChessVariant variant);
    quorvel::ChessVariant getChessVariant() const { return variant; }
    void setPurpose(BoardPurpose purpose);
    BoardPurpose getPurpose() const { return purpose; }
    bool setupSizes();
    static int getFixedCellWidth() { return 720; }
    int getCellWidth() const { return cellWidth; }
    int getCellCnt() const { return cellCnt; }
    int getColumnCnt() const { return columnCnt; }
    int getRowCnt() const { return rowCnt; }
    QRect getItemRect() const { return itemRect; }
    QRect getCellRect() const { return cellRect; }
    void setFlipped(bool flipped);
    bool isFlipped() const { return flipped; }
    QRectF boundingRect() const override;
    int pointToPos(const QPoint& point) const;
    QPoint posToPoint(int pos) const;
    QPoint posToPoint(int pos, bool flip) const;

    // ---- painting ----
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void drawThickBorder(QPainter* painter, int left, int top, int right, int bottom, int width, QColor light,
                         QColor dark);
    void drawChessCoordinate(QPainter* painter);
    void calFont();
    void graphicsBackgroundChanged();

    // ---- piece items ----
    void setNewPiece(const quorvel::Piece& piece, int pos);
    void removePieceAt(int pos);
    void clearAllPieces();
    void movePieceForAnimation(int from, int to);
    PieceG* pieceAt(int pos) const;
    quorvel::Piece pieceTypeAt(int pos) const;
    void clearPiecesForNewStyle();
    // Idle items kept for reuse, by type + 10 * side.
    int pooledCount(int type, quorvel::Side side) const;

    // ---- marks and highlights ----
    void clearMarks(MarkType type);
    void setMark(int pos, MarkType type);
    void setMarks(const QList<int>& squares, MarkType type);
    void setMarks(const QList<int>& squares, MarkType type, QColor fill, QColor frame);
    void setMark_cursor(int pos);
    void setMark_selection(int pos);
    // The selected square, -1 when none (cleared with the selection mark).
    int getSelectedPos() const { return selectedPos; }
    void setMark_move(const quorvel::Move& move);
    void setMark_move(const QList<int>& squares);
    void _setMark_move(TargetHighlights* group, int pos, const MarkStyleRec& style);
    void setHighlights(const QList<int>& squares);
    void clearHighlights();
    void hoverAtPos(int pos);

    // The mark groups now shown (null for an empty slot), for callers that
    // inspect what is drawn.
    TargetHighlights* markGroup(MarkType type) const;
    TargetHighlights* userMaskGroup(int pos) const;
    TargetHighlights* highlightsGroup() const;
    QGraphicsPixmapItem* dropMark() const { return dropMarkItem; }

    // ---- texts and evaluation bar ----
    void showGameResultString(const QString& text);
    void showGameSpecialString(const QString& text);
    void centerTextChanged();
    void updateScoreIndicator(int score);
    bool isScoreIndicatorVisible() const;
    void updateScoreIndicatorVisiualization();
    ScoreIndicator* getScoreIndicator() const { return scoreIndicator; }
    BoardText* getResultText() const { return resultText; }
    BoardText* getCentralText() const { return centralText; }

    // ---- arrows, bubbles and number tags ----
    void showArrow(int id, int from, int to, unsigned color, int offset, bool clearFirst, ArrowType type);
    // Each entry packs one move as from + 256 * to: 12 to 28 is 12 + 7168 = 7180.
    void showArrow(int id, const QList<int>& moves, unsigned color, int offset, bool clearFirst, ArrowType type);
    bool checkToRemoveArrow(int from, int to, ArrowType type);
    void clearArrows();
    void clearArrows(ArrowType type);
    void clearArrows(int id);
    // Unlike the overload for a single id, this one removes the bubbles of those ids along with
    // the arrows.
    void clearArrows(const QSet<int>& ids);
    void clearArrows_exceptUserArrow();
    // A negative from means the bubble has no start square. Nothing is shown if to is negative or
    // equals from.
    void showBubble(int id, int from, int to, unsigned color, ArrowType type, int size, const QString& text,
                    const QString& text2, bool highlight);
    void updateBubble(int id, int from, int to, unsigned color, ArrowType type, int size, const QString& text,
                      const QString& text2, bool highlight);
    void clearBubbles();
    void clearBubbles(int id);
    void clearBubbles(ArrowType type);
    void showScore(int id, const QString& text, bool red, int from, int to);
    void displayArrowNumbers(int pos);
    void showNumberTag(int pos, const QString& text);
    void removeNumberTags();

    // Copies of the lists, for callers that inspect what is drawn.
    QList<Arrow*> arrows() const;
    QList<ArrowNumber*> bubbles() const;
    QList<NumberTag*> numberTags() const { return numberTagList; }

    int cursorPos = 32;
    // paint() reads this for the coloured border. The item is cached, so a new value shows only
    // after update().
    bool highlighted = false;

private:
    void returnPiece(PieceG* item);
    void deleteArrowsIf(const std::function<bool(const Arrow*)>& test);
    void deleteBubblesIf(const std::function<bool(const ArrowNumber*)>& test);
    void shareSquare(int to);   // bubbleMutex held
    QPropertyAnimation* fadeIn(TargetHighlights* group, int ms);
    // Returns the pointer by reference, so a caller can replace the animation in its slot as well
    // as read it.
    QPropertyAnimation*& markSlot(MarkType type);
    static void bindMaterials();

    // Also the bounding rectangle, so it may change only after prepareGeometryChange(). cellRect
    // lies inside it, or equals it when the squares fill the margin.
    QRect itemRect;
    QRect cellRect;
    BoardPurpose purpose = boardPurposeMain;
    // Starting as unknown makes the constructor's setChessVariant() call count as a change for a
    // real variant, which is what fills the rectangles.
    quorvel::ChessVariant variant = quorvel::ChessVariant::unknown;
    int cellCnt = 64, columnCnt = 8, rowCnt = 8;
    int cellWidth = 720;
    int selectedPos = -1;
    QList<Arrow*> arrowList;
    QList<ArrowNumber*> bubbleList;
    // The square last passed to displayArrowNumbers(), which ignores a repeat. The start value -2
    // is neither a square nor the -1 for no square, so a first call with -1 still takes effect.
    int displayedNumberPos = -2;
    QList<NumberTag*> numberTagList;
    // Indexed by square, with null for an empty one; loops over it must test each entry.
    QVector<PieceG*> pieces;
    ScoreIndicator* scoreIndicator = nullptr;
    BoardText* resultText = nullptr;
    BoardText* centralText = nullptr;
    QGraphicsPixmapItem* dropMarkItem = nullptr;
    // Each guards its own data and is mutable so that const getters can lock it. QMutex is not
    // recursive by default: a method holding one must not call another that takes the same one, or
    // the thread blocks itself.
    mutable QMutex pieceMutex, arrowMutex, bubbleMutex, markMutex;
    bool flipped = false;
    // Each animation owns its mark group, so deleting it removes the marks too; null is an empty
    // slot.
    QPropertyAnimation* highlightsAnimation = nullptr;
    QPropertyAnimation* cursorMarkAnimation = nullptr;
    QPropertyAnimation* moveMarkAnimation = nullptr;
    QPropertyAnimation* checkMarkAnimation = nullptr;
    QPropertyAnimation* threatMarkAnimation = nullptr;
    QMap<int, QPropertyAnimation*> userMasks;
    // Twenty slots, reached by type + 10 * side, which leaves room for types 0 to 9 on each side.
    QVector<QVector<PieceG*>> piecePool;
};
