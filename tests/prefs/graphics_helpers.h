#pragma once
// What the graphics page's tests share: dropping files on a widget, the
// colour and file dialogs answered, pictures compared, the bus recorded.
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

#include <memory>
#include <vector>

#include "common/modalanswer.h"
#include "uikit/events/customeventmng.h"

namespace graphicstest {

// Drags the files over the widget and drops them.
inline void dropFiles(QWidget* target, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

inline QList<QUrl> localUrls(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    return urls;
}

// The next colour dialog chooses the colour; an invalid colour cancels it.
// The returned flag tells whether a dialog came.
inline std::shared_ptr<bool> answerColorDialog(QColor colour)
{
    auto seen = std::make_shared<bool>(false);
    qvgtest::whenShown<QColorDialog>([seen, colour](QColorDialog* dialog) {
        *seen = true;
        if (!colour.isValid()) {
            dialog->reject();
            return;
        }
        dialog->setCurrentColor(colour);
        dialog->accept();
    });
    return seen;
}

inline QImage labelImage(const QLabel* label)
{
    if (!label) return QImage();
    const QPixmap picture = label->pixmap(Qt::ReturnByValue);
    return picture.isNull() ? QImage() : picture.toImage().convertToFormat(QImage::Format_ARGB32);
}

inline QImage asArgb(const QPixmap& picture)
{
    return picture.toImage().convertToFormat(QImage::Format_ARGB32);
}

// What a piece with no picture looks like at that edge: the placeholder
// stretched over a 720-pixel square, scaled down as the previews scale.
inline QImage placeholderPiece(int edge)
{
    QImage whole(720, 720, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    QPainter painter(&whole);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, 720, 720), QImage(":/nopieceimg.png"));
    painter.end();
    return asArgb(QPixmap::fromImage(whole).scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Pixels that are not fully transparent.
inline int inkedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
    }
    return n;
}

// The bus's events in arrival order, once the queued ones are in.
class EventLog {
public:
    EventLog()
    {
        if (!CustomEventMng::instance) ownBus = std::make_unique<CustomEventMng>();
        QObject::connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, &context,
                         [this](CustomEvent e) { events.push_back(e.type); });
    }
    std::vector<int> take()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        std::vector<int> out;
        out.swap(events);
        return out;
    }

private:
    std::unique_ptr<CustomEventMng> ownBus;
    QObject context;
    std::vector<int> events;
};

}  // namespace graphicstest
