/*
 * Runs a Python script as the server side of a bot test and steers it over HTTP: the helpers that
 * script or query the mock end in a POST to one of its _mock/ paths. Waits run the event loop, so
 * bots, replies and the child's output make progress inside them. The fixture redirects global
 * state (configuration path, settings, static members of LiBot) before a test. Afterwards it ends
 * the bots first, then puts their hooks back, stops the mock and restores the path.
 */
#pragma once
// The mock Bot API as a child process on 127.0.0.1 and a fixture that
// points the bot client at it, with an engine configuration for Stockfish.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <json/reader.h>
#include <memory>

#include "bot/core/libotmng.h"
#include "common/filehooks.h"
#include "common/settingsfixture.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "uikit/config/configpath.h"
#include "uikit/events/customeventmng.h"

namespace bottest {

// Runs the event loop until done() holds or ms pass.
inline bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is asked before the clock, so one that already holds gives true even with ms
    // 0.
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        // Network replies and the child's output arrive through this thread's loop; sleeping alone
        // would leave such conditions false until the time ran out.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class MockBot {
public:
    // A constructor cannot use ASSERT, so a failed start shows only as port staying 0, which
    // startMock() checks.
    explicit MockBot(const QStringList& extra = {})
    {
        // The script's stderr goes straight to the test's own, while stdout stays readable here
        // for the port line.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start("/usr/bin/python3",
                      QStringList{QString::fromStdString(qvgtest::sourceFile("tests/bot/mockbot/mockbot.py"))} + extra);
        if (!process.waitForStarted(10000)) return;
        QByteArray line;
        // Also stops when the process has ended, so a script that dies at once does not cost the
        // full 20 seconds.
        waitUntil([&] {
            if (process.canReadLine()) line = process.readLine();
            return !line.isEmpty() || process.state() != QProcess::Running;
        }, 20000);
        // "port 40123" gives 40123: mid(5) drops the word and its space, trimmed() the line end.
        if (line.startsWith("port ")) port = line.mid(5).trimmed().toInt();
        const int cert = extra.indexOf("--cert");
        // The certificate path must follow the option; a trailing "--cert" leaves the scheme at
        // http.
        if (cert >= 0 && cert + 1 < extra.size()) {
            scheme = "https";
            tls = QSslConfiguration::defaultConfiguration();
            tls.setCaCertificates(QSslCertificate::fromPath(extra[cert + 1]));
        }
    }
    ~MockBot()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    // The parameter hides the member of the same name: base() gives an http address even after
    // --cert, and control() passes the member to get the real scheme.
    QString base(const QString& scheme = "http") const { return QString("%1://127.0.0.1:%2/").arg(scheme).arg(port); }

    // Blocks its caller but keeps the event loop running, so bots may act and game records may
    // vanish during the call: fetch record pointers again afterwards. A timeout and a body that is
    // not a JSON object both give an empty object.
    QJsonObject control(const QString& what, const QJsonObject& data = {})
    {
        QNetworkRequest request(QUrl(base(scheme) + "_mock/" + what));
        if (scheme == "https") request.setSslConfiguration(tls);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = nam.post(request, QJsonDocument(data).toJson(QJsonDocument::Compact));
        waitUntil([reply] { return reply->isFinished(); }, 20000);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }
    void account(const QString& token, const QString& id, const QString& title)
    {
        QJsonObject account{{"id", id}, {"username", id}};
        if (!title.isEmpty()) account["title"] = title;
        control("account", {{"token", token}, {"account", account}});
    }
    void reply(const QString& path, int status, const QString& body, int times = 1, const QJsonObject& headers = {})
    {
        control("reply", {{"path", path}, {"status", status}, {"body", body}, {"times", times}, {"headers", headers}});
    }
    // Lines written to the event stream, each item one write.
    void eventRaw(const QStringList& writes)
    {
        QJsonArray items;
        for (const QString& w : writes) items.append(QJsonObject{{"raw", w}});
        control("event", {{"items", items}});
    }
    void eventItems(const QJsonArray& items) { control("event", {{"items", items}}); }
    void game(const QJsonObject& data) { control("game", data); }
    QJsonArray log() { return control("log")["log"].toArray(); }
    // Matches by prefix because a path may carry a query such as offeringDraw=true. "/game/g1"
    // would also match "/game/g10"; a closing slash keeps the two apart.
    QJsonArray requests(const QString& pathPrefix)
    {
        QJsonArray out;
        for (const QJsonValue v : log()) {
            if (v.toObject()["path"].toString().startsWith(pathPrefix)) out.append(v);
        }
        return out;
    }

    QProcess process;
    QNetworkAccessManager nam;
    int port = 0;
    QString scheme = "http";
    QSslConfiguration tls;
};

// Compact JSON holds no raw line break, so the one added here ends the object. Tests that need
// CRLF chop exactly this one character.
inline QString line(const QJsonObject& obj)
{
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact)) + "\n";
}

// Times are in milliseconds, and wtime sets both clocks; a test that needs them apart overwrites
// btime in the state. The ids double as player names, and moves are separated by spaces.
inline QJsonObject gameFull(const QString& id, const QString& whiteId, const QString& blackId, int wtime = 60000,
                            const QString& moves = "", const QString& variant = "standard")
{
    return QJsonObject{
        {"type", "gameFull"},
        {"id", id},
        {"white", QJsonObject{{"id", whiteId}, {"name", whiteId}, {"rating", 1500}}},
        {"black", QJsonObject{{"id", blackId}, {"name", blackId}, {"rating", 1500}}},
        {"variant", QJsonObject{{"key", variant}}},
        {"speed", "blitz"},
        {"clock", QJsonObject{{"initial", 180000}, {"increment", 2000}}},
        {"initialFen", "startpos"},
        {"state", QJsonObject{{"type", "gameState"}, {"moves", moves}, {"wtime", wtime}, {"btime", wtime},
                              {"winc", 2000}, {"binc", 2000}, {"status", "started"}}}};
}

class BotFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        qvgtest::installFileHooks();
        savedConfigPath = mainConfigPath;
        mainConfigPath = QString::fromStdString(dir.file(""));
        if (!mainConfigPath.endsWith('/')) mainConfigPath += '/';
        libotMng.setJsonPath(getConfigFilePath(BotsJson).toStdString());
        LiBot::reconnectFirstMs = 100;
        LiBot::silenceMs = 20000;
        // With 0 the bot does not abort a game whose opponent is slow to move; the test of that
        // abort sets 1.
        settings->lichess_bot_timeout = 0;
        settings->lichess_bot_notify = false;
    }
    void TearDown() override
    {
        while (!libotMng.bots.isEmpty()) libotMng.deleteLibotAt(0);
        // As the program does before it quits: the bots end their games and
        // connections while the application still runs.
        libotMng.shutdown();
        // The games the bots ended belong to the game manager, which frees
        // them on its tick: one still in its list when the process ends is
        // never freed.
        EXPECT_TRUE(waitUntil([] { return gameMng.gameList_size() == 0; }, 20000)) << "a bot game was never handed back";
        libotMng.confirmUpgrade = nullptr;
        libotMng.caFile.clear();
        // These members are static: a clock, probe or limit set by one test would otherwise carry
        // over into the next.
        LiBot::clockMs = defaultClock;
        LiBot::onlineProbe = defaultProbe;
        LiBot::rateLimitMs = 60000;
        LiBot::silenceMs = 20000;
        QCoreApplication::processEvents();
        // Only now, with the bots gone, may the server they talk to go away.
        mock.reset();
        mainConfigPath = savedConfigPath;
        SettingsFixture::TearDown();
    }
    void addEngine(const std::string& name, const std::string& program)
    {
        auto config = std::make_unique<quorvel::Config>();
        config->name = config->fullName = name;
        config->protocol = quorvel::Protocol::uci;
        config->command = program;
        config->detailsPending = false;
        quorvel::configMng.insert(config.get(), false);
        // The fixture stays the owner. Moving the unique_ptr leaves the object at the address
        // given to insert().
        engines.push_back(std::move(config));
    }
    // Starts the mock (after the application exists) and points the bots at it.
    void startMock(const QStringList& extra = {})
    {
        mock = std::make_unique<MockBot>(extra);
        // This ASSERT leaves only startMock(); a caller has to check HasFatalFailure() before it
        // goes on, as the SetUp of BotGame does.
        ASSERT_GT(mock->port, 0) << "the mock Bot API did not start";
        settings->lichess_bot_base_url = mock->base();
        mock->account("tok-a", "alpha", "BOT");
    }
    LiBot* addBot(const QString& name, const QString& token, const QString& engine = "stockfish")
    {
        LiBot* bot = libotMng.addEmptyLibot();
        bot->name = name;
        bot->setToken(token);
        bot->engineName = engine;
        lines.clear();
        // With the bot as context the connection ends when the bot is deleted. The lambda writes
        // into the fixture, so the bot must not outlive it.
        QObject::connect(bot, &LiBotBasic::signalLogEvent, bot,
                         [this](const quorvel::EngineLog& log, bool, int, const QString&) {
                             // The suffix puts the error level into the text, so a test can check
                             // words and level with one search.
                             lines << QString::fromStdString(log.line)
                                          + (log.logType == quorvel::LogType::error ? " [red]" : "");
                         });
        QObject::connect(bot, &LiBotBasic::signalLogGame, bot,
                         [this](const quorvel::EngineLog& log, bool, int, const QString&) {
                             gameLines << QString::fromStdString(log.line)
                                              + (log.logType == quorvel::LogType::error ? " [red]" : "");
                         });
        return bot;
    }
    // Searches the lines since the last clear, by substring; game lines are kept apart and not
    // looked at.
    bool logged(const QString& part) const
    {
        for (const QString& l : lines) {
            if (l.contains(part)) return true;
        }
        return false;
    }
    ~BotFixture() override
    {
        // Runs after TearDown() has ended the bots and before the member engines frees the
        // configurations, so the manager is not left with entries for freed ones.
        for (const auto& config : engines) quorvel::configMng.remove(config->name);
    }

    std::unique_ptr<MockBot> mock;
    QString savedConfigPath;
    QStringList lines, gameLines;
    std::vector<std::unique_ptr<quorvel::Config>> engines;
    // Read when the fixture is constructed, before a test can replace the hook, so TearDown() has
    // the value to put back.
    std::function<qint64()> defaultClock = LiBot::clockMs;
    LiBot::OnlineProbe defaultProbe = LiBot::onlineProbe;
};

}  // namespace bottest
