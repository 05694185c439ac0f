#pragma once
// The key prompt for an encrypted ".db3" file that has no stored key. It
// offers the key typed last and asks whether to store the new one.
#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;

class PassDlg : public QDialog {
    Q_OBJECT
public:
    explicit PassDlg(QWidget* parent);

    // The typed key, trimmed; remembered for the next prompt.
    QString getPass() const;
    bool shouldSavePass() const;

    // The key typed last, for this run of the program only.
    static QString recentEncryptKey;

    struct Form {
        QLabel* label = nullptr;
        QLabel* label_2 = nullptr;
        QPlainTextEdit* textEdit = nullptr;
        QCheckBox* storeCheckBox = nullptr;
        QLabel* label_3 = nullptr;
        QLabel* label_4 = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;
};
