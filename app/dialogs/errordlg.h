#pragma once
// The list of errors and important messages that the core collected.
#include <QDialog>

#include "uikit/models/myabstracttablemodel.h"

class QLabel;
class QTableView;

// Reads the global error list on every call; records come and go from any
// thread, so rows past the list's end show empty cells.
class ErrorTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit ErrorTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

class ErrorDlg : public QDialog {
    Q_OBJECT
public:
    explicit ErrorDlg(QWidget* parent = nullptr);
    ~ErrorDlg() override;

    void languageChange();

    ErrorTableModel* model = nullptr;

private:
    struct Form {
        QTableView* tableView = nullptr;
        QLabel* label = nullptr;
    } ui;

    void buildForm();
    void changeEvent(QEvent* event) override;
};
