#pragma once
// The "Charts" page: which engine charts the chart docks show and as which
// kind, shared panels, colours, board tool tips and the WDL chart. Every
// change is saved and announced with event 28.
#include "uikit/widgets/basicwidget.h"

class ClickableLabel;
class QCheckBox;
class QComboBox;
class QLabel;
// panels/charts/chartdatapack.h
enum ChartContent : int;

class SetupChartWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupChartWidget(QWidget* parent);

    void setupGraphPanel();
    // The line swatches show only with custom line colours.
    void setupUI();
    void languageChange() override;

    // Binds a check box and an empty combo box of the caller to the shown
    // state and the chart kind of one content; the bindings live as long as
    // the two widgets. The kind texts are those of the first call.
    static void setupChartBoxes(QCheckBox* checkBox, QComboBox* comboBox, ChartContent content);

private:
    struct Form {
        QLabel* allLabel = nullptr;
        QCheckBox* graphAllInOnePanelCheckBox = nullptr;
        QCheckBox* graphAllInOneBoxCheckBox = nullptr;
        QLabel* generalLabel = nullptr;
        QCheckBox* graphTooltipCheckBox = nullptr;
        QCheckBox* areaCheckBox = nullptr;
        QLabel* lineColorsLabel = nullptr;
        QComboBox* graphColorModeComboBox = nullptr;
        QLabel* wColorLabel = nullptr;
        ClickableLabel* whiteGraphColorLabel = nullptr;
        QLabel* bColorLabel = nullptr;
        ClickableLabel* blackGraphColorLabel = nullptr;
        QLabel* textColorLabel = nullptr;
        ClickableLabel* textGraphColorLabel = nullptr;
        QLabel* bgLabel = nullptr;
        ClickableLabel* bgGraphColorLabel = nullptr;
        QLabel* graphsLabel = nullptr;
        QCheckBox* scoreGraphCheckBox = nullptr;
        QComboBox* scoreGraphComboBox = nullptr;
        QCheckBox* nodesGraphCheckBox = nullptr;
        QComboBox* nodesGraphComboBox = nullptr;
        QCheckBox* depthGraphCheckBox = nullptr;
        QComboBox* depthGraphComboBox = nullptr;
        QCheckBox* elapseGraphCheckBox = nullptr;
        QComboBox* elapseGraphComboBox = nullptr;
        QCheckBox* speedGraphCheckBox = nullptr;
        QComboBox* speedGraphComboBox = nullptr;
        QCheckBox* tbhitsGraphCheckBox = nullptr;
        QComboBox* tbhitsGraphComboBox = nullptr;
        QLabel* wdlLabel = nullptr;
        QComboBox* chartWDLComboBox = nullptr;
        QCheckBox* logarithmicScalingCheckBox = nullptr;
        QLabel* wdlColorsLabel = nullptr;
        QLabel* winLabel = nullptr;
        ClickableLabel* chartWDLWinColorLabel = nullptr;
        QLabel* drawLabel = nullptr;
        ClickableLabel* chartWDLDrawColorLabel = nullptr;
        QLabel* lossLabel = nullptr;
        ClickableLabel* chartWDLLossColorLabel = nullptr;
    } ui;

    void buildForm();
};
