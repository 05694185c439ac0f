// Reading a game's moves into a board's history: PGN move text (main line,
// side lines, comments, evaluation symbols) and the database's byte codes.
#include "core/text/pgnreader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <memory>
#include <vector>

#include "core/base/helpers.h"
#include "core/board/bitboards.h"
#include "core/board/boardcore.h"
#include "core/report/report.h"

namespace quorvel {

namespace {

// Byte classes of move text, one table look a byte.
enum ByteClass : uint8_t {
    kLetter = 1,    // ASCII letters only
    kDigit = 2,
    kMark = 4,      // '+' and '=' inside a move word
    kActs = 8,      // bytes that open a comment, symbol or line, or close a line
    kLineEnd = 16,  // '\r' and '\n': the end of a line comment
    kBraceEnd = 32, // '}': the end of a brace comment
};
constexpr uint8_t kStartsSomething = kLetter | kDigit | kActs;

struct ByteClasses {
    uint8_t of[256] = {};
    constexpr ByteClasses()
    {
        for (int c = 'a'; c <= 'z'; ++c) of[c] = kLetter;
        for (int c = 'A'; c <= 'Z'; ++c) of[c] = kLetter;
        for (int c = '0'; c <= '9'; ++c) of[c] = kDigit;
        of[static_cast<int>('+')] = of[static_cast<int>('=')] = kMark;
        for (char c : {'!', '?', '$', '{', ';', '%', '(', ')', '-'}) of[static_cast<unsigned char>(c)] = kActs;
        of[static_cast<int>('\r')] = of[static_cast<int>('\n')] = kLineEnd;
        of[static_cast<int>('}')] = kBraceEnd;
    }
};
constexpr ByteClasses kByteClasses;

inline uint8_t classOf(unsigned char c) { return kByteClasses.of[c]; }
inline bool isLetter(unsigned char c) { return classOf(c) & kLetter; }
inline bool isDigit(unsigned char c) { return classOf(c) & kDigit; }
inline bool isAlnum(unsigned char c) { return classOf(c) & (kLetter | kDigit); }
// Whether c continues a move word whose last byte is prev.
inline bool isWordByte(unsigned char c, unsigned char prev)
{
    return (classOf(c) & (kLetter | kDigit | kMark)) || (c == '-' && (prev == 'O' || prev == '0'));
}

// Where the run of comment text from `from` ends: at the first line end, or
// closing brace of a brace comment, before n; n when there is none. Sixteen
// bytes are looked at together where the text holds that many, never past n.
size_t commentRunEnd(const char* text, size_t from, size_t n, bool brace)
{
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const __m128i close = _mm_set1_epi8(brace ? '}' : '\n');
    for (; from + 16 <= n; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                                          _mm_cmpeq_epi8(bytes, close));
        if (const int mask = _mm_movemask_epi8(hits)) return from + static_cast<size_t>(__builtin_ctz(mask));
    }
#endif
    const uint8_t ends = brace ? kLineEnd | kBraceEnd : kLineEnd;
    while (from < n && !(classOf(static_cast<unsigned char>(text[from])) & ends)) ++from;
    return from;
}

// Nesting deeper than a level can hold is not followed.
constexpr int kMaxLevel = 255;

struct Tokenizer {
    enum State { outside, word, braceComment, lineComment, symbol, glyph, number };

    int flags = 0;
    std::vector<MoveStringLevel>& words;
    WordTexts& comments;
    WordTexts& symbols;
    WordTexts& leads;                   // comments opening a side line, under its first word
    int32_t& errorCount;

    uint8_t level = 0;
    int ignoredOpen = 0;                // "(" beyond kMaxLevel still waiting for their ")"
    uint8_t counters[kMaxLevel + 1] = {0};
    int levelsSeen = 1;                 // levels that have a counter
    bool pending = false;
    // The words before the move each open line replaces: a comment after the
    // line's ")" goes with that move, not with the line's last one.
    int anchors[kMaxLevel + 1] = {0};
    int closedTo = -1;                  // the anchor of the line just closed, until the next word
    std::string lead;                   // the comments opening the line, until its first word
    // The comment being read, written straight into the comments' free slot.
    std::string* curComment = nullptr;
    std::string curSymbol;
    // A word is the run of text from wordStart, copied only when stored.
    size_t wordStart = 0;
    // A word no move can be (too long, or a lone letter with moves after
    // it): the reading fails there.
    bool failed = false;
    size_t failedAt = 0;
    const char* failReason = "";

    Tokenizer(int flags_, std::vector<MoveStringLevel>& w, WordTexts& c, WordTexts& s, WordTexts& l, int32_t& e)
        : flags(flags_), words(w), comments(c), symbols(s), leads(l), errorCount(e) {}

    void storeWord(const char* text, size_t textSize, size_t size)
    {
        // The moves of a line nested too deep are not read, nor its comments.
        if (ignoredOpen > 0) return;
        words.emplace_back();
        MoveStringLevel& m = words.back();
        // A whole record's width at once where the text goes on that far.
        if (wordStart + MoveStringLevel::kMaxSize <= textSize)
            std::memcpy(m.text, text + wordStart, MoveStringLevel::kMaxSize);
        else
            std::memcpy(m.text, text + wordStart, size);
        m.size = static_cast<uint8_t>(size);
        // Castling written with zeros is read as the letter form.
        if (m.text[0] == '0')
            for (size_t k = 0; k < size; ++k)
                if (m.text[k] == '0') m.text[k] = 'O';
        m.vr.level = level;
        m.vr.index = counters[level];
        m.vr.flag = pending ? 1 : 0;
        m.offset = static_cast<int32_t>(wordStart);
        if (pending && !lead.empty()) {
            leads.put(static_cast<int>(words.size()), lead);
            lead.clear();
        }
        pending = false;
        closedTo = -1;
    }

    // A line that ends before its first word: the comments that opened it
    // go with the move it replaced.
    void foldLead(int anchor)
    {
        if (lead.empty()) return;
        comments.next().swap(lead);
        comments.putNextInOrder(anchor);
        lead.clear();
    }

    void failWord(const char* reason)
    {
        failed = true;
        failedAt = wordStart;
        failReason = reason;
        ++errorCount;
    }
    void failLongWord() { failWord("a word longer than 8 bytes"); }

    // Symbols and glyphs after one move gather in one text, blank-separated.
    void storeSymbol()
    {
        if (ignoredOpen == 0 && !curSymbol.empty()) {
            const int at = static_cast<int>(words.size());
            if (std::string* last = symbols.last(at)) last->append(1, ' ').append(curSymbol);
            else symbols.put(at, curSymbol);
        }
        curSymbol.clear();
    }

    void startComment()
    {
        curComment = &comments.next();
        curComment->clear();
    }

    void storeComment()
    {
        std::string& text = *curComment;
        rtrim(text);
        if (flags & smartComments) smartFilterComment(text);
        if ((flags & discardComments) || text.empty() || ignoredOpen > 0) return;
        placeComment();
    }

    void placeComment()
    {
        std::string& text = *curComment;
        const int at = static_cast<int>(words.size());
        if (pending && level > 0) {
            // Before a side line's first move: it stays there.
            if (!lead.empty()) lead += ' ';
            lead += text;
            return;
        }
        if (closedTo >= 0 && closedTo < at) {
            comments.putNextInOrder(closedTo);
            return;
        }
        // A second comment after the same move joins the first; its own slot stays free.
        if (std::string* last = comments.last(at)) last->append(1, ' ').append(text);
        else comments.putNext(at);
    }

    void run(const char* text, size_t n)
    {
        State state = outside;
        unsigned char prev = 0;
        size_t i = 0;
        bool stopped = false;
        while (i < n) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            bool reread = false;
            switch (state) {
            case number:
                while (isAlnum(c)) {
                    prev = c;
                    if (++i == n) break;
                    c = static_cast<unsigned char>(text[i]);
                }
                if (i == n) continue;
                // What follows a number is read right away; a dot after it is passed.
                state = outside;
                if (c == '.') {
                    prev = c;
                    if (++i == n) continue;
                    c = static_cast<unsigned char>(text[i]);
                } else {
                    prev = c;
                }
                [[fallthrough]];
            case outside:
                if (!(classOf(c) & kStartsSomething)) {
                    // Spaces, dots and the like between words pass in one run.
                    do {
                        prev = c;
                        ++i;
                    } while (i < n && !(classOf(c = static_cast<unsigned char>(text[i])) & kStartsSomething));
                    if (i == n) continue;
                    // c, the byte the run stopped at, is handled right here.
                }
                // "0-0" and "0-0-0" are castling, not numbers ("0-1" is a result).
                if (!isLetter(c) && !(c == '0' && i + 2 < n && text[i + 1] == '-' && text[i + 2] == '0')) {
                    if (c == '!' || c == '?') {
                        curSymbol.clear();
                        curSymbol += static_cast<char>(c);
                        state = symbol;
                    } else if (c == '$') {
                        curSymbol.assign(1, '$');
                        state = glyph;
                    } else if (c == '{') {
                        startComment();
                        state = braceComment;
                    } else if (c == ';' || (c == '%' && (i == 0 || prev == '\r' || prev == '\n'))) {
                        startComment();
                        state = lineComment;
                    } else if (c == '(') {
                        if (level >= kMaxLevel || ignoredOpen > 0) {
                            ++ignoredOpen;
                        } else {
                            ++level;
                            if (levelsSeen > level) ++counters[level];
                            else counters[levelsSeen++] = 0;
                            pending = true;
                            // A line right after another replaces the same move.
                            anchors[level] = closedTo >= 0 ? closedTo : static_cast<int>(words.size());
                            closedTo = -1;
                        }
                    } else if (c == ')') {
                        // An unmatched ")" at the main line is ignored.
                        if (ignoredOpen > 0) {
                            --ignoredOpen;
                        } else if (level > 0) {
                            closedTo = anchors[level];
                            foldLead(closedTo);
                            --level;
                        }
                    } else if (isDigit(c)) {
                        state = number;
                    } else if (c == '-' && i + 1 < n && text[i + 1] == '-' && ignoredOpen == 0) {
                        // The board holds no null move: passed over, the moves
                        // after it would be read for the wrong side.
                        wordStart = i;
                        failWord("a null move");
                        stopped = true;
                    }
                    break;
                }
                // A word begins: read on without another turn of the loop.
                wordStart = i;
                state = word;
                prev = c;
                if (++i == n) continue;
                c = static_cast<unsigned char>(text[i]);
                [[fallthrough]];
            case word: {
                // The rest of the word at once; prev is the byte before each.
                // A long form's "-" between its squares (e2-e4, Ng1-f3) stays in the word.
                while (isWordByte(c, prev) ||
                       (c == '-' && isDigit(prev) && i + 1 < n && text[i + 1] >= 'a' && text[i + 1] <= 'h')) {
                    prev = c;
                    if (++i == n) break;
                    c = static_cast<unsigned char>(text[i]);
                }
                if (i == n) {
                    reread = true;   // the end of the text ends the word
                    break;
                }
                const size_t size = i - wordStart;
                if (size >= 2 && size <= MoveStringLevel::kMaxSize) {
                    storeWord(text, n, size);
                    state = outside;
                    reread = true;
                } else if (size > MoveStringLevel::kMaxSize && ignoredOpen == 0) {
                    failLongWord();
                    stopped = true;
                } else if (size == 1 && text[wordStart] == 'e' && n - i >= 3 && std::memcmp(text + i, ".p.", 3) == 0) {
                    // "e.p." after an en-passant capture names no move.
                    i += 2;
                    c = '.';
                    state = outside;
                } else {
                    // A lone letter ends the reading; with more text after it that is a failure.
                    if (n - i >= 21 && ignoredOpen == 0) failWord("a one-letter word");
                    stopped = true;
                }
                break;
            }
            case braceComment:
            case lineComment: {
                const bool brace = state == braceComment;
                if ((brace && c == '}') || (!brace && (c == '\r' || c == '\n'))) {
                    storeComment();
                    state = outside;
                    break;
                }
                if (flags & discardComments) break;
                if (curComment->empty() && c < '!') break;
                if (c == '\r' || c == '\n') {
                    if (prev != ' ') *curComment += ' ';
                    c = ' ';
                    break;
                }
                // The run up to the next line end (or closing brace) at once.
                const size_t end = commentRunEnd(text, i + 1, n, brace);
                curComment->append(text + i, end - i);
                prev = static_cast<unsigned char>(text[end - 1]);
                i = end;
                continue;
            }
            case symbol:
                if (c == '!' || c == '?') {
                    curSymbol += static_cast<char>(c);
                } else {
                    storeSymbol();
                    state = outside;
                    reread = true;
                }
                break;
            case glyph:
                if (isDigit(c) && curSymbol.size() < 4) {
                    curSymbol += static_cast<char>(c);
                } else {
                    // A '$' without its number is no glyph.
                    if (curSymbol.size() == 1) curSymbol.clear();
                    storeSymbol();
                    state = outside;
                    reread = true;
                }
                break;
            }
            if (stopped) break;
            prev = c;
            if (!reread) ++i;
        }

        // End of text.
        // A word the reading stopped in is not one to store.
        const size_t wordSize = state == word && !stopped ? n - wordStart : 0;
        if (wordSize > MoveStringLevel::kMaxSize && ignoredOpen == 0) failLongWord();
        if (wordSize >= 2 && wordSize <= MoveStringLevel::kMaxSize) storeWord(text, n, wordSize);
        if (ignoredOpen > 0) {
            foldLead(anchors[level]);
            return;
        }
        if (state == glyph && curSymbol.size() == 1) curSymbol.clear();
        if (state == symbol || state == glyph) storeSymbol();
        if ((state == braceComment || state == lineComment) && !(flags & discardComments) && !curComment->empty())
            placeComment();
        foldLead(anchors[level]);
    }
};

// Marks the board as read from a sound start until the reading returns.
struct OneKingEach {
    bool& flag;
    explicit OneKingEach(bool& f) : flag(f) { flag = true; }
    ~OneKingEach() { flag = false; }
};

// Leaves the mate test of each checking move to the reader until it returns:
// the next move made from that position shows the mark is "+", so the test
// runs only where a line or the reading ends after a check. The reader
// settles every waiting mark itself; none survives the reading.
struct MateMarksLater {
    BoardCore& board;
    explicit MateMarksLater(BoardCore& b) : board(b) { board.sanMateLater = true; }
    ~MateMarksLater()
    {
        board.sanMateLater = false;
        board.mateMarkPending = -1;
    }
};

// The move symbols and glyphs after a move: the first that names a move
// symbol sets mes, every other glyph is kept in order ("$0" too, the file's
// own); an unknown symbol or a number above 255 is dropped.
void readSymbols(const std::string& text, Hist& hist)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        const std::string token = text.substr(pos, end - pos);
        pos = end + 1;
        int nag = 0;
        if (token.size() >= 2 && token[0] == '$') nag = std::atoi(token.c_str() + 1);
        else if ((nag = moveEvaluationSymbol2Nag(string2MoveEvaluationSymbol(token))) == 0) continue;
        if (nag < 0 || nag > 255) continue;
        const MoveEvaluationSymbol mes = nag2MoveEvaluationSymbol(nag);
        if (mes != MoveEvaluationSymbol::none && hist.mes == MoveEvaluationSymbol::none) {
            hist.mes = mes;
            hist.mesAt = static_cast<uint8_t>(std::min<size_t>(hist.nags.size(), 255));
        } else {
            hist.nags.push_back(static_cast<uint8_t>(nag));
        }
    }
}

void callFinal(BoardCore* board, const PositionCallback& callback, const PgnRecord& record)
{
    if (!callback) return;
    std::unique_ptr<BitboardBase> view(board->posToBitboards());
    callback(view.get(), board, &record);
}

}  // namespace

void PgnGameCounter::feed(const char* data, size_t size)
{
    static const char tag[] = "[Event";
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n' || c == '\r') {
            endLine();
            continue;
        }
        if (eventPending) {
            eventPending = false;
            if (!isAlnum(static_cast<unsigned char>(c))) ++events;
        }
        if (c == tag[eventMatched]) {
            if (++eventMatched == 6) {
                eventPending = true;
                eventMatched = 0;
            }
        } else {
            eventMatched = c == '[' ? 1 : 0;
        }
        if (!first) {
            if (c != ' ' && c != '\t') first = c;
        } else if (!second) {
            second = c;
        }
    }
}

void PgnGameCounter::endLine()
{
    // "[Event" that ends its line names no tag.
    eventPending = false;
    eventMatched = 0;
    if (first) {
        const bool tagLine = first == '[' && std::isalpha(static_cast<unsigned char>(second));
        if (tagLine && afterMoves) ++tagBlocks;
        afterMoves = !tagLine;
    }
    first = second = 0;
}

int PgnGameCounter::games() const
{
    PgnGameCounter ended = *this;
    ended.endLine();
    return std::min(2, std::max(ended.events, ended.tagBlocks));
}

int checkMultiGamesWithContent(const std::string& content)
{
    PgnGameCounter counter;
    counter.feed(content.data(), content.size());
    return counter.games();
}

int checkMultiGames(const std::string& path)
{
    // Opening a pipe or a device would wait for a writer.
    if (!isRegularFile(path)) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    PgnGameCounter counter;
    char block[1 << 16];
    while (in && counter.games() < 2) {
        in.read(block, sizeof block);
        counter.feed(block, static_cast<size_t>(in.gcount()));
    }
    return counter.games();
}

std::string moveTextResult(const char* text, size_t size)
{
    enum { outside, brace, line } state = outside;
    size_t wordStart = 0, wordEnd = 0;
    bool inWord = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (state == brace) {
            if (c == '}') state = outside;
            continue;
        }
        if (state == line) {
            if (c == '\n' || c == '\r') state = outside;
            continue;
        }
        const bool blank = static_cast<unsigned char>(c) <= ' ';
        if (c == '{' || c == ';' || (c == '%' && (i == 0 || text[i - 1] == '\n' || text[i - 1] == '\r'))) {
            state = c == '{' ? brace : line;
            inWord = false;
        } else if (blank) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            wordStart = i;
            wordEnd = i + 1;
        } else {
            wordEnd = i + 1;
        }
    }
    const std::string last(text + wordStart, wordEnd - wordStart);
    for (const char* result : {"1-0", "0-1", "1/2-1/2", "*"})
        if (last == result) return last;
    return std::string();
}

bool BoardCore::fromMoveList(const PgnRecord& record, Notation notation, int flags, PositionCallback callback)
{
    return fromMoveList(record, notation, moveFormat, flags, std::move(callback));
}

bool BoardCore::fromMoveList(const PgnRecord& record, Notation notation, const MoveFormat& format, int flags,
                             PositionCallback callback)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    moveErrorCount = 0;
    moveErrorReason.clear();
    moveErrorPosition = -1;
    gameComment.clear();
    if (!refuseImpossibleStart(record.fen)) return false;
    OneKingEach sound(readingOneKingEach);
    MateMarksLater later(*this);

    const char* text = record.moveText();
    size_t n = text ? std::strlen(text) : 0;
    // A zero byte inside the record's own text cuts the game short: an error there.
    const bool cut = !record.movesPtr && n < record.moves.size();

    // One word list per thread, kept for the next game; a nested reading
    // (from a callback) simply starts a list of its own.
    thread_local std::vector<MoveStringLevel> spare;
    thread_local WordTexts spareComments, spareSymbols, spareLeads;
    std::vector<MoveStringLevel> words;
    words.swap(spare);
    words.clear();
    WordTexts comments, symbols, leads;
    std::swap(comments, spareComments);
    std::swap(symbols, spareSymbols);
    std::swap(leads, spareLeads);
    comments.clear();
    symbols.clear();
    leads.clear();
    Tokenizer tokenizer(flags, words, comments, symbols, leads, moveErrorCount);
    if (n) tokenizer.run(text, n);

    bool ok = _fromMoveList(record, notation, format, flags, callback, 0, words, comments, symbols, leads);
    if (ok && tokenizer.failed) {
        ok = false;
        moveErrorReason = tokenizer.failReason;
        moveErrorPosition = static_cast<int64_t>(tokenizer.failedAt);
    } else if (ok && cut) {
        ok = false;
        ++moveErrorCount;
        moveErrorReason = "a zero byte";
        moveErrorPosition = static_cast<int64_t>(n);
    }

    if (!comments.empty() && comments.begin()->key == 0) gameComment = comments.begin()->text;
    std::swap(comments, spareComments);
    std::swap(symbols, spareSymbols);
    std::swap(leads, spareLeads);
    spare.swap(words);
    return ok;
}

bool BoardCore::refuseImpossibleStart(const std::string& fenText)
{
    std::string problem = fenText.empty() ? std::string() : fenTextError(fenText);
    if (problem.empty()) problem = positionError();
    if (problem.empty()) return true;
    ++moveErrorCount;
    moveErrorReason = "impossible start position: " + problem;
    moveErrorPosition = -1;
    return false;
}

bool BoardCore::_fromMoveList(const PgnRecord& record, Notation notation, MoveFormat format, int flags,
                              PositionCallback callback, int firstWordIndex,
                              const std::vector<MoveStringLevel>& moveWords,
                              WordTexts& commentTexts, const WordTexts& symbolTexts, WordTexts& leadTexts)
{
    int curLevel = 0, curIndex = 0;
    bool keyKnown = false;   // the position key was tested by a checked make
    // The words come in order, so each text's entry is found by walking on.
    // Each move's comment is moved into its record: the texts are not read again.
    WordTexts::Entry* nextComment = commentTexts.begin();
    const WordTexts::Entry* nextSymbol = symbolTexts.begin();
    WordTexts::Entry* nextLead = leadTexts.begin();
    // The squares are tested as isPositionValid does, without its two calls a move.
    const size_t squares = pieces.size();
    auto validMove = [squares](const Move& m) {
        return m.from != m.dest && m.from >= 0 && m.dest >= 0 && static_cast<size_t>(m.from) < squares &&
               static_cast<size_t>(m.dest) < squares;
    };

    for (size_t i = firstWordIndex < 0 ? 0 : static_cast<size_t>(firstWordIndex); i < moveWords.size(); ++i) {
        const MoveStringLevel& w = moveWords[i];
        if (w.size >= 2 && w.text[0] == '$' && isDigit(static_cast<unsigned char>(w.text[1]))) continue;

        if (w.vr.level != curLevel || w.vr.index != curIndex) {
            // The board leaves the position after the last move.
            settleMateMark();
            _adjustBoardToMoveLevel(w.vr);
            curLevel = w.vr.level;
            curIndex = w.vr.index;
        }

        Move move = Move::illegalMove;
        if (notation == Notation::san) move = moveFromSan(w.text, w.size, format);
        if (notation != Notation::san || !validMove(move)) move = moveFromString_coordinate(w.word(), format);
        if (!validMove(move)) {
            settleMateMark();
            ++moveErrorCount;
            moveErrorReason = (w.size == 2 && w.text[0] == 'Z' && w.text[1] == '0') ? "a null move"
                                                                                      : "unknown move " + w.word();
            moveErrorPosition = w.offset;
            return false;
        }

        const int number = static_cast<int>(i) + 1;
        while (nextComment != commentTexts.end() && nextComment->key < number) ++nextComment;
        const bool hasComment = nextComment != commentTexts.end() && nextComment->key == number;
        // A record is large: only a comment read for engine information needs
        // a fresh one; a plain comment goes straight into the new record.
        std::unique_ptr<Hist> fresh;
        if (hasComment && (flags & parseComputerInfo)) {
            fresh.reset(new Hist);
            // With the move known, scores written from White's side come back to the mover's.
            fresh->move = createFullMove(move.from, move.dest, move.promotion);
            _parseComment(nextComment->text, *fresh);
        }

        std::string fen;
        if (flags & keepFen) fen = getFen(false, false);

        if ((flags & checkPositions) && callback) {
            // The callback sees every mark as it stands.
            settleMateMark();
            std::unique_ptr<BitboardBase> view(posToBitboards());
            if (callback(view.get(), this, &record)) return true;
        }

        bool made;
        if (flags & quickMake) {
            made = _quickCheckMake(move.from, move.dest, move.promotion, (flags & createSan) != 0);
        } else {
            made = keyKnown ? _checkMakeKeyKnown(move.from, move.dest, move.promotion)
                            : _checkMake(move.from, move.dest, move.promotion);
            keyKnown = made;
        }
        if (!made) {
            settleMateMark();
            ++moveErrorCount;
            moveErrorReason = "illegal move " + w.word();
            moveErrorPosition = w.offset;
            return false;
        }

        Hist& last = histList.back();
        last.vr = w.vr;
        if (fresh) {
            // The scores are read for the views; the text stays as it was.
            last.comment = std::move(nextComment->text);
            last.engineScores = std::move(fresh->engineScores);
            last.commentAsRead = true;
        } else if (hasComment) {
            last.comment = std::move(nextComment->text);
        }
        while (nextSymbol != symbolTexts.end() && nextSymbol->key < number) ++nextSymbol;
        if (nextSymbol != symbolTexts.end() && nextSymbol->key == number) readSymbols(nextSymbol->text, last);
        while (nextLead != leadTexts.end() && nextLead->key < number) ++nextLead;
        if (nextLead != leadTexts.end() && nextLead->key == number) last.leadComment = std::move(nextLead->text);
        if (flags & keepFen) last.fenText = std::move(fen);
    }

    settleMateMark();
    callFinal(this, callback, record);
    return true;
}

bool BoardCore::fromMoveList(const PgnRecord& record, const std::vector<int8_t>& codes, int flags,
                             PositionCallback callback)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    moveErrorCount = 0;
    moveErrorReason.clear();
    moveErrorPosition = -1;
    if (!refuseImpossibleStart(record.fen)) return false;
    OneKingEach sound(readingOneKingEach);
    MateMarksLater later(*this);

    const size_t size = codes.size();
    size_t offset = 0;
    while (offset < size) {
        std::string fen;
        if (flags & keepFen) fen = getFen(false, false);

        if ((flags & checkPositions) && callback) {
            settleMateMark();
            std::unique_ptr<BitboardBase> view(posToBitboards());
            if (callback(view.get(), this, &record)) return true;
        }

        const size_t left = size - offset;
        Move move = Move::illegalMove;
        size_t used = 0;
        if (flags & oneByteCodes) {
            // The decoder may look at a second byte: hand it a padded copy so
            // that it never reads past the string.
            signed char buf[2] = {static_cast<signed char>(codes[offset]),
                                  left > 1 ? static_cast<signed char>(codes[offset + 1]) : static_cast<signed char>(0)};
            auto decoded = decode1Byte(buf);
            move = decoded.first;
            used = decoded.second > 0 ? static_cast<size_t>(decoded.second) : 0;
        } else if (left >= 2) {
            unsigned code = static_cast<uint8_t>(codes[offset]) | static_cast<unsigned>(static_cast<uint8_t>(codes[offset + 1])) << 8;
            move = decode2Bytes(static_cast<unsigned short>(code));
            used = 2;
        }

        // A code cut off by the end of the string, or one that names no move.
        bool valid = used > 0 && used <= left && move.from != move.dest && move.from >= 0 && move.dest >= 0 &&
                     isPositionValid(move.from) && isPositionValid(move.dest);
        if (!valid) {
            settleMateMark();
            ++moveErrorCount;
            moveErrorReason = "a code that names no move";
            moveErrorPosition = static_cast<int64_t>(offset);
            return false;
        }

        const Piece& piece = pieces[move.from];
        const Piece& target = pieces[move.dest];
        if (piece.isEmpty() ||
            (variant != ChessVariant::chess960 && !target.isEmpty() && target.side == piece.side)) {
            settleMateMark();
            report(ReportKind::error, "Error: wrong move " + move.toCoordinateString(variant, moveFormat_ucci, false));
            ++moveErrorCount;
            moveErrorReason = "wrong move " + move.toCoordinateString(variant, moveFormat_ucci, false);
            moveErrorPosition = static_cast<int64_t>(offset);
            return false;
        }

        if (!_quickCheckMake(move.from, move.dest, move.promotion, flags != 0)) {
            settleMateMark();
            ++moveErrorCount;
            moveErrorReason = "illegal move " + move.toCoordinateString(variant, moveFormat_ucci, false);
            moveErrorPosition = static_cast<int64_t>(offset);
            return false;
        }
        if (flags & keepFen) histList.back().fenText = std::move(fen);
        offset += used;
    }

    settleMateMark();
    callFinal(this, callback, record);
    return true;
}

}  // namespace quorvel

void smartFilterComment(std::string& comment)
{
    const size_t n = comment.size();
    if (n < 5) return;
    size_t p = comment.find("[%clk");
    if (p == std::string::npos) return;
    size_t c = comment.find(']', p + 6);
    if (c == std::string::npos) c = n;

    std::string result;
    if (p > 2) {
        result = comment.substr(0, p - 1);
    } else if (c >= n - 2) {
        comment.clear();
        return;
    }
    if (c < n - 2) result += comment.substr(c + 1);
    quorvel::trim(result);
    comment = std::move(result);
}
