#pragma once
// The Chess960 board: the chess board with castling rooks named by file
// (X-FEN and Shredder-FEN letters), castling as king-takes-own-rook, and the
// standard numbering of the 960 start positions.
#include <string>
#include <vector>

#include "core/board/chessboard.h"

namespace quorvel {

struct Chess960Pos {
    int32_t number = 0;
    std::string identifier;     // white back rank a..h, e.g. RNBQKBNR
    std::string fen;
};

class ChessBoard960 : public ChessBoard {
public:
    using ChessBoard::_make;
    using ChessBoard::_takeBack;

    ChessBoard960();
    ChessBoard960(const ChessBoard960& other) = default;
    ~ChessBoard960() override = default;

    static std::string index2string(int number);
    static std::string indexString2Fen(const std::string& identifier);
    static std::string index2Fen(int number);
    static std::vector<Chess960Pos> allPos();

    std::vector<Move> getTransitionList(Hist hist) const override;
    // An empty FEN starts a random one of the 960 positions.
    void _newGame(std::string fen) override;
    void _newGame(std::string fen, const std::vector<Hist>& startMoves, bool createSan) override;
    void _make(const MoveFull& move, Hist& hist) override;
    void _takeBack(const Hist& hist) override;
    bool _quickCheck_king(int from, int dest, bool checkBetween) const override;
    Move moveFromString_castling(const std::string& text, Side side) const override;
    void gen_castling(std::vector<MoveFull>& moves, int kingSquare) const override;
    bool isValidCastleRights() const override;
    void setFenCastleRights_clear() override;
    void setFenCastleRights(const std::string& text) override;
    std::string getFenCastleRights() const override;

private:
    // King's and rook's destinations of castling on one wing of a home rank.
    static void castlingTargets(int base, bool kingSide, int& kingDest, int& rookDest);
};

}  // namespace quorvel
