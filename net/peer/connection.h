#pragma once
// One TCP link between two copies of the program: in each direction one
// CBOR array that opens with a greeting carrying the sender's nick name and
// then carries text messages, pings and pongs for the life of the link.
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QElapsedTimer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

enum class ConnectionState { awaitingGreeting = 0, readingGreeting = 1, ready = 2 };
enum class ConnectionDataType { text = 0, ping = 1, pong = 2, greeting = 3, none = 4 };

class Connection : public QTcpSocket {
    Q_OBJECT
public:
    // The waits of every link; tests shorten them.
    struct Timeouts {
        int pingIntervalMs = 5000;
        int pongTimeoutMs = 60000;
        int transferTimeoutMs = 30000;
    };
    static Timeouts timeouts;
    // The longest text a peer may send; a longer one ends the link.
    static constexpr qint64 maxTextBytes = 1 << 20;
    // The most bytes that may wait unsent for a peer; past it the peer is
    // not reading and its link ends. Tests lower it.
    static constexpr qint64 defaultMaxUnsentBytes = qint64(64) << 20;
    static qint64 maxUnsentBytes;

    // An outgoing link: the creator connects it.
    explicit Connection(QObject* parent = nullptr);
    // An incoming link on an accepted socket.
    Connection(qintptr socketDescriptor, QObject* parent = nullptr);
    // Closes the array when this end has greeted; never blocks.
    ~Connection() override;

    QString name() const { return peerName; }
    QString getPureName() const { return peerPureName; }
    // The greeted nick name: the greeting up to its first "@".
    QString nick() const;
    void setGreetingMessage(const QString& text) { greetingText = text; }
    bool sendMessage(const QString& message);
    bool isReady() const { return linkState == ConnectionState::ready; }

signals:
    void readyForUse();
    void newMessage(const QString& from, const QString& message);

public slots:
    void processReadyRead();
    void sendPing();
    void sendGreetingMessage();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void wire();
    // False on a protocol error; sets done when the peer closed its array.
    bool readItem(bool& done);
    bool readValue();
    void processGreeting();
    void processData();
    void writeCommand(ConnectionDataType type, const QString* text);
    void stopTransferTimer();
    // The peer's greeting must come within the transfer time-out.
    void awaitGreeting();

    QCborStreamReader reader;
    QCborStreamWriter writer;
    QString greetingText;
    QString peerPureName;
    QString peerName;
    QTimer keepAliveTimer;
    QElapsedTimer pongClock;
    QString payload;
    qint64 payloadBytes = 0;
    ConnectionState linkState = ConnectionState::awaitingGreeting;
    ConnectionDataType pendingType = ConnectionDataType::none;
    int transferTimerId = -1;
    bool greetingSent = false;
    bool cutOff = false;
};
