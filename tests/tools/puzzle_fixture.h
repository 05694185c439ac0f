#pragma once
// Puzzle tests: scripted table engines registered as configurations, and a
// puzzle analyser driven through one game the way the generator drives it.
#include <QCoreApplication>
#include <QFile>
#include <QObject>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/enginelist.h"
#include "common/guiapp.h"
#include "common/testdata.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "engine/configs/configmng.h"
#include "tools/puzzle/puzzleanalyser.h"

namespace puzzletest {

using EpdMap = std::map<std::string, std::string>;

// Runs the event loop until done() or the bound.
inline bool waitUntil(const std::function<bool()>& done, int boundMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The text the engine reads after "position " for this board.
inline std::string positionKey(const quorvel::BoardCore* board)
{
    const std::string line = board->getUciPositionString(quorvel::Move::illegalMove, quorvel::moveFormat);
    return line.substr(std::string("position ").size());
}

// The key of fen with the coordinate moves made.
inline std::string positionKey(const std::string& fen, const std::vector<std::string>& moves = {})
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
    board->newGame(fen);
    for (const std::string& m : moves) {
        const int from = board->coordinateStringToPos(m.substr(0, 2), quorvel::moveFormat);
        const int dest = board->coordinateStringToPos(m.substr(2, 2), quorvel::moveFormat);
        const int promotion = m.size() > 4 ? board->charactorToPieceType(m[4]) : 0;
        EXPECT_TRUE(board->checkMake(from, dest, promotion)) << m;
    }
    return positionKey(board.get());
}

// A configuration of the scripted engine answering from a table file,
// removed again with the object.
class TableEngine {
public:
    TableEngine(const std::string& name, const qvgtest::TempDir& dir) : engineName(name)
    {
        tablePath = dir.file(name + ".table");
        logPath = dir.file(name + ".log");
        write("");
        auto config = new quorvel::Config;
        config->name = config->fullName = name;
        config->protocol = quorvel::Protocol::uci;
        config->command = qvgtest::sourceFile(QVG_FAKE_ENGINE);
        // The engine is started with initStrings as its arguments.
        config->initStrings = {"table", tablePath, logPath};
        config->detailsPending = false;
        quorvel::configMng.insert(config, true);
    }
    ~TableEngine() { qvgtest::removeEngine(engineName); }

    // Blocks of "position" keys and answer lines (the table file's format).
    void write(const std::string& table)
    {
        std::ofstream out(tablePath, std::ios::trunc);
        out << table;
    }
    // Every line the engine read so far.
    std::vector<std::string> readLines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(logPath);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::vector<std::string> goLines() const
    {
        std::vector<std::string> gos;
        for (const std::string& line : readLines())
            if (line.rfind("go", 0) == 0) gos.push_back(line);
        return gos;
    }

    std::string engineName;
    std::string tablePath;
    std::string logPath;
};

// Counts a job's finished signals on the thread that emits them.
template <typename Job>
class FinishCounter {
public:
    explicit FinishCounter(Job* job)
    {
        connection = QObject::connect(job, &Job::signalFinished, [this] { ++count; });
    }
    ~FinishCounter() { QObject::disconnect(connection); }
    int value() const { return count.load(); }

private:
    std::atomic<int> count{0};
    QMetaObject::Connection connection;
};

// One block: a position and the lines printed on "go".
inline std::string block(const std::string& key, const std::vector<std::string>& lines)
{
    std::string text = "position " + key + "\n";
    for (const std::string& line : lines) text += line + "\n";
    return text + "end\n";
}

// A puzzle analyser with its engine running, driven through whole games.
class AnalyserRig {
public:
    explicit AnalyserRig(const std::string& engineName)
    {
        analyser = std::make_unique<PuzzleAnalyser>(engineName, nullptr);
        analyser->storeFunc = [this](const EpdMap& epd) {
            std::lock_guard<std::mutex> guard(mutex);
            stored.push_back(epd);
        };
        analyser->kickStart(quorvel::ChessVariant::standard);
    }
    bool ready() { return waitUntil([this] { return analyser->isReady(); }, 15000); }

    // Gives the game and lets the analyser work through it; false when a
    // search did not end in time or the game never ends.
    bool run(const PuzzleParam& param, const quorvel::BoardCore* game, int index = 1)
    {
        return finish(analyser->compute(param, index, game));
    }
    // Lets the analyser work through the rest of its game (working: a
    // search of it is under way).
    bool finish(bool working)
    {
        for (int searches = 0; working; searches++) {
            if (searches > 500) return false;
            if (!waitUntil([this] { return !analyser->isComputing(); }, 15000)) return false;
            working = analyser->nextComputing();
        }
        return true;
    }
    std::vector<EpdMap> puzzles()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return stored;
    }

    std::unique_ptr<PuzzleAnalyser> analyser;
    std::mutex mutex;
    std::vector<EpdMap> stored;
};

}  // namespace puzzletest
