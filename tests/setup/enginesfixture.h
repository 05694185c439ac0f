#pragma once
// Engine pages under test: Stockfish, Fairy-Max and Fairy-Stockfish,
// probed once per test process by the program's own detector, then laid
// into a fresh engine list with its file in a scratch folder for each test.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/filehooks.h"
#include <QMessageBox>

#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "common/testdata.h"
#include "core/base/enums.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/detect/jsonengine.h"
#include "engine/detect/jsonmaker.h"
#include "game/mng/analysisgamemng.h"

namespace qvgtest {

// Each program probed by the detector's own probe, all three at once
// (Fairy-Max told to speak WinBoard, so it is not first asked for UCI).
inline const std::vector<quorvel::Config>& detectedEngines()
{
    static std::vector<quorvel::Config> engines = [] {
        struct Probe {
            std::unique_ptr<quorvel::JsonEngine> engine;
            bool done = false;
            bool found = false;
            quorvel::Config result;
        };
        std::vector<std::unique_ptr<Probe>> probes;
        for (const char* name : { "stockfish", "fairymax", "fairy-stockfish" }) {
            const std::string program = findProgram(name);
            if (program.empty()) continue;
            quorvel::Config candidate;
            candidate.command = program;
            candidate.workingFolder = program.substr(0, program.rfind('/'));
            candidate.detailsPending = false;
            candidate.protocol = std::string(name) == "fairymax" ? quorvel::Protocol::wb : quorvel::Protocol::none;
            auto probe = std::make_unique<Probe>();
            probe->engine = std::make_unique<quorvel::JsonEngine>(candidate);
            Probe* raw = probe.get();
            raw->engine->kickStart([raw](quorvel::Config* result) {
                raw->done = true;
                raw->found = result != nullptr;
                if (result) raw->result = *result;
            });
            probes.push_back(std::move(probe));
        }
        // Each probe ends by its own budget, which a busy machine stretches
        // (an engine still starting up gets more tries): the bound only
        // keeps a broken run from hanging.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(200);
        auto allDone = [&probes] {
            for (const auto& p : probes) {
                if (!p->done) return false;
            }
            return true;
        };
        while (!allDone() && std::chrono::steady_clock::now() < end) {
            for (auto& p : probes) {
                if (!p->done) p->engine->tickWork();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::vector<quorvel::Config> found;
        for (auto& p : probes) {
            if (!p->found) continue;
            // Named as the detector names what a probe found.
            if (p->result.name.empty() || p->result.name.find("<<<") != std::string::npos) {
                p->result.name = p->result.idName;
            }
            if (p->result.fullName.empty()) p->result.fullName = p->result.name;
            p->result.createRandomColor();
            found.push_back(p->result);
        }
        probes.clear();   // the probes' programs quit with them
        return found;
    }();
    return engines;
}

// Answers the next message box shown within boundMs; call settle() after
// the action so that no armed answer outlives it.
inline std::shared_ptr<MessageBoxRecord> answerBox(QMessageBox::StandardButton button, int boundMs = 300)
{
    auto record = std::make_shared<MessageBoxRecord>();
    whenShown<QMessageBox>(
        [record, button](QMessageBox* box) {
            record->seen = true;
            record->title = box->windowTitle();
            record->text = box->text();
            if (QAbstractButton* b = box->button(button)) {
                b->click();
            } else {
                box->reject();
            }
        },
        boundMs);
    return record;
}

inline void settle(int boundMs = 300)
{
    spin(boundMs + 60);
}

// Running (not yet reaped) children of this process.
inline int childProcesses()
{
    int count = 0;
    DIR* proc = ::opendir("/proc");
    if (!proc) return -1;
    while (dirent* entry = ::readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat("/proc/" + name + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        std::istringstream rest(line.substr(close + 1));
        rest >> state >> parent;
        if (parent == ::getpid() && state != 'Z') ++count;
    }
    ::closedir(proc);
    return count;
}

inline std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class EnginesFixture : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        installFileHooks();
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        const auto& engines = detectedEngines();
        quorvel::configMng.clear();
        enginesPath = dir.file("engines.json");
        quorvel::configMng.setJsonPath(enginesPath);
        for (const quorvel::Config& config : engines) quorvel::configMng.insert(new quorvel::Config(config), true);
        gameMng.setJsonPath(dir.file("main.json"));
        // The inserts above post refreshes to the option view that owns
        // the list's change callback: let them land before a test builds one.
        spin(20);
    }
    void TearDown() override
    {
        quorvel::configMng.clear();
        quorvel::configMng.setJsonPath("");
        gameMng.setJsonPath("");
        SettingsFixture::TearDown();
    }

    // The configuration whose name starts with the prefix (case-blind).
    static quorvel::Config* engine(const std::string& prefix)
    {
        for (quorvel::Config* config : quorvel::configMng.configList(quorvel::ChessVariant::unknown)) {
            std::string name = config->name, wanted = prefix;
            quorvel::toLower(name);
            quorvel::toLower(wanted);
            if (name.rfind(wanted, 0) == 0) return config;
        }
        return nullptr;
    }
    static quorvel::Config* stockfish()
    {
        for (quorvel::Config* config : quorvel::configMng.configList(quorvel::ChessVariant::unknown)) {
            if (config->name.rfind("Stockfish", 0) == 0) return config;
        }
        return nullptr;
    }
    static quorvel::Config* fairyStockfish() { return engine("Fairy-Stockfish"); }
    static quorvel::Config* fairyMax() { return engine("Fairy-Max"); }

    bool fileExists(const std::string& path) const
    {
        struct stat info;
        return ::stat(path.c_str(), &info) == 0;
    }

    std::string enginesPath;
};

}  // namespace qvgtest
