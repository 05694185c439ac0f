#pragma once
// "Remote engines": the net engines of other computers on the local
// network, each with the number of instances the analysis trees use.  The
// choice goes to dpa::dpaRemotePlayerList at every change and is shown
// again when the dialog is reopened.  Rows keep configuration names, not
// configurations: a peer that leaves takes its configurations with it.
#include <string>
#include <utility>
#include <vector>

#include <QAbstractTableModel>

#include "app/dialogs/mydialog.h"

class QLabel;
class QTableView;
class QToolButton;

class DPARemoteSelectorModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Entry = std::pair<std::string, int>;

    explicit DPARemoteSelectorModel(QObject* parent = nullptr);

    void setSelections(const std::vector<Entry>& list);
    std::vector<Entry> getSelectedList() const;
    int getSelectedCount() const;
    void selectAll(bool on);
    QString getInfoString() const;
    void sortTable(int column, Qt::SortOrder order);
    void sortTable();
    void refresh() { beginResetModel(); endResetModel(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void dataChanged();

private:
    std::vector<Entry> rows;   // configuration name, count
    Qt::SortOrder order = Qt::AscendingOrder;
};

class DPARemoteSelectorDlg : public MyDialog {
    Q_OBJECT
public:
    explicit DPARemoteSelectorDlg(QWidget* parent = nullptr);
    ~DPARemoteSelectorDlg() override;

    void updateInfo();
    void sortAndResizeTable();
    std::vector<DPARemoteSelectorModel::Entry> getSelectedList() const { return model->getSelectedList(); }
    int getSelectedCount() const { return model->getSelectedCount(); }
    void on_clearBtn_clicked(bool);
    void on_allBtn_clicked(bool);
    void languageChange() override;
    DPARemoteSelectorModel* selectorModel() const { return model; }

signals:
    void dataChanged();

private:
    struct Form {
        QLabel* infoLabel = nullptr;
        QToolButton* clearBtn = nullptr;
        QTableView* tableView = nullptr;
        QLabel* label = nullptr;
    } ui;
    void buildForm();

    DPARemoteSelectorModel* model = nullptr;
};
