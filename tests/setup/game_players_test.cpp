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

#include "common/modalanswer.h"
#include "setup/engines/engineoptionwidget.h"
#include "setup/game/playerlogowidget.h"
#include "setup/game/playerselectionwidget.h"
#include "setup/game/setuplogodlg.h"
#include "setup/setuptesthelper.h"
#include "uikit/paths/patheditwidget.h"

using quorvel::Side;

namespace {

class PlayerSelectionTest : public setuptest::SetupFixture {
protected:
    setuptest::EngineConfigs engines;
};

TEST_F(PlayerSelectionTest, HumanNamesCarryOnePrefix)
{
    PlayerSelectionWidget w;
    const struct {
        const char* typed;
        const char* plays;
    } cases[] = {{"", "hm::Human"}, {"Ann", "hm::Ann"}, {"hm::Ann", "hm::Ann"}};
    for (const auto& c : cases) {
        w.setup(QString(), c.typed, QString(), QString(), Side::white);
        EXPECT_EQ(w.currentSelection(), c.plays) << c.typed;
        EXPECT_EQ(w.humanName(), c.typed);
    }
}

TEST_F(PlayerSelectionTest, ASelectionThatIsNoEngineShowsTheHuman)
{
    engines.add("Stockfish", "/usr/games/stockfish");
    PlayerSelectionWidget w;
    w.setup("hm::Bob", "Bob", QString(), QString(), Side::black);
    EXPECT_EQ(w.playerComboBox->currentIndex(), 0);
    EXPECT_EQ(w.playerComboBox->currentText(), "<Human>");
    EXPECT_EQ(w.currentSelection(), "hm::Bob");
    EXPECT_EQ(w.sideLabel->text(), "Black:");
    EXPECT_FALSE(w.humanNameLineEdit->isHidden());
    EXPECT_TRUE(w.optionToolButton->isHidden());

    w.setup("Gone engine", QString(), QString(), QString(), Side::white);
    EXPECT_EQ(w.playerComboBox->currentIndex(), 0);
    EXPECT_EQ(w.sideLabel->text(), "White:");

    w.setup("Stockfish", QString(), QString(), QString(), Side::white);
    EXPECT_EQ(w.currentSelection(), "Stockfish");
}

TEST_F(PlayerSelectionTest, EngineShowsTheOptionButtonAndTheTableOnClick)
{
    engines.add("Stockfish", "/usr/games/stockfish");
    PlayerSelectionWidget w;
    QSignalSpy heights(&w, &PlayerSelectionWidget::signalHeightChanged);
    w.playerComboBox->setCurrentText("Stockfish");
    EXPECT_FALSE(w.optionToolButton->isHidden());
    EXPECT_TRUE(w.engineOptionWidget->isHidden());
    EXPECT_TRUE(w.humanNameLineEdit->isHidden());
    EXPECT_TRUE(w.countryComboBox->isHidden());
    EXPECT_TRUE(w.logoPathEditWidget->isHidden());
    const int before = heights.count();
    w.optionToolButton->click();
    EXPECT_FALSE(w.engineOptionWidget->isHidden());
    EXPECT_EQ(heights.count(), before + 1);
    w.playerComboBox->setCurrentIndex(0);
    EXPECT_TRUE(w.optionToolButton->isHidden());
    EXPECT_TRUE(w.engineOptionWidget->isHidden());
}

TEST_F(PlayerSelectionTest, TimerBoxOnlyInTheMultiKind)
{
    gameMng.timeControllerRecord.multimode = quorvel::MultiType::single;
    PlayerSelectionWidget w;
    w.setup(QString(), QString(), QString(), QString(), Side::white);
    EXPECT_TRUE(w.timerIdComboBox->isHidden());
    gameMng.timeControllerRecord.multimode = quorvel::MultiType::multi;
    w.updateForTimer();
    EXPECT_FALSE(w.timerIdComboBox->isHidden());
    EXPECT_FALSE(w.timerLabel->isHidden());
    w.timerIdComboBox->setCurrentIndex(2);
    EXPECT_EQ(w.getTimerId(), 2);
    gameMng.timeControllerRecord.multimode = quorvel::MultiType::armageddon;
    w.updateForTimer();
    EXPECT_TRUE(w.timerIdComboBox->isHidden());
}

TEST_F(PlayerSelectionTest, CountryCodesRoundTrip)
{
    ASSERT_GT(countryMng.countryNames.size(), 10);
    const QString name = countryMng.countryNames.at(5);
    const QString code = countryMng.getCode(name);
    PlayerSelectionWidget w;
    w.setup(QString(), "Ann", code, "/tmp/logo.png", Side::white);
    EXPECT_EQ(w.countryComboBox->currentText(), name);
    EXPECT_EQ(w.humanCountryCode(), code);
    EXPECT_EQ(w.humanLogo(), "/tmp/logo.png");
    w.setup(QString(), "Ann", "zz-unknown", QString(), Side::white);
    EXPECT_EQ(w.countryComboBox->currentIndex(), 0);
    EXPECT_EQ(w.humanCountryCode(), QString());
}

class PlayerLogoTest : public setuptest::SetupFixture {};

TEST_F(PlayerLogoTest, OpensEmptyAndLoadingWritesNothing)
{
    SetupLogoDlg dialog;
    for (PlayerLogoWidget* w : {dialog.humanLogoWidget, dialog.engineLogoWidget, dialog.remoteEngineLogoWidget}) {
        EXPECT_TRUE(w->logoPathEditWidget->getPath().isEmpty());
        EXPECT_EQ(w->countryComboBox->currentIndex(), 0);
        EXPECT_EQ(w->nameLineEdit->isHidden(), w != dialog.humanLogoWidget);
    }
    EXPECT_EQ(dialog.humanLogoWidget->prefix(), "human");
    EXPECT_EQ(dialog.engineLogoWidget->prefix(), "local");
    EXPECT_EQ(dialog.remoteEngineLogoWidget->prefix(), "remote");
    ini()->sync();
    for (const QString& key : ini()->allKeys()) EXPECT_FALSE(key.startsWith("logo/")) << key.toStdString();

    // Stored values load into the boxes, and still nothing is written.
    const QString name = countryMng.countryNames.at(3);
    ini()->setValue("logo/countrycode_remote", countryMng.getCode(name));
    ini()->setValue("logo/name_human", "Ann");
    const int keys = ini()->allKeys().size();
    SetupLogoDlg again;
    EXPECT_EQ(again.remoteEngineLogoWidget->countryComboBox->currentText(), name);
    EXPECT_EQ(again.humanLogoWidget->nameLineEdit->text(), "Ann");
    EXPECT_EQ(ini()->allKeys().size(), keys);
}

TEST_F(PlayerLogoTest, ChangesAreWrittenAtOnceAndCancelKeepsThem)
{
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString logo = QString::fromStdString(dir.file("logo.png"));
    ASSERT_TRUE(picture.save(logo));
    ini()->setValue("logo/countrycode_remote", countryMng.getCode(countryMng.countryNames.at(3)));
    {
        SetupLogoDlg dialog;
        PlayerLogoWidget* local = dialog.engineLogoWidget;
        local->logoPathEditWidget->setPath(logo);
        emit local->logoPathEditWidget->signalEditingFinished();
        EXPECT_EQ(ini()->value("logo/path_local").toString(), logo);
        ASSERT_NE(local->imgLabel->pixmap(), nullptr);
        EXPECT_FALSE(local->imgLabel->pixmap()->isNull());

        dialog.remoteEngineLogoWidget->countryComboBox->setCurrentIndex(0);
        EXPECT_TRUE(ini()->contains("logo/countrycode_remote"));
        EXPECT_EQ(ini()->value("logo/countrycode_remote").toString(), QString());

        dialog.humanLogoWidget->nameLineEdit->setText("Bob");
        EXPECT_EQ(ini()->value("logo/name_human").toString(), "Bob");
        dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(ini()->value("logo/path_local").toString(), logo);
    EXPECT_EQ(ini()->value("logo/name_human").toString(), "Bob");
    // The settings object's own save leaves these keys alone.
    settings->save();
    EXPECT_EQ(ini()->value("logo/path_local").toString(), logo);

    // A path that is no picture is stored and shows an empty image.
    SetupLogoDlg dialog;
    dialog.engineLogoWidget->logoPathEditWidget->setPath("/no/such/picture.png");
    emit dialog.engineLogoWidget->logoPathEditWidget->signalEditingFinished();
    EXPECT_EQ(ini()->value("logo/path_local").toString(), "/no/such/picture.png");
    const QPixmap* shown = dialog.engineLogoWidget->imgLabel->pixmap();
    EXPECT_TRUE(!shown || shown->isNull());
}

}  // namespace
