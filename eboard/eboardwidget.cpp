/*
 * Lays out the panel, lists the local Bluetooth adapters once, and drives a DeviceBase from the
 * connect button. Messages from the device are passed on through the panel's own signalMessage,
 * which the constructor ties to infoLabel, so the panel's errors and the device's share one line.
 * The button's text is never set from a signal's content: updateUI asks the device for its state
 * each time.
 */
#include "eboard/eboardwidget.h"

#include <QBluetoothLocalDevice>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "eboard/chessupwidget.h"
#include "eboard/devicebase.h"
#include "panels/boardview/boardviews.h"
#include "uikit/lib/uilib.h"

EBoardWidget::EBoardWidget(QWidget* parent) : PanelWidget(parent)
{
    setObjectName("EBoardWidget");
    buildForm();
    // Connected before the adapter check below, so that its error already reaches infoLabel.
    connect(this, &EBoardWidget::signalMessage, this,
            [this](const QString& text, MsgType type) { UiLib::showMsg(ui.infoLabel, text, type); });

    // Row i of adapterComboBox stands for adapters[i]; adapterItemText and on_connectBtn_clicked
    // both rely on that, so the list and the rows must change together.
    adapters = QBluetoothLocalDevice::allDevices();
    if (adapters.size() > 1) {
        ui.localAdapterWidget->show();
        // The rows are added empty because languageChange only rewrites rows that exist; it fills
        // them in below.
        for (int i = 0; i < adapters.size(); i++) ui.adapterComboBox->addItem(QIcon(), QString());
        ui.adapterComboBox->setCurrentIndex(0);
    } else {
        ui.localAdapterWidget->hide();
    }
    languageChange();
    if (adapters.isEmpty()) emit signalMessage(tr("Error: Local Bluetooth adapter is not found!"), MsgType::error);
    updateUI();
}

EBoardWidget::~EBoardWidget()
{
    // Created without a parent, so it is freed here, and is null if the button was never clicked.
    // The child widgets still exist at this point, so a signal raised while the link is dropped
    // still finds its button and label.
    delete deviceBase;
}

void EBoardWidget::buildForm()
{
    setWindowTitle(QString());
    auto* top = named<QVBoxLayout>(this, "verticalLayout_3");
    ui.splitter = named<QSplitter>(this, "splitter", Qt::Horizontal);
    ui.splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    top->addWidget(ui.splitter);

    auto* left = named<QWidget>(ui.splitter, "layoutWidget");
    auto* leftLayout = named<QVBoxLayout>(left, "verticalLayout");
    leftLayout->setContentsMargins(0, 0, 0, 0);

    auto* firstRow = new QHBoxLayout;
    firstRow->setObjectName(QStringLiteral("horizontalLayout"));
    ui.connectLabel = named<QLabel>(left, "connectLabel");
    ui.connectLabel->setMinimumSize(20, 20);
    firstRow->addWidget(ui.connectLabel);
    ui.comboBox = named<QComboBox>(left, "comboBox");
    ui.comboBox->setMinimumWidth(120);
    // A placeholder row: setItemText(0, ...) in languageChange has no effect on a row that does
    // not exist.
    ui.comboBox->addItem(QString());
    firstRow->addWidget(ui.comboBox);
    ui.connectBtn = named<QToolButton>(left, "connectBtn");
    ui.connectBtn->setMinimumWidth(50);
    firstRow->addWidget(ui.connectBtn);
    ui.briefLabel = named<QLabel>(left, "briefLabel");
    QFont italic = ui.briefLabel->font();
    italic.setItalic(true);
    ui.briefLabel->setFont(italic);
    firstRow->addWidget(ui.briefLabel);
    firstRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    leftLayout->addLayout(firstRow);

    auto* secondRow = new QHBoxLayout;
    secondRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    // Holds the adapter label and list together, so the constructor can show or hide both with one
    // call.
    ui.localAdapterWidget = named<QWidget>(left, "localAdapterWidget");
    ui.localAdapterWidget->setMinimumHeight(30);
    auto* adapterRow = named<QHBoxLayout>(ui.localAdapterWidget, "horizontalLayout_3");
    adapterRow->setContentsMargins(0, 0, 0, 0);
    ui.label_2 = named<QLabel>(ui.localAdapterWidget, "label_2");
    adapterRow->addWidget(ui.label_2);
    ui.adapterComboBox = named<QComboBox>(ui.localAdapterWidget, "adapterComboBox");
    ui.adapterComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    adapterRow->addWidget(ui.adapterComboBox);
    adapterRow->addSpacerItem(new QSpacerItem(330, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    secondRow->addWidget(ui.localAdapterWidget);
    leftLayout->addLayout(secondRow);

    ui.chessUpWidget = named<ChessUpWidget>(left, "chessUpWidget");
    ui.chessUpWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui.chessUpWidget->setMinimumSize(100, 100);
    leftLayout->addWidget(ui.chessUpWidget);

    auto* right = named<QWidget>(ui.splitter, "layoutWidget1");
    auto* rightLayout = named<QVBoxLayout>(right, "verticalLayout_2");
    rightLayout->setContentsMargins(0, 0, 0, 0);
    ui.label = named<QLabel>(right, "label");
    rightLayout->addWidget(ui.label);
    ui.widget = named<EmbededBoardViewWidget>(right, "widget");
    ui.widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui.widget->setMinimumSize(100, 100);
    rightLayout->addWidget(ui.widget);

    // Added to the outer layout rather than to a splitter pane, so the message line spans the full
    // width below both.
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    top->addWidget(ui.infoLabel);

    connect(ui.connectBtn, &QToolButton::clicked, this, &EBoardWidget::on_connectBtn_clicked);
}

QString EBoardWidget::adapterItemText(int index) const
{
    // The first adapter is called "Default" and the others count from 2: index 0 gives "Default"
    // and index 1 gives "2", each followed by the adapter's address.
    const QString name = index == 0 ? tr("Default") : QString::number(index + 1);
    return QStringLiteral("%1 %2").arg(name, adapters.at(index).address().toString());
}

void EBoardWidget::languageChange()
{
    ui.comboBox->setItemText(0, tr("Chess Up"));
    ui.briefLabel->setText(tr("connect via Bluetooth"));
    ui.label_2->setText(tr("Bluetooth adapter:"));
    ui.label->setText(tr("TextLabel"));
    for (int i = 0; i < ui.adapterComboBox->count(); i++) ui.adapterComboBox->setItemText(i, adapterItemText(i));
    // The button's text depends on the device's state as well as the language, so it is redone
    // there.
    updateUI();
}

void EBoardWidget::updateUI()
{
    QString text = tr("Connect");
    if (deviceBase) {
        // Scanning is tested first because a scan runs on after the board is found. With a
        // 15-second scan and a board found after 3 seconds, the button keeps "Searching..." until
        // the scan ends and only then shows "Connected".
        if (deviceBase->isScanning()) {
            text = tr("Searching...");
        } else if (deviceBase->isConnected()) {
            text = tr("Connected");
        }
    }
    ui.connectBtn->setText(text);
}

void EBoardWidget::on_connectBtn_clicked(bool)
{
    // Made once and kept, so the signals are connected a single time; later clicks only restart
    // the search on the same object.
    if (!deviceBase) {
        deviceBase = new DeviceBase;
        connect(deviceBase, &DeviceBase::signalMessage, this, &EBoardWidget::signalMessage);
        connect(deviceBase, &DeviceBase::signalScanningChanged, this, &EBoardWidget::updateUI);
        // A dropped or failed connection turns the button back to "Connect".
        connect(deviceBase, &DeviceBase::signalDevicesChanged, this, &EBoardWidget::updateUI);
    }
    // Stays null when no adapter was listed. The search is still tried then, on the system's
    // default adapter, and DeviceBase reports the outcome.
    QBluetoothAddress adapter;
    if (adapters.size() == 1) {
        adapter = adapters.first().address();
    } else if (adapters.size() > 1) {
        // currentIndex() is -1 when no row is selected, which would be out of range for at().
        adapter = adapters.at(qMax(0, ui.adapterComboBox->currentIndex())).address();
    }
    deviceBase->startSearch(adapter);
}
