#pragma once
// The telnet client under a chess-server session: a TCP socket that answers
// the server's option requests and terminal-type question, turns network
// line ends into "\n", strips every telnet command and hands the remaining
// text on in newData. Outgoing text goes out as Latin-1 with the telnet
// escapes and lines ended by CR LF. GUI thread only.
#include <QByteArray>
#include <QTcpSocket>
#include <QTimer>

class QTelnet : public QTcpSocket {
    Q_OBJECT
public:
    static const char IACWILL[2];
    static const char IACWONT[2];
    static const char IACDO[2];
    static const char IACDONT[2];
    static const char IACSB[2];
    static const char IACSE[2];
    // Shared by every instance.
    static char _sendCodeArray[2];
    static char _arrCRLF[2];
    static char _arrCR[2];

    // Answered to the server's terminal-type question: 15 ASCII characters.
    static const char terminalName[];
    // One call of the read loop stops after this long; the rest is read at
    // the next turn of the event loop.
    static constexpr int readBudgetMs = 10;
    // A subnegotiation longer than this is dropped unanswered.
    static constexpr int maxSubnegotiation = 1024;

    explicit QTelnet(QObject* parent = nullptr);

    virtual void connectToHost(const QString& host, quint16 port);
    bool isConnected() const;
    // Text has arrived that newData has not handed on yet.
    bool hasPendingInput() const;
    QString peerInfo() const;

    void sendData(const QByteArray& data);
    // The text as one line (control characters sent as blanks), then CR LF.
    void sendStringThenEnter(const QString& text);
    void sendString(const QString& text);

    void resetProtocol();
    bool testBinaryMode() const;

    void transpose(const char* data, int len);
    void write(char c);
    void sendTelnetControl(char c);
    void writeCustomCR();
    void writeCustomCRLF();
    static void setCustomCR(char a, char b);
    static void setCustomCRLF(char a, char b);
    void sendSB(char option, char* data, int len);
    void sendWindowSize();
    void willsReply(char option, char reply);
    void wontsReply(char option, char reply);
    void doesReply(char option, char reply);
    void dontsReply(char option, char reply);
    void replyOnce(unsigned char* received, unsigned char* sent, unsigned char request, char option, char reply);
    void handleSB();
    qint64 doTelnetInProtocol(qint64 len);

    using QTcpSocket::write;

signals:
    // Valid only during the signal: receivers copy it.
    void newData(const char* buff, int len);
    void endOfRecord();
    void echoLocal(bool echo);

public slots:
    void socketError(QAbstractSocket::SocketError err);

private slots:
    void onReadyRead();

private:
    // A line break ended without its pair: the line ends there.
    void storeLineEnd();
    void store(unsigned char byte);

    qint32 requestedWidth = -1, requestedHeight = -1;
    qint32 reportedWidth = -1, reportedHeight = -1;
    qint32 negotiation = 0;   // the input state machine
    unsigned char receivedDo[256] = {};    // last DO/DONT received per option
    unsigned char receivedWill[256] = {};  // last WILL/WONT received
    unsigned char sentDo[256] = {};        // last DO/DONT sent
    unsigned char sentWill[256] = {};      // last WILL/WONT sent
    char inputBuffer[1500];
    // One more than a read: a line break pending from the previous read
    // yields its newline before the first byte of this one.
    char dataBuffer[1501];
    int dataLength = 0;
    QByteArray subnegotiation;
    qint32 subnegotiationOption = 0;
    bool subnegotiationTooLong = false;
    QTimer readLater;
};

// The one client of the process, built on first use by the chess-server
// panel or the raw console, never deleted.
extern QTelnet* telnet;
