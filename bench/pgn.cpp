// pgn: reads every game of a PGN file with the move-text reader and reports
// games and plies per second; --compare also times pgn-extract reading and
// checking the same file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchjob.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"

namespace {

using Clock = std::chrono::steady_clock;

bool parseTag(const std::string& line, std::string& name, std::string& value)
{
    size_t sp = line.find(' '), q = line.find('"');
    if (sp == std::string::npos || q == std::string::npos || sp < 2) return false;
    name = line.substr(1, sp - 1);
    value.clear();
    for (size_t i = q + 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) value += line[++i];
        else if (line[i] == '"') break;
        else value += line[i];
    }
    return true;
}

struct Totals {
    long games = 0, plies = 0, failed = 0;
};

void readGame(quorvel::PgnRecord& record, int flags, Totals& totals,
              std::unique_ptr<quorvel::BoardCore> boards[2])
{
    auto v = record.tags.find("Variant");
    quorvel::ChessVariant variant =
        v == record.tags.end() ? quorvel::ChessVariant::standard : quorvel::string2ChessVariant(v->second);
    auto& board = boards[variant == quorvel::ChessVariant::standard ? 0 : 1];
    if (!board) board.reset(quorvel::createBoard(variant));
    auto f = record.tags.find("FEN");
    board->newGame(f == record.tags.end() ? std::string() : f->second);
    if (!board->fromMoveList(record, quorvel::Notation::san, flags)) ++totals.failed;
    ++totals.games;
    totals.plies += static_cast<long>(board->histList.size());
}

double timePgnExtract(const std::string& path)
{
    const char* candidates[] = {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"};
    for (const char* exe : candidates) {
        if (access(exe, X_OK) != 0) continue;
        // Run without a shell: the path goes as one argument.
        std::vector<std::string> argv = {exe, "-s", "-o", "/dev/null", path};
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(&a[0]);
        cargv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        auto start = Clock::now();
        pid_t pid = 0;
        int rc = posix_spawn(&pid, exe, &actions, nullptr, cargv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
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
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--file" && i + 1 < args.size()) path = args[++i];
        else if (args[i] == "--flags" && i + 1 < args.size()) flags = std::atoi(args[++i].c_str());
        else if (args[i] == "--compare") compare = true;
    }
    if (path.empty()) {
        std::cerr << "usage: qvg-bench pgn --file F [--flags N] [--compare]" << std::endl;
        return 2;
    }

    auto start = Clock::now();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "Error: cannot open " << path << std::endl;
        return 1;
    }
    std::unique_ptr<quorvel::BoardCore> boards[2];
    Totals totals;
    quorvel::PgnRecord record;
    bool inMoves = false, haveGame = false;
    std::string line, name, value;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[' && parseTag(line, name, value)) {
            if (inMoves && haveGame) {
                readGame(record, flags, totals, boards);
                record = quorvel::PgnRecord();
            }
            inMoves = false;
            haveGame = true;
            record.tags[name] = value;
            continue;
        }
        if (!haveGame) continue;
        if (!inMoves && line.find_first_not_of(" \t") == std::string::npos) continue;
        inMoves = true;
        record.moves += line;
        record.moves += '\n';
    }
    if (haveGame) readGame(record, flags, totals, boards);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    qvgbench::report("games", totals.games);
    qvgbench::report("plies", totals.plies);
    qvgbench::report("failed_games", totals.failed);
    qvgbench::report("seconds", seconds);
    qvgbench::report("games_per_second", seconds > 0 ? totals.games / seconds : 0.0);
    if (compare) {
        double peer = timePgnExtract(path);
        if (peer >= 0) {
            qvgbench::report("pgn_extract_seconds", peer);
            qvgbench::report("pgn_extract_games_per_second", peer > 0 ? totals.games / peer : 0.0);
            qvgbench::report("speedup", seconds > 0 ? peer / seconds : 0.0);
        } else {
            qvgbench::report("pgn_extract_seconds", "n/a");
        }
    }
    return 0;
}

qvgbench::Register reg("pgn", "--file F [--flags N] [--compare]: read every game of a PGN file", run);

}  // namespace
