#include "app/console/console.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include <json/json.h>

#include "uikit/config/configpath.h"
#include "core/base/jsonsavable.h"
#include "engine/configs/configmng.h"
#include "engine/detect/jsonmaker.h"
#include "engine/driver/engine.h"
#include "game/tourmng/tourfilemng.h"
#include "game/tourmng/tourmng.h"

namespace {

// How long the end of the program waits for engines told to quit, and again
// for those it then kills.
constexpr int endWaitMs = 3000;

// Created on first use and never destroyed: it ends the program from its own
// tick thread, where destroying it would join that very thread.
quorvel::TourMng* consoleTour = nullptr;

// Everything is written by the time a manager ends the program; static
// destructors would run on the manager's thread while the main thread
// still reads standard input.  Only the output streams are flushed: the
// main thread holds standard input's lock while it waits for a line.
void endProgram(int code)
{
    // The managers have told their engines to quit: give them a bounded
    // while, then kill whatever is left of their process groups.
    const int left = quorvel::Engine::endAllChildren(endWaitMs);
    if (left > 0) std::cerr << "Warning: " << left << " engine processes could not be ended." << std::endl;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

// "-configpath" given: the configuration folder, without its final "/".
// It is settled first as for the windowed start (created, one final "/"),
// so every configuration file path taken afterwards is inside it.
std::string configFolder()
{
    if (mainConfigPath.isEmpty()) return std::string();
    std::string folder = setupConfigPath().toStdString();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The tournament file as JSON; null when it cannot be read.
Json::Value readTourFile(const std::string& path)
{
    Json::Value root;
    if (path.empty() || !quorvel::JsonSavable::loadFromJsonFile(path, root, false) || !root.isObject()) {
        return Json::Value();
    }
    return root;
}

// root[section][key] when it is a non-empty text.
std::string textAt(const Json::Value& root, const char* section, const char* key)
{
    if (!root.isObject() || !root[section].isObject()) return std::string();
    const Json::Value& value = root[section][key];
    return value.isString() ? value.asString() : std::string();
}

void printFinalReport(quorvel::TourMng& mng)
{
    const std::string text = mng.createTournamentStats(nullptr, nullptr);
    std::cout << "Tournament finished.\n" << text << std::endl;
}

bool runTournament(const std::string& path, bool yes, bool no)
{
    // The playing file and its backups go to the configuration folder when
    // one is named, else beside the tournament file.
    const std::string folder = configFolder();
    if (!folder.empty()) quorvel::tourFileMng.folder = folder;

    // The tournament manager reads no "endgames" of its own: in the window the
    // main settings give the Syzygy path, here the tournament file does, for
    // the engines' options and the adjudication alike.
    const std::string syzygyPath = textAt(readTourFile(path), "endgames", "syzygypath");
    if (!syzygyPath.empty()) quorvel::GameMng::setSyzygyPath(syzygyPath);

    if (!consoleTour) consoleTour = new quorvel::TourMng();
    quorvel::TourMng& mng = *consoleTour;
    mng.consoleMode = true;
    mng.endProgram = endProgram;
    mng.tourEventFunc = [&mng](quorvel::TourEvent event, int) {
        if (event == quorvel::TourEvent::tourStopped &&
            mng.tourState.load() == static_cast<int32_t>(quorvel::TourMng::TourState::finished)) {
            printFinalReport(mng);
        }
    };
    return mng.start(path, yes, no, [] { return readResumeAnswer(std::cin, std::cout) == ResumeAnswer::resume; });
}

// The engines file the detection merges into: the one the tournament file
// names, else the configuration folder's, else the detector's own choice.
std::string enginesPathFor(const std::string& tourPath)
{
    const std::string named = textAt(readTourFile(tourPath), "engine configurations", "path");
    if (!named.empty()) return named;
    if (!configFolder().empty()) return getConfigFilePath(EnginesJson).toStdString();
    return std::string();
}

bool detectEngines(const std::string& folder, int concurrency, const std::string& tourPath)
{
    if (folder.empty()) {
        std::cerr << "Error: no engine folder: give it with -d PATH." << std::endl;
        return false;
    }
    if (quorvel::JsonMaker::listExcecutablePaths(folder).empty()) {
        std::cerr << "Error: no executable file in the engine folder " << folder << "." << std::endl;
        return false;
    }
    // Engines already in the list are kept and not probed again.
    const std::string enginesPath = enginesPathFor(tourPath);
    if (!enginesPath.empty()) quorvel::configMng.loadFromJsonFile(enginesPath, false);

    quorvel::consoleDetectEngines(folder, concurrency, enginesPath, tourPath,
                                  [](bool written) { endProgram(written ? 0 : 1); });
    return true;
}

std::string tournamentStatus()
{
    if (!consoleTour) return "No tournament is running.";
    consoleTour->calcElo = true;
    return consoleTour->createTournamentStats(nullptr, nullptr);
}

void shutdown()
{
    if (consoleTour) consoleTour->shutdownTour();
    quorvel::consoleDetectShutdown();
    const int left = quorvel::Engine::endAllChildren(endWaitMs);
    if (left > 0) std::cerr << "Warning: " << left << " engine processes could not be ended." << std::endl;
}

// The end of input: the job ends the program itself (endProgram).
void waitForJob()
{
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) never.wait(lock);
}

}  // namespace

ConsoleJobs consoleJobs()
{
    ConsoleJobs jobs;
    jobs.runTournament = runTournament;
    jobs.detectEngines = detectEngines;
    jobs.tournamentStatus = tournamentStatus;
    jobs.shutdown = shutdown;
    jobs.waitForJob = waitForJob;
    return jobs;
}
