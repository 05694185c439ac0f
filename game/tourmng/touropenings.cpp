// The start position of every scheduled game: the book manager's fixed
// opening for the variant, else its prepared book openings, with Chess960
// start positions when a Chess960 game is left without one.
#include <cstdlib>
#include <map>
#include <mutex>

#include "core/board/chessboard960.h"
#include "game/tourmng/tourmng.h"

namespace quorvel {

namespace {

void copyOpening(const MatchRecord& from, MatchRecord& to)
{
    to.startFen = from.startFen;
    to.startMoves = from.startMoves;
    to.changed();
    to.openingText = from.openingText;
    to.openingPending = false;
}

}  // namespace

void TourMng::createOpenings()
{
    if (!bookMng.mode) return;

    const BookSelectType selectType = bookMng.selectType;
    const BookPairSelectType pairType = bookMng.pairSelectType;
    const ChessVariant tourVariant = runningTourData.variant;

    // Called at every game's end: with nothing waiting for an opening the
    // list is walked once, not once per record.
    auto countPending = [this] {
        size_t count = 0;
        for (const MatchRecord* r : matchRecordList) {
            if (r && r->openingPending) ++count;
        }
        return count;
    };
    size_t needed = countPending();
    if (needed == 0) return;

    if (selectType == BookSelectType::allone || pairType == BookPairSelectType::one) {
        // A waiting record takes the opening of the first record of its pair
        // (of the whole list for one opening for all) that has one.
        const bool all = selectType == BookSelectType::allone;
        std::map<int32_t, const MatchRecord*> sources;
        for (const MatchRecord* r : matchRecordList) {
            if (r && !r->openingPending) sources.emplace(all ? 0 : r->pairId, r);
        }
        for (MatchRecord* r : matchRecordList) {
            if (!r || !r->openingPending) continue;
            const auto source = sources.find(all ? 0 : r->pairId);
            if (source != sources.end()) copyOpening(*source->second, *r);
        }
        needed = countPending();
        if (needed == 0) return;
    }

    const auto fixed = bookMng.fenMovesMap.find(tourVariant);
    if (fixed != bookMng.fenMovesMap.end() && (!fixed->second.fen.empty() || !fixed->second.moves.empty())) {
        for (MatchRecord* r : matchRecordList) {
            if (!r || !r->openingPending) continue;
            r->startFen.clear();
            r->startMoves.clear();
            fixed->second.generateOpenings(r->startFen, r->startMoves);
            r->changed();
            r->openingText = fixed->second.ecoText;
            r->openingPending = false;
        }
        return;
    }

    bool prepared = false;
    for (size_t i = 0; i < matchRecordList.size(); ++i) {
        MatchRecord* r = matchRecordList[i];
        if (!r || !r->openingPending) continue;
        r->openingPending = false;
        if (!prepared) {
            bookMng.generateOpenings_init(tourVariant, needed);
            prepared = true;
        }
        r->startFen.clear();
        r->startMoves.clear();
        r->openingText.clear();
        bookMng.generateOpenings_next(tourVariant, r->startFen, r->startMoves, r->openingText);
        r->changed();

        if (r->startFen.empty() && tourVariant == ChessVariant::chess960) {
            int index;
            if (selectType == BookSelectType::allnew) {
                index = std::rand();
            } else if (selectType == BookSelectType::allone) {
                if (chess960Idx < 0) chess960Idx = std::rand();
                index = chess960Idx;
            } else {
                if (chess960Idx < 0) chess960Idx = 0;
                index = chess960Idx++;
            }
            r->startMoves.clear();
            r->changed();
            r->startFen = ChessBoard960::index2Fen(index % 960);
        }

        if ((selectType == BookSelectType::allnew || selectType == BookSelectType::allnewsequence)
            && pairType != BookPairSelectType::none) {
            for (size_t j = i + 1; j < matchRecordList.size(); ++j) {
                MatchRecord* other = matchRecordList[j];
                if (!other || !other->openingPending || other->pairId != r->pairId) continue;
                if (pairType == BookPairSelectType::one) {
                    copyOpening(*r, *other);
                } else if (other->blackName() != r->blackName()) {
                    copyOpening(*r, *other);
                    break;
                }
            }
        }
    }
}

int TourMng::matchRecordList_resetAllOpenings()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    for (MatchRecord* r : matchRecordList) {
        // A game in play keeps the opening it started from.
        if (!r || r->state == MatchRecord::playing) continue;
        r->openingPending = true;
        r->startFen.clear();
        r->startMoves.clear();
        r->changed();
        r->openingText.clear();
    }
    createOpenings();
    return static_cast<int>(matchRecordList.size());
}

}  // namespace quorvel
