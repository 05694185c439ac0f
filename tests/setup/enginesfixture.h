#pragma once
// Engine pages under test: Stockfish, Fairy-Max and Fairy-Stockfish,
// detected once per test process by the program's own detector, then laid
// into a fresh engine list with its file in a scratch folder for each test.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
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
#include "engine/detect/jsonmaker.h"
#include "game/mng/analysisgamemng.h"

namespace qvgtest {

inline const std::vector<quorvel::Config>& detectedEngines()
{
    static std::vector<quorvel::Config> engines = [] {
        std::vector<quorvel::Config> found;
        TempDir folder;
        for (const char* name : { "stockfish", "fairymax", "fairy-stockfish" }) {
            const std::string program = findProgram(name);
            if (program.empty()) continue;
            if (::symlink(program.c_str(), folder.file(name).c_str()) != 0) continue;
        }
        quorvel::configMng.clear();
        quorvel::configMng.setJsonPath(folder.file("detect.json"));
        quorvel::JsonMaker maker;
        std::atomic<bool> done{false};
        maker.finishedFunc = [&done] { done = true; };
        maker.build(folder.path(), 3);
        // Fairy-Max waits out its UCI probe before WinBoard is tried.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!done && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        maker.shutdown();
        // The scratch folder goes: run the programs themselves.
        for (quorvel::Config* config : quorvel::configMng.configList(quorvel::ChessVariant::unknown)) {
            quorvel::Config copy = *config;
            const std::string base = copy.command.substr(copy.command.rfind('/') + 1);
            const std::string program = findProgram(base);
            if (!program.empty()) {
                copy.command = program;
                copy.workingFolder = program.substr(0, program.rfind('/'));
            }
            found.push_back(copy);
        }
        quorvel::configMng.clear();
        quorvel::configMng.setJsonPath("");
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
