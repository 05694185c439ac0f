#pragma once
// The status strip of long jobs: a stop button, a progress bar and a message.
#include <QWidget>

#include "uikit/lib/uilib.h"

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

class InfoBar : public QWidget {
    Q_OBJECT
public:
    explicit InfoBar(QWidget* parent = nullptr);

    void showProgress(bool show, int percent);
    // A job's report: the bar shows done of total; a finished bar goes
    // 2000 ms after the last report.
    void showJobProgress(long long done, long long total, bool finished);
    void showStopBtn(bool show);

private:
    struct Form {
        QToolButton* stopBtn = nullptr;
        QProgressBar* progressBar = nullptr;
        QLabel* label = nullptr;
    } ui;

    QTimer* hideTimer = nullptr;

signals:
    void signalStopBtnClicked();
    // Both may be emitted on any thread.
    void signalHideAll();
    void signalShowProgressBar(bool show);

public slots:
    void on_stopBtn_clicked(bool checked);
    void hidenAll();
    // An empty text hides the label and leaves the bar as it is.
    void showMsg(const QString& text, MsgType type = MsgType::success);
};
