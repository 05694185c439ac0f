#include "app/windowdialogs/openurlitem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include "app/windowdialogs/livegamemng.h"
#include "uikit/icons/iconlookup.h"

OpenUrlItem::OpenUrlItem(LiveGameMng* mng, QWidget* parent)
    : QWidget(parent)
    , mng(mng)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);

    removeBtn = new QToolButton(this);
    removeBtn->setObjectName("removeBtn");
    removeBtn->setIcon(IconLookup::icon(":/stop@2x.png"));
    label = new QLabel(this);
    label->setObjectName("label");
    infoLabel = new QLabel(this);
    infoLabel->setObjectName("infoLabel");
    infoLabel->setMinimumWidth(40);
    timeLeftLabel = new QLabel(this);
    timeLeftLabel->setObjectName("timeLeftLabel");
    timeLeftLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timeLeftLabel->setMinimumWidth(30);
    spinBox = new QSpinBox(this);
    spinBox->setObjectName("spinBox");
    spinBox->setRange(1, 999);
    nowBtn = new QToolButton(this);
    nowBtn->setObjectName("nowBtn");
    nowBtn->setStyleSheet("color:white;background-color:darkgreen");
    urlLabel = new QLabel(this);
    urlLabel->setObjectName("urlLabel");
    urlLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    urlLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    for (QWidget* w : {static_cast<QWidget*>(removeBtn), static_cast<QWidget*>(label), static_cast<QWidget*>(infoLabel),
                       static_cast<QWidget*>(timeLeftLabel), static_cast<QWidget*>(spinBox), static_cast<QWidget*>(nowBtn),
                       static_cast<QWidget*>(urlLabel)}) {
        layout->addWidget(w);
    }
    retranslate();

    connect(removeBtn, &QToolButton::clicked, this, &OpenUrlItem::on_removeBtn_clicked);
    connect(nowBtn, &QToolButton::clicked, this, &OpenUrlItem::on_nowBtn_clicked);
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int seconds) { this->mng->updateInterval(url, seconds); });
}

void OpenUrlItem::retranslate()
{
    removeBtn->setToolTip(tr("stop and remove"));
    label->setText(tr("Updated:"));
    timeLeftLabel->setToolTip(tr("time left"));
    spinBox->setSuffix(tr(" s"));
    spinBox->setToolTip(tr("update period"));
    nowBtn->setText(tr("now"));
    nowBtn->setToolTip(tr("download now"));
}

void OpenUrlItem::setup(const QString& address)
{
    url = address;
    updateUi();
}

void OpenUrlItem::updateUi()
{
    const LiveGameRecord record = mng->_get(url);
    if (record.url.isEmpty()) return;

    urlLabel->setText(record.url);
    static const char* const colours[] = {nullptr, "blue", "darkGreen", "red"};
    if (record.status >= liveGameDownloading && record.status <= liveGameFailed) {
        urlLabel->setStyleSheet(QString("QLabel{color: %1}").arg(colours[record.status]));
    }

    for (QWidget* w : {static_cast<QWidget*>(removeBtn), static_cast<QWidget*>(nowBtn), static_cast<QWidget*>(spinBox),
                       static_cast<QWidget*>(timeLeftLabel), static_cast<QWidget*>(infoLabel)}) {
        w->setVisible(record.live);
    }
    if (!record.live) return;
    {
        const QSignalBlocker blocker(spinBox);
        spinBox->setValue(record.interval);
    }
    infoLabel->setText(QString("%1").arg(record.updateCount));
    timeLeftLabel->setText(QString("%1 /").arg(qMax(0, record.timeLeft)));
}

void OpenUrlItem::on_removeBtn_clicked(bool)
{
    mng->remove(url);
}

void OpenUrlItem::on_nowBtn_clicked(bool)
{
    mng->downloadNow(url);
}
