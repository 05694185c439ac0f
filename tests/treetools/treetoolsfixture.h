#pragma once
// The active tree of the project manager in a scratch configuration folder,
// the panel's job threads, answered prompts, and small trees made of real
// moves for the tree-tool suites.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../analysistree/treetesthelper.h"
#include "analysistree/dialogs/treetooljobs.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "common/guiapp.h"
#include "common/promptrecorder.h"
#include "core/base/types.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"

namespace qvgtools {

// Runs the GUI thread's events until done holds or ms pass.
inline bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

class ToolsTest : public ::testing::Test {
protected:
    qvgtree::TreeFolder folder;
    std::unique_ptr<TreeToolJobs> jobs = std::make_unique<TreeToolJobs>();
    qvgtest::PromptRecorder prompts;

    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        dpa::treeMng.init();
    }

    void TearDown() override
    {
        if (jobs) jobs->waitAll();
        QApplication::processEvents();
        dpa::treeMng.shutdown();
        for (dpa::TreeRecord* r : dpa::treeMng.records) delete r;
        dpa::treeMng.records.clear();
        dpa::treeMng.recordsByIdx.clear();
        dpa::treeMng.dataFilesByIdx.clear();
    }

    dpa::TreeRecord* addProject(const std::string& name, const std::string& fen = std::string(),
                                quorvel::ChessVariant variant = quorvel::ChessVariant::standard)
    {
        auto r = qvgtree::makeRecord(0, fen);
        r->name = name;
        r->variant = variant;
        EXPECT_TRUE(dpa::treeMng.add(r.get()));
        return r.release();
    }

    // The project of row becomes the active one, loaded and verified.
    dpa::Tree* activate(int row)
    {
        EXPECT_TRUE(dpa::treeMng.activeByRow(row, true));
        dpa::Tree* t = dpa::treeMng.getActiveTree();
        if (!t) return nullptr;
        t->kickStart();
        for (int i = 0; i < 500 && t->state != 4; ++i) dpa::treeMng.tickWork();
        EXPECT_EQ(t->state, 4);
        return t;
    }

    // The node reached from node by the coordinate moves ("e2e4").
    static quorvel::MoveFull move(dpa::Tree* t, dpa::Node* node, const std::string& text)
    {
        std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(t->record->variant));
        t->updateBoard(board.get(), node, false);
        const quorvel::Move m = board->moveFromString_coordinate(text, quorvel::moveFormat);
        return board->createFullMove(m.from, m.dest, m.promotion);
    }

    static dpa::Node* child(dpa::Node* node, size_t i) { return node->children.at(i).node; }

    // Adds the moves below node by hand; the new or found children in order.
    static std::vector<dpa::Node*> grow(dpa::Tree* t, dpa::Node* node, const std::vector<std::string>& moves)
    {
        std::vector<quorvel::MoveFull> list;
        for (const std::string& m : moves) list.push_back(move(t, node, m));
        EXPECT_TRUE(t->expand_manually(node, list));
        std::vector<dpa::Node*> out;
        for (const quorvel::MoveFull& m : list) {
            for (const dpa::MoveNode& c : node->children) {
                if (c.move.from == m.from && c.move.dest == m.dest) out.push_back(c.node);
            }
        }
        return out;
    }
};

}  // namespace qvgtools
