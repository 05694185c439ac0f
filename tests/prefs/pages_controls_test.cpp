// Every control of the general, engine information, appearance, books and
// logs pages: what it stores, how often the settings are saved, the events
// in their order, and that the stored value reads back from the file.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <functional>

#include "common/formchild.h"
#include "common/promptrecorder.h"
#include "pages_fixture.h"
#include "prefs/pages/setupappearancewidget.h"
#include "prefs/pages/setupengineinfowidget.h"
#include "prefs/pages/setupgeneralwidget.h"
#include "prefs/pages/setuplogwidget.h"
#include "prefs/pages/setupopeningwidget.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

using pagestest::PagesFixture;
using quorvel::GameMng;

// The numeric value of an entry appears in the failure messages of the page-building test, where
// the kind is streamed as an int: 0 is the general page and 4 the log page.
enum class PageKind { general, engineInfo, appearance, opening, log };

// Builds the page with no parent, so the returned pointer is its sole owner. Resetting it destroys
// the page at a moment the caller picks, which matters because some pages store values as they go.
std::unique_ptr<QWidget> makePagesPage(PageKind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a page kind is added.
    switch (kind) {
    case PageKind::general: return std::make_unique<SetupGeneralWidget>();
    case PageKind::engineInfo: return std::make_unique<SetupEngineInfoWidget>();
    case PageKind::appearance: return std::make_unique<SetupAppearanceWidget>();
    case PageKind::opening: return std::make_unique<SetupOpeningWidget>();
    case PageKind::log: return std::make_unique<SetupLogWidget>();
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return nullptr;
}

// Looks a control up by type and object name, at any depth below the page. The name must match the
// object name set in the form exactly, and T must be the control's class or a base of it.
template <class T>
T* pageChild(QWidget* page, const char* name)
{
    T* child = page->findChild<T*>(QString::fromLatin1(name));
    // EXPECT rather than ASSERT, because the fatal macros contain a plain return and can't be used
    // in a function that returns a value. The name in the message tells which control was not
    // found.
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Goes through QSpinBox::setValue, which clamps to the box's range and signals only when the value
// really changes. A case must therefore pick a number that differs from the one the page starts
// with. Numbers outside the range are allowed and test the limit: 70000 in the score indicator
// range ends as 64000.
void setSpin(QWidget* page, const char* name, int value)
{
    pageChild<QSpinBox>(page, name)->setValue(value);
}

// Selecting the index that is already current emits no change signal, so a case has to choose
// another entry than the default to see a save or an event.
void setCombo(QWidget* page, const char* name, int index)
{
    pageChild<QComboBox>(page, name)->setCurrentIndex(index);
}

// Looks up QAbstractButton so that one helper serves radio buttons, check boxes and tool buttons
// alike. A click flips a check box instead of setting it, so the outcome depends on the state the
// page was built with.
void clickButton(QWidget* page, const char* name)
{
    pageChild<QAbstractButton>(page, name)->click();
}

// The colour swatches are labels and have no click() of their own, so a real press and release is
// sent to the middle of the widget.
void clickSwatch(QWidget* page, const char* name)
{
    QTest::mouseClick(pageChild<ClickableLabel>(page, name), Qt::LeftButton);
}

// Types a path into a path box and finishes with Return.
void typePath(QWidget* page, const char* name, const QString& path)
{
    // The lookup has two steps: the path box is found on the page, then the line edit inside it.
    // Several path boxes can sit on one page, and each has an inner child of the same name.
    QLineEdit* edit = qvgtest::formChild<QLineEdit>(*pageChild<PathEditWidget>(page, name), "lineEdit");
    // Key clicks insert into the text that is there, so an old path would otherwise remain as part
    // of the new one.
    edit->clear();
    QTest::keyClicks(edit, path);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Clicks the check box inside the path box, which switches the path on or off without touching its
// text. Like any check box click it flips the state it finds.
void clickPathCheckBox(QWidget* page, const char* name)
{
    qvgtest::formChild<QCheckBox>(*pageChild<PathEditWidget>(page, name), "checkBox")->click();
}

// Follows the keys down from the root and gives the value found there as text, so that JSON values
// can be compared like the settings members. With {"endgames", "mode"} it steps into "endgames",
// then reads "mode" and returns "true" or "false".
QString jsonText(const Json::Value& root, std::initializer_list<const char*> keys)
{
    const Json::Value* v = &root;
    for (const char* key : keys) {
        // The object test has to come first, because isMember may only be asked of an object. The
        // marker text differs from every expected value in the table, so an absent key fails the
        // comparison and shows up plainly in the message.
        if (!v->isObject() || !v->isMember(key)) return "<missing>";
        v = &(*v)[key];
    }
    // Strings are taken as they are, since the writer would put quotes round them. Other values go
    // through FastWriter, which ends its output with a line break; trimmed() removes it, so true
    // becomes "true".
    return QString::fromStdString(v->isString() ? v->asString() : Json::FastWriter().write(*v)).trimmed();
}

// One row of the table: a single user action on a freshly built page, and all that must follow
// from it. The rows are independent of each other, because the loop restores the defaults before
// each one.
struct ControlCase {
    const char* what;
    PageKind page;
    // Gets the page as a plain QWidget and finds its controls by name, so the table needs no
    // access to the page classes' members.
    std::function<void(QWidget*)> act;
    // Called once while the page is still open and, for rows with an ini key, again after the
    // settings have been reloaded.
    std::function<QString()> value;   // what the program holds afterwards
    // Usually the same text as iniValue, but not by necessity: for a font size of 5 the
    // application font ends at 7 pixels while the file keeps 5.
    QString expected;
    int saves;                        // Settings::save calls
    // Compared as a whole, so number and order both count. An empty list states that the action
    // must send no event.
    std::vector<int> events;
    // Left null for values kept in the main JSON, for those held in memory only, and for actions
    // that must store nothing. The loop then skips both the file check and the reload.
    const char* iniKey = nullptr;     // where the settings file holds it
    QString iniValue = QString();     // the file's text of it
};

// Brings members of different types to one text form: a bool becomes "true" or "false", a number
// its decimal digits, and a string stays as it is.
QString settingText(const QVariant& v) { return v.toString(); }

// Makes a function that reads the member through Settings::instance each time it is called. The
// table is built before the loop replaces the settings object, so a value or address taken here
// would belong to the old one.
#define MEMBER(m) [] { return settingText(QVariant::fromValue(Settings::instance->m)); }

TEST_F(PagesFixture, EveryControlStoresSavesAndAnnounces)
{
    using namespace CustomEventType;
    // Four different components, so a mixed-up channel or a lost alpha changes the result. rgba()
    // packs them as 0x44112233, with alpha on top, and the stored text is that number in decimal:
    // 1141973555.
    const QColor picked(0x11, 0x22, 0x33, 0x44);
    const QString pickedText = QString::number(picked.rgba());
    const std::string folder = dir.file("tables");
    // The lambdas below capture this text by value, so each row carries its own copy.
    const QString folderText = QString::fromStdString(folder);
    // Rows differ in where the value lives. Settings members normally expect one save and an ini
    // key; values in the main JSON expect no Settings save and are read through jsonText. Choosing
    // what is already selected isn't treated alike everywhere: the pawn button saves and announces
    // again, while the docking style in force does neither.
    const std::vector<ControlCase> cases = {
        // General
        {"centipawn", PageKind::general, [](QWidget* p) { clickButton(p, "centipawnScoreUnitRadioButton"); },
         MEMBER(score_unit_pawn), "false", 1, {scoreUnitChanged}, "score/unit_pawn", "false"},
        {"pawn clicked again", PageKind::general, [](QWidget* p) { clickButton(p, "pawnScoreUnitRadioButton"); },
         MEMBER(score_unit_pawn), "true", 1, {scoreUnitChanged}, "score/unit_pawn", "true"},
        {"white view", PageKind::general, [](QWidget* p) { clickButton(p, "scoreInWhiteViewCheckBox"); },
         MEMBER(score_white_view), "true", 1, {moveListContentChanged}, "score/white_view", "true"},
        {"show game at: kept until closing", PageKind::general,
         [](QWidget* p) {
             // Both controls are changed, yet the stored mode must still be the 1 of fresh
             // settings and nothing may be saved. The general page writes these two values only
             // when it is destroyed, and this row is checked before that.
             setCombo(p, "showGameAtComboBox", 2);
             setSpin(p, "showGameAtFixedMoveSpinBox", 25);
         },
         MEMBER(showGameAtMoveMode), "1", 0, {}},
        // Engine information
        {"eval font Times", PageKind::engineInfo, [](QWidget* p) { setCombo(p, "engineInfoFontComboBox", 1); },
         MEMBER(eval_fontType), "1", 1, {evalTableFontChanged}, "eval/fontType", "1"},
        {"eval font size", PageKind::engineInfo, [](QWidget* p) { setSpin(p, "evalFontSizeSpinBox", 21); },
         MEMBER(eval_fontSize), "21", 1, {evalTableFontChanged}, "eval/fontSize", "21"},
        {"max lines 0", PageKind::engineInfo, [](QWidget* p) { setSpin(p, "maxInfoLineSpinBox", 0); },
         MEMBER(eval_count), "0", 1, {evalTableFontChanged}, "eval/count", "0"},
        {"one line PV", PageKind::engineInfo, [](QWidget* p) { clickButton(p, "engineInfoOneLinePVCheckBox"); },
         MEMBER(eval_oneLinePV), "1", 1, {}, "eval/oneLinePV", "1"},
        {"two PV boards off", PageKind::engineInfo, [](QWidget* p) { clickButton(p, "twoPvCheckBox"); },
         MEMBER(pv_two), "false", 1, {}, "pv/two", "false"},
        {"PV tool tips off", PageKind::engineInfo, [](QWidget* p) { clickButton(p, "pvTooltipCheckBox"); },
         MEMBER(pv_tooltip), "false", 1, {}, "pv/tooltip", "false"},
        // Appearance
        {"app font 20", PageKind::appearance, [](QWidget* p) { setSpin(p, "appFontSizeSpinBox", 20); },
         [] { return QString::number(QApplication::font().pixelSize()); }, "20", 1, {}, "appFontSize", "20"},
        {"app font 5 becomes 7", PageKind::appearance, [](QWidget* p) { setSpin(p, "appFontSizeSpinBox", 5); },
         [] { return QString::number(QApplication::font().pixelSize()); }, "7", 1, {}, "appFontSize", "5"},
        {"tour text size", PageKind::appearance,
         [](QWidget* p) { setSpin(p, "tourTextResultFontSizeSpinBox", 2); },   // below the range: 3
         MEMBER(tour_plainTextFontSize), "3", 1, {tourTextFontChanged}, "tour/plainTextFontSize", "3"},
        {"engine log size", PageKind::appearance, [](QWidget* p) { setSpin(p, "logFontSizeSpinBox", 9); },
         MEMBER(log_font_size), "9", 1, {engineLogFontChanged}, "log/font_size", "9"},
        {"tool bar text off", PageKind::appearance, [](QWidget* p) { clickButton(p, "toolbarTextCheckBox"); },
         MEMBER(toolbar_text), "false", 1, {toolbarStyleChanged}, "toolbar/text", "false"},
        {"tool bar black", PageKind::appearance, [](QWidget* p) { setCombo(p, "toolbarStyleComboBox", 3); },
         MEMBER(toolbar_type), "3", 1, {toolbarStyleChanged}, "toolbar/type", "3"},
        {"tool bar large", PageKind::appearance, [](QWidget* p) { setCombo(p, "toolbarSizeComboBox", 2); },
         MEMBER(toolbar_size), "2", 1, {toolbarStyleChanged}, "toolbar/size", "2"},
        {"score indicator left", PageKind::appearance, [](QWidget* p) { setCombo(p, "scoreIndicatorComboBox", 1); },
         MEMBER(score_indicator_mode), "1", 1, {scoreIndicatorChanged}, "score-indicator/mode", "1"},
        {"score indicator range", PageKind::appearance,
         [](QWidget* p) { setSpin(p, "scoreIndicatorRangeSpinBox", 70000); },
         MEMBER(score_indicator_range), "64000", 1, {scoreIndicatorChanged}, "score-indicator/range", "64000"},
        {"docking 1", PageKind::appearance, [](QWidget* p) { clickButton(p, "dockRadioButton1"); },
         MEMBER(dockingStyle), "1", 1, {}, "dockingStyle", "1"},
        {"docking already in force", PageKind::appearance, [](QWidget* p) { clickButton(p, "dockRadioButton0"); },
         MEMBER(dockingStyle), "0", 0, {}},
        {"piece figures", PageKind::appearance, [](QWidget* p) { clickButton(p, "graphicNotationCheckBox"); },
         MEMBER(graphicNotation), "true", 1, {graphicsBackgroundChanged, evalTableFontChanged}, "graphicNotation",
         "true"},
        {"board tool tip height", PageKind::appearance,
         [](QWidget* p) { setSpin(p, "boardTooltipHeightSpinBox", 20); },   // below the range: 50
         MEMBER(tooltipHeight), "50", 1, {}, "tooltipHeight", "50"},
        {"move stats bubbles off", PageKind::appearance,
         [](QWidget* p) { clickButton(p, "showMoveStatsBubbleCheckBox"); }, MEMBER(bubble_showMoveStats), "false",
         1, {bubbleChanged}, "bubble/showMoveStats", "false"},
        {"move stats bubble size", PageKind::appearance,
         [](QWidget* p) { setCombo(p, "moveStatsBubbleSizeComboBox", 2); }, MEMBER(bubble_size_moveStats), "2", 1,
         {bubbleChanged}, "bubble/size_moveStats", "2"},
        {"main key typed", PageKind::appearance,
         [](QWidget* p) {
             // The combo box is editable, so its line edit can be typed into. Each change of the
             // text is stored at once: the clearing, then "W", then "WL", which makes the three
             // saves and three events expected below.
             QLineEdit* edit = pageChild<QComboBox>(p, "mainBubbleComboBox")->lineEdit();
             edit->clear();
             QTest::keyClicks(edit, "WL");
         },
         MEMBER(bubble_main_string), "WL", 3, {bubbleChanged, bubbleChanged, bubbleChanged}, "bubble/main_string",
         "WL"},
        {"second key none", PageKind::appearance, [](QWidget* p) { setCombo(p, "secondBubbleComboBox", 0); },
         MEMBER(bubble_second_string), "none", 1, {bubbleChanged}, "bubble/second_string", "none"},
        {"stats colour", PageKind::appearance,
         [picked](QWidget* p) {
             // The answer must be arranged before the click, because the click is what opens the
             // dialog.
             answerColourDialog(picked);
             clickSwatch(p, "statsColorLabel");
         },
         MEMBER(bubble_color_stats), pickedText, 1, {bubbleChanged}, "bubble/color_stats", pickedText},
        {"stats colour cancelled", PageKind::appearance,
         [](QWidget* p) {
             // An invalid colour is what QColorDialog returns on cancel. The default must survive,
             // with no save and no event.
             answerColourDialog(QColor());
             clickSwatch(p, "statsColorLabel");
         },
         MEMBER(bubble_color_stats), QString::number(0x88008844u), 0, {}},
        {"unknown engine colour", PageKind::appearance,
         [picked](QWidget* p) {
             // This colour is saved like the bubble colours, but the row expects no event for it.
             answerColourDialog(picked);
             clickSwatch(p, "unknownEngineColorLabel");
         },
         MEMBER(engine_unknownColor), pickedText, 1, {}, "engine/unknownColor", pickedText},
        {"unknown engine colour cancelled", PageKind::appearance,
         [](QWidget* p) {
             // Cancelling must leave the default 0xffff0000, opaque red in alpha-first order.
             answerColourDialog(QColor());
             clickSwatch(p, "unknownEngineColorLabel");
         },
         MEMBER(engine_unknownColor), QString::number(0xffff0000u), 0, {}},
        // Books and tablebases
        {"opening bubble size", PageKind::opening, [](QWidget* p) { setCombo(p, "bubbleSizeComboBox", 0); },
         MEMBER(bubble_size_opening), "0", 1, {bubbleChanged}, "bubble/size_opening", "0"},
        {"tablebase bubble size", PageKind::opening, [](QWidget* p) { setCombo(p, "egtbBubbleSizeComboBox", 2); },
         MEMBER(bubble_size_egtb), "2", 1, {bubbleChanged}, "bubble/size_egtb", "2"},
        {"opening colour", PageKind::opening,
         [picked](QWidget* p) {
             answerColourDialog(picked);
             clickSwatch(p, "bubbleColorLabel");
         },
         MEMBER(bubble_color_opening), pickedText, 1, {bubbleChanged}, "bubble/color_opening", pickedText},
        {"win colour", PageKind::opening,
         [picked](QWidget* p) {
             answerColourDialog(picked);
             clickSwatch(p, "winBubbleColorLabel");
         },
         MEMBER(bubble_color_egtb_win), pickedText, 1, {bubbleChanged}, "bubble/color_egtb_win", pickedText},
        {"draw colour", PageKind::opening,
         [picked](QWidget* p) {
             answerColourDialog(picked);
             clickSwatch(p, "drawBubbleColorLabel");
         },
         MEMBER(bubble_color_egtb_draw), pickedText, 1, {bubbleChanged}, "bubble/color_egtb_draw", pickedText},
        {"loss colour cancelled", PageKind::opening,
         [](QWidget* p) {
             // The third tablebase colour is used for the cancel path: the stored 0x88aa0000
             // stays, and neither a save nor bubbleChanged may follow.
             answerColourDialog(QColor());
             clickSwatch(p, "loseBubbleColorLabel");
         },
         MEMBER(bubble_color_egtb_lose), QString::number(0x88aa0000u), 0, {}},
        {"second parameter: in memory", PageKind::opening,
         [](QWidget* p) { clickButton(p, "bubble2ndParaCheckBox"); }, MEMBER(bubble_opening_2nd_para), "1", 0,
         {bubbleChanged}},
        {"auto play off", PageKind::opening, [](QWidget* p) { clickButton(p, "openingCheckBox"); },
         [this] { return jsonText(mainJsonRoot(), {"openings", "base", "mode"}); }, "false", 0, {bookListChanged}},
        {"all in one off", PageKind::opening, [](QWidget* p) { clickButton(p, "syzygyAllInOneCheckBox"); },
         [this] { return jsonText(mainJsonRoot(), {"endgames", "allpurpose"}); }, "false", 0, {}},
        {"engines' folder", PageKind::opening, [folderText](QWidget* p) { typePath(p, "egtbPathEditWidget", folderText); },
         [this] { return jsonText(mainJsonRoot(), {"endgames", "syzygypath"}); }, folderText, 0, {}},
        {"engines' box off", PageKind::opening, [](QWidget* p) { clickPathCheckBox(p, "egtbPathEditWidget"); },
         [this] { return jsonText(mainJsonRoot(), {"endgames", "mode"}); }, "false", 0, {}},
        {"adjudication folder", PageKind::opening,
         [folderText](QWidget* p) { typePath(p, "adjustEgtbPathEditWidget", folderText); },
         [this] { return jsonText(mainJsonRoot(), {"endgames", "syzygyadjudicationpath"}); }, folderText, 0, {}},
        {"adjudication box off", PageKind::opening,
         [](QWidget* p) { clickPathCheckBox(p, "adjustEgtbPathEditWidget"); },
         [this] { return jsonText(mainJsonRoot(), {"endgames", "adjudicationmode"}); }, "false", 0, {}},
        // Logs
        {"engine log path", PageKind::log,
         [folderText](QWidget* p) { typePath(p, "engineLogPathEditWidget", folderText + "/engines.txt"); },
         [this] { return jsonText(mainJsonRoot(), {"logs", "engine", "path"}); }, folderText + "/engines.txt", 0, {}},
        {"engine log on", PageKind::log, [](QWidget* p) { clickPathCheckBox(p, "engineLogPathEditWidget"); },
         [this] { return jsonText(mainJsonRoot(), {"logs", "engine", "mode"}); }, "true", 0, {}},
        {"online game log path", PageKind::log,
         [folderText](QWidget* p) { typePath(p, "gameLogPathEditWidget", folderText + "/online.pgn"); },
         MEMBER(log_game_path), folderText + "/online.pgn", 1, {}, "log/game_path", folderText + "/online.pgn"},
        {"online game log off", PageKind::log, [](QWidget* p) { clickPathCheckBox(p, "gameLogPathEditWidget"); },
         MEMBER(log_game_mode), "false", 1, {}, "log/game_mode", "false"},
    };

    for (const ControlCase& c : cases) {
        // Adds the row's name to each failure in this pass, as the checks below are shared by all
        // rows.
        SCOPED_TRACE(c.what);
        // Every case starts from the defaults of a fresh settings object.
        settings.reset();
        // Removed after the old settings object is gone and before the new one is built, so the
        // new object finds no file and starts from its defaults.
        QFile::remove(iniPath);
        settings = std::make_unique<Settings>(iniPath, std::make_unique<MemorySecretStore>());
        // These values live in GameMng and not in the settings object, so a new Settings doesn't
        // restore them. Most rows on them click a check box, which flips it: if an earlier row
        // left a mode off, the next click would turn it on and the expected "false" would fail.
        gameMng.bookMng.mode = true;
        GameMng::egtbMode = GameMng::egtbAllInOneMode = GameMng::egtbdjudicationMode = true;
        GameMng::setSyzygyPath("");
        GameMng::setSyzygyAdjudicationPath("");
        // Off, so that the single click of the engine log row switches it on and gives "true".
        gameMng.setEngineLogMode(false);
        gameMng.setEngineLogPath("");
        // Comes after the resets and before the page is built, so events sent while building the
        // page count against the row as well.
        startClean();
        window.reloads = window.dockings = 0;

        std::unique_ptr<QWidget> page = makePagesPage(c.page);
        // Taken once the page exists, so the difference below holds only the saves caused by the
        // action.
        const int before = settings->count;
        c.act(page.get());
        // Checked while the page is open, so a value that is stored only on closing still shows
        // its old state here.
        EXPECT_EQ(c.value(), c.expected);
        EXPECT_EQ(settings->count - before, c.saves);
        EXPECT_EQ(takeEvents(), c.events);
        if (c.iniKey) {
            // QSettings may hold changes back for a while; sync() writes them out before the file
            // is read through a second object.
            ini()->sync();
            QSettings file(iniPath, QSettings::IniFormat);
            // Compares the text as stored, before any limit the program applies when it uses the
            // value.
            EXPECT_EQ(file.value(c.iniKey).toString(), c.iniValue);
        }
        // The page must go before the reload. Some pages store values in the settings when
        // destroyed, and that would otherwise happen on top of the freshly loaded ones.
        page.reset();
        if (c.iniKey) {
            // Read back by the settings' own loader.
            settings->load();
            EXPECT_EQ(c.value(), c.expected);
        }
    }
}

// The tablebase values and the window's work that the table above does not see.
TEST_F(PagesFixture, FolderEditsReloadTheTablesAndDockingAsksTheWindow)
{
    const QString folder = QString::fromStdString(dir.file("tables"));
    {
        SetupOpeningWidget page;
        EXPECT_EQ(window.reloads, 0);   // the registry already holds these (no) folders
        // Finishing the edit with a new folder must cause exactly one reload, although the path is
        // typed key by key.
        typePath(&page, "egtbPathEditWidget", folder);
        EXPECT_EQ(window.reloads, 1);
        EXPECT_EQ(GameMng::getSyzygyPathForEngines(), folder.toStdString());
        // The Syzygy option has to follow the engines' folder, in step with the getter above.
        EXPECT_EQ(GameMng::getSyzygyOption().valueString, folder.toStdString());
        clickButton(&page, "syzygyAllInOneCheckBox");   // not reloaded here
        EXPECT_FALSE(GameMng::egtbAllInOneMode);
        EXPECT_EQ(window.reloads, 1);
        // A different folder from the engines' one, so the two paths can't be mistaken for each
        // other.
        typePath(&page, "adjustEgtbPathEditWidget", folder + "/adj");
        EXPECT_EQ(window.reloads, 2);
        // Unlike the all-in-one box, switching the adjudication path off does reload the tables,
        // which brings the count from 2 to 3. The mode must also reach the copy in GameConfig.
        clickPathCheckBox(&page, "adjustEgtbPathEditWidget");
        EXPECT_FALSE(GameMng::egtbdjudicationMode);
        EXPECT_FALSE(quorvel::GameConfig::egtbAdjudicationMode);
        EXPECT_EQ(window.reloads, 3);
    }
    SetupAppearanceWidget page;
    clickButton(&page, "dockRadioButton2");
    // The second click repeats the style now in force, so the window must not be asked again and
    // the count stays at 1.
    clickButton(&page, "dockRadioButton2");
    EXPECT_EQ(window.dockings, 1);
    EXPECT_EQ(settings->dockingStyle, 2);
}

// Building a page writes nothing and says nothing, whatever the stored values.
TEST_F(PagesFixture, BuildingAPageWritesAndEmitsNothing)
{
    // The members are set directly and without a save, so no file results from this. The values
    // differ from the defaults, so the pages have to move their controls while being built, which
    // is when a change handler could wrongly save or announce.
    settings->score_unit_pawn = false;
    settings->score_white_view = true;
    settings->eval_oneLinePV = 2;
    settings->dockingStyle = 3;
    settings->bubble_main_string = "WL";
    settings->toolbar_size = 2;
    settings->showGameAtMoveMode = 2;
    for (PageKind kind : {PageKind::general, PageKind::engineInfo, PageKind::appearance, PageKind::opening,
                          PageKind::log}) {
        startClean();
        // The page of the previous pass was destroyed at the end of that pass, so whatever it
        // stored on closing isn't counted here.
        const int before = settings->count;
        auto page = makePagesPage(kind);
        page->show();
        EXPECT_EQ(settings->count, before) << int(kind);
        EXPECT_TRUE(takeEvents().empty()) << int(kind);
        // Forces out any pending change, so that a missing file really means nothing was written.
        ini()->sync();
        EXPECT_FALSE(QFile::exists(iniPath)) << int(kind);
        EXPECT_FALSE(mainJsonWritten()) << int(kind);
        EXPECT_EQ(window.reloads, 0);
    }
    // What the pages show of those values.
    SetupGeneralWidget general;
    EXPECT_TRUE(pageChild<QRadioButton>(&general, "centipawnScoreUnitRadioButton")->isChecked());
    EXPECT_TRUE(pageChild<QCheckBox>(&general, "scoreInWhiteViewCheckBox")->isChecked());
    // isHidden() is asked because this page is never shown: isVisible() would be false for every
    // child. Mode 2 is the one that uses the fixed move number, so its box must not be hidden.
    EXPECT_FALSE(pageChild<QSpinBox>(&general, "showGameAtFixedMoveSpinBox")->isHidden());
    setCombo(&general, "showGameAtComboBox", 1);
    EXPECT_TRUE(pageChild<QSpinBox>(&general, "showGameAtFixedMoveSpinBox")->isHidden());
    SetupEngineInfoWidget info;
    // The stored 2 also counts as ticked, although a click on the box in the table above stores 1.
    EXPECT_TRUE(pageChild<QCheckBox>(&info, "engineInfoOneLinePVCheckBox")->isChecked());
    SetupAppearanceWidget look;
    EXPECT_TRUE(pageChild<QRadioButton>(&look, "dockRadioButton3")->isChecked());
    EXPECT_EQ(pageChild<QComboBox>(&look, "mainBubbleComboBox")->currentText(), "WL");
    // Fixes the number of choices offered, so adding or removing one needs a change here.
    EXPECT_EQ(pageChild<QComboBox>(&look, "mainBubbleComboBox")->count(), 9);
    // The row "second key none" selects index 0 and relies on this entry being first.
    EXPECT_EQ(pageChild<QComboBox>(&look, "secondBubbleComboBox")->itemText(0), "none");
    EXPECT_EQ(pageChild<QComboBox>(&look, "toolbarSizeComboBox")->currentIndex(), 2);
}

// The values stored when a page goes.
TEST_F(PagesFixture, ClosingValuesAreStoredWhenThePageGoes)
{
    {
        SetupGeneralWidget page;
        // Fresh settings hold mode 1, so the 0 found after the block can only come from the page.
        setCombo(&page, "showGameAtComboBox", 0);
        setSpin(&page, "showGameAtFixedMoveSpinBox", 25);   // hidden, still stored
    }
    EXPECT_EQ(settings->showGameAtMoveMode, 0);
    EXPECT_EQ(settings->showGameAtMoveCustom, 25);
    // With mode 0 the move number is 0, even though 25 is stored as the custom one.
    EXPECT_EQ(settings->getShowGameAtMove(), 0);
    {
        SetupOpeningWidget page;
        clickButton(&page, "bubble2ndParaCheckBox");
        // The click has already put 1 into memory. Setting 0 behind the page's back makes the
        // final 1 proof that the page wrote its own state when it was destroyed.
        settings->bubble_opening_2nd_para = 0;   // what the page holds wins
    }
    EXPECT_EQ(settings->bubble_opening_2nd_para, 1);
}

// The adjudication row and the folder label follow the all-in-one box.
TEST_F(PagesFixture, AllInOneHidesTheAdjudicationRow)
{
    SetupOpeningWidget page;
    // The checks below use isVisible(), which is true only when the page itself is shown too.
    page.show();
    QCoreApplication::processEvents();   // a window larger than the screen scrolls its content
    auto* label = pageChild<QLabel>(&page, "egtbPathLabel");
    auto* row = pageChild<QWidget>(&page, "adjustEgtbPathEditWidget");
    EXPECT_EQ(label->text(), "Folders:");
    // The page starts with the all-in-one box ticked, so one folder list serves both uses and the
    // adjudication row is hidden. The click below unticks it, which brings the row back and
    // narrows the label to the engines.
    EXPECT_FALSE(row->isVisible());
    EXPECT_FALSE(pageChild<QLabel>(&page, "adjustEgtbPathLabel")->isVisible());
    clickButton(&page, "syzygyAllInOneCheckBox");
    EXPECT_EQ(label->text(), "For engines:");
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(pageChild<QLabel>(&page, "syzygyTipLabel")->text(), "Multi folders, separated by :");
}

// Both information buttons open the Syzygy information over the page.
TEST_F(PagesFixture, InfoButtonsOpenTheSyzygyInformation)
{
    SetupOpeningWidget page;
    qvgtest::PromptRecorder recorder;
    QStringList opened;
    // Called for each dialog that opens. It notes the class and returns a result in place of a
    // user, so the click that opened the dialog can finish.
    recorder.onDialog = [&](QDialog* dialog) {
        // The class name comes from the meta object, so the dialog's header isn't needed here.
        opened << QString(dialog->metaObject()->className());
        EXPECT_EQ(dialog->parentWidget(), &page);
        return int(QDialog::Rejected);
    };
    clickButton(&page, "syzygyInfoBtn");
    clickButton(&page, "adjustSyzygyInfoBtn");
    // Two entries are expected, one per button. A button that opened nothing, or another dialog,
    // would change the list.
    EXPECT_EQ(opened, (QStringList{"SyzygyInfoDlg", "SyzygyInfoDlg"}));
}

}  // namespace

#undef MEMBER
