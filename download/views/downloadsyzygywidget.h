#pragma once
// The Syzygy tab: the tables with their state, choices by men count or by
// rank, a summary line, and Start/Stop of the Syzygy downloader. The choice
// lives in the registry; the kind boxes and chosen tables are kept in
// "quorvelsyzygydownload.json".
#include "uikit/widgets/basicwidget.h"

class DownloadSyzygyTableModel;
class PathEditWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

class DownloadSyzygyWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit DownloadSyzygyWidget(QWidget* parent = nullptr);
    ~DownloadSyzygyWidget() override;

    void loadJson();
    void saveJson();
    void updateUI();
    void updateInfo();
    static void selectEgtbs(int men);
    static void selectTop7Men(int count);
    static void deselectAllEgtbs();
    void languageChange() override;

public slots:
    void on_startBtn_clicked(bool checked = false);

private:
    struct Form {
        QLabel* sourceLabel = nullptr;
        QComboBox* comboBox = nullptr;
        QLabel* concurrencyLabel = nullptr;
        QSpinBox* spinBox = nullptr;
        QLabel* foldersLabel = nullptr;
        PathEditWidget* egtbPathEditWidget = nullptr;
        QLabel* showLabel = nullptr;
        QCheckBox* checkBox[5] = {};
        QCheckBox* showDowloadedCheckBox = nullptr;
        QTableView* tableView = nullptr;
        QLabel* infoLabel = nullptr;
        QLabel* messageLabel = nullptr;
        QLabel* selectLabel = nullptr;
        QComboBox* selectComboBox = nullptr;
        QCheckBox* rtbwCheckBox = nullptr;
        QCheckBox* rtbzCheckBox = nullptr;
        QPushButton* startBtn = nullptr;
    } ui;
    void buildForm();
    void selectionChosen(int index);
    void reset();

    DownloadSyzygyTableModel* model = nullptr;
    int shownSelection = 0;
};
