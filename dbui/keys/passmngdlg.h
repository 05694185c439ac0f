#pragma once
// "Edit Encryption Keys": the stored database keys in a table whose paths
// and keys can be edited and whose rows can be deleted. Keys show as a mask
// until "Show keys" is ticked.
#include <QDialog>

class PassMngTableModel;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QTableView;
class QToolButton;

class PassMngDlg : public QDialog {
    Q_OBJECT
public:
    explicit PassMngDlg(QWidget* parent);
    ~PassMngDlg() override;

    // The key manager, run modally over parent (none from the main menu):
    // what the action "Encrypt Key Management" and the database window's
    // key button open.
    static void runKeyManager(QWidget* parent);

public slots:
    // Deletes the stored keys of the selected rows and saves the settings.
    void on_delBtn_clicked(bool checked = false);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QLabel* guideLabel = nullptr;
        QCheckBox* showKeysCheckBox = nullptr;
        QToolButton* delBtn = nullptr;
        QTableView* tableView = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
    void languageChange();

    PassMngTableModel* model = nullptr;   // owned, made without a parent
};
