#pragma once
// The bot's HTTP client over libcurl's multi interface, driven by the
// event loop of the thread that owns it: short requests share a few
// kept-alive connections a host, each stream has a connection of its own.
// Replies hand over data as it arrives and end with status, error and body.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class BotHttp;

class BotHttpReply : public QObject {
    Q_OBJECT
public:
    ~BotHttpReply() override;

    bool isStream() const { return stream; }
    bool isRunning() const { return running; }
    // The status of the last response line; 0 before one arrived.
    int status() const { return statusCode; }
    // A transfer fault, a refused redirect or a status of 400 and up.
    bool failed() const { return !errorText.isEmpty(); }
    QString errorString() const { return errorText; }
    // The value of a response header (case-insensitive name); empty if absent.
    QByteArray header(const QByteArray& name) const;
    // Bytes that may be read past the end of a taken body.
    static constexpr int readPadding = 64;
    // The body received since the last read.
    QByteArray readAll();
    // The same, for a stream read where it lies: readPadding readable bytes
    // follow it. Given back with recycle() once read, its memory takes the
    // data that follows instead of a fresh allocation.
    QByteArray takeBody();
    void recycle(QByteArray&& buffer);
    // Ends the transfer at once with the error "aborted"; finished follows.
    void abort();

signals:
    void readyRead();
    void finished(BotHttpReply* reply);

private:
    friend class BotHttp;
    BotHttpReply(BotHttp* owner, bool stream);
    void finish(const QString& error);
    QByteArray reason() const;

    BotHttp* http;
    void* easy = nullptr;          // the transfer's curl handle while it runs
    bool stream;
    bool running = true;
    int statusCode = 0;
    QString errorText;
    QByteArray headerText;         // the last response's lines as received, its status line first
    QByteArray body;
    QByteArray spare;              // a stream's buffer handed back, emptied
    bool paused = false;           // a stream's transfer waiting for body to be read
    QByteArray form;               // the POST body, kept while curl reads it
    void* headerList = nullptr;    // the request's curl_slist
    char curlError[256] = {};
    friend struct BotHttpCallbacks;
};

class BotHttp : public QObject {
    Q_OBJECT
public:
    static constexpr int maxHostConnections = 4;

    explicit BotHttp(QObject* parent = nullptr);
    ~BotHttp() override;

    // A CA bundle trusted instead of the system's (a test server's); empty: the system's.
    void setCaFile(const QString& path);

    // The reply is a child of this client; the caller deletes it (later) once
    // finished. A stream gets a fresh connection that is never reused. The
    // address is fully encoded.
    BotHttpReply* get(const QByteArray& url, const QByteArray& token, bool stream = false);
    BotHttpReply* post(const QByteArray& url, const QByteArray& token, const QByteArray& form);
    // Deletes a reply the caller is done with: inside a handler of this
    // client's signals once the hand-over has returned, else later.
    void dispose(BotHttpReply* reply);

private:
    friend class BotHttpReply;
    friend struct BotHttpCallbacks;
    struct Pool;

    BotHttpReply* start(const QByteArray& url, const QByteArray& token, bool stream, const QByteArray* form);
    void* takeHandle(bool stream);
    void remove(BotHttpReply* reply);
    void drive(Pool& pool, qintptr socket, int action);
    void deliver();

    std::unique_ptr<Pool> requests, streams;
    QString caFile;
    QByteArray agent;
    std::vector<void*> idle;       // short requests' curl handles, set up, between transfers
    QList<BotHttpReply*> fed;      // replies with data not yet announced
    QList<BotHttpReply*> retired;  // disposed of inside a hand-over
    int driving = 0;               // depth of hand-overs running
};
