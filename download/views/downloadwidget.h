#pragma once
// One tab of the download dialog: the items of one purpose with their status
// cells, the folder they are saved to and whether they are added after.
#include "app/dialogs/thewidgetdialog.h"
#include "download/core/downloaditem.h"

class DownloadTableModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;

class DownloadWidget : public TheWidgetDialog {
    Q_OBJECT
public:
    explicit DownloadWidget(QWidget* parent = nullptr);
    ~DownloadWidget() override;

    void setPurpose(DownloadPurpose purpose);
    void read();
    void save();
    void setupUI() override;
    void showInfo(const QString& text, bool isError);
    void sortAndResizeMoveStatsTable(DownloadPurpose purpose);
    void refreshTable();
    void languageChange() override;

    DownloadPurpose purpose() const;

private:
    struct Form {
        QTableView* tableView = nullptr;
        QLabel* infoLabel = nullptr;
        QLabel* saveLabel = nullptr;
        QLineEdit* saveFolderLineEdit = nullptr;
        QPushButton* browserBtn = nullptr;
        QCheckBox* autoAddCheckBox = nullptr;
    } ui;
    void buildForm();
    void showListState();

    DownloadTableModel* model = nullptr;
};
