#pragma once
// "Import/Export EPD": evaluations between the active tree and an EPD file
// keyed by the " hk " opcode. The work runs on the jobs' thread; a success
// closes the dialog 12 seconds later.
#include <QString>

#include "app/dialogs/mydialog.h"

class PathEditWidget;
class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TreeToolJobs;

class DPAImportExportDlg : public MyDialog {
    Q_OBJECT
public:
    DPAImportExportDlg(TreeToolJobs& jobs, QWidget* parent = nullptr);
    ~DPAImportExportDlg() override;

    void languageChange() override;
    void updateType();
    void updateUi();
    void accept() override;
    void showMsg(const QString& text, bool isError);
    // Whether an import or export runs.
    bool isWorking() const { return working; }

signals:
    // The result message is shown (tests wait for it).
    void signalDone(bool ok);

private:
    struct Form {
        QGroupBox* groupBox = nullptr;
        QRadioButton* importRB = nullptr;
        QRadioButton* exportRB = nullptr;
        QLabel* pathNameLabel = nullptr;
        PathEditWidget* pathEditWidget = nullptr;
        QWidget* exportWidget = nullptr;
        QLabel* label_2 = nullptr;
        QWidget* importWidget = nullptr;
        QGroupBox* groupBox_2 = nullptr;
        QCheckBox* overwriteCheckBox = nullptr;
        QLabel* infoLabel = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
    void finished(bool ok, const QString& text);

    TreeToolJobs& jobs;
    bool working = false;
};
