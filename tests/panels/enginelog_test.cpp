// The engine log view: colours, highlights, escaping, the 500-line cap,
// following the end, records from other threads and saving.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTextBlock>

#include <memory>
#include <thread>

#include <unistd.h>

#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "panels/enginelog/plaintextlog.h"

namespace {

using quorvel::EngineLog;
using quorvel::LogType;

class EngineLogTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        view = std::make_unique<PlainTextLog>();
        // The small height matters to the scrolling test, which needs 100 lines to overflow the
        // view.
        view->resize(400, 200);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        SettingsFixture::TearDown();
    }
    std::unique_ptr<PlainTextLog> view;
};

// The bestmove line of a real Stockfish search.
std::string stockfishBestMoveLine()
{
    // Returns an empty string when the engine does not start within 10 seconds or sends no
    // bestmove in about 30; the caller turns that into a failed assertion.
    QProcess engine;
    engine.start("/usr/games/stockfish", QStringList());
    if (!engine.waitForStarted(10000)) return {};
    engine.write("uci\nposition startpos\ngo depth 6\n");
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // Output arrives in pieces, so it is gathered and the whole buffer searched: a word split over
    // two reads is still found. Each wait lasts a second at most, which lets the clock end the
    // loop when the engine stays silent.
    while (!out.contains("bestmove") && clock.elapsed() < 30000) {
        engine.waitForReadyRead(1000);
        out += engine.readAllStandardOutput();
    }
    engine.write("quit\n");
    if (!engine.waitForFinished(10000)) engine.kill();
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("bestmove")) return line.trimmed().toStdString();
    }
    return {};
}

TEST_F(EngineLogTest, StockfishBestMoveIsDarkBlueInWhitesReceivedColour)
{
    const std::string line = stockfishBestMoveLine();
    ASSERT_FALSE(line.empty()) << "no bestmove from /usr/games/stockfish";
    // The empty last argument makes the view fall back on the record's own name, and the index 0
    // stays out of the text because showEngineIndex is off.
    const QString html = view->formatLine(EngineLog("Stockfish", line, LogType::received), true, 0, "");
    EXPECT_EQ(html, QStringLiteral("<font color=\"#CD5C5C\">Stockfish &gt;</font> <font color=\"darkblue\" >%1</font>")
                        .arg(QString::fromStdString(line)));
}

TEST_F(EngineLogTest, ColoursAndHighlights)
{
    // The record type picks the sign, "<" for sent and ">" for the rest, and together with the
    // white flag the colour of the name. The text picks the highlight: error and warning words
    // turn red in either letter case, while a record of type error is red whatever it says. Text
    // that is empty or only blanks gives an empty result without even the name.
    const struct {
        const char* text;
        LogType type;
        bool white;
        const char* html;
    } cases[] = {
        {"go wtime 100", LogType::sent, true,
         "<font color=\"#8B0000\">E &lt;</font> <font color=\"darkblue\" >go wtime 100</font>"},
        {"Error: bad", LogType::sent, false,
         "<font color=\"#006400\">E &lt;</font> <font color=\"red\" >Error: bad</font>"},
        {"WARNING x", LogType::received, false,
         "<font color=\"#2E8B57\">E &gt;</font> <font color=\"red\" >WARNING x</font>"},
        {"info depth 3", LogType::error, true, "<font color=\"#CD5C5C\">E &gt;</font> <font color=\"red\" >info depth 3</font>"},
        {"info depth 3", LogType::system, true, "<font color=\"#CD5C5C\">E &gt;</font> info depth 3"},
        {"two\nlines <b>", LogType::received, true, "<font color=\"#CD5C5C\">E &gt;</font> two<br/>lines &lt;b&gt;"},
        {"  ", LogType::received, true, ""},
        {"", LogType::received, true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view->formatLine(EngineLog("E", c.text, c.type), c.white, 0, ""), QString(c.html)) << c.text;
    }
    // The name argument wins; names are escaped; an index follows it.
    view->showEngineIndex = true;
    // The record says "E", yet the argument replaces it, and index 2 is appended to the name as
    // "-2".
    EXPECT_EQ(view->formatLine(EngineLog("E", "uciok", LogType::received), true, 2, "<Sf>"),
              "<font color=\"#CD5C5C\">&lt;Sf&gt;-2 &gt;</font> <font color=\"darkblue\" >uciok</font>");
    // Program-built markup shows as markup when escaping is off.
    view->showEngineIndex = false;
    view->escapeHtml = false;
    EXPECT_EQ(view->formatLine(EngineLog("E", "<b>hi</b>", LogType::received), true, 0, ""),
              "<font color=\"#CD5C5C\">E &gt;</font> <b>hi</b>");
}

TEST_F(EngineLogTest, KeepsFiveHundredLinesAndDropsWhileHidden)
{
    // 600 lines go into a view that keeps 500, so the oldest 100, numbers 0 to 99, are gone and
    // the first block left is number 100.
    for (int i = 0; i < 600; i++) view->log(EngineLog("E", "info n " + std::to_string(i), LogType::received), true, 0, "");
    EXPECT_EQ(view->document()->blockCount(), 500);
    EXPECT_TRUE(view->document()->lastBlock().text().endsWith("info n 599"));
    EXPECT_TRUE(view->document()->firstBlock().text().endsWith("info n 100"));
    view->hide();
    // Hiding does not stop callers from logging; the line is simply not added. What was there
    // before stays until clear.
    view->log(EngineLog("E", "lost", LogType::received), true, 0, "");
    EXPECT_FALSE(view->toPlainText().contains("lost"));
    view->show();
    view->clear();
    EXPECT_TRUE(view->toPlainText().isEmpty());
}

TEST_F(EngineLogTest, FollowsTheEndOnlyWhenAtTheEnd)
{
    for (int i = 0; i < 100; i++) view->log(EngineLog("E", "line " + std::to_string(i), LogType::received), true, 0, "");
    QScrollBar* bar = view->verticalScrollBar();
    // Without a scroll range the next check would compare 0 with 0 and prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(bar->maximum() / 2);
    // The position is read back after it is set, and a new line must leave it there even though
    // the range may grow.
    const int kept = bar->value();
    view->log(EngineLog("E", "more", LogType::received), true, 0, "");
    EXPECT_EQ(bar->value(), kept);
    // Returning to the bottom is enough to make the view follow again; no other call is needed.
    bar->setValue(bar->maximum());
    view->log(EngineLog("E", "more", LogType::received), true, 0, "");
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(EngineLogTest, RecordsFromAnotherThreadArriveQueued)
{
    // The view belongs to the test's thread, so an emit from the worker only queues a record; the
    // view's text is changed later, when this thread runs its events.
    std::thread worker([this] {
        for (int i = 0; i < 20; i++) emit view->signalLog(EngineLog("E", "from worker", LogType::received), false, 0);
    });
    worker.join();
    // Twenty lines stay below the cap, so the block count can serve as the sign that all have
    // arrived.
    EXPECT_TRUE(qvgtest::waitFor([&] { return view->document()->blockCount() >= 20; }));
    EXPECT_TRUE(view->document()->lastBlock().text().contains("from worker"));
}

TEST_F(EngineLogTest, AFloodFromAnotherThreadKeepsTheNewestLinesInOrder)
{
    std::thread worker([this] {
        for (int i = 0; i < 2000; i++) {
            emit view->signalLog(EngineLog("E", "n " + std::to_string(i), LogType::received), false, 0);
        }
    });
    worker.join();
    // The block count stops at 500 and cannot tell when the flood is over; handledCount goes on to
    // 2000, counting records whose lines have since been dropped.
    EXPECT_TRUE(qvgtest::waitFor([&] { return view->handledCount() >= 2000; }));
    QApplication::processEvents();
    ASSERT_EQ(view->document()->blockCount(), PlainTextLog::maxLines);
    EXPECT_TRUE(view->document()->lastBlock().text().endsWith("n 1999"));
    // Of the records 0 to 1999 the last 500 remain, so the first one kept is 2000 - 500 = 1500.
    EXPECT_TRUE(view->document()->firstBlock().text().endsWith("n 1500"));
}

TEST_F(EngineLogTest, SavesTheTextAndReportsAFailedWrite)
{
    view->log(EngineLog("E", "bestmove e2e4", LogType::received), true, 0, "");
    const QString path = QString::fromStdString(dir.file("log.txt"));
    EXPECT_TRUE(view->saveLogToFile(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds plain text: no font markup, the escaped sign is a bare ">" again, and no
    // newline follows the last line.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "E > bestmove e2e4");

    // A folder that cannot be written: read-only for a normal user; for root
    // (who may write anyway) a path below a plain file.
    const QString folder = QString::fromStdString(dir.file("ro"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Both targets end in log.txt, so the message expected below is the same for either user.
    const QString target = geteuid() == 0 ? path + "/log.txt" : folder + "/log.txt";
    // The answer has to be arranged before the save, because the failed write opens a modal box
    // that would otherwise hold up the test.
    auto record = qvgtest::answerMessageBox(QMessageBox::Ok);
    EXPECT_FALSE(view->saveLogToFile(target));
    EXPECT_TRUE(record->seen);
    EXPECT_EQ(record->text, "Error or insufficient privileges: The log could not be saved to file \"log.txt\".");
    // Write permission is given back so that the folder can be cleaned up afterwards.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(view->saveLogToFile(""));
}

}  // namespace

namespace {

// The thinking lines of a real Fairy-Max search, as it wrote them: columns
// padded with runs of blanks.
QStringList fairymaxThinkingLines()
{
    QProcess engine;
    engine.start("/usr/games/fairymax", QStringList());
    if (!engine.waitForStarted(10000)) return {};
    // The search is limited to depth 4, and "post" asks the engine to print its thinking.
    engine.write("xboard\nprotover 2\npost\nsd 4\ngo\n");
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // The newline before "move" ties the match to the start of a line, so the word inside other
    // output does not end the wait.
    while (!out.contains("\nmove ") && clock.elapsed() < 30000) {
        engine.waitForReadyRead(1000);
        out += engine.readAllStandardOutput();
    }
    engine.write("quit\n");
    if (!engine.waitForFinished(10000)) engine.kill();
    QStringList lines;
    for (const QByteArray& line : out.split('\n')) {
        const QString text = QString::fromUtf8(line).remove('\r');
        // A thinking line is told from other output by a leading blank and at least two blanks in
        // a row, the very spacing the saved file must keep.
        if (!text.isEmpty() && text.at(0).isSpace() && text.contains("  ")) lines << text;
    }
    return lines;
}

}  // namespace

// What is saved is what the engines wrote: blanks, non-ASCII text, markup
// characters and long lines come back unchanged, in order.
TEST_F(EngineLogTest, SavedLinesKeepTheEnginesTextAsWritten)
{
    QStringList sent = fairymaxThinkingLines();
    ASSERT_FALSE(sent.isEmpty()) << "no thinking lines from /usr/games/fairymax";
    // The entity in the second sample must come back letter for letter, not turned into a bare
    // ampersand.
    sent << "info string Grüße aus Köln ♔ 王手" << "tellusererror a <b>&amp;</b>  \"quoted\"  x"
         << "info string " + QString(5000, 'x') + "  end";
    for (const QString& line : sent) view->log(EngineLog("E", line.toStdString(), LogType::received), true, 0, "");
    const QString path = QString::fromStdString(dir.file("engine.txt"));
    ASSERT_TRUE(view->saveLogToFile(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList saved = QString::fromUtf8(f.readAll()).split('\n');
    // Equal counts show that no line was lost or broken in two, the one of over 5000 characters
    // included, and keep the index below within range.
    ASSERT_EQ(saved.size(), sent.size());
    for (int i = 0; i < sent.size(); i++) EXPECT_EQ(saved[i], "E > " + sent[i]) << i;
}
