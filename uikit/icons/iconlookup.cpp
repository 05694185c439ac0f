/*
 * Turns a resource name into a QIcon by trying sources in a fixed order. A name in the table is
 * looked up in the desktop theme, then in the fallback theme's files, then among the program's own
 * SVG files; a name outside the table is loaded as the resource it names. The first lookup of a
 * mapped name also sets the theme search paths and the fallback theme, which the later steps rely
 * on. Non-null results are wrapped in an engine that passes requests on to the found icon and
 * draws its disabled mode itself.
 */
#include "uikit/icons/iconlookup.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace {

// How much of an icon's ink a disabled icon keeps.
constexpr qreal disabledOpacity = 0.35;

// The picture of an icon in every mode but disabled, and in that mode its
// normal picture grey and faded. Qt's own disabled picture only lightens
// the ink, which leaves filled dark icons looking enabled.
class FadedDisabledEngine : public QIconEngine {
public:
    // The copy of the icon keeps the wrapped pictures alive for as long as the engine exists.
    explicit FadedDisabledEngine(const QIcon& source) : source(source) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The picture is requested in device pixels and then tagged with the ratio, so it stays
        // sharp on a scaled screen: a 16x16 rect at ratio 2 asks for 32x32 pixels. A painter
        // without a device counts as ratio 1.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        picture.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, picture);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Disabled pictures are made from the normal ones, so their size must be asked for in
        // normal mode too; availableSizes does the same.
        return source.actualSize(size, mode == QIcon::Disabled ? QIcon::Normal : mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Modes other than disabled pass through with only their pixel size settled.
        if (mode != QIcon::Disabled) return ownPixels(source.pixmap(size, mode, state), size);
        // ARGB32 keeps colour and alpha independent. In a premultiplied format, lowering the alpha
        // alone would leave colour values too large for it.
        QImage image = ownPixels(source.pixmap(size, QIcon::Normal, state), size)
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grey = qGray(row[x]);
                // Scaling the existing alpha keeps transparent pixels transparent and soft edges
                // soft. An opaque pure red pixel has grey 87 and alpha 255 * 0.35, cut to 89. A
                // null picture has no rows and passes through the loops unchanged.
                row[x] = qRgba(grey, grey, grey, int(qAlpha(row[x]) * disabledOpacity));
            }
        }
        return QPixmap::fromImage(image);
    }

    // QIcon clones its engine when a shared icon is about to be changed; the clone shares the
    // source's data through QIcon's implicit sharing.
    QIconEngine* clone() const override { return new FadedDisabledEngine(source); }
    QString key() const override { return QStringLiteral("FadedDisabledEngine"); }
    QString iconName() const override { return source.name(); }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        return source.availableSizes(mode == QIcon::Disabled ? QIcon::Normal : mode, state);
    }

    void virtual_hook(int id, void* data) override
    {
        // QIcon::isNull() asks the engine through this hook. The answer has to come from the
        // source, since the base class knows nothing about the wrapped icon.
        if (id == IsNullHook) {
            *static_cast<bool*>(data) = source.isNull();
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

private:
    // The engine works in device pixels: a picture the source made for a
    // screen's ratio is brought back to the size asked for.
    static QPixmap ownPixels(QPixmap picture, const QSize& size)
    {
        // Asked for 16x16 on a ratio 2 screen, the source may return 32x32 pixels, which are
        // scaled back to 16x16 here. A smaller picture is not enlarged.
        if (!picture.isNull() && picture.width() > size.width()) {
            picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        // The ratio is reset even without scaling, because paint sets its own and the result's
        // size must read in plain pixels.
        picture.setDevicePixelRatio(1);
        return picture;
    }

    QIcon source;
};

QIcon withFadedDisabled(const QIcon& icon)
{
    // A null icon stays unwrapped, so callers can still test for it cheaply. Otherwise the new
    // QIcon takes ownership of the engine.
    return icon.isNull() ? icon : QIcon(new FadedDisabledEngine(icon));
}

// Later windows add their own rows.
const QHash<QString, QString>& nameTable()
{
    // Built at the first call and then shared. Keys must match the requested name exactly,
    // including "@2x" and the extension; note that the last row has no extension. Several keys may
    // lead to one name, as the rows giving "process-stop" do.
    static const QHash<QString, QString> table = {
        {":/plus@2x.png", "list-add"},
        {":/folder@2x.png", "document-open"},
        {":/edit@2x.png", "document-edit"},
        {":/bin@2x.png", "edit-delete"},
        {":/add2book@2x.png", "add-to-book"},
        {":/setting@2x.png", "preferences-system"},
        {":/stop@2x.png", "process-stop"},
        // Board views, previews and image viewers.
        {":/board@2x.png", "qvg-board"},
        // The main window's actions and docks.
        {":/new@2x.png", "document-new"},
        {":/open.png", "document-open"},
        {":/copy@2x.png", "edit-copy"},
        {":/paste@2x.png", "edit-paste"},
        {":/dbviewer.png", "server-database"},
        {":/book@2x.png", "qvg-book"},
        {":/save.png", "document-save"},
        {":/begin@2x.png", "go-first"},
        {":/prev@2x.png", "go-previous"},
        {":/make.png", "go-jump"},
        {":/next@2x.png", "go-next"},
        {":/end@2x.png", "go-last"},
        {":/replay@2x.png", "media-playback-start"},
        {":/replayd@2x.png", "media-playback-pause"},
        {":/analysis@2x.png", "qvg-analysis"},
        {":/analysisstop@2x.png", "process-stop"},
        {":/active@2x.png", "view-grid"},
        {":/camera.png", "camera-photo"},
        {":/flip@2x.png", "object-rotate-right"},
        {":/tour@2x.png", "qvg-tournament"},
        {":/pin@2x.png", "window-pin"},
        {":/exclusive@2x.png", "view-filter"},
        {":/movenow@2x.png", "media-skip-forward"},
        {":/play@2x.png", "media-playback-start"},
        {":/playing@2x.png", "media-playback-pause"},
        {":/takeback@2x.png", "edit-undo"},
        {":/newgame@2x.png", "games-config-board"},
        {":/createdb@2x.png", "database-index"},
        {":/createbook@2x.png", "qvg-book-new"},
        {":/add2db@2x.png", "document-import"},
        {":/xqking.png", "qvg-xiangqi"},
        {":/pbkwood3@2x.png", "qvg-jieqi"},
        {":/king.png", "qvg-chess"},
        {":/960@2x.png", "qvg-chess960"},
        {":/benchmark.png", "chronometer"},
        {":/connected@2x.png", "network-connect"},
        {":/swapH@2x.png", "exchange-positions"},
        {":/connect@2x.png", "download"},
        {":/tab@2x.png", "tab-new"},
        {":/draw@2x.png", "qvg-draw"},
        {":/resign@2x.png", "flag"},
        {":/demo.png", "media-repeat-all"},
        {":/test.png", "dialog-ok-apply"},
        {":/nocastling.png", "qvg-nocastling"},
        {":/img.png", "insert-image"},
        {":/db@2x.png", "server-database"},
        {":/syzygy.png", "qvg-syzygy"},
        {":/demodb.png", "media-playlist-play"},
        {":/demodbstop.png", "media-playback-stop"},
        {":/encryption.png", "encrypted"},
        {":/variation.png", "qvg-variation"},
        {":/variationstop.png", "process-stop"},
        {":/theme@2x.png", "color-management"},
        {":/timer@2x.png", "chronometer"},
        // The look pages of the preferences.
        {":/chart.png", "office-chart-line"},
        {":/arrow.png", "draw-arrow"},
        {":/accessibility.png", "preferences-desktop-accessibility"},
        {":/tourview.png", "qvg-tournament"},
        {":/result@2x.png", "view-statistics"},
        {":/net@2x.png", "network-wired"},
        {":/lichess.png", "qvg-bot"},
        {":/analyse_vka.png", "distribute-graph"},
        {":/coach.png", "help-hint"},
        // The coach panel's verdicts and its run over all moves.
        {":/ballyellow@2x.png", "qvg-ball-yellow"},
        {":/ballgreen@2x.png", "qvg-ball-green"},
        {":/ballred@2x.png", "qvg-ball-red"},
        {":/coachalloff.png", "media-seek-forward"},
        {":/coachallon.png", "process-stop"},
        // The engines page, the option editor and the combination editor.
        {":/engine@2x.png", "system-run"},
        {":/logo@2x.png", "user-identity"},
        {":/minus.png", "list-remove"},
        {":/fix.png", "configure"},
        {":/mix.png", "merge"},
        {":/dup.png", "edit-copy"},
        {":/all.png", "view-refresh"},
        {":/reset@2x.png", "edit-reset"},
        {":/json@2x.png", "code-context"},
        {":/up@2x.png", "arrow-up"},
        {":/down@2x.png", "arrow-down"},
        {":/moveleft@2x.png", "arrow-left"},
        {":/moveright@2x.png", "arrow-right"},
        // The database window's query tabs.
        {":/question.png", "help-contextual"},
        // The preferences pages.
        {":/engininfo.png", "qvg-engine-info"},
        {":/info@2x.png", "qvg-info"},
        {":/docking0.png", "qvg-docking0"},
        {":/docking1.png", "qvg-docking1"},
        {":/docking2.png", "qvg-docking2"},
        {":/docking3.png", "qvg-docking3"},
        // The material picker's picture that did not load.
        {":/buttons/noimg@2x", "image-missing"},
    };
    return table;
}

// Breeze has every icon of the table (Adwaita lacks document-edit).
const char* const fallbackTheme = "breeze";

QStringList xdgIconFolders()
{
    // The user's folder comes before the system ones, so a user's copy of a theme is found first.
    // Unset and empty variables both get the defaults.
    QStringList folders;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty()) home = QDir::homePath() + "/.local/share";
    folders << home + "/icons";
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = "/usr/local/share:/usr/share";
    // Empty parts are skipped, since one would turn into the folder "/icons": "/a::/b" gives
    // "/a/icons" and "/b/icons".
    for (const QString& dir : dirs.split(':', Qt::SkipEmptyParts)) folders << dir + "/icons";
    return folders;
}

// Without a desktop (offscreen, bare X) Qt knows no theme and searches no
// system folder; the program then uses the fallback theme.
void setupThemeOnce()
{
    // A plain flag without a lock, so icon() belongs on one thread, the GUI thread. Theme changes
    // made after the first call are not examined again.
    static bool done = false;
    if (done) return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder : xdgIconFolders()) {
        // Qt's own paths keep their place in front; only existing folders that are not yet listed
        // are appended.
        if (!paths.contains(folder) && QDir(folder).exists()) paths << folder;
    }
    QIcon::setThemeSearchPaths(paths);
    const QString theme = QIcon::themeName();
    // "hicolor" is the base theme that others fall back on, not a full set, so it is treated like
    // no theme at all. A real desktop theme stays active and only gets the fallback for names it
    // lacks.
    if (theme.isEmpty() || theme == "hicolor") {
        QIcon::setThemeName(fallbackTheme);
    } else {
        QIcon::setFallbackThemeName(fallbackTheme);
    }
}

// The fallback theme's files, read directly, for a theme that lacks a name.
QIcon fallbackThemeIcon(const QString& name)
{
    QIcon icon;
    // Relies on setupThemeOnce having extended the search paths. A file tried here looks like
    // "/usr/share/icons/breeze/actions/16/list-add.svg"; only the "actions" category is searched.
    for (const QString& folder : QIcon::themeSearchPaths()) {
        for (const char* size : {"16", "22", "32", "48"}) {
            const QString file = QStringLiteral("%1/%2/actions/%3/%4.svg").arg(folder, fallbackTheme, size, name);
            // Each size found is added to the same icon, which lets QIcon choose the closest one
            // when drawing.
            if (QFile::exists(file)) icon.addFile(file);
        }
        // The first folder with any size wins, so sizes from two installations are never mixed.
        if (!icon.isNull()) break;
    }
    return icon;
}

}  // namespace

QString IconLookup::freedesktopName(const QString& resourceName)
{
    // value() gives an empty text for an unknown key, which icon() takes as "load the resource
    // itself".
    return nameTable().value(resourceName);
}

QString IconLookup::ownIconPath(const QString& name)
{
    return ":/icons/" + name + ".svg";
}

QIcon IconLookup::icon(const QString& resourceName)
{
    const QString name = freedesktopName(resourceName);
    // An unmapped name needs no theme, so the theme setup is not triggered here.
    if (name.isEmpty()) return withFadedDisabled(QIcon(resourceName));
    setupThemeOnce();
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) icon = fallbackThemeIcon(name);
    if (icon.isNull()) icon = QIcon(ownIconPath(name));
    return withFadedDisabled(icon);
}
