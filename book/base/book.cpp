/*
 * Supplies what all book kinds share: type names, JSON form, move text parsing, one locked random
 * generator and default probes. A game probe fetches the board through the installed
 * BookGameAccess, calls the virtual board probe that a kind overrides, then hands the move list
 * back to the game. Without an installed access it answers the illegal move. Loading runs the
 * kind's loadData(path) first and derives loadState from isEmpty() afterwards; isWorkable relies
 * on that state.
 */
#include "book/base/book.h"

#include <fstream>
#include <memory>
#include <mutex>

#include "book/base/bookrandom.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"

namespace quorvel {

// Indexed by the BookType value, so the order must follow the enum. saveToJson writes these words
// and load looks them up, so a changed word turns books saved earlier into type none.
const char* const bookTypeNames[9] = {"epd", "pgn", "polyglot", "zlv", "obk", "vntr", "online", "egtb", "none"};

const std::vector<std::string> bookTypeExtensionNames = {".epd",  ".pgn",    ".bin",  ".zlv.db3", ".obk",
                                                         ".vntr", ".online", ".egtb", ".none"};

std::atomic<const BookGameAccess*> Book::access{nullptr};

namespace {

// Falls back to std::random_device when the device file cannot be opened or gives fewer than four
// bytes.
uint32_t deviceSeed()
{
    uint32_t seed = 0;
    std::ifstream dev("/dev/urandom", std::ios::binary);
    if (!dev.read(reinterpret_cast<char*>(&seed), sizeof(seed))) seed = std::random_device{}();
    return seed;
}

// A function-local static is built on first call, so the lock also works for a draw made while
// other globals are still being initialised.
std::mutex& randomMutex()
{
    static std::mutex m;
    return m;
}

std::uniform_int_distribution<uint32_t> bookDistribution(0, 1u << 30);

}  // namespace

std::mt19937 randomer(deviceSeed());

uint32_t bookRandom()
{
    std::lock_guard<std::mutex> lock(randomMutex());
    return bookDistribution(randomer);
}

// The reset drops whatever the distribution may have kept from earlier draws, so equal seeds give
// equal sequences.
void seedBookRandom(uint32_t seed)
{
    std::lock_guard<std::mutex> lock(randomMutex());
    randomer.seed(seed);
    bookDistribution.reset();
}

// ---- FenMoves ----

void FenMoves::setup(const std::string& fen_, const std::string& moves_)
{
    // variant is not compared: set it before the first call, since the same texts keep the records
    // already parsed.
    if (fen_ == fen && moves_ == moves) return;
    fen = fen_;
    moves = moves_;
    hist = parseMoveText(variant == ChessVariant::unknown ? chessVariant : variant, fen, moves);
}

// Empty members leave the caller's values untouched.
void FenMoves::generateOpenings(std::string& fen_, std::vector<Hist>& hist_) const
{
    if (!fen.empty()) fen_ = fen;
    if (!hist.empty()) hist_ = hist;
}

// Compares parsed moves, not their text, so "e4" and "e2e4" from the same fen are equal. The fen
// must match letter for letter.
bool FenMoves::isEqual(const FenMoves& other) const
{
    if (fen != other.fen || hist.size() != other.hist.size()) return false;
    for (size_t i = 0; i < hist.size(); ++i) {
        const Move& a = hist[i].move;
        const Move& b = other.hist[i].move;
        if (a.from != b.from || a.dest != b.dest || a.promotion != b.promotion) return false;
    }
    return true;
}

std::vector<Hist> FenMoves::parseMoveText(ChessVariant variant, const std::string& fen, const std::string& moves)
{
    std::vector<Hist> result;
    if (moves.empty()) return result;
    std::unique_ptr<BoardCore> board(createBoard(variant));
    board->newGame(fen);
    PgnRecord record;
    record.moves = moves;
    board->fromMoveList(record, Notation::san, moveFormat, 17, nullptr);
    // Declared after board, the lock is released before the board that owns the mutex is
    // destroyed.
    std::lock_guard<std::mutex> lock(board->dataMutex);
    result = board->histList;
    return result;
}

// ---- Book ----

void Book::setGameAccess(const BookGameAccess* a)
{
    access.store(a, std::memory_order_release);
}

BookType Book::string2BookType(const std::string& text)
{
    for (int i = 0; i < 9; ++i)
        if (text == bookTypeNames[i]) return static_cast<BookType>(i);
    return BookType::none;
}

std::string Book::bookType2String(BookType type)
{
    // Numbers outside the enum, such as -1 or 12, become 8 and read "none".
    auto t = static_cast<int32_t>(type);
    if (t < 0 || t >= 8) t = 8;
    return bookTypeNames[t];
}

bool Book::isValid() const
{
    return !name.empty() && !path.empty();
}

std::string Book::toString() const
{
    return name + ", " + bookType2String(type) + ", " + chessVariant2String(variant) + ", " + path;
}

// A value of the wrong JSON type counts as missing, but type and path must at least be present.
// When path is absent, type has already been overwritten at the false return.
bool Book::load(const Json::Value& obj)
{
    if (!obj.isObject() || !obj.isMember("type")) return false;
    type = obj["type"].isString() ? string2BookType(obj["type"].asString()) : BookType::none;
    if (!obj.isMember("path")) return false;
    path = obj["path"].isString() ? obj["path"].asString() : std::string();
    name = obj.isMember("name") && obj["name"].isString() ? obj["name"].asString() : getFileName(path);
    auto flag = [&](const char* key, bool missing) {
        return obj.isMember(key) && obj[key].isBool() ? obj[key].asBool() : missing;
    };
    // A missing mode switches the book off, although a newly built book starts with it on.
    mode = flag("mode", false);
    white = flag("white", false);
    black = flag("black", false);
    bubble = flag("bubble", true);
    variant = obj.isMember("variant") && obj["variant"].isString() ? string2ChessVariant(obj["variant"].asString())
                                                                     : chessVariant;
    return true;
}

Json::Value Book::saveToJson() const
{
    Json::Value obj;
    obj["type"] = bookType2String(type);
    obj["name"] = name;
    obj["path"] = path;
    obj["mode"] = mode.load();
    obj["white"] = white.load();
    obj["black"] = black.load();
    obj["bubble"] = bubble.load();
    obj["variant"] = chessVariant2String(variant);
    return obj;
}

std::vector<FenMoves> Book::generateOpenings(unsigned long, const BookParam&) const
{
    return {};
}

Move Book::probe(const BoardCore*, std::vector<BookMove>&, const BookParam&, bool, bool)
{
    return Move::illegalMove;
}

Move Book::probe(Game* game, bool random, const BookParam& param)
{
    auto a = gameAccess();
    BoardCore* board = game && a && a->board ? a->board(game) : nullptr;
    if (!board) return Move::illegalMove;
    std::vector<BookMove> moves;
    Move move = probe(board, moves, param, true, random);
    // Also called with an empty list when the probe found nothing.
    if (a->probeMapSet) a->probeMapSet(game, this, moves);
    return move;
}

// Answers on the calling thread, before returning.
void Book::probe(Game* game, bool random, const BookParam& param, MoveAnswer done)
{
    Move move = probe(game, random, param);
    if (done) done(move);
}

void Book::probe(BoardCore* board, ListAnswer done)
{
    if (!done) return;
    uint64_t key = 0;
    if (board) {
        std::lock_guard<std::mutex> lock(board->dataMutex);
        key = board->key();
    }
    // Called after the board lock is released, so the receiver may lock the board itself. A null
    // board gives key 0.
    done(key, {});
}

bool Book::isWorkable(Side side, int) const
{
    if (!mode || loadState != 1) return false;
    return (white && side == Side::white) || (black && side == Side::black);
}

void Book::loadData()
{
    loadData(path);
    // Set even when the kind skipped reading because the path was already loaded.
    loadState = isEmpty() ? 2 : 1;
}

}  // namespace quorvel
