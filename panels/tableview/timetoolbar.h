#pragma once
// A tool bar kept for time-control buttons: it holds a time control and
// follows the tool-bar settings like every tool bar (its event handler is
// the tool bar's); it has no buttons yet and no window shows one.
#include "game/base/timecontroller.h"
#include "panels/tableview/customtoolbar.h"

class TimeToolBar : public CustomToolBar {
    Q_OBJECT
public:
    explicit TimeToolBar(QWidget* parent);

    void changedTimeControl() {}
    void updateFromTimeControl() {}
    void synchFromTimeControl() {}
    void updateUi() {}
    void synchToTimeControl() {}

    quorvel::TimeController timeController;
    int mode = 0;

public slots:
    void addItems() override {}
};
