#pragma once
// Board pictures for HTML and tooltips: a hidden scene with one embedded
// board item that shows a copy of the board taken back to a ply.
#include <QGraphicsScene>

#include <memory>

#include "uikit/lib/boardpicturesource.h"

class BoardG;

namespace quorvel {
class BoardCore;
}

class BoardPictureScene : public BoardPictureSource {
public:
    BoardPictureScene();
    ~BoardPictureScene() override;

    void showBoard(const quorvel::BoardCore* board, int ply) override;
    QImage render(int height) override;

    BoardG* boardItem() const { return board; }

    // Makes this the source of every board picture.
    static void install();

private:
    QGraphicsScene scene;
    BoardG* board = nullptr;   // owned by the scene
};
