#pragma once
// "Merge current tree" / "Import evaluation data to current tree": tick
// other projects of the active tree's variant and fold their trees, or only
// their evaluations, into the active tree on the jobs' thread.
#include <QAbstractItemModel>
#include <QStringList>

#include "app/dialogs/mydialog.h"

class QDialogButtonBox;
class QLabel;
class QTableView;
class TreeToolJobs;

namespace dpa {
class TreeRecord;
}

class DPAMergeTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Clears every record's tick.
    explicit DPAMergeTableModel(QObject* parent = nullptr);

    // Whether the row's project may be ticked: not the active one, same variant.
    static bool isOffered(const dpa::TreeRecord* record);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void signalDataChanged();
};

class DPAMergeDlg : public MyDialog {
    Q_OBJECT
public:
    enum Purpose { merge = 0, importEvaluations = 1 };
    DPAMergeDlg(TreeToolJobs& jobs, Purpose purpose, QWidget* parent = nullptr);
    ~DPAMergeDlg() override;

    void languageChange() override;
    void updateUI();
    void accept() override;
    bool isWorking() const { return working; }

private:
    struct Form {
        QLabel* label_2 = nullptr;
        QLabel* infoLabel = nullptr;
        QLabel* targetLabel = nullptr;
        QTableView* tableView = nullptr;
        QLabel* progressLabel = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
    void finished(int count, long long sum);

    TreeToolJobs& jobs;
    Purpose purpose;
    DPAMergeTableModel* model = nullptr;
    bool working = false;
};
