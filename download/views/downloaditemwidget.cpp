/*
 * Shows one download item as a button, a text and a progress bar, and turns button clicks into
 * actions on the item. setupUI derives the look from the item's status; it runs after a click and
 * when the item signals completion, while showPercent moves the bar in between. clicked picks its
 * action from the same status that chose the button's text.
 */
#include "download/views/downloaditemwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include "download/core/downloaditem.h"
#include "uikit/events/customeventmng.h"
#include "uikit/settings/settings.h"

// A null item is allowed: no item signals are connected, and setupUI and clicked return at once.
// The constructor does not call setupUI, so the cell matches the status only after the first call.
DownloadItemWidget::DownloadItemWidget(DownloadItem* item_, QWidget* parent)
    : BasicWidget(parent, 0, QColor(Qt::white)), item(item_)
{
    buildForm();
    languageChange();
    connect(ui.toolButton, &QToolButton::clicked, this, &DownloadItemWidget::clicked);
    if (item) {
        connect(item, &DownloadItem::signalPercent, this, &DownloadItemWidget::showPercent);
        connect(item, &DownloadItem::signalDownloadCompleted, this, &DownloadItemWidget::setupUI);
    }
}

DownloadItemWidget::~DownloadItemWidget()
{
    // The item may already point to another cell, so the pointer is cleared only if it still names
    // this one.
    if (item && item->widget == this) item->widget = nullptr;
}

void DownloadItemWidget::buildForm()
{
    setObjectName("DownloadItemWidget");
    resize(234, 30);
    setMinimumSize(200, 30);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 0, 0);
    ui.toolButton = new QToolButton(this);
    ui.toolButton->setObjectName("toolButton");
    ui.label = new QLabel(this);
    ui.label->setObjectName("label");
    ui.label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    ui.label->setOpenExternalLinks(true);
    ui.progressBar = new QProgressBar(this);
    ui.progressBar->setObjectName("progressBar");
    ui.progressBar->setRange(0, 100);
    row->addWidget(ui.toolButton);
    row->addWidget(ui.label);
    row->addWidget(ui.progressBar, 1);
}

void DownloadItemWidget::languageChange()
{
    ui.toolButton->setText(tr("Download"));
    ui.label->setText("Error");
}

void DownloadItemWidget::showPercent(int percent)
{
    ui.progressBar->show();
    // A percent outside 0 to 100, such as -1, still shows the bar but leaves its value.
    if (percent >= 0 && percent <= 100) ui.progressBar->setValue(percent);
}

void DownloadItemWidget::showInfo(const QString& text, bool isError)
{
    ui.label->setText(text);
    ui.label->setVisible(!text.isEmpty());
    ui.label->setStyleSheet(isError ? "QLabel{color:red;}" : "QLabel{color:black;}");
}

void DownloadItemWidget::setupUI()
{
    if (!item) return;
    // Undoes what an earlier status left behind, such as a hidden button, before the switch
    // applies the current one.
    ui.toolButton->setText(tr("Download"));
    ui.toolButton->show();
    ui.progressBar->hide();
    ui.label->setToolTip(QString());
    switch (item->status) {
    case DownloadStatus::downloaded:
        if (item->purpose == DownloadPurpose::database || item->purpose == DownloadPurpose::book)
            ui.toolButton->setText(tr("Show"));
        else
            ui.toolButton->hide();
        showInfo("Downloaded", false);
        break;
    case DownloadStatus::downloading:
        ui.toolButton->setText(tr("Stop"));
        ui.label->hide();
        ui.progressBar->show();
        break;
    case DownloadStatus::error:
        showInfo("Error", false);
        ui.label->setToolTip(item->lastError);
        break;
    default:
        ui.label->hide();
        break;
    }
    // A program without a published checksum is not offered.
    if (item->needsChecksum() && item->status != DownloadStatus::downloaded) {
        // Has to follow the switch, since it overrides it: the button is hidden again, and
        // showInfo brings back a label that the default branch hid.
        ui.toolButton->hide();
        showInfo(tr("no checksum"), false);
    }
}

void DownloadItemWidget::clicked()
{
    if (!item) return;
    switch (item->status) {
    case DownloadStatus::downloaded:
        if ((item->purpose == DownloadPurpose::database || item->purpose == DownloadPurpose::book) &&
            !item->out.isEmpty() && Settings::instance) {
            const bool isDb = item->purpose == DownloadPurpose::database;
            (isDb ? Settings::instance->dbNameList : Settings::instance->bookNameList).appendPath(item->out, true);
            // Sent after the path has entered the settings' list of databases or books.
            CustomEventMng::doEmitCustomEvent(isDb ? CustomEventType::openDatabase : CustomEventType::openBook,
                                              item->out);
        }
        break;
    case DownloadStatus::downloading:
        item->doStopDownloading();
        break;
    // Covers a failed download too, so a click after an error tries again.
    default:
        item->doDownload();
        break;
    }
    setupUI();
}
