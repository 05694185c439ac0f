/*
 * Scales a picture or animation to the label and, in ratio mode, keeps its proportions by
 * narrowing the contents area with margins. Changes of picture, mode or label size all end in the
 * private updateMargins, which works from the last known content size.
 */
#include "uikit/widgets/aspectratiopixmaplabel.h"

#include <QMovie>
#include <QPointer>
#include <QTimer>

AspectRatioPixmapLabel::AspectRatioPixmapLabel(QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
    setScaledContents(true);
}

void AspectRatioPixmapLabel::setPixmap(const QPixmap& pixmap)
{
    contentSize = pixmap.size();
    updateMargins();
    QLabel::setPixmap(pixmap);
}

void AspectRatioPixmapLabel::setMovie(QMovie* movie)
{
    QLabel::setMovie(movie);
    // The frame size is known once the movie runs.
    QPointer<QMovie> guard(movie);
    // The guard covers a movie deleted during the wait, and the context object cancels the call if
    // the label goes first.
    QTimer::singleShot(200, this, [this, guard] {
        if (guard) updateMargins(guard->frameRect().size());
    });
}

void AspectRatioPixmapLabel::updateMargins(QSize size)
{
    contentSize = size;
    updateMargins();
}

void AspectRatioPixmapLabel::setRatioMode(bool keep)
{
    ratioMode = keep;
    updateMargins();
}

void AspectRatioPixmapLabel::resizeEvent(QResizeEvent* event)
{
    updateMargins();
    QLabel::resizeEvent(event);
}

void AspectRatioPixmapLabel::updateMargins()
{
    const int cw = contentSize.width();
    const int ch = contentSize.height();
    const int w = width();
    const int h = height();
    if (cw <= 0 || ch <= 0 || w <= 0 || h <= 0) return;
    // Content of 100x50 in a 300x100 label gives 10000 < 15000, so the side margins are (300 -
    // 200) / 2 = 50.
    if (cw * h < ch * w) {
        const int m = ratioMode ? (w - cw * h / ch) / 2 : 0;
        setContentsMargins(m, 0, m, 0);
    } else {
        const int m = ratioMode ? (h - ch * w / cw) / 2 : 0;
        setContentsMargins(0, m, 0, m);
    }
}
