// Adding, extending, shortening and deleting side variations of a game
// between humans. New records are stamped with a level and an index and go
// into the game's own board history (under that board's mutex), so every
// later copy, the move list and the saved PGN carry them.
#include <QTimer>

#include <mutex>

#include "app/dialogs/windowservices.h"
#include "board/scene/scenebasic.h"
#include "board/scene/variationhelpdlg.h"
#include "board/scene/variationtaskdlg.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "engine/player/player.h"
#include "game/model/game.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/prompts.h"
#include "uikit/settings/settings.h"

using quorvel::BoardCore;
using quorvel::Hist;

// A missing game or player counts as not human.
bool SceneBasic::bothPlayersHuman() const
{
    const quorvel::Game* g = game;
    if (!g) return false;
    const quorvel::Player* white = g->getPlayer(quorvel::Side::white);
    const quorvel::Player* black = g->getPlayer(quorvel::Side::black);
    return white && black && white->getType() == quorvel::PlayerType::human
        && black->getType() == quorvel::PlayerType::human;
}

bool SceneBasic::variation_isAble() const
{
    return gameType == 0 && board && quorvel::plyCount(showBoard) >= 1 && bothPlayersHuman();
}

// The event is sent last, so that its listeners find the scene and the special string already
// updated.
void SceneBasic::finishVariationStep()
{
    if (game && showBoard) show();
    updateSpecialString();
    CustomEventMng::doEmitCustomEvent(CustomEventType::variationEdited, 0);
}

// Starts or ends variation mode. Switching off and unmet conditions share one exit. From a
// main-line move a new variation begins at once; from a move inside a variation the user chooses
// between deleting it, continuing it and adding a nested one.
void SceneBasic::variation_edit(bool on)
{
    if (!on || gameType != 0 || !board || quorvel::plyCount(showBoard) < 1 || !bothPlayersHuman()) {
        variationMode = false;
        finishVariationStep();
        return;
    }
    variationMode = true;
    variationPly = quorvel::plyCount(showBoard);
    const Hist current = quorvel::lastRecord(showBoard);

    if (current.vr.level == 0) {
        variation_add(0, current);
        return;
    }

    VariationTaskDlg dlg(this, nullptr);
    if (dlg.exec() != QDialog::Accepted) {
        variationMode = false;
        return;
    }
    switch (dlg.getTask()) {
    case VariationTaskDlg::taskDelete:
        variationMode = false;
        variation_removeAt(variationPly - 1);
        finishVariationStep();
        return;
    case VariationTaskDlg::taskContinue: {
        // The whole variation around the current move is looked up, so any of its moves can serve
        // as the starting point.
        const QPair<int, int> range = variation_range(variationPly - 1);
        if (range.first < 0) {
            variationMode = false;
            return;
        }
        // variation_make stamps level + 1, so one is subtracted here to keep new moves on the
        // variation's own level.
        variationLevel = current.vr.level - 1;
        variationIndex = current.vr.index;
        // New moves go to insert index plus move count. For a variation at records 5 to 7 that is
        // 5 + 3 = 8, just behind its last move.
        variationInsertIndex = variationPly = range.first;
        variationMoveCount = range.second - range.first + 1;
        // Plays showBoard forward to the variation's last move. A refused record or a ply count
        // that does not grow ends the loop, which would otherwise run forever.
        for (int count = quorvel::plyCount(showBoard); count <= range.second && count < quorvel::plyCount(board);) {
            if (!showBoard->checkMake(board->getHistAt(count), true)) break;
            const int now = quorvel::plyCount(showBoard);
            if (now <= count) break;
            count = now;
        }
        finishVariationStep();
        return;
    }
    default:
        variation_add(current.vr.level, current);
        return;
    }
}

// Prepares a new variation one level below the given one. No record is written yet; that happens
// with the first variation_make.
void SceneBasic::variation_add(int level, const Hist& current)
{
    variationLevel = level;
    variationMoveCount = 0;
    variationIndex = 0;
    variationInsertIndex = variationPly;
    {
        const std::vector<Hist> list = quorvel::historyCopy(board);
        const int n = static_cast<int>(list.size());
        // Skips the variations already attached to this move and takes the next free index. With
        // variationPly 5, level 0, records 5 and 6 at level 1 index 0, record 7 at level 1 index 1
        // and record 8 at level 0, the insert index ends at 8 and the variation index at 2.
        while (variationInsertIndex < n && list[variationInsertIndex].vr.level > level) {
            const quorvel::VariationRec& vr = list[variationInsertIndex].vr;
            if (vr.level == level + 1) variationIndex = vr.index + 1;
            variationInsertIndex++;
        }
    }
    // Back to the position before the current move, past the sibling
    // variations that stand between.
    do {
        // At least one record is taken back. From a level 1, index 1 record the loop goes on past
        // level 1, index 0 records and stops at a level 0 record or an empty history.
        showBoard->takeBack();
        if (quorvel::plyCount(showBoard) == 0) break;
        const Hist last = quorvel::lastRecord(showBoard);
        if (last.vr.level == 0 || last.vr.level < current.vr.level || last.vr.index == current.vr.index) break;
    } while (true);

    if (Settings::instance && Settings::instance->showVariationHelp) {
        // The delay lets this step finish before the modal help opens.
        QTimer::singleShot(100, this, []() {
            VariationHelpDlg help(WindowServices::parentWidget());
            help.exec();
        });
    }
    finishVariationStep();
}

// Plays the move on showBoard, then copies the resulting record into the game's own history. The
// record is read back from showBoard so that it carries the stamp and whatever checkMake filled
// in.
void SceneBasic::variation_make(const quorvel::Move& move)
{
    quorvel::Game* g = game;
    if (!variationMode || !g || !g->getBoard() || !board || !showBoard) return;
    quorvel::VariationRec stamp;
    // Level and index are stored in eight bits, so both must stay below 256.
    stamp.level = static_cast<uint8_t>(variationLevel + 1);
    stamp.index = static_cast<uint8_t>(variationIndex);
    stamp.flag = 0;

    if (variationMoveCount == 0) {
        // Before the first move, showBoard is brought up to the insert index by replaying the
        // records in between, so that its history lines up with the game's.
        for (int count = quorvel::plyCount(showBoard); count < variationInsertIndex;) {
            const Hist record = count < quorvel::plyCount(board) ? board->getHistAt(count) : Hist();
            if (!showBoard->checkMake(record, true)) break;
            const int now = quorvel::plyCount(showBoard);
            if (now <= count) break;
            count = now;
        }
        // Only the first move of a new variation gets the flag; when one is continued, the move
        // count is already above zero.
        stamp.flag = 1;
    }

    // A refused move returns before the game's history is touched.
    if (!showBoard->checkMake(move, stamp, true)) return;

    const Hist made = quorvel::lastRecord(showBoard);
    quorvel::withBoardLocked(g->getBoard(), [this, &made](BoardCore& own) {
        own._insertHist(made, variationInsertIndex + variationMoveCount);
    });
    clone2Board();
    variationMoveCount++;

    if (game && showBoard) show();
    if (gameType == 0) autoSaveGame();
    CustomEventMng::doEmitCustomEvent(CustomEventType::variationChanged, g->getIdNumber());
}

// Only moves counted in variationMoveCount can be taken back, so the line the variation hangs on
// stays untouched.
bool SceneBasic::variation_takeBack()
{
    quorvel::Game* g = game;
    if (!variationMode || variationMoveCount < 1 || !g || !g->getBoard() || !showBoard) return false;
    showBoard->takeBack();
    // The count drops first, so that insert index plus count names the last move: with insert
    // index 8 and two moves, record 9 is removed.
    variationMoveCount--;
    quorvel::withBoardLocked(g->getBoard(), [this](BoardCore& own) {
        const int index = variationInsertIndex + variationMoveCount;
        if (index >= 0 && index < static_cast<int>(own.histList.size())) own._removeHistList(index, 1);
    });
    clone2Board();
    show();
    if (gameType == 0) autoSaveGame();
    CustomEventMng::doEmitCustomEvent(CustomEventType::variationChanged, g->getIdNumber());
    return true;
}

// Gives the first and last record of the variation around index, nested ones included, or (-1, -1)
// for the main line and for a bad index. With levels 0, 1, 1, 2, 1, 0 and equal indexes, asking
// for record 2 gives (1, 4) and asking for record 3 gives (3, 3).
QPair<int, int> SceneBasic::variation_range(int index) const
{
    const QPair<int, int> none(-1, -1);
    if (!board) return none;
    const std::vector<Hist> list = quorvel::historyCopy(board);
    const int n = static_cast<int>(list.size());
    if (index <= 0 || index >= n) return none;
    const quorvel::VariationRec vr = list[index].vr;
    if (vr.level == 0) return none;
    auto belongs = [&vr](const Hist& h) {
        return h.vr.level > vr.level || (h.vr.level == vr.level && h.vr.index == vr.index);
    };
    int first = index;
    while (first > 0 && belongs(list[first - 1])) first--;
    int last = index;
    while (last + 1 < n && belongs(list[last + 1])) last++;
    return qMakePair(first, last);
}

QString SceneBasic::variation_rangeString(const QPair<int, int>& range) const
{
    if (range.first < 0 || !board) return QString();
    // The counters must be set before the two records are copied, because their move numbers come
    // from the copies.
    board->setupPlyCounters();
    const Hist first = board->getHistAt(range.first);
    const Hist last = board->getHistAt(range.second);
    return QString("[%1, %2]").arg(moveString(first, true), moveString(last, true));
}

QString SceneBasic::variation_rangeString(int index) const
{
    return variation_rangeString(variation_range(index));
}

// An empty text means that index lies in no variation, so nothing is asked or removed. Both ends
// of the range are inclusive: 5 to 7 removes three records, after which showBoard is taken back to
// at most 5 plies.
void SceneBasic::variation_removeAt(int index)
{
    const QString text = variation_rangeString(index);
    if (text.isEmpty()) return;
    const QPair<int, int> range = variation_range(index);
    if (!prompts::question(WindowServices::parentWidget(), QString(),
                           tr("The variation in %1 will be removed!\nAre you sure?").arg(text))) {
        return;
    }
    quorvel::Game* g = game;
    if (!g || !g->getBoard()) return;
    quorvel::withBoardLocked(g->getBoard(), [&range](BoardCore& own) {
        own._removeHistList(range.first, range.second - range.first + 1);
    });
    clone2Board();
    while (showBoard && quorvel::plyCount(showBoard) > range.first) showBoard->takeBack();
}

// Empty outside variation mode. When variationPly lies outside the history, the sentence is
// returned without a move.
QString SceneBasic::variation_infoString() const
{
    if (!variationMode || !board) return QString();
    QString move;
    if (variationPly >= 1 && variationPly <= quorvel::plyCount(board)) {
        board->setupPlyCounters();
        move = moveString(board->getHistAt(variationPly - 1), true);
    }
    return tr("Adding a variation to move %1").arg(move);
}
