// The thirteen looks of the Theme menu: the keys each one writes, the events
// it sends, the menu style sheets and the dark palette.
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QToolBar>
#include <QMessageBox>
#include <QPalette>
#include <QSettings>
#include <QTimer>
#include <QVariantMap>

#include "theme_events.h"
#include "uikit/icons/iconlookup.h"
#include "windowfixture.h"

namespace {

using windowtest::LookEventLog;
using windowtest::WindowFixture;

// Compared with the window's sheet as a whole string, so each space counts. The pieces join with
// nothing between them.
const QString lightSheet =
    "QMenuBar{ background-color: white}QMenuBar::item:normal{color: black}QMenuBar::item:selected{background-color: "
    "lightblue; color: white}QMenu{ background-color: white}QMenu::item:normal{color: black}QMenu::item:selected{"
    "background-color: lightblue; color: white}QMenuBar::item:disabled{color: gray}QMenu::item:disabled{color: gray}";
// Unlike the light sheet, this one styles the menu separator and has no rule for a selected menu
// bar entry.
const QString darkSheet =
    "QMenuBar{ background-color: black}QMenuBar::item:normal{color: white}QMenu{ background-color: "
    "black}QMenu::item:normal{color: white}QMenu::separator { height: 1px; background: darkgrey}QMenu::item:selected{"
    "background-color: white; color: black}QMenuBar::item:disabled{color: gray}QMenu::item:disabled{color: gray}";

// Returns the colour as a QVariant, so that it compares directly with a value read from the
// settings file. Alpha takes part in the comparison and is 255 unless given.
QVariant rgb(int r, int g, int b, int a = 255) { return QColor(r, g, b, a); }

// Every key a preset writes on top of the common start, as stored in the
// settings file ("theme--1" holds the current look).
struct Preset {
    Theme theme;
    QVariantMap keys;
};

const QVariant lightGray = QColor(192, 192, 192);
const QVariant warmGrey = rgb(239, 234, 226);
const QVariant greyPanel = rgb(152, 150, 146, 150);
const QVariant fadedWhite = rgb(250, 250, 250, 180);

// A row lists only what the preset writes beyond or instead of the common start. A key in neither
// is expected to keep its marked value: themeColor has no piece_style, so 7 must survive it.
QList<Preset> presets()
{
    return {
        {themeColor,
         {{"cell_white_mat", 1}, {"cell_white_color", rgb(220, 220, 150)}, {"cell_black_mat", 1},
          {"cell_black_color", rgb(0, 90, 0)}, {"showBoardBase", false}, {"bgMat", 1}, {"bgColor", lightGray},
          {"coordinate/mode", 0}}},
        {themeOcean,
         {{"cell_white_mat", 1}, {"cell_white_color", rgb(255, 255, 255, 100)}, {"cell_black_mat", 14},
          {"showBoardBase", true}, {"boardMat", 15}, {"boardImageTile", false}, {"board_opacity", 90}, {"bgMat", 13},
          {"bgImageTile", false}, {"panel_colour", rgb(220, 220, 220, 180)}}},
        {themeNature,
         {{"cell_white_mat", 1}, {"cell_white_color", rgb(255, 255, 255)}, {"cell_black_mat", 1},
          {"cell_black_color", rgb(0, 50, 0)}, {"showBoardBase", false}, {"board_opacity", 50}, {"bgMat", 16},
          {"bgImageTile", false}, {"coordinate/mode", 0}}},
        {themeTalkchess,
         {{"cell_white_mat", 17}, {"cell_black_mat", 18}, {"piece_style", 14}, {"piece_shadow", true},
          {"showBoardBase", false}, {"bgMat", 10}, {"bgImageTile", false}, {"panel_mat", 10}, {"panel_tile", false}}},
        {themeLightMarble,
         {{"cell_white_mat", 17}, {"cell_black_mat", 18}, {"piece_style", 14}, {"showBoardBase", false},
          {"bgMat", 5}, {"bgImageTile", false}, {"coordinate/mode", 0}}},
        {themeRed,
         {{"cell_white_mat", 19}, {"cell_black_mat", 20}, {"piece_style", 14}, {"showBoardBase", false},
          {"bgMat", 1}, {"bgColor", warmGrey}, {"panel_colour", warmGrey}, {"coordinate/mode", 0}}},
        {themeGreen,
         {{"cell_white_mat", 21}, {"cell_black_mat", 22}, {"piece_style", 14}, {"showBoardBase", false},
          {"bgMat", 1}, {"bgColor", warmGrey}, {"panel_colour", warmGrey}, {"coordinate/mode", 0}}},
        {themeStone,
         {{"cell_white_mat", 21}, {"cell_black_mat", 22}, {"piece_style", 14}, {"showBoardBase", false},
          {"bgMat", 6}, {"bgImageTile", true}, {"panel_colour", rgb(239, 234, 226, 136)}, {"coordinate/mode", 0}}},
        {themeMetallic,
         {{"cell_white_mat", 1}, {"cell_white_color", fadedWhite}, {"cell_black_mat", 9}, {"piece_style", 14},
          {"showBoardBase", false}, {"bgMat", 23}, {"bgImageTile", false}, {"panel_colour", greyPanel},
          {"coordinate/mode", 0}}},
        {themeGold,
         {{"cell_white_mat", 1}, {"cell_white_color", fadedWhite}, {"cell_black_mat", 1},
          {"cell_black_color", rgb(194, 162, 127, 180)}, {"piece_style", 14}, {"showBoardBase", false},
          {"bgMat", 24}, {"bgImageTile", false}, {"panel_colour", greyPanel}, {"coordinate/mode", 0}}},
        {themeDark,
         {{"showBoardBase", false}, {"bgMat", 1}, {"bgColor", rgb(0, 0, 0)}, {"panel_colour", rgb(100, 120, 120, 120)},
          {"theme-gen/menu", 2}, {"toolbar/type", 3}, {"theme-gen/dark", true}}},
        {themeOldMagazines,
         {{"cell_white_mat", 1}, {"cell_white_color", fadedWhite}, {"cell_black_mat", 25}, {"piece_style", 20},
          {"showBoardBase", false}, {"bgMat", 1}, {"bgColor", lightGray}, {"bgImageTile", false},
          {"panel_colour", greyPanel}, {"coordinate/mode", 0}}},
        {themeOldPaper,
         {{"cell_white_mat", 26}, {"cell_black_mat", 27}, {"piece_style", 4}, {"showBoardBase", false},
          {"bgMat", 28}, {"bgImageTile", false}, {"panel_colour", rgb(200, 200, 180, 120)}, {"coordinate/mode", 0}}},
    };
}

// A key of the file: look keys live in "theme--1", the others are named in full.
QString fileKey(const QString& key)
{
    // "bgMat" becomes "theme--1/bgMat", while "coordinate/mode" already holds a slash and stays as
    // it is.
    return key.contains('/') ? key : "theme--1/" + key;
}

class ThemePresetsTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Message boxes are answered as they open; their titles are kept.
        QObject::connect(&boxCloser, &QTimer::timeout, [this]() {
            // A message box blocks in its own event loop, where this timer still fires. Only the
            // active modal widget is checked, and other kinds of dialog are left open.
            if (auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // Title and text are joined with "|", so one string comparison checks both.
                notices << box->windowTitle() + "|" + box->text();
                box->accept();
            }
        });
        // Started before open(), so that a box shown while the window is being built would be
        // answered too.
        boxCloser.start(5);
        open();
        markLook();
    }

    QTimer boxCloser;
    QStringList notices;

    // A look no preset gives, so that every key a preset writes shows.
    void markLook()
    {
        Settings& s = *settings;
        s.piece_style = 7;
        s.piece_shadow = false;
        s.cell_white_mat = 3;
        s.cell_white_color = QColor(1, 2, 3);
        s.cell_black_mat = 3;
        s.cell_black_color = QColor(4, 5, 6);
        s.boardMat = 2;
        s.boardImageTile = true;
        s.board_opacity = 77;
        s.showBoardBase = false;
        s.bgMat = 2;
        s.bgColor = QColor(7, 8, 9);
        s.bgImageTile = true;
        s.panel_mat = 8;
        s.panel_colour = QColor(10, 11, 12);
        s.panel_tile = true;
        s.coordinate_mode = 2;
        s.theme_gen_theme = 99;
        s.theme_gen_menu = 0;
        s.toolbar_type = 4;
        s.theme_gen_dark = false;
        // The marks must reach the file, because the tests compare stored keys and not only the
        // fields in memory.
        s.save();
    }

    QVariantMap fileContents() const
    {
        QVariantMap map;
        for (const QString& key : ini()->allKeys()) map.insert(key, ini()->value(key));
        return map;
    }
};

// Checks both directions: the keys in expected must hold their new values, and the other keys
// stored before must be unchanged. markLook runs again for each row, so no row builds on the look
// of the one before it.
TEST_F(ThemePresetsTest, EachPresetWritesItsKeysAndNoOthers)
{
    for (const Preset& preset : presets()) {
        SCOPED_TRACE(static_cast<int>(preset.theme));
        markLook();
        const QVariantMap before = fileContents();

        QVariantMap expected;
        expected.insert("theme-gen/theme", static_cast<int>(preset.theme));
        expected.insert(fileKey("showBoardBase"), true);
        expected.insert(fileKey("board_opacity"), 100);
        expected.insert(fileKey("panel_mat"), 1);
        expected.insert(fileKey("panel_colour"), rgb(220, 220, 220));
        expected.insert("theme-gen/menu", 1);
        expected.insert("toolbar/type", 0);
        expected.insert("theme-gen/dark", false);
        // insert replaces an existing key, so the preset's values win over the common start. For
        // themeOcean board_opacity goes from 100 to 90, for themeDark the menu colour from 1 to 2.
        for (auto it = preset.keys.cbegin(); it != preset.keys.cend(); ++it) expected.insert(fileKey(it.key()), *it);

        window->setTheme(preset.theme);
        const QVariantMap after = fileContents();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // A key missing from the file yields an invalid QVariant and fails the comparison.
            EXPECT_EQ(after.value(it.key()), *it) << it.key().toStdString();
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // These may change with a preset: count goes up with each save, and the move list
            // colours follow the dark flag.
            if (expected.contains(it.key()) || it.key() == "count" || it.key().startsWith("move-list/")) continue;
            EXPECT_EQ(after.value(it.key()), *it) << "changed: " << it.key().toStdString();
        }
        // markLook only assigns the dark flag, so the way back to the light palette has to go
        // through setTheme.
        if (preset.theme == themeDark) window->setTheme(themeColor);   // light again for the next row
    }
}

// The rows run in order on one window, and each starts from the state the previous one left. Event
// 15 comes first when the dark flag changes: at the first themeDark row and again at themeColor,
// but not at the second themeDark row.
TEST_F(ThemePresetsTest, EventsInOrder)
{
    struct Case {
        Theme theme;
        int pieceStyleBefore;
        QList<int> events;
    };
    const QList<int> look = {63, 65, 67};
    // 62 is expected when the preset sets another piece style than the one before: themeTalkchess
    // sets 14, so starting from 14 sends none and starting from 3 does. themeOcean, themeDark and
    // themeColor set no piece style and so do not send it.
    const QList<Case> cases = {
        {themeOcean, 7, look},
        {themeOcean, 7, look},
        {themeTalkchess, 14, look},
        {themeTalkchess, 3, look + QList<int>{62}},
        {themeOldPaper, 4, look},
        {themeOldMagazines, 14, look + QList<int>{62}},
        {themeDark, 3, QList<int>{15} + look},
        {themeDark, 3, look},
        {themeColor, 3, QList<int>{15} + look},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.theme));
        settings->piece_style = c.pieceStyleBefore;
        LookEventLog log;
        window->setTheme(c.theme);
        EXPECT_EQ(log.types, c.events);
    }
}

// The expected values are the ones markLook set, since themeDark writes none of these keys.
TEST_F(ThemePresetsTest, DarkKeepsSquaresPiecesAndCoordinates)
{
    window->setTheme(themeDark);
    EXPECT_EQ(settings->cell_white_mat, 3);
    EXPECT_EQ(settings->cell_black_color, QColor(4, 5, 6));
    EXPECT_EQ(settings->piece_style, 7);
    EXPECT_EQ(settings->coordinate_mode, 2);
}

TEST_F(ThemePresetsTest, MenuColourToolbarAndStyleSheet)
{
    // 0 to 12 covers the thirteen presets. themeDark is the one exception, with menu colour 2 and
    // toolbar 3 against 1 and 0 elsewhere.
    for (int t = 0; t <= 12; t++) {
        SCOPED_TRACE(t);
        const bool dark = t == themeDark;
        window->setTheme(static_cast<Theme>(t));
        EXPECT_EQ(settings->theme_gen_menu, dark ? 2 : 1);
        EXPECT_EQ(settings->toolbar_type, dark ? 3 : 0);
        EXPECT_EQ(window->styleSheet(), dark ? darkSheet : lightSheet);
        EXPECT_EQ(window->getMenuThemeStyleSheetString(), window->styleSheet());
        EXPECT_EQ(part("actionMenuThemeDark")->isChecked(), dark);
        EXPECT_EQ(part("actionMenuThemeLight")->isChecked(), !dark);
        // Presets choose menu colour 1 or 2, so the default entry, which stands for 0, stays
        // unchecked.
        EXPECT_FALSE(part("actionMenuThemeDefault")->isChecked());
    }
    window->setTheme(themeColor);
}

TEST_F(ThemePresetsTest, MenuColourActions)
{
    struct Case {
        QAction* action;
        int value;
        QString sheet;
    };
    // The menu colour starts at 0 from markLook and goes to 2, 0 and 1, so each trigger makes a
    // real change.
    for (const Case& c : {Case{part("actionMenuThemeDark"), 2, darkSheet}, Case{part("actionMenuThemeDefault"), 0, ""},
                          Case{part("actionMenuThemeLight"), 1, lightSheet}}) {
        const int count = settings->count;
        c.action->trigger();
        EXPECT_EQ(settings->theme_gen_menu, c.value);
        EXPECT_EQ(settings->count, count + 1);   // saved
        EXPECT_EQ(window->styleSheet(), c.sheet);
        EXPECT_TRUE(c.action->isChecked());
        EXPECT_EQ(part("actionMenuThemeDefault")->isChecked(), c.value == 0);
        EXPECT_EQ(part("actionMenuThemeLight")->isChecked(), c.value == 1);
        EXPECT_EQ(part("actionMenuThemeDark")->isChecked(), c.value == 2);
    }
}

// How far the text of a menu entry stands out from the entry's background:
// the largest colour distance from the commonest colour of its rectangle.
int inkContrast(const QImage& image, const QRect& rect)
{
    // Colours are counted exactly; the commonest one is taken as the background, which holds as
    // long as the text or icon covers less area than what lies behind it.
    QHash<QRgb, int> counts;
    // QRect's bottom() and right() are the last row and column inside it, hence <=. An empty
    // rectangle is never entered and the result is 0.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) counts[image.pixel(x, y)]++;
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    int best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // The distance is the sum of the three channel differences, from 0 to 765. Black on white
        // gives 765, mid grey (128) on white 381. Alpha is ignored.
        const int d = std::abs(qRed(it.key()) - qRed(background)) + std::abs(qGreen(it.key()) - qGreen(background)) +
                      std::abs(qBlue(it.key()) - qBlue(background));
        // The maximum picks the full ink colour; smoothed edge pixels lie between ink and
        // background.
        best = std::max(best, d);
    }
    return best;
}

TEST_F(ThemePresetsTest, DisabledMenuEntriesAndToolButtonsAreDrawnDisabledInEveryLook)
{
    struct Case {
        Theme theme;
        int menuColour;   // -1: as the preset sets it
    };
    for (const Case& c : {Case{themeTalkchess, -1}, Case{themeDark, -1}, Case{themeDark, 0}, Case{themeDark, 1},
                          Case{themeColor, 0}, Case{themeColor, 2}}) {
        SCOPED_TRACE(QString("theme %1, menu colour %2").arg(c.theme).arg(c.menuColour).toStdString());
        window->setTheme(c.theme);
        // Must follow setTheme, which writes a menu colour of its own.
        if (c.menuColour >= 0) window->setMenuTheme(static_cast<MenuTheme>(c.menuColour));
        // A menu of the window, as the menu bar's and the panels' are.
        QMenu menu(window.get());
        menu.addAction("Enabled entry MMMM");
        menu.addAction("Disabled entry MMMM")->setEnabled(false);
        // The menu is shown and its events processed before the grab, so that layout and style
        // sheet are in place when the geometry is read.
        menu.show();
        QCoreApplication::processEvents();
        const QImage image = menu.grab().toImage();
        menu.hide();
        const QList<QAction*> actions = menu.actions();
        // actionGeometry is in the menu's own coordinates, as the grab is.
        const int enabled = inkContrast(image, menu.actionGeometry(actions[0]));
        const int disabled = inkContrast(image, menu.actionGeometry(actions[1]));
        EXPECT_GT(enabled, 300);
        // Integer form of disabled < 70% of enabled: with 765 for the enabled text, 535 passes
        // (5350 < 5355) and 536 does not.
        EXPECT_LT(disabled * 10, enabled * 7) << enabled << " " << disabled;

        // Tool buttons of a bar of the window, with a filled icon.
        QToolBar bar(window.get());
        bar.setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar.setIconSize(QSize(32, 32));
        const QIcon icon = IconLookup::icon(":/play@2x.png");
        QAction* on = bar.addAction(icon, "on");
        QAction* off = bar.addAction(icon, "off");
        off->setEnabled(false);
        bar.show();
        QCoreApplication::processEvents();
        const QImage picture = bar.grab().toImage();
        const int onInk = inkContrast(picture, bar.widgetForAction(on)->geometry());
        const int offInk = inkContrast(picture, bar.widgetForAction(off)->geometry());
        // The disabled icon must keep less than half the contrast: 299 against 600 passes, 300
        // does not.
        EXPECT_LT(offInk * 2, onInk) << onInk << " " << offInk;
    }
    window->setTheme(themeColor);
}

TEST_F(ThemePresetsTest, DarkPaletteThenLightAgain)
{
    window->setTheme(themeDark);
    const QPalette p = QApplication::palette();
    struct Role {
        QPalette::ColorRole role;
        QColor all;
        QColor disabled;   // invalid: as all
    };
    const QColor grey(127, 127, 127);
    for (const Role& r : {Role{QPalette::Window, QColor(53, 53, 53), {}}, Role{QPalette::WindowText, Qt::white, grey},
                          Role{QPalette::Base, QColor(42, 42, 42), {}}, Role{QPalette::AlternateBase, QColor(66, 66, 66), {}},
                          Role{QPalette::ToolTipBase, Qt::white, {}}, Role{QPalette::ToolTipText, Qt::white, {}},
                          Role{QPalette::Text, Qt::white, grey}, Role{QPalette::Dark, QColor(35, 35, 35), {}},
                          Role{QPalette::Shadow, QColor(20, 20, 20), {}}, Role{QPalette::Button, QColor(53, 53, 53), {}},
                          Role{QPalette::ButtonText, Qt::white, grey}, Role{QPalette::BrightText, Qt::red, {}},
                          Role{QPalette::Link, QColor(42, 130, 218), {}},
                          Role{QPalette::Highlight, QColor(42, 130, 218), QColor(80, 80, 80)},
                          Role{QPalette::HighlightedText, Qt::white, grey}}) {
        SCOPED_TRACE(static_cast<int>(r.role));
        EXPECT_EQ(p.color(QPalette::Active, r.role), r.all);
        EXPECT_EQ(p.color(QPalette::Inactive, r.role), r.all);
        EXPECT_EQ(p.color(QPalette::Disabled, r.role), r.disabled.isValid() ? r.disabled : r.all);
    }
    EXPECT_EQ(qApp->styleSheet(),
              "QToolTip { color: #ffffff; background-color: #2a82da; border: 1px solid white; }");

    // Back to light: the platform's palette, no sheet, and the notice 10 ms later.
    LookEventLog log;
    window->setTheme(themeColor);
    EXPECT_TRUE(notices.isEmpty());   // not before the event loop runs
    // value(0) gives 0 for an empty list, so a missing event fails the test instead of reading
    // past the end.
    EXPECT_EQ(log.types.value(0), 15);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QPalette().color(QPalette::Window));
    EXPECT_NE(QApplication::palette().color(QPalette::Window), QColor(53, 53, 53));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(window->styleSheet(), lightSheet);
    EXPECT_FALSE(settings->theme_gen_dark);
    // Becomes true once the box has opened and boxCloser has stored its title and text.
    ASSERT_TRUE(windowtest::waitFor([&]() { return !notices.isEmpty(); }, 10000));
    EXPECT_EQ(notices, QStringList{"Light mode after dark mode|Light modes will take full effect after reloading the program"});
    // Light to light tells nothing.
    window->setTheme(themeGold);
    // Runs out its full time, well beyond the 10 ms delay of the notice, so that a second one
    // would be seen.
    windowtest::waitFor([] { return false; }, 100);
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(ThemePresetsTest, MoveListColoursFollowTheDarkFlag)
{
    window->setTheme(themeDark);
    // The two values are opaque white and opaque black, in the order alpha, red, green, blue.
    EXPECT_EQ(settings->move_list_colorMain, 0xffffffffu);
    window->setTheme(themeGold);
    EXPECT_EQ(settings->move_list_colorMain, 0xff000000u);
}

TEST_F(ThemePresetsTest, NatureHidesEveryDock)
{
    window->resize(1200, 800);
    window->show();
    // The docks are shown first, and the map is checked for entries; otherwise the loop at the end
    // could pass without themeNature having hidden anything.
    window->showAllDocks(true);
    QApplication::processEvents();
    ASSERT_FALSE(window->dockWidgetMap.isEmpty());
    window->setTheme(themeNature);
    QApplication::processEvents();
    // isHidden() is about the dock itself; isVisible() would also be false because of a hidden
    // parent.
    for (CustomDockWidget* dock : window->dockWidgetMap) EXPECT_TRUE(dock->isHidden()) << dock->objectName().toStdString();
}

// 13 is one past the last preset. The number is stored and the common start applied, while square
// material 3 and coordinate mode 2 remain from markLook.
TEST_F(ThemePresetsTest, NumberOutsideTheTableAppliesOnlyTheCommonStart)
{
    window->setTheme(static_cast<Theme>(13));
    EXPECT_EQ(settings->theme_gen_theme, 13);
    EXPECT_TRUE(settings->showBoardBase);
    EXPECT_EQ(settings->board_opacity, 100);
    EXPECT_EQ(settings->panel_colour, QColor(220, 220, 220));
    EXPECT_EQ(settings->cell_white_mat, 3);
    EXPECT_EQ(settings->coordinate_mode, 2);
    EXPECT_EQ(settings->theme_gen_menu, 1);
}

TEST_F(ThemePresetsTest, MenuTriggersEachPreset)
{
    const QList<QAction*> order = part<QMenu>("menuTheme")->actions();
    const QStringList names = {"actionThemeTalkchess", "actionThemeColor",     "actionThemeGreen",
                               "actionThemeOccean",    "actionThemeLightMarble", "actionThemeNature",
                               "actionThemeRed",       "actionThemeStone",     "actionThemeMetallic",
                               "actionThemeGold",      "actionThemeOldMagazines", "actionThemeOldPaper",
                               "actionThemeDark"};
    // Entry i of the menu, names[i] and numbers[i] belong together: the first entry,
    // actionThemeTalkchess, must select preset 3.
    const QList<int> numbers = {3, 0, 6, 1, 4, 2, 5, 7, 8, 9, 11, 12, 10};
    // A size mismatch stops the test here, before names[i] could run past the end.
    ASSERT_EQ(order.size(), names.size());
    for (int i = 0; i < order.size(); i++) {
        EXPECT_EQ(order[i]->objectName(), names[i]);
        EXPECT_TRUE(order[i]->isEnabled());
        EXPECT_FALSE(order[i]->isCheckable());
        order[i]->trigger();
        EXPECT_EQ(settings->theme_gen_theme, numbers[i]) << names[i].toStdString();
    }
    // The last entry is the dark preset, so the palette has to be turned back to light.
    window->setTheme(themeColor);
}

TEST_F(ThemePresetsTest, FirstStartGetsTheDefaultLook)
{
    // The fixture's window was built on never-saved settings.
    window.reset();
    // The old window is gone before its settings are replaced. The path has another name, so the
    // new settings start with no saves and count is 0.
    settings = std::make_unique<Settings>(iniPath + "2", std::make_unique<MemorySecretStore>());
    ASSERT_EQ(settings->count, 0);
    // This 2 must not survive: the first start applies preset 3, themeTalkchess, whose piece style
    // is 14.
    settings->piece_style = 2;
    open();
    EXPECT_EQ(settings->theme_gen_theme, 3);
    EXPECT_EQ(settings->piece_style, 14);
    // A count above 0 shows that the default look was saved and not only applied in memory.
    EXPECT_GT(settings->count, 0);
    EXPECT_EQ(window->styleSheet(), lightSheet);
}

TEST_F(ThemePresetsTest, StartWithTheDarkFlagTakesTheDarkPalette)
{
    // The window must be built again, as this test is about what a start does with a stored flag.
    window.reset();
    settings->theme_gen_dark = true;
    settings->save();
    open();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(53, 53, 53));
    // A start does not apply the menu sheet.
    EXPECT_TRUE(window->styleSheet().isEmpty());
    // The palette belongs to the application and outlives this window, so the flag is cleared and
    // applied before the test ends.
    settings->theme_gen_dark = false;
    window->setThemeDark();
}

}  // namespace
