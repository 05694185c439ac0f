/*
 * Draws one chess piece, either as a graphics item on a board or into a pixmap for other panels.
 * Both routes end in the virtual paintPiece: paint() passes the item's own rectangle around its
 * origin, while createPiecePixmapFullParams builds a parentless temporary item and paints it into
 * a transparent pixmap. paintPiece picks a source by style number, and each source reports whether
 * it drew, so that a missing picture can fall through to the project's set and then to the
 * no-piece image. Parsed SVG renderers and loaded images live in file-level slots shared by all
 * items, without a lock.
 */
#include "board/pieces/pieceg.h"

#include <QCursor>
#include <QFileInfo>
#include "board/pieces/cachedshadoweffect.h"
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>

#include <memory>

#include "board/item/boardg.h"
#include "board/item/boardresources.h"
#include "board/pieces/chesspiecedata.h"
#include "board/pieces/glyphsets.h"
#include "board/pieces/piecesets.h"
#include "core/report/report.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

// Process-wide caches, filled on first use of a file (GUI thread only).
constexpr int cacheSlots = 18;

// A piece picture larger than this is not read: a 50 MB SVG took the
// window to 4 GB. Said once per file.
constexpr qint64 maxPieceFileBytes = 8 * 1024 * 1024;

// True when a file on disk exceeds the limit; exactly 8388608 bytes still passes. A file that does
// not exist has size 0 and passes too, so it is the loader that fails on it.
bool pieceFileTooLarge(const QString& file)
{
    // Paths starting with a colon are Qt resources built into the program, so the limit for users'
    // files does not concern them.
    if (file.startsWith(':')) return false;
    const qint64 size = QFileInfo(file).size();
    if (size <= maxPieceFileBytes) return false;
    static QSet<QString> told;
    // Painting asks again and again for the same file; the set keeps the report to one per path
    // for the life of the process.
    if (!told.contains(file)) {
        told.insert(file);
        quorvel::report(quorvel::ReportKind::error,
                        "Error: the piece picture " + file.toStdString() + " is larger than 8 MB (" +
                            std::to_string(size / (1024 * 1024)) + " MB) and is not used");
    }
    return true;
}

// Remembers which path the image came from, so that a changed setting is noticed on the next
// paint.
struct ImageSlot {
    QString path;
    QImage image;
};

// Owns one parsed SVG together with its path. The pointer from get() stays good until a later call
// replaces the renderer, so callers use it at once and do not keep it.
struct RendererSlot {
    QString path;
    std::unique_ptr<QSvgRenderer> renderer;

    // The renderer of the file, made again only when the path changed (or,
    // for an invalid one, when asked to retry).
    QSvgRenderer* get(const QString& file, bool retryInvalid)
    {
        // Without retryInvalid a broken file is parsed once and its invalid renderer kept, which
        // spares a parse on each paint. With it, a file repaired under the same path is picked up
        // on the next call.
        if (!renderer || path != file || (retryInvalid && !renderer->isValid())) {
            path = file;
            // An empty renderer is invalid: the set's own pieces are drawn.
            renderer = pieceFileTooLarge(file) ? std::make_unique<QSvgRenderer>() : std::make_unique<QSvgRenderer>(file);
        }
        return renderer.get();
    }
};

// Indexed by piece index, black 0-5 and white 6-11, so each piece of the user's set keeps its own
// file loaded.
ImageSlot customPieceImgs[cacheSlots];
RendererSlot customPieceRenderer[cacheSlots];
RendererSlot svgRenderer;       // the all-in-one set in use
// Kept apart from svgRenderer: a user's set that lacks one piece would otherwise make the two
// files evict each other, with a parse at every switch.
RendererSlot defaultRenderer;   // the project's own set, for sets without their files

const QImage* noPieceImg()
{
    // Loaded on the first call. If loading fails the image stays null, the next call tries again,
    // and paintFallback draws nothing.
    static QImage image;
    if (image.isNull()) {
        // The resources must be registered before the ":/" path can be opened.
        initBoardResources();
        image.load(":/nopieceimg.png");
    }
    return &image;
}

// Qt draws a piece again for its shadow whenever its pixmap cache has
// dropped the piece's picture; the default 10 MB hold less than two large
// boards.
void keepPiecePicturesCached()
{
    constexpr int leastKiB = 64 * 1024;
    // The limit counts in KiB, so 64 * 1024 means 64 MB. It is raised but not lowered, which
    // respects a larger value set elsewhere.
    if (QPixmapCache::cacheLimit() < leastKiB) QPixmapCache::setCacheLimit(leastKiB);
}

bool isSvgName(const QString& name)
{
    return name.endsWith(".svg") || name.endsWith(".SVG");
}

// The first of the piece's ids that the file has; empty when none.
QString presentId(QSvgRenderer* renderer, int index)
{
    // The ids are tried in the order elementIds lists them, so a file carrying both "king" and "k"
    // is drawn from "king".
    for (const QString& id : piecesets::elementIds(index)) {
        if (renderer->elementExists(id)) return id;
    }
    return QString();
}

}  // namespace

// ---- PieceG ----------------------------------------------------------------

PieceG::PieceG(const quorvel::Piece& piece_, int square_, BoardPurpose purpose_, quorvel::ChessVariant variant_,
               BoardG* parent)
    : QGraphicsObject(parent), piece(piece_), square(square_), variant(variant_), purpose(purpose_)
{
    initBoardResources();
    setAcceptedMouseButtons(Qt::LeftButton);
    // The item's picture is cached in device coordinates, so paint() does not run for mere moves;
    // a changed style or colour shows after an update() of the item.
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    setCursor(Qt::OpenHandCursor);
    // Without a parent the fixed width is used, and pixmap creation then overrides it with the
    // size asked for.
    setCellWidth(parent ? parent->getCellWidth() : BoardG::getFixedCellWidth());
    // Vector styles paint their own shadow; the others get one on the board.
    const Settings* s = Settings::instance;
    // The shadow is decided here, once per item. A change of the shadow setting, or between vector
    // and SVG styles, does not add or remove the effect on an existing item; hasShadowEffect()
    // tells what was chosen.
    if (parent && s && s->piece_shadow && styleForVariant(variant) >= piecesets::firstSvgStyle) {
        keepPiecePicturesCached();
        shadowEffect = new CachedShadowEffect(piecesets::pieceIndex(piece));
        shadowEffect->setBlurRadius(10);
        shadowEffect->setOffset(4, 2);
        setGraphicsEffect(shadowEffect);   // the item owns it from here
    }
}

PieceG::~PieceG() = default;

void PieceG::setCellWidth(int width)
{
    cellWidth = width;
    const int half = -width / 2;
    // The square is laid around the item's origin, so pos() is the middle of the piece. An odd
    // width is off by half a pixel: 75 gives -37 to 38.
    bound = paintRect = QRectF(half, half, width, width);
}

// Settings are read at each call, not stored in the item, so a repaint is enough to show another
// style.
void PieceG::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const Settings* s = Settings::instance;
    paintPiece(painter, paintRect, bound, styleForVariant(variant), styleParam0, styleParam1,
               s && s->piece_custom_svg_mode, purpose, false);
}

bool PieceG::isValid() const
{
    // A valid item holds either the empty piece with no side, or a king to pawn of black or white;
    // an empty type with a side is refused.
    const bool empty = piece.isEmpty() && piece.side == quorvel::Side::none;
    const bool sided = piece.side == quorvel::Side::black || piece.side == quorvel::Side::white;
    const bool drawable = sided && piece.type >= quorvel::KING && piece.type <= quorvel::PAWN;
    // The rectangle may differ from the cell by less than a tenth: for a cell of 80, by less than
    // 8. A cell width of 0 fails the test, since 0 is not less than 0.
    return (empty || drawable) && std::abs(bound.width() - cellWidth) < cellWidth / 10.0;
}

QRectF PieceG::boundingRect() const
{
    return bound;
}

QPointF PieceG::centerPoint() const
{
    return pos();
}

int PieceG::styleForVariant(quorvel::ChessVariant variant)
{
    // Boards outside the chess family ignore the user's style setting.
    if (!quorvel::isChessFamily(variant)) return piecesets::nonChessStyle;
    return Settings::instance ? Settings::instance->piece_style : piecesets::defaultStyle;
}

QPixmap PieceG::_createPiecePixmap(quorvel::ChessVariant variant, const quorvel::Piece& piece, int size,
                                   BoardPurpose purpose)
{
    const Settings* s = Settings::instance;
    return createPiecePixmapFullParams(variant, piece, styleForVariant(variant), styleParam0, styleParam1,
                                       s && s->piece_custom_svg_mode, size, purpose);
}

QPixmap PieceG::createPiecePixmapFullParams(quorvel::ChessVariant variant, const quorvel::Piece& piece, int style,
                                            int param0, int param1, bool svgMode, int size, BoardPurpose purpose)
{
    if (size < 1) return QPixmap();
    // With no parent the constructor attaches no shadow effect, and the item disappears at the end
    // of the call. Square -1 marks it as standing on no board square.
    PieceGChess item(piece, -1, purpose, variant, nullptr);
    item.setCellWidth(size);
    return item.createPiecePixmap(variant, piece, style, param0, param1, svgMode, purpose);
}

QPixmap PieceG::createPiecePixmap(quorvel::ChessVariant variant_, const quorvel::Piece& piece_, int style,
                                  int param0, int param1, bool svgMode, BoardPurpose purpose_)
{
    // paintPiece takes the piece from the member and not from an argument, so the item is changed
    // to the piece asked for and stays changed after the call.
    piece = piece_;
    variant = variant_;
    QPixmap pixmap(cellWidth, cellWidth);
    // A new pixmap has undefined contents; it must be cleared before a piece with transparent
    // surroundings is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(0, 0, cellWidth, cellWidth);
    paintPiece(&painter, whole, whole, style, param0, param1, svgMode, purpose_, true);
    return pixmap;
}

// The first path is the drawing itself, filled with the painter's current brush; the paths after
// it are the areas that take the piece's colour. They are painted from back to front: shadow, rim,
// areas, drawing. The caller must have set the brush to the stroke colour.
void PieceG::paintBezier(QPainter* painter, quorvel::ChessVariant variant_, const double* data, QPointF centre,
                         bool centreOnPoint)
{
    QList<QPainterPath> paths = UiLib::dataToBezierPaths(data);
    if (paths.isEmpty() || paths.first().isEmpty()) return;
    // One shift, measured on the first path, moves all paths, so the coloured areas stay aligned
    // with the drawing.
    const QPointF shift = (centreOnPoint ? centre : QPointF()) - paths.first().boundingRect().center();
    for (QPainterPath& path : paths) path.translate(shift);

    const Settings* s = Settings::instance;
    if (quorvel::isChessFamily(variant_) && s) {
        if (s->piece_shadow) {
            for (int i = 1; i < paths.size(); ++i) {
                QPainterPath shadow = paths[i].translated(UiLib::shadowOffset);
                // With winding fill, contours running the same way do not cut holes into the
                // shadow where they overlap.
                shadow.setFillRule(Qt::WindingFill);
                painter->fillPath(shadow, UiLib::shadowColor);
            }
        }
        QColor fill;
        if (piece.side == quorvel::Side::white) {
            fill = UiLib::colorWithAlpha(s->piece_white_color);
            painter->setPen(Qt::NoPen);
        } else {
            // A light rim keeps a dark piece visible on dark squares.
            const QBrush ink = painter->brush();
            // Without a brush this call strokes the rim alone. The brush is put back afterwards
            // because the last drawPath needs it; the white pen stays set for that call as well.
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(Qt::white, 6));
            painter->drawPath(paths.first());
            painter->setBrush(ink);
            fill = UiLib::colorWithAlpha(s->piece_black_color);
        }
        for (int i = 1; i < paths.size(); ++i) painter->fillPath(paths[i], fill);
    }
    painter->drawPath(paths.first());
}

// ---- PieceGChess -----------------------------------------------------------

void PieceGChess::paintPiece(QPainter* painter, QRectF target, QRectF, int style, int, int, bool svgMode,
                             BoardPurpose, bool centreOnTarget)
{
    // An empty piece, or one with no side, has index -1 and is skipped before the painter is
    // touched.
    const int index = piecesets::pieceIndex(piece);
    if (index < 0 || !painter) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // An unknown high style such as 30 is treated as the user's per-piece files, whatever svgMode
    // said.
    if (style > piecesets::customStyle) {
        style = piecesets::customStyle;
        svgMode = false;
    }
    if (style < 0) style = 0;

    const Settings* s = Settings::instance;
    bool drawn = true;
    // The order of the tests matters: 20 and 21 and the per-piece form of 22 are taken out first,
    // so "below alphaStyle" means 12-19 and the last branch is 22 with a single SVG file.
    if (style < vectorPieceStyleCount) {
        drawn = paintVector(painter, target, style, centreOnTarget);
    } else if (style == piecesets::alphaStyle || style == piecesets::kosalStyle) {
        const QString file = piecesets::locate(piecesets::singlePieceFileName(style, index));
        // A piece whose file is not found comes from the project's set. A file that is found but
        // cannot be read gives false instead and ends at the no-piece image.
        drawn = file.isEmpty() ? paintFromAllInOne(painter, target, index, piecesets::defaultSetFile)
                               : paintSinglePieceFile(painter, target, index, file);
    } else if (style == piecesets::customStyle && !svgMode) {
        const QString file = s ? s->piece_custom_paths.value(index) : QString();
        drawn = paintSinglePieceFile(painter, target, index, file);
    } else if (style < piecesets::alphaStyle) {
        // When the set's file is neither in the resources nor in the user's folder, the whole set
        // is replaced by the project's own.
        const QString file = piecesets::locate(piecesets::allInOneFileName(style));
        drawn = paintFromAllInOne(painter, target, index, file.isEmpty() ? piecesets::defaultSetFile : file);
    } else {
        drawn = paintFromAllInOne(painter, target, index, s ? s->piece_custom_svg_path : QString());
    }
    // The user's set without this piece's picture shows the project's own.
    if (!drawn && style == piecesets::customStyle) drawn = paintFromAllInOne(painter, target, index, piecesets::defaultSetFile);
    // Last resort for each style, so that a piece without a usable picture is still seen on its
    // square.
    if (!drawn) paintFallback(painter, target, noPieceImg());
    painter->restore();
}

bool PieceGChess::paintVector(QPainter* painter, QRectF target, int style, bool centreOnTarget)
{
    const Settings* s = Settings::instance;
    const bool white = piece.side == quorvel::Side::white;
    const unsigned stroke = white ? (s ? s->piece_white_color_stroke : 0xff000000u)
                                  : (s ? s->piece_black_color_stroke : 0xff000000u);
    // An installed font takes precedence over the stored outlines; styles without one go on to
    // chessPieceData below.
    if (glyphsets::available(style)) {
        glyphsets::Inks inks;
        inks.under = UiLib::colorWithAlpha(white ? (s ? s->piece_white_color : 0xffffffffu)
                                                 : (s ? s->piece_black_color : 0xffffffffu));
        inks.over = UiLib::colorWithAlpha(stroke);
        // Black pieces alone get the rim.
        inks.rim = !white;
        inks.shadow = s && s->piece_shadow;
        return glyphsets::paint(painter, target, style, piecesets::pieceIndex(piece), inks);
    }
    painter->setBrush(UiLib::colorWithAlpha(stroke));
    // Twelve outlines per style: style 3 with the white queen, index 7, reads entry 3 * 12 + 7 =
    // 43.
    const double* data = chessPieceData[style * 12 + piecesets::pieceIndex(piece)];
    if (centreOnTarget) {
        // Outlines are made for a square of the fixed width; a picture of
        // another size gets the piece scaled to it.
        painter->translate(target.center());
        // If the fixed width were 80, a 40 pixel picture would be drawn at 0.5. The translation
        // comes first, so it is measured in the picture's own pixels and not scaled.
        const double scale = target.width() / BoardG::getFixedCellWidth();
        painter->scale(scale, scale);
        paintBezier(painter, variant, data, QPointF(), true);
    } else {
        // On a board the outline is centred on the item's origin in its stored size; target plays
        // no part.
        paintBezier(painter, variant, data, QPointF(), false);
    }
    return true;
}

bool PieceGChess::paintSinglePieceFile(QPainter* painter, QRectF target, int index, const QString& file)
{
    if (file.isEmpty()) return false;
    if (isSvgName(file)) {
        // Asks for a retry, because the user may correct a file while its path stays the same.
        QSvgRenderer* renderer = customPieceRenderer[index].get(file, true);
        if (!renderer->isValid()) return false;
        renderer->render(painter, target);
        return true;
    }
    ImageSlot& slot = customPieceImgs[index];
    // A null image is tried again on each paint, but a loaded one is kept as long as the path is
    // the same, even if the file's contents change.
    if (slot.path != file || slot.image.isNull()) {
        slot.path = file;
        slot.image = pieceFileTooLarge(file) ? QImage() : QImage(file);
    }
    if (slot.image.isNull()) return false;
    // Despite its name, this helper draws the user's image too, stretched to the target.
    paintFallback(painter, target, &slot.image);
    return true;
}

bool PieceGChess::paintFromAllInOne(QPainter* painter, QRectF target, int index, const QString& file)
{
    if (file.isEmpty()) return false;
    // The project's set is recognised by its path, so it uses its own slot even when it is reached
    // as an ordinary style.
    RendererSlot& slot = file == piecesets::defaultSetFile ? defaultRenderer : svgRenderer;
    QSvgRenderer* renderer = slot.get(file, false);
    if (!renderer->isValid()) return false;
    const QString id = presentId(renderer, index);
    // A set may lack some pieces; false lets paintPiece choose the replacement for this one alone.
    if (id.isEmpty()) return false;
    renderer->render(painter, id, target);
    return true;
}

void PieceGChess::paintFallback(QPainter* painter, QRectF target, const QImage* image)
{
    if (!image || image->isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, *image);
}

// Parses the file with a local renderer, so checking a candidate leaves the cached set in use
// untouched. One piece without a known id is enough to refuse the file.
bool PieceGChess::isSvgFileAllInOne(const QString& path)
{
    if (pieceFileTooLarge(path)) return false;
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return false;
    for (int index = 0; index < 12; ++index) {
        if (presentId(&renderer, index).isEmpty()) return false;
    }
    return true;
}

QImage PieceGChess::cachedCustomImage(int index)
{
    if (index < 0 || index >= cacheSlots) return QImage();
    // Per-piece SVG files go to the renderer slots and do not fill this image.
    return customPieceImgs[index].image;
}
