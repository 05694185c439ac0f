// Tablebase probes of the chess board through the Syzygy prober.
#include "core/board/syzygyadapter.h"

#include <algorithm>
#include <memory>

#include "book/syzygy/syzygytablebase.h"
#include "core/board/chessboard.h"

namespace quorvel {

// For types 1 to 6 the board's number is 7 minus the prober's: its queen, 5, becomes 2. The zeros
// at both ends keep a move without promotion at 0 and let a three-bit field index the table
// without running past it.
const int syzygyType2Type[8] = {0, 6, 5, 4, 3, 2, 1, 0};

namespace {

// Counts both sides, kings included, as tablebase sizes do.
int occupiedCount(const ChessBoard& board)
{
    int count = 0;
    for (const auto& p : board.pieces) count += p.type != EMPTY;
    return count;
}

}  // namespace

SyzygyPos createSyzygyPos(const ChessBoard& board)
{
    SyzygyPos pos;
    // A shift by 64 or more would be undefined, so squares past the 64th are left out.
    const auto n = std::min<size_t>(board.pieces.size(), 64);
    for (size_t s = 0; s < n; s++) {
        const auto& p = board.pieces[s];
        if (p.type == EMPTY) continue;
        // The xor turns the ranks over and keeps the file: e1 is 60 on the board and 60 ^ 56 = 4
        // for the prober. The one must be 64 bits wide before the shift.
        const uint64_t bit = uint64_t(1) << (s ^ 56);
        (p.side == Side::white ? pos.white : pos.black) |= bit;
        switch (p.type) {
        case KING: pos.kings |= bit; break;
        case QUEEN: pos.queens |= bit; break;
        case ROOK: pos.rooks |= bit; break;
        case BISHOP: pos.bishops |= bit; break;
        case KNIGHT: pos.knights |= bit; break;
        case PAWN: pos.pawns |= bit; break;
        default: break;
        }
    }
    pos.turn = board.side == Side::white;
    const auto black = board.castleRights[static_cast<int>(Side::black)];
    const auto white = board.castleRights[static_cast<int>(Side::white)];
    int castling = 0;
    if (black & ChessBoard::CastleKingSide) castling += 4;
    if (black & ChessBoard::CastleQueenSide) castling += 8;
    if (white & ChessBoard::CastleKingSide) castling += 1;
    if (white & ChessBoard::CastleQueenSide) castling += 2;
    pos.castling = static_cast<uint8_t>(castling);
    // An en passant target lies on the third or sixth rank, so 0 is free to mean none on both
    // sides. A target of e3 is 44 here and becomes 20.
    pos.ep = board.enpassant > 0 ? static_cast<uint8_t>(board.enpassant ^ 56) : 0;
    // The prober keeps the count in a byte: past 255 it would wrap to a small one.
    pos.rule50 = static_cast<uint8_t>(std::clamp(board.quietCnt, 0, 255));
    return pos;
}

ResultType syzygyWdlToResultType(unsigned wdl, bool whiteToMove)
{
    if (wdl == 0) return whiteToMove ? ResultType::loss : ResultType::win;
    if (wdl == 4) return whiteToMove ? ResultType::win : ResultType::loss;
    // Codes 1, 2 and 3 end here.
    return ResultType::draw;
}

bool ChessBoard::isEgtbSize() const
{
    return occupiedCount(*this) < 8;
}

// A default result with failed unset means the tables were not asked: none are loaded, or the
// board has too many pieces. With failed set, the position was small enough but gave no answer.
Result ChessBoard::probeEgtb(int maxPieces, bool& failed) const
{
    using Tablebase::SyzygyTablebase;
    failed = false;
    Result result;
    const int largest = SyzygyTablebase::TB_LARGEST.load();
    if (largest == 0) return result;
    const int count = occupiedCount(*this);
    if (count > maxPieces || count > largest) return result;

    const auto pos = createSyzygyPos(*this);
    // Syzygy tables hold no positions with castling rights, and this probe takes no castling
    // argument, so such a position must be refused here.
    if (pos.castling != 0) {
        failed = true;
        return result;
    }
    // Room for every move the prober may list, plus its end mark.
    unsigned scratch[257];
    const unsigned r = SyzygyTablebase::tb_probe_root_impl(pos.white, pos.black, pos.kings, pos.queens, pos.rooks,
                                                           pos.bishops, pos.knights, pos.pawns, pos.rule50, pos.ep,
                                                           pos.turn, scratch);
    if (r == Tablebase::TB_RESULT_FAILED) {
        failed = true;
        return result;
    }
    // The prober's mate code reads as a win, but the side to move is the one mated.
    if (r == Tablebase::TB_RESULT_CHECKMATE)
        return Result(pos.turn ? ResultType::loss : ResultType::win, ReasonType::adjudication_egtb);
    // The low four bits hold the WDL code; the rest of the answer is dropped.
    return Result(syzygyWdlToResultType(r & 0xF, pos.turn), ReasonType::adjudication_egtb);
}

// Does no piece count of its own; an empty list means the prober gave no answer. Squares,
// promotion and value are filled in, while the piece stays as MoveFull's constructor leaves it.
std::vector<MoveFull> ChessBoard::probeEgtbAll() const
{
    using Tablebase::SyzygyTablebase;
    std::vector<MoveFull> moves;
    const auto pos = createSyzygyPos(*this);
    // About 100 KB: too big for a thread's stack.
    auto rootMoves = std::make_unique<Tablebase::TbRootMoves>();
    const int r = SyzygyTablebase::tb_probe_root_dtz(pos.white, pos.black, pos.kings, pos.queens, pos.rooks,
                                                     pos.bishops, pos.knights, pos.pawns, pos.rule50, pos.castling,
                                                     pos.ep, pos.turn, true, true, rootMoves.get());
    if (r == 0) return moves;
    const auto count = std::min<size_t>(rootMoves->count, sizeof(rootMoves->entries) / sizeof(rootMoves->entries[0]));
    moves.reserve(count);
    for (size_t i = 0; i < count; i++) {
        const auto& m = rootMoves->entries[i];
        MoveFull move;
        // Six bits of destination, six of origin, then three of promotion. The code 23868 is 60 +
        // 52 * 64 + 5 * 4096: destination 4 (e8), origin 12 (e7), promotion 2 (queen).
        move.dest = (m.move & 63) ^ 56;
        move.from = ((m.move >> 6) & 63) ^ 56;
        move.promotion = syzygyType2Type[(m.move >> 12) & 7];
        move.value = m.rank;
        moves.push_back(move);
    }
    return moves;
}

}  // namespace quorvel
