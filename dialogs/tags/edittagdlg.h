#pragma once
// "Edit PGN tags": the main game's extra tags in a table, with rows to add
// and delete. The dialog edits a copy and gives it to the game on OK, which
// stays disabled while a tag is held twice.
#include <vector>

#include "app/dialogs/mydialog.h"
#include "game/model/game.h"

class EditPgnTagDelegate;
class EditPgnTagTableModel;
class QDialogButtonBox;
class QLabel;
class QTableView;
class QToolButton;

class EditTagDlg : public MyDialog {
    Q_OBJECT
public:
    explicit EditTagDlg(QWidget* parent);
    ~EditTagDlg() override;

    // Shows "Error: double tags" and disables OK while a tag is held twice;
    // repaints the rows' colours.
    void checkError();
    void accept() override;
    void languageChange() override;

    // The working copy.
    const std::vector<quorvel::PGNTagValue>& tags() const { return workingTags; }

public slots:
    void on_addBtn_clicked(bool checked = false);
    void on_delBtn_clicked(bool checked = false);

private:
    // The widgets, by the object names tests find them with.
    struct Form {
        QLabel* infoLabel = nullptr;
        QToolButton* addBtn = nullptr;
        QToolButton* delBtn = nullptr;
        QTableView* tableView = nullptr;
        QLabel* errorLabel = nullptr;
        QLabel* guideLabel = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();

    std::vector<quorvel::PGNTagValue> workingTags;
    EditPgnTagDelegate* delegate = nullptr;
    EditPgnTagTableModel* model = nullptr;
};
