// The moves page with its move-mark settings: every control's member, file
// key, fresh load, saves and events; the replay period in seconds; the
// engine-information format in the main JSON; the mark themes and editors.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>

#include <thread>

#include "common/formchild.h"
#include "common/filehooks.h"
#include "core/base/enums.h"
#include "core/board/chessboard.h"
#include "game/mng/analysisgamemng.h"
#include "look_fixture.h"
#include "prefs/pages/movemarkselectorwidget.h"
#include "prefs/pages/setupmovemarkwidget.h"
#include "prefs/pages/setupmovewidget.h"

namespace {



// Operates the moves page and the move-mark widget through their child controls and compares the
// settings object, the INI file, a fresh load, the save count and the bus events. Most edits go
// through tables of cases handed to runCase(), which marks the counters before it acts. The
// engine-information format takes another path: it is a process-wide value stored in the main
// JSON, so this fixture points that file into the test's folder and puts both globals back
// afterwards. The mark tests need none of that and use the plain look fixture.
class LookMoves : public looktest::LookFixture {
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        qvgtest::installFileHooks();
        // Both globals are remembered before anything changes them; TearDown() hands exactly these
        // values back.
        savedInfo = quorvel::commentComputerInfoType;
        savedJson = gameMng.getJsonPath();
        // From here on a write of the main JSON lands in the temporary folder and not in the file
        // that was configured before.
        gameMng.setJsonPath(dir.file("quorvelmain.json"));
    }
    void TearDown() override
    {
        // Restored before the base class takes its own set-up down, so that later tests in this
        // process start with the old format and path.
        quorvel::commentComputerInfoType = savedInfo;
        gameMng.setJsonPath(savedJson);
        LookFixture::TearDown();
    }
    // Reads base/computinginfomode from the JSON. Each step of the chain tolerates a missing part:
    // no file gives empty bytes, then a null document, then an empty object and at last an empty
    // string, so a failed write shows up as a plain mismatch.
    QString storedInfoMode() const
    {
        return QJsonDocument::fromJson(mainJson()).object().value("base").toObject().value("computinginfomode").toString();
    }
    // Gives an empty array when the file can't be opened, which makes an absent file and an empty
    // one look the same to the callers.
    QByteArray mainJson() const
    {
        QFile file(QString::fromStdString(dir.file("quorvelmain.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    quorvel::CommentComputerInfoType savedInfo = quorvel::CommentComputerInfoType::standard;
    std::string savedJson;
};

TEST_F(LookMoves, BuildingWritesAndEmitsNothing)
{
    mark();
    SetupMoveWidget page(nullptr);
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(takeEvents().empty());
    // No main JSON exists in the fresh folder at the start, so empty content here means that
    // building the page didn't write the format back.
    EXPECT_TRUE(mainJson().isEmpty());
    EXPECT_EQ(page.windowTitle(), "Move & Move Panel");
    // The guide text belongs to the format in force when the page is built; another format gives
    // another text, or none.
    EXPECT_EQ(qvgtest::formChild<QLabel>(page, "computingInfoGuideLabel")->text(), "score/depth elapsed nodes");
    EXPECT_EQ(qvgtest::formChild<QDoubleSpinBox>(page, "autoMovePeriodSpinBox")->suffix(), " s");
}

TEST_F(LookMoves, EveryControlWritesItsMember)
{
    // One page serves the whole table, so each case starts from what the ones before it left. A
    // case must set a value that differs from the current one, because Qt's check boxes, combo
    // boxes and spin boxes send no change signal when the value stays the same.
    SetupMoveWidget page(nullptr);
    // The lambdas hold this reference, and it stays good through the table: reloaded() builds a
    // second object for the fresh load but leaves this one alive and makes it the current instance
    // again.
    Settings& s = *settings;
    const int e15 = CustomEventType::graphicsBackgroundChanged;
    const int e41 = CustomEventType::moveListContentChanged;
    const int e66 = CustomEventType::helpersChanged;
    // fromRgba() keeps the alpha byte, which the plain QRgb constructor of QColor would replace by
    // opaque. Here alpha is 0x80 = 128 and the rest is 160, 176, 192, so a lost alpha shows up in
    // the comparison.
    const QColor picked = QColor::fromRgba(0x80a0b0c0u);
    // Values are compared as text. The colours must therefore be unsigned: 0x80a0b0c0 is
    // 2158014656, beyond the int range, and would print as a negative number if signed. A picked
    // colour is expected to save twice but to announce itself once; the other edits save once. An
    // empty event list means that the edit must stay silent on the bus, not that events are
    // ignored. The period is typed as 2.5 seconds and expected as 2500.
    const std::vector<looktest::LookCase> cases = {
        {"notation", [&] { qvgtest::formChild<QComboBox>(page, "m_notationComboBox")->setCurrentIndex(2); }, [&] { return QVariant(s.notation); }, 2,
         "notation", [](Settings& f) { return QVariant(f.notation); }, 1, {e15}},
        {"animation", [&] { qvgtest::formChild<QCheckBox>(page, "moveAnimationCheckBox")->setChecked(false); },
         [&] { return QVariant(s.move_animation_mode); }, false, "move/animation_mode",
         [](Settings& f) { return QVariant(f.move_animation_mode); }, 1, {}},
        {"legal moves", [&] { qvgtest::formChild<QCheckBox>(page, "showLegalMovesCheckBox")->setChecked(false); },
         [&] { return QVariant(s.move_show_legals); }, false, "move/show_legals",
         [](Settings& f) { return QVariant(f.move_show_legals); }, 1, {}},
        {"move highlight", [&] { qvgtest::formChild<QCheckBox>(page, "moveCursorCheckBox")->setChecked(false); },
         [&] { return QVariant(s.move_cursor_mode); }, false, "move/cursor_mode",
         [](Settings& f) { return QVariant(f.move_cursor_mode); }, 1, {e66}},
        {"to queen", [&] { qvgtest::formChild<QCheckBox>(page, "autoQueenPromotionCheckBox")->setChecked(true); },
         [&] { return QVariant(s.engine_autoQueenPromotion); }, true, "engine/autoQueenPromotion",
         [](Settings& f) { return QVariant(f.engine_autoQueenPromotion); }, 1, {}},
        {"period", [&] { qvgtest::formChild<QDoubleSpinBox>(page, "autoMovePeriodSpinBox")->setValue(2.5); }, [&] { return QVariant(s.move_autoPeriod); },
         2500, "move/autoPeriod", [](Settings& f) { return QVariant(f.move_autoPeriod); }, 1, {}},
        {"font", [&] { qvgtest::formChild<QComboBox>(page, "moveListFontComboBox")->setCurrentIndex(1); },
         [&] { return QVariant(s.move_list_fontType); }, 1, "move-list/fontType",
         [](Settings& f) { return QVariant(f.move_list_fontType); }, 1, {e41}},
        {"font size", [&] { qvgtest::formChild<QSpinBox>(page, "moveListFontSizeSpinBox")->setValue(0); },
         [&] { return QVariant(s.move_list_fontSize); }, 0, "move-list/fontSize",
         [](Settings& f) { return QVariant(f.move_list_fontSize); }, 1, {e41}},
        {"comments", [&] { qvgtest::formChild<QCheckBox>(page, "moveListCommentCheckBox")->setChecked(false); },
         [&] { return QVariant(s.move_list_commentMode); }, false, "move-list/commentMode",
         [](Settings& f) { return QVariant(f.move_list_commentMode); }, 1, {e15}},
        {"stats", [&] { qvgtest::formChild<QCheckBox>(page, "moveListScoreCheckBox")->setChecked(true); },
         [&] { return QVariant(s.move_list_scoreMode); }, true, "move-list/scoreMode",
         [](Settings& f) { return QVariant(f.move_list_scoreMode); }, 1, {e15}},
        {"one per line", [&] { qvgtest::formChild<QCheckBox>(page, "oneMovePerLineCheckBox")->setChecked(true); },
         [&] { return QVariant(s.move_list_onePerLineMode); }, true, "move-list/onePerLineMode",
         [](Settings& f) { return QVariant(f.move_list_onePerLineMode); }, 1, {e41}},
        {"tooltips", [&] { qvgtest::formChild<QCheckBox>(page, "moveListTooltipCheckBox")->setChecked(true); },
         [&] { return QVariant(s.move_list_tooltipMode); }, true, "move-list/tooltipMode",
         [](Settings& f) { return QVariant(f.move_list_tooltipMode); }, 1, {}},
        {"played colour", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "moveColorLabel"), picked); },
         [&] { return QVariant(s.move_list_colorMain); }, 0x80a0b0c0u, "move-list/colorMain",
         [](Settings& f) { return QVariant(f.move_list_colorMain); }, 2, {e15}},
        {"not yet colour", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "moveLeftColorLabel"), picked); },
         [&] { return QVariant(s.move_list_colorAfter); }, 0x80a0b0c0u, "move-list/colorAfter",
         [](Settings& f) { return QVariant(f.move_list_colorAfter); }, 2, {e15}},
        {"comment colour", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "commentColorLabel"), picked); },
         [&] { return QVariant(s.move_list_colorComment); }, 0x80a0b0c0u, "move-list/colorComment",
         [](Settings& f) { return QVariant(f.move_list_colorComment); }, 2, {e15}},
    };
    for (const looktest::LookCase& c : cases) runCase(c);

    // Counting starts anew, because the last case left its own saves behind. The invalid colour
    // makes pickColour() reject the dialog, and a cancelled choice must neither save nor announce.
    mark();
    pickColour(qvgtest::formChild<ClickableLabel>(page, "commentColorLabel"), QColor());
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(takeEvents().empty());
}

// Seconds on the page, milliseconds in the file; rounded, never below 100.
TEST_F(LookMoves, ThePeriodIsStoredInRoundedMilliseconds)
{
    // Set in memory before the page exists, so this checks what the page shows for a period below
    // the floor: 50 ms appears as 0.10 s.
    settings->move_autoPeriod = 50;
    SetupMoveWidget page(nullptr);
    EXPECT_DOUBLE_EQ(qvgtest::formChild<QDoubleSpinBox>(page, "autoMovePeriodSpinBox")->value(), 0.10);
    const struct {
        double seconds;
        // Rounding matters for 2.01: times 1000 it comes out in binary as 2009.9999999999998,
        // which truncation would turn into 2009. The zero follows 2.01 on purpose of the check:
        // the floor of 100 has to be written over 2010 and can't be a leftover.
        int stored;
    } cases[] = {{0.05, 100}, {2.5, 2500}, {2.01, 2010}, {0.0, 100}, {0.11, 110}, {60.0, 60000}};
    for (const auto& c : cases) {
        qvgtest::formChild<QDoubleSpinBox>(page, "autoMovePeriodSpinBox")->setValue(c.seconds);
        EXPECT_EQ(settings->move_autoPeriod, c.stored) << c.seconds;
        EXPECT_EQ(iniValue("move/autoPeriod").toInt(), c.stored) << c.seconds;
    }
    // Calls the conversion directly, without the spin box in between. 1.005 times 1000 is
    // 1004.9999999999999 in binary, so this too separates rounding from truncation.
    EXPECT_EQ(SetupMoveWidget::periodMs(2.01), 2010);
    EXPECT_EQ(SetupMoveWidget::periodMs(1.005), 1005);
}

TEST_F(LookMoves, TcecFormatWritesTheMainJsonAndSends15)
{
    SetupMoveWidget page(nullptr);
    // Marked after the page is built, so what follows counts the format change alone.
    mark();
    // The row number chooses the format: 2 gives tcec here, and 0 gives none further down.
    qvgtest::formChild<QComboBox>(page, "computingInfoComboBox")->setCurrentIndex(2);
    EXPECT_EQ(quorvel::commentComputerInfoType.load(), quorvel::CommentComputerInfoType::tcec);
    // On a failure the whole JSON is printed, which tells a wrong value from a file that was never
    // written.
    EXPECT_EQ(storedInfoMode(), "tcec") << mainJson().constData();
    EXPECT_EQ(takeEvents(), std::vector<int>{CustomEventType::graphicsBackgroundChanged});
    // The format is not part of the settings object. It goes to the main JSON, so the settings'
    // save counter must stay where it was.
    EXPECT_EQ(saves(), 0);
    EXPECT_EQ(qvgtest::formChild<QLabel>(page, "computingInfoGuideLabel")->text(), "e.g., d=12, sd=32, h=433");
    qvgtest::formChild<QComboBox>(page, "computingInfoComboBox")->setCurrentIndex(0);
    // Without a format there is nothing to explain, so the guide is cleared and doesn't keep the
    // tcec example.
    EXPECT_TRUE(qvgtest::formChild<QLabel>(page, "computingInfoGuideLabel")->text().isEmpty());
    EXPECT_EQ(storedInfoMode(), "none");
}

TEST_F(LookMoves, EnhancedPgnLeavesTheBoxEmptyAndTheValueStored)
{
    // This format has no row in the combo box. TearDown() puts the earlier one back.
    quorvel::commentComputerInfoType = quorvel::CommentComputerInfoType::enhancedpgn;
    SetupMoveWidget page(nullptr);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(page, "computingInfoComboBox")->currentIndex(), -1);
    EXPECT_TRUE(qvgtest::formChild<QLabel>(page, "computingInfoGuideLabel")->text().isEmpty());
    // The page must not take "no row selected" for a choice: building it leaves the stored format
    // alone, although the box can't show it.
    EXPECT_EQ(quorvel::commentComputerInfoType.load(), quorvel::CommentComputerInfoType::enhancedpgn);
}

// Game threads make texts with the format while the page changes it (a
// race that the thread sanitizer build reports when the value is plain).
TEST_F(LookMoves, GameThreadsReadTheFormatWhileThePageWritesIt)
{
    // Done before the reader thread starts, so the board's static set-up can't overlap with its
    // use on that thread.
    quorvel::ChessBoard::staticInit();
    SetupMoveWidget page(nullptr);
    // The reader touches no widget, since widgets belong to the GUI thread. It works on a board of
    // its own and shares just the format value with the page.
    std::thread reader([] {
        quorvel::ChessBoard board;
        board.newGame(std::string());
        // Squares count from a8 = 0 along the rows, so 52 is row 6, column 4, which is e2, and 36
        // is e4. That is why the text below must contain "e4" whatever format is in force.
        board.checkMake(52, 36, 0);
        for (int i = 0; i < 200; ++i) EXPECT_NE(board.toSimplePgn().find("e4"), std::string::npos);
    });
    // Goes through rows 0, 1 and 2 again and again. The last round has i = 9 and 9 % 3 = 0, which
    // is the row for none; with another number of rounds the final expectation would change.
    for (int i = 0; i < 10; ++i) qvgtest::formChild<QComboBox>(page, "computingInfoComboBox")->setCurrentIndex(i % 3);
    // The thread must be joined before its object goes out of scope, as destroying a joinable
    // std::thread ends the program.
    reader.join();
    EXPECT_EQ(quorvel::commentComputerInfoType.load(), quorvel::CommentComputerInfoType::none);
}

class LookMarks : public looktest::LookFixture {};

TEST_F(LookMarks, ThemesShowTheCustomAreaOnlyForCustom)
{
    SetupMoveMarkWidget marks(nullptr);
    // isVisible() is true only when the parents are shown as well. Without this call the custom
    // area would count as invisible under any theme, and the checks for visible parts would fail.
    marks.show();
    EXPECT_EQ(qvgtest::formChild<QComboBox>(marks, "themeComboBox")->currentIndex(), 1);
    EXPECT_FALSE(qvgtest::formChild<QWidget>(marks, "customWidget")->isVisible());
    mark();
    // Row 4 is the custom theme, and the row number itself is what the file stores.
    qvgtest::formChild<QComboBox>(marks, "themeComboBox")->setCurrentIndex(4);
    EXPECT_TRUE(qvgtest::formChild<QWidget>(marks, "customWidget")->isVisible());
    EXPECT_EQ(iniValue("move/movemark_theme").toInt(), 4);
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(takeEvents(), std::vector<int>{CustomEventType::moveMarkChanged});
    // Same for both squares: one editor, labelled for both.
    EXPECT_FALSE(qvgtest::formChild<MoveMarkSelectorWidget>(marks, "destWidget")->isVisible());
    EXPECT_FALSE(qvgtest::formChild<QLabel>(marks, "destLabel")->isVisible());
    EXPECT_EQ(qvgtest::formChild<QLabel>(marks, "fromLabel")->text(), "From/to:");
    // Switching off "same for both" gives the destination square an editor of its own, and the
    // first label must then stop speaking for both.
    qvgtest::formChild<QCheckBox>(marks, "checkBox")->setChecked(false);
    EXPECT_TRUE(qvgtest::formChild<MoveMarkSelectorWidget>(marks, "destWidget")->isVisible());
    EXPECT_EQ(qvgtest::formChild<QLabel>(marks, "destLabel")->text(), "To:");
    EXPECT_EQ(qvgtest::formChild<QLabel>(marks, "fromLabel")->text(), "From:");
    EXPECT_FALSE(reloaded<bool>([](Settings& f) { return f.move_movemark_same; }));
}

TEST_F(LookMarks, DotCircleTurnsAboveOnAndTheOthersOff)
{
    SetupMoveMarkWidget marks(nullptr);
    // The list returns to 3 between the other themes, so that each of 0, 4 and 2 starts with the
    // mark above the piece and really has to turn it off.
    for (int theme : {3, 0, 3, 4, 3, 2}) {
        qvgtest::formChild<QComboBox>(marks, "themeComboBox")->setCurrentIndex(theme);
        // Member, check box and file are compared separately, because a theme change could reach
        // one of them and not the others.
        EXPECT_EQ(settings->move_movemark_above, theme == 3) << theme;
        EXPECT_EQ(qvgtest::formChild<QCheckBox>(marks, "abovePieceCheckBox")->isChecked(), theme == 3) << theme;
        EXPECT_EQ(iniValue("move/movemark_above").toBool(), theme == 3) << theme;
    }
    // The loop ended on theme 2, so choosing 4 next is a real change.
    mark();
    qvgtest::formChild<QComboBox>(marks, "themeComboBox")->setCurrentIndex(4);
    // The box follows the theme without an edit of its own.
    EXPECT_EQ(saves(), 1);
    // Under the custom theme the user may still put the mark above the piece: the theme sets a
    // starting value and doesn't lock the box.
    qvgtest::formChild<QCheckBox>(marks, "abovePieceCheckBox")->setChecked(true);
    EXPECT_TRUE(reloaded<bool>([](Settings& f) { return f.move_movemark_above; }));
    // Counted from the same mark as the check above: one save for the theme and one for the box.
    // The fresh load in between doesn't count, as it has its own object.
    EXPECT_EQ(saves(), 2);
    EXPECT_EQ(takeEvents().size(), 2u);
}

TEST_F(LookMarks, AThemeOutsideTheListShowsNoSelection)
{
    // Written straight to the member, so the widget itself has to cope with a number that has no
    // row. It shows no selection and keeps the custom area hidden.
    settings->move_movemark_theme = 7;
    SetupMoveMarkWidget marks(nullptr);
    marks.show();
    EXPECT_EQ(qvgtest::formChild<QComboBox>(marks, "themeComboBox")->currentIndex(), -1);
    EXPECT_FALSE(qvgtest::formChild<QWidget>(marks, "customWidget")->isVisible());
}

TEST_F(LookMarks, PercentOutOfRangeLoadsClamped)
{
    // Pairs of stored and shown percentages, one beyond each end of 1 to 200: 0 comes out as 1 and
    // 500 as 200.
    const std::pair<int, int> cases[] = {{0, 1}, {500, 200}};
    for (const auto& [stored, shown] : cases) {
        // The value goes into the file behind the settings object's back, so load() must follow
        // before a widget can show it.
        ini()->setValue("move/movemark_frompercent", stored);
        settings->load();
        SetupMoveMarkWidget marks(nullptr);
        // Both mark editors contain a control named spinBox, so the right editor is looked up
        // first and then searched.
        EXPECT_EQ(qvgtest::formChild<QSpinBox>(*qvgtest::formChild<MoveMarkSelectorWidget>(marks, "fromWidget"), "spinBox")->value(), shown);
        EXPECT_EQ(qvgtest::formChild<QSpinBox>(*qvgtest::formChild<MoveMarkSelectorWidget>(marks, "fromWidget"), "spinBox")->minimum(), 1);
        EXPECT_EQ(qvgtest::formChild<QSpinBox>(*qvgtest::formChild<MoveMarkSelectorWidget>(marks, "fromWidget"), "spinBox")->maximum(), 200);
    }
}

TEST_F(LookMarks, EachEditorEditWritesItsFiveKeys)
{
    SetupMoveMarkWidget marks(nullptr);
    MoveMarkSelectorWidget& dest = *qvgtest::formChild<MoveMarkSelectorWidget>(marks, "destWidget");
    // Counts the editor's own signal, separately from the bus events that runCase() checks.
    QSignalSpy changed(&dest, &MoveMarkSelectorWidget::dataChanged);
    const int e69 = CustomEventType::moveMarkChanged;
    // Alpha 0x7f = 127 with 16, 32, 48; a semi-transparent value, so losing the alpha would be
    // noticed.
    const QColor picked = QColor::fromRgba(0x7f102030u);
    // Each key carries the "dest" prefix. Together with the check of the from record below, this
    // catches an editor wired to the other square.
    const std::vector<looktest::LookCase> cases = {
        {"style", [&] { qvgtest::formChild<QComboBox>(dest, "comboBox")->setCurrentIndex(3); },
         [&] { return QVariant(settings->move_markDest.style); }, 3, "move/movemark_deststyle",
         [](Settings& f) { return QVariant(f.move_markDest.style); }, 1, {e69}},
        {"scale", [&] { qvgtest::formChild<QSpinBox>(dest, "spinBox")->setValue(42); }, [&] { return QVariant(settings->move_markDest.percent); },
         42, "move/movemark_destpercent", [](Settings& f) { return QVariant(f.move_markDest.percent); }, 1, {e69}},
        {"gradient", [&] { qvgtest::formChild<QCheckBox>(dest, "checkBox")->setChecked(false); },
         [&] { return QVariant(settings->move_markDest.gradient); }, false, "move/movemark_destgradient",
         [](Settings& f) { return QVariant(f.move_markDest.gradient); }, 1, {e69}},
        {"mark colour", [&] { pickColour(qvgtest::formChild<ClickableLabel>(dest, "moveColorLabel"), picked); },
         [&] { return QVariant(settings->move_markDest.color); }, 0x7f102030u, "move/movemark_destcolor",
         [](Settings& f) { return QVariant(f.move_markDest.color); }, 2, {e69}},
        {"border colour", [&] { pickColour(qvgtest::formChild<ClickableLabel>(dest, "borderColorLabel"), picked); },
         [&] { return QVariant(settings->move_markDest.border); }, 0x7f102030u, "move/movemark_destborder",
         [](Settings& f) { return QVariant(f.move_markDest.border); }, 2, {e69}},
    };
    for (const looktest::LookCase& c : cases) runCase(c);
    // One signal for each edit, for the colours too, although those save twice.
    EXPECT_EQ(changed.count(), 5);
    // The from record is untouched.
    EXPECT_EQ(settings->move_markFrom, MarkStyleRec());
    mark();
    // Cancelling leaves the border colour as picked, with no save and no announcement.
    pickColour(qvgtest::formChild<ClickableLabel>(dest, "borderColorLabel"), QColor());
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(takeEvents().empty());
}

}  // namespace
