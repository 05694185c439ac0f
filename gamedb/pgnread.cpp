/*
 * Reads PGN and EPD text. For PGN, processFile_Pgn loads a block, processDataBlock scans it and
 * cuts out games, and these go in batches to the job pool, whose workers get pointers straight
 * into the block buffer. The buffer may therefore be moved, grown or freed only after waitForPool;
 * dropScanner then carries an unfinished game to the front for the next block. EPD files are read
 * whole and parsed line by line. The textFile methods are a separate path that returns one game or
 * record per call, without the pool.
 */
#include "gamedb/pgnread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include <QFile>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "gamedb/textcodec.h"

namespace kelbo {

namespace {

// The state outlives a block: a comment or tag cut by the block's end goes on in the next one.
enum ScanState { textState = 0, nameState, beforeValueState, valueState, afterTagState, lineCommentState,
                 braceState };

constexpr size_t hugePage = 2 * 1024 * 1024;

// A block buffer of at least size bytes, in huge pages where the kernel gives
// them on request.
char* allocateBlockBuffer(size_t& size)
{
    // Both ways of allocating end in std::free, which BufferFree relies on. The size is passed
    // back because it may grow: 3 MiB becomes 4 MiB, as aligned_alloc wants a multiple of the
    // alignment.
    if (size < hugePage) return static_cast<char*>(std::malloc(size));
    size = (size + hugePage - 1) / hugePage * hugePage;
    void* p = std::aligned_alloc(hugePage, size);
#ifdef MADV_HUGEPAGE
    // Only a hint to the kernel; the buffer works the same if it is refused.
    if (p) ::madvise(p, size, MADV_HUGEPAGE);
#endif
    return static_cast<char*>(p);
}

inline bool isCapital(unsigned char c) { return c >= 'A' && c <= 'Z'; }
// A tag name begins with a letter: files name tags in lower case too ("[eco ...]").
inline bool isTagStart(unsigned char c) { return isCapital(c) || (c >= 'a' && c <= 'z'); }
inline bool isNameChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void doProcessPGNGame(PGNRead* reader, const PgnTags& tags, char* moveText)
{
    reader->processPGNGameByAThread(tags, moveText);
}

// Stands in for the moves of a game that has tags only, so workers get an empty string and not a
// null pointer.
char emptyText[1] = {0};

}  // namespace

PGNRead::PGNRead() = default;

PGNRead::~PGNRead()
{
    // Made on first need by processFile_Epd, which receives the address of this pointer.
    delete keyBoard;
}

void PGNRead::resetCnts()
{
    Core::resetCnts();
    fileSize = 0;
}

// Queues a single game without a batch. moveText is passed on as a pointer, so its text has to
// stay in place until the job has run.
void PGNRead::processPGNGame(const PgnTags& tags, char* moveText)
{
    if (!jobPool || !isRunning) return;
    jobPool->submit(doProcessPGNGame, this, tags, moveText);
}

void PGNRead::processPGNGameWithAThread(ThreadRecord*, const PgnTags&, char*) {}

void PGNRead::processPGNGameByAThread(const PgnTags& tags, char* moveText)
{
    if (!isRunning) return;
    ++processedGameCnt;
    processPGNGameWithAThread(getThreadRecord(), tags, moveText);
}

// Closes the open tag, whose value ends just before index quote, and adds it to the game being
// collected. Name and value become C strings inside the buffer, with no copy made.
void PGNRead::finishTag(char* buf, int64_t quote)
{
    buf[scan.nameEnd] = 0;
    // Before the tag's own end is written: a NUL here came with the file.
    const bool nulInValue = std::memchr(buf + scan.valueStart, 0, static_cast<size_t>(quote - scan.valueStart));
    // Unescapes in place; w never passes r, so no unread byte is overwritten. The four bytes a\"b
    // become a"b with the NUL at the fourth. A backslash before any other character stays, and so
    // does one that is the last byte of the value.
    int64_t w = scan.valueStart;
    for (int64_t r = scan.valueStart; r < quote; ++r) {
        if (buf[r] == '\\' && r + 1 < quote && (buf[r + 1] == '"' || buf[r + 1] == '\\')) ++r;
        buf[w++] = buf[r];
    }
    buf[w] = 0;
    // A second Event tag begins the next game also when the open one has no
    // move text at all: its tags were taken into the next game's.
    auto isEvent = [buf](int64_t name) { return std::strcmp(buf + name, "Event") == 0; };
    const bool nextGame = scan.moveStart < 0 && scan.gameStart >= 0 && isEvent(scan.tagStart + 1) &&
                          std::any_of(scan.tags.begin(), scan.tags.end(), [&](const TagSpan& t) { return isEvent(t.name); });
    // Has to come before this tag is recorded, or the tag would join the finished game. The '[' at
    // tagStart becomes the NUL that ends the old moves; the new name starts one byte later and is
    // untouched.
    if (scan.moveStart >= 0 || nextGame) dispatchGame(buf, scan.tagStart);
    if (scan.gameStart < 0) scan.gameStart = scan.tagStart;
    // Set after the dispatch, which clears the flag, so that it counts for the new game.
    scan.nulByte = scan.nulByte || nulInValue;
    // Offsets, not pointers, since the buffer can be moved or replaced before the game is
    // complete.
    scan.tags.push_back({scan.tagStart + 1, scan.valueStart});
    scan.tagStart = -1;
}

// Puts the collected game into the current batch and clears the game's part of the scan; position
// and state stay, as the scan goes on. The byte at end is overwritten, so it must be writable even
// when end is the length of the text.
void PGNRead::dispatchGame(char* buf, int64_t end)
{
    buf[end] = 0;
    // With no pool or after a stop the game is dropped, but the clearing below still happens.
    if (jobPool && isRunning) {
        if (!batch) batch = takeBatch();
        const auto first = static_cast<uint32_t>(batch->tags.size());
        for (const TagSpan& t : scan.tags) batch->tags.emplace_back(buf + t.name, buf + t.value);
        char* moves = scan.moveStart >= 0 ? buf + scan.moveStart : emptyText;
        const bool nulInMoves =
            scan.moveStart >= 0 && std::memchr(moves, 0, static_cast<size_t>(end - scan.moveStart));
        // Games share one tag list and keep their range in it: after a first game with 10 tags, a
        // second with 7 has first 10 and count 7. The order number follows the text, whichever
        // worker finishes first.
        batch->games.push_back(
            {first, static_cast<uint32_t>(scan.tags.size()), moves, nextGameOrder++, scan.nulByte || nulInMoves});
        if (batch->games.size() >= kBatchGames) flushBatch();
    }
    scan.tags.clear();
    scan.gameStart = -1;
    scan.moveStart = -1;
    scan.nulByte = false;
}

// Hands the batch to the pool and leaves batch empty, so the next game takes a fresh one. After a
// stop the games in it are discarded.
void PGNRead::flushBatch()
{
    if (!batch || batch->games.empty()) return;
    if (!jobPool || !isRunning) {
        batch.reset();
        return;
    }
    // The deleter returns the batch for reuse once the task lets go of it. It holds its own
    // reference to the spare list, so the list lives at least as long as any batch under way.
    std::shared_ptr<GameBatch> games(batch.release(),
                                     [spare = spareBatches](GameBatch* b) { giveBackBatch(spare, b); });
    jobPool->push_task([this, games] { runBatch(*games); });
}

std::unique_ptr<PGNRead::GameBatch> PGNRead::takeBatch()
{
    {
        // The scanning thread takes batches while workers give them back, hence the lock.
        std::lock_guard<std::mutex> lock(spareBatches->mutex);
        if (!spareBatches->batches.empty()) {
            std::unique_ptr<GameBatch> b = std::move(spareBatches->batches.back());
            spareBatches->batches.pop_back();
            return b;
        }
    }
    std::unique_ptr<GameBatch> b(new GameBatch);
    // Needed only for a new batch: a returned one was emptied with clear(), which keeps its
    // capacity.
    b->games.reserve(kBatchGames);
    b->tags.reserve(kBatchGames * 16);
    return b;
}

void PGNRead::giveBackBatch(const std::shared_ptr<SpareBatches>& spare, GameBatch* b)
{
    // Owned from the start, so a batch that finds the spare list full is deleted on return.
    std::unique_ptr<GameBatch> owned(b);
    owned->games.clear();
    owned->tags.clear();
    std::lock_guard<std::mutex> lock(spare->mutex);
    // A block's batches are queued before the first is run: room for them
    // all (a few MB), given back when the file is done.
    if (spare->batches.size() < 1024) spare->batches.push_back(std::move(owned));
}

void PGNRead::runBatch(const GameBatch& games)
{
    // One list for the batch, refilled a game; the worker's record looked
    // up once, as that takes a lock every worker shares.
    thread_local PgnTags tags;
    ThreadRecord* record = getThreadRecord();
    for (const GameBatch::Game& g : games.games) {
        // A stop takes effect between games; the rest of the batch is left out and not counted.
        if (!isRunning) return;
        const auto first = games.tags.begin() + g.firstTag;
        tags.assign(first, first + g.tagCount);
        // Order and NUL flag go into the worker's record before the call, since they are not among
        // its arguments.
        record->gameOrder = g.order;
        record->gameHasNul = g.nulByte;
        ++processedGameCnt;
        processPGNGameWithAThread(record, tags, g.moves);
    }
}

namespace {

// The bytes that act in the text state once a game's moves have begun.
struct TextActs {
    // One lookup per byte, indexed by the unsigned value, replaces four comparisons in the
    // scanner's fastest loop.
    bool of[256] = {};
    constexpr TextActs()
    {
        for (char c : {'[', '{', ';', '%'}) of[static_cast<unsigned char>(c)] = true;
    }
};
constexpr TextActs kTextActs;

}  // namespace

void PGNRead::BufferFree::operator()(char* p) const
{
    std::free(p);
}

// Scans from scan.pos to length. With blockFlag set more text may follow, so a byte whose meaning
// depends on what comes after it stops the scan and is looked at again with the next block.
// Without it the text is complete, and the last game is dispatched. The look-ahead reads up to two
// bytes past length and the last dispatch writes one there, so the caller must provide them;
// processFile_Pgn adds 16 zero bytes.
void PGNRead::processDataBlock(char* buf, int64_t length, bool blockFlag)
{
    // Text from elsewhere starts a scan of its own.
    if (buf != buffer.get()) scan.reset();
    const auto* u = reinterpret_cast<const unsigned char*>(buf);
    int64_t i = scan.pos;
    bool stopped = false;
    // Only the first call for a game counts. Text before any tag belongs to no game and is
    // ignored.
    auto startMoves = [this](int64_t at) {
        if (scan.gameStart >= 0 && scan.moveStart < 0) scan.moveStart = at;
    };
    // A tag that turned out to be text: its bytes belong to the moves.
    auto notATag = [&]() {
        // Moves begin at the '[' itself, so nothing is lost. The callers then use continue without
        // advancing, and the current byte is judged again as text.
        startMoves(scan.tagStart);
        scan.tagStart = -1;
        scan.state = textState;
    };
    while (i < length) {
        if (!isRunning) {
            stopped = true;
            break;
        }
        // Inside move text (or between games) and inside a brace comment most
        // bytes change nothing: they pass in one run.
        if (scan.state == textState && (scan.moveStart >= 0 || scan.gameStart < 0)) {
            while (i < length && !kTextActs.of[u[i]]) ++i;
            if (i >= length) break;
        } else if (scan.state == braceState) {
            while (i < length && u[i] != '}' && u[i] != '\n') ++i;
            if (i >= length) break;
        }
        const unsigned char c = u[i];
        switch (scan.state) {
        case textState:
            if (c == '[') {
                if (blockFlag && i + 1 >= length) {
                    stopped = true;
                    break;
                }
                const unsigned char prev = i > 0 ? u[i - 1] : 0;
                // A tag needs a control character such as a line end before it, or a byte from
                // 0x80 up, which lets the first tag follow a UTF-8 byte order mark. After a blank
                // or a move, '[' is plain text.
                if (isTagStart(u[i + 1]) && (i == 0 || prev < 0x20 || prev >= 0x80)) {
                    scan.tagStart = i;
                    scan.state = nameState;
                    i += 2;
                    continue;
                }
                startMoves(i);
            } else if (c == '{') {
                startMoves(i);
                scan.state = braceState;
            } else if (c == ';') {
                startMoves(i);
                scan.state = lineCommentState;
            } else if (c == '%' && (i == 0 || u[i - 1] == '\n' || u[i - 1] == '\r')) {
                // In PGN '%' hides a line only in its first column; elsewhere it is ordinary text.
                scan.state = lineCommentState;
            } else if (c >= '!' && c < 0x80) {
                startMoves(i);
            }
            break;
        case nameState:
            if (isNameChar(c)) break;
            if (c == ' ' || c == '\t') {
                scan.nameEnd = i;
                scan.state = beforeValueState;
                break;
            }
            if (c == '"') {
                // No blank between name and value ([Site"Hall"]): the quote ends the name.
                scan.nameEnd = i;
                scan.valueStart = i + 1;
                scan.state = valueState;
                break;
            }
            // Another character in the name, as the '%' in [a%b], shows that this is no tag.
            notATag();
            continue;
        case beforeValueState:
            if (c == ' ' || c == '\t') break;
            if (c == '"') {
                scan.valueStart = i + 1;
                scan.state = valueState;
                break;
            }
            notATag();
            continue;
        case valueState:
            if (c == '\\') {
                if (blockFlag && i + 1 >= length) {
                    stopped = true;
                    break;
                }
                // Skips the pair, so an escaped quote does not close the value; finishTag removes
                // the backslash later.
                if (u[i + 1] == '"' || u[i + 1] == '\\') {
                    i += 2;
                    continue;
                }
            } else if (c == '"') {
                finishTag(buf, i);
                scan.state = afterTagState;
            } else if (c == '\n' || c == '\r') {
                // An unclosed value ends with its line; one whose line ends in \"]
                // ends at that quote, its backslash a plain one ([Source "C:\Games\"]).
                int64_t end = i;
                while (end > scan.valueStart && (u[end - 1] == ' ' || u[end - 1] == '\t')) --end;
                const bool closedByBackslashQuote = end - scan.valueStart >= 3 && u[end - 1] == ']' &&
                                                    u[end - 2] == '"' && u[end - 3] == '\\';
                finishTag(buf, closedByBackslashQuote ? end - 2 : i);
                scan.state = textState;
            }
            break;
        case afterTagState:
            // A file with CR line ends (old Mac) has no '\n' at all.
            if (c == '\n' || c == '\r') {
                scan.state = textState;
            } else if (c == '[') {
                if (blockFlag && i + 1 >= length) {
                    stopped = true;
                    break;
                }
                if (isTagStart(u[i + 1])) {
                    scan.tagStart = i;
                    scan.state = nameState;
                    i += 2;
                    continue;
                }
            }
            break;
        case lineCommentState:
            if (c == '\n' || c == '\r') scan.state = textState;
            break;
        case braceState:
            if (c == '}') {
                scan.state = textState;
            } else if (c == '\n') {
                // A tag at the start of a line ends an unclosed comment.
                if (blockFlag && i + 2 >= length) {
                    stopped = true;
                    break;
                }
                // Stricter than a normal tag start: only a capital counts, so a comment line
                // beginning with "[see" stays inside the comment.
                if (u[i + 1] == '[' && isCapital(u[i + 2])) scan.state = textState;
            }
            break;
        }
        // Leaves i on the byte that could not be decided, so scan.pos makes the next call begin
        // there.
        if (stopped) break;
        ++i;
    }
    scan.pos = i;
    if (!blockFlag) {
        // The last game also when the text ends before its moves.
        if (scan.gameStart >= 0) dispatchGame(buf, length);
        scan.reset();
    }
    // A half-full batch goes out too. The caller waits for the pool and then moves the buffer, and
    // games held back would point at bytes that have changed.
    flushBatch();
}

// Runs only with the pool idle, as it shifts the bytes workers point into. With 100 bytes used,
// the scan at 100, a game from 70 and its moves from 90, the last 30 bytes move to the front and
// the three offsets become 30, 0 and 20.
void PGNRead::dropScanner(int64_t from)
{
    // Moves the unfinished part of the buffer to its front.
    int64_t keepFrom = from;
    if (scan.gameStart >= 0) keepFrom = std::min(keepFrom, scan.gameStart);
    if (scan.tagStart >= 0) keepFrom = std::min(keepFrom, scan.tagStart);
    if (scan.gameStart < 0 && scan.tagStart < 0 && keepFrom >= bufferUsed) {
        // Nothing open: only a comment's state goes on.
        const int state = scan.state == braceState || scan.state == lineCommentState ? scan.state : textState;
        scan.reset();
        scan.state = state;
        bufferUsed = 0;
        return;
    }
    const int64_t keep = bufferUsed - keepFrom;
    if (keepFrom > 0) std::memmove(buffer.get(), buffer.get() + keepFrom, static_cast<size_t>(keep));
    // Negative means unset and has to stay so.
    auto rebase = [keepFrom](int64_t& v) {
        if (v >= 0) v -= keepFrom;
    };
    rebase(scan.pos);
    rebase(scan.gameStart);
    rebase(scan.moveStart);
    rebase(scan.tagStart);
    rebase(scan.nameEnd);
    rebase(scan.valueStart);
    for (TagSpan& t : scan.tags) {
        t.name -= keepFrom;
        t.value -= keepFrom;
    }
    bufferUsed = keep;
}

// Reads the file block by block and returns gameCnt, or 0 when the file is empty or cannot be
// opened. Each round follows a fixed order: read, scan, wait for the workers, shift the rest.
int PGNRead::processFile_Pgn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        unreadFiles << path;
        return 0;
    }
    fileSize = file.size();
    if (fileSize <= 0) return 0;
    printStats(false);
    blockCnt = 0;
    processedSize = 0;
    scan.reset();
    bufferUsed = 0;
    bool completed = true, readFailed = false;
    int64_t readPos = 0;
    const int64_t block = blockSize > 0 ? blockSize : 8 * 1024 * 1024;
    while (isRunning && readPos < fileSize) {
        // Checked between blocks, so a block already begun is scanned to its end and the count can
        // pass the limit.
        const int64_t limit = paraRecord.gameNumberLimit;
        if (limit != 0 && gameCnt >= limit) {
            completed = false;
            break;
        }
        const int64_t want = std::min(block, fileSize - readPos);
        // Carried bytes, the new block and 16 bytes of zero padding for look-ahead and
        // terminators.
        const size_t need = static_cast<size_t>(bufferUsed + want + 16);
        if (bufferSize < need) {
            // Room for a carried game too, so that the next block fits.
            size_t size = need + (need >> 3);
            std::unique_ptr<char[], BufferFree> bigger(allocateBlockBuffer(size));
            if (!bigger) throw std::bad_alloc();
            // Only the carried part needs copying. The workers were waited for at the end of the
            // last round, so none still reads the old buffer, which is freed as bigger goes out of
            // scope.
            if (bufferUsed > 0) std::memcpy(bigger.get(), buffer.get(), static_cast<size_t>(bufferUsed));
            buffer.swap(bigger);
            bufferSize = size;
        }
        const int64_t got = file.read(buffer.get() + bufferUsed, want);
        if (got > 0) {
            bufferUsed += got;
            std::memset(buffer.get() + bufferUsed, 0, 16);
            ++blockCnt;
            processedSize += got;
            processDataBlock(buffer.get(), bufferUsed, true);
            printStats(false);
            showProgress(processedSize, fileSize, false);
            // Must stand before dropScanner and before the next read, both of which overwrite text
            // the workers use.
            waitForPool();
            dropScanner(scan.pos);
            if (paraRecord.inputSizeLimit > 0 && processedSize >= paraRecord.inputSizeLimit * 1048576LL) {
                completed = false;
                break;
            }
        } else {
            // A block that cannot be read is skipped and the reading goes on after it; the path is
            // reported once, after the loop.
            file.seek(readPos + want);
            readFailed = true;
        }
        readPos += want;
    }
    if (readFailed) unreadFiles << path;
    if (bufferUsed > 0 && completed && isRunning) {
        // Padding again: dropScanner has moved the end forward, and old text now lies behind it.
        std::memset(buffer.get() + bufferUsed, 0, 16);
        processDataBlock(buffer.get(), bufferUsed, false);
        waitForPool();
    }
    scan.reset();
    bufferUsed = 0;
    buffer.reset();
    bufferSize = 0;
    {
        std::lock_guard<std::mutex> lock(spareBatches->mutex);
        spareBatches->batches.clear();
    }
    showProgress(fileSize, fileSize, true);
    return gameCnt;
}

void PGNRead::processEpd(const std::vector<EPDRecord>&) {}

// epdKeySet is not cleared here, so with opt_remove a position met in an earlier file counts as a
// duplicate as well.
void PGNRead::processFile_Epd(const QString& path)
{
    printStats(false);
    const auto records = processFile_Epd(path, &keyBoard, epdKeySet, paraRecord.hasOption(opt_remove));
    if (!records.empty()) {
        processEpd(records);
        gameCnt += static_cast<int32_t>(records.size());
        processedGameCnt += static_cast<int64_t>(records.size());
    }
}

// Returns the records of a file in order. With remove set the first line of each position is kept;
// the key comes from the position alone, so lines that differ only in their operations are
// duplicates. The board is created at the first need and left to the caller through board.
std::vector<EPDRecord> PGNRead::processFile_Epd(const QString& path, quorvel::BoardCore** board,
                                                std::unordered_set<uint64_t>& keys, bool remove)
{
    std::vector<EPDRecord> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        unreadFiles << path;
        return out;
    }
    const QByteArray all = file.readAll();
    for (const QByteArray& raw : all.split('\n')) {
        const QString line = decodeText(raw.constData(), static_cast<size_t>(raw.size())).trimmed();
        if (line.isEmpty()) continue;
        EPDRecord record;
        processALine_Epd(line, record);
        if (record.epd.isEmpty()) continue;
        if (remove) {
            if (!*board) *board = quorvel::createBoard(chessVariant);
            (*board)->newGame(record.epd.toStdString());
            if (!keys.insert((*board)->key()).second) continue;
        }
        out.push_back(std::move(record));
    }
    return out;
}

// Splits a line into its position, the first four fields, and the operations after them. With
// fewer than four fields the record stays empty, which callers take as no record. For bm Nf3 Nc3;
// ce 35; the result is opcode bm with two words and ce with one number.
void PGNRead::processALine_Epd(const QString& line, EPDRecord& record)
{
    record = EPDRecord();
    const int s1 = line.indexOf(' ');
    if (s1 <= 0) return;
    const int s2 = line.indexOf(' ', s1 + 1);
    if (s2 < 0) return;
    const int s3 = line.indexOf(' ', s2 + 1);
    if (s3 < 0) return;
    const int s4 = line.indexOf(' ', s3 + 1);
    if (s4 < 0) {
        record.epd = line;
        return;
    }
    QString epd = line.left(s4);

    EPDOperation op;
    QString word, number, quoted;
    // 0 before an opcode, 1 in it, 2 before the first operand, 3 in words, 4 inside a string, 5
    // after its closing quote, 6 in numbers, 7 malformed and skipped up to the next ';'.
    int state = 0;
    // Takes in the last operand when ';' or the line's end follows it with no blank between.
    auto flushPending = [&]() {
        if (state == 3 && !word.isEmpty()) op.wordOperands << word;
        if (state == 6 && !number.isEmpty()) op.numberOperands << number;
        word.clear();
        number.clear();
    };
    auto endOperation = [&]() {
        if (state != 7) flushPending();
        // An opcode without operands gives 0 here and is not recorded.
        const int kinds = (!op.stringOperands.isEmpty()) + (!op.wordOperands.isEmpty()) + (!op.numberOperands.isEmpty());
        if (state != 7 && !op.opcode.isEmpty() && kinds == 1) record.operations.push_back(op);
        op = EPDOperation();
        word.clear();
        number.clear();
        quoted.clear();
        state = 0;
    };
    for (int i = s4 + 1; i < line.size(); ++i) {
        const QChar ch = line[i];
        // Inside quotes a semicolon is part of the string.
        if (ch == ';' && state != 4) {
            endOperation();
            continue;
        }
        const bool asciiLetter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        const bool letter = asciiLetter || (ch.unicode() >= 0x80 && ch.isLetter());
        const bool digit = (ch >= '0' && ch <= '9') || (ch.unicode() >= 0x80 && ch.isDigit());
        switch (state) {
        case 0:
            if (letter) {
                op.opcode = ch;
                state = 1;
            }
            break;
        case 1:
            if (letter || digit || ch == '_' || (ch.unicode() >= 0x80 && ch.isLetterOrNumber())) op.opcode += ch;
            else if (ch == ' ') state = 2;
            else state = 7;
            break;
        case 2:
            if (letter) {
                word = ch;
                state = 3;
            } else if (ch == '"') {
                quoted.clear();
                state = 4;
            } else if (ch == '+' || ch == '-' || digit) {
                number = ch;
                state = 6;
            } else if (ch != ' ') {
                state = 7;
            }
            break;
        case 3:
            // Other characters are left out of the word, so e8=Q is stored as e8Q.
            if (letter || digit || ch == '#' || ch == '+' || ch == '-') word += ch;
            else if (ch == ' ') {
                if (!word.isEmpty()) op.wordOperands << word;
                word.clear();
            }
            break;
        case 4:
            // The program's EPD writers escape a quote and a backslash in a string.
            if (ch == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                quoted += line[++i];
            } else if (ch == '"') {
                if (!quoted.isEmpty()) op.stringOperands << quoted;
                quoted.clear();
                state = 5;
            } else {
                quoted += ch;
            }
            break;
        case 5:
            if (ch == '"') state = 4;
            else if (ch != ' ') state = 7;
            break;
        case 6:
            if (digit || ch == '.') number += ch;
            else if (ch == ' ') {
                if (!number.isEmpty()) op.numberOperands << number;
                number.clear();
            }
            break;
        default:
            break;
        }
    }
    // The last operation counts even without a closing ';'.
    endOperation();
    record.epd = epd.size() <= 19 ? QString() : epd;
}

// Can be called again for another file: the stream's end flag and the tag line held over from the
// old file are cleared first. Binary mode leaves line ends to readTextLine.
bool PGNRead::textFile_open(const QString& path)
{
    if (textFile.is_open()) textFile.close();
    textFile.clear();
    pendingLine.clear();
    textFile.open(path.toLocal8Bit().constData(), std::ios::in | std::ios::binary);
    return textFile.is_open();
}

namespace {
// A line that begins, after blanks, with '[' and a letter.
bool isTagLine(const std::string& line)
{
    size_t i = line.find_first_not_of(" \t");
    return i != std::string::npos && i + 1 < line.size() && line[i] == '[' &&
           isTagStart(static_cast<unsigned char>(line[i + 1]));
}
bool isBlankLine(const std::string& line)
{
    return line.find_first_not_of(" \t\r") == std::string::npos;
}
// The next line, ended by LF, CR LF or a CR alone (files from old Macs
// have no LF at all); false at the end of the file.
bool readTextLine(std::istream& in, std::string& line)
{
    line.clear();
    // Reads through the stream buffer, which sets no stream flags, so the end is marked by hand
    // below.
    std::streambuf* buf = in.rdbuf();
    bool any = false;
    for (int c = buf->sbumpc(); c != std::char_traits<char>::eof(); c = buf->sbumpc()) {
        any = true;
        if (c == '\n') return true;
        if (c == '\r') {
            if (buf->sgetc() == '\n') buf->sbumpc();
            return true;
        }
        line += static_cast<char>(c);
    }
    in.setstate(std::ios::eofbit);
    // A last line without a line end still counts as one.
    return any;
}
}  // namespace

// Returns the next game with its lines joined by LF, or an empty string at the end. Lines before
// the first tag are skipped. A tag line after move text belongs to the next game and waits in
// pendingLine for the next call.
std::string PGNRead::textFile_readAPGNGame()
{
    std::string result;
    bool begun = false, moves = false;
    if (!pendingLine.empty()) {
        result = pendingLine;
        begun = true;
        pendingLine.clear();
    }
    std::string line;
    while (textFile.is_open() && readTextLine(textFile, line)) {
        const bool tag = isTagLine(line);
        if (!begun) {
            if (!tag) continue;
            begun = true;
            result = line;
            continue;
        }
        if (tag && moves) {
            pendingLine = line;
            break;
        }
        // Blank lines do not count as moves, so a gap between two tags does not split a game.
        if (!tag && !isBlankLine(line)) moves = true;
        result += "\n";
        result += line;
    }
    return result;
}

// Passes over lines that hold no position; an empty epd in the result means the file has ended.
EPDRecord PGNRead::textFile_readAEpdRecord()
{
    EPDRecord record;
    std::string line;
    while (textFile.is_open() && readTextLine(textFile, line)) {
        processALine_Epd(decodeText(line.data(), line.size()), record);
        if (!record.epd.isEmpty()) return record;
    }
    return EPDRecord();
}

}  // namespace kelbo
