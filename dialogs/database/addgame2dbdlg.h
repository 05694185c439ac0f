#pragma once
// "Add current game to a database": the main game into a database picked
// from the recent game databases. Closes by itself 2 s after a store, with
// OK disabled meanwhile so that a second click stores no copy. The store
// runs on a thread of its own: a database another program holds keeps it
// waiting for seconds.
#include <string>

#include "app/dialogs/mydialog.h"
#include "uikit/jobs/jobthread.h"

class FileListSelector;
class QDialogButtonBox;
class QLabel;

class AddGame2DbDlg : public MyDialog {
    Q_OBJECT
public:
    explicit AddGame2DbDlg(QWidget* parent);

    void setupUI() override;
    void accept() override;
    // Refused while a store runs: it cannot be taken back half-way, and
    // its end is shown within seconds.
    void reject() override;
    void languageChange() override;
    bool isStoring() const { return storing; }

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
    void storeEnded(bool ok, const std::string& error);

    bool stored = false;
    bool storing = false;
    // Last: joined before anything the job's end is posted to goes.
    JobThread job;
};
