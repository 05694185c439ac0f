/*
 * SetUp points the tour file manager at the scratch folder, empties the global tree manager and
 * initialises it again, and TearDown empties it once more before the base fixture ends. The
 * managers are globals shared by all tests of the process, so a record left in them would reach
 * the next test. A test goes through addProject, activate and grow in that order: activate needs
 * an existing row, and grow needs the tree that activate returns. Waiting runs the Qt event loop
 * in short slices, so queued signals and timers still get through.
 */
#pragma once
// The analysis-tree views over the global project manager in a scratch
// configuration folder: projects made, activated and grown by hand, the
// prompts answered by a recorder, every wait bounded.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QThread>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "common/filehooks.h"
#include "common/promptrecorder.h"
#include "common/settingsfixture.h"
#include "core/board/boardcore.h"
#include "engine/configs/configmng.h"
#include "game/model/game.h"
#include "game/tourmng/tourfilemng.h"

namespace qvgpanel {

class PanelFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        qvgtest::installFileHooks();
        quorvel::tourFileMng.folder = dir.path() + "/";
        quorvel::createFolder(dir.path() + "/vka");
        clearProjects();
        dpa::treeMng.init();
        dpa::treeMng.setEngine(std::string(), 1);
    }
    void TearDown() override
    {
        clearProjects();
        quorvel::configMng.clear();
        SettingsFixture::TearDown();
    }

    // Active records are switched off first, then events run until nothing is pending, for at most
    // 20 seconds, and only then are records removed. Taking row 0 each time keeps the index valid
    // while the list shrinks.
    static void clearProjects()
    {
        for (int row = 0; row < static_cast<int>(dpa::treeMng.recordCount()); ++row) {
            if (dpa::treeMng.getRecordByRow(row)->active) dpa::treeMng.activeByRow(row, false);
        }
        waitFor([] { return dpa::treeMng.pendingCount() == 0; }, 20000);
        while (dpa::treeMng.recordCount()) dpa::treeMng.removeByRow(0);
    }

    // Runs the event loop until done() or the limit.
    static bool waitFor(const std::function<bool()>& done, int limitMs = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        // The condition is tested before the clock, so one that already holds returns true without
        // handling a single event.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }
    // Unlike waitFor, nothing ends this early: events are handled for the whole time given.
    static void settle(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }

    static dpa::TreeRecord* addProject(const std::string& name, const std::string& fen = std::string())
    {
        auto r = std::make_unique<dpa::TreeRecord>();
        r->name = name;
        r->fen = fen;
        // The manager refuses a depth-only record of depth 0, so 1 is set here. Mode 0 is what the
        // setup page stores for its manual button.
        r->depth = 1;
        r->expandingMode = 0;
        r->variant = quorvel::ChessVariant::standard;
        // On a refusal the unique_ptr frees the record and the caller gets null; on success
        // release() leaves it to the manager, so the returned pointer is only borrowed.
        if (!dpa::treeMng.add(r.get())) return nullptr;
        return r.release();
    }

    // Activates the project of that row and waits for its tree to be ready.
    static dpa::Tree* activate(int row)
    {
        if (!dpa::treeMng.activeByRow(row, true)) return nullptr;
        dpa::Tree* tree = dpa::treeMng.getActiveTree();
        tree->kickStart();
        // State 4 is the loaded state the tests wait for. Null means a refused activation or a
        // tree not ready within 10 seconds.
        if (!waitFor([tree] { return tree->state == 4; })) return nullptr;
        return tree;
    }

    // A game from the start position: coordinate moves.
    static std::unique_ptr<quorvel::BoardCore> line(const std::vector<const char*>& moves)
    {
        std::unique_ptr<quorvel::BoardCore> b(quorvel::Game::createBoard(quorvel::ChessVariant::standard));
        b->newGame(std::string());
        // The moves are played in order on one board, so each has to fit the position left by
        // those before it, as in e2e4, e7e5, g1f3.
        for (const char* m : moves) {
            const quorvel::Move mv = b->moveFromString_coordinate(m, quorvel::moveFormat);
            b->checkMake(mv.from, mv.dest, mv.promotion);
        }
        return b;
    }
    static int grow(dpa::Tree* tree, const std::vector<const char*>& moves)
    {
        // The board dies on return, so the tree gets it for the length of this call only.
        auto b = line(moves);
        return tree->expandByBoard(b.get(), 0, 1000, true);
    }

    // The result is the entry looked up in the manager, not the pointer made here. With net set,
    // the name "fish" is registered and searched for as "rm::peer:fish", and null means that it is
    // not listed among the network engines.
    static quorvel::Config* addEngine(const std::string& name, const std::string& command, bool net = false)
    {
        auto c = new quorvel::Config;
        c->name = c->fullName = name;
        c->command = command;
        c->protocol = quorvel::Protocol::uci;
        c->detailsPending = false;
        if (!net) {
            quorvel::configMng.insert(c, true);
            return quorvel::configMng.get(name);
        }
        // As a peer's engine arrives: under its remote name.
        const std::string full = "rm::peer:" + name;
        quorvel::configMng.netEngine_addConfig(full, c, true);
        for (quorvel::Config* found : quorvel::configMng.configList(quorvel::ChessVariant::standard,
                                                                   {quorvel::ConfigSelection::netEngine})) {
            if (found->fullName == full) return found;
        }
        return nullptr;
    }

    // Tests set answerYes before a click that asks something and read the prompts back from seen,
    // which grows through the whole test.
    qvgtest::PromptRecorder prompts;
};

}  // namespace qvgpanel
