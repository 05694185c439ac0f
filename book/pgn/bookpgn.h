#pragma once
// The PGN book: every game of a PGN file is one opening line, a start FEN
// (empty for the standard start) and the moves that follow it. It gives no
// moves during play; it serves whole lines one at a time or as a
// tournament's list of openings.
//
// Locking: the book loader thread, merges and conversions change the lists
// while game threads read them, so both lists sit behind a readers-writer
// lock. Parsing and board work are done outside it.
#include <shared_mutex>
#include <string>
#include <vector>

#include "book/base/book.h"

namespace quorvel {

struct BookPgnItem {
    std::string fen;
    std::string text;       // raw PGN lines, kept only when asked
    std::vector<Hist> hist;
    uint64_t key = 0;       // position after the last move; 0 without moves
};

class BookPgn : public Book {
public:
    using Book::loadData;
    using Book::save;

    BookPgn();
    ~BookPgn() override = default;

    const char* className() const override { return "BookPgn"; }
    bool isEmpty() const override;
    int64_t size() const override;
    std::vector<FenMoves> generateOpenings(unsigned long count, const BookParam& param) const override;
    // A negative maxply cuts nothing.
    bool getOpeningLine(ChessVariant variant, std::string& fen, std::vector<Hist>& hist, const BookParam& param,
                        int index, bool useClone) const override;
    void createRandomClone() override;
    // Writes the book as PGN; false when it is empty or the file could not
    // be written (the old file then stays as it was).
    bool save() override;
    // Type epd: a new EPD book of the lines' final positions, replayed on
    // the book's variant; any other type: null.
    Book* convert(BookType type, int, int, bool, Progress) override;
    bool add(BoardCore* board) override;
    void loadData(const std::string& path) override;

    // The line of a move text (SAN or coordinate) read from fen, up to the
    // first move that cannot be read or played.
    static BookPgnItem moveString2Record(ChessVariant variant, const std::string& fen, const std::string& moves,
                                         int options);
    bool addPgnMoves(const std::string& fen, const std::string& moves, const std::string& text, int options);
    // Splits PGN text into games and appends one line per game.
    void loadVecData(const std::vector<std::string>& lines, bool keepText, int options);
    // The lines of several files, each once, in first-seen order.
    void mergeMulti(const std::vector<std::string>& paths);

    std::vector<BookPgnItem> getItems() const;
    std::vector<BookPgnItem> getRandomItems() const;

    Notation notation = Notation::coordinate;

private:
    // Builds the item of one game; false when it is no line of this book.
    bool makeItem(const std::string& fen, const std::string& moves, const std::string& text, int options,
                  BookPgnItem& item) const;
    std::vector<Hist> withSan(const BookPgnItem& item) const;
    // The parsing of loadVecData into out; may throw. Gives the number of
    // games left out for a FEN that is no legal position.
    int parseInto(const std::vector<std::string>& lines, bool keepText, int options,
                   std::vector<BookPgnItem>& out) const;

    mutable std::shared_mutex dataMutex;
    std::vector<BookPgnItem> items;
    std::vector<BookPgnItem> randomItems;
};

}  // namespace quorvel
