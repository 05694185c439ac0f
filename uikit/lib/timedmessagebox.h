#pragma once
// A message box that counts down once a second and then presses its default
// button by itself.
#include <QMessageBox>
#include <QTimer>

class TimedMessageBox : public QMessageBox {
    Q_OBJECT
public:
    // text holds "%1" where the seconds left go; one button should carry
    // QMessageBox::Default, the one the countdown presses.
    TimedMessageBox(int timeoutSeconds, const QString& title, const QString& text, QMessageBox::Icon icon,
                    int button0, int button1, int button2, QWidget* parent = nullptr,
                    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    QString textTemplate;
    int secondsLeft = 0;
    QTimer timer;

public slots:
    void tick();

protected:
    void showEvent(QShowEvent* event) override;
};
