/*
 * Declares a dialog that edits a time control record through a pointer instead of returning a
 * result. CoachWidget hands it the address of its own record, runs the dialog, then sets up the
 * engine and the chart again, so what was changed is picked up once the dialog closes.
 */
#pragma once
// "Coach Settings": every coach setting, written and saved the moment it
// changes, and the coach panel's time control, edited in place.
#include "app/dialogs/mydialog.h"

class ClickableLabel;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;
class TimeControlWidget;

namespace quorvel {
class TimeControllerRecord;
}

class CoachSetupDlg : public MyDialog {
    Q_OBJECT
public:
    CoachSetupDlg(quorvel::TimeControllerRecord* timeControl, QWidget* parent = nullptr);
    ~CoachSetupDlg() override;

    void setupEngineList();
    void languageChange() override;

private:
    // The pointers start as null, so a widget that has not been built yet can be told from one
    // that has.
    struct Form {
        QLabel* chartLabel = nullptr;
        QCheckBox* blunderChartCheckBox = nullptr;
        QComboBox* blunderChartComboBox = nullptr;
        QLabel* whiteLabel = nullptr;
        ClickableLabel* whiteGraphColorLabel = nullptr;
        QLabel* blackLabel = nullptr;
        ClickableLabel* blackGraphColorLabel = nullptr;
        QLabel* playerLabel = nullptr;
        QComboBox* playerComboBox = nullptr;
        QLabel* engineLabel = nullptr;
        QComboBox* engineComboBox = nullptr;
        QLabel* thresholdLabel = nullptr;
        QSpinBox* thresholdSpinBox = nullptr;
        QLabel* detailLabel = nullptr;
        QCheckBox* detailCheckBox = nullptr;
        QLabel* bookLabel = nullptr;
        QCheckBox* bookCheckBox = nullptr;
        TimeControlWidget* timeControlWidget = nullptr;
        QLabel* helpLabel = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
    void pickColour(ClickableLabel* swatch, bool white);

    // Borrowed: CoachWidget passes the address of a member, so the record must outlive the dialog
    // and must not be deleted here.
    quorvel::TimeControllerRecord* timeControl;
};
