/*
 * Tests what BoardCore does by itself: setting up a game, keeping records, flipping, cloning under
 * locks, comparing games, checking the hash key and forwarding text requests. Its abstract
 * operations are filled in by TestBoard, which knows no chess rules. Tests start with newGame,
 * append records through addRecord, which moves no piece, and then read the public fields. Squares
 * count from a8 = 0 to h1 = 63, so 52 to 36 is e2 to e4. Only the last test plays real moves, on a
 * board from createBoard.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <thread>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/board/fenmemo.h"

using namespace quorvel;

namespace {

// The least board that fills in the abstract operations: an 8x8 board that
// reads the board and side fields of a FEN and moves pieces without rules.
class TestBoard : public BoardCore {
public:
    using BoardCore::_make;
    using BoardCore::_takeBack;
    using BoardCore::_gen;
    using BoardCore::toString;
    using BoardCore::getFen;

    // The 64 squares must exist before a FEN is set, because _setFen writes them by index and does
    // not resize.
    explicit TestBoard(ChessVariant v = ChessVariant::standard)
    {
        variant = v;
        pieces.assign(64, Piece::emptyPiece);
    }
    // A std::mutex cannot be copied, so this default works only because BoardCore brings a copy
    // constructor of its own. CopyConstructorRestartsErrorCount checks what that one does.
    TestBoard(const TestBoard& other) = default;

    // Copies the base part first, then the member that only this class has. The cast requires the
    // source to be a TestBoard as well.
    void _clone(const BoardData* other) override
    {
        BoardCore::_clone(other);
        marker = static_cast<const TestBoard*>(other)->marker;
    }

    bool isEgtbSize() const override { return false; }
    int columnCount() const override { return 8; }
    int getColumn(int square) const override { return square & 7; }
    int getRank(int square) const override { return square >> 3; }

    std::string toString(const Piece& piece) const override
    {
        char c = chessPieceType2Char(piece.type);
        // toupper is defined for unsigned char values only, hence the cast before the call.
        if (piece.side == Side::white) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return std::string(1, c);
    }
    std::string toString(const MoveFull& move, const MoveFormat& format) const override
    {
        return toString(static_cast<const Move&>(move), format);
    }
    std::string toString(const Move& move, const MoveFormat&) const override
    {
        return chessPosToCoordinateString(move.from) + chessPosToCoordinateString(move.dest);
    }

    void createFullMoves(std::vector<MoveFull>& moves, MoveFull move) const override { moves.push_back(move); }
    bool canLocatePiece(int, Side, int) const override { return true; }
    bool isValidPromotion(int type) const override { return type >= QUEEN && type <= KNIGHT; }
    bool isValueSmaller(int a, int b) const override { return a < b; }
    BitboardBase* posToBitboards() const override { return nullptr; }

    // Resets the position, history, result and counters, then reads the fields of the text. An
    // empty text means the variant's origin position. gameComment is left alone: newGame clears
    // it, while setFen must keep it.
    void _setFen(const std::string& fen) override
    {
        for (auto& p : pieces) p = Piece::emptyPiece;
        histList.clear();
        result.reset();
        quietCnt = 0;
        startFullMove = 1;
        status = 0;
        side = Side::none;
        auto origin = getOriginFen(variant);
        std::string text = fen.empty() ? origin : fen;
        // The start position is kept as an empty startFen, whether it came as no text or was
        // written out. Other texts are kept word for word.
        startFen = fen.rfind(origin, 0) == 0 ? std::string() : fen;

        std::istringstream in(text);
        std::string board, sideField, castle, ep, half, full;
        in >> board >> sideField >> castle >> ep >> half >> full;
        // One running index covers the whole board, so the slashes need no handling. For "4k3" the
        // 4 skips to square 4, the king lands there, and the 3 ends the row at 8. An unknown
        // letter still takes up a square, and the bound of 64 keeps a text that is too long from
        // writing past the board.
        int sq = 0;
        for (char c : board) {
            if (c == '/') continue;
            if (c >= '0' && c <= '8') { sq += c - '0'; continue; }
            auto type = chessCharactorToPieceType(c);
            if (type && sq < 64) {
                pieces[static_cast<size_t>(sq)] = Piece(type, std::isupper(static_cast<unsigned char>(c)) ? Side::white : Side::black);
            }
            sq++;
        }
        // Without a side field the side stays none; a field that does not start with w means
        // Black. Missing counters keep the 0 and 1 set above.
        if (!sideField.empty()) side = sideField[0] == 'w' ? Side::white : Side::black;
        if (!half.empty()) quietCnt = std::stoi(half);
        if (!full.empty()) startFullMove = std::stoi(full);
        _setFenComplete();
    }
    void _setFenComplete() override
    {
        setupPieceIndexes();
        // The key comes last, since initHashKey reads the pieces and the side set before it.
        hashKey = initHashKey();
    }
    bool isFenValid(const std::string& fen) const override { return !fen.empty(); }

    // Writes the squares, the side and the counters, with no castling or en passant field, so the
    // expected texts in the tests below are shorter than a full FEN.
    std::string getFen(bool, int halfMoves, int fullMoves, bool, const MoveFormat&) const override
    {
        std::string s;
        for (int row = 0; row < 8; row++) {
            int empty = 0;
            for (int col = 0; col < 8; col++) {
                const auto& p = pieces[static_cast<size_t>(row * 8 + col)];
                if (p.type == EMPTY) { empty++; continue; }
                // A pending run of empty squares has to be written before the piece that ends it,
                // and once more at the end of a row.
                if (empty) { s += std::to_string(empty); empty = 0; }
                s += toString(p);
            }
            if (empty) s += std::to_string(empty);
            if (row < 7) s += '/';
        }
        s += side == Side::white ? " w" : " b";
        // One negative counter drops both.
        if (halfMoves >= 0 && fullMoves >= 0) s += " " + std::to_string(halfMoves) + " " + std::to_string(fullMoves);
        return s;
    }

    // FNV-1a over squares and side: enough to tell positions apart.
    uint64_t initHashKey() const override
    {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](uint64_t v) { h ^= v; h *= 1099511628211ull; };
        for (size_t i = 0; i < pieces.size(); i++) {
            mix(i);
            mix(static_cast<uint64_t>(pieces[i].type));
            // Empty squares mix in a fixed 7 and not their side, so the key does not depend on
            // which side an empty piece carries.
            mix(pieces[i].type ? static_cast<uint64_t>(pieces[i].side) : 7u);
        }
        mix(side == Side::white ? 11u : 13u);
        return h;
    }

    int charactorToPieceType(char c) const override { return chessCharactorToPieceType(c); }
    Move moveFromString_san(const std::string&, const MoveFormat&) override { return Move::illegalMove; }
    Result ruleRepetition(int) override { return Result(ResultType::draw, ReasonType::repetition); }
    int getRawMaterialScore() const override { return 0; }
    // No moves and no checks come from this board, so a test that needs the rules has to use a
    // real one.
    void _gen(std::vector<MoveFull>&, Side, int) const override {}
    bool _isIncheck(Side) const override { return false; }
    bool _checkMake(int, int, int) override { return false; }
    bool _quickCheckMake(int, int, int, bool) override { return false; }
    std::vector<std::string> commentEcoString() override { return {}; }
    std::string getLastEcoString() const override { return std::string(); }
    std::string getLastFullEcoString() const override { return std::string(); }
    Result probeEgtb(int, bool& failed) const override { failed = false; return Result(); }
    std::vector<MoveFull> probeEgtbAll() const override { return {}; }
    // Six bits for each square and the promotion above them: 52 to 36 gives 52 + 36 * 64 = 2356.
    int move2i16(int from, int dest, int promotion, bool) const override { return from | dest << 6 | promotion << 12; }
    void i16ToMove(int, int& from, int& dest, int& promotion, bool& flag) const override
    {
        from = dest = promotion = 0;
        flag = false;
    }
    char pieceType2Char(int type) const override { return chessPieceType2Char(type); }
    int coordinateStringToPos(const std::string& text, const MoveFormat&) const override
    {
        return chessCoordinateStringToPos(text);
    }
    std::string posToCoordinateString(int square, const MoveFormat&) const override
    {
        return chessPosToCoordinateString(square);
    }

    // Saves in hist what _takeBack restores. The captured piece has to be read before the mover
    // overwrites it. The side, the key and the quiet count are not changed here.
    void _make(const MoveFull& move, Hist& hist) override
    {
        hist.move = move;
        hist.cap = pieces[static_cast<size_t>(move.dest)];
        hist.hashKey = hashKey;
        hist.quietCnt = quietCnt;
        pieces[static_cast<size_t>(move.dest)] = pieces[static_cast<size_t>(move.from)];
        pieces[static_cast<size_t>(move.from)] = Piece::emptyPiece;
    }
    void _takeBack(const Hist& hist) override
    {
        // The mover goes back first; putting the captured piece down earlier would overwrite it.
        pieces[static_cast<size_t>(hist.move.from)] = pieces[static_cast<size_t>(hist.move.dest)];
        pieces[static_cast<size_t>(hist.move.dest)] = hist.cap;
        hashKey = hist.hashKey;
        quietCnt = hist.quietCnt;
    }

    uint16_t encode2Bytes(const Hist&) override { return 0; }
    Move decode2Bytes(unsigned short) override { return Move::illegalMove; }
    std::pair<int, int> encode1Byte(MoveFull) override { return {0, 1}; }
    std::pair<Move, int> decode1Byte(const signed char*) override { return {Move::illegalMove, 1}; }
    uint64_t getHashKeyForCheckingDuplicates(int) const override { return hashKey; }
    std::string getEcoString(uint64_t) override { return std::string(); }
    int see(const Move&) const override { return 0; }
    int materials() const override { return 0; }
    bool createSanStringForLastMove(const MoveFormat&) override { return false; }
    uint64_t xorHashKey(int) const override { return 0; }
    uint64_t xorSideHashKey() const override { return 0; }

    // A member of the concrete board, to see that _clone reaches it.
    int marker = 0;

    // Appends a record with the given move, as if it had been made.
    void addRecord(int from, int dest, int promotion = 0, const std::string& comment = std::string())
    {
        Hist h;
        // The piece in the record is looked up on the board as it stands. Since addRecord moves
        // nothing, later records also see the position that newGame set up.
        h.move = createFullMove(from, dest, promotion);
        h.comment = comment;
        histList.push_back(h);
    }
};

int sq(const char* text) { return chessCoordinateStringToPos(text); }

}  // namespace

TEST(BoardCore, NewGameFromEmptyFen)
{
    TestBoard b;
    // Leftovers of an older game, set so that the checks below show newGame removing them.
    b.gameComment = "old comment";
    b.result = Result(ResultType::win, ReasonType::resign, "gone");
    b.addRecord(sq("e2"), sq("e4"));
    b.newGame("");
    EXPECT_TRUE(b.startFen.empty());
    EXPECT_TRUE(b.fromOriginPosition());
    EXPECT_TRUE(b.histList.empty());
    EXPECT_TRUE(b.result.isNone());
    EXPECT_EQ(b.result.reason, ReasonType::noreason);
    EXPECT_TRUE(b.result.comment.empty());
    EXPECT_TRUE(b.gameComment.empty());
    EXPECT_EQ(b.side, Side::white);
    EXPECT_EQ(b.pieces[static_cast<size_t>(sq("e1"))].type, KING);

    b.newGame("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_FALSE(b.fromOriginPosition());
    EXPECT_EQ(b.startFen, "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(b.getStartingFen(), b.startFen);
}

TEST(BoardCore, SetFenKeepsGameComment)
{
    TestBoard b;
    b.newGame("");
    b.gameComment = "kept";
    b.setFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(b.gameComment, "kept");
}

TEST(BoardCore, CreateFullMove)
{
    TestBoard b;
    b.newGame("");
    // 64 is one past the last square. The squares are kept as given, but the piece is the default
    // one: type 0, index 0, side black. An emptied board square differs from it, as its side is
    // none.
    auto off = b.createFullMove(64, 0, 0);
    EXPECT_EQ(off.from, 64);
    EXPECT_EQ(off.piece.type, 0);
    EXPECT_EQ(off.piece.idx, 0);
    EXPECT_EQ(off.piece.side, Side::black);
    EXPECT_EQ(off.value, 0);
    auto m = b.createFullMove(52, 36, 0);
    EXPECT_EQ(m.piece.type, PAWN);
    EXPECT_EQ(m.piece.side, Side::white);
    EXPECT_EQ(m.dest, 36);
    EXPECT_EQ(b.createFullMove(-1, 36, 0).piece.type, 0);
}

TEST(BoardCore, GetHistAtOutsideGivesDefaultRecord)
{
    TestBoard b;
    b.newGame("");
    b.addRecord(sq("e2"), sq("e4"), 0, "first");
    b.addRecord(sq("e7"), sq("e5"));
    EXPECT_EQ(b.getHistAt(0).comment, "first");
    // Index 2 is the first one past the two records. A plyCounter of -1 tells the default record
    // from a real one.
    for (int index : {-1, 2, 100}) {
        auto h = b.getHistAt(index);
        EXPECT_EQ(h.plyCounter, -1);
        EXPECT_EQ(h.mes, MoveEvaluationSymbol::none);
        EXPECT_TRUE(h.comment.empty());
    }
}

TEST(BoardCore, SetupPieceIndexesAndClear)
{
    TestBoard b;
    b.newGame("");
    // Indexes count from 0 for each side in square order, so a8 and a2 both carry 0, and h7 and h1
    // both carry 15.
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(b.pieces[static_cast<size_t>(i)].side, Side::black);
        EXPECT_EQ(b.pieces[static_cast<size_t>(i)].idx, i);
        EXPECT_EQ(b.pieces[static_cast<size_t>(48 + i)].side, Side::white);
        EXPECT_EQ(b.pieces[static_cast<size_t>(48 + i)].idx, i);
    }
    b.addRecord(sq("e2"), sq("e4"));
    auto key = b.hashKey;
    // _clear empties the squares only. The history and the key stay, so the key no longer belongs
    // to the position until somebody computes it again.
    b._clear();
    for (const auto& p : b.pieces) {
        EXPECT_EQ(p.type, 0);
        EXPECT_EQ(p.side, Side::none);
    }
    EXPECT_EQ(b.histList.size(), 1u);
    EXPECT_EQ(b.hashKey, key);
    EXPECT_EQ(b.attackerCnt(), 0);
    // -1 is the answer for a king that is not on the board.
    EXPECT_EQ(b.findKing(Side::white), -1);
}

TEST(BoardCore, FindKingAndAttackerCount)
{
    TestBoard b;
    b.newGame("");
    EXPECT_EQ(b.findKing(Side::white), 60);
    EXPECT_EQ(b.findKing(Side::black), 4);
    // The 32 pieces without the two kings.
    EXPECT_EQ(b.attackerCnt(), 30);
}

TEST(BoardCore, FlipModes)
{
    TestBoard b;
    // A lopsided position: with the rooks and pawns on different wings, each flip mode gives a
    // different board, so one mode cannot pass for another.
    b.newGame("r3k3/1p6/8/8/8/8/6P1/4K2R w - - 0 1");
    const auto pieces0 = b.pieces;
    const auto side0 = b.side;
    const auto key0 = b.hashKey;

    // Mirror the rows twice: back where it was.
    b.flip(FlipMode::vertical);
    // Mirroring the rows swaps the colours and the side to move as well. White's rook goes from h1
    // to h8 and turns black, Black's from a8 to a1 and turns white.
    EXPECT_EQ(b.side, Side::black);
    EXPECT_EQ(b.pieces[static_cast<size_t>(sq("e8"))], Piece(KING, Side::black)); // the white king, recoloured
    EXPECT_EQ(b.pieces[static_cast<size_t>(sq("e1"))], Piece(KING, Side::white));
    EXPECT_EQ(b.pieces[static_cast<size_t>(sq("a1"))], Piece(ROOK, Side::white));
    EXPECT_EQ(b.pieces[static_cast<size_t>(sq("h8"))], Piece(ROOK, Side::black));
    EXPECT_EQ(b.pieces[static_cast<size_t>(sq("g7"))], Piece(PAWN, Side::black));
    // A flip must also renew the key. Flipping twice has to bring back the old pieces, side and
    // key.
    EXPECT_EQ(b.hashKey, b.initHashKey());
    EXPECT_NE(b.hashKey, key0);
    b.flip(FlipMode::vertical);
    EXPECT_EQ(b.pieces, pieces0);
    EXPECT_EQ(b.side, side0);
    EXPECT_EQ(b.hashKey, key0);

    // Mirror the columns: same colours, same side to move.
    b.flip(FlipMode::horizontal);
    EXPECT_EQ(b.side, Side::white);
    // Columns map to 7 minus the column: the king goes from e1 to d1 and the rook from h1 to a1.
    EXPECT_EQ(b.pieces[static_cast<size_t>(sq("d1"))], Piece(KING, Side::white));
    EXPECT_EQ(b.pieces[static_cast<size_t>(sq("a1"))], Piece(ROOK, Side::white));
    EXPECT_EQ(b.pieces[static_cast<size_t>(sq("h8"))], Piece(ROOK, Side::black));
    EXPECT_EQ(b.hashKey, b.initHashKey());
    b.flip(FlipMode::horizontal);
    EXPECT_EQ(b.pieces, pieces0);

    // Rotate: a8 goes to h1 and changes colour.
    b.flip(FlipMode::rotate);
    EXPECT_EQ(b.side, Side::black);
    // Square s goes to 63 - s: the white king on 60 (e1) lands on 3 (d8) as a black one.
    EXPECT_EQ(b.pieces[static_cast<size_t>(sq("h1"))], Piece(ROOK, Side::white));
    EXPECT_EQ(b.pieces[static_cast<size_t>(sq("a8"))], Piece(ROOK, Side::black));
    EXPECT_EQ(b.pieces[static_cast<size_t>(sq("d8"))], Piece(KING, Side::black));
    b.flip(FlipMode::rotate);
    EXPECT_EQ(b.pieces, pieces0);
    EXPECT_EQ(b.side, side0);

    // Unknown modes change nothing, not even a stale key.
    b.hashKey = 12345;
    b.flip(FlipMode::none);
    b.flip(FlipMode(7));
    b.flip(FlipMode(-1));
    EXPECT_EQ(b.pieces, pieces0);
    EXPECT_EQ(b.side, side0);
    EXPECT_EQ(b.hashKey, 12345u);
}

TEST(BoardCore, FlipKeepsHistoryAndCounters)
{
    TestBoard b;
    // Counters unlike the defaults 0 and 1, so that a flip which reset them would be noticed.
    b.newGame("4k3/8/8/8/8/8/8/4K3 w - - 7 30");
    b.addRecord(sq("e1"), sq("e2"));
    b.flip(FlipMode::rotate);
    EXPECT_EQ(b.histList.size(), 1u);
    EXPECT_EQ(b.quietCnt, 7);
    EXPECT_EQ(b.startFullMove, 30);
    // The start FEN still describes the game before the flip; only the current position is turned.
    EXPECT_EQ(b.startFen, "4k3/8/8/8/8/8/8/4K3 w - - 7 30");
}

TEST(BoardCore, FlipPieceColors)
{
    TestBoard b;
    b.newGame("");
    // Pieces keep their squares and change colour, and the side to move changes with them. Empty
    // squares must stay without a side.
    b.flipPieceColors();
    EXPECT_EQ(b.side, Side::black);
    for (int col = 0; col < 8; col++) {
        EXPECT_EQ(b.pieces[static_cast<size_t>(8 + col)], Piece(PAWN, Side::white));
        EXPECT_EQ(b.pieces[static_cast<size_t>(48 + col)], Piece(PAWN, Side::black));
    }
    EXPECT_EQ(b.pieces[static_cast<size_t>(sq("e4"))].side, Side::none);
    EXPECT_EQ(b.hashKey, b.initHashKey());
}

TEST(BoardCore, EqualMoveLists)
{
    // Each pair is a from square and a destination; 52 to 36 is e2 to e4.
    const int moves[10][2] = {
        {52, 36}, {12, 28}, {62, 45}, {1, 18}, {61, 34}, {6, 21}, {51, 43}, {5, 12}, {60, 62}, {4, 6}
    };
    TestBoard full, part, other;
    full.newGame("");
    part.newGame("");
    other.newGame("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    for (int i = 0; i < 10; i++) {
        full.addRecord(moves[i][0], moves[i][1]);
        other.addRecord(moves[i][0], moves[i][1]);
        if (i < 6) part.addRecord(moves[i][0], moves[i][1]);
    }
    // The flag accepts a list that is the beginning of the other, whichever of the two is shorter.
    // Here part holds the first six of the ten moves.
    EXPECT_FALSE(full.equalMoveLists(&part, false));
    EXPECT_TRUE(full.equalMoveLists(&part, true));
    EXPECT_TRUE(part.equalMoveLists(&full, true));
    // Start positions are not looked at.
    EXPECT_TRUE(full.equalMoveLists(&other, false));

    // Record 3 lies within the six that both lists share. The same squares with another promotion
    // make another move.
    part.histList[3].move.promotion = 2;
    EXPECT_FALSE(full.equalMoveLists(&part, true));

    // Two boards on which no game was started have equal, empty lists.
    TestBoard empty1, empty2;
    EXPECT_TRUE(empty1.equalMoveLists(&empty2, false));
}

TEST(BoardCore, SameContent)
{
    TestBoard a, b, c, d;
    a.newGame("");
    b.newGame("");
    c.newGame("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    d.newGame("");
    // The kings stand on e1 and e8 in both start positions, so the same moves can be recorded on
    // each board.
    for (auto* board : {&a, &b, &c, &d}) {
        board->addRecord(sq("e1"), sq("e2"));
        board->addRecord(sq("e8"), sq("e7"));
    }
    // Comments, engine lines and results take no part.
    a.histList[0].comment = "one";
    b.histList[0].comment = "another";
    b.histList[1].engineScores.resize(2);
    b.result = Result(ResultType::draw, ReasonType::repetition);
    EXPECT_TRUE(a.sameContent(&b));
    EXPECT_FALSE(a.sameContent(&c));     // other start FEN
    // A null board is answered with false.
    EXPECT_FALSE(a.sameContent(nullptr));

    d.histList[1].move.dest = sq("d7");
    EXPECT_FALSE(a.sameContent(&d));
    // What is left of d equals the start of a: here, unlike equalMoveLists with its flag, a
    // shorter game is not the same content.
    d.histList.pop_back();
    EXPECT_FALSE(a.sameContent(&d));

    TestBoard v(ChessVariant::chess960);
    v.newGame("");
    // The moves are those of a and both start FENs are empty, which leaves the variant as the
    // difference.
    v.histList = a.histList;
    EXPECT_FALSE(a.sameContent(&v));
}

TEST(BoardCore, CloneCopiesTheBoardButNotTheErrorCount)
{
    TestBoard src, dst;
    // The source gets values that differ from those of a new game, so a field that clone forgets
    // shows up in the checks. The 3 and the 12 in the FEN come back as quietCnt and startFullMove.
    src.newGame("4k3/8/8/8/8/8/8/4K3 b - - 3 12");
    src.addRecord(sq("e8"), sq("d8"), 0, "moved");
    src.histList[0].engineScores.resize(3);
    src.gameComment = "game comment";
    src.result = Result(ResultType::loss, ReasonType::timeout, "flag");
    src.status = 5;
    src.repetitionThreshold = 3;
    src.marker = 42;
    src.moveErrorCount = 9;
    dst.newGame("");
    // The two counts differ, so the check for 4 proves that the destination keeps its own count
    // and is neither reset nor overwritten.
    dst.moveErrorCount = 4;

    dst.clone(&src);
    EXPECT_EQ(dst.pieces, src.pieces);
    ASSERT_EQ(dst.histList.size(), 1u);
    EXPECT_EQ(dst.histList[0].comment, "moved");
    EXPECT_EQ(dst.histList[0].engineScores.size(), 3u);
    EXPECT_EQ(dst.side, Side::black);
    EXPECT_EQ(dst.status, 5);
    EXPECT_EQ(dst.result.result, ResultType::loss);
    EXPECT_EQ(dst.result.comment, "flag");
    EXPECT_EQ(dst.repetitionThreshold, 3);
    EXPECT_EQ(dst.quietCnt, 3);
    EXPECT_EQ(dst.startFullMove, 12);
    EXPECT_EQ(dst.hashKey, src.hashKey);
    EXPECT_EQ(dst.startFen, src.startFen);
    EXPECT_EQ(dst.gameComment, "game comment");
    // clone belongs to the base class; the marker arrives only if it goes through the overridden
    // _clone.
    EXPECT_EQ(dst.marker, 42);
    EXPECT_EQ(dst.moveErrorCount, 4);

    // The copy is independent of its source.
    dst.histList[0].comment = "changed";
    EXPECT_EQ(src.histList[0].comment, "moved");

    // A board cloned into itself stays as it was (and does not lock itself twice).
    auto before = src.pieces;
    src.clone(&src);
    EXPECT_EQ(src.pieces, before);
    EXPECT_EQ(src.histList.size(), 1u);
}

TEST(BoardCore, CopyConstructorRestartsErrorCount)
{
    TestBoard src;
    src.newGame("");
    src.addRecord(sq("e2"), sq("e4"), 0, "c");
    src.moveErrorCount = 3;
    TestBoard copy(src);
    // Unlike clone, which keeps the destination's count, a board made by copying starts from 0.
    EXPECT_EQ(copy.moveErrorCount, 0);
    EXPECT_EQ(copy.pieces, src.pieces);
    EXPECT_EQ(copy.histList.size(), 1u);
    EXPECT_EQ(copy.histList[0].comment, "c");
    // Its mutex is its own.
    std::lock_guard<std::mutex> lock(src.dataMutex);
    // src's mutex is held here, so the copy's can be taken only if it is a separate one. It is
    // unlocked again because a mutex must not be destroyed while locked.
    EXPECT_TRUE(copy.dataMutex.try_lock());
    copy.dataMutex.unlock();
}

TEST(BoardCore, CloneBothWaysAtOnceNeitherDeadlocksNorRaces)
{
    TestBoard a, b;
    a.newGame("");
    b.newGame("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    for (int i = 0; i < 20; i++) a.addRecord(i, i + 8, 0, "a line");

    // Both threads spin on this flag, so that their loops overlap and neither runs through before
    // the other has started.
    std::atomic<bool> go{false};
    auto worker = [&go](TestBoard* to, TestBoard* from) {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 2000; i++) to->clone(from);
    };
    // One thread copies b into a while the other copies a into b. If each call locked its
    // destination first, both threads could end up waiting for the other's board, and the joins
    // below would not return.
    std::thread t1(worker, &a, &b);
    std::thread t2(worker, &b, &a);
    go = true;
    t1.join();
    t2.join();

    // Whatever order the copies came in, both boards hold one same game.
    EXPECT_EQ(a.pieces, b.pieces);
    EXPECT_EQ(a.histList.size(), b.histList.size());
    EXPECT_EQ(a.startFen, b.startFen);
}

TEST(BoardCore, HashKeyCheck)
{
    TestBoard b;
    b.newGame("");
    EXPECT_TRUE(b.isHashKeyValid());
    // One changed bit is enough to make the stored key differ from the computed one.
    b.hashKey ^= 1;
    // The mismatch is reported on standard output. The capture is ended right after the call,
    // before the text is compared.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(b.isHashKeyValid());
    auto out = testing::internal::GetCapturedStdout();
    std::ostringstream expect;
    expect << "BoardCore::isHashKeyValid, hashKey:" << b.hashKey << ", hk: " << b.initHashKey() << "\n"
           << "BoardCore::isHashKeyValid, INVALID\n";
    // Only the beginning is compared, so the report may go on after these two lines.
    EXPECT_EQ(out.rfind(expect.str(), 0), 0u) << out;
}

TEST(BoardCore, TransitionListAndPositionRange)
{
    TestBoard b;
    b.newGame("");
    Hist h;
    // Nothing checks the move against the rules: a black pawn from e7 with a promotion on e8
    // serves as well as a real one. The list gives back the same squares and promotion as a plain
    // Move.
    h.move = b.createFullMove(sq("e7"), sq("e8"), QUEEN);
    auto list = b.getTransitionList(h);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], Move(sq("e7"), sq("e8"), QUEEN));
    EXPECT_TRUE(b.isPositionValid(0));
    EXPECT_TRUE(b.isPositionValid(63));
    // Valid squares run from 0 to 63; both neighbours of that range are tried.
    EXPECT_FALSE(b.isPositionValid(64));
    EXPECT_FALSE(b.isPositionValid(-1));
    EXPECT_EQ(b.key(), b.hashKey);
}

TEST(BoardCore, FenGettersSupplyTheBoardsCounters)
{
    TestBoard b;
    b.newGame("");
    // The short getFen takes the counters from the board and passes them to the full overload,
    // which TestBoard writes out.
    EXPECT_EQ(b.getFen(false, false), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w 0 1");
    b.addRecord(sq("e2"), sq("e4"));
    b.addRecord(sq("e7"), sq("e5"));
    // Two records are one full move: 1 + 2 / 2 = 2. The quiet count stays 0 because addRecord does
    // not touch it.
    EXPECT_EQ(b.getFen(false, false).substr(b.getFen(false, false).size() - 4), " 0 2");

    // Black to move at move 40: Black's first move completes move 40.
    b.newGame("4k3/8/8/8/8/8/8/4K3 b - - 0 40");
    b.addRecord(sq("e8"), sq("d8"));
    auto fen = b.getFen(false, false);
    // Half moves count from the side that started: one record after a black start already
    // completes a move, 40 + (1 + 1) / 2 = 41. The same record after a white start would still
    // give 40.
    EXPECT_EQ(fen.substr(fen.size() - 5), " 0 41");
    // The negative half move count leaves out the 5 too.
    EXPECT_EQ(b.getFen(false, -1, 5, false), "4k3/8/8/8/8/8/8/4K3 b");
}

TEST(BoardCore, IllegalCoordinatesAreRefusedWithoutLocking)
{
    TestBoard b;
    b.newGame("");
    std::lock_guard<std::mutex> lock(b.dataMutex);
    // These must not try to take the mutex we hold.
    EXPECT_FALSE(b.isLegalMove(12, 12, 0));
    EXPECT_FALSE(b.isLegalMove(-1, 12, 0));
    EXPECT_FALSE(b.isLegalMove(12, -1, 0));
}

TEST(BoardCore, MoveTextForwards)
{
    TestBoard b;
    b.newGame("");
    Hist h;
    h.move = b.createFullMove(sq("g1"), sq("f3"), 0);
    h.moveString = "Nf3";
    // For san the text stored in the record is returned. Other notations, even a value outside the
    // known ones such as 5, fall back to coordinates.
    EXPECT_EQ(b.toString(h, Notation::san), "Nf3");
    EXPECT_EQ(b.toString(h, Notation::coordinate), "g1f3");
    EXPECT_EQ(b.toString(h, Notation(5)), "g1f3");
    EXPECT_EQ(b.toString(h.move), "g1f3");
    // The cast picks the overload for a plain Move; without it the line above would be tested
    // twice.
    EXPECT_EQ(b.toString(static_cast<const Move&>(h.move)), "g1f3");
    EXPECT_EQ(b.toString_coordinate(h.move), "g1f3");
}

TEST(BoardCore, FenMemoGivesTheBoardsFen)
{
    // Transpositions, an en passant square and takebacks: the kept text is
    // used only while the board stands on its position.
    std::unique_ptr<BoardCore> b(createBoard(ChessVariant::standard));
    b->newGame("");
    FenMemo memo;
    std::string fen;
    auto same = [&](const char* step) {
        // The same memo and the same string serve all steps, so text left from an earlier position
        // would be caught here. The board's own getFen is the reference.
        memo.fenOf(*b, fen);
        EXPECT_EQ(fen, b->getFen(false, false)) << step;
    };
    same("start");
    same("start again");
    // The four knight moves lead back to the squares of the start position, but with other
    // counters. The last move, d7d5, passes the white pawn on e5 and so brings in an en passant
    // square.
    const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "e2e4", "e7e6", "e4e5", "d7d5"};
    for (const char* m : moves) {
        ASSERT_FALSE(b->parsePv(m, true, moveFormat).empty()) << m;
        // Asked twice on purpose: first right after the move, then on an unchanged board, where
        // kept text may be used.
        same(m);
        same(m);
    }
    b->takeBack();
    same("takeback");
    // Another move at the same depth as the one taken back: a memo that went by the number of
    // moves alone would still give the text for d7d5.
    ASSERT_FALSE(b->parsePv("d7d6", true, moveFormat).empty());
    same("d7d6");
    b->newGame("4k3/8/8/8/8/8/8/4K3 w - - 7 30");
    same("new game");
    // Pieces and side to move are those of the game before, and neither game has a move. Only the
    // counters differ, so comparing squares would not be enough.
    b->newGame("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    same("same squares, other counters");
}
