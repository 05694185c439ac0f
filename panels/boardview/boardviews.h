#pragma once
// Board views with a fixed purpose, for the windows that embed one, the
// clickable preview of the active-games grid and the draggable piece of
// the position editor.
#include <QLabel>

#include "core/base/enums.h"
#include "panels/boardview/boardviewwidget.h"

class PvBoardViewWidget : public BoardViewWidget {
    Q_OBJECT
public:
    explicit PvBoardViewWidget(QWidget* parent = nullptr) : BoardViewWidget(parent, boardPurposePv, false) {}
};

class EmbededBoardViewWidget : public BoardViewWidget {
    Q_OBJECT
public:
    explicit EmbededBoardViewWidget(QWidget* parent = nullptr)
        : BoardViewWidget(parent, boardPurposeEmbedded, false)
    {
    }
};

class EmbededBoardMoveListViewWidget : public BoardViewWidget {
    Q_OBJECT
public:
    explicit EmbededBoardMoveListViewWidget(QWidget* parent = nullptr)
        : BoardViewWidget(parent, boardPurposeMoveList, false)
    {
    }
};

class EditBoardViewWidget : public BoardViewWidget {
    Q_OBJECT
public:
    explicit EditBoardViewWidget(QWidget* parent = nullptr) : BoardViewWidget(parent, boardPurposeEditor, false) {}
};

class EmbededBoardGifViewWidget : public BoardViewWidget {
    Q_OBJECT
public:
    explicit EmbededBoardGifViewWidget(QWidget* parent = nullptr) : BoardViewWidget(parent, boardPurposeGif, false)
    {
    }
};

// A preview of a running game: any click asks the main window to show the
// game in a board tab.
class PreviewBoardViewWidget : public BoardViewWidget {
    Q_OBJECT
public:
    PreviewBoardViewWidget(QWidget* parent, BoardPurpose purpose, bool window, int previewedId)
        : BoardViewWidget(parent, purpose, window), gameIdNumber(previewedId)
    {
    }

    void setupForReuse(bool) {}
    void requestOpenTabToView();

    // The id number of the previewed game; -1 while none.
    int gameIdNumber = -1;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class Scene;

// A piece picture that the user drags onto a position editor's board.
class PieceImgLabel : public QLabel {
    Q_OBJECT
public:
    PieceImgLabel(Scene* scene, int pieceType, quorvel::Side side);

    int getPieceType() const { return pieceType; }
    quorvel::Side getSide() const { return side; }

signals:
    void signalAddNewPiece(int pieceType, quorvel::Side side, int square);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent*) override {}

private:
    Scene* scene;
    int pieceType;
    quorvel::Side side;
};
