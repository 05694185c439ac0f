// qvg-bench ics-lines [--games N] [--players N] [--boards N]: a busy chess
// server's transcript over loopback into the chess-server dock, offscreen.
// A server thread of the job logs a guest in and answers every "games /s"
// and "players" with N-row lists; twenty watched games then get their board
// lines at 100 a second while the panel refreshes its lists every 10 s.
// Keys: lines_per_s (the login's two lists), games_list_ms and
// players_list_ms (the slowest list, its first row read to its table
// reset with the new rows), style12_to_move_ms_p99 (a board line's write
// to humanMove),
// gui_block_ms_max (the GUI thread's longest stall), telnet_mb_per_s (the
// telnet client alone over loopback).
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QTableView>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <time.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchjob.h"
#include "bench/childrun.h"
#include "bench/latencyprobe.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "core/base/enums.h"
#include "core/board/chessboard.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "ics/core/icsmng.h"
#include "ics/core/icsrecords.h"
#include "ics/telnet/qtelnet.h"
#include "ics/ui/icsctrlwidget.h"
#include "ics/ui/icswidget.h"
#include "uikit/lib/memcombobox.h"
#include "uikit/settings/secretstore.h"
#include "uikit/settings/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The calling thread's processor time: on a busy machine the lists' wall
// time is mostly waiting for a core.
double threadCpuMs()
{
    // Two readings can be subtracted only when the same thread took both, as the list clocks below
    // do on the GUI thread.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

constexpr int watchedGames = 20;
// Watched games are numbered from here without gaps, 101 to 120, so a game's number less this one
// is its index.
constexpr int firstWatchedNumber = 101;
// Shared by all watched games: with twenty of them each game gets five moves a second.
constexpr int boardsPerSecond = 100;
constexpr int refreshSeconds = 10;

// ---- the transcript ----

std::string gamesList(int games)
{
    // Row 0 holds "GuestAB0 " and the closing line " games displayed ". The job times a list by
    // these two texts, so they must change together with the handlers in runIcsLines.
    std::string out;
    char row[160];
    for (int i = 0; i < games; i++) {
        // Game numbers run from 1 to 999 and then start again, which keeps the column three wide:
        // row 999 is numbered 1 again.
        std::snprintf(row, sizeof(row),
                      "%3d %4d GuestAB%d %4d Someone%d [ br  2  12]   2:05 -  1:57 (39-39) W: %d\n\r", i % 999 + 1,
                      1400 + i % 300, i, 1500 + i % 200, i, i % 50 + 1);
        out += row;
    }
    out += "\n\r  " + std::to_string(games) + " games displayed (of " + std::to_string(games) + ").\n\r";
    return out;
}

std::string playersList(int players)
{
    std::string out;
    char entry[40];
    for (int i = 0; i < players; i++) {
        std::snprintf(entry, sizeof(entry), "%4d.Player%d(U)", 1200 + i % 800, i);
        std::string padded = entry;
        // Pads to a fixed column. The longest entry the options allow, for player 199999, has 20
        // characters, so nothing is cut.
        padded.resize(22, ' ');
        out += padded;
        // Three entries a line, and the last line ends wherever the list does: 10000 players make
        // 3333 full lines and one with a single entry.
        if (i % 3 == 2 || i == players - 1) out += "\n\r";
    }
    out += "\n\r " + std::to_string(players) + " players displayed (of " + std::to_string(players) + ").\n\r";
    return out;
}

// One watched game's board lines: random quiet moves of a real board,
// a capture only when nothing else is left, never castling, mate,
// stalemate or a third repetition, so the
// local game plays every line on.
std::vector<std::string> watchedGameLines(int gameNumber, int plies, std::mt19937& random)
{
    using namespace quorvel;
    // Returns the opening position's line and then one line per move, or fewer than asked when no
    // move is acceptable, which the caller checks by the size. The generator is shared between the
    // games, so each call continues its sequence and the games differ.
    ChessBoard board;
    board.newGame(std::string());
    std::vector<std::string> lines;
    // The piece placement after each move played, for counting repetitions. Side to move and
    // castling rights are left out of the comparison.
    std::vector<std::string> seen;
    auto placement = [](const std::string& fen) { return fen.substr(0, fen.find(' ')); };
    // Spells a FEN placement out square by square: "4P3" becomes "----P---" and each slash a
    // space. The result is eight ranks of eight characters with one space between them, the layout
    // that at() below indexes.
    auto ranksOf = [](const std::string& fen) {
        std::string out;
        for (char c : fen.substr(0, fen.find(' '))) {
            if (c == '/') out += ' ';
            else if (c >= '1' && c <= '8') out.append(size_t(c - '0'), '-');
            else out += c;
        }
        return out;
    };
    // Builds one board line from a FEN. The FEN is split at its spaces, and all six fields must be
    // there, since f[5] is read without a check.
    auto line = [&](const std::string& fen, int epFile, const std::string& verbose, const std::string& pretty) {
        std::vector<std::string> f;
        size_t at = 0;
        while (at != std::string::npos) {
            const size_t next = fen.find(' ', at);
            f.push_back(fen.substr(at, next == std::string::npos ? next : next - at));
            // After the last field at becomes npos, which ends the loop.
            at = next == std::string::npos ? next : next + 1;
        }
        const std::string& rights = f[2];
        auto has = [&](char c) { return rights.find(c) != std::string::npos ? "1" : "0"; };
        // Both clocks fall by 300 ms a line: 170000 on the opening line, 167000 on the tenth after
        // it. The size is read before the new line is added.
        const int ms = 170000 - int(lines.size()) * 300;
        // The order of the fields is the format, as the client reads them by position: ranks, side
        // to move, en passant file or -1, four castling flags, half-move count, game number,
        // names, clocks, move number and the last move in two notations.
        return "<12> " + ranksOf(fen) + " " + (f[1] == "w" ? "W" : "B") + " " + std::to_string(epFile) + " " +
               has('K') + " " + has('Q') + " " + has('k') + " " + has('q') + " " + f[4] + " " +
               std::to_string(gameNumber) + " White" + std::to_string(gameNumber) + " Black" +
               std::to_string(gameNumber) + " 0 3 0 39 39 " + std::to_string(ms) + " " + std::to_string(ms) + " " +
               f[5] + " " + verbose + " (0:01) " + pretty + " 0 0 0\n\r";
    };
    std::string fen = board.getFen(false, false);
    lines.push_back(line(fen, -1, "none", "none"));
    // The opening line is already in the list, so going on while the size is at most plies leaves
    // plies + 1 lines.
    while (int(lines.size()) <= plies) {
        std::vector<MoveFull> moves;
        board.genLegalOnly(moves, board.side);
        // The shuffle is the random choice: the first move in this order that passes the tests is
        // played.
        std::shuffle(moves.begin(), moves.end(), random);
        // Taken before any move is tried, because checkMake changes the board while the moving
        // piece and its target are read from the old position.
        const std::string ranks = ranksOf(fen);
        auto at = [&](int square) {
            const std::string c = chessPosToCoordinateString(square);
            // Nine characters a rank, the eighth rank first: e2 is (8 - 2) * 9 + 4 = 58.
            return ranks[size_t((8 - (c[1] - '0')) * 9 + (c[0] - 'a'))];
        };
        bool made = false;
        // Quiet moves first; a capture only when no quiet move is left.
        for (int pass = 0; pass < 2 && !made; pass++)
        for (const MoveFull& m : moves) {
            const char piece = at(m.from), target = at(m.dest);
            const std::string from = chessPosToCoordinateString(m.from), dest = chessPosToCoordinateString(m.dest);
            const bool pawn = piece == 'P' || piece == 'p';
            // A pawn that changes file captures even when its target is empty, which is en
            // passant, so the first pass skips that too.
            if (pass == 0 && (target != '-' || (pawn && from[0] != dest[0]))) continue;
            // Castling is left out in both passes: the move text below is put together from one
            // piece and two squares, which would not describe it.
            if ((piece == 'K' || piece == 'k') && std::abs(from[0] - dest[0]) > 1) continue;
            // From here the move is on the board, so a refusal further down has to take it back.
            if (!board.checkMake(m.from, m.dest, m.promotion)) continue;
            const std::string after = board.getFen(false, false);
            std::vector<MoveFull> replies;
            board.genLegalOnly(replies, board.side);
            // No reply means mate or stalemate, which would end the local game. A placement
            // already seen twice would now come a third time.
            if (replies.empty() || std::count(seen.begin(), seen.end(), placement(after)) >= 2) {
                board.takeBack();
                continue;
            }
            seen.push_back(placement(after));
            std::string verbose = std::string(1, char(std::toupper(piece))) + "/" + from + "-" + dest;
            if (m.promotion > 0) verbose += "=Q";
            // The file is given only after a pawn's double step: e2-e4 gives 4, other moves -1.
            const int epFile = pawn && std::abs(from[1] - dest[1]) == 2 ? from[0] - 'a' : -1;
            lines.push_back(line(after, epFile, verbose, from + dest));
            // Keeps fen level with the board, since the next round reads its pieces from it.
            fen = after;
            made = true;
            break;
        }
        // Both passes found nothing to play, so the list is returned short.
        if (!made) break;
    }
    return lines;
}

// ---- the server ----

class LoopbackServer {
public:
    // The port is left at 0 in the address, so the system picks a free one, which getsockname then
    // reads back. The socket listens once this returns, so a client may connect before accept() is
    // called. On failure port stays 0.
    LoopbackServer()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 1) != 0) return;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~LoopbackServer()
    {
        if (peer >= 0) ::close(peer);
        if (listener >= 0) ::close(listener);
    }
    bool accept()
    {
        // Blocks until a client connects and has no time limit. One client is served per object.
        peer = ::accept(listener, nullptr, nullptr);
        return peer >= 0;
    }
    bool send(const std::string& data)
    {
        size_t done = 0;
        while (done < data.size()) {
            // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
            // closed connection into an error return, where SIGPIPE would end the whole process.
            const ssize_t n = ::send(peer, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }
    // The lines the client sent (telnet answers left in), waiting at most ms.
    std::vector<std::string> lines(int ms)
    {
        // Waits for input at most once and reads at most 4096 bytes; what is left is read by the
        // next call.
        pollfd p{peer, POLLIN, 0};
        if (::poll(&p, 1, ms) > 0) {
            char buffer[4096];
            const ssize_t n = ::recv(peer, buffer, sizeof(buffer), 0);
            // End of stream and read errors both end here. Nothing else sets closed, so a loop
            // that watches it has to keep calling lines().
            if (n <= 0) closed = true;
            else pending.append(buffer, size_t(n));
        }
        std::vector<std::string> out;
        size_t end;
        // Hands on whole lines and keeps the rest: "a\r\nb" returns "a", and "b" waits for its
        // line end. The client's lines end in "\r\n", while the server's own text uses "\n\r".
        while ((end = pending.find("\r\n")) != std::string::npos) {
            out.push_back(pending.substr(0, end));
            pending.erase(0, end + 2);
        }
        return out;
    }

    int port = 0;
    bool closed = false;

private:
    int listener = -1;
    int peer = -1;
    std::string pending;
};

// Shared by the job's thread and the server's. The texts are filled before the server thread
// starts and are just read afterwards; what changes on one side and is read on the other meanwhile
// is atomic.
struct Transcript {
    std::string games, players;
    std::vector<std::string> boards;   // ply by ply, each game in turn
    std::vector<std::string> openings; // each watched game's first line
    // 0 means not written yet. Atomics cannot be moved, so the vector gets its final size in the
    // constructor.
    std::vector<std::atomic<int64_t>> writtenNs;   // steady clock of each board's write
    std::vector<Clock::time_point> gamesWrites, playersWrites;
    // Goes upwards, and each waiting loop of serve() ends once its number is reached. Setting 3 at
    // any point therefore runs through the remaining stages.
    std::atomic<int> step{0};   // the job's go-ahead: 1 open the games, 2 play them, 3 stop
    std::atomic<bool> failed{false};
    // Here boards is the parameter, a count, and not the member of the same name.
    explicit Transcript(size_t boards) : writtenNs(boards) {}
};

// The server thread's whole life: login, openings, paced board lines, then list answers until step
// 3 or the client's leaving. List requests are answered in all stages after the login, since the
// panel refreshes on its own schedule.
void serve(LoopbackServer& server, Transcript& t)
{
    if (!server.accept()) {
        t.failed = true;
        return;
    }
    const char negotiation[] = {char(255), char(253), 24, char(255), char(253), 31, char(255), char(253), 31};
    // The length is given because the bytes have no terminating zero.
    server.send(std::string(negotiation, sizeof(negotiation)) + "Welcome to the bench server.\n\rlogin: ");
    auto answerLists = [&](const std::vector<std::string>& lines) {
        for (const std::string& l : lines) {
            if (l.find("games /s") != std::string::npos) {
                t.gamesWrites.push_back(Clock::now());
                // Returns once the whole list is handed to the socket, so board lines that fall
                // due meanwhile go out after it.
                server.send(t.games + "fics% ");
            } else if (l.find("players") != std::string::npos) {
                t.playersWrites.push_back(Clock::now());
                server.send(t.players + "fics% ");
            }
        }
    };
    // 0 waits for the guest name, 1 for the empty line that confirms it, 2 is logged in. Lists are
    // answered in stage 2 alone.
    int stage = 0;
    while (!server.closed && t.step < 1) {
        // The short wait bounds how long a new step goes unnoticed, about 20 ms.
        for (const std::string& l : server.lines(20)) {
            // Searched for within the line, not compared, because telnet answers may stand in
            // front of the name.
            if (stage == 0 && l.find("guest") != std::string::npos) {
                server.send("\n\r\"guest\" is not a registered name.  Using \"GuestBENCH\" as your handle.\n\r"
                            "Press return to enter the server as \"GuestBENCH\": ");
                stage = 1;
            } else if (stage == 1 && l.empty()) {
                server.send("\n\r**** Starting FICS session as GuestBENCH ****\n\r\n\rfics% ");
                stage = 2;
            } else if (stage == 2) {
                answerLists({l});
            }
        }
    }
    // The first line of each game, sent ahead of the moves so that the client can open its boards.
    for (const std::string& opening : t.openings) server.send(opening);
    while (!server.closed && t.step < 2) answerLists(server.lines(20));
    const auto start = Clock::now();
    const auto gap = std::chrono::nanoseconds(1000000000LL / boardsPerSecond);
    for (size_t i = 0; i < t.boards.size() && !server.closed && t.step < 3; i++) {
        const auto due = start + gap * int64_t(i);
        for (;;) {
            const auto now = Clock::now();
            if (now >= due) break;
            // Spends the waiting time on the client's requests. The wait is rounded down to whole
            // milliseconds, so with 7.6 ms left it polls for 7 and then repeats with 0 until the
            // line is due.
            answerLists(server.lines(int(std::max<int64_t>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()))));
        }
        // Stored before the send: the GUI thread may handle the line at once and must not find a 0
        // here.
        t.writtenNs[i] = Clock::now().time_since_epoch().count();
        server.send(t.boards[i]);
    }
    while (!server.closed && t.step < 3) answerLists(server.lines(20));
}

// ---- the telnet client alone ----

double telnetMegabytesPerSecond()
{
    // Sends a fixed text from a thread of its own to a fresh client and times its arrival. Returns
    // 0 when not all of it came within the limit.
    LoopbackServer server;
    std::string text;
    while (text.size() < (1u << 20)) {
        text += "<12> rnbqkbnr pppppppp -------- -------- ----P--- -------- PPPP-PPP RNBQKBNR B 4 1 1 1 1 0 7 "
                "Tester Rival 1 2 12 39 39 119000 122000 1 P/e2-e4 (0:06) e4 0 0 0\n\r";
        text += "  1 1424 GuestAB 1500 Someone [ br  2  12] 2:05 - 1:57 (39-39) W: 11\n\r";
        text += "Tester tells you: \xff\xff caf\xe9\n\r";
    }
    constexpr int rounds = 64;
    // Every "\n\r" is handed on as one byte and "\xff\xff" as one.
    const qint64 perRound = qint64(text.size()) - QByteArray::fromStdString(text).count("\n\r") -
                            QByteArray::fromStdString(text).count("\xff\xff");
    std::thread writer([&] {
        if (!server.accept()) return;
        for (int i = 0; i < rounds; i++) server.send(text);
        // Keeps the writer there until the client says something, for five seconds at most.
        server.lines(5000);
    });
    QTelnet client;
    qint64 received = 0;
    QObject::connect(&client, &QTelnet::newData, [&](const char*, int len) { received += len; });
    client.connectToHost(QStringLiteral("127.0.0.1"), quint16(server.port));
    qvgbench::spinUntil([&] { return client.isConnected(); }, 10000);
    QElapsedTimer clock;
    clock.start();
    qvgbench::spinUntil([&] { return received >= perRound * rounds; }, 120000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    // Gives the writer's last read something to return, so that the join below need not wait out
    // its five seconds.
    client.sendStringThenEnter(QStringLiteral("bye"));
    client.flush();
    client.disconnectFromHost();
    writer.join();
    // The rate counts bytes as sent, before the client shortens line ends and doubled bytes; the
    // test for completeness counts them as received.
    return received >= perRound * rounds && seconds > 0 ? double(text.size()) * rounds / seconds / 1e6 : 0;
}

// Returns 2 for bad options and 1 when the transcript, the login or the opening of the games
// fails. Moves that do not arrive are no failure: boards_moved then falls short of boards.
int runIcsLines(const std::vector<std::string>& args)
{
    int games = 5000;
    int players = 10000;
    int boards = 2000;
    qvgbench::Options options("ics-lines");
    options.number("--games", 1, 100000, games).number("--players", 1, 200000, players).number("--boards", 20, 100000,
                                                                                              boards);
    if (!options.read(args)) return 2;

    qvgbench::OffscreenApp app;
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("QuorvelGUI.ini")), std::make_unique<MemorySecretStore>());
    settings.ics_mode = true;
    settings.ics_preriod = refreshSeconds;
    settings.log_game_mode = false;

    // The transcript, made before the clock runs.
    const int plies = boards / watchedGames;
    Transcript t(size_t(plies) * watchedGames);
    t.games = gamesList(games);
    t.players = playersList(players);
    {
        // A fixed seed, so runs with the same options play the same moves.
        std::mt19937 random(74);
        std::vector<std::vector<std::string>> perGame;
        for (int g = 0; g < watchedGames; g++) {
            perGame.push_back(watchedGameLines(firstWatchedNumber + g, plies, random));
            // The interleaving below reads entries up to index plies in each game, so a shorter
            // one must stop the job here.
            if (int(perGame.back().size()) != plies + 1) {
                std::cerr << "ics-lines: a watched game ran out of quiet moves\n";
                return 1;
            }
            t.openings.push_back(perGame.back().front());
        }
        // Puts move p of game g at (p - 1) * watchedGames + g: the fifth move of game 103 is entry
        // 82. The move listener relies on this order to find a line's write time.
        for (int p = 1; p <= plies; p++)
            for (int g = 0; g < watchedGames; g++) t.boards.push_back(perGame[size_t(g)][size_t(p)]);
    }

    gameMng.startTicking();
    // The client has to exist before the dock is built, so that the first handler can be connected
    // ahead of the dock's.
    if (!telnet) telnet = new QTelnet(nullptr);
    // Text is counted as the dock gets it: this connection runs before the
    // dock's own, the one after the dock is built runs after them. A list
    // is timed from the read of its first row to its table's reset with
    // the new rows, which the dock does after the text waiting to be read.
    struct ListClock {
        // A list goes from idle to reading to landing and back to idle. A new one begins in the
        // idle state alone, so its first row, still in the kept tail, cannot restart the clock.
        bool reading = false;   // its rows are arriving
        bool landing = false;   // read whole, not in its table yet
        Clock::time_point start;
        double cpuStart = 0;
        std::vector<double> ms, cpuMs;
        void begin()
        {
            reading = true;
            start = Clock::now();
            cpuStart = threadCpuMs();
        }
        // Adds one value to both vectors, which keeps them the same length.
        void landed()
        {
            ms.push_back(msSince(start, Clock::now()));
            cpuMs.push_back(threadCpuMs() - cpuStart);
            landing = false;
        }
    } gamesClock, playersClock;
    qint64 lines = 0;
    Clock::time_point floodStart, floodEnd;
    // The end of the previous chunk, put before the next so that a marker split between two reads
    // is still found. 24 bytes cover the longest marker, " players displayed " with 19.
    QByteArray tail;
    QObject::connect(telnet, &QTelnet::newData, [&](const char* data, int len) {
        const QByteArray chunk = tail + QByteArray::fromRawData(data, len);
        // The space after the 0 matters: it marks row 0 and no other row, as "GuestAB10 " does not
        // contain it.
        if (!gamesClock.reading && !gamesClock.landing && chunk.contains("GuestAB0 ")) {
            gamesClock.begin();
            if (floodStart == Clock::time_point()) floodStart = gamesClock.start;
        }
        if (!playersClock.reading && !playersClock.landing && chunk.contains(".Player0(U)")) playersClock.begin();
        // Lines are counted from the first games row to the landing of the first players list; a
        // default time point means not reached yet.
        if (floodStart != Clock::time_point() && floodEnd == Clock::time_point())
            lines += QByteArray::fromRawData(data, len).count('\n');
    });
    IcsWidget dock;
    QObject::connect(telnet, &QTelnet::newData, [&](const char* data, int len) {
        const QByteArray chunk = tail + QByteArray::fromRawData(data, len);
        // Updated in this later handler, so that both handlers see the same tail for one chunk.
        tail = QByteArray(data + std::max(0, len - 24), std::min(len, 24));
        if (gamesClock.reading && chunk.contains(" games displayed ")) {
            gamesClock.reading = false;
            gamesClock.landing = true;
        }
        if (playersClock.reading && chunk.contains(" players displayed ")) {
            playersClock.reading = false;
            playersClock.landing = true;
        }
    });
    // A list has landed when its table is reset over a new list (a reset
    // for a game shown on a board keeps the list it has).
    QList<IcsGame> gamesSeen;
    QList<IcsPlayer> playersSeen;
    QObject::connect(dock.findChild<QTableView*>(QStringLiteral("gameTableView"))->model(),
                     &QAbstractItemModel::modelReset, [&] {
                         if (!gamesClock.landing || icsMng.gameList.isSharedWith(gamesSeen)) return;
                         gamesSeen = icsMng.gameList;
                         gamesClock.landed();
                     });
    QObject::connect(dock.findChild<QTableView*>(QStringLiteral("playerTableView"))->model(),
                     &QAbstractItemModel::modelReset, [&] {
                         if (!playersClock.landing || icsMng.playerList.isSharedWith(playersSeen)) return;
                         playersSeen = icsMng.playerList;
                         playersClock.landed();
                         // The first players list ends the login's flood, and later refreshes
                         // leave the time alone.
                         if (floodEnd == Clock::time_point()) floodEnd = Clock::now();
                     });
    dock.resize(1200, 800);
    dock.show();

    LoopbackServer server;
    std::thread serverThread([&] { serve(server, t); });
    // Stops and joins the server thread on an early return, where destroying a running std::thread
    // would end the program. Declared after server and t, it is destroyed before them, while the
    // thread may still be using both.
    struct Join {
        std::thread& thread;
        Transcript& t;
        ~Join()
        {
            t.step = 3;
            if (thread.joinable()) thread.join();
        }
    } join{serverThread, t};

    // Each move a watched game takes: its line's write to humanMove.
    std::vector<double> moveMs;
    const int listenerId = 74074;
    // Captures locals by reference, so it is removed by its id once the moves are in.
    std::function<void(const quorvel::Game*, quorvel::GameEvent, const quorvel::MoveFull&)> listener =
        [&](const quorvel::Game* game, quorvel::GameEvent event, const quorvel::MoveFull&) {
            if (event != quorvel::GameEvent::moveMade || !game) return;
            const auto now = Clock::now();
            const IcsShowingGame shown = icsMng.showing_getWithGameIdNumber(game->getIdNumber());
            // The local game is traced back to its number on the server; a result outside 0 to 19
            // is not a watched game.
            const int g = shown.gameNumber - firstWatchedNumber;
            if (g < 0 || g >= watchedGames) return;
            size_t ply = 0;
            {
                // The mutex is held just to read the number of plies made, this move included.
                std::lock_guard<std::mutex> guard(game->getBoard()->dataMutex);
                ply = game->getBoard()->histList.size();
            }
            // Undoes the interleaving of the transcript. With no plies the unsigned subtraction
            // wraps round, but the next line returns before i is used.
            const size_t i = (ply - 1) * watchedGames + size_t(g);
            if (ply == 0 || i >= t.writtenNs.size() || t.writtenNs[i] == 0) return;
            // The stored number is a count of the steady clock's own ticks, so it converts back to
            // a time point without loss.
            moveMs.push_back(msSince(Clock::time_point(Clock::duration(t.writtenNs[i].load())), now));
        };
    gameMng.gameCallback.addHapendedEvent(listenerId, listener);

    qvgbench::LatencyProbe latency;
    // Runs from before the login to after the last move, so the reported stall covers the big
    // lists as well as the board lines.
    latency.start();
    dock.findChild<MemComboBox*>(QStringLiteral("hostComboBox"))
        ->setEditText(QStringLiteral("127.0.0.1:%1").arg(server.port));
    dock.control()->login();
    // One landing of each list also means that floodStart and floodEnd are set, and that the
    // vectors searched by slowest() below are not empty.
    if (!qvgbench::spinUntil([&] { return playersClock.ms.size() == 1 && gamesClock.ms.size() == 1; }, 120000)) {
        std::cerr << "ics-lines: the login's lists did not arrive\n";
        return 1;
    }
    const double floodSeconds = msSince(floodStart, floodEnd) / 1000;

    t.step = 1;
    if (!qvgbench::spinUntil(
            [&] {
                // The map is read under its mutex on each try, and the lock is released between
                // tries.
                QMutexLocker lock(&icsMng.showingMutex);
                return icsMng.showingMap.size() == watchedGames;
            },
            30000)) {
        std::cerr << "ics-lines: the watched games did not open\n";
        return 1;
    }
    // Each local game started before its first move comes.
    qvgbench::spinUntil([] { return false; }, 1500);
    t.step = 2;
    const size_t total = t.boards.size();
    // The limit is the time the lines take at their pace plus 30 seconds: 50 seconds for 2000
    // boards.
    qvgbench::spinUntil([&] { return moveMs.size() >= total; }, int(total * 1000 / boardsPerSecond) + 30000);
    qvgbench::spinUntil([] { return false; }, 200);
    latency.stop();
    gameMng.gameCallback.removeHapendedEvent(listenerId);
    dock.control()->logout();
    t.step = 3;
    // Joined here in the normal case, after which Join finds nothing left to join.
    serverThread.join();

    std::sort(moveMs.begin(), moveMs.end());
    // The sorted times at 99 percent of the way: index 1980 of 2000. The minimum keeps the index
    // inside the vector.
    const double p99 = moveMs.empty() ? 0 : moveMs[std::min(moveMs.size() - 1, size_t(moveMs.size() * 0.99))];
    qvgbench::report("games", games);
    qvgbench::report("players", players);
    qvgbench::report("boards", total);
    qvgbench::report("boards_moved", moveMs.size());
    qvgbench::report("list_refreshes", gamesClock.ms.size());
    qvgbench::report("lines_per_s", floodSeconds > 0 ? qint64(double(lines) / floodSeconds) : 0);
    auto slowest = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    qvgbench::report("games_list_ms", slowest(gamesClock.ms));
    qvgbench::report("players_list_ms", slowest(playersClock.ms));
    qvgbench::report("games_list_cpu_ms", slowest(gamesClock.cpuMs));
    qvgbench::report("players_list_cpu_ms", slowest(playersClock.cpuMs));
    qvgbench::report("style12_to_move_ms_p50", qvgbench::median(moveMs));
    qvgbench::report("style12_to_move_ms_p99", p99);
    qvgbench::report("gui_block_ms_max", latency.max());
    // The games go before the telnet measurement, which comes last and uses its own server and
    // client, so that it shares the machine with as little as possible.
    gameMng.removeAllGames();
    qvgbench::report("telnet_mb_per_s", telnetMegabytesPerSecond());
    return 0;
}

// The usage text repeats the options read in runIcsLines and has to follow them.
const qvgbench::Register job("ics-lines",
                             "[--games N] [--players N] [--boards N]: a busy chess server's lists and board lines over "
                             "loopback into the chess-server dock",
                             runIcsLines);

}  // namespace
