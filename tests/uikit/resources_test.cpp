// Built-in resources: icons through the theme lookup, the figurine fonts.
#include <QFontDatabase>
#include <QRawFont>

#include "common/guiapp.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"

#include <gtest/gtest.h>

namespace {

// Checks that the built-in icons and figurine fonts can be found and also drawn. Icons must yield
// a picture both through the lookup and from their own fallback path. Fonts are judged by glyph
// outlines, where an empty path means that the font or the character is missing.
TEST(Icons, EveryIconUsedIsThere)
{
    qvgtest::ensureGuiApp();
    for (const char* name : {":/plus@2x.png", ":/folder@2x.png", ":/edit@2x.png", ":/bin@2x.png"}) {
        const QIcon icon = IconLookup::icon(name);
        EXPECT_FALSE(icon.isNull()) << name;
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << name;
        EXPECT_FALSE(IconLookup::freedesktopName(name).isEmpty()) << name;
        EXPECT_FALSE(QIcon(IconLookup::ownIconPath(IconLookup::freedesktopName(name))).pixmap(16).isNull())
            << "own fallback picture of " << name;
    }
}

// The glyph outline of a character in a font held by its file.
QPainterPath glyphPath(const QString& file, QChar ch)
{
    // One fixed size for every font, so that bounding boxes can be compared.
    QRawFont font(file, 64);
    if (!font.isValid()) return QPainterPath();
    const QVector<quint32> glyphs = font.glyphIndexesForString(QString(ch));
    // Glyph 0 is the font's placeholder for a missing character; its outline must not pass for a
    // real one.
    if (glyphs.isEmpty() || glyphs.first() == 0) return QPainterPath();
    return font.pathForGlyph(glyphs.first());
}

TEST(FigurineFonts, BothFamiliesExistAndNDrawsTheKnight)
{
    qvgtest::ensureGuiApp();
    const QString sans = UiLib::getGraphChessNotationFontName(0);
    const QString serif = UiLib::getGraphChessNotationFontName(1);
    EXPECT_FALSE(sans.isEmpty());
    EXPECT_FALSE(serif.isEmpty());
    EXPECT_NE(sans, serif);
    EXPECT_TRUE(QFontDatabase().families().contains(sans));
    EXPECT_EQ(UiLib::getFontName(0, true), sans);
    EXPECT_EQ(UiLib::getFontName(2, true), serif);

    const QString dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // DejaVu's white knight is the reference: the figurine fonts' N must have its bounding box and
    // not that of a plain N.
    const QPainterPath knight = glyphPath(dejavu, QChar(0x2658));
    const QPainterPath plainN = glyphPath(dejavu, 'N');
    ASSERT_FALSE(knight.isEmpty()) << "fonts-dejavu-core";
    for (const char* file : {":/FIG-SN-1.TTF", ":/FIG-TN-1.TTF"}) {
        const QPainterPath n = glyphPath(file, 'N');
        ASSERT_FALSE(n.isEmpty()) << file;
        EXPECT_EQ(n.boundingRect(), knight.boundingRect()) << file;
        EXPECT_NE(n.boundingRect(), plainN.boundingRect()) << file;
        EXPECT_FALSE(glyphPath(file, 'a').isEmpty()) << file << ": Latin-1 letters stay";
        EXPECT_TRUE(glyphPath(file, QChar(0x2658)).isEmpty()) << file << ": cut to Latin-1";
    }
}

}  // namespace
