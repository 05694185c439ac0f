// The online book against a local HTTP server that answers in the services'
// own reply formats.
#include <gtest/gtest.h>
#include <json/value.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QPointer>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "book/online/bookol.h"
#include "common/testdata.h"
#include "core/base/types.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "game/model/game.h"
#include "uikit/settings/secretstore.h"
#include "uikit/settings/settings.h"

using namespace quorvel;

namespace {

void ensureApp()
{
    if (QCoreApplication::instance()) return;
    // QCoreApplication keeps references to argc and argv, so they have to outlive this function.
    // When main has made the application, the check above returns first.
    static int argc = 1;
    static char name[] = "qvg_test_bookonline";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    // Without this a system proxy could catch the requests to the local server.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

// Runs the event loop until done() holds or ms pass.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        // The loop runs in slices of 10 ms so that done() is checked between them. A done() that
        // stays false turns this into a plain wait during which network events are still handled,
        // as several tests use it.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// A one-request-per-connection HTTP server; handler(target) says what to
// answer, and when (or to keep silent).
class FakeService : public QObject {
public:
    struct Answer {
        bool send = true;
        int status = 200;
        QByteArray body;
        int delayMs = 0;
    };
    std::function<Answer(const QString& target)> handler;
    QStringList targets;   // decoded request targets, in arrival order

    FakeService()
    {
        // Port 0 lets the system pick a free one; base() reads it back.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                // One buffer per connection, shared with the handler: a request may come in
                // several pieces, and nothing is answered before the blank line that ends its
                // headers.
                auto buffer = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::readyRead, this, [this, s, buffer]() {
                    buffer->append(s->readAll());
                    if (!buffer->contains("\r\n\r\n")) return;
                    // The request line is split while still percent-encoded. Decoded first, a
                    // FEN's spaces would break the target into several words.
                    const QList<QByteArray> words = buffer->left(buffer->indexOf("\r\n")).split(' ');
                    const QString target =
                        words.size() > 1 ? QUrl::fromPercentEncoding(words.at(1)) : QString();
                    targets << target;
                    buffer->clear();
                    Answer a = handler ? handler(target) : Answer();
                    // Silence leaves the connection open, so the client sees no error and has to
                    // rely on its own time-out.
                    if (!a.send) return;
                    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) +
                                     (a.status == 200 ? " OK" : " Not Found") +
                                     "\r\nContent-Type: application/json\r\nContent-Length: " +
                                     QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body;
                    // The client may hang up during the delay, and the socket then deletes itself;
                    // the guard turns null instead of dangling.
                    QPointer<QTcpSocket> guard(s);
                    QTimer::singleShot(a.delayMs, this, [guard, out]() {
                        if (!guard) return;
                        guard->write(out);
                        guard->disconnectFromHost();
                    });
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

private:
    QTcpServer server;
};

struct Answered {
    int calls = 0;
    Move move = Move::illegalMove;
    std::vector<BookMove> moves;
};

// The callback shares ownership of the record, so an answer that comes late still has somewhere to
// write. Counting the calls, not just noting one, is what exposes a second answer.
BookOL::Answer recorder(std::shared_ptr<Answered> a)
{
    return [a](Move m, const std::vector<BookMove>& list) {
        ++a->calls;
        a->move = m;
        a->moves = list;
    };
}

BookParam params(int maxply, int top100)
{
    BookParam p;
    p.maxply = maxply;
    p.top100 = top100;
    return p;
}

std::unique_ptr<BoardCore> boardAt(const std::string& fen, const std::vector<std::string>& moves = {})
{
    std::unique_ptr<BoardCore> b(createBoard(ChessVariant::standard));
    b->newGame(fen);
    for (const auto& m : moves) {
        Move mv = b->moveFromString_coordinate(m, moveFormat);
        EXPECT_TRUE(b->checkMake(mv.from, mv.dest, mv.promotion)) << m;
    }
    return b;
}

std::string coord(const BoardCore& b, const Move& m)
{
    return b.toString_coordinate(b.createFullMove(m.from, m.dest, m.promotion));
}

class OnlineBook : public ::testing::Test {
protected:
    // Before the fixture's members: the server's sockets need the application.
    static void SetUpTestSuite() { ensureApp(); }

    void SetUp() override
    {
        // Settings live in the temporary folder and secrets in memory, so the test touches neither
        // of the user's own.
        settings.reset(new Settings(QString::fromStdString(dir.file("QuorvelGUI.ini")),
                                    std::make_unique<MemorySecretStore>()));
        Settings::instance = settings.get();
        // All three services point at the one fake server; the path of a request tells which one
        // the book chose.
        for (const char* key : {BookOL::cloudSiteKey, BookOL::explorerSiteKey, BookOL::tablebaseSiteKey})
            settings->settings->setValue(QStringLiteral("book/") + QLatin1String(key), service.base());
    }
    void TearDown() override
    {
        settings.reset();
        Settings::instance = nullptr;
    }

    qvgtest::TempDir dir;
    FakeService service;
    std::unique_ptr<Settings> settings;
};

// Moves are split by '|' and fields by ','. The rows cover a score that is no number, text after a
// score, an unknown field, a missing note and a move the pawn cannot make.
const QByteArray cloudStartReply =
    "move:e2e4,score:40,rank:2,note:! (12-00),winrate:53.76|"
    "move:d2d4,score:35,rank:2,note:,winrate:53.29|"
    "move:g1f3,score:n/a,rank:1,winrate:50.00|"
    "move:c2c4,score:20 (x),rank:1,winrate:51.5,depth:30|"
    "move:e2e5,score:10,rank:0,winrate:40.00";

}  // namespace

TEST_F(OnlineBook, CloudReplyParsedInOrderWithFieldsAndFirstPickAtSmallTop100)
{
    service.handler = [](const QString&) { return FakeService::Answer{true, 200, cloudStartReply, 0}; };
    BookOL book(0);
    EXPECT_TRUE(book.isChessdb());
    auto board = boardAt("");
    auto a = std::make_shared<Answered>();
    book.probe(board.get(), 2000, params(20, 10), recorder(a));
    ASSERT_TRUE(waitFor([&] { return a->calls > 0; }, 3000));

    ASSERT_EQ(service.targets.size(), 1);
    EXPECT_EQ(service.targets.at(0),
              QStringLiteral("/cdb.php?action=queryall&board==") + QString::fromStdString(board->getFen(false, false)));
    // The non-numeric score drops g1f3, the unknown key keeps c2c4, e2e5 is illegal.
    ASSERT_EQ(a->moves.size(), 3u);
    // learn is the win rate times 100, so 53.76 becomes 5376 and 51.5 becomes 5150. A score is
    // read as its leading number: "20 (x)" gives 20.
    struct Row { const char* move; int value, weight, learn; const char* note; };
    const Row rows[] = {{"e2e4", 40, 2, 5376, "! (12-00)"}, {"d2d4", 35, 2, 5329, ""}, {"c2c4", 20, 1, 5150, ""}};
    for (size_t i = 0; i < 3; ++i) {
        const BookMove& m = a->moves[i];
        EXPECT_EQ(coord(*board, m.hist.move), rows[i].move);
        EXPECT_EQ(m.hist.move.value, rows[i].value);
        EXPECT_EQ(m.weight, rows[i].weight);
        EXPECT_EQ(m.learn, rows[i].learn);
        EXPECT_EQ(m.note, rows[i].note);
        EXPECT_EQ(m.bookId, book.bookId);
        EXPECT_TRUE(m.flag);
    }
    // The reply lists e2e4 first, and with top100 at 10 the pick is that first move, so the
    // outcome can be compared exactly.
    EXPECT_EQ(coord(*board, a->move), "e2e4");
    EXPECT_TRUE(board->histList.empty());   // the caller's board is never touched
    EXPECT_EQ(book.pendingCount(), 0);
}

// The cloud service writes promotions with their piece letter: the move keeps
// its piece, so the best move of the reply is not lost to a worse one.
TEST_F(OnlineBook, CloudPromotionsKeepTheirPiece)
{
    service.handler = [](const QString&) {
        return FakeService::Answer{true, 200,
                                   "move:e7e8q,score:20000,rank:2,winrate:99|move:e7e8n,score:50,rank:1,winrate:60|"
                                   "move:e1d2,score:0,rank:0,winrate:50",
                                   0};
    };
    BookOL book(0);
    auto board = boardAt("6k1/4P3/8/8/8/8/8/4K3 w - - 0 1");
    auto a = std::make_shared<Answered>();
    book.probe(board.get(), 2000, params(20, 10), recorder(a));
    ASSERT_TRUE(waitFor([&] { return a->calls > 0; }, 3000));
    ASSERT_EQ(a->moves.size(), 3u);
    EXPECT_EQ(coord(*board, a->moves[0].hist.move), "e7e8q");
    EXPECT_EQ(coord(*board, a->moves[1].hist.move), "e7e8n");
    EXPECT_EQ(coord(*board, a->moves[2].hist.move), "e1d2");
    EXPECT_EQ(coord(*board, a->move), "e7e8q");
    // Both promotions go from e7 to e8, so the piece alone separates them; without it the score of
    // 20000 could not be tied to the queen.
    EXPECT_EQ(a->move.promotion, QUEEN);
}

TEST_F(OnlineBook, ExplorerAndTablebaseReplies)
{
    service.handler = [](const QString& target) {
        FakeService::Answer a;
        if (target.startsWith("/master"))
            a.body = R"({"white":1,"moves":[{"uci":"e7e5","white":10,"draws":5,"black":5},
                         {"uci":"e2e4","white":1,"draws":1,"black":1},{"uci":"c7c5"}]})";
        else
            a.body = R"({"moves":[{"uci":"a7a8q","dtz":3,"dtm":null},{"uci":"a1a2","dtz":-3},
                         {"uci":"b2b3","dtm":0,"dtz":5}]})";
        return a;
    };
    BookOL book(1);
    EXPECT_FALSE(book.isChessdb());

    auto explorerBoard = boardAt("", {"e2e4"});
    auto a = std::make_shared<Answered>();
    book.probe(explorerBoard.get(), 2000, params(20, 0), recorder(a));
    ASSERT_TRUE(waitFor([&] { return a->calls > 0; }, 3000));
    std::string fen = explorerBoard->getFen(false, false);
    // The explorer's query carries underscores where the FEN has spaces; the cloud query keeps the
    // spaces.
    std::replace(fen.begin(), fen.end(), ' ', '_');
    EXPECT_EQ(service.targets.value(0), QString::fromStdString("/master?fen=" + fen));
    ASSERT_EQ(a->moves.size(), 2u);   // e2e4 is white's, not the side to move's
    // Counts are turned to the side to move. Black is to move, so black's 5 are wins and white's
    // 10 losses; learn is the share of wins, 5 of 20 = 25.00 percent, stored as 2500.
    const BookMove& e5 = a->moves[0];
    EXPECT_EQ(coord(*explorerBoard, e5.hist.move), "e7e5");
    EXPECT_EQ(e5.winCount, 5);
    EXPECT_EQ(e5.lossCount, 10);
    EXPECT_EQ(e5.drawCount, 5);
    EXPECT_EQ(e5.hist.move.value, 15);
    EXPECT_EQ(e5.learn, 2500);
    EXPECT_EQ(e5.weight, 0);
    // weight numbers the kept moves from 0: c7c5 is third in the reply but second once e2e4 is
    // dropped. Its missing counts read as zero and must not lead to a division by a total of zero.
    EXPECT_EQ(a->moves[1].weight, 1);
    EXPECT_EQ(a->moves[1].hist.move.value, 0);   // no counts at all

    auto tbBoard = boardAt("8/P7/8/8/8/8/1K5k/R7 w - - 0 1");
    auto b = std::make_shared<Answered>();
    book.probe(tbBoard.get(), 2000, params(20, 0), recorder(b));
    ASSERT_TRUE(waitFor([&] { return b->calls > 0; }, 3000));
    EXPECT_TRUE(service.targets.value(1).startsWith("/standard?fen=8/P7/8/8/8/8/1K5k/R7_w_"));
    ASSERT_EQ(b->moves.size(), 3u);
    EXPECT_EQ(coord(*tbBoard, b->moves[0].hist.move), "a7a8q");
    // Without a dtm the value is 20000 less the dtz distance, 20000 - 3 = 19997, with the sign of
    // the dtz. A dtm that is present goes first even when it is 0, so b2b3 gives 0 and its dtz of
    // 5 is not used.
    EXPECT_EQ(b->moves[0].hist.move.value, 19997);
    EXPECT_EQ(b->moves[1].hist.move.value, -19997);
    EXPECT_EQ(b->moves[2].hist.move.value, 0);
}

// A win the fifty-move rule spoils is a draw in a game: the service says so in
// each move's category while its distances stay those of the bare tables.
TEST_F(OnlineBook, TablebaseCategoriesSpoiledByTheFiftyMoveRuleScoreAsDraws)
{
    service.handler = [](const QString&) {
        FakeService::Answer a;
        a.body = R"({"category":"cursed-win","dtz":-104,"moves":[
            {"uci":"b2c3","category":"blessed-loss","dtz":-103,"dtm":-40,"zeroing":false},
            {"uci":"b2b3","category":"cursed-win","dtz":105,"dtm":41},
            {"uci":"b2a3","category":"draw","dtz":0,"dtm":null},
            {"uci":"a1a2","category":"loss","dtz":-9,"dtm":-15},
            {"uci":"a1b1","category":"win","dtz":12,"dtm":null},
            {"uci":"a1c1","dtz":-7}]})";
        return a;
    };
    BookOL book(1);
    auto board = boardAt("8/8/8/8/8/7k/1K6/R7 w - - 60 1");
    auto a = std::make_shared<Answered>();
    book.probe(board.get(), 2000, params(20, 0), recorder(a));
    ASSERT_TRUE(waitFor([&] { return a->calls > 0; }, 3000));
    // cursed-win, blessed-loss and draw give 0 whatever the distances say: by dtm alone b2b3 would
    // score 30000 - 41 = 29959. a1a2 has a dtm, so -(30000 - 15) = -29985; a1b1 falls back on dtz,
    // 20000 - 12 = 19988; a1c1 names no category and is scored from its dtz.
    const struct {
        const char* move;
        int value;
    } expected[] = {{"b2c3", 0}, {"b2b3", 0}, {"b2a3", 0}, {"a1a2", -29985}, {"a1b1", 19988}, {"a1c1", -19993}};
    ASSERT_EQ(a->moves.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].move);
        EXPECT_EQ(coord(*board, a->moves[i].hist.move), expected[i].move);
        EXPECT_EQ(a->moves[i].hist.move.value, expected[i].value);
    }
}

TEST_F(OnlineBook, PlyLimitAndServiceChoice)
{
    service.handler = [](const QString&) { return FakeService::Answer{true, 200, "{\"moves\":[]}", 0}; };
    BookOL book(1);
    // 20 plies of knight moves keep all 32 pieces; the endgame has 6.
    std::vector<std::string> shuffle;
    for (int i = 0; i < 5; ++i)
        for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) shuffle.push_back(m);
    auto at20 = boardAt("", shuffle);
    // One ply short of the limit: with maxply 20, a game of 19 plies is still looked up and one of
    // 20 is not.
    auto at19 = boardAt("", std::vector<std::string>(shuffle.begin(), shuffle.begin() + 19));
    std::vector<std::string> rookShuffle;
    for (int i = 0; i < 5; ++i)
        for (const char* m : {"a1a2", "e8d8", "a2a1", "d8e8"}) rookShuffle.push_back(m);
    auto endgame = boardAt("4k3/4p3/8/8/8/8/4P3/R3K2R w - - 0 1", rookShuffle);

    auto now = std::make_shared<Answered>();
    book.probe(at20.get(), 2000, params(20, 0), recorder(now));
    // Checked without running the event loop, so the callback has to come from inside probe().
    EXPECT_EQ(now->calls, 1);   // at once, no query
    EXPECT_EQ(now->move, Move::illegalMove);

    auto eg = std::make_shared<Answered>();
    auto op = std::make_shared<Answered>();
    // Also 20 plies deep, yet it is asked: with 6 pieces the tablebase is chosen, and the ply
    // limit does not hold there.
    book.probe(endgame.get(), 2000, params(20, 0), recorder(eg));
    book.probe(at19.get(), 2000, params(20, 0), recorder(op));
    ASSERT_TRUE(waitFor([&] { return eg->calls && op->calls; }, 3000));
    ASSERT_EQ(service.targets.size(), 2);
    // The two requests may arrive in either order, so they are counted by path, not by index.
    EXPECT_EQ(service.targets.filter("/standard?fen=").size(), 1);
    EXPECT_EQ(service.targets.filter("/master?fen=").size(), 1);

    // A book built as kind 0 whose path is the explorer's acts as kind 1.
    BookOL asExplorer(0);
    asExplorer.path = BookOL::explorerPath;
    // The path is looked at when the book is used, so changing it after construction is enough to
    // change the service.
    EXPECT_FALSE(asExplorer.isChessdb());
    auto x = std::make_shared<Answered>();
    asExplorer.probe(at19.get(), 2000, params(20, 0), recorder(x));
    ASSERT_TRUE(waitFor([&] { return x->calls > 0; }, 3000));
    EXPECT_TRUE(service.targets.value(2).startsWith("/master?fen="));
}

TEST_F(OnlineBook, EveryProbeAnsweredExactlyOnce)
{
    // The first request stays silent past its time-out and answers late; the
    // others answer at once.
    int served = 0;
    service.handler = [&](const QString&) {
        ++served;
        return FakeService::Answer{true, 200, cloudStartReply, served == 1 ? 600 : 0};
    };
    BookOL book(0);
    auto board = boardAt("");
    auto slow = std::make_shared<Answered>();
    // The limit of 200 ms passes well before the reply at 600 ms, so this probe is answered empty
    // by its time-out.
    book.probe(board.get(), 200, params(20, 10), recorder(slow));
    ASSERT_TRUE(waitFor([&] { return slow->calls > 0; }, 3000));
    EXPECT_EQ(slow->move, Move::illegalMove);
    EXPECT_TRUE(slow->moves.empty());

    // Two probes of one position at once: both get the parsed answer.
    auto first = std::make_shared<Answered>();
    auto second = std::make_shared<Answered>();
    book.probe(board.get(), 2000, params(20, 10), recorder(first));
    book.probe(board.get(), 2000, params(20, 10), recorder(second));
    ASSERT_TRUE(waitFor([&] { return first->calls && second->calls; }, 3000));
    EXPECT_EQ(first->moves.size(), 3u);
    EXPECT_EQ(second->moves.size(), 3u);

    // Let the late reply and the second GET land: nobody is called again.
    waitFor([] { return false; }, 700);
    // 700 ms is enough for the reply held back 600 ms to arrive; a counter at 2 would mean it
    // reached a probe already answered.
    EXPECT_EQ(slow->calls, 1);
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(book.pendingCount(), 0);
}

TEST_F(OnlineBook, UnusableRepliesAnswerNoMove)
{
    struct Case { const char* name; int status; QByteArray body; bool cloud; };
    const Case cases[] = {
        {"error page", 404, "<html>not found</html>", false},
        {"not json", 200, "move:e2e4", false},
        {"no moves key", 200, "{\"error\":1}", false},
        {"cloud unknown", 200, "unknown", true},
        {"cloud invalid", 200, "invalid board", true},
    };
    auto board = boardAt("");
    for (const auto& c : cases) {
        service.handler = [&](const QString&) { return FakeService::Answer{true, c.status, c.body, 0}; };
        BookOL book(c.cloud ? 0 : 1);
        auto a = std::make_shared<Answered>();
        book.probe(board.get(), 2000, params(20, 10), recorder(a));
        // Each of these replies must end in a call with an empty list; a caller waiting to move
        // would otherwise hang.
        ASSERT_TRUE(waitFor([&] { return a->calls > 0; }, 3000)) << c.name;
        EXPECT_EQ(a->calls, 1) << c.name;
        EXPECT_EQ(a->move, Move::illegalMove) << c.name;
        EXPECT_TRUE(a->moves.empty()) << c.name;
    }
}

TEST_F(OnlineBook, DisplayProbeParsesACopyWhileTheBoardMoves)
{
    service.handler = [](const QString&) { return FakeService::Answer{true, 200, cloudStartReply, 100}; };
    BookOL book(0);
    auto board = boardAt("");
    const uint64_t startKey = board->key();
    int calls = 0;
    uint64_t gotKey = 0;
    size_t count = 0;
    book.probe(board.get(), [&](uint64_t key, const std::vector<BookMove>& moves) {
        ++calls;
        gotKey = key;
        count = moves.size();
    });
    // The game goes on before the reply comes.
    Move e4 = board->moveFromString_coordinate("e2e4", moveFormat);
    ASSERT_TRUE(board->checkMake(e4.from, e4.dest, 0));
    ASSERT_TRUE(waitFor([&] { return calls > 0; }, 10000));
    EXPECT_EQ(calls, 1);
    // The reply is reported under the key of the position asked about, not the one now on the
    // board. Read on the live board, with Black to move, e2e4, d2d4 and c2c4 would all be illegal
    // and the count 0.
    EXPECT_EQ(gotKey, startKey);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(board->histList.size(), 1u);
}

TEST_F(OnlineBook, BookLeavingAnswersItsWaitingProbes)
{
    service.handler = [](const QString&) { return FakeService::Answer{false, 200, {}, 0}; };
    auto board = boardAt("");
    auto a = std::make_shared<Answered>();
    {
        BookOL book(0);
        // The service stays silent and 5000 ms are far off, so the one thing that can answer this
        // probe in time is the book's destructor at the end of the block.
        book.probe(board.get(), 5000, params(20, 10), recorder(a));
        EXPECT_EQ(a->calls, 0);
        // Waiting for the request to arrive makes sure that the book is destroyed with a query
        // really under way.
        waitFor([&] { return service.targets.size() > 0; }, 2000);
    }
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(a->move, Move::illegalMove);
}

TEST_F(OnlineBook, GameProbesAlwaysAnswerOnce)
{
    struct Case {
        const char* name;
        double timeOutSeconds;
        int delayMs;
        bool send;
        bool moveMeanwhile;
        bool deleteGame;
        bool expectMove;
    };
    const Case cases[] = {
        {"answered", 2.0, 0, true, false, false, true},
        {"silent service", 0.05, 0, false, false, false, false},
        {"silent service, a hand-edited time-out", std::nan(""), 0, false, false, false, false},
        {"position changed", 2.0, 150, true, true, false, false},
        {"game deleted", 2.0, 150, true, false, true, false},
    };
    for (const auto& c : cases) {
        service.handler = [&](const QString&) { return FakeService::Answer{c.send, 200, cloudStartReply, c.delayMs}; };
        settings->book_onlineTimeOut = c.timeOutSeconds;
        BookOL book(0);
        std::unique_ptr<Game> game(new Game(ChessVariant::standard, GameType::normal, 0, 1, nullptr, nullptr,
                                            TimeControllerRecord(), 0, 0, GameConfig(), GameCallback()));
        ASSERT_NE(game->getBoard(), nullptr);
        // The position has to be set before the probe: a change afterwards counts as a moved game,
        // and its answer is dropped.
        game->getBoard()->newGame("");

        int calls = 0;
        Move got = Move(0, 0);
        QElapsedTimer clock;
        clock.start();
        book.probe(game.get(), true, params(20, 10), [&](Move m) {
            ++calls;
            got = m;
        });
        if (c.moveMeanwhile) {
            Move e4 = game->getBoard()->moveFromString_coordinate("e2e4", moveFormat);
            ASSERT_TRUE(game->getBoard()->checkMake(e4.from, e4.dest, 0));
        }
        // From here on the book holds a probe for a game that is gone: it still has to call back,
        // but must not store moves in it.
        if (c.deleteGame) game.reset();
        ASSERT_TRUE(waitFor([&] { return calls > 0; }, 3000)) << c.name;
        // A further 50 ms gives a wrong second call the chance to show up in the count.
        waitFor([] { return false; }, 50);
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(got != Move::illegalMove, c.expectMove) << c.name;
        if (!c.send) {
            // Even 0.05 s or NaN has to give a wait of this length, and the 3000 ms limit above
            // shows that NaN does not become an endless one. Coarse Qt timers may fire up to 5
            // percent early, so the bound leaves some slack.
            EXPECT_GE(clock.elapsed(), 190) << c.name;
        }
        if (game) {
            // The moves are stored for the game when the answer was used; a time-out or a changed
            // position leaves the list empty.
            EXPECT_EQ(game->probeMap_get(&book).size(), c.expectMove ? 3u : 0u) << c.name;
        }
    }
}

TEST(OnlineBookFields, ConstructionAndJson)
{
    ensureApp();
    for (int kind : {0, 1}) {
        BookOL book(kind);
        EXPECT_TRUE(book.isValid());
        EXPECT_EQ(book.type, BookType::online);
        EXPECT_EQ(book.variant, ChessVariant::standard);
        EXPECT_EQ(book.loadState.load(), 1);
        EXPECT_TRUE(book.white && book.black && book.mode && book.bubble);
        EXPECT_FALSE(book.isEmpty());
        EXPECT_EQ(book.isChessdb(), kind == 0);
        EXPECT_EQ(book.path.find("chessdb") != std::string::npos, kind == 0);

        // The saved variant is altered to Chess960 and must be ignored on load, while the path is
        // taken over: loaded is built as kind 0 and still ends with the path of kind 1.
        Json::Value obj = book.saveToJson();
        obj["variant"] = "chess960";
        BookOL loaded(0);
        loaded.load(obj);
        EXPECT_EQ(loaded.variant, ChessVariant::standard);
        EXPECT_EQ(loaded.path, book.path);
    }
    BookOL book(1);
    book.test(R"({"moves":[{"uci":"e2e4","white":3,"draws":1,"black":0}]})");   // no callback: nothing to answer
}

// The application must go before the program's static objects: pending
// network replies are torn down with it, not during exit.
int main(int argc, char** argv)
{
    // It exists before the first test, so ensureApp finds it and does not make its own, which
    // nothing would delete.
    QCoreApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
