/*
 * Draws boards into images by rendering the part of a scene that its board item covers. An
 * instance owns a view of its own: showBoard sets the position and render then pictures it. The
 * static helpers work on a scene given by the caller, and itemParts supplies the rectangles that
 * drawPart takes.
 */
#include "panels/boardview/boardviewpicturesource.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

#include "board/item/boardg.h"
#include "board/scene/scene.h"
#include "panels/boardview/boardviews.h"

BoardViewPictureSource::BoardViewPictureSource() : boardView(std::make_unique<EmbededBoardViewWidget>())
{
}

BoardViewPictureSource::~BoardViewPictureSource() = default;

void BoardViewPictureSource::install()
{
    BoardPictureSource::setFactory([] { return std::make_unique<BoardViewPictureSource>(); });
}

void BoardViewPictureSource::showBoard(const quorvel::BoardCore* board, int ply)
{
    // A null board leaves the view as it was, so a following render pictures the previous
    // position.
    if (board) boardView->showBoard(board, ply);
}

QImage BoardViewPictureSource::render(int height)
{
    return renderBoard(boardView->scene(), height);
}

QList<QRectF> BoardViewPictureSource::itemParts(SceneBasic* scene)
{
    QList<QRectF> parts;
    BoardG* board = scene ? scene->getBoardG() : nullptr;
    if (!board) return parts;
    // Only visible direct children count; their rectangles are in scene coordinates, as drawPart
    // expects.
    for (QGraphicsItem* child : board->childItems())
        if (child->isVisible()) parts << child->sceneBoundingRect();
    return parts;
}

void BoardViewPictureSource::drawPart(SceneBasic* scene, int height, const QRectF& part)
{
    BoardG* item = scene ? scene->getBoardG() : nullptr;
    if (!item || height < 1 || part.isEmpty()) return;
    const QRectF rect = item->mapRectToScene(item->boundingRect());
    if (rect.isEmpty()) return;
    // The scale of renderBoard's picture, so that the items' caches fit it.
    const qreal scale = height / rect.height();
    // Rounded up and kept at 1 or more, so that even a tiny part gets a valid image. The image is
    // discarded afterwards: what counts is that the items were drawn at this scale.
    QImage image(std::max(1, qCeil(part.width() * scale)), std::max(1, qCeil(part.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    scene->render(&painter, QRectF(0, 0, part.width() * scale, part.height() * scale), part, Qt::IgnoreAspectRatio);
}

QImage BoardViewPictureSource::renderBoard(SceneBasic* scene, int height)
{
    if (!scene || height < 1) return QImage();
    BoardG* item = scene->getBoardG();
    const QRectF rect = item->mapRectToScene(item->boundingRect());
    if (rect.isEmpty()) return QImage();
    // The width follows the board's aspect, rounded to the nearest pixel: 333 x 500 at height 100
    // gives 66.6 + 0.5, cut to 67.
    const int width = std::max(1, int(height * rect.width() / rect.height() + 0.5));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    scene->render(&painter, QRectF(0, 0, width, height), rect, Qt::KeepAspectRatio);
    return image;
}
