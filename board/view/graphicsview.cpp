/*
 * Creates the scene for the given purpose, refits it on resizing and tells listeners such as the
 * clock column when it did.
 */
#include "board/view/graphicsview.h"

#include <cmath>

#include "board/scene/scene.h"
#include "uikit/settings/settings.h"

GraphicsView::GraphicsView(QWidget* parent, BoardPurpose purpose_) : QGraphicsView(parent), purpose(purpose_)
{
    boardScene = new Scene(purpose);
    setScene(boardScene);
    setAcceptDrops(true);
    setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 0);border:0px"));
}

GraphicsView::~GraphicsView()
{
    // Detached first, so the view holds no scene while that scene is deleted.
    setScene(nullptr);
    delete boardScene;
}

QSize GraphicsView::sizeHint() const
{
    const QRectF r = boardScene ? boardScene->sceneRect() : QRectF();
    const int w = int(std::lround(r.width())), h = int(std::lround(r.height()));
    // A scene without an area yet gets a usable default size.
    if (r.width() < 1 || r.height() < 1) return QSize(100, 100);
    return QSize(w, h);
}

void GraphicsView::resizeEvent(QResizeEvent* event)
{
    ++resizeCount;
    QGraphicsView::resizeEvent(event);
    const bool autoResize = !Settings::instance || Settings::instance->board_autoResize;
    // The first ten resizes always fit. From the eleventh on, a main board with automatic resizing
    // off keeps its scale and sends no signal.
    if (resizeCount <= 10 || autoResize || purpose != boardPurposeMain) {
        fitInView(sceneRect(), Qt::KeepAspectRatio);
        emit signalSizeChanged();
    }
}

void GraphicsView::fitToRect()
{
    fitInView(sceneRect(), Qt::KeepAspectRatio);
}
