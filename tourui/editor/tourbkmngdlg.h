#pragma once
// The playing file and its backup copies: read all copies for their details
// (a job that works on copies of the rows and hands each filled one to the
// GUI thread), load one as the current tournament, delete one or all. The
// playing file itself is listed with the live figures and is neither loaded
// nor deleted here.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "app/dialogs/mydialog.h"
#include "game/tourmng/tourfilemng.h"
#include "uikit/jobs/jobthread.h"
#include "uikit/models/myabstracttablemodel.h"

class QLabel;
class QPushButton;
class QTableView;

class TourBkMngTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    TourBkMngTableModel(quorvel::TourBackupMng* backups, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    quorvel::TourBackupMng* backups;
};

class TourBkMngDlg : public MyDialog {
    Q_OBJECT
public:
    explicit TourBkMngDlg(QWidget* parent);
    // Stops the analysis and waits for it: the job must not outlive the list.
    ~TourBkMngDlg() override;

    void setupUI() override;
    int getASelectionRow() const;
    void loadTourAtRow(int row);

    bool busy = false;
    quorvel::TourBackupMng backups;
    TourBkMngTableModel* model = nullptr;

    void languageChange() override;

signals:
    // Once the analysis has handed over its last row.
    void signalAnalysisFinished();

private slots:
    void on_analyseBtn_clicked();
    void on_loadBtn_clicked();
    void on_removeBtn_clicked();
    void on_removeAllBtn_clicked();

private:
    struct Form {
        QLabel* infoLabel = nullptr;
        QPushButton* analyseBtn = nullptr;
        QPushButton* loadBtn = nullptr;
        QPushButton* removeBtn = nullptr;
        QPushButton* removeAllBtn = nullptr;
        QTableView* tableView = nullptr;
    } ui;

    void buildForm();
    void sortByHeader();
    bool isPlayingFileRow(int row) const;
    // On the GUI thread: the figures of the copies analysed so far.
    void takeAnalysed();
    void analysisEnded();

    std::shared_ptr<std::atomic<bool>> keepAnalysing;
    // Filled copies on their way from the job to the GUI thread.
    std::mutex analysedMutex;
    std::vector<quorvel::TourFileRecord> analysed;
    JobThread analysis;
};
