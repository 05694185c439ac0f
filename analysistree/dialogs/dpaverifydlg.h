#pragma once
// "Verify project": the findings of a verification of the active tree, either
// handed in (the check after loading) or found by a job of its own with its
// progress shown.
#include <QAbstractItemModel>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

#include "app/dialogs/mydialog.h"

class QLabel;
class QPushButton;
class QTableView;
class TreeToolJobs;

namespace dpa {
enum class TreeError : int;
}

class DPAVerifyTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using Errors = std::map<dpa::TreeError, uint64_t>;
    explicit DPAVerifyTableModel(QObject* parent = nullptr);

    void updateData(const Errors& errors);
    // One "name: count" line a row, the names padded to the longest.
    QString getStatsText() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList names;
    Errors errors;
    std::vector<int> rows;
};

class DPAVerifyDlg : public MyDialog {
    Q_OBJECT
public:
    using Errors = DPAVerifyTableModel::Errors;
    // errors null: the dialog verifies the active tree on jobs' thread.
    DPAVerifyDlg(TreeToolJobs& jobs, const Errors* errors, QWidget* parent = nullptr);
    ~DPAVerifyDlg() override;

    void languageChange() override;
    const Errors& findings() const { return errors; }

signals:
    void signalMessage(const QString& text);
    void signalJobDone();

private:
    struct Form {
        QTableView* tableView = nullptr;
        QLabel* infoLabel = nullptr;
        QPushButton* copyBtn = nullptr;
        QPushButton* okBtn = nullptr;
    } ui;

    void buildForm();
    void startJob(TreeToolJobs& jobs);
    void showMessage(const QString& text);
    void jobDone();
    void on_copyBtn_clicked();

    Errors errors;
    DPAVerifyTableModel* model = nullptr;
};
