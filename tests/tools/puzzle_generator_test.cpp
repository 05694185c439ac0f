// The puzzle generator over the scripted table engine: the four source
// kinds, both outputs (checked with the sqlite3 shell), the statistics line,
// restarts, pausing, stopping, bad input and other tools' engines.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/analysers/analyser.h"
#include "gamedb/builder.h"
#include "puzzle_fixture.h"
#include "tools/puzzle/puzzlegenerator.h"

using namespace puzzletest;

namespace {

// The tests put small input files in a temporary folder, run the generator over them with a
// scripted engine, and judge the run by what it leaves behind: output lines, messages, counters
// and the engine's log. The fixture loads a table that answers "*" with a +400 line, so by default
// a game holding just this position gives one puzzle and stored puzzles can be counted against
// games. A test that wants other answers rewrites the table before it calls start(). Progress
// depends on the event loop, which waitUntil runs, so a test has to wait through it and not simply
// sleep.
const char* const puzzleFen = "2r1k2r/1P6/8/3pP1p1/n7/8/8/R3K2R w KQk d6 0 1";
// Two output lines in one string, which block() passes on as they are. The depth of 3 matches the
// depthMin and depthMax that param() sets.
const char* const acceptingAnswer = "info depth 3 multipv 1 score cp 400 pv a1b1 e8d8\nbestmove a1b1";

// One game per result: the puzzle position and no moves.
std::string pgnOf(const std::vector<std::string>& results)
{
    std::string text;
    for (const std::string& r : results) {
        // The SetUp and FEN tags make the game start from puzzleFen, and the result token is its
        // whole move text, so each game has exactly one position.
        text += "[Event \"e\"]\n[White \"w\"]\n[Black \"b\"]\n[Result \"" + r + "\"]\n[SetUp \"1\"]\n[FEN \"" +
                puzzleFen + "\"]\n\n" + r + "\n\n";
    }
    return text;
}

// Replaces what the file held. The stream closes on return, so the text is on disk before a
// generator opens the file.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

// A file that cannot be opened reads as an empty string, so callers check the content and not a
// separate error.
std::string readText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the sqlite3 shell on the database and returns its trimmed standard output. SQL errors go to
// standard error and are not returned, so a failed query shows as missing text. "<timeout>" also
// comes back when the shell could not be started.
QString sqlite(const std::string& db, const QString& sql)
{
    QProcess p;
    p.start("sqlite3", {QString::fromStdString(db), sql});
    if (!p.waitForFinished(20000)) return "<timeout>";
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class QuietBuilder : public kelbo::Builder {
public:
    void showMessage(const QString&, MsgType) override {}
};

// Builds the database on the calling thread, setting isRunning by hand around the direct call.
// True says only that the file exists, not that every game went in. The skipDraw case further down
// needs record ids in PGN order: {"1", "3"} is right only if the draw is record 2.
bool buildGameDb(const std::string& pgn, const std::string& db, const QString& key = QString())
{
    QuietBuilder b;
    b.paraRecord.setupFromSettingsString("");
    b.paraRecord.cpu = 1;
    b.paraRecord.inputPaths = QStringList{QString::fromStdString(pgn)};
    b.paraRecord.outputPaths = QStringList{QString::fromStdString(db)};
    b.paraRecord.encryptKey = key;
    b.isRunning = true;
    b.createDb_KELBO();
    b.isRunning = false;
    return QFile::exists(QString::fromStdString(db));
}

class PuzzleGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to be there first, since waitUntil processes its events.
        qvgtest::ensureGuiApp();
        engine = std::make_unique<TableEngine>("puzzle-gen-engine", dir);
        engine->write(block("*", {acceptingAnswer}));
        makeGenerator();
    }
    void TearDown() override
    {
        // The generator goes before the engine, whose destructor removes the configuration the
        // generator runs on. Resetting it here also means it goes while mutex and messages still
        // exist; left to the destructor, those two would be destroyed first, although messageFunc
        // uses them.
        generator.reset();
        engine.reset();
    }
    void makeGenerator()
    {
        generator = std::make_unique<PuzzleGenerator>();
        // Takes the same lock as messageCopy(), so a message may arrive on another thread while a
        // test reads the list.
        generator->messageFunc = [this](const QString& text, MsgType) {
            std::lock_guard<std::mutex> guard(mutex);
            messages << text;
        };
    }
    // Settings under which puzzleFen passes: its 11 pieces lie within 2 to 32. Fields not set
    // here, such as skipDraw, skip1st and restart, keep the defaults of PuzzleParam, and tests
    // change them on the returned copy.
    PuzzleParam param(const std::string& input, const std::string& output)
    {
        PuzzleParam p;
        p.purpose = 0;
        p.pieceMin = 2;
        p.pieceMax = 32;
        p.depthMin = 3;
        p.depthMax = 3;
        p.sacrifice = false;
        p.inputPath = QString::fromStdString(input);
        p.outputPath = QString::fromStdString(output);
        p.engineName = QString::fromStdString(engine->engineName);
        p.concurrency = 2;
        return p;
    }
    // Starts the run and waits for its end.
    bool runToEnd(const PuzzleParam& p)
    {
        // Connected before start(), so even a run that ends at once is counted. It is made anew
        // for each call, so an earlier run on the same generator does not count.
        FinishCounter<PuzzleGenerator> finished(generator.get());
        if (!generator->start(p)) {
            ADD_FAILURE() << "start: " << generator->lastError().toStdString();
            return false;
        }
        // True means only that the finished signal came within a minute. A run that failed can end
        // that way too, so callers still check the counters or the output.
        return waitUntil([&] { return finished.value() > 0; }, 60000);
    }
    QStringList messageCopy()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return messages;
    }

    // Declared first and so destroyed last, after the engine and generator that use files in it.
    qvgtest::TempDir dir;
    std::unique_ptr<TableEngine> engine;
    std::unique_ptr<PuzzleGenerator> generator;
    std::mutex mutex;
    QStringList messages;
};

TEST_F(PuzzleGeneratorTest, DefaultQueries)
{
    // The mixed-case name shows that the ending is matched without regard to case. A PGN path gets
    // the same query as a game database.
    EXPECT_EQ(PuzzleGenerator::getDefaultQuery("a/b.EPD.db3"), "SELECT * FROM EPD");
    EXPECT_EQ(PuzzleGenerator::getDefaultQuery("a/b.kelbo.db3"), "SELECT * FROM Games");
    EXPECT_EQ(PuzzleGenerator::getDefaultQuery("a/b.pgn"), "SELECT * FROM Games");
}

TEST_F(PuzzleGeneratorTest, EverySourceKindWithSkipDrawOnDatabasesOnly)
{
    // The draw stands second, so skipping draws must take out exactly id 2.
    const std::vector<std::string> results = {"1-0", "1/2-1/2", "0-1", "*"};
    const std::string pgn = dir.file("games.pgn");
    writeText(pgn, pgnOf(results));
    const std::string kelbo = dir.file("games.kelbo.db3");
    ASSERT_TRUE(buildGameDb(pgn, kelbo));
    const std::string epd = dir.file("positions.epd");
    // Three equal positions: duplicates are not merged, and each line gets its own id.
    writeText(epd, std::string(puzzleFen) + "\n" + puzzleFen + "\n" + puzzleFen + "\n");
    const std::string epdDb = dir.file("positions.epd.db3");
    // The ids 5 and 9 leave gaps on purpose of the check: a running count would give 1 and 2, so
    // the expected ids can come only from the EID column. The one arg() call fills both places
    // marked %1.
    sqlite(epdDb, QString("CREATE TABLE Info (Name TEXT UNIQUE NOT NULL, Value TEXT);"
                          "INSERT INTO Info VALUES ('Type','EPD');"
                          "CREATE TABLE EPD (EID INTEGER PRIMARY KEY AUTOINCREMENT, EPD TEXT);"
                          "INSERT INTO EPD (EID, EPD) VALUES (5,'%1'),(9,'%1');")
                      .arg(puzzleFen));

    const struct {
        std::string input;
        bool skipDraw;
        std::vector<std::string> ids;
    } cases[] = {
        {pgn, false, {"1", "2", "3", "4"}},
        {pgn, true, {"1", "2", "3", "4"}},
        {kelbo, false, {"1", "2", "3", "4"}},
        {kelbo, true, {"1", "3"}},
        {epd, true, {"1", "2", "3"}},
        {epdDb, true, {"5", "9"}},
    };
    int run = 0;
    for (const auto& c : cases) {
        // A new file for each run, because text output is appended and ids of the run before would
        // otherwise be read again.
        const std::string out = dir.file("out" + std::to_string(++run) + ".epd");
        PuzzleParam p = param(c.input, out);
        p.skipDraw = c.skipDraw;
        ASSERT_TRUE(runToEnd(p)) << c.input;
        std::vector<std::string> ids;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);) {
            // The prefix ends after the en passant square, as an EPD line does not carry the "0 1"
            // move counters of the FEN.
            EXPECT_EQ(line.rfind("2r1k2r/1P6/8/3pP1p1/n7/8/8/R3K2R w KQk d6 ", 0), 0u) << line;
            const size_t at = line.find("id \"");
            ASSERT_NE(at, std::string::npos) << line;
            // Skips the four characters of id " and reads up to the closing quote. With at = 10
            // and an id of 12, the text starts at 14, the quote is at 16 and the length is 2.
            ids.push_back(line.substr(at + 4, line.find('"', at + 4) - at - 4));
        }
        // Two engines may store their puzzles in either order. The ids are sorted as text, which
        // equals number order only while they have one digit.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids) << c.input << " skipDraw " << c.skipDraw;
        // The same generator does all six runs, so this also checks that the count starts again at
        // each start().
        EXPECT_EQ(generator->storedCount(), static_cast<int>(c.ids.size()));
    }
}

TEST_F(PuzzleGeneratorTest, StatisticsLineAtTheFirstSixteenGamesThenEverySixteenth)
{
    std::string text;
    for (int i = 0; i < 50; i++) text += std::string(puzzleFen) + "\n";
    const std::string epd = dir.file("fifty.epd");
    writeText(epd, text);
    ASSERT_TRUE(runToEnd(param(epd, dir.file("out.epd"))));
    std::vector<int> counts;
    QString last;
    for (const QString& line : messageCopy()) {
        // Split at spaces, "Generating: #games: 16, ..." has "16," as field 2, and dropping the
        // comma leaves 16.
        if (line.startsWith("Generating: #games: ")) counts.push_back(line.section(' ', 2, 2).remove(',').toInt());
        last = line;
    }
    // Gives 0, 1 to 16, 32 and 48. The total of 50 is no multiple of 16, so it appears only in the
    // closing line, which has to be the last message of all.
    std::vector<int> expected = {0};
    for (int i = 1; i <= 16; i++) expected.push_back(i);
    expected.push_back(32);
    expected.push_back(48);
    EXPECT_EQ(counts, expected);
    EXPECT_TRUE(last.startsWith("Stopped: #games: 50, positions: 50, #founds: 50, elapse: ")) << last.toStdString();
}

TEST_F(PuzzleGeneratorTest, ALongLastGameOnMoreEnginesGivesThePuzzlesOfOne)
{
    // One game of twenty plies: with two engines the idle one takes over
    // the later half of it.
    const std::vector<std::string> moves = {"h1h2", "a4b2", "h2h3", "h8h7", "a1a2", "h7h6", "a2a3",
                                            "h6g6", "h3h2", "b2c4", "a3a4", "c4b6", "a4a5", "b6c4",
                                            "a5a6", "c4b2", "h2h3", "g6g7", "h3h2", "g7g8"};
    // The same twenty plies as in moves. The generator plays this text while the table keys come
    // from the coordinate list, so change both together, or the keys match no position and the "*"
    // block answers instead.
    const std::string san = "1. Rh2 Nb2 2. Rh3 Rh7 3. Ra2 Rh6 4. R2a3 Rg6 5. Rh2 Nc4 6. Ra4 Nb6 7. Ra5 Nc4 "
                            "8. Ra6 Nb2 9. Rh3 Rg7 10. Rh2 Rg8";
    const std::string pgn = dir.file("long.pgn");
    writeText(pgn, std::string("[Event \"e\"]\n[White \"w\"]\n[Black \"b\"]\n[Result \"*\"]\n[SetUp \"1\"]\n"
                               "[FEN \"") + puzzleFen + "\"]\n\n" + san + " *\n\n");
    std::string table;
    // Ply 4 lies in the first half of the game, 13 and 17 in the later one, so with two engines
    // both parts hold puzzles.
    for (int ply : {4, 13, 17}) {
        const std::vector<std::string> before(moves.begin(), moves.begin() + ply);
        // White moves first, so after an even number of plies White is to move and the line starts
        // with e1f1; after an odd number it is Black's e8d8. The first four characters serve as
        // bestmove.
        const std::string pv = ply % 2 ? "e8d8 e1f1" : "e1f1 e8d8";
        table += block(positionKey(puzzleFen, before),
                       {"info depth 3 multipv 1 score cp 400 pv " + pv + "\nbestmove " + pv.substr(0, 4)});
    }
    // Every position without a block of its own gets a score of 10, from which no puzzle is
    // expected.
    engine->write(table + block("*", {"info depth 3 multipv 1 score cp 10 pv e1f1\nbestmove e1f1"}));

    for (bool skip : {true, false}) {
        std::vector<std::string> outputs;
        for (int engines : {1, 2}) {
            const std::string out = dir.file("long-" + std::to_string(skip) + std::to_string(engines) + ".epd");
            PuzzleParam p = param(pgn, out);
            p.skip1st = skip;
            p.concurrency = engines;
            ASSERT_TRUE(runToEnd(p));
            // Twenty plies plus the start position. Two engines must reach the same 21, so no
            // position is counted twice or left out where the game is split.
            EXPECT_EQ(generator->positionCount(), 21);
            std::vector<std::string> lines;
            std::ifstream in(out);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            std::sort(lines.begin(), lines.end());
            // With skip1st one of the three puzzles is left. The comparison below demands the same
            // one from two engines, even if the later half is done first.
            EXPECT_EQ(lines.size(), skip ? 1u : 3u) << engines << " engines";
            std::string text;
            for (const std::string& line : lines) text += line + "\n";
            outputs.push_back(text);
            EXPECT_EQ(generator->storedCount(), static_cast<int>(lines.size()));
        }
        EXPECT_EQ(outputs[0], outputs[1]) << "skip1st " << skip;
    }
}

TEST_F(PuzzleGeneratorTest, TextOutputAppendsWhateverTheCaseOfItsExtension)
{
    const std::string epd = dir.file("two.epd");
    writeText(epd, std::string(puzzleFen) + "\n" + puzzleFen + "\n");
    const std::string out = dir.file("Out.EPD");
    ASSERT_TRUE(runToEnd(param(epd, out)));
    // The second run adds its two lines to the first two, hence four line ends.
    ASSERT_TRUE(runToEnd(param(epd, out)));
    const std::string text = readText(out);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
}

// An output file whose last line has no line end keeps that line whole:
// the first puzzle went on the same line.
TEST_F(PuzzleGeneratorTest, TextOutputKeepsALastLineWithoutLineEnd)
{
    const std::string epd = dir.file("one.epd");
    writeText(epd, std::string(puzzleFen) + "\n");
    const std::string out = dir.file("mine.epd");
    const std::string mine = std::string(puzzleFen) + " bm Qd1+; id \"mine\";";
    writeText(out, mine);
    ASSERT_TRUE(runToEnd(param(epd, out)));
    const std::string text = readText(out);
    // Without a stored puzzle the file would still be just the old line, so this tells that case
    // apart from a damaged line.
    ASSERT_GT(text.size(), mine.size() + 1) << "no puzzle stored";
    EXPECT_EQ(text.substr(0, mine.size() + 1), mine + "\n") << text;
    // One line end closes the old line, the other the new puzzle.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

TEST_F(PuzzleGeneratorTest, DatabaseOutputHasItsCountTypedColumnsAndBothComments)
{
    const std::string pgn = dir.file("lost.pgn");
    // White is to move and gets +400, so in the 0-1 games the side with the winning line lost,
    // which brings the comment. The 1-0 game has none.
    writeText(pgn, pgnOf({"0-1", "1-0", "0-1"}));
    const std::string db = dir.file("out.epd.db3");
    // Two runs: the second makes the database anew.
    ASSERT_TRUE(runToEnd(param(pgn, db)));
    ASSERT_TRUE(runToEnd(param(pgn, db)));
    // Three and not six: unlike text output, a database is not added to by a second run.
    EXPECT_EQ(sqlite(db, "SELECT Value FROM Info WHERE Name='EPDCount'"), "3");
    EXPECT_EQ(sqlite(db, "SELECT count(*) FROM EPD"), "3");
    EXPECT_EQ(sqlite(db, "SELECT Value FROM Info WHERE Name='Description'"), "Created Puzzles");
    const QString columns = sqlite(db, "SELECT name||':'||type FROM pragma_table_info('EPD')").split('\n').join(",");
    EXPECT_TRUE(columns.contains("ce:INTEGER")) << columns.toStdString();
    EXPECT_TRUE(columns.contains("c0:TEXT")) << columns.toStdString();
    EXPECT_TRUE(columns.contains("c1:TEXT")) << columns.toStdString();
    // In the table c0 holds the game id and c1 the comment. Joining with a NULL gives NULL in
    // SQLite, so without ifnull the whole row of game 2 would be blank.
    EXPECT_EQ(sqlite(db, "SELECT c0||'|'||ifnull(c1,'-')||'|'||ce||'|'||pv FROM EPD ORDER BY c0").split('\n').join(","),
              "1|The mate missed, result 0-1|400|a1b1 e8d8,2|-|400|a1b1 e8d8,"
              "3|The mate missed, result 0-1|400|a1b1 e8d8");
    // The EPD text keeps the comment under its own name.
    EXPECT_TRUE(sqlite(db, "SELECT EPD FROM EPD WHERE c0='1'").contains("c0 \"The mate missed, result 0-1\";"));
}

TEST_F(PuzzleGeneratorTest, RestartGivesEveryGameAFreshEngine)
{
    const std::string epd = dir.file("four.epd");
    writeText(epd, std::string(puzzleFen) + "\n" + puzzleFen + "\n" + puzzleFen + "\n" + puzzleFen + "\n");
    PuzzleParam p = param(epd, dir.file("out.epd"));
    p.restart = true;
    // All processes write to the same log. With one engine at a time their parts follow each other
    // and "uci" can serve as the divider.
    p.concurrency = 1;
    ASSERT_TRUE(runToEnd(p));
    EXPECT_EQ(generator->storedCount(), 4);
    // One search per engine process: each begins its part of the log with
    // "uci" (one more may start that gets no game).
    std::vector<int> searchesPerProcess;
    // A log of uci, go four times over and one more uci gives 1, 1, 1, 1, 0: four ones and 5 - 4 =
    // 1 zero. A process that searched twice would break both counts.
    for (const std::string& line : engine->readLines()) {
        if (line == "uci") searchesPerProcess.push_back(0);
        if (line.rfind("go", 0) == 0 && !searchesPerProcess.empty()) searchesPerProcess.back()++;
    }
    EXPECT_EQ(std::count(searchesPerProcess.begin(), searchesPerProcess.end(), 1), 4);
    EXPECT_EQ(std::count(searchesPerProcess.begin(), searchesPerProcess.end(), 0),
              static_cast<long>(searchesPerProcess.size()) - 4);
    EXPECT_EQ(generator->restartCount(), 4);
}

TEST_F(PuzzleGeneratorTest, ConcurrencyZeroPausesAndRaisingItResumes)
{
    const std::string epd = dir.file("three.epd");
    writeText(epd, std::string(puzzleFen) + "\n" + puzzleFen + "\n" + puzzleFen + "\n");
    PuzzleParam p = param(epd, dir.file("out.epd"));
    p.concurrency = 0;
    FinishCounter<PuzzleGenerator> finished(generator.get());
    ASSERT_TRUE(generator->start(p));
    // Games are handed out on ticks, so after two more of them a game would have gone out if the
    // zero did not hold it back.
    const int ticks = generator->tickCounter.load();
    ASSERT_TRUE(waitUntil([&] { return generator->tickCounter.load() >= ticks + 2; }, 10000));
    EXPECT_EQ(generator->handedOutCount(), 0);
    EXPECT_TRUE(generator->isWorking());
    EXPECT_EQ(finished.value(), 0);
    generator->setConcurrency(1);
    ASSERT_TRUE(waitUntil([&] { return finished.value() > 0; }, 60000));
    EXPECT_EQ(generator->storedCount(), 3);
}

TEST_F(PuzzleGeneratorTest, StopGivesNoFinalLineAndClosingMidSearchIsClean)
{
    // An engine that never answers: every search stays under way.
    engine->write(block("*", {}));
    const std::string epd = dir.file("three.epd");
    writeText(epd, std::string(puzzleFen) + "\n" + puzzleFen + "\n" + puzzleFen + "\n");
    // This counter outlives the generator, which is reset below. Disconnecting after the sender is
    // gone merely returns false.
    FinishCounter<PuzzleGenerator> finished(generator.get());
    ASSERT_TRUE(generator->start(param(epd, dir.file("out.epd"))));
    // Makes sure a game is with an engine before the stop, as otherwise no search would be under
    // way.
    ASSERT_TRUE(waitUntil([&] { return generator->handedOutCount() > 0; }, 20000));
    generator->stopWorking();
    EXPECT_FALSE(generator->isWorking());
    // The condition is never true, so this just runs the event loop for 1.5 seconds, giving a late
    // signal or message time to show up.
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(finished.value(), 0);
    for (const QString& line : messageCopy()) EXPECT_FALSE(line.startsWith("Stopped")) << line.toStdString();
    // Its searches still running, the job goes with its engines.
    generator.reset();
    // Checked with no event processing in between, so the destructor itself has to take its
    // analysers off the list.
    EXPECT_TRUE(quorvel::analyserMng.getList(quorvel::Analyser::puzzle).empty());
}

TEST_F(PuzzleGeneratorTest, BadInputIsRefusedWithItsReasonAndNothingIsLost)
{
    const std::string epd = dir.file("one.epd");
    writeText(epd, std::string(puzzleFen) + "\n");
    const std::string pgn = dir.file("one.pgn");
    writeText(pgn, pgnOf({"1-0"}));
    const std::string keyed = dir.file("keyed.kelbo.db3");
    // The database is built with a key and param() passes none, so it cannot be opened for
    // reading.
    ASSERT_TRUE(buildGameDb(pgn, keyed, "secret"));
    const std::string text = dir.file("notes.txt");
    writeText(text, "hello\n");
    // The "/./" path spells the input file differently, so comparing the two strings would not
    // find them equal. The last two cases need the folder to be checked at start() for both kinds
    // of output.
    const struct {
        std::string input, output;
        const char* reason;
    } cases[] = {
        {text, dir.file("a.epd"), "cannot read the input"},
        {dir.file("missing.pgn"), dir.file("a.epd"), "cannot read the input"},
        {keyed, dir.file("a.epd"), "cannot read the input"},
        {epd, epd, "the output is the input"},
        {epd, dir.path() + "/./one.epd", "the output is the input"},
        {epd, dir.file("no-such-folder/out.epd"), "cannot write"},
        {epd, dir.file("no-such-folder/out.epd.db3"), "cannot write"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(generator->start(param(c.input, c.output))) << c.input << " -> " << c.output;
        // Only the beginning is compared, so the message may go on with details such as the path.
        EXPECT_TRUE(generator->lastError().startsWith(c.reason)) << generator->lastError().toStdString();
        EXPECT_FALSE(generator->isWorking());
    }
    // The two runs that named the input as their output must not have touched it, and the refused
    // inputs must not leave an output file behind.
    EXPECT_EQ(readText(epd), std::string(puzzleFen) + "\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("a.epd"))));
}

TEST_F(PuzzleGeneratorTest, AnOutputThatCannotBeWrittenStopsTheRun)
{
    const std::string epd = dir.file("two.epd");
    writeText(epd, std::string(puzzleFen) + "\n" + puzzleFen + "\n");
    // A folder of its own for the output, so it can be removed while the input file stays
    // readable.
    const std::string folder = dir.file("gone");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    FinishCounter<PuzzleGenerator> finished(generator.get());
    ASSERT_TRUE(generator->start(param(epd, folder + "/out.epd.db3")));
    // The first game goes out at the first tick, a second after the start.
    ASSERT_TRUE(QDir(QString::fromStdString(folder)).removeRecursively());
    // The finished signal comes after a failure as well, so hasFailed() is what tells this end
    // from a normal one.
    ASSERT_TRUE(waitUntil([&] { return finished.value() > 0; }, 60000));
    EXPECT_TRUE(generator->hasFailed());
    EXPECT_FALSE(generator->isWorking());
    EXPECT_EQ(generator->storedCount(), 0);
    EXPECT_TRUE(messageCopy().contains(QString::fromStdString("Error: cannot write " + folder + "/out.epd.db3")));
}

}  // namespace

namespace {

TEST_F(PuzzleGeneratorTest, ACoachSearchUnderWayWhenARunStartsStillEnds)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    auto config = new quorvel::Config;
    config->name = config->fullName = "puzzle-gen-coach-stockfish";
    config->protocol = quorvel::Protocol::uci;
    config->command = stockfish;
    config->detailsPending = false;
    quorvel::configMng.insert(config, true);
    using quorvel::Analyser;
    auto factory = [](const std::string& name) -> Analyser* { return new Analyser(Analyser::coach, name, nullptr); };
    std::vector<Analyser*> coaches;
    // setupEngine is called again on each round until both coaches are returned, while the event
    // loop runs in between so the engines can come up.
    ASSERT_TRUE(waitUntil(
        [&] {
            coaches = quorvel::analyserMng.setupEngine(Analyser::coach, quorvel::ChessVariant::standard,
                                                       "puzzle-gen-coach-stockfish", 2, factory);
            return coaches.size() == 2;
        },
        20000));
    Analyser* busy = coaches[0];
    Analyser* idle = coaches[1];
    std::atomic<int> verdicts{0};
    // The lambda refers to the local verdicts, so it is disconnected before the test returns.
    const auto counting = QObject::connect(busy, &Analyser::signalCompleteComputing, [&] { ++verdicts; });
    quorvel::TimeControllerRecord control;
    control.timeController.setup(quorvel::TimeControlMode::movetime, 0, 1.5, 0, 0.5);
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
    board->newGame(std::string());
    ASSERT_TRUE(busy->compute(board.get(), control));

    const std::string epd = dir.file("one.epd");
    writeText(epd, std::string(puzzleFen) + "\n");
    ASSERT_TRUE(generator->start(param(epd, dir.file("out.epd"))));
    // Read straight after start() with no events processed by the test, so the idle coach must be
    // gone by the time start() returns, while the one still searching stays.
    const auto left = quorvel::analyserMng.getList(Analyser::coach);
    EXPECT_EQ(left, std::vector<Analyser*>{busy});
    (void)idle;   // removed with the idle engines of other tools
    EXPECT_TRUE(waitUntil([&] { return verdicts.load() > 0; }, 30000));
    QObject::disconnect(counting);
    generator->stopWorking();
    // The generator has left busy alone, so the test removes it itself, before its configuration
    // is taken out.
    quorvel::analyserMng.remove(busy);
    qvgtest::removeEngine("puzzle-gen-coach-stockfish");
}

}  // namespace
