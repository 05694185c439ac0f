#pragma once
// Asks what to do with an opening book dropped on the window: view it,
// install it for normal games, for tournaments, any of them; an encrypted
// SQLite book also takes its key.
#include "app/dialogs/mydialog.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

class BookChoiceDlg : public MyDialog {
    Q_OBJECT
public:
    BookChoiceDlg(const QString& path, QWidget* parent = nullptr);
    ~BookChoiceDlg() override;

    bool forViewing() const;
    bool isEncrypted() const { return encrypted; }

    void languageChange() override;

public slots:
    void accept() override;

private:
    struct Form {
        QLabel* label = nullptr;
        QLabel* pathLabel = nullptr;
        QLabel* pathLabel_2 = nullptr;
        QCheckBox* viewCheckBox = nullptr;
        QCheckBox* normalInstallCheckBox = nullptr;
        QCheckBox* tourInstallCheckBox = nullptr;
        QLabel* encryptLabel = nullptr;
        QLineEdit* encryptTextEdit = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();

    bool encrypted = false;
    bool normalInstalled = false, tourInstalled = false;
};
