#pragma once
// Polyglot books for the verifier and tree tests, made by the real
// "polyglot make-book" from a few games, and the scripted engine registered
// as a configuration answering from a table file.
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "book/polyglot/bookpolyglot.h"
#include "common/testdata.h"
#include "engine/analysers/analyser.h"
#include "engine/configs/configmng.h"
#include "engine/pool/playermng.h"

namespace verifytest {

// 1.e4 e5 2.Nf3 Nc6 3.Bb5 and 1.Nf3 Nc6 2.e4 e5 3.Bb5 meet after four plies;
// 1.d4 d5 stands apart. Eleven entries, nine positions with entries.
inline const char* transpositionGames()
{
    return "[Event \"a\"]\n[Result \"1/2-1/2\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 1/2-1/2\n\n"
           "[Event \"b\"]\n[Result \"1/2-1/2\"]\n\n1. Nf3 Nc6 2. e4 e5 3. Bb5 1/2-1/2\n\n"
           "[Event \"c\"]\n[Result \"1/2-1/2\"]\n\n1. d4 d5 1/2-1/2\n";
}

// Writes the games and runs make-book on them; empty when it failed.
inline std::string makeBook(const std::string& polyglot, const qvgtest::TempDir& dir, const std::string& name,
                            const std::string& games, const std::string& extra = std::string())
{
    const std::string pgn = dir.file(name + ".pgn");
    const std::string bin = dir.file(name + ".bin");
    std::ofstream(pgn) << games;
    const std::string command = "cd '" + dir.path() + "' && '" + polyglot + "' make-book -pgn '" + pgn +
                                "' -bin '" + bin + "' -min-game 1 " + extra + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return std::string();
    return bin;
}

// The entries of a book file, in file order.
inline std::vector<quorvel::BookPolyglotItem> readEntries(const std::string& path)
{
    quorvel::BookPolyglot book;
    book.path = path;
    book.loadData(path);
    return book.items();
}

// Writes entries, sorted by key, as a Polyglot file.
inline void writeEntries(const std::string& path, std::vector<quorvel::BookPolyglotItem> items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const quorvel::BookPolyglotItem& a, const quorvel::BookPolyglotItem& b) {
                         return a.key < b.key;
                     });
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (auto item : items) {
        item.convertToLittleEndian();   // swaps to the file's big-endian order
        out.write(reinterpret_cast<const char*>(&item), sizeof(item));
    }
}

// Registers the scripted engine under name, answering from the table file
// and logging what it reads into logPath.
inline bool registerTableEngine(const std::string& name, const std::string& tablePath, const std::string& logPath)
{
    if (quorvel::configMng.get(name)) quorvel::configMng.remove(name);
    auto config = new quorvel::Config;
    config->name = name;
    config->fullName = name + " (table)";
    config->protocol = quorvel::Protocol::uci;
    config->command = qvgtest::sourceFile(QVG_FAKE_ENGINE);
    // The launcher passes the init strings as the program's arguments.
    config->arguments = {"table", tablePath, logPath};
    config->initStrings = config->arguments;
    config->detailsPending = false;
    return quorvel::configMng.insert(config, true);
}

// Keeps the main thread's event loop going while waiting.
inline bool waitUntil(const std::function<bool()>& done, int maxMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Gives the verifying engines up and waits (bounded) until their players
// have left the pool, so no engine outlives its test.
inline void removeVerifyEngines(size_t playersBefore)
{
    quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::bookVerify);
    waitUntil([&] { return quorvel::playerMng.playerCount() <= playersBefore; }, 20000);
}

}  // namespace verifytest
