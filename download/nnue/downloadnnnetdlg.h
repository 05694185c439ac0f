#pragma once
// Gives an engine its network file (".nnue"): lists the networks of a
// folder, fetches one by name from the engine project's network host, and
// writes the chosen file's path into the engine's network option.
#include <memory>

#include "app/dialogs/mydialog.h"

namespace quorvel {
class Config;
class Option;
}  // namespace quorvel

class DownloadItem;
class DownloadNNUETableModel;
class PathEditWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

class DownloadNNNetDlg : public MyDialog {
    Q_OBJECT
public:
    DownloadNNNetDlg(quorvel::Config* config, quorvel::Option* option, bool autoClose, QWidget* parent = nullptr);
    ~DownloadNNNetDlg() override;

    void setupUI() override;
    void updateNNUEFiles(bool selectCurrent);
    void updateConfig();
    QString fullPath() const;
    QString networkFolder() const;
    // A name the dialog fetches: a plain file name ending in ".nnue".
    static bool isNetworkFileName(const QString& name);

    void languageChange() override;

signals:
    void signalShowMsg(const QString& text, bool error);

public slots:
    void on_dlBtn_clicked(bool checked = false);

private:
    struct Form {
        QCheckBox* useNNUECheckBox = nullptr;
        QLabel* hintLabel = nullptr;
        QLabel* nameLabel = nullptr;
        QLineEdit* lineEdit = nullptr;
        QPushButton* dlBtn = nullptr;
        QLabel* infoLabel = nullptr;
        QLabel* folderLabel = nullptr;
        QRadioButton* sfFolderRB = nullptr;
        QRadioButton* specificFolderRB = nullptr;
        QLabel* spLabel = nullptr;
        PathEditWidget* pathEditWidget = nullptr;
        QLabel* tableLabel = nullptr;
        QTableView* tableView = nullptr;
        QLabel* infoLabel2 = nullptr;
    } ui;
    void buildForm();
    void downloadCompleted(bool ok);
    bool filePresent() const;

    QString engineFolder;
    quorvel::Config* config;
    quorvel::Option* option;
    bool autoClose;
    std::unique_ptr<DownloadItem> download;
    DownloadNNUETableModel* model = nullptr;
};
