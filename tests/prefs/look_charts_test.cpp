// The charts page: every control writes its member, the file and a fresh
// load agree, each change saves once and sends event 28; the chart-kind
// boxes that the coach's dialog reuses; visibility rules; a language change.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTranslator>

#include "common/formchild.h"
#include "look_fixture.h"
#include "panels/charts/chartdatapack.h"
#include "prefs/pages/setupchartwidget.h"

namespace {



// An empty subclass, so that the chart tests report under their own suite name.
class LookCharts : public looktest::LookFixture {};

TEST_F(LookCharts, BuildingWritesAndEmitsNothing)
{
    // Taken before the page exists, so that the signals of controls being filled from the settings
    // count as well.
    mark();
    SetupChartWidget page(nullptr);
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(page.windowTitle(), "Charts");
    EXPECT_FALSE(page.windowIcon().isNull());
    // The score chart's box can't be clicked, which is why the table below has a kind case for the
    // score but none for switching it on or off.
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(page, "scoreGraphCheckBox")->isEnabled());
    // The six kinds are addressed by index throughout these tests: 0 is "Line-dot", 3 is "Bar" and
    // 5 is "Curve".
    EXPECT_EQ(qvgtest::formChild<QComboBox>(page, "scoreGraphComboBox")->count(), 6);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(page, "depthGraphComboBox")->itemText(3), "Bar");
}

TEST_F(LookCharts, EveryControlWritesSavesOnceAndSendsEvent28)
{
    SetupChartWidget page(nullptr);
    // A reference to the live object that the page writes to; the readers taking f get the freshly
    // loaded one instead.
    Settings& s = *settings;
    const int e28 = CustomEventType::chartSettingsChanged;
    // Half transparent on purpose: if the alpha byte were lost, the stored value would be
    // 0xff123456 and not the 0x80123456 that the colour cases expect.
    const QColor picked = QColor::fromRgba(0x80123456u);
    // The cases share one page and run from top to bottom, so each must move its control away from
    // the value left before it; a repeated value sends no signal and so no save. "win percentage
    // off" relies on this, as it can only untick what "win percentage on" has ticked. setChecked()
    // works on disabled boxes too, so "all in one space" doesn't depend on the box being enabled.
    // The array index is also the number in the key: the depth chart uses chart_type[1] and
    // "chart/type1", the tbhits chart chart_type[5] and "chart/type5".
    const std::vector<looktest::LookCase> cases = {
        {"all in one panel", [&] { qvgtest::formChild<QCheckBox>(page, "graphAllInOnePanelCheckBox")->setChecked(false); },
         [&] { return QVariant(s.chart_onePanel); }, false, "chart/onePanel",
         [](Settings& f) { return QVariant(f.chart_onePanel); }, 1, {e28}},
        {"all in one space", [&] { qvgtest::formChild<QCheckBox>(page, "graphAllInOneBoxCheckBox")->setChecked(true); },
         [&] { return QVariant(s.chart_oneBox); }, true, "chart/oneBox",
         [](Settings& f) { return QVariant(f.chart_oneBox); }, 1, {e28}},
        {"board tooltips", [&] { qvgtest::formChild<QCheckBox>(page, "graphTooltipCheckBox")->setChecked(true); },
         [&] { return QVariant(s.chart_boardToolTipMode); }, true, "chart/boardToolTipMode",
         [](Settings& f) { return QVariant(f.chart_boardToolTipMode); }, 1, {e28}},
        {"line area", [&] { qvgtest::formChild<QCheckBox>(page, "areaCheckBox")->setChecked(true); }, [&] { return QVariant(s.chart_area); }, true,
         "chart/area", [](Settings& f) { return QVariant(f.chart_area); }, 1, {e28}},
        {"line colours", [&] { qvgtest::formChild<QComboBox>(page, "graphColorModeComboBox")->setCurrentIndex(2); },
         [&] { return QVariant(s.chart_color_mode); }, 2, "chart/color_mode",
         [](Settings& f) { return QVariant(f.chart_color_mode); }, 1, {e28}},
        {"white line", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "whiteGraphColorLabel"), picked); },
         [&] { return QVariant(s.chart_color_white); }, 0x80123456u, "chart/color_white",
         [](Settings& f) { return QVariant(f.chart_color_white); }, 1, {e28}},
        {"black line", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "blackGraphColorLabel"), picked); },
         [&] { return QVariant(s.chart_color_black); }, 0x80123456u, "chart/color_black",
         [](Settings& f) { return QVariant(f.chart_color_black); }, 1, {e28}},
        {"text colour", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "textGraphColorLabel"), picked); },
         [&] { return QVariant(s.chart_color_text); }, 0x80123456u, "chart/color_text",
         [](Settings& f) { return QVariant(f.chart_color_text); }, 1, {e28}},
        {"background", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "bgGraphColorLabel"), picked); },
         [&] { return QVariant(s.chart_color_bg); }, 0x80123456u, "chart/color_bg",
         [](Settings& f) { return QVariant(f.chart_color_bg); }, 1, {e28}},
        {"depth shown", [&] { qvgtest::formChild<QCheckBox>(page, "depthGraphCheckBox")->setChecked(true); },
         [&] { return QVariant(s.chart_active[1]); }, true, "chart/active1",
         [](Settings& f) { return QVariant(f.chart_active[1]); }, 1, {e28}},
        {"depth as bar", [&] { qvgtest::formChild<QComboBox>(page, "depthGraphComboBox")->setCurrentIndex(3); },
         [&] { return QVariant(s.chart_type[1]); }, 3, "chart/type1",
         [](Settings& f) { return QVariant(f.chart_type[1]); }, 1, {e28}},
        {"nodes shown", [&] { qvgtest::formChild<QCheckBox>(page, "nodesGraphCheckBox")->setChecked(true); },
         [&] { return QVariant(s.chart_active[3]); }, true, "chart/active3",
         [](Settings& f) { return QVariant(f.chart_active[3]); }, 1, {e28}},
        {"elapse kind", [&] { qvgtest::formChild<QComboBox>(page, "elapseGraphComboBox")->setCurrentIndex(5); },
         [&] { return QVariant(s.chart_type[2]); }, 5, "chart/type2",
         [](Settings& f) { return QVariant(f.chart_type[2]); }, 1, {e28}},
        {"speed shown", [&] { qvgtest::formChild<QCheckBox>(page, "speedGraphCheckBox")->setChecked(true); },
         [&] { return QVariant(s.chart_active[4]); }, true, "chart/active4",
         [](Settings& f) { return QVariant(f.chart_active[4]); }, 1, {e28}},
        {"tbhits kind", [&] { qvgtest::formChild<QComboBox>(page, "tbhitsGraphComboBox")->setCurrentIndex(1); },
         [&] { return QVariant(s.chart_type[5]); }, 1, "chart/type5",
         [](Settings& f) { return QVariant(f.chart_type[5]); }, 1, {e28}},
        {"score kind", [&] { qvgtest::formChild<QComboBox>(page, "scoreGraphComboBox")->setCurrentIndex(4); },
         [&] { return QVariant(s.chart_type[0]); }, 4, "chart/type0",
         [](Settings& f) { return QVariant(f.chart_type[0]); }, 1, {e28}},
        {"wdl type", [&] { qvgtest::formChild<QComboBox>(page, "chartWDLComboBox")->setCurrentIndex(2); },
         [&] { return QVariant(s.chart_wdl_type); }, 2, "chart/wdl_type",
         [](Settings& f) { return QVariant(f.chart_wdl_type); }, 1, {e28}},
        {"win percentage on", [&] { qvgtest::formChild<QCheckBox>(page, "logarithmicScalingCheckBox")->setChecked(true); },
         [&] { return QVariant(s.score_graph_type); }, 1, "score/graph_type",
         [](Settings& f) { return QVariant(f.score_graph_type); }, 1, {e28}},
        {"win percentage off", [&] { qvgtest::formChild<QCheckBox>(page, "logarithmicScalingCheckBox")->setChecked(false); },
         [&] { return QVariant(s.score_graph_type); }, 0, "score/graph_type",
         [](Settings& f) { return QVariant(f.score_graph_type); }, 1, {e28}},
        {"win colour", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "chartWDLWinColorLabel"), picked); },
         [&] { return QVariant(s.chart_wdl_color_win); }, 0x80123456u, "chart/wdl_color_win",
         [](Settings& f) { return QVariant(f.chart_wdl_color_win); }, 1, {e28}},
        {"draw colour", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "chartWDLDrawColorLabel"), picked); },
         [&] { return QVariant(s.chart_wdl_color_draw); }, 0x80123456u, "chart/wdl_color_draw",
         [](Settings& f) { return QVariant(f.chart_wdl_color_draw); }, 1, {e28}},
        {"loss colour", [&] { pickColour(qvgtest::formChild<ClickableLabel>(page, "chartWDLLossColorLabel"), picked); },
         [&] { return QVariant(s.chart_wdl_color_loss); }, 0x80123456u, "chart/wdl_color_loss",
         [](Settings& f) { return QVariant(f.chart_wdl_color_loss); }, 1, {e28}},
    };
    // Keep the order of the table: later cases start from the page and settings that earlier ones
    // changed.
    for (const looktest::LookCase& c : cases) runCase(c);
}

TEST_F(LookCharts, ACancelledColourDialogChangesNothing)
{
    SetupChartWidget page(nullptr);
    // Set after the page is built, so that only the cancelled pick is measured.
    mark();
    // The invalid colour stands for a dialog closed without a choice. The member must keep its
    // starting value, opaque grey 0xff888888, with no write to the file and no event.
    pickColour(qvgtest::formChild<ClickableLabel>(page, "textGraphColorLabel"), QColor());
    EXPECT_EQ(settings->chart_color_text, 0xff888888u);
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(LookCharts, LineSwatchesShowOnlyForCustomColours)
{
    // Both members are set before the page is built because the constructor takes the first state
    // of its controls from them. Mode 1 is the "White/Black" entry of the combo box, where own
    // line colours have no use.
    settings->chart_color_mode = 1;
    settings->chart_onePanel = false;
    SetupChartWidget page(nullptr);
    // isVisible() is false for every child of a window that isn't shown. Without this call the
    // checks for hidden swatches would pass for the wrong reason, and the checks for visible ones
    // below would fail.
    page.show();
    EXPECT_FALSE(qvgtest::formChild<ClickableLabel>(page, "whiteGraphColorLabel")->isVisible());
    EXPECT_FALSE(qvgtest::formChild<QLabel>(page, "bColorLabel")->isVisible());
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(page, "graphAllInOneBoxCheckBox")->isEnabled());
    // Going from 1 to 0 must show the swatches and their text labels at once, on the open page,
    // without building it again.
    qvgtest::formChild<QComboBox>(page, "graphColorModeComboBox")->setCurrentIndex(0);
    EXPECT_TRUE(qvgtest::formChild<ClickableLabel>(page, "whiteGraphColorLabel")->isVisible());
    EXPECT_TRUE(qvgtest::formChild<ClickableLabel>(page, "blackGraphColorLabel")->isVisible());
    EXPECT_TRUE(qvgtest::formChild<QLabel>(page, "wColorLabel")->isVisible());
    // The one-space box depends on the one-panel box: it was disabled while chart_onePanel was
    // false and must follow the tick straight away.
    qvgtest::formChild<QCheckBox>(page, "graphAllInOnePanelCheckBox")->setChecked(true);
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(page, "graphAllInOneBoxCheckBox")->isEnabled());
}

// The coach's dialog binds its own boxes to the blunder chart.
TEST_F(LookCharts, ChartBoxesBindAnyContent)
{
    // Slot 6 is the one for chartContentCoach, as the keys "chart/type6" and "chart/active6" below
    // confirm. The value 2 differs from the 0 that a freshly filled combo box would show, so the
    // index check proves that the setting was read.
    settings->chart_type[6] = 2;
    QCheckBox box;
    QComboBox combo;
    // Marked before the boxes are bound: the first item added to an empty combo box already
    // changes its current index, and neither that nor restoring index 2 may be saved as a user's
    // choice.
    mark();
    // A static call, so a dialog can bind boxes it owns without creating a chart page.
    SetupChartWidget::setupChartBoxes(&box, &combo, chartContentCoach);
    EXPECT_EQ(saves(), 0);
    // ASSERT and not EXPECT: the checks that follow use indexes up to 5 and mean nothing if the
    // list has another length.
    ASSERT_EQ(combo.count(), 6);
    EXPECT_EQ(combo.itemText(0), "Line-dot");
    EXPECT_EQ(combo.itemText(5), "Curve");
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_FALSE(box.isChecked());
    // Two changes, from 2 to 5 and from unticked to ticked, give two saves and two separate
    // events; the events aren't merged into one.
    combo.setCurrentIndex(5);
    box.setChecked(true);
    EXPECT_EQ(saves(), 2);
    EXPECT_EQ(takeEvents(), (std::vector<int>{CustomEventType::chartSettingsChanged,
                                              CustomEventType::chartSettingsChanged}));
    // Reads the file itself and not the member, so it shows that the values were written under the
    // number of this content.
    EXPECT_EQ(iniValue("chart/type6").toInt(), 5);
    EXPECT_EQ(iniValue("chart/active6").toBool(), true);
    // The depth chart's slot must stay at 0: a binding that used a fixed index or the wrong
    // content would show up here.
    EXPECT_EQ(settings->chart_type[1], 0);
}

// Marks each text of one translation context with "T:", so a test can see whether a text was
// fetched again: "White line:" becomes "T:White line:". No translation file is needed.
class PrefixTranslator : public QTranslator {
public:
    // The base class reports an empty translator when no file is loaded, and installTranslator()
    // then sends no LanguageChange event, so the page would never hear of the switch.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // A null string means "no translation here", so Qt goes on to other translators and
        // finally to the source text. Texts from other contexts therefore stay as they were.
        if (qstrcmp(context, "SetupChartWidget") != 0) return QString();
        return QStringLiteral("T:") + QString::fromUtf8(source);
    }
};

TEST_F(LookCharts, ALanguageChangeKeepsTheChartKindsOfTheFirstTranslation)
{
    {
        // The kinds are translated on the first use in the program.
        QComboBox first;
        QCheckBox firstBox;
        // Runs before the translator is installed, so the kind names are fixed in their source
        // language even when this test runs alone or first.
        SetupChartWidget::setupChartBoxes(&firstBox, &first, chartContentScore);
    }
    // Built while the source language is still in force, so a prefix seen below can only come from
    // the page's handling of the language change.
    SetupChartWidget page(nullptr);
    PrefixTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // QApplication posts the LanguageChange to top-level windows, so the page receives it only
    // once the event loop has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(qvgtest::formChild<QCheckBox>(page, "graphAllInOnePanelCheckBox")->text(), "T:All in one panel");
    EXPECT_EQ(qvgtest::formChild<QLabel>(page, "wColorLabel")->text(), "T:White line:");
    EXPECT_EQ(qvgtest::formChild<QComboBox>(page, "graphColorModeComboBox")->itemText(1), "T:White/Black");
    EXPECT_EQ(qvgtest::formChild<QComboBox>(page, "chartWDLComboBox")->itemText(2), "T:Stacked bar");
    EXPECT_EQ(qvgtest::formChild<QCheckBox>(page, "areaCheckBox")->toolTip(), "T:Area for lines");
    // The contrast is the point: the other combo boxes now show prefixed items, such as "T:Stacked
    // bar", while the chart kinds keep their first text.
    EXPECT_EQ(qvgtest::formChild<QComboBox>(page, "depthGraphComboBox")->itemText(3), "Bar");
    QComboBox later;
    QCheckBox laterBox;
    // Boxes bound while the translator is active get "Bar" as well, so the names come from a list
    // that was kept and not from a new translation.
    SetupChartWidget::setupChartBoxes(&laterBox, &later, chartContentDepth);
    EXPECT_EQ(later.itemText(3), "Bar");
    // Removal sends a second language change. Handling it here, with page and translator both
    // alive, leaves nothing pending for the next test.
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
}

}  // namespace
