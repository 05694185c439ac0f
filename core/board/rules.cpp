// Game-end rules (mate, stalemate, fifty moves, repetition, insufficient
// material) and the adjudications by engine scores.
#include <cstdlib>

#include "core/board/anylegalmove.h"
#include "core/board/boardcore.h"
#include "core/board/chessboard.h"
#include "core/board/historyline.h"

namespace quorvel {

namespace {

// The score a ply reports: its first engine line, or a line without a score.
const EngineScore& plyScore(const Hist& hist)
{
    static const EngineScore noScore;
    return hist.engineScores.empty() ? noScore : hist.engineScores.front();
}

}  // namespace

bool BoardCore::_canMove(Side moverSide)
{
    std::vector<MoveFull>& moves = ruleMoves;
    moves.clear();
    _gen(moves, moverSide);
    return anyLegalMove(*this, moves, moverSide);
}

Result BoardCore::rule()
{
    std::lock_guard<std::mutex> lock(dataMutex);

    // Mate and stalemate first: a game that ends on the board ends so even
    // when the half-move counter has reached the fifty-move limit.
    if (!_canMove(side)) {
        auto loserWhite = side == Side::white;
        if (_isIncheck(side)) {
            return Result(loserWhite ? ResultType::loss : ResultType::win, ReasonType::mate);
        }
        if (isXqFamily(variant)) {
            return Result(loserWhite ? ResultType::loss : ResultType::win, ReasonType::stalemate);
        }
        return Result(ResultType::draw, ReasonType::stalemate);
    }

    if (quietCnt >= 100) return Result(ResultType::draw, ReasonType::fiftymoves);

    if (quietCnt >= 4 * repetitionThreshold && !histList.empty()) {
        // Earlier positions of the line on the board, same side to move, since
        // the last capture or pawn move. Side lines stored in between are not
        // part of this game's course and are not compared.
        // A game without side lines (every game being played) is its own line.
        const int last = static_cast<int>(histList.size()) - 1;
        const bool mainLineOnly = historyIsMainLineUpTo(histList, last);
        std::vector<int> line;
        if (!mainLineOnly) line = historyLineOf(histList, last);
        const int n = mainLineOnly ? last + 1 : static_cast<int>(line.size());
        int count = 0;
        for (int i = n - 2; i >= 0 && i >= n - quietCnt; i -= 2) {
            const int record = mainLineOnly ? i : line[static_cast<size_t>(i)];
            if (histList[static_cast<size_t>(record)].hashKey == hashKey) {
                if (++count >= repetitionThreshold) return ruleRepetition(n - i);
            }
        }
    }
    return Result();
}

Result BoardCore::adjudicationDraw(bool oneSide, int minPly, int plyRange, int scoreRange) const
{
    int n = static_cast<int>(histList.size());
    if (n < minPly || n <= plyRange) return Result();
    if (plyRange > 0) {
        for (int i = 0; i < plyRange; i++) {
            if (oneSide && (i & 1)) continue;
            const auto& hist = histList[static_cast<size_t>(n - 1 - i)];
            const auto& score = plyScore(hist);
            if (score.mating || !hist.cap.isEmpty()
                || (isChessFamily(variant) && hist.move.piece.type == PAWN)
                || std::abs(score.score) > scoreRange) {
                return Result();
            }
        }
    }
    return Result(ResultType::draw, ReasonType::adjudication_score);
}

Result BoardCore::adjudicationScoreResign(bool oneSide, int plyRange, int scoreLimit) const
{
    int n = static_cast<int>(histList.size());
    if (scoreLimit >= 0 || plyRange <= 0 || n < plyRange) return Result();

    // Even i: plies of the side that moved last (the loser); odd i: the winner's.
    int remaining = plyRange;
    for (int i = 0; i < n; i++) {
        bool loserPly = (i & 1) == 0;
        if (oneSide && !loserPly) continue;
        const auto& score = plyScore(histList[static_cast<size_t>(n - 1 - i)]);
        if (!score.hasScore()) return Result();
        if (loserPly) {
            if (score.mating ? score.score > 0 : score.score > scoreLimit) return Result();
            if (--remaining == 0) {
                return Result(side == Side::white ? ResultType::win : ResultType::loss,
                              ReasonType::adjudication_score);
            }
        } else if (score.mating ? score.score < 0 : score.score < -scoreLimit) {
            return Result();
        }
    }
    return Result();
}

Result ChessBoard::rule()
{
    auto result = BoardCore::rule();
    if (!result.isNone()) return result;

    // Insufficient material, judged for each side on its own: nothing but a
    // king, a single knight, or bishops all on squares of one colour.
    std::lock_guard<std::mutex> lock(dataMutex);
    int knights[2] = {0, 0}, bishops[2] = {0, 0};
    bool bishopColours[2][2] = {{false, false}, {false, false}};
    for (int sq = 0; sq < 64 && sq < static_cast<int>(pieces.size()); sq++) {
        const auto& piece = pieces[static_cast<size_t>(sq)];
        if (piece.type == EMPTY || piece.type == KING) continue;
        int s = piece.side == Side::white ? 1 : 0;
        if (piece.type == BISHOP) {
            bishops[s]++;
            bishopColours[s][(getColumn(sq) + getRank(sq)) % 2] = true;
            if ((bishopColours[s][0] && bishopColours[s][1]) || knights[s] > 0) return Result();
        } else if (piece.type == KNIGHT) {
            if (knights[s] > 0 || bishops[s] > 0) return Result();
            knights[s]++;
        } else {
            return Result();
        }
    }
    return Result(ResultType::draw, ReasonType::insufficientmaterial);
}

Result ChessBoard::ruleRepetition(int)
{
    return Result(ResultType::draw, ReasonType::repetition);
}

int ChessBoard::getRawMaterialScore() const
{
    static constexpr int rawValues[7] = {0, 0, 9, 5, 3, 3, 1};
    int score = 0;
    for (const auto& piece : pieces) {
        if (piece.type <= EMPTY || piece.type > PAWN) continue;
        score += piece.side == side ? rawValues[piece.type] : -rawValues[piece.type];
    }
    return score;
}

}  // namespace quorvel
