/*
 * Turns a game's history into series of values and paints them with grid, axes and win/draw/loss
 * areas. The calls must come in order: dataCollect() reads the settings, fills dataMap and picks
 * the value range and grid step, setRect() places the chart and widens the step to suit its
 * height, and then the drawing methods run. Graph, grid and axis labels share valueToY() for the
 * height, while move n lies n slots of width / (count + 1) from the left. A count of 0 means there
 * is nothing to plot and leaves an empty frame.
 */
#include "panels/charts/chartdatapack.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "core/base/helpers.h"
#include "panels/charts/curves.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

// Both start values lie outside the range of -1000 to 1000 that scores are clamped to, so the
// first stored score replaces both. If they are still there after collecting, no score was found.
constexpr qint64 scaleStartMin = 10000001;
constexpr qint64 scaleStartMax = -10000001;
constexpr unsigned frameColour = 0xffddddddu;
constexpr unsigned moveLineColour = 0xffeeeeeeu;

bool isScoreKind(ChartContent content)
{
    return content == chartContentScore || content == chartContentCoach;
}

// Integer division cuts towards zero, so negative values with a remainder need one more step down:
// -250 with 100 gives -2, then -3, and so -300.
qint64 floorTo(qint64 v, qint64 m)
{
    qint64 q = v / m;
    if (v % m != 0 && v < 0) --q;
    return q * m;
}

// The mirror case: 250 with 100 becomes 300, while -250 becomes -200 without a correction.
qint64 ceilTo(qint64 v, qint64 m)
{
    qint64 q = v / m;
    if (v % m != 0 && v > 0) ++q;
    return q * m;
}

// A move without a side falls back to the ply's parity, with ply 0 as White.
quorvel::Side sideOf(const quorvel::Hist& hist, size_t ply)
{
    if (hist.move.piece.side != quorvel::Side::none) return hist.move.piece.side;
    return ply % 2 == 0 ? quorvel::Side::white : quorvel::Side::black;
}

}  // namespace

ChartOptions ChartOptions::fromSettings(ChartContent content)
{
    ChartOptions o;
    const Settings* s = Settings::instance;
    if (!s) return o;
    // Keeps the index into chart_type between 0 and 7 whatever the content value is.
    const int c = std::max(0, std::min(7, static_cast<int>(content)));
    o.style = s->chart_type[c];
    o.area = s->chart_area;
    o.onePanel = s->chart_onePanel;
    o.oneBox = s->chart_oneBox;
    o.colourMode = s->chart_color_mode;
    o.colourWhite = s->chart_color_white;
    o.colourBlack = s->chart_color_black;
    o.colourText = s->chart_color_text;
    o.blunderWhite = s->chart_color_blunder_white;
    o.blunderBlack = s->chart_color_blunder_black;
    o.unknownColour = s->engine_unknownColor;
    o.wdlType = s->chart_wdl_type;
    o.wdlWin = s->chart_wdl_color_win;
    o.wdlDraw = s->chart_wdl_color_draw;
    o.wdlLoss = s->chart_wdl_color_loss;
    o.winningPercentage = s->score_graph_type != 0;
    o.whiteView = s->score_white_view;
    o.unitPawn = s->score_unit_pawn;
    return o;
}

bool ChartDataPack::usesWinningPercentage() const
{
    return isScoreKind(content) && options.winningPercentage;
}

// Appends one value to the series of this side and engine line. A noValue entry is appended too,
// so a missing value leaves a gap instead of pulling later moves of the series to the left.
void ChartDataPack::storeValue(int index, const quorvel::EngineScore& score, const quorvel::Hist& hist,
                               quorvel::Side side)
{
    qint64 value = noValue;
    if (content == chartContentCoach) {
        const auto& played = hist.coach.moveScore();
        const auto& best = hist.coach.bestScore();
        if (!played.empty() && !best.empty() && played.hasScore() && best.hasScore()) {
            // The played move's score minus the best one, so a loss is negative: 20 against 150
            // gives -130. Widening to 64 bits first keeps the subtraction from overflowing.
            value = std::max<qint64>(-1000, std::min<qint64>(1000, qint64(played.score) - best.score));
        }
    } else if (score.score != quorvel::EngineScore::NoScore) {
        switch (content) {
        case chartContentDepth: value = score.depth; break;
        case chartContentElapse: value = score.time; break;
        case chartContentNodes: value = score.nodes; break;
        case chartContentTbhits: value = std::max(0, score.tbhits); break;
        case chartContentSpeed:
            value = score.nps;
            // Without a reported speed it is worked out from nodes and time: 3000 nodes in a time
            // of 1500 give 2000. The test for at least 1 also avoids a division by zero.
            if (value == 0) value = score.nodes >= 1 && score.time >= 1 ? score.nodes * 1000 / score.time : 0;
            break;
        case chartContentScore: {
            qint64 v = score.score;
            if (side == quorvel::Side::black && options.whiteView) v = -v;
            // The clamp below brings this back to 1000 or -1000, so a mate lies on the edge of the
            // scale. The sign is taken after the flip for White's view, and a value of 0 counts as
            // negative.
            if (score.mating) v = v > 0 ? 10000 : -10000;
            value = std::max<qint64>(-1000, std::min<qint64>(1000, v));
            break;
        }
        default: break;
        }
    }

    if (value != noValue) {
        minValue = std::min(minValue, value);
        maxValue = std::max(maxValue, value);
    }
    // White's series get the keys 0, 1, 2 and so on, Black's start at 1000, so Black's second line
    // is 1001. Since the map is ordered, White's series are drawn first. This holds as long as the
    // index stays below 1000.
    const int key = index + 1000 * (1 - static_cast<int>(side));
    auto it = dataMap.find(key);
    if (it == dataMap.end()) {
        ChartData data;
        data.side = side;
        it = dataMap.emplace(key, data).first;
    }
    // Overwritten on each call, so a series ends up with the player id of its last entry.
    it->second.playerId = score.id;
    it->second.values.push_back(value);
}

// Rebuilds everything from scratch, so a pack can be filled again. It resets the step as well,
// which is why setRect() has to be called again afterwards.
void ChartDataPack::dataCollect(const std::vector<quorvel::Hist>& history,
                                const std::map<int, unsigned>& playerColours)
{
    options = ChartOptions::fromSettings(content);
    dataMap.clear();
    count = 0;
    // Slot 1 is White and slot 0 is Black; a maximum of -1 means no sum has been seen yet.
    for (int s = 0; s < 2; ++s) {
        wdlCount[s] = 0;
        wdlMaxSum[s] = -1;
    }
    minValue = maxValue = step = 0;
    if (history.empty()) return;

    minValue = scaleStartMin;
    maxValue = scaleStartMax;

    static const quorvel::EngineScore emptyScore;
    for (size_t ply = 0; ply < history.size(); ++ply) {
        const auto& hist = history[ply];
        const quorvel::Side side = sideOf(hist, ply);
        // Coach values come from the history entry itself, so one call per ply is enough. For the
        // other kinds, a ply without scores still takes its place in the first series.
        if (hist.engineScores.empty() || content == chartContentCoach) {
            storeValue(0, emptyScore, hist, side);
            continue;
        }
        for (size_t i = 0; i < hist.engineScores.size(); ++i) {
            const auto& score = hist.engineScores[i];
            storeValue(static_cast<int>(i), score, hist, side);
            if (content == chartContentScore && score.hasWDL()) {
                const int s = side == quorvel::Side::white ? 1 : 0;
                ++wdlCount[s];
                wdlMaxSum[s] = std::max(wdlMaxSum[s], score.win + score.draw + score.loss);
            }
        }
    }

    for (auto& [key, data] : dataMap) {
        // The longest series sets the number of moves on the horizontal axis.
        count = std::max(count, static_cast<int>(data.values.size()));
        const bool white = data.side == quorvel::Side::white;
        if (content == chartContentCoach) {
            data.colour = white ? options.blunderWhite : options.blunderBlack;
        } else if (options.colourMode == 1) {
            data.colour = white ? 0xffffffffu : 0xff000000u;
        } else if (options.colourMode == 2) {
            auto it = playerColours.find(data.playerId);
            // A player colour of 0 counts as not set and gives way to the colour for unknown
            // players.
            data.colour = it != playerColours.end() && it->second != 0 ? it->second : options.unknownColour;
        } else {
            data.colour = white ? options.colourWhite : options.colourBlack;
        }
    }

    if (count != 0) {
        // Series can exist and still hold nothing but noValue. Scores show this by an untouched
        // start value, the other kinds by a maximum that is still negative.
        const bool none = isScoreKind(content) ? (minValue == scaleStartMin || maxValue == scaleStartMax)
                                               : maxValue < 0;
        if (none) count = 0;
    }
    if (count == 0) minValue = maxValue = 0;

    if (isScoreKind(content)) {
        // Rounds the range outwards to full hundreds and keeps zero inside it: values from -130 to
        // 240 give a scale from -200 to 300.
        minValue = std::min<qint64>(0, floorTo(std::max<qint64>(minValue, -1000), 100));
        maxValue = std::max<qint64>(0, ceilTo(std::min<qint64>(maxValue, 1000), 100));
    } else {
        minValue = 0;
    }

    if (content == chartContentScore && options.winningPercentage) {
        step = 50;
    } else if (content == chartContentDepth) {
        step = 10;
    } else {
        const qint64 r = maxValue - minValue;
        // A first guess from the range alone: a range of 500 gives steps of 100, one of 45000
        // gives steps of 5000. setRect() enlarges it if the lines would be too close.
        step = r <= 199 ? 50
             : r < 2000 ? 100
             : r < 4000 ? 500
             : r < 10000 ? 2000
             : r < 100000 ? 5000
             : r < 1000000 ? 10000
             : r < 10000000 ? 100000
             : r < 100000000 ? 1000000
             : 10000000;
    }
}

// The maximum lies at the top and the minimum at the bottom. With a range of -200 to 300, a top of
// 4 and a height of 100, the value 0 lands on 4 + 100 * 300 / 500 = 64. A range of zero puts every
// value at the bottom.
int ChartDataPack::valueToY(const QRect& r, qint64 value) const
{
    const qint64 h = r.height();
    if (minValue == 0 && maxValue == 0) return r.top() + r.height();
    if (usesWinningPercentage()) {
        // Logistic curve from score to percent: 0 gives 50 and lies in the middle, 400 gives 90
        // after truncation. The curve flattens towards both ends, so large scores stay inside the
        // box.
        const qint64 p = static_cast<qint64>(100.0 / (std::pow(10.0, -static_cast<double>(value) / 400.0) + 1));
        return static_cast<int>(r.top() + h * (100 - p) / 100);
    }
    return static_cast<int>(r.top() + h * (maxValue - value) / std::max<qint64>(1, maxValue - minValue));
}

// Enlarges the step until two grid lines are more than 16 pixels apart, trying at most nine times.
// With a range of 1000 on 100 pixels, a step of 100 is 10 pixels, so it becomes 500, which is 50.
// The step is never made smaller here, so a new rectangle needs a fresh dataCollect() first.
void ChartDataPack::setRect(const QRect& r)
{
    rect = r;
    if (count == 0) return;
    for (int i = 0; i < 9; ++i) {
        if (std::abs(valueToY(rect, 0) - valueToY(rect, step)) > 16) break;
        // Multiplying by 5 and 2 in turn keeps the numbers round: 50, 100, 500, 1000, 5000, 10000.
        step *= (step == 100 || step == 1000 || step == 10000) ? 5 : 2;
    }
}

void ChartDataPack::setPenBrush(QPainter* painter, unsigned colour) const
{
    const QColor c = UiLib::colorWithAlpha(colour);
    painter->setPen(QPen(c, 1));
    painter->setBrush(QBrush(c, Qt::SolidPattern));
}

void ChartDataPack::draw(QPainter* painter, const std::vector<quorvel::Hist>&, int currentMove)
{
    painter->save();
    // When several packs share a box, only the score kinds draw grid and axes. The others lay
    // their graph over it, each scaled to its own range.
    if (isScoreKind(content) || !(options.onePanel && options.oneBox)) {
        drawGrid(painter);
        drawAxes(painter);
    }
    if (count != 0) drawChart(painter, currentMove);
    painter->restore();
}

void ChartDataPack::drawGrid(QPainter* painter)
{
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(UiLib::colorWithAlpha(frameColour), 1));
    painter->drawRect(rect);
    if (count == 0) return;

    const int left = rect.left(), top = rect.top(), width = rect.width(), bottom = rect.top() + rect.height();
    const double slot = static_cast<double>(width) / (count + 1);
    if (slot > 1) {
        painter->setPen(QPen(UiLib::colorWithAlpha(moveLineColour), 1));
        for (int k = 1;; ++k) {
            // A vertical line at every fifth move, at the same x as that move's point: with 40
            // moves on 410 pixels, the first is 50 pixels from the left.
            const int x = left + static_cast<int>(qint64(5) * k * width / (count + 1));
            if (x >= left + width) break;
            painter->drawLine(x, top, x, bottom);
        }
    }

    // Percentages do not follow the linear step, so just the lines for 100 and 50 percent are
    // drawn.
    if (usesWinningPercentage()) {
        painter->setPen(QPen(Qt::darkGray, 1.5));
        painter->drawLine(left, top, left + width, top);
        const int middle = top + rect.height() / 2;
        painter->drawLine(left, middle, left + width, middle);
        return;
    }
    // The loops below end only when y reaches an edge. With a flat range valueToY() gives the
    // bottom for every value, and the first loop would run forever.
    if (step <= 0 || (minValue == 0 && maxValue == 0)) return;
    if (step < 4) step *= step < 2 ? 4 : 2;
    painter->setPen(QPen(UiLib::colorWithAlpha(frameColour), 1));
    // Lines are laid out from zero, upwards here and downwards in the next loop, so that zero
    // always falls on the grid. For kinds whose minimum is 0, the second loop stops at once.
    for (qint64 k = 1;; ++k) {
        const int y = valueToY(rect, k * step);
        if (y <= top) break;
        painter->drawLine(left, y, left + width, y);
    }
    for (qint64 k = 1;; ++k) {
        const int y = valueToY(rect, -k * step);
        if (y >= bottom) break;
        painter->drawLine(left, y, left + width, y);
    }
}

QString ChartDataPack::valueLabel(qint64 v) const
{
    if (isScoreKind(content)) {
        if (v >= 1000) return QStringLiteral("M");
        if (v <= -1000) return QStringLiteral("-M");
        return QString::fromStdString(quorvel::score2String(static_cast<int>(v), options.unitPawn, 2));
    }
    // The unit follows the largest value of the chart, not the value printed, so all labels of an
    // axis share it. With a maximum of 45000, 5000 reads 5K; zero gets no letter.
    qint64 unit = 1;
    QString letter;
    if (maxValue > 10000000000LL) {
        unit = 1000000000;
        letter = QStringLiteral("G");
    } else if (maxValue > 10000000) {
        unit = 1000000;
        letter = QStringLiteral("M");
    } else if (maxValue >= 10001) {
        unit = 1000;
        letter = QStringLiteral("K");
    }
    const qint64 q = v / unit;
    return QStringLiteral("%1%2").arg(q).arg(q > 0 ? letter : QString());
}

void ChartDataPack::drawAxes(QPainter* painter)
{
    const int left = rect.left(), top = rect.top(), width = rect.width(), bottom = rect.top() + rect.height();
    const bool wp = usesWinningPercentage();

    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::darkGray, 2));
    painter->drawLine(left, top, left, bottom);
    // The horizontal axis runs through the value zero, so negative scores hang below it. In
    // percentage mode and without data it is at the bottom.
    const int xAxisY = count == 0 || wp ? bottom : std::min(bottom, valueToY(rect, 0));
    painter->drawLine(left, xAxisY, left + width, xAxisY);

    painter->setPen(QPen(UiLib::colorWithAlpha(options.colourText)));
    const int textY = bottom + 15;
    if (count == 0) {
        painter->drawText(left, textY, QStringLiteral("0"));
        if (showMoveLabels && width >= 36) painter->drawText(left + width - 60, textY, QStringLiteral("move"));
        // The rotation turns the whole coordinate system and has to be undone, or later painting
        // would be turned as well.
        painter->rotate(90);
        painter->drawText(0, 10, QStringLiteral("score"));
        painter->rotate(-90);
        return;
    }

    const double slot = static_cast<double>(width) / (count + 1);
    if (showMoveLabels && slot > 1) {
        // Thins out the move numbers: 10 moves on 252 pixels have slots of about 23 pixels and are
        // all labelled, while 30 moves have about 8 and get 10, 20 and 30. Starting at every - 1
        // makes the printed numbers multiples of the interval.
        const int every = count > 200 ? 20 : count > 100 ? 10 : slot > 16 ? 1 : slot > 10 ? 5 : 10;
        for (int k = every - 1; k < count; k += every) {
            const int x = left + static_cast<int>(qint64(k + 1) * width / (count + 1)) - 2;
            painter->drawText(x, textY, QStringLiteral("%1").arg(k + 1));
        }
    }

    // Right-aligned in the margin to the left of the axis, starting slightly above the grid line
    // it belongs to.
    auto label = [&](int y, const QString& text) {
        painter->drawText(QRect(QPoint(left - 42, y - 4), QPoint(left - 3, y + 15)), Qt::AlignRight | Qt::AlignTop,
                          text);
    };

    if (wp) {
        const QRect zeroBox(QPoint(left - 42, bottom - 12), QPoint(left - 11, bottom + 7));
        painter->drawText(zeroBox, Qt::AlignRight | Qt::AlignTop, QStringLiteral("0"));
        const int middle = top + rect.height() / 2;
        painter->drawText(QRect(QPoint(left - 42, middle - 8), QPoint(left - 11, middle + 11)),
                          Qt::AlignRight | Qt::AlignTop, QStringLiteral("0.5"));
        painter->drawText(QRect(QPoint(left - 42, top), QPoint(left - 11, top + 19)), Qt::AlignRight | Qt::AlignTop,
                          QStringLiteral("1"));
        return;
    }
    // With a step of 0, v would stay at 0 and the loop below would not end.
    if (step <= 2) return;

    for (qint64 k = 0;; ++k) {
        const qint64 v = k * step;
        const int y = valueToY(rect, v);
        if (y < top || v > maxValue) break;
        if (v == 0 && !showMoveLabels && content != chartContentScore) continue;
        label(y, valueLabel(v));
    }
    // The other kinds have a minimum of 0 and therefore no labels below the axis.
    if (!isScoreKind(content)) return;
    for (qint64 k = 1;; ++k) {
        const qint64 v = -k * step;
        const int y = valueToY(rect, v);
        if (y > bottom || v < minValue) break;
        label(y, k * step == 1000 || v < -1000 ? QStringLiteral("-M") : valueLabel(v));
    }
}

void ChartDataPack::drawChart(QPainter* painter, int currentMove)
{
    int ordinal = 0;
    // The ordinal counts the series in key order and gives each one its own place within a slot
    // when bars are drawn.
    for (const auto& entry : dataMap) drawChart(painter, entry.second, currentMove, ordinal++);
}

void ChartDataPack::drawChart(QPainter* painter, const ChartData& data, int currentMove, int ordinal)
{
    if (data.values.empty()) return;
    const int left = rect.left(), top = rect.top(), bottom = rect.top() + rect.height();
    const int zeroY = valueToY(rect, 0);
    const int baseY = std::min(bottom, zeroY);
    const double slot = static_cast<double>(rect.width()) / (count + 1);
    const int style = options.style;

    // Bars of all series stand side by side, centred on the move. With a slot of 24 pixels and two
    // series, each gets 12: the bar is 11 wide and the offsets are -12 and 0.
    int barWidth = 1, barOffset = 0;
    if (style == chartStyleBar) {
        const int seriesCount = std::max<int>(1, static_cast<int>(dataMap.size()));
        const int b = std::max(1, static_cast<int>(slot / seriesCount));
        barWidth = std::min(20, b >= 3 ? b - 1 : 1);
        barOffset = static_cast<int>((b - barWidth) / 2 + ordinal * b - slot / 2);
    }

    const int realCount = static_cast<int>(
        std::count_if(data.values.begin(), data.values.end(), [](qint64 v) { return v != noValue; }));
    const bool curveStyle = style == chartStyleCurveDot || style == chartStyleCurve;
    // Smoothing needs three real values; with fewer, a curve style falls through to the straight
    // lines further down.
    const bool smooth = curveStyle && realCount >= 3;
    CatmullRom curve;
    curve.steps = 6;

    setPenBrush(painter, data.colour);
    QVector<QPointF> points;
    for (size_t i = 0; i < data.values.size(); ++i) {
        const qint64 v = data.values[i];
        // A gap adds no point, so a line joins its neighbours directly, while x still comes from
        // the position in the series.
        if (v == noValue) continue;
        const double x = left + (static_cast<double>(i) + 1) * slot;
        const int y = valueToY(rect, v);
        if (smooth) {
            // A Catmull-Rom segment runs between the inner two of four control points. The first
            // point is therefore entered twice here and the last one again after the loop, or the
            // curve would miss both ends.
            if (points.isEmpty()) curve.add_way_point(Vector(x, y, 0));
            curve.add_way_point(Vector(x, y, 0));
        }
        points.append(QPointF(x, y));

        double radius = 2;
        if (static_cast<int>(i) + 1 == currentMove) {
            painter->setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
            painter->drawLine(QPointF(x, top), QPointF(x, bottom));
            radius = 4;
            // Restores the series colour after the dashed marker, as the dots, bars and lines that
            // follow use the current pen and brush.
            setPenBrush(painter, data.colour);
        }
        if (style == chartStyleLineDot || style == chartStyleDot || style == chartStyleCurveDot) {
            painter->drawEllipse(QRectF(x - radius, y - radius, 2 * radius, 2 * radius));
        } else if (style == chartStyleBar) {
            // The bar spans from the value to the zero line. For a negative value the height is
            // negative, and the bar hangs below the axis.
            painter->drawRect(QRectF(x + barOffset, y, barWidth, baseY - y));
        }
    }

    QPolygonF area;
    if (smooth) {
        const QPointF& last = points.back();
        curve.add_way_point(Vector(last.x(), last.y(), 0));
        QVector<QPointF> nodes;
        nodes.reserve(curve.node_count());
        for (int i = 0; i < curve.node_count(); ++i) nodes.append(QPointF(curve.node(i).x, curve.node(i).y));
        if (nodes.size() > 1) painter->drawPolyline(nodes.constData(), nodes.size());
        if (options.area && !nodes.isEmpty()) {
            // The filled shape starts on the zero line below or above the first point and returns
            // to it at the last one. In percentage mode, zero is the middle of the box.
            area.append(QPointF(nodes.front().x(), zeroY));
            area += nodes;
        }
    } else if (style == chartStyleLineDot || style == chartStyleLine || curveStyle) {
        if (points.size() > 1) painter->drawPolyline(points.constData(), points.size());
        if (options.area && !points.isEmpty()) {
            area.append(QPointF(points.front().x(), zeroY));
            area += points;
        }
    }

    if (area.size() > 1) {
        area.append(QPointF(area.back().x(), zeroY));
        QColor fill = UiLib::colorWithAlpha(data.colour);
        // About a quarter of full opacity, so the grid and series painted earlier still show
        // through.
        fill.setAlpha(66);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawPolygon(area);
    }
}

void ChartDataPack::drawWDL(QPainter* painter, const std::vector<quorvel::Hist>& history)
{
    const bool white = wdlCount[1] > 0, black = wdlCount[0] > 0;
    if (!white && !black) return;
    const QRect whole = rect;
    // With data for both sides, White gets the upper half and Black the lower. The one-sided
    // method reads rect, so it is changed for each call and must be put back before draw() uses
    // the full box.
    if (white && black) {
        const int half = whole.height() / 2;
        rect = QRect(whole.left(), whole.top(), whole.width(), half);
        drawWDL(painter, history, 1);
        rect = QRect(whole.left(), whole.top() + half, whole.width(), half);
        drawWDL(painter, history, 0);
    } else {
        drawWDL(painter, history, white ? 1 : 0);
    }
    rect = whole;
}

void ChartDataPack::drawWDL(QPainter* painter, const std::vector<quorvel::Hist>& history, int side)
{
    // A largest sum of 0 or less is turned away here because it becomes a divisor below.
    if (side < 0 || side > 1 || wdlMaxSum[side] <= 0 || count == 0) return;
    const int height = rect.height();
    const int areaTop = rect.top() + static_cast<int>(height * 0.05);
    const int areaHeight = static_cast<int>(height * 0.95);
    const int base = areaTop + areaHeight;
    const double largest = wdlMaxSum[side];
    // An area needs at least two entries to have any width, so a single one is drawn as a bar.
    const bool bars = options.wdlType == 2 || wdlCount[side] < 2;
    const unsigned colours[3] = {options.wdlWin, options.wdlDraw, options.wdlLoss};
    const int barWidth = std::max(1, std::min(4, rect.width() / (4 * count + 4)));

    painter->save();
    QPainterPath paths[3];
    for (size_t i = 0; i < history.size(); ++i) {
        const auto& hist = history[i];
        if (static_cast<int>(sideOf(hist, i)) != side) continue;
        // Here i counts plies, so the width is divided into 2 * count + 2 parts, the same scale as
        // in the tooltip lookup. With 10 moves on 220 pixels, ply 0 is at 10 and ply 1 at 20.
        const int x = rect.left() + static_cast<int>(qint64(i + 1) * rect.width() / (2 * count + 2));
        for (const auto& score : hist.engineScores) {
            if (!score.hasWDL()) continue;
            // Running sums that are painted over one another: win 300, draw 500 and loss 200 give
            // layers of 1000, 700 and 200. Each later layer covers the lower part of the one
            // before, leaving wins on top and losses at the bottom, so the order must stay.
            const int layers[3] = {score.win + score.draw + score.loss, score.draw + score.loss, score.loss};
            for (int l = 0; l < 3; ++l) {
                // The tallest sum of this side reaches areaTop, and all the others are scaled to
                // it.
                const int y = static_cast<int>(areaHeight * (1 - layers[l] / largest) + areaTop);
                if (bars) {
                    painter->setPen(QPen(UiLib::colorWithAlpha(colours[l]), barWidth));
                    painter->drawLine(x, base, x, y);
                } else {
                    // The outline begins on the base line below its first point and is brought
                    // back down to it before filling, which closes the area along the bottom.
                    if (paths[l].elementCount() == 0) paths[l].moveTo(x, base);
                    paths[l].lineTo(x, y);
                }
            }
        }
    }
    if (!bars) {
        painter->setPen(Qt::NoPen);
        for (int l = 0; l < 3; ++l) {
            if (paths[l].elementCount() == 0) continue;
            paths[l].lineTo(paths[l].currentPosition().x(), base);
            paths[l].closeSubpath();
            painter->fillPath(paths[l], UiLib::colorWithAlpha(colours[l]));
        }
    }
    painter->restore();
}
