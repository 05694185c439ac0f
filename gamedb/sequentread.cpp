/*
 * Opens a source of games or positions, one of four kinds told apart by getDbType(), and steps
 * through it one item per call. start() has to succeed first: it stores the path and query, opens
 * the source and creates the board that getNextGame() and getNextGameAsPGN() both test for.
 * getNextGame() sets the item up on that board, while getNextGameAsPGN() returns it as PGN text.
 * The two share one read position, so an item taken by one is not seen by the other. False or an
 * empty string tells the caller to stop.
 */
#include "gamedb/sequentread.h"

#include <map>
#include <vector>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/board/historyline.h"
#include "game/model/game.h"
#include "gamedb/textcodec.h"

namespace kelbo {

SequentRead::~SequentRead()
{
    delete board;
}

// The game has no moves: its move text is just the asterisk, PGN's mark for a game without a known
// result.
QString SequentRead::onePositionGame(const QString& fen)
{
    return QString("[Event \"Event\"]\n[White \"White\"]\n[Black \"Black\"][FEN \"%1\"]\n\n*").arg(fen);
}

void SequentRead::createQueryString()
{
    // A query given by the caller wins. The path is lowered before the test, so "Openings.EPD.db3"
    // matches as well; for other names the text stays empty and start_kelbo() fills it in.
    if (queryText.isEmpty() && path.toLower().endsWith(".epd.db3")) queryText = "SELECT * FROM EPD";
}

bool SequentRead::start(quorvel::ChessVariant variant, const QString& sourcePath, const QString& sql)
{
    PGNRead::resetCnts();
    itemCount = 0;
    path = sourcePath;
    queryText = sql;
    chessVariant = variant;
    dbType = Core::getDbType(path);
    // Needs path and queryText to be set already, and has to come before the switch, since the
    // start functions pass queryText on to the reader.
    createQueryString();
    bool ok = false;
    switch (dbType) {
    case DbType::kelbo: ok = start_kelbo(); break;
    case DbType::epdDb: ok = start_epd_db(); break;
    case DbType::epdText:
    case DbType::pgn: ok = textFile_open(path); break;
    default: break;
    }
    if (!ok) return false;
    isRunning = true;
    processedGameCnt = 0;
    gameCnt = 0;
    itemCount = 0;
    itemId = 0;
    // The board belongs to this object and is replaced on a restart, because the variant may
    // differ. A pointer that a caller copied from `board` before is then no longer valid.
    delete board;
    board = quorvel::createBoard(variant);
    board->newGame(std::string());
    return true;
}

bool SequentRead::start_kelbo()
{
    closeDb();
    dbPath = path;
    if (isMissingFile(path)) return false;
    // Qt keeps connections in a list by name, and adding one under a name in use replaces the old
    // one, hence a name made unique for each reader.
    mDb = openDB(uniqueConnectionName("SequentRead::" + path), path, dbKey);
    if (!mDb.isOpen()) return false;
    // With no query, the statement is the one in queryString, read after the game table of this
    // database has been examined. The old field set is emptied first so that fields of an earlier
    // database do not stay in it.
    if (queryText.isEmpty()) {
        fieldSet.clear();
        extractGameTableInfo(mDb);
        queryText = queryString;
    }
    return readKelbo_withSqlString_init(queryText);
}

bool SequentRead::start_epd_db()
{
    closeDb();
    dbPath = path;
    if (isMissingFile(path)) return false;
    mDb = openDB(uniqueConnectionName("SequentRead::" + path), path, dbKey);
    if (!mDb.isOpen()) return false;
    return readEpdDb_withSqlString_init(queryText);
}

bool SequentRead::getNextGame()
{
    if (!board) return false;
    switch (dbType) {
    case DbType::kelbo: {
        int id = 0;
        if (!readKelbo_getNext(id, board)) return false;
        ++itemCount;
        itemId = id;
        return true;
    }
    case DbType::epdDb: {
        int id = 0;
        // Records whose position is not valid are passed over without being counted. With records
        // 1 and 3 valid and 2 not, the second call ends with itemCount 2 and itemId 3.
        while (readEpdDb_getNext(id, board)) {
            if (board->isValid()) {
                ++itemCount;
                itemId = id;
                return true;
            }
        }
        return false;
    }
    case DbType::epdText: {
        const EPDRecord r = textFile_readAEpdRecord();
        if (r.epd.isEmpty()) return false;
        ++itemCount;
        itemId = itemCount;
        board->newGame(r.epd.toStdString());
        return true;
    }
    case DbType::pgn: {
        const std::string text = textFile_readAPGNGame();
        if (text.empty()) return false;
        ++itemCount;
        itemId = itemCount;
        std::map<std::string, std::string> tags;
        std::vector<quorvel::Hist> moves;
        quorvel::Game::parsePGNString(text, tags, moves);
        // The tags are looked up by lower-case names. A game without a FEN tag passes an empty
        // string to newGame().
        auto fen = tags.find("fen");
        board->newGame(fen == tags.end() ? std::string() : fen->second);
        // The list holds the side lines too, between the main line's moves:
        // the game is its main line.
        for (int i : quorvel::historyMainLine(moves)) {
            const quorvel::Hist& h = moves[static_cast<size_t>(i)];
            // The first move that cannot be made ends the replay. The moves before it stay on the
            // board and the item still counts as read.
            if (!board->_quickCheckMake(h.move.from, h.move.dest, h.move.promotion, true)) break;
        }
        // The game's result, as a database game carries it.
        auto result = tags.find("result");
        board->result.result = quorvel::string2ResultType(result == tags.end() ? std::string() : result->second);
        return true;
    }
    default:
        return false;
    }
}

QString SequentRead::getNextGameAsPGN()
{
    if (!board) return QString();
    switch (dbType) {
    case DbType::kelbo: {
        const QString text = readKelbo_getNextPGN(board);
        if (!text.isEmpty()) ++itemCount;
        return text;
    }
    case DbType::epdDb: {
        int id = 0;
        while (readEpdDb_getNext(id, board)) {
            if (board->isValid()) {
                ++itemCount;
                return onePositionGame(QString::fromStdString(board->getStartingFen()));
            }
        }
        return QString();
    }
    case DbType::epdText: {
        const EPDRecord r = textFile_readAEpdRecord();
        if (r.epd.isEmpty()) return QString();
        return onePositionGame(r.epd);
    }
    case DbType::pgn: {
        const std::string text = textFile_readAPGNGame();
        if (text.empty()) return QString();
        ++itemCount;
        // The game is not parsed here: its bytes are only decoded, so tags, comments and side
        // lines reach the caller as they stand in the file.
        return decodeText(text.data(), text.size());
    }
    default:
        return QString();
    }
}

}  // namespace kelbo
