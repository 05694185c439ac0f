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

#include "common/formchild.h"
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
    // Keeps the text exactly as received, so the tests can see trimming or its absence in the
    // caller.
    void speak(const QString& text) override { said << text; }
    QStringList engineNames() override { return {"fakeA", "fakeB"}; }
    // The list depends on the engine: fakeB knows German alone, and any other name, "default"
    // included, gives both languages.
    QVector<QLocale> locales() override
    {
        if (engine == "fakeB") return {QLocale("de_DE")};
        return {QLocale("en_US"), QLocale("de_DE")};
    }
    // The voices belong to the current locale, so a caller must settle the locale before asking.
    QVector<SpeechVoice> voices() override
    {
        if (locale == "de_DE") return {{"carl", "Male", "Adult"}};
        return {{"anna", "Female", "Adult"}, {"bob", "Male", "Senior"}};
    }
    QString currentLocaleName() override { return locale; }
    QString currentVoiceName() override { return voice; }
    // Takes the engine name from the current settings and forgets the old locale and voice before
    // setupEngine() chooses anew. One call therefore counts once in created and once in setups.
    void createEngine() override
    {
        ++created;
        engine = Settings::instance->sound_engineName;
        locale.clear();
        voice.clear();
        setupEngine();
    }
    // Takes the stored language and voice if they are on offer, and the first one on offer if not.
    // With language de_DE and voice "bob" it ends at "carl". Nothing is written back, so the
    // settings keep names that this engine can't use.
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
        // Asked for only now that the locale is decided; earlier, the list would be that of the
        // previous language.
        const QVector<SpeechVoice> offered = voices();
        voice = offered.isEmpty() ? QString() : offered.first().name;
        for (const SpeechVoice& v : offered) {
            if (v.name == s->sound_voice) {
                voice = v.name;
                break;
            }
        }
        // The settings hold whole tenths and the engine wants units: 4 becomes 0.4 and -10 becomes
        // -1.0.
        rate = s->sound_rate / 10.0;
        pitch = s->sound_pich / 10.0;
    }

    QStringList said;
    // The fake starts as if an engine were already running with its first locale and voice. A
    // panel can thus be filled without createEngine(), and created stays 0 until something really
    // asks for a new engine.
    QString engine = "fakeA";
    QString locale = "en_US";
    QString voice = "anna";
    double rate = 0;
    double pitch = 0;
    int created = 0;
    int setups = 0;
};

// Puts the fake in place of the real speech output and fixes the language to English, since
// patterns are kept per language and the samples are compared as English text.
class LookSound : public looktest::LookFixture {
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        auto sink = std::make_unique<FakeSpeech>();
        // Taken before the move below, after which the local pointer is empty. The fixture doesn't
        // own the fake, it just looks into it.
        fake = sink.get();
        Sound::setSpeechSink(std::move(sink));
        ini()->setValue("language", "en_US");
        // The language was written to the file, so the settings object has to read it again before
        // a page is built.
        settings->load();
    }
    void TearDown() override
    {
        // Takes the fake out while the settings it reads from still exist. The raw pointer must
        // not be used after this line.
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
    // Showing the page mustn't start a speech engine; that is left until one is needed.
    EXPECT_EQ(fake->created, 0);
    EXPECT_EQ(page.windowTitle(), "Sound & Accessibility");
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(page, "offSoundRadioButton")->isChecked());
    // Both pattern editors have a child named sampleLabel, so the editor is found first. The
    // sample plays one fixed move, a white pawn from a7 to a8 that becomes a rook, which fills
    // each placeholder of the built-in pattern.
    EXPECT_EQ(qvgtest::formChild<QLabel>(*qvgtest::formChild<SpeechSentenceWidget>(page, "moveSpeechSentenceWidget"), "sampleLabel")->text(),
              "white pawn a7 moves to a8 promotes to rook");
    EXPECT_EQ(qvgtest::formChild<QLabel>(*qvgtest::formChild<SpeechSentenceWidget>(page, "squareSpeechSentenceWidget"), "sampleLabel")->text(), "white pawn at a7");
    EXPECT_FALSE(qvgtest::formChild<SpeechSentenceWidget>(page, "moveSpeechSentenceWidget")->toolTip().isEmpty());
}

TEST_F(LookSound, EveryControlWritesItsMember)
{
    SetupSoundWidget page(nullptr);
    Settings& s = *settings;
    // Unsigned because the top bit is set: as an int the value would be negative and its text
    // wouldn't match. Alpha is 0x90 = 144.
    const unsigned argb = 0x90445566u;
    const QColor picked = QColor::fromRgba(argb);
    // The cases share one page and run in order, so the clicks on check boxes turn over whatever
    // is set at that moment. Clicking the speech button a second time is expected to save again,
    // so the page has to act on the click and not on a change of state. The pattern is typed with
    // blanks around it and stored without them. Its entry in the file isn't the bare pattern but
    // language, number and pattern joined by ";;;", which is why that case gives its own INI text.
    const std::vector<looktest::LookCase> cases = {
        {"speech", [&] { qvgtest::formChild<QRadioButton>(page, "speechSoundRadioButton")->click(); }, [&] { return QVariant(s.sound_move); }, 2,
         "sound/move", [](Settings& f) { return QVariant(f.sound_move); }, 1, {}},
        {"speech again", [&] { qvgtest::formChild<QRadioButton>(page, "speechSoundRadioButton")->click(); }, [&] { return QVariant(s.sound_move); }, 2,
         "sound/move", [](Settings& f) { return QVariant(f.sound_move); }, 1, {}},
        {"simple", [&] { qvgtest::formChild<QRadioButton>(page, "simpleSoundRadioButton")->click(); }, [&] { return QVariant(s.sound_move); }, 1,
         "sound/move", [](Settings& f) { return QVariant(f.sound_move); }, 1, {}},
        {"off", [&] { qvgtest::formChild<QRadioButton>(page, "offSoundRadioButton")->click(); }, [&] { return QVariant(s.sound_move); }, 0, "sound/move",
         [](Settings& f) { return QVariant(f.sound_move); }, 1, {}},
        {"normal", [&] { qvgtest::formChild<QCheckBox>(page, "normalGameCheckBox")->click(); }, [&] { return QVariant(s.sound_normal); }, false,
         "sound/normal", [](Settings& f) { return QVariant(f.sound_normal); }, 1, {}},
        {"tournament", [&] { qvgtest::formChild<QCheckBox>(page, "tourGameCheckBox")->click(); }, [&] { return QVariant(s.sound_tour); }, true,
         "sound/tour", [](Settings& f) { return QVariant(f.sound_tour); }, 1, {}},
        {"engine", [&] { qvgtest::formChild<QCheckBox>(page, "engineMoveCheckBox")->click(); }, [&] { return QVariant(s.sound_engine); }, false,
         "sound/engine", [](Settings& f) { return QVariant(f.sound_engine); }, 1, {}},
        {"human", [&] { qvgtest::formChild<QCheckBox>(page, "humanMoveCheckBox")->click(); }, [&] { return QVariant(s.sound_human); }, false,
         "sound/human", [](Settings& f) { return QVariant(f.sound_human); }, 1, {}},
        {"accessibility", [&] { qvgtest::formChild<QCheckBox>(page, "accessiblityModeCheckBox")->setChecked(true); },
         [&] { return QVariant(s.accessibility_on); }, true, "accessibility/on",
         [](Settings& f) { return QVariant(f.accessibility_on); }, 1, {}},
        {"square speech", [&] { qvgtest::formChild<QCheckBox>(page, "voiceCheckBox")->setChecked(true); },
         [&] { return QVariant(s.accessibility_voice); }, true, "accessibility/voice",
         [](Settings& f) { return QVariant(f.accessibility_voice); }, 1, {}},
        {"mark colour", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "mainColorLabel"), picked); },
         [&] { return QVariant(s.accessibility_color_main); }, argb, "accessibility/color_main",
         [](Settings& f) { return QVariant(f.accessibility_color_main); }, 2, {}},
        {"border colour", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "borderColorLabel"), picked); },
         [&] { return QVariant(s.accessibility_color_border); }, argb, "accessibility/color_border",
         [](Settings& f) { return QVariant(f.accessibility_color_border); }, 2, {}},
        {"move pattern", [&] { qvgtest::formChild<QLineEdit>(*qvgtest::formChild<SpeechSentenceWidget>(page, "moveSpeechSentenceWidget"), "lineEdit")->setText("  %piece to %to "); },
         [&] { return QVariant(s.getLangString(langStringMove)); }, "%piece to %to", "LangStrings/0",
         [](Settings& f) { return QVariant(f.getLangString(langStringMove)); }, 1, {},
         "en_US;;;0;;;%piece to %to"},
    };
    for (const looktest::LookCase& c : cases) runCase(c);
    // The sample follows the last case's pattern: the piece is "pawn" and the target is a8.
    EXPECT_EQ(qvgtest::formChild<QLabel>(*qvgtest::formChild<SpeechSentenceWidget>(page, "moveSpeechSentenceWidget"), "sampleLabel")->text(), "pawn to a8");
    mark();
    pickColour(qvgtest::formChild<ClickableLabel>(page, "mainColorLabel"), QColor());
    EXPECT_EQ(saves(), 0);
}

// A memory value outside the modes turns every button off; a click mends it.
TEST_F(LookSound, NoModeButtonIsOnForAModeOutsideTheList)
{
    // Put in memory directly, as loading could change a value that isn't one of the three modes.
    settings->sound_move = 7;
    SetupSoundWidget page(nullptr);
    EXPECT_FALSE(qvgtest::formChild<QRadioButton>(page, "offSoundRadioButton")->isChecked());
    EXPECT_FALSE(qvgtest::formChild<QRadioButton>(page, "simpleSoundRadioButton")->isChecked());
    EXPECT_FALSE(qvgtest::formChild<QRadioButton>(page, "speechSoundRadioButton")->isChecked());
    // The click stores the mode of the button and replaces the 7.
    qvgtest::formChild<QRadioButton>(page, "simpleSoundRadioButton")->click();
    EXPECT_EQ(settings->sound_move, 1);
}

TEST_F(LookSound, SamplesFollowThePattern)
{
    SpeechSentenceWidget editor(nullptr);
    // Tells the stand-alone editor which pattern it edits; on the page this is done for it.
    editor.setStrings(langStringMove);
    // An unknown placeholder turns into "#error" and the rest is still filled in. Placeholders are
    // recognised in any case, and the result comes out in lower case, fixed words too: "FROM
    // %FROM" gives "from a7". Braces group a part and don't appear in the sample. An empty pattern
    // gives an empty sample and doesn't fall back to the built-in one while the user is typing.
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
        qvgtest::formChild<QLineEdit>(editor, "lineEdit")->setText(c.pattern);
        EXPECT_EQ(qvgtest::formChild<QLabel>(editor, "sampleLabel")->text(), c.sample) << c.pattern;
    }
}

TEST_F(LookSound, DefaultStoresOnceUnchangedAndTwiceAfterAnEdit)
{
    SetupSoundWidget page(nullptr);
    SpeechSentenceWidget& editor = *qvgtest::formChild<SpeechSentenceWidget>(page, "moveSpeechSentenceWidget");
    // Written out here and not asked from the settings, so a change of the built-in pattern has to
    // be made in this test as well.
    const QString builtIn = "%side %piece %from moves to %to {promotes to %promote}";
    mark();
    // The text is already the built-in one, and QLineEdit sends no textChanged for equal text.
    // What remains is the one save by the button itself.
    qvgtest::formChild<QToolButton>(editor, "defaultBtn")->click();
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(settings->getLangString(langStringMove), builtIn);
    qvgtest::formChild<QLineEdit>(editor, "lineEdit")->setText("%piece");
    // Marked after the edit, so that the edit's own save isn't counted.
    mark();
    qvgtest::formChild<QToolButton>(editor, "defaultBtn")->click();
    // This time putting the built-in text back changes the line, which saves as typing does, and
    // the button's own save comes on top.
    EXPECT_EQ(saves(), 2);
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(editor, "lineEdit")->text(), builtIn);
    EXPECT_EQ(reloaded<QString>([](Settings& f) { return f.getLangString(langStringMove); }), builtIn);
}

TEST_F(LookSound, ThreeTypedCharactersGiveThreeSaves)
{
    SetupSoundWidget page(nullptr);
    QLineEdit* line = qvgtest::formChild<QLineEdit>(*qvgtest::formChild<SpeechSentenceWidget>(page, "squareSpeechSentenceWidget"), "lineEdit");
    // Emptied before the mark, so that the save from clearing isn't counted with the typed ones.
    line->clear();
    mark();
    // Sends the keys one at a time, so the line passes through "%", "%t" and "%to" and each step
    // is stored at once, without waiting for the end of the input.
    QTest::keyClicks(line, "%to");
    EXPECT_EQ(saves(), 3);
    EXPECT_EQ(settings->getLangString(langStringSquare), "%to");
}

TEST_F(LookSound, APatternWithSeparatorsAndAccentsSurvivesARestart)
{
    // The three semicolons are also what joins language, number and pattern in the file. A reader
    // that split at each of them would cut this pattern down to "%piece".
    const QString pattern = QString::fromUtf8("%piece ;;; é %to");
    {
        // The block ends the page's life before the settings object is replaced below.
        SetupSoundWidget page(nullptr);
        qvgtest::formChild<QLineEdit>(*qvgtest::formChild<SpeechSentenceWidget>(page, "moveSpeechSentenceWidget"), "lineEdit")->setText(pattern);
    }
    EXPECT_EQ(reloaded<QString>([](Settings& f) { return f.getLangString(langStringMove); }), pattern);
    // Destroyed before the new object is made. Assigning directly would construct the new one
    // first and run the old one's destructor after it, which is not the order of a restart.
    settings.reset();
    settings = std::make_unique<Settings>(iniPath, std::make_unique<MemorySecretStore>());
    settings->load();
    SetupSoundWidget again(nullptr);
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(*qvgtest::formChild<SpeechSentenceWidget>(again, "moveSpeechSentenceWidget"), "lineEdit")->text(), pattern);
    // The separator and the accent pass through the sample unchanged; just the placeholders are
    // replaced.
    EXPECT_EQ(qvgtest::formChild<QLabel>(*qvgtest::formChild<SpeechSentenceWidget>(again, "moveSpeechSentenceWidget"), "sampleLabel")->text(), QString::fromUtf8("pawn ;;; é a8"));
}

TEST_F(LookSound, AnEmptyPatternIsStoredEmptyAndShowsTheBuiltInNextTime)
{
    {
        SetupSoundWidget page(nullptr);
        // Blanks count as nothing: the pattern is trimmed before it is stored, which leaves an
        // empty string.
        qvgtest::formChild<QLineEdit>(*qvgtest::formChild<SpeechSentenceWidget>(page, "squareSpeechSentenceWidget"), "lineEdit")->setText("   ");
        EXPECT_EQ(settings->getLangString(langStringSquare), "");
    }
    SetupSoundWidget again(nullptr);
    // An empty pattern is replaced when a page is built, not when it is stored, so the user sees
    // the built-in text on the next visit.
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(*qvgtest::formChild<SpeechSentenceWidget>(again, "squareSpeechSentenceWidget"), "lineEdit")->text(), "{%side %piece at} %pos");
}

TEST_F(LookSound, TestSoundSpeaksTheSample)
{
    SetupSoundWidget page(nullptr);
    qvgtest::formChild<QToolButton>(*qvgtest::formChild<SpeechSentenceWidget>(page, "moveSpeechSentenceWidget"), "testBtn")->click();
    // The square editor fills move placeholders as well, from the same sample move: the promotion
    // piece is "rook" and the target is a8.
    qvgtest::formChild<QLineEdit>(*qvgtest::formChild<SpeechSentenceWidget>(page, "squareSpeechSentenceWidget"), "lineEdit")->setText("{%promote}");
    qvgtest::formChild<QToolButton>(*qvgtest::formChild<SpeechSentenceWidget>(page, "squareSpeechSentenceWidget"), "testBtn")->click();
    qvgtest::formChild<QLineEdit>(*qvgtest::formChild<SpeechSentenceWidget>(page, "squareSpeechSentenceWidget"), "lineEdit")->setText("{%to %promote} ");
    qvgtest::formChild<QToolButton>(*qvgtest::formChild<SpeechSentenceWidget>(page, "squareSpeechSentenceWidget"), "testBtn")->click();
    // What is spoken is the finished sample, without the braces and without the trailing blank of
    // the last pattern. The outer parentheses keep the commas in the list from being read as
    // separate macro arguments.
    EXPECT_EQ(fake->said, (QStringList{"white pawn a7 moves to a8 promotes to rook", "rook", "a8 rook"}));
}

class LookVoice : public LookSound {};

TEST_F(LookVoice, OpeningStoresNothingAndListsTheEngine)
{
    // Neither name is on offer, so the panel has to show something else without storing it.
    settings->sound_engineName = "missing";
    settings->sound_voice = "nobody";
    mark();
    VoiceConfigWidget panel(nullptr);
    EXPECT_EQ(saves(), 0);
    EXPECT_EQ(fake->created, 0);
    // The two engines of the fake and, in front of them, an entry for the default, which is shown
    // when the stored name isn't found.
    ASSERT_EQ(qvgtest::formChild<QComboBox>(panel, "speechEngineComboBox")->count(), 3);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "speechEngineComboBox")->currentText(), "Default");
    // The visible text and the stored name differ; the data of the entry is what goes into the
    // settings.
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "speechEngineComboBox")->itemData(0).toString(), "default");
    ASSERT_EQ(qvgtest::formChild<QComboBox>(panel, "speechLanguageComboBox")->count(), 2);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "speechLanguageComboBox")->itemText(0), "English (United States)");
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "speechLanguageComboBox")->itemData(1).toString(), "de_DE");
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "speechLanguageComboBox")->currentIndex(), 0);
    ASSERT_EQ(qvgtest::formChild<QComboBox>(panel, "speechVoiceComboBox")->count(), 2);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "speechVoiceComboBox")->itemText(1), "bob - Male - Senior");
    // The panel shows the voice the engine really uses, "anna", in place of the unknown "nobody".
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "speechVoiceComboBox")->currentIndex(), 0);
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(panel, "testLineEdit")->text(), "e2 a5 b8 g7");
    // The slider works in the same whole tenths as the setting.
    EXPECT_EQ(qvgtest::formChild<QSlider>(panel, "pitchSlider")->value(), 4);
    // Showing a substitute must not overwrite the stored name, which may fit again with another
    // engine.
    EXPECT_EQ(settings->sound_voice, "nobody");
}

TEST_F(LookVoice, AnEngineChangeRecreatesAndRelists)
{
    VoiceConfigWidget panel(nullptr);
    mark();
    // Row 0 is the default and row 1 is fakeA, so row 2 is fakeB, the engine with German alone.
    qvgtest::formChild<QComboBox>(panel, "speechEngineComboBox")->setCurrentIndex(2);
    EXPECT_EQ(settings->sound_engineName, "fakeB");
    EXPECT_EQ(iniValue("sound/engineName").toString(), "fakeB");
    EXPECT_EQ(saves(), 1);
    // Another engine name needs a new engine, not just another set-up of the old one. The lists
    // below are then filled from what the new engine offers.
    EXPECT_EQ(fake->created, 1);
    ASSERT_EQ(qvgtest::formChild<QComboBox>(panel, "speechLanguageComboBox")->count(), 1);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "speechLanguageComboBox")->itemData(0).toString(), "de_DE");
    ASSERT_EQ(qvgtest::formChild<QComboBox>(panel, "speechVoiceComboBox")->count(), 1);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "speechVoiceComboBox")->itemData(0).toString(), "carl");
    qvgtest::formChild<QComboBox>(panel, "speechEngineComboBox")->setCurrentIndex(0);
    // Going back stores the word "default" and not the name of some engine, so the choice stays
    // open.
    EXPECT_EQ(settings->sound_engineName, "default");
    EXPECT_EQ(reloaded<QString>([](Settings& f) { return f.sound_engineName; }), "default");
    EXPECT_EQ(fake->created, 2);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(LookVoice, ALanguageKeepsTheStoredVoice)
{
    VoiceConfigWidget panel(nullptr);
    qvgtest::formChild<QComboBox>(panel, "speechVoiceComboBox")->setCurrentIndex(1);
    EXPECT_EQ(settings->sound_voice, "bob");
    // The choice reaches the running engine at once and isn't just stored.
    EXPECT_EQ(fake->voice, "bob");
    mark();
    qvgtest::formChild<QComboBox>(panel, "speechLanguageComboBox")->setCurrentIndex(1);
    EXPECT_EQ(settings->sound_language, "de_DE");
    // One save, for the language alone. Storing the substitute voice as well would make it two.
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(fake->locale, "de_DE");
    // The engine takes the language's first voice; the setting keeps its name.
    EXPECT_EQ(fake->voice, "carl");
    EXPECT_EQ(settings->sound_voice, "bob");
    ASSERT_EQ(qvgtest::formChild<QComboBox>(panel, "speechVoiceComboBox")->count(), 1);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "speechVoiceComboBox")->currentText(), "carl - Male - Adult");
    // Since "bob" stays stored, the fake would find it again as soon as English is chosen.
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
        qvgtest::formChild<QSlider>(panel, "rateSlider")->setValue(c.value);
        qvgtest::formChild<QSlider>(panel, "pitchSlider")->setValue(c.value);
        // Both sliders get the same value, yet rate and pitch are read separately, so a slider
        // wired to nothing would leave one of them behind.
        EXPECT_DOUBLE_EQ(fake->rate, c.engine) << c.value;
        EXPECT_DOUBLE_EQ(fake->pitch, c.engine) << c.value;
        // The file keeps the slider's whole number; the division by ten happens on the way to the
        // engine.
        EXPECT_EQ(iniValue("sound/rate").toInt(), c.value);
        EXPECT_EQ(iniValue("sound/pich").toInt(), c.value);
        EXPECT_EQ(reloaded<int>([](Settings& f) { return f.sound_pich; }), c.value);
    }
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(LookVoice, TheTestTextIsSpokenAsTyped)
{
    VoiceConfigWidget panel(nullptr);
    qvgtest::formChild<QToolButton>(panel, "testBtn")->click();
    qvgtest::formChild<QLineEdit>(panel, "testLineEdit")->setText("  e4  ");
    qvgtest::formChild<QToolButton>(panel, "testBtn")->click();
    qvgtest::formChild<QLineEdit>(panel, "testLineEdit")->setText("   ");
    qvgtest::formChild<QToolButton>(panel, "testBtn")->click();
    qvgtest::formChild<QLineEdit>(panel, "testLineEdit")->clear();
    qvgtest::formChild<QToolButton>(panel, "testBtn")->click();
    // Four clicks but three texts: the cleared line says nothing, whereas blanks count as text and
    // are passed on. Unlike the patterns, this text isn't trimmed.
    EXPECT_EQ(fake->said, (QStringList{"e2 a5 b8 g7", "  e4  ", "   "}));
}

// Debian's flite engine works offline: its locale and voice are listed and chosen.
TEST(LookFlite, TheFliteEngineListsAndChoosesItsVoice)
{
    // No fixture runs here, so the application object that widgets need has to be made first.
    qvgtest::ensureGuiApp();
    if (!QTextToSpeech::availableEngines().contains("flite")) GTEST_SKIP() << "no flite speech engine";
    // Declared before the settings, so the folder is removed after the settings object is gone.
    qvgtest::TempDir dir;
    Settings settings(QString::fromStdString(dir.file("QuorvelGUI.ini")), std::make_unique<MemorySecretStore>());
    // Makes sure that no fake is in place, so that the panel talks to the real speech output.
    Sound::setSpeechSink(nullptr);
    VoiceConfigWidget panel(nullptr);
    // Searched by stored name, as the row depends on the engines installed. findData() gives -1
    // when there is no such entry, hence the check before the row is used.
    const int flite = qvgtest::formChild<QComboBox>(panel, "speechEngineComboBox")->findData("flite");
    ASSERT_GE(flite, 0);
    qvgtest::formChild<QComboBox>(panel, "speechEngineComboBox")->setCurrentIndex(flite);
    EXPECT_EQ(settings.sound_engineName, "flite");
    EXPECT_GE(qvgtest::formChild<QComboBox>(panel, "speechLanguageComboBox")->findData("en_US"), 0);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "speechLanguageComboBox")->currentData().toString(), "en_US");
    EXPECT_GE(qvgtest::formChild<QComboBox>(panel, "speechVoiceComboBox")->findData("kal16"), 0);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "speechVoiceComboBox")->currentData().toString(), "kal16");
    // Asks the engine itself: the panel could show the voice without having set it.
    EXPECT_EQ(Sound::speechSink()->currentVoiceName(), "kal16");
    // Drops the speech output while this test's settings are still alive, so that the next user
    // starts with a new one.
    Sound::setSpeechSink(nullptr);
}

}  // namespace
