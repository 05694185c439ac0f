// Puzzles found by Stockfish in positions with forced mates, checked by
// plain peers: Stockfish itself at the verify depth reports the mate for
// the side to move, and pgn-extract replays the stored line legally and,
// where the line is as long as the mate, finds it ends in checkmate. The
// job's search log names each search as Stockfish read it.
#include <QProcess>

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "puzzle_fixture.h"
#include "tools/puzzle/puzzlegenerator.h"

using namespace puzzletest;

namespace {

// White mates in two or three with a quiet first move.
const char* const mateFens[] = {
    "8/2p5/k7/5R2/8/6pp/K7/4Q3 w - - 0 1",
    "2K5/8/8/3R4/k6p/7p/p7/Q7 w - - 0 1",
    "8/7p/8/2p4p/8/3k1K2/4R3/Q7 w - - 0 1",
    "8/3Qp3/2p3p1/1R6/1K6/8/k7/8 w - - 0 1",
};

// Gives the operand that follows an opcode in an EPD line, without its quotes or closing
// semicolon, or an empty string when the opcode is absent. In "... w - - dm 3;" the match for " dm
// " starts at the space before "dm", so the operand starts 2 + 2 = 4 characters later, at the "3".
std::string operandOf(const std::string& line, const std::string& opcode)
{
    // The spaces on both sides keep a short opcode from matching inside a longer word. The first
    // match in the line wins.
    const size_t at = line.find(" " + opcode + " ");
    if (at == std::string::npos) return std::string();
    size_t start = at + opcode.size() + 2;
    // A quoted operand runs to the next quote and may hold semicolons. If the closing quote is
    // missing, the count passed to substr is larger than what is left, so the rest of the line is
    // returned.
    if (line[start] == '"') {
        ++start;
        return line.substr(start, line.find('"', start) - start);
    }
    return line.substr(start, line.find(';', start) - start);
}

// The mate Stockfish reports for the side to move at depth.
int stockfishMate(const std::string& program, const std::string& fen, int depth)
{
    // The check runs in an engine process of its own, so nothing of the puzzle job (hash, options,
    // parsing) can colour the answer. The result counts moves, not plies: positive when the side
    // to move mates, negative when it gets mated.
    QProcess engine;
    engine.start(QString::fromStdString(program), QStringList());
    // 0 stands both for an engine that did not start and for a search without a mate score. Either
    // way the caller's comparison with mateFrom fails.
    if (!engine.waitForStarted(10000)) return 0;
    engine.write(("uci\nposition fen " + fen + "\ngo depth " + std::to_string(depth) + "\n").c_str());
    std::string out;
    // Output comes in pieces, so it is gathered until "bestmove" shows up in the whole text. The
    // loop also ends after 30 seconds without new output or when the process exits. "quit" has to
    // wait until here, since it would cut the search short.
    while (out.find("bestmove") == std::string::npos && engine.waitForReadyRead(30000))
        out += engine.readAllStandardOutput().toStdString();
    engine.write("quit\n");
    if (!engine.waitForFinished(5000)) engine.kill();
    // Scores are refined from depth to depth, so the last mate score counts. "score mate " is 11
    // characters long, and std::stoi stops at the first character after the number: "score mate 3
    // nodes" gives 3.
    const size_t last = out.rfind("score mate ");
    return last == std::string::npos ? 0 : std::stoi(out.substr(last + 11));
}

// Runs a puzzle job over pgn with Stockfish registered as `name`; the
// lines of its EPD output, or false when the run did not start or end.
bool runStockfishPuzzles(const std::string& stockfish, const std::string& name, PuzzleParam p,
                         const qvgtest::TempDir& dir, const std::string& pgn, std::vector<std::string>& lines)
{
    auto config = new quorvel::Config;
    config->name = config->fullName = name;
    config->protocol = quorvel::Protocol::uci;
    config->command = stockfish;
    config->detailsPending = false;
    quorvel::configMng.insert(config, true);
    // p is this function's own copy: the paths and the engine name set here do not reach the
    // caller's parameters.
    p.inputPath = QString::fromStdString(pgn);
    p.outputPath = QString::fromStdString(dir.file(name + ".epd"));
    p.engineName = QString::fromStdString(name);
    bool ended = false;
    {
        // The inner block destroys the generator before the engine's configuration is removed and
        // the output file is read. The counter is attached before the start, so that a run which
        // ends at once is still counted.
        PuzzleGenerator generator;
        FinishCounter<PuzzleGenerator> finished(&generator);
        // A failed start skips the wait, so it returns false at once instead of after two minutes.
        ended = generator.start(p) && waitUntil([&] { return finished.value() > 0; }, 120000);
    }
    // The outcome is kept in a bool rather than asserted on the spot, so the engine is
    // unregistered after a failed run too.
    qvgtest::removeEngine(name);
    std::ifstream in(dir.file(name + ".epd"));
    // Lines are appended to what the caller passes in. An output file that was not written simply
    // adds none.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return ended;
}

// How many of the four mates get stored is left open: one is enough, but each stored line has to
// pass both checks.
TEST(PuzzleStockfish, StoredMatesHoldForStockfishAndPgnExtract)
{
    qvgtest::ensureGuiApp();
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("mates.pgn");
    {
        // The block closes the stream, so the buffered text is in the file before the job opens
        // it. The games have no moves; the start position is all there is to search.
        std::ofstream out(pgn);
        for (const char* fen : mateFens)
            out << "[Event \"mates\"]\n[White \"w\"]\n[Black \"b\"]\n[Result \"1-0\"]\n[SetUp \"1\"]\n[FEN \"" << fen
                << "\"]\n\n1-0\n\n";
    }
    PuzzleParam p;
    p.purpose = 1;
    p.pieceMin = 3;
    p.pieceMax = 32;
    p.depthMin = 12;
    p.depthMax = 12;
    p.mateFrom = 2;
    p.sacrifice = false;
    p.concurrency = 2;
    std::vector<std::string> lines;
    ASSERT_TRUE(runStockfishPuzzles(stockfish, "puzzle-stockfish", p, dir, pgn, lines));
    // Without this an empty output would pass, as the loop below would check nothing.
    ASSERT_FALSE(lines.empty()) << "no puzzle found";
    for (const std::string& line : lines) {
        // The four position fields come first, the operations after them.
        size_t end = 0;
        // Steps from space to space; end + 1 keeps it from finding the same one again. After four
        // rounds end is at the space behind the en passant field, so "8/2p5/k7/5R2/8/6pp/K7/4Q3 w
        // - - dm 3;" is cut before "dm". The " 0 1" added next supplies the two move counters that
        // EPD leaves out and a FEN needs.
        for (int field = 0; field < 4; field++) end = line.find(' ', end + 1);
        const std::string fen = line.substr(0, end) + " 0 1";
        // A line without a dm operation gives an empty string here, on which std::stoi throws, and
        // that fails the test.
        const int dm = std::stoi(operandOf(line, "dm"));
        EXPECT_GE(dm, p.mateFrom) << line;
        // Only the lower bound is compared, not dm itself: a second search may settle on another
        // mate length. Zero (no mate) and negative values (the side to move is mated) fail as
        // well.
        EXPECT_GE(stockfishMate(stockfish, fen, p.depthMax), p.mateFrom) << line;
        const std::string pv = operandOf(line, "pv");
        ASSERT_FALSE(pv.empty()) << line;
        const std::string game = dir.file("line.pgn");
        // The temporary stream is closed at the end of this statement, before pgn-extract reads
        // the file. Opening it truncates the file, so a single name serves all lines. The "*" ends
        // the move text as a game without a result.
        std::ofstream(game) << "[Event \"line\"]\n[SetUp \"1\"]\n[FEN \"" << fen << "\"]\n\n" << pv << " *\n\n";
        QProcess extract;
        extract.start(QString::fromStdString(pgnExtract), {"-s", QString::fromStdString(game)});
        ASSERT_TRUE(extract.waitForFinished(20000));
        const QByteArray replayed = extract.readAllStandardOutput();
        const QByteArray complaints = extract.readAllStandardError();
        EXPECT_TRUE(replayed.contains("[FEN ")) << "not replayed: " << line << "\n" << complaints.toStdString();
        // Leaving out the first letter matches both "Illegal" and "illegal".
        EXPECT_FALSE(complaints.contains("llegal") || complaints.contains("Failed")) << line << complaints.toStdString();
        // A line as long as the mate ends in it.
        const int plies = static_cast<int>(std::count(pv.begin(), pv.end(), ' ')) + 1;
        // A mate in dm takes dm moves of the attacker and dm - 1 replies, so 2 * dm - 1 plies: 5
        // for dm 3. The moves are separated by single spaces, so four spaces mean five plies. A
        // shorter line stops before the mate and is not asked for the "#".
        if (plies >= 2 * dm - 1) { EXPECT_TRUE(replayed.contains("#")) << "not a mate: " << line; }
    }
}

}  // namespace

// The window's defaults for a "Puzzle" run (sacrifice off): a game that
// starts at a quiet mate in three, White a queen and a rook up, so that
// every other move keeps a winning lead too.
TEST(PuzzleStockfish, APuzzleRunFindsTheMateOfAGame)
{
    qvgtest::ensureGuiApp();
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("game.pgn");
    std::ofstream(pgn) << "[Event \"g\"]\n[White \"w\"]\n[Black \"b\"]\n[Result \"1-0\"]\n[SetUp \"1\"]\n[FEN \""
                       << "8/2p5/k7/5R2/8/6pp/K7/4Q3 w - - 0 1" << "\"]\n\n1. Qb4 c5 2. Rxc5 g2 3. Ra5# 1-0\n\n";
    PuzzleParam p;
    p.purpose = 2;
    // The start position has 7 pieces and the game's only capture, Rxc5, leaves 6, so the whole
    // game stays within 5 to 26.
    p.pieceMin = 5;
    p.pieceMax = 26;
    p.depthMin = 10;
    p.depthMax = 14;
    p.sacrifice = false;
    p.concurrency = 1;
    std::vector<std::string> lines;
    ASSERT_TRUE(runStockfishPuzzles(stockfish, "puzzle-stockfish-game", p, dir, pgn, lines));
    ASSERT_FALSE(lines.empty()) << "no puzzle found";
    // Only the first line is checked, as later positions of the same game may be stored too.
    const std::string& line = lines.front();
    EXPECT_EQ(line.rfind("8/2p5/k7/5R2/8/6pp/K7/4Q3 w - - ", 0), 0u) << line;
    EXPECT_EQ(operandOf(line, "dm"), "3") << line;
    // The solution is written in coordinates: Qb4 is e1b4. The trailing space requires at least
    // one more move after it.
    EXPECT_EQ(operandOf(line, "pv").rfind("e1b4 ", 0), 0u) << line;
}

// Games set up from positions no game reaches (a king missing) end no run:
// the engine never gets them, and the mate after them is still found.
TEST(PuzzleStockfish, BrokenStartPositionsEndNoRun)
{
    qvgtest::ensureGuiApp();
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("broken.pgn");
    {
        std::ofstream out(pgn);
        // The first three positions have no white king, with Black to move in two of them and
        // White in the other. The good one comes last, so it is reached only if the run gets past
        // all the broken ones.
        for (const char* fen : {"8/k7/8/1r6/1p6/2P3p1/3pq3/8 b - - 0 1", "8/2p5/k7/5R2/8/6pp/8/4Q3 w - - 0 1",
                                "8/k7/8/1r6/1p6/2P3p1/3pq3/8 b - - 0 1", mateFens[0]})
            out << "[Event \"e\"]\n[White \"w\"]\n[Black \"b\"]\n[Result \"1-0\"]\n[SetUp \"1\"]\n[FEN \"" << fen
                << "\"]\n\n1-0\n\n";
    }
    PuzzleParam p;
    p.purpose = 1;
    p.pieceMin = 3;
    p.pieceMax = 32;
    p.depthMin = 10;
    p.depthMax = 10;
    p.sacrifice = false;
    p.concurrency = 1;
    std::vector<QString> messages;
    // The callback below locks this mutex, so it may be called from a thread other than the
    // test's. Both the mutex and the messages are declared outside the block and so outlive the
    // generator that uses them.
    std::mutex mutex;
    std::vector<std::string> lines;
    {
        auto config = new quorvel::Config;
        config->name = config->fullName = "puzzle-stockfish-broken";
        config->protocol = quorvel::Protocol::uci;
        config->command = stockfish;
        config->detailsPending = false;
        quorvel::configMng.insert(config, true);
        p.inputPath = QString::fromStdString(pgn);
        p.outputPath = QString::fromStdString(dir.file("broken.epd"));
        p.engineName = "puzzle-stockfish-broken";
        PuzzleGenerator generator;
        generator.messageFunc = [&](const QString& text, MsgType) {
            std::lock_guard<std::mutex> guard(mutex);
            messages.push_back(text);
        };
        FinishCounter<PuzzleGenerator> finished(&generator);
        ASSERT_TRUE(generator.start(p)) << generator.lastError().toStdString();
        ASSERT_TRUE(waitUntil([&] { return finished.value() > 0; }, 120000));
        qvgtest::removeEngine("puzzle-stockfish-broken");
    }
    std::lock_guard<std::mutex> guard(mutex);
    for (const QString& text : messages) EXPECT_FALSE(text.contains("crashed")) << text.toStdString();
    std::ifstream in(dir.file("broken.epd"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("8/2p5/k7/5R2/8/6pp/K7/4Q3 w - - ", 0), 0u) << lines[0];
    // The id is the game's number in the input: the three broken games before it are counted
    // although they give no puzzle.
    EXPECT_EQ(operandOf(lines[0], "id"), "4") << lines[0];
}

// Compares two records of the same run entry by entry: what the job reports through searchFunc,
// and what arrived on the engine's standard input.
TEST(PuzzleStockfish, TheSearchLogNamesWhatTheEngineGot)
{
    qvgtest::ensureGuiApp();
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("games.pgn");
    std::ofstream(pgn) << "[Event \"a\"]\n[White \"w\"]\n[Black \"b\"]\n[Result \"*\"]\n\n"
                          "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n\n"
                          "[Event \"b\"]\n[White \"w\"]\n[Black \"b\"]\n[Result \"1-0\"]\n[SetUp \"1\"]\n[FEN \""
                       << mateFens[0] << "\"]\n\n1. Kb2 h2 2. Qe6+ Kb7 1-0\n\n";
    // The engine's input, as it read it.
    const std::string input = dir.file("input.log");
    auto config = new quorvel::Config;
    config->name = config->fullName = "puzzle-stockfish-tee";
    config->protocol = quorvel::Protocol::uci;
    config->command = "/bin/sh";
    // The shell runs a pipe in which tee copies everything sent to the engine into the log and
    // passes it on to Stockfish, whose answers go straight back to the job. With -a a restarted
    // engine would add to the log instead of emptying it.
    config->initStrings = {"-c", "tee -a '" + input + "' | exec '" + stockfish + "'"};
    config->detailsPending = false;
    quorvel::configMng.insert(config, true);

    struct Logged {
        std::string position;
        bool hashCleared;
    };
    std::vector<Logged> logged;
    std::mutex mutex;
    PuzzleParam p;
    p.purpose = 2;
    p.pieceMin = 3;
    p.pieceMax = 32;
    p.depthMin = 4;
    p.depthMax = 5;
    p.mateFrom = 1;
    p.sacrifice = false;
    p.inputPath = QString::fromStdString(pgn);
    p.outputPath = QString::fromStdString(dir.file("out.epd"));
    p.engineName = "puzzle-stockfish-tee";
    // With one engine both records have a single order. Two engines would mix their lines in the
    // one input log, and the comparison by index would break.
    p.concurrency = 1;
    {
        PuzzleGenerator generator;
        generator.searchFunc = [&](const PuzzleAnalyser&, const std::string& position, int, int, bool cleared) {
            std::lock_guard<std::mutex> guard(mutex);
            logged.push_back({position, cleared});
        };
        FinishCounter<PuzzleGenerator> finished(&generator);
        ASSERT_TRUE(generator.start(p)) << generator.lastError().toStdString();
        ASSERT_TRUE(waitUntil([&] { return finished.value() > 0; }, 120000));
    }
    qvgtest::removeEngine("puzzle-stockfish-tee");

    // Each "position" line read, and whether the hash was cleared since the
    // one before.
    std::vector<Logged> read;
    // The flag is set by a clearing and used up by the next "position" line. Clear Hash, position
    // A, position B is thus read as A with true and B with false.
    bool cleared = false;
    std::ifstream in(input);
    for (std::string line; std::getline(in, line);) {
        if (line == "setoption name Clear Hash") cleared = true;
        if (line.rfind("position ", 0) != 0) continue;
        read.push_back({line, cleared});
        cleared = false;
    }
    // This has to stop the test on a mismatch, because the loop indexes both lists with one
    // counter.
    ASSERT_EQ(read.size(), logged.size());
    int clearings = 0;
    for (size_t i = 0; i < read.size(); i++) {
        EXPECT_EQ(logged[i].position, read[i].position) << i;
        EXPECT_EQ(logged[i].hashCleared, read[i].hashCleared) << i;
        clearings += read[i].hashCleared;
    }
    EXPECT_EQ(clearings, 2) << "one per game";
    // Game positions go as the line from the game's start.
    auto sent = [&](const std::string& start) {
        // Matches by prefix, so a longer line from the same start counts too. What it shows is
        // that the moves were sent from the game's start, not that this very position was
        // searched.
        return std::any_of(read.begin(), read.end(), [&](const Logged& l) { return l.position.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(read.front().position, "position startpos");
    EXPECT_TRUE(sent("position startpos moves e2e4 e7e5 g1f3"));
    EXPECT_TRUE(sent(std::string("position fen ") + mateFens[0] + " moves a2b2 h3h2"));
}

// A game of a PGN file with side lines is scanned over its whole main line,
// past its side lines, and none of their positions is searched: the scan
// used to end at the first side line.
TEST(PuzzleStockfish, AGameWithSideLinesIsScannedOverItsMainLine)
{
    qvgtest::ensureGuiApp();
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("sidelines.pgn");
    // The second side line is nested in the first, and comments and a $1 mark stand between the
    // moves, so the scan has to find its way back to the main line from two levels down.
    std::ofstream(pgn) << "[Event \"a\"]\n[White \"w\"]\n[Black \"b\"]\n[Result \"*\"]\n\n"
                          "1. e4 {King's pawn} e5 2. Nf3 (2. Bc4 {Bishop} Nf6 (2... Bc5 3. Qh5) 3. d3) 2... Nc6 $1 "
                          "3. Bb5 a6 4. Ba4 Nf6 *\n\n";
    auto config = new quorvel::Config;
    config->name = config->fullName = "puzzle-stockfish-sidelines";
    config->protocol = quorvel::Protocol::uci;
    config->command = stockfish;
    config->detailsPending = false;
    quorvel::configMng.insert(config, true);
    // A set drops repeated searches of a position, so a count of 1 below means searched at least
    // once.
    std::set<std::string> searched;
    std::mutex mutex;
    PuzzleParam p;
    p.purpose = 0;
    p.pieceMin = 3;
    p.pieceMax = 32;
    p.depthMin = 4;
    p.depthMax = 4;
    p.skip1st = false;
    p.sacrifice = false;
    p.inputPath = QString::fromStdString(pgn);
    p.outputPath = QString::fromStdString(dir.file("out.epd"));
    p.engineName = "puzzle-stockfish-sidelines";
    p.concurrency = 1;
    {
        PuzzleGenerator generator;
        generator.searchFunc = [&](const PuzzleAnalyser&, const std::string& position, int, int, bool) {
            std::lock_guard<std::mutex> guard(mutex);
            searched.insert(position);
        };
        FinishCounter<PuzzleGenerator> finished(&generator);
        ASSERT_TRUE(generator.start(p)) << generator.lastError().toStdString();
        ASSERT_TRUE(waitUntil([&] { return finished.value() > 0; }, 120000));
    }
    qvgtest::removeEngine("puzzle-stockfish-sidelines");
    std::string line = "position startpos";
    for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4"}) {
        // The first move brings the " moves " keyword with it, later ones only a space: "position
        // startpos moves e2e4", then "position startpos moves e2e4 e7e5". This must match the text
        // the job sends character by character.
        line += line.find(" moves") == std::string::npos ? " moves " : " ";
        line += move;
        EXPECT_EQ(searched.count(line), 1u) << line;
    }
    for (const std::string& s : searched) {
        // f1c4 opens the outer side line and f8c5 the nested one, and neither is played in the
        // main line. Looking for both also catches a nested line wrongly joined to main-line
        // moves.
        EXPECT_EQ(s.find("f1c4"), std::string::npos) << s;
        EXPECT_EQ(s.find("f8c5"), std::string::npos) << s;
    }
}
