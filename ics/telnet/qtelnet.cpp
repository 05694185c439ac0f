#include "ics/telnet/qtelnet.h"

#include <QElapsedTimer>
#include <QHostAddress>

#include <algorithm>
#include <cstring>
#include <iterator>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#endif
#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

QTelnet* telnet = nullptr;

namespace {

constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240, EOR = 239;
constexpr unsigned char CR = 13, LF = 10;
constexpr unsigned char optBinary = 0, optEcho = 1, optReconnect = 2, optTerminalType = 24, optEndOfRecord = 25,
                        optWindowSize = 31;
constexpr unsigned char sbSend = 1, sbIs = 0;

// The bytes the data state does not simply store.
struct SpecialBytes {
    bool table[256] = {};
    constexpr SpecialBytes() : table()
    {
        table[CR] = table[LF] = table[IAC] = table[0] = true;
    }
    constexpr bool operator[](unsigned char byte) const { return table[byte]; }
};
constexpr SpecialBytes specialInData;

enum : qint32 {
    stData = 0,
    stIac = 1,
    stSb = 2,
    stWill = 3,
    stDo = 4,
    stWont = 5,
    stDont = 6,
    stSbIac = 7,
    stSbData = 8,
    stSbDataIac = 9,
    stAfterCr = 10,
    stAfterLf = 11,
};

}  // namespace

const char QTelnet::IACWILL[2] = {char(IAC), char(WILL)};
const char QTelnet::IACWONT[2] = {char(IAC), char(WONT)};
const char QTelnet::IACDO[2] = {char(IAC), char(DO)};
const char QTelnet::IACDONT[2] = {char(IAC), char(DONT)};
const char QTelnet::IACSB[2] = {char(IAC), char(SB)};
const char QTelnet::IACSE[2] = {char(IAC), char(SE)};
char QTelnet::_sendCodeArray[2] = {char(IAC), 0};
char QTelnet::_arrCRLF[2] = {char(CR), char(LF)};
char QTelnet::_arrCR[2] = {char(CR), 0};
const char QTelnet::terminalName[] = "QUORVELGUI-TERM";

static_assert(sizeof(QTelnet::terminalName) == 16, "the terminal name has 15 characters");

QTelnet::QTelnet(QObject* parent) : QTcpSocket(parent)
{
    connect(this, &QTcpSocket::readyRead, this, &QTelnet::onReadyRead);
    readLater.setSingleShot(true);
    readLater.setInterval(0);
    connect(&readLater, &QTimer::timeout, this, &QTelnet::onReadyRead);
}

void QTelnet::connectToHost(const QString& host, quint16 port)
{
    if (state() == QAbstractSocket::ConnectedState) return;
    resetProtocol();
    // Text of the last connection still waiting to be read goes with it.
    readLater.stop();
    abort();
    QAbstractSocket::connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

bool QTelnet::isConnected() const
{
    return state() == QAbstractSocket::ConnectedState;
}

bool QTelnet::hasPendingInput() const
{
    if (!isOpen()) return false;
    if (readLater.isActive() || bytesAvailable() > 0) return true;
#ifdef Q_OS_UNIX
    // Text the socket has not taken in yet: work waiting for the text read
    // to end would otherwise run on before the socket's next turn.
    int waiting = 0;
    const qintptr fd = socketDescriptor();
    if (fd >= 0 && ::ioctl(int(fd), FIONREAD, &waiting) == 0 && waiting > 0) return true;
#endif
    return false;
}

QString QTelnet::peerInfo() const
{
    return QStringLiteral("%1 (%2):%3").arg(peerName(), peerAddress().toString()).arg(peerPort());
}

void QTelnet::resetProtocol()
{
    std::fill(std::begin(receivedDo), std::end(receivedDo), 0);
    std::fill(std::begin(receivedWill), std::end(receivedWill), 0);
    std::fill(std::begin(sentDo), std::end(sentDo), 0);
    std::fill(std::begin(sentWill), std::end(sentWill), 0);
    negotiation = stData;
    subnegotiation.clear();
    subnegotiationOption = 0;
    subnegotiationTooLong = false;
    reportedWidth = reportedHeight = -1;
}

bool QTelnet::testBinaryMode() const
{
    return receivedDo[optBinary] == DO;
}

void QTelnet::sendData(const QByteArray& data)
{
    if (isConnected()) transpose(data.constData(), data.size());
}

void QTelnet::sendString(const QString& text)
{
    if (text.isEmpty() || !isConnected()) return;
    const QByteArray bytes = text.toLatin1();
    transpose(bytes.constData(), bytes.size());
}

void QTelnet::sendStringThenEnter(const QString& text)
{
    // One command, one line: a line break typed or pasted into it would
    // start a second command, so every control character becomes a blank.
    QString line = text;
    for (QChar& c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QLatin1Char(' ');
    }
    sendString(line);
    writeCustomCRLF();
}

void QTelnet::transpose(const char* data, int len)
{
    const bool binary = testBinaryMode();
    QByteArray out;
    out.reserve(len * 2);
    for (int i = 0; i < len; i++) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (byte == CR && !binary) {
            out.append(_arrCR, 2);
        } else if (byte == LF && !binary) {
            out.append(_arrCRLF, 2);
        } else if (byte == IAC) {
            out.append(char(IAC)).append(char(IAC));
        } else {
            out.append(char(byte));
        }
    }
    QTcpSocket::write(out);
}

void QTelnet::write(char c)
{
    QTcpSocket::write(&c, 1);
}

void QTelnet::sendTelnetControl(char c)
{
    _sendCodeArray[1] = c;
    QTcpSocket::write(_sendCodeArray, 2);
}

void QTelnet::writeCustomCR()
{
    QTcpSocket::write(_arrCR, 2);
}

void QTelnet::writeCustomCRLF()
{
    QTcpSocket::write(_arrCRLF, 2);
}

void QTelnet::setCustomCR(char a, char b)
{
    _arrCR[0] = a;
    _arrCR[1] = b;
}

void QTelnet::setCustomCRLF(char a, char b)
{
    _arrCRLF[0] = a;
    _arrCRLF[1] = b;
}

void QTelnet::sendSB(char option, char* data, int len)
{
    QByteArray out(IACSB, 2);
    out.append(option).append(data, len).append(IACSE, 2);
    QTcpSocket::write(out);
}

void QTelnet::sendWindowSize()
{
    if (!isConnected() || receivedDo[optWindowSize] != DO) return;
    if (requestedWidth == reportedWidth && requestedHeight == reportedHeight) return;
    reportedWidth = requestedWidth;
    reportedHeight = requestedHeight;
    QByteArray out(IACSB, 2);
    out.append(char(optWindowSize));
    for (qint32 value : {reportedWidth, reportedHeight}) {
        for (auto byte : {static_cast<unsigned char>((value >> 8) & 0xff), static_cast<unsigned char>(value & 0xff)}) {
            out.append(char(byte));
            if (byte == IAC) out.append(char(IAC));
        }
    }
    out.append(IACSE, 2);
    QTcpSocket::write(out);
}

// Each answers a request once: a repeated request with the same answer
// recorded gets none, so two ends that both answer cannot loop.
void QTelnet::replyOnce(unsigned char* received, unsigned char* sent, unsigned char request, char option, char reply)
{
    const auto opt = static_cast<unsigned char>(option);
    if (received[opt] == request && sent[opt] == static_cast<unsigned char>(reply)) return;
    const char out[3] = {char(IAC), reply, option};
    QTcpSocket::write(out, 3);
    sent[opt] = static_cast<unsigned char>(reply);
    received[opt] = request;
}

void QTelnet::willsReply(char option, char reply)
{
    replyOnce(receivedWill, sentDo, WILL, option, reply);
}

void QTelnet::wontsReply(char option, char reply)
{
    replyOnce(receivedWill, sentDo, WONT, option, reply);
}

void QTelnet::doesReply(char option, char reply)
{
    replyOnce(receivedDo, sentWill, DO, option, reply);
}

void QTelnet::dontsReply(char option, char reply)
{
    replyOnce(receivedDo, sentWill, DONT, option, reply);
}

void QTelnet::handleSB()
{
    if (subnegotiationOption != optTerminalType || subnegotiation.isEmpty() ||
        static_cast<unsigned char>(subnegotiation.at(0)) != sbSend) {
        return;
    }
    QByteArray out(IACSB, 2);
    out.append(char(optTerminalType)).append(char(sbIs)).append(terminalName, 15).append(IACSE, 2);
    QTcpSocket::write(out);
}

void QTelnet::store(unsigned char byte)
{
    dataBuffer[dataLength++] = char(byte);
}

void QTelnet::storeLineEnd()
{
    store(LF);
}

qint64 QTelnet::doTelnetInProtocol(qint64 len)
{
    for (qint64 i = 0; i < len; i++) {
        if (negotiation == stData) {
            // Plain text up to the next byte that needs a look of its own
            // goes in at once: a busy server's lists are mostly that.
            qint64 run = i;
            while (run < len && !specialInData[static_cast<unsigned char>(inputBuffer[run])]) run++;
            if (run > i) {
                std::memcpy(dataBuffer + dataLength, inputBuffer + i, size_t(run - i));
                dataLength += int(run - i);
                i = run;
                if (i == len) break;
            }
        }
        const auto byte = static_cast<unsigned char>(inputBuffer[i]);
        switch (negotiation) {
        case stAfterCr:
        case stAfterLf:
            // A pair of line-break bytes (or CR NUL) is one line end; a lone
            // one ends the line too, and the byte after it is data again.
            storeLineEnd();
            negotiation = stData;
            if (byte == CR || byte == LF || byte == 0) break;
            [[fallthrough]];
        case stData:
            if (byte == CR) {
                negotiation = stAfterCr;
            } else if (byte == LF) {
                negotiation = stAfterLf;
            } else if (byte == IAC) {
                negotiation = stIac;
            } else if (byte != 0) {
                store(byte);
            }
            break;
        case stIac:
            negotiation = stData;
            if (byte == EOR) {
                emit endOfRecord();
            } else if (byte == SB) {
                subnegotiation.clear();
                subnegotiationTooLong = false;
                negotiation = stSb;
            } else if (byte == WILL) {
                negotiation = stWill;
            } else if (byte == WONT) {
                negotiation = stWont;
            } else if (byte == DO) {
                negotiation = stDo;
            } else if (byte == DONT) {
                negotiation = stDont;
            } else if (byte == IAC) {
                store(IAC);
            }
            break;
        case stSb:
            if (byte == IAC) {
                negotiation = stSbIac;
            } else {
                subnegotiation.clear();
                subnegotiationTooLong = false;
                subnegotiationOption = byte;
                negotiation = stSbData;
            }
            break;
        case stSbIac:
            if (byte == IAC) {
                subnegotiation.clear();
                subnegotiationOption = -1;
            }
            negotiation = stData;
            break;
        case stSbData:
            if (byte == IAC) {
                negotiation = stSbDataIac;
            } else if (subnegotiation.size() < maxSubnegotiation) {
                subnegotiation.append(char(byte));
            } else {
                subnegotiationTooLong = true;
            }
            break;
        case stSbDataIac:
            if (byte == SE || byte == SB) {
                if (!subnegotiationTooLong) handleSB();
                subnegotiation.clear();
                subnegotiationTooLong = false;
                if (byte == SE) {
                    subnegotiationOption = 0;
                    negotiation = stData;
                } else {
                    negotiation = stSb;
                }
            } else if (byte == IAC) {
                if (subnegotiation.size() < maxSubnegotiation) {
                    subnegotiation.append(char(IAC));
                } else {
                    subnegotiationTooLong = true;
                }
                negotiation = stSbData;
            } else {
                subnegotiation.clear();
                subnegotiationTooLong = false;
                subnegotiationOption = 0;
                negotiation = stData;
            }
            break;
        case stWill:
            if (byte == optBinary || byte == optReconnect || byte == optEndOfRecord) {
                willsReply(char(byte), char(DO));
            } else if (byte == optEcho) {
                emit echoLocal(false);
                willsReply(char(byte), char(DO));
            } else {
                willsReply(char(byte), char(DONT));
            }
            negotiation = stData;
            break;
        case stDo:
            if (byte == optBinary || byte == optReconnect || byte == optTerminalType) {
                doesReply(char(byte), char(WILL));
            } else if (byte == optEcho) {
                doesReply(char(byte), char(WILL));
                emit echoLocal(true);
            } else if (byte == optWindowSize) {
                doesReply(char(byte), char(WILL));
                sendWindowSize();
            } else {
                doesReply(char(byte), char(WONT));
            }
            negotiation = stData;
            break;
        case stWont:
            if (byte == optEcho) emit echoLocal(true);
            wontsReply(char(byte), char(DONT));
            negotiation = stData;
            break;
        case stDont:
            dontsReply(char(byte), char(WONT));
            if (byte == optEcho) emit echoLocal(false);
            negotiation = stData;
            break;
        default:
            negotiation = stData;
            break;
        }
    }
    return dataLength;
}

void QTelnet::onReadyRead()
{
#ifdef Q_OS_LINUX
    // Text is acknowledged at once: a server that holds its next small write
    // back until the last is acknowledged (Nagle's rule) would otherwise wait
    // for the delayed acknowledgement, 40 ms, between two board lines.
    const qintptr fd = socketDescriptor();
    const int one = 1;
    if (fd >= 0) ::setsockopt(int(fd), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof(one));
#endif
    QElapsedTimer busy;
    busy.start();
    for (;;) {
        // A server that floods (a long list) must not hold the GUI thread:
        // the rest is read at the next turn of the event loop, in order.
        if (busy.elapsed() >= readBudgetMs) {
            if (!readLater.isActive()) readLater.start();
            return;
        }
        if (!isOpen()) return;
        const qint64 count = read(inputBuffer, sizeof(inputBuffer));
        if (count < 0) {
            socketError(error());
            return;
        }
        if (count == 0) return;
        dataLength = 0;
        const qint64 produced = doTelnetInProtocol(count);
        if (produced > 0) emit newData(dataBuffer, int(produced));
    }
}

void QTelnet::socketError(QAbstractSocket::SocketError)
{
    disconnectFromHost();
}
