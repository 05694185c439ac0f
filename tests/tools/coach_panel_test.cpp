// The coach panel's book look-ups with gnuchess's Polyglot book, its automatic
// coaching by mover, and the setup dialog that saves each change at once.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QSpinBox>

#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "coach_fixture.h"
#include "common/modalanswer.h"
#include "book/polyglot/bookpolyglot.h"
#include "core/board/lockedreads.h"
#include "game/model/game.h"
#include "game/mng/analysisgamemng.h"
#include "panels/charts/basicchartwidget.h"
#include "setup/game/timecontrolwidget.h"
#include "tools/coach/coachrules.h"
#include "tools/coach/coachsetupdlg.h"
#include "uikit/events/customeventmng.h"
#include "uikit/widgets/clickablelabel.h"
#include "common/testdata.h"

using coachtest::answer;
using coachtest::tableBlock;

namespace {

// The tests that need this book skip when it is not installed, and they load copies made in the
// test's own directory, not this path.
const char* const coachBookPath = "/usr/share/games/gnuchess/book.bin";

// Keeps the bus's events.
class CoachEventLog : public QObject {
public:
    // The log is connected for exactly as long as it lives, so a test only has to declare it
    // before the events it wants to count.
    CoachEventLog() { CustomEventMng::doConnect(this); }
    ~CoachEventLog() override { CustomEventMng::removeConnect(this); }
    void onCustomEvent(CustomEvent event) { types.push_back(event.type); }
    // Event types in order of arrival, repeats included, so that a test can count how often one
    // was sent.
    std::vector<int> types;
};

// A Polyglot book that answers later, from another thread, as an online
// book answers from the network.
class CoachLateBook : public quorvel::BookPolyglot {
public:
    // The look-up itself runs at once, so the key and the moves belong to the position at the time
    // of the call; only the delivery waits for answerNow. The lambda writes to locals by
    // reference, which relies on the base class answering before its probe returns.
    void probe(quorvel::BoardCore* board, ListAnswer done) override
    {
        std::vector<quorvel::BookMove> moves;
        uint64_t key = 0;
        BookPolyglot::probe(board, [&](uint64_t k, const std::vector<quorvel::BookMove>& m) {
            key = k;
            moves = m;
        });
        std::lock_guard<std::mutex> lock(mutex);
        // Captured by value, because key and moves are gone when probe returns while the held
        // answer is called much later.
        held.push_back([done, key, moves] { done(key, moves); });
    }
    // Gives the held answers on a thread of their own.
    void answerNow()
    {
        std::vector<std::function<void()>> answers;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The swap empties the list, so an answer is given once, and it lets the callbacks run
            // without the mutex: one that asked the book again would otherwise block on a lock its
            // own thread or the joining caller is waiting for.
            answers.swap(held);
        }
        // The join means every callback has run, off the caller's thread, when answerNow returns.
        // What a callback passes on to the panel's thread may still be pending, so the tests wait
        // afterwards.
        std::thread([answers] {
            for (const auto& a : answers) a();
        }).join();
    }
    // Lets a test make sure that a question has reached the book and is still unanswered.
    size_t heldCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return held.size();
    }

private:
    std::mutex mutex;
    std::vector<std::function<void()>> held;
};

class CoachPanel : public coachtest::CoachFixture {
protected:
    void TearDown() override
    {
        // The books sit in gameMng's list, which the fixture does not own, so they are taken out
        // by path here or later tests would find them too.
        for (const auto& path : books) gameMng.bookMng.removeByPath(path);
        CoachFixture::TearDown();
    }
    // A copy of the book at a path of its own, in gameMng's list.
    bool addBook(const std::string& name)
    {
        // The name must be new within the test, since QFile::copy does not overwrite and returns
        // false for an existing file. The path is noted before the add, so TearDown covers it
        // whatever add returns.
        const std::string path = dir.file(name);
        if (!QFile::copy(coachBookPath, QString::fromStdString(path))) return false;
        books.push_back(path);
        return gameMng.bookMng.add(quorvel::ChessVariant::standard, path);
    }
    std::vector<std::string> books;
};

}  // namespace

// Two copies of one book both hold 1.e4, so the hits add up to 2, while the panel's line must
// mention the book only once.
TEST_F(CoachPanel, MoveInTwoBooksCountsTwiceAndShowsOnce)
{
    if (!QFile::exists(coachBookPath)) GTEST_SKIP() << "gnuchess-book not installed";
    ASSERT_TRUE(addBook("first.bin"));
    ASSERT_TRUE(addBook("second.bin"));
    ASSERT_NO_FATAL_FAILURE(useTable(tableBlock("startpos", answer("cp 25", "e2e4 e7e5")) +
                                     tableBlock("startpos moves e2e4", answer("cp -20", "e7e5"))));

    settings->coach_book_info = false;
    startGame("e2e4 e7e5");
    panel->coach(game, 2);
    EXPECT_EQ(verdictOf(2), coachrules::matched);
    // The condition is never true, so this just runs for 100 ms, giving an unwanted answer time to
    // arrive before the zero is checked.
    qvgtest::waitFor([] { return false; }, 100);
    EXPECT_EQ(record(2).bookHitCount, 0);   // no book asked

    settings->coach_book_info = true;
    panel->coach(game, 1);
    EXPECT_EQ(verdictOf(1), coachrules::matched);
    // The verdict and the book hits arrive independently, so the count needs a wait of its own.
    ASSERT_TRUE(qvgtest::waitFor([&] { return record(1).bookHitCount == 2; }, 5000)) << record(1).bookHitCount;
    scene->showPly(1);
    panel->updateUI();
    EXPECT_EQ(infoText().count(", book move"), 1) << infoText().toStdString();

    // Asked again, a move already found is not looked up twice.
    panel->coach(game, 1);
    EXPECT_EQ(verdictOf(1), coachrules::matched);
    qvgtest::waitFor([] { return false; }, 100);
    // A second look-up in both books would have raised the count to 4.
    EXPECT_EQ(record(1).bookHitCount, 2);
}

TEST_F(CoachPanel, AutoModeCoachesTheMoversItIsSetFor)
{
    ASSERT_NO_FATAL_FAILURE(useTable(tableBlock("startpos moves e2e4", answer("cp -20", "e7e5"))));
    settings->coach_mode = true;
    // Both sides are human and the last record is ply 2, the one the moveMade events below are
    // about.
    startGame("e2e4 e7e5");

    settings->coach_player = 1;   // engines only: a human's move stays uncoached
    CustomEventMng::doEmitCustomEvent(CustomEventType::moveMade, game->getIdNumber());
    qvgtest::waitFor([] { return false; }, 100);
    EXPECT_EQ(record(2).coachVerdict, 0);

    // From here the mover is allowed, so only the game number can keep the next event from
    // starting a search.
    settings->coach_player = 0;
    CustomEventMng::doEmitCustomEvent(CustomEventType::moveMade, game->getIdNumber() + 1000);   // not the main game
    qvgtest::waitFor([] { return false; }, 100);
    EXPECT_EQ(record(2).coachVerdict, 0);
    CustomEventMng::doEmitCustomEvent(CustomEventType::moveMade, game->getIdNumber());
    EXPECT_EQ(verdictOf(2), coachrules::matched);

    // Switched off from its box: stored and saved at once.
    panel->findChild<QCheckBox*>("modeCheckBox")->setChecked(false);
    // Read from the stored settings and not from the settings object, which shows that the change
    // was written and not just kept in memory.
    EXPECT_FALSE(ini()->value("coach/mode").toBool());
}

TEST_F(CoachPanel, SetupDialogSavesEachChangeAtOnce)
{
    ASSERT_TRUE(coachtest::registerCoachEngine("qvgcoach-listed", "/bin/sh", {qvgtest::sourceFile(QVG_FAKE_ENGINE), "silent"}));
    settings->coach_engine = "qvgcoach-gone";   // configured no more
    quorvel::TimeControllerRecord timeControl = panel->coachTimeControl();
    CoachSetupDlg dialog(&timeControl, nullptr);
    auto engines = dialog.findChild<QComboBox*>("engineComboBox");
    ASSERT_NE(engines, nullptr);
    EXPECT_EQ(engines->currentIndex(), 0);
    EXPECT_EQ(engines->currentText(), "--select an engine--");
    // Opening the dialog with an unknown engine shows the prompt at index 0 but must not overwrite
    // the stored name; only a choice in the box does.
    EXPECT_EQ(settings->coach_engine, "qvgcoach-gone");

    const int listed = engines->findData("qvgcoach-listed");
    // findData gives -1 for a missing entry and 0 is the prompt, so a real engine is above 0.
    ASSERT_GT(listed, 0);
    engines->setCurrentIndex(listed);
    EXPECT_EQ(ini()->value("coach/engine").toString(), "qvgcoach-listed");
    engines->setCurrentIndex(0);
    EXPECT_EQ(settings->coach_engine, "");
    EXPECT_EQ(ini()->value("coach/engine").toString(), "");

    auto threshold = dialog.findChild<QSpinBox*>("thresholdSpinBox");
    threshold->setValue(125);
    EXPECT_EQ(ini()->value("coach/blunder").toInt(), 125);
    dialog.findChild<QComboBox*>("playerComboBox")->setCurrentIndex(2);
    EXPECT_EQ(ini()->value("coach/player").toInt(), 2);
    dialog.findChild<QCheckBox*>("detailCheckBox")->setChecked(false);
    EXPECT_FALSE(ini()->value("coach/detail").toBool());
    dialog.findChild<QCheckBox*>("bookCheckBox")->setChecked(false);
    EXPECT_FALSE(ini()->value("coach/book_info").toBool());

    // The dialog works on the record it was given by pointer. The test changes that record and
    // sends the widget's signal in place of a user's edit, and the dialog must store the new
    // contents.
    timeControl.timeController.setup(quorvel::TimeControlMode::movetime, 0, 7, 0, 0);
    emit dialog.findChild<TimeControlWidget*>("timeControlWidget")->signalDataChanged();
    quorvel::TimeControllerRecord stored;
    ASSERT_TRUE(stored.loadFromJsonString(ini()->value("coach/timer").toString().toStdString()));
    EXPECT_EQ(stored.timeController.mode, quorvel::TimeControlMode::movetime);
    EXPECT_EQ(stored.timeController.time, 7);

    // A cancelled colour picker changes nothing and tells nobody.
    CoachEventLog events;
    const unsigned before = settings->chart_color_blunder_white;
    // The watcher has to be in place before the click, as it closes the picker that the click
    // opens.
    auto watcher = qvgtest::whenShown<QColorDialog>([](QColorDialog* d) { d->reject(); });
    emit dialog.findChild<ClickableLabel*>("whiteGraphColorLabel")->clicked();
    qvgtest::stopWatching(watcher);
    qvgtest::waitFor([] { return false; }, 50);
    EXPECT_EQ(settings->chart_color_blunder_white, before);
    EXPECT_EQ(std::count(events.types.begin(), events.types.end(), int(CustomEventType::chartSettingsChanged)), 0);

    // A colour chosen is saved and announced.
    auto chooser = qvgtest::whenShown<QColorDialog>([](QColorDialog* d) {
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    emit dialog.findChild<ClickableLabel*>("blackGraphColorLabel")->clicked();
    qvgtest::stopWatching(chooser);
    qvgtest::waitFor([] { return false; }, 50);
    // 10, 20 and 30 are 0a, 14 and 1e in hex; the mask leaves out the alpha byte.
    EXPECT_EQ(settings->chart_color_blunder_black & 0xffffffu, 0x0a141eu);
    // The log has been running since before the cancelled picker, so a total of 1 belongs to this
    // choice alone.
    EXPECT_EQ(std::count(events.types.begin(), events.types.end(), int(CustomEventType::chartSettingsChanged)), 1);
}

TEST_F(CoachPanel, LateBookAnswerChecksPanelGameAndMoveFirst)
{
    if (!QFile::exists(coachBookPath)) GTEST_SKIP() << "gnuchess-book not installed";
    const std::string path = dir.file("late.bin");
    ASSERT_TRUE(QFile::copy(coachBookPath, QString::fromStdString(path)));
    auto late = new CoachLateBook;
    late->variant = quorvel::ChessVariant::standard;
    late->path = path;
    late->name = "late";
    late->mode = true;
    late->white = late->black = true;
    late->loadData();
    ASSERT_TRUE(gameMng.bookMng.add(late));
    books.push_back(path);
    settings->coach_book_info = true;
    settings->coach_engine.clear();   // the books are asked without an engine too

    // The move is taken back and another one made before the answer comes.
    startGame("e2e4");
    panel->coach(game, 1);
    // Without this check the zero below would prove nothing, as the book might never have been
    // asked.
    ASSERT_EQ(late->heldCount(), 1u);
    game->getBoard()->takeBack();
    // The new move has the same ply number as the one asked about, so the ply alone cannot tell
    // that the answer is out of date.
    play("d2d4");
    late->answerNow();
    qvgtest::waitFor([] { return false; }, 100);
    EXPECT_EQ(record(1).bookHitCount, 0);

    // The same move again: the answer counts.
    game->getBoard()->takeBack();
    play("e2e4");
    panel->coach(game, 1);
    // The earlier answer left the list when it was given, so the single hit comes from the new
    // question.
    late->answerNow();
    EXPECT_TRUE(qvgtest::waitFor([&] { return record(1).bookHitCount == 1; }, 2000));

    // The panel gone before its answer: nothing happens.
    game->getBoard()->takeBack();
    play("d2d4");
    panel->coach(game, 1);
    ASSERT_EQ(late->heldCount(), 1u);
    // Deleting the host deletes the panel, its child. TearDown resets the host again, which does
    // nothing on an empty pointer, and record reads the game without the panel.
    host.reset();
    panel = nullptr;
    late->answerNow();
    qvgtest::waitFor([] { return false; }, 100);
    EXPECT_EQ(record(1).bookHitCount, 0);
}

TEST_F(CoachPanel, ChartFollowsItsSwitch)
{
    settings->chart_active[chartContentCoach] = true;
    // Changing the switch alone is not what the test relies on: the event tells the panel to look
    // at it again, and the chart is then created or removed.
    CustomEventMng::doEmitCustomEvent(CustomEventType::chartSettingsChanged, 0);
    ASSERT_TRUE(qvgtest::waitFor([&] { return panel->chartWidget() != nullptr; }, 2000));
    EXPECT_EQ(panel->chartWidget()->getContent(), chartContentCoach);
    EXPECT_EQ(panel->chartWidget()->toolTip(), "Graph of score gaps between human and the engine");
    settings->chart_active[chartContentCoach] = false;
    CustomEventMng::doEmitCustomEvent(CustomEventType::chartSettingsChanged, 0);
    EXPECT_TRUE(qvgtest::waitFor([&] { return panel->chartWidget() == nullptr; }, 2000));
}

// With no engine chosen the coach takes the first configured UCI engine;
// with none configured its panel says so.
TEST_F(CoachPanel, WithoutAChoiceTheFirstUciEngineCoaches)
{
    settings->coach_engine.clear();
    const auto uci = quorvel::configMng.configList(quorvel::chessVariant, {quorvel::ConfigSelection::uci});
    // CoachFixture does not remove the engines it registers, so a UCI engine may already be
    // configured here; the message and the -1 are checked only when there is none.
    if (uci.empty()) {
        panel->updateUI();
        EXPECT_EQ(infoText(), "Choose an engine");
        EXPECT_EQ(panel->coachInit(), -1);
    }
    ASSERT_TRUE(coachtest::registerCoachEngine("qvgcoach-first", "/bin/sh",
                                               {qvgtest::sourceFile(QVG_FAKE_ENGINE), "table",
                                                dir.file("first.txt"), dir.file("first.log")}));
    // The table is in place before the coachInit call below that can start this engine.
    std::ofstream(dir.file("first.txt")) << tableBlock("*", answer("cp 0", "e7e5"));
    EXPECT_TRUE(qvgtest::waitFor([this] { return panel->coachInit() == 1; }, 20000)) << "no engine started";
    // The fallback engine is used without being written into the setting, so a later choice is
    // still open.
    EXPECT_TRUE(settings->coach_engine.isEmpty()) << "the choice stays the user's";
    panel->updateUI();
    EXPECT_NE(infoText(), "Choose an engine");
}

// Side lines stand between the main line's records: a side line's first
// move and the main-line move after a side line are looked up in the
// position they were played in.
TEST_F(CoachPanel, BookLooksUpSideLineMovesWhereTheyWerePlayed)
{
    if (!QFile::exists(coachBookPath)) GTEST_SKIP() << "gnuchess-book not installed";
    ASSERT_TRUE(addBook("book.bin"));
    settings->coach_engine.clear();
    settings->coach_book_info = true;
    startGame();
    ASSERT_TRUE(quorvel::Game::parsePGNString(*game->getBoard(),
                                              "[Event \"e\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 (2. Bc4) 2... Nc6 *\n"));
    scene->attach(game);
    // The records are e4, e5, Nf3, Bc4, Nc6. Bc4 at ply 4 belongs after 1.e4 e5; looked up in
    // stored order it would follow Nf3, with Black to move, and give no hit.
    ASSERT_EQ(quorvel::plyCount(game->getBoard()), 5);
    // All five plies are asked before any answer is awaited, so each hit has to find its own
    // record.
    for (int ply = 1; ply <= 5; ++ply) panel->coach(game, ply);
    for (int ply = 1; ply <= 5; ++ply) {
        EXPECT_TRUE(qvgtest::waitFor([&] { return record(ply).bookHitCount == 1; }, 5000))
            << "ply " << ply << ": " << record(ply).bookHitCount;
    }
}
