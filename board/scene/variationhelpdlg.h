#pragma once
// The help text shown when variation editing starts; its check box turns
// the help off for later starts.
#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QEvent;
class QPlainTextEdit;

class VariationHelpDlg : public QDialog {
    Q_OBJECT
public:
    explicit VariationHelpDlg(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QPlainTextEdit* plainTextEdit = nullptr;
        QCheckBox* showNextTimeCheckBox = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
    void languageChange();
};
