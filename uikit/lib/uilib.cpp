/*
 * Collects static helpers for widgets, colours, fonts, tables, window geometry and short texts.
 * Window placement is the connected part: saveWinGeo() and restoreWinGeo() share keys in the
 * settings store, placeFirstShow() centres a window that has no usable stored position, and
 * fitOnScreen() then holds it inside the area usableRoom() reports. Work to be done once per
 * window is marked by dynamic properties on the widget itself. The figurine font families are
 * shared state filled on first use, and the settings-based geometry helpers do nothing until
 * Settings::instance exists.
 */
#include "uikit/lib/uilib.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QSettings>
#include <QSpacerItem>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "uikit/lib/prompts.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

const QString errorStyleSheetString = QStringLiteral("border:1px solid red;");

const QPoint UiLib::shadowOffset(20, 20);
const QColor UiLib::shadowColor(0, 0, 0, 20);
const QColor UiLib::tableAltenateRowColor(128, 128, 128, 40);
const QColor UiLib::tableAltenateRowColorSwiss0(128, 128, 128, 128);
const QColor UiLib::tableAltenateRowColorSwiss1(128, 128, 128, 160);
const QColor UiLib::subPanelColor(240, 240, 240, 0);
// Qt's Fusion style paints a combo box or a spin box button whose style sheet
// gives it a transparent background through an opaque cache: black. A combo
// box keeps the panel's background behind a drawn frame, its list stays
// opaque; a spin box keeps its own base.
constexpr char fixedBoxesStyleSheet[] =
    "QComboBox {background-color:transparent; border:1px solid palette(mid); border-radius:3px; "
    "padding:1px 18px 1px 3px;} "
    "QComboBox QAbstractItemView {background-color:palette(base);} "
    "QAbstractSpinBox {background-color:palette(base);}";
// The shared part is a constexpr array, ready before any dynamic initialisation, so these static
// strings can be built from it.
const QString UiLib::transparentStyleSheet =
    QStringLiteral("* {background-color:transparent;} ") + QLatin1String(fixedBoxesStyleSheet);
const QString UiLib::transparentPlainTextEditStyleSheet =
    QStringLiteral("QPlainTextEdit{background-color:transparent}");
const QString UiLib::transparentComboBoxStyleSheet = QLatin1String(fixedBoxesStyleSheet);
const QString UiLib::transparentTabStyleSheet = QStringLiteral("QTab{background-color:transparent}");
const QString UiLib::boardToolTipStyleSheet = QStringLiteral("QToolTip{background-color:transparent;}");
const QString UiLib::drawStringInUnicode = QString::fromUtf8("\xc2\xbd-\xc2\xbd");
const QString UiLib::transparentTableStyleSheet = QStringLiteral(
    "QTableView {gridline-color: #aaaaaa; background-color:transparent;}"
    "QHeaderView::section{background-color:rgba(122,122,122,40);} "
    "QHeaderView {background-color:rgba(122,122,122,40);}"
    "QTableCornerButton::section{background:rgba(122,122,122,40);} "
    "QTableCornerButton {background:rgba(122,122,122,40);}");
const QString UiLib::imageFilter = QStringLiteral(
    "All Known Images (*.png *.gif *.jpg *.jpeg *.svg *.bm *.bmp *.tiff);;JPEG (*.jpg *.jpeg);;PNG (*.png);;"
    "Scalable Vector Graphics files (*.svg);;Gif (*.gif);;All files (*.*)");

QString UiLib::figurineSansFamily;
QString UiLib::figurineSerifFamily;

namespace {

// Debian's public-domain flag pictures, used where the project has none.
const char* const systemFlagFolder = "/usr/share/flags/countries/16x11/";

QSettings* iniStore()
{
    // Null until the settings object exists; callers test for it before they read or write.
    return Settings::instance ? Settings::instance->settings : nullptr;
}

// True when a point lies on the usable area of a screen that exists now.
bool onAvailableScreen(const QPoint& point)
{
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen* screen) { return screen->availableGeometry().contains(point); });
}

QString firstFamily(const QString& resource)
{
    const int id = QFontDatabase::addApplicationFont(resource);
    // A negative id means that the font could not be loaded. A file may hold several families; the
    // first one is taken.
    if (id < 0) return QString();
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

}  // namespace

void UiLib::showMsg(QLabel* label, const QString& text, MsgType type)
{
    // Indexed by the numeric value of MsgType, so the order must follow that enum; values outside
    // 0 to 2 are clamped to the nearest end.
    static const QStringList colours = {"red", "darkgreen", "blue"};
    if (!label) return;
    label->setVisible(!text.isEmpty());
    // Empty text just hides the label; its former text and colour stay in place.
    if (text.isEmpty()) return;
    label->setText(text);
    const int index = std::clamp(static_cast<int>(type), 0, 2);
    label->setStyleSheet("color: " + colours.at(index));
    label->setEnabled(true);
}

// changeSize() does not make a layout recompute itself, so a caller whose item already sits in a
// layout has to invalidate that layout afterwards.
void UiLib::showHorizontalSpacerItem(QSpacerItem* item, bool show)
{
    if (!item) return;
    if (show) {
        item->changeSize(1, 1, QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        item->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
}

void UiLib::setEnabledItems(bool enabled, const QList<QWidget*>& widgets)
{
    for (QWidget* w : widgets) {
        if (w) w->setEnabled(enabled);
    }
}

void UiLib::setVisibleItems(bool visible, const QList<QWidget*>& widgets)
{
    for (QWidget* w : widgets) {
        if (w) w->setVisible(visible);
    }
}

// Empties the layout depth first but keeps the outermost layout object, which can be filled again.
// Widgets are deleted immediately, not later from the event loop, so this must not be called from
// a signal handler of a widget it removes.
void UiLib::removeLayout(QLayout* layout)
{
    if (!layout) return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* child = item->layout()) {
            removeLayout(child);
        } else if (QWidget* widget = item->widget()) {
            delete widget;
        }
        delete item;   // for a nested layout the item is that layout
    }
}

QLabel* UiLib::createAccessibilyLabel(const QString& text, QWidget* parent)
{
    auto label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    return label;
}

QColor UiLib::colorWithAlpha(unsigned argb)
{
    // fromRgba() keeps the alpha byte, which QColor's constructor from a QRgb would ignore.
    return QColor::fromRgba(argb);
}

QString UiLib::color2HexString(unsigned argb)
{
    // Six digits when the alpha byte is zero, otherwise eight, without a "#": 0xff gives "0000ff"
    // and 0x80ff8000 gives "80ff8000".
    return QString::number(argb, 16).rightJustified(argb < 0x1000000u ? 6 : 8, '0');
}

bool UiLib::colorPickup(QWidget* parent, ClickableLabel* swatch, unsigned& argb)
{
    const QColor colour = prompts::colour(parent, colorWithAlpha(argb));
    if (!colour.isValid()) return false;
    // Written before the settings are saved, so a caller that passes a field of the settings gets
    // the new colour stored. A cancelled chooser has returned by now and changes nothing.
    argb = colour.rgba();
    if (swatch) swatch->setColor(argb, true);
    Settings::saveInstance();
    return true;
}

void UiLib::setButtonStyle(QWidget* widget, BtnStyle style)
{
    if (!widget) return;
    if (style == btnStyleNone) {
        widget->setStyleSheet(QString());
        return;
    }
    // This replaces the widget's whole style sheet. Any style other than none and red comes out
    // green.
    widget->setStyleSheet(QStringLiteral("QWidget{background-color:%1;color:white;padding:2px;margin:4px}")
                              .arg(style == btnStyleRed ? "darkred" : "darkgreen"));
}

void UiLib::setRedBorderStyle(QWidget* widget, bool on)
{
    // Switching the border off empties the style sheet, so one that the widget had before does not
    // come back.
    if (widget) widget->setStyleSheet(on ? errorStyleSheetString : QString());
}

// Tries sizes from startSize in steps until the text fits the box; step is negative to shrink.
// From 12 with step -2 it tries 12, 10, 8 and 6, and 6 is kept even if the text is still too big.
// A startSize below 6 returns the family at its default size.
QFont UiLib::fitFont(const QString& text, QSize box, const QString& family, int startSize, int step)
{
    QFont font(family);
    if (startSize < 6) return font;
    for (int size = startSize; size > 5; size += step) {
        font.setPointSize(size);
        const QRect r = QFontMetrics(font).boundingRect(QRect(0, 0, box.width(), box.height()),
                                                        Qt::AlignCenter, text);
        if (r.width() <= box.width() && r.height() <= box.height()) break;
        if (step >= 0) break;   // a step that never shrinks would not end
    }
    return font;
}

// Kind 0 gives the sans family, any other kind the serif one. Both are registered on the first
// call, which needs the application object to exist, as Qt's font database does.
QString UiLib::getGraphChessNotationFontName(int kind)
{
    // An empty family means the registration failed; the next call tries again.
    if (figurineSansFamily.isEmpty()) {
        figurineSansFamily = firstFamily(":/FIG-SN-1.TTF");
        figurineSerifFamily = firstFamily(":/FIG-TN-1.TTF");
    }
    return kind == 0 ? figurineSansFamily : figurineSerifFamily;
}

QString UiLib::getFontName(int kind, bool figurine)
{
    if (figurine) return getGraphChessNotationFontName(kind);
    return kind != 0 ? QStringLiteral("Times New Roman") : QStringLiteral("Arial");
}

void UiLib::setupAppFontSize()
{
    if (!Settings::instance) return;
    const int size = Settings::instance->appFontSize;
    if (size <= 0) return;
    QFont font = QGuiApplication::font();
    // The setting counts pixels, not points, and has a floor: 3 becomes 7. Zero or less has
    // returned above and leaves the application font alone.
    font.setPixelSize(std::max(size, 7));
    QGuiApplication::setFont(font);
}

// Sums the row heights, the column header and the horizontal scroll bar, and sets the result as
// the minimum height. The sum is taken once, so it has to be called again after rows are added or
// resized.
void UiLib::verticalResizeTableViewToContents(QTableView* view)
{
    if (!view) return;
    int height = 0;
    const int rows = view->verticalHeader()->count();
    for (int i = 0; i < rows; ++i) height += view->verticalHeader()->sectionSize(i);
    height += view->horizontalHeader()->height();
    height += view->horizontalScrollBar()->height();
    view->setMinimumHeight(height);
}

int UiLib::pointerAtRow(const QTableView* view)
{
    if (!view) return -1;
    QPoint p = view->mapFromGlobal(QCursor::pos());
    // rowAt() counts from the top of the rows, below the header: with a header of 24 pixels, a
    // pointer 30 below the view's top is looked up at 6. The result is -1 where there is no row.
    p.ry() -= view->horizontalHeader()->height();
    return view->rowAt(p.y());
}

void UiLib::setColumnWidths(QTableView* view, const QList<int>& widths)
{
    if (!view) return;
    const QHeaderView* header = view->horizontalHeader();
    // Surplus widths are ignored, and columns without a width keep theirs.
    const int count = std::min(widths.size(), header->count());
    for (int column = 0; column < count; ++column) {
        // The header's own size hint is the lower bound, so titles stay readable: asking for 40
        // where the hint is 62 gives 62.
        view->setColumnWidth(column, std::max(widths.at(column), header->sectionSizeHint(column)));
    }
}

void UiLib::setTableFontSize(QTableView* view, int pointSize)
{
    if (!view || pointSize <= 0) return;
    QFont font = view->font();
    font.setPointSize(pointSize);
    view->setFont(font);
    // The header has a font of its own. Only the point size changes in both fonts; their families
    // are kept.
    QFont header = view->horizontalHeader()->font();
    header.setPointSize(pointSize);
    view->horizontalHeader()->setFont(header);
}

void UiLib::setTableFont(QTableView* view, const QFont& font)
{
    if (!view) return;
    view->setFont(font);
    view->horizontalHeader()->setFont(font);
}

void UiLib::setTableFont(QTableView* view, const QString& family, int pointSize)
{
    setTableFont(view, QFont(family, pointSize));
}

void UiLib::saveWinGeo(QWidget* widget, const QString& key)
{
    QSettings* ini = iniStore();
    if (!widget || key.isEmpty() || !ini) return;
    // The suffixes "/pos", "/size" and "/maximized" are read back by restoreWinGeo(), and "/pos"
    // by placeFirstShow() as well; rename them together.
    ini->setValue(key + "/pos", widget->pos());
    ini->setValue(key + "/size", widget->size());
    ini->setValue(key + "/maximized", widget->isMaximized());
}

void UiLib::restoreWinGeo(QWidget* widget, const QString& key)
{
    QSettings* ini = iniStore();
    if (!widget || key.isEmpty() || !ini) return;
    if (ini->contains(key + "/pos")) {
        // A screen that was unplugged since must not leave the window out of reach.
        const QPoint pos = ini->value(key + "/pos").toPoint();
        if (onAvailableScreen(pos)) widget->move(pos);
    }
    if (ini->contains(key + "/size")) {
        widget->resize(ini->value(key + "/size").toSize());
    }
    if (ini->value(key + "/maximized", false).toBool()) {
        // Added to the present state flags instead of replacing them. The fitOnScreen() call below
        // then leaves the window alone, as it skips maximized ones.
        widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
    }
    // A size kept from a bigger screen.
    fitOnScreen(widget);
}

void UiLib::placeFirstShow(QWidget* widget, const QString& key)
{
    if (!widget || !widget->isWindow() || widget->property("qvgPlaced").toBool()) return;
    // Marked before anything else, so a second call neither centres a window the user has moved
    // nor starts the timers again.
    widget->setProperty("qvgPlaced", true);
    // Before the window manager has framed the window its frame is a guess:
    // once the frame is known the window is fitted again, title bar and all
    // (a second time for a manager that is slow to frame it).
    for (int ms : {300, 1200}) QTimer::singleShot(ms, widget, [widget] { fitOnScreen(widget); });
    QSettings* ini = iniStore();
    // A stored position on a present screen wins: the window is left where it is, since moving it
    // there is the work of restoreWinGeo().
    if (!key.isEmpty() && ini && ini->contains(key + "/pos") && onAvailableScreen(ini->value(key + "/pos").toPoint()))
        return;
    // The window to centre on is looked for in this order: the parent's window, the active window,
    // then a visible main window. Without any of them the widget's own screen is used.
    QWidget* owner = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
    if (!owner || owner == widget) owner = QApplication::activeWindow();
    if (!owner || owner == widget) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != widget && top->isVisible() && top->inherits("QMainWindow")) {
                owner = top;
                break;
            }
        }
    }
    QScreen* screen = owner && owner != widget ? owner->screen() : widget->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect around = owner && owner != widget && owner->isVisible() ? owner->frameGeometry() : area;
    QRect box(QPoint(), widget->size());
    box.moveCenter(around.center());
    // The inner min holds the right edge on the screen and the outer max then protects the left
    // one, so a window wider than the screen loses its right side. On an area from 0 to 1919, a
    // box 800 wide at 1500 moves to 1119.
    box.moveLeft(std::max(area.left(), std::min(box.left(), area.right() - box.width())));
    box.moveTop(std::max(area.top(), std::min(box.top(), area.bottom() - box.height())));
    widget->move(box.topLeft());
}

// Gives the largest rectangle the window's content may fill once its frame is taken off the
// screen's available area; empty when there is no screen.
QRect UiLib::usableRoom(const QWidget* widget)
{
    QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen) return {};
    // The window manager's frame, once known; before the first show a title
    // bar and thin borders are assumed.
    QMargins frame(widget->geometry().left() - widget->frameGeometry().left(),
                   widget->geometry().top() - widget->frameGeometry().top(),
                   widget->frameGeometry().right() - widget->geometry().right(),
                   widget->frameGeometry().bottom() - widget->geometry().bottom());
    if (frame.isNull() && !(widget->windowFlags() & Qt::FramelessWindowHint)) frame = QMargins(4, 32, 4, 4);
    // With the assumed frame, an available area of 1920 by 1080 leaves 1912 by 1044.
    return screen->availableGeometry().marginsRemoved(frame);
}

// Shrinks a normal top-level window to its screen and moves it inside; if even its minimum does
// not fit, the content is first wrapped in a scroll area. A window that already fits is left
// unchanged, so repeated calls do no harm.
void UiLib::fitOnScreen(QWidget* widget)
{
    if (!widget || !widget->isWindow() || (widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        return;
    }
    const QRect room = usableRoom(widget);
    // An empty room can also mean that there is no screen, so this test has to stay ahead of the
    // use of widget->screen() below.
    if (room.width() < 100 || room.height() < 100) return;
    const QRect area = widget->screen()->availableGeometry();

    const QSize least = widget->minimumSizeHint().expandedTo(widget->minimumSize());
    QLayout* layout = widget->layout();
    if ((least.width() > room.width() || least.height() > room.height()) && layout &&
        !widget->property("qvgScrolled").toBool() && !widget->inherits("QMainWindow")) {
        // The content moves, layout and all, into a scroll area of its own;
        // the field that had the focus keeps it.
        QWidget* focused = widget->focusWidget();
        auto content = new QWidget();
        // setLayout() takes the layout off the window and gives its widgets the new parent. This
        // must come before the outer layout is made, because a widget that still has a layout does
        // not accept another.
        content->setLayout(layout);
        auto scroll = new QScrollArea(widget);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(content);
        auto outer = new QVBoxLayout(widget);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(scroll);
        // Made while the window is being shown, after its children were:
        // shown by hand, or the window stays blank.
        scroll->show();
        // Keeps later calls from wrapping the scroll area in yet another one.
        widget->setProperty("qvgScrolled", true);
        if (focused) focused->setFocus();
    }
    // The minimum size is itself cut to the room before it is applied, so it cannot push the
    // window past the screen. In a room of 1200 by 700, a window of 1400 by 600 with a minimum of
    // 300 by 650 becomes 1200 by 650.
    const QSize size = widget->size().boundedTo(room.size()).expandedTo(widget->minimumSize().boundedTo(room.size()));
    if (size != widget->size()) widget->resize(size);
    QPoint at = widget->pos();
    // pos() includes the frame while size does not, so the limit uses the room's width: with a
    // room of 1912 in an area of 1920, a window 800 wide may start at 1112 at most, and its 8
    // pixels of frame still fit.
    at.setX(std::max(area.left(), std::min(at.x(), area.left() + room.width() - size.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.top() + room.height() - size.height())));
    if (at != widget->pos()) widget->move(at);
}

QString UiLib::secondToClockString(int seconds, const QString& separator)
{
    // Widened before taking the absolute value, since the smallest int has no positive
    // counterpart. With ":" as separator, 3725 gives "1:02:05" and -75 gives "-01:15"; hours
    // appear from 3600 seconds on.
    const long long value = std::llabs(static_cast<long long>(seconds));
    const QString minutes = QString::number((value % 3600) / 60).rightJustified(2, '0');
    const QString secs = QString::number(value % 60).rightJustified(2, '0');
    QString text = seconds < 0 ? QStringLiteral("-") : QString();
    if (value >= 3600) text += QString::number(value / 3600) + separator;
    return text + minutes + separator + secs;
}

// Divides without rounding: 99999 stays in full, 100000 gives "100K", 1999999 gives "1999K" and
// 100000000 gives "100M". Negative numbers are written in full.
QString UiLib::numberToStringWithKM(long long n)
{
    if (n > 99999999) return QString::number(n / 1000000) + "M";
    if (n > 99999) return QString::number(n / 1000) + "K";
    return QString::number(n);
}

QPixmap UiLib::getFlag(const QString& code)
{
    if (code.isEmpty()) return QPixmap();
    // File names are looked up in lower case, so "US" finds "us.png". The program's own resources
    // come before the system folder, and a null pixmap means no flag was found.
    const QString name = code.toLower() + ".png";
    if (QFile::exists(":/" + name)) return QPixmap(":/" + name);
    const QString system = QLatin1String(systemFlagFolder) + name;
    if (QFile::exists(system)) return QPixmap(system);
    return QPixmap();
}

QString UiLib::linkUrl(const QString& text)
{
    // An "@" anywhere makes the text a mail address; other text is taken as a link and returned
    // unchanged.
    if (!text.contains('@')) return text;
    return "mailto:?to=" + text +
           "&subject=QuorvelGUI feedback&body=Dear Sir,\n\n...\n\nThanks and best regards";
}

void UiLib::openLink(const QString& text)
{
    // The mail link contains raw spaces, which tolerant parsing encodes and strict parsing would
    // reject.
    QDesktopServices::openUrl(QUrl(linkUrl(text), QUrl::TolerantMode));
}
