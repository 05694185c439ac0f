// Sizes of the board item, square mapping, variants, coordinates and the
// GIF maker's plain squares.
#include <QPaintEngine>

#include "boardtesthelper.h"

using namespace boardtest;
using quorvel::ChessVariant;

namespace {

// Checks the board's numbers directly and its painting through rendered pixels or recorded text
// calls. A test changes settings, purpose, flip or variant, lets the board work out its sizes
// again, and then reads rectangles or an image. Scene units are large, 720 or 792 to a square,
// with the origin at the board's centre, and pixel checks scale them to the image width. The
// recorder and the coordinate fixture further down serve the label tests, where the position of
// each text matters.
class GeometryTest : public BoardFixture {};

TEST_F(GeometryTest, SquaresMapToPointsAndBack)
{
    for (bool flip : {false, true}) {
        board->setFlipped(flip);
        // Each square must survive the trip to a point and back in both orientations, which fails
        // if only one of the two methods takes the flip into account.
        for (int n = 0; n < 64; ++n) EXPECT_EQ(board->pointToPos(board->posToPoint(n)), n) << n << " flip " << flip;
    }
    board->setFlipped(true);
    // a8 at the bottom right, where h1 stands unflipped.
    EXPECT_EQ(board->posToPoint(0), board->posToPoint(63, false));
    // The origin is the centre of the board and y grows downwards, so two positive values mean
    // bottom right.
    EXPECT_GT(board->posToPoint(0).x(), 0);
    EXPECT_GT(board->posToPoint(0).y(), 0);
    // Points off the board give -1. Square numbers out of range give the origin, which is the
    // corner shared by the four middle squares and no square's own point.
    EXPECT_EQ(board->pointToPos(QPoint(100000, 0)), -1);
    EXPECT_EQ(board->posToPoint(64), QPoint(0, 0));
    EXPECT_EQ(board->posToPoint(-1), QPoint(0, 0));
}

// Without a margin eight squares of 792 fill the item: 8 * 792 = 6336. A base or outside
// coordinates keep the item at 6336 but shrink the squares to 720, so 8 * 720 = 5760 leaves 576,
// or 288 on each side. The Pv purpose ignores both settings and has 5760 with no margin.
TEST_F(GeometryTest, SquareSizeFollowsFrameCoordinatesAndPurpose)
{
    const struct {
        bool base;
        int mode;
        BoardPurpose purpose;
        int cellWidth;
        int itemWidth;
        bool cellsFillItem;
    } cases[] = {
        {false, 0, boardPurposeMain, 792, 6336, true},   {false, 4, boardPurposeMain, 792, 6336, true},
        {false, 5, boardPurposeMain, 792, 6336, true},   {false, 6, boardPurposeMain, 792, 6336, true},
        {true, 0, boardPurposeMain, 720, 6336, false},   {false, 1, boardPurposeMain, 720, 6336, false},
        {false, 2, boardPurposeMain, 720, 6336, false},  {false, 3, boardPurposeMain, 720, 6336, false},
        {false, 0, boardPurposePv, 720, 5760, true},     {true, 3, boardPurposePv, 720, 5760, true},
    };
    for (const auto& c : cases) {
        settings->showBoardBase = c.base;
        settings->coordinate_mode = c.mode;
        // Comes after the two settings, because it is the only call between them and the size
        // checks that can bring the sizes up to date.
        board->setPurpose(c.purpose);
        EXPECT_EQ(board->getCellWidth(), c.cellWidth) << c.base << c.mode << c.purpose;
        EXPECT_EQ(board->getItemRect().width(), c.itemWidth);
        EXPECT_EQ(board->getItemRect().height(), c.itemWidth);
        EXPECT_EQ(board->getItemRect().center(), QPoint(0, 0));
        EXPECT_EQ(board->getCellRect() == board->getItemRect(), c.cellsFillItem);
        if (!c.cellsFillItem) {
            EXPECT_EQ(board->getItemRect().width() - board->getCellRect().width(), 576);
        }
    }
}

TEST_F(GeometryTest, XiangqiHasItsGeometryAndNoPieceItems)
{
    EXPECT_TRUE(board->setChessVariant(ChessVariant::xiangqi));
    EXPECT_EQ(board->getCellCnt(), 90);
    EXPECT_EQ(board->getColumnCnt(), 9);
    EXPECT_EQ(board->getRowCnt(), 10);
    board->setNewPiece(white(quorvel::KING), 4);
    EXPECT_EQ(board->pieceAt(4), nullptr);
    for (int n = 0; n < 90; ++n) EXPECT_EQ(board->pointToPos(board->posToPoint(n)), n);
    // Squares past the piece table are ignored, not written.
    board->removePieceAt(89);
    // Here both squares lie beyond 63; in the next call only the target does, so each end needs
    // its own range check.
    board->movePieceForAnimation(70, 85);
    board->movePieceForAnimation(3, 80);
    EXPECT_EQ(board->pieceAt(89), nullptr);
}

// setChessVariant() tells whether the variant changed. False leaves pieces, arrows and flip alone;
// true clears all three, so a caller has to set up the board again afterwards.
TEST_F(GeometryTest, TheSameVariantChangesNothing)
{
    board->setNewPiece(white(quorvel::ROOK), 63);
    board->showArrow(1, 52, 36, 0xff00ff00u, 0, false, arrowTypeMove);
    board->setFlipped(true);
    EXPECT_FALSE(board->setChessVariant(board->getChessVariant()));
    EXPECT_NE(board->pieceAt(63), nullptr);
    EXPECT_EQ(board->arrows().size(), 1);
    EXPECT_TRUE(board->isFlipped());

    EXPECT_TRUE(board->setChessVariant(ChessVariant::chess960));
    EXPECT_EQ(board->pieceAt(63), nullptr);
    EXPECT_TRUE(board->arrows().isEmpty());
    EXPECT_FALSE(board->isFlipped());
}

// A paint device that only notes the texts drawn on it and where.
class TextRecorder : public QPaintDevice {
public:
    QList<std::pair<QPointF, QString>> texts;

    // Qt declares this const but wants a pointer to a changeable engine, which is why the engine
    // member is mutable.
    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    // Painter and fonts ask the device for its size and resolution. 8000 is larger than the 6336
    // units of the board, and a fixed 96 dpi keeps the text size independent of the screen.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return 8000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        default: return 1;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* owner) : owner(owner) {}
        // QPainter refuses to start on a device whose engine returns false here.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // The one drawing call that is kept; pixmaps and polygons are accepted and dropped.
        void drawTextItem(const QPointF& p, const QTextItem& item) override { owner->texts.append({p, item.text()}); }
        Type type() const override { return User; }

    private:
        TextRecorder* owner;
    };
    mutable Engine engine{this};
};

// Red coordinates on grey squares: red pixels show where labels are.
class CoordinateTest : public BoardFixture {
protected:
    // Calls the coordinate painting alone, after setupSizes() has taken in the current mode. The
    // texts come back in the order they were drawn.
    QList<std::pair<QPointF, QString>> recordCoordinates()
    {
        board->setupSizes();
        TextRecorder recorder;
        QPainter painter(&recorder);
        board->drawChessCoordinate(&painter);
        painter.end();
        return recorder.texts;
    }

    // Renders the board in a coordinate mode and counts red pixels within an area given in board
    // units. At 800 pixels a square of 720 units is about 91 pixels wide, enough for a label to
    // leave a clear count. The grey squares have equal channels, so they cannot pass the colour
    // test.
    int redIn(int mode, QRectF boardArea)
    {
        settings->coordinate_mode = mode;
        settings->coordinate_color = 0xffff0000u;
        board->setupSizes();
        board->update();
        const QImage image = render(800);
        const QRect area(pixelOf(image, boardArea.topLeft()), pixelOf(image, boardArea.bottomRight()));
        return countPixels(image, area, [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; });
    }
};

TEST_F(CoordinateTest, ModeSixLeavesTheTopLeftNumberOut)
{
    const double cw = board->getCellWidth();
    // Taken unflipped whatever the board does, so the limit below stays at the left edge in both
    // orientations.
    const QPoint a8 = board->posToPoint(0, false);
    auto leftNumbers = [&](int mode, bool flip) {
        settings->coordinate_mode = mode;
        board->setFlipped(flip);
        QStringList left;
        for (const auto& [point, text] : recordCoordinates()) {
            // Keeps digits more than 0.4 of a square left of the a8 point, which is the outer
            // strip of the first column. Letters and numbers elsewhere drop out.
            if (text.front().isDigit() && point.x() < a8.x() - 0.4 * cw) left << text;
        }
        return left;
    };
    EXPECT_EQ(leftNumbers(5, false), (QStringList{"8", "7", "6", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(leftNumbers(6, false), (QStringList{"7", "6", "5", "4", "3", "2", "1"}));
    // Flipped, the left column reads 1 to 8 from the top, so now the 1 is missing. The rule
    // follows the corner and not the number 8.
    EXPECT_EQ(leftNumbers(6, true), (QStringList{"2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(leftNumbers(4, false), QStringList());
}

TEST_F(CoordinateTest, ModesThreeAndSixLetterTopAndBottom)
{
    // Columns b to g only: rank numbers stand in the outer columns.
    auto topBand = [this](bool outside) {
        // Outside labels are looked for in the margin above the squares, inside ones in the upper
        // half of the first row. Starting one square in and six wide gives columns b to g.
        const QRect cells = board->getCellRect();
        const double cw = board->getCellWidth();
        return outside ? QRectF(cells.left() + cw, board->getItemRect().top(), 6 * cw, cells.top() - board->getItemRect().top())
                       : QRectF(cells.left() + cw, cells.top(), 6 * cw, 0.5 * cw);
    };
    auto bottomBand = [this](bool outside) {
        const QRect cells = board->getCellRect();
        const double cw = board->getCellWidth();
        return outside ? QRectF(cells.left() + cw, cells.bottom(), 6 * cw, board->getItemRect().bottom() - cells.bottom())
                       : QRectF(cells.left() + cw, cells.bottom() - 0.5 * cw, 6 * cw, 0.5 * cw);
    };
    for (int mode = 1; mode <= 6; ++mode) {
        const bool outside = mode <= 3;
        settings->coordinate_mode = mode;
        // The bands are computed from the board's rectangles, so the sizes must match the mode
        // before topBand() and bottomBand() run.
        board->setupSizes();
        const bool top = mode == 3 || mode == 6;
        // More than 20 red pixels count as a label. At the top only modes 3 and 6 may reach that,
        // while the bottom has letters in all six modes.
        EXPECT_EQ(redIn(mode, topBand(outside)) > 20, top) << "mode " << mode;
        EXPECT_GT(redIn(mode, bottomBand(outside)), 20) << "mode " << mode;
    }
}

// The GIF maker's board is the user's board: its square colours, base and
// coordinates, as the main board paints them.
TEST_F(GeometryTest, GifPurposePaintsTheUsersBoard)
{
    settings->cell_white_color = QColor(240, 220, 180);
    settings->cell_black_color = QColor(120, 80, 40);
    board->setPurpose(boardPurposeMain);
    board->setupSizes();
    // Both pictures use the same settings and width, so the purpose is the only difference the
    // comparison can reveal.
    const QImage main = render(200);
    board->setPurpose(boardPurposeGif);
    board->setupSizes();
    const QImage gif = render(200);
    EXPECT_EQ(gif, main);
    int greens = 0;
    for (int y = 0; y < gif.height(); ++y)
        for (int x = 0; x < gif.width(); ++x) greens += gif.pixel(x, y) == 0xff00ff00u;
    EXPECT_EQ(greens, 0);
}

TEST_F(GeometryTest, HighlightFrameAndBaseFollowTheSettings)
{
    settings->showBoardBase = true;
    settings->boardMat = 1;
    settings->boardColor = QColor(0, 0, 200);
    board->setupSizes();
    board->update();
    const QImage plain = render(400);
    // The base shows in the margin.
    EXPECT_TRUE(near(QColor::fromRgba(plain.pixel(200, 8)), QColor(0, 0, 200), 60));
    // A plain field, so the repaint has to be asked for with update().
    board->highlighted = true;
    settings->show_active_games_highlightColor = 0xffff00ffu;
    board->update();
    const QImage lit = render(400);
    const QColor frame = QColor::fromRgba(lit.pixel(200, 3));
    // The base colour has no red at all, so a strong red with little green can only come from the
    // highlight frame at the outer edge.
    EXPECT_GT(frame.red(), 120);
    EXPECT_LT(frame.green(), 60);
}

}  // namespace
