// pgn: reads every game of a PGN file with the move-text reader and reports
// games and plies per second; --compare also times pgn-extract reading and
// checking the same file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchjob.h"
#include "bench/options.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"

namespace {

using Clock = std::chrono::steady_clock;

// One game as the file gives it: where it begins, its FEN and Variant tags
// and its move text. The buffers are kept from game to game.
struct GameText {
    int64_t start = 0;          // byte offset of the game's first line
    int64_t movesStart = -1;    // byte offset of its move text
    std::string fen, variant;
    quorvel::PgnRecord record;
    bool active = false;
};

// The value of a tag line [Name "value"], unescaped.
void tagValue(const char* line, size_t n, std::string& out)
{
    out.clear();
    const char* q = static_cast<const char*>(std::memchr(line, '"', n));
    if (!q) return;
    for (const char* p = q + 1; p < line + n; ++p) {
        if (*p == '\\' && p + 1 < line + n) out += *++p;
        else if (*p == '"') break;
        else out += *p;
    }
}

bool tagIs(const char* line, size_t n, const char* name)
{
    size_t k = std::strlen(name);
    return n > k + 1 && std::memcmp(line + 1, name, k) == 0 && (line[k + 1] == ' ' || line[k + 1] == '"');
}

struct Totals {
    long games = 0, plies = 0, failed = 0;
};

void readGame(GameText& game, int flags, Totals& totals, std::unique_ptr<quorvel::BoardCore> boards[2])
{
    quorvel::ChessVariant variant =
        game.variant.empty() ? quorvel::ChessVariant::standard : quorvel::string2ChessVariant(game.variant);
    auto& board = boards[variant == quorvel::ChessVariant::standard ? 0 : 1];
    if (!board) board.reset(quorvel::createBoard(variant));
    board->newGame(game.fen);
    if (!board->fromMoveList(game.record, quorvel::Notation::san, flags)) {
        // The first few failures are shown with where they stand in the file.
        if (totals.failed++ < 10) {
            int64_t at = board->moveErrorPosition >= 0 && game.movesStart >= 0
                ? game.movesStart + board->moveErrorPosition : game.start;
            std::cerr << "Error: game " << totals.games + 1 << " at byte " << at << ": "
                      << (board->moveErrorReason.empty() ? "not read" : board->moveErrorReason) << std::endl;
        }
    }
    ++totals.games;
    totals.plies += static_cast<long>(board->histList.size());
}

// Reads the file in large blocks and hands every game to readGame.
bool readFile(const std::string& path, int flags, Totals& totals)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::unique_ptr<quorvel::BoardCore> boards[2];
    GameText game;
    // A plain array: a string would zero every block before it is read into.
    constexpr size_t kBlock = 1 << 20;
    size_t capacity = 2 * kBlock, size = 0;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    int64_t bufferStart = 0;    // file offset of buffer[0]
    bool inMoves = false, atEnd = false;
    size_t from = 0;
    while (!atEnd) {
        // Keep the unfinished line, append the next block (and room for a last '\n').
        std::memmove(buffer.get(), buffer.get() + from, size - from);
        size -= from;
        bufferStart += static_cast<int64_t>(from);
        from = 0;
        if (capacity - size < kBlock + 1) {
            capacity = 2 * (size + kBlock + 1);
            std::unique_ptr<char[]> bigger(new char[capacity]);
            std::memcpy(bigger.get(), buffer.get(), size);
            buffer.swap(bigger);
        }
        ssize_t got = ::read(fd, buffer.get() + size, kBlock);
        if (got < 0) {
            ::close(fd);
            return false;
        }
        size += static_cast<size_t>(got);
        atEnd = got == 0;
        if (atEnd && size && buffer[size - 1] != '\n') buffer[size++] = '\n';

        for (;;) {
            const char* base = buffer.get();
            const void* nl = std::memchr(base + from, '\n', size - from);
            if (!nl) break;
            size_t end = static_cast<size_t>(static_cast<const char*>(nl) - base);
            const char* line = base + from;
            size_t n = end - from;
            if (n && line[n - 1] == '\r') --n;
            if (bufferStart == 0 && from == 0 && n >= 3 && std::memcmp(line, "\xEF\xBB\xBF", 3) == 0) {
                line += 3;
                n -= 3;
            }
            const int64_t lineAt = bufferStart + static_cast<int64_t>(line - base);
            if (n && line[0] == '[' && std::memchr(line, '"', n)) {
                if (inMoves && game.active) {
                    readGame(game, flags, totals, boards);
                    game.active = false;
                }
                if (!game.active) {
                    game.active = true;
                    game.start = lineAt;
                    game.movesStart = -1;
                    game.fen.clear();
                    game.variant.clear();
                    game.record.moves.clear();
                }
                inMoves = false;
                if (tagIs(line, n, "FEN")) tagValue(line, n, game.fen);
                else if (tagIs(line, n, "Variant")) tagValue(line, n, game.variant);
            } else if (game.active) {
                bool blank = true;
                for (size_t i = 0; i < n && blank; ++i) blank = line[i] == ' ' || line[i] == '\t';
                if (inMoves || !blank) {
                    if (!inMoves) game.movesStart = lineAt;
                    inMoves = true;
                    game.record.moves.append(line, n);
                    game.record.moves += '\n';
                }
            }
            from = end + 1;
        }
    }
    if (game.active) readGame(game, flags, totals, boards);
    ::close(fd);
    return true;
}

double cpuSeconds(const rusage& usage)
{
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ownCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

// Wall seconds of pgn-extract reading and checking the file (its CPU
// seconds into cpu), -1 when it is missing or fails.
double timePgnExtract(const std::string& path, double& cpu)
{
    const char* candidates[] = {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"};
    for (const char* exe : candidates) {
        if (access(exe, X_OK) != 0) continue;
        // Run without a shell: the path goes as one argument.
        // -r: reads and checks every move and writes nothing, as this reader.
        std::vector<std::string> argv = {exe, "-s", "-r", path};
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(&a[0]);
        cargv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        auto start = Clock::now();
        pid_t pid = 0;
        int rc = posix_spawn(&pid, exe, &actions, nullptr, cargv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        cpu = cpuSeconds(usage);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
    }
    return -1;
}

int run(const std::vector<std::string>& args)
{
    std::string path;
    int flags = 0;
    bool compare = false;
    qvgbench::Options options("pgn");
    if (!options.text("--file", path).number("--flags", 0, 255, flags).flag("--compare", compare).read(args)) return 2;
    if (path.empty()) return qvgbench::usageError("pgn", "--file is needed");
    if (!qvgbench::readableFile(path)) return qvgbench::usageError("pgn", "not a readable file: " + path);

    auto start = Clock::now();
    const double cpuStart = ownCpuSeconds();
    Totals totals;
    if (!readFile(path, flags, totals)) {
        std::cerr << "Error: cannot read " << path << std::endl;
        return 1;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // On a loaded machine the CPU seconds compare fairer than the wall's.
    const double cpu = ownCpuSeconds() - cpuStart;

    qvgbench::report("games", totals.games);
    qvgbench::report("plies", totals.plies);
    qvgbench::report("failed_games", totals.failed);
    qvgbench::report("seconds", seconds);
    qvgbench::report("games_per_second", seconds > 0 ? totals.games / seconds : 0.0);
    qvgbench::report("plies_per_second", seconds > 0 ? totals.plies / seconds : 0.0);
    qvgbench::report("cpu_seconds", cpu);
    qvgbench::report("games_per_cpu_second", cpu > 0 ? totals.games / cpu : 0.0);
    if (compare) {
        double peerCpu = 0;
        double peer = timePgnExtract(path, peerCpu);
        if (peer >= 0) {
            qvgbench::report("pgn_extract_seconds", peer);
            qvgbench::report("pgn_extract_games_per_second", peer > 0 ? totals.games / peer : 0.0);
            qvgbench::report("pgn_extract_plies_per_second", peer > 0 ? totals.plies / peer : 0.0);
            qvgbench::report("speedup", seconds > 0 ? peer / seconds : 0.0);
            qvgbench::report("pgn_extract_cpu_seconds", peerCpu);
            qvgbench::report("pgn_extract_games_per_cpu_second", peerCpu > 0 ? totals.games / peerCpu : 0.0);
            qvgbench::report("cpu_speedup", cpu > 0 ? peerCpu / cpu : 0.0);
        } else {
            qvgbench::report("pgn_extract_seconds", "n/a");
        }
    }
    return 0;
}

qvgbench::Register reg("pgn", "--file F [--flags N] [--compare]: read every game of a PGN file", run);

}  // namespace
