#pragma once
// "Data files": the tree files and backups found on disk, of the active
// project or of every project; load one into the active tree, copy or
// delete one.
#include <QAbstractItemModel>

#include <map>
#include <vector>

#include "analysistree/tree/treerecord.h"
#include "app/dialogs/mydialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;
class TreeToolJobs;

class DPABackupModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using Files = std::map<int, std::vector<dpa::TreeJsonDataFileRecord>>;
    explicit DPABackupModel(QObject* parent = nullptr);

    // The scan's result, for the active project (allFiles off) or all.
    void setFiles(const Files& files, bool allFiles);
    dpa::TreeJsonDataFileRecord recordAt(int row) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<dpa::TreeJsonDataFileRecord> list;
    bool allFiles = false;
};

class DPABackupDlg : public MyDialog {
    Q_OBJECT
public:
    DPABackupDlg(TreeToolJobs& jobs, QWidget* parent = nullptr);
    ~DPABackupDlg() override;

    void languageChange() override;
    void setupUI() override;
    // Rescans the folder on the jobs' thread; one at a time, a request while
    // one runs follows it.
    void loadData();
    // Whether a reload is running or waiting.
    bool isLoading() const { return loading; }

private:
    struct Form {
        QLabel* infoLabel = nullptr;
        QToolButton* loadBtn = nullptr;
        QToolButton* cloneBtn = nullptr;
        QToolButton* delBtn = nullptr;
        QTableView* tableView = nullptr;
        QCheckBox* allDataFileCheckBox = nullptr;
        QPushButton* cancelBtn = nullptr;
    } ui;

    void buildForm();
    int selectedRow() const;
    void on_loadBtn_clicked();
    void on_cloneBtn_clicked();
    void on_delBtn_clicked();

    TreeToolJobs& jobs;
    DPABackupModel* model = nullptr;
    bool loading = false;
    bool reloadAgain = false;
};
