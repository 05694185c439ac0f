#pragma once
// The values of one chart kind collected from a game's history, and their
// painting into a rectangle: scale, grid, axes, series and win/draw/loss
// bands. A pack lives for one paint of its panel.
#include <QRect>
#include <QString>

#include <map>
#include <vector>

#include "core/base/types.h"

class QPainter;

enum ChartContent : int {
    chartContentScore = 0,
    chartContentDepth = 1,
    chartContentElapse = 2,
    chartContentNodes = 3,
    chartContentSpeed = 4,
    chartContentTbhits = 5,
    chartContentCoach = 6,
    chartContentAll = 7,   // only the content of a dock holding every active kind
    chartContentNone = 8,
};

enum ChartStyle : int {
    chartStyleLineDot = 0,
    chartStyleLine = 1,
    chartStyleDot = 2,
    chartStyleBar = 3,
    chartStyleCurveDot = 4,
    chartStyleCurve = 5,
};

// One series: the values of one side and one engine-score index, one per
// move of that side, so every move keeps its place on the x axis.
struct ChartData {
    std::vector<qint64> values;
    int playerId = -1;
    quorvel::Side side = quorvel::Side::white;
    unsigned colour = 0;
};

// The settings a pack paints with, read once when it collects.
struct ChartOptions {
    int style = chartStyleLineDot;
    bool area = false;
    bool onePanel = true;
    bool oneBox = false;
    int colourMode = 0;
    unsigned colourWhite = 0xffff0000u, colourBlack = 0xff0000ffu;
    unsigned colourText = 0xff888888u;
    unsigned blunderWhite = 0xffff0000u, blunderBlack = 0xff0000ffu;
    unsigned unknownColour = 0xffff0000u;
    int wdlType = 1;
    unsigned wdlWin = 0xff88ccaau, wdlDraw = 0xff88ffffu, wdlLoss = 0xffaaaaaau;
    bool winningPercentage = false;   // score/graph_type
    bool whiteView = false;
    bool unitPawn = true;

    // From Settings::instance, the defaults without one.
    static ChartOptions fromSettings(ChartContent content);
};

class ChartDataPack {
public:
    static constexpr qint64 noValue = 0x0FFFFFFF;

    explicit ChartDataPack(ChartContent content = chartContentScore) : content(content) {}

    void storeValue(int index, const quorvel::EngineScore& score, const quorvel::Hist& hist, quorvel::Side side);
    void dataCollect(const std::vector<quorvel::Hist>& history, const std::map<int, unsigned>& playerColours);
    void setRect(const QRect& rect);
    int valueToY(const QRect& rect, qint64 value) const;

    void draw(QPainter* painter, const std::vector<quorvel::Hist>& history, int currentMove);
    void drawGrid(QPainter* painter);
    void drawAxes(QPainter* painter);
    void drawChart(QPainter* painter, int currentMove);
    void drawChart(QPainter* painter, const ChartData& data, int currentMove, int seriesOrdinal);
    void setPenBrush(QPainter* painter, unsigned colour) const;
    void drawWDL(QPainter* painter, const std::vector<quorvel::Hist>& history);
    void drawWDL(QPainter* painter, const std::vector<quorvel::Hist>& history, int side);

    // Score and coach charts on the winning-percentage scale.
    bool usesWinningPercentage() const;
    // The text of one value label.
    QString valueLabel(qint64 value) const;

    ChartContent content;
    bool showMoveLabels = false;
    ChartOptions options;
    std::map<int, ChartData> dataMap;   // key: score index, + 1000 for black
    int count = 0;
    qint64 minValue = 0, maxValue = 0;
    qint64 step = 0;
    int wdlMaxSum[2] = {-1, -1};   // by side: black 0, white 1
    int wdlCount[2] = {0, 0};
    QRect rect;
};
