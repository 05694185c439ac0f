#pragma once
// A row of sharing controls for one network user: Share/Stop and the most
// games at once.  No window builds it yet.
#include <QWidget>

class NetUser;
class QLabel;
class QSpinBox;
class QToolButton;

class NetUserCtrlWidget : public QWidget {
    Q_OBJECT
public:
    NetUserCtrlWidget(NetUser* user, QWidget* parent = nullptr);
    void updateUI();

public slots:
    void on_shareBtn_clicked(bool checked = false);

private:
    struct Form {
        QToolButton* shareBtn = nullptr;
        QLabel* label = nullptr;
        QSpinBox* spinBox = nullptr;
    } ui;
    NetUser* user;
};
