// Manual adjudication of a record: straight into a record that is not in
// play, through the game for one that is, and kept when that game ends by
// itself before it completes the record.
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/entry/dbhooks.h"
#include "common/formchild.h"
#include "common/testdata.h"
#include "dialogsfixture.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "game/model/game.h"
#include "game/tourmng/tourfilemng.h"
#include "gamedb/pararecord.h"
#include "tourui/dialogs/manuallyadjudicatedlg.h"

using namespace tourdialogs;
using quorvel::MatchRecord;
using quorvel::ReasonType;
using quorvel::ResultType;

namespace {

// For the cases that need no engine; the games with real processes have their own fixture further
// down.
class ManualAdjudicationTest : public DialogsFixture {};

// One row of the table: the record's state and result beforehand, the button chosen, and the
// message and result expected.
struct Case {
    const char* name;
    int32_t state;
    ResultType before;
    // The draw button is ticked when the dialog opens, so 1 means that OK is pressed with no
    // choice made.
    int button;  // 0 win, 1 draw (untouched), 2 loss
    const char* message;
    ResultType after;
};

class ManualAdjudicationCase : public DialogsFixture, public ::testing::WithParamInterface<Case> {};

}  // namespace

TEST_P(ManualAdjudicationCase, WritesTheRecordUnderTheLock)
{
    const Case& c = GetParam();
    // A remote engine's full name has a double colon and a user part; the title check below
    // expects the short form, rm:host:engineA, without the user.
    add("rm::host:user:engineA", "beta", c.state, c.before, ReasonType::noreason);
    MatchRecord* record = nullptr;
    {
        // The block gives the mutex back before the dialog is made. The dialog's own work on the
        // record takes the same mutex, and holding it here would block the test for good.
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        record = tourMng.matchRecordList[0];
        // Two moves and an old comment are planted to show what an adjudication keeps and what it
        // replaces.
        record->gameMoves = tourviews::playedMoves({"e2e4", "e7e5"});
        record->result.comment = "old comment";
    }
    ManuallyAdjudicateDlg dlg(0, nullptr);
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "gameTitleLabel")->text(), "rm:host:engineA vs beta");
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "infoLabel")->text(), c.message);
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(dlg, "drawRadioButton")->isChecked());
    if (c.button == 0) qvgtest::formChild<QRadioButton>(dlg, "winRadioButton")->setChecked(true);
    if (c.button == 2) qvgtest::formChild<QRadioButton>(dlg, "loseRadioButton")->setChecked(true);
    qvgtest::formChild<QPushButton>(dlg, "okBtn")->click();

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    quorvel::MatchRecordRow row;
    ASSERT_TRUE(tourMng.getMatchRecordRow(0, row));
    EXPECT_EQ(row.state, MatchRecord::completed);
    EXPECT_EQ(row.result.result, c.after);
    EXPECT_EQ(row.result.reason, ReasonType::adjudication_human);
    // The old comment belonged to the old result, so it is dropped together with it, while the two
    // moves stay.
    EXPECT_TRUE(row.result.comment.empty());
    EXPECT_EQ(row.moveCount, 2);
    // The change does not save the file at once; it starts a countdown at 4. The next line puts
    // the global counter back to -1, so no save is left pending for a later test.
    EXPECT_EQ(tourMng.saveMatchRecordCountdown.load(), 4);
    tourMng.saveMatchRecordCountdown = -1;
}

// The last argument turns each case's name into part of the test name, so the names must be unique
// and made of letters and digits only. The third case goes from a win to a loss, showing that a
// finished result can be replaced.
INSTANTIATE_TEST_SUITE_P(Cases, ManualAdjudicationCase,
                         ::testing::Values(Case{"UnplayedDrawByDefault", MatchRecord::unplayed, ResultType::noresult, 1,
                                                "Warning: The game has not played yet", ResultType::draw},
                                           Case{"UnplayedWhiteWins", MatchRecord::unplayed, ResultType::noresult, 0,
                                                "Warning: The game has not played yet", ResultType::win},
                                           Case{"PlayedReplaced", MatchRecord::completed, ResultType::win, 2,
                                                "Info: The game has been played!", ResultType::loss}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(ManualAdjudicationTest, ARowOutsideTheListChangesNothing)
{
    add("alpha", "beta");
    // The list has one record, so row 5 does not exist. The dialog still opens, with an empty
    // title, and OK must leave row 0 unplayed.
    ManuallyAdjudicateDlg dlg(5, nullptr);
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dlg, "gameTitleLabel")->text().isEmpty());
    qvgtest::formChild<QPushButton>(dlg, "okBtn")->click();
    quorvel::MatchRecordRow row;
    ASSERT_TRUE(tourMng.getMatchRecordRow(0, row));
    EXPECT_EQ(row.state, MatchRecord::unplayed);
    // A negative index is refused with false as well, when the manager is called directly.
    EXPECT_FALSE(tourMng.adjudicateMatchRecord(-1, quorvel::Result(ResultType::win)));
}

// A game of two Stockfish processes at a long time control: the dialog
// ends it through the game, and the tick completes the record.
class DialogsEngines : public DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        sf = qvgtest::findProgram("stockfish");
        // The skip leaves SetUp at once, but TearDown still runs. It therefore checks sf to learn
        // whether there is anything to undo.
        if (sf.empty()) GTEST_SKIP() << "stockfish missing";
        for (const char* name : names) {
            auto config = new quorvel::Config();
            config->name = config->fullName = name;
            config->protocol = quorvel::Protocol::uci;
            config->command = sf;
            config->detailsPending = false;
            ASSERT_TRUE(quorvel::configMng.insert(config, true));
        }
        // Keeps what the tournament writes to its folder inside the scratch directory; TearDown
        // clears it again.
        quorvel::tourFileMng.folder = dir.path();
    }
    void TearDown() override
    {
        if (!sf.empty()) {
            // The order matters: the tournament is stopped, its games are released, and only then
            // are the engine configurations removed, so no running game loses its engine's entry.
            tourMng.shutdownTour();
            EXPECT_TRUE(tourviews::releaseTourGames());
            tourMng.logMode = false;
            tourMng.pgnLogOneFile = true;
            tourMng.pgnLogGameTitleSurfix = false;
            // A database test installs this global hook. Clearing it keeps the games of later
            // tests out of the database.
            quorvel::GameMng::append2DbFunc = nullptr;
            for (const char* name : names) quorvel::configMng.remove(name);
            quorvel::tourFileMng.folder.clear();
        }
        DialogsFixture::TearDown();
    }

    // Ends the playing game by itself (as by its length) and, before the
    // tick completes its record, sets its result by hand to a loss.
    void endByItselfThenByHand()
    {
        // The tick is what completes the record, so it is halted first. That holds open the gap
        // between the game's end and its record's completion, which otherwise would close at a
        // random moment.
        tourMng.stopTicking();
        quorvel::Game* game = tourMng.getGameWithIdx(0);
        ASSERT_NE(game, nullptr);
        // The game must accept this result, a draw by length; a false here would mean that it was
        // already over and the test had missed its moment.
        ASSERT_TRUE(game->setGameOver(quorvel::Result(ResultType::draw, ReasonType::adjudication_length)));
        {
            ManuallyAdjudicateDlg dlg(0, nullptr);
            qvgtest::formChild<QRadioButton>(dlg, "loseRadioButton")->setChecked(true);
            qvgtest::formChild<QPushButton>(dlg, "okBtn")->click();
        }
        quorvel::MatchRecordRow row;
        ASSERT_TRUE(tourMng.getMatchRecordRow(0, row));
        // The dialog has only left its result for later: the record stays in play until the tick
        // picks up the ended game.
        EXPECT_EQ(row.state, MatchRecord::playing) << "its game completes it";
        tourMng.startTicking();
        // The condition fetches the row anew on each try, so row holds the completed record when
        // the checks below read it.
        ASSERT_TRUE(qvgtest::waitFor(
            [&] { return tourMng.getMatchRecordRow(0, row) && row.state == MatchRecord::completed; }, 60000));
        // The loss by hand wins over the draw the game had already reached by itself.
        EXPECT_EQ(row.result.result, ResultType::loss);
        EXPECT_EQ(row.result.reason, ReasonType::adjudication_human);
        // A state other than 1 means that the tournament is no longer running. Callers read the
        // PGN file and the database only after this.
        ASSERT_TRUE(qvgtest::waitFor([] { return tourMng.tourState.load() != 1; }, 60000));
    }

    // One game of the two at a long time control, started and playing.
    // With pgnLogPath set, the finished game goes to that one PGN file (or
    // to a file of its own, named by its title, with `oneFile` off); with
    // dbPath set, to that game database too.
    void startOneGame(const std::string& pgnLogPath = std::string(), bool oneFile = true,
                      const std::string& dbPath = std::string())
    {
        tourMng.initData();
        tourMng.type = quorvel::TourType::roundRobin;
        tourMng.gamePerPair = 1;
        // Two participants, round robin and one game per pair make exactly 1 record, which is why
        // index 0 is used for the game throughout.
        tourMng.participantList = {names[0], names[1]};
        // Overrides and the opening book are switched off, so leftovers in the global manager
        // cannot affect the game.
        tourMng.overrideMode = false;
        tourMng.bookMng.mode = false;
        // The main logging switch is on when either path is given; each log then has its own mode,
        // set from its own path.
        tourMng.logMode = !pgnLogPath.empty() || !dbPath.empty();
        quorvel::TourMng::LogSettings logs;
        logs.pgnMode = !pgnLogPath.empty();
        logs.pgnPath = pgnLogPath;
        logs.dbMode = !dbPath.empty();
        logs.dbPath = dbPath;
        tourMng.setLogSettings(logs);
        tourMng.pgnLogOneFile = oneFile;
        // The opposite of the one-file switch: separate files carry the game's title in their
        // names, a shared file does not.
        tourMng.pgnLogGameTitleSurfix = !oneFile;
        tourMng.setConcurrency(1, false);
        quorvel::TimeControllerRecord tc;
        tc.timeController.setup(quorvel::TimeControlMode::standard, 0, 600, 0, 1.0);
        tourMng.setTourTimeControl(tc);
        // The records are made from the settings above, so everything has to be in place before
        // this call, and the start comes after it.
        ASSERT_TRUE(tourMng.createMatchList());
        ASSERT_EQ(tourMng.getMatchRecordListSize(), 1);
        tourMng.startTournament(quorvel::TourPurpose::normal);

        std::string title;
        bool playing = false;
        // Starting returns before the game is under way, since the engine processes must come up
        // first. Without this wait the dialog would meet an unplayed record.
        ASSERT_TRUE(qvgtest::waitFor([&] { return tourMng.getRecordGameState(0, title, playing) && playing; }, 60000));
    }

    // Path of the engine program; empty when it was not found and the test is skipped.
    std::string sf;
    const char* names[2] = {"dlg-sf-a", "dlg-sf-b"};
};

TEST_F(DialogsEngines, AGameInPlayEndsThroughTheGame)
{
    // A failed ASSERT inside the helper leaves only the helper. This wrapper ends the test too, so
    // it does not go on without a game.
    ASSERT_NO_FATAL_FAILURE(startOneGame());

    ManuallyAdjudicateDlg dlg(0, nullptr);
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "infoLabel")->text(),
              "Warning: The game is playing. If adjudicate now, it will be terminated immediately.");
    EXPECT_FALSE(qvgtest::formChild<QLabel>(dlg, "gameTitleLabel")->text().isEmpty());
    qvgtest::formChild<QRadioButton>(dlg, "winRadioButton")->setChecked(true);
    qvgtest::formChild<QPushButton>(dlg, "okBtn")->click();

    quorvel::MatchRecordRow row;
    // The dialog ends the game, but the record is completed by a later tick, so the result has to
    // be waited for.
    ASSERT_TRUE(qvgtest::waitFor(
        [&] { return tourMng.getMatchRecordRow(0, row) && row.state == MatchRecord::completed; }, 60000));
    EXPECT_EQ(row.result.result, ResultType::win);
    EXPECT_EQ(row.result.reason, ReasonType::adjudication_human);
    ASSERT_TRUE(qvgtest::waitFor([] { return tourMng.tourState.load() != 1; }, 60000));
}

TEST_F(DialogsEngines, AGameEndedByItselfBeforeItsRecordKeepsTheResultByHand)
{
    const std::string pgnPath = dir.file("games.pgn");
    ASSERT_NO_FATAL_FAILURE(startOneGame(pgnPath));
    ASSERT_NO_FATAL_FAILURE(endByItselfThenByHand());
    quorvel::MatchRecordRow row;
    ASSERT_TRUE(tourMng.getMatchRecordRow(0, row));
    EXPECT_TRUE(row.result.comment.empty());

    // The PGN log carries the result the record keeps, not the game's own.
    std::ifstream in(pgnPath);
    ASSERT_TRUE(in.good());
    // The extra parentheses around the first argument keep the compiler from reading this line as
    // a function declaration.
    const std::string pgn((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The loss is counted from White's side, so the PGN shows 0-1.
    EXPECT_NE(pgn.find("[Result \"0-1\"]"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("[Termination \"adjudication by human\"]"), std::string::npos) << pgn;
    // The game's own draw must not appear anywhere, neither in the tags nor at the end of the
    // moves.
    EXPECT_EQ(pgn.find("1/2-1/2"), std::string::npos) << pgn;
    EXPECT_EQ(pgn.find("lengths"), std::string::npos) << pgn;
    // Skips the blank space after the last move. With end on the final 1, end - 2 is the 0, so
    // three characters give 0-1.
    const size_t end = pgn.find_last_not_of(" \r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(pgn.substr(end - 2, 3), "0-1") << "the movetext ends with the kept result";
}

TEST_F(DialogsEngines, AResultByHandNamesThePerGameFileAndIsStoredInTheGameDatabase)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    installDatabaseHooks();
    // The database keeps the termination too.
    kelbo::ParaRecord options;
    // Added to the default fields, not replacing them, so Result is still stored and the query
    // below can read both columns.
    options.fields += ", Termination";
    settings->db_optionPgn = options.toSettingsString();
    settings->save();
    const std::string db = dir.file("games.kelbo.db3");
    // With one file switched off, games.pgn only supplies the path; the game gets a file of its
    // own named by its title.
    ASSERT_NO_FATAL_FAILURE(startOneGame(dir.file("games.pgn"), false, db));
    ASSERT_NO_FATAL_FAILURE(endByItselfThenByHand());

    // One file of the game, named with the result by hand.
    std::vector<std::string> files;
    // The name is not known in advance, so the folder is searched by extension. Exactly one match
    // also shows that no second file was written under the first result.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().extension() == ".pgn") files.push_back(entry.path().filename().string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("0-1"), std::string::npos) << files[0];
    // A slash cannot be part of a file name, so a draw would appear as 1_2-1_2.
    EXPECT_EQ(files[0].find("1_2-1_2"), std::string::npos) << files[0];

    QProcess sqlite;
    // Reads the file with the separate sqlite3 program, so the check does not rely on the code
    // that wrote it. Both columns are joined into one text, and one game gives one line.
    sqlite.start(QString::fromStdString(shell), {"-batch", QString::fromStdString(db),
                                                 "SELECT Result || '|' || Termination FROM Games"});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), "0-1|adjudication by human");
}
