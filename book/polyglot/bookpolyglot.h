#pragma once
// The Polyglot opening book: the whole ".bin" file held in memory as one
// array of 16-byte entries sorted by position key.
//
// Locking: probes run on game threads while the loader thread reloads the
// book and the interface edits it, so the entries sit behind a
// readers-writer lock: probes and searches share it, loads, edits, merges
// and saves take it alone. Board work (copies, moves) is done outside it.
#include <cstdint>
#include "core/base/writerfirstmutex.h"
#include <string>
#include <vector>

#include "book/base/book.h"

namespace quorvel {

struct BookPolyglotItem {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
    uint32_t learn;

    BookPolyglotItem() = default;   // sets nothing
    BookPolyglotItem(uint64_t key, int origin, int dest, int promotionType, bool castled, int weight);

    // The 16-bit code of a move (castled: a king's two-file step is stored
    // as the king taking its own rook).
    static uint16_t fromMove(const Move& move, bool castled, ChessVariant variant);
    static uint16_t fromMove(const Hist& hist, ChessVariant variant);
    // The move of this entry on board (null board: no castling turned back).
    Move getMove(const BoardCore* board) const;
    static Move decode(uint16_t code, const BoardCore* board);
    void convertToLittleEndian();
    std::string toString() const { return std::string(); }
};
static_assert(sizeof(BookPolyglotItem) == 16, "a Polyglot entry is 16 bytes");

class BookPolyglot : public Book {
public:
    using Book::probe;
    using Book::save;
    using Book::update;
    using Book::loadData;

    BookPolyglot();
    ~BookPolyglot() override;

    const char* className() const override { return "BookPolyglot"; }
    bool isValid() const override;
    bool isEmpty() const override;
    int64_t size() const override;
    std::vector<FenMoves> generateOpenings(unsigned long count, const BookParam& param) const override;
    bool getOpeningLine(ChessVariant variant, std::string& fen, std::vector<Hist>& hist, const BookParam& param,
                        int index, bool useClone) const override;
    Move probe(const BoardCore* board, std::vector<BookMove>& moves, const BookParam& param, bool,
               bool random) override;
    void probe(BoardCore* board, ListAnswer done) override;
    bool save() override;
    bool save(const BookMove* move, ChessVariant variant) override;
    bool update(const BoardCore* board, int maxPly, ResultType, ResultType, int* weights, bool save) override;
    bool isEditable() const override { return true; }
    Book* convert(BookType type, int maxPly, int shortfall, bool unique, Progress progress) override;
    bool add(BoardCore*) override { return false; }
    void loadData(const std::string& path) override;

    void clear();
    // Reads the file at path again, whatever was loaded (another copy of
    // the file has written it).
    void reload();
    bool extendDataBuffer(int n);
    int64_t itemCount() const;
    int64_t itemCapacity() const;
    // A copy of all entries, in order.
    std::vector<BookPolyglotItem> items() const;
    // Index of the first entry with key, or -1.
    int64_t binarySearch(uint64_t key) const;
    // The key's entries by descending weight; empty when absent.
    std::vector<BookPolyglotItem> search(uint64_t key) const;

    // Sets (replace) or adds to one entry; a weight change is clamped to
    // 0..65535. saveNow writes the change to the file.
    bool update(uint64_t key, uint16_t move, int weight, uint32_t learn, bool replace, bool saveNow);
    // Sets the weight of a move held by the key, in memory only.
    bool update(uint64_t key, const Move& move, bool castled, int weight, ChessVariant variant);
    bool update(uint64_t key, const Hist& hist, int weight, ChessVariant variant);
    // Adds a game's moves of the sides set in sides, weighted by their first
    // engine score; plies without a score are left out.
    bool add(const BoardCore* board, int maxPly, int* sides, bool save);

    bool merge(const Book* other, BookMergeRule rule, int value);
    bool mergeMulti(ChessVariant variant, const std::vector<std::string>& paths, BookMergeRule rule, int value);
    // The conversion walk into a target book of any kind (its add(board)).
    void convertInto(Book* target, int maxPly, int shortfall, bool unique, Progress progress);

    int32_t convertVisitCount = 0;
    int32_t convertAddCount = 0;

private:
    // The file's entries, read aside; sync: the file holds exactly them.
    void readFile(const std::string& file, std::vector<BookPolyglotItem>& fresh, bool& sync) const;
    // Tells the other copies of the file that it was written.
    bool afterWrite(bool written);
    // Callers hold dataMutex.
    int64_t _binarySearch(uint64_t key) const;
    std::vector<BookPolyglotItem> _search(uint64_t key) const;
    // The key's entries for a probe, read in place: one per move (its
    // heaviest), heaviest first, at most limit. A run of a million entries
    // for one key costs one pass and no copy of it.
    std::vector<BookPolyglotItem> _probeRun(uint64_t key, size_t limit) const;
    bool _update(uint64_t key, uint16_t move, int weight, uint32_t learn, bool replace, int64_t* index,
                 bool* inserted);
    bool _write();
    bool _writeOne(int64_t index);

    // The file as it was when read or last written here.
    struct FileStamp {
        std::string path;
        bool present = false;
        int64_t size = 0;
        int64_t mtimeNs = 0;
        uint64_t device = 0;
        uint64_t inode = 0;
    };
    static FileStamp stampOf(const std::string& file);
    // True (and said) when the file at path is no longer the one read or
    // written here: saving over it would lose what another program wrote.
    bool _changedOnDisk() const;

    mutable WriterFirstSharedMutex dataMutex;
    std::vector<BookPolyglotItem> data;
    FileStamp fileStamp;
    // The file holds exactly the entries in memory, so one entry may be
    // written in place at its index.
    bool fileInSync = false;
};

}  // namespace quorvel
