// The arrows page: every control's member, file key, fresh load, saves and
// events (66 for threats, 59 for JSON arrows, none for thinking arrows and
// user colours).
#include <QCheckBox>
#include <QRegularExpression>
#include <QSpinBox>

#include "common/formchild.h"
#include "look_fixture.h"
#include "prefs/pages/setuparrowwidget.h"

namespace {

// A row's swatches in the order the page made them.
QList<ClickableLabel*> swatches(const QWidget& page, const char* prefix)
{
    // The pattern is anchored at the start and ends in an underscore, so "userArrowColorLabel"
    // becomes "^userArrowColorLabel_" and matches "userArrowColorLabel_control" but not
    // "customArrowColorLabel". Callers index the result directly, so the page must hold at least
    // as many matches as the index needs.
    return page.findChildren<ClickableLabel*>(QRegularExpression(QStringLiteral("^%1_").arg(prefix)));
}

// Adds nothing to LookFixture; the name of its own gives these tests a separate suite.
class LookArrows : public looktest::LookFixture {};

TEST_F(LookArrows, BuildingWritesAndEmitsNothing)
{
    // The mark comes before the constructor, so a save or an event caused by filling the controls
    // would be counted below.
    mark();
    SetupArrowWidget page(nullptr);
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(page.windowTitle(), "Arrow & Mark");
    EXPECT_FALSE(page.windowIcon().isNull());
    // The starting value matters to the table below: its first case sets 3, and a spin box signals
    // only when its value really changes, here from 1 to 3.
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(page, "thinkingArrowSpinBox")->value(), 1);
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(page, "thinkingArrowSpinBox")->maximum(), 500);
    // The box starts ticked, which is why its case below unticks it; ticking it again would emit
    // no toggled signal.
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(page, "customArrowCheckBox")->isChecked());
}

TEST_F(LookArrows, EveryControlWritesItsMember)
{
    // One page serves the whole table. The lambdas hold it by reference, so it has to outlive the
    // runCase() loop.
    SetupArrowWidget page(nullptr);
    Settings& s = *settings;
    const int e66 = CustomEventType::helpersChanged;
    const int e59 = CustomEventType::bubbleChanged;
    // The alpha of 0x80 is deliberate test data: fromRgba() keeps it, so a page that dropped
    // transparency would store 0xfffedcba and fail the comparison.
    const QColor picked = QColor::fromRgba(0x80fedcbau);
    const unsigned argb = 0x80fedcbau;
    // Each case reads: name, action on the control, reader of the live member, expected value,
    // file key, reader for a freshly loaded Settings, number of saves, expected events. For
    // example, "thinking arrows" sets 3, expects 3 in the live member and under
    // "arrow/thinking_mode", one save and no event. Colour picks on this page expect two saves,
    // the other controls one. The vector isn't const because the loop below appends to it.
    std::vector<looktest::LookCase> cases = {
        {"thinking arrows", [&] { qvgtest::formChild<QSpinBox>(page, "thinkingArrowSpinBox")->setValue(3); },
         [&] { return QVariant(s.arrow_thinking_mode); }, 3, "arrow/thinking_mode",
         [](Settings& f) { return QVariant(f.arrow_thinking_mode); }, 1, {}},
        {"all sides", [&] { qvgtest::formChild<QCheckBox>(page, "thinkingArrowOppSideCheckBox")->setChecked(true); },
         [&] { return QVariant(s.arrow_thinking_oppSide); }, true, "arrow/thinking_oppSide",
         [](Settings& f) { return QVariant(f.arrow_thinking_oppSide); }, 1, {}},
        {"with scores", [&] { qvgtest::formChild<QCheckBox>(page, "thinkingArrowWithScoreCheckBox")->setChecked(true); },
         [&] { return QVariant(s.arrow_thinking_scores); }, true, "arrow/thinking_scores",
         [](Settings& f) { return QVariant(f.arrow_thinking_scores); }, 1, {}},
        {"threat arrows", [&] { qvgtest::formChild<QCheckBox>(page, "threatMoveCheckBox")->setChecked(true); },
         [&] { return QVariant(s.threat_moves); }, true, "threat/moves",
         [](Settings& f) { return QVariant(f.threat_moves); }, 1, {e66}},
        {"threat colour", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "threatMoveLabel"), picked); },
         [&] { return QVariant(s.threat_moveColor); }, argb, "threat/moveColor",
         [](Settings& f) { return QVariant(f.threat_moveColor); }, 2, {e66}},
        {"threatened pieces", [&] { qvgtest::formChild<QCheckBox>(page, "showUnprotectedPiecesCheckBox")->setChecked(true); },
         [&] { return QVariant(s.threat_pieces); }, true, "threat/pieces",
         [](Settings& f) { return QVariant(f.threat_pieces); }, 1, {e66}},
        {"threatened colour", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "threatenedPieceColorLabel"), picked); },
         [&] { return QVariant(s.threat_pieceColor); }, argb, "threat/pieceColor",
         [](Settings& f) { return QVariant(f.threat_pieceColor); }, 2, {e66}},
        {"json arrows", [&] { qvgtest::formChild<QCheckBox>(page, "customArrowCheckBox")->setChecked(false); },
         [&] { return QVariant(s.arrow_custom_mode); }, false, "arrow/custom_mode",
         [](Settings& f) { return QVariant(f.arrow_custom_mode); }, 1, {e59}},
        {"json colour", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "customArrowColorLabel"), picked); },
         [&] { return QVariant(s.arrow_custom_color); }, argb, "arrow/custom_color",
         [](Settings& f) { return QVariant(f.arrow_custom_color); }, 2, {e59}},
        {"user arrows", [&] { qvgtest::formChild<QCheckBox>(page, "userArrowMaskCheckBox")->setChecked(true); },
         [&] { return QVariant(s.user_mask_mode); }, true, "user-mask/mode",
         [](Settings& f) { return QVariant(f.user_mask_mode); }, 1, {}},
    };
    // These four arrays and the two after them run in parallel: index i must mean the same
    // modifier in each, and also the same position among the page's swatches.
    const char* const keys[4] = {"default", "ctrl", "shift", "alt"};
    unsigned* arrows[4] = {&s.user_arrow_color_default, &s.user_arrow_color_ctrl, &s.user_arrow_color_shift,
                           &s.user_arrow_color_alt};
    unsigned* masks[4] = {&s.user_mask_color_default, &s.user_mask_color_ctrl, &s.user_mask_color_shift,
                          &s.user_mask_color_alt};
    // A reloaded Settings is a different object, so the addresses taken above can't read it;
    // pointers to members work on whichever object the case passes in.
    unsigned Settings::*arrowMembers[4] = {&Settings::user_arrow_color_default, &Settings::user_arrow_color_ctrl,
                                           &Settings::user_arrow_color_shift, &Settings::user_arrow_color_alt};
    unsigned Settings::*maskMembers[4] = {&Settings::user_mask_color_default, &Settings::user_mask_color_ctrl,
                                          &Settings::user_mask_color_shift, &Settings::user_mask_color_alt};
    // Adds an arrow case and a mask case per modifier: eight more on top of the ten above, 18 in
    // all.
    for (int i = 0; i < 4; ++i) {
        ClickableLabel* arrowBox = swatches(page, "userArrowColorLabel")[i];
        ClickableLabel* maskBox = swatches(page, "userMaskColorLabel")[i];
        // The values are copied into locals because the lambdas run after this loop has ended;
        // they capture by value, so no reference to i or to a loop local is left dangling.
        unsigned* arrow = arrows[i];
        unsigned* maskColour = masks[i];
        auto am = arrowMembers[i];
        auto mm = maskMembers[i];
        // With i = 1 this writes through user_arrow_color_ctrl and expects the key
        // "user-arrow/color_ctrl". The mask case after it carries the same name, so the file key
        // is what tells the two apart.
        cases.push_back({keys[i], [=] { pickColour(arrowBox, picked); }, [=] { return QVariant(*arrow); }, argb,
                         QString("user-arrow/color_%1").arg(keys[i]), [=](Settings& f) { return QVariant(f.*am); },
                         2, {}});
        cases.push_back({keys[i], [=] { pickColour(maskBox, picked); }, [=] { return QVariant(*maskColour); }, argb,
                         QString("user-mask/color_%1").arg(keys[i]), [=](Settings& f) { return QVariant(f.*mm); },
                         2, {}});
    }
    for (const looktest::LookCase& c : cases) runCase(c);
    // Checks that the positions used above point at the intended swatches. The widget's suffix is
    // "control" where the file key says "ctrl", so names can't be matched by key.
    EXPECT_EQ(swatches(page, "userArrowColorLabel")[1]->objectName(), "userArrowColorLabel_control");
    EXPECT_EQ(swatches(page, "userMaskColorLabel")[3]->objectName(), "userMaskColorLabel_alt");
}

TEST_F(LookArrows, ACancelledColourDialogChangesNothing)
{
    SetupArrowWidget page(nullptr);
    mark();
    // An invalid QColor is what Qt's colour dialog returns when the user cancels, so the page has
    // to test for it before storing.
    pickColour(qvgtest::formChild<ClickableLabel>(page, "threatMoveLabel"), QColor());
    pickColour(swatches(page, "userMaskColorLabel")[0], QColor());
    // Both literals are the starting values, as this test sets nothing itself; a changed default
    // has to be changed here too.
    EXPECT_EQ(settings->threat_moveColor, 0x88ee0044u);
    EXPECT_EQ(settings->user_mask_color_default, 0xaaff0000u);
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(takeEvents().empty());
}

}  // namespace
