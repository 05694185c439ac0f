// The sound page, its pattern editors and the voice panel: samples, saves,
// patterns kept per language across a restart; the voice panel against a
// fake speech sink (two locales, three voices) and, where the machine has
// it, the flite engine.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTextToSpeech>
#include <QToolButton>

#include "board/scene/sound.h"
#include "look_fixture.h"
#include "prefs/sound/setupsoundwidget.h"
#include "prefs/sound/speechsentencewidget.h"
#include "prefs/sound/voiceconfigwidget.h"

namespace {



// A speech engine with two locales and three voices (two English, one
// German) that records what it is told.
class FakeSpeech : public SpeechSink {
public:
    void speak(const QString& text) override { said << text; }
    QStringList engineNames() override { return {"fakeA", "fakeB"}; }
    QVector<QLocale> locales() override
    {
        if (engine == "fakeB") return {QLocale("de_DE")};
        return {QLocale("en_US"), QLocale("de_DE")};
    }
    QVector<SpeechVoice> voices() override
    {
        if (locale == "de_DE") return {{"carl", "Male", "Adult"}};
        return {{"anna", "Female", "Adult"}, {"bob", "Male", "Senior"}};
    }
    QString currentLocaleName() override { return locale; }
    QString currentVoiceName() override { return voice; }
    void createEngine() override
    {
        ++created;
        engine = Settings::instance->sound_engineName;
        locale.clear();
        voice.clear();
        setupEngine();
    }
    void setupEngine() override
    {
        ++setups;
        const Settings* s = Settings::instance;
        const QVector<QLocale> all = locales();
        locale = all.isEmpty() ? QString() : all.first().name();
        for (const QLocale& l : all) {
            if (l.name() == s->sound_language) {
                locale = l.name();
                break;
            }
        }
        const QVector<SpeechVoice> offered = voices();
        voice = offered.isEmpty() ? QString() : offered.first().name;
        for (const SpeechVoice& v : offered) {
            if (v.name == s->sound_voice) {
                voice = v.name;
                break;
            }
        }
        rate = s->sound_rate / 10.0;
        pitch = s->sound_pich / 10.0;
    }

    QStringList said;
    QString engine = "fakeA";
    QString locale = "en_US";
    QString voice = "anna";
    double rate = 0;
    double pitch = 0;
    int created = 0;
    int setups = 0;
};

class LookSound : public looktest::LookFixture {
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        auto sink = std::make_unique<FakeSpeech>();
        fake = sink.get();
        Sound::setSpeechSink(std::move(sink));
        ini()->setValue("language", "en_US");
        settings->load();
    }
    void TearDown() override
    {
        Sound::setSpeechSink(nullptr);
        LookFixture::TearDown();
    }
    FakeSpeech* fake = nullptr;
};

TEST_F(LookSound, BuildingWritesNothingAndShowsTheBuiltInSamples)
{
    mark();
    SetupSoundWidget page(nullptr);
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(fake->created, 0);
    EXPECT_EQ(page.windowTitle(), "Sound & Accessibility");
    EXPECT_TRUE(page.ui.offSoundRadioButton->isChecked());
    EXPECT_EQ(page.ui.moveSpeechSentenceWidget->ui.sampleLabel->text(),
              "white pawn a7 moves to a8 promotes to rook");
    EXPECT_EQ(page.ui.squareSpeechSentenceWidget->ui.sampleLabel->text(), "white pawn at a7");
    EXPECT_FALSE(page.ui.moveSpeechSentenceWidget->toolTip().isEmpty());
}

TEST_F(LookSound, EveryControlWritesItsMember)
{
    SetupSoundWidget page(nullptr);
    auto& ui = page.ui;
    Settings& s = *settings;
    const unsigned argb = 0x90445566u;
    const QColor picked = QColor::fromRgba(argb);
    const std::vector<looktest::LookCase> cases = {
        {"speech", [&] { ui.speechSoundRadioButton->click(); }, [&] { return QVariant(s.sound_move); }, 2,
         "sound/move", [](Settings& f) { return QVariant(f.sound_move); }, 1, {}},
        {"speech again", [&] { ui.speechSoundRadioButton->click(); }, [&] { return QVariant(s.sound_move); }, 2,
         "sound/move", [](Settings& f) { return QVariant(f.sound_move); }, 1, {}},
        {"simple", [&] { ui.simpleSoundRadioButton->click(); }, [&] { return QVariant(s.sound_move); }, 1,
         "sound/move", [](Settings& f) { return QVariant(f.sound_move); }, 1, {}},
        {"off", [&] { ui.offSoundRadioButton->click(); }, [&] { return QVariant(s.sound_move); }, 0, "sound/move",
         [](Settings& f) { return QVariant(f.sound_move); }, 1, {}},
        {"normal", [&] { ui.normalGameCheckBox->click(); }, [&] { return QVariant(s.sound_normal); }, false,
         "sound/normal", [](Settings& f) { return QVariant(f.sound_normal); }, 1, {}},
        {"tournament", [&] { ui.tourGameCheckBox->click(); }, [&] { return QVariant(s.sound_tour); }, true,
         "sound/tour", [](Settings& f) { return QVariant(f.sound_tour); }, 1, {}},
        {"engine", [&] { ui.engineMoveCheckBox->click(); }, [&] { return QVariant(s.sound_engine); }, false,
         "sound/engine", [](Settings& f) { return QVariant(f.sound_engine); }, 1, {}},
        {"human", [&] { ui.humanMoveCheckBox->click(); }, [&] { return QVariant(s.sound_human); }, false,
         "sound/human", [](Settings& f) { return QVariant(f.sound_human); }, 1, {}},
        {"accessibility", [&] { ui.accessiblityModeCheckBox->setChecked(true); },
         [&] { return QVariant(s.accessibility_on); }, true, "accessibility/on",
         [](Settings& f) { return QVariant(f.accessibility_on); }, 1, {}},
        {"square speech", [&] { ui.voiceCheckBox->setChecked(true); },
         [&] { return QVariant(s.accessibility_voice); }, true, "accessibility/voice",
         [](Settings& f) { return QVariant(f.accessibility_voice); }, 1, {}},
        {"mark colour", [&] { pickColour(ui.mainColorLabel, picked); },
         [&] { return QVariant(s.accessibility_color_main); }, argb, "accessibility/color_main",
         [](Settings& f) { return QVariant(f.accessibility_color_main); }, 2, {}},
        {"border colour", [&] { pickColour(ui.borderColorLabel, picked); },
         [&] { return QVariant(s.accessibility_color_border); }, argb, "accessibility/color_border",
         [](Settings& f) { return QVariant(f.accessibility_color_border); }, 2, {}},
        {"move pattern", [&] { ui.moveSpeechSentenceWidget->ui.lineEdit->setText("  %piece to %to "); },
         [&] { return QVariant(s.getLangString(langStringMove)); }, "%piece to %to", "LangStrings/0",
         [](Settings& f) { return QVariant(f.getLangString(langStringMove)); }, 1, {},
         "en_US;;;0;;;%piece to %to"},
    };
    for (const looktest::LookCase& c : cases) runCase(c);
    EXPECT_EQ(ui.moveSpeechSentenceWidget->ui.sampleLabel->text(), "pawn to a8");
    mark();
    pickColour(ui.mainColorLabel, QColor());
    EXPECT_EQ(saves(), 0);
}

// A memory value outside the modes turns every button off; a click mends it.
TEST_F(LookSound, NoModeButtonIsOnForAModeOutsideTheList)
{
    settings->sound_move = 7;
    SetupSoundWidget page(nullptr);
    EXPECT_FALSE(page.ui.offSoundRadioButton->isChecked());
    EXPECT_FALSE(page.ui.simpleSoundRadioButton->isChecked());
    EXPECT_FALSE(page.ui.speechSoundRadioButton->isChecked());
    page.ui.simpleSoundRadioButton->click();
    EXPECT_EQ(settings->sound_move, 1);
}

TEST_F(LookSound, SamplesFollowThePattern)
{
    SpeechSentenceWidget editor(nullptr);
    editor.setStrings(langStringMove);
    const struct {
        const char* pattern;
        const char* sample;
    } cases[] = {
        {"%foo %piece", "#error pawn"},
        {"%SIDE %Piece FROM %FROM", "white pawn from a7"},
        {"{%side %piece at} %pos", "white pawn at a7"},
        {"%piece {promotes to %promote} !", "pawn promotes to rook !"},
        {"", ""},
    };
    for (const auto& c : cases) {
        editor.ui.lineEdit->setText(c.pattern);
        EXPECT_EQ(editor.ui.sampleLabel->text(), c.sample) << c.pattern;
    }
}

TEST_F(LookSound, DefaultStoresOnceUnchangedAndTwiceAfterAnEdit)
{
    SetupSoundWidget page(nullptr);
    SpeechSentenceWidget& editor = *page.ui.moveSpeechSentenceWidget;
    const QString builtIn = "%side %piece %from moves to %to {promotes to %promote}";
    mark();
    editor.ui.defaultBtn->click();
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(settings->getLangString(langStringMove), builtIn);
    editor.ui.lineEdit->setText("%piece");
    mark();
    editor.ui.defaultBtn->click();
    EXPECT_EQ(saves(), 2);
    EXPECT_EQ(editor.ui.lineEdit->text(), builtIn);
    EXPECT_EQ(reloaded<QString>([](Settings& f) { return f.getLangString(langStringMove); }), builtIn);
}

TEST_F(LookSound, ThreeTypedCharactersGiveThreeSaves)
{
    SetupSoundWidget page(nullptr);
    QLineEdit* line = page.ui.squareSpeechSentenceWidget->ui.lineEdit;
    line->clear();
    mark();
    QTest::keyClicks(line, "%to");
    EXPECT_EQ(saves(), 3);
    EXPECT_EQ(settings->getLangString(langStringSquare), "%to");
}

TEST_F(LookSound, APatternWithSeparatorsAndAccentsSurvivesARestart)
{
    const QString pattern = QString::fromUtf8("%piece ;;; é %to");
    {
        SetupSoundWidget page(nullptr);
        page.ui.moveSpeechSentenceWidget->ui.lineEdit->setText(pattern);
    }
    EXPECT_EQ(reloaded<QString>([](Settings& f) { return f.getLangString(langStringMove); }), pattern);
    settings.reset();
    settings = std::make_unique<Settings>(iniPath, std::make_unique<MemorySecretStore>());
    settings->load();
    SetupSoundWidget again(nullptr);
    EXPECT_EQ(again.ui.moveSpeechSentenceWidget->ui.lineEdit->text(), pattern);
    EXPECT_EQ(again.ui.moveSpeechSentenceWidget->ui.sampleLabel->text(), QString::fromUtf8("pawn ;;; é a8"));
}

TEST_F(LookSound, AnEmptyPatternIsStoredEmptyAndShowsTheBuiltInNextTime)
{
    {
        SetupSoundWidget page(nullptr);
        page.ui.squareSpeechSentenceWidget->ui.lineEdit->setText("   ");
        EXPECT_EQ(settings->getLangString(langStringSquare), "");
    }
    SetupSoundWidget again(nullptr);
    EXPECT_EQ(again.ui.squareSpeechSentenceWidget->ui.lineEdit->text(), "{%side %piece at} %pos");
}

TEST_F(LookSound, TestSoundSpeaksTheSample)
{
    SetupSoundWidget page(nullptr);
    page.ui.moveSpeechSentenceWidget->ui.testBtn->click();
    page.ui.squareSpeechSentenceWidget->ui.lineEdit->setText("{%promote}");
    page.ui.squareSpeechSentenceWidget->ui.testBtn->click();
    page.ui.squareSpeechSentenceWidget->ui.lineEdit->setText("{%to %promote} ");
    page.ui.squareSpeechSentenceWidget->ui.testBtn->click();
    EXPECT_EQ(fake->said, (QStringList{"white pawn a7 moves to a8 promotes to rook", "rook", "a8 rook"}));
}

class LookVoice : public LookSound {};

TEST_F(LookVoice, OpeningStoresNothingAndListsTheEngine)
{
    settings->sound_engineName = "missing";
    settings->sound_voice = "nobody";
    mark();
    VoiceConfigWidget panel(nullptr);
    EXPECT_EQ(saves(), 0);
    EXPECT_EQ(fake->created, 0);
    auto& ui = panel.ui;
    ASSERT_EQ(ui.speechEngineComboBox->count(), 3);
    EXPECT_EQ(ui.speechEngineComboBox->currentText(), "Default");
    EXPECT_EQ(ui.speechEngineComboBox->itemData(0).toString(), "default");
    ASSERT_EQ(ui.speechLanguageComboBox->count(), 2);
    EXPECT_EQ(ui.speechLanguageComboBox->itemText(0), "English (United States)");
    EXPECT_EQ(ui.speechLanguageComboBox->itemData(1).toString(), "de_DE");
    EXPECT_EQ(ui.speechLanguageComboBox->currentIndex(), 0);
    ASSERT_EQ(ui.speechVoiceComboBox->count(), 2);
    EXPECT_EQ(ui.speechVoiceComboBox->itemText(1), "bob - Male - Senior");
    EXPECT_EQ(ui.speechVoiceComboBox->currentIndex(), 0);
    EXPECT_EQ(ui.testLineEdit->text(), "e2 a5 b8 g7");
    EXPECT_EQ(ui.pitchSlider->value(), 4);
    EXPECT_EQ(settings->sound_voice, "nobody");
}

TEST_F(LookVoice, AnEngineChangeRecreatesAndRelists)
{
    VoiceConfigWidget panel(nullptr);
    auto& ui = panel.ui;
    mark();
    ui.speechEngineComboBox->setCurrentIndex(2);
    EXPECT_EQ(settings->sound_engineName, "fakeB");
    EXPECT_EQ(iniValue("sound/engineName").toString(), "fakeB");
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(fake->created, 1);
    ASSERT_EQ(ui.speechLanguageComboBox->count(), 1);
    EXPECT_EQ(ui.speechLanguageComboBox->itemData(0).toString(), "de_DE");
    ASSERT_EQ(ui.speechVoiceComboBox->count(), 1);
    EXPECT_EQ(ui.speechVoiceComboBox->itemData(0).toString(), "carl");
    ui.speechEngineComboBox->setCurrentIndex(0);
    EXPECT_EQ(settings->sound_engineName, "default");
    EXPECT_EQ(reloaded<QString>([](Settings& f) { return f.sound_engineName; }), "default");
    EXPECT_EQ(fake->created, 2);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(LookVoice, ALanguageKeepsTheStoredVoice)
{
    VoiceConfigWidget panel(nullptr);
    auto& ui = panel.ui;
    ui.speechVoiceComboBox->setCurrentIndex(1);
    EXPECT_EQ(settings->sound_voice, "bob");
    EXPECT_EQ(fake->voice, "bob");
    mark();
    ui.speechLanguageComboBox->setCurrentIndex(1);
    EXPECT_EQ(settings->sound_language, "de_DE");
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(fake->locale, "de_DE");
    // The engine takes the language's first voice; the setting keeps its name.
    EXPECT_EQ(fake->voice, "carl");
    EXPECT_EQ(settings->sound_voice, "bob");
    ASSERT_EQ(ui.speechVoiceComboBox->count(), 1);
    EXPECT_EQ(ui.speechVoiceComboBox->currentText(), "carl - Male - Adult");
    EXPECT_EQ(reloaded<QString>([](Settings& f) { return f.sound_voice; }), "bob");
}

TEST_F(LookVoice, SliderEndsGiveWholeUnits)
{
    VoiceConfigWidget panel(nullptr);
    const struct {
        int value;
        double engine;
    } cases[] = {{-10, -1.0}, {10, 1.0}, {4, 0.4}};
    for (const auto& c : cases) {
        mark();
        panel.ui.rateSlider->setValue(c.value);
        panel.ui.pitchSlider->setValue(c.value);
        EXPECT_DOUBLE_EQ(fake->rate, c.engine) << c.value;
        EXPECT_DOUBLE_EQ(fake->pitch, c.engine) << c.value;
        EXPECT_EQ(iniValue("sound/rate").toInt(), c.value);
        EXPECT_EQ(iniValue("sound/pich").toInt(), c.value);
        EXPECT_EQ(reloaded<int>([](Settings& f) { return f.sound_pich; }), c.value);
    }
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(LookVoice, TheTestTextIsSpokenAsTyped)
{
    VoiceConfigWidget panel(nullptr);
    panel.ui.testBtn->click();
    panel.ui.testLineEdit->setText("  e4  ");
    panel.ui.testBtn->click();
    panel.ui.testLineEdit->setText("   ");
    panel.ui.testBtn->click();
    panel.ui.testLineEdit->clear();
    panel.ui.testBtn->click();
    EXPECT_EQ(fake->said, (QStringList{"e2 a5 b8 g7", "  e4  ", "   "}));
}

// Debian's flite engine works offline: its locale and voice are listed and chosen.
TEST(LookFlite, TheFliteEngineListsAndChoosesItsVoice)
{
    qvgtest::ensureGuiApp();
    if (!QTextToSpeech::availableEngines().contains("flite")) GTEST_SKIP() << "no flite speech engine";
    qvgtest::TempDir dir;
    Settings settings(QString::fromStdString(dir.file("QuorvelGUI.ini")), std::make_unique<MemorySecretStore>());
    Sound::setSpeechSink(nullptr);
    VoiceConfigWidget panel(nullptr);
    const int flite = panel.ui.speechEngineComboBox->findData("flite");
    ASSERT_GE(flite, 0);
    panel.ui.speechEngineComboBox->setCurrentIndex(flite);
    EXPECT_EQ(settings.sound_engineName, "flite");
    EXPECT_GE(panel.ui.speechLanguageComboBox->findData("en_US"), 0);
    EXPECT_EQ(panel.ui.speechLanguageComboBox->currentData().toString(), "en_US");
    EXPECT_GE(panel.ui.speechVoiceComboBox->findData("kal16"), 0);
    EXPECT_EQ(panel.ui.speechVoiceComboBox->currentData().toString(), "kal16");
    EXPECT_EQ(Sound::speechSink()->currentVoiceName(), "kal16");
    Sound::setSpeechSink(nullptr);
}

}  // namespace
