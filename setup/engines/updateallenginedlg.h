#pragma once
// Runs every configured engine once so that its option list is refreshed
// from what it reports, a chosen number at a time.
#include "app/dialogs/mydialog.h"
#include <vector>

#include "engine/detect/jsonmaker.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

class UpdateAllEngineDlg : public MyDialog {
    Q_OBJECT
public:
    explicit UpdateAllEngineDlg(QWidget* parent = nullptr);
    // Stops the job before anything of the dialog goes, so no callback can
    // reach a half-destroyed dialog.
    ~UpdateAllEngineDlg() override;

    void updateUI();
    void languageChange() override;

    // The last concurrency chosen in this run of the program.
    static int lastConcurrency;

    bool running = false;
    int doneCount = 0;
    int totalCount = 0;

signals:
    void requestUpdateProgress(int done, int total);

public slots:
    void on_updateBtn_clicked(bool checked = false);

private:
    struct Form {
        QLabel* label = nullptr;
        QLabel* label_2 = nullptr;
        QSpinBox* spinBox = nullptr;
        QLabel* infoLabel = nullptr;
        QProgressBar* progressBar = nullptr;
        QPushButton* updateBtn = nullptr;
    } ui;

    void buildForm();

    void onProgress(int done, int total);
    void onResults(std::vector<quorvel::Config> results);
    void onCompleted();

    quorvel::JsonMaker job;
};
