// Player selection and the player logos: the names a side plays as, what
// shows for humans and engines, the timer box, and the logo keys written
// at once (and only on a change).
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>

#include "common/formchild.h"
#include "common/modalanswer.h"
#include "setup/engines/engineoptionwidget.h"
#include "setup/game/playerlogowidget.h"
#include "setup/game/playerselectionwidget.h"
#include "setup/game/setuplogodlg.h"
#include "setup/setuptesthelper.h"
#include "uikit/paths/patheditwidget.h"

using quorvel::Side;

namespace {

// The engines member adds entries to the list for a single test. Tests add them before building
// the widget, so its combo box can offer them.
class PlayerSelectionTest : public setuptest::SetupFixture {
protected:
    setuptest::EngineConfigs engines;
};

TEST_F(PlayerSelectionTest, HumanNamesCarryOnePrefix)
{
    PlayerSelectionWidget w;
    // An empty name plays under a default, a bare one gets the prefix, and one that already has it
    // is not given a second: "hm::Ann" stays "hm::Ann".
    const struct {
        const char* typed;
        const char* plays;
    } cases[] = {{"", "hm::Human"}, {"Ann", "hm::Ann"}, {"hm::Ann", "hm::Ann"}};
    // The same widget goes through the cases, so every setup() has to replace what the one before
    // it left.
    for (const auto& c : cases) {
        w.setup(QString(), c.typed, QString(), QString(), Side::white);
        EXPECT_EQ(w.currentSelection(), c.plays) << c.typed;
        // The name field keeps the text as typed. The prefix is added in the selection, so "Ann"
        // reads back as "Ann" here and as "hm::Ann" there.
        EXPECT_EQ(w.humanName(), c.typed);
    }
}

TEST_F(PlayerSelectionTest, ASelectionThatIsNoEngineShowsTheHuman)
{
    engines.add("Stockfish", "/usr/games/stockfish");
    PlayerSelectionWidget w;
    w.setup("hm::Bob", "Bob", QString(), QString(), Side::black);
    // Entry 0 of the box is the human, and a name that matches no engine falls back to it. The
    // name played then comes from the human name field.
    EXPECT_EQ(qvgtest::formChild<QComboBox>(w, "playerComboBox")->currentIndex(), 0);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(w, "playerComboBox")->currentText(), "<Human>");
    EXPECT_EQ(w.currentSelection(), "hm::Bob");
    EXPECT_EQ(qvgtest::formChild<QLabel>(w, "sideLabel")->text(), "Black:");
    // The widget isn't shown in this test, so isVisible() would be false for its children whatever
    // their state. isHidden() tells whether the child itself was hidden.
    EXPECT_FALSE(qvgtest::formChild<QLineEdit>(w, "humanNameLineEdit")->isHidden());
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(w, "optionToolButton")->isHidden());

    // The name of an engine that is no longer listed takes the same way back to the human entry.
    w.setup("Gone engine", QString(), QString(), QString(), Side::white);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(w, "playerComboBox")->currentIndex(), 0);
    EXPECT_EQ(qvgtest::formChild<QLabel>(w, "sideLabel")->text(), "White:");

    // The fallback doesn't stick: a listed name given to the same widget selects that engine.
    w.setup("Stockfish", QString(), QString(), QString(), Side::white);
    EXPECT_EQ(w.currentSelection(), "Stockfish");
}

// A combination is offered in the variants its engines play, like they are.
TEST_F(PlayerSelectionTest, CombinationsAreOfferedWhereTheirEnginesPlay)
{
    // Engines added without variants count for standard chess. Xq A plays xiangqi alone and Xq B
    // plays both, which lets the pairs below differ in the variants that their members share.
    engines.add("Fish", "/usr/games/stockfish");
    engines.add("Fish Twin", "/usr/games/stockfish");
    engines.add("Xq A", "/usr/games/fairy-stockfish", {"xiangqi"});
    engines.add("Xq B", "/usr/games/fairy-stockfish", {"xiangqi", "chess"});
    engines.addMix("Fish Pair", quorvel::MixType::random, {"Fish", "Fish Twin"});
    engines.addMix("Xq Pair", quorvel::MixType::random, {"Xq A", "Xq B"});
    engines.addMix("Mixed Pair", quorvel::MixType::random, {"Fish", "Xq A"});
    engines.addMix("Gone Pair", quorvel::MixType::random, {"Gone A", "Gone B"});
    // Lists what a new widget offers under the current variant. The widget is built anew for each
    // call, because the variant changes between the two.
    auto offered = [] {
        PlayerSelectionWidget w;
        QStringList names;
        auto box = qvgtest::formChild<QComboBox>(w, "playerComboBox");
        // Starts at 1 to leave out the human entry. The names are sorted afterwards, so the order
        // of the box plays no part in the comparison.
        for (int i = 1; i < box->count(); i++) names << box->itemText(i);
        names.sort();
        return names;
    };
    // Fish Pair is in because both members play standard chess. Xq Pair and Mixed Pair are out
    // because Xq A doesn't. Gone Pair, with neither member in the list, is still offered here.
    EXPECT_EQ(offered(), QStringList({"Fish", "Fish Pair", "Fish Twin", "Gone Pair", "Xq B"}));
    quorvel::chessVariant = quorvel::ChessVariant::xiangqi;
    // Xq Pair comes in since both its members play xiangqi, while Fish keeps Mixed Pair out. Gone
    // Pair is not offered in this variant.
    EXPECT_EQ(offered(), QStringList({"Xq A", "Xq B", "Xq Pair"}));
    // The variant is a global, so it is put back for the tests that follow. The checks above are
    // EXPECTs, which let the function run on to this line even when they fail.
    quorvel::chessVariant = quorvel::ChessVariant::standard;
}

TEST_F(PlayerSelectionTest, EngineShowsTheOptionButtonAndTheTableOnClick)
{
    engines.add("Stockfish", "/usr/games/stockfish");
    PlayerSelectionWidget w;
    // The spy is connected before the engine is chosen, and the count is read again just before
    // the click, so a signal sent by the choice itself isn't taken for the click's.
    QSignalSpy heights(&w, &PlayerSelectionWidget::signalHeightChanged);
    qvgtest::formChild<QComboBox>(w, "playerComboBox")->setCurrentText("Stockfish");
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(w, "optionToolButton")->isHidden());
    EXPECT_TRUE(qvgtest::formChild<EngineOptionWidget>(w, "engineOptionWidget")->isHidden());
    EXPECT_TRUE(qvgtest::formChild<QLineEdit>(w, "humanNameLineEdit")->isHidden());
    EXPECT_TRUE(qvgtest::formChild<QComboBox>(w, "countryComboBox")->isHidden());
    EXPECT_TRUE(qvgtest::formChild<PathEditWidget>(w, "logoPathEditWidget")->isHidden());
    const int before = heights.count();
    qvgtest::formChild<QToolButton>(w, "optionToolButton")->click();
    EXPECT_FALSE(qvgtest::formChild<EngineOptionWidget>(w, "engineOptionWidget")->isHidden());
    EXPECT_EQ(heights.count(), before + 1);
    // Going back to the human also closes the option table that the click had opened, not just the
    // button that opens it.
    qvgtest::formChild<QComboBox>(w, "playerComboBox")->setCurrentIndex(0);
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(w, "optionToolButton")->isHidden());
    EXPECT_TRUE(qvgtest::formChild<EngineOptionWidget>(w, "engineOptionWidget")->isHidden());
}

TEST_F(PlayerSelectionTest, TimerBoxOnlyInTheMultiKind)
{
    gameMng.timeControllerRecord.multimode = quorvel::MultiType::single;
    PlayerSelectionWidget w;
    w.setup(QString(), QString(), QString(), QString(), Side::white);
    EXPECT_TRUE(qvgtest::formChild<QComboBox>(w, "timerIdComboBox")->isHidden());
    gameMng.timeControllerRecord.multimode = quorvel::MultiType::multi;
    // The kind of time control lives in gameMng and not in the widget, so the test changes the
    // record first and then tells the widget to read it again.
    w.updateForTimer();
    EXPECT_FALSE(qvgtest::formChild<QComboBox>(w, "timerIdComboBox")->isHidden());
    EXPECT_FALSE(qvgtest::formChild<QLabel>(w, "timerLabel")->isHidden());
    qvgtest::formChild<QComboBox>(w, "timerIdComboBox")->setCurrentIndex(2);
    // The id is the zero-based index of the box: the third entry gives 2.
    EXPECT_EQ(w.getTimerId(), 2);
    gameMng.timeControllerRecord.multimode = quorvel::MultiType::armageddon;
    w.updateForTimer();
    EXPECT_TRUE(qvgtest::formChild<QComboBox>(w, "timerIdComboBox")->isHidden());
}

TEST_F(PlayerSelectionTest, CountryCodesRoundTrip)
{
    // Guards the at(5) below, which must not be used beyond the end of the list.
    ASSERT_GT(countryMng.countryNames.size(), 10);
    const QString name = countryMng.countryNames.at(5);
    const QString code = countryMng.getCode(name);
    PlayerSelectionWidget w;
    w.setup(QString(), "Ann", code, "/tmp/logo.png", Side::white);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(w, "countryComboBox")->currentText(), name);
    EXPECT_EQ(w.humanCountryCode(), code);
    EXPECT_EQ(w.humanLogo(), "/tmp/logo.png");
    // An unknown code selects entry 0, whose code is empty. So the code given is not handed back,
    // and the country chosen before doesn't linger either.
    w.setup(QString(), "Ann", "zz-unknown", QString(), Side::white);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(w, "countryComboBox")->currentIndex(), 0);
    EXPECT_EQ(w.humanCountryCode(), QString());
}

// These tests work on the settings store behind ini(), where the logo dialog keeps its values
// under "logo/" keys.
class PlayerLogoTest : public setuptest::SetupFixture {};

TEST_F(PlayerLogoTest, OpensEmptyAndLoadingWritesNothing)
{
    SetupLogoDlg dialog;
    for (PlayerLogoWidget* w : {qvgtest::formChild<PlayerLogoWidget>(dialog, "humanLogoWidget"), qvgtest::formChild<PlayerLogoWidget>(dialog, "engineLogoWidget"), qvgtest::formChild<PlayerLogoWidget>(dialog, "remoteEngineLogoWidget")}) {
        EXPECT_TRUE(qvgtest::formChild<PathEditWidget>(*w, "logoPathEditWidget")->getPath().isEmpty());
        EXPECT_EQ(qvgtest::formChild<QComboBox>(*w, "countryComboBox")->currentIndex(), 0);
        // The name field belongs to the human widget alone, so for the other two the comparison
        // yields true and the field must be hidden.
        EXPECT_EQ(qvgtest::formChild<QLineEdit>(*w, "nameLineEdit")->isHidden(), w != qvgtest::formChild<PlayerLogoWidget>(dialog, "humanLogoWidget"));
    }
    // The prefix becomes the end of the widget's keys, as in "logo/name_human", "logo/path_local"
    // and "logo/countrycode_remote". A changed prefix would lose the values already stored.
    EXPECT_EQ(qvgtest::formChild<PlayerLogoWidget>(dialog, "humanLogoWidget")->prefix(), "human");
    EXPECT_EQ(qvgtest::formChild<PlayerLogoWidget>(dialog, "engineLogoWidget")->prefix(), "local");
    EXPECT_EQ(qvgtest::formChild<PlayerLogoWidget>(dialog, "remoteEngineLogoWidget")->prefix(), "remote");
    // Brings the store up to date before its keys are listed, so a pending write would show.
    ini()->sync();
    for (const QString& key : ini()->allKeys()) EXPECT_FALSE(key.startsWith("logo/")) << key.toStdString();

    // Stored values load into the boxes, and still nothing is written.
    const QString name = countryMng.countryNames.at(3);
    // Stored before the second dialog is built, because its widgets fill their boxes when they are
    // created.
    ini()->setValue("logo/countrycode_remote", countryMng.getCode(name));
    ini()->setValue("logo/name_human", "Ann");
    // Counted after the two writes above, so a further key can come only from opening the dialog.
    // Setting a box while loading must not be taken for a user's change.
    const int keys = ini()->allKeys().size();
    SetupLogoDlg again;
    EXPECT_EQ(qvgtest::formChild<QComboBox>(*qvgtest::formChild<PlayerLogoWidget>(again, "remoteEngineLogoWidget"), "countryComboBox")->currentText(), name);
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(*qvgtest::formChild<PlayerLogoWidget>(again, "humanLogoWidget"), "nameLineEdit")->text(), "Ann");
    EXPECT_EQ(ini()->allKeys().size(), keys);
}

TEST_F(PlayerLogoTest, ChangesAreWrittenAtOnceAndCancelKeepsThem)
{
    // A real picture is needed, as the label is expected to show an image that could be loaded
    // from the path.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString logo = QString::fromStdString(dir.file("logo.png"));
    ASSERT_TRUE(picture.save(logo));
    // Gives the remote widget a country to start from. Otherwise choosing entry 0 further down
    // would be no change, and nothing would be written.
    ini()->setValue("logo/countrycode_remote", countryMng.getCode(countryMng.countryNames.at(3)));
    {
        SetupLogoDlg dialog;
        PlayerLogoWidget* local = qvgtest::formChild<PlayerLogoWidget>(dialog, "engineLogoWidget");
        qvgtest::formChild<PathEditWidget>(*local, "logoPathEditWidget")->setPath(logo);
        // The signal is emitted by hand to stand for a user who finishes editing the path.
        emit qvgtest::formChild<PathEditWidget>(*local, "logoPathEditWidget")->signalEditingFinished();
        // Read while the dialog is still open: the value is written by the edit and doesn't wait
        // for the dialog to be accepted.
        EXPECT_EQ(ini()->value("logo/path_local").toString(), logo);
        EXPECT_FALSE(qvgtest::formChild<QLabel>(*local, "imgLabel")->pixmap(Qt::ReturnByValue).isNull());

        qvgtest::formChild<QComboBox>(*qvgtest::formChild<PlayerLogoWidget>(dialog, "remoteEngineLogoWidget"), "countryComboBox")->setCurrentIndex(0);
        // Choosing no country stores an empty value and keeps the key. The contains() check is
        // needed because value() gives an empty string for a missing key too.
        EXPECT_TRUE(ini()->contains("logo/countrycode_remote"));
        EXPECT_EQ(ini()->value("logo/countrycode_remote").toString(), QString());

        qvgtest::formChild<QLineEdit>(*qvgtest::formChild<PlayerLogoWidget>(dialog, "humanLogoWidget"), "nameLineEdit")->setText("Bob");
        EXPECT_EQ(ini()->value("logo/name_human").toString(), "Bob");
        // Cancel closes the dialog as rejected but takes nothing back, which the checks after the
        // block confirm once the dialog is destroyed.
        qvgtest::formChild<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(ini()->value("logo/path_local").toString(), logo);
    EXPECT_EQ(ini()->value("logo/name_human").toString(), "Bob");
    // The settings object's own save leaves these keys alone.
    settings->save();
    EXPECT_EQ(ini()->value("logo/path_local").toString(), logo);

    // A path that is no picture is stored and shows an empty image.
    SetupLogoDlg dialog;
    // The store still holds the path of the real picture when this dialog opens, so the empty
    // image at the end shows that a bad path replaces the old logo and doesn't leave it standing.
    qvgtest::formChild<PathEditWidget>(*qvgtest::formChild<PlayerLogoWidget>(dialog, "engineLogoWidget"), "logoPathEditWidget")->setPath("/no/such/picture.png");
    emit qvgtest::formChild<PathEditWidget>(*qvgtest::formChild<PlayerLogoWidget>(dialog, "engineLogoWidget"), "logoPathEditWidget")->signalEditingFinished();
    EXPECT_EQ(ini()->value("logo/path_local").toString(), "/no/such/picture.png");
    EXPECT_TRUE(qvgtest::formChild<QLabel>(*qvgtest::formChild<PlayerLogoWidget>(dialog, "engineLogoWidget"), "imgLabel")->pixmap(Qt::ReturnByValue).isNull());
}

}  // namespace
