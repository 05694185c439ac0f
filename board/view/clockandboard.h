#pragma once
// A board view with its clocks: the graphics view and the clock widgets in
// one column, arranged as the "clock"/"position" setting asks. Every board
// view of the program is one of these; deleting it deletes the view, the
// scene and the clocks.
#include <QWidget>

#include "board/item/boardtypes.h"
#include "uikit/events/customeventmng.h"

class ClockWidget;
class GraphicsView;
class QSpacerItem;
class QVBoxLayout;
class Scene;

class ClockAndBoard : public QWidget {
    Q_OBJECT
public:
    ClockAndBoard(QWidget* parent, BoardPurpose purpose);
    // The least edge of a tab's board: docks around it give way before it does.
    static constexpr int minimumBoardEdge = 280;
    // The edge of the squares a first layout gives it where the screen has room.
    static constexpr int roomyBoardEdge = 400;
    ~ClockAndBoard() override;

    Scene* scene();
    const Scene* scene() const;
    GraphicsView* graphicsView() const { return view; }
    // By side index: 0 made for black, 1 for white; null when absent.
    ClockWidget* clock(int index) const { return clocks[index & 1]; }
    QVBoxLayout* columnLayout() const { return layout; }
    BoardPurpose getPurpose() const { return purpose; }

    void updateClockLayout();
    void deleteAllClocks();

public slots:
    void onCustomEvent(CustomEvent event);

private:
    void sizeClocks();

    BoardPurpose purpose;
    QVBoxLayout* layout = nullptr;
    QSpacerItem* spacer = nullptr;
    GraphicsView* view = nullptr;
    ClockWidget* clocks[2] = {nullptr, nullptr};
};
