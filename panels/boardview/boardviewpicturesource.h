#pragma once
// Board pictures for HTML and tooltips drawn by a hidden embedded board
// view, so pictures look exactly like the program's small boards.
#include <memory>

#include <QList>
#include <QRectF>

#include "uikit/lib/boardpicturesource.h"

class EmbededBoardViewWidget;
class SceneBasic;

class BoardViewPictureSource : public BoardPictureSource {
public:
    BoardViewPictureSource();
    ~BoardViewPictureSource() override;

    void showBoard(const quorvel::BoardCore* board, int ply) override;
    QImage render(int height) override;

    EmbededBoardViewWidget* view() const { return boardView.get(); }

    // The board of a scene as it is shown, drawn at the height in pixels
    // with its aspect kept; null for no scene, an empty board or height 0.
    static QImage renderBoard(SceneBasic* scene, int height);
    // The first drawing of a board's items at a new size costs milliseconds
    // an item (pictures, shadows): the parts of the board where its items
    // lie, to be drawn one at a time (drawPart) before the whole at that size.
    static QList<QRectF> itemParts(SceneBasic* scene);
    static void drawPart(SceneBasic* scene, int height, const QRectF& part);

    // Makes this the source of every board picture.
    static void install();

private:
    std::unique_ptr<EmbededBoardViewWidget> boardView;
};
