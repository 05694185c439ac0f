#pragma once
// Shown at start-up after repeated unclean exits: the program runs without
// its saved configuration; the user may look at the configuration folder,
// quit, or go on.
#include <QDialog>

class QLabel;
class QPushButton;

class CrashDlg : public QDialog {
    Q_OBJECT
public:
    explicit CrashDlg(QWidget* parent = nullptr);
    ~CrashDlg() override;

    void languageChange();

public slots:
    void on_visitCfgFolderBtn_clicked(bool checked = false);
    void on_restartBtn_clicked(bool checked = false);
    void on_closeBtn_clicked(bool checked = false);

private:
    struct Form {
        QLabel* label = nullptr;
        QLabel* label_2 = nullptr;
        QPushButton* visitCfgFolderBtn = nullptr;
        QLabel* label_4 = nullptr;
        QLabel* helpLabel = nullptr;
        QPushButton* restartBtn = nullptr;
        QLabel* label_3 = nullptr;
        QPushButton* closeBtn = nullptr;
        QLabel* label_5 = nullptr;
    } ui;

    void buildForm();
    void changeEvent(QEvent* event) override;
};
