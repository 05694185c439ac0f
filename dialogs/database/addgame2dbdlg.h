#pragma once
// "Add current game to a database": the main game into a database picked
// from the recent game databases. Closes by itself 2 s after a store, with
// OK disabled meanwhile so that a second click stores no copy.
#include "app/dialogs/mydialog.h"

class FileListSelector;
class QDialogButtonBox;
class QLabel;

class AddGame2DbDlg : public MyDialog {
    Q_OBJECT
public:
    explicit AddGame2DbDlg(QWidget* parent);

    void setupUI() override;
    void accept() override;
    void languageChange() override;

private:
    // The widgets, by the object names tests find them with.
    struct Form {
        QLabel* label = nullptr;
        FileListSelector* fileListSelector = nullptr;
        QLabel* infoLabel = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
    void setOkEnabled(bool on);

    bool stored = false;
};
