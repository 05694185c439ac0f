#pragma once
// The content of the main window's clock dock: a two-sided clock above the
// engine summary, which stays hidden.
#include <QWidget>

class ClockWidget;
class EngineBriefWidget;
class QVBoxLayout;

class ClockBriefWidget : public QWidget {
    Q_OBJECT
public:
    explicit ClockBriefWidget(QWidget* parent = nullptr);
    ~ClockBriefWidget() override;

    ClockWidget* getClockWidget() const { return clockWidget; }
    EngineBriefWidget* getBriefWidget() const { return briefWidget; }

private:
    QVBoxLayout* verticalLayout = nullptr;
    ClockWidget* clockWidget = nullptr;
    EngineBriefWidget* briefWidget = nullptr;
};
