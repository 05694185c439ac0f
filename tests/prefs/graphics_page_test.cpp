// The graphics page: every control of its Piece, Board and Background tabs
// writes its member, reaches the INI file (or, for the two size boxes, only
// memory), counts its saves and sends its events in order; building writes
// and sends nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

#include "board/pieces/piecesets.h"
#include "board/item/boardg.h"
#include "board/item/boardresources.h"
#include "board/pieces/pieceg.h"
#include "common/formchild.h"
#include "common/settingsfixture.h"
#include "core/base/enums.h"
#include "graphics_helpers.h"
#include "prefs/frame/setupdlg.h"
#include "prefs/graphics/custompieceselectordlg.h"
#include "prefs/graphics/matselector.h"
#include "prefs/graphics/setupgraphicswidget.h"
#include "prefs/graphics/setupgraphicswidget_background.h"
#include "prefs/graphics/setupgraphicswidget_board.h"
#include "prefs/graphics/setupgraphicswidget_piece.h"
#include "uikit/lib/prompts.h"
#include "uikit/paths/dbnamelist.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

using namespace graphicstest;

// Drives the graphics page through its child widgets, found by object name, and compares four
// traces of each action: the settings members, the save counter, the INI file and the events on
// the bus. The central test runs a table of controls in order against one page, so a row starts
// from the state the rows before it left. Smaller tests cover building, cancelled dialogs,
// whole-tab writes, the chess variant, previews, the custom pieces dialog and the page's place in
// the settings frame. The fixture resets the global variant and prompt handler around each test,
// and its helpers read the file back through new objects.
class GraphicsPageTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the tests rely on the settings object it provides.
        // The variant is global and decides which selectors a new page shows, so it is fixed
        // before a test builds one.
        SettingsFixture::SetUp();
        quorvel::chessVariant = quorvel::ChessVariant::standard;
    }
    void TearDown() override
    {
        // An installed handler may capture a test's local variables by reference, so it must not
        // stay in place for the next test.
        prompts::setHandler({});
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        SettingsFixture::TearDown();
    }

    // Searches all levels below the parent for a widget of this type and name. A miss is recorded
    // as a failure with the name and null is returned; EXPECT is used because ASSERT only works in
    // functions that return void.
    template <class T>
    static T* child(QWidget& parent, const char* name)
    {
        T* found = parent.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Every material selector has a combo with the same object name, so the search starts at the
    // named selector. A search from the page could return another selector's combo.
    static QComboBox* selectorCombo(QWidget& parent, const char* selector)
    {
        return child<MatSelector>(parent, selector)->findChild<QComboBox*>("comboBox");
    }

    // A fresh reader of the file, after the settings' own writer synced.
    QVariant fileValue(const QString& key)
    {
        // Callers compare the result as text, because an INI file stores text: true reads back as
        // "true", and 0xc8010203 as its decimal digits 3355509251.
        ini()->sync();
        QSettings file(iniPath, QSettings::IniFormat);
        return file.value(key);
    }

    // The settings as a fresh object loads them from the file.
    void withReloaded(const std::function<void(const Settings&)>& check)
    {
        ini()->sync();
        // The global pointer is remembered before a second Settings object exists, so the
        // fixture's own object can be made current again afterwards.
        Settings* kept = Settings::instance;
        {
            // The inner block ends this object's life before the globals are put back. The
            // restored values are then the last ones written, whatever the second object's
            // construction or destruction did to them.
            Settings fresh(iniPath, std::make_unique<MemorySecretStore>());
            fresh.load();
            check(fresh);
        }
        Settings::instance = kept;
        // The name list has its own pointer to the INI settings. It is set back as well, so that
        // it refers to the object that lives on.
        DbNameList::iniFile = kept->settings;
    }
};

// One control of the page: what the user does, and what must follow.
struct GraphicsControlCase {
    // Shown through SCOPED_TRACE and in the reload check, so a failure in the shared loop names
    // its control.
    const char* what;
    std::function<void(QWidget& page)> act;
    // Takes the settings as an argument because it runs twice: on the live object right after the
    // action, and for lasting rows on one freshly loaded from the file.
    std::function<bool(const Settings&)> holds;
    // Null skips the file check, as the colour swatch rows do; they are still checked by the
    // reload at the end.
    const char* key;        // in the file after the change
    // For a control that does not save, this is the old value still in the file: the auto resize
    // row expects true here while the member is already false.
    QVariant fileValue;     // invalid: not to be checked
    // The exact rise of the save counter, not a minimum. Typing "abc" gives 3, one for each key.
    int saves;
    // Compared as a whole, so order and repeats count: the board base must send 63 before 61, and
    // three typed letters send 64 three times.
    std::vector<int> events;
    // False where a later row overwrites the same member. The default colours row sets the white
    // fill, which the first swatch row then changes.
    bool lasts;             // still true after the later rows, through a fresh load
};

TEST_F(GraphicsPageTest, BuildingWritesAndSendsNothing)
{
    // The log is connected before the page is built, so events sent during construction would be
    // caught.
    EventLog log;
    const int saves = settings->count;
    SetupGraphicsWidget page(nullptr);
    EXPECT_EQ(settings->count, saves);
    EXPECT_TRUE(log.take().empty());
    // Passes if there is no file, or if the file has no piece style. Existence is tested first, so
    // fileValue, which syncs the settings, is not called for a missing file.
    EXPECT_FALSE(QFile::exists(iniPath) && fileValue("theme--1/piece_style").isValid());

    EXPECT_EQ(page.windowTitle(), "Graphics");
    EXPECT_FALSE(page.windowIcon().isNull());
    auto tabs = child<QTabWidget>(page, "tabWidget");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Piece");
    EXPECT_EQ(tabs->tabText(1), "Board");
    EXPECT_EQ(tabs->tabText(2), "Background");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->widget(0)->objectName(), "pieceTab");
    EXPECT_EQ(tabs->widget(1)->objectName(), "boardTab");
    EXPECT_EQ(tabs->widget(2)->objectName(), "bkTab");
    // isHidden reports a widget's own hidden state, so it works although the page is never shown;
    // isVisible would be false for every control here.
    EXPECT_TRUE(child<QCheckBox>(page, "m_boardInCenterCheckBox")->isHidden());
    auto scale = child<QSpinBox>(page, "pieceScaleSpinBox");
    EXPECT_EQ(scale->minimum(), 50);
    EXPECT_EQ(scale->maximum(), 150);
    // The styles that draw a set of their own here, each holding its number.
    int offered = 0;
    // Each style adds 0 or 1, which gives the expected number of rows. A row's position need not
    // equal its style number, so the tests select styles through the item data with findData.
    for (int style = 0; style <= piecesets::customStyle; ++style) offered += piecesets::offered(style);
    EXPECT_EQ(child<QComboBox>(page, "chessPieceStyleComboBox")->count(), offered);
    EXPECT_EQ(child<QComboBox>(page, "chessPieceStyleComboBox")->currentData().toInt(), 14);
    // Row 3 is the one the control table selects, where it must be stored as coordinate mode 3.
    EXPECT_EQ(child<QComboBox>(page, "coordinateComboBox")->itemText(3), "Outside around");
}

TEST_F(GraphicsPageTest, EveryControlWritesSavesAndAnnounces)
{
    const QString picture = QString::fromStdString(dir.file("base.png"));
    QImage(16, 16, QImage::Format_ARGB32).save(picture);
    // Set in memory before the page exists. Later rows save it, so when the default colours button
    // changes the member to 0xffffffff without saving, the file must still hold 0xff123456.
    settings->piece_white_color = 0xff123456u;

    // Each action has to move its control to a different value, because Qt's value signals stay
    // silent when the current value is set again. The opacity row, for instance, moves the slider
    // from 100 to 40.
    const std::vector<GraphicsControlCase> cases = {
        // Board tab.
        {"opacity", [](QWidget& p) { child<QSlider>(p, "boardOpacitySlider")->setValue(40); },
         [](const Settings& s) { return s.board_opacity == 40; }, "theme--1/board_opacity", 40, 1, {63}, true},
        {"coordinates", [](QWidget& p) { child<QComboBox>(p, "coordinateComboBox")->setCurrentIndex(3); },
         [](const Settings& s) { return s.coordinate_mode == 3; }, "coordinate/mode", 3, 1, {63}, true},
        {"coordinate colour",
         [](QWidget& p) {
             // The answer is armed before the click, so it is waiting when the dialog appears.
             // Alpha 200 is 0xc8, which gives the expected 0xc8010203 with red 1, green 2 and blue
             // 3.
             auto seen = answerColorDialog(QColor(1, 2, 3, 200));
             emit child<ClickableLabel>(p, "coordinateColorLabel")->clicked();
             EXPECT_TRUE(*seen);
         },
         [](const Settings& s) { return s.coordinate_color == 0xc8010203u; }, "coordinate/color", 0xc8010203u, 1,
         {63}, true},
        {"board base", [](QWidget& p) { child<QCheckBox>(p, "showBoardBaseCheckBox")->setChecked(true); },
         [](const Settings& s) { return s.showBoardBase; }, "theme--1/showBoardBase", true, 1, {63, 61}, true},
        // Memory only: the file keeps the value of the last save.
        {"auto resize", [](QWidget& p) { child<QCheckBox>(p, "m_boardAutoResizeCheck")->setChecked(false); },
         [](const Settings& s) { return !s.board_autoResize; }, "board/autoResize", true, 0, {61}, true},
        {"centre", [](QWidget& p) { child<QCheckBox>(p, "m_boardInCenterCheckBox")->setChecked(false); },
         [](const Settings& s) { return !s.board_inCenter; }, "board/inCenter", true, 0, {61}, true},
        {"white cells", [](QWidget& p) { selectorCombo(p, "whiteCellSelectorWidget")->setCurrentIndex(1); },
         [](const Settings& s) { return s.cell_white_mat == 1; }, "theme--1/cell_white_mat", 1, 1, {63}, true},
        {"black cells", [](QWidget& p) { selectorCombo(p, "blackCellSelectorWidget")->setCurrentIndex(20); },
         [](const Settings& s) { return s.cell_black_mat == 20; }, "theme--1/cell_black_mat", 20, 1, {63}, true},
        {"base picture dropped",
         [picture](QWidget& p) { dropFiles(child<MatSelector>(p, "boardSelectorWidget"), localUrls({picture})); },
         [picture](const Settings& s) { return s.boardMat == 0 && s.boardImgPath == picture; },
         "theme--1/boardImgPath", picture, 1, {63}, true},
        {"base tiled",
         [](QWidget& p) {
             // The tile boxes also share their names between selectors, so this search starts at
             // the board selector. The row before it dropped a picture, so the selector is on its
             // custom picture when the box is ticked.
             child<MatSelector>(p, "boardSelectorWidget")->findChild<QCheckBox*>("tile1CheckBox")->setChecked(true);
         },
         [](const Settings& s) { return s.boardImageTile; }, "theme--1/boardImageTile", true, 1, {63}, true},
        {"central text typed", [](QWidget& p) { QTest::keyClicks(child<QLineEdit>(p, "centralTextLineEdit"), "abc"); },
         [](const Settings& s) { return s.board_centralText_text == "abc"; }, "board/centralText_text", "abc", 3,
         {64, 64, 64}, true},
        {"font size", [](QWidget& p) { child<QSpinBox>(p, "fontSzSpinBox")->setValue(600); },
         [](const Settings& s) { return s.board_centralText_fontSz == 600; }, "board/centralText_fontSz", 600, 1,
         {64}, true},
        {"font family",
         [](QWidget& p) {
             // Moves to row 1 from row 0 and to row 0 from anywhere else, so the selection changes
             // whatever was current. The installed families differ between machines, so the row
             // gives no file value and only requires a name other than "Times".
             auto fonts = child<QFontComboBox>(p, "fontComboBox");
             fonts->setCurrentIndex(fonts->currentIndex() == 0 ? 1 : 0);
         },
         [](const Settings& s) { return s.board_centralText_fontName != "Times"; }, "board/centralText_fontName",
         QVariant(), 1, {64}, true},
        {"central text colour",
         [](QWidget& p) {
             // No alpha is given, so QColor uses 255 and the stored value starts with 0xff.
             auto seen = answerColorDialog(QColor(9, 8, 7));
             emit child<ClickableLabel>(p, "centralTextColorLabel")->clicked();
             EXPECT_TRUE(*seen);
         },
         [](const Settings& s) { return s.board_centralText_color == 0xff090807u; }, "board/centralText_color",
         0xff090807u, 1, {64}, true},
        {"central text shadow",
         [](QWidget& p) { child<QWidget>(p, "boardTab")->findChild<QCheckBox*>("shadowCheckBox")->setChecked(true); },
         [](const Settings& s) { return s.board_centralText_shadow; }, "board/centralText_shadow", true, 1, {64},
         true},
        // Background tab.
        {"window background", [](QWidget& p) { selectorCombo(p, "bkMatSelectorWidget")->setCurrentIndex(6); },
         [](const Settings& s) { return s.bgMat == 6; }, "theme--1/bgMat", 6, 1, {65}, true},
        {"window background tiled",
         [](QWidget& p) {
             child<MatSelector>(p, "bkMatSelectorWidget")->findChild<QCheckBox*>("tile1CheckBox")->setChecked(true);
         },
         [](const Settings& s) { return s.bgImageTile; }, "theme--1/bgImageTile", true, 1, {65}, true},
        {"panels plain colour with alpha",
         [](QWidget& p) {
             // Row 1 comes first because a click on the preview opens the colour dialog for the
             // plain colour row and a file dialog for a texture. Both steps save and announce,
             // hence 2 saves and 67 twice.
             selectorCombo(p, "panelMatSelectorWidget")->setCurrentIndex(1);
             auto seen = answerColorDialog(QColor(40, 50, 60, 128));
             emit child<MatSelector>(p, "panelMatSelectorWidget")->findChild<ClickableLabel*>("matLabel")->clicked();
             EXPECT_TRUE(*seen);
         },
         [](const Settings& s) { return s.panel_mat == 1 && s.panel_colour.rgba() == qRgba(40, 50, 60, 128); },
         "theme--1/panel_mat", 1, 2, {67, 67}, true},
        // Piece tab.
        {"piece style", [](QWidget& p) { auto box = child<QComboBox>(p, "chessPieceStyleComboBox"); box->setCurrentIndex(box->findData(3)); },
         [](const Settings& s) { return s.piece_style == 3; }, "theme--1/piece_style", 3, 1, {62}, true},
        {"piece scale", [](QWidget& p) { child<QSpinBox>(p, "pieceScaleSpinBox")->setValue(120); },
         [](const Settings& s) { return s.piece_scale == 120; }, "theme--1/piece_scale", 120, 1, {62}, true},
        {"piece shadow",
         [](QWidget& p) {
             // The board tab has a shadow box with the same name, so the search begins at the
             // piece tab.
             auto pieceTab = child<QWidget>(p, "pieceTab");
             pieceTab->findChild<QCheckBox*>("shadowCheckBox")->setChecked(false);
         },
         [](const Settings& s) { return !s.piece_shadow; }, "theme--1/piece_shadow", false, 1, {62}, true},
        {"default colours", [](QWidget& p) { child<QToolButton>(p, "defaultPieceStyleColorBtn")->click(); },
         [](const Settings& s) { return s.piece_white_color == 0xffffffffu; }, "theme--1/piece_white_color",
         0xff123456u, 0, {62}, false},
    };
    // Each colour swatch of the piece tab: the picker saves, then the tab.
    const std::pair<const char*, unsigned Settings::*> swatches[] = {
        {"whitePieceColorLabel", &Settings::piece_white_color},
        {"whitePieceStrokeColorLabel", &Settings::piece_white_color_stroke},
        {"blackPieceColorLabel", &Settings::piece_black_color},
        {"blackPieceStrokeColorLabel", &Settings::piece_black_color_stroke},
    };
    // The table above is const, so the swatch rows are appended to a copy.
    std::vector<GraphicsControlCase> all = cases;
    // Every swatch gets its own shade, from 0xff102030 to 0xff132333 in steps of 0x00010101. After
    // the reload each member must hold its own shade, so two swatches writing to one member cannot
    // pass.
    unsigned shade = 0xff102030u;
    for (const auto& [name, member] : swatches) {
        const unsigned colour = shade;
        shade += 0x00010101u;
        // The names from the structured binding are captured with initialisers, since C++17 does
        // not let a lambda capture such a binding directly. The colour is copied too, because the
        // lambda runs after this loop has ended.
        all.push_back({name,
                       [name = name, colour](QWidget& p) {
                           auto seen = answerColorDialog(QColor::fromRgba(colour));
                           emit child<ClickableLabel>(p, name)->clicked();
                           EXPECT_TRUE(*seen);
                       },
                       [member = member, colour](const Settings& s) { return s.*member == colour; },
                       nullptr, QVariant(), 2, {62}, true});
    }

    SetupGraphicsWidget page(nullptr);
    // Created after the page, so it records only what the controls send.
    EventLog log;
    for (const GraphicsControlCase& c : all) {
        SCOPED_TRACE(c.what);
        const int saves = settings->count;
        c.act(page);
        EXPECT_TRUE(c.holds(*settings));
        EXPECT_EQ(settings->count - saves, c.saves);
        // take() delivers queued events and empties the log, so a late event counts for the row
        // that caused it and not for the next one.
        EXPECT_EQ(log.take(), c.events);
        if (c.key && c.fileValue.isValid()) {
            // Both sides are turned into text, so a bool or number from the table can match what
            // the INI file gives back.
            EXPECT_EQ(fileValue(c.key).toString(), c.fileValue.toString());
        }
    }
    // One more save from anywhere takes the memory-only values along.
    settings->save();
    EXPECT_EQ(fileValue("board/autoResize").toString(), "false");
    // Runs the same checks on settings loaded from the file, so a value that reached the member
    // but was saved or loaded wrongly fails here. Rows marked as not lasting are left out.
    withReloaded([&all](const Settings& fresh) {
        for (const GraphicsControlCase& c : all) {
            if (c.lasts) {
                EXPECT_TRUE(c.holds(fresh)) << c.what;
            }
        }
    });
}

TEST_F(GraphicsPageTest, CancelledColourDialogsChangeNothing)
{
    SetupGraphicsWidget page(nullptr);
    EventLog log;
    const int saves = settings->count;
    // The three members belong to the three labels clicked below, in the same order.
    const unsigned before[] = {settings->coordinate_color, settings->board_centralText_color,
                               settings->piece_black_color};
    for (const char* name : {"coordinateColorLabel", "centralTextColorLabel", "blackPieceColorLabel"}) {
        // An invalid colour makes the helper reject the dialog. The flag is checked as well,
        // because "nothing changed" would also hold if no dialog had opened.
        auto seen = answerColorDialog(QColor());
        emit child<ClickableLabel>(page, name)->clicked();
        EXPECT_TRUE(*seen) << name;
    }
    EXPECT_EQ(settings->count, saves);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(settings->coordinate_color, before[0]);
    EXPECT_EQ(settings->board_centralText_color, before[1]);
    EXPECT_EQ(settings->piece_black_color, before[2]);
}

TEST_F(GraphicsPageTest, ASelectorChangeWritesTheWholeBoardTab)
{
    SetupGraphicsWidget page(nullptr);
    // Changed behind the tab's back: the tab's own values come back.
    settings->board_opacity = 77;
    // These writes go straight to the members, so the page's widgets still show the values they
    // were built with.
    settings->showBoardBase = true;
    settings->board_autoResize = false;
    settings->cell_black_mat = 5;
    settings->boardImageTile = true;
    EventLog log;
    // One selector changes, and the tab writes all its controls back: opacity returns from 77 to
    // 100 and the black cells from 5 to 18. Only one event, 63, may come of it.
    selectorCombo(page, "whiteCellSelectorWidget")->setCurrentIndex(12);
    EXPECT_EQ(log.take(), std::vector<int>{63});
    EXPECT_EQ(settings->cell_white_mat, 12);
    EXPECT_EQ(settings->board_opacity, 100);
    EXPECT_FALSE(settings->showBoardBase);
    EXPECT_TRUE(settings->board_autoResize);
    EXPECT_EQ(settings->cell_black_mat, 18);
    EXPECT_FALSE(settings->boardImageTile);

    // The background tab writes both selectors but tells only its own.
    settings->panel_mat = 2;
    // The panel material goes back from 2 to the 10 its selector holds, yet 67, the event of a
    // panel change, must not appear.
    selectorCombo(page, "bkMatSelectorWidget")->setCurrentIndex(4);
    EXPECT_EQ(log.take(), std::vector<int>{65});
    EXPECT_EQ(settings->panel_mat, 10);
}

TEST_F(GraphicsPageTest, AXiangqiVariantShowsOnlyTheBase)
{
    // The variant has to be set before the page is built; the second page below is built after the
    // switch back and shows the cell selectors again.
    quorvel::chessVariant = quorvel::ChessVariant::xiangqi;
    SetupGraphicsWidget page(nullptr);
    auto tab = child<QWidget>(page, "boardTab");
    // isVisibleTo asks whether the widget would show if the tab did, so it works on a page that is
    // not shown and a tab that is not current.
    EXPECT_FALSE(child<QWidget>(page, "whiteCellSelectorWidget")->isVisibleTo(tab));
    EXPECT_FALSE(child<QWidget>(page, "blackCellSelectorWidget")->isVisibleTo(tab));
    EXPECT_TRUE(child<QWidget>(page, "boardSelectorWidget")->isVisibleTo(tab));
    quorvel::chessVariant = quorvel::ChessVariant::standard;
    SetupGraphicsWidget chess(nullptr);
    EXPECT_TRUE(child<QWidget>(chess, "whiteCellSelectorWidget")->isVisibleTo(child<QWidget>(chess, "boardTab")));
}

TEST_F(GraphicsPageTest, PiecePreviewFollowsStyleAndColoursButNotScale)
{
    settings->piece_style = 0;
    SetupGraphicsWidget page(nullptr);
    auto white = child<QLabel>(page, "m_whitePieceLabel");
    auto black = child<QLabel>(page, "m_blackPieceLabel");
    const QImage first = labelImage(white);
    // The helper returns a null image for a label without a picture, and the later comparisons
    // need a real one.
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(60, 60));
    // The preview has 60 x 60 = 3600 pixels, so over 100 with some opacity rules out an empty one
    // without fixing the exact drawing.
    EXPECT_GT(inkedPixels(first), 100);
    EXPECT_GT(inkedPixels(labelImage(black)), 100);

    // Scale and shadow leave the preview as it was.
    settings->piece_white_color = 0xff00ff00u;
    // The fill was just changed in the settings without telling the page. A redraw caused by scale
    // or shadow could pick up the new fill, so an unchanged image shows that neither one redraws.
    child<QSpinBox>(page, "pieceScaleSpinBox")->setValue(90);
    page.findChild<QWidget*>("pieceTab")->findChild<QCheckBox*>("shadowCheckBox")->toggle();
    EXPECT_EQ(labelImage(white), first);
    // A chosen fill redraws it in that fill.
    auto seen = answerColorDialog(QColor(255, 0, 0));
    emit child<ClickableLabel>(page, "whitePieceColorLabel")->clicked();
    ASSERT_TRUE(*seen);
    EXPECT_NE(labelImage(white), first);

    // "Custom" without pictures: both kings are the project's own, no placeholder.
    settings->piece_custom_paths.clear();
    // With no paths and the SVG mode off, the custom style has no pictures of its own to draw.
    settings->piece_custom_svg_mode = false;
    auto styles = child<QComboBox>(page, "chessPieceStyleComboBox");
    styles->setCurrentIndex(styles->findData(piecesets::defaultStyle));
    // The default style's kings are kept as the reference that the custom style must match pixel
    // for pixel.
    const QImage ownWhite = labelImage(white);
    const QImage ownBlack = labelImage(black);
    styles->setCurrentIndex(styles->findData(piecesets::customStyle));
    EXPECT_EQ(labelImage(white), ownWhite);
    EXPECT_EQ(labelImage(black), ownBlack);
    // The placeholder is made at 60 pixels, the preview's edge, so a difference in size cannot
    // make this pass.
    EXPECT_NE(labelImage(white), placeholderPiece(60));
}

TEST_F(GraphicsPageTest, EveryStyleDrawsBothKings)
{
    // No page is built in this test, so the board resources are initialised here before pieces are
    // drawn directly.
    initBoardResources();
    // Goes through the numbers themselves and not the combo, so a style is drawn whether or not
    // the page offers it.
    for (int style = 0; style <= 21; ++style) {
        for (quorvel::Side side : {quorvel::Side::white, quorvel::Side::black}) {
            SCOPED_TRACE(style);
            const QPixmap king = PieceG::createPiecePixmapFullParams(
                quorvel::ChessVariant::standard, quorvel::Piece(quorvel::KING, side), style, 0, 100, false,
                BoardG::getFixedCellWidth(), boardPurposeMain);
            ASSERT_EQ(king.size(), QSize(720, 720));
            // Scaling down to 90 x 90 leaves 8100 pixels to count instead of 518400; more than 200
            // must show something.
            EXPECT_GT(inkedPixels(asArgb(king).scaled(90, 90)), 200);
        }
    }
    // Style 22 is the custom pictures' test.
}

TEST_F(GraphicsPageTest, TheCustomButtonRunsTheCustomPiecesDialog)
{
    QStringList titles;
    // The handler answers in place of the user: it notes the title only if the dialog is of the
    // expected class, and returns 0. The exact list comparison below also fails if the dialog is
    // run twice.
    prompts::setHandler([&titles](const prompts::Prompt& p) {
        if (p.kind == prompts::Kind::dialog && qobject_cast<CustomPieceSelectorDlg*>(p.dialog)) titles << p.title;
        return 0;
    });
    SetupGraphicsWidget page(nullptr);
    child<QToolButton>(page, "customPieceBtn")->click();
    EXPECT_EQ(titles, QStringList{"Custom pieces"});
}

TEST_F(GraphicsPageTest, TheFrameListsTheGraphicsPage)
{
    SetupDlg dlg;
    auto page = dlg.findChild<SetupGraphicsWidget*>("graphicsPage");
    ASSERT_NE(page, nullptr);
    // Upper case finds the page titled "Graphics", so the filter must ignore case.
    qvgtest::formChild<QLineEdit>(dlg, "filterLineEdit")->setText("GRAPHICS");
    // The count is asserted before item(0) is used, since an empty list would return null there.
    ASSERT_EQ(qvgtest::formChild<QListWidget>(dlg, "listWidget")->count(), 1);
    EXPECT_EQ(qvgtest::formChild<QListWidget>(dlg, "listWidget")->item(0)->text(), "Graphics");
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "titleLabel")->text(), "Graphics");
    // These words are not in the page's title, so the filter must also match other text that
    // belongs to the page.
    qvgtest::formChild<QLineEdit>(dlg, "filterLineEdit")->setText("auto resize board");
    ASSERT_EQ(qvgtest::formChild<QListWidget>(dlg, "listWidget")->count(), 1);
    EXPECT_EQ(qvgtest::formChild<QListWidget>(dlg, "listWidget")->item(0)->text(), "Graphics");
}

}  // namespace
