#pragma once
// "Syzygy Info": the census of the tablebase registry, its tables with their
// files and checksum state, and the checksum pass with its thread count.
#include <memory>

#include "app/dialogs/mydialog.h"

class EgtbFileTableModel;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class QVBoxLayout;
class SyzygyInfoThread;
struct CustomEvent;

class SyzygyInfoDlg : public MyDialog {
    Q_OBJECT
public:
    explicit SyzygyInfoDlg(QWidget* parent = nullptr);
    // A pass still running is stopped after its file and waited for.
    ~SyzygyInfoDlg() override;

    void languageChange() override;

    // Sorts by the header's indicator, resets the model, fits the cells.
    void sortAndResizeTable();
    // Start/Stop and Reset by the state of the pass.
    void updateUI();
    // The census, checksum and checking lines.
    void updateInfo();

    // The pass of the moment; null when none runs or finishes.
    SyzygyInfoThread* checksumThread() const { return thread.get(); }
    EgtbFileTableModel* tableModel() const { return model.get(); }

public slots:
    void on_checksumStartBtn_clicked(bool checked);
    void on_checksumResetBtn_clicked(bool checked);

private:
    struct Form {
        QVBoxLayout* verticalLayout = nullptr;
        QLabel* infoLabel = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        QLabel* checksumCoreLabel = nullptr;
        QSpinBox* checksumCoreSpinBox = nullptr;
        QPushButton* checksumStartBtn = nullptr;
        QPushButton* checksumResetBtn = nullptr;
        QTableView* tableView = nullptr;
    } ui;

    void buildForm();
    void refreshModel();
    void passFinished();
    void onCustomEvent(const CustomEvent& event);

    std::unique_ptr<EgtbFileTableModel> model;
    std::unique_ptr<SyzygyInfoThread> thread;
};
