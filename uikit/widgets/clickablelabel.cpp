/*
 * Turns mouse presses and file drops on a label into signals, and can also show the label as a
 * colour box or open its text as a link.
 */
#include "uikit/widgets/clickablelabel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "uikit/lib/uilib.h"

ClickableLabel::ClickableLabel(QWidget* parent, Qt::WindowFlags)
    : QLabel(parent)
{
    setAcceptDrops(true);
}

void ClickableLabel::setColor(unsigned color, bool withAlpha)
{
    setToolTip(tr("Click to pickup a color"));
    // Without alpha the top byte is forced to ff, so 0x00102030 shows as an opaque colour.
    const QColor colour = withAlpha ? UiLib::colorWithAlpha(color) : QColor(QRgb(color | 0xff000000u));
    QPalette pal = palette();
    pal.setBrush(QPalette::All, backgroundRole(), QBrush(colour));
    setPalette(pal);
    setAutoFillBackground(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                            Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setAccessibleName(tr("Color box"));
}

void ClickableLabel::setAsUrlLink(bool on)
{
    urlLink = on;
    if (on) setStyleSheet("QLabel { color : blue; }");
}

void ClickableLabel::mousePressEvent(QMouseEvent*)
{
    emit clicked();
    if (urlLink) UiLib::openLink(text());
}

void ClickableLabel::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers the drop only if the drag was accepted here.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void ClickableLabel::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        // A URL that is not a local file gives an empty path and is skipped; several files give
        // one signal each.
        if (!path.isEmpty()) emit signalFileDropped(path);
    }
}
