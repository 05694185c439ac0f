#pragma once
// The chess-server dock: the control panel, the session's results and the
// raw console in three tabs.
#include "uikit/widgets/basicwidget.h"

class IcsCtrlWidget;
class IcsResultWidget;
class IcsTelnetWidget;
class QTabWidget;

class IcsWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit IcsWidget(QWidget* parent = nullptr);
    ~IcsWidget() override;

    void languageChange() override;

    // The window's Draw and Resign actions while a server game runs.
    IcsCtrlWidget* control() const { return ui.icsCtrlTab; }

private:
    struct Form {
        QTabWidget* tabWidget = nullptr;
        IcsCtrlWidget* icsCtrlTab = nullptr;
        IcsResultWidget* resultTab = nullptr;
        IcsTelnetWidget* telnetTab = nullptr;
    } ui;

    void buildForm();
};
