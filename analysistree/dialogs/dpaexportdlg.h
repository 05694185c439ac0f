#pragma once
// "Export to an Opening Book": the active tree's positions reached by a
// selection of its moves, as a Polyglot book, PGN games or FEN lines,
// written on the jobs' thread.
#include <QString>

#include "app/dialogs/mydialog.h"

class PathEditWidget;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class TreeToolJobs;

class DPAExportDlg : public MyDialog {
    Q_OBJECT
public:
    DPAExportDlg(TreeToolJobs& jobs, QWidget* parent = nullptr);
    ~DPAExportDlg() override;

    void languageChange() override;
    void updateUI();
    void accept() override;
    bool isWorking() const { return working; }

    // The last path entered, for the run of the program.
    static QString lastPath;

private:
    struct Form {
        QLabel* label_2 = nullptr;
        QComboBox* bookTypeComboBox = nullptr;
        QLabel* label_4 = nullptr;
        PathEditWidget* pathEditWidget = nullptr;
        QLabel* label_3 = nullptr;
        QWidget* pgnEdpWidget = nullptr;
        QLabel* label_5 = nullptr;
        QSpinBox* minPlySpinBox = nullptr;
        QCheckBox* leafOnlyCheckBox = nullptr;
        QRadioButton* topRB = nullptr;
        QSpinBox* topSpinBox = nullptr;
        QRadioButton* topPecentRB = nullptr;
        QSpinBox* percentSpinBox = nullptr;
        QRadioButton* scoreRB = nullptr;
        QSpinBox* scoreSpinBox = nullptr;
        QLabel* label = nullptr;
        QLabel* infoLabel = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
    void finished(long long items, bool written, const QString& path);

    TreeToolJobs& jobs;
    bool working = false;
};
