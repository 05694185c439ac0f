/*
 * Speaks the link protocol on one socket. An outgoing link greets as soon as it connects, an
 * accepted one after it has read the peer's greeting; only then do pings start and readyForUse go
 * out. Incoming bytes pass from processReadyRead through readItem and readValue, one CBOR item at
 * a time, to processGreeting or processData. The reader's depth, linkState and pendingType hold
 * the position between reads, so a message may arrive in pieces.
 */
#include "net/peer/connection.h"

#include <QHostAddress>
#include <QTimerEvent>

Connection::Timeouts Connection::timeouts;
qint64 Connection::maxUnsentBytes = Connection::defaultMaxUnsentBytes;

Connection::Connection(QObject* parent)
    : QTcpSocket(parent), writer(this), greetingText(tr("undefined")), peerName(tr("unknown"))
{
    wire();
}

Connection::Connection(qintptr socketDescriptor, QObject* parent) : Connection(parent)
{
    setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite);
    // The reader gets its device once the socket is open; for an outgoing link sendGreetingMessage
    // does this.
    reader.setDevice(this);
    awaitGreeting();
}

void Connection::awaitGreeting()
{
    // A peer that connects and never greets would hold its link for good.
    if (transferTimerId == -1) transferTimerId = startTimer(timeouts.transferTimeoutMs, Qt::CoarseTimer);
}

void Connection::wire()
{
    keepAliveTimer.setInterval(timeouts.pingIntervalMs);
    connect(this, &QTcpSocket::readyRead, this, &Connection::processReadyRead);
    connect(this, &QTcpSocket::disconnected, &keepAliveTimer, &QTimer::stop);
    connect(&keepAliveTimer, &QTimer::timeout, this, &Connection::sendPing);
    connect(this, &QTcpSocket::connected, this, &Connection::sendGreetingMessage);
    connect(this, &QTcpSocket::connected, this, &Connection::awaitGreeting);
}

Connection::~Connection()
{
    // The closing break is queued and flushed as far as the socket takes it
    // now: waiting for it would hold a logout with many peers for seconds.
    if (greetingSent && QAbstractSocket::state() == QAbstractSocket::ConnectedState) {
        writer.endArray();
        flush();
    }
}

QString Connection::nick() const
{
    const int at = peerPureName.indexOf(QLatin1Char('@'));
    return at < 0 ? peerPureName : peerPureName.left(at);
}

// Each message is a map of one entry, type to value: the text "hi" goes out as the bytes A1 00 62
// 68 69, a ping as A1 01 F6.
void Connection::writeCommand(ConnectionDataType type, const QString* text)
{
    writer.startMap(1);
    writer.append(quint64(type));
    if (text)
        writer.append(*text);
    else
        writer.append(nullptr);
    writer.endMap();
    // cutOff lets the abort be queued only once, however many more writes follow.
    if (!cutOff && bytesToWrite() > maxUnsentBytes) {
        // Ended once the caller is done: it may be walking the links.
        cutOff = true;
        QMetaObject::invokeMethod(this, &QAbstractSocket::abort, Qt::QueuedConnection);
    }
}

// True means queued for sending, not received by the peer.
bool Connection::sendMessage(const QString& message)
{
    if (message.isEmpty()) return false;
    writeCommand(ConnectionDataType::text, &message);
    return true;
}

void Connection::sendGreetingMessage()
{
    // An array of open length; it stays open for the life of the link, and the destructor writes
    // its end.
    writer.startArray();
    writeCommand(ConnectionDataType::greeting, &greetingText);
    greetingSent = true;
    if (!reader.device()) reader.setDevice(this);
}

void Connection::sendPing()
{
    // The clock starts with the peer's greeting and restarts at each pong. With the default times
    // a peer that stops answering is dropped at the first ping tick more than 60 seconds after its
    // last pong.
    if (pongClock.isValid() && pongClock.elapsed() > timeouts.pongTimeoutMs) {
        abort();
        return;
    }
    writeCommand(ConnectionDataType::ping, nullptr);
}

void Connection::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != transferTimerId) return;
    stopTransferTimer();
    abort();
}

void Connection::stopTransferTimer()
{
    if (transferTimerId == -1) return;
    killTimer(transferTimerId);
    transferTimerId = -1;
}

void Connection::processReadyRead()
{
    if (!reader.device()) return;
    // Lets the reader go on where it ran out of data last time.
    reader.reparse();
    while (reader.lastError() == QCborError::NoError) {
        bool done = false;
        if (!readItem(done)) {
            abort();
            return;
        }
        // A handler may have closed the link.
        if (done || QAbstractSocket::state() != QAbstractSocket::ConnectedState) return;
    }
    // EndOfFile only means that the rest has not come yet; other errors are malformed CBOR.
    if (reader.lastError() != QCborError::EndOfFile) {
        abort();
        return;
    }
    // Depth 2 is a message begun but not finished. The running timer is not restarted by further
    // bytes, so a slow trickle does not extend the limit. An idle link rests at depth 1 without a
    // timer.
    if (transferTimerId == -1 && reader.containerDepth() > 1)
        transferTimerId = startTimer(timeouts.transferTimeoutMs, Qt::CoarseTimer);
}

// Takes one step per call: enter the outer array, enter a message's map, read its key, then read
// its value. A text value needs several calls, as its end is reported separately from its chunks.
bool Connection::readItem(bool& done)
{
    if (linkState == ConnectionState::awaitingGreeting) {
        if (!reader.isArray()) return false;
        reader.enterContainer();
        linkState = ConnectionState::readingGreeting;
        return true;
    }
    if (reader.containerDepth() == 1) {
        if (!reader.hasNext()) {
            // The peer closed its array: the link ends in order.
            reader.leaveContainer();
            disconnectFromHost();
            done = true;
            return true;
        }
        if (!reader.isMap() || !reader.isLengthKnown() || reader.length() != 1) return false;
        reader.enterContainer();
        return true;
    }
    if (pendingType == ConnectionDataType::none) {
        if (reader.isUnsignedInteger()) {
            const quint64 key = reader.toUnsignedInteger();
            // Clamped before the cast, since a key of 4294967296 would otherwise wrap to 0 and
            // pass for a text.
            pendingType = static_cast<ConnectionDataType>(key > 1000 ? 1000 : int(key));
        } else if (reader.isNegativeInteger()) {
            pendingType = static_cast<ConnectionDataType>(-1);
        } else {
            return false;
        }
        reader.next();
        return true;
    }
    return readValue();
}

bool Connection::readValue()
{
    if (reader.isString()) {
        const qsizetype chunk = reader.currentStringChunkSize();
        // A length from the peer is bounded before anything is read or kept.
        if (chunk > 0 && payloadBytes + chunk > maxTextBytes) return false;
        const auto result = reader.readString();
        if (result.status == QCborStreamReader::Error) return true;  // more data, or the reader's error
        if (result.status == QCborStreamReader::Ok) {
            payload += result.data;
            payloadBytes += qMax<qsizetype>(chunk, 0);
            return true;
        }
    } else if (reader.isNull()) {
        reader.next();
    } else {
        return false;
    }
    // Reached by a null or by the end of a text; the message is now complete.
    reader.leaveContainer();
    stopTransferTimer();
    if (linkState == ConnectionState::readingGreeting) {
        if (pendingType != ConnectionDataType::greeting) return false;
        processGreeting();
    } else {
        processData();
    }
    return true;
}

void Connection::processGreeting()
{
    peerPureName = payload;
    peerName = payload + QLatin1Char('@') + peerAddress().toString() + QLatin1Char(':') + QString::number(peerPort());
    pendingType = ConnectionDataType::none;
    payload.clear();
    payloadBytes = 0;
    if (!isValid()) {
        abort();
        return;
    }
    // An accepted link answers here; an outgoing one has greeted already.
    if (!greetingSent) sendGreetingMessage();
    keepAliveTimer.start();
    pongClock.start();
    linkState = ConnectionState::ready;
    emit readyForUse();
}

void Connection::processData()
{
    switch (pendingType) {
    case ConnectionDataType::text:
        emit newMessage(peerName, payload);
        break;
    case ConnectionDataType::ping:
        writeCommand(ConnectionDataType::pong, nullptr);
        break;
    case ConnectionDataType::pong:
        // Only a pong counts as a sign of life; texts do not restart the clock.
        pongClock.restart();
        break;
    default:
        break;
    }
    // Without this reset the next message's key would be taken for a value and end the link.
    pendingType = ConnectionDataType::none;
    payload.clear();
    payloadBytes = 0;
}
