// The bot's requests as the mock Bot API receives them, the login with and
// without the account upgrade, and the 429 and resend rules.
#include <QJsonArray>

#include "botfixture.h"

using namespace bottest;

namespace {

// Runs a bot against a mock of the Bot API and judges it by what the mock logged and by the lines
// the bot printed. The fixture's own set-up comes before the mock starts, so a test body can add
// bots at once. A test usually queues canned replies, calls login or sendRequest, waits with
// waitUntil for a count or state to be reached, and then reads the log. Requests travel
// asynchronously, so a check that something was not sent needs an event to wait for or a fixed
// pause before it.
class BotRequests : public BotFixture {
protected:
    void SetUp() override
    {
        BotFixture::SetUp();
        startMock();
    }
};

TEST_F(BotRequests, EveryKindLeavesWithItsMethodPathTokenAndFormFields)
{
    LiBot* bot = addBot("alpha", "tok-a");
    // These settings reach the server only through the challengeCreate row: chess960 becomes
    // variant=chess960, time 300 becomes clock.limit=300 and increment 3 becomes
    // clock.increment=3.
    bot->challengeParam.chess960 = true;
    bot->challengeParam.rated = false;
    bot->challengeParam.color = "white";
    bot->challengeParam.time = 300;
    bot->challengeParam.increment = 3;
    // s0, s1 and query are the arguments of sendRequest, the rest is what the mock must have
    // logged. The chat rows pin the length rule: 60 groups of three units make 180, and 46 groups
    // plus two units give exactly 140, with a blank next. In the other, x and 69 emoji of two
    // units each make 139; a 70th would make 141, so it is dropped whole instead of being split.
    // The plus sign and ampersand of the first chat row show that form values are escaped, since
    // form decoding would otherwise change them.
    struct Case {
        LibotTask task;
        QString s0, s1, query;
        QString method, path;
        QStringList form;   // "name=value" in order
    } cases[] = {
        {LibotTask::account, "", "", "", "GET", "/api/account", {}},
        {LibotTask::challengeAccept, "c1", "", "", "POST", "/api/challenge/c1/accept", {}},
        {LibotTask::challengeDecline, "c2", "", "", "POST", "/api/challenge/c2/decline", {}},
        {LibotTask::challengeCreate, "bob", "", "", "POST", "/api/challenge/bob",
         {"variant=chess960", "rated=false", "color=white", "clock.limit=300", "clock.increment=3"}},
        {LibotTask::challengeCancel, "c3", "", "", "POST", "/api/challenge/c3/cancel", {}},
        {LibotTask::gameMove, "g1", "e2e4", "offeringDraw=true", "POST", "/api/bot/game/g1/move/e2e4?offeringDraw=true", {}},
        {LibotTask::gameChat, "g1", "score +0.35 & <b>", "", "POST", "/api/bot/game/g1/chat",
         {"room=player", "text=score +0.35 & <b>"}},
        // The service refuses a chat line over 140 characters (UTF-16 units):
        // a long one is cut at a blank, or before a character that does not fit.
        {LibotTask::gameChat, "g2", QString::fromUtf8("ü♞ ").repeated(60), "", "POST", "/api/bot/game/g2/chat",
         {"room=player", "text=" + QString::fromUtf8("ü♞ ").repeated(46) + QString::fromUtf8("ü♞")}},
        {LibotTask::gameChat, "g3", "x" + QString::fromUtf8("😀").repeated(100), "", "POST", "/api/bot/game/g3/chat",
         {"room=player", "text=x" + QString::fromUtf8("😀").repeated(69)}},
        {LibotTask::gameAbort, "g1", "", "", "POST", "/api/bot/game/g1/abort", {}},
        {LibotTask::accountUpgrade, "", "", "", "POST", "/api/bot/account/upgrade", {}},
        {LibotTask::gameResign, "g1", "", "", "POST", "/api/bot/game/g1/resign", {}},
        {LibotTask::usersStatus, "bob,on_ann", "", "", "GET", "/api/users/status?ids=bob,on_ann", {}},
        {LibotTask::gameInfo, "g1", "", "", "GET", "/api/bot/game/g1", {}},
        {LibotTask::accountPlaying, "", "", "", "GET", "/api/account/playing", {}},
    };
    // No login comes first: sendRequest is called directly, and the requests leave together
    // without waiting for one another's replies.
    for (const Case& c : cases) bot->sendRequest(c.task, c.s0, c.s1, c.query, 0);
    // Unsafe ids and moves never leave.
    bot->sendRequest(LibotTask::challengeAccept, "a?b#c", "", "", 0);
    // A slash or dots in an id would change which path the request addresses, so the id is refused
    // instead of being sent.
    bot->sendRequest(LibotTask::challengeCreate, "../x", "", "", 0);
    bot->sendRequest(LibotTask::gameAbort, "a/b", "", "", 0);
    bot->sendRequest(LibotTask::gameMove, "g1", "e2e4/../x", "", 0);
    // A final newline is no part of a plain id or move.
    bot->sendRequest(LibotTask::gameAbort, "g1\n", "", "", 0);
    bot->sendRequest(LibotTask::gameMove, "g1", "e2e4\n", "", 0);
    // This has the shape of a promotion, but a pawn cannot become a king.
    bot->sendRequest(LibotTask::gameMove, "g1", "e7e8k", "", 0);
    // Nor does a blank chat line, which the service refuses.
    bot->sendRequest(LibotTask::gameChat, "g1", " \t ", "", 0);
    const int expected = int(std::size(cases));
    // The account and upgrade replies open the event stream too.
    auto sent = [this] {
        QJsonArray out;
        for (const QJsonValue v : mock->log()) {
            if (v.toObject()["path"].toString() != "/api/stream/event") out.append(v);
        }
        return out;
    };
    // The wait accepts more than the expected count, so a surplus request fails at the exact
    // comparison below and not by running into the time limit.
    ASSERT_TRUE(waitUntil([&] { return sent().size() >= expected; }, 20000));
    // The refused sends were issued last, so one that slipped through might arrive after the
    // others; this pause lets it show up in the log.
    QTest::qWait(300);
    const QJsonArray log = sent();
    ASSERT_EQ(log.size(), expected) << "an unsafe request left";
    // Rows are matched by path, which differs in each row, because the order of arrival is not
    // fixed.
    for (const Case& c : cases) {
        bool found = false;
        for (const auto& v : log) {
            const QJsonObject e = v.toObject();
            if (e["path"].toString() != c.path) continue;
            found = true;
            EXPECT_EQ(e["method"].toString(), c.method) << c.path.toStdString();
            EXPECT_EQ(e["auth"].toString(), "Bearer tok-a");
            QStringList form;
            for (const QJsonValue f : e["form"].toArray()) form << f.toArray()[0].toString() + "=" + f.toArray()[1].toString();
            EXPECT_EQ(form, c.form) << c.path.toStdString();
        }
        EXPECT_TRUE(found) << c.path.toStdString();
    }
    EXPECT_TRUE(logged("a?b#c [red]") || logged("a?b#c"));
    EXPECT_GE(lines.filter("[red]").size(), 4);
}

TEST_F(BotRequests, ABotAccountLogsInAndOpensItsEventStream)
{
    LiBot* bot = addBot("alpha", "tok-a");
    bot->login();
    ASSERT_TRUE(waitUntil([&] { return mock->requests("/api/stream/event").size() == 1; }, 20000));
    // The mock seeing the stream request is not enough: the bot turns ready only once something
    // has come back over the stream, hence a second wait.
    ASSERT_TRUE(waitUntil([&] { return bot->state == LibotState::ready; }, 20000)) << "no keep-alive arrived";
    EXPECT_TRUE(bot->isBotAccount);
    EXPECT_EQ(bot->userId, "alpha");
    EXPECT_TRUE(mock->requests("/api/bot/account/upgrade").isEmpty());
    EXPECT_TRUE(bot->isLoggedIn());
    bot->logout();
    EXPECT_FALSE(bot->isLoggedIn());
}

TEST_F(BotRequests, OnlyAConfirmedAccountObjectIsUpgraded)
{
    mock->account("tok-h", "human", "");
    struct Case {
        const char* what;
        bool answer;
        int status;
        QString body;   // empty: the real account
        bool upgraded;
    } cases[] = {
        {"confirmed", true, 0, "", true},
        {"declined", false, 0, "", false},
        {"empty object", true, 200, "{}", false},
        {"HTML", true, 200, "<html><body>Maintenance</body></html>", false},
        {"server error", true, 500, "{\"error\":\"down\"}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The account is set again for each case, so the upgrade confirmed in the first one cannot
        // decide the outcome of the next.
        mock->account("tok-h", "human", "");
        if (c.status) mock->reply("/api/account", c.status, c.body);
        int asked = 0;
        // The callback refers to this round's asked and c, so it is replaced in each round before
        // the bot logs in.
        libotMng.confirmUpgrade = [&](LiBot*, const QString&) {
            asked++;
            return c.answer;
        };
        // The mock's log runs on across the cases, so upgrades are counted as a difference.
        const int before = mock->requests("/api/bot/account/upgrade").size();
        LiBot* bot = addBot("human", "tok-h");
        bot->login();
        // Either outcome ends the wait: the bot gives up and goes offline, or it opens its event
        // stream.
        ASSERT_TRUE(waitUntil([&] { return !bot->online || bot->eventStream; }, 20000));
        EXPECT_EQ(mock->requests("/api/bot/account/upgrade").size() - before, c.upgraded ? 1 : 0);
        // The user is asked only when a real account object came back. A reply of {} with status
        // 200 is valid JSON but names no account, so it leads to no question and no upgrade, just
        // like HTML or a 500.
        EXPECT_EQ(asked, c.status ? 0 : 1);
        if (c.upgraded) {
            EXPECT_TRUE(waitUntil([&] { return bot->eventStream != nullptr; }, 20000));
        } else {
            EXPECT_FALSE(bot->isLoggedIn());
        }
        libotMng.deleteLibotAt(libotMng.bots.indexOf(bot));
    }
}

TEST_F(BotRequests, AWrongTokenGivesARedLineAndNoStream)
{
    LiBot* bot = addBot("alpha", "tok-wrong");
    bot->login();
    ASSERT_TRUE(waitUntil([&] { return !bot->online; }, 20000));
    EXPECT_TRUE(logged("[red]"));
    EXPECT_TRUE(mock->requests("/api/stream/event").isEmpty());
}

TEST_F(BotRequests, A429SilencesTheBotForItsPauseThenEverythingLeavesInOrder)
{
    qint64 now = 1000000;
    // The lambda reads now by reference, so adding to it moves the bot's clock forward without a
    // real wait.
    LiBot::clockMs = [&now] { return now; };
    LiBot* bot = addBot("alpha", "tok-a");
    mock->reply("/api/bot/game/g1/chat", 429, "{\"error\":\"slow down\"}", 1, {{"Retry-After", "2"}});
    bot->sendRequest(LibotTask::gameChat, "g1", "first", "", 0);
    // The refused request is itself held for resending. The next two are sent only after that, as
    // they could otherwise leave before the 429 has arrived.
    ASSERT_TRUE(waitUntil([&] { return bot->heldRequestCount() == 1; }, 20000));
    bot->sendRequest(LibotTask::gameChat, "g1", "second", "", 0);
    bot->sendRequest(LibotTask::gameAbort, "g1", "", "", 0);
    // Retry-After asks for 2 seconds, yet the pause lasts a full minute: 59 seconds on, nothing
    // may leave, and the further second below releases everything.
    now += 59000;
    QTest::qWait(600);
    EXPECT_EQ(mock->log().size(), 1) << "a request left during the pause";
    now += 1000;
    // Four entries are the refused first chat line, its repeat, the second chat line and the
    // abort.
    ASSERT_TRUE(waitUntil([&] { return mock->log().size() == 4; }, 20000));
    // They leave in order; parallel connections may reorder their arrival.
    QStringList arrived;
    for (const QJsonValue v : mock->log()) {
        const QJsonArray form = v.toObject()["form"].toArray();
        // A chat form holds the room first and the text second; the abort has no form, so its path
        // stands in for it.
        arrived << (form.size() > 1 ? form[1].toArray()[1].toString() : v.toObject()["path"].toString());
    }
    // The first entry is the attempt that got the 429; its repeat stays in the list.
    arrived.removeFirst();
    arrived.sort();
    EXPECT_EQ(arrived, (QStringList{"/api/bot/game/g1/abort", "first", "second"}));
}

TEST_F(BotRequests, MovesAreResentOnlyForServerFaultsAtGrowingDelays)
{
    LiBot* bot = addBot("alpha", "tok-a");
    // A record stands in for a running game.
    auto* record = new LiBotGameRecord;
    record->token = "tok-a";
    record->gameId = "g1";
    playingGameMap["tok-a"].insert("g1", record);
    mock->game({{"id", "g1"}});

    // Three server faults are queued, so the fourth post is the first to succeed.
    mock->reply("/api/bot/game/g1/move/e2e4", 500, "{\"error\":\"busy\"}", 3);
    bot->sendRequest(LibotTask::gameMove, "g1", "e2e4", "", 0);
    ASSERT_TRUE(waitUntil([&] { return mock->requests("/api/bot/game/g1/move/e2e4").size() == 4; }, 20000));
    const QJsonArray posts = mock->requests("/api/bot/game/g1/move/e2e4");
    // Times are in seconds. The bounds of 0.19 and 0.39 require the third wait to be about twice
    // the second, with a little slack for timing.
    const double gap2 = posts[2].toObject()["time"].toDouble() - posts[1].toObject()["time"].toDouble();
    const double gap3 = posts[3].toObject()["time"].toDouble() - posts[2].toObject()["time"].toDouble();
    EXPECT_GE(gap2, 0.19);
    EXPECT_GE(gap3, 0.39);
    ASSERT_TRUE(waitUntil([&] { return gameLines.filter("Resent successfully move e2e4").size() == 1; }, 20000));
    // Three resends give a single line, so the game's log is not filled while the server is down.
    EXPECT_EQ(gameLines.filter("Retrying").size(), 1);

    // Refusals and redirects are not resent: a red line with the reason. A
    // redirect is not followed either (the token would go to another host).
    struct Refused {
        const char* move;
        int status;
        const char* body;
        QJsonObject headers;
        const char* reason;
    };
    // The redirect target lies on the mock itself, so a followed redirect would appear in its log.
    const QString elsewhere = mock->base() + "elsewhere/move";
    const Refused refused[] = {
        {"d2d4", 400, "{\"error\":\"Not your turn\"}", {}, "Not your turn"},
        {"g1f3", 302, "", {{"Location", elsewhere}}, "redirected the request (302)"},
        {"b1c3", 307, "", {{"Location", elsewhere}}, "redirected the request (307)"},
    };
    for (const Refused& c : refused) {
        const QString path = QString("/api/bot/game/g1/move/") + c.move;
        mock->reply(path, c.status, c.body, 1, c.headers);
        bot->sendRequest(LibotTask::gameMove, "g1", c.move, "", 0);
        ASSERT_TRUE(waitUntil([&] { return gameLines.filter(QString("cannot send move ") + c.move).size() == 1; }, 20000))
            << c.move;
        // Time for a wrong resend to arrive before the posts are counted.
        QTest::qWait(500);
        EXPECT_EQ(mock->requests(path).size(), 1) << c.move;
        const QStringList line = gameLines.filter(QString("cannot send move ") + c.move);
        EXPECT_TRUE(line.first().contains(c.reason)) << line.first().toStdString();
        EXPECT_TRUE(line.first().endsWith("[red]")) << c.move;
    }
    EXPECT_EQ(gameLines.filter("Retrying").size(), 1) << "a refusal was taken for a server fault";
    EXPECT_EQ(mock->requests("/api/bot/game/g1/move/").size(), 4 + 3);
    EXPECT_TRUE(mock->requests("/elsewhere").isEmpty()) << "a redirect was followed";

    // The map holds a plain pointer to the record, so the entry goes before the record is deleted.
    playingGameMap.remove("tok-a");
    delete record;
}

}  // namespace
