// The commands on the tournament's match records: their questions, the
// refusal while a tournament plays, shuffling while playing, the PGN export
// read back by pgn-extract, and the JSON edit.
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "app/dialogs/editjsondlg.h"
#include "busrecorder.h"
#include "common/filedialogpick.h"
#include "common/modalanswer.h"
#include "common/testdata.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "game/tourmng/tourfilemng.h"
#include "game/tourmng/tourmng.h"
#include "windowfixture.h"

namespace {

using quorvel::MatchRecord;
using windowtest::BusRecorder;
using windowtest::WindowFixture;

// Replays coordinate moves on a fresh standard board and returns its history by value, so the
// result outlives the board. A move that is refused fails the test and names its text, yet the
// loop goes on: ASSERT macros need a function returning void, so EXPECT is used here.
std::vector<quorvel::Hist> playedMoves(const std::vector<std::string>& moves)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::createBoard(quorvel::ChessVariant::standard));
    board->newGame("");
    for (const auto& text : moves) {
        const quorvel::Move m = board->moveFromString_coordinate(text, quorvel::moveFormat);
        EXPECT_TRUE(board->checkMake(m.from, m.dest, m.promotion)) << text;
    }
    return board->histList;
}

// The records live in the global tourMng rather than in the fixture, so they are emptied both
// before and after each test; otherwise one test's list would show up in the next one's order()
// and states().
class RecordsTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        quorvel::tourFileMng.folder = dir.path();
        tourMng.initData();
        clearRecords();
    }
    void TearDown() override
    {
        // The playing state is global too. A test that ended with it set, or stopped early at an
        // ASSERT, would have the next test's commands refused.
        setPlaying(false);
        clearRecords();
        quorvel::tourFileMng.folder.clear();
        WindowFixture::TearDown();
    }
    static void clearRecords()
    {
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        // The list holds raw pointers and owns them, so each record is deleted before the pointers
        // are dropped, all under the same lock.
        for (MatchRecord* r : tourMng.matchRecordList) delete r;
        tourMng.matchRecordList.clear();
        // A loaded playing file names its players here too.
        tourMng.participantList.clear();
    }
    // Appends one record and hands back a pointer that still belongs to the list: it dangles after
    // clearRecords() or a delete command. A completed record also gets a result and real moves,
    // which the PGN export needs; records in other states carry neither.
    static MatchRecord* add(const std::string& white, const std::string& black, int state)
    {
        auto r = new MatchRecord(white, black, false, 0, 0);
        r->state = state;
        if (state == MatchRecord::completed) {
            r->result = quorvel::Result(quorvel::ResultType::win, quorvel::ReasonType::noreason);
            // Seven plies that end in mate: 1.e4 e5 2.Qh5 Nc6 3.Bc4 Nf6 4.Qxf7#.
            r->gameMoves = playedMoves({"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"});
        }
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        // Taken before the push, so the index equals the record's own position: the first record
        // gets 0, the second 1. Size and push share one lock, which keeps the two in step.
        r->gameIdx = static_cast<int32_t>(tourMng.matchRecordList.size());
        tourMng.matchRecordList.push_back(r);
        return r;
    }
    // Gives the list as "white-black" names in list order. The names are copied under the lock, so
    // a test can compare them after a command has deleted or replaced the records.
    static std::vector<std::string> order()
    {
        std::vector<std::string> names;
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        for (auto* r : tourMng.matchRecordList) names.push_back(r->whiteName() + "-" + r->blackName());
        return names;
    }
    static std::vector<int> states()
    {
        std::vector<int> list;
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        for (auto* r : tourMng.matchRecordList) list.push_back(r->state);
        return list;
    }
    // Sets only the state flag; no game or engine is started. That is enough for the commands that
    // look at the state before they act.
    static void setPlaying(bool on)
    {
        using State = quorvel::TourMng::TourState;
        tourMng.tourState = static_cast<int32_t>(on ? State::playing : State::idle);
    }
    std::string playingFile() const { return tourMng.backupMng.getMainJsonPath(); }
};

// Pairs a command with the exact text of its question, line break included.
struct QuestionRow {
    BaseWindow::TourAction action;
    const char* question;
};

const QuestionRow questionRows[] = {
    {BaseWindow::tourResetAll, "All tournament records will be reset!\nAre you sure?"},
    {BaseWindow::tourResetTimeout, "All timeout records will be reset!\nAre you sure?"},
    {BaseWindow::tourResetCrash, "All crashed-engine records will be reset!\nAre you sure?"},
    {BaseWindow::tourDeleteAll, "All tournament records will be deleted!\nAre you sure?"},
    {BaseWindow::tourShuffle, "All games will be shuffled randomly!\nAre you sure?"},
};

TEST_F(RecordsTest, EachCommandAsksAndNoChangesNothing)
{
    open();
    add("A", "B", MatchRecord::completed);
    add("B", "A", MatchRecord::unplayed);
    // The three pairings differ, so a changed order would show in order(), and only the first
    // record is completed, so a reset would show in states()[0].
    add("A", "C", MatchRecord::unplayed);
    BusRecorder bus;
    for (const QuestionRow& row : questionRows) {
        SCOPED_TRACE(row.question);
        // The answer is arranged before the command runs, because a modal box holds tourAction
        // until it is answered. The `seen` flag then tells a box with an empty title from no box
        // at all.
        auto answer = qvgtest::answerMessageBox(QMessageBox::No);
        window->tourAction(row.action);
        EXPECT_TRUE(answer->seen);
        EXPECT_EQ(answer->title, "");
        EXPECT_EQ(answer->text, row.question);
    }
    EXPECT_EQ(order(), (std::vector<std::string>{"A-B", "B-A", "A-C"}));
    EXPECT_EQ(states()[0], MatchRecord::completed);
    // One recorder spans all five commands, so a change event from any one of them would make this
    // count differ from 0.
    EXPECT_EQ(bus.count(CustomEventType::tourMatchListChanged), 0);
}

TEST_F(RecordsTest, ResetAndDeleteOnYes)
{
    open();
    add("A", "B", MatchRecord::completed);
    add("B", "A", MatchRecord::unplayed);
    BusRecorder bus;

    // The returned record isn't kept here: the changed states and the empty list below show that
    // the question was answered with Yes.
    qvgtest::answerMessageBox(QMessageBox::Yes);
    window->tourAction(BaseWindow::tourResetAll);
    EXPECT_EQ(states(), (std::vector<int>{MatchRecord::unplayed, MatchRecord::unplayed}));
    EXPECT_EQ(bus.count(CustomEventType::tourMatchListChanged), 1);
    // A reset also saves the tournament, so its main JSON file must exist afterwards.
    EXPECT_TRUE(std::filesystem::exists(playingFile()));

    qvgtest::answerMessageBox(QMessageBox::Yes);
    window->tourAction(BaseWindow::tourDeleteAll);
    EXPECT_TRUE(order().empty());
    // The recorder isn't cleared between the commands, so the count adds up: 1 after the reset, 2
    // after the delete.
    EXPECT_EQ(bus.count(CustomEventType::tourMatchListChanged), 2);
}

// Reset and delete ask their question first and refuse only after Yes, so two boxes follow each
// other. The JSON edit refuses at once with a single box.
TEST_F(RecordsTest, WhilePlayingTheRecordCommandsAreRefused)
{
    open();
    add("A", "B", MatchRecord::completed);
    setPlaying(true);
    for (auto action : {BaseWindow::tourResetAll, BaseWindow::tourDeleteAll}) {
        SCOPED_TRACE(action);
        // The second answer is arranged from inside the first one's callback. Arranged beforehand,
        // both would be waiting for the same first box.
        auto question = qvgtest::answerMessageBox(QMessageBox::Yes, [] {
            // The refusal follows the question.
            qvgtest::answerMessageBox(QMessageBox::Ok);
        });
        window->tourAction(action);
        EXPECT_TRUE(question->seen);
    }
    // Neither command touched the list: a reset would have left the record unplayed and a delete
    // would have left no record.
    EXPECT_EQ(states(), (std::vector<int>{MatchRecord::completed}));

    auto refusal = qvgtest::answerMessageBox(QMessageBox::Ok);
    window->tourAction(BaseWindow::tourEditJson);
    EXPECT_TRUE(refusal->seen);
    EXPECT_EQ(refusal->title, "Tournament in progress");
    EXPECT_EQ(refusal->text, "Error: You can't do this action when a tournament playing");
}

TEST_F(RecordsTest, ShuffleWhilePlayingMovesOnlyUnplayedRecords)
{
    open();
    add("P1", "P2", MatchRecord::completed);
    add("P3", "P4", MatchRecord::playing);
    // Twelve movable records have 12! = 479001600 orders, so if each is equally likely, a shuffle
    // that happens to keep the old order, and so fails the test, is next to impossible. Fixed
    // records stand on both sides, at indexes 0, 1 and 14, to show that positions outside the
    // unplayed run stay put.
    for (int i = 0; i < 12; i++) add("W" + std::to_string(i), "B", MatchRecord::unplayed);
    add("P5", "P6", MatchRecord::completed);
    const auto before = order();
    setPlaying(true);
    BusRecorder bus;
    qvgtest::answerMessageBox(QMessageBox::Yes);
    window->tourAction(BaseWindow::tourShuffle);
    const auto after = order();
    // The sizes must agree before is_permutation below: its three-iterator form reads as many
    // elements from the second range as the first one has.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0], "P1-P2");
    EXPECT_EQ(after[1], "P3-P4");
    EXPECT_EQ(after.back(), "P5-P6");
    EXPECT_NE(after, before);
    // The order changed, but no record was lost, doubled or renamed.
    EXPECT_TRUE(std::is_permutation(after.begin(), after.end(), before.begin()));
    EXPECT_EQ(bus.count(CustomEventType::tourMatchListChanged), 1);
}

TEST_F(RecordsTest, ExportWithoutPlayedGamesOpensNoDialog)
{
    open();
    add("A", "B", MatchRecord::unplayed);
    bool dialogShown = false;
    qvgtest::whenShown<QFileDialog>(
        [&](QFileDialog* dlg) {
            dialogShown = true;
            // Should a dialog appear after all, rejecting it lets the command return, and the test
            // fails by its flag instead of hanging in a modal dialog.
            dlg->reject();
        },
        300);
    window->tourAction(BaseWindow::tourExportPgn);
    window->tourAction(BaseWindow::tourCopyPgn);
    // Spins longer than the 300 given to the watcher, so a dialog that opens late is still noticed
    // while dialogShown, captured by reference, is alive.
    qvgtest::spin(400);
    EXPECT_FALSE(dialogShown);
}

TEST_F(RecordsTest, ExportWritesAPgnThatPgnExtractReads)
{
    const std::string pgnExtract = qvgtest::findProgram("pgn-extract");
    // Without the external program there is nothing to check the file with, so the test is skipped
    // before a window is opened.
    if (pgnExtract.empty()) GTEST_SKIP() << "pgn-extract missing";
    open();
    add("Alpha", "Beta", MatchRecord::completed);
    add("Beta", "Alpha", MatchRecord::completed);
    add("Alpha", "Gamma", MatchRecord::unplayed);
    const std::string path = dir.file("export.pgn");

    qvgtest::whenShown<QFileDialog>([&](QFileDialog* dlg) {
        qvgtest::typeFileName(dlg, QString::fromStdString(path));
        // Called by name through the meta-object, since QFileDialog::accept is protected and can't
        // be called directly from here.
        QMetaObject::invokeMethod(dlg, "accept");
    });
    window->tourAction(BaseWindow::tourExportPgn);
    ASSERT_TRUE(std::filesystem::exists(path));
    // The chosen path is remembered in the settings under this key.
    EXPECT_EQ(settings->settings->value("path/tourpgn").toString().toStdString(), path);

    const std::string out = dir.file("extract.txt");
    // With -r pgn-extract only reports errors and extracts no games. The 2>&1 comes after the
    // redirection to the file, so messages on both streams end up in the report.
    const std::string command = pgnExtract + " -s -r '" + path + "' > '" + out + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first letter is left out so that both "Warning" and "warning" match; the next check does
    // the same for "error".
    EXPECT_EQ(report.find("arning"), std::string::npos) << report;
    EXPECT_EQ(report.find("rror"), std::string::npos) << report;

    // The copy puts the same text on the clipboard; each text takes the clock
    // when it is made, so a second may pass between the two.
    window->tourAction(BaseWindow::tourCopyPgn);
    std::ifstream file(path);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Erases each Time tag line together with its line break. With a tag at 100 and its line break
    // at 117, 18 characters go. The next search starts at the same position, because the text
    // behind the tag has moved up to it.
    const auto withoutTime = [](std::string text) {
        for (size_t at = text.find("[Time \""); at != std::string::npos; at = text.find("[Time \"", at)) {
            text.erase(at, text.find('\n', at) + 1 - at);
        }
        return text;
    };
    EXPECT_EQ(withoutTime(QApplication::clipboard()->text().toStdString()), withoutTime(written));
}

TEST_F(RecordsTest, ExportToAnExistingFileAsksFirst)
{
    open();
    add("Alpha", "Beta", MatchRecord::completed);
    const std::string path = dir.file("kept.pgn");
    {
        // The inner block closes the stream, so the text is on disk before the dialog looks at the
        // file.
        std::ofstream keep(path);
        keep << "[Event \"kept\"]\n\n1. d4 *\n";
    }
    // The dialog asks about the existing file; No keeps it, then the dialog is cancelled.
    bool asked = false;
    qvgtest::whenShown<QFileDialog>([&](QFileDialog* dlg) {
        // Watched for before accept is called, because accept itself opens the overwrite question
        // and doesn't return until it is answered.
        qvgtest::whenShown<QMessageBox>([&, dlg](QMessageBox* box) {
            asked = true;
            box->button(QMessageBox::No)->click();
            // Delayed, so that the click on No can finish and accept can return before the dialog
            // is rejected. With dlg as the timer's context, the call is dropped if the dialog is
            // already gone.
            QTimer::singleShot(50, dlg, [dlg] { dlg->reject(); });
        });
        qvgtest::typeFileName(dlg, QString::fromStdString(path));
        QMetaObject::invokeMethod(dlg, "accept");
    });
    window->tourAction(BaseWindow::tourExportPgn);
    EXPECT_TRUE(asked);
    std::ifstream in(path);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The content is compared as a whole, so an overwritten, emptied or appended file would all
    // fail.
    EXPECT_EQ(kept, "[Event \"kept\"]\n\n1. d4 *\n");
}

// The path names a file that exists, so two boxes are expected: the overwrite question, answered
// with Yes, and then the error about writing.
TEST_F(RecordsTest, ExportToAnUnwritablePathSaysSo)
{
    open();
    add("Alpha", "Beta", MatchRecord::completed);
    // Nothing can be written beside a file of /proc, not even by root.
    const QString path = "/proc/version";
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    qvgtest::whenShown<QFileDialog>([&](QFileDialog* dlg) {
        qvgtest::typeFileName(dlg, path);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    QString errorText;
    bool confirmed = false;
    // One timer serves both boxes, since it also fires inside their modal loops. The file dialog
    // is skipped because it is no QMessageBox. A box with a Yes button counts as the question; any
    // other one as the error, whose text is kept before it is closed.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (box->button(QMessageBox::Yes)) {
            confirmed = true;
            box->button(QMessageBox::Yes)->click();
        } else {
            errorText = box->text();
            box->accept();
        }
    });
    poll.start(10);
    window->tourAction(BaseWindow::tourExportPgn);
    poll.stop();
    EXPECT_TRUE(confirmed);
    // Only the start is compared, which leaves room for whatever the message adds after the path.
    EXPECT_TRUE(errorText.startsWith("Cannot write the file /proc/version")) << errorText.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(RecordsTest, UnchangedJsonEditWritesNothingAndSendsNoEvent)
{
    open();
    add("A", "B", MatchRecord::unplayed);
    // Removed first, so that the file's presence afterwards could only come from a write by the
    // edit.
    std::filesystem::remove(playingFile());
    BusRecorder bus;
    QString shown;
    qvgtest::whenShown<EditJsonDlg>([&](EditJsonDlg* dlg) {
        shown = dlg->getEditedJSonString();
        QMetaObject::invokeMethod(dlg, "accept");
    });
    window->tourAction(BaseWindow::tourEditJson);
    // A non-empty text proves that the dialog was opened and filled; without this the two checks
    // below would also pass if nothing had happened.
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(playingFile()));
    EXPECT_EQ(bus.count(CustomEventType::tourPlayingFileEdited), 0);
}

TEST_F(RecordsTest, EditedJsonIsLoadedAndWritten)
{
    open();
    add("A", "B", MatchRecord::unplayed);
    std::filesystem::remove(playingFile());
    BusRecorder bus;
    qvgtest::whenShown<EditJsonDlg>([&](EditJsonDlg* dlg) {
        QString text = dlg->getEditedJSonString();
        // The quotes are part of the search, so only the complete string "A" is replaced, not a
        // letter A inside other names or keys.
        text.replace("\"A\"", "\"Renamed\"");
        dlg->findChild<QPlainTextEdit*>()->setPlainText(text);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    window->tourAction(BaseWindow::tourEditJson);
    // The list is built anew from the edited text, so pointers to the earlier records must not be
    // used after the edit.
    EXPECT_EQ(order(), (std::vector<std::string>{"Renamed-B"}));
    EXPECT_TRUE(std::filesystem::exists(playingFile()));
    EXPECT_EQ(bus.count(CustomEventType::tourPlayingFileEdited), 1);
}

TEST_F(RecordsTest, UnparsableJsonIsIgnored)
{
    open();
    add("A", "B", MatchRecord::unplayed);
    BusRecorder bus;
    // Filled inside the dialog's callback. If the edit dialog never opens it stays null, and the
    // ASSERT below stops the test before it is dereferenced.
    std::shared_ptr<qvgtest::MessageBoxRecord> warning;
    qvgtest::whenShown<EditJsonDlg>([&](EditJsonDlg* dlg) {
        dlg->findChild<QPlainTextEdit*>()->setPlainText("{ not json");
        warning = qvgtest::answerMessageBox(QMessageBox::Ok);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    window->tourAction(BaseWindow::tourEditJson);
    ASSERT_TRUE(warning);
    // Waits instead of checking at once, since the warning may be answered only after tourAction
    // has returned.
    EXPECT_TRUE(qvgtest::waitFor([&] { return warning->seen; }));
    EXPECT_EQ(warning->title, "Error:");
    EXPECT_EQ(warning->text, "Cannot parse JSON string, ignored!");
    EXPECT_EQ(order(), (std::vector<std::string>{"A-B"}));
    EXPECT_EQ(bus.count(CustomEventType::tourPlayingFileEdited), 0);
}

}  // namespace
