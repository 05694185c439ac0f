// The Theme menu's presets, the dark palette, the menu colours and the
// user's custom themes of the "Custom" menu.
#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QTimer>

#include "app/window/basewindow.h"
#include "app/window/mainwindowform.h"
#include "app/windowdialogs/savaethemelayoutdlg.h"
#include "uikit/lib/prompts.h"
#include "uikit/settings/settings.h"

// The panel colour setTheme() starts each theme from; a preset that wants another one overwrites
// it afterwards.
const QColor BaseWindow::defaultPanelColor(220, 220, 220);

namespace {

// ":normal" matches every state, so each sheet ends with the disabled items'
// own colour, which wins as the later rule.
const char* const lightMenuSheet =
    "QMenuBar{ background-color: white}QMenuBar::item:normal{color: black}"
    "QMenuBar::item:selected{background-color: lightblue; color: white}QMenu{ background-color: white}"
    "QMenu::item:normal{color: black}QMenu::item:selected{background-color: lightblue; color: white}"
    "QMenuBar::item:disabled{color: gray}QMenu::item:disabled{color: gray}";

const char* const darkMenuSheet =
    "QMenuBar{ background-color: black}QMenuBar::item:normal{color: white}QMenu{ background-color: black}"
    "QMenu::item:normal{color: white}QMenu::separator { height: 1px; background: darkgrey}"
    "QMenu::item:selected{background-color: white; color: black}"
    "QMenuBar::item:disabled{color: gray}QMenu::item:disabled{color: gray}";

// The dark palette makes both tooltip base and tooltip text white, so this application-wide sheet
// supplies the contrast. Its background #2a82da is 42, 130, 218, the same blue as the palette's
// highlight.
const char* const darkToolTipSheet = "QToolTip { color: #ffffff; background-color: #2a82da; border: 1px solid white; }";

const int toolbarDefault = 0;
const int toolbarBlack = 3;

// Changes the materials only; the stored square colours stay as they were.
void setSquares(Settings& s, int whiteMat, int blackMat)
{
    s.cell_white_mat = whiteMat;
    s.cell_black_mat = blackMat;
}

// Material 1 goes with the plain colour set beside it, as it does for the black squares, the
// background and the panel.
void setWhiteColour(Settings& s, const QColor& colour)
{
    s.cell_white_mat = 1;
    s.cell_white_color = colour;
}

void setBlackColour(Settings& s, const QColor& colour)
{
    s.cell_black_mat = 1;
    s.cell_black_color = colour;
}

// Leaves bgColor alone, so a preset that also wants a background colour sets it separately.
void setBackground(Settings& s, int material, bool tile)
{
    s.bgMat = material;
    s.bgImageTile = tile;
}

void setPlainPanel(Settings& s, const QColor& colour)
{
    s.panel_mat = 1;
    s.panel_colour = colour;
}

// The part of a preset that is its own; keys not set here keep their values.
void applyPresetRow(Settings& s, int theme)
{
    const QColor warmGrey(239, 234, 226);
    // The fourth number is the alpha, out of 255: 150 lets about 41 percent of what lies behind
    // the panel show through.
    const QColor greyPanel(152, 150, 146, 150);
    const QColor fadedWhite(250, 250, 250, 180);
    // setTheme() has just switched the board base on, so this leaves it on for the ocean preset
    // alone.
    if (theme != themeOcean) s.showBoardBase = false;
    // These three presets keep the coordinate mode the user had; the others reset it to 0.
    if (theme != themeTalkchess && theme != themeOcean && theme != themeDark) s.coordinate_mode = 0;

    switch (theme) {
    case themeColor:
        setWhiteColour(s, QColor(220, 220, 150));
        setBlackColour(s, QColor(0, 90, 0));
        s.bgMat = 1;
        s.bgColor = QColor(Qt::lightGray);
        break;
    case themeOcean:
        setWhiteColour(s, QColor(255, 255, 255, 100));
        s.cell_black_mat = 14;
        s.boardMat = 15;
        s.boardImageTile = false;
        s.board_opacity = 90;
        setBackground(s, 13, false);
        // Only the colour is needed here, since setTheme() has already set panel_mat to 1.
        s.panel_colour = QColor(220, 220, 220, 180);
        break;
    case themeNature:
        setWhiteColour(s, QColor(255, 255, 255));
        setBlackColour(s, QColor(0, 50, 0));
        s.board_opacity = 50;
        setBackground(s, 16, false);
        break;
    case themeTalkchess:
        setSquares(s, 17, 18);
        s.piece_style = 14;
        s.piece_shadow = true;
        setBackground(s, 10, false);
        // The panel takes the same material as the background, 10, and both are drawn untiled.
        s.panel_mat = 10;
        s.panel_tile = false;
        break;
    case themeLightMarble:
        setSquares(s, 17, 18);
        s.piece_style = 14;
        setBackground(s, 5, false);
        break;
    case themeRed:
    case themeGreen:
        // Red and green differ only in their square materials, 19 and 20 against 21 and 22; the
        // rest of the row is shared.
        setSquares(s, theme == themeRed ? 19 : 21, theme == themeRed ? 20 : 22);
        s.piece_style = 14;
        s.bgMat = 1;
        s.bgColor = warmGrey;
        setPlainPanel(s, warmGrey);
        break;
    case themeStone:
        setSquares(s, 21, 22);
        s.piece_style = 14;
        setBackground(s, 6, true);
        // The same red, green and blue as warmGrey, but with alpha 136 of 255, so the tiled
        // background shows through the panel.
        setPlainPanel(s, QColor(239, 234, 226, 136));
        break;
    case themeMetallic:
        setWhiteColour(s, fadedWhite);
        s.cell_black_mat = 9;
        s.piece_style = 14;
        setBackground(s, 23, false);
        setPlainPanel(s, greyPanel);
        break;
    case themeGold:
        setWhiteColour(s, fadedWhite);
        setBlackColour(s, QColor(194, 162, 127, 180));
        s.piece_style = 14;
        setBackground(s, 24, false);
        setPlainPanel(s, greyPanel);
        break;
    case themeDark:
        s.bgMat = 1;
        s.bgColor = QColor(Qt::black);
        setPlainPanel(s, QColor(100, 120, 120, 120));
        break;
    case themeOldMagazines:
        setWhiteColour(s, fadedWhite);
        s.cell_black_mat = 25;
        s.piece_style = 20;
        setBackground(s, 1, false);
        s.bgColor = QColor(Qt::lightGray);
        setPlainPanel(s, greyPanel);
        break;
    case themeOldPaper:
        setSquares(s, 26, 27);
        s.piece_style = 4;
        setBackground(s, 28, false);
        setPlainPanel(s, QColor(200, 200, 180, 120));
        break;
    // A theme without a row of its own keeps the base values from setTheme().
    default:
        break;
    }
}

// What decides which pieces the boards draw.
struct PieceLook {
    int style;
    QStringList customPaths;
    bool svgMode;
    QString svgPath;
    // There is no operator!= here, so callers negate this one. A difference in any one of the four
    // parts counts as a new look.
    bool operator==(const PieceLook& o) const
    {
        return style == o.style && customPaths == o.customPaths && svgMode == o.svgMode && svgPath == o.svgPath;
    }
};

// Returns copies, so a look taken before a theme is loaded still holds the old values afterwards
// and can be compared.
PieceLook pieceLookOf(const Settings& s)
{
    return {s.piece_style, s.piece_custom_paths, s.piece_custom_svg_mode, s.piece_custom_svg_path};
}

// Tells the boards' listeners that board, background and panel settings changed. Pieces are not
// covered: callers emit pieceStyleChanged themselves, and only when the piece look differs.
void emitLookChanged()
{
    CustomEventMng::doEmitCustomEvent(CustomEventType::graphicsBoardChanged, 0);
    CustomEventMng::doEmitCustomEvent(CustomEventType::graphicsBgChanged, 0);
    CustomEventMng::doEmitCustomEvent(CustomEventType::panelBackgroundChanged, 0);
}

// The slots the save-theme-and-layout dialog works on: those of the window.
class WindowSlots : public ThemeLayoutSlots {
public:
    // Keeps a plain pointer without owning it, so the window must outlive this object.
    explicit WindowSlots(BaseWindow* window) : window(window) {}
    QList<int> availableLayoutList() const override { return window->availableLayoutList(); }
    QList<int> availableThemeList() const override { return window->availableThemeList(); }
    void saveLayout(int slot) override { window->saveLayout(slot); }
    void saveCustomTheme(int slot) override { window->saveCustomTheme(slot); }
    void removeLayout(int slot) override { window->removeLayout(slot); }
    void removeTheme(int slot) override { window->removeTheme(slot); }

private:
    BaseWindow* window;
};

}  // namespace

void BaseWindow::createThemeActions()
{
    Form& f = *ui;
    // The position in this list is cast straight to Theme, so the order must match that enum.
    // actionThemeDark sits at index 10, which means themeDark has to be 10. An action inserted in
    // the middle shifts the ones after it to the wrong preset.
    const QList<QAction*> presets = {f.actionThemeColor,   f.actionThemeOccean,       f.actionThemeNature,
                                     f.actionThemeTalkchess, f.actionThemeLightMarble, f.actionThemeRed,
                                     f.actionThemeGreen,   f.actionThemeStone,        f.actionThemeMetallic,
                                     f.actionThemeGold,    f.actionThemeDark,         f.actionThemeOldMagazines,
                                     f.actionThemeOldPaper};
    for (int t = 0; t < presets.size(); t++) {
        connect(presets[t], &QAction::triggered, this, [this, t]() { setTheme(static_cast<Theme>(t)); });
    }
    // Position is cast to MenuTheme in the same way: default 0, light 1, dark 2.
    const QList<QAction*> menuColours = {f.actionMenuThemeDefault, f.actionMenuThemeLight, f.actionMenuThemeDark};
    for (int m = 0; m < menuColours.size(); m++) {
        connect(menuColours[m], &QAction::triggered, this, [this, m]() { setMenuTheme(static_cast<MenuTheme>(m)); });
    }
    connect(f.actionThemeLayoutSave, &QAction::triggered, this, &BaseWindow::openSaveThemeLayoutDialog);
}

// Applies a theme in layers: base values first, then the preset's own row, then the menu, toolbar
// and dark state that follow from it. The events go out last, when the settings are complete,
// because listeners may read them at once. Without a Settings instance nothing happens.
void BaseWindow::setTheme(Theme theme)
{
    Settings* settings = Settings::instance;
    if (!settings) return;
    Settings& s = *settings;

    s.theme_gen_theme = theme;
    // Resetting these first keeps one preset from leaking into the next. Nature sets board_opacity
    // to 50; a switch to red, whose row does not mention opacity, must bring it back to 100.
    s.showBoardBase = true;
    s.board_opacity = 100;
    s.panel_mat = 1;
    s.panel_colour = defaultPanelColor;
    // Of the parts in PieceLook a preset row can change only piece_style, so remembering this one
    // number is enough to detect new pieces.
    const int pieceStyle = s.piece_style;

    // A value outside the preset range gets the base values and no row.
    if (theme >= themeColor && theme <= themeOldPaper) {
        applyPresetRow(s, theme);
        if (theme == themeNature) showAllDocks(false);
    }

    const bool dark = theme == themeDark;
    // Overwrites a menu colour chosen through setMenuTheme(), so that choice lasts until the next
    // theme change. It must precede updateMenuTheme(), which reads the setting.
    s.theme_gen_menu = dark ? menuThemeDark : menuThemeLight;
    s.save();
    updateMenuTheme();
    s.toolbar_type = dark ? toolbarBlack : toolbarDefault;

    // Entered only when darkness changes. Going from red to green skips the palette, the move list
    // colours and the message; going from dark to red runs them.
    if (dark != s.theme_gen_dark) {
        // Set before setThemeDark() is called, as that method takes its direction from this
        // setting and not from an argument.
        s.theme_gen_dark = dark;
        s.setupMoveListColors(dark);
        setThemeDark();
        if (!dark) {
            // Delayed so that the message box, which blocks in its own event loop, opens after the
            // settings are saved and the events below are sent.
            QTimer::singleShot(10, this, [this]() {
                prompts::information(this, tr("Light mode after dark mode"),
                                     tr("Light modes will take full effect after reloading the program"));
            });
        }
        CustomEventMng::doEmitCustomEvent(CustomEventType::graphicsBackgroundChanged, 0);
    }

    // The earlier save came before the toolbar type, the dark flag and the move list colours were
    // set; this one stores them.
    s.save();
    emitLookChanged();
    if (s.piece_style != pieceStyle) CustomEventMng::doEmitCustomEvent(CustomEventType::pieceStyleChanged, 0);
}

// Brings the application in line with theme_gen_dark and can be called repeatedly. It styles the
// whole application through qApp, while the menu sheet is set on the window, so neither replaces
// the other.
void BaseWindow::setThemeDark()
{
    const bool dark = Settings::instance && Settings::instance->theme_gen_dark;
    if (!dark) {
        // An empty sheet and a default palette undo what the dark branch applied.
        qApp->setStyleSheet(QString());
        qApp->setPalette(QPalette());
        return;
    }
    const QColor grey(127, 127, 127);
    QPalette p;
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, Qt::white);
    // setColor() without a group writes the role for all groups, disabled included. The disabled
    // colour therefore has to come after the general one of the same role, or it would be
    // overwritten with white.
    p.setColor(QPalette::Disabled, QPalette::WindowText, grey);
    p.setColor(QPalette::Base, QColor(42, 42, 42));
    p.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    p.setColor(QPalette::ToolTipBase, Qt::white);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, grey);
    p.setColor(QPalette::Dark, QColor(35, 35, 35));
    p.setColor(QPalette::Shadow, QColor(20, 20, 20));
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, grey);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, grey);
    // Disabled texts are etched in the light colour, white by default: that
    // copy would draw them as bright as enabled ones.
    p.setColor(QPalette::Disabled, QPalette::Light, QColor(53, 53, 53));
    qApp->setStyleSheet(QString::fromLatin1(darkToolTipSheet));
    qApp->setPalette(p);
}

// Changes the menu colours alone; palette, board and toolbar type stay with the current theme.
void BaseWindow::setMenuTheme(MenuTheme menuTheme)
{
    if (!Settings::instance) return;
    Settings::instance->theme_gen_menu = menuTheme;
    Settings::instance->save();
    updateMenuTheme();
}

void BaseWindow::updateMenuTheme()
{
    // The default menu theme yields an empty sheet, which removes the light or dark one set
    // before.
    setStyleSheet(getMenuThemeStyleSheetString());
    const int m = Settings::instance ? Settings::instance->theme_gen_menu : menuThemeDefault;
    ui->actionMenuThemeDefault->setChecked(m == menuThemeDefault);
    ui->actionMenuThemeLight->setChecked(m == menuThemeLight);
    ui->actionMenuThemeDark->setChecked(m == menuThemeDark);
}

QString BaseWindow::getMenuThemeStyleSheetString() const
{
    const int m = Settings::instance ? Settings::instance->theme_gen_menu : menuThemeDefault;
    if (m == menuThemeDark) return QString::fromLatin1(darkMenuSheet);
    if (m == menuThemeLight) return QString::fromLatin1(lightMenuSheet);
    return QString();
}

// ---- custom themes ----

void BaseWindow::saveCustomTheme(int n)
{
    if (n < 0 || !Settings::instance) return;
    Settings::instance->saveTheme(n);
    // Saving over an existing slot keeps its menu entry. With slots 1 and 3 present, saving 3 only
    // rewrites the stored theme, while saving 2 also adds an action.
    for (const QAction* action : themeActions) {
        if (action->property("idx").toInt() == n) return;
    }
    ui->menuCustom->addAction(createCustomeAction(n, false));
}

void BaseWindow::loadCustomTheme(int n)
{
    if (n < 0 || !Settings::instance) return;
    Settings& s = *Settings::instance;
    // Taken before loadTheme() overwrites the settings; afterwards there would be nothing left to
    // compare with.
    const PieceLook before = pieceLookOf(s);
    s.loadTheme(n);
    s.save();
    emitLookChanged();
    // Open boards keep their pieces unless told the set changed.
    if (!(pieceLookOf(s) == before)) CustomEventMng::doEmitCustomEvent(CustomEventType::pieceStyleChanged, 0);
}

void BaseWindow::removeTheme(int n)
{
    if (n < 0) return;
    for (QAction* action : themeActions) {
        if (action->property("idx").toInt() != n) continue;
        ui->menuCustom->removeAction(action);
        // This changes the list being looped over, which works only because the method returns
        // before the loop takes another step.
        themeActions.removeOne(action);
        // Deletion waits for the event loop, so the action stays valid for code still using it
        // now.
        action->deleteLater();
        // Reached only for a slot with a menu entry; for an unknown number the stored themes are
        // not touched.
        if (Settings::instance) {
            Settings::instance->removeTheme(n);
            Settings::instance->save();
        }
        return;
    }
}

// Reads the slots from the actions' idx property, not from the settings, and leaves out negative
// numbers.
QList<int> BaseWindow::availableThemeList() const
{
    QList<int> list;
    for (const QAction* action : themeActions) {
        const int idx = action->property("idx").toInt();
        if (idx >= 0) list << idx;
    }
    return list;
}

void BaseWindow::openSaveThemeLayoutDialog()
{
    // Declared before the dialog, so it is destroyed after it and the dialog's pointer stays valid
    // throughout.
    WindowSlots windowSlots(this);
    SavaeThemeLayoutDlg dialog(&windowSlots, this);
    dialog.exec();
}
