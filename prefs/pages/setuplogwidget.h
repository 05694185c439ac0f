#pragma once
// The "Log & Configuration" page of the preferences: the engine log of the
// analysis game manager, the log of games played online, and the ways to
// the configuration files, their folder and the list of errors.
#include "uikit/widgets/basicwidget.h"

class PathEditWidget;
class QLabel;
class QToolButton;

class SetupLogWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupLogWidget(QWidget* parent = nullptr);

    void languageChange() override;

signals:
    // Sent before the page asks the window for another dialog.
    void signalRequestClose();

private:
    struct Form {
        QLabel* label = nullptr;
        PathEditWidget* engineLogPathEditWidget = nullptr;
        QLabel* label_19 = nullptr;
        PathEditWidget* gameLogPathEditWidget = nullptr;
        QLabel* label_20 = nullptr;
        QToolButton* settingFileMngBtn = nullptr;
        QToolButton* openCfgFolderBtn = nullptr;
        QToolButton* errorBtn = nullptr;
    } ui;

    void buildForm();
    void requestDialog(int event);
    void openConfigFolder();
    void gameLogEdited();
    void engineLogEdited();
};
