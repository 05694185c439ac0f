#pragma once
// "Export data into a file": what to export from the open database (all of
// it, the SQL tab's records or the PQL tab's) and the target file, whose
// extension is checked against the database's kind. The window does the
// export with the choice once the dialog is accepted.
#include <cstdint>

#include "app/dialogs/mydialog.h"

namespace kelbo {
enum class DbType : int32_t;
}

class PathEditWidget;
class QDialogButtonBox;
class QLabel;
class QRadioButton;

class DbExportDlg : public MyDialog {
    Q_OBJECT
public:
    DbExportDlg(kelbo::DbType dbType, bool inMemory, bool mainEmpty, bool queryEmpty, bool pqlEmpty,
                QWidget* parent);

    // 0 the whole database, 1 the SQL tab's records, 2 the PQL tab's, 3 when
    // nothing can be exported.
    int getExportSource() const;
    // The target as typed.
    QString outPath() const;
    // Checks the target for the chosen source: OK and the info line follow.
    void updateUI();

    void languageChange() override;

private:
    struct Form {
        QRadioButton* firstRB = nullptr;
        QLabel* warninglabel1 = nullptr;
        QRadioButton* sqlTabRB = nullptr;
        QLabel* warninglabel2 = nullptr;
        QRadioButton* pqlTabRB = nullptr;
        QLabel* warninglabel3 = nullptr;
        QLabel* toFileLabel = nullptr;
        PathEditWidget* pathEditWidget = nullptr;
        QLabel* infoLabel = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
    // The validation message for the current choice and path; empty when fine.
    QString problem() const;

    bool inMemory;
    kelbo::DbType dbType;
    bool mainEmpty, queryEmpty, pqlEmpty;
    bool pathUsed = false;   // the user has left the path field once
};
