#pragma once
// The view that makes and owns one board scene and keeps the whole scene
// fitted into itself.
#include <QGraphicsView>

#include "board/item/boardtypes.h"

class Scene;

class GraphicsView : public QGraphicsView {
    Q_OBJECT
public:
    GraphicsView(QWidget* parent, BoardPurpose purpose);
    ~GraphicsView() override;

    Scene* getScene() const { return boardScene; }
    BoardPurpose getPurpose() const { return purpose; }
    int getResizeCount() const { return resizeCount; }
    QSize sizeHint() const override;

signals:
    void signalSizeChanged();

public slots:
    void fitToRect();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Scene* boardScene = nullptr;
    int resizeCount = 0;
    BoardPurpose purpose;
};
