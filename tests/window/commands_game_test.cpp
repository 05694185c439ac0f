// The game and board commands on the main board: variants, Reset, a new
// human game, moving through the game, turning the board, the move-list
// switches, copying the PGN and adding a game to a book.
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSpinBox>
#include <QFile>
#include <QMessageBox>
#include <QObject>
#include <QRegularExpression>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "board/item/boardg.h"
#include "board/scene/scene.h"
#include "common/formchild.h"
#include "common/modalanswer.h"
#include "common/promptrecorder.h"
#include "core/board/boardcore.h"
#include "dialogs/chess960/chess960positionselectordlg.h"
#include "dialogs/chess960/chess960positionselectorwidget.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "uikit/events/customeventmng.h"
#include "uikit/settings/settings.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

// Drives the main window's game commands, partly through its menu actions and partly by direct
// calls, and reads the result from the boards, the settings, the clipboard and the application's
// event bus. The fixture opens a window with a standard game in its first tab and connects an
// event log to the bus. Tests that count events clear the log where earlier work could have filled
// it, run the command, then spin the event loop, because bus events come queued. The chess variant
// is a global shared by the whole process, so it is put back to standard both before and after
// each test.
class EventLog : public QObject {
    Q_OBJECT
public:
    // Pairs of event type and event value, in order of arrival. What the value means depends on
    // the type: for gameOpened it is the game's id number, for showGameInTab the game's index.
    QList<QPair<int, int>> events;
    int count(int type) const
    {
        int n = 0;
        // The comparison adds 0 or 1, so events of types 5, 7, 5 give 2 for type 5.
        for (const auto& e : events) n += e.first == type;
        return n;
    }
public slots:
    void onCustomEvent(CustomEvent event) { events << qMakePair(event.type, event.value); }
};

class CommandsGameTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Set before open(), so that the window comes up with the standard variant in force
        // whatever an earlier test left behind.
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        open();
        // A fatal failure here keeps the test body from running, so the tests can use mainGame()
        // without a check of their own. TearDown still runs in that case.
        ASSERT_NE(window->mainGame(), nullptr);
        CustomEventMng::doConnect(&log);
    }
    void TearDown() override
    {
        // The log is a member of this fixture and dies with it, so it leaves the bus before
        // anything is torn down.
        CustomEventMng::removeConnect(&log);
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        WindowFixture::TearDown();
    }
    // Lets the queued bus events arrive.
    void settle() { qvgtest::spin(50); }
    void loadMoves(const char* uci)
    {
        // A fatal assertion in a helper leaves only the helper. The calling test goes on, and its
        // own checks then fail on the number of plies.
        ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard, uci, -1, true), nullptr);
    }
    // Counts half-moves on the board being shown, the one that navigation moves: 3 after e4 e5
    // Nf3, and 0 once the view is at the start.
    size_t shownPlies() { return window->mainShowBoard()->histList.size(); }

    EventLog log;
};

TEST_F(CommandsGameTest, VariantActionsSaveAndTellOnlyOnAChange)
{
    // Opening the window may already have saved the settings, so the test compares with this
    // starting count and not with zero.
    const int saves = Settings::instance->count;
    // Standard is already the current variant, so the call reports no change, saves nothing and
    // sends nothing.
    EXPECT_FALSE(window->setChess());
    settle();
    EXPECT_EQ(Settings::instance->count, saves);
    EXPECT_EQ(log.count(CustomEventType::variantChanged), 0);
    EXPECT_TRUE(part("actionChess")->isChecked());

    part("actionChess960")->trigger();
    settle();
    EXPECT_EQ(quorvel::chessVariant, quorvel::ChessVariant::chess960);
    EXPECT_EQ(Settings::instance->count, saves + 1);
    EXPECT_EQ(log.count(CustomEventType::variantChanged), 1);
    // Read from the settings store under its key, not from the global, to show that the new
    // variant was written there; chess960 is kept as 3.
    EXPECT_EQ(Settings::instance->settings->value("variant").toInt(), 3);

    // This time the variant really changes, from chess960 back to standard, so the same call that
    // gave false above gives true.
    EXPECT_TRUE(window->setChess());
    EXPECT_EQ(quorvel::chessVariant, quorvel::ChessVariant::standard);
}

TEST_F(CommandsGameTest, ResetRestartsANormalGameInPlace)
{
    loadMoves("position startpos moves e2e4 e7e5");
    const int tabs = window->tabCount();
    // The id tells one game from the next: Reset keeps the tab but puts a new game into it, so the
    // tab count must stay and the id must change.
    const int oldId = window->mainGame()->getIdNumber();
    // Loading the moves may have sent a gameOpened event too. With the log emptied, the single one
    // counted below belongs to Reset.
    log.events.clear();
    part("actionReset")->trigger();
    settle();
    EXPECT_EQ(window->tabCount(), tabs);
    EXPECT_EQ(window->mainGame()->getBoard()->histList.size(), 0u);
    EXPECT_NE(window->mainGame()->getIdNumber(), oldId);
    ASSERT_EQ(log.count(CustomEventType::gameOpened), 1);
    // The event has to carry the id of the new game, not of the one it replaced.
    EXPECT_TRUE(log.events.contains(qMakePair(int(CustomEventType::gameOpened), window->mainGame()->getIdNumber())));
}

// Reset over a game with a move not saved asks first, as opening a file
// over it does: Cancel keeps the game, Discard restarts it.
TEST_F(CommandsGameTest, ResetOverAGameNotSavedAsksFirst)
{
    loadMoves("position startpos moves e2e4 e7e5");
    // Squares count from a8 = 0 along each rank down to h1 = 63. So g1 is 7 * 8 + 6 = 62 and f3 is
    // 5 * 8 + 5 = 45.
    ASSERT_TRUE(window->mainGame()->make(quorvel::Move(62, 45), ""));   // 2. Nf3, not saved
    const int idNumber = window->mainGame()->getIdNumber();
    // Has to exist before the action is triggered: it counts the prompts by kind and answers the
    // save question with keepAnswer, so no dialog waits for a user.
    qvgtest::PromptRecorder recorder;
    recorder.keepAnswer = prompts::Keep::cancel;
    part("actionReset")->trigger();
    EXPECT_EQ(recorder.count(prompts::Kind::saveQuestion), 1);
    EXPECT_EQ(window->mainGame()->getIdNumber(), idNumber);
    // All three plies are still there: the two that were loaded and the one made by hand.
    EXPECT_EQ(window->mainGame()->getBoard()->histList.size(), 3u);

    recorder.keepAnswer = prompts::Keep::discard;
    part("actionReset")->trigger();
    // The recorder's count runs on over the whole test: one question from the cancelled Reset and
    // one from this. It must still be 2 after the third Reset, which finds an empty game.
    EXPECT_EQ(recorder.count(prompts::Kind::saveQuestion), 2);
    EXPECT_NE(window->mainGame()->getIdNumber(), idNumber);
    EXPECT_EQ(window->mainGame()->getBoard()->histList.size(), 0u);
    // A game with nothing to lose restarts without a word.
    part("actionReset")->trigger();
    EXPECT_EQ(recorder.count(prompts::Kind::saveQuestion), 2);
}

TEST_F(CommandsGameTest, Chess960ResetStartsFromThePositionChosen)
{
    // With random selection off, Reset asks for the position through the picker, which the helper
    // below answers.
    Settings::instance->chess960_randomSelect = false;
    quorvel::chessVariant = quorvel::ChessVariant::chess960;
    // Answers the position picker with a position number, or cancels it
    // (-1); gives the FEN it offered.
    auto answer = [](int position) {
        // Shared between the caller and the handler, because the handler runs after this helper
        // has returned. The string stays empty when the picker is cancelled.
        auto chosen = std::make_shared<QString>();
        // Only arms the handler, so it must be called before the action that opens the picker. The
        // tests read the chosen FEN straight after trigger(), so the picker has to be answered and
        // closed within that call.
        qvgtest::whenShown<Chess960PositionSelectorDlg>([position, chosen](Chess960PositionSelectorDlg* dlg) {
            if (position < 0) {
                qvgtest::formChild<QPushButton>(*dlg, "cancelBtn")->click();
                return;
            }
            // The number goes to both the spin box and the position widget, so the two agree when
            // the FEN is read. The FEN is taken before OK is clicked, while the dialog is still
            // open.
            qvgtest::formChild<QSpinBox>(*dlg, "idxSpinBox")->setValue(position);
            qvgtest::formChild<Chess960PositionSelectorWidget>(*dlg, "chess960PositionSelectorWidget")->selectPosIdx(position);
            *chosen = dlg->selectedFenString();
            qvgtest::formChild<QPushButton>(*dlg, "okBtn")->click();
        });
        return chosen;
    };
    // Looks up the main game on each call, because every Reset that goes through replaces it.
    auto startOf = [this] { return window->mainGame()->getBoard()->getStartingFen(); };
    // Keeps only the piece placement, the text before the first blank, so that side to move,
    // castling rights and counters play no part in the comparison. Without a blank, find() gives
    // npos and the whole text is kept.
    auto boardPart = [](const std::string& fen) { return fen.substr(0, fen.find(' ')); };

    // The standard game of the first tab gives way to a tab of its own.
    auto chosen = answer(0);
    part("actionReset")->trigger();
    ASSERT_FALSE(chosen->isEmpty());
    // The tab that is open holds a standard game while the variant is now chess960, so Reset adds
    // a second tab. The later Resets find a chess960 game and keep the count at 2.
    EXPECT_EQ(window->tabCount(), 2);
    EXPECT_EQ(window->mainGame()->getBoard()->variant, quorvel::ChessVariant::chess960);
    EXPECT_EQ(boardPart(startOf()), boardPart(chosen->toStdString()));

    // In place, once for each of two other positions.
    for (int position : {959, 517}) {
        chosen = answer(position);
        part("actionReset")->trigger();
        EXPECT_EQ(window->tabCount(), 2) << position;
        EXPECT_EQ(boardPart(startOf()), boardPart(chosen->toStdString())) << position;
        // Neither position may give the normal starting row, so a Reset that ignored the picker
        // and fell back to the usual set-up would show here.
        EXPECT_NE(boardPart(startOf()), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR") << position;
    }

    // Cancelled: the game stays.
    const int idNumber = window->mainGame()->getIdNumber();
    // The returned string is not needed; the handler holds its own share of it.
    answer(-1);
    part("actionReset")->trigger();
    EXPECT_EQ(window->mainGame()->getIdNumber(), idNumber);
    EXPECT_EQ(window->tabCount(), 2);
}

TEST_F(CommandsGameTest, ResetWithoutATabOpensOne)
{
    // Leaves the window with no tab at all, so mainGame() is null and Reset has no game to restart
    // or to ask about.
    part<QTabWidget>("tabWidget")->clear();
    ASSERT_EQ(window->mainGame(), nullptr);
    window->resetGame();
    ASSERT_NE(window->mainGame(), nullptr);
    EXPECT_EQ(window->mainGame()->getGameType(), quorvel::GameType::normal);
}

TEST_F(CommandsGameTest, NewHumanGameAsksForATabWithAFreeIndex)
{
    // The index the next draw gives is taken in the tournament manager: the
    // new game gets another one.
    std::srand(4242);
    // The same seed gives the same sequence, so this is the number that the first draw after the
    // next srand(4242) will give again.
    const int taken = std::rand();
    // Occupies that index in the tournament manager only. A new game that checked nothing but the
    // game manager would take it as free.
    quorvel::Game* blocker = tourMng.createMatch(quorvel::ChessVariant::standard, quorvel::GameType::tournament, taken,
                                                 9, quorvel::Game::NewGameType::plain, quorvel::Human::humanName,
                                                 quorvel::Human::humanName, "", {}, nullptr);
    ASSERT_NE(blocker, nullptr);
    ASSERT_EQ(tourMng.getGameWithIdx(taken), blocker);

    // Seeded again right before the action, so that its first draw is the taken index. Any other
    // rand() call in between would shift the sequence and the clash would not come about.
    std::srand(4242);
    part("actionNewHumanVsHuman")->trigger();
    settle();
    ASSERT_EQ(log.count(CustomEventType::showGameInTab), 1);
    // Stays -1 if no event is found; the assertion on the count above rules that out.
    int idx = -1;
    for (const auto& e : log.events) {
        if (e.first == CustomEventType::showGameInTab) idx = e.second;
    }
    EXPECT_NE(idx, taken);
    // The event gives only an index. The game itself is looked up in the game manager, which shows
    // that it was created there.
    quorvel::Game* game = gameMng.getGameWithIdx(idx);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getPlayer(quorvel::Side::white)->getName(), quorvel::Human::humanName);
    EXPECT_EQ(game->getPlayer(quorvel::Side::black)->getName(), quorvel::Human::humanName);
    EXPECT_EQ(game->getGameType(), quorvel::GameType::normal);

    // Both managers outlive this test, so the games go back to them; otherwise the blocker would
    // keep its index taken.
    tourMng.returnGame(blocker);
    gameMng.returnGame(game);
}

TEST_F(CommandsGameTest, NavigationMovesTheShownBoard)
{
    loadMoves("position startpos moves e2e4 e7e5 g1f3");
    ASSERT_EQ(shownPlies(), 3u);
    window->goFirst();
    // Polls instead of checking at once, since the shown board may follow the command with a
    // delay. The steps take the view from 3 plies to 0, 1, 3, 2 and then 1.
    EXPECT_TRUE(qvgtest::waitFor([&] { return shownPlies() == 0u; }));
    window->goNext();
    EXPECT_TRUE(qvgtest::waitFor([&] { return shownPlies() == 1u; }));
    window->goLast();
    EXPECT_TRUE(qvgtest::waitFor([&] { return shownPlies() == 3u; }));
    window->goPrev();
    EXPECT_TRUE(qvgtest::waitFor([&] { return shownPlies() == 2u; }));
    // The ply is a count of moves made, not an index from zero: 1 leaves exactly the first move on
    // the board.
    window->goMoveAtPly(1);
    EXPECT_TRUE(qvgtest::waitFor([&] { return shownPlies() == 1u; }));
}

TEST_F(CommandsGameTest, RotateTicksTheActionAndMovesTheClocksWhenTheyFollow)
{
    // A clock position setting and the number of clockLayoutChanged events that one rotation must
    // send under it.
    struct Case {
        int clockPosition;
        int events;
    };
    for (const Case& c : {Case{0, 0}, Case{2, 1}}) {
        Settings::instance->clock_position = c.clockPosition;
        log.events.clear();
        // Read again in each round, because the first rotation leaves the board flipped and the
        // second turns it back.
        const bool before = window->mainScene()->getBoardG()->isFlipped();
        part("actionRotate")->trigger();
        settle();
        EXPECT_NE(window->mainScene()->getBoardG()->isFlipped(), before);
        EXPECT_EQ(log.count(CustomEventType::clockLayoutChanged), c.events) << c.clockPosition;
    }
}

TEST_F(CommandsGameTest, MoveListSwitchesFlipTheirSettings)
{
    // The switches are checked against the values found here, since the test does not set them
    // itself.
    const bool comments = Settings::instance->move_list_commentMode;
    const bool stats = Settings::instance->move_list_scoreMode;
    window->showComment();
    EXPECT_EQ(Settings::instance->move_list_commentMode, !comments);
    window->showMoveStats();
    EXPECT_EQ(Settings::instance->move_list_scoreMode, !stats);
    // A second call brings the first value back, which tells a toggle from a command that just
    // sets the flag.
    window->showComment();
    EXPECT_EQ(Settings::instance->move_list_commentMode, comments);
}

TEST_F(CommandsGameTest, CopyPgnKeepsUtf8Names)
{
    // The names are written as UTF-8 bytes: C3 BC is one letter, and so is C5 9F. A hex escape
    // runs on as long as hex digits follow, so it matters that an l and a quote come next here.
    ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard,
                                         "[Event \"Club\"]\n[White \"M\xC3\xBCller\"]\n[Black \"Ba\xC5\x9F\"]\n\n1. e4 *\n",
                                         -1, true),
              nullptr);
    // Emptied first, so that a copy which does nothing cannot pass on older clipboard text.
    QApplication::clipboard()->clear();
    part("actionCopyPGN")->trigger();
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.contains(QString::fromUtf8("M\xC3\xBCller\"]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Ba\xC5\x9F"))) << text.toStdString();
    // Accepts the move number with or without a blank before the move.
    EXPECT_TRUE(text.contains(QRegularExpression("1\\. ?e4"))) << text.toStdString();

    QApplication::clipboard()->clear();
    // A null game and a null string must both leave the clipboard empty.
    window->copyPgn(nullptr);
    window->copyString(QString());
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(CommandsGameTest, PasteActionOpensTheClipboard)
{
    // Paste takes a UCI position line, not only PGN. The two moves are checked without spinning,
    // so the game has to be open when trigger() returns.
    QApplication::clipboard()->setText("position startpos moves d2d4 d7d5");
    part("actionPaste")->trigger();
    EXPECT_EQ(window->mainGame()->getBoard()->histList.size(), 2u);
}

TEST_F(CommandsGameTest, AddingToABookNeedsAnEditableBookAndAPlainGame)
{
    // Other tests of this process may have given the manager a book.
    const bool editable = gameMng.bookMng.hasEditableBooks(quorvel::chessVariant);
    // Armed before the call, because the message box would otherwise wait for an answer inside it.
    auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
    window->addCurrentGameToBook();
    EXPECT_TRUE(box->seen);
    EXPECT_EQ(box->title, "Error:");
    // The game is fresh and has no moves, so adding it fails either way. With no editable book
    // only the missing book is named, even though the game is empty as well; with one, the empty
    // game is the reason given.
    EXPECT_EQ(box->text, editable ? "Cannot add game to opening book\nGame is empty or not from starting position!\n"
                                    "Cannot add this game to opening books"
                                  : "Cannot add game to opening book\nThere is not any editable book");
}

TEST_F(CommandsGameTest, ValidPlayerIsOneOfTheMainGame)
{
    quorvel::Game* game = window->mainGame();
    EXPECT_TRUE(window->isValidPlayer(game->getPlayer(quorvel::Side::white)));
    EXPECT_FALSE(window->isValidPlayer(nullptr));
    // A real player object, but one that sits in no game, so it is refused although it is not
    // null.
    quorvel::Human stranger("stranger");
    EXPECT_FALSE(window->isValidPlayer(&stranger));
    // QTabWidget::clear() takes the pages out without deleting them, so the game can still be
    // asked for its player. That player was accepted above and is refused now, since there is no
    // main game.
    part<QTabWidget>("tabWidget")->clear();
    EXPECT_FALSE(window->isValidPlayer(game->getPlayer(quorvel::Side::white)));
}

TEST_F(CommandsGameTest, CommandsWithoutABoardDoNothing)
{
    part<QTabWidget>("tabWidget")->clear();
    window->goFirst();
    window->goNext();
    window->flipBoard();
    window->swapPlayers();
    window->analyseOnTheFly();
    // mainGame() is null here, so this is another copy of a null game.
    window->copyPgn(window->mainGame());
    // The refusal has to come before the file is opened for writing: not even an empty file may be
    // left.
    EXPECT_FALSE(window->saveGame(QString::fromStdString(dir.file("x.pgn"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("x.pgn"))));
}

TEST_F(CommandsGameTest, DemoDatabaseReplaysTheGamesOfAFileUntilStopped)
{
    // The stream below is a temporary object, so the file is complete and closed at the end of
    // that one statement, before the replay reads it.
    const std::string path = dir.file("two.pgn");
    // The first game's White is "Müller" in Latin-1.
    std::ofstream(path) << "[Event \"a\"]\n[White \"M\xfcller\"]\n[Black \"Bob\"]\n\n1. e4 e5 *\n\n"
                           "[Event \"b\"]\n[White \"Cid\"]\n[Black \"Dan\"]\n\n"
                           "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 Nbd7 7. Rc1 c6 "
                           "8. Bd3 dxc4 9. Bxc4 Nd5 10. Bxe7 Qxe7 11. O-O Nxc3 12. Rxc3 e5 *\n";
    // A small period between moves, so that the replay gets through the first game well within the
    // wait below.
    Settings::instance->move_autoPeriod = 20;
    SceneBasic* scene = window->mainScene();
    auto white = [this] { return window->mainGame()->getPlayer(quorvel::Side::white)->getDisplayName(); };
    // Refreshes the actions, which the checks below depend on. It is called again after the replay
    // starts, but not after Stop, which has to switch the two actions back by itself.
    window->updateToolbarButtons();
    ASSERT_TRUE(part("actionDemoDatabase")->isEnabled());
    EXPECT_TRUE(part("actionDemoDatabase")->isVisible());
    EXPECT_FALSE(part("actionDemoDatabaseStop")->isVisible());

    // The action's replay, on the file the dialog would give.
    scene->demoDatabase(QString::fromStdString(path));
    window->updateToolbarButtons();
    // autoMode is 2 while the database replay runs and 0 once it has been stopped.
    EXPECT_EQ(scene->autoMode, 2);
    // The single Latin-1 byte FC comes out as the UTF-8 pair C3 BC, so the name was converted on
    // loading.
    EXPECT_EQ(white(), "M\xc3\xbcller");
    EXPECT_FALSE(part("actionDemoDatabase")->isVisible());
    EXPECT_TRUE(part("actionDemoDatabaseStop")->isVisible());
    EXPECT_TRUE(part("actionDemoDatabaseStop")->isEnabled());

    // The replay walks the first game and goes on to the second, whose 24
    // plies take longer than one look at it.
    EXPECT_TRUE(qvgtest::waitFor([&] { return white() == "Cid"; }, 10000));
    EXPECT_EQ(scene->autoMode, 2);
    // The second game has 12 full moves, 24 plies. Fewer on the board means that Stop below
    // interrupts a replay still under way.
    EXPECT_LT(shownPlies(), 24u);

    part("actionDemoDatabaseStop")->trigger();
    EXPECT_EQ(scene->autoMode, 0);
    EXPECT_TRUE(part("actionDemoDatabase")->isVisible());
    EXPECT_FALSE(part("actionDemoDatabaseStop")->isVisible());
    // Spinning gives a timer that still ran the chance to add plies. An unchanged count shows that
    // the replay has stopped, not only that the mode was reset.
    const size_t plies = shownPlies();
    qvgtest::spin(200);
    EXPECT_EQ(shownPlies(), plies);
}

TEST_F(CommandsGameTest, CommandActionsAreEnabled)
{
    for (QAction* action :
         {part("actionReset"), part("actionOpen"), part("actionSaveAs"), part("actionSave"), part("actionPaste"),
          part("actionCopyPGN"), part("actionRotate"), part("actionNewHumanVsHuman"), part("actionClearRecentFiles"),
          part("actionChess960"), part("actionSave2Database")}) {
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    }
    // Targets still to come stay off.
    EXPECT_FALSE(part("actionEdit")->isEnabled());
}

}  // namespace

#include "commands_game_test.moc"
