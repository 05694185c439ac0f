#include "book/pgn/bookpgn.h"

#include <cctype>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "book/epd/bookepd.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/report/report.h"
#include "core/text/pgnwriter.h"

namespace quorvel {

namespace {

bool sameMoves(const std::vector<Hist>& a, const std::vector<Hist>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Move& x = a[i].move;
        const Move& y = b[i].move;
        if (x.from != y.from || x.dest != y.dest || x.promotion != y.promotion) return false;
    }
    return true;
}

// A tag pair: "[", a name, a quoted value, "]".
bool isTagPair(const std::string& line)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '[') return false;
    size_t name = ++i;
    while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) ++i;
    if (i == name) return false;
    const size_t open = line.find('"', i);
    if (open == std::string::npos || line.find_first_not_of(" \t", i) != open) return false;
    const size_t close = line.find('"', open + 1);
    return close != std::string::npos && line.find(']', close) != std::string::npos;
}

// Whether a brace comment is still open at the end of a move-text line.
bool commentOpenAfter(const std::string& line, bool open)
{
    for (char c : line) {
        if (open) open = c != '}';
        else if (c == '{') open = true;
        else if (c == ';') break;   // the rest of the line is a comment
    }
    return open;
}

}  // namespace

BookPgn::BookPgn() : Book(BookType::pgn) {}

bool BookPgn::isEmpty() const
{
    std::shared_lock<std::shared_mutex> lock(dataMutex);
    return items.empty();
}

int64_t BookPgn::size() const
{
    std::shared_lock<std::shared_mutex> lock(dataMutex);
    return static_cast<int64_t>(items.size());
}

std::vector<BookPgnItem> BookPgn::getItems() const
{
    std::shared_lock<std::shared_mutex> lock(dataMutex);
    return items;
}

std::vector<BookPgnItem> BookPgn::getRandomItems() const
{
    std::shared_lock<std::shared_mutex> lock(dataMutex);
    return randomItems;
}

BookPgnItem BookPgn::moveString2Record(ChessVariant v, const std::string& fen, const std::string& moves, int options)
{
    BookPgnItem item;
    item.fen = fen;
    if (moves.empty()) return item;
    std::unique_ptr<BoardCore> board(createBoard(v));
    board->newGame(fen);
    PgnRecord record;
    record.fen = fen;
    record.moves = moves;
    board->fromMoveList(record, Notation::san, moveFormat, options, nullptr);
    std::lock_guard<std::mutex> lock(board->dataMutex);
    // The reader keeps the moves of variations among the records: a line
    // is its main moves only, or it could not be played from its start.
    for (const auto& h : board->histList)
        if (h.vr.level == 0) item.hist.push_back(h);
    if (!item.hist.empty()) item.key = board->key();
    return item;
}

bool BookPgn::makeItem(const std::string& fen, const std::string& moves, const std::string& text, int options,
                       BookPgnItem& item) const
{
    if (fen.empty() && moves.empty()) return false;
    if (fen.empty() && variant == ChessVariant::chess960) return false;
    if (!fen.empty()) {
        // A line from a position no game can start at is no opening.
        std::unique_ptr<BoardCore> board(createBoard(variant));
        board->newGame(fen);
        if (!board->positionError().empty()) return false;
    }
    item = moveString2Record(variant, fen, moves, options);
    if (item.fen.empty() && item.hist.empty()) return false;
    item.text = text;
    return true;
}

bool BookPgn::addPgnMoves(const std::string& fen, const std::string& moves, const std::string& text, int options)
{
    BookPgnItem item;
    if (!makeItem(fen, moves, text, options, item)) return false;
    std::unique_lock<std::shared_mutex> lock(dataMutex);
    items.push_back(std::move(item));
    return true;
}

int BookPgn::parseInto(const std::vector<std::string>& lines, bool keepText, int options,
                       std::vector<BookPgnItem>& out) const
{
    std::string fen, moves, text;
    int setupsRefused = 0;
    auto flush = [&]() {
        BookPgnItem item;
        if (makeItem(fen, moves, text, options, item)) out.push_back(std::move(item));
        else if (!fen.empty()) ++setupsRefused;
        fen.clear();
        moves.clear();
        text.clear();
    };

    // A comment may span lines, and a line of it may begin with "[" (clock
    // and evaluation marks): only a tag pair ends it.
    bool inComment = false;
    // Move text since the last tag: the next tag begins another game, with
    // or without an Event tag of its own (files of opening lines have none).
    bool movesSeen = false;
    for (const auto& line : lines) {
        const size_t first = line.find_first_not_of(" \t");
        const bool header = isTagPair(line) || (!inComment && first != std::string::npos && line[first] == '[');
        if (!header) {
            // Joined at line ends: a ";" comment ends with its line.
            moves += "\n";
            moves += line;
            if (keepText) text += line + "\n";
            inComment = commentOpenAfter(line, inComment);
            if (line.find_first_not_of(" \t\r") != std::string::npos) movesSeen = true;
            continue;
        }
        inComment = false;
        auto e = line.find("[Event");
        // EventDate and the like are no new game.
        const bool eventTag =
            e != std::string::npos && (e + 6 >= line.size() || !std::isalpha(static_cast<unsigned char>(line[e + 6])));
        const bool fenTag = line.find("[FEN") != std::string::npos;
        // A second FEN tag is another game's, one after the game's own tags is not.
        if (movesSeen || eventTag || (fenTag && !fen.empty())) flush();
        movesSeen = false;
        if (fenTag) {
            if (keepText) text += line + "\n";
            auto pieces = splitString(line, '"');
            if (pieces.size() >= 2) fen = pieces[1];
            continue;
        }
        if (keepText) text += line + "\n";
    }
    flush();
    return setupsRefused;
}

void BookPgn::loadVecData(const std::vector<std::string>& lines, bool keepText, int options)
{
    std::vector<BookPgnItem> out;
    try {
        parseInto(lines, keepText, options, out);
    } catch (...) {
        std::unique_lock<std::shared_mutex> lock(dataMutex);
        items.insert(items.end(), out.begin(), out.end());
        throw;
    }
    std::unique_lock<std::shared_mutex> lock(dataMutex);
    items.insert(items.end(), out.begin(), out.end());
}

void BookPgn::loadData(const std::string& path_)
{
    if (path_ == path && loaded) return;
    path = path_;
    loaded = true;
    // Parsed aside and swapped in at once, so probing threads never see a
    // half-filled list.
    std::vector<BookPgnItem> out;
    try {
        const int refused = parseInto(readTextFileToArray(path_), false, 17, out);
        if (refused)
            report(ReportKind::warning, "Warning: book " + path_ + ": " + std::to_string(refused)
                                            + " games left out, their FEN is no legal position");
    } catch (const std::exception& e) {
        report(ReportKind::error, std::string("Error: ") + e.what());
    } catch (...) {
        report(ReportKind::error, "Error: unknown");
    }
    if (out.empty()) report(ReportKind::error, "Error: book empty. Cannot load book " + path_);
    std::unique_lock<std::shared_mutex> lock(dataMutex);
    items.swap(out);
}

void BookPgn::createRandomClone()
{
    std::unique_lock<std::shared_mutex> lock(dataMutex);
    std::vector<BookPgnItem> clone;
    clone.reserve(items.size());
    for (size_t i : randomBookOrder(items.size())) clone.push_back(items[i]);
    randomItems.swap(clone);
}

bool BookPgn::getOpeningLine(ChessVariant, std::string& fen, std::vector<Hist>& hist, const BookParam& param,
                             int index, bool useClone) const
{
    fen.clear();
    hist.clear();
    std::shared_lock<std::shared_mutex> lock(dataMutex);
    const auto& list = useClone ? randomItems : items;
    if (list.empty()) return false;
    if (index < 0) index = std::rand();
    // Reduced by the size of the list read: the clone may be older
    // (shorter or longer) than the lines.
    const auto& item = list[static_cast<size_t>(index) % list.size()];
    if (item.fen.empty() && item.hist.empty()) return false;
    fen = item.fen;
    hist = item.hist;
    if (param.maxply >= 0 && hist.size() > static_cast<size_t>(param.maxply))
        hist.resize(static_cast<size_t>(param.maxply));
    return true;
}

std::vector<FenMoves> BookPgn::generateOpenings(unsigned long count, const BookParam&) const
{
    std::vector<FenMoves> list;
    std::shared_lock<std::shared_mutex> lock(dataMutex);
    for (const auto& item : items) {
        if (!list.empty() && list.size() >= count) break;
        if ((item.fen.empty() && item.hist.empty()) || item.key == 0) continue;
        FenMoves fm;
        fm.variant = ChessVariant::unknown;
        fm.fen = item.fen;
        fm.hist = item.hist;
        list.push_back(std::move(fm));
    }
    return list;
}

bool BookPgn::add(BoardCore* board)
{
    if (!board) return false;
    BookPgnItem item;
    {
        std::lock_guard<std::mutex> boardLock(board->dataMutex);
        item.fen = board->getStartingFen();
        for (const auto& h : board->histList)
            if (h.vr.level == 0) item.hist.push_back(h);
        item.key = board->key();
    }
    std::unique_lock<std::shared_mutex> lock(dataMutex);
    for (const auto& it : items)
        if (it.key == item.key && it.fen == item.fen) return false;
    items.push_back(std::move(item));
    return true;
}

void BookPgn::mergeMulti(const std::vector<std::string>& paths)
{
    if (paths.empty()) return;
    working = true;
    std::vector<BookPgnItem> collected;
    for (const auto& p : paths) {
        if (!working) return;
        loadData(p);
        for (auto& item : getItems()) {
            if ((item.fen.empty() && item.hist.empty()) || item.key == 0) continue;
            bool dup = false;
            for (const auto& c : collected)
                if (c.key == item.key && sameMoves(c.hist, item.hist)) {
                    dup = true;
                    break;
                }
            if (!dup) collected.push_back(std::move(item));
        }
    }
    {
        std::unique_lock<std::shared_mutex> lock(dataMutex);
        items.swap(collected);
    }
    working = false;
}

Book* BookPgn::convert(BookType t, int, int, bool, Progress)
{
    if (t != BookType::epd) return nullptr;
    working = true;
    std::vector<std::string> fens;
    std::unordered_set<std::string> seen;
    // The book's own variant: Chess960 lines replayed on a standard board
    // would castle wrongly.
    std::unique_ptr<BoardCore> board(createBoard(variant));
    for (const auto& item : getItems()) {
        board->newGame(item.fen);
        for (const auto& h : item.hist) board->make(h.move);
        std::string fen;
        {
            std::lock_guard<std::mutex> lock(board->dataMutex);
            fen = board->getFen(false, false);
        }
        if (seen.insert(fen).second) fens.push_back(fen);
    }
    auto* book = new BookEpd(fens);
    working = false;
    return book;
}

// The records with their SAN texts: lines are read without them, and a SAN
// move list written from empty texts would lose the moves.
std::vector<Hist> BookPgn::withSan(const BookPgnItem& item) const
{
    bool missing = false;
    for (const auto& h : item.hist) missing = missing || h.moveString.empty();
    if (!missing) return item.hist;
    std::unique_ptr<BoardCore> board(createBoard(variant));
    board->newGame(item.fen);
    for (const auto& h : item.hist)
        if (!board->checkMake(h, true)) return item.hist;
    std::lock_guard<std::mutex> lock(board->dataMutex);
    return board->histList;
}

bool BookPgn::save()
{
    std::string out;
    {
        std::shared_lock<std::shared_mutex> lock(dataMutex);
        if (items.empty()) return false;
        int number = 0;
        for (const auto& item : items) {
            out += "\n";
            out += pgnTagLine("Event", std::to_string(++number));
            out += pgnTagLine("Site", "?");
            out += pgnTagLine("Date", "????.??.??");
            out += pgnTagLine("White", "?");
            out += pgnTagLine("Black", "?");
            out += pgnTagLine("Result", "*");
            if (!item.fen.empty()) out += pgnTagLine("FEN", item.fen);
            out += "\n";
            const auto hist = notation == Notation::san ? withSan(item) : item.hist;
            std::string moveText = BoardCore::toMoveListString(hist, variant, notation, moveFormat, 10000, false,
                                                               CommentComputerInfoType::none, false, 0);
            // PGN readers need the termination marker to take the game.
            out += moveText.empty() ? "*" : moveText + " *";
            out += "\n";
        }
        out += "\n";
    }
    return writeBookFileSafely(path, out);
}

}  // namespace quorvel
