/*
 * Keeps an opening book in memory as 16-byte entries sorted by position key, and reads and writes
 * it as a big-endian file. Loading swaps a freshly read list in; a probe halves its way to the
 * key's run of entries, decodes their move codes and tries them on a copy of the board. Edits go
 * through _update and then reach the disk either as one entry in place or as a whole new file.
 * Methods with a leading underscore take no lock, so their caller must already hold dataMutex.
 * fileInSync and fileStamp decide which kind of write is possible and whether one is allowed.
 */
#include "book/polyglot/bookpolyglot.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <unordered_map>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <mutex>

#include "book/base/bookrandom.h"
#include "book/manager/polyglotcopies.h"
#include "book/polyglot/polyglotvalues.h"
#include "core/base/durablefile.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/report/report.h"

namespace quorvel {

namespace {

// These three swap bytes on every host, whatever its byte order; swapItem is the one that first
// asks whether a swap is needed.
inline uint64_t be64(uint64_t v) { return __builtin_bswap64(v); }
inline uint32_t be32(uint32_t v) { return __builtin_bswap32(v); }
inline uint16_t be16(uint16_t v) { return __builtin_bswap16(v); }

constexpr bool hostIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// Swapping twice gives the old value back, so the same function serves for reading and for
// writing.
void swapItem(BookPolyglotItem& item)
{
    if (hostIsBigEndian) return;
    item.key = be64(item.key);
    item.move = be16(item.move);
    item.weight = be16(item.weight);
    item.learn = be32(item.learn);
}

using polyglot::addLearn;
using polyglot::clampTop100;
using polyglot::clampWeight;
using polyglot::dropUnplayed;

// A private copy of the position to try moves on.
BoardCore* copyBoard(const BoardCore* board)
{
    // The caller owns the board returned; probe puts it in a unique_ptr.
    BoardCore* copy = createBoard(board);
    return copy ? copy : cloneBoardFrom(board);
}

// Key and ply count are read under one lock, so both belong to the same position even if another
// thread moves on the board.
void keyAndPlies(const BoardCore* board, uint64_t& key, int& plies)
{
    std::lock_guard<std::mutex> lock(board->dataMutex);
    key = board->key();
    plies = static_cast<int>(board->histList.size());
}

}  // namespace

// ---- entries ----

BookPolyglotItem::BookPolyglotItem(uint64_t key_, int origin, int dest, int promotionType, bool castled, int weight_)
    : key(key_), move(fromMove(Move(origin, dest, promotionType), castled, ChessVariant::standard)),
      weight(static_cast<uint16_t>(clampWeight(weight_))), learn(0)
{
}

// Packs a move into 16 bits. Chess variants use destination in bits 0-5, origin in bits 6-11 and
// promotion from bit 12 up. Other variants use seven bits per square with the origin lowest, and
// keep neither castling nor promotion: from 64 to 55 gives 64 + 55 * 128 = 7104.
uint16_t BookPolyglotItem::fromMove(const Move& move, bool castled, ChessVariant variant)
{
    if (!isChessFamily(variant)) return static_cast<uint16_t>((move.from & 127) | ((move.dest & 127) << 7));
    int dest = move.dest;
    // A Chess960 board already records castling as the king taking its rook;
    // there a two-file king step may be the capture of a rook on c1 or g1.
    if (castled && variant != ChessVariant::chess960 && (move.from == 60 || move.from == 4)
        && (dest - move.from == 2 || move.from - dest == 2)) {
        // Castling is stored as the king going to the rook's corner. The test above leaves 2, 6,
        // 58 and 62 as possible values, so default stands for 62, which becomes 63.
        switch (dest) {
        case 2: dest = 0; break;
        case 6: dest = 7; break;
        case 58: dest = 56; break;
        default: dest = 63; break;
        }
    }
    // Zero means no promotion and must stay zero; the other pieces are stored as 6 minus their
    // value, which decode undoes with the same subtraction.
    int promotion = move.promotion >= QUEEN && move.promotion <= KNIGHT ? 6 - move.promotion : 0;
    int code = (dest & 63) | ((move.from << 6) & 0xFFF) | (promotion << 12);
    // The board counts squares from the top rank, the book from the bottom one. 0xE38 has the
    // three rank bits of both squares set, so one xor flips both: 52 to 36 (e2e4) becomes 12 to
    // 28, code 12 * 64 + 28 = 796.
    return static_cast<uint16_t>(code ^ 0xE38);
}

uint16_t BookPolyglotItem::fromMove(const Hist& hist, ChessVariant variant)
{
    return fromMove(hist.move, hist.castled != 0, variant);
}

// The reverse of fromMove. Without a board the code is read as standard chess and castling stays a
// king step to the corner, since nothing tells whether a king stands on the origin. The board's
// dataMutex is taken here, so the caller must not hold it.
Move BookPolyglotItem::decode(uint16_t code, const BoardCore* board)
{
    ChessVariant variant = board ? board->variant : ChessVariant::standard;
    if (!isChessFamily(variant)) return Move(code & 127, (code >> 7) & 127, 0);
    // Xor with 56 flips the rank back. Code 263 holds 7 and 4, which become 63 and 60: the king on
    // e1 going to h1, turned into 62 below.
    int dest = (code & 63) ^ 56;
    int origin = ((code >> 6) & 63) ^ 56;
    int promo = (code >> 12) & 7;
    Move move(origin, dest, promo ? 6 - promo : 0);
    if (board && variant == ChessVariant::standard && (origin == 60 || origin == 4) && (origin >> 3) == (dest >> 3)
        && ((dest & 7) == 0 || (dest & 7) == 7)) {
        bool king;
        {
            std::lock_guard<std::mutex> lock(board->dataMutex);
            // A rook or queen going from e1 to h1 has the same code as castling, so the piece on
            // the origin decides. The size test keeps the lookup inside the piece list.
            king = origin < static_cast<int>(board->pieces.size()) && board->pieces[origin].type == KING;
        }
        if (king) {
            switch (dest) {
            case 0: move.dest = 2; break;
            case 7: move.dest = 6; break;
            case 63: move.dest = 62; break;
            case 56: move.dest = 58; break;
            default: break;
            }
        }
    }
    return move;
}

Move BookPolyglotItem::getMove(const BoardCore* board) const
{
    return decode(move, board);
}

void BookPolyglotItem::convertToLittleEndian()
{
    key = be64(key);
    move = be16(move);
    weight = be16(weight);
    learn = be32(learn);
}

// ---- the book ----

BookPolyglot::BookPolyglot() : Book(BookType::polyglot)
{
    // Each book enlists itself here and leaves in its destructor; a further constructor would have
    // to do the same to keep the two calls paired.
    polyglotcopies::enlist(this);
}

BookPolyglot::~BookPolyglot()
{
    polyglotcopies::leave(this);
}

// Tells polyglotcopies of a successful write and passes the result through. The callers run it
// after their lock on dataMutex has ended.
bool BookPolyglot::afterWrite(bool written)
{
    if (written) polyglotcopies::written(this);
    return written;
}

// Besides a name and a path this asks for keys in rising order, which the binary search relies on.
// Equal neighbours are fine: one position has an entry per move.
bool BookPolyglot::isValid() const
{
    if (name.empty() || path.empty()) return false;
    std::shared_lock<WriterFirstSharedMutex> lock(dataMutex);
    for (size_t i = 1; i < data.size(); ++i)
        if (data[i].key < data[i - 1].key) return false;
    return true;
}

bool BookPolyglot::isEmpty() const
{
    std::shared_lock<WriterFirstSharedMutex> lock(dataMutex);
    return data.empty();
}

int64_t BookPolyglot::size() const
{
    return itemCount();
}

int64_t BookPolyglot::itemCount() const
{
    std::shared_lock<WriterFirstSharedMutex> lock(dataMutex);
    return static_cast<int64_t>(data.size());
}

int64_t BookPolyglot::itemCapacity() const
{
    std::shared_lock<WriterFirstSharedMutex> lock(dataMutex);
    return static_cast<int64_t>(data.capacity());
}

std::vector<BookPolyglotItem> BookPolyglot::items() const
{
    std::shared_lock<WriterFirstSharedMutex> lock(dataMutex);
    // A copy made under the lock, so the caller can walk it while other threads edit the book.
    return data;
}

void BookPolyglot::clear()
{
    std::unique_lock<WriterFirstSharedMutex> lock(dataMutex);
    // Swapping with an empty vector gives the memory back, which data.clear() would not do. The
    // file is not touched.
    std::vector<BookPolyglotItem>().swap(data);
    fileInSync = false;
}

bool BookPolyglot::extendDataBuffer(int n)
{
    std::unique_lock<WriterFirstSharedMutex> lock(dataMutex);
    // Grows from the capacity, not from the size, so spare room already there is kept on top of n.
    // A negative n adds nothing.
    data.reserve(data.capacity() + std::max(0, n));
    return true;
}

void BookPolyglot::loadData(const std::string& newPath)
{
    // The loaded flag says that a load was tried, not that it succeeded. To read the same path
    // again, call reload().
    if (newPath == path && loaded) return;
    if (newPath != path) path = newPath;
    loaded = true;
    reload();
}

void BookPolyglot::reload()
{
    // The file is read aside; probes keep the old entries until the swap.
    std::vector<BookPolyglotItem> fresh;
    bool sync = false;
    // Taken before the read: a change while reading counts as a change.
    FileStamp stamp = stampOf(path);
    readFile(path, fresh, sync);
    std::unique_lock<WriterFirstSharedMutex> lock(dataMutex);
    // After a failed read fresh is empty, so the book becomes empty too. The old entries end up in
    // fresh, which is declared before the lock and so is freed after the lock is released.
    data.swap(fresh);
    fileInSync = sync;
    fileStamp = std::move(stamp);
}

BookPolyglot::FileStamp BookPolyglot::stampOf(const std::string& file)
{
    // A file that cannot be examined gives a stamp with present false, which _changedOnDisk takes
    // as nothing to compare with.
    FileStamp stamp;
    stamp.path = file;
    struct stat st;
    if (file.empty() || ::stat(file.c_str(), &st) != 0) return stamp;
    stamp.present = true;
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // Device and inode reveal a file that was replaced by another one, even where size and time
    // happen to agree.
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    return stamp;
}

bool BookPolyglot::_changedOnDisk() const
{
    // Only the file this book read or wrote; a new path is a new file.
    if (!fileStamp.present || fileStamp.path != path) return false;
    const FileStamp now = stampOf(path);
    // A file that has vanished holds no foreign changes to lose, so the write may go on and create
    // it again.
    if (!now.present) return false;
    if (now.size == fileStamp.size && now.mtimeNs == fileStamp.mtimeNs && now.device == fileStamp.device
        && now.inode == fileStamp.inode)
        return false;
    report(ReportKind::error, "Error: book " + path + " was changed on disk since it was loaded; not saved");
    return true;
}

// Fills fresh with entries in host byte order and sorted by key. sync becomes true only if entry i
// of fresh is also entry i of the file, which is what writing a single entry in place needs.
void BookPolyglot::readFile(const std::string& file, std::vector<BookPolyglotItem>& fresh, bool& sync) const
{
    sync = false;
    int64_t fileSize = file.empty() ? 0 : getFileSize(file);
    if (fileSize < 16) {
        report(ReportKind::error, "Error: book empty. Cannot load book " + file);
    } else if (FILE* f = std::fopen(file.c_str(), "rb")) {
        size_t count = static_cast<size_t>(fileSize / 16);
        try {
            // Room for 512 more entries is set aside so that the first insertions need not move
            // the whole list.
            fresh.reserve(count + 512);
            fresh.resize(count);
        } catch (const std::bad_alloc&) {
            std::vector<BookPolyglotItem>().swap(fresh);
            report(ReportKind::systemError, "Error: out of memory. Cannot load book " + file);
            count = 0;
        }
        if (count) {
            // The entries are read straight into the vector, so BookPolyglotItem must stay exactly
            // 16 bytes with its fields in file order.
            size_t got = std::fread(fresh.data(), 16, count, f);
            if (got < count && std::ferror(f))
                report(ReportKind::systemError,
                       "Error: cannot read book " + file + ": " + std::strerror(errno));
            // After a short read the unfilled tail is cut off; otherwise its entries would pass
            // for book entries.
            fresh.resize(got);
            for (auto& item : fresh) swapItem(item);
            // A 40-byte file gives two entries and 8 bytes left over: 2 * 16 is not 40, so it does
            // not count as in sync and the next save writes it anew.
            sync = got == count && static_cast<int64_t>(count) * 16 == fileSize;
            if (fileSize % 16)
                report(ReportKind::warning, "Warning: book " + file + " ends in a partial entry of "
                                                + std::to_string(fileSize % 16) + " bytes; it is left out");
            // Probes search by halving: out of order, a key's moves would be
            // missed. Sorted here, the key's entries keep their file order.
            auto byKey = [](const BookPolyglotItem& a, const BookPolyglotItem& b) { return a.key < b.key; };
            if (!std::is_sorted(fresh.begin(), fresh.end(), byKey)) {
                std::stable_sort(fresh.begin(), fresh.end(), byKey);
                sync = false;
                report(ReportKind::warning,
                       "Warning: book " + file + " is not sorted by position key; sorted in memory");
            }
        }
        std::fclose(f);
    } else {
        report(ReportKind::systemError, "Error: cannot open book " + file + ": " + std::strerror(errno));
    }
}

int64_t BookPolyglot::_binarySearch(uint64_t key) const
{
    // lower_bound stops at the first entry of the key's run, so callers can walk forward from the
    // result to see the whole run. -1 means the key is absent.
    auto it = std::lower_bound(data.begin(), data.end(), key,
                               [](const BookPolyglotItem& item, uint64_t k) { return item.key < k; });
    if (it == data.end() || it->key != key) return -1;
    return it - data.begin();
}

int64_t BookPolyglot::binarySearch(uint64_t key) const
{
    std::shared_lock<WriterFirstSharedMutex> lock(dataMutex);
    // The index is a snapshot: once the lock is released, an insertion or a reload can shift it.
    return _binarySearch(key);
}

// Gives each entry of the key, repeated moves included, heaviest first. The run in data can be out
// of weight order, because _update changes a weight without moving the entry.
std::vector<BookPolyglotItem> BookPolyglot::_search(uint64_t key) const
{
    std::vector<BookPolyglotItem> out;
    int64_t idx = _binarySearch(key);
    if (idx < 0) return out;
    const size_t first = static_cast<size_t>(idx);
    size_t end = first;
    bool descending = true;
    for (; end < data.size() && data[end].key == key; ++end) {
        if (end > first && data[end].weight > data[end - 1].weight) descending = false;
    }
    if (descending) {
        // A sorted book: the run is already in its order.
        out.assign(data.begin() + static_cast<std::ptrdiff_t>(first), data.begin() + static_cast<std::ptrdiff_t>(end));
        return out;
    }
    // Highest weight first. An entry that does not outweigh the lightest one
    // taken so far goes last; a heavier one goes before the entries of its
    // own weight taken earlier. Grouped by weight this is one pass, however
    // long the run.
    std::map<uint16_t, std::deque<const BookPolyglotItem*>, std::greater<uint16_t>> groups;
    for (size_t i = first; i < end; ++i) {
        const auto& e = data[i];
        // Weights 5, 3, 5 show the rule: the first 5 and the 3 go to the back of their groups, the
        // last 5 outweighs 3 and goes to the front of its group, so the third entry comes out
        // before the first. The groups hold pointers into data, valid while the caller keeps the
        // lock.
        if (groups.empty() || e.weight <= groups.rbegin()->first) groups[e.weight].push_back(&e);
        else groups[e.weight].push_front(&e);
    }
    out.reserve(end - first);
    for (const auto& group : groups)
        for (const auto* e : group.second) out.push_back(*e);
    return out;
}

// Like _search, but with one entry per move code, the heaviest, and at most limit of them. Moves A
// 10, B 20, A 30 give A 30, B 20. On equal weights the earlier entry stays.
std::vector<BookPolyglotItem> BookPolyglot::_probeRun(uint64_t key, size_t limit) const
{
    std::vector<BookPolyglotItem> out;
    const int64_t idx = _binarySearch(key);
    if (idx < 0 || limit == 0) return out;
    // Index + 1 into out of each move code seen.
    std::unordered_map<uint16_t, size_t> seen;
    for (size_t i = static_cast<size_t>(idx); i < data.size() && data[i].key == key; ++i) {
        const BookPolyglotItem& e = data[i];
        auto it = seen.find(e.move);
        if (it == seen.end()) {
            seen.emplace(e.move, out.size());
            out.push_back(e);
        } else if (e.weight > out[it->second].weight) {
            out[it->second] = e;
        }
    }
    // Stable: entries of one weight keep the book's order.
    std::stable_sort(out.begin(), out.end(),
                     [](const BookPolyglotItem& a, const BookPolyglotItem& b) { return a.weight > b.weight; });
    // Cut after the sort, so the lightest moves are the ones dropped.
    if (out.size() > limit) out.resize(limit);
    return out;
}

std::vector<BookPolyglotItem> BookPolyglot::search(uint64_t key) const
{
    std::shared_lock<WriterFirstSharedMutex> lock(dataMutex);
    return _search(key);
}

// With random set, picks one move from the top share of the entries and leaves moves empty.
// Otherwise lists each playable entry in moves and returns the heaviest. No book move is reported
// as Move::illegalMove.
Move BookPolyglot::probe(const BoardCore* board, std::vector<BookMove>& moves, const BookParam& param, bool,
                         bool random)
{
    moves.clear();
    if (!board || !mode) return Move::illegalMove;
    uint64_t key;
    int plies;
    keyAndPlies(board, key, plies);
    // Here a maxply of zero or less sets no limit, whereas getOpeningLine gives no moves at all
    // for zero.
    if (param.maxply > 0 && plies >= param.maxply) return Move::illegalMove;
    // No position has more moves than this: a longer run repeats them.
    constexpr size_t mostMoves = 512;
    std::vector<BookPolyglotItem> entries;
    {
        std::shared_lock<WriterFirstSharedMutex> lock(dataMutex);
        // The entries are copied out, so the board work below runs without holding up writers of
        // the book.
        entries = _probeRun(key, mostMoves);
    }
    if (entries.empty()) return Move::illegalMove;

    std::unique_ptr<BoardCore> copy(copyBoard(board));
    if (!copy) return Move::illegalMove;

    if (random) {
        dropUnplayed(entries);
        if (entries.empty()) return Move::illegalMove;
        int n = static_cast<int>(entries.size());
        // Five entries at 50 percent give a pool of 2. One entry at 50 percent rounds down to 0,
        // and the next line then takes the first entry instead of dividing by zero.
        int pool = std::min(n, clampTop100(param.top100) * n / 100);
        int idx = pool <= 0 ? 0 : static_cast<int>(bookRandom() % static_cast<uint32_t>(pool));
        Move move = entries[idx].getMove(copy.get());
        return copy->checkMake(move.from, move.dest, move.promotion) ? move : Move::illegalMove;
    }

    Move best = Move::illegalMove;
    // Starting below zero lets an entry of weight 0 be the best move when nothing heavier can be
    // played.
    int bestWeight = -1;
    for (const auto& e : entries) {
        Move move = e.getMove(copy.get());
        // A move that passes has also been made on the copy. Its record is read from the end of
        // the history, and takeBack must follow before the next entry is tried.
        if (!copy->checkMake(move.from, move.dest, move.promotion)) continue;
        BookMove bm;
        bm.bookId = bookId;
        bm.index = -1;
        bm.key = key;
        bm.flag = true;
        {
            std::lock_guard<std::mutex> lock(copy->dataMutex);
            bm.hist = copy->histList.back();
        }
        bm.hist.move.value = e.weight;
        bm.weight = e.weight;
        bm.learn = static_cast<int32_t>(e.learn);
        moves.push_back(std::move(bm));
        copy->takeBack();
        if (e.weight > bestWeight) {
            bestWeight = e.weight;
            best = move;
        }
    }
    return best;
}

void BookPolyglot::probe(BoardCore* board, ListAnswer done)
{
    std::vector<BookMove> moves;
    BookParam param(10000, 100, 1, 0, -1);
    probe(board, moves, param, true, false);
    uint64_t key = 0;
    if (board) {
        int plies;
        keyAndPlies(board, key, plies);
    }
    // The answer is given before this method returns, and also without a board: then the key is 0
    // and the list empty.
    if (done) done(key, moves);
}

// Plays a line out of the book from the variant's start position, choosing anew at each ply. It
// ends at maxply, at a position without entries or at a move that cannot be played; an empty line
// still returns true.
bool BookPolyglot::getOpeningLine(ChessVariant v, std::string& fen, std::vector<Hist>& hist, const BookParam& param,
                                  int, bool) const
{
    std::unique_ptr<BoardCore> board(createBoard(v));
    board->newGame(std::string());
    fen.clear();
    hist.clear();
    const int top100 = clampTop100(param.top100);
    while (param.maxply < 0 || static_cast<int>(hist.size()) < param.maxply) {
        uint64_t key;
        int plies;
        keyAndPlies(board.get(), key, plies);
        auto entries = search(key);
        dropUnplayed(entries);
        if (entries.empty()) break;
        int n = static_cast<int>(entries.size());
        // Below 200 the pool would hold fewer than two entries, so the first is taken. Three
        // entries at 50 percent give 150 and index 0; four give 200 and a choice between two.
        int idx = n * top100 < 200 ? 0 : static_cast<int>(bookRandom() % static_cast<uint32_t>(n * top100 / 100));
        Move move = entries[idx].getMove(board.get());
        if (!board->checkMake(move.from, move.dest, move.promotion)) break;
        // The lock ends with each pass of the loop; keyAndPlies takes the same mutex at the start
        // of the next one.
        std::lock_guard<std::mutex> lock(board->dataMutex);
        hist.push_back(board->histList.back());
    }
    return true;
}

// ---- edits and writing ----

bool BookPolyglot::_update(uint64_t key, uint16_t move, int weight, uint32_t learn, bool replace, int64_t* index,
                           bool* inserted)
{
    *inserted = false;
    // Needs the exclusive lock. A move already present keeps its index whatever its new weight, so
    // it can be written in place; with replace false, weight and learn are added to the old
    // values.
    int64_t first = _binarySearch(key);
    if (first >= 0) {
        for (size_t i = static_cast<size_t>(first); i < data.size() && data[i].key == key; ++i) {
            auto& e = data[i];
            if (e.move != move) continue;
            if (replace) {
                e.weight = static_cast<uint16_t>(clampWeight(weight));
                e.learn = learn;
            } else {
                // Summed in 64 bits, so a large weight cannot overflow before it is clamped.
                e.weight = static_cast<uint16_t>(clampWeight(int64_t(e.weight) + weight));
                e.learn = addLearn(e.learn, learn);
            }
            *index = static_cast<int64_t>(i);
            return true;
        }
    }
    BookPolyglotItem item;
    item.key = key;
    item.move = move;
    item.weight = static_cast<uint16_t>(clampWeight(weight));
    item.learn = 0;
    auto at = std::lower_bound(data.begin(), data.end(), key,
                               [](const BookPolyglotItem& e, uint64_t k) { return e.key < k; });
    while (at != data.end() && at->key == key && at->weight >= item.weight) ++at;
    size_t pos = static_cast<size_t>(at - data.begin());
    // Adds a fixed 512 entries when full, rather than leaving the growth to the vector.
    if (data.size() == data.capacity()) data.reserve(data.capacity() + 512);
    data.insert(data.begin() + static_cast<std::ptrdiff_t>(pos), item);
    *index = static_cast<int64_t>(pos);
    *inserted = true;
    // Every entry after pos has moved: the file no longer matches by index.
    fileInSync = false;
    return true;
}

bool BookPolyglot::update(uint64_t key, uint16_t move, int weight, uint32_t learn, bool replace, bool saveNow)
{
    bool written;
    {
        std::unique_lock<WriterFirstSharedMutex> lock(dataMutex);
        int64_t index = -1;
        bool inserted = false;
        _update(key, move, weight, learn, replace, &index, &inserted);
        if (!saveNow) return true;
        // An insertion shifts the entries behind it, so one write in place would not do; then the
        // whole file is written.
        written = !inserted && fileInSync ? _writeOne(index) : _write();
    }
    return afterWrite(written);
}

// Sets the weight of an entry that exists and returns false otherwise. It neither inserts nor
// writes the file.
bool BookPolyglot::update(uint64_t key, const Move& move, bool castled, int weight, ChessVariant v)
{
    uint16_t code = BookPolyglotItem::fromMove(move, castled, v);
    std::unique_lock<WriterFirstSharedMutex> lock(dataMutex);
    int64_t first = _binarySearch(key);
    if (first < 0) return false;
    for (size_t i = static_cast<size_t>(first); i < data.size() && data[i].key == key; ++i) {
        if (data[i].move != code) continue;
        data[i].weight = static_cast<uint16_t>(clampWeight(weight));
        return true;
    }
    return false;
}

bool BookPolyglot::update(uint64_t key, const Hist& hist, int weight, ChessVariant v)
{
    return update(key, hist.move, hist.castled != 0, weight, v);
}

bool BookPolyglot::save(const BookMove* move, ChessVariant v)
{
    if (!move || isEmpty()) return false;
    uint16_t code = BookPolyglotItem::fromMove(move->hist, v);
    // The weight comes from hist.move.value, the field probe fills with the entry's weight, and
    // not from move->weight. isEmpty has released its lock by now, so update can take the
    // exclusive one.
    return update(move->key, code, clampWeight(move->hist.move.value), static_cast<uint32_t>(move->learn), true, true);
}

bool BookPolyglot::_writeOne(int64_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= data.size()) return false;
    if (_changedOnDisk()) return false;
    // Another size means the offsets would not fit, so the whole book is written instead.
    if (getFileSize(path) != static_cast<int64_t>(data.size()) * 16) return _write();
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return false;
    // A copy is swapped, so the entry in memory stays in host byte order.
    BookPolyglotItem item = data[static_cast<size_t>(index)];
    swapItem(item);
    // Entry 3 starts at byte 48. Opening with r+b keeps the rest of the file as it is.
    bool ok = std::fseek(f, static_cast<long>(index * 16), SEEK_SET) == 0 && std::fwrite(&item, 16, 1, f) == 1;
    // Buffered bytes may fail to reach the file until it is closed, so fclose counts towards the
    // result; it stands first so that it runs even after an error.
    ok = std::fclose(f) == 0 && ok;
    // Without a new stamp the book's own write would look like a foreign change at the next save.
    if (ok) fileStamp = stampOf(path);
    return ok;
}

bool BookPolyglot::_write()
{
    // An empty book is refused, so clearing the list and saving cannot wipe the file.
    if (data.empty() || path.empty() || _changedOnDisk()) return false;
    std::vector<BookPolyglotItem> out(data);
    for (auto& item : out) swapItem(item);
    // A new file of a unique name beside the old one, then one rename: a
    // failed write never leaves a truncated book behind, and no other file
    // beside the book (a computed book's "<book>.tmp") is ever overwritten.
    std::string tmp = path + ".XXXXXX.tmp";
    // The 4 is the length of the ".tmp" ending, which mkstemps leaves alone while it fills in the
    // X's. Being in the book's directory lets the file take the book's place by a rename.
    const int fd = ::mkstemps(&tmp[0], 4);
    if (fd < 0) return false;
    // mkstemps makes the file private; a book keeps the old file's mode.
    struct stat old;
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        // Each failure from here on removes the temporary file and leaves the stamp and the sync
        // flag as they were.
        std::remove(tmp.c_str());
        return false;
    }
    bool ok = std::fwrite(out.data(), 16, out.size(), f) == out.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = replaceFileDurably(tmp, path);
    if (!ok) {
        std::remove(tmp.c_str());
        return false;
    }
    fileInSync = true;
    fileStamp = stampOf(path);
    return true;
}

bool BookPolyglot::save()
{
    bool written;
    {
        std::unique_lock<WriterFirstSharedMutex> lock(dataMutex);
        written = _write();
    }
    return afterWrite(written);
}

// ---- adding games ----

namespace {

// The game's own moves: the history also holds the moves of its side lines.
std::vector<Hist> historyOf(const BoardCore* board)
{
    std::vector<Hist> line;
    std::lock_guard<std::mutex> lock(board->dataMutex);
    for (const auto& h : board->histList)
        if (h.vr.level == 0) line.push_back(h);
    return line;
}

// 1 for a white move, 0 for a black one; by the ply's parity when the
// record does not say.
int moverIndex(const Hist& hist, size_t ply)
{
    if (hist.move.piece.side == Side::white) return 1;
    if (hist.move.piece.side == Side::black) return 0;
    return ply % 2 == 0 ? 1 : 0;
}

}  // namespace

// Adds the mover's weight to each main-line move of the first maxPly plies. With weights {0, 2}
// white's moves gain 2 and black's are skipped; a move repeated in the same position gains twice.
bool BookPolyglot::update(const BoardCore* board, int maxPly, ResultType, ResultType, int* weights, bool saveNow)
{
    if (!board || !weights || weights[0] + weights[1] == 0 || maxPly <= 0) return false;
    auto hist = historyOf(board);
    if (hist.empty()) return false;
    size_t n = std::min(hist.size(), static_cast<size_t>(maxPly));
    bool written;
    {
        // One lock spans the whole game, so a probe sees it entirely or not at all, and the file
        // is written once at the end.
        std::unique_lock<WriterFirstSharedMutex> lock(dataMutex);
        bool added = false;
        for (size_t i = 0; i < n; ++i) {
            int w = weights[moverIndex(hist[i], i)];
            if (w == 0) continue;
            int64_t index;
            bool inserted;
            _update(hist[i].hashKey, BookPolyglotItem::fromMove(hist[i], board->variant), w, 0, false, &index,
                    &inserted);
            added = true;
        }
        // True here also when no ply had a weight to add: nothing failed, and there is nothing to
        // write.
        if (!saveNow || !added) return true;
        written = _write();
    }
    return afterWrite(written);
}

// Stores engine scores as weights for the sides chosen, black in sides[0] and white in sides[1].
// The score replaces the old weight, so if a position and move recur in the game, the last score
// stays.
bool BookPolyglot::add(const BoardCore* board, int maxPly, int* sides, bool saveNow)
{
    if (!board || !sides || sides[0] + sides[1] == 0 || maxPly <= 0) return false;
    auto hist = historyOf(board);
    if (hist.empty()) return false;
    size_t n = std::min(hist.size(), static_cast<size_t>(maxPly));
    bool written;
    {
        std::unique_lock<WriterFirstSharedMutex> lock(dataMutex);
        bool added = false;
        for (size_t i = 0; i < n; ++i) {
            if (!sides[moverIndex(hist[i], i)]) continue;
            // A ply the engine left without a score says nothing of the move.
            if (hist[i].engineScores.empty() || !hist[i].engineScores.front().hasScore()) continue;
            int64_t index;
            bool inserted;
            _update(hist[i].hashKey, BookPolyglotItem::fromMove(hist[i], board->variant),
                    clampWeight(hist[i].engineScores.front().score), 0, true, &index, &inserted);
            added = true;
        }
        if (!saveNow || !added) return true;
        written = _write();
    }
    return afterWrite(written);
}

}  // namespace quorvel
