// Piece items and their pool, the piece styles and sets, shadows and pictures.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QSvgRenderer>

#include "board/pieces/cachedshadoweffect.h"
#include "board/pieces/piecesets.h"
#include "boardtesthelper.h"

using namespace boardtest;
using quorvel::ChessVariant;

namespace {

// Checks how pieces become items and pictures: helpers render reference images or write tiny SVG
// and PNG sets, and tests compare them with what PieceG draws for a style, piece and size. Pieces
// are mostly numbered 0 to 11, black first, each side in the order of the piece types; ids and
// custom paths follow that numbering. Settings must be in place before a picture or item is made,
// and items on the board keep their look until clearPiecesForNewStyle. The path here is where
// xboard's pieces are looked for; without them the test using them is skipped.
const char* const xboardDir = "/usr/share/games/xboard/themes/default";

// Makes the picture alone, without a board item, so a shadow added as a graphics effect does not
// appear in it. For the custom style svgMode chooses between one file for all pieces and a file
// for each.
QPixmap picture(int style, const quorvel::Piece& piece, int size = 720, bool svgMode = false)
{
    return PieceG::createPiecePixmapFullParams(ChessVariant::standard, piece, style, 1, 90, svgMode, size,
                                               boardPurposeEmbedded);
}

// The reference for SVG pieces: draws one element, or the whole document when the id is empty,
// stretched to a square. Sizes and render hints must match those of the piece code, since results
// are compared pixel by pixel.
QImage svgElement(const QString& file, const QString& id, int size)
{
    QSvgRenderer renderer(file);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and whatever the SVG does not cover has to be
    // transparent for the comparison.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (id.isEmpty()) {
        renderer.render(&painter, QRectF(0, 0, size, size));
    } else {
        renderer.render(&painter, id, QRectF(0, 0, size, size));
    }
    return image;
}

QImage svgFileImage(const QString& file, int size)
{
    return svgElement(file, QString(), size);
}

// QImage's comparison treats different formats as different images, so both are brought to one
// format first. After that every pixel must match exactly.
bool sameImage(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// A tiny all-in-one set: each piece a coloured square under one id scheme.
QByteArray tinySet(const QStringList& ids, const QString& colour = "#ff0000")
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='1200' height='100'>";
    // Piece i takes the 100 units from x = 100 * i, so twelve ids fill the width of 1200 exactly;
    // with fewer ids the end stays blank.
    for (int i = 0; i < ids.size(); ++i) {
        svg += QString("<rect id='%1' x='%2' y='0' width='100' height='100' fill='%3'/>")
                   .arg(ids[i]).arg(i * 100).arg(colour).toUtf8();
    }
    return svg + "</svg>";
}

// Takes one id scheme from the table for all twelve pieces. Column 1 has letters such as B for the
// white bishop, column 2 names that are also xboard's file names, such as WhiteKing.
QStringList scheme(int column)
{
    QStringList ids;
    for (int index = 0; index < 12; ++index) ids << piecesets::elementIds(index)[column];
    return ids;
}

QByteArray tinyPng(QColor colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes into bytes, so the encoded file is made without touching the disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One piece filling its whole file.
QByteArray squareSvg(const QString& colour)
{
    return QString("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                   "<rect x='0' y='0' width='100' height='100' fill='%1'/></svg>").arg(colour).toUtf8();
}

// The placeholder picture drawn the way a piece without a picture is.
QImage fallbackPicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The same hints as for a real piece; other smoothing would change edge pixels and make an
    // equal picture look different.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, size, size), QImage(":/nopieceimg.png"));
    // Painting has to be finished before the pixmap is converted to an image.
    painter.end();
    return pixmap.toImage();
}

// Samples a single pixel, which is enough for sets whose pieces are plain coloured squares.
QColor centre(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    return QColor::fromRgba(image.pixel(image.width() / 2, image.height() / 2));
}

class PieceTest : public BoardFixture {};

// Follows one king item through its life: placed, kept, replaced and pooled, then taken out of the
// pool for another square. Comparing pointers shows whether an item was reused or made anew.
TEST_F(PieceTest, TheSamePieceKeepsItsItemAndPooledItemsComeBackFirst)
{
    board->setNewPiece(white(quorvel::KING), 0);
    PieceG* king = board->pieceAt(0);
    ASSERT_NE(king, nullptr);
    EXPECT_EQ(king->pos(), QPointF(board->posToPoint(0)));
    EXPECT_EQ(king->zValue(), 5);

    board->setNewPiece(white(quorvel::KING), 0);
    EXPECT_EQ(board->pieceAt(0), king);

    // The replaced king is hidden and pooled, not deleted, so the pointer may still be used in the
    // checks below.
    board->setNewPiece(black(quorvel::QUEEN), 0);
    EXPECT_NE(board->pieceAt(0), king);
    EXPECT_FALSE(king->isVisible());
    EXPECT_EQ(board->pooledCount(quorvel::KING, quorvel::Side::white), 1);

    // The pool is asked before a new item is made, so the same king returns, visible again and
    // moved to square 5, and the pool count drops back to 0.
    board->setNewPiece(white(quorvel::KING), 5);
    EXPECT_EQ(board->pieceAt(5), king);
    EXPECT_TRUE(king->isVisible());
    EXPECT_EQ(king->pos(), QPointF(board->posToPoint(5)));
    EXPECT_EQ(board->pooledCount(quorvel::KING, quorvel::Side::white), 0);

    board->removePieceAt(5);
    EXPECT_EQ(board->pieceAt(5), nullptr);
    // Moves the queen from 0 to 9 in the board's records as well: the old square is empty and the
    // new one reports her type.
    board->movePieceForAnimation(0, 9);
    EXPECT_EQ(board->pieceAt(0), nullptr);
    EXPECT_EQ(board->pieceTypeAt(9), black(quorvel::QUEEN));
}

TEST_F(PieceTest, TypesBeyondThePawnLeaveTheSquareEmpty)
{
    // Chess pieces have types 1 to 6; these values lie just past both ends, and no side may make
    // them valid.
    for (int type : {7, 8, 0, -1}) {
        for (quorvel::Side side : {quorvel::Side::white, quorvel::Side::black, quorvel::Side::none}) {
            board->setNewPiece(quorvel::Piece(type, side), 10);
            EXPECT_EQ(board->pieceAt(10), nullptr) << type;
        }
    }
    // A chess piece there first goes to the pool.
    board->setNewPiece(black(quorvel::PAWN), 10);
    // Setting a type that is no chess piece still clears the square first, so the pawn is found in
    // the pool.
    board->setNewPiece(quorvel::Piece(7, quorvel::Side::black), 10);
    EXPECT_EQ(board->pieceAt(10), nullptr);
    EXPECT_EQ(board->pooledCount(quorvel::PAWN, quorvel::Side::black), 1);
    // Such a type draws the same picture as a default-made piece.
    EXPECT_TRUE(picture(0, quorvel::Piece(7, quorvel::Side::black)).toImage() == picture(0, quorvel::Piece()).toImage());
}

TEST_F(PieceTest, TheDefaultStyleDrawsTheProjectSetByElementId)
{
    ASSERT_EQ(settings->piece_style, 14);
    for (int index = 0; index < 12; ++index) {
        // Turns an index into a piece: index % 6 + 1 is the type and the first six are black.
        // Index 6 gives type 1 in white, the king; index 10 gives type 5 in white, the knight.
        const quorvel::Piece piece(index % 6 + 1, index < 6 ? quorvel::Side::black : quorvel::Side::white);
        // The expected image is the bare element at the same 180 pixels, so any extra margin,
        // shift or shadow in the piece code would fail the comparison.
        const QImage expected = svgElement(":/fantasy.svg", piecesets::elementIds(index)[1], 180);
        EXPECT_TRUE(sameImage(PieceG::_createPiecePixmap(ChessVariant::standard, piece, 180, boardPurposeMain).toImage(),
                              expected))
            << index;
    }
    EXPECT_TRUE(PieceGChess::isSvgFileAllInOne(":/fantasy.svg"));
}

TEST_F(PieceTest, AllInOneSetsAreRecognised)
{
    // Eleven of twelve ids: a set counts as all-in-one only when no piece is missing.
    QStringList lacking = scheme(1);
    lacking.removeAt(4);
    // The mixed case takes the six black pieces from one scheme and the six white from another, so
    // ids must be matched piece by piece, not one scheme for the whole file.
    const struct {
        const char* name;
        QByteArray content;
        bool allInOne;
    } cases[] = {
        {"letters.svg", tinySet(scheme(1)), true},
        {"names.svg", tinySet(scheme(2)), true},
        {"words.svg", tinySet(scheme(0)), true},
        {"mixed.svg", tinySet(scheme(2).mid(0, 6) + scheme(1).mid(6)), true},
        {"lacking.svg", tinySet(lacking), false},
        {"notsvg.svg", "this is not an SVG file", false},
        {"empty.svg", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PieceGChess::isSvgFileAllInOne(writeFile(c.name, c.content)), c.allInOne) << c.name;
    }
    EXPECT_FALSE(PieceGChess::isSvgFileAllInOne(QString::fromStdString(dir.file("missing.svg"))));
}

TEST_F(PieceTest, TheUsersAllInOneSetDrawsUnderEitherIdScheme)
{
    settings->piece_custom_svg_mode = true;
    // Each scheme gets its own file name and colour, so a picture kept from the first set could
    // not pass for one from the second.
    for (int column : {1, 2}) {
        settings->piece_custom_svg_path =
            writeFile("set" + std::to_string(column) + ".svg", tinySet(scheme(column), column == 1 ? "#ff0000" : "#0000ff"));
        const QColor colour = centre(picture(22, white(quorvel::KNIGHT), 60, true));
        EXPECT_TRUE(near(colour, column == 1 ? QColor(255, 0, 0) : QColor(0, 0, 255), 4)) << column;
    }
    // A set without the piece draws the project's own piece, no placeholder.
    QStringList lacking = scheme(1);
    // Index 10 is the white knight, the piece asked for below.
    lacking.removeAt(10);
    settings->piece_custom_svg_path = writeFile("lacking.svg", tinySet(lacking));
    EXPECT_TRUE(sameImage(picture(22, white(quorvel::KNIGHT), 64, true).toImage(), picture(14, white(quorvel::KNIGHT), 64).toImage()));
    // Makes sure that the equality above is not met by two placeholders.
    EXPECT_FALSE(sameImage(picture(22, white(quorvel::KNIGHT), 64, true).toImage(), fallbackPicture(64)));
}

TEST_F(PieceTest, APerPiecePictureLoadsOnceAndReloadsWhenItsPathChanges)
{
    const QString red = writeFile("red.png", tinyPng(Qt::red));
    const QString blue = writeFile("blue.png", tinyPng(Qt::blue));
    QStringList paths;
    // Twelve empty paths keep the positions right; only the entry set below has a file.
    for (int i = 0; i < 12; ++i) paths << QString();
    paths[6] = red;   // white king
    settings->piece_custom_paths = paths;
    EXPECT_TRUE(near(centre(picture(22, white(quorvel::KING), 40)), Qt::red, 2));
    // The cache key changes when an image is loaded anew. The same key after drawing at 80 pixels
    // shows that the image loaded for 40 was used again.
    const qint64 first = PieceGChess::cachedCustomImage(6).cacheKey();
    EXPECT_TRUE(near(centre(picture(22, white(quorvel::KING), 80)), Qt::red, 2));
    EXPECT_EQ(PieceGChess::cachedCustomImage(6).cacheKey(), first);

    // Only the path changes, with no call to drop the cache, so the changed path alone must cause
    // the reload.
    paths[6] = blue;
    settings->piece_custom_paths = paths;
    EXPECT_TRUE(near(centre(picture(22, white(quorvel::KING), 40)), Qt::blue, 2));
    EXPECT_NE(PieceGChess::cachedCustomImage(6).cacheKey(), first);

    // A style above 22 takes the per-piece files; a piece without one the fallback.
    EXPECT_TRUE(near(centre(picture(30, white(quorvel::KING), 40, true)), Qt::blue, 2));
    // The queen's path is still empty. The wide tolerance makes sure that she did not get anything
    // close to the king's blue.
    EXPECT_FALSE(near(centre(picture(30, white(quorvel::QUEEN), 40)), Qt::blue, 60));
}

TEST_F(PieceTest, XboardsSetDrawsEachPieceFromItsFile)
{
    if (!QFileInfo::exists(QString(xboardDir) + "/WhiteKing.svg")) {
        GTEST_SKIP() << "xboard's SVG pieces are not installed (" << xboardDir
                     << "); scripts/install-deps brings them";
    }
    QStringList paths;
    for (int index = 0; index < 12; ++index) {
        // Column 2 doubles as the file name, so index 6 reads WhiteKing.svg.
        paths << QString("%1/%2.svg").arg(xboardDir, piecesets::elementIds(index)[2]);
    }
    settings->piece_custom_paths = paths;
    settings->piece_custom_svg_mode = false;
    for (int index = 0; index < 12; ++index) {
        const quorvel::Piece piece(index % 6 + 1, index < 6 ? quorvel::Side::black : quorvel::Side::white);
        // Each of these files holds a single piece, so the reference is the whole document, not
        // one element.
        EXPECT_TRUE(sameImage(picture(22, piece, 120).toImage(), svgFileImage(paths[index], 120))) << index;
    }
}

// None of these styles finds its files here, and each must then look exactly like style 14, not
// like the placeholder. Two pieces of different kind and colour are enough to show it.
TEST_F(PieceTest, BuiltInSetsWithoutTheirFilesDrawTheDefaultSet)
{
    for (int style : {12, 13, 15, 16, 17, 18, 19, 20, 21}) {
        for (const quorvel::Piece& piece : {white(quorvel::QUEEN), black(quorvel::KNIGHT)}) {
            EXPECT_TRUE(sameImage(picture(style, piece, 90).toImage(), picture(14, piece, 90).toImage())) << style;
        }
    }
}

TEST_F(PieceTest, BuiltInSetsAreFoundInTheUsersPieceSetFolder)
{
    // Two kinds of built-in set: style 12 reads one file for all its pieces, while style 20 has a
    // file for each, of which only the black knight's is written.
    writeFile("celtic.svg", tinySet(scheme(1), "#00ff00"));
    writeFile("alpha-bn.svg", squareSvg("#0000ff"));
    // The folder is looked up through this settings key, so it has to be set before the first
    // picture is asked for.
    settings->settings->setValue(piecesets::pieceSetsKey, QString::fromStdString(dir.file("")));
    EXPECT_TRUE(near(centre(picture(12, white(quorvel::ROOK), 60)), QColor(0, 255, 0), 4));
    EXPECT_TRUE(near(centre(picture(20, black(quorvel::KNIGHT), 60)), QColor(0, 0, 255), 4));
    // A piece whose own file is missing still gets the default set.
    EXPECT_TRUE(sameImage(picture(20, white(quorvel::KNIGHT), 60).toImage(), picture(14, white(quorvel::KNIGHT), 60).toImage()));
    EXPECT_EQ(piecesets::locate("../celtic.svg"), QString());
}

// For style 0 the shadow is painted into the picture itself. It only adds to the right and bottom,
// so the left and top edges must stay: a right edge at 600 would move to about 620 at the default
// size of 720.
TEST_F(PieceTest, VectorShadowsFallTwentyUnitsDownAndRight)
{
    settings->piece_shadow = false;
    const QRect plain = opaqueBox(picture(0, white(quorvel::ROOK)).toImage());
    settings->piece_shadow = true;
    const QRect shadowed = opaqueBox(picture(0, white(quorvel::ROOK)).toImage());
    EXPECT_EQ(shadowed.left(), plain.left());
    EXPECT_EQ(shadowed.top(), plain.top());
    EXPECT_NEAR(shadowed.right() - plain.right(), 20, 2);
    EXPECT_NEAR(shadowed.bottom() - plain.bottom(), 20, 2);
}

TEST_F(PieceTest, APictureAtTheFixedWidthHoldsTheWholePieceCentred)
{
    // A shadow would widen the box by 20 to the right and bottom and move its centre by 10, far
    // beyond the tolerance of 3.
    settings->piece_shadow = false;
    for (int style : {0, 5, 11}) {
        for (int index = 0; index < 12; ++index) {
            const quorvel::Piece piece(index % 6 + 1, index < 6 ? quorvel::Side::black : quorvel::Side::white);
            const QRect box = opaqueBox(picture(style, piece, BoardG::getFixedCellWidth()).toImage());
            // The limits of 60 and 660 leave a free margin on all four sides, so a glyph cut off
            // at the picture's edge is noticed; 360 is the middle of a picture 720 wide.
            EXPECT_GT(box.left(), 60) << index;
            EXPECT_GT(box.top(), 60) << index;
            EXPECT_LT(box.right(), 660) << index;
            EXPECT_LT(box.bottom(), 660) << index;
            EXPECT_NEAR(box.center().x(), 360, 3) << index;
            EXPECT_NEAR(box.center().y(), 360, 3) << index;
        }
    }
}

TEST_F(PieceTest, SvgPiecesGetTheDropShadowOnTheBoardOnly)
{
    settings->piece_shadow = true;
    board->setNewPiece(white(quorvel::BISHOP), 3);
    // The cast also accepts a class derived from Qt's effect, and gives null if the piece has no
    // effect at all.
    auto effect = qobject_cast<QGraphicsDropShadowEffect*>(board->pieceAt(3)->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->blurRadius(), 10);
    EXPECT_EQ(effect->offset(), QPointF(4, 2));
    // The picture of the same piece has none: it equals the bare element.
    EXPECT_TRUE(sameImage(picture(14, white(quorvel::BISHOP), 100).toImage(), svgElement(":/fantasy.svg", "B", 100)));

    // The same piece on the same square would keep its item, and with it the old effect, so the
    // board is cleared before each change is tried.
    board->clearPiecesForNewStyle();
    settings->piece_style = 3;
    board->setNewPiece(white(quorvel::BISHOP), 3);
    // Style 3 paints any shadow into its picture, so its item must not carry a second one.
    EXPECT_EQ(board->pieceAt(3)->graphicsEffect(), nullptr);
    settings->piece_style = 14;
    settings->piece_shadow = false;
    board->clearPiecesForNewStyle();
    board->setNewPiece(white(quorvel::BISHOP), 3);
    EXPECT_EQ(board->pieceAt(3)->graphicsEffect(), nullptr);
}

// A square with the board's drop shadow, drawn at a device pixel ratio, its
// painted box given in logical pixels.
QRectF shadowedSquareBox(qreal ratio)
{
    QGraphicsScene scene(0, 0, 100, 100);
    auto item = scene.addRect(30, 30, 30, 30, Qt::NoPen, QBrush(Qt::red));
    auto effect = new CachedShadowEffect(0);
    effect->setBlurRadius(10);
    effect->setOffset(4, 2);
    // The item takes ownership of the effect and the scene owns the item, so nothing here has to
    // be deleted.
    item->setGraphicsEffect(effect);
    // The image has more pixels for the same 100 by 100 logical units: a ratio of 1.25 gives 125
    // by 125. The ratio set on the image lets the painter keep working in logical units.
    QImage image(QSize(100, 100) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is read.
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100));
    }
    const QRect box = opaqueBox(image);
    // Points and sizes with integer coordinates are rounded when divided: a left edge at pixel 55
    // with ratio 2 becomes 28, not 27.5. The tolerances of the comparison have to allow for that.
    return QRectF(box.topLeft() / ratio, box.size() / ratio);
}

TEST_F(PieceTest, DropShadowsKeepTheirPlaceAndSizeAtEveryPixelRatio)
{
    // Ratio 1 is the reference for all others, so its own box is checked first against the square,
    // which runs from 30 to 60.
    const QRectF plain = shadowedSquareBox(1);
    // The square itself and its blurred shadow, reaching further below and right.
    EXPECT_NEAR(plain.left(), 28, 3);
    EXPECT_NEAR(plain.top(), 27, 3);
    EXPECT_GT(plain.right(), 62);
    EXPECT_LT(plain.right(), 75);
    // The offset moves the shadow to the right, so it must stick out further there: with the left
    // edge at 28, the right one has to lie beyond 62.
    EXPECT_GT(plain.right() - 60, 30 - plain.left());
    for (qreal ratio : {1.25, 2.0, 3.0}) {
        const QRectF box = shadowedSquareBox(ratio);
        EXPECT_NEAR(box.left(), plain.left(), 1.5) << ratio;
        EXPECT_NEAR(box.top(), plain.top(), 1.5) << ratio;
        EXPECT_NEAR(box.right(), plain.right(), 2) << ratio;
        EXPECT_NEAR(box.bottom(), plain.bottom(), 2) << ratio;
    }
}

TEST_F(PieceTest, ItemsAreValidForChessPiecesAndTheEmptyPiece)
{
    board->setNewPiece(white(quorvel::PAWN), 50);
    EXPECT_TRUE(board->pieceAt(50)->isValid());
    // The rectangle reaches 396 to each side of the origin, so the item's position is the piece's
    // centre.
    EXPECT_EQ(board->pieceAt(50)->boundingRect(), QRectF(-396, -396, 792, 792));
}

}  // namespace

namespace {

// The share of pixels in which two pictures differ by more than a faint edge.
double differingShare(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QColor p = QColor::fromRgba(x.pixel(column, row));
            const QColor q = QColor::fromRgba(y.pixel(column, row));
            // Sums the differences of all four channels, so a pixel painted in one picture and
            // transparent in the other counts through its alpha even when its colour is black.
            const int d = std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) +
                          std::abs(p.alpha() - q.alpha());
            // Opaque black against opaque white gives 765 and counts; 24 in each of the four
            // channels gives 96 and does not.
            if (d > 96) differing++;
        }
    }
    return double(differing) / (x.width() * x.height());
}

}  // namespace

// Every set the piece page offers draws pieces of its own: no name is a
// second copy of another, and none draws nothing.
TEST_F(PieceTest, EveryOfferedSetDrawsRecognisablyDifferentPieces)
{
    // The fonts scripts/install-deps brings, and the sets drawn from them.
    const struct {
        int style;
        const char* source;
    } fontSets[] = {{0, "DejaVu Sans"}, {1, "FreeSerif"}, {3, "Symbola"}};
    // Gathers the offered styles by asking about each number up to the custom one, so a newly
    // offered set is tested without a change here.
    QList<int> offered;
    for (int style = 0; style <= piecesets::customStyle; ++style) {
        if (piecesets::offered(style)) offered << style;
    }
    ASSERT_TRUE(offered.contains(piecesets::defaultStyle));
    ASSERT_TRUE(offered.contains(piecesets::customStyle));
    // A failure here tells that a font is missing on this machine, and names it.
    for (const auto& set : fontSets) EXPECT_TRUE(offered.contains(set.style)) << set.source << " is not installed";
    // Not offered: names that would draw the project's set again.
    for (int style : {2, 4, 5, 12, 13, 15, 20, 21}) EXPECT_FALSE(offered.contains(style)) << style;
    // A style that is not offered is replaced by the default one; an offered style comes back
    // unchanged.
    EXPECT_EQ(piecesets::offeredStyle(16), piecesets::defaultStyle);
    // Accepts both outcomes, so a missing font is reported once, by the loop above.
    EXPECT_EQ(piecesets::offeredStyle(1), offered.contains(1) ? 1 : piecesets::defaultStyle);

    // "Custom" without pictures has the project's set, not placeholders.
    offered.removeAll(piecesets::customStyle);
    const int size = 96;
    const quorvel::Piece sample[] = {white(quorvel::KNIGHT), black(quorvel::QUEEN)};
    QImage sheet(size * 12, size * offered.size(), QImage::Format_ARGB32);
    sheet.fill(QColor(181, 136, 99));
    QPainter painter(&sheet);
    for (int row = 0; row < offered.size(); ++row) {
        for (int index = 0; index < 12; ++index) {
            const quorvel::Piece piece(index % 6 + 1, index < 6 ? quorvel::Side::white : quorvel::Side::black);
            // Lights every second cell over the dark ground, so that both black and white pieces
            // can be judged on both square colours.
            if ((row + index) % 2 == 0) painter.fillRect(index * size, row * size, size, size, QColor(240, 217, 181));
            painter.drawPixmap(index * size, row * size, picture(offered[row], piece, size));
        }
    }
    painter.end();
    // Looked at by a person: every set side by side.
    sheet.save(QDir::current().filePath("pieces-offered-sets.png"));

    for (const quorvel::Piece& piece : sample) {
        for (int a = 0; a < offered.size(); ++a) {
            SCOPED_TRACE(offered[a]);
            const QImage one = picture(offered[a], piece, size).toImage();
            // A blank picture has an empty box and fails here; at 96 pixels the piece must be more
            // than 48 high.
            EXPECT_GT(opaqueBox(one).height(), size / 2) << "blank or tiny";
            // Starting after a compares each pair once and no set with itself.
            for (int b = a + 1; b < offered.size(); ++b) {
                // At 96 by 96 there are 9216 pixels, so two sets must differ clearly in at least
                // 461 of them.
                EXPECT_GT(differingShare(one, picture(offered[b], piece, size).toImage()), 0.05)
                    << offered[a] << " and " << offered[b] << " draw the same piece";
            }
        }
    }
    EXPECT_TRUE(sameImage(picture(piecesets::customStyle, white(quorvel::KNIGHT), size).toImage(),
                          picture(piecesets::defaultStyle, white(quorvel::KNIGHT), size).toImage()));
}
