#pragma once
// One or two side clocks of one board view with the comment line of the
// move on show; ticks every second while shown and on signalTick().
#include <QGraphicsView>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "board/item/boardtypes.h"
#include "uikit/events/customeventmng.h"

class ClockSide;
class QBoxLayout;
class QLabel;
class QVBoxLayout;

class ClockWidget : public QWidget {
    Q_OBJECT
public:
    ClockWidget(QWidget* parent, BoardPurpose purpose, int side, bool bothSides);
    ~ClockWidget() override;

    // The view whose scene the sides read; null detaches them.
    void setGraphicsView(QGraphicsView* view);
    QGraphicsView* graphicsView() const { return view; }

    ClockSide* blackSide() const { return sides[0]; }
    ClockSide* whiteSide() const { return sides[1]; }
    QLabel* commentLabel() const { return comment; }

    QSize sizeHint() const override;

    void quit();
    void updateUI() {}
    void populate() {}

signals:
    void signalTick();
    void signalShowComment();

public slots:
    void doTick();
    void slot_showComment();
    void onCustomEvent(CustomEvent event);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void detach();

    QPointer<QGraphicsView> view;
    int timerId = -1;
    ClockSide* sides[2] = {nullptr, nullptr};   // indexed by side: black 0, white 1
    QBoxLayout* clockLayout = nullptr;
    QVBoxLayout* outerLayout = nullptr;
    QLabel* comment = nullptr;
    const BoardPurpose purpose;
    const int side;
    const bool bothSides;
};
