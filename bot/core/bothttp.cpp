#include "bot/core/bothttp.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr long connectTimeoutMs = 30000;
// A short request the server never finishes still ends.
constexpr long requestTimeoutMs = 120000;
// A stream carries megabytes: fewer, larger reads.
constexpr long streamBufferBytes = 512 * 1024;
// Short requests' handles kept for the next ones: no setup each time.
constexpr size_t idleHandlesKept = 2 * BotHttp::maxHostConnections;

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One line of printable ASCII: a version such as "0.58 beta\n(rc1)" would
// otherwise end the header early and push the rest of the request out of it.
QByteArray userAgent()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) name = QStringLiteral("QuorvelGUI");
    const QString version = QCoreApplication::applicationVersion();
    QByteArray text = (version.isEmpty() ? name : name + '/' + version).toUtf8();
    for (char& c : text) {
        if (c < 0x20 || c > 0x7e) c = ' ';
    }
    return text.simplified();
}

}  // namespace

struct BotHttp::Pool {
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
        bool readWanted = false;
    };

    explicit Pool(BotHttp* owner) : owner(owner)
    {
        multi = curl_multi_init();
        timer.setSingleShot(true);
    }
    ~Pool()
    {
        curl_multi_cleanup(multi);
        for (auto& entry : sockets) drop(entry.second);
    }
    // Disabled at once, deleted once a signal that may be running has returned.
    static void drop(Watch& watch)
    {
        for (QSocketNotifier* n : {watch.read, watch.write}) {
            if (!n) continue;
            n->setEnabled(false);
            n->deleteLater();
        }
        watch = Watch();
    }

    BotHttp* owner;
    CURLM* multi;
    QTimer timer;
    std::map<curl_socket_t, Watch> sockets;
};

// libcurl's callbacks: they only record; signals are emitted once curl has returned.
struct BotHttpCallbacks {
    static size_t onBody(char* data, size_t size, size_t count, void* userp)
    {
        auto* reply = static_cast<BotHttpReply*>(userp);
        const size_t bytes = size * count;
        // A redirect's body is not the answer.
        if (reply->statusCode >= 300 && reply->statusCode < 400) return bytes;
        if (reply->stream) {
            // curl reads a fast stream on for up to a hundred buffers in one
            // go: it waits, paused, until the reader has taken what it has.
            if (reply->body.size() >= streamBufferBytes) {
                reply->paused = true;
                if (!reply->http->fed.contains(reply)) reply->http->fed.append(reply);
                return CURL_WRITEFUNC_PAUSE;
            }
            // Reserved, so that emptying it keeps it (a fresh buffer each read
            // was a page fault each 4 KiB it filled), with room past the end
            // for a reader that looks a little beyond a text.
            const int wanted = reply->body.size() + static_cast<int>(bytes) + BotHttpReply::readPadding;
            if (reply->body.capacity() < wanted) reply->body.reserve(2 * wanted);
        }
        reply->body.append(data, static_cast<int>(bytes));
        if (!reply->http->fed.contains(reply)) reply->http->fed.append(reply);
        return bytes;
    }

    // Kept as received, one block a response: headers are looked up rarely
    // (a 429's Retry-After), and a pair of arrays a line cost more than the
    // answer's own reading.
    static size_t onHeader(char* data, size_t size, size_t count, void* userp)
    {
        auto* reply = static_cast<BotHttpReply*>(userp);
        const size_t bytes = size * count;
        if (bytes > 5 && std::memcmp(data, "HTTP/", 5) == 0) {
            // Each response (an interim one, then the answer) starts afresh.
            size_t i = 5;
            while (i < bytes && data[i] != ' ') i++;
            int status = 0;
            for (i++; i < bytes && data[i] >= '0' && data[i] <= '9'; i++) status = status * 10 + (data[i] - '0');
            reply->statusCode = status;
            reply->headerText.resize(0);
            reply->headerText.reserve(512);
        }
        reply->headerText.append(data, static_cast<int>(bytes));
        return bytes;
    }

    static int onSocket(CURL*, curl_socket_t socket, int what, void* userp, void*)
    {
        auto* pool = static_cast<BotHttp::Pool*>(userp);
        // Notifiers are kept per socket: made afresh each time they cost more
        // than the request's own reading. Each switch of one on or off also
        // wakes the event loop once more, so a read notifier curl lets go of
        // (a kept connection between two requests) stays on until it fires
        // unwanted or its socket closes: the next request on that connection
        // then switches nothing.
        BotHttp::Pool::Watch& watch = pool->sockets[socket];
        auto make = [pool, socket](QSocketNotifier::Type type, int action) {
            auto* n = new QSocketNotifier(socket, type, pool->owner);
            QObject::connect(n, &QSocketNotifier::activated, pool->owner,
                             [pool, socket, action] { pool->owner->drive(*pool, socket, action); });
            return n;
        };
        const bool in = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
        const bool out = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
        watch.readWanted = in;
        if (in && !watch.read) watch.read = make(QSocketNotifier::Read, CURL_CSELECT_IN);
        if (in && !watch.read->isEnabled()) watch.read->setEnabled(true);
        if (out && !watch.write) watch.write = make(QSocketNotifier::Write, CURL_CSELECT_OUT);
        // A writable socket is always ready: its notifier is off whenever curl has nothing to send.
        if (watch.write && watch.write->isEnabled() != out) watch.write->setEnabled(out);
        return 0;
    }

    // Before curl closes a socket its notifiers go, so that none watches a
    // closed number (or a new socket that gets it). A connection is closed
    // by the pool that opened it, its own cleanup among them.
    static int onClose(void* userp, curl_socket_t socket)
    {
        auto* pool = static_cast<BotHttp::Pool*>(userp);
        auto it = pool->sockets.find(socket);
        if (it != pool->sockets.end()) {
            BotHttp::Pool::drop(it->second);
            pool->sockets.erase(it);
        }
        return ::close(socket);
    }

    static int onTimer(CURLM*, long ms, void* userp)
    {
        auto* pool = static_cast<BotHttp::Pool*>(userp);
        if (ms < 0) {
            pool->timer.stop();
        } else {
            pool->timer.start(static_cast<int>(ms));
        }
        return 0;
    }
};

// ---- replies -------------------------------------------------------------------------

BotHttpReply::BotHttpReply(BotHttp* owner, bool stream) : QObject(owner), http(owner), stream(stream) {}

BotHttpReply::~BotHttpReply()
{
    http->fed.removeAll(this);
    http->retired.removeAll(this);
    if (easy) http->remove(this);
}

QByteArray BotHttpReply::header(const QByteArray& name) const
{
    QByteArray value;
    // The status line first, then "name: value" lines; the last of a name counts.
    int at = headerText.indexOf('\n') + 1;
    while (at > 0 && at < headerText.size()) {
        int end = headerText.indexOf('\n', at);
        if (end < 0) end = headerText.size();
        const int colon = headerText.indexOf(':', at);
        if (colon > at && colon < end && headerText.mid(at, colon - at).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            value = headerText.mid(colon + 1, end - colon - 1).trimmed();
        }
        at = end + 1;
    }
    return value;
}

QByteArray BotHttpReply::reason() const
{
    // "HTTP/1.1 429 Too Many Requests": what follows the code.
    const int end = headerText.indexOf('\n');
    const QByteArray line = (end < 0 ? headerText : headerText.left(end)).trimmed();
    const int first = line.indexOf(' ');
    const int second = first < 0 ? -1 : line.indexOf(' ', first + 1);
    return second < 0 ? QByteArray() : line.mid(second + 1).trimmed();
}

QByteArray BotHttpReply::readAll()
{
    QByteArray out;
    out.swap(body);
    return out;
}

QByteArray BotHttpReply::takeBody()
{
    QByteArray out;
    out.swap(body);
    // What arrives next fills the buffer handed back last.
    body.swap(spare);
    if (out.capacity() - out.size() < readPadding) out.reserve(out.size() + readPadding);
    return out;
}

void BotHttpReply::recycle(QByteArray&& buffer)
{
    // Reserved arrays keep their memory when emptied.
    buffer.resize(0);
    if (buffer.capacity() > spare.capacity()) spare.swap(buffer);
}

void BotHttpReply::abort()
{
    if (!running) return;
    if (easy) http->remove(this);
    finish(QStringLiteral("aborted"));
}

void BotHttpReply::finish(const QString& error)
{
    running = false;
    errorText = error;
    emit finished(this);
}

// ---- the client ------------------------------------------------------------------------

BotHttp::BotHttp(QObject* parent) : QObject(parent)
{
    initCurlOnce();
    agent = userAgent();
    requests = std::make_unique<Pool>(this);
    streams = std::make_unique<Pool>(this);
    for (Pool* pool : {requests.get(), streams.get()}) {
        curl_multi_setopt(pool->multi, CURLMOPT_SOCKETFUNCTION, &BotHttpCallbacks::onSocket);
        curl_multi_setopt(pool->multi, CURLMOPT_SOCKETDATA, pool);
        curl_multi_setopt(pool->multi, CURLMOPT_TIMERFUNCTION, &BotHttpCallbacks::onTimer);
        curl_multi_setopt(pool->multi, CURLMOPT_TIMERDATA, pool);
        connect(&pool->timer, &QTimer::timeout, this, [this, pool] { drive(*pool, CURL_SOCKET_TIMEOUT, 0); });
    }
    curl_multi_setopt(requests->multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(maxHostConnections));
}

BotHttp::~BotHttp()
{
    // The replies first: each takes its transfer out of its pool.
    qDeleteAll(findChildren<BotHttpReply*>(QString(), Qt::FindDirectChildrenOnly));
    for (void* easy : idle) curl_easy_cleanup(static_cast<CURL*>(easy));
}

void BotHttp::setCaFile(const QString& path)
{
    if (path == caFile) return;
    caFile = path;
    // The kept handles trust the file they were set up with.
    for (void* easy : idle) curl_easy_cleanup(static_cast<CURL*>(easy));
    idle.clear();
}

BotHttpReply* BotHttp::get(const QByteArray& url, const QByteArray& token, bool stream)
{
    return start(url, token, stream, nullptr);
}

BotHttpReply* BotHttp::post(const QByteArray& url, const QByteArray& token, const QByteArray& form)
{
    return start(url, token, false, &form);
}

// A handle with what every transfer of its kind shares already set.
void* BotHttp::takeHandle(bool stream)
{
    if (!stream && !idle.empty()) {
        void* easy = idle.back();
        idle.pop_back();
        return easy;
    }
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.toLocal8Bit().constData());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &BotHttpCallbacks::onBody);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &BotHttpCallbacks::onHeader);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &BotHttpCallbacks::onClose);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, stream ? streams.get() : requests.get());
    if (stream) {
        // A stream holds its connection for hours: one of its own, closed after.
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, streamBufferBytes);
    } else {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, requestTimeoutMs);
    }
    return easy;
}

BotHttpReply* BotHttp::start(const QByteArray& url, const QByteArray& token, bool stream, const QByteArray* form)
{
    auto* reply = new BotHttpReply(this, stream);
    CURL* easy = static_cast<CURL*>(takeHandle(stream));
    reply->easy = easy;
    // The token goes in this header only (curl copies it).
    curl_slist* headers = curl_slist_append(nullptr, ("Authorization: Bearer " + token).constData());
    // No "Expect: 100-continue" wait before a body.  A form goes as curl's
    // own "application/x-www-form-urlencoded" body, which is what the API reads.
    headers = curl_slist_append(headers, "Expect:");
    reply->headerList = headers;

    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, reply);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, reply->curlError);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, reply);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, reply);
    if (form) {
        reply->form = *form;
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(reply->form.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, reply->form.constData());
    } else {
        // A kept handle may have posted last.
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_multi_add_handle(stream ? streams->multi : requests->multi, easy);
    return reply;
}

void BotHttp::remove(BotHttpReply* reply)
{
    CURL* easy = static_cast<CURL*>(reply->easy);
    reply->easy = nullptr;
    curl_multi_remove_handle(reply->stream ? streams->multi : requests->multi, easy);
    curl_slist_free_all(static_cast<curl_slist*>(reply->headerList));
    reply->headerList = nullptr;
    if (reply->stream || idle.size() >= idleHandlesKept) {
        curl_easy_cleanup(easy);
        return;
    }
    // Nothing of the reply stays reachable from the kept handle.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, nullptr);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, nullptr);
    idle.push_back(easy);
}

void BotHttp::drive(Pool& pool, qintptr socket, int action)
{
    if (action == CURL_CSELECT_IN) {
        auto it = pool.sockets.find(static_cast<curl_socket_t>(socket));
        // A kept connection between requests that became readable: the server
        // closed it, which curl finds out when it would use it again.
        if (it != pool.sockets.end() && !it->second.readWanted) {
            if (it->second.read) it->second.read->setEnabled(false);
            return;
        }
    }
    driving++;
    int running = 0;
    curl_multi_socket_action(pool.multi, static_cast<curl_socket_t>(socket), action, &running);

    // The ended transfers leave the pool before any handler runs: a handler
    // may start, abort or delete replies.
    QList<QPair<QPointer<BotHttpReply>, QString>> ended;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(pool.multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        char* data = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &data);
        auto* reply = reinterpret_cast<BotHttpReply*>(data);
        const CURLcode result = message->data.result;
        QString error;
        if (result != CURLE_OK) {
            error = QString::fromUtf8(reply->curlError[0] ? reply->curlError : curl_easy_strerror(result));
        } else if (reply->statusCode >= 300 && reply->statusCode < 400) {
            // The token must not follow to wherever it points.
            error = QStringLiteral("the server redirected the request (%1), not followed").arg(reply->statusCode);
        } else if (reply->statusCode >= 400) {
            error = QStringLiteral("server replied: %1 %2")
                        .arg(reply->statusCode)
                        .arg(QString::fromUtf8(reply->reason()));
        }
        remove(reply);
        ended.append({reply, error.trimmed()});
    }
    deliver();
    for (const auto& end : ended) {
        if (end.first && end.first->running) end.first->finish(end.second);
    }
    // What the handlers let go of goes now, without a posted event each.
    if (--driving == 0) {
        while (!retired.isEmpty()) delete retired.takeFirst();
    }
}

void BotHttp::dispose(BotHttpReply* reply)
{
    if (!reply) return;
    if (driving == 0) {
        reply->deleteLater();
    } else if (!retired.contains(reply)) {
        retired.append(reply);
    }
}

void BotHttp::deliver()
{
    QList<QPointer<BotHttpReply>> ready;
    for (BotHttpReply* reply : fed) ready.append(reply);
    fed.clear();
    for (const QPointer<BotHttpReply>& reply : ready) {
        if (reply && reply->running && !reply->body.isEmpty()) emit reply->readyRead();
        // All taken: curl hands over what it held and reads on.
        if (reply && reply->paused && reply->easy && reply->body.isEmpty()) {
            reply->paused = false;
            curl_easy_pause(static_cast<CURL*>(reply->easy), CURLPAUSE_CONT);
        }
    }
}
