/*
 * Takes a run from cleared counters to a book placed at the target, and turns the games of the
 * inputs into the shared opening tree. createBook opens a build file, reads the inputs in order,
 * then has toBook write the tree and finishOutput put the file in place. Both game callbacks
 * replay a game on the thread record's own board and end in addToTree, where treeMutex guards the
 * shared tree. Errors go through fail, which keeps the text for lastError under a separate lock.
 */
#include "booktools/maker/bookmaker.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QVariant>

#include "book/polyglot/bookpolyglot.h"
#include "core/board/boardcore.h"
#include "core/text/pgnreader.h"
#include "gamedb/threadrecord.h"

namespace zolv {

namespace {

// A tag value as a whole decimal number; false for "?", "-", an empty or
// any other text that is no number, which then counts as an absent tag.
bool makerTagNumber(const char* text, long& out)
{
    while (*text == ' ') ++text;
    if (!*text) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would make
    // a good number fail.
    errno = 0;
    out = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    while (*end == ' ') ++end;
    return *end == 0;
}

// Where move number `number` starts in a move text, outside comments and
// side lines; null when the text ends before it.
char* makerMoveNumberAt(char* text, int number)
{
    int depth = 0;
    char prev = ' ';
    for (char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '{') {
            while (*p && *p != '}') ++p;
            if (!*p) return nullptr;
        } else if (c == ';') {
            while (*p && *p != '\n') ++p;
            if (!*p) return nullptr;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // A stray closing bracket must not take depth below zero, or the main line after it
            // would no longer count as depth 0.
            if (depth > 0) --depth;
        } else if (depth == 0 && c >= '0' && c <= '9' && (prev == ' ' || prev == '\n' || prev == '\r' ||
                                                          prev == '\t' || p == text)) {
            int n = 0;
            // The limit on n stops long digit runs from overflowing the int.
            char* q = p;
            while (*q >= '0' && *q <= '9' && n < 100000) n = n * 10 + (*q++ - '0');
            if (*q == '.' && n >= number) return p;
            // Steps back one so that the loop's ++p lands on the first character after the digits.
            p = q - 1;
        }
        prev = *p;
    }
    return nullptr;
}

}  // namespace

BookMaker::BookMaker() = default;

BookMaker::~BookMaker()
{
    isRunning = false;
    closeBookDb();
}

void BookMaker::resetCnts()
{
    PGNRead::resetCnts();
}

QString BookMaker::lastError() const
{
    std::lock_guard<std::mutex> lock(errorMutex);
    return errorText;
}

void BookMaker::fail(const QString& text)
{
    {
        std::lock_guard<std::mutex> lock(errorMutex);
        errorText = text;
    }
    showMessage(text, MsgType::error);
}

void BookMaker::storeInputKey(const QString&, const QString&) {}

bool BookMaker::outputIsAnInput(const QString& output) const
{
    // canonicalFilePath is empty for a file that does not exist, and such a target cannot be one
    // of the inputs.
    const QString target = QFileInfo(output).canonicalFilePath();
    if (target.isEmpty()) return false;
    for (const QString& input : paraRecord.inputPaths) {
        if (QFileInfo(input).canonicalFilePath() == target) return true;
    }
    return false;
}

bool BookMaker::createBook()
{
    std::cout << "Building opening trees from PGN files/databases..." << std::endl;
    startTime = getNow();
    storedItems = 0;
    skippedGames = 0;
    gameCount = 0;
    gameCnt = 0;
    processedGameCnt = 0;
    treeNodeCount = 0;
    tree.clear();
    writtenPositions.clear();
    writeFailed = false;
    {
        std::lock_guard<std::mutex> lock(errorMutex);
        errorText.clear();
    }
    // Set for each run, whatever the caller chose: PGN games with a FEN tag are left out, even if
    // the tag holds the normal start position.
    paraRecord.optionFlag |= kelbo::opt_discardfen;

    const QString target = paraRecord.outputPaths.isEmpty() ? QString() : paraRecord.outputPaths.first();
    if (target.isEmpty()) {
        fail(QStringLiteral("Error: No book file given"));
        return false;
    }
    if (outputIsAnInput(target)) {
        fail(QStringLiteral("Error: The book file %1 is an input; it was left as it was").arg(target));
        return false;
    }
    // The new book is made beside the target: the old one stays until the
    // new one is complete.
    const QFileInfo targetInfo(target);
    {
        // The temporary file reserves a unique name in the target's own directory, so the final
        // replacement stays within one directory. Auto-removal is off because the file must
        // outlive this block; from here on each failing path has to delete buildPath itself.
        QTemporaryFile temp(targetInfo.absolutePath() + "/." + targetInfo.fileName() + ".XXXXXX.building");
        temp.setAutoRemove(false);
        if (!temp.open()) {
            fail(QStringLiteral("Error: Cannot write beside %1").arg(target));
            return false;
        }
        buildPath = temp.fileName();
    }
    if (!createBookFile()) {
        QFile::remove(buildPath);
        fail(QStringLiteral("Error: Cannot create the book file %1").arg(target));
        return false;
    }

    createPool();
    bool inputsRead = true;
    for (const QString& path : paraRecord.inputPaths) {
        // Stopping here leaves inputsRead true, so the tree built so far is still written as a
        // book. Only an input that fails to read discards the tree.
        if (!isRunning) break;
        if (!readInput(path)) {
            inputsRead = false;
            break;
        }
    }
    if (!inputsRead) {
        // Nothing of a half-read input goes out.
        isRunning = false;
        tree.clear();
        treeNodeCount = 0;
        // The outputs are closed before the removal, as some platforms refuse to delete an open
        // file.
        textOutput.close();
        closeBookDb();
        polyglotItems.clear();
        QFile::remove(buildPath);
        return false;
    }

    printStats(false);
    // toBook leaves its outcome in writeFailed and polyglotWritten, which finishOutput reads to
    // decide whether the old book is replaced.
    toBook();
    const bool placed = finishOutput(target);
    if (placed) printStats(true);
    return placed;
}

bool BookMaker::readInput(const QString& path)
{
    if (path.toLower().endsWith(".db3")) return readDatabase(path);
    QFile file(path);
    // Opened just to find out whether it can be read; processFile_Pgn gets the path, not this
    // handle.
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Error: Cannot read the input file %1").arg(path));
        return false;
    }
    file.close();
    processFile_Pgn(path);
    return true;
}

bool BookMaker::readDatabase(const QString& path)
{
    // A path without an entry yields a default InputKey: no key, and store false.
    const InputKey given = inputKeys.value(path);
    if (!openKELBO(path, given.key)) {
        closeDb();
        fail(QStringLiteral("Error: Cannot open the game database %1 (not a database, or a wrong key)").arg(path));
        return false;
    }
    {
        // Database games are replayed on standard boards.
        QSqlQuery q(mDb);
        if (q.exec("SELECT Value FROM Info WHERE Name='Variant'") && q.next()) {
            const auto variant = quorvel::string2ChessVariant(q.value(0).toString().toStdString());
            if (variant != quorvel::ChessVariant::standard) {
                q.finish();
                closeDb();
                fail(QStringLiteral("Error: The games of %1 are not of standard chess").arg(path));
                return false;
            }
        }
    }
    const bool read = readKelboWithSqlString("SELECT * FROM Games");
    closeDb();
    if (!read) {
        fail(QStringLiteral("Error: Cannot read the games of %1").arg(path));
        return false;
    }
    // Reached only after the games were read, so a key that failed to open the database is not
    // handed on for keeping.
    if (given.store && !given.key.isEmpty()) storeInputKey(path, given.key);
    return true;
}

void BookMaker::processPGNGameWithAThread(kelbo::ThreadRecord* t, const kelbo::PgnTags& tags, char* moveText)
{
    t->initForBoards(chessVariant);
    ++t->gameCnt;
    const int64_t gameId = ++gameCount;
    if (tags.empty()) {
        ++t->errCnt;
        return;
    }
    const char* fen = "";
    const char* resultText = "";
    int eloTags = 0;
    for (const auto& tag : tags) {
        const char* name = tag.first;
        const char* value = tag.second;
        if (std::strcmp(name, "Variant") == 0) {
            if (quorvel::string2ChessVariant(value) != quorvel::ChessVariant::standard) {
                ++t->errCnt;
                return;
            }
        } else if (std::strcmp(name, "FEN") == 0) {
            if (paraRecord.hasOption(kelbo::opt_discardfen)) return;
            fen = value;
        } else if (std::strcmp(name, "Result") == 0) {
            resultText = value;
        } else if (std::strcmp(name, "PlyCount") == 0) {
            long plies = 0;
            // A PlyCount that is absent or no number does not reject the game. With minGameLength
            // 40, "39" is skipped and "40" goes on.
            if (makerTagNumber(value, plies) && plies < paraRecord.minGameLength) {
                ++skippedGames;
                return;
            }
        } else if (std::strcmp(name, "WhiteElo") == 0 || std::strcmp(name, "BlackElo") == 0) {
            long elo = 0;
            // An Elo such as "?" is neither tested against minElo nor counted in eloTags, so
            // opt_discardnoelo treats it as missing.
            if (!makerTagNumber(value, elo)) continue;
            if (elo < paraRecord.minElo) {
                ++skippedGames;
                return;
            }
            ++eloTags;
        }
    }
    if (paraRecord.hasOption(kelbo::opt_discardnoelo) && eloTags < 2) return;

    std::string result = resultText;
    // Covers a missing tag and an empty one. Without one of the three options the game is dropped;
    // "*" is not empty and passes unchanged.
    if (result.empty()) {
        if (paraRecord.hasOption(kelbo::opt_emptyResultWhiteWins)) result = "1-0";
        else if (paraRecord.hasOption(kelbo::opt_emptyResultDraw)) result = "0.5-0.5";
        else if (paraRecord.hasOption(kelbo::opt_emptyResultBlackWins)) result = "0-1";
        else return;
    }

    t->board->newGame(fen);
    quorvel::PgnRecord record;
    record.gameID = static_cast<int32_t>(gameId);
    record.movesPtr = moveText;
    record.result = result;
    // Only the first plies go in: the move text is read up to the move
    // number past them (and past the length check), no further.
    const int wanted = std::max(paraRecord.bookMaxPly + paraRecord.bookRandomPly + 1, paraRecord.minGameLength);
    // With 21 plies wanted the cut falls at move 21 / 2 + 2 = 12, leaving 11 full moves, or 22
    // plies, which covers the 21.
    char* cut = makerMoveNumberAt(moveText, wanted / 2 + 2);
    const char kept = cut ? *cut : 0;
    // The text is cut in place by a temporary terminator in the caller's buffer; the saved
    // character must go back before any return.
    if (cut) *cut = 0;
    const bool read = t->board->fromMoveList(record, quorvel::Notation::san, quorvel::moveFormat,
                                             quorvel::quickMake | quorvel::discardComments);
    if (cut) *cut = kept;
    if (!read) {
        // A damaged game counts as an error; the moves read before the
        // damage still go in.
        ++t->errCnt;
    }
    addToTree(t, result);
}

void BookMaker::processAGameWithAThread(kelbo::ThreadRecord* t, const quorvel::PgnRecord& record,
                                        const std::vector<int8_t>& moves)
{
    t->initForBoards(chessVariant);
    ++t->gameCnt;
    ++gameCount;
    quorvel::BoardCore* board = t->board;
    board->newGame(record.fen);
    // searchField tells which form the moves come in: text in record for moves, or codes in the
    // vector for the other two cases.
    switch (searchField) {
    case kelbo::SearchField::moves:
        board->fromMoveList(record, quorvel::Notation::san, quorvel::moveFormat,
                            quorvel::quickMake | quorvel::createSan, checkToStop);
        break;
    case kelbo::SearchField::moves1:
        board->fromMoveList(record, moves, quorvel::createSan | quorvel::oneByteCodes, checkToStop);
        break;
    default:
        board->fromMoveList(record, moves, quorvel::createSan);
        break;
    }
    addToTree(t, record.result);
}

void BookMaker::addToTree(kelbo::ThreadRecord* t, const std::string& result)
{
    // fresh keeps pointers to the new nodes across the gap between the two locks, so nodes must
    // not move in memory when other threads insert. Until the second lock a new node lacks its
    // epd, hence the tree may be written only after the games are done.
    FreshNodes fresh;
    {
        std::lock_guard<std::mutex> lock(treeMutex);
        boardToNodes(t, tree, paraRecord, result, fresh);
    }
    if (fresh.empty()) return;
    std::vector<std::string> texts = positionTexts(t, fresh);
    std::lock_guard<std::mutex> lock(treeMutex);
    for (size_t i = 0; i < fresh.size(); ++i) fresh[i].second->epd = std::move(texts[i]);
    treeNodeCount += static_cast<int64_t>(fresh.size());
}

void BookMaker::printStats(bool)
{
    std::cout << ", nodeCnt: " << treeNodeCount.load() << '\n';
}

}  // namespace zolv
