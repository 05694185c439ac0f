#pragma once
// The "Background" tab of the graphics page: the materials of the main
// window's background (event 65) and of the side panels (event 67).
#include "uikit/widgets/basicwidget.h"

class MatSelector;
class QLabel;

class SetupGraphicsWidget_Background : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupGraphicsWidget_Background(QWidget* parent = nullptr);

    void readSettings();
    // Both selectors into their members, then saved.
    void saveSettings();
    // The texts are set once: the tab is rebuilt with each opening.
    void languageChange() override {}

private:
    struct Form {
        QLabel* bkLabel = nullptr;
        MatSelector* bkMatSelectorWidget = nullptr;
        QLabel* panelLabel = nullptr;
        MatSelector* panelMatSelectorWidget = nullptr;
    } ui;

    void buildForm();
    void setTexts();
    // saveSettings(), then the bus event (none for pagestore::noEvent).
    void storeSelectors(int event);
};
