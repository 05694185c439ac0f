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

#include "common/filehooks.h"
#include "core/base/enums.h"
#include "core/board/chessboard.h"
#include "game/mng/analysisgamemng.h"
#include "look_fixture.h"
#include "prefs/pages/movemarkselectorwidget.h"
#include "prefs/pages/setupmovemarkwidget.h"
#include "prefs/pages/setupmovewidget.h"

namespace {



class LookMoves : public looktest::LookFixture {
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        qvgtest::installFileHooks();
        savedInfo = quorvel::commentComputerInfoType;
        savedJson = gameMng.getJsonPath();
        gameMng.setJsonPath(dir.file("quorvelmain.json"));
    }
    void TearDown() override
    {
        quorvel::commentComputerInfoType = savedInfo;
        gameMng.setJsonPath(savedJson);
        LookFixture::TearDown();
    }
    QString storedInfoMode() const
    {
        return QJsonDocument::fromJson(mainJson()).object().value("base").toObject().value("computinginfomode").toString();
    }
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
    EXPECT_TRUE(mainJson().isEmpty());
    EXPECT_EQ(page.windowTitle(), "Move & Move Panel");
    EXPECT_EQ(page.ui.computingInfoGuideLabel->text(), "score/depth elapsed nodes");
    EXPECT_EQ(page.ui.autoMovePeriodSpinBox->suffix(), " s");
}

TEST_F(LookMoves, EveryControlWritesItsMember)
{
    SetupMoveWidget page(nullptr);
    auto& ui = page.ui;
    Settings& s = *settings;
    const int e15 = CustomEventType::graphicsBackgroundChanged;
    const int e41 = CustomEventType::moveListContentChanged;
    const int e66 = CustomEventType::helpersChanged;
    const QColor picked = QColor::fromRgba(0x80a0b0c0u);
    const std::vector<looktest::LookCase> cases = {
        {"notation", [&] { ui.m_notationComboBox->setCurrentIndex(2); }, [&] { return QVariant(s.notation); }, 2,
         "notation", [](Settings& f) { return QVariant(f.notation); }, 1, {e15}},
        {"animation", [&] { ui.moveAnimationCheckBox->setChecked(false); },
         [&] { return QVariant(s.move_animation_mode); }, false, "move/animation_mode",
         [](Settings& f) { return QVariant(f.move_animation_mode); }, 1, {}},
        {"legal moves", [&] { ui.showLegalMovesCheckBox->setChecked(false); },
         [&] { return QVariant(s.move_show_legals); }, false, "move/show_legals",
         [](Settings& f) { return QVariant(f.move_show_legals); }, 1, {}},
        {"move highlight", [&] { ui.moveCursorCheckBox->setChecked(false); },
         [&] { return QVariant(s.move_cursor_mode); }, false, "move/cursor_mode",
         [](Settings& f) { return QVariant(f.move_cursor_mode); }, 1, {e66}},
        {"to queen", [&] { ui.autoQueenPromotionCheckBox->setChecked(true); },
         [&] { return QVariant(s.engine_autoQueenPromotion); }, true, "engine/autoQueenPromotion",
         [](Settings& f) { return QVariant(f.engine_autoQueenPromotion); }, 1, {}},
        {"period", [&] { ui.autoMovePeriodSpinBox->setValue(2.5); }, [&] { return QVariant(s.move_autoPeriod); },
         2500, "move/autoPeriod", [](Settings& f) { return QVariant(f.move_autoPeriod); }, 1, {}},
        {"font", [&] { ui.moveListFontComboBox->setCurrentIndex(1); },
         [&] { return QVariant(s.move_list_fontType); }, 1, "move-list/fontType",
         [](Settings& f) { return QVariant(f.move_list_fontType); }, 1, {e41}},
        {"font size", [&] { ui.moveListFontSizeSpinBox->setValue(0); },
         [&] { return QVariant(s.move_list_fontSize); }, 0, "move-list/fontSize",
         [](Settings& f) { return QVariant(f.move_list_fontSize); }, 1, {e41}},
        {"comments", [&] { ui.moveListCommentCheckBox->setChecked(false); },
         [&] { return QVariant(s.move_list_commentMode); }, false, "move-list/commentMode",
         [](Settings& f) { return QVariant(f.move_list_commentMode); }, 1, {e15}},
        {"stats", [&] { ui.moveListScoreCheckBox->setChecked(true); },
         [&] { return QVariant(s.move_list_scoreMode); }, true, "move-list/scoreMode",
         [](Settings& f) { return QVariant(f.move_list_scoreMode); }, 1, {e15}},
        {"one per line", [&] { ui.oneMovePerLineCheckBox->setChecked(true); },
         [&] { return QVariant(s.move_list_onePerLineMode); }, true, "move-list/onePerLineMode",
         [](Settings& f) { return QVariant(f.move_list_onePerLineMode); }, 1, {e41}},
        {"tooltips", [&] { ui.moveListTooltipCheckBox->setChecked(true); },
         [&] { return QVariant(s.move_list_tooltipMode); }, true, "move-list/tooltipMode",
         [](Settings& f) { return QVariant(f.move_list_tooltipMode); }, 1, {}},
        {"played colour", [&] { pickColour(ui.moveColorLabel, picked); },
         [&] { return QVariant(s.move_list_colorMain); }, 0x80a0b0c0u, "move-list/colorMain",
         [](Settings& f) { return QVariant(f.move_list_colorMain); }, 2, {e15}},
        {"not yet colour", [&] { pickColour(ui.moveLeftColorLabel, picked); },
         [&] { return QVariant(s.move_list_colorAfter); }, 0x80a0b0c0u, "move-list/colorAfter",
         [](Settings& f) { return QVariant(f.move_list_colorAfter); }, 2, {e15}},
        {"comment colour", [&] { pickColour(ui.commentColorLabel, picked); },
         [&] { return QVariant(s.move_list_colorComment); }, 0x80a0b0c0u, "move-list/colorComment",
         [](Settings& f) { return QVariant(f.move_list_colorComment); }, 2, {e15}},
    };
    for (const looktest::LookCase& c : cases) runCase(c);

    mark();
    pickColour(ui.commentColorLabel, QColor());
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(takeEvents().empty());
}

// Seconds on the page, milliseconds in the file; rounded, never below 100.
TEST_F(LookMoves, ThePeriodIsStoredInRoundedMilliseconds)
{
    settings->move_autoPeriod = 50;
    SetupMoveWidget page(nullptr);
    EXPECT_DOUBLE_EQ(page.ui.autoMovePeriodSpinBox->value(), 0.10);
    const struct {
        double seconds;
        int stored;
    } cases[] = {{0.05, 100}, {2.5, 2500}, {2.01, 2010}, {0.0, 100}, {0.11, 110}, {60.0, 60000}};
    for (const auto& c : cases) {
        page.ui.autoMovePeriodSpinBox->setValue(c.seconds);
        EXPECT_EQ(settings->move_autoPeriod, c.stored) << c.seconds;
        EXPECT_EQ(iniValue("move/autoPeriod").toInt(), c.stored) << c.seconds;
    }
    EXPECT_EQ(SetupMoveWidget::periodMs(2.01), 2010);
    EXPECT_EQ(SetupMoveWidget::periodMs(1.005), 1005);
}

TEST_F(LookMoves, TcecFormatWritesTheMainJsonAndSends15)
{
    SetupMoveWidget page(nullptr);
    mark();
    page.ui.computingInfoComboBox->setCurrentIndex(2);
    EXPECT_EQ(quorvel::commentComputerInfoType.load(), quorvel::CommentComputerInfoType::tcec);
    EXPECT_EQ(storedInfoMode(), "tcec") << mainJson().constData();
    EXPECT_EQ(takeEvents(), std::vector<int>{CustomEventType::graphicsBackgroundChanged});
    EXPECT_EQ(saves(), 0);
    EXPECT_EQ(page.ui.computingInfoGuideLabel->text(), "e.g., d=12, sd=32, h=433");
    page.ui.computingInfoComboBox->setCurrentIndex(0);
    EXPECT_TRUE(page.ui.computingInfoGuideLabel->text().isEmpty());
    EXPECT_EQ(storedInfoMode(), "none");
}

TEST_F(LookMoves, EnhancedPgnLeavesTheBoxEmptyAndTheValueStored)
{
    quorvel::commentComputerInfoType = quorvel::CommentComputerInfoType::enhancedpgn;
    SetupMoveWidget page(nullptr);
    EXPECT_EQ(page.ui.computingInfoComboBox->currentIndex(), -1);
    EXPECT_TRUE(page.ui.computingInfoGuideLabel->text().isEmpty());
    EXPECT_EQ(quorvel::commentComputerInfoType.load(), quorvel::CommentComputerInfoType::enhancedpgn);
}

// Game threads make texts with the format while the page changes it (a
// race that the thread sanitizer build reports when the value is plain).
TEST_F(LookMoves, GameThreadsReadTheFormatWhileThePageWritesIt)
{
    quorvel::ChessBoard::staticInit();
    SetupMoveWidget page(nullptr);
    std::thread reader([] {
        quorvel::ChessBoard board;
        board.newGame(std::string());
        board.checkMake(52, 36, 0);
        for (int i = 0; i < 200; ++i) EXPECT_NE(board.toSimplePgn().find("e4"), std::string::npos);
    });
    for (int i = 0; i < 10; ++i) page.ui.computingInfoComboBox->setCurrentIndex(i % 3);
    reader.join();
    EXPECT_EQ(quorvel::commentComputerInfoType.load(), quorvel::CommentComputerInfoType::none);
}

class LookMarks : public looktest::LookFixture {};

TEST_F(LookMarks, ThemesShowTheCustomAreaOnlyForCustom)
{
    SetupMoveMarkWidget marks(nullptr);
    marks.show();
    EXPECT_EQ(marks.ui.themeComboBox->currentIndex(), 1);
    EXPECT_FALSE(marks.ui.customWidget->isVisible());
    mark();
    marks.ui.themeComboBox->setCurrentIndex(4);
    EXPECT_TRUE(marks.ui.customWidget->isVisible());
    EXPECT_EQ(iniValue("move/movemark_theme").toInt(), 4);
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(takeEvents(), std::vector<int>{CustomEventType::moveMarkChanged});
    // Same for both squares: one editor, labelled for both.
    EXPECT_FALSE(marks.ui.destWidget->isVisible());
    EXPECT_FALSE(marks.ui.destLabel->isVisible());
    EXPECT_EQ(marks.ui.fromLabel->text(), "From/to:");
    marks.ui.checkBox->setChecked(false);
    EXPECT_TRUE(marks.ui.destWidget->isVisible());
    EXPECT_EQ(marks.ui.destLabel->text(), "To:");
    EXPECT_EQ(marks.ui.fromLabel->text(), "From:");
    EXPECT_FALSE(reloaded<bool>([](Settings& f) { return f.move_movemark_same; }));
}

TEST_F(LookMarks, DotCircleTurnsAboveOnAndTheOthersOff)
{
    SetupMoveMarkWidget marks(nullptr);
    for (int theme : {3, 0, 3, 4, 3, 2}) {
        marks.ui.themeComboBox->setCurrentIndex(theme);
        EXPECT_EQ(settings->move_movemark_above, theme == 3) << theme;
        EXPECT_EQ(marks.ui.abovePieceCheckBox->isChecked(), theme == 3) << theme;
        EXPECT_EQ(iniValue("move/movemark_above").toBool(), theme == 3) << theme;
    }
    mark();
    marks.ui.themeComboBox->setCurrentIndex(4);
    // The box follows the theme without an edit of its own.
    EXPECT_EQ(saves(), 1);
    marks.ui.abovePieceCheckBox->setChecked(true);
    EXPECT_TRUE(reloaded<bool>([](Settings& f) { return f.move_movemark_above; }));
    EXPECT_EQ(saves(), 2);
    EXPECT_EQ(takeEvents().size(), 2u);
}

TEST_F(LookMarks, AThemeOutsideTheListShowsNoSelection)
{
    settings->move_movemark_theme = 7;
    SetupMoveMarkWidget marks(nullptr);
    marks.show();
    EXPECT_EQ(marks.ui.themeComboBox->currentIndex(), -1);
    EXPECT_FALSE(marks.ui.customWidget->isVisible());
}

TEST_F(LookMarks, PercentOutOfRangeLoadsClamped)
{
    const std::pair<int, int> cases[] = {{0, 1}, {500, 200}};
    for (const auto& [stored, shown] : cases) {
        ini()->setValue("move/movemark_frompercent", stored);
        settings->load();
        SetupMoveMarkWidget marks(nullptr);
        EXPECT_EQ(marks.ui.fromWidget->ui.spinBox->value(), shown);
        EXPECT_EQ(marks.ui.fromWidget->ui.spinBox->minimum(), 1);
        EXPECT_EQ(marks.ui.fromWidget->ui.spinBox->maximum(), 200);
    }
}

TEST_F(LookMarks, EachEditorEditWritesItsFiveKeys)
{
    SetupMoveMarkWidget marks(nullptr);
    MoveMarkSelectorWidget& dest = *marks.ui.destWidget;
    QSignalSpy changed(&dest, &MoveMarkSelectorWidget::dataChanged);
    const int e69 = CustomEventType::moveMarkChanged;
    const QColor picked = QColor::fromRgba(0x7f102030u);
    const std::vector<looktest::LookCase> cases = {
        {"style", [&] { dest.ui.comboBox->setCurrentIndex(3); },
         [&] { return QVariant(settings->move_markDest.style); }, 3, "move/movemark_deststyle",
         [](Settings& f) { return QVariant(f.move_markDest.style); }, 1, {e69}},
        {"scale", [&] { dest.ui.spinBox->setValue(42); }, [&] { return QVariant(settings->move_markDest.percent); },
         42, "move/movemark_destpercent", [](Settings& f) { return QVariant(f.move_markDest.percent); }, 1, {e69}},
        {"gradient", [&] { dest.ui.checkBox->setChecked(false); },
         [&] { return QVariant(settings->move_markDest.gradient); }, false, "move/movemark_destgradient",
         [](Settings& f) { return QVariant(f.move_markDest.gradient); }, 1, {e69}},
        {"mark colour", [&] { pickColour(dest.ui.moveColorLabel, picked); },
         [&] { return QVariant(settings->move_markDest.color); }, 0x7f102030u, "move/movemark_destcolor",
         [](Settings& f) { return QVariant(f.move_markDest.color); }, 2, {e69}},
        {"border colour", [&] { pickColour(dest.ui.borderColorLabel, picked); },
         [&] { return QVariant(settings->move_markDest.border); }, 0x7f102030u, "move/movemark_destborder",
         [](Settings& f) { return QVariant(f.move_markDest.border); }, 2, {e69}},
    };
    for (const looktest::LookCase& c : cases) runCase(c);
    EXPECT_EQ(changed.count(), 5);
    // The from record is untouched.
    EXPECT_EQ(settings->move_markFrom, MarkStyleRec());
    mark();
    pickColour(dest.ui.borderColorLabel, QColor());
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(takeEvents().empty());
}

}  // namespace
