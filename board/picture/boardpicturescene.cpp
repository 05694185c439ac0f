/*
 * Paints board positions into images through one board item that is reused between pictures.
 * showBoard fills the item from a clone, so taking moves back leaves the source untouched, and
 * render then paints whatever the item holds. install registers a factory that makes a new
 * instance per call.
 */
#include "board/picture/boardpicturescene.h"

#include <QPainter>

#include "board/item/boardg.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"

BoardPictureScene::BoardPictureScene()
{
    board = new BoardG();
    board->setPurpose(boardPurposeEmbedded);
    scene.addItem(board);
}

BoardPictureScene::~BoardPictureScene() = default;

void BoardPictureScene::install()
{
    BoardPictureSource::setFactory([] { return std::make_unique<BoardPictureScene>(); });
}

void BoardPictureScene::showBoard(const quorvel::BoardCore* source, int ply)
{
    // Comes first, so a null source or a failed clone leaves no pieces from the previous picture.
    board->clearAllPieces();
    if (!source) return;
    std::unique_ptr<quorvel::BoardCore> copy(quorvel::cloneBoardFrom(source));
    if (!copy) return;
    // A negative ply keeps the final position; ply 2 of a five-move history takes back three.
    if (ply >= 0) {
        while (copy->histList.size() > size_t(ply)) copy->takeBack();
    }
    board->setChessVariant(copy->variant);
    const int squares = std::min<int>(int(copy->pieces.size()), board->getCellCnt());
    for (int pos = 0; pos < squares; ++pos) board->setNewPiece(copy->pieces[pos], pos);
}

QImage BoardPictureScene::render(int height)
{
    const QRectF rect = board->mapRectToScene(board->boundingRect());
    if (height < 1 || rect.isEmpty()) return QImage();
    // Keeps the board's proportions, rounded to the nearest pixel: a 300 by 200 rectangle at
    // height 101 gives 152.
    const int width = std::max(1, int(height * rect.width() / rect.height() + 0.5));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    scene.render(&painter, QRectF(0, 0, width, height), rect, Qt::KeepAspectRatio);
    return image;
}
