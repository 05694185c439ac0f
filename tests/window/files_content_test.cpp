// Games into board tabs: pasted FEN, UCI position and PGN text, game files,
// the recent-files menu and the auto-saved game.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QObject>

#include <fstream>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "board/scene/scene.h"
#include "board/view/tabboard.h"
#include "common/filedialogpick.h"
#include "common/modalanswer.h"
#include "common/promptrecorder.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "game/model/game.h"
#include "uikit/events/customeventmng.h"
#include "uikit/settings/settings.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

// Records what would go to the database window.
class DbRecordingWindow : public TourWindow {
public:
    // The flag tells what the text is: true for a path, false for pasted game text.
    QList<QPair<QString, bool>> dbCalls;
    // Notes the call and does not pass it on, so the TourWindow version does not run in these
    // tests.
    void showDb(const QString& pathOrContent, bool isPath) override { dbCalls << qMakePair(pathOrContent, isPath); }
};

// Q_OBJECT in a source file makes the .moc include at the end of the file necessary; without it
// the class has no meta-object code to link.
class OpenedLog : public QObject {
    Q_OBJECT
public:
    QList<int> ids;
public slots:
    void onCustomEvent(CustomEvent event)
    {
        if (event.type == CustomEventType::gameOpened) ids << event.value;
    }
};

// Three plies and no finished result. Tests recognise this game by plies() == 3, and two copies
// with an empty line between them make a collection of two games.
const char* const onePgn =
    "[Event \"Club\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 *\n";

class FilesContentTest : public WindowFixture {
protected:
    // The window is replaced by the recording one after the base class has set up. `window` owns
    // it; `recording` is a second pointer to the same object, kept to reach dbCalls, and must not
    // be deleted.
    void SetUp() override
    {
        WindowFixture::SetUp();
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        recording = new DbRecordingWindow();
        window.reset(recording);
        CustomEventMng::doConnect(&opened);
    }
    // The listener is a member of the fixture, so it is disconnected while it still exists, before
    // the base class clears up.
    void TearDown() override
    {
        CustomEventMng::removeConnect(&opened);
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        WindowFixture::TearDown();
    }
    // The temporary stream is closed at the end of its statement, so the file is complete when the
    // path is returned. The string is written by its length, so zero bytes in it reach the file
    // too. A file already there under that name is replaced.
    QString writeFile(const std::string& name, const std::string& text)
    {
        const std::string path = dir.file(name);
        std::ofstream(path) << text;
        return QString::fromStdString(path);
    }
    size_t plies() { return window->mainGame()->getBoard()->histList.size(); }
    // Uses the program's current move format and comment settings rather than fixed ones, so the
    // tests look for fragments and do not compare the whole text.
    std::string pgnOfMainGame()
    {
        return window->mainGame()->toPgn(quorvel::Notation(0), quorvel::moveFormat, quorvel::commentComputerInfoType,
                                         -1, true);
    }

    DbRecordingWindow* recording = nullptr;
    OpenedLog opened;
};

TEST_F(FilesContentTest, PastedFenOpensFromThatPosition)
{
    const std::string fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    SceneBasic* scene = window->newGameWithContent(quorvel::ChessVariant::standard, QString::fromStdString(fen) + "\n",
                                                   -1, true);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene, window->mainScene());
    EXPECT_EQ(window->tabCount(), 1);  // the empty-handed first tab is reused
    const quorvel::BoardCore* board = window->mainGame()->getBoard();
    // The piece placement is 45 characters long, so the first 44 stay inside it: castling rights,
    // en passant square and counters may be written differently and the check still holds. The
    // side to move is checked in the PGN below.
    EXPECT_EQ(board->getFen(false, false).substr(0, 44), fen.substr(0, 44));
    EXPECT_EQ(board->histList.size(), 0u);
    const std::string pgn = pgnOfMainGame();
    EXPECT_NE(pgn.find("[Event \"event\"]"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b"), std::string::npos) << pgn;
    ASSERT_FALSE(opened.ids.isEmpty());
    EXPECT_EQ(opened.ids.last(), window->mainGame()->getIdNumber());
}

TEST_F(FilesContentTest, UciPositionGivesItsMoves)
{
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, "position startpos moves e2e4 e7e5", 77, true),
              nullptr);
    EXPECT_EQ(plies(), 2u);
    EXPECT_EQ(window->mainGame()->getIdNumber(), 77);
    EXPECT_NE(pgnOfMainGame().find("1.e4 e5"), std::string::npos) << pgnOfMainGame();

    // A move that cannot be played ends the game there, and the user hears of it.
    qvgtest::PromptRecorder recorder;
    // The first e2e4 is played, the second finds e2 empty and Black to move, and g8f6, legal in
    // itself, is not played. One ply stays. "e2e4 " is five characters, so the illegal move begins
    // at byte 5, counted from 0.
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, "position startpos moves e2e4 e2e4 g8f6", -1,
                                         true),
              nullptr);
    EXPECT_EQ(plies(), 1u);
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].kind, prompts::Kind::warning);
    EXPECT_EQ(recorder.seen[0].text, "The moves were read up to an error: illegal move e2e4 at byte 5 of the move text.");
}

TEST_F(FilesContentTest, PgnTextOpensInTheCurrentTab)
{
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, onePgn, -1, true), nullptr);
    EXPECT_EQ(window->tabCount(), 1);
    EXPECT_EQ(plies(), 3u);
    EXPECT_EQ(window->mainGame()->getPlayer(quorvel::Side::white)->getDisplayName(), "Ann");
}

TEST_F(FilesContentTest, TwoGamesGoToTheDatabaseWindow)
{
    const QString text = QString(onePgn) + "\n" + onePgn;
    const int tabs = window->tabCount();
    opened.ids.clear();
    // A null result is no failure here: the text was handed on to the database window and the
    // board is left alone.
    EXPECT_EQ(window->newGameWithContent(quorvel::ChessVariant::standard, text, -1, true), nullptr);
    ASSERT_EQ(recording->dbCalls.size(), 1);
    EXPECT_EQ(recording->dbCalls.first().first, text.trimmed());
    EXPECT_FALSE(recording->dbCalls.first().second);
    EXPECT_EQ(window->tabCount(), tabs);
    EXPECT_TRUE(opened.ids.isEmpty());
}

TEST_F(FilesContentTest, UnreadableTextDoesNothing)
{
    const int idNumber = window->mainGame()->getIdNumber();
    opened.ids.clear();
    // Chess: silently dropped, even with errors shown.
    for (const char* text : {"hello there chess friends", "", "   ", "position", "rnbqkbnr/pppppppp w"}) {
        // The samples include a position command with nothing after it and a FEN of only two
        // ranks. They are dropped without a reason, unlike the complete but impossible FENs in the
        // next test.
        EXPECT_EQ(window->newGameWithContent(quorvel::ChessVariant::standard, text, -1, true), nullptr) << text;
    }
    EXPECT_EQ(window->mainGame()->getIdNumber(), idNumber);
    EXPECT_EQ(window->tabCount(), 1);
    EXPECT_TRUE(opened.ids.isEmpty());
    EXPECT_TRUE(recording->dbCalls.isEmpty());
}

TEST_F(FilesContentTest, ImpossibleFensSayWhyWhenErrorsAreShown)
{
    // Each text has the form of a FEN but breaks one rule. Eight kings on the eighth rank and one
    // on the seventh make nine; P3K3 puts a pawn on a1; 99999999999 does not fit in 32 bits.
    const struct {
        const char* fen;
        const char* reason;
    } cases[] = {
        {"kkkkkkkk/k7/8/8/8/8/8/K7 w - - 0 1", "9 black kings"},
        {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "a pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 99999999999", "a move number of 99999999999"},
        {"4k3/8/8/8/8/8/8/4K3 w - - -5 1", "a half-move clock of -5"},
    };
    const int idNumber = window->mainGame()->getIdNumber();
    for (const auto& c : cases) {
        auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
        EXPECT_EQ(window->newGameWithContent(quorvel::ChessVariant::standard, c.fen, -1, true), nullptr) << c.fen;
        EXPECT_TRUE(box->seen) << c.fen;
        EXPECT_EQ(box->text.toStdString(),
                  std::string("Cannot read or parse this game!\nThis position is impossible: ") + c.reason + ".");
        EXPECT_EQ(window->mainGame()->getIdNumber(), idNumber) << c.fen;
        // Without errors shown the same text is dropped without a word.
        auto shown = std::make_shared<bool>(false);
        // The handler looks for a box for 300 ms and may outlast this pass of the loop, so it
        // shares ownership of the flag. The spin of 350 ms outlasts the handler in turn, so it
        // cannot catch the box of the next case.
        qvgtest::whenShown<QMessageBox>(
            [shown](QMessageBox* b) {
                *shown = true;
                b->reject();
            },
            300);
        EXPECT_EQ(window->newGameWithContent(quorvel::ChessVariant::standard, c.fen, -1, false), nullptr);
        qvgtest::spin(350);
        EXPECT_FALSE(*shown) << "a box was shown for " << c.fen;
    }
    // A move number of 0, which many programs write, still opens.
    EXPECT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, "4k3/8/8/8/8/8/8/4K3 w - - 0 0", -1, true),
              nullptr);
}

// A game text whose FEN tag makes no position is refused with the reason,
// pasted or opened, as a bare FEN is.
TEST_F(FilesContentTest, AGameWhoseFenTagIsImpossibleIsRefusedWithTheReason)
{
    const struct {
        const char* fen;
        const char* reason;
    } cases[] = {
        {"garbage", "no white king"},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "no white king"},
        {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "a pawn on the first or last rank"},
    };
    const int idNumber = window->mainGame()->getIdNumber();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const std::string pgn = std::string("[Event \"x\"]\n[FEN \"") + c.fen + "\"]\n\n1. Kd2 *\n";
        // A new recorder for each case keeps the expected count at two: the pasted text gives the
        // message with "game", the opened file the one with "pgn".
        qvgtest::PromptRecorder recorder;
        EXPECT_EQ(window->newGameWithContent(quorvel::ChessVariant::standard, QString::fromStdString(pgn), -1, true),
                  nullptr);
        EXPECT_FALSE(window->openGameOrTell(writeFile("impossible.pgn", pgn), false));
        ASSERT_EQ(recorder.seen.size(), 2u);
        EXPECT_EQ(recorder.seen[0].text.toStdString(),
                  std::string("Cannot read or parse this game!\nThis position is impossible: ") + c.reason + ".");
        EXPECT_EQ(recorder.seen[1].text.toStdString(),
                  std::string("Cannot read or parse this pgn!\nThis position is impossible: ") + c.reason + ".");
        EXPECT_EQ(window->mainGame()->getIdNumber(), idNumber);
        EXPECT_TRUE(Settings::instance->recentFiles.isEmpty());
    }
}

TEST_F(FilesContentTest, AZeroByteInPastedMovesIsReportedWhereItStops)
{
    // The zero is added as a character, since inside a literal it would end the string. "1. e4 e5
    // 2. Nf3" is 15 characters, so the zero byte is the sixteenth, the number in the message. The
    // three plies before it are kept and the rest is dropped.
    const std::string pgn = std::string("[Event \"x\"]\n\n1. e4 e5 2. Nf3") + '\0' + " Nc6 3. Bb5 a6 *\n";
    auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
    // The size is passed with the data; without it the text would be taken to end at the zero
    // byte.
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard,
                                         QString::fromUtf8(pgn.data(), int(pgn.size())), -1, true),
              nullptr);
    EXPECT_EQ(plies(), 3u);
    EXPECT_TRUE(box->seen);
    EXPECT_EQ(box->text.toStdString(), "The moves were read up to an error: a zero byte at byte 16 of the move text.");
}

// A game file is opened as pasted text is: what was read stays, and the
// user learns where the reading stopped.
TEST_F(FilesContentTest, AGameFileReadUpToAnErrorSaysWhere)
{
    // The queen on d1 cannot reach f7, so the reading stops after 1. e4 e5. "1. e4 e5 2. " is 12
    // characters, so Qxf7 starts at the thirteenth.
    const QString path = writeFile("illegal.pgn", "[Event \"x\"]\n\n1. e4 e5 2. Qxf7 Ke7 *\n");
    qvgtest::PromptRecorder recorder;
    // True although a warning is shown: a game read in part counts as opened and enters the recent
    // files.
    ASSERT_TRUE(window->openGameOrTell(path, false));
    EXPECT_EQ(plies(), 2u);
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].kind, prompts::Kind::warning);
    EXPECT_EQ(recorder.seen[0].text, "The moves were read up to an error: unknown move Qxf7 at byte 13 of the move text.");
    EXPECT_EQ(Settings::instance->recentFiles, QStringList{path});
}

TEST_F(FilesContentTest, ChessVariantTagOpensANewTab)
{
    const std::string pgn = "[Event \"x\"]\n[Variant \"chess960\"]\n"
                            "[FEN \"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1\"]\n\n1. e4 *\n";
    // The first tab holds a standard game: the Chess960 game needs its own.
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, QString::fromStdString(pgn), -1, true),
              nullptr);
    // The caller asked for standard chess; the Variant tag in the text takes precedence.
    EXPECT_EQ(window->tabCount(), 2);
    EXPECT_EQ(window->mainGame()->getBoard()->variant, quorvel::ChessVariant::chess960);
    EXPECT_EQ(plies(), 1u);
}

TEST_F(FilesContentTest, OpenGameFileByItsKind)
{
    const QString one = writeFile("one.pgn", onePgn);
    // With true as the last argument the path enters the recent files. one.pgn does so here;
    // two.pgn, opened with false further down, does not.
    EXPECT_TRUE(window->openGame(one, false, false, true));
    EXPECT_EQ(window->tabCount(), 1);
    EXPECT_EQ(plies(), 3u);
    EXPECT_EQ(Settings::instance->recentFiles, QStringList{one});

    // Forced into a new tab.
    EXPECT_TRUE(window->openGame(one, false, true, false));
    EXPECT_EQ(window->tabCount(), 2);

    const QString two = writeFile("two.pgn", std::string(onePgn) + "\n" + onePgn);
    // True, since the file was dealt with, though no tab shows it. Unlike pasted text, a file is
    // handed over as its path.
    EXPECT_TRUE(window->openGame(two, false, false, false));
    ASSERT_EQ(recording->dbCalls.size(), 1);
    EXPECT_EQ(recording->dbCalls.first(), qMakePair(two, true));
    EXPECT_EQ(window->tabCount(), 2);

    // A missing file stays out of the recent files.
    const QString missing = QString::fromStdString(dir.file("gone.pgn"));
    EXPECT_FALSE(window->openGame(missing, false, false, true));
    EXPECT_EQ(Settings::instance->recentFiles, QStringList{one});

    const QString chess960 = writeFile("960.pgn", "[Event \"x\"]\n[Variant \"chess960\"]\n"
                                                  "[FEN \"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1\"]\n\n*\n");
    EXPECT_TRUE(window->openGame(chess960, false, false, false));
    EXPECT_EQ(window->tabCount(), 3);
    EXPECT_EQ(window->mainGame()->getBoard()->variant, quorvel::ChessVariant::chess960);
}

// Games written without an Event tag (an opening table, a game typed by
// hand): one opens on the board, several go to the database window.
TEST_F(FilesContentTest, GamesWithoutEventTagsOpen)
{
    const QString one = writeFile("noevent.pgn", "[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 *\n");
    EXPECT_TRUE(window->openGame(one, false, false, false));
    EXPECT_EQ(plies(), 3u);
    EXPECT_TRUE(recording->dbCalls.isEmpty());

    const QString table = writeFile("eco.pgn", "{An opening table}\n\n[ECO \"A00\"]\n[Opening \"Polish\"]\n\n1. b4 *\n\n"
                                               "[ECO \"A00\"]\n[Opening \"Polish\"]\n\n1. b4 Nh6 *\n");
    EXPECT_TRUE(window->openGame(table, false, false, false));
    ASSERT_EQ(recording->dbCalls.size(), 1);
    EXPECT_EQ(recording->dbCalls.first(), qMakePair(table, true));
}

// A database of games of gigabytes (here a sparse file past what one read
// can hold) goes to the database window: only its start is read to tell a
// second game. A tag cut by the end of a read block still counts.
TEST_F(FilesContentTest, AHugeCollectionGoesToTheDatabaseWindow)
{
    const QString huge = writeFile("huge.pgn", std::string(onePgn) + "\n" + onePgn);
    // truncate() lengthens the file with a hole that reads as zeros and takes hardly any disk
    // space. 2600 MiB is 2,726,297,600 bytes, more than the 2,147,483,647 that a signed 32-bit
    // number holds; the LL makes the product a 64-bit one.
    ASSERT_EQ(::truncate(huge.toLocal8Bit().constData(), 2600LL * 1024 * 1024), 0);
    QString problem;
    EXPECT_TRUE(window->openGame(huge, false, false, true, &problem)) << problem.toStdString();
    ASSERT_EQ(recording->dbCalls.size(), 1);
    EXPECT_EQ(recording->dbCalls.first(), qMakePair(huge, true));
    EXPECT_EQ(Settings::instance->recentFiles, QStringList{huge});

    // The second tag starts three bytes before the first block's end.
    std::string padded = std::string(onePgn) + "\n";
    // A block is 1 << 20 = 1048576 bytes. Blanks fill the text up to 1048573, so "[Ev" lies in the
    // first block and "ent" in the next. A search that took each block by itself would miss the
    // second game.
    padded += std::string((1 << 20) - 3 - padded.size(), ' ') + onePgn;
    ASSERT_EQ(padded.find("[Event", 1), (1u << 20) - 3);
    EXPECT_TRUE(window->openGame(writeFile("padded.pgn", padded), false, false, false));
    EXPECT_EQ(recording->dbCalls.size(), 2);
}

TEST_F(FilesContentTest, RecentFilesShowTheNewestTen)
{
    QStringList paths;
    for (int i = 0; i < 12; i++) {
        // The newest name has a '&', a blank and a letter beyond ASCII.
        paths.prepend(writeFile(i == 11 ? "Tom & Jerry \xc3\xbc.pgn" : "g" + std::to_string(i) + ".pgn", onePgn));
        window->recentFile_add(paths.first());
    }
    // The settings keep all twelve paths; only the menu is limited to ten.
    EXPECT_EQ(Settings::instance->recentFiles, paths);
    ASSERT_EQ(window->recentFileActions.size(), 10);
    QStringList shown;
    // The menu also holds separators and the clear command. What is left after the filter are the
    // file entries, whose data is the bare path.
    for (QAction* action : part<QMenu>("menuRecentFiles")->actions()) {
        if (action->isVisible() && !action->isSeparator() && action != part("actionClearRecentFiles")) {
            shown << action->data().toString();
        }
    }
    EXPECT_EQ(shown, paths.mid(0, 10));
    // Qt takes a single & in an action's text as the mark of a shortcut letter, so it has to be
    // doubled to be shown. The path in data() keeps just one.
    EXPECT_EQ(window->recentFileActions.at(0)->text(), QString(paths.first()).replace("&", "&&"));
    window->recentFileActions.at(0)->trigger();
    EXPECT_EQ(plies(), 3u);

    // The front path again saves nothing; one further down moves up, once.
    const int saves = Settings::instance->count;
    window->recentFile_add(paths.first());
    EXPECT_EQ(Settings::instance->count, saves);
    window->recentFile_add(paths.at(5));
    EXPECT_EQ(Settings::instance->count, saves + 1);
    EXPECT_EQ(Settings::instance->recentFiles.first(), paths.at(5));
    EXPECT_EQ(Settings::instance->recentFiles.count(paths.at(5)), 1);
    EXPECT_EQ(Settings::instance->recentFiles.size(), 12);

    // An entry opens its file.
    window->recentFileActions.at(1)->trigger();
    EXPECT_EQ(plies(), 3u);

    // One whose file is gone says so and keeps the game on the board.
    const int idNumber = window->mainGame()->getIdNumber();
    // Taken from the settings and not from `paths`, because the order has changed since. An entry
    // of the menu stands for the path at the same index in the list.
    const QString gone = Settings::instance->recentFiles.at(2);
    ASSERT_TRUE(QFile::remove(gone));
    {
        qvgtest::PromptRecorder recorder;
        window->recentFileActions.at(2)->trigger();
        ASSERT_EQ(recorder.seen.size(), 1u);
        EXPECT_EQ(recorder.seen[0].kind, prompts::Kind::critical);
        EXPECT_EQ(recorder.seen[0].text, "Cannot open " + gone + ": No such file or directory");
    }
    EXPECT_EQ(window->mainGame()->getIdNumber(), idNumber);

    part("actionClearRecentFiles")->trigger();
    EXPECT_TRUE(Settings::instance->recentFiles.isEmpty());
    for (QAction* action : window->recentFileActions) EXPECT_FALSE(action->isVisible());
}

TEST_F(FilesContentTest, AutoSavedGameReopensOnce)
{
    writeFile("quorvelautogame.pgn", onePgn);
    // Makes sure that the name written above is the one the program looks for; otherwise there
    // would be nothing to reopen.
    ASSERT_TRUE(QFile::exists(Scene::autoSaveGamePath())) << Scene::autoSaveGamePath().toStdString();
    // This static flag lets the reopening happen once. It is cleared for the first call; the
    // second call finds it set and leaves the game of one ply on the board.
    BaseWindow::autoGameOpened = false;
    window->reopenAutoSavedGame();
    EXPECT_EQ(plies(), 3u);
    EXPECT_TRUE(Settings::instance->recentFiles.isEmpty());

    window->newGameWithContent(quorvel::ChessVariant::standard, "position startpos moves d2d4", -1, false);
    window->reopenAutoSavedGame();
    EXPECT_EQ(plies(), 1u);
}

// The auto-saved game comes back as it was: every move, standard chess even
// when the program last played chess960, and no player prefix.
TEST_F(FilesContentTest, AutoSavedGameKeepsItsLastMoveAndItsVariant)
{
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, onePgn, -1, true), nullptr);
    window->mainScene()->autoSaveGame();
    std::ifstream in(Scene::autoSaveGamePath().toStdString());
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("2.Nf3 "), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Variant"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("hm::"), std::string::npos) << saved;

    // The saved file has no Variant tag, so a reader that fell back on this global would wrongly
    // make the game chess960.
    quorvel::chessVariant = quorvel::ChessVariant::chess960;
    // A game of one ply goes on the board first, so the three plies found later can only come from
    // the file.
    window->newGameWithContent(quorvel::ChessVariant::standard, "position startpos moves d2d4", -1, false);
    BaseWindow::autoGameOpened = false;
    window->reopenAutoSavedGame();
    EXPECT_EQ(window->mainGame()->getBoard()->variant, quorvel::ChessVariant::standard);
    EXPECT_EQ(plies(), 3u) << saved << pgnOfMainGame();
    const std::string again = pgnOfMainGame();
    EXPECT_EQ(again.find("Variant"), std::string::npos) << again;
    EXPECT_EQ(again.find("SetUp"), std::string::npos) << again;
    EXPECT_EQ(again.find("hm::"), std::string::npos) << again;
}

// A game with moves not saved gives way to another game only after the
// user's Save / Discard / Cancel; a game just opened gives way at once.
TEST_F(FilesContentTest, AGameWithUnsavedMovesIsReplacedOnlyWhenTheUserSaysSo)
{
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, onePgn, -1, true), nullptr);
    qvgtest::PromptRecorder recorder;
    // The game on the board already has three moves, but they came with the text that was opened
    // and are no change to it, so nothing is asked.
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, onePgn, -1, true), nullptr);
    EXPECT_EQ(recorder.count(prompts::Kind::saveQuestion), 0);

    // 3... Nc6 made on the board.
    ASSERT_TRUE(window->mainGame()->make(quorvel::Move(1, 18), ""));
    // Squares are counted from a8 = 0 along each rank: b8 is 1 and c6 is 2 * 8 + 2 = 18. The
    // knight's move is the fourth ply and the one not yet saved.
    ASSERT_EQ(plies(), 4u);
    recorder.keepAnswer = prompts::Keep::cancel;
    EXPECT_EQ(window->newGameWithContent(quorvel::ChessVariant::standard, "position startpos moves d2d4", -1, true),
              nullptr);
    // openGame reports true even when the user cancels, while newGameWithContent returns null. A
    // caller cannot conclude from true that the board has changed.
    EXPECT_TRUE(window->openGame(writeFile("other.pgn", onePgn), false, false, false));
    EXPECT_EQ(recorder.count(prompts::Kind::saveQuestion), 2);
    EXPECT_EQ(plies(), 4u);

    recorder.keepAnswer = prompts::Keep::discard;
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, "position startpos moves d2d4", -1, true),
              nullptr);
    EXPECT_EQ(recorder.count(prompts::Kind::saveQuestion), 3);
    EXPECT_EQ(plies(), 1u);
}

// A comment, a symbol or a header tag changed since the game was opened or
// saved is the user's work as a move is: the game is not replaced unasked.
TEST_F(FilesContentTest, AGameWithUnsavedAnnotationsIsReplacedOnlyWhenTheUserSaysSo)
{
    const struct {
        const char* name;
        // None of the edits adds a ply, so a check that only counted moves would miss them. Those
        // that touch the board do it under the board's lock.
        std::function<void(quorvel::Game&)> edit;
    } edits[] = {
        {"comment", [](quorvel::Game& g) { quorvel::withBoardLocked(g.getBoard(), [](quorvel::BoardCore& b) { b.histList[1].comment = "gut"; }); }},
        {"symbol", [](quorvel::Game& g) { quorvel::withBoardLocked(g.getBoard(), [](quorvel::BoardCore& b) { b.histList[2].mes = quorvel::MoveEvaluationSymbol::good; }); }},
        {"game comment", [](quorvel::Game& g) { quorvel::withBoardLocked(g.getBoard(), [](quorvel::BoardCore& b) { b.gameComment = "Vorwort"; }); }},
        {"tag", [](quorvel::Game& g) { g.setPgnTagValues({{quorvel::PGNTag::Annotator, "Me"}}); }},
    };
    qvgtest::PromptRecorder recorder;
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, onePgn, -1, true), nullptr);
        const int asked = recorder.count(prompts::Kind::saveQuestion);
        e.edit(*window->mainGame());
        recorder.keepAnswer = prompts::Keep::cancel;
        EXPECT_EQ(window->newGameWithContent(quorvel::ChessVariant::standard, "position startpos moves d2d4", -1, true),
                  nullptr);
        EXPECT_EQ(recorder.count(prompts::Kind::saveQuestion), asked + 1);
        EXPECT_EQ(plies(), 3u);
        // Saved, it gives way at once.
        ASSERT_TRUE(window->saveGame(QString::fromStdString(dir.file("kept.pgn"))));
        // Writing the file and marking the game as kept are two steps. Both are done here before
        // the next game may open unasked.
        window->markMainGameKept();
        EXPECT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, "position startpos moves d2d4", -1, true),
                  nullptr);
        EXPECT_EQ(recorder.count(prompts::Kind::saveQuestion), asked + 1);
        EXPECT_EQ(plies(), 1u);
    }
}

TEST_F(FilesContentTest, OpenCommandReportsAnUnreadableFile)
{
    const QString bad = writeFile("bad.pgn", "no game here at all\n");
    // The handler has to be ready before open(), which does not return while the dialog is up.
    // accept() is protected in QFileDialog but public in QDialog, hence the cast; being virtual,
    // it still runs the QFileDialog version.
    qvgtest::whenShown<QFileDialog>([bad](QFileDialog* dialog) {
        qvgtest::typeFileName(dialog, bad);
        static_cast<QDialog*>(dialog)->accept();
    });
    auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
    EXPECT_FALSE(window->open());
    EXPECT_TRUE(box->seen);
    EXPECT_EQ(box->text, "Cannot read or parse this pgn!");
    EXPECT_EQ(Settings::instance->settings->value("path/openpath").toString(), bad);
    EXPECT_TRUE(Settings::instance->recentFiles.isEmpty());
}

TEST_F(FilesContentTest, FilesThatAreNoGamesAreRefusedAtOnceAndNotRemembered)
{
    const QString pipe = QString::fromStdString(dir.file("pipe.pgn"));
    // An ordinary open of a pipe for reading blocks until something writes to it, and nothing does
    // here. The kind of file therefore has to be checked before it is opened.
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const QString folder = QString::fromStdString(dir.file("folder.pgn"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // The binary sample contains zero bytes, so its length of 12 is given. Its literal is split
    // after \x7f because the E that follows would be read as a further hex digit.
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {pipe, "Cannot open " + pipe + ": it is not a regular file."},
        {folder, "Cannot open " + folder + ": it is not a regular file."},
        {writeFile("empty.pgn", ""), "Cannot read or parse this pgn!"},
        {writeFile("binary.pgn", std::string("\x7f" "ELF\x02\x01\x00\x00\xff\xfe\x00[", 12)), "Cannot read or parse this pgn!"},
        {QString::fromStdString(dir.file("gone.pgn")),
         "Cannot open " + QString::fromStdString(dir.file("gone.pgn")) + ": No such file or directory"},
    };
    const int idNumber = window->mainGame()->getIdNumber();
    for (const auto& c : cases) {
        QString problem;
        EXPECT_FALSE(window->openGame(c.path, false, false, true, &problem)) << c.path.toStdString();
        // `problem` is filled when the file cannot be opened. It stays empty when the file was
        // read but holds no game, and then the general message stands for it.
        EXPECT_EQ(problem.isEmpty() ? QString("Cannot read or parse this pgn!") : problem, c.message);
        // A recent entry would hang (or fail) again when picked.
        EXPECT_TRUE(Settings::instance->recentFiles.isEmpty()) << c.path.toStdString();
        EXPECT_EQ(window->mainGame()->getIdNumber(), idNumber);
    }
}

// A chess960 game whose start position alone tells its variant (no Variant
// tag) is read in full, castling moves and all, from a file and pasted; a
// game of chess whose FEN says nothing of the variant stays chess.
TEST_F(FilesContentTest, AChess960GameWithoutVariantTagKeepsEveryMove)
{
    // A cutechess game of Fischer random chess, without its Variant tag.
    const std::string first =
        "[Event \"?\"]\n[White \"Maverick 1.5\"]\n[Black \"Stockfish 7\"]\n[Result \"*\"]\n"
        "[FEN \"nbbrknrq/pppppppp/8/8/8/8/PPPPPPPP/NBBRKNRQ w KQkq - 0 1\"]\n[SetUp \"1\"]\n\n"
        "1. d4 d5 2. c3 Nb6 3. e4 dxe4 4. Bxe4 g6 5. g4 c6 6. Qf3 Ne6 7. Nb3 Qf6 8. Qxf6 exf6 9. h4 O-O "
        "10. Be3 *\n";
    const QString path = writeFile("frc.pgn", first);
    qvgtest::PromptRecorder recorder;
    ASSERT_TRUE(window->openGame(path, false, false, false));
    // The castling rights KQkq go with rooks on the d and g files, which standard chess does not
    // allow, so the position alone gives the variant away.
    EXPECT_EQ(window->mainGame()->getBoard()->variant, quorvel::ChessVariant::chess960);
    // Nine full moves and 10. Be3 make 19 plies. Black's castling is ply 18, so a reading that
    // failed there would leave 17.
    EXPECT_EQ(plies(), 19u);
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, QString::fromStdString(first), -1, true),
              nullptr);
    EXPECT_EQ(window->mainGame()->getBoard()->variant, quorvel::ChessVariant::chess960);
    EXPECT_EQ(plies(), 19u);
    EXPECT_TRUE(recorder.seen.empty()) << recorder.seen[0].text.toStdString();

    // A king on e1 and a rook on h1 fit standard castling, so nothing points to chess960 although
    // the game does not begin from the usual position.
    const std::string chess = "[Event \"x\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n\n1. O-O Kd7 *\n";
    ASSERT_TRUE(window->openGame(writeFile("chess.pgn", chess), false, false, false));
    EXPECT_EQ(window->mainGame()->getBoard()->variant, quorvel::ChessVariant::standard);
    EXPECT_EQ(plies(), 2u);
    EXPECT_EQ(pgnOfMainGame().find("Variant"), std::string::npos) << pgnOfMainGame();
}

TEST_F(FilesContentTest, Latin1GameReadsAsItsLettersAndIsSavedAsUtf8)
{
    // "Müller, Jürgen" and "Café" in Latin-1, and the same in UTF-8.
    const std::string latin1 = "[Event \"Caf\xe9\"]\n[White \"M\xfcller, J\xfcrgen\"]\n[Black \"Bob\"]\n"
                               "[Result \"*\"]\n\n1. e4 {gro\xdf} e5 *\n";
    const std::string utf8 = "[Event \"Caf\xc3\xa9\"]\n[White \"M\xc3\xbcller, J\xc3\xbcrgen\"]\n[Black \"Bob\"]\n"
                             "[Result \"*\"]\n\n1. e4 {gro\xc3\x9f} e5 *\n";
    // Both files must give the same name, comment and saved bytes, so the encoding of the source
    // leaves no trace. A lone \xfc is not valid UTF-8, which is how Latin-1 text can be told
    // apart.
    for (const std::string& bytes : {latin1, utf8}) {
        ASSERT_TRUE(window->openGame(writeFile("umlaut.pgn", bytes), false, false, true));
        const quorvel::Game* game = window->mainGame();
        EXPECT_EQ(QString::fromStdString(game->getPlayer(quorvel::Side::white)->getDisplayName()),
                  QString::fromUtf8("M\xc3\xbcller, J\xc3\xbcrgen"));
        EXPECT_EQ(QString::fromStdString(game->getBoard()->histList.at(0).comment), QString::fromUtf8("gro\xc3\x9f"));
        const QString saved = QString::fromStdString(dir.file("saved.pgn"));
        ASSERT_TRUE(window->saveGame(saved));
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The raw bytes are compared, because decoding them first could hide which encoding was
        // written.
        const QByteArray written = file.readAll();
        EXPECT_TRUE(written.contains("M\xc3\xbcller, J\xc3\xbcrgen\"]")) << written.toStdString();
        EXPECT_TRUE(written.contains("[Event \"Caf\xc3\xa9\"]")) << written.toStdString();
        EXPECT_FALSE(written.contains("\xef\xbf\xbd")) << "a replacement character was written";
    }
}

}  // namespace

#include "files_content_test.moc"
