// The game setup dialog on a stand-in main window: its default state, the
// start FEN checked on accept, the timer choices written into gameMng and
// used by the new game's clocks, the swap button and the game index.
#include <QCheckBox>
#include <QLayout>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>

#include <cstdlib>

#include "common/formchild.h"
#include "common/modalanswer.h"
#include "dialogs/positioneditor/editwidget.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "setup/game/gamesetupdialog.h"
#include "setup/game/playerselectionwidget.h"
#include "setup/game/timecontrolwidget.h"
#include "setup/setuptesthelper.h"

using quorvel::Side;
using quorvel::TimeControlMode;

namespace {

// The usual chess start position. It is the dialog's default text, and also what the Chess960
// picker must give for its number 518.
const QString startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Puts the global time record into a known state before each test and collects the game indexes
// that the dialog asks to have shown. Tests for another kind of time control change multimode
// before they build the dialog.
class GameSetupTest : public setuptest::SetupFixture {
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        auto& record = gameMng.timeControllerRecord;
        record.multimode = quorvel::MultiType::single;
        // The single control gives 60 seconds, a value that a human's clock in a new game is
        // checked against.
        record.timeController.setup(TimeControlMode::allmoves, 0, 60, 1, 0);
        record.timeControllers.clear();
        // Entry i holds 10 * (i + 1) seconds, so the ten entries run from 10 to 100 and a clock
        // tells which one it was set from: 30 seconds can only be index 2.
        for (int i = 0; i < 10; i++) {
            quorvel::TimeController c;
            c.setup(TimeControlMode::allmoves, 0, 10.0 * (i + 1), 0, 0);
            record.timeControllers.push_back(c);
        }
        // The name-to-timer map is global too, and an entry left from another test could give a
        // player the wrong clock.
        gameMng.playerTimerIdMap.clear();
        connect46();
    }

    // Records the value of every showGameInTab event, which is the index of the game to show. The
    // receiver is the context of the connection, so the link ends when the fixture is destroyed
    // and the lambda can't run on a dead object.
    void connect46()
    {
        QObject::connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, &receiver,
                         [this](CustomEvent e) {
                             if (e.type == CustomEventType::showGameInTab) shown.push_back(e.value);
                         });
    }

    // Two named humans, so the name-to-timer map holds two names.
    void humans(GameSetupDialog& d, const QString& white, const QString& black)
    {
        // The empty first argument names no engine, so the side is a human and plays as "hm::"
        // plus the name given.
        qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget")->setup(QString(), white, QString(), QString(), Side::white);
        qvgtest::formChild<PlayerSelectionWidget>(d, "m_blackWidget")->setup(QString(), black, QString(), QString(), Side::black);
    }

    QObject receiver;
    std::vector<int> shown;
};

// On a short screen the dialog gets smaller than it would like; the player
// rows and the overall options keep the height their fields need.
TEST_F(GameSetupTest, AShortDialogSqueezesNoFields)
{
    GameSetupDialog d(false, QString());
    // A layout is worked out for a shown window, so the dialog is shown, made short, and given a
    // round of events before heights are read.
    d.show();
    d.resize(d.width(), 200);
    QCoreApplication::processEvents();
    for (const char* name : {"m_whiteWidget", "m_blackWidget", "overalOptionWidget"}) {
        auto* w = d.findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        ASSERT_NE(w->layout(), nullptr) << name;
        // Compares with the minimum that the layout itself asks for and not with a pixel count, so
        // the check holds for other fonts and styles.
        EXPECT_GE(w->height(), w->layout()->minimumSize().height()) << name;
    }
}

TEST_F(GameSetupTest, DefaultStateAndPlayersChoice)
{
    GameSetupDialog d(false, QString());
    EXPECT_EQ(d.windowTitle(), "Game setup");
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(d, "newGameTabRB")->isChecked());
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(d, "editCheckBox")->isChecked());
    EXPECT_TRUE(qvgtest::formChild<QFrame>(d, "rightFrame")->isHidden());
    EXPECT_TRUE(qvgtest::formChild<QFrame>(d, "chess960PositionSelectorFrame")->isHidden());
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(d, "fenLineEdit")->text(), startFen);
    EXPECT_TRUE(qvgtest::formChild<QPushButton>(d, "okBtn")->isEnabled());

    // Ticking the box opens the right frame. The next click, on the new player choice, has to undo
    // this: the box is unticked and disabled and the frame is hidden again.
    qvgtest::formChild<QCheckBox>(d, "editCheckBox")->click();
    EXPECT_FALSE(qvgtest::formChild<QFrame>(d, "rightFrame")->isHidden());
    qvgtest::formChild<QRadioButton>(d, "newPlayerRB")->click();
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(d, "editCheckBox")->isChecked());
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(d, "editCheckBox")->isEnabled());
    EXPECT_TRUE(qvgtest::formChild<QFrame>(d, "rightFrame")->isHidden());

    // With true as the first argument the dialog offers no choice between the three kinds, and
    // their buttons are disabled.
    GameSetupDialog locked(true, QString());
    EXPECT_FALSE(qvgtest::formChild<QRadioButton>(locked, "newGameTabRB")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QRadioButton>(locked, "newGameRB")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QRadioButton>(locked, "newPlayerRB")->isEnabled());
}

TEST_F(GameSetupTest, Chess960ShowsThePickerAndItsPosition)
{
    // With random choice off, the picker uses the stored number. In Chess960 numbering 518 is the
    // usual start array, so the FEN can be compared with startFen.
    settings->chess960_randomSelect = false;
    settings->chess960_lastSid = 518;
    // Set before the dialog is built, as the picker is expected to be there from the start. The
    // inner block destroys the dialog before the variant is put back.
    quorvel::chessVariant = quorvel::ChessVariant::chess960;
    {
        GameSetupDialog d(false, QString());
        EXPECT_FALSE(qvgtest::formChild<QFrame>(d, "chess960PositionSelectorFrame")->isHidden());
        EXPECT_EQ(qvgtest::formChild<QLineEdit>(d, "fenLineEdit")->text(), startFen);
        qvgtest::formChild<QRadioButton>(d, "newPlayerRB")->click();
        EXPECT_TRUE(qvgtest::formChild<QFrame>(d, "chess960PositionSelectorFrame")->isHidden());
    }
    quorvel::chessVariant = quorvel::ChessVariant::standard;
}

TEST_F(GameSetupTest, InvalidStartFenIsRefusedAndTheDialogStays)
{
    // The first text is no position at all, and the second has no white king: e1 is empty in
    // RNBQ1BNR. In the third it is Black's move while the black rook on a1 already attacks the
    // king on e1 along the open first rank, which no legal game allows.
    const struct {
        const char* fen;
        const char* says;
    } cases[] = {{"this is no fen", "Invalid"},
                 {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w KQkq - 0 1", "Invalid"},
                 {"4k3/8/8/8/8/8/8/r3K3 b - - 0 1", "not to move is in check"}};
    for (const auto& c : cases) {
        GameSetupDialog d(false, QString());
        const int games = gameMng.gameList_size();   // the dialog's boards hold private games
        qvgtest::formChild<QLineEdit>(d, "fenLineEdit")->setText(c.fen);
        auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
        // Enabled by hand so that the click reaches the check made on accepting, whatever the
        // typed text did to the button.
        qvgtest::formChild<QPushButton>(d, "okBtn")->setEnabled(true);
        qvgtest::formChild<QPushButton>(d, "okBtn")->click();
        // The test goes on only once the box has come up, since its text is read next.
        ASSERT_TRUE(qvgtest::waitFor([&] { return box->seen; }));
        EXPECT_TRUE(box->text.contains(c.says)) << box->text.toStdString();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.createdGame(), nullptr);
        // The settings button accepts no differently.
        auto again = qvgtest::answerMessageBox(QMessageBox::Ok);
        // A second answerer is set up for this click, because the first one already counts as seen
        // and would prove nothing here.
        qvgtest::formChild<QToolButton>(d, "settingsBtn")->click();
        ASSERT_TRUE(qvgtest::waitFor([&] { return again->seen; }));
        EXPECT_NE(d.result(), QDialog::Accepted);
        // No game was made (the manager may meanwhile drop finished ones).
        EXPECT_LE(gameMng.gameList_size(), games);
    }
    // No case may have asked for a game to be shown either, so the refusal comes before that event
    // is sent.
    EXPECT_TRUE(shown.empty());
}

TEST_F(GameSetupTest, HumansPlayAsPrefixedNamesAndTheGameIsShown)
{
    GameSetupDialog d(false, QString());
    // White's name is left empty to cover the default, which appears as "hm::Human" in the game.
    humans(d, "", "Ann");
    qvgtest::formChild<QPushButton>(d, "okBtn")->click();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    quorvel::Game* game = d.createdGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getPlayer(Side::white)->getName(), "hm::Human");
    EXPECT_EQ(game->getPlayer(Side::black)->getName(), "hm::Ann");
    // The manager keeps the bare name, without the prefix that the game's player has.
    EXPECT_EQ(gameMng.getHumanName(Side::black), "Ann");
    EXPECT_DOUBLE_EQ(game->getTimeLeft(Side::black), 60);
    ASSERT_EQ(shown.size(), 1u);
    // The event carries the index of the game just made, and it is sent once.
    EXPECT_EQ(shown[0], game->getIdx());
    EXPECT_GE(game->getIdx(), 0);
    // The game manager was saved with the human data.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.file("quorvelmain.json"))));
}

TEST_F(GameSetupTest, SettingsButtonAcceptsThenAsksForThePreferences)
{
    std::vector<int> settingsAsked;
    // A second listener beside the one of the fixture, so this one click can be checked for both
    // events: the game to show and the preferences to open.
    QObject::connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, &receiver,
                     [&settingsAsked](CustomEvent e) {
                         if (e.type == CustomEventType::showSettingsDialog) settingsAsked.push_back(e.value);
                     });
    GameSetupDialog d(false, QString());
    qvgtest::formChild<QToolButton>(d, "settingsBtn")->click();
    // The settings button accepts just as OK does, so a game exists here as well.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_NE(d.createdGame(), nullptr);
    EXPECT_EQ(settingsAsked.size(), 1u);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(GameSetupTest, MultiTimersMapToListEntries)
{
    gameMng.timeControllerRecord.multimode = quorvel::MultiType::multi;
    GameSetupDialog d(false, QString());
    // The two names must differ, since the timer map is keyed by the player's name and the same
    // name would leave both sides with one entry.
    humans(d, "Ann", "Bob");
    EXPECT_FALSE(qvgtest::formChild<QComboBox>(*qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget"), "timerIdComboBox")->isHidden());
    qvgtest::formChild<QComboBox>(*qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget"), "timerIdComboBox")->setCurrentIndex(2);   // timer 3
    qvgtest::formChild<QComboBox>(*qvgtest::formChild<PlayerSelectionWidget>(d, "m_blackWidget"), "timerIdComboBox")->setCurrentIndex(0);   // timer 1
    qvgtest::formChild<QPushButton>(d, "okBtn")->click();
    ASSERT_NE(d.createdGame(), nullptr);
    // The map stores the index of the box under the prefixed name. Index 2 leads to the 30 second
    // entry and index 0 to the 10 second one, as the clocks below show.
    EXPECT_EQ(gameMng.playerTimerIdMap["hm::Ann"], 2);
    EXPECT_EQ(gameMng.playerTimerIdMap["hm::Bob"], 0);
    EXPECT_DOUBLE_EQ(d.createdGame()->getTimeLeft(Side::white), 30);
    EXPECT_DOUBLE_EQ(d.createdGame()->getTimeLeft(Side::black), 10);
}

TEST_F(GameSetupTest, ArmageddonMapsWhiteToTheFirstEntry)
{
    gameMng.timeControllerRecord.multimode = quorvel::MultiType::armageddon;
    GameSetupDialog d(false, QString());
    humans(d, "Ann", "Bob");
    EXPECT_TRUE(qvgtest::formChild<QComboBox>(*qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget"), "timerIdComboBox")->isHidden());
    // The box is hidden in this kind, yet it is set to 4 to show that its value is not used: Ann
    // still gets entry 0.
    qvgtest::formChild<QComboBox>(*qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget"), "timerIdComboBox")->setCurrentIndex(4);
    qvgtest::formChild<QPushButton>(d, "okBtn")->click();
    ASSERT_NE(d.createdGame(), nullptr);
    EXPECT_EQ(gameMng.playerTimerIdMap["hm::Ann"], 0);
    EXPECT_EQ(gameMng.playerTimerIdMap["hm::Bob"], 1);
    // White takes the first entry with 10 seconds and Black the second with 20, by colour and not
    // by any choice in the widgets.
    EXPECT_DOUBLE_EQ(d.createdGame()->getTimeLeft(Side::white), 10);
    EXPECT_DOUBLE_EQ(d.createdGame()->getTimeLeft(Side::black), 20);
}

TEST_F(GameSetupTest, SwappingTwiceRestoresPlayersAndLogosStay)
{
    // Declared before the dialog, so it is destroyed after it and the listed engine stays there as
    // long as the dialog may use it.
    setuptest::EngineConfigs engines;
    engines.add("Stockfish", "/usr/games/stockfish");
    GameSetupDialog d(false, QString());
    const QString country = countryMng.getCode(countryMng.countryNames.at(4));
    // White has an engine and a human name at once. The name isn't in play, but the swap has to
    // carry it along, as the check for "Wendy" on the other side shows.
    qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget")->setup("Stockfish", "Wendy", QString(), "/w.png", Side::white);
    qvgtest::formChild<PlayerSelectionWidget>(d, "m_blackWidget")->setup(QString(), "Ann", country, "/b.png", Side::black);

    qvgtest::formChild<QToolButton>(d, "m_swapToolButton")->click();
    EXPECT_EQ(qvgtest::formChild<PlayerSelectionWidget>(d, "m_blackWidget")->currentSelection(), "Stockfish");
    EXPECT_EQ(qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget")->currentSelection(), "hm::Ann");
    EXPECT_EQ(qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget")->humanCountryCode(), country);
    // Selection, human name and country move with the player, while the logo path stays with its
    // side.
    EXPECT_EQ(qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget")->humanLogo(), "/w.png");
    EXPECT_EQ(qvgtest::formChild<PlayerSelectionWidget>(d, "m_blackWidget")->humanLogo(), "/b.png");
    EXPECT_EQ(qvgtest::formChild<PlayerSelectionWidget>(d, "m_blackWidget")->humanName(), "Wendy");

    // The second swap starts from swapped widgets. A value lost or copied to both sides the first
    // time would show up now.
    qvgtest::formChild<QToolButton>(d, "m_swapToolButton")->click();
    EXPECT_EQ(qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget")->currentSelection(), "Stockfish");
    EXPECT_EQ(qvgtest::formChild<PlayerSelectionWidget>(d, "m_blackWidget")->currentSelection(), "hm::Ann");
    EXPECT_EQ(qvgtest::formChild<PlayerSelectionWidget>(d, "m_blackWidget")->humanCountryCode(), country);
    EXPECT_EQ(qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget")->humanName(), "Wendy");
    EXPECT_EQ(qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget")->humanLogo(), "/w.png");
    EXPECT_EQ(qvgtest::formChild<PlayerSelectionWidget>(d, "m_blackWidget")->humanLogo(), "/b.png");
}

TEST_F(GameSetupTest, AnIndexAManagerHoldsIsDrawnAgain)
{
    std::srand(4242);
    // This is the number that rand() gives first after the seed. A game is made to hold it as its
    // index and its id, so that a later draw can collide with it.
    const int first = std::rand();
    quorvel::Game* holder = gameMng.createMatch(quorvel::ChessVariant::standard, quorvel::GameType::normal, first,
                                                first, quorvel::Game::NewGameType::plain, "hm::A", "hm::B", "", {},
                                                nullptr);
    ASSERT_NE(holder, nullptr);
    GameSetupDialog d(false, QString());
    // Seeding again after the dialog is built makes the next rand() return the same number,
    // whatever was drawn in between.
    std::srand(4242);
    qvgtest::formChild<QPushButton>(d, "okBtn")->click();
    ASSERT_NE(d.createdGame(), nullptr);
    // Neither number may be the one already held. The lookup at the end shows that the first game
    // kept its index and was not replaced.
    EXPECT_NE(d.createdGame()->getIdx(), first);
    EXPECT_NE(d.createdGame()->getIdNumber(), first);
    EXPECT_EQ(gameMng.getGameWithIdx(first), holder);
}

}  // namespace

// A combination whose engines were removed from the list (or that names
// itself) is refused with their names, instead of a game that never starts.
TEST_F(GameSetupTest, CombinationWithoutEnoughEnginesIsRefused)
{
    using quorvel::MixType;
    // The random kind needs two usable members, so it is refused with both gone or with itself as
    // one of two, but passes when Fish and Fish Twin remain. The highestVote kind is refused for a
    // single missing member, even though two are left.
    const struct {
        MixType type;
        std::vector<std::string> members;
        const char* refusedFor;   // null: the game is made
    } cases[] = {{MixType::random, {"Gone A", "Gone B"}, "Gone A, Gone B"},
                 {MixType::random, {"Combo", "Fish"}, "Combo"},
                 {MixType::highestVote, {"Fish", "Fish Twin", "Gone A"}, "Gone A"},
                 {MixType::random, {"Fish", "Fish Twin", "Gone A"}, nullptr}};
    for (const auto& c : cases) {
        // The helper is made anew in every round, because Combo keeps its name but has other
        // members each time.
        setuptest::EngineConfigs engines;
        engines.add("Fish", "/usr/games/stockfish");
        engines.add("Fish Twin", "/usr/games/stockfish");
        engines.addMix("Combo", c.type, c.members);
        GameSetupDialog d(false, QString());
        qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget")->setup("Combo", "", "", "", Side::white);
        // The combination can still be selected with its members gone, so the refusal has to come
        // from the OK button and not from the list.
        ASSERT_EQ(qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget")->currentSelection(), "Combo");
        auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
        qvgtest::formChild<QPushButton>(d, "okBtn")->click();
        if (c.refusedFor) {
            ASSERT_TRUE(qvgtest::waitFor([&] { return box->seen; })) << c.refusedFor;
            EXPECT_TRUE(box->text.contains("Combo")) << box->text.toStdString();
            // The box must name the members at fault besides the combination, so the user knows
            // what to change.
            EXPECT_TRUE(box->text.contains(c.refusedFor)) << box->text.toStdString();
            EXPECT_NE(d.result(), QDialog::Accepted);
            EXPECT_EQ(d.createdGame(), nullptr);
        } else {
            EXPECT_FALSE(box->seen) << box->text.toStdString();
            ASSERT_NE(d.createdGame(), nullptr);
            EXPECT_EQ(d.createdGame()->getPlayer(Side::white)->getName(), "Combo");
            // The game is removed while the engines it was made from are still listed, as the
            // helper goes out of scope at the end of the round.
            gameMng.removeAllGames();
        }
    }
    // Counted over all four rounds: the last one alone makes a game, so one event is expected.
    EXPECT_EQ(shown.size(), 1u);
}
