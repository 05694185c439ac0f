#pragma once
// The bot dock: the "Bots" and "Playing" tabs.
#include "uikit/widgets/basicwidget.h"

class QTabWidget;
class LibotGameWidget;
class LibotMngWidget;

class LibotWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit LibotWidget(QWidget* parent = nullptr);

    LibotMngWidget* botTab = nullptr;
    LibotGameWidget* gameTab = nullptr;

private:
    QTabWidget* tabWidget = nullptr;
};
