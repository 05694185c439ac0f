// The bot's HTTP client against the mock Bot API on loopback: requests as
// the server logs them, streams cut at odd places, the connections it keeps
// or never shares, redirects and certificates it refuses, aborts, and a
// request sent from the end of the one before.
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>

#include <sys/resource.h>

#include <algorithm>

#include "bot/core/bothttp.h"
#include "bot/core/ndjsonlines.h"
#include "botfixture.h"
#include "common/guiapp.h"
#include "common/testdata.h"

using namespace bottest;

namespace {

// What a reply handed over, kept past its deletion.
struct HttpOutcome {
    // Set last in the finished handler, so a true value means the other fields hold their final
    // values.
    bool done = false;
    // Stays 0 when no HTTP answer came at all, as after a refused connection or a failed TLS
    // handshake.
    int status = 0;
    QString error;
    QByteArray body;
    int readyReads = 0;
};

// Both handlers write through a reference, so out has to outlive the reply or the reply has to be
// deleted first. The reply is also the context object of both connections, so they go away with
// it.
void watchReply(BotHttpReply* reply, HttpOutcome& out)
{
    QObject::connect(reply, &BotHttpReply::readyRead, reply, [reply, &out] {
        out.readyReads++;
        out.body += reply->readAll();
    });
    QObject::connect(reply, &BotHttpReply::finished, reply, [&out](BotHttpReply* r) {
        // Takes whatever is left since the last readyRead; without it the tail of a body could be
        // missing.
        out.body += r->readAll();
        out.status = r->status();
        out.error = r->errorString();
        out.done = true;
        // The reply is still emitting its own signal here, so the deletion waits for the event
        // loop.
        r->deleteLater();
    });
}

// Each test gets a fresh mock and a fresh client. Members are destroyed in reverse order, so http
// goes first, while the mock it may still be connected to exists.
class BotHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        startMock();
    }
    // Can be called again to swap the running mock for one with other options, which also replaces
    // base. The ASSERT leaves only this function, so a caller that needs the mock has to check
    // HasFatalFailure().
    void startMock(const QStringList& extra = {})
    {
        mock = std::make_unique<MockBot>(extra);
        ASSERT_GT(mock->port, 0) << "the mock Bot API did not start";
        mock->account("tok-a", "alpha", "BOT");
        base = mock->base(mock->scheme);
    }
    // Paths are given here without a leading slash, because base already ends in one; the mock's
    // log is searched with the slash.
    QByteArray url(const QString& path) const { return QUrl(base + path).toEncoded(); }
    // Runs the event loop until the reply has finished, or for 20 seconds at most. Ownership of
    // the reply ends here: it deletes itself after finishing, or is deleted on a timeout.
    HttpOutcome fetch(BotHttpReply* reply)
    {
        HttpOutcome out;
        // Becomes null if the reply is deleted during the wait, so the reply is never reached
        // through a stale pointer.
        const QPointer<BotHttpReply> guard(reply);
        watchReply(reply, out);
        const bool done = waitUntil([&] { return out.done; }, 20000);
        EXPECT_TRUE(done);
        // Its handlers hold this call's result.
        if (!done) delete guard.data();
        return out;
    }
    // Gives the client-side port of each logged request under the prefix, in log order. Equal
    // ports stand for the same connection, which is how the tests below tell reuse from a new one.
    QList<int> ports(const QString& pathPrefix)
    {
        QList<int> out;
        for (const auto& v : mock->requests(pathPrefix)) out << v.toObject()["port"].toInt();
        return out;
    }

    qvgtest::TempDir dir;
    std::unique_ptr<MockBot> mock;
    QString base;
    BotHttp http;
};

TEST_F(BotHttpTest, RequestsArriveAsSentAndEndWithTheirStatusAndBody)
{
    // POST: the form's fields in their order, the token in its header only.
    const HttpOutcome posted = fetch(http.post(url("api/bot/game/g1/chat"), "tok-a", "room=player&text=a%2Bb%20c&a=1"));
    EXPECT_EQ(posted.status, 200);
    EXPECT_TRUE(posted.error.isEmpty()) << posted.error.toStdString();
    EXPECT_EQ(posted.body, "{\"ok\": true}");
    const QJsonObject entry = mock->requests("/api/bot/game/g1/chat").last().toObject();
    EXPECT_EQ(entry["method"].toString(), "POST");
    EXPECT_EQ(entry["auth"].toString(), "Bearer tok-a");
    EXPECT_EQ(entry["type"].toString(), "application/x-www-form-urlencoded");
    // The form is logged as pairs, so the order shows; sorted keys would have put "a" first. The
    // %2B has to arrive as a plus and %20 as a space: a body encoded a second time would give
    // "a%2Bb%20c" here.
    EXPECT_EQ(QJsonDocument(entry["form"].toArray()).toJson(QJsonDocument::Compact),
              R"([["room","player"],["text","a+b c"],["a","1"]])");

    struct Case {
        const char* name;
        QByteArray token;
        int scripted;      // 0: the mock's own answer
        int status;
        const char* error;  // the status line's words after the code
        const char* bodyPart;
    };
    const Case cases[] = {
        {"account", "tok-a", 0, 200, "", "\"username\": \"alpha\""},
        {"unknown token", "tok-x", 0, 401, "server replied: 401 Unauthorized", "No such token"},
        {"server error", "tok-a", 500, 500, "server replied: 500 Internal Server Error", "busy"},
        {"slow down", "tok-a", 429, 429, "server replied: 429 Too Many Requests", "slow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted for one request only, so the answer is used up within its own case. The body
        // holds both "busy" and "slow", and each case looks for its own word.
        if (c.scripted) mock->reply("/api/account", c.scripted, R"({"error":"busy, slow down"})", 1, {{"Retry-After", "7"}});
        HttpOutcome out;
        BotHttpReply* reply = http.get(url("api/account"), c.token);
        QByteArray retryAfter;
        // Connected before watchReply's handler and therefore run before it. The header has to be
        // read while the reply exists, and it is asked for in lower case although the mock sends
        // it capitalised.
        QObject::connect(reply, &BotHttpReply::finished, reply,
                         [&retryAfter](BotHttpReply* r) { retryAfter = r->header("retry-after"); });
        watchReply(reply, out);
        ASSERT_TRUE(waitUntil([&] { return out.done; }, 20000));
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.error.toStdString(), c.error);
        EXPECT_TRUE(out.body.contains(c.bodyPart)) << out.body.toStdString();
        // A header that was not sent reads as empty, which is what the two unscripted cases
        // expect.
        EXPECT_EQ(retryAfter, c.scripted ? "7" : "");
        EXPECT_EQ(mock->requests("/api/account").last().toObject()["method"].toString(), "GET");
    }

    // A version of more than one line is sent as one: the token stays in its header.
    const QString version = QCoreApplication::applicationVersion();
    // A raw newline in a header value would start a new header line and could push the token out
    // of place.
    QCoreApplication::setApplicationVersion("0.58 beta\n(rc1)");
    {
        // The fixture's client was built under the old version, so a new one is built while the
        // odd version is set.
        BotHttp client;
        EXPECT_EQ(fetch(client.get(url("api/account"), "tok-a")).status, 200);
    }
    // The version belongs to the whole application, so it is put back for the tests that follow.
    QCoreApplication::setApplicationVersion(version);
    const QJsonObject sent = mock->requests("/api/account").last().toObject();
    EXPECT_EQ(sent["auth"].toString(), "Bearer tok-a");
    // The newline has become a single space: "beta\n(rc1)" arrives as "beta (rc1)".
    EXPECT_TRUE(sent["agent"].toString().endsWith("/0.58 beta (rc1)")) << sent["agent"].toString().toStdString();

    // Nothing listens: a connection error, not a status.
    const HttpOutcome refused = fetch(http.get("http://127.0.0.1:9/api/account", "tok-a"));
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.error.isEmpty());
}

TEST_F(BotHttpTest, AStreamCutAtOddPlacesGivesWholeLinesAndItsEnd)
{
    HttpOutcome out;
    NdjsonLines splitter;
    QList<QByteArray> lines;
    int keepAlives = 0;
    BotHttpReply* reply = http.get(url("api/stream/event"), "tok-a", true);
    // The splitter keeps an unfinished line between calls, so one splitter has to see all the
    // pieces of the stream in order.
    QObject::connect(reply, &BotHttpReply::readyRead, reply, [&, reply] {
        out.readyReads++;
        const QByteArray data = reply->readAll();
        const NdjsonLines::Fed fed = splitter.feed(data.constData(), data.size(), [&lines](const char* line, int size) {
            // Makes a copy of the text, since the pointer is only relied on during the callback.
            lines += QByteArray(line, size);
        });
        // Each feed reports the keep-alives of its own piece, so they are added up.
        keepAlives += fed.keepAlives;
    });
    QObject::connect(reply, &BotHttpReply::finished, reply, [&out](BotHttpReply* r) {
        out.error = r->errorString();
        out.done = true;
        r->deleteLater();
    });
    // Cut inside a key, between "\r" and "\n" of nothing, inside a number and
    // between two lines' halves; then the server drops the connection.
    mock->eventRaw({"{\"ty", "pe\":\"a\"}\n{\"n\":1", "2}\n\n{\"n\"", ":3}\n{\"x\":", "\"y\"}\n"});
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 4; }, 20000)) << lines.size();
    // The second piece ends in "1" and the third starts with "2}", which have to join to 12. The
    // blank line after it is not handed over as a line.
    EXPECT_EQ(lines, (QList<QByteArray>{"{\"type\":\"a\"}", "{\"n\":12}", "{\"n\":3}", "{\"x\":\"y\"}"}));
    // The blank line between {"n":12} and {"n":3} counts as one.
    EXPECT_GE(keepAlives, 1);
    EXPECT_FALSE(out.done);
    // Drops the connection without a closing chunk. All four lines are in by now, so only the way
    // the stream ends is being tested.
    mock->eventItems({QJsonObject{{"cut", true}}});
    ASSERT_TRUE(waitUntil([&] { return out.done; }, 20000));
    EXPECT_FALSE(out.error.isEmpty()) << "a stream cut before its last chunk counts as broken";

    // A finished game's stream ends with the last chunk: no error.
    mock->game({{"id", "g2"}, {"items", QJsonArray{QJsonObject{{"raw", "{\"type\":\"gameFull\"}\n"}},
                                                   QJsonObject{{"last", true}}}}});
    const HttpOutcome game = fetch(http.get(url("api/bot/game/stream/g2"), "tok-a", true));
    EXPECT_EQ(game.status, 200);
    EXPECT_TRUE(game.error.isEmpty()) << game.error.toStdString();
    EXPECT_EQ(game.body, "{\"type\":\"gameFull\"}\n");
}

// A stream faster than its reader: curl would read on for dozens of buffers
// in one go; it waits instead, so that each hand-over stays small, and the
// stream still arrives whole, in order, with its end.
TEST_F(BotHttpTest, AFloodedStreamArrivesWholeInHandOversOfAtMostAMegabyte)
{
    // 100 times ten characters, less the trailing space, gives 999 characters of moves, enough to
    // make each line about a kilobyte.
    const QJsonObject state{{"type", "gameState"}, {"moves", QString("e2e4 e7e5 ").repeated(100).trimmed()}};
    // As the mock writes it.
    const QByteArray line = "{\"moves\": \"" + state["moves"].toString().toLatin1() + "\", \"type\": \"gameState\"}\n";
    // A line is 1034 bytes, so 63 of them (65142 bytes) fit in a block of 65536. A line longer
    // than a block would still count as one.
    const int perBlock = std::max(1, 65536 / line.size());
    // Rounds up to whole blocks: 8000000 / 65142 is a little over 122, so 123 blocks and 8012466
    // bytes are expected.
    const int blocks = (8 * 1000 * 1000 + perBlock * line.size() - 1) / (perBlock * line.size());
    mock->game({{"id", "flood"}, {"items", QJsonArray{QJsonObject{{"flood", QJsonObject{{"json", state}, {"bytes", 8000000}}}},
                                                      QJsonObject{{"raw", "{\"type\":\"end\"}\n"}},
                                                      QJsonObject{{"last", true}}}}});
    HttpOutcome out;
    int largest = 0;
    long long total = 0;
    NdjsonLines splitter;
    int same = 0, other = 0;
    QByteArray last;
    BotHttpReply* reply = http.get(url("api/bot/game/stream/flood"), "tok-a", true);
    // Shared by both handlers, so that the size of the last hand-over is measured like the others.
    auto take = [&](BotHttpReply* r) {
        const QByteArray data = r->readAll();
        largest = std::max(largest, int(data.size()));
        total += data.size();
        splitter.feed(data.constData(), data.size(), [&](const char* text, int size) {
            // The splitter hands lines over without their newline, so it is added back before
            // comparing. Comparing the whole text catches lost or swapped bytes that a mere count
            // would miss.
            if (QByteArray::fromRawData(text, size) + "\n" == line) {
                same++;
            } else {
                other++;
                last = QByteArray(text, size);
            }
        });
    };
    QObject::connect(reply, &BotHttpReply::readyRead, reply, [&, reply] { take(reply); });
    QObject::connect(reply, &BotHttpReply::finished, reply, [&](BotHttpReply* r) {
        // The end marker may still be unread when the reply finishes, so the rest is taken before
        // the result is recorded.
        take(r);
        out.error = r->errorString();
        out.done = true;
        r->deleteLater();
    });
    ASSERT_TRUE(waitUntil([&] { return out.done; }, 60000));
    EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    // 123 blocks of 63 lines make 7749 identical lines.
    EXPECT_EQ(same, blocks * perBlock);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(last, "{\"type\":\"end\"}");
    // The 15 extra bytes are the end line, {"type":"end"}, with its newline.
    EXPECT_EQ(total, (long long)blocks * perBlock * line.size() + 15);
    EXPECT_LE(largest, 1 << 20) << "a hand-over held more than a megabyte";
}

TEST_F(BotHttpTest, ShortRequestsShareAFewConnectionsAndStreamsHaveTheirOwn)
{
    // One after the other: the same kept-alive connection.
    for (int i = 0; i < 3; i++) EXPECT_EQ(fetch(http.get(url("api/account"), "tok-a")).status, 200);
    QList<int> seq = ports("/api/account");
    ASSERT_EQ(seq.size(), 3);
    EXPECT_EQ(QSet<int>(seq.begin(), seq.end()).size(), 1) << "no connection was reused";

    // Streams open meanwhile take none of the requests' connections.
    std::vector<HttpOutcome> streams(5);
    // A reply that finishes deletes itself through watchReply, so these pointers may turn null
    // before the cleanup below.
    std::vector<QPointer<BotHttpReply>> streamReplies;
    for (int i = 0; i < 5; i++) {
        streamReplies.push_back(http.get(url(QString("api/bot/game/stream/s%1").arg(i)), "tok-a", true));
        // The handler keeps a reference to this element, so the vector has its full size from the
        // start and must not grow.
        watchReply(streamReplies.back(), streams[i]);
    }
    // Waits until the server has logged all five, so that the streams really are open when the
    // burst starts.
    ASSERT_TRUE(waitUntil([&] { return ports("/api/bot/game/stream/s").size() == 5; }, 20000));

    // Twelve at once: all answered over at most four connections.
    std::vector<HttpOutcome> burst(12);
    for (int i = 0; i < 12; i++) watchReply(http.post(url("api/bot/game/b/move/e2e4"), "tok-a", ""), burst[i]);
    ASSERT_TRUE(waitUntil([&] { return std::all_of(burst.begin(), burst.end(), [](const HttpOutcome& o) { return o.done; }); },
                          20000));
    for (const HttpOutcome& o : burst) EXPECT_EQ(o.status, 404);   // no such game: answered all the same
    const QList<int> burstPorts = ports("/api/bot/game/b/move");
    const QSet<int> burstSet(burstPorts.begin(), burstPorts.end());
    EXPECT_LE(burstSet.size(), BotHttp::maxHostConnections);
    // Read before s5 and s6 are opened below, as their paths match this prefix too.
    const QList<int> streamPorts = ports("/api/bot/game/stream/s");
    const QSet<int> streamSet(streamPorts.begin(), streamPorts.end());
    EXPECT_EQ(streamSet.size(), 5) << "streams shared a connection";
    EXPECT_FALSE(streamSet.intersects(burstSet));
    EXPECT_FALSE(streamSet.contains(seq.first()));
    // None may have ended meanwhile, or the comparison of ports would say nothing about streams
    // held open beside requests.
    for (const auto& s : streams) EXPECT_FALSE(s.done);

    // A stream's connection is not given back: the next stream and the next
    // request connect elsewhere.
    mock->game({{"id", "s5"}, {"items", QJsonArray{QJsonObject{{"last", true}}}}});
    EXPECT_TRUE(fetch(http.get(url("api/bot/game/stream/s5"), "tok-a", true)).error.isEmpty());
    mock->game({{"id", "s6"}, {"items", QJsonArray{QJsonObject{{"last", true}}}}});
    EXPECT_TRUE(fetch(http.get(url("api/bot/game/stream/s6"), "tok-a", true)).error.isEmpty());
    EXPECT_EQ(fetch(http.get(url("api/account"), "tok-a")).status, 200);
    // value(0) gives 0 instead of reading past the end if the log has no such entry.
    const int s5 = ports("/api/bot/game/stream/s5").value(0), s6 = ports("/api/bot/game/stream/s6").value(0);
    EXPECT_NE(s5, s6);
    EXPECT_FALSE(QList<int>({s5, s6}).contains(ports("/api/account").last()));
    // The streams are still running and their handlers refer to locals of this test, so they are
    // deleted before those go out of scope. Deleting a null pointer does nothing.
    for (const auto& r : streamReplies) delete r.data();
}

TEST_F(BotHttpTest, ARedirectIsNotFollowed)
{
    // Elsewhere on the same server: whatever it is, the token does not go there.
    mock->reply("/api/account", 302, "moved", 1, {{"Location", base + "elsewhere/api/account"}});
    const HttpOutcome out = fetch(http.get(url("api/account"), "tok-a"));
    EXPECT_EQ(out.status, 302);
    EXPECT_TRUE(out.error.contains("not followed")) << out.error.toStdString();
    // The "moved" text sent with the 302 is not passed on to the reader.
    EXPECT_TRUE(out.body.isEmpty());
    EXPECT_TRUE(mock->requests("/elsewhere").isEmpty());
}

TEST_F(BotHttpTest, TlsIsVerifiedAgainstTheNamedCaOnly)
{
    const std::string openssl = qvgtest::findProgram("openssl");
    if (openssl.empty()) GTEST_SKIP() << "openssl missing";
    // Makes a self-signed certificate, which serves as its own CA, with the key next to it. The
    // address is in subjectAltName because that is where a client looks when it connects to an IP
    // address.
    auto makeCert = [&](const QString& name) {
        const QString cert = QString::fromStdString(dir.file((name + ".pem").toStdString()));
        QProcess req;
        req.start(QString::fromStdString(openssl),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
                   "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                   QString::fromStdString(dir.file((name + ".key").toStdString())), "-out", cert});
        EXPECT_TRUE(req.waitForFinished(60000));
        EXPECT_EQ(req.exitCode(), 0);
        return cert;
    };
    // Both carry the same name and address, so the second can be refused only for not being the
    // signer, not for a mismatch of names.
    const QString cert = makeCert("server"), other = makeCert("other");
    // Replaces the plain mock from SetUp; url() follows, as base is set anew.
    startMock({"--cert", cert, "--key", QString::fromStdString(dir.file("server.key"))});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(base.startsWith("https://"));

    struct Case {
        const char* name;
        QString caFile;
        bool trusted;
    };
    const Case cases[] = {{"its CA", cert, true}, {"another CA", other, false}, {"the system's CAs", QString(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotHttp client;
        // An empty name leaves the client with the system's CAs, which do not know a certificate
        // made a moment ago.
        client.setCaFile(c.caFile);
        // The cases share one mock and its log, so each measures only what it adds.
        const int before = mock->requests("/api/account").size();
        const HttpOutcome out = fetch(client.get(url("api/account"), "tok-a"));
        EXPECT_EQ(out.error.isEmpty(), c.trusted) << out.error.toStdString();
        // Verification fails during the handshake, before a request can be sent, so there is no
        // status.
        EXPECT_EQ(out.status, c.trusted ? 200 : 0);
        EXPECT_EQ(mock->requests("/api/account").size(), before + (c.trusted ? 1 : 0)) << "the token reached it";
    }
}

TEST_F(BotHttpTest, AnAbortedStreamEndsAtOnceAndTheClientGoesOn)
{
    HttpOutcome out;
    BotHttpReply* reply = http.get(url("api/stream/event"), "tok-a", true);
    watchReply(reply, out);
    mock->eventRaw({"{\"n\":1}\n{\"n\":"});
    // The second line is only half there at this point, so the abort falls in the middle of a
    // line.
    ASSERT_TRUE(waitUntil([&] { return out.body.contains("{\"n\":"); }, 20000));
    // Emits finished from within the call: no event loop runs between here and the check of done.
    reply->abort();
    EXPECT_TRUE(out.done) << "abort ends the reply before it returns";
    EXPECT_EQ(out.error, "aborted");
    const int reads = out.readyReads;
    mock->eventRaw({"2}\n"});
    // Besides showing that the client still works, this runs the event loop, giving the rest of
    // the line a chance to turn up wrongly.
    EXPECT_EQ(fetch(http.get(url("api/account"), "tok-a")).status, 200);
    EXPECT_EQ(out.readyReads, reads) << "data arrived after the abort";

    // A running reply deleted without an abort takes its transfer along.
    HttpOutcome dropped;
    auto* running = http.get(url("api/stream/event"), "tok-a", true);
    watchReply(running, dropped);
    // The aborted stream was the first one counted, so two means that this one has reached the
    // server.
    ASSERT_TRUE(waitUntil([&] { return mock->control("log")["eventStreams"].toInt() >= 2; }, 20000));
    // Unlike abort(), a plain delete emits no finished signal, so dropped stays untouched.
    delete running;
    EXPECT_FALSE(dropped.done);
    EXPECT_EQ(fetch(http.get(url("api/account"), "tok-a")).status, 200);
}

TEST_F(BotHttpTest, ARequestSentFromTheLastOnesEndIsAnsweredWhetherTheConnectionStaysOrCloses)
{
    struct Case {
        const char* name;
        bool closes;
        bool announced;    // "Connection: close" in the answer
    };
    for (const Case c : {Case{"kept alive", false, false}, Case{"closed as announced", true, true},
                         Case{"closed unannounced", true, false}}) {
        SCOPED_TRACE(c.name);
        // Each answer closes its connection (or not) and the next request
        // leaves from its finished handler, while that connection goes down.
        constexpr int chain = 6;
        if (c.closes) {
            // Goes through control() to set the hangup flag. The script lasts for exactly the six
            // requests of the chain, leaving nothing over for the next case.
            mock->control("reply", {{"path", "/api/account"}, {"status", 200}, {"body", "{\"id\":\"alpha\"}"},
                                    {"times", chain}, {"hangup", !c.announced},
                                    {"headers", c.announced ? QJsonObject{{"Connection", "close"}} : QJsonObject{}}});
        }
        int answered = 0;
        QString lastError;
        // The lambda captures itself by reference to send the next request, so it has to stay in
        // scope until the wait below is over.
        std::function<void()> next = [&] {
            BotHttpReply* reply = http.get(url("api/account"), "tok-a");
            QObject::connect(reply, &BotHttpReply::finished, reply, [&](BotHttpReply* r) {
                r->deleteLater();
                if (r->status() != 200) {
                    lastError = r->errorString() + QString(" status %1").arg(r->status());
                    return;
                }
                // The new request starts inside the old reply's finished signal, before the client
                // has returned to the event loop.
                if (++answered < chain) next();
            });
        };
        next();
        // Ends on the first failure as well, so a broken chain is reported at once and not after
        // the full timeout.
        EXPECT_TRUE(waitUntil([&] { return answered == chain || !lastError.isEmpty(); }, 20000))
            << "stranded after " << answered;
        EXPECT_EQ(answered, chain) << lastError.toStdString();
        const QList<int> used = ports("/api/account");
        // The log runs on through all cases; the last six entries are this chain's.
        const QSet<int> distinct(used.end() - chain, used.end());
        // Six closed connections mean six different ports, while a kept one shows the same port
        // six times.
        EXPECT_EQ(distinct.size(), c.closes ? chain : 1);
    }
}

TEST_F(BotHttpTest, AKeptConnectionTheServerClosesWhileIdleLeavesTheClientQuietAndTheNextRequestAnswered)
{
    // The first answer closes its connection behind the client's back; the
    // closed socket stays readable while nothing is asked of it.
    mock->control("reply", {{"path", "/api/account"}, {"status", 200}, {"body", "{\"id\":\"alpha\"}"},
                            {"times", 1}, {"hangup", true}});
    EXPECT_EQ(fetch(http.get(url("api/account"), "tok-a")).status, 200);

    // Waiting on it must not turn the event loop into a busy one.
    auto cpuMs = [] {
        rusage usage{};
        // Counts this thread alone, user and system time together in milliseconds, so work done on
        // other threads does not blur the result.
        getrusage(RUSAGE_THREAD, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
               + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    };
    QElapsedTimer wall;
    wall.start();
    const double before = cpuMs();
    // The condition never holds, so the event loop simply runs for the full 400 ms.
    waitUntil([] { return false; }, 400);
    const double busy = cpuMs() - before;
    // A loop woken over and over by the readable socket would use close to all of the elapsed
    // time; for 400 ms the limit is 200 ms.
    EXPECT_LT(busy, 0.5 * wall.elapsed()) << "the idle client used " << busy << " ms of CPU in " << wall.elapsed();

    const HttpOutcome second = fetch(http.get(url("api/account"), "tok-a"));
    EXPECT_EQ(second.status, 200) << second.error.toStdString();
    const QList<int> used = ports("/api/account");
    ASSERT_GE(used.size(), 2);
    // The last two entries are the two requests above; different ports show that the closed
    // connection was not used again.
    EXPECT_NE(used[used.size() - 1], used[used.size() - 2]);
}

}  // namespace
