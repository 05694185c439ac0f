#pragma once
// The base of the side panels: the shared sub-panel colour behind them and
// the event bus from construction to destruction.
#include "uikit/events/customeventmng.h"
#include "uikit/widgets/basicwidget.h"

class PanelWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit PanelWidget(QWidget* parent = nullptr);
    ~PanelWidget() override;

    int fillLevel = 255;

public slots:
    // Panels re-apply their colours here.
    virtual void setupColors() {}
    // Subclasses that override this call it first to keep event 67.
    virtual void onCustomEvent(CustomEvent event);

protected:
    void paintEvent(QPaintEvent* event) override;
};
