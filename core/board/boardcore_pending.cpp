// Board operations whose real bodies are still to be written. Each gives the
// failure result for now; move a body to the file of its feature when it is
// written and delete it here.
#include "core/board/boardcore.h"

namespace quorvel {

std::string BoardCore::getEPD(bool, bool, const Hist&, bool, const MoveFormat&) const { return std::string(); }

bool BoardCore::_isLegalMove(int, int, int) { return false; }

Move BoardCore::moveFromString_coordinate(const std::string&, const MoveFormat&) const { return Move::illegalMove; }

Result BoardCore::rule() { return Result(); }
Result BoardCore::adjudicationDraw(bool, int, int, int) const { return Result(); }
Result BoardCore::adjudicationScoreResign(bool, int, int) const { return Result(); }

void BoardCore::_genLegalOnly(std::vector<MoveFull>& moves, Side) { moves.clear(); }
void BoardCore::_genLegal(std::vector<MoveFull>&, Side, int, int, int) {}
bool BoardCore::_quickCheck_rook(int, int, bool) const { return false; }

bool BoardCore::fromMoveList(const PgnRecord&, const std::vector<int8_t>&, int, PositionCallback) { return false; }
bool BoardCore::fromMoveList(const PgnRecord&, Notation, const MoveFormat&, int, PositionCallback) { return false; }
bool BoardCore::fromMoveList(const PgnRecord&, Notation, int, PositionCallback) { return false; }
bool BoardCore::_fromMoveList(const PgnRecord&, Notation, MoveFormat, int, PositionCallback, int,
                              const std::vector<MoveStringLevel>&, const std::map<int, std::string>&,
                              const std::map<int, std::string>&)
{
    return false;
}

std::vector<std::string> BoardCore::_commentEcoString(const std::map<uint64_t, std::string>&) { return {}; }

std::string BoardCore::toMoveListString(Notation, int, bool, CommentComputerInfoType, bool, int) const { return std::string(); }
std::string BoardCore::toMoveListString(Notation, const MoveFormat&, int, bool, CommentComputerInfoType, bool, int) const
{
    return std::string();
}
std::string BoardCore::toSimplePgn() const { return std::string(); }
std::string BoardCore::toPgn(const PgnRecord*) const { return std::string(); }

void BoardCore::_make(const MoveFull&) {}
void BoardCore::_takeBack() {}

bool BoardCore::_checkMake(const Hist&, bool) { return false; }
bool BoardCore::checkMake(const Move&, const VariationRec&, bool)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    return false;
}
int BoardCore::_variationCount(int) const { return 0; }
void BoardCore::_setupPlyCounters() {}

std::vector<HistBasic> BoardCore::_parsePv(const std::string&, bool, const MoveFormat&) { return {}; }

std::string BoardCore::toString_lan(const MoveFull&, ChessVariant) { return std::string(); }

}  // namespace quorvel
