#include "ics/ui/icstelnetwidget.h"

#include <QMutexLocker>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ics/telnet/qtelnet.h"
#include "panels/enginelog/plaintextlog.h"
#include "uikit/lib/memcombobox.h"
#include "uikit/lib/uilib.h"

IcsTelnetWidget::IcsTelnetWidget(QWidget* parent) : BasicWidget(parent, 0, Qt::white)
{
    buildForm();
    languageChange();
    if (!telnet) telnet = new QTelnet(nullptr);
    connect(telnet, &QTelnet::stateChanged, this, &IcsTelnetWidget::onStateChanged);
    connect(telnet, &QTelnet::newData, this, qOverload<const char*, int>(&IcsTelnetWidget::addText));
    connect(ui.comboBox, &MemComboBox::command, this, &IcsTelnetWidget::onCommand);
}

IcsTelnetWidget::~IcsTelnetWidget()
{
    if (telnet) {
        telnet->disconnect(this);
        telnet->disconnectFromHost();
    }
}

void IcsTelnetWidget::buildForm()
{
    if (objectName().isEmpty()) setObjectName(QStringLiteral("IcsTelnet"));
    auto layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);
    ui.plainTextEdit = new PlainTextLog(this);
    ui.plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    ui.plainTextEdit->setReadOnly(true);
    ui.plainTextEdit->setFont(QFont(QStringLiteral("Courier New")));
    ui.plainTextEdit->setMaximumBlockCount(maxBlocks);
    ui.plainTextEdit->setStyleSheet(UiLib::transparentPlainTextEditStyleSheet);
    layout->addWidget(ui.plainTextEdit);
    ui.comboBox = new MemComboBox(this);
    ui.comboBox->setObjectName(QStringLiteral("comboBox"));
    ui.comboBox->setEditable(true);
    ui.comboBox->setStyleSheet(UiLib::transparentStyleSheet);
    layout->addWidget(ui.comboBox);
}

void IcsTelnetWidget::languageChange()
{
    ui.comboBox->setToolTip(tr("Enter a command then press enter to send"));
}

void IcsTelnetWidget::onStateChanged(QAbstractSocket::SocketState state)
{
    QString text;
    switch (state) {
    case QAbstractSocket::UnconnectedState: text = tr("Disconnected"); break;
    case QAbstractSocket::HostLookupState: text = tr("Resolve DNS %1").arg(telnet->peerName()); break;
    case QAbstractSocket::ConnectingState: text = tr("Conect to %1").arg(telnet->peerInfo()); break;
    case QAbstractSocket::ConnectedState: text = tr("Conected to %1").arg(telnet->peerInfo()); break;
    case QAbstractSocket::BoundState: text = tr("BoundState"); break;
    case QAbstractSocket::ListeningState: text = tr("ListeningState"); break;
    case QAbstractSocket::ClosingState: text = tr("Closing"); break;
    default: return;
    }
    setStatusText(text, true);
}

void IcsTelnetWidget::setStatusText(const QString& msg, bool onMainWindow)
{
    if (!onMainWindow) return;
    const QByteArray bytes = msg.toLatin1();
    addText(bytes.constData(), bytes.size());
    if (!msg.endsWith('\n')) addText("\n", 1);
}

void IcsTelnetWidget::addText(const char* msg, int count)
{
    if (!msg || count <= 0) return;
    // The text ends at the first NUL.
    int n = 0;
    while (n < count && msg[n] != '\0') n++;
    addText(QString::fromLatin1(msg, n));
}

void IcsTelnetWidget::addText(const QString& msg)
{
    {
        QMutexLocker lock(&mutex);
        ui.plainTextEdit->appendPlainText(msg);
    }
    ui.plainTextEdit->verticalScrollBar()->setValue(ui.plainTextEdit->verticalScrollBar()->maximum());
}

void IcsTelnetWidget::addHtml(const QString& msg)
{
    {
        QMutexLocker lock(&mutex);
        ui.plainTextEdit->appendHtml(msg);
    }
    ui.plainTextEdit->verticalScrollBar()->setValue(ui.plainTextEdit->verticalScrollBar()->maximum());
}

void IcsTelnetWidget::clearAll()
{
    QMutexLocker lock(&mutex);
    ui.plainTextEdit->clear();
}

void IcsTelnetWidget::onCommand(const QString& cmd)
{
    if (!telnet || !telnet->isConnected()) return;
    telnet->sendData(cmd.toLatin1());
    telnet->sendData(QByteArray("\n"));
}
