#pragma once
// "Demo tournament": starts an endless tournament of the ticked engines,
// played by gameMng in board tabs, or stops the one running. GUI thread only.
#include <string>
#include <vector>

#include "app/dialogs/mydialog.h"
#include "game/base/timecontroller.h"

class EngineSelectorWidget;
class QFrame;
class QLabel;
class QPushButton;
class TimeControlWidget;

class TourDemoDlg : public MyDialog {
    Q_OBJECT
public:
    explicit TourDemoDlg(QWidget* parent);

    void setupUI() override;
    void languageChange() override;
    // The ticked engines' names (UTF-8), in the selector's order.
    std::vector<std::string> selectionToList(bool names) const;

private:
    struct Form {
        QPushButton* startBtn = nullptr;
        QLabel* label = nullptr;
        QFrame* frame = nullptr;
        TimeControlWidget* timeControlWidget = nullptr;
        EngineSelectorWidget* engineSelectorWidget = nullptr;
        QLabel* errorLabel = nullptr;
    } ui;

    void buildForm();
    void onStartClicked();

    quorvel::TimeControllerRecord timeControllerRecord;
};
