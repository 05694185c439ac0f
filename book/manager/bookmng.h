#pragma once
// The opening-book manager of one game manager: the books of every variant,
// the opening settings of the "openings" JSON section, book probes for games
// and boards, tournament openings and the books of an installation folder.
//
// Locking: game threads probe while the loader thread and the interface
// change the lists, so the lists sit behind listMutex and hold shared
// pointers. A probe copies the books it needs and works on that copy without
// the lock, so a book removed meanwhile lives until the last probe using it
// returns. The settings that probes read (mode, bookParam) are guarded too:
// change bookParam through setBookParam while games run.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "book/base/book.h"
#include "core/base/jsonable.h"

namespace quorvel {

class GameHandle;

enum class BookSelectType : int32_t {
    allnew = 0,           // every game its own opening, prepared openings shuffled
    allnewsequence = 1,   // every game its own opening, in book order
    allone = 2,           // all games share one opening
    none = 3
};

enum class BookPairSelectType : int32_t {
    none = 0,        // the games of a pair get openings independently
    one = 1,         // all games of a pair share one opening
    one2games = 2    // shared two by two
};

class BookMng : public Jsonable {
public:
    using MoveAnswer = std::function<void(Move)>;
    using ListAnswer = Book::ListAnswer;
    using BookPtr = std::shared_ptr<Book>;

    BookMng() = default;
    BookMng(const BookMng&) = delete;
    BookMng& operator=(const BookMng&) = delete;
    ~BookMng() override;

    const char* className() const override { return "BookMng"; }
    bool isValid() const override;
    std::string toString() const override;
    // The "openings" section.
    bool load(const Json::Value& section) override;
    Json::Value saveToJson() const override;
    bool loadSingle(const Json::Value& entry);

    // Loads every book of the variant and reseeds the book random generator.
    virtual void loadData(ChessVariant variant);

    // ---- list management ----
    // A new, loaded, unlisted book for a file (kind by the path's text), or null.
    static Book* loadBook(ChessVariant variant, const std::string& path);
    // Takes the book when true; a refused book stays with the caller.
    bool add(Book* book);
    // The key is for encrypted books, which take theirs from the key store
    // when they load; it is accepted and not used here.
    bool add(ChessVariant variant, const std::string& path, const std::string& key = std::string());
    bool removeAt(ChessVariant variant, int index);
    bool removeByPath(const std::string& path);
    void reorder(ChessVariant variant, int a, int b);

    int bookCnt(ChessVariant variant) const;
    Book* bookAt(ChessVariant variant, int index) const;
    Book* bookWithName(ChessVariant variant, const std::string& name) const;
    bool existPath(ChessVariant variant, const std::string& path) const;
    bool hasBook(const std::string& path) const;
    Book* getBook(const std::string& path) const;
    int count() const;
    // Frees every book (the list goes too). For the end of the program, while
    // what books hold (database connections) still works.
    void releaseAll();
    // A copy of the variant's list, in order.
    std::vector<Book*> books(ChessVariant variant) const;
    std::vector<ChessVariant> variants() const;

    bool isEmpty(ChessVariant variant) const;
    int64_t size(ChessVariant variant) const;
    bool hasEditableBooks(ChessVariant variant) const;
    std::vector<Book*> getEditableBooks(ChessVariant variant) const;
    bool hasReadyBooks(ChessVariant variant) const;

    // Drops listed books of the folder whose file is gone, lists the new
    // paths; true when a book was listed.
    bool updateBooks(const std::string& folder, std::set<std::string> paths,
                     const std::function<ChessVariant(const std::string&)>& variantOf);
    void shuffleBooks();
    Book* getCreateBook(ChessVariant variant, BookType type, bool mode, const std::string& path);
    void initForTour();

    // ---- probes ----
    // The book move for a game: fn is called exactly once (by the chosen
    // book, or with the illegal move when there is none).
    void probe(Game* game, bool random, MoveAnswer fn);
    // The form behind the games' probe function: the game is reached only
    // through the handle while it exists.
    void probe(const GameHandle& handle, bool random, MoveAnswer fn);
    // Every usable book's moves for a position.
    void probe(BoardCore* board, ListAnswer fn);
    Move probe(Game* game, bool flag);
    void probe(Game* game);
    // Sorts for display; skipped while another sort runs.
    void sortMoves(const BoardCore* board, Notation notation, std::vector<BookMove>& moves, int column, bool flag);

    // ---- tournament openings ----
    void generateOpenings_init(ChessVariant variant, size_t count);
    void generateOpenings_next(ChessVariant variant, std::string& fen, std::vector<Hist>& hist,
                               std::string& ecoText);
    bool generateOpenings_isValid() const;
    bool getRandomBook(ChessVariant variant, std::string& fen, std::vector<Hist>& hist);
    // The variant's fixed opening, when it has a FEN or moves.
    bool hasFixedOpening(ChessVariant variant) const;

    static BookSelectType string2BookSelectType(const std::string& text);
    static std::string bookSelectType2String(BookSelectType type);
    static BookPairSelectType string2BookPairSelectType(const std::string& text);
    static std::string bookPairSelectType2String(BookPairSelectType type);

    BookParam getBookParam() const;
    void setBookParam(const BookParam& param);

    // Filled by the program at start-up; empty means no book of that kind.
    static std::function<Book*(BookType)> createBook;
    static std::function<Book*(const std::string&)> createBookByPath;

    std::map<ChessVariant, FenMoves> fenMovesMap;
    int32_t seed = -1;
    BookParam bookParam{20, 10, 1, 0, -1};
    std::atomic<bool> mode{true};
    BookSelectType selectType = BookSelectType::allnew;
    BookPairSelectType pairSelectType = BookPairSelectType::none;

    int32_t randomCallCnt = 0;
    std::string lastFen;
    std::vector<Hist> lastHist;
    std::vector<FenMoves> openings;
    size_t openingIdx = 0;

private:
    using BookList = std::vector<BookPtr>;

    BookList snapshot(ChessVariant variant) const;
    std::vector<BookPtr> workableBooks(ChessVariant variant, Side side, int pieceCount) const;
    bool _add(Book* book);
    void reseed();
    bool sortLess(const BookMove& a, const BookMove& b) const;

    mutable std::mutex listMutex;   // bookMap and bookParam
    std::map<ChessVariant, BookList> bookMap;

    std::mutex sortMutex;
    int32_t sortColumn = 0;
    bool sortFlag = false;
    const BoardCore* sortBoard = nullptr;
    Notation sortNotation = Notation::san;
};

// The Polyglot, EPD and PGN kinds the manager makes by type; null for others.
Book* createKnownBook(BookType type);

}  // namespace quorvel
