#pragma once
// The EPD book: a text file of start positions, one EPD or FEN text a line.
// It gives no moves during play; it serves start positions one at a time or
// as a tournament's list of openings.
//
// Locking: the book loader thread and conversions change the lists while
// game threads read them, so both lists sit behind a readers-writer lock.
// Board work is done outside it.
#include <shared_mutex>
#include <string>
#include <vector>

#include "book/base/book.h"

namespace quorvel {

class BookEpd : public Book {
public:
    using Book::loadData;
    using Book::save;

    BookEpd();
    explicit BookEpd(const std::vector<std::string>& lines);
    ~BookEpd() override = default;

    const char* className() const override { return "BookEdp"; }
    bool isEmpty() const override;
    int64_t size() const override;
    std::vector<FenMoves> generateOpenings(unsigned long count, const BookParam& param) const override;
    bool getOpeningLine(ChessVariant variant, std::string& fen, std::vector<Hist>& hist, const BookParam& param,
                        int index, bool useClone) const override;
    void createRandomClone() override;
    // Writes every line; false when the book is empty or the file could not
    // be written (the old file then stays as it was).
    bool save() override;
    Book* convert(BookType, int, int, bool, Progress) override { return nullptr; }
    bool add(BoardCore* board) override;
    void loadData(const std::string& path) override;

    // The lines of several files, each line once, in first-seen order.
    void mergeMulti(const std::vector<std::string>& paths);
    // Appends a text unchecked.
    void addFen(const std::string& text);

    // Copies of the lists.
    std::vector<std::string> getLines() const;
    std::vector<std::string> getRandomLines() const;

private:
    mutable std::shared_mutex dataMutex;
    std::vector<std::string> lines;
    std::vector<std::string> randomLines;
};

// Writes text to path through a ".tmp" file beside it and one rename, so a
// failed write never leaves a truncated file. True when all went well.
bool writeBookFileSafely(const std::string& path, const std::string& text);

// A uniformly random order of the indexes 0 .. n-1, driven by the minimal
// standard generator seeded from the clock.
std::vector<size_t> randomBookOrder(size_t n);

}  // namespace quorvel
