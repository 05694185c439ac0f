// The book maker: its filters and tree from PGN and database games, and its
// four outputs checked with the real peers (sqlite3, polyglot, pgn-extract).
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "book/polyglot/bookpolyglot.h"
#include "booktools/maker/bookmaker.h"
#include "common/guiapp.h"
#include "common/testdata.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/text/pgnreader.h"
#include "gamedb/builder.h"
#include "gamedb/threadrecord.h"

namespace {

// Twenty full moves, so 40 plies: long enough that the depth limit of 10 plus 2 plies cuts it in
// the depth test, however that output type counts.
const char* const makerRuy40 =
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 "
    "10. d4 Nbd7 11. Nbd2 Bb7 12. Bc2 Re8 13. Nf1 Bf8 14. Ng3 g6 15. a4 c5 16. d5 c4 17. Bg5 h6 "
    "18. Be3 Nc5 19. Qd2 h5 20. Bg5 Be7";

// Builds one PGN game. The tags run straight into the move text with no blank line between, and
// the blank line at the end closes the game, so games can be joined by plain concatenation. An
// empty result leaves the move text without a termination marker.
std::string makerGame(const std::string& tags, const std::string& moves, const std::string& result)
{
    return tags + "\n" + moves + " " + result + "\n\n";
}

// Takes any result, not just a win, and writes it in both the Result tag and the move text so the
// two agree.
std::string makerWon(const std::string& moves, const std::string& result)
{
    return makerGame("[Event \"?\"]\n[Result \"" + result + "\"]", moves, result);
}

// Binary mode keeps the newlines as given. An existing file is replaced, which lets a test reuse
// one path for several inputs.
void makerWrite(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

QByteArray makerChecksum(const std::string& path)
{
    // An unreadable file gives an empty array, while an empty file still gives a 32-byte digest,
    // so the two compare as different.
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The 16-byte entries of a Polyglot file, one hex line each.
std::string makerEntries(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return "(unreadable)";
    const QByteArray hex = f.readAll().toHex();
    std::string out;
    // Sixteen bytes are 32 hex digits: 0-15 hold the key, 16-19 the move, 20-23 the weight, 24-31
    // the learn field. Polyglot stores them big-endian, so comparing equally long pieces as
    // strings orders them as numbers.
    for (int i = 0; i < hex.size(); i += 32) out += hex.mid(i, 32).toStdString() + "\n";
    return out;
}

// The entries of a Polyglot file as a set: among moves equal in weight and
// wins polyglot keeps the order the games came in, ours a fixed one.
std::multiset<std::string> makerEntrySet(const std::string& path)
{
    // A multiset and not a set, so an entry written twice by one side shows up as a difference.
    std::multiset<std::string> set;
    std::istringstream in(makerEntries(path));
    for (std::string line; std::getline(in, line);) set.insert(line);
    return set;
}

// Games of random legal moves from a fixed seed, each up to plies long.
std::string makerRandomGames(int games, int plies, unsigned seed)
{
    // The standard fixes the number sequence of mt19937, and the plain remainder below avoids the
    // library's distributions, whose results differ between implementations. A seed therefore
    // gives the same picks everywhere, as long as the move generator keeps its order.
    std::mt19937 rng(seed);
    const char* const results[] = {"1-0", "0-1", "1/2-1/2"};
    std::string text;
    for (int g = 0; g < games; ++g) {
        std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
        b->newGame(std::string());
        for (int p = 0; p < plies; ++p) {
            std::vector<quorvel::MoveFull> moves;
            b->_genLegalOnly(moves, b->side);
            // Mate or stalemate ends the game before its full length. Without this stop the
            // remainder by moves.size() would divide by zero.
            if (moves.empty()) break;
            const quorvel::MoveFull& m = moves[rng() % moves.size()];
            b->_quickCheckMake(m.from, m.dest, m.promotion, true);
        }
        // The result goes by the game's number, not by how it ended: games 0, 1, 2 are a win, a
        // loss and a draw, then the cycle repeats. Nine games give three of each.
        text += makerWon(b->toMoveListString(quorvel::Notation::san, quorvel::moveFormat, 10, true,
                                             quorvel::CommentComputerInfoType::none, true, 1),
                         results[g % 3]);
    }
    return text;
}

// The key of the position after the given SAN moves, with an empty string for the start. The same
// key finds a node in the maker's tree and an entry in a Polyglot book. The moves must be legal,
// as the outcome of reading them is not reported.
uint64_t makerKeyAfter(const std::string& moves)
{
    std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
    b->newGame(std::string());
    if (!moves.empty()) {
        quorvel::PgnRecord r;
        r.moves = moves;
        b->fromMoveList(r, quorvel::Notation::san, quorvel::moveFormat, 0);
    }
    return b->key();
}

// Output of a peer program given input on its standard input; the exit
// code in *code.
std::string makerRun(const std::string& program, const QStringList& args, int* code = nullptr,
                     std::string* errors = nullptr, const std::string& input = std::string())
{
    QProcess p;
    p.start(QString::fromStdString(program), args);
    if (!input.empty()) p.write(input.data(), static_cast<qint64>(input.size()));
    // Closing the channel gives the program end of file on its standard input. A shell fed by a
    // script, as sqlcipher is here, needs it to finish and exit.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // A crash is reported as -1, so it can't be taken for an exit code of 0.
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (errors) *errors = p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

// The maker with its tree kept for a look before it is written.
class MakerCapture : public zolv::BookMaker {
public:
    // A copy taken on entry to toBook, so node() and the size checks work after createBook has
    // returned, whatever writing does to the tree itself.
    zolv::BookTree captured;
    // Error messages in the order they came. Tests look at the last one for the reason a run
    // failed.
    std::vector<QString> errors;
    // A ZLV book's file may not grow past the pages it has before its rows
    // (a full disk).
    bool fullDisk = false;
    void toBook() override
    {
        // The copy is made before the base class writes, so it holds moves that the output later
        // leaves out for too few games or a zero weight.
        captured = tree;
        if (fullDisk) {
            QSqlQuery q(bookDb);
            // The page limit belongs to the connection, so it has to be set through bookDb itself
            // and not from a second connection. With the limit equal to the present page count,
            // the first insert that needs a new page fails as it would on a full disk.
            if (q.exec("PRAGMA page_count") && q.next()) {
                const QString pages = q.value(0).toString();
                // The query is finished first so that no read statement is still open on the
                // connection when the limit is set.
                q.finish();
                q.exec("PRAGMA max_page_count=" + pages);
            }
        }
        BookMaker::toBook();
    }
    void showMessage(const QString& text, MsgType type) override
    {
        // The base method is not called, so a run stays silent; messages of other types are
        // dropped.
        if (type == MsgType::error) errors.push_back(text);
    }
    int64_t errorCount()
    {
        int64_t n = 0;
        // Errors are counted per thread, and which thread meets a bad game depends on scheduling,
        // so the sum is the figure a test can rely on.
        for (auto& t : threadRecordMap) n += t.second->errCnt;
        return n;
    }
    const zolv::BookNode* node(const std::string& moves) const
    {
        // Null means no counted game played a move from this position. A game's final position
        // therefore has no node, unless another game went on from it. The pointer goes into
        // captured and lives no longer than the maker.
        auto it = captured.find(makerKeyAfter(moves));
        return it == captured.end() ? nullptr : &it->second;
    }
};

class MakerTest : public ::testing::Test {
protected:
    void SetUp() override { qvgtest::ensureGuiApp(); }

    // A maker set for a run: inputs, output, type; the test sets the rest.
    std::unique_ptr<MakerCapture> maker(const std::vector<std::string>& inputs, const std::string& output, int type)
    {
        // The limits start wide open: no minimum length and one game enough for a move. Tiny
        // one-game inputs then reach the book, and a test tightens just the limit it is about.
        auto m = std::make_unique<MakerCapture>();
        for (const std::string& in : inputs) m->paraRecord.inputPaths << QString::fromStdString(in);
        m->paraRecord.outputPaths << QString::fromStdString(output);
        m->outputType = type;
        m->paraRecord.cpu = 2;
        m->paraRecord.minGameLength = 0;
        m->paraRecord.bookMinRepeat = 1;
        m->paraRecord.bookMaxPly = 40;
        m->paraRecord.bookRandomPly = 0;
        m->isRunning = true;
        return m;
    }
    // A ZLV maker on random games of a seed: more rows than a few inserts
    // take.
    std::unique_ptr<MakerCapture> randomZlv(const std::string& book, unsigned seed)
    {
        const std::string pgn = dir.file("random" + std::to_string(seed) + ".pgn");
        // The file is named after the seed and written once, so a second maker with the same seed
        // reads the very same games. Nine games of 30 plies give at most 270 rows.
        if (!QFile::exists(QString::fromStdString(pgn))) makerWrite(pgn, makerRandomGames(9, 30, seed));
        return maker({pgn}, book, zolv::BookMaker::zlvOutput);
    }
    std::string sql(const std::string& db, const std::string& statement)
    {
        const std::string shell = qvgtest::findProgram("sqlite3");
        // The text returned without sqlite3 equals no expected output, so a check fails instead of
        // passing unnoticed. In its default mode the shell parts columns with | and ends rows with
        // a newline, which is the form of the expected strings.
        if (shell.empty()) return "(no sqlite3)";
        return makerRun(shell, {QString::fromStdString(db), QString::fromStdString(statement)});
    }
    // GoogleTest builds a new fixture for each test, so two tests may use the same file name
    // without meeting.
    qvgtest::TempDir dir;
};

TEST_F(MakerTest, PgnTagFiltersDropCountOrKeepGames)
{
    const std::string moves = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6";   // 6 plies
    // Each case gives the filters and what must come out. A game can be left out in three ways:
    // counted as skipped, counted as an error, or dropped without any count, so all three figures
    // are checked. With a minimum of 5, a PlyCount of 4 skips the game although its text has 6
    // plies; without the tag, 6 plies under a minimum of 7 drop it uncounted. A result of * is not
    // a missing one, so the empty-result option leaves it out.
    struct Case {
        const char* name;
        std::string tags;
        std::string result;   // of the move text
        int minElo, minLength, options;
        const char* wdl;      // root counts, "" when the game adds nothing
        int skipped, errors;
    } const cases[] = {
        {"plain", "[Result \"1-0\"]", "1-0", 0, 0, 0, "1/0/0", 0, 0},
        {"PlyCount under the minimum", "[Result \"1-0\"]\n[PlyCount \"4\"]", "1-0", 0, 5, 0, "", 1, 0},
        {"parsed length under the minimum", "[Result \"1-0\"]", "1-0", 0, 7, 0, "", 0, 0},
        {"FEN", "[Result \"1-0\"]\n[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\"]",
         "1-0", 0, 0, 0, "", 0, 0},
        {"WhiteElo 1999 under 2000", "[Result \"1-0\"]\n[WhiteElo \"1999\"]\n[BlackElo \"2500\"]", "1-0", 2000, 0, 0,
         "", 1, 0},
        {"Elo 2000 kept", "[Result \"1-0\"]\n[WhiteElo \"2000\"]\n[BlackElo \"2500\"]", "1-0", 2000, 0, 0, "1/0/0", 0,
         0},
        {"discardnoelo, one Elo", "[Result \"1-0\"]\n[WhiteElo \"2100\"]", "1-0", 0, 0, kelbo::opt_discardnoelo, "", 0,
         0},
        {"discardnoelo, two Elo", "[Result \"1-0\"]\n[WhiteElo \"2100\"]\n[BlackElo \"2100\"]", "1-0", 0, 0,
         kelbo::opt_discardnoelo, "1/0/0", 0, 0},
        {"Elo ? and - are absent", "[Result \"1-0\"]\n[WhiteElo \"?\"]\n[BlackElo \"-\"]", "1-0", 2000, 0, 0,
         "1/0/0", 0, 0},
        {"empty PlyCount is absent", "[Result \"1-0\"]\n[PlyCount \"\"]", "1-0", 0, 3, 0, "1/0/0", 0, 0},
        {"no result ignored", "[Event \"?\"]", "", 0, 0, 0, "", 0, 0},
        {"no result as win", "[Event \"?\"]", "", 0, 0, kelbo::opt_emptyResultWhiteWins, "1/0/0", 0, 0},
        {"no result as draw", "[Event \"?\"]", "", 0, 0, kelbo::opt_emptyResultDraw, "0/1/0", 0, 0},
        {"no result as loss", "[Event \"?\"]", "", 0, 0, kelbo::opt_emptyResultBlackWins, "0/0/1", 0, 0},
        {"result *", "[Result \"*\"]", "*", 0, 0, kelbo::opt_emptyResultDraw, "", 0, 0},
        {"Variant chess960", "[Result \"1-0\"]\n[Variant \"chess960\"]", "1-0", 0, 0, 0, "", 0, 1},
        {"unknown Variant reads as standard", "[Result \"1-0\"]\n[Variant \"frobnicate\"]", "1-0", 0, 0, 0, "1/0/0",
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pgn = dir.file("filter.pgn");
        makerWrite(pgn, makerGame(c.tags, moves, c.result));
        auto m = maker({pgn}, dir.file("filter.epd"), zolv::BookMaker::epdOutput);
        m->paraRecord.minElo = c.minElo;
        m->paraRecord.minGameLength = c.minLength;
        // Added to the flags the maker already has, so its default options stay in force.
        m->paraRecord.optionFlag |= c.options;
        // The run succeeds even where the filters leave no game at all.
        ASSERT_TRUE(m->createBook());
        // When no game got in, the start position has no node and wdl stays empty, which is what
        // the table's empty string stands for.
        const zolv::BookNode* root = m->node("");
        std::string wdl;
        if (root) {
            int w = 0, d = 0, l = 0;
            for (const auto& mv : root->moves) w += mv.win, d += mv.draw, l += mv.loss;
            wdl = std::to_string(w) + "/" + std::to_string(d) + "/" + std::to_string(l);
        }
        EXPECT_EQ(wdl, c.wdl);
        EXPECT_EQ(m->skippedGames.load(), c.skipped);
        EXPECT_EQ(m->errorCount(), c.errors);
    }
}

TEST_F(MakerTest, DepthAndRandomPliesBoundThePositionsOfAGame)
{
    const std::string pgn = dir.file("long.pgn");
    // The second game has exactly the 8 plies set below as the minimum, so it also shows that a
    // game at the limit is kept.
    makerWrite(pgn, makerWon(makerRuy40, "1-0") + makerWon("1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7", "0-1"));
    // A depth of 10 gives 11 positions, counting the start. For EPD and PGN the 2 random plies are
    // added, which makes 13. The 8-ply game brings 7 more besides the shared start, so 20 and 18
    // nodes are expected.
    const std::pair<int, size_t> cases[] = {
        {zolv::BookMaker::epdOutput, 13 + 7}, {zolv::BookMaker::pgnOutput, 13 + 7},
        {zolv::BookMaker::zlvOutput, 11 + 7}, {zolv::BookMaker::polyglotOutput, 11 + 7}};
    // Indexed by the output type, so the order must follow the values of those constants.
    const char* names[] = {"a.zlv.db3", "a.bin", "a.pgn", "a.epd"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        auto m = maker({pgn}, dir.file(names[c.first]), c.first);
        m->paraRecord.bookMaxPly = 10;
        m->paraRecord.bookRandomPly = 2;
        m->paraRecord.minGameLength = 8;
        ASSERT_TRUE(m->createBook());
        // The 8-ply game adds all its 8 positions, the start shared with the other.
        EXPECT_EQ(m->captured.size(), c.second);
    }
}

TEST_F(MakerTest, TranspositionsShareANodeAndCountsAreFromWhitesSide)
{
    const std::string pgn = dir.file("tr.pgn");
    makerWrite(pgn, makerWon("1. e4 e5 2. Nf3 Nc6 3. Bb5", "0-1") + makerWon("1. Nf3 Nc6 2. e4 e5 3. Bb5", "0-1"));
    auto m = maker({pgn}, dir.file("tr.zlv.db3"), zolv::BookMaker::zlvOutput);
    ASSERT_TRUE(m->createBook());
    // Five positions are played from in each game, and the start and the one before Bb5 are
    // common: 5 + 5 - 2 = 8.
    EXPECT_EQ(m->captured.size(), 8u);
    // The second game reaches this position by the double step e7-e5. No white pawn can take en
    // passant there, so no such square enters the key or the EPD and the two orders meet.
    const zolv::BookNode* shared = m->node("1. e4 e5 2. Nf3 Nc6");
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(shared->moves.size(), 1u);
    EXPECT_EQ(shared->moves[0].loss, 2);
    EXPECT_EQ(shared->epd, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
    // A "0-1" game adds to Loss in every row, whoever is to move.
    EXPECT_EQ(sql(dir.file("tr.zlv.db3"), "SELECT COUNT(*) FROM Book WHERE Win<>0 OR Draw<>0 OR Loss<1"), "0\n");
    // One more row than there are nodes, because the start position has two moves, e4 and Nf3, and
    // the other seven have one each.
    EXPECT_EQ(sql(dir.file("tr.zlv.db3"), "SELECT COUNT(*) FROM Book"), "9\n");
}

TEST_F(MakerTest, SideLinesAndCommentsStayOutOfTheTree)
{
    const std::string pgn = dir.file("side.pgn");
    // Nested variations, a NAG, a brace comment and a semicolon comment. The last one runs to the
    // end of its line, so the a6 after the newline still belongs to the game.
    makerWrite(pgn, makerGame("[Result \"1-0\"]",
                              "1. e4 {best by test} e5 (1... c5 2. Nf3 (2. c3) d6) 2. Nf3 $1 Nc6 "
                              "(2... d6 3. d4 (3. Bc4)) 3. Bb5 ; a comment\n a6",
                              "1-0"));
    auto m = maker({pgn}, dir.file("side.epd"), zolv::BookMaker::epdOutput);
    // The limit is exact on purpose: if the semicolon comment swallowed a6, the game would have 5
    // plies and would be dropped whole.
    m->paraRecord.minGameLength = 6;   // the main line has 6 plies
    ASSERT_TRUE(m->createBook());
    EXPECT_EQ(m->captured.size(), 6u);
    ASSERT_NE(m->node("1. e4"), nullptr);
    ASSERT_EQ(m->node("1. e4")->moves.size(), 1u);
    EXPECT_EQ(m->node("1. e4")->moves[0].win, 1);
    EXPECT_EQ(m->node("1. e4 c5"), nullptr);
    EXPECT_EQ(m->node("1. e4 e5 2. Nf3 d6"), nullptr);
    // This node exists because a6 was played from it, so it proves the move after the comment was
    // read.
    const zolv::BookNode* last = m->node("1. e4 e5 2. Nf3 Nc6 3. Bb5");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->epd, "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq -");
}

TEST_F(MakerTest, ZlvBookHoldsItsInfoRowsIndexAndQualifyingMovesOnly)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    const std::string pgn = dir.file("z.pgn");
    std::string games;
    // Counts at the start position: e4 and d4 twice, c4 once, Nf3 three times. With a minimum of
    // 3, e4 e5 and d4 d5 miss by one game.
    for (int i = 0; i < 2; ++i) games += makerWon("1. e4 e5", "1-0") + makerWon("1. d4 d5", "1/2-1/2");
    games += makerWon("1. c4 c5", "0-1");
    for (int i = 0; i < 3; ++i) games += makerWon("1. Nf3 Nf6 2. g3", "1-0");
    makerWrite(pgn, games);
    const std::string book = dir.file("z.zlv.db3");
    auto m = maker({pgn}, book, zolv::BookMaker::zlvOutput);
    m->paraRecord.bookMinRepeat = 3;
    m->paraRecord.bookCreateIndex = true;
    // Quotes of both kinds, a semicolon and SQL text have to arrive in the Info table as plain
    // characters.
    m->paraRecord.desc = "He said \"it's\" ; DROP TABLE Book; --";
    ASSERT_TRUE(m->createBook());

    // typeof shows that numbers such as ItemCount are stored as text too, so a reader must not
    // expect an integer column value.
    EXPECT_EQ(sql(book, "SELECT Name, Value, typeof(Value) FROM Info ORDER BY rowid"),
              "Data Structure Version|0.6|text\nVersion|0.1|text\nLicense|free|text\n"
              "Description|He said \"it's\" ; DROP TABLE Book; --|text\nVariant|standard|text\n"
              "ItemCount|3|text\nType|ZOLV|text\n");
    EXPECT_EQ(sql(book, "SELECT COUNT(*) FROM Book"), "3\n");
    // Indexes that SQLite makes by itself have no SQL text, so the condition leaves just the one
    // created on request.
    EXPECT_EQ(sql(book, "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"), "idx_book_epd\n");
    // The start position has moves of 2, 2, 1 and 3 games: only the 3 is written.
    EXPECT_EQ(sql(book, "SELECT EPD, Move, Active, Win, Draw, Loss, Comment IS NULL FROM Book ORDER BY ID"),
              "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -|g1f3|1|3|0|0|1\n"
              "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq -|g8f6|1|3|0|0|1\n"
              "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq -|g2g3|1|3|0|0|1\n");
    EXPECT_EQ(m->storedItems.load(), 3);
}

TEST_F(MakerTest, ZlvRowsOfABigTreeAreAllWrittenAndAFailedInsertKeepsTheOldBook)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    const std::string book = dir.file("r.zlv.db3");
    auto m = randomZlv(book, 48);
    ASSERT_TRUE(m->createBook());
    // Counted from the tree, not from the file, so the book is checked against an independent
    // figure. With a minimum of one game every move in the tree must become a row.
    int64_t rows = 0, games = 0;
    for (const auto& e : m->captured) {
        rows += static_cast<int64_t>(e.second.moves.size());
        games += e.second.total();
    }
    // Rows for several whole statements and a rest.
    const int batch = zolv::ZlvRowInserter::rowsPerStatement;
    // The 270 moves at most from randomZlv allow this only while a statement takes fewer than 135
    // rows. If rowsPerStatement grows beyond that, the test needs more games.
    ASSERT_GT(rows, 2 * batch);
    // A remainder is needed so that the last, shorter insert is exercised too.
    ASSERT_NE(rows % batch, 0);
    EXPECT_EQ(m->storedItems.load(), rows);
    // Three checks in one: no row is lost, no position and move is written twice, and the summed
    // counts match the tree.
    EXPECT_EQ(sql(book, "SELECT COUNT(*), COUNT(DISTINCT EPD || ' ' || Move), SUM(Win + Draw + Loss) FROM Book"),
              std::to_string(rows) + "|" + std::to_string(rows) + "|" + std::to_string(games) + "\n");
    EXPECT_EQ(sql(book, "SELECT Value FROM Info WHERE Name='ItemCount'"), std::to_string(rows) + "\n");

    // The disk fills while rows go in: the run fails and says so, the old
    // book stays as it was and no build file is left.
    const QByteArray oldSum = makerChecksum(book);
    // Same seed and same path, so a run that went through would replace the book with one of equal
    // content. The limited disk is the one thing that differs.
    auto full = randomZlv(book, 48);
    full->fullDisk = true;
    EXPECT_FALSE(full->createBook());
    ASSERT_FALSE(full->errors.empty());
    EXPECT_NE(full->errors.back().indexOf("Writing the book failed"), -1) << full->errors.back().toStdString();
    EXPECT_EQ(makerChecksum(book), oldSum);
    QDir folder(QString::fromStdString(dir.path()));
    // Hidden files are listed as well, so a build file left under a dotted name would be found.
    EXPECT_TRUE(folder.entryList({"*.building"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(MakerTest, KeyedZlvBookOpensWithItsKeyOnly)
{
    QVG_REQUIRE_PROGRAM("sqlcipher", cipher);
    const std::string book = dir.file("k.zlv.db3");
    auto m = randomZlv(book, 7);
    // The apostrophe checks that the key is quoted properly on its way into SQL; in the shell
    // script below it is doubled.
    m->paraRecord.encryptKey = "it's secret";
    ASSERT_TRUE(m->createBook());
    // More than two full statements' worth of rows, so the inserts of several rows are covered
    // with encryption on.
    ASSERT_GT(m->storedItems.load(), 2 * zolv::ZlvRowInserter::rowsPerStatement);
    const std::string count = "SELECT COUNT(*) FROM Book; SELECT Value FROM Info WHERE Name='ItemCount';";
    const std::string rows = std::to_string(m->storedItems.load()) + "\n";
    // The key has to be set before the first read, so it heads the script. The row count and
    // ItemCount must both print the same number, hence the text twice.
    EXPECT_EQ(makerRun(cipher, {QString::fromStdString(book)}, nullptr, nullptr, "PRAGMA key='it''s secret';\n" + count),
              rows + rows);
    std::string errors;
    // With a wrong key the file can't be read as a database: nothing on standard output and a
    // message among the errors.
    EXPECT_EQ(makerRun(cipher, {QString::fromStdString(book)}, nullptr, &errors, "PRAGMA key='other';\n" + count), "");
    EXPECT_FALSE(errors.empty());
}

TEST_F(MakerTest, PolyglotBookPassesPolyglotAndEqualsMakeBook)
{
    QVG_REQUIRE_PROGRAM("polyglot", polyglot);
    const std::string pgn = dir.file("p.pgn");
    makerWrite(pgn, makerWon("1. e4 e5 2. Nf3 Nc6", "1-0") + makerWon("1. e4 c5 2. Nf3 d6", "1/2-1/2") +
                        makerWon("1. d4 d5 2. c4 e6", "0-1") + makerWon("1. d4 Nf6 2. c4 e6", "1-0") +
                        makerWon("1. e4 e5 2. Bc4 Nf6 3. d3", "1-0") +
                        makerWon("1. d4 d5 (1... Nf6 2. c4) 2. Nf3 (2. c4 e6) 2... Nf6", "1-0"));
    const std::string ours = dir.file("ours.bin");
    const std::string theirs = dir.file("theirs.bin");
    auto m = maker({pgn}, ours, zolv::BookMaker::polyglotOutput);
    // A depth of 3 takes moves from the start and from the positions after 1, 2 and 3 plies, four
    // in all. That is why polyglot gets 4 as its maximum below.
    m->paraRecord.bookMaxPly = 3;
    // Two points for a win and one for a draw is the weighting polyglot itself uses. With other
    // scores the entries would differ in weight.
    m->paraRecord.winScore = 2;
    m->paraRecord.drawScore = 1;
    m->paraRecord.lossScore = 0;
    ASSERT_TRUE(m->createBook());
    int code = -1;
    makerRun(polyglot, {"make-book", "-pgn", QString::fromStdString(pgn), "-bin", QString::fromStdString(theirs),
                        "-max-ply", "4", "-min-game", "1"},
             &code);
    ASSERT_EQ(code, 0);
    // Entry for entry; ours keeps one order for any number of threads.
    EXPECT_EQ(makerEntrySet(ours), makerEntrySet(theirs));
    // Ours in file order: ascending key, then descending weight.
    std::istringstream lines(makerEntries(ours));
    std::string previous;
    for (std::string line; std::getline(lines, line); previous = line) {
        // The first entry has nothing before it to compare with.
        if (previous.empty()) continue;
        const std::string key = line.substr(0, 16), lastKey = previous.substr(0, 16);
        EXPECT_LE(lastKey, key);
        // Digits 20 to 23 are the weight, compared just within one key, since each position starts
        // its own descending run. The four digits between key and weight are the move and have no
        // part in this order.
        if (key == lastKey) { EXPECT_GE(previous.substr(20, 4), line.substr(20, 4)) << line; }
    }

    const std::string info = makerRun(polyglot, {"info-book", "-bin", QString::fromStdString(ours)}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(info.find("Lines for white"), std::string::npos) << info;
    // The start position is in it under its Polyglot key.
    EXPECT_NE(makerEntries(ours).find("\n463b96181691fc9c"), std::string::npos);
}

TEST_F(MakerTest, PolyglotWeightsScaleToSixteenBitsAndTiesPutWinsFirst)
{
    const std::string pgn = dir.file("w.pgn");
    // White to move at the start: e4 won twice, d4 drawn once, c4 lost once.
    makerWrite(pgn, makerWon("1. e4", "1-0") + makerWon("1. e4", "1-0") + makerWon("1. d4", "1/2-1/2") +
                        makerWon("1. c4", "0-1"));
    const std::string book = dir.file("w.bin");
    auto m = maker({pgn}, book, zolv::BookMaker::polyglotOutput);
    // Two wins give e4 a raw weight of 2 x 65535 = 131070, twice what the 16-bit field can hold,
    // so the expected factor is 65535 / 131070 = 0.5.
    m->paraRecord.winScore = 65535;
    m->paraRecord.drawScore = 1;
    m->paraRecord.lossScore = 0;
    ASSERT_TRUE(m->createBook());
    EXPECT_DOUBLE_EQ(m->polyglotScale, 0.5);
    quorvel::BookPolyglot read;
    read.loadData(book);
    const auto root = read.search(makerKeyAfter(""));
    ASSERT_EQ(root.size(), 2u);   // c4 weighs 0: no entry
    EXPECT_EQ(root[0].weight, 65535);
    EXPECT_EQ(root[1].weight, 1);   // 1 x 0.5 truncates to 0, kept as 1

    // Equal weights: the move with more wins comes first.
    makerWrite(pgn, makerWon("1. d4", "1/2-1/2") + makerWon("1. d4", "1/2-1/2") + makerWon("1. e4", "1-0"));
    auto tie = maker({pgn}, book, zolv::BookMaker::polyglotOutput);
    tie->paraRecord.winScore = 2;
    tie->paraRecord.drawScore = 1;
    tie->paraRecord.lossScore = 0;
    ASSERT_TRUE(tie->createBook());
    quorvel::BookPolyglot again;
    again.loadData(book);
    const auto tied = again.search(makerKeyAfter(""));
    ASSERT_EQ(tied.size(), 2u);
    EXPECT_EQ(tied[0].weight, tied[1].weight);
    // Squares are numbered from a8 along the rows, so e4 is 4 x 8 + 4 = 36 and d4 would be 35.
    EXPECT_EQ(tied[0].getMove(nullptr).dest, 36) << "e4 (more wins) first";
}

TEST_F(MakerTest, OneAndEightThreadsWriteEqualBooks)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    const std::string pgn = dir.file("many.pgn");
    std::string games;
    const char* lines[] = {"1. e4 e5 2. Nf3 Nc6 3. Bb5", "1. e4 c5 2. Nf3 d6 3. d4", "1. d4 d5 2. c4 e6 3. Nc3",
                           "1. d4 Nf6 2. c4 g6 3. Nc3", "1. c4 e5 2. Nc3 Nf6 3. g3"};
    const char* results[] = {"1-0", "0-1", "1/2-1/2"};
    // The result changes after every five games, so each of the 5 lines gets each of the 3
    // results: 600 / 15 = 40 games for every pair. The many equal counts make ties, where an order
    // that depended on the threads would show.
    for (int i = 0; i < 600; ++i) games += makerWon(lines[i % 5], results[(i / 5) % 3]);
    // Enough rows for several multi-row inserts.
    games += makerRandomGames(9, 30, 48);
    makerWrite(pgn, games);
    for (int type : {int(zolv::BookMaker::zlvOutput), int(zolv::BookMaker::polyglotOutput)}) {
        const std::string ext = type == zolv::BookMaker::zlvOutput ? ".zlv.db3" : ".bin";
        std::string outputs[2];
        int i = 0;
        for (int cpu : {1, 8}) {
            outputs[i] = dir.file("cpu" + std::to_string(cpu) + ext);
            auto m = maker({pgn}, outputs[i], type);
            m->paraRecord.cpu = cpu;
            ASSERT_TRUE(m->createBook());
            ++i;
        }
        if (type == zolv::BookMaker::zlvOutput) {
            // The dump lists schema and rows as text, so it compares what the books hold,
            // including the order of the rows, and not how the pages lie in the file. A Polyglot
            // file has no such layer and is compared by its bytes.
            EXPECT_EQ(sql(outputs[0], ".dump"), sql(outputs[1], ".dump"));
        } else {
            EXPECT_EQ(makerChecksum(outputs[0]), makerChecksum(outputs[1]));
        }
    }
}

TEST_F(MakerTest, PgnLinesReadCleanlyInTheirLengthWithEcoTagsAndNoDuplicates)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    const std::string eco = "/usr/share/pgn-extract/eco.pgn";
    if (!QFile::exists(QString::fromStdString(eco))) GTEST_SKIP() << "no " << eco;
    for (bool noDup : {false, true}) {
        SCOPED_TRACE(noDup);
        const std::string out = dir.file(noDup ? "nodup.pgn" : "lines.pgn");
        auto m = maker({eco}, out, zolv::BookMaker::pgnOutput);
        // With 2 random plies either way, a line may be 6 to 10 plies long, the bounds checked
        // further down.
        m->paraRecord.bookMaxPly = 8;
        m->paraRecord.bookRandomPly = 2;
        // A game that has no result then counts as a draw instead of adding nothing to the tree.
        m->paraRecord.optionFlag |= kelbo::opt_emptyResultDraw;
        if (noDup) m->paraRecord.optionFlag |= kelbo::opt_bookNoDuplication;
        ASSERT_TRUE(m->createBook());
        ASSERT_GT(m->storedItems.load(), 50);

        int code = -1;
        std::string warnings;
        const std::string copy =
            makerRun(pgnExtract, {"-s", "--plycount", QString::fromStdString(out)}, &code, &warnings);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(warnings.empty()) << warnings.substr(0, 400);
        std::istringstream lines(copy);
        std::string line;
        int games = 0, ecoTags = 0, openingTags = 0;
        while (std::getline(lines, line)) {
            if (line.rfind("[PlyCount \"", 0) == 0) {
                // The tag's opening up to the quote is 11 characters long, and stoi stops at the
                // closing quote.
                const int plies = std::stoi(line.substr(11));
                EXPECT_GE(plies, 6);
                EXPECT_LE(plies, 10);
                ++games;
            }
            // The comparison adds 1 for a line that begins with the tag and 0 otherwise.
            ecoTags += line.rfind("[ECO \"", 0) == 0;
            openingTags += line.rfind("[Opening \"", 0) == 0;
        }
        EXPECT_EQ(games, m->storedItems.load());
        EXPECT_GT(ecoTags, games / 2);
        // The two tags come as a pair, so a line with an ECO code also names its opening.
        EXPECT_EQ(ecoTags, openingTags);

        if (noDup) {
            // Each line ends in a position of its own.
            std::set<std::string> ends;
            int count = 0;
            std::ifstream file(out);
            std::string moves;
            for (std::string text; std::getline(file, text);) {
                // Blank lines and tags are passed over; what is left is move text, which may be
                // wrapped over several lines.
                if (text.empty() || text[0] == '[') continue;
                moves += text + " ";
                // A game is complete when a line ends with its * marker. Until then the pieces are
                // gathered in moves, joined by spaces.
                if (text.size() < 2 || text.compare(text.size() - 2, 2, " *") != 0) continue;
                // Cuts the marker with the space before it and the one just added, three
                // characters, so that bare moves are left to replay.
                moves.resize(moves.size() - 3);
                std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
                b->newGame(std::string());
                quorvel::PgnRecord r;
                r.moves = moves;
                ASSERT_TRUE(b->fromMoveList(r, quorvel::Notation::san, quorvel::moveFormat, 0)) << moves;
                ends.insert(b->getEPD(true, false, false));
                ++count;
                moves.clear();
            }
            EXPECT_EQ(count, m->storedItems.load());
            // Equal numbers mean that no two lines end in the same position.
            EXPECT_EQ(static_cast<int>(ends.size()), count);
        }
    }
}

TEST_F(MakerTest, EpdLinesAreUniqueEndPositions)
{
    const std::string pgn = dir.file("e.pgn");
    // Two move orders to one position: one line.
    makerWrite(pgn, makerWon("1. e4 e5 2. Nf3 Nc6 3. Bb5", "1-0") + makerWon("1. Nf3 Nc6 2. e4 e5 3. Bb5", "1-0"));
    const std::string out = dir.file("e.epd");
    auto m = maker({pgn}, out, zolv::BookMaker::epdOutput);
    // After 4 plies both games stand in the same position, before Bb5, so the depth limit makes
    // them end together.
    m->paraRecord.bookMaxPly = 4;
    ASSERT_TRUE(m->createBook());
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
}

TEST_F(MakerTest, BadOutputsAndInputsLeaveTheOldBook)
{
    const std::string pgn = dir.file("in.pgn");
    makerWrite(pgn, makerWon("1. e4 e5 2. Nf3", "1-0"));
    const std::string old = dir.file("old.pgn");
    makerWrite(old, "OLD BOOK\n");
    // Checksums from before the runs. In some cases the output is the input file itself, so that
    // file is watched as well as the old book.
    const QByteArray oldSum = makerChecksum(old);
    const QByteArray inputSum = makerChecksum(pgn);
    QFile::link(QString::fromStdString(pgn), QString::fromStdString(dir.file("link.pgn")));
    makerWrite(dir.file("notadb.db3"), "not a database at all\n");
    // A plain file used as a folder below. A path through it can't be created by any user, while
    // missing write permission would not stop root.
    makerWrite(dir.file("afile"), "x");

    struct Case {
        const char* name;
        std::string input;
        std::string output;
        int type;
        int repeat;
        const char* error;
    } const cases[] = {
        {"output is the input", pgn, pgn, zolv::BookMaker::pgnOutput, 1, "is an input"},
        {"output is the input by a symlink", pgn, dir.file("link.pgn"), zolv::BookMaker::pgnOutput, 1, "is an input"},
        {"input by a symlink onto the output", dir.file("link.pgn"), pgn, zolv::BookMaker::epdOutput, 1, "is an input"},
        {"unwritable folder", pgn, dir.file("afile") + "/book.pgn", zolv::BookMaker::pgnOutput, 1, "Cannot write"},
        {"non-database .db3", dir.file("notadb.db3"), old, zolv::BookMaker::pgnOutput, 1, "Cannot open"},
        {"missing input", dir.file("none.pgn"), old, zolv::BookMaker::pgnOutput, 1, "Cannot read"},
        {"empty Polyglot book", pgn, old, zolv::BookMaker::polyglotOutput, 9, "no Polyglot book"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = maker({c.input}, c.output, c.type);
        m->paraRecord.bookMinRepeat = c.repeat;
        EXPECT_FALSE(m->createBook());
        ASSERT_FALSE(m->errors.empty());
        // The last error is the one that explains the failure; the whole text is printed when it
        // doesn't match.
        EXPECT_NE(m->errors.back().indexOf(c.error), -1) << m->errors.back().toStdString();
        EXPECT_EQ(makerChecksum(old), oldSum);
        EXPECT_EQ(makerChecksum(pgn), inputSum);
    }
    QDir folder(QString::fromStdString(dir.path()));
    // One look after the loop covers all the failed runs, since they share the folder.
    EXPECT_TRUE(folder.entryList({"*.building", "*.tmp"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(MakerTest, DamagedGamesAreCountedAndTheRestIsUsed)
{
    const std::string pgn = dir.file("damaged.pgn");
    // The second game has an illegal king move and the third a comment that never ends. The last
    // game stands behind both, so reading must find its way back to a game start.
    makerWrite(pgn, makerWon("1. e4 e5 2. Nf3", "1-0") + makerWon("1. e4 e5 2. Ke3 Nc6", "1-0") +
                        "[Event \"cut\"]\n[Result \"1-0\"]\n\n1. d4 {never closed\n\n" +
                        makerWon("1. d4 d5 2. c4", "0-1"));
    auto m = maker({pgn}, dir.file("damaged.epd"), zolv::BookMaker::epdOutput);
    ASSERT_TRUE(m->createBook());
    EXPECT_GE(m->errorCount(), 1);
    const zolv::BookNode* root = m->node("");
    ASSERT_NE(root, nullptr);
    // A lower bound, because the two sound games must be there, while the legal first moves of the
    // damaged ones may or may not count.
    EXPECT_GE(root->total(), 2);
    // White's c4 in the last game is what makes this node, so it shows that the game after the
    // open comment was read.
    EXPECT_NE(m->node("1. d4 d5"), nullptr);
    EXPECT_NE(m->node("1. e4 e5"), nullptr);
}

TEST_F(MakerTest, GameDatabasesAreReadAndOnlyStandardOnesAccepted)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    const std::string pgn = dir.file("db.pgn");
    makerWrite(pgn, makerWon("1. e4 e5 2. Nf3 Nc6", "1-0") + makerWon("1. e4 c5 2. Nf3", "0-1") +
                        makerWon("1. d4 d5", "1/2-1/2"));
    const std::string db = dir.file("games.kelbo.db3");
    {
        // The block ends the builder before the database is opened again for reading.
        kelbo::Builder b;
        b.paraRecord.inputPaths = QStringList{QString::fromStdString(pgn)};
        b.paraRecord.outputPaths = QStringList{QString::fromStdString(db)};
        b.paraRecord.cpu = 2;
        b.isRunning = true;
        b.createDb_KELBO();
    }
    ASSERT_TRUE(QFile::exists(QString::fromStdString(db)));
    const std::string book = dir.file("db.zlv.db3");
    auto m = maker({db}, book, zolv::BookMaker::zlvOutput);
    ASSERT_TRUE(m->createBook()) << (m->errors.empty() ? "" : m->errors.back().toStdString());
    const zolv::BookNode* root = m->node("");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->total(), 3);
    EXPECT_EQ(m->gameCount.load(), 3);
    // One win and one loss with e4 stay apart in their columns even though the games split at
    // Black's first move.
    EXPECT_EQ(sql(book, "SELECT Win, Draw, Loss FROM Book WHERE Move='e2e4'"), "1|0|1\n");

    // A database of another variant is refused; the book stays as it was.
    sql(db, "DELETE FROM Info WHERE Name='Variant'; INSERT INTO Info (Name, Value) VALUES ('Variant', 'chess960');");
    const QByteArray bookSum = makerChecksum(book);
    auto refused = maker({db}, book, zolv::BookMaker::zlvOutput);
    EXPECT_FALSE(refused->createBook());
    ASSERT_FALSE(refused->errors.empty());
    EXPECT_NE(refused->errors.back().indexOf("standard"), -1);
    EXPECT_EQ(makerChecksum(book), bookSum);
}

// The maker that notes which keys it was asked to keep.
class MakerKeyNotes : public MakerCapture {
public:
    // Path and key of each request in call order. The base method is not called, so the test keeps
    // no key outside this object.
    std::vector<std::pair<QString, QString>> stored;
    void storeInputKey(const QString& path, const QString& key) override { stored.emplace_back(path, key); }
};

TEST_F(MakerTest, KeyedDatabaseNeedsItsKeyAndOnlyAnOpenedOneIsKept)
{
    const std::string pgn = dir.file("k.pgn");
    makerWrite(pgn, makerWon("1. e4 e5 2. Nf3 Nc6", "1-0") + makerWon("1. d4 d5", "0-1"));
    const QString db = QString::fromStdString(dir.file("keyed.kelbo.db3"));
    {
        kelbo::Builder b;
        b.paraRecord.inputPaths = QStringList{QString::fromStdString(pgn)};
        b.paraRecord.outputPaths = QStringList{db};
        b.paraRecord.encryptKey = "right key";
        b.paraRecord.cpu = 2;
        b.isRunning = true;
        b.createDb_KELBO();
    }
    const std::string book = dir.file("k.epd");
    makerWrite(book, "OLD\n");
    const QByteArray old = makerChecksum(book);

    // Builds the maker by hand because maker() returns another class. The two runs differ in
    // nothing but the key.
    auto setup = [&](const QString& key) {
        auto m = std::make_unique<MakerKeyNotes>();
        m->paraRecord.inputPaths << db;
        m->paraRecord.outputPaths << QString::fromStdString(book);
        m->outputType = zolv::BookMaker::epdOutput;
        m->paraRecord.bookMaxPly = 2;
        m->paraRecord.cpu = 2;
        // The flag beside the key is the same in both runs, so whether a key is handed to
        // storeInputKey depends on the database having opened.
        m->inputKeys.insert(db, {key, true});
        m->isRunning = true;
        return m;
    };
    auto wrong = setup("wrong key");
    EXPECT_FALSE(wrong->createBook());
    // A key that failed to open its database must not be kept, or it would be offered again later.
    EXPECT_TRUE(wrong->stored.empty());
    EXPECT_EQ(makerChecksum(book), old);

    auto right = setup("right key");
    ASSERT_TRUE(right->createBook());
    ASSERT_EQ(right->stored.size(), 1u);
    EXPECT_EQ(right->stored[0].second, "right key");
    EXPECT_EQ(right->gameCount.load(), 2);
    // The file has really been replaced, so the unchanged checksum after the wrong key was not
    // just a run that writes the same text.
    EXPECT_NE(makerChecksum(book), old);
}

}  // namespace

TEST_F(MakerTest, CastlingPromotionsAndEnPassantGoInAsPolyglotAndZlvRows)
{
    QVG_REQUIRE_PROGRAM("polyglot", polyglot);
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    const std::string pgn = dir.file("s.pgn");
    // Between them the games castle on both sides for both colours, take en passant and promote to
    // a queen and to a knight. The two games that must stay out come last, because the cut for
    // plain.pgn below drops everything from the first of them on.
    makerWrite(pgn,
               makerWon("1. e4 Nf6 2. e5 d5 3. exd6 Qxd6 4. d4 Bf5 5. Nc3 Nc6 6. Be3 O-O-O 7. Qd2 e5 8. O-O-O", "1-0") +
                   makerWon("1. e4 Nf6 2. e5 d5 3. exd6 cxd6 4. Nf3 g6 5. Bc4 Bg7 6. O-O O-O", "1/2-1/2") +
                   makerWon("1. h4 g5 2. hxg5 h6 3. gxh6 Bg7 4. hxg7 Nf6 5. gxh8=Q+ Ng8", "0-1") +
                   makerWon("1. h4 g5 2. hxg5 h6 3. gxh6 Bg7 4. hxg7 Nf6 5. gxh8=N", "1/2-1/2") +
                   // Neither a set-up position nor Chess960 goes in.
                   makerGame("[Event \"?\"]\n[Result \"1-0\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]",
                             "1. O-O", "1-0") +
                   makerGame("[Event \"?\"]\n[Result \"1-0\"]\n[Variant \"chess 960\"]", "1. e4 e5", "1-0"));
    const std::string plain = dir.file("plain.pgn");
    {
        // Polyglot's own book from the standard games only.
        std::ifstream in(pgn, std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being read as a
        // function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The search text includes the SetUp tag, as the Event and Result lines before it also
        // open an ordinary won game.
        makerWrite(plain, text.substr(0, text.find("[Event \"?\"]\n[Result \"1-0\"]\n[SetUp")));
    }
    const std::string ours = dir.file("ours.bin");
    const std::string theirs = dir.file("theirs.bin");
    auto m = maker({pgn}, ours, zolv::BookMaker::polyglotOutput);
    m->paraRecord.winScore = 2;
    m->paraRecord.drawScore = 1;
    m->paraRecord.lossScore = 0;
    ASSERT_TRUE(m->createBook());
    int code = -1;
    // Forty plies is more than the longest game here, which has 15, so neither program cuts a line
    // short.
    makerRun(polyglot, {"make-book", "-pgn", QString::fromStdString(plain), "-bin", QString::fromStdString(theirs),
                        "-max-ply", "40", "-min-game", "1"},
             &code);
    ASSERT_EQ(code, 0);
    // Castling is the delicate part: Polyglot codes it as the king taking its own rook, unlike the
    // ZLV rows below, which give the king's two-square step.
    EXPECT_EQ(makerEntrySet(ours), makerEntrySet(theirs));

    const std::string book = dir.file("s.zlv.db3");
    ASSERT_TRUE(maker({pgn}, book, zolv::BookMaker::zlvOutput)->createBook());
    // 46 plies, of which the two pairs of games share 5 and 8.
    EXPECT_EQ(sql(book, "SELECT COUNT(*), SUM(Win), SUM(Draw), SUM(Loss) FROM Book"), "33|15|21|10\n");
    // The en passant capture belongs to both of the first two games, so its row has a win and a
    // draw. The two promotions start from one position and stay separate rows, told apart by the
    // piece letter at the end of the move.
    EXPECT_EQ(sql(book, "SELECT EPD, Move, Win, Draw, Loss FROM Book WHERE Move IN "
                        "('e5d6', 'e8c8', 'e1c1', 'e8g8', 'e1g1', 'g7h8q', 'g7h8n') ORDER BY Move, EPD"),
              "2kr1b1r/ppp2ppp/2nq1n2/4pb2/3P4/2N1B3/PPPQ1PPP/R3KBNR w KQ -|e1c1|1|0|0\n"
              "rnbqk2r/pp2ppbp/3p1np1/8/2B5/5N2/PPPP1PPP/RNBQK2R w KQkq -|e1g1|0|1|0\n"
              "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6|e5d6|1|1|0\n"
              "r3kb1r/ppp1pppp/2nq1n2/5b2/3P4/2N1B3/PPP2PPP/R2QKBNR b KQkq -|e8c8|1|0|0\n"
              "rnbqk2r/pp2ppbp/3p1np1/8/2B5/5N2/PPPP1PPP/RNBQ1RK1 b kq -|e8g8|0|1|0\n"
              "rnbqk2r/ppppppP1/5n2/8/8/8/PPPPPPP1/RNBQKBNR w KQkq -|g7h8n|0|1|0\n"
              "rnbqk2r/ppppppP1/5n2/8/8/8/PPPPPPP1/RNBQKBNR w KQkq -|g7h8q|0|0|1\n");
}
