// The test-suite manager: loading EPD, FEN and PGN test files, counts, the
// state text round trip, writing the test file back, and the text reports.
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTextStream>

#include <json/value.h>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "common/testdata.h"
#include "tools/testsuite/testsuitemng.h"

namespace {

// Drives TestSuiteMng through files in a temporary folder and through records filled by hand.
// mngWrite and mngRead move text to and from disk, while mngRecord and mngAnswer stand in for
// parsing and for engine runs, so reports can be checked against fixed texts. Because mngAnswer
// writes straight into a record, the tests set resultCnt, the times and the status themselves. The
// state text serves twice: as the round trip to a second manager, and as a snapshot that shows a
// refused load changed nothing.
const char* const mngStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Replaces a file of the same name, which lets the line-end test reuse "s.epd" and "s.pgn" in each
// pass. The local QFile closes on return, so the content is on disk before a caller loads the
// path.
QString mngWrite(const qvgtest::TempDir& dir, const char* name, const QString& text)
{
    const QString path = QString::fromStdString(dir.file(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Text);
    f.write(text.toUtf8());
    return path;
}

// Text mode turns the platform's line ends into "\n", so the result can be compared with strings
// built with "\n".
QString mngRead(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly | QIODevice::Text);
    return QString::fromUtf8(f.readAll());
}

// One answer of engine e in lap for record r.
void mngAnswer(TestSuiteRecord* r, int e, int lap, bool correct, int elapsed, int correctCount = 0)
{
    auto& results = r->engineResultMap[e].results;
    // The list grows but never shrinks. Writing lap 2 into a list of one entry makes three, and
    // the skipped lap 1 keeps the default state, not computed.
    if (static_cast<int>(results.size()) <= lap) results.resize(static_cast<size_t>(lap) + 1);
    auto& res = results[static_cast<size_t>(lap)];
    res.computed = true;
    res.correct = correct;
    res.elapsed = elapsed;
    res.correctCount = correctCount;
}

// Fills the best move as text but leaves bestMoveList empty, which is enough for the reports as
// they work from stored answers. The record is made with new and the caller puts the pointer into
// mng.records.
TestSuiteRecord* mngRecord(const QString& id, int seq)
{
    auto r = new TestSuiteRecord;
    r->fen = mngStart;
    r->id = id;
    r->seqNo = seq;
    r->bestMoves << "e4";
    return r;
}

}  // namespace

TEST(SuiteMng, LoadsEpdFenAndPgnFiles)
{
    qvgtest::ensureGuiApp();
    qvgtest::TempDir dir;
    TestSuiteMng mng;
    // Of these six lines three become records: the two equal ones, as duplicates are kept, and the
    // bare FEN at the end. The move text, the board with four ranks and the empty line are dropped
    // and take no seqNo.
    const QString epd = QString(mngStart) + " bm e4; id \"a\";\n" + mngStart + " bm e4; id \"a\";\n" +
                        "e4 e5 Nf3\n" + "8/8/8/8 w - -\n" + "\n" +
                        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n";
    mng.loadPath(quorvel::ChessVariant::standard, mngWrite(dir, "a.epd", epd));
    ASSERT_EQ(mng.records.size(), 3);
    EXPECT_EQ(mng.fileName, "a.epd");
    EXPECT_TRUE(mng.hasId);
    EXPECT_EQ(mng.records[0]->seqNo, 0);
    EXPECT_EQ(mng.records[1]->seqNo, 1);
    EXPECT_EQ(mng.records[2]->fen.toStdString(), mngStart);   // the bare FEN
    EXPECT_EQ(mng.records[1]->origin, QString(mngStart) + " bm e4; id \"a\";");
    // With true the bare FEN is invalid because it names no best move, giving 2 valid and 1
    // invalid; with false all three count.
    mng.updateTestItemCnt(true);
    EXPECT_EQ(mng.testItemCnt, 2);
    EXPECT_EQ(mng.invalidItemCnt, 1);
    mng.updateTestItemCnt(false);
    EXPECT_EQ(mng.testItemCnt, 3);

    // One "[Event" anywhere makes the whole file PGN; games without FEN are dropped.
    const QString pgn = QString("[Event \"x\"]\n[FEN \"%1 0 1\"]\n\n1. e4 e5 *\n\n[Event \"y\"]\n\n1. d4 *\n"
                                "[Event \"z\"]\n[FEN \"8/8/8/4k3/8/8/8/4K2R w K - 0 1\"]\n\n1. O-O *\n")
                            .arg(mngStart);
    mng.loadPath(quorvel::ChessVariant::standard, mngWrite(dir, "b.pgn", pgn));
    // The middle game has no FEN and is dropped, so the third game gets seqNo 1. hasId must go
    // back to false, since the same manager held ids from the EPD file before.
    ASSERT_EQ(mng.records.size(), 2);
    EXPECT_FALSE(mng.hasId);
    EXPECT_EQ(mng.records[0]->bestMoves, QStringList({"e4"}));
    EXPECT_EQ(mng.records[0]->bestMoveList.size(), 1);
    EXPECT_TRUE(mng.records[0]->origin.contains("1. e4 e5"));
    EXPECT_EQ(mng.records[1]->seqNo, 1);

    // A file that cannot be read does not keep the previous suite: both the records and the file
    // name from "b.pgn" must be gone.
    mng.loadPath(quorvel::ChessVariant::standard, QString::fromStdString(dir.file("missing.epd")));
    EXPECT_TRUE(mng.records.isEmpty());
    EXPECT_TRUE(mng.fileName.isEmpty());
}

// Test files with any line end, LF, CR LF or a CR alone as old Mac files
// have it, give their positions line by line: a CR-only file was one line,
// one position with the first line's best move under the last line's id.
TEST(SuiteMng, EveryKindOfLineEnd)
{
    qvgtest::ensureGuiApp();
    qvgtest::TempDir dir;
    TestSuiteMng mng;
    const QString a = QString(mngStart) + " bm e4; id \"a\";";
    const QString b = QString(mngStart) + " bm d4; id \"b\";";
    for (const char* end : {"\n", "\r\n", "\r"}) {
        // For the one-character strings end[1] is the terminating zero, so a nonzero value there
        // picks out "\r\n".
        SCOPED_TRACE(end[1] ? "CR LF" : end[0] == '\r' ? "CR" : "LF");
        const QString e = QString::fromLatin1(end);
        // The last line is ended as well, and that must not add a third, empty record.
        mng.loadPath(quorvel::ChessVariant::standard, mngWrite(dir, "s.epd", a + e + b + e));
        ASSERT_EQ(mng.records.size(), 2);
        EXPECT_EQ(mng.records[0]->origin, a);
        EXPECT_EQ(mng.records[0]->id, "a");
        EXPECT_EQ(mng.records[0]->bestMoves, QStringList({"e4"}));
        EXPECT_EQ(mng.records[1]->origin, b);

        // The game ends with an empty line so that two copies can be joined into one file. The
        // second copy yields its best move only if its tags and moves are told apart from the
        // first.
        const QString game = "[Event \"x\"]" + e + "[FEN \"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1\"]" + e + e +
                             "1. b8=Q+ Kd7 *" + e + e;
        mng.loadPath(quorvel::ChessVariant::standard, mngWrite(dir, "s.pgn", game + game));
        ASSERT_EQ(mng.records.size(), 2);
        EXPECT_EQ(mng.records[1]->bestMoveList.size(), 1);
    }
}

TEST(SuiteMng, MixedSuiteSurvivesTheStateText)
{
    qvgtest::ensureGuiApp();
    qvgtest::TempDir dir;
    TestSuiteMng mng;
    const QString epd = QString(mngStart) + " bm e4; id \"with id\";\n" + mngStart + " am d4;\n" +
                        "k7/8/1K6/8/8/8/8/7R w - -\n";
    mng.loadPath(quorvel::ChessVariant::standard, mngWrite(dir, "m.epd", epd));
    // loadData_PGN takes lines, not a path, and adds to the records on hand: three from the EPD
    // file plus this one make four.
    mng.loadData_PGN(QString("[Event \"x\"]\n[FEN \"%1 0 1\"]\n\n1. Nf3 *").arg(mngStart).split('\n'));
    ASSERT_EQ(mng.records.size(), 4);
    mng.setEngineNameVec({"SF", "other"});
    mng.startTesting(true);
    mng.startTime = 1000;
    mng.endTime = 1100;
    mng.status = 2;
    // Record 2 gets no answer and record 3 is answered by engine 1 only, so the round trip also
    // has to carry gaps. The failed answer has a correctCount of 1, which the report marks as a
    // hit.
    mngAnswer(mng.records[0], 0, 0, true, 40);
    mngAnswer(mng.records[1], 0, 0, false, 10, 1);
    mngAnswer(mng.records[3], 1, 0, true, 20);
    mng.resultCnt = 3;
    const QString report = mng.createTextResult();
    const std::string text = quorvel::JsonSavable::jsonText(mng.createJsonForSaving(), true);

    TestSuiteMng back;
    ASSERT_TRUE(back.loadFromJsonString(text, false));
    // These fields are copied by hand so that the two reports can be equal; the comparison
    // therefore does not tell whether the state text carries them. Names, records and answers do
    // have to come from the text.
    back.startTime = 1000;
    back.endTime = 1100;
    back.status = 2;
    back.fileName = mng.fileName;
    back.lapCnt = mng.lapCnt;
    back.extraPly = mng.extraPly;
    EXPECT_TRUE(back.fromStateFile);
    ASSERT_EQ(back.records.size(), 4);
    EXPECT_EQ(back.engineNameVec, (std::vector<std::string>{"SF", "other"}));
    // The parsed move lists must be there after loading, not just the move texts, both for the EPD
    // record with "am" and for the PGN game.
    EXPECT_EQ(back.records[1]->avoidMoveList.size(), 1);
    EXPECT_EQ(back.records[3]->bestMoveList.size(), 1);
    EXPECT_EQ(back.records[2]->seqNo, 2);
    EXPECT_EQ(back.createTextResult().toStdString(), report.toStdString());
}

// A journal record whose text is damaged: refused, and the positions, the
// engines and the time control on hand stay as they were.
TEST(SuiteMng, ADamagedStateTextChangesNothing)
{
    qvgtest::ensureGuiApp();
    qvgtest::TempDir dir;
    TestSuiteMng mng;
    mng.loadPath(quorvel::ChessVariant::standard,
                 mngWrite(dir, "d.epd", QString(mngStart) + " bm e4; id \"a\";\n" + mngStart + " bm d4; id \"b\";\n"));
    mng.setEngineNameVec({"SF"});
    mngAnswer(mng.records[1], 0, 0, true, 40);
    mng.resultCnt = 1;
    // The snapshot is taken with an answer stored, so a load that fails halfway and has already
    // dropped results would show as a difference.
    const std::string before = quorvel::JsonSavable::jsonText(mng.createJsonForSaving(), true);
    // The damage goes deeper from case to case: text that does not parse, a root that is no
    // object, then wrong types in the base, the test data, the engine index and at last a single
    // answer. A loader that stores while it reads would have changed something before reaching the
    // later ones.
    const char* const damaged[] = {
        "{\"base\": {\"path\": \"x\"}, \"records\": [",   // cut short
        "[1, 2]",
        "\"text\"",
        "{\"base\": \"path\", \"records\": []}",
        "{\"base\": {\"resultCnt\": \"many\"}, \"records\": []}",
        "{\"records\": [{\"testdata\": \"e4\"}]}",
        "{\"records\": [{\"testdata\": {\"fen\": \"8/8/8/8/8/8/8/K6k w - -\", \"active\": \"yes\"}}]}",
        "{\"records\": [{\"testdata\": {\"fen\": \"8/8/8/8/8/8/8/K6k w - -\"}, \"erm\": [{\"idx\": \"0\", \"r\": []}]}]}",
        "{\"records\": [{\"testdata\": {\"fen\": \"8/8/8/8/8/8/8/K6k w - -\"}, "
        "\"erm\": [{\"idx\": 0, \"r\": [{\"computed\": \"done\"}]}]}]}",
    };
    // One manager goes through all the cases, so a change left by one of them would also fail
    // those after it.
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(mng.loadFromJsonString(text, false));
        EXPECT_FALSE(mng.fromStateFile);
        EXPECT_EQ(quorvel::JsonSavable::jsonText(mng.createJsonForSaving(), true), before);
    }
}

TEST(SuiteMng, SaveToPathWritesRemainingLinesOrNothing)
{
    qvgtest::ensureGuiApp();
    qvgtest::TempDir dir;
    TestSuiteMng mng;
    const QString a = QString(mngStart) + " bm e4; id \"a\";";
    const QString b = QString(mngStart) + " bm d4; id \"b\";";
    const QString path = mngWrite(dir, "s.epd", a + "\n" + b + "\n");
    mng.loadPath(quorvel::ChessVariant::standard, path);
    ASSERT_EQ(mng.records.size(), 2);
    // Removal takes the records that are active. With record 1 switched off, record 0 goes and
    // line b is what remains to be saved.
    mng.records[1]->active = false;
    EXPECT_EQ(mng.removeAllSelectedItems(), 1);
    EXPECT_EQ(mng.removedCnt, 1);

    // A target that cannot be replaced: refused, removals still pending.
    const QString folder = QString::fromStdString(dir.file("folder.epd"));
    // A folder already stands at the target path, so no file can be put in its place.
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(mng.saveToPath(folder));
    EXPECT_EQ(mng.removedCnt, 1);

    // A read-only file: refused, file intact, removals still pending.
    // (Skipped with rights that ignore file modes.)
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // This open is a probe for whether the file mode is enforced. Append matters here: WriteOnly
    // alone would empty the file if the open succeeded, and the later save would start from a
    // damaged file.
    if (!QFile(path).open(QIODevice::WriteOnly | QIODevice::Append)) {
        EXPECT_FALSE(mng.saveToPath(path));
        EXPECT_EQ(mngRead(path), a + "\n" + b + "\n");
        EXPECT_EQ(mng.removedCnt, 1);
    }
    // Write access is given back so that the last save can succeed; that success is what sets
    // removedCnt to 0.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(mng.saveToPath(path));
    EXPECT_EQ(mngRead(path), b + "\n");
    EXPECT_EQ(mng.removedCnt, 0);
}

TEST(SuiteMng, GoldenReports)
{
    qvgtest::ensureGuiApp();
    TestSuiteMng mng;
    // The second record has no id, so the report has to name it by its seqNo, which is the "1" in
    // the list of failed tests.
    mng.records << mngRecord("p1", 0) << mngRecord(QString(), 1);
    mng.fileName = "g.epd";
    mng.setEngineNameVec({"Stockfish", "x"});
    mng.startTesting(true);
    EXPECT_TRUE(mng.createTextResult().isEmpty());   // nothing answered yet
    mng.startTime = 100;
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as 1:02:05.
    mng.endTime = 100 + 3725;
    mng.status = 2;
    mng.extraPly = 1;
    mngAnswer(mng.records[0], 0, 0, true, 12345);
    mngAnswer(mng.records[1], 0, 0, false, 500, 2);
    mng.resultCnt = 2;
    // The report names a move time with its unit.
    const QString timer = QString::fromStdString(mng.timer.displayText());
    if (mng.timer.multimode == quorvel::MultiType::single && mng.timer.timeController.mode == quorvel::TimeControlMode::movetime) {
        EXPECT_TRUE(timer.endsWith(" s")) << timer.toStdString();
    }
    const QString head = "File name          : g.epd\nTotal test items   : 2\nTest for           : best moves\n"
                         "Total engines      : 2\nTimer              : " + timer +
                         "\nExpand ply         : 1\nElapsed            : 1:02:05\n";
    // One correct answer of two gives 50%, and the average covers correct answers only: 12345 ms
    // becomes 00:12 and the 500 ms of the failed one is left out. "1*" is the record without id,
    // starred for its correctCount of 2. Engine x has no answers, shows 0/0 and is padded to the
    // width of "Stockfish".
    EXPECT_EQ(mng.createTextResult(),
              head + "Laps               : 1\nTotal tests        : 2\nTotal corrects     : 1 (50%)\n"
                     "Ave correct elapse : 00:12\nStatus             : completed\n"
                     "\n\nCorrect/Total:\nStockfish: 1/2\nx        : 0/0\n"
                     "\nFailed tests (hit *):\n1. Stockfish:\n1*\n"
                     "\nSuccessful tests:\n1. Stockfish:\np1\n");

    // Three laps: the all-laps section, then one per lap.
    mng.lapCnt = 3;
    // lap counts from 0, so 2 is the third lap, titled LAP 3 in the report.
    mng.lap = 2;
    // Record 1 failed in lap 0 and is now correct in lap 1; record 0 was correct in lap 0 and now
    // fails in lap 2. One correct lap is enough over all laps, hence 2/2, while the single laps
    // give 1/2, 1/1 and 0/1.
    mngAnswer(mng.records[1], 0, 1, true, 100);
    mngAnswer(mng.records[0], 0, 2, false, 100);
    const QString three = mng.createTextResult();
    const int all = three.indexOf("\n\nALL LAPS:\n\n\nCorrect/Total:\nStockfish: 2/2\n");
    const int lap1 = three.indexOf("\n\nLAP 1:\n\n\nCorrect/Total:\nStockfish: 1/2\n");
    const int lap2 = three.indexOf("\n\nLAP 2:\n\n\nCorrect/Total:\nStockfish: 1/1\n");
    const int lap3 = three.indexOf("\n\nLAP 3:\n\n\nCorrect/Total:\nStockfish: 0/1\n");
    // indexOf gives -1 for a missing section, so this chain proves that each section is there as
    // well as their order.
    EXPECT_TRUE(all > 0 && lap1 > all && lap2 > lap1 && lap3 > lap2) << three.toStdString();
    // The two correct answers took 12345 and 100 ms; half of 12445 is 6222.5, cut to 6222. This
    // average is shown in milliseconds, whereas 12345 above was shown as minutes and seconds.
    EXPECT_TRUE(three.contains("Ave correct elapse : 6222 ms\n")) << three.toStdString();
    EXPECT_EQ(mng.getCorrectCnt(0, true), 2);
    EXPECT_EQ(mng.getFailedCnt(0, true), 0);
}
