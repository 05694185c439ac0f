#pragma once
// "PGN tags/fields": ticks, from the known PGN tags, those a game database
// stores as columns. Opened by the database options with their tag text.
#include <QStringList>

#include "app/dialogs/mydialog.h"

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTableView;
class TagSelectorModel;

class DbTagSelectorDlg : public MyDialog {
    Q_OBJECT
public:
    DbTagSelectorDlg(const QString& fieldsText, QWidget* parent);
    ~DbTagSelectorDlg() override;

    QStringList getSelectedList() const;
    TagSelectorModel* model() const { return tagModel; }

    void languageChange() override;

public slots:
    void on_clearBtn_clicked(bool checked);
    void on_selectAllBtn_clicked(bool checked);
    void on_defaultBtn_clicked(bool checked);

private:
    struct Form {
        QLabel* label = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
        QTableView* tableView = nullptr;
        QPushButton* clearBtn = nullptr;
        QPushButton* selectAllBtn = nullptr;
        QPushButton* defaultBtn = nullptr;
    } ui;

    void buildForm();

    TagSelectorModel* tagModel = nullptr;
};
