#pragma once
// Asks another computer of the local network to log out, to quit the
// program or to shut down; that computer's user is asked before it acts.
#include "app/dialogs/mydialog.h"

class QPushButton;

class NetRemoteActDlg : public MyDialog {
    Q_OBJECT
public:
    NetRemoteActDlg(const QString& userNick, QWidget* parent);

    void languageChange() override;
    // 0 log out, 1 quit, 2 shut down.
    void remoteCommand(int action);

public slots:
    void on_logoutBtn_clicked(bool checked = false);
    void on_quitBtn_clicked(bool checked = false);
    void on_shutdownBtn_clicked(bool checked = false);
    void on_cancelBtn_clicked(bool checked = false);

private:
    struct Form {
        QPushButton* logoutBtn = nullptr;
        QPushButton* quitBtn = nullptr;
        QPushButton* shutdownBtn = nullptr;
        QPushButton* cancelBtn = nullptr;
    } ui;
    void buildForm();

    QString userNick;
    QString userDisplayName;
};
