#include "engine/player/boardsync.h"

#include <mutex>

#include "core/board/boardfactory.h"

namespace quorvel {

namespace {

// The fields of a record that playing on its board reads; the annotations
// are dropped.
void copyForPlay(Hist& to, const Hist& from)
{
    to.move = from.move;
    to.moveString = from.moveString;
    to.cap = from.cap;
    to.enpassant = from.enpassant;
    to.status = from.status;
    to.castled = from.castled;
    to.castleRights[0] = from.castleRights[0];
    to.castleRights[1] = from.castleRights[1];
    to.hashKey = from.hashKey;
    to.quietCnt = from.quietCnt;
    to.flags = from.flags;
    to.plyCounter = from.plyCounter;
    to.mes = from.mes;
    to.vr = from.vr;
    to.coachVerdict = from.coachVerdict;
    to.bookHitCount = from.bookHitCount;
    to.comment.clear();
    to.fenText.clear();
    to.engineScores.clear();
    to.coach = CoachScores();
}

// Both boards locked. True when target now equals source.
bool makeMissingMoves(BoardCore* target, const BoardCore* source, RecordCopy copy)
{
    const size_t have = target->histList.size();
    const size_t want = source->histList.size();
    if (have == 0 || have > want || target->startFen != source->startFen ||
        target->startFullMove != source->startFullMove) {
        return false;
    }
    for (size_t i = 0; i < have; ++i) {
        if (!(static_cast<const Move&>(target->histList[i].move) == static_cast<const Move&>(source->histList[i].move)) ||
            target->histList[i].hashKey != source->histList[i].hashKey) {
            return false;
        }
    }
    for (size_t i = have; i < want; ++i) target->_make(source->histList[i].move);
    if (target->hashKey != source->hashKey || target->pieces != source->pieces) return false;

    // The last record of the earlier copy may have gained its scores since.
    for (size_t i = have - 1; i < want; ++i) {
        if (copy == RecordCopy::whole) {
            target->histList[i] = source->histList[i];
        } else {
            copyForPlay(target->histList[i], source->histList[i]);
        }
    }
    target->side = source->side;
    target->status = source->status;
    target->result = source->result;
    target->repetitionThreshold = source->repetitionThreshold;
    target->quietCnt = source->quietCnt;
    target->gameComment = source->gameComment;
    return true;
}

}  // namespace

BoardCore* catchUpBoard(BoardCore* target, const BoardCore* source, RecordCopy copy)
{
    if (!source || !target || target == source || target->variant != source->variant) {
        return cloneBoardFrom(target, source);
    }
    std::scoped_lock lock(source->dataMutex, target->dataMutex);
    // As much room as the game's own history, so the copy does not move its
    // records every few plies (nor when a PV is read on it).
    if (target->histList.capacity() < source->histList.capacity()) {
        target->histList.reserve(source->histList.capacity());
    }
    if (!makeMissingMoves(target, source, copy)) target->_clone(source);
    return target;
}

}  // namespace quorvel
