/*
 * A painter opened on ChartRecorder gets its engine from the device and sends its drawing there.
 * The engine first takes over changed pen, brush and transform, then maps each shape to device
 * coordinates and appends it to the list for its kind. Tests render a widget into the recorder and
 * read those lists afterwards. Nothing empties them, so a separate picture needs a new recorder.
 */
#pragma once
// A paint device that records what a painter draws (texts, lines, dots,
// bars, polylines, filled paths) with the pen or brush in force, so chart
// tests can check what was painted rather than pixels.
#include <QBrush>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QString>
#include <QTransform>
#include <QVector>

namespace qvgtest {

struct RecordedText {
    QString text;
    QPointF pos;   // device coordinates of the baseline start
};

struct RecordedLine {
    QLineF line;
    QPen pen;
};

struct RecordedPolygon {
    QPolygonF points;
    QBrush brush;
    QPen pen;
};

struct RecordedPath {
    QPainterPath path;
    QBrush brush;
    QPen pen;
};

class ChartRecorderEngine : public QPaintEngine {
public:
    // AllFeatures tells QPainter that the engine copes with everything itself, so shapes arrive
    // untransformed and the draw methods have to apply the transform.
    ChartRecorderEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        // Only the parts flagged as dirty are copied; the others keep their earlier values, which
        // still hold for the next shapes.
        if (state.state() & DirtyPen) pen = state.pen();
        if (state.state() & DirtyBrush) brush = state.brush();
        if (state.state() & DirtyTransform) transform = state.transform();
    }
    // Pure virtual in QPaintEngine, so it must be defined; pixmaps leave no record.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.append({item.text(), transform.map(p)});
    }
    void drawLines(const QLineF* lines, int count) override
    {
        // The parameter hides the member of the same name, hence this->. The pen is stored by
        // value, so later pen changes do not alter the record.
        for (int i = 0; i < count; ++i) this->lines.append({transform.map(lines[i]), pen});
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i) this->lines.append({transform.map(QLineF(lines[i])), pen});
    }
    // Keeps just the bounding box, without pen or brush.
    void drawEllipse(const QRectF& r) override { ellipses.append(transform.mapRect(r)); }
    void drawEllipse(const QRect& r) override { ellipses.append(transform.mapRect(QRectF(r))); }
    void drawRects(const QRectF* r, int count) override
    {
        // mapRect gives an upright bounding box: exact for shifts and scaling, larger than the
        // shape under a slanting rotation.
        for (int i = 0; i < count; ++i) rects.append({transform.mapRect(r[i]), brush, pen});
    }
    void drawRects(const QRect* r, int count) override
    {
        for (int i = 0; i < count; ++i) rects.append({transform.mapRect(QRectF(r[i])), brush, pen});
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPolygonF poly;
        for (int i = 0; i < count; ++i) poly.append(transform.map(points[i]));
        // A polyline is open and unfilled, so no brush is kept with it.
        if (mode == PolylineMode) polylines.append({poly, pen});
        else polygons.append({poly, brush, pen});
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        // Converts to floating point and forwards, so that mapping and sorting by mode stay in one
        // place.
        QVector<QPointF> f;
        for (int i = 0; i < count; ++i) f.append(points[i]);
        drawPolygon(f.constData(), count, mode);
    }
    void drawPath(const QPainterPath& path) override { paths.append({transform.map(path), brush, pen}); }

    struct Rect {
        QRectF rect;
        QBrush brush;
        QPen pen;
    };
    struct Polyline {
        QPolygonF points;
        QPen pen;
    };

    QPen pen;
    QBrush brush;
    QTransform transform;
    QVector<RecordedText> texts;
    QVector<RecordedLine> lines;
    QVector<QRectF> ellipses;
    QVector<Rect> rects;
    QVector<Polyline> polylines;
    QVector<RecordedPolygon> polygons;
    QVector<RecordedPath> paths;

    // Matches a whole text, case included: "K" does not find "12K".
    bool hasText(const QString& t) const
    {
        for (const auto& r : texts)
            if (r.text == t) return true;
        return false;
    }
    QStringList textList() const
    {
        QStringList out;
        for (const auto& r : texts) out << r.text;
        return out;
    }
};

class ChartRecorder : public QPaintDevice {
public:
    ChartRecorder(int w, int h) : width(w), height(h) {}
    QPaintEngine* paintEngine() const override { return &engine; }

    // Mutable because paintEngine is const yet must hand out a pointer through which the painter
    // changes the engine.
    mutable ChartRecorderEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return width;
        case PdmHeight: return height;
        // 96 dots an inch are about 3.8 a millimetre, so a division by 4 comes close: 400 pixels
        // give 100 mm.
        case PdmWidthMM: return width / 4;
        case PdmHeightMM: return height / 4;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        // With a ratio of 1, recorded coordinates can be compared directly with widget pixels.
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // These hide QPaintDevice's width() and height() within this class; calls through the base
    // class still work and get their values from metric.
    int width, height;
};

}  // namespace qvgtest
