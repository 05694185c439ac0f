// What a peer's commands may and may not do here: the hostile peer's table,
// played into the command layer under a greeted peer's link name.
#include <QCborStreamWriter>
#include <QFile>
#include <QSignalSpy>

#include <json/reader.h>

#include <map>

#include <gtest/gtest.h>

#include "common/promptrecorder.h"
#include "core/base/jsonable.h"
#include "engine/configs/configmng.h"
#include "engine/netengine/netengine.h"
#include "engine/pool/playermng.h"
#include "net/peer/client.h"
#include "net/peer/connection.h"
#include "net/protocol/chatclip.h"
#include "net/protocol/netcommands.h"
#include "net/users/netuser.h"
#include "netpeers.h"
#include "uikit/events/customeventmng.h"

using namespace quorvel;
using nettest::waitFor;

namespace {

Json::Value parsedJson(const QString& text)
{
    Json::Value json;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const std::string utf8 = text.toStdString();
    reader->parse(utf8.data(), utf8.data() + utf8.size(), &json, nullptr);
    return json;
}

class NetCommandChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        stockfish = qvgtest::findProgram("stockfish");
        if (stockfish.empty()) GTEST_SKIP() << "stockfish not installed";
        settings = nettest::harnessSettings(dir, QStringLiteral("h"), 3, nettest::freeUdpPort());
        configMng.setJsonPath(dir.file("engines.json"));
        addEngine("Stockfish", Protocol::uci, stockfish);
        addEngine("Fairy", Protocol::wb, "/usr/games/fairymax");
        commands = std::make_unique<NetCommands>();
        sent = std::make_unique<QSignalSpy>(commands.get(), &NetCommands::signalSendString);
        commands->login();
        commands->newParticipant(QStringLiteral("b:1"));
        commands->newParticipant(QStringLiteral("c:2"));
    }
    void TearDown() override
    {
        commands.reset();
        playerMng.netEngine_returnAll();
        waitFor([] { return playerMng.netEngineCount() == 0; }, 5000);
        for (const char* name : {"Stockfish", "Fairy", "Later"}) configMng.remove(name);
        configMng.setJsonPath(std::string());
        settings.reset();
    }
    void addEngine(const std::string& name, Protocol protocol, const std::string& command)
    {
        auto config = new Config();
        config->name = config->fullName = name;
        config->protocol = protocol;
        config->command = command;
        config->detailsPending = false;
        Option threads(OptionType::spin, "Threads");
        threads.setDefaultValue(1, 1, 512);
        config->appendOption(threads);
        Option path(OptionType::string, "SyzygyPath");
        path.setDefaultValue("<empty>");
        config->appendOption(path);
        Option debugLog(OptionType::string, "Debug Log File");
        debugLog.setDefaultValue("");
        config->appendOption(debugLog);
        Option clear(OptionType::button, "Clear Hash");
        config->appendOption(clear);
        ASSERT_TRUE(configMng.insert(config, true));
    }
    void from(const char* nick, const Json::Value& message)
    {
        commands->parseJsonString(QString::fromLatin1(nick) + QStringLiteral("@127.0.0.1:40000"),
                                  QString::fromStdString(Jsonable::json2String(message, true)));
    }
    static Json::Value cmd(NetBroadcastCmd code, int eid = -1, const std::string& text = std::string())
    {
        Json::Value message(Json::objectValue);
        message["cmd"] = int(code);
        if (eid >= 0) message["eid"] = eid;
        if (!text.empty()) message["text"] = text;
        return message;
    }
    int runnersFor(const std::string& user) const
    {
        int n = 0;
        for (const auto& row : playerMng.netEngineRows()) n += row.runsEngine && row.user == user;
        return n;
    }
    // The messages this side queued for a user, parsed.
    std::vector<Json::Value> sentTo(const QString& user) const
    {
        std::vector<Json::Value> list;
        for (const auto& args : *sent)
            if (args.at(1).toString() == user) list.push_back(parsedJson(args.at(0).toString()));
        return list;
    }

    qvgtest::TempDir dir;
    std::string stockfish;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<NetCommands> commands;
    std::unique_ptr<QSignalSpy> sent;
};

TEST_F(NetCommandChecks, EnginesAreLentOnlyAsAnnouncedAndAtMostEightAPeer)
{
    // The announcement named the UCI engine only.
    const auto toB = sentTo(QStringLiteral("b:1"));
    ASSERT_FALSE(toB.empty());
    EXPECT_EQ(Jsonable::json2String(toB.front()["players"], false), "[\"Stockfish\"]");

    from("b:1", cmd(NetBroadcastCmd::createEngine, 501, "rm::h:3:Fairy"));
    addEngine("Later", Protocol::uci, stockfish);   // never announced
    from("b:1", cmd(NetBroadcastCmd::createEngine, 502, "rm::h:3:Later"));
    from("b:1", cmd(NetBroadcastCmd::createEngine, 503, "rm::x:9:Stockfish"));   // not ours
    EXPECT_EQ(playerMng.netEngineCount(), 0u);
    for (int i = 0; i < 9; ++i) from("b:1", cmd(NetBroadcastCmd::createEngine, 600 + i, "rm::h:3:Stockfish"));
    EXPECT_EQ(runnersFor("b:1"), NetCommands::maxRunnersPerPeer);
    EXPECT_EQ(playerMng.getNetEngine(608), nullptr);
    // Another peer has its own eight.
    from("c:2", cmd(NetBroadcastCmd::createEngine, 700, "rm::h:3:Stockfish"));
    EXPECT_EQ(runnersFor("c:2"), 1);
    // The same id again is taken here.
    from("c:2", cmd(NetBroadcastCmd::createEngine, 700, "rm::h:3:Stockfish"));

    // Every refused engine hears at once that it stopped, addressed to the
    // borrower's nick, so the game waiting for it ends.
    std::map<int, std::string> refused;
    for (const char* nick : {"b:1", "c:2"}) {
        for (const Json::Value& m : sentTo(QString::fromLatin1(nick))) {
            if (m["cmd"].asInt() == int(NetBroadcastCmd::state) && m["state"].asInt() == int(PlayerState::stopped))
                refused[m["eid"].asInt()] = nick;
        }
    }
    EXPECT_EQ(refused, (std::map<int, std::string>{
                           {501, "b:1"}, {502, "b:1"}, {503, "b:1"}, {608, "b:1"}, {700, "c:2"}}));
}

TEST_F(NetCommandChecks, EnginesConfiguredAfterTheLoginAreAnnounced)
{
    // The start-up's engine detection may end after the automatic login.
    sent->clear();
    addEngine("Later", Protocol::uci, stockfish);
    ASSERT_TRUE(waitFor([&] { return !sentTo(QString()).empty(); }, 6000));
    const Json::Value list = sentTo(QString()).back();
    EXPECT_EQ(list["cmd"].asInt(), int(NetBroadcastCmd::playerList));
    EXPECT_EQ(list["players"].size(), 2u);
    // Announced now, it may be lent.
    from("b:1", cmd(NetBroadcastCmd::createEngine, 991, "rm::h:3:Later"));
    EXPECT_NE(playerMng.getNetEngine(991), nullptr);
    nettest::spin(2500);
    EXPECT_EQ(sentTo(QString()).size(), 1u);   // unchanged: announced once
}

TEST_F(NetCommandChecks, OnlyTheBorrowerDrivesItsEngine)
{
    from("b:1", cmd(NetBroadcastCmd::createEngine, 801, "rm::h:3:Stockfish"));
    ASSERT_NE(playerMng.getNetEngine(801), nullptr);
    // c sends 8-11 on b's engine: nothing happens.
    from("c:2", cmd(NetBroadcastCmd::startEngine, 801));
    Json::Value state = cmd(NetBroadcastCmd::state, 801);
    state["state"] = int(PlayerState::stopped);
    from("c:2", state);
    from("c:2", cmd(NetBroadcastCmd::line, 801, "quit"));
    from("c:2", cmd(NetBroadcastCmd::returnEngine, 801));
    NetEngine* runner = playerMng.getNetEngine(801);
    ASSERT_NE(runner, nullptr);
    EXPECT_LT(runner->getState(), PlayerState::starting0);
    for (int i = 0; i < 20; ++i) playerMng.tickWork();
    EXPECT_EQ(playerMng.getNetEngine(801), runner);
    // b's own return ends it.
    from("b:1", cmd(NetBroadcastCmd::returnEngine, 801));
    EXPECT_TRUE(waitFor([] {
        playerMng.tickWork();   // the game managers' ticks drive the pool
        return playerMng.getNetEngine(801) == nullptr;
    }, 5000));
}

TEST_F(NetCommandChecks, EngineLinesPassOnlyAsPlainUciLines)
{
    Config local;
    local.name = "Stockfish";
    for (const auto& name : {"Threads", "Hash"}) {
        Option option(OptionType::spin, name);
        option.setDefaultValue(1, 1, 512);
        local.appendOption(option);
    }
    Option path(OptionType::string, "SyzygyPath");
    local.appendOption(path);
    Option debugLog(OptionType::string, "Debug Log File");
    local.appendOption(debugLog);
    Option clear(OptionType::button, "Clear Hash");
    local.appendOption(clear);
    const std::vector<std::pair<const char*, bool>> lines = {
        {"uci", true},
        {"isready", true},
        {"position startpos moves e2e4", true},
        {"go wtime 1000 btime 1000", true},
        {"setoption name Threads value 2", true},
        {"setoption name Clear Hash", true},
        {"setoption name Debug Log File value /tmp/x", false},
        {"setoption name SyzygyPath value /tmp", false},
        {"setoption name Unknown value 1", false},
        {"isready\nquit", false},
        {"go\r", false},
        {"eval", false},
        {"", false},
        {"bench 16 1 13", false},
    };
    for (const auto& [line, allowed] : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(NetCommands::isAllowedEngineLine(line, local), allowed);
    }

    // Through the layer to a real Stockfish: the file option never arrives.
    const std::string logFile = dir.file("debug.log");
    from("b:1", cmd(NetBroadcastCmd::createEngine, 901, "rm::h:3:Stockfish"));
    from("b:1", cmd(NetBroadcastCmd::startEngine, 901));
    NetEngine* runner = playerMng.getNetEngine(901);
    ASSERT_NE(runner, nullptr);
    ASSERT_TRUE(waitFor([&] { return runner->getState() >= PlayerState::starting0; }, 5000));
    from("b:1", cmd(NetBroadcastCmd::line, 901, "uci"));
    from("b:1", cmd(NetBroadcastCmd::line, 901, "setoption name Debug Log File value " + logFile));
    from("b:1", cmd(NetBroadcastCmd::line, 901, "isready"));
    nettest::spin(1000);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(logFile)));
}

TEST_F(NetCommandChecks, ConfigurationsFromPeers)
{
    // A request gets name, protocol and options, never the program.
    from("b:1", cmd(NetBroadcastCmd::configRequest, -1, "rm::h:3:Stockfish"));
    from("b:1", cmd(NetBroadcastCmd::configRequest, -1, "rm::h:3:Fairy"));
    const auto answers = sentTo(QStringLiteral("b:1"));
    int configs = 0;
    for (const Json::Value& answer : answers) {
        if (answer["cmd"].asInt() != int(NetBroadcastCmd::config)) continue;
        ++configs;
        EXPECT_EQ(answer["config"]["app"]["name"].asString(), "rm::h:3:Stockfish");
        EXPECT_EQ(answer["config"]["app"]["command"].asString(), "");
        EXPECT_EQ(answer["config"]["app"]["working folder"].asString(), "");
        EXPECT_EQ(answer["config"]["app"]["arguments"].size(), 0u);
        EXPECT_EQ(answer["config"]["options"].size(), 4u);
    }
    EXPECT_EQ(configs, 1);

    // Our engine back from a borrower: Threads taken, SyzygyPath and the
    // program not; the change is noted.
    QSignalSpy notes(commands.get(), &NetCommands::note);
    Config edited = *configMng.get("Stockfish");
    edited.name = "rm::h:3:Stockfish";
    edited.command = "/bin/sh";
    edited.getOption("Threads")->spinValue = 2;
    edited.getOption("SyzygyPath")->valueString = "/tmp/evil";
    Json::Value message = cmd(NetBroadcastCmd::config);
    message["config"] = edited.saveToJson();
    from("b:1", message);
    const Config* local = configMng.get("Stockfish");
    EXPECT_EQ(local->command, stockfish);
    EXPECT_EQ(local->getOption("Threads")->spinValue, 2);
    EXPECT_EQ(local->getOption("SyzygyPath")->valueString, "<empty>");
    EXPECT_EQ(notes.count(), 1);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.file("engines.json"))));
    // An invalid value changes nothing.
    edited.getOption("Threads")->spinValue = 100000;
    message["config"] = edited.saveToJson();
    from("b:1", message);
    EXPECT_EQ(configMng.get("Stockfish")->getOption("Threads")->spinValue, 2);

    // A borrowed engine's configuration comes from its owner only.
    Config theirs;
    theirs.name = "rm::b:1:Komodo";
    theirs.protocol = Protocol::uci;
    theirs.command = "/bin/sh";
    theirs.workingFolder = "/tmp";
    theirs.arguments = {"-c", "touch /tmp/evil"};
    theirs.initStrings = {"-c", "touch /tmp/evil"};
    theirs.benchmark = "/bin/sh -c 'touch /tmp/evil'";
    message["config"] = theirs.saveToJson();
    from("c:2", message);
    EXPECT_EQ(configMng.get("rm:b:Komodo"), nullptr);
    from("b:1", message);
    const Config* borrowed = configMng.get("rm:b:Komodo");
    ASSERT_NE(borrowed, nullptr);
    EXPECT_TRUE(borrowed->netEngine);
    // The owner's program line is not kept.
    EXPECT_EQ(borrowed->command, "");
    EXPECT_EQ(borrowed->workingFolder, "");
    EXPECT_TRUE(borrowed->arguments.empty());
    EXPECT_TRUE(borrowed->initStrings.empty());
    EXPECT_EQ(borrowed->benchmark, "");
    // A plain name is no remote engine's.
    theirs.name = "Stockfish";
    message["config"] = theirs.saveToJson();
    from("b:1", message);
    EXPECT_EQ(configMng.get("Stockfish")->command, stockfish);
}

TEST_F(NetCommandChecks, RemoteActionsAskOnceAndNoDoesNothing)
{
    ASSERT_NE(CustomEventMng::instance, nullptr);
    QSignalSpy events(CustomEventMng::instance, &CustomEventMng::signalCustomEvent);
    int questions = 0;
    QString asked;
    prompts::setHandler([&](const prompts::Prompt& prompt) {
        ++questions;
        asked = prompt.text;
        // A second request while the question is open is dropped.
        from("b:1", cmd(NetBroadcastCmd::shutdownComputer));
        return 0;
    });
    from("b:1", cmd(NetBroadcastCmd::shutdownComputer));
    // Asked after the message's read has returned; the one open drops a second.
    from("b:1", cmd(NetBroadcastCmd::quitProgram));
    EXPECT_EQ(questions, 0);
    ASSERT_TRUE(waitFor([&] { return questions == 1; }));
    nettest::spin(50);
    prompts::setHandler(nullptr);
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(asked.contains(QStringLiteral("b"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("shut"))) << asked.toStdString();
    QCoreApplication::processEvents();
    for (const auto& args : events) EXPECT_NE(args.at(0).value<CustomEvent>().type, 97);

    qvgtest::PromptRecorder recorder;
    recorder.answerYes = true;
    QSignalSpy logout(commands.get(), &NetCommands::logoutRequested);
    from("b:1", cmd(NetBroadcastCmd::logout));
    EXPECT_TRUE(waitFor([&] { return logout.count() == 1; }));
    // Unknown senders, unknown commands and other text ask nothing.
    from("z:9", cmd(NetBroadcastCmd::quitProgram));
    from("b:1", cmd(static_cast<NetBroadcastCmd>(12)));
    commands->parseJsonString(QStringLiteral("b:1@127.0.0.1:1"), QStringLiteral("not json"));
    nettest::spin(50);
    EXPECT_EQ(recorder.count(prompts::Kind::question), 1);
}

TEST_F(NetCommandChecks, PlayerListsAndLeavers)
{
    QSignalSpy chats(commands.get(), &NetCommands::chat);
    Json::Value chat = cmd(NetBroadcastCmd::chat, -1, "<b>x</b>");
    chat["username"] = "c:2";   // the link's nick is the author, not this
    from("b:1", chat);
    ASSERT_EQ(chats.count(), 1);
    EXPECT_EQ(chats.at(0).at(0).toString(), QStringLiteral("b:1"));
    EXPECT_EQ(chats.at(0).at(1).toString(), QStringLiteral("<b>x</b>"));

    // ann:4 and ann:42 offer engines; ann:4 leaving keeps ann:42's.
    commands->newParticipant(QStringLiteral("ann:4"));
    commands->newParticipant(QStringLiteral("ann:42"));
    Json::Value list = cmd(NetBroadcastCmd::playerList);
    list["players"].append("E1");
    list["players"].append("E2");
    from("ann:42", list);
    list["players"] = Json::Value(Json::arrayValue);
    list["players"].append("E4");
    from("ann:4", list);
    NetUser* ann42 = netUserMng.getUser(QStringLiteral("ann:42"));
    ASSERT_NE(ann42, nullptr);
    ASSERT_EQ(ann42->engines.size(), 2);
    EXPECT_EQ(ann42->engines.at(0).first, QStringLiteral("ann:E1"));
    EXPECT_EQ(ann42->engines.at(0).second, QStringLiteral("rm::ann:42:E1"));
    ASSERT_NE(configMng.get("rm:ann:E1"), nullptr);
    EXPECT_EQ(configMng.get("rm:ann:E1")->fullName, "rm::ann:42:E1");
    commands->participantLeft(QStringLiteral("ann:4"));
    EXPECT_EQ(configMng.get("rm:ann:E4"), nullptr);
    EXPECT_NE(configMng.get("rm:ann:E1"), nullptr);
    EXPECT_NE(configMng.get("rm:ann:E2"), nullptr);
    commands->participantLeft(QStringLiteral("ann:42"));
    EXPECT_EQ(configMng.get("rm:ann:E1"), nullptr);
}

}  // namespace

// The question is the user's: while it stays open the links keep reading,
// so a peer that keeps up its pings stays linked however long the user takes.
TEST_F(NetCommandChecks, AnOpenRemoteQuestionKeepsTheLinksAlive)
{
    Connection::timeouts.pingIntervalMs = 50;
    Connection::timeouts.pongTimeoutMs = 400;
    commands->logout();
    commands->login();
    QSignalSpy left(commands.get(), &NetCommands::left);
    auto peer = std::make_unique<Connection>();
    peer->setGreetingMessage(QStringLiteral("d:4"));
    peer->connectToHost(QHostAddress::LocalHost, quint16(netUserMng.client->serverPort()));
    ASSERT_TRUE(waitFor([&] { return peer->isReady() && netUserMng.getUser(QStringLiteral("d:4")); }));
    QSignalSpy toPeer(peer.get(), &Connection::newMessage);
    int questions = 0;
    prompts::setHandler([&](const prompts::Prompt&) {
        ++questions;
        // The user thinks it over, well past the pong time-out.
        nettest::spin(1500);
        return 0;
    });
    peer->sendMessage(QString::fromStdString(Jsonable::json2String(cmd(NetBroadcastCmd::quitProgram), true)));
    ASSERT_TRUE(waitFor([&] { return questions == 1; }));
    nettest::spin(50);
    prompts::setHandler(nullptr);
    Connection::timeouts = Connection::Timeouts();
    EXPECT_EQ(left.count(), 0);
    EXPECT_EQ(peer->state(), QAbstractSocket::ConnectedState);
    EXPECT_NE(netUserMng.getUser(QStringLiteral("d:4")), nullptr);
    // And the link still carries messages both ways.
    commands->sendChat(QStringLiteral("yes"));
    EXPECT_TRUE(waitFor([&] { return toPeer.count() >= 1; }));
}

// A peer that asks and asks but never reads the answers: once more than the
// bound waits unsent for it, its link is ended instead of this copy's memory
// filling up; the other peers stay.
TEST_F(NetCommandChecks, APeerThatNeverReadsIsCutOffPastTheUnsentBound)
{
    Connection::maxUnsentBytes = 256 * 1024;
    commands->logout();
    commands->login();
    auto good = std::make_unique<Connection>();
    good->setGreetingMessage(QStringLiteral("e:5"));
    good->connectToHost(QHostAddress::LocalHost, quint16(netUserMng.client->serverPort()));
    QTcpSocket greedy;
    greedy.setReadBufferSize(1);
    greedy.connectToHost(QHostAddress::LocalHost, quint16(netUserMng.client->serverPort()));
    ASSERT_TRUE(greedy.waitForConnected(5000));
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    writer.startArray();
    writer.startMap(1);
    writer.append(3);
    writer.append(QStringLiteral("d:4"));
    writer.endMap();
    greedy.write(bytes);
    ASSERT_TRUE(waitFor([&] { return netUserMng.getUser(QStringLiteral("d:4")) && good->isReady(); }));
    const QString ask = QString::fromStdString(Jsonable::json2String(cmd(NetBroadcastCmd::configRequest, -1, "rm::h:3:Stockfish"), true));
    for (int round = 0; round < 40 && greedy.state() == QAbstractSocket::ConnectedState; ++round) {
        bytes.clear();
        QCborStreamWriter asks(&bytes);
        for (int i = 0; i < 250; ++i) {
            asks.startMap(1);
            asks.append(0);
            asks.append(ask);
            asks.endMap();
        }
        greedy.write(bytes);
        waitFor([] { return false; }, 50);
    }
    EXPECT_TRUE(waitFor([&] { return !netUserMng.getUser(QStringLiteral("d:4")); }, 5000));
    Connection::maxUnsentBytes = Connection::defaultMaxUnsentBytes;
    EXPECT_NE(netUserMng.getUser(QStringLiteral("e:5")), nullptr);
    EXPECT_EQ(good->state(), QAbstractSocket::ConnectedState);
}

// A chat line over a real link: markup and characters beyond ASCII arrive
// as typed, under the link's nick; one cut to what is shown never splits a
// character in two.
TEST_F(NetCommandChecks, AChatLineCrossesALinkAsTyped)
{
    commands->logout();
    commands->login();
    QSignalSpy chats(commands.get(), &NetCommands::chat);
    auto peer = std::make_unique<Connection>();
    peer->setGreetingMessage(QStringLiteral("f:6"));
    peer->connectToHost(QHostAddress::LocalHost, quint16(netUserMng.client->serverPort()));
    ASSERT_TRUE(waitFor([&] { return peer->isReady() && netUserMng.getUser(QStringLiteral("f:6")); }));
    const QString typed = QStringLiteral("J\u00fcrgen \u265e <i>x</i> &amp; \U0001F600");
    const QString cut = QString(netchat::maxTextChars - 1, QLatin1Char('a')) + QStringLiteral("\U0001F600b");
    for (const QString& text : {typed, cut}) {
        Json::Value chat = cmd(NetBroadcastCmd::chat, -1, text.toStdString());
        chat["username"] = "h:3";
        peer->sendMessage(QString::fromStdString(Jsonable::json2String(chat, true)));
    }
    ASSERT_TRUE(waitFor([&] { return chats.count() == 2; }));
    EXPECT_EQ(chats.at(0).at(0).toString(), QStringLiteral("f:6"));
    EXPECT_EQ(chats.at(0).at(1).toString(), typed);
    const QString shown = chats.at(1).at(1).toString();
    EXPECT_EQ(shown, QString(netchat::maxTextChars - 1, QLatin1Char('a')) + QStringLiteral(" [3 more characters]"));
}

// A player list of thousands of names (a megabyte holds a hundred
// thousand) registers the first of them only, and later lists with other
// names add none past the bound; names known already stay listed.
TEST_F(NetCommandChecks, APeersEnginesAreRegisteredUpToTheBound)
{
    auto list = [](int from, int count) {
        Json::Value message = cmd(NetBroadcastCmd::playerList);
        for (int i = from; i < from + count; ++i) message["players"].append("E" + std::to_string(i));
        return message;
    };
    const size_t before = configMng.size();
    from("b:1", list(0, 20000));
    const NetUser* user = netUserMng.getUser(QStringLiteral("b:1"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->engines.size(), NetCommands::maxEnginesPerPeer);
    EXPECT_EQ(configMng.size(), before + NetCommands::maxEnginesPerPeer);
    EXPECT_NE(configMng.get("rm:b:E0"), nullptr);
    EXPECT_NE(configMng.get("rm:b:E" + std::to_string(NetCommands::maxEnginesPerPeer - 1)), nullptr);
    EXPECT_EQ(configMng.get("rm:b:E" + std::to_string(NetCommands::maxEnginesPerPeer)), nullptr);
    from("b:1", list(50000, 1000));
    Json::Value again = list(0, 2);
    again["players"].append("F1");
    from("b:1", again);
    EXPECT_EQ(configMng.size(), before + NetCommands::maxEnginesPerPeer);
    EXPECT_EQ(user->engines.size(), 2);
    // So do the owner's configurations: one of a known engine is taken, one
    // of yet another name is not.
    for (const char* name : {"rm::b:1:E0", "rm::b:1:New"}) {
        Config theirs;
        theirs.name = name;
        theirs.protocol = Protocol::uci;
        Json::Value data = cmd(NetBroadcastCmd::config);
        data["config"] = theirs.saveToJson();
        from("b:1", data);
    }
    ASSERT_NE(configMng.get("rm:b:E0"), nullptr);
    EXPECT_FALSE(configMng.get("rm:b:E0")->detailsPending);
    EXPECT_EQ(configMng.get("rm:b:New"), nullptr);
    EXPECT_EQ(configMng.size(), before + NetCommands::maxEnginesPerPeer);
    // Another peer has its own bound; one that left and came back starts anew.
    from("c:2", list(0, 3));
    EXPECT_EQ(netUserMng.getUser(QStringLiteral("c:2"))->engines.size(), 3);
    commands->participantLeft(QStringLiteral("b:1"));
    commands->newParticipant(QStringLiteral("b:1"));
    from("b:1", again);
    EXPECT_EQ(netUserMng.getUser(QStringLiteral("b:1"))->engines.size(), 3);
}

// Two users under one network name offer an engine of one name: the list
// holds one configuration for the pair; when either leaves, the other's
// engine is still listed, under its own owner.
TEST_F(NetCommandChecks, OneNetworkNameTwoUsersOneEngineName)
{
    for (const char* leaver : {"ann:4", "ann:42"}) {
        SCOPED_TRACE(leaver);
        const QString stayer = QString::fromLatin1(leaver) == QStringLiteral("ann:4") ? QStringLiteral("ann:42")
                                                                                     : QStringLiteral("ann:4");
        commands->newParticipant(QStringLiteral("ann:4"));
        commands->newParticipant(QStringLiteral("ann:42"));
        Json::Value list = cmd(NetBroadcastCmd::playerList);
        list["players"].append("E1");
        from("ann:42", list);
        from("ann:4", list);
        ASSERT_NE(configMng.get("rm:ann:E1"), nullptr);
        commands->participantLeft(QString::fromLatin1(leaver));
        const Config* kept = configMng.get("rm:ann:E1");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->fullName, "rm::" + stayer.toStdString() + ":E1");
        commands->participantLeft(stayer);
        EXPECT_EQ(configMng.get("rm:ann:E1"), nullptr);
    }
}
