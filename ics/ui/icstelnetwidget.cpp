/*
 * Shows the text of a telnet session in a log of limited length and sends the commands typed below
 * it. Bytes from the connection are gathered in pending and put into the log together when the
 * flush timer fires; while the widget is hidden they wait there, cut to the last blocks. Other
 * text and markup go in only after the waiting text, which keeps the order of arrival. The code
 * relies on pendingLines being the number of line breaks in pending, so the two are changed
 * together.
 */
#include "ics/ui/icstelnetwidget.h"

#include <QMutexLocker>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "ics/telnet/qtelnet.h"
#include "panels/enginelog/plaintextlog.h"
#include "uikit/lib/memcombobox.h"
#include "uikit/lib/uilib.h"

IcsTelnetWidget::IcsTelnetWidget(QWidget* parent) : BasicWidget(parent, 0, Qt::white)
{
    buildForm();
    languageChange();
    // The first text of a burst starts the timer and later text does not restart it, so a steady
    // stream cannot put off the flush.
    flushTimer.setSingleShot(true);
    flushTimer.setInterval(flushMs);
    connect(&flushTimer, &QTimer::timeout, this, &IcsTelnetWidget::flushPending);
    if (!telnet) telnet = new QTelnet(nullptr);
    connect(telnet, &QTelnet::stateChanged, this, &IcsTelnetWidget::onStateChanged);
    // addText has a form for raw bytes and one for QString; the overload must be named for the
    // connection.
    connect(telnet, &QTelnet::newData, this, qOverload<const char*, int>(&IcsTelnetWidget::addText));
    connect(ui.comboBox, &MemComboBox::command, this, &IcsTelnetWidget::onCommand);
}

IcsTelnetWidget::~IcsTelnetWidget()
{
    if (telnet) {
        // The slots are cut off first, so the state changes caused by closing the connection do
        // not reach a widget that is being destroyed.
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
    // Beyond this number of blocks the log drops its oldest ones; trimPending and flushPending
    // count on the same limit.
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
    // Text not meant for the main window is not shown here.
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
    // Only a view of the caller's bytes; queue copies them into pending before the call returns.
    queue(QLatin1String(msg, n));
}

template <typename Text>
void IcsTelnetWidget::queue(const Text& text)
{
    // Each read is a paragraph of its own, as if appended at once; a busy
    // server's reads are shown together a moment later.
    if (!pending.isEmpty()) {
        // The separator is counted like the breaks inside the text: "a\nb" counts 1, and adding
        // "c\n" makes it 3.
        pending += '\n';
        pendingLines++;
    }
    pending += text;
    pendingLines += int(std::count(text.begin(), text.end(), '\n'));
    // Waiting for twice the limit means a hidden log is trimmed once in many reads, not at each
    // one.
    if (pendingLines > 2 * maxBlocks) trimPending();
    // No timer runs while hidden; showEvent flushes instead.
    if (!flushTimer.isActive() && isVisible()) flushTimer.start();
}

void IcsTelnetWidget::showEvent(QShowEvent* event)
{
    BasicWidget::showEvent(event);
    flushPending();
}

void IcsTelnetWidget::trimPending()
{
    // Only the last blocks would stay in the view anyway.
    int at = pending.size();
    // Steps back from the end over maxBlocks line breaks. With a limit of 3, "a\nb\nc\nd" stops at
    // the break after "a" and keeps "b\nc\nd": three blocks with two breaks, hence the count of
    // maxBlocks - 1 below.
    for (int blocks = 0; blocks < maxBlocks && at > 0; blocks++) at = pending.lastIndexOf('\n', at - 1);
    // There are too few breaks to cut at, so the text stays whole.
    if (at <= 0) return;
    pending.remove(0, at + 1);
    pendingLines = maxBlocks - 1;
}

void IcsTelnetWidget::flushPending()
{
    // The flush can also come from showEvent or addText while the timer is still running.
    flushTimer.stop();
    // A hidden log (another tab in front) keeps its last blocks until it
    // is shown: laying out a full log took a millisecond at every burst.
    if (pending.isEmpty() || !isVisible()) return;
    if (pendingLines >= maxBlocks) trimPending();
    // Blocks number one more than line breaks, so maxBlocks - 1 breaks already fill the log. A
    // text that was just trimmed also lands here.
    const bool whole = pendingLines >= maxBlocks - 1;
    const QString text = pending;
    pending.clear();
    pendingLines = 0;
    if (whole) {
        // The text fills the view: it replaces what is there, which costs
        // less than appending it and dropping as many old blocks.
        QMutexLocker lock(&mutex);
        ui.plainTextEdit->setPlainText(text);
    } else {
        // append takes the lock and scrolls to the end itself, so it is called without the lock
        // held.
        append(text, false);
        return;
    }
    ui.plainTextEdit->verticalScrollBar()->setValue(ui.plainTextEdit->verticalScrollBar()->maximum());
}

void IcsTelnetWidget::append(const QString& msg, bool html)
{
    {
        // The lock covers only the change to the log and is released before the scrolling.
        QMutexLocker lock(&mutex);
        if (html) ui.plainTextEdit->appendHtml(msg);
        else ui.plainTextEdit->appendPlainText(msg);
    }
    ui.plainTextEdit->verticalScrollBar()->setValue(ui.plainTextEdit->verticalScrollBar()->maximum());
}

void IcsTelnetWidget::addText(const QString& msg)
{
    // A hidden log takes the text into the queue; a visible one shows it at once, after whatever
    // is still waiting.
    if (!isVisible()) {
        queue(msg);
        return;
    }
    flushPending();
    append(msg, false);
}

void IcsTelnetWidget::addHtml(const QString& msg)
{
    // Markup cannot wait among the plain text: the text goes in first.
    if (!pending.isEmpty()) {
        // Done by hand because flushPending does nothing while the log is hidden, and the waiting
        // text must go in before the markup even then. A timer still running will find pending
        // empty and return.
        const QString text = pending;
        pending.clear();
        pendingLines = 0;
        append(text, false);
    }
    append(msg, true);
}

void IcsTelnetWidget::clearAll()
{
    // Text still waiting is dropped too, or it would appear in the log after the clearing.
    flushTimer.stop();
    pending.clear();
    pendingLines = 0;
    QMutexLocker lock(&mutex);
    ui.plainTextEdit->clear();
}

void IcsTelnetWidget::onCommand(const QString& cmd)
{
    // A command entered without a connection is dropped, not kept for later.
    if (!telnet || !telnet->isConnected()) return;
    telnet->sendStringThenEnter(cmd);
}
