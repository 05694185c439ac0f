/*
 * Keeps a list of opening books for each chess variant and draws on it for move probes, position
 * lists and tournament openings. Books enter through the path loader, the JSON section or a folder
 * update, and all three end in _add, which decides whether the list takes ownership. Readers take
 * a snapshot and then call into the books without the lock. listMutex is not recursive, so code
 * that holds it must not call a method that locks it again. For tournaments, generateOpenings_init
 * fills the prepared openings before generateOpenings_next hands them out, while getRandomBook
 * picks a book per call and remembers its last line.
 */
#include "book/manager/bookmng.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include "book/base/bookrandom.h"
#include "core/base/helpers.h"
#include "core/base/jsonfields.h"
#include "core/board/boardcore.h"
#include "core/report/report.h"
#include "game/base/gamecallback.h"

namespace quorvel {

std::function<Book*(BookType)> BookMng::createBook;
std::function<Book*(const std::string&)> BookMng::createBookByPath;

namespace {

std::string lowerCopy(std::string s)
{
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char gives for non-ASCII bytes in a path.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Both tables are indexed by the numeric enum value, in both directions. A new or reordered enum
// value needs the same change here and in the loop bounds and range checks of the converters.
const char* const selectTypeNames[] = {"allnew", "allnewsequence", "allone", "none"};
const char* const pairSelectTypeNames[] = {"none", "one", "one2games"};

// Gate for the fixed openings: load and saveToJson both skip variants whose number is outside 0 to
// 4.
bool isFixedVariant(ChessVariant v)
{
    auto n = static_cast<int>(v);
    return n >= 0 && n <= 4;
}

// An opening is set when it has a start position or at least one entry in hist. The moves text is
// not looked at, so text that gave no hist entries does not count.
bool counts(const FenMoves& fm)
{
    return !fm.fen.empty() || !fm.hist.empty();
}

// What a probe needs of a board, read under its lock.
struct BoardFacts {
    ChessVariant variant = ChessVariant::standard;
    Side side = Side::none;
    int plies = 0;
    int pieceCount = 0;
};

// Copies the facts in one go under the board's lock and lets go of it before any book is asked, so
// variant, side and counts belong to the same position.
BoardFacts readBoard(const BoardCore* board)
{
    BoardFacts f;
    std::lock_guard<std::mutex> lock(board->dataMutex);
    f.variant = board->variant;
    f.side = board->side;
    f.plies = static_cast<int>(board->histList.size());
    for (const auto& p : board->pieces)
        if (!p.isEmpty()) ++f.pieceCount;
    return f;
}

// The C generator picks the book; its state is shared with the whole
// program, so the draws of the game threads go through one lock.
int cRandom()
{
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    return std::rand();
}

bool suppliesPlayMoves(const Book& book)
{
    return book.type != BookType::epd && book.type != BookType::pgn && book.type != BookType::egtb;
}

// Games are reached through the callback table of Book. A null game, a missing table and an unset
// board callback all give null, so callers need a single test.
BoardCore* boardOf(Game* game)
{
    auto a = Book::gameAccess();
    return game && a && a->board ? a->board(game) : nullptr;
}

}  // namespace

BookMng::~BookMng() = default;

void BookMng::releaseAll()
{
    // Declared outside the inner block so that the books are destroyed after listMutex is
    // released. A book that a running probe still shares outlives this call.
    std::map<ChessVariant, BookList> books;
    {
        std::lock_guard<std::mutex> lock(listMutex);
        books.swap(bookMap);
    }
}

// ---- list management ----

BookMng::BookList BookMng::snapshot(ChessVariant variant) const
{
    // Returns copies of the shared pointers, which keep the books alive for the caller. It uses
    // find because operator[] would insert an empty list for an unknown variant, which this const
    // method cannot do.
    std::lock_guard<std::mutex> lock(listMutex);
    auto it = bookMap.find(variant);
    return it == bookMap.end() ? BookList() : it->second;
}

// isWorkable runs on the snapshot, outside the lock. The order of the list is kept.
std::vector<BookMng::BookPtr> BookMng::workableBooks(ChessVariant variant, Side side, int pieceCount) const
{
    std::vector<BookPtr> result;
    for (auto& b : snapshot(variant))
        if (b->isWorkable(side, pieceCount)) result.push_back(b);
    return result;
}

// The caller owns the result until add accepts it. Null means that no kind matched, or that the
// file loaded as invalid or empty, in which case the book is already deleted here.
Book* BookMng::loadBook(ChessVariant variant, const std::string& path)
{
    const std::string lower = lowerCopy(path);
    Book* book = nullptr;
    // The text is searched in the whole lower-cased path and the first hit wins: "Games.PGN"
    // becomes a PGN book, and a path with both ".bin" and ".epd" becomes a Polyglot book. Other
    // paths go to the createBookByPath factory with their case unchanged.
    if (lower.find(".bin") != std::string::npos) book = createKnownBook(BookType::polyglot);
    else if (lower.find(".epd") != std::string::npos) book = createKnownBook(BookType::epd);
    else if (lower.find(".pgn") != std::string::npos) book = createKnownBook(BookType::pgn);
    else if (createBookByPath) book = createBookByPath(path);
    if (!book) return nullptr;

    book->mode = true;
    book->white = true;
    book->black = true;
    book->bubble = true;
    book->path = path;
    book->name = getFileName(path);
    book->variant = variant;
    book->loadData();
    if (!book->isValid() || book->isEmpty()) {
        delete book;
        return nullptr;
    }
    book->loadState = 1;
    return book;
}

// The caller must hold listMutex. Within one variant, names and paths are both unique, so two
// files with the same name in different folders cannot both be listed; the same file may be listed
// under another variant. On false nothing has been stored and the pointer still belongs to the
// caller.
bool BookMng::_add(Book* book)
{
    if (!book || !book->isValid()) return false;
    auto& list = bookMap[book->variant];
    for (const auto& b : list)
        if (b->name == book->name || b->path == book->path) return false;
    list.emplace_back(book);
    return true;
}

bool BookMng::add(Book* book)
{
    std::lock_guard<std::mutex> lock(listMutex);
    return _add(book);
}

// Reads the file before taking the lock, so a slow load does not hold up probes. The price is that
// a duplicate is noticed only after loading, and is then deleted here.
bool BookMng::add(ChessVariant variant, const std::string& path, const std::string&)
{
    if (path.empty()) return false;
    Book* book = loadBook(variant, path);
    if (!book) return false;
    if (add(book)) return true;
    delete book;
    return false;
}

bool BookMng::removeAt(ChessVariant variant, int index)
{
    BookPtr gone;   // freed after the lock, or by the last probe still using it
    std::lock_guard<std::mutex> lock(listMutex);
    auto it = bookMap.find(variant);
    if (it == bookMap.end() || index < 0 || index >= static_cast<int>(it->second.size())) return false;
    gone = std::move(it->second[index]);
    it->second.erase(it->second.begin() + index);
    return true;
}

bool BookMng::removeByPath(const std::string& path)
{
    // Locals are destroyed in reverse order, so this vector has to stand before the lock for the
    // books to be freed after it is released.
    std::vector<BookPtr> gone;
    std::lock_guard<std::mutex> lock(listMutex);
    for (auto& entry : bookMap) {
        auto& list = entry.second;
        // Removes the first match in each variant, which relies on _add refusing a second book
        // with the same path there. The search goes on through the other variants.
        auto it = std::find_if(list.begin(), list.end(), [&](const BookPtr& b) { return b->path == path; });
        if (it == list.end()) continue;
        gone.push_back(std::move(*it));
        list.erase(it);
    }
    return !gone.empty();
}

// Exchanges two places rather than moving one book: with A, B, C and the indexes 0 and 2 the list
// becomes C, B, A. Bad or equal indexes change nothing.
void BookMng::reorder(ChessVariant variant, int a, int b)
{
    std::lock_guard<std::mutex> lock(listMutex);
    auto it = bookMap.find(variant);
    if (it == bookMap.end() || a == b) return;
    const int n = static_cast<int>(it->second.size());
    if (a < 0 || b < 0 || a >= n || b >= n) return;
    std::swap(it->second[a], it->second[b]);
}

int BookMng::bookCnt(ChessVariant variant) const
{
    return static_cast<int>(snapshot(variant).size());
}

// The raw pointer carries no ownership. It stays good while the book is listed, so a caller must
// not keep it across a removal; the same goes for the other methods here that return Book
// pointers.
Book* BookMng::bookAt(ChessVariant variant, int index) const
{
    std::lock_guard<std::mutex> lock(listMutex);
    auto it = bookMap.find(variant);
    if (it == bookMap.end() || index < 0 || index >= static_cast<int>(it->second.size())) return nullptr;
    return it->second[index].get();
}

Book* BookMng::bookWithName(ChessVariant variant, const std::string& name) const
{
    for (auto& b : snapshot(variant))
        if (b->name == name) return b.get();
    return nullptr;
}

bool BookMng::existPath(ChessVariant variant, const std::string& path) const
{
    for (auto& b : snapshot(variant))
        if (b->path == path) return true;
    return false;
}

// Searches across the variants in map order. For a file listed under several variants, the first
// of them is returned.
Book* BookMng::getBook(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(listMutex);
    for (const auto& entry : bookMap)
        for (const auto& b : entry.second)
            if (b->path == path) return b.get();
    return nullptr;
}

bool BookMng::hasBook(const std::string& path) const
{
    return getBook(path) != nullptr;
}

int BookMng::count() const
{
    std::lock_guard<std::mutex> lock(listMutex);
    int n = 0;
    for (const auto& entry : bookMap) n += static_cast<int>(entry.second.size());
    return n;
}

std::vector<Book*> BookMng::books(ChessVariant variant) const
{
    std::vector<Book*> result;
    for (auto& b : snapshot(variant)) result.push_back(b.get());
    return result;
}

// Removing a variant's last book leaves its map entry behind, so the result can name variants
// whose list is empty.
std::vector<ChessVariant> BookMng::variants() const
{
    std::lock_guard<std::mutex> lock(listMutex);
    std::vector<ChessVariant> result;
    for (const auto& entry : bookMap) result.push_back(entry.first);
    return result;
}

// A variant with no list counts as empty, and so does one whose books are all empty; a single book
// with content is enough for false.
bool BookMng::isEmpty(ChessVariant variant) const
{
    for (auto& b : snapshot(variant))
        if (!b->isEmpty()) return false;
    return true;
}

int64_t BookMng::size(ChessVariant variant) const
{
    int64_t n = 0;
    for (auto& b : snapshot(variant)) n += b->size();
    return n;
}

bool BookMng::hasEditableBooks(ChessVariant variant) const
{
    return !getEditableBooks(variant).empty();
}

std::vector<Book*> BookMng::getEditableBooks(ChessVariant variant) const
{
    std::vector<Book*> result;
    for (auto& b : snapshot(variant))
        if (b->isEditable()) result.push_back(b.get());
    return result;
}

bool BookMng::hasReadyBooks(ChessVariant variant) const
{
    return !isEmpty(variant);
}

// Also checks that each book's variant agrees with the key it is filed under. Changing the variant
// of a listed book breaks this rule, because nothing here refiles it.
bool BookMng::isValid() const
{
    std::lock_guard<std::mutex> lock(listMutex);
    for (const auto& entry : bookMap)
        for (const auto& b : entry.second)
            if (!b || !b->isValid() || b->variant != entry.first) return false;
    return true;
}

// Book::toString runs with listMutex held, so it must not call back into a locking method of the
// manager. The numbering runs on across variants.
std::string BookMng::toString() const
{
    std::lock_guard<std::mutex> lock(listMutex);
    std::string s;
    int n = 0;
    for (const auto& entry : bookMap)
        for (const auto& b : entry.second) s += std::to_string(++n) + ") " + b->toString() + "\n";
    return s + "Cnt: " + std::to_string(n) + "\n";
}

// Takes paths by value because the set is used up: paths already listed are struck out, and what
// remains is new. With a and b listed, paths b and c, and the file of a gone, b is struck out, a
// is dropped and c is loaded.
bool BookMng::updateBooks(const std::string& folder, std::set<std::string> paths,
                          const std::function<ChessVariant(const std::string&)>& variantOf)
{
    std::vector<std::string> missing;
    {
        std::lock_guard<std::mutex> lock(listMutex);
        for (const auto& entry : bookMap)
            for (const auto& b : entry.second) {
                // Books outside the folder are left alone. A listed book that is absent from paths
                // is dropped only if its file is missing or empty, so an existing file keeps its
                // place.
                if (!startsWith(b->path, folder)) continue;
                auto it = paths.find(b->path);
                if (it != paths.end()) paths.erase(it);
                else if (getFileSize(b->path) < 1) missing.push_back(b->path);
            }
    }
    // Removal waits until the block above has released listMutex, since removeByPath takes it
    // itself and would also change the lists being walked.
    for (const auto& p : missing) removeByPath(p);

    bool listed = false;
    for (const auto& p : paths) {
        if (p.empty()) continue;
        const ChessVariant v = variantOf ? variantOf(p) : chessVariant;
        Book* book = loadBook(v, p);
        if (!book) continue;
        if (add(book)) listed = true;
        else delete book;
    }
    return listed;
}

// The list owns the returned book, never the caller. A path that is already listed gives that book
// whatever its variant or type, with its mode set to the argument; otherwise a new book is made,
// loaded and listed.
Book* BookMng::getCreateBook(ChessVariant variant, BookType type, bool mode_, const std::string& path)
{
    if (path.empty() || getFileSize(path) <= 0) return nullptr;
    if (Book* listed = getBook(path)) {
        if (!listed->loaded) listed->loadData();
        listed->mode = mode_;
        return listed;
    }
    Book* book = nullptr;
    if (type == BookType::epd || type == BookType::pgn) book = createKnownBook(type);
    else if (path.find(".bin") != std::string::npos) book = createKnownBook(BookType::polyglot);
    if (!book) return nullptr;
    book->mode = true;
    book->white = true;
    book->black = true;
    book->bubble = true;
    book->path = path;
    book->name = getFileName(path);
    book->variant = variant;
    book->loadData();
    // The book is loaded with mode on and gets the requested mode afterwards, so a book asked for
    // as switched off is still loaded and listed.
    book->mode = mode_;
    // The variant is compared again after loading: a book that no longer has the requested one is
    // deleted instead of being filed elsewhere.
    if (!book->isEmpty() && book->variant == variant && book->isValid()) {
        book->loadState = 1;
        if (add(book)) return book;
    }
    delete book;
    return nullptr;
}

// ---- loading and randomness ----

void BookMng::reseed()
{
    // The call counter restarts together with the generator, so getRandomBook treats its next call
    // as the first one. A seed of 0 or more gives a repeatable start; a negative one, such as the
    // default -1, uses the current time.
    randomCallCnt = 0;
    const uint32_t s = seed >= 0 ? static_cast<uint32_t>(seed) : static_cast<uint32_t>(std::time(nullptr));
    seedBookRandom(s);
}

void BookMng::loadData(ChessVariant variant)
{
    {
        // This lock ends before snapshot takes the same mutex. A variant without a list returns
        // here and leaves the random state as it was.
        std::lock_guard<std::mutex> lock(listMutex);
        if (bookMap.find(variant) == bookMap.end()) return;
    }
    for (auto& b : snapshot(variant)) b->loadData();
    reseed();
}

void BookMng::initForTour()
{
    reseed();
}

void BookMng::shuffleBooks()
{
    for (auto v : variants())
        for (auto& b : snapshot(v)) b->createRandomClone();
}

BookParam BookMng::getBookParam() const
{
    std::lock_guard<std::mutex> lock(listMutex);
    return bookParam;
}

void BookMng::setBookParam(const BookParam& param)
{
    std::lock_guard<std::mutex> lock(listMutex);
    // Stored as a whole under the lock, so a probe that copies the settings sees either the old
    // set or the new one, not a mixture.
    bookParam = param;
}

// ---- probes ----

void BookMng::probe(Game* game, bool random, MoveAnswer fn)
{
    // Every early exit goes through this lambda, which keeps the promise that fn gets an answer.
    auto noMove = [&]() {
        if (fn) fn(Move::illegalMove);
    };
    // The manager's own switch stops random probes only; the other form goes on to the books.
    if (random && !mode) return noMove();
    BoardCore* board = boardOf(game);
    if (!board) return noMove();
    const BoardFacts facts = readBoard(board);
    const BookParam param = getBookParam();
    // The limit is inclusive: with maxply 20, a game with 20 plies played is still probed and one
    // with 21 is not.
    if (facts.plies > param.maxply) return noMove();

    auto usable = workableBooks(facts.variant, facts.side, facts.pieceCount);
    if (usable.empty()) return noMove();

    if (random) {
        // Opening-line books and the tablebase book answer every play probe
        // with no move: picked, they would hide the moves of the books that play.
        auto silent = [](const BookPtr& b) { return !suppliesPlayMoves(*b); };
        usable.erase(std::remove_if(usable.begin(), usable.end(), silent), usable.end());
        if (usable.empty()) return noMove();
        const size_t n = usable.size();
        // A single book needs no draw, so the generator is left untouched. With three books and a
        // draw of 7, 7 % 3 = 1 picks the second.
        const size_t pick = n == 1 ? 0 : static_cast<size_t>(cRandom()) % n;
        // From here the book answers fn, exactly once.
        usable[pick]->probe(game, true, param, fn);
        // Falling through would probe the books again and answer fn a second time.
        return;
    }
    // Without random, the books are probed with an empty answer, just for what the probe itself
    // does, and fn then gets the illegal move.
    for (auto& b : usable) b->probe(game, false, param, MoveAnswer());
    noMove();
}

void BookMng::probe(const GameHandle& handle, bool random, MoveAnswer fn)
{
    const bool ran = handle.withGame([&](Game* game) { probe(game, random, fn); });
    // When withGame did not run the lambda, nothing has answered yet, so the illegal move is sent
    // from here. When it ran, the inner probe has taken care of the answer.
    if (!ran && fn) fn(Move::illegalMove);
}

// The ply limit and the mode switch of the manager are not consulted here; isWorkable alone
// decides which books are asked. With no usable book, fn is not called by this method.
void BookMng::probe(BoardCore* board, ListAnswer fn)
{
    if (!board || !fn) return;
    const BoardFacts facts = readBoard(board);
    for (auto& b : workableBooks(facts.variant, facts.side, facts.pieceCount)) {
        ListAnswer copy = fn;
        b->probe(board, copy);
    }
}

// Asks the switched-on books in list order. With flag set, the first real move wins and later
// books are not asked; without it, all of them are probed and the result is the illegal move.
Move BookMng::probe(Game* game, bool flag)
{
    BoardCore* board = boardOf(game);
    if (!board) return Move::illegalMove;
    const BoardFacts facts = readBoard(board);
    const BookParam param = getBookParam();
    for (auto& b : snapshot(facts.variant)) {
        if (!b->mode) continue;
        Move m = b->probe(game, false, param);
        if (flag && m.from >= 0 && m.dest >= 0 && m.from != m.dest) return m;
    }
    return Move::illegalMove;
}

void BookMng::probe(Game* game)
{
    BoardCore* board = boardOf(game);
    if (!board) return;
    auto a = Book::gameAccess();
    // The clearing callback has to come before the loop, ahead of anything the books' probes do
    // for this game.
    if (a && a->probeMapClearAll) a->probeMapClearAll(game);
    const BoardFacts facts = readBoard(board);
    const BookParam param = getBookParam();
    for (auto& b : snapshot(facts.variant))
        if (b->mode) b->probe(game, false, param);
}

// The flag works in opposite directions: for values, true puts 30 before 10, while for move text,
// true puts "a3" before "e4". Both comparisons are strict, as std::sort requires; returning true
// for equal moves would break it.
bool BookMng::sortLess(const BookMove& a, const BookMove& b) const
{
    if (sortColumn != 0) {
        const int va = a.hist.move.value, vb = b.hist.move.value;
        return sortFlag ? va > vb : va < vb;
    }
    const MoveFormat format;
    const std::string ta = lowerCopy(sortBoard->toString(a.hist, sortNotation, format));
    const std::string tb = lowerCopy(sortBoard->toString(b.hist, sortNotation, format));
    return sortFlag ? ta < tb : ta > tb;
}

void BookMng::sortMoves(const BoardCore* board, Notation notation, std::vector<BookMove>& moves, int column,
                        bool flag)
{
    if (moves.size() < 2) return;
    // The sort settings travel to sortLess through members, so the lock must be held before they
    // are written and until the sort ends. A second caller gets its moves back unsorted instead of
    // waiting.
    std::unique_lock<std::mutex> lock(sortMutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    // The board is needed just for column 0, where moves are compared by their written form.
    if (column == 0 && !board) return;
    sortColumn = column;
    sortFlag = flag;
    sortBoard = board;
    sortNotation = notation;
    std::sort(moves.begin(), moves.end(), [this](const BookMove& a, const BookMove& b) { return sortLess(a, b); });
}

// ---- the "openings" section ----

BookSelectType BookMng::string2BookSelectType(const std::string& text)
{
    // The match is exact and case-sensitive; unknown text becomes none.
    for (int i = 0; i < 4; ++i)
        if (text == selectTypeNames[i]) return static_cast<BookSelectType>(i);
    return BookSelectType::none;
}

std::string BookMng::bookSelectType2String(BookSelectType type)
{
    auto t = static_cast<int>(type);
    // Values outside the table fall back to "none", which is the last entry here and the first one
    // in the pair table.
    return selectTypeNames[t >= 0 && t < 3 ? t : 3];
}

BookPairSelectType BookMng::string2BookPairSelectType(const std::string& text)
{
    for (int i = 0; i < 3; ++i)
        if (text == pairSelectTypeNames[i]) return static_cast<BookPairSelectType>(i);
    return BookPairSelectType::none;
}

std::string BookMng::bookPairSelectType2String(BookPairSelectType type)
{
    auto t = static_cast<int>(type);
    return pairSelectTypeNames[t >= 0 && t < 3 ? t : 0];
}

// The settings in "base" are applied even when "books" is missing. The result speaks of the books
// alone: false can come with settings that have changed.
bool BookMng::load(const Json::Value& section)
{
    if (!section.isObject()) return false;
    if (section.isMember("base") && section["base"].isObject()) {
        const Json::Value& base = section["base"];
        // A missing "mode" switches the manager on, whereas other missing settings keep their
        // current value.
        if (!base.isMember("mode")) mode = true;
        else if (base["mode"].isConvertibleTo(Json::booleanValue)) mode = base["mode"].asBool();
        if (base.isMember("select type") && base["select type"].isString())
            selectType = string2BookSelectType(base["select type"].asString());
        if (base.isMember("pair select type") && base["pair select type"].isString())
            pairSelectType = string2BookPairSelectType(base["pair select type"].asString());
        if (base.isMember("fen-moves") && base["fen-moves"].isArray()) {
            for (const auto& e : base["fen-moves"]) {
                if (!e.isObject()) continue;
                FenMoves fm;
                fm.variant = e.isMember("variant") && e["variant"].isString()
                                 ? string2ChessVariant(e["variant"].asString())
                                 : chessVariant;
                const std::string fen = JsonFields::textOf(e, "fen");
                const std::string moves = JsonFields::textOf(e, "moves");
                fm.setup(fen, moves);
                // One fixed opening is kept per variant, so a later entry for the same variant
                // replaces an earlier one.
                if (counts(fm) && isFixedVariant(fm.variant)) fenMovesMap[fm.variant] = fm;
            }
        }
        // The current value is passed as the default, which is how an absent key leaves a setting
        // unchanged. A new seed takes effect at the next reseed, not here.
        auto readInt = [&](const char* key, int32_t& out) { out = JsonFields::intOf(base, key, out); };
        readInt("seed", seed);
        // Works on a copy and stores it once at the end, so probes running meanwhile do not see
        // half of the new settings.
        BookParam param = getBookParam();
        readInt("maxply", param.maxply);
        readInt("top100", param.top100);
        readInt("winfactor", param.winfactor);
        readInt("drawfactor", param.drawfactor);
        readInt("lossfactor", param.lossfactor);
        setBookParam(param);
    }
    if (!section.isMember("books") || !section["books"].isArray()) return false;
    bool any = false;
    for (const auto& entry : section["books"])
        if (loadSingle(entry)) any = true;
    return any;
}

// True means that a book object could be made for the entry, not that it was listed: one that
// fails to load or is refused as a duplicate is deleted and the result is still true.
bool BookMng::loadSingle(const Json::Value& entry)
{
    if (!entry.isObject() || !entry.isMember("type") || !entry.isMember("path")) return false;
    const std::string typeText = entry["type"].isString() ? entry["type"].asString() : std::string();
    const BookType type = Book::string2BookType(typeText);
    Book* book = nullptr;
    switch (type) {
    case BookType::epd:
    case BookType::pgn:
    case BookType::polyglot:
        book = createKnownBook(type);
        break;
    case BookType::none:
        report(ReportKind::error, "Error: does not support yet book type " + typeText);
        return false;
    default:
        if (createBook) book = createBook(type);
        break;
    }
    if (!book) return false;
    // add is tried only after a successful load. In both failing cases the list has not taken the
    // book, so it is deleted here.
    if (!book->load(entry) || !add(book)) delete book;
    return true;
}

Json::Value BookMng::saveToJson() const
{
    Json::Value section;
    Json::Value base;
    base["mode"] = mode.load();
    base["select type"] = bookSelectType2String(selectType);
    base["pair select type"] = bookPairSelectType2String(pairSelectType);
    base["seed"] = seed;
    // getBookParam locks listMutex itself and therefore has to be called outside the locked block
    // further down.
    const BookParam param = getBookParam();
    base["maxply"] = param.maxply;
    base["top100"] = param.top100;
    base["winfactor"] = param.winfactor;
    base["drawfactor"] = param.drawfactor;
    base["lossfactor"] = param.lossfactor;
    Json::Value fenMoves(Json::arrayValue);
    for (const auto& entry : fenMovesMap) {
        const FenMoves& fm = entry.second;
        if (!counts(fm) || !isFixedVariant(fm.variant)) continue;
        Json::Value o;
        o["variant"] = chessVariant2String(fm.variant);
        if (!fm.fen.empty()) o["fen"] = fm.fen;
        if (!fm.moves.empty()) o["moves"] = fm.moves;
        fenMoves.append(o);
    }
    if (!fenMoves.empty()) base["fen-moves"] = fenMoves;
    section["base"] = base;

    Json::Value list(Json::arrayValue);
    {
        // The lock is held while the books write themselves, so their saveToJson must not call the
        // manager's locking methods. Tablebase books are left out of the section.
        std::lock_guard<std::mutex> lock(listMutex);
        for (const auto& entry : bookMap)
            for (const auto& b : entry.second)
                if (b->type != BookType::egtb) list.append(b->saveToJson());
    }
    // An empty list is written as null, not as an empty array; load then finds no array and
    // returns false.
    section["books"] = list.empty() ? Json::Value() : list;
    return section;
}

// ---- tournament openings ----

bool BookMng::hasFixedOpening(ChessVariant variant) const
{
    auto it = fenMovesMap.find(variant);
    return it != fenMovesMap.end() && counts(it->second);
}

// Replaces the prepared openings with at most count new ones and starts again from the first.
// Books that are switched off are skipped, and the rest are loaded when needed.
void BookMng::generateOpenings_init(ChessVariant variant, size_t count)
{
    openings.clear();
    openingIdx = 0;
    {
        std::lock_guard<std::mutex> lock(listMutex);
        if (bookMap.find(variant) == bookMap.end()) return;
    }
    const BookParam param = getBookParam();
    std::vector<std::vector<FenMoves>> lists;
    for (auto& b : snapshot(variant)) {
        if (!b->mode) continue;
        if (!b->loaded) b->loadData();
        auto list = b->generateOpenings(count, param);
        if (!list.empty()) lists.push_back(std::move(list));
    }
    if (lists.size() == 1) {
        openings = std::move(lists.front());
    } else if (lists.size() > 1) {
        // Takes one opening from each book in turn so that the first book does not fill the whole
        // list. With count 4 and the lists a1, a2, a3 and b1, the result is a1, b1, a2, a3.
        for (size_t round = 0; openings.size() < count; ++round) {
            bool any = false;
            for (auto& list : lists) {
                if (round >= list.size()) continue;
                any = true;
                openings.push_back(list[round]);
                if (openings.size() >= count) break;
            }
            // A round in which no list had an entry left means that all are used up; without this
            // exit, the loop would never end when the books hold fewer than count openings.
            if (!any) break;
        }
    }
    if (selectType == BookSelectType::allnew && openings.size() > 1) {
        const auto now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        // minstd_rand multiplies modulo 2147483647 without an increment, so a state of 0 would
        // stay 0. The clock value is reduced to that range and 0 is replaced by 1. The seed
        // setting plays no part in this shuffle.
        uint32_t s = static_cast<uint32_t>(now & 0xffffffffu) % 2147483647u;
        std::minstd_rand gen(s == 0 ? 1 : s);
        for (size_t i = 0; i + 1 < openings.size(); ++i) {
            // Each place swaps with itself or a later one: with five openings and i = 3, j is 3 or
            // 4. Earlier places are final.
            const size_t j = i + static_cast<size_t>(gen() % (openings.size() - i));
            std::swap(openings[i], openings[j]);
        }
    }
    // The cut follows the shuffle, so a single list longer than count would lose random openings,
    // not its last ones.
    if (openings.size() > count) openings.resize(count);
}

// Goes round in a circle: with three openings, the fourth call returns the first again. With none
// prepared, the output arguments stay as they were.
void BookMng::generateOpenings_next(ChessVariant, std::string& fen, std::vector<Hist>& hist, std::string& ecoText)
{
    if (openings.empty()) return;
    if (openingIdx >= openings.size()) openingIdx = 0;
    const FenMoves& fm = openings[openingIdx++];
    fen = fm.fen;
    hist = fm.hist;
    ecoText = fm.ecoText;
}

// True when no two prepared openings are equal, which includes an empty list. It compares every
// pair, so the cost grows with the square of the number.
bool BookMng::generateOpenings_isValid() const
{
    for (size_t i = 0; i < openings.size(); ++i)
        for (size_t j = i + 1; j < openings.size(); ++j)
            if (openings[i].isEqual(openings[j])) return false;
    return true;
}

bool BookMng::getRandomBook(ChessVariant variant, std::string& fen, std::vector<Hist>& hist)
{
    fen.clear();
    hist.clear();
    // Counted before any return, so calls that find no book advance the number too.
    const int n = randomCallCnt++;

    // A fixed opening for the variant comes first. Without one, the first call falls through and
    // picks a line from a book, and later calls repeat that line until reseed resets the counter.
    if (selectType == BookSelectType::allone) {
        auto it = fenMovesMap.find(variant);
        if (it != fenMovesMap.end() && counts(it->second)) {
            fen = it->second.fen;
            hist = it->second.hist;
            return true;
        }
        if (n > 0) {
            fen = lastFen;
            hist = lastHist;
            return true;
        }
    }

    const BookList list = snapshot(variant);
    if (list.empty()) return false;

    BookPtr chosen;
    // In sequence mode, the first switched-on PGN book in the list is preferred, then the last
    // switched-on EPD book. With neither, the random choice below applies here as well.
    if (selectType == BookSelectType::allnewsequence) {
        for (auto& b : list)
            if (b->mode && b->type == BookType::pgn) {
                chosen = b;
                break;
            }
        if (!chosen)
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                if ((*it)->mode && (*it)->type == BookType::epd) {
                    chosen = *it;
                    break;
                }
    }
    if (!chosen) {
        // Switched-off books and those with loadState 2 are rejected, so the draws are limited to
        // ten; an unbounded loop would hang if no book qualified. After ten misses the previous
        // opening is given again.
        for (int i = 0; i < 10 && !chosen; ++i) {
            auto& b = list[bookRandom() % list.size()];
            if (b->mode && b->loadState != 2) chosen = b;
        }
        if (!chosen) {
            fen = lastFen;
            hist = lastHist;
            return true;
        }
    }
    if (!chosen->loaded) chosen->loadData();
    // The line is written to lastFen and lastHist first and copied out afterwards, because the
    // shared opening and the fallback above both read it from there. The last argument is false in
    // sequence mode only.
    chosen->getOpeningLine(variant, lastFen, lastHist, getBookParam(), n,
                           selectType != BookSelectType::allnewsequence);
    fen = lastFen;
    hist = lastHist;
    return true;
}

}  // namespace quorvel
