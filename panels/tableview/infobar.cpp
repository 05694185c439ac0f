/*
 * Shows the state of a long job and passes the user's wish to stop it on as a signal. Job reports
 * go through showJobProgress, which drives showProgress and a single-shot timer that takes the bar
 * away after the job ends. The hide and show signals are connected to widgets as receivers, so one
 * emitted on another thread is queued to the widget's own thread.
 */
#include "panels/tableview/infobar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include "uikit/icons/iconlookup.h"

InfoBar::InfoBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("InfoBar");
    resize(920, 30);
    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 0, 0);

    ui.stopBtn = new QToolButton(this);
    ui.stopBtn->setObjectName("stopBtn");
    ui.stopBtn->setIcon(IconLookup::icon(":/stop@2x.png"));
    layout->addWidget(ui.stopBtn);

    ui.progressBar = new QProgressBar(this);
    ui.progressBar->setObjectName("progressBar");
    ui.progressBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui.progressBar->setMinimumWidth(200);
    ui.progressBar->setValue(0);
    layout->addWidget(ui.progressBar);

    ui.label = new QLabel(this);
    ui.label->setObjectName("label");
    ui.label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui.label->setStyleSheet("color:darkgreen");
    layout->addWidget(ui.label);

    connect(ui.stopBtn, &QToolButton::clicked, this, &InfoBar::on_stopBtn_clicked);
    connect(this, &InfoBar::signalHideAll, this, &InfoBar::hidenAll);
    connect(this, &InfoBar::signalShowProgressBar, ui.progressBar, &QWidget::setVisible);

    hideTimer = new QTimer(this);
    hideTimer->setSingleShot(true);
    hideTimer->setInterval(2000);
    // Only the progress bar goes; the strip, its message and its button stay. The 100 is unused
    // when hiding.
    connect(hideTimer, &QTimer::timeout, this, [this] { showProgress(false, 100); });
}

void InfoBar::showJobProgress(long long done, long long total, bool finished)
{
    // A new report cancels a pending hide, so a job started within the two seconds keeps its bar.
    hideTimer->stop();
    // 50 of 200 gives 25 percent; a total of 0 cannot be divided by, so it leaves the bar alone.
    if (total > 0) showProgress(true, static_cast<int>(done * 100 / total));
    if (finished) hideTimer->start();
}

void InfoBar::showMsg(const QString& text, MsgType type)
{
    if (!text.isEmpty()) show();
    UiLib::showMsg(ui.label, text, type);
}

void InfoBar::showProgress(bool show, int percent)
{
    if (show) this->show();
    ui.progressBar->setVisible(show);
    if (show) ui.progressBar->setValue(percent);
}

void InfoBar::showStopBtn(bool show)
{
    if (show) this->show();
    ui.stopBtn->setVisible(show);
    ui.stopBtn->setEnabled(true);
}

void InfoBar::hidenAll()
{
    hide();
}

void InfoBar::on_stopBtn_clicked(bool)
{
    // Stays disabled until showStopBtn enables it again, so repeated clicks send no second
    // request.
    ui.stopBtn->setEnabled(false);
    emit signalStopBtnClicked();
}
