#pragma once
// The help text shown when variation editing starts; its check box turns
// the help off for later starts.
#include <QDialog>

class QCheckBox;
class QPlainTextEdit;

class VariationHelpDlg : public QDialog {
    Q_OBJECT
public:
    explicit VariationHelpDlg(QWidget* parent = nullptr);

    QPlainTextEdit* plainTextEdit = nullptr;
    QCheckBox* showNextTimeCheckBox = nullptr;
};
