// Construction, geometry and painting of the board item.
#include "board/item/boardg.h"

#include <QFontMetrics>
#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QPropertyAnimation>

#include "board/annotations/arrow.h"
#include "board/annotations/numbertag.h"
#include "board/item/boardresources.h"
#include "board/marks/targethighlights.h"
#include "board/pieces/pieceg.h"
#include "board/texts/boardtext.h"
#include "board/texts/scoreindicator.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

Material BoardG::whiteCellMaterial;
Material BoardG::blackCellMaterial;
Material BoardG::boardMaterial;
QFont BoardG::coFont;
int BoardG::maxH = 0;
QPixmap* BoardG::ballPixmap = nullptr;

namespace {

constexpr int fixedWidth = 720;
constexpr int marginWidth = 576;   // room for the frame: 0.8 of a square
QPixmap* dropMarkPixmap = nullptr;
Settings* boundSettings = nullptr;

// Modes 1 to 3 write the labels into the margin and modes 4 to 6 inside the squares, so only the
// first three need room left around the squares.
bool coordinatesOutside(int mode)
{
    return mode >= 1 && mode <= 3;
}

}  // namespace

// Binds the shared materials to the settings object in use; a new settings
// object (a test's, or after a reload) gets them bound again.
void BoardG::bindMaterials()
{
    Settings* s = Settings::instance;
    // This runs on each paint, so the usual case ends here. boardMaterial is set up last and
    // stands for all three, which are bound together.
    if (!s || (boundSettings == s && boardMaterial.isSetup())) return;
    boundSettings = s;
    whiteCellMaterial.setup(s->cell_white_mat, s->cell_white_img_path, s->cell_white_color);
    blackCellMaterial.setup(s->cell_black_mat, s->cell_black_img_path, s->cell_black_color);
    boardMaterial.setup(s->boardMat, s->boardImgPath, s->boardColor);
}

// The helper items made here are children of the board and share its coordinates. Their z-values
// interlock with those showArrow() gives: central text 2, pieces 5, drop mark 9, evaluation bar
// 10, ordinary arrows 20, pieces on start squares 22, temporary arrows 40, user arrows 42, result
// text 50.
BoardG::BoardG(QGraphicsItem* parent) : QGraphicsItem(parent)
{
    initBoardResources();
    pieces.fill(nullptr, 64);
    // The variant sets the sizes, the square width among them.
    setChessVariant(quorvel::chessVariant);
    bindMaterials();
    piecePool.resize(20);
    // A QPixmap can only be made once the application object exists, so these are pointers that
    // the first board fills and later boards reuse.
    if (!dropMarkPixmap) {
        dropMarkPixmap = new QPixmap(":/dropmark.png");
        const QPixmap ball(":/greenball.png");
        ballPixmap = new QPixmap(ball.isNull() ? ball
                                                : ball.scaled(fixedWidth / 2, fixedWidth / 2, Qt::KeepAspectRatio,
                                                              Qt::SmoothTransformation));
    }
    const QPixmap mark = dropMarkPixmap->isNull() ? QPixmap()
                                                  : dropMarkPixmap->scaled(fixedWidth, fixedWidth, Qt::KeepAspectRatio,
                                                                           Qt::SmoothTransformation);
    dropMarkItem = new QGraphicsPixmapItem(mark, this);
    dropMarkItem->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    dropMarkItem->setOpacity(0.5);
    dropMarkItem->setZValue(9);
    dropMarkItem->hide();

    scoreIndicator = new ScoreIndicator(this);
    scoreIndicator->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    scoreIndicator->setZValue(10);
    const double f = quorvel::isChessFamily(variant) ? -4.45 : -4.9;
    scoreIndicator->setPos(int(f * cellWidth), int(-2.1 * cellWidth));
    updateScoreIndicatorVisiualization();

    resultText = new BoardText(false, this);
    resultText->setZValue(50);
    resultText->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    centralText = new BoardText(true, this);
    centralText->setZValue(2);
    centralText->setCacheMode(QGraphicsItem::DeviceCoordinateCache);

    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    update();
}

// Deletes the items while the lists and mutexes are still alive; ~QGraphicsItem would reach
// leftover children only after those members are gone. A deleted child takes itself off its
// parent, so none is deleted twice.
BoardG::~BoardG()
{
    delete dropMarkItem;
    delete scoreIndicator;
    clearAllPieces();
    clearArrows();
    clearBubbles();
    pieces.clear();
    delete resultText;
    delete centralText;
    removeNumberTags();
    // The mark groups are QObject children of their animations.
    clearHighlights();
    for (MarkType type : {markTypeCursor, markTypeMove, markTypeCheck, markTypeThreat, markTypeUser}) clearMarks(type);
    clearPiecesForNewStyle();
}

// Returns false and touches nothing if the variant is already in use. Otherwise it sets the sizes,
// drops what stood on the old squares and turns the board back to unflipped, so a caller that
// wants it flipped calls setFlipped() afterwards. The constructor runs this before the drop mark,
// evaluation bar and texts exist, so it must not use them.
bool BoardG::setChessVariant(quorvel::ChessVariant newVariant)
{
    if (newVariant == variant) return false;
    variant = newVariant;
    setupSizes();
    clearAllPieces();
    clearHighlights();
    {
        QMutexLocker lock(&markMutex);
        // The move mark's group goes with its animation. The slot is nulled under the same lock,
        // so it never shows a dead pointer to a reader holding the mutex.
        delete moveMarkAnimation;
        moveMarkAnimation = nullptr;
    }
    clearArrows();
    clearBubbles();
    removeNumberTags();
    flipped = false;
    update();
    return true;
}

void BoardG::setPurpose(BoardPurpose newPurpose)
{
    purpose = newPurpose;
    setupSizes();
    update();
    updateScoreIndicatorVisiualization();
}

// Centres both rectangles on (0, 0) and tells whether either changed. With frame room a chess item
// is 8 * 720 + 576 = 6336 wide around squares of 720; without it the squares take the margin too
// and grow to 6336 / 8 = 792. paint() does not call this, so a new showBoardBase or
// coordinate_mode alters the layout only at the next call.
bool BoardG::setupSizes()
{
    const Settings* s = Settings::instance;
    const bool frameRoom = s && (s->showBoardBase || coordinatesOutside(s->coordinate_mode));
    if (quorvel::isChessFamily(variant)) {
        cellCnt = 64, columnCnt = 8, rowCnt = 8;
    } else {
        cellCnt = 90, columnCnt = 9, rowCnt = 10;
    }
    cellWidth = fixedWidth;
    const int margin = purpose == boardPurposePv ? 0 : marginWidth;
    QRect item(0, 0, columnCnt * fixedWidth + margin, rowCnt * fixedWidth + margin);
    item.moveCenter(QPoint(0, 0));
    QRect cells;
    if (frameRoom) {
        cells = QRect(0, 0, columnCnt * fixedWidth, rowCnt * fixedWidth);
        cells.moveCenter(QPoint(0, 0));
    } else {
        cells = item;
        cellWidth = (columnCnt * fixedWidth + margin) / columnCnt;
    }
    const bool changed = item != itemRect || cells != cellRect;
    // Qt needs this call while boundingRect() still gives the old rectangle, or the scene's index
    // keeps stale bounds.
    if (changed) prepareGeometryChange();
    itemRect = item;
    cellRect = cells;
    return changed;
}

// Turns the mapping between squares and points, and the labels. Items already placed are not moved
// here; later posToPoint() calls give the new places.
void BoardG::setFlipped(bool flip)
{
    flipped = flip;
    update();
}

QRectF BoardG::boundingRect() const
{
    return QRectF(itemRect);
}

// Takes a point in item coordinates and gives -1 off the squares. With squares of 720 on a chess
// board cellRect starts at -2879, so (0, 0) falls in column 2879 / 720 = 3 and row 3: square 27,
// or 63 - 27 = 36 when flipped.
int BoardG::pointToPos(const QPoint& point) const
{
    if (!cellRect.contains(point)) return -1;
    const int column = (point.x() - cellRect.left()) / cellWidth;
    const int row = (point.y() - cellRect.top()) / cellWidth;
    if (column < 0 || column >= columnCnt || row < 0 || row >= rowCnt) return -1;
    const int pos = row * columnCnt + column;
    return flipped ? cellCnt - 1 - pos : pos;
}

QPoint BoardG::posToPoint(int pos) const
{
    return posToPoint(pos, flipped);
}

// Gives the centre of a square for the direction asked for, not the current one. A square out of
// range yields (0, 0), a point on the board, so the result does not reveal a bad index.
QPoint BoardG::posToPoint(int pos, bool flip) const
{
    if (pos < 0 || pos >= cellCnt) return QPoint(0, 0);
    if (flip) pos = cellCnt - 1 - pos;
    return QPoint(cellRect.left() + cellWidth / 2 + cellWidth * (pos % columnCnt),
                  cellRect.top() + cellWidth / 2 + cellWidth * (pos / columnCnt));
}

void BoardG::graphicsBackgroundChanged()
{
    update();
}

// ---- painting ----------------------------------------------------------------

void BoardG::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    bindMaterials();
    const Settings* s = Settings::instance;
    painter->setRenderHint(QPainter::Antialiasing);
    if (!s) return;
    painter->setOpacity(s->board_opacity / 100.0);

    if (s->showBoardBase && purpose != boardPurposePv) {
        const QImage* image = boardMaterial.updateImg();
        if (!image) {
            painter->fillRect(itemRect, s->boardColor);
        } else if (s->boardImageTile) {
            for (int y = itemRect.top(); y <= itemRect.bottom(); y += image->height()) {
                for (int x = itemRect.left(); x <= itemRect.right(); x += image->width()) {
                    // QRect::right() is left + width - 1, hence the + 1. The last tile is cropped,
                    // not squeezed: across 6336 units an image 1000 wide gives six full tiles and
                    // a strip of 336.
                    const int w = std::min(image->width(), itemRect.right() + 1 - x);
                    const int h = std::min(image->height(), itemRect.bottom() + 1 - y);
                    painter->drawImage(QRect(x, y, w, h), *image, QRect(0, 0, w, h));
                }
            }
        } else {
            painter->drawImage(itemRect, *image);
        }
    }

    // Other variants get at most a plain green ground here, and return before the squares, labels
    // and highlight border. A boardPurposePv board needs it with the base switched on because the
    // base above is skipped for it.
    if (!quorvel::isChessFamily(variant)) {
        if ((s->showBoardBase && purpose == boardPurposePv) || (!s->showBoardBase && purpose == boardPurposeEmbedded)) {
            painter->fillRect(itemRect, QColor(80, 140, 80));
        }
        return;
    }

    const QImage* light = whiteCellMaterial.updateImg();
    const QImage* dark = blackCellMaterial.updateImg();
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const QRect square(cellRect.left() + column * cellWidth, cellRect.top() + row * cellWidth, cellWidth,
                               cellWidth);
            // The top left square is light. Flipping turns row + column into 14 minus that sum,
            // which keeps its parity, so the colours do not depend on flipped.
            const bool isDark = (row + column) % 2 == 1;
            const QImage* image = isDark ? dark : light;
            if (image) {
                painter->drawImage(square, *image);
            } else {
                painter->fillRect(square, isDark ? s->cell_black_color : s->cell_white_color);
            }
        }
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawRect(QRect(cellRect.left(), cellRect.top(), 8 * cellWidth, 8 * cellWidth));

    if (purpose == boardPurposePv) return;
    if (s->showBoardBase) {
        drawThickBorder(painter, itemRect.left(), itemRect.top(), itemRect.right(), itemRect.bottom(), 30,
                        QColor(140, 140, 140, 80), QColor(40, 40, 40, 80));
    }
    if (s->coordinate_mode != 0) drawChessCoordinate(painter);
    if (highlighted) {
        const QColor colour = UiLib::colorWithAlpha(s->show_active_games_highlightColor);
        drawThickBorder(painter, itemRect.left(), itemRect.top(), itemRect.right(), itemRect.bottom(), cellWidth / 3,
                        colour, colour);
    }
}

// Draws nested outlines 2 units apart, from offset -2 up to width, so a width of 30 takes 17
// rings. Different colours for left/top and right/bottom give a raised look; the same colour twice
// gives a flat band.
void BoardG::drawThickBorder(QPainter* painter, int left, int top, int right, int bottom, int width, QColor light,
                             QColor dark)
{
    const QPen lightPen(light, 2), darkPen(dark, 2);
    for (int i = -2; i <= width; i += 2) {
        const int r = right - i, b = bottom - i;
        painter->setPen(lightPen);
        painter->drawLine(left + i, b, left + i, top + i);
        painter->drawLine(left + i, top + i, r, top + i);
        painter->setPen(darkPen);
        painter->drawLine(r, top + i, r, b);
        painter->drawLine(r, b, left + i, b);
    }
}

void BoardG::calFont()
{
    // maxH doubles as the done flag: the first board to draw labels fits the font for all boards,
    // and resetting maxH to 0 makes the next call fit it again.
    if (maxH != 0) return;
    coFont = UiLib::fitFont("w", QSize(28 * cellWidth / 100, 35 * cellWidth / 100), "Arial", 22 * cellWidth / 100,
                            -4);
    maxH = QFontMetrics(coFont).boundingRect("h").height();
}

// Modes 1 and 4 number the right edge, 2 and 5 the left, 3 and 6 both and add letters at the top;
// the bottom letters come in each mode. Places are measured from the unflipped corner squares 7
// and 56, so flipping changes the labels but not where they stand.
void BoardG::drawChessCoordinate(QPainter* painter)
{
    const Settings* s = Settings::instance;
    const int mode = s ? s->coordinate_mode : 0;
    if (mode < 1 || mode > 6) return;
    calFont();
    painter->setFont(coFont);
    painter->setPen(UiLib::colorWithAlpha(s->coordinate_color));
    const bool outside = mode <= 3;
    const double cw = cellWidth;

    const QPoint p7 = posToPoint(7, false);
    const double rightX = outside ? p7.x() + 0.62 * cw : p7.x() + 0.34 * cw;
    const double leftX = outside ? p7.x() - 7.74 * cw : p7.x() - 7.48 * cw;
    const bool right = mode == 1 || mode == 4 || mode == 3 || mode == 6;
    const bool left = mode == 2 || mode == 5 || mode == 3 || mode == 6;
    for (int i = 0; i < 8; ++i) {
        const double y = outside ? p7.y() + 32 + i * cw : p7.y() - 0.24 * cw + i * cw;
        const QString label = QString::number(flipped ? i + 1 : 8 - i);
        if (right) painter->drawText(QPointF(rightX, y), label);
        // In mode 6 the top letter of this corner lands almost on the digit, 0.01 of a square away
        // sideways and 0.06 in height, so the digit is left out.
        if (left && !(mode == 6 && i == 0)) painter->drawText(QPointF(leftX, y), label);
    }

    const QPoint p56 = posToPoint(56, false);
    const double bottomY = outside ? p56.y() + 0.75 * cw : p56.y() + 0.42 * cw;
    const double topY = outside ? p56.y() - 7.6 * cw : p56.y() - 7.3 * cw;
    const bool top = mode == 3 || mode == 6;
    for (int j = 0; j < 8; ++j) {
        const double x = outside ? p56.x() - 32 + j * cw : p56.x() - 0.49 * cw + j * cw;
        const QString label(QChar('a' + (flipped ? 7 - j : j)));
        painter->drawText(QPointF(x, bottomY), label);
        if (top) painter->drawText(QPointF(x, topY), label);
    }
}

// ---- drop mark, texts and evaluation bar ---------------------------------------

void BoardG::hoverAtPos(int pos)
{
    // The -1 that pointToPos() gives for a point off the squares hides the mark.
    if (pos < 0 || pos > 89) {
        dropMarkItem->hide();
        return;
    }
    const QPoint centre = posToPoint(pos);
    const double half = dropMarkItem->boundingRect().width() / 2;
    dropMarkItem->setPos(int(centre.x() - half), int(centre.y() - half));
    dropMarkItem->show();
}

void BoardG::showGameResultString(const QString& text)
{
    resultText->showGameResultString(text);
}

void BoardG::showGameSpecialString(const QString& text)
{
    resultText->showGameSpecialString(text);
}

void BoardG::centerTextChanged()
{
    centralText->syncShadow();
    centralText->update();
}

void BoardG::updateScoreIndicator(int score)
{
    if (scoreIndicator->score == score) return;
    scoreIndicator->score = score;
    scoreIndicator->update();
}

bool BoardG::isScoreIndicatorVisible() const
{
    return scoreIndicator->isVisible();
}

// Mode 0 hides the bar, mode 1 puts it at the left and other modes at the right. The factors count
// squares from the centre: with chess squares of 720 the bar's origin lies at about -3204 or 2844,
// while the squares span -2879 to 2880. A hidden bar keeps its old place.
void BoardG::updateScoreIndicatorVisiualization()
{
    const Settings* s = Settings::instance;
    const int mode = s ? s->score_indicator_mode : 0;
    const bool visible = mode != 0 && (purpose == boardPurposeMain || purpose == boardPurposeActiveGame);
    scoreIndicator->setVisible(visible);
    if (!visible) return;
    const bool chess = quorvel::isChessFamily(variant);
    const double f = mode == 1 ? (chess ? -4.45 : -4.9) : (chess ? 3.95 : 4.4);
    scoreIndicator->setPos(int(f * cellWidth), int(-2.1 * cellWidth));
}
