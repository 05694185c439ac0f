/*
 * Shows one entry of the game list as a row of widgets and sends the user's clicks and period
 * changes back to the list. The row keeps only the address, which is its key: updateUi looks the
 * record up by it each time, and the handlers pass it to the LiveGameMng. setup() therefore has to
 * come before the row can show or change anything.
 */
#include "app/windowdialogs/openurlitem.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include "app/windowdialogs/livegamemng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/formrows.h"

OpenUrlItem::OpenUrlItem(LiveGameMng* mng, QWidget* parent)
    : QWidget(parent)
    , mng(mng)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);

    ui.removeBtn = new QToolButton(this);
    ui.removeBtn->setObjectName("removeBtn");
    ui.removeBtn->setIcon(IconLookup::icon(":/stop@2x.png"));
    ui.label = new QLabel(this);
    ui.label->setObjectName("label");
    ui.infoLabel = new QLabel(this);
    ui.infoLabel->setObjectName("infoLabel");
    ui.infoLabel->setMinimumWidth(40);
    ui.timeLeftLabel = new QLabel(this);
    ui.timeLeftLabel->setObjectName("timeLeftLabel");
    ui.timeLeftLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui.timeLeftLabel->setMinimumWidth(30);
    ui.spinBox = new QSpinBox(this);
    ui.spinBox->setObjectName("spinBox");
    ui.spinBox->setRange(1, 999);
    ui.nowBtn = new QToolButton(this);
    ui.nowBtn->setObjectName("nowBtn");
    ui.nowBtn->setStyleSheet("color:white;background-color:darkgreen");
    ui.urlLabel = new QLabel(this);
    ui.urlLabel->setObjectName("urlLabel");
    ui.urlLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui.urlLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    formrows::add(layout, {ui.removeBtn, ui.label, ui.infoLabel, ui.timeLeftLabel, ui.spinBox, ui.nowBtn, ui.urlLabel});
    languageChange();

    connect(ui.removeBtn, &QToolButton::clicked, this, &OpenUrlItem::on_removeBtn_clicked);
    connect(ui.nowBtn, &QToolButton::clicked, this, &OpenUrlItem::on_nowBtn_clicked);
    // url is read when the signal fires, not when it is connected, so the address given later by
    // setup() is the one used.
    connect(ui.spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int seconds) { this->mng->updateInterval(url, seconds); });
}

// The counters and the address are left out here: they are data, which updateUi writes.
void OpenUrlItem::languageChange()
{
    ui.removeBtn->setToolTip(tr("stop and remove"));
    ui.label->setText(tr("Updated:"));
    ui.timeLeftLabel->setToolTip(tr("time left"));
    ui.spinBox->setSuffix(tr(" s"));
    ui.spinBox->setToolTip(tr("update period"));
    ui.nowBtn->setText(tr("now"));
    ui.nowBtn->setToolTip(tr("download now"));
}

void OpenUrlItem::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) languageChange();
}

void OpenUrlItem::setup(const QString& address)
{
    // The address has to be stored first, as updateUi finds the record by it.
    url = address;
    updateUi();
}

void OpenUrlItem::updateUi()
{
    const LiveGameRecord record = mng->_get(url);
    // A record without an address counts as not found, and the row keeps what it showed before.
    if (record.url.isEmpty()) return;

    ui.urlLabel->setText(record.url);
    // The status is the index, so the colours must stay in the order of the status values; index
    // 2, for example, gives "QLabel{color: darkGreen}". The null entry must not be reached, and a
    // status outside the checked range leaves the last colour.
    static const char* const colours[] = {nullptr, "blue", "darkGreen", "red"};
    if (record.status >= liveGameDownloading && record.status <= liveGameFailed) {
        ui.urlLabel->setStyleSheet(QString("QLabel{color: %1}").arg(colours[record.status]));
    }

    for (QWidget* w : {static_cast<QWidget*>(ui.removeBtn), static_cast<QWidget*>(ui.nowBtn), static_cast<QWidget*>(ui.spinBox),
                       static_cast<QWidget*>(ui.timeLeftLabel), static_cast<QWidget*>(ui.infoLabel)}) {
        w->setVisible(record.live);
    }
    // The counters and the period are hidden for a game that is not live, so they need no values.
    if (!record.live) return;
    {
        // Without the blocker, setValue would emit valueChanged and call updateInterval, back into
        // the list while it may be holding its mutex.
        const QSignalBlocker blocker(ui.spinBox);
        ui.spinBox->setValue(record.interval);
    }
    ui.infoLabel->setText(QString("%1").arg(record.updateCount));
    // A negative time left is shown as 0. With 12 s left of a 60 s period the row reads "12 /" and
    // then "60 s" in the spin box.
    ui.timeLeftLabel->setText(QString("%1 /").arg(qMax(0, record.timeLeft)));
}

void OpenUrlItem::on_removeBtn_clicked(bool)
{
    mng->remove(url);
}

void OpenUrlItem::on_nowBtn_clicked(bool)
{
    mng->downloadNow(url);
}
