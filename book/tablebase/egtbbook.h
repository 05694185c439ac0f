#pragma once
// A book that answers from the Syzygy tablebases: it lists every legal move
// of a position the tables cover, with its tablebase rank, for display; it
// never gives a move for play.
#include "book/base/book.h"

namespace quorvel {

class EgtbBook : public Book {
public:
    using Book::probe;
    using Book::loadData;

    EgtbBook();
    ~EgtbBook() override = default;

    bool isValid() const override { return !name.empty() && type == BookType::egtb; }
    bool isEmpty() const override { return false; }
    int64_t size() const override { return 0; }
    bool getOpeningLine(ChessVariant, std::string&, std::vector<Hist>&, const BookParam&, int, bool) const override
    {
        return false;
    }
    Move probe(Game* game, bool random, const BookParam& param) override;
    void probe(Game* game, bool random, const BookParam& param, MoveAnswer done) override;
    Book* convert(BookType, int, int, bool, Progress) override { return nullptr; }
    bool add(BoardCore*) override { return false; }
    bool isWorkable(Side side, int pieceCount) const override;
    void loadData(const std::string&) override {}

    // The ranked moves of a board as book moves (empty when the tables do
    // not cover it). The game form stores this list in the game's probe map.
    std::vector<BookMove> listMoves(const BoardCore* board) const;
};

}  // namespace quorvel
