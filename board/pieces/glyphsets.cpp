#include "board/pieces/glyphsets.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <memory>

#include "uikit/lib/uilib.h"

namespace glyphsets {

namespace {

struct Source {
    int style;
    const char* family;
    int weight;
};

// Each a font of its own drawing (Debian's fonts-dejavu-core,
// fonts-freefont-ttf and fonts-symbola); DejaVu's bold and mono faces
// carry the same chess characters, so they make no set of their own.
constexpr Source sources[] = {
    {0, "DejaVu Sans", QFont::Normal},
    {1, "FreeSerif", QFont::Normal},
    {3, "Symbola", QFont::Normal},
};

constexpr double fontPixels = 1000;
constexpr double pieceShare = 0.8;   // of the square, for the set's largest piece

struct Set {
    bool ok = false;
    QPainterPath glyph[12];
    QPainterPath body[12];
    double extent = 1;   // the largest piece's height or width
};

// The area a character covers with its holes filled: the union of its contours.
QPainterPath bodyOf(const QPainterPath& glyph)
{
    QPainterPath body;
    for (const QPolygonF& contour : glyph.toSubpathPolygons()) {
        QPainterPath part;
        part.addPolygon(contour);
        part.closeSubpath();
        body = body.united(part);
    }
    return body;
}

const Source* sourceOf(int style)
{
    for (const Source& s : sources) {
        if (s.style == style) return &s;
    }
    return nullptr;
}

std::unique_ptr<Set> makeSet(const Source& source)
{
    auto set = std::make_unique<Set>();
    QFont font(source.family);
    font.setPixelSize(static_cast<int>(fontPixels));
    font.setWeight(source.weight);
    // Another font's characters would make this set a copy of that one.
    font.setStyleStrategy(QFont::NoFontMerging);
    if (QFontInfo(font).family() != source.family) return set;
    const QFontMetricsF metrics(font);
    double extent = 0;
    for (int index = 0; index < 12; index++) {
        // Black is U+265A-U+265F, white U+2654-U+2659, king to pawn.
        const QChar code(index < 6 ? 0x265A + index : 0x2654 + index - 6);
        if (!metrics.inFontUcs4(code.unicode())) return set;
        QPainterPath glyph;
        glyph.addText(0, 0, font, QString(code));
        if (glyph.isEmpty()) return set;
        set->glyph[index] = glyph;
        set->body[index] = bodyOf(glyph);
        const QRectF box = set->body[index].boundingRect();
        extent = std::max({extent, box.width(), box.height()});
    }
    set->extent = extent;
    set->ok = set->extent > 0;
    return set;
}

const Set* setOf(int style)
{
    static QHash<int, std::shared_ptr<Set>> sets;
    if (!sets.contains(style)) {
        const Source* source = sourceOf(style);
        sets.insert(style, source ? std::shared_ptr<Set>(makeSet(*source)) : std::make_shared<Set>());
    }
    const Set* set = sets.value(style).get();
    return set && set->ok ? set : nullptr;
}

}  // namespace

bool available(int style)
{
    return setOf(style) != nullptr;
}

bool paint(QPainter* painter, QRectF target, int style, int index, const Inks& inks)
{
    const Set* set = setOf(style);
    if (!set || index < 0 || index >= 12 || !painter) return false;
    const double scale = pieceShare * std::min(target.width(), target.height()) / set->extent;
    const QRectF own = set->body[index].boundingRect();
    const QPointF shift = target.center() / scale - own.center();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->scale(scale, scale);
    painter->translate(shift);
    const QPainterPath& body = set->body[index];
    if (inks.shadow) {
        // The vector sets' shadow: 20 of the 720 units of a square.
        const double offset = 20.0 / 720 * set->extent / pieceShare;
        painter->fillPath(body.translated(offset, offset), UiLib::shadowColor);
    }
    if (inks.rim) {
        painter->strokePath(body, QPen(inks.under, set->extent * 0.03, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter->fillPath(body, inks.under);
    painter->fillPath(set->glyph[index], inks.over);
    painter->restore();
    return true;
}

}  // namespace glyphsets
