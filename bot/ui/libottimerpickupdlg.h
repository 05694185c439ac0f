#pragma once
// How a bot's engine is timed: by the clock the service reports, or by a
// time control of the bot's own (depth, nodes or time per move). The
// editor works on a copy; only OK hands it and the choice back.
#include "app/dialogs/mydialog.h"
#include "game/base/timecontroller.h"

class QDialogButtonBox;
class QFrame;
class QRadioButton;
class TimeControlWidget;

class LibotTimerPickupDlg : public MyDialog {
    Q_OBJECT
public:
    LibotTimerPickupDlg(bool& autoTimer, quorvel::TimeControllerRecord& timer, QWidget* parent = nullptr);

    void languageChange() override;

public slots:
    void accept() override;

private:
    struct Form {
        QRadioButton* autoRadioButton = nullptr;
        QRadioButton* manualRadioButton = nullptr;
        QFrame* frame = nullptr;
        TimeControlWidget* timeControlWidget = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();

    bool& autoTimer;
    quorvel::TimeControllerRecord& timer;
    quorvel::TimeControllerRecord working;
};
