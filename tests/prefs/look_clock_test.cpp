// The clock page: every control's member, file key (theme members in
// "theme--1"), fresh load, saves and event 70 (none for "Scores"); sizes
// clamped; the logo dialog; a language change.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QTranslator>

#include "common/formchild.h"
#include "common/promptrecorder.h"
#include "look_fixture.h"
#include "prefs/pages/setupclockmovewidget.h"
#include "setup/game/setuplogodlg.h"

namespace {



// Only a suite name for the clock tests; the helpers they call come from the fixture.
class LookClock : public looktest::LookFixture {};

TEST_F(LookClock, BuildingWritesAndEmitsNothing)
{
    // Set before the page is built, as the constructor fills its boxes from them. Both 33 and 11
    // must arrive as given, so neither size box may recalculate the other while the page is being
    // filled.
    settings->flag_width = 33;
    settings->flag_height = 11;
    mark();
    SetupClockMoveWidget page(nullptr);
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(page.windowTitle(), "Clock");
    // Index 5 is the entry that the first case of the table below selects.
    EXPECT_EQ(qvgtest::formChild<QComboBox>(page, "clockComboBox")->itemText(5), "A dock panel");
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(page, "flagWidthSpinBox")->value(), 33);
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(page, "flagHeightSpinBox")->value(), 11);
}

TEST_F(LookClock, EveryControlWritesItsMember)
{
    SetupClockMoveWidget page(nullptr);
    Settings& s = *settings;
    const int e70 = CustomEventType::clockLayoutChanged;
    // An alpha of 0x40 makes a lost transparency visible: 0x40112233 would turn into 0xff112233.
    const QColor picked = QColor::fromRgba(0x40112233u);
    const unsigned argb = 0x40112233u;
    // Builds a case for an int member. The inner lambdas copy box, v and m because they run long
    // after this call has returned; s may stay a reference since it outlives the table. Every such
    // case expects one save and the clock event.
    auto intCase = [&](const char* name, QSpinBox* box, int v, int Settings::*m, const char* key) {
        return looktest::LookCase{name, [=] { box->setValue(v); }, [&s, m] { return QVariant(s.*m); }, v, key,
                           [m](Settings& f) { return QVariant(f.*m); }, 1, {e70}};
    };
    // Unlike the int helper this one takes the expected events as an argument, because the
    // "scores" box must send none.
    auto boolCase = [&](const char* name, QCheckBox* box, bool v, bool Settings::*m, const char* key,
                        std::vector<int> ev) {
        return looktest::LookCase{name, [=] { box->setChecked(v); }, [&s, m] { return QVariant(s.*m); }, v, key,
                           [m](Settings& f) { return QVariant(f.*m); }, 1, ev};
    };
    // Picks the shared test colour and expects two saves but a single event, where the int and
    // bool helpers expect one save.
    auto colourCase = [&](const char* name, ClickableLabel* box, unsigned Settings::*m, const char* key) {
        return looktest::LookCase{name, [=] { pickColour(box, picked); }, [&s, m] { return QVariant(s.*m); }, argb, key,
                           [m](Settings& f) { return QVariant(f.*m); }, 2, {e70}};
    };
    // The key's prefix shows where a member is stored: "theme--1/" for values kept per theme,
    // "clock/" for those shared by all. QSpinBox::setValue() clamps to the range of the box, and
    // since the expected value equals the one set, sizes such as 4000 for the logo width and 1 for
    // its height must lie within the limits. Boxes passed to a helper are looked up while the
    // table is built, those inside a lambda only when the case runs.
    const std::vector<looktest::LookCase> cases = {
        {"dock panel", [&] { qvgtest::formChild<QComboBox>(page, "clockComboBox")->setCurrentIndex(5); }, [&] { return QVariant(s.clock_position); }, 5,
         "clock/position", [](Settings& f) { return QVariant(f.clock_position); }, 1, {e70}},
        boolCase("border", qvgtest::formChild<QCheckBox>(page, "clockBorderCheckBox"), false, &Settings::clock_border, "theme--1/clock_border", {e70}),
        {"name position", [&] { qvgtest::formChild<QComboBox>(page, "clockNamePositionComboBox")->setCurrentIndex(4); },
         [&] { return QVariant(s.clock_namePosition); }, 4, "clock/namePosition",
         [](Settings& f) { return QVariant(f.clock_namePosition); }, 1, {e70}},
        intCase("text size", qvgtest::formChild<QSpinBox>(page, "clockFontSizeSpinBox"), 31, &Settings::clockFontSizeText, "theme--1/clockFontSizeText"),
        intCase("digit size", qvgtest::formChild<QSpinBox>(page, "clockFontSizeTimerSpinBox"), 8, &Settings::clockFontSizeTimer,
                "theme--1/clockFontSizeTimer"),
        boolCase("digit font", qvgtest::formChild<QCheckBox>(page, "digitFontCheckBox"), true, &Settings::clockFontDigit, "theme--1/clockFontDigit",
                 {e70}),
        colourCase("text colour", qvgtest::formChild<ClickableLabel>(page, "clockTextColorLabel"), &Settings::clockColorText, "theme--1/clockColorText"),
        colourCase("digit colour", qvgtest::formChild<ClickableLabel>(page, "clockDigitColorLabel"), &Settings::clockColorDigit, "theme--1/clockColorDigit"),
        colourCase("background", qvgtest::formChild<ClickableLabel>(page, "clockBgColorLabel"), &Settings::clockColorBg, "theme--1/clockColorBg"),
        colourCase("highlight text", qvgtest::formChild<ClickableLabel>(page, "clockHighlighTextColorLabel"), &Settings::clock_color_highlight_text,
                   "theme--1/clock_color_highlight_text"),
        colourCase("highlight digit", qvgtest::formChild<ClickableLabel>(page, "clockHighlighDigitColorLabel"), &Settings::clock_color_highlight_digit,
                   "theme--1/clock_color_highlight_digit"),
        colourCase("highlight background", qvgtest::formChild<ClickableLabel>(page, "clockHighlightBgColorLabel"), &Settings::clock_color_highlight_bg,
                   "theme--1/clock_color_highlight_bg"),
        boolCase("logo", qvgtest::formChild<QCheckBox>(page, "logoCheckBox"), false, &Settings::clock_logo, "theme--1/clock_logo", {e70}),
        intCase("logo width", qvgtest::formChild<QSpinBox>(page, "logoWidthSpinBox"), 4000, &Settings::logo_width, "theme--1/logo_width"),
        intCase("logo height", qvgtest::formChild<QSpinBox>(page, "logoHeightSpinBox"), 1, &Settings::logo_height, "theme--1/logo_height"),
        boolCase("flag", qvgtest::formChild<QCheckBox>(page, "flagCheckBox"), false, &Settings::clockFlag, "theme--1/clockFlag", {e70}),
        intCase("flag width", qvgtest::formChild<QSpinBox>(page, "flagWidthSpinBox"), 40, &Settings::flag_width, "theme--1/flag_width"),
        intCase("flag height", qvgtest::formChild<QSpinBox>(page, "flagHeightSpinBox"), 27, &Settings::flag_height, "theme--1/flag_height"),
        boolCase("elo", qvgtest::formChild<QCheckBox>(page, "eloCheckBox"), true, &Settings::clockElo, "theme--1/clockElo", {e70}),
        boolCase("scores", qvgtest::formChild<QCheckBox>(page, "showEngineScoreCheckBox"), true, &Settings::clock_showScore, "clock/showScore", {}),
        boolCase("comments", qvgtest::formChild<QCheckBox>(page, "showCommentCheckBox"), true, &Settings::clock_showComment, "clock/showComment", {e70}),
    };
    // The order carries the check after the loop: the flag width goes to 40 first, the height to
    // 27 later, and the width must still be 40 then.
    for (const looktest::LookCase& c : cases) runCase(c);
    // The flag height changed alone.
    EXPECT_EQ(settings->flag_width, 40);
}

TEST_F(LookClock, TheSameColourAgainStillSavesTwiceAndSends70)
{
    SetupClockMoveWidget page(nullptr);
    mark();
    // Picks the colour that is already stored. A spin box would stay silent for an equal value,
    // but here any valid colour counts as a choice: two saves and one event, though nothing
    // differs.
    pickColour(qvgtest::formChild<ClickableLabel>(page, "clockBgColorLabel"), QColor::fromRgba(settings->clockColorBg));
    EXPECT_EQ(saves(), 2);
    EXPECT_EQ(takeEvents(), std::vector<int>{CustomEventType::clockLayoutChanged});
    // Starts the count again, so the two saves above don't spoil the zero expected next.
    mark();
    // Only an invalid colour, meaning a cancelled dialog, skips the write; validity decides, not
    // equality.
    pickColour(qvgtest::formChild<ClickableLabel>(page, "clockBgColorLabel"), QColor());
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(LookClock, SetupLogosRunsTheLogoDialog)
{
    SetupClockMoveWidget page(nullptr);
    // Has to exist, with its handler set, before the click below, as it receives the dialog and
    // supplies the result in place of a user.
    qvgtest::PromptRecorder recorder;
    QString title;
    // The dialog is examined inside the handler because it may be gone once the click returns;
    // only the title is carried out, through the captured reference. The cast gives null for any
    // other dialog class, and the parent check requires a dialog that isn't owned by the page.
    recorder.onDialog = [&title](QDialog* dialog) {
        EXPECT_NE(qobject_cast<SetupLogoDlg*>(dialog), nullptr);
        EXPECT_EQ(dialog->parent(), nullptr);
        title = dialog->windowTitle();
        // The cast makes the lambda return a plain int, the type of a dialog's result code, and
        // not the enum.
        return int(QDialog::Accepted);
    };
    mark();
    // click() calls the connected slots directly, so the dialog has come and gone before the next
    // line counts it.
    qvgtest::formChild<QToolButton>(page, "logoBtn")->click();
    EXPECT_EQ(recorder.count(prompts::Kind::dialog), 1);
    EXPECT_EQ(title, "Setup logos and countries");
    // Even an accepted dialog must not make the page announce a clock change on its own.
    EXPECT_TRUE(takeEvents().empty());
}

// Puts "fr:" before the texts of the clock page, so a retranslated text can be told from one that
// was left alone.
class ClockTranslator : public QTranslator {
public:
    // Without this the translator would count as empty, as it has no file loaded, and installing
    // it would send no language change.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // The null string leaves texts of other contexts to Qt's fallback, the source text.
        if (qstrcmp(context, "SetupClockMoveWidget") != 0) return QString();
        return QStringLiteral("fr:") + QString::fromUtf8(source);
    }
};

TEST_F(LookClock, ALanguageChangeRetranslatesEveryTextAndKeepsTheIndexes)
{
    // An index other than 0 is needed here: a combo box that is cleared and refilled falls back to
    // 0, which a starting value of 0 would hide.
    settings->clock_position = 3;
    SetupClockMoveWidget page(nullptr);
    // Marked after building, so the counts at the end cover just the two language switches.
    mark();
    ClockTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Delivers the posted LanguageChange to the page; before this call its texts are still the old
    // ones.
    QCoreApplication::processEvents();
    EXPECT_EQ(page.windowTitle(), "fr:Clock");
    EXPECT_EQ(qvgtest::formChild<QComboBox>(page, "clockComboBox")->itemText(5), "fr:A dock panel");
    EXPECT_EQ(qvgtest::formChild<QComboBox>(page, "clockNamePositionComboBox")->itemText(0), "fr:Always left");
    EXPECT_EQ(qvgtest::formChild<QToolButton>(page, "logoBtn")->text(), "fr:setup logos");
    EXPECT_EQ(qvgtest::formChild<QCheckBox>(page, "showCommentCheckBox")->toolTip(), "fr:Show move comments below clock");
    // The items have new texts but the choice has to survive, or the page would show a position
    // that differs from the stored 3.
    EXPECT_EQ(qvgtest::formChild<QComboBox>(page, "clockComboBox")->currentIndex(), 3);
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    // Covers both directions, installing and removing. Replacing item texts must not look like a
    // user's change, which would save the settings and send the clock event.
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(takeEvents().empty());
}

}  // namespace
