// The event stream as the mock writes it: objects split over writes, two in
// one write, an oversized line, bad JSON, a cut and a silent stream; and the
// acceptance rules of incoming challenges.
#include <QJsonArray>

#include "botfixture.h"

using namespace bottest;

namespace {

// Builds one incoming challenge from bob to alpha as a line of the event stream. The defaults give
// a rated standard blitz game with random sides, so a test names just the member it is about.
QString challenge(const QString& id, const QString& speed = "blitz", const QString& color = "random",
                  const QString& variant = "standard", bool rated = true, const QString& title = "")
{
    return line(QJsonObject{{"type", "challenge"},
                            {"challenge", QJsonObject{{"id", id},
                                                      {"challenger", QJsonObject{{"id", "bob"}, {"name", "bob"},
                                                                                 {"title", title}, {"rating", 1500}}},
                                                      {"destUser", QJsonObject{{"name", "alpha"}}},
                                                      {"variant", QJsonObject{{"key", variant}}},
                                                      {"rated", rated},
                                                      {"color", color},
                                                      {"speed", speed}}}});
}

// Each test starts its own mock server before the bot logs in, and reads the result from the
// requests the mock received and from the log lines.
class BotStreams : public BotFixture {
protected:
    void SetUp() override
    {
        BotFixture::SetUp();
        startMock();
        // Room for three games at once, so the challenges and games of one test do not run into
        // the concurrency limit.
        settings->lichess_bot_concurrency = 3;
    }
    // Counts what the mock has received for path so far, so comparing with 1 catches a repeated
    // request as well as a missing one.
    int posts(const QString& path) { return mock->requests(path).size(); }
};

TEST_F(BotStreams, GoodObjectsAreDispatchedOnceWhateverTheWritesAndTheRestGiveRedLines)
{
    LiBot* bot = addBot("alpha", "tok-a");
    bot->login();
    ASSERT_TRUE(waitUntil([&] { return bot->state == LibotState::ready; }, 20000));

    const QString c1 = challenge("c1");
    const QString twoInOne = challenge("c2") + challenge("c3");
    // Well-formed JSON of a little over 2097152 bytes, twice the limit named in the log line
    // below: its size alone is the reason to drop it.
    const QString big = "{\"type\":\"challenge\",\"pad\":\"" + QString(2 * 1024 * 1024, 'x') + "\"}\n";
    // The first challenge is split after 40 characters, inside its JSON, and must be joined again.
    // The bare newline is an empty line and must not be reported as bad JSON. The same gameStart
    // comes twice, to show that the second one opens nothing.
    mock->eventRaw({c1.left(40), c1.mid(40), twoInOne, big, "{not json}\n", "\n",
                    line({{"type", "gameStart"}, {"game", QJsonObject{{"id", "g1"}}}}),
                    line({{"type", "gameStart"}, {"game", QJsonObject{{"id", "g1"}}}})});
    // The gameStart lines were written last, so once g1's stream is requested the lines before
    // them have been read. The pause after it gives a wrong second request time to show up.
    ASSERT_TRUE(waitUntil([&] { return posts("/api/bot/game/stream/g1") == 1 && logged("not JSON"); }, 20000));
    QTest::qWait(300);
    for (const char* id : {"c1", "c2", "c3"}) {
        // The path stops before the verb, so an accept and a decline both count: each challenge
        // must get exactly one answer.
        EXPECT_EQ(posts(QString("/api/challenge/%1/").arg(id)), 1) << id;
    }
    EXPECT_TRUE(logged("over 1048576 bytes was dropped [red]"));
    EXPECT_TRUE(logged("not JSON was dropped: {not json} [red]"));
    EXPECT_EQ(posts("/api/bot/game/stream/g1"), 1) << "a known game opened a second stream";

    // A cut stream reopens; the server's running game is taken up once.
    mock->eventItems({QJsonObject{{"cut", true}}});
    // The mock's count shows that a second stream was opened, and the next wait that the bot holds
    // it. Without both, the gameStart below could be written while no stream is there to read it.
    ASSERT_TRUE(waitUntil([&] { return mock->control("log")["eventStreams"].toInt() == 2; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return bot->eventStream != nullptr; }, 20000));
    mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", "g1"}}}})});
    // That something does not happen can't be waited for with a condition, so a fixed time has to
    // pass before the count is checked.
    QTest::qWait(800);
    EXPECT_EQ(posts("/api/bot/game/stream/g1"), 1);
    EXPECT_TRUE(bot->isLoggedIn());
}

TEST_F(BotStreams, MistypedMembersReadAsAbsentAndTheStreamsGoOn)
{
    LiBot* bot = addBot("alpha", "tok-a");
    bot->login();
    ASSERT_TRUE(waitUntil([&] { return bot->state == LibotState::ready; }, 20000));

    // Texts where objects belong and numbers past an int: jsoncpp's own
    // accessors throw on each of these.
    mock->game({{"id", "g9"},
                {"items", QJsonArray{QJsonObject{
                              {"raw", R"({"type":"gameFull","id":"g9","white":"x","black":{"id":"bob","rating":1e12},)"
                                      R"("variant":"standard","clock":5,"initialFen":{},"speed":"blitz",)"
                                      R"("state":{"type":"gameState","moves":{"a":1},"wtime":99999999999,"btime":-1e20}})"
                                      "\n"}}}}});
    // The first three events carry a text or a number where an object belongs. In c9 just the
    // rating and "rated" are mistyped, while id, variant, color and speed are good, so it must
    // still be accepted.
    mock->eventRaw({R"({"type":"challenge","challenge":"c0"})" "\n",
                    R"({"type":"challengeDeclined","challenge":{"destUser":"bob","declineReason":7}})" "\n",
                    R"({"type":"gameStart","game":7})" "\n",
                    R"({"type":"challenge","challenge":{"id":"c9","challenger":{"id":"bob","name":"bob","rating":1e12},)"
                    R"("variant":{"key":"standard"},"rated":"yes","color":"random","speed":"blitz"}})" "\n",
                    line({{"type", "gameStart"}, {"game", QJsonObject{{"id", "g9"}}}})});
    ASSERT_TRUE(waitUntil([&] { return posts("/api/challenge/c9/accept") == 1 && posts("/api/bot/game/stream/g9") == 1; },
                          20000));
    EXPECT_TRUE(logged("not plain"));
    // The same mistyping in an ordinary reply instead of a stream: "online" is once a text and
    // once an object, and one name is a number.
    mock->reply("/api/users/status", 200, R"([{"name":"bob","online":"yes"},{"name":7,"online":{}}])");
    bot->sendRequest(LibotTask::usersStatus, "bob", "", "", 0);
    ASSERT_TRUE(waitUntil([&] { return posts("/api/users/status") == 1; }, 20000));

    // The streams go on after all of it.
    mock->eventRaw({challenge("c10")});
    ASSERT_TRUE(waitUntil([&] { return posts("/api/challenge/c10/") == 1; }, 20000));
    EXPECT_TRUE(bot->isLoggedIn());
}

TEST_F(BotStreams, WithoutItsEngineTheBotAbortsTheGameInsteadOfSittingInIt)
{
    // The engine name has no configuration behind it. Login does not depend on that, so the bot
    // gets ready and the lack shows when a game starts.
    LiBot* bot = addBot("alpha", "tok-a", "no-such-engine");
    bot->login();
    ASSERT_TRUE(waitUntil([&] { return bot->state == LibotState::ready; }, 20000));
    mock->game({{"id", "g5"}, {"items", QJsonArray{QJsonObject{{"json", gameFull("g5", "alpha", "bob")}}}}});
    mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", "g5"}}}})});
    ASSERT_TRUE(waitUntil([&] { return posts("/api/bot/game/g5/abort") == 1; }, 20000));
    EXPECT_TRUE(logged("could not be created with engine no-such-engine [red]"));
    // Both outcomes are allowed: the record is gone, or it is still there without a game object.
    LiBotGameRecord* record = bot->getGameRecord("g5");
    EXPECT_TRUE(!record || !record->game);
    // The game list may be emptied later than the abort request is seen, so this is waited for and
    // not checked at once.
    EXPECT_TRUE(waitUntil([] { return gameMng.gameList_size() == 0; }, 20000));
}

TEST_F(BotStreams, ASilentStreamCountsAsCutAndReopens)
{
    // The bot gives up on a stream after 1.5 seconds of silence while the mock's keep-alive comes
    // every 30, so the limit passes long before anything is written.
    LiBot::silenceMs = 1500;
    mock->control("keepalive", {{"seconds", 30}});
    LiBot* bot = addBot("alpha", "tok-a");
    bot->login();
    // At least two and not exactly two: the reopened stream is just as silent, so further reopens
    // may follow before the check runs.
    ASSERT_TRUE(waitUntil([&] { return mock->control("log")["eventStreams"].toInt() >= 2; }, 20000));
    EXPECT_TRUE(logged("silent"));
    EXPECT_TRUE(bot->isLoggedIn());
    bot->logout();
    // The count is taken after the logout. The 2500 ms that follow are longer than the 1500 ms
    // limit, so a silence check still running would have reopened the stream by then.
    const int streams = mock->control("log")["eventStreams"].toInt();
    QTest::qWait(2500);
    EXPECT_EQ(mock->control("log")["eventStreams"].toInt(), streams) << "a logged-out bot reconnected";
}

// The token revoked while the event stream was open: the stream's reopen
// after a cut is refused, and the bot logs out once instead of retrying.
TEST_F(BotStreams, ARevokedTokenEndsTheReconnectsWithOneRedLine)
{
    LiBot* bot = addBot("alpha", "tok-a");
    bot->login();
    ASSERT_TRUE(waitUntil([&] { return bot->state == LibotState::ready; }, 20000));
    mock->control("revoke", {{"token", "tok-a"}});
    mock->eventItems({QJsonObject{{"cut", true}}});
    ASSERT_TRUE(waitUntil([&] { return !bot->isLoggedIn(); }, 20000)) << lines.join(" | ").toStdString();
    EXPECT_EQ(lines.filter("the server refused the token (401) [red]").size(), 1);
    // Requests are counted here and not opened streams, so that an attempt the server refuses
    // would show too.
    const int streams = mock->requests("/api/stream/event").size();
    QTest::qWait(500);
    EXPECT_EQ(mock->requests("/api/stream/event").size(), streams);
}

// A challenge the server refuses outright (the player takes none from bots)
// is not waited for: the cycle goes on as after a decline.
TEST_F(BotStreams, AChallengeTheServerRefusesIsNotWaitedFor)
{
    LiBot* bot = addBot("alpha", "tok-a");
    bot->login();
    ASSERT_TRUE(waitUntil([&] { return bot->state == LibotState::ready; }, 20000));
    settings->lichess_bot_challenge_limit24 = 200;
    mock->reply("/api/challenge/bob", 400, R"({"error":"bob does not accept challenges from bots"})");
    bot->challengeParam.names = QStringList{"bob", "ann"};
    bot->challengeParam.timeout = 45;
    // Puts the cycle by hand where the next tick sends a challenge: index 0 is bob, nothing is
    // awaited and no delay is left to run.
    bot->challengeIdx = 0;
    bot->challengeWaitCnt = 0;
    bot->challengeDelayCnt = -1;
    bot->timeTick(1);
    EXPECT_EQ(bot->challengingName, "bob");
    // The refusal arrives asynchronously. It sets the wait count to -1, which means no challenge
    // is awaited, instead of letting the 45 ticks of the timeout run down.
    ASSERT_TRUE(waitUntil([&] { return bot->challengeWaitCnt == -1; }, 20000)) << lines.join(" | ").toStdString();
    EXPECT_EQ(bot->challengeDelayCnt, 5);
    EXPECT_TRUE(logged("bob does not accept challenges from bots [red]"));
    // A challenge the server takes is waited for.
    bot->timeTick(2);
    // One tick takes one off the delay of 5. Setting it to 0 next skips the other four, so tick 3
    // already challenges ann.
    EXPECT_EQ(bot->challengeDelayCnt, 4);
    bot->challengeDelayCnt = 0;
    bot->timeTick(3);
    EXPECT_EQ(bot->challengingName, "ann");
    ASSERT_TRUE(waitUntil([&] { return !mock->requests("/api/challenge/ann").isEmpty(); }, 20000));
    QTest::qWait(300);
    // The server's acceptance of the request must not end the wait: the count still has the full
    // timeout, as no tick came after the one that sent the challenge.
    EXPECT_EQ(bot->challengeWaitCnt, 45);
    bot->challenge_stop();
}

// Calls the acceptance rules directly on parsed JSON, without a mock or an event stream, so a
// verdict and its log line can be checked as soon as the call returns.
class BotAcceptance : public BotFixture {
protected:
    void SetUp() override
    {
        BotFixture::SetUp();
        // Nothing listens there: the answers need not arrive.
        settings->lichess_bot_base_url = "http://127.0.0.1:9/";
        bot = addBot("alpha", "tok-a");
        // Set by hand because these tests never log in. The rules need it to tell the bot's own
        // challenges from those of others.
        bot->userId = "alpha";
    }
    // Hands over just the inner "challenge" object, not the event around it. A text that doesn't
    // parse fails the test but does not stop it.
    bool judge(const QString& text)
    {
        Json::Value value;
        EXPECT_TRUE(libotjsonParse(text, value));
        return bot->checkChallenge(value["challenge"]);
    }
    static bool libotjsonParse(const QString& text, Json::Value& value)
    {
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        const std::string s = text.toStdString();
        return reader->parse(s.data(), s.data() + s.size(), &value, nullptr);
    }
    LiBot* bot = nullptr;
};

TEST_F(BotAcceptance, TheRulesDecideInTheirOrder)
{
    // The color in a challenge is the challenger's. With white switched off for the bot, a1
    // (challenger white, bot black) passes, a2 (challenger black, bot white) is refused, and a
    // random side passes.
    settings->lichess_bot_challenge_white = false;
    struct Case {
        QString text;
        bool accepted;
        const char* reason;
    } cases[] = {
        {challenge("a1", "blitz", "white"), true, ""},
        {challenge("a2", "blitz", "black"), false, "side is not matched"},
        {challenge("a3", "blitz", "random"), true, ""},
        {challenge("a4", "blitz", "random", "atomic"), false, "it is not right variant"},
        {challenge("a5", "correspondence"), false, "speed is not matched"},
        {challenge("a6", "classical"), false, "speed is not matched"},
        {challenge("a7", "blitz", "random", "standard", true, "BOT"), true, ""},
        {challenge("a8\\u0026x", "blitz"), false, "not plain"},
    };
    for (const Case& c : cases) {
        // Without this a reason logged for an earlier case could satisfy a later one: a5 and a6
        // expect the same text.
        lines.clear();
        EXPECT_EQ(judge(c.text), c.accepted) << c.text.toStdString();
        EXPECT_TRUE(logged(c.reason)) << c.reason << " in " << lines.join(" | ").toStdString();
    }
    settings->lichess_bot_challenge_bot = false;
    lines.clear();
    EXPECT_FALSE(judge(challenge("b1", "blitz", "random", "standard", true, "BOT")));
    EXPECT_TRUE(logged("BOT is not accepted"));
    // Bot opponents are still refused at this point, but b2 has no title, so its refusal can come
    // from the rated rule alone.
    settings->lichess_bot_challenge_rated = false;
    lines.clear();
    EXPECT_FALSE(judge(challenge("b2")));
    EXPECT_TRUE(logged("rated/casual is not matched"));

    // Markup in a challenger's fields stays text in the log.
    lines.clear();
    // The verdict is of no interest here, just how the name is written to the log.
    judge(line(QJsonObject{{"type", "challenge"},
                           {"challenge", QJsonObject{{"id", "m1"},
                                                     {"challenger", QJsonObject{{"id", "x"}, {"name", "<img src=x>"}}},
                                                     {"speed", "blitz"}}}}));
    EXPECT_TRUE(logged("&lt;img src=x&gt;"));
    EXPECT_FALSE(logged("<img src=x>"));
}

TEST_F(BotAcceptance, AtTheConcurrencyLimitEveryGoodVariantIsDeclined)
{
    settings->lichess_bot_concurrency = 1;
    auto* record = new LiBotGameRecord;
    // The game is filed under another account's token: the limit counts the games of all accounts
    // together, not those of this bot alone.
    playingGameMap["tok-other"].insert("g9", record);
    EXPECT_FALSE(judge(challenge("c1")));
    EXPECT_TRUE(logged("reached the limit of concurrency of playing games"));
    // Taken out of the shared map before it is deleted, so the map never holds a dangling pointer.
    playingGameMap.remove("tok-other");
    delete record;

    // An awaited outgoing challenge counts as a game.
    bot->challengeWaitCnt = 5;
    lines.clear();
    // No game is running now, but the awaited challenge makes the count 1, which already reaches
    // the limit of 1.
    EXPECT_FALSE(judge(challenge("c2")));
    EXPECT_TRUE(logged("reached the limit"));
    // Stopping the cycle leaves nothing pending.
    bot->challengeIdx = 0;
    bot->challengeParam.names = QStringList{"bob"};
    bot->challenge_stop();
    // Back at 0, below the limit of 1, so the next challenge is accepted again.
    EXPECT_EQ(bot->totalPlayingGameCnt(true), 0);
    lines.clear();
    EXPECT_TRUE(judge(challenge("c3")));
}

TEST_F(BotAcceptance, NoChallengeLeavesWhileTheBotIsLoggedOut)
{
    settings->lichess_bot_challenge_limit24 = 200;
    bot->challengeParam.names = QStringList{"bob", "ann"};
    bot->challenge_start();
    // The cycle is started but the bot is offline. The ticks must neither move on to the next name
    // nor enter anything in the 24-hour list, or unsent challenges would use up the daily limit.
    for (int tick = 1; tick <= 3; tick++) bot->timeTick(tick);
    EXPECT_TRUE(bot->challengingName.isEmpty());
    EXPECT_EQ(bot->challengeIdx, 0);
    EXPECT_TRUE(settings->lichess_bot_challenge_timeList24.isEmpty());
    // Online, the first challenge goes out at the next tick.
    bot->online = true;
    bot->timeTick(4);
    EXPECT_EQ(bot->challengingName, "bob");
    // The tick that sends the challenge doesn't count against its own timeout.
    EXPECT_EQ(bot->challengeWaitCnt, bot->challengeParam.timeout);
    bot->online = false;
    bot->challenge_stop();
}

TEST_F(BotAcceptance, TheBotsOwnChallengeIsNeitherAcceptedNorLogged)
{
    // The challenger's id equals the bot's userId, which marks the challenge as its own. It is
    // refused, yet its id and the opponent's name are kept in the bot, as the checks below show.
    EXPECT_FALSE(judge(line(QJsonObject{
        {"type", "challenge"},
        {"challenge", QJsonObject{{"id", "own1"},
                                  {"challenger", QJsonObject{{"id", "alpha"}, {"name", "alpha"}}},
                                  {"destUser", QJsonObject{{"name", "bob"}}}}}})));
    EXPECT_EQ(bot->challengeId, "own1");
    EXPECT_EQ(bot->challengeDestName, "bob");
    EXPECT_TRUE(lines.isEmpty());
}

}  // namespace
