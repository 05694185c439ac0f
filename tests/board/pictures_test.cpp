// Board pictures from the hidden board, and files that cannot be read.
#include <QBuffer>
#include <QRegularExpression>

#include "board/picture/boardpicturescene.h"
#include "board/pieces/piecesets.h"
#include "boardtesthelper.h"
#include "uikit/lib/uilib.h"

using namespace boardtest;

namespace {

// Turns games into HTML pictures through UiLib::board2ImageHtml, decodes them back to images and
// samples pixels to tell square colours and pieces; a last test paints a board whose texture and
// piece files cannot be read. PictureTest installs BoardPictureScene after the base set-up and
// removes the factory before the base tear-down. decodeHtml returns a null image when the text or
// its data is not as expected, so tests check for that before sampling. Squares count from the top
// left, eight to a row.
QImage decodeHtml(const QString& html)
{
    // Anchored at both ends, so extra text round the single img tag fails the match. The capture
    // is the base64 data alone.
    const QRegularExpression re("^<img style='background-color:transparent;' src='data:image/png;base64, ([A-Za-z0-9+/=]+)'>$");
    const QRegularExpressionMatch m = re.match(html);
    if (!m.hasMatch()) return QImage();
    return QImage::fromData(QByteArray::fromBase64(m.captured(1).toLatin1()), "PNG");
}

class PictureTest : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        BoardPictureScene::install();
    }
    void TearDown() override
    {
        // The factory is set through a static call and would outlive this fixture, so it is taken
        // away before the board goes.
        BoardPictureSource::setFactory(nullptr);
        BoardFixture::TearDown();
    }

    // Brightness of a square's corner (no piece reaches it) and whether
    // its centre differs from it (a piece stands there).
    static int corner(const QImage& image, int pos)
    {
        // Kept as a double so that widths not divisible by eight do not drift. At 200 pixels a
        // side is 25, and square 9 is sampled at (27, 27).
        const double side = image.width() / 8.0;
        const int x = int((pos % 8) * side + side * 0.08), y = int((pos / 8) * side + side * 0.08);
        return qGray(image.pixel(x, y));
    }
    static bool occupied(const QImage& image, int pos)
    {
        const double side = image.width() / 8.0;
        const int cx = int((pos % 8 + 0.5) * side), cy = int((pos / 8 + 0.5) * side);
        // A few pixels round the centre: any that differs from the corner.
        const QColor base = QColor::fromRgba(image.pixel(int((pos % 8) * side + side * 0.08), int((pos / 8) * side + side * 0.08)));
        int differ = 0;
        // Scans the middle of the square at every second pixel: with a side of 25, seven rows of
        // six samples, 42 in all.
        for (int dy = -int(side / 4); dy <= int(side / 4); dy += 2) {
            for (int dx = -int(side / 5); dx <= int(side / 5); dx += 2) {
                // The wide tolerance keeps a texture's grain from counting as a piece.
                if (!near(QColor::fromRgba(image.pixel(cx + dx, cy + dy)), base, 40)) ++differ;
            }
        }
        // A few stray samples are allowed; at a side of 25 a piece must change at least 7 of the
        // 42.
        return differ > 6;
    }
};

TEST_F(PictureTest, TheStartPositionAtTwoHundredPixels)
{
    // The default look: textured squares and the project's own set.
    settings->cell_white_mat = 17;
    settings->cell_black_mat = 18;
    std::unique_ptr<quorvel::BoardCore> core(quorvel::createBoard(quorvel::ChessVariant::standard));
    core->newGame("");
    const QImage image = decodeHtml(UiLib::board2ImageHtml(core.get(), -1, 200));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.height(), 200);
    EXPECT_EQ(image.width(), 200);
    for (int pos = 0; pos < 64; ++pos) {
        // Square 0 is the light a8; row plus column is odd on the dark squares.
        const bool dark = (pos / 8 + pos % 8) % 2 == 1;
        const int neighbour = pos % 8 < 7 ? pos + 1 : pos - 1;   // always the other colour
        // Comparing with a neighbour instead of a fixed brightness works for textured squares too.
        if (dark) {
            EXPECT_LT(corner(image, pos), corner(image, neighbour)) << pos;
        }
        // Rows count from the top: square 52 is in row 6, so its rank is 2.
        const int rank = 8 - pos / 8;
        EXPECT_EQ(occupied(image, pos), rank == 1 || rank == 2 || rank == 7 || rank == 8) << pos;
    }
    // Low heights are raised to 50.
    EXPECT_EQ(decodeHtml(UiLib::board2ImageHtml(core.get(), -1, 20)).height(), 50);
}

// Ply 0 gives the position before the first move, -1 the current one. Squares 52 and 36 are e2 and
// e4, so the pawn must be seen on one in the first picture and on the other in the second.
TEST_F(PictureTest, APlyOfAGameShowsTheBoardAsItStoodThen)
{
    std::unique_ptr<quorvel::BoardCore> core(quorvel::createBoard(quorvel::ChessVariant::standard));
    core->newGame("");
    ASSERT_TRUE(core->checkMake(52, 36, 0));
    const QImage before = decodeHtml(UiLib::board2ImageHtml(core.get(), 0, 200));
    EXPECT_TRUE(occupied(before, 52));
    EXPECT_FALSE(occupied(before, 36));
    const QImage after = decodeHtml(UiLib::board2ImageHtml(core.get(), -1, 200));
    EXPECT_FALSE(occupied(after, 52));
    EXPECT_TRUE(occupied(after, 36));
    // The game itself is untouched.
    EXPECT_EQ(core->histList.size(), 1u);
}

// Draws the fixture's own board directly, so it needs no picture source installed.
class BadFileTest : public BoardFixture {};

TEST_F(BadFileTest, UnreadableFilesNeverFailAPaint)
{
    const QString missing = QString::fromStdString(dir.file("missing.png"));
    const QString empty = writeFile("empty.png", "");
    // Starts with the PNG signature, so the file passes for a PNG and fails only when its contents
    // are decoded.
    const QString broken = writeFile("broken.png", "\x89PNG\r\n\x1a\n garbage");
    const QString brokenSvg = writeFile("broken.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect");
    const QString emptySvg = writeFile("empty.svg", "");
    startPosition();

    // Textures that cannot be read fall back to the material's colour.
    settings->cell_white_mat = 0;
    settings->cell_white_img_path = broken;
    settings->cell_black_mat = 0;
    settings->cell_black_img_path = empty;
    settings->showBoardBase = true;
    settings->boardMat = 0;
    settings->boardImgPath = missing;
    settings->boardImageTile = true;
    board->setupSizes();

    const QStringList files = {missing, empty, broken, brokenSvg, emptySvg, QString()};
    // Both custom modes meet each of the six paths, the empty one included.
    for (bool svgMode : {false, true}) {
        for (const QString& file : files) {
            settings->piece_custom_svg_mode = svgMode;
            settings->piece_custom_svg_path = file;
            // Twelve entries, one for each piece picture, so no piece has a good file to fall back
            // on.
            settings->piece_custom_paths = QStringList(file) << file << file << file << file << file << file << file
                                                             << file << file << file << file;
            settings->piece_style = 22;
            // Items are reused for the same piece, so without clearing them the next file would
            // not be tried.
            board->clearPiecesForNewStyle();
            startPosition();
            board->update();
            const QImage image = render(240);
            ASSERT_FALSE(image.isNull());
            // An empty square shows its colour.
            const QPoint e4 = pixelOf(image, board->posToPoint(36));
            // Square 36 is a light square that is empty in the start position, so no piece covers
            // the sample.
            EXPECT_TRUE(near(QColor::fromRgba(image.pixel(e4)), settings->cell_white_color, 8)) << file.toStdString();
            // An empty box would mean that nothing was painted; a piece must stay visible even
            // when its file is useless.
            const QPixmap fallback = PieceG::_createPiecePixmap(quorvel::ChessVariant::standard, white(quorvel::KING), 64,
                                                                boardPurposeMain);
            EXPECT_FALSE(opaqueBox(fallback.toImage()).isEmpty()) << file.toStdString();
        }
    }
    // A built-in set name that is broken in the user's folder draws the fallback.
    writeFile("celtic.svg", "not svg at all");
    // dir.file("") yields the test's folder itself, where style 12 then finds the broken
    // celtic.svg.
    settings->settings->setValue(piecesets::pieceSetsKey, QString::fromStdString(dir.file("")));
    settings->piece_style = 12;
    EXPECT_FALSE(opaqueBox(PieceG::_createPiecePixmap(quorvel::ChessVariant::standard, black(quorvel::PAWN), 64,
                                                      boardPurposeMain).toImage()).isEmpty());
}

}  // namespace
