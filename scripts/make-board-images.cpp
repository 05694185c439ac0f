// Draws the project's own chess set and the small board pictures.
//
// The twelve pieces are designed here as smoothed control polygons in board
// units (a square is 720 units, y grows downwards, the piece centred on the
// origin). From the same contours the tool writes
//   - the outline table of the vector styles (command stream: 0 move, 1 line,
//     2 quadratic curve, 4 close, -1 end; points stored so that
//     ((x - 31) * 7/3, (y - 16) * -7/3) gives board units back),
//   - the all-in-one SVG set with the element ids "K" ... "p",
//   - the pictures: fallback piece, drop mark, highlight ball, tag balls.
// Painting order of a piece: every closed part is filled with the side's fill
// colour, then the whole outline with the stroke colour, odd-even. A white
// piece is an outer contour with an inset inner contour (the ink ring) and
// thin details inside; a black piece is its outer contour with thin details
// that show the fill colour.
//
// Usage: make-board-images OUTLINE_CPP RESOURCE_DIR
#include <QColor>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const double pi = 3.14159265358979323846;

struct Pt {
    double x = 0, y = 0;
    bool sharp = false;
};
using Poly = std::vector<Pt>;

// One element of the command stream, in board units.
struct Op {
    int code;
    double a = 0, b = 0, c = 0, d = 0;
};
using Contour = std::vector<Op>;

// ---- contour building --------------------------------------------------

// A symmetric contour from its right half, listed from the top centre down to
// the bottom centre (first and last points on x = 0).
Poly mirrored(const Poly& half)
{
    Poly all = half;
    for (int i = int(half.size()) - 2; i >= 1; --i) all.push_back({-half[i].x, half[i].y, half[i].sharp});
    return all;
}

Poly circle(double cx, double cy, double r, int n = 12)
{
    Poly p;
    const double rc = r / std::cos(pi / n);   // the smoothed curve touches the circle
    for (int i = 0; i < n; ++i) {
        const double a = 2 * pi * i / n;
        p.push_back({cx + rc * std::cos(a), cy + rc * std::sin(a), false});
    }
    return p;
}

Poly ellipse(double cx, double cy, double rx, double ry, double turn = 0, int n = 12)
{
    Poly p;
    const double k = 1 / std::cos(pi / n);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * pi * i / n;
        const double x = rx * k * std::cos(a), y = ry * k * std::sin(a);
        p.push_back({cx + x * std::cos(turn) - y * std::sin(turn), cy + x * std::sin(turn) + y * std::cos(turn),
                     false});
    }
    return p;
}

double signedArea(const Poly& p)
{
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Pt& a = p[i];
        const Pt& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2;
}

// Moves every control point inwards by d along the corner's bisector.
Poly inset(const Poly& p, double d)
{
    const double dir = signedArea(p) > 0 ? 1 : -1;   // y down: positive area is clockwise on screen
    Poly out;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const Pt& prev = p[(i + n - 1) % n];
        const Pt& cur = p[i];
        const Pt& next = p[(i + 1) % n];
        auto normal = [dir](const Pt& a, const Pt& b) {
            double dx = b.x - a.x, dy = b.y - a.y;
            const double len = std::hypot(dx, dy);
            if (len == 0) return QPointF(0, 0);
            // inward normal for the contour's orientation
            return QPointF(-dy / len * dir, dx / len * dir);
        };
        const QPointF n0 = normal(prev, cur), n1 = normal(cur, next);
        QPointF m = n0 + n1;
        const double len = std::hypot(m.x(), m.y());
        if (len < 1e-9) {
            m = n0;
        } else {
            m /= len;
        }
        const double cosHalf = std::max(0.35, m.x() * n0.x() + m.y() * n0.y());
        out.push_back({cur.x + m.x() * d / cosHalf, cur.y + m.y() * d / cosHalf, cur.sharp});
    }
    return out;
}

QPointF mid(const Pt& a, const Pt& b) { return QPointF((a.x + b.x) / 2, (a.y + b.y) / 2); }

// TrueType-style smoothing: sharp points lie on the curve, two smooth points
// in a row have their midpoint on it.
Contour toContour(const Poly& poly)
{
    const size_t n = poly.size();
    size_t first = 0;
    while (first < n && !poly[first].sharp) ++first;
    Contour c;
    if (first == n) {   // all smooth: a closed spline
        QPointF start = mid(poly[n - 1], poly[0]);
        c.push_back({0, start.x(), start.y()});
        for (size_t i = 0; i < n; ++i) {
            const QPointF end = mid(poly[i], poly[(i + 1) % n]);
            c.push_back({2, poly[i].x, poly[i].y, end.x(), end.y()});
        }
        c.push_back({4});
        return c;
    }
    auto at = [&](size_t i) -> const Pt& { return poly[(first + i) % n]; };
    c.push_back({0, at(0).x, at(0).y});
    for (size_t i = 1; i <= n; ++i) {
        const Pt& pt = at(i);
        if (pt.sharp) {
            c.push_back({1, pt.x, pt.y});
            continue;
        }
        const Pt& next = at(i + 1);
        const QPointF end = next.sharp ? QPointF(next.x, next.y) : mid(pt, next);
        c.push_back({2, pt.x, pt.y, end.x(), end.y()});
        if (next.sharp) ++i;   // the curve ends on it
    }
    c.push_back({4});
    return c;
}

QPainterPath toPath(const std::vector<Contour>& contours)
{
    QPainterPath path;
    for (const Contour& c : contours) {
        for (const Op& op : c) {
            if (op.code == 0) path.moveTo(op.a, op.b);
            if (op.code == 1) path.lineTo(op.a, op.b);
            if (op.code == 2) path.quadTo(op.a, op.b, op.c, op.d);
            if (op.code == 4) path.closeSubpath();
        }
    }
    return path;
}

// The x range of a contour on the line at height y (flattened curve).
std::pair<double, double> spanAt(const Contour& c, double y)
{
    const QPolygonF poly = toPath({c}).toFillPolygon();
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i + 1 < poly.size(); ++i) {
        const QPointF a = poly[i], b = poly[i + 1];
        if ((a.y() <= y && b.y() > y) || (b.y() <= y && a.y() > y)) {
            const double x = a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    }
    return {lo, hi};
}

// A horizontal band of thickness t centred on y, inside the contour with a
// margin, its ends rounded.
Poly band(const Contour& inside, double y, double t, double margin, double bow = 0)
{
    const auto top = spanAt(inside, y - t / 2 - bow);
    const auto bottom = spanAt(inside, y + t / 2 - bow);
    const double left = std::max(top.first, bottom.first) + margin;
    const double right = std::min(top.second, bottom.second) - margin;
    const double h = t / 2;
    // bow lifts the middle of the band, like a line drawn round a body
    return {{left, y - h, true},         {(left + right) / 2, y - h - 2 * bow, false}, {right, y - h, true},
            {right + h, y, false},       {right, y + h, true},  {(left + right) / 2, y + h - 2 * bow, false},
            {left, y + h, true},         {left - h, y, false}};
}

// A thin stroke along a smooth open curve, as a closed contour.
Poly strokeAlong(const std::vector<QPointF>& pts, double t)
{
    Poly left, right;
    for (size_t i = 0; i < pts.size(); ++i) {
        const QPointF a = pts[i == 0 ? 0 : i - 1], b = pts[std::min(i + 1, pts.size() - 1)];
        double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double len = std::hypot(dx, dy);
        dx /= len;
        dy /= len;
        const double w = (i == 0 || i + 1 == pts.size()) ? t * 0.35 : t / 2;
        left.push_back({pts[i].x() - dy * w, pts[i].y() + dx * w, false});
        right.push_back({pts[i].x() + dy * w, pts[i].y() - dx * w, false});
    }
    Poly all = left;
    for (auto it = right.rbegin(); it != right.rend(); ++it) all.push_back(*it);
    return all;
}

// ---- the set -------------------------------------------------------------

struct Design {
    std::vector<Poly> bodies;   // outer contours of the silhouette's parts
    // Details per side, built once the contours exist: given the contours a
    // detail must stay inside (the inner contours for white, the outer ones
    // for black).
    std::function<std::vector<Poly>(const std::vector<Contour>&, bool white)> details;
};

const double ring = 20;    // ink width of a white piece's outline
const double line = 18;    // thickness of a detail line

Poly base(double w, double top, double bottom)
{
    // the right half of a plinth, from its top corner down to the bottom centre
    return {{w - 12, top, true}, {w + 4, top + 10, false}, {w + 4, bottom - 10, false}, {w - 10, bottom, true},
            {0, bottom, true}};
}

Poly halfWithBase(Poly upper, double w, double top, double bottom)
{
    for (const Pt& p : base(w, top, bottom)) upper.push_back(p);
    return upper;
}

std::vector<Poly> baseBands(const std::vector<Contour>& in, bool white, double y)
{
    (void)white;
    return {band(in[0], y, line, 18)};
}

Design pawn()
{
    Design d;
    Poly half = {{0, -215, false}, {60, -212, false},  {92, -165, false}, {88, -112, false},
                 {50, -72, true},  {100, -66, false},  {104, -38, false}, {48, -30, true},
                 {66, 60, false},  {118, 130, false},  {175, 168, false}};
    d.bodies = {mirrored(halfWithBase(half, 212, 185, 250))};
    d.details = [](const std::vector<Contour>& in, bool white) {
        std::vector<Poly> out = baseBands(in, white, 205);
        if (!white) out.push_back(band(in[0], -50, line * 0.8, 26));
        return out;
    };
    return d;
}

Design rook()
{
    Design d;
    Poly half = {{0, -238, true},   {42, -238, true},  {42, -200, true},  {98, -200, true},
                 {98, -238, true},  {172, -238, true}, {172, -158, true}, {138, -128, true},
                 {138, 118, true},  {178, 150, true}};
    d.bodies = {mirrored(halfWithBase(half, 214, 178, 252))};
    d.details = [](const std::vector<Contour>& in, bool white) {
        std::vector<Poly> out = baseBands(in, white, 200);
        out.push_back(band(in[0], -140, line, white ? 14 : 22));
        out.push_back(band(in[0], 130, line, white ? 14 : 22));
        return out;
    };
    return d;
}

Design bishop()
{
    Design d;
    Poly half = {{0, -210, true},  {62, -168, false}, {112, -92, false}, {100, -22, false},
                 {56, 8, true},    {108, 16, false},  {110, 44, false},  {52, 52, true},
                 {64, 120, false}, {128, 168, false}};
    d.bodies = {circle(0, -238, 27), mirrored(halfWithBase(half, 214, 186, 252))};
    d.details = [](const std::vector<Contour>& in, bool white) {
        std::vector<Poly> out = baseBands({in[1]}, white, 207);
        // the mitre's slit and cross
        out.push_back(strokeAlong({{58, -150}, {20, -100}, {-12, -62}}, line));
        out.push_back(band(in[1], 30, line * 0.8, white ? 20 : 30));
        return out;
    };
    return d;
}

Design queen()
{
    Design d;
    Poly half = {{0, -206, true},  {40, -126, true},  {92, -196, true},  {130, -116, true},
                 {196, -170, true}, {150, -40, false}, {114, 22, true},   {138, 34, false},
                 {138, 60, false}, {98, 68, true},    {108, 140, false}, {168, 176, false}};
    d.bodies = {mirrored(halfWithBase(half, 222, 192, 254)), circle(0, -232, 24), circle(100, -222, 23),
                circle(-100, -222, 23), circle(212, -190, 22), circle(-212, -190, 22)};
    d.details = [](const std::vector<Contour>& in, bool white) {
        std::vector<Poly> out = baseBands(in, white, 212);
        out.push_back(band(in[0], 45, line * 0.8, white ? 20 : 30));
        out.push_back(band(in[0], -62, line * 0.8, white ? 20 : 34, 10));
        return out;
    };
    return d;
}

Design king()
{
    Design d;
    Poly half = {{0, -192, true},   {30, -192, true},  {34, -150, true},   {104, -204, false},
                 {222, -186, false}, {226, -94, false}, {150, -14, true},   {170, 0, false},
                 {170, 32, false},  {116, 42, true},   {126, 130, false},  {176, 178, false}};
    Poly cross = {{-18, -272, true}, {18, -272, true},  {18, -252, true},  {50, -252, true},
                  {50, -220, true},  {18, -220, true},  {18, -198, true},  {-18, -198, true},
                  {-18, -220, true}, {-50, -220, true}, {-50, -252, true}, {-18, -252, true}};
    d.bodies = {mirrored(halfWithBase(half, 224, 194, 254)), cross};
    d.details = [](const std::vector<Contour>& in, bool white) {
        std::vector<Poly> out = baseBands(in, white, 214);
        out.push_back(band(in[0], 18, line * 0.8, white ? 20 : 30));
        // the crown's two lobes meet in a line down the middle
        if (white) out.push_back(strokeAlong({{0, -176}, {0, -120}, {0, -40}}, line * 0.8));
        else out.push_back(strokeAlong({{0, -168}, {0, -110}, {0, -50}}, line * 0.8));
        return out;
    };
    return d;
}

Design knight()
{
    Design d;
    Poly p = {{12, -258, true},   {62, -214, false},  {154, -170, false}, {214, -62, false},
              {220, 60, false},   {192, 178, true},   {212, 192, true},   {230, 208, false},
              {230, 240, false},  {214, 254, true},   {-214, 254, true},  {-230, 240, false},
              {-230, 208, false}, {-212, 192, true},  {-168, 186, true},  {-150, 110, false},
              {-84, 48, false},   {-52, 8, true},     {-130, 16, false},  {-196, 4, false},
              {-232, -34, false}, {-206, -80, false}, {-124, -146, false}, {-64, -204, false},
              {-22, -214, true}};
    d.bodies = {p};
    d.details = [](const std::vector<Contour>& in, bool white) {
        std::vector<Poly> out = baseBands(in, white, 210);
        out.push_back(ellipse(-92, -124, 20, 13, -0.5));                       // eye
        out.push_back(ellipse(-196, -40, 10, 7, 0.4));                         // nostril
        out.push_back(strokeAlong({{30, -196}, {112, -150}, {160, -60}, {166, 40}, {150, 150}}, line));  // mane
        if (!white) out.push_back(strokeAlong({{-170, -10}, {-130, -6}, {-84, -16}}, line * 0.8));  // mouth
        return out;
    };
    return d;
}

// The contours of one piece: index = type - 1 + 6 * side (black 0-5, white 6-11).
std::vector<Contour> pieceContours(int index)
{
    const bool white = index >= 6;
    Design d;
    switch (index % 6) {
    case 0: d = king(); break;
    case 1: d = queen(); break;
    case 2: d = rook(); break;
    case 3: d = bishop(); break;
    case 4: d = knight(); break;
    default: d = pawn(); break;
    }
    std::vector<Contour> out, limits;
    for (const Poly& body : d.bodies) out.push_back(toContour(body));
    if (white) {
        for (const Poly& body : d.bodies) {
            limits.push_back(toContour(inset(body, ring)));
            out.push_back(limits.back());
        }
    } else {
        limits = out;
    }
    for (const Poly& detail : d.details(limits, white)) out.push_back(toContour(detail));
    return out;
}

// ---- writers -------------------------------------------------------------

double dataX(double x) { return x * 3 / 7 + 31; }
double dataY(double y) { return 16 - y * 3 / 7; }

QString num(double v) { return QString::number(v, 'f', 3); }

const char* const varNames[12] = {"blackKing", "blackQueen", "blackRook", "blackBishop", "blackKnight",
                                  "blackPawn", "whiteKing", "whiteQueen", "whiteRook", "whiteBishop",
                                  "whiteKnight", "whitePawn"};
const char* const svgIds[12] = {"k", "q", "r", "b", "n", "p", "K", "Q", "R", "B", "N", "P"};

bool writeOutlines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream out(&f);
    out << "// Generated by scripts/make-board-images: the project's own chess set as\n"
           "// outline command streams (0 move, 1 line, 2 quadratic curve, 4 close, -1 end).\n"
           "#include \"board/pieces/chesspieceoutlines.h\"\n\nnamespace {\n\n";
    for (int i = 0; i < 12; ++i) {
        out << "const double " << varNames[i] << "[] = {\n";
        for (const Contour& c : pieceContours(i)) {
            QStringList row;
            for (const Op& op : c) {
                row << QString::number(op.code);
                if (op.code == 0 || op.code == 1) row << num(dataX(op.a)) << num(dataY(op.b));
                if (op.code == 2) row << num(dataX(op.a)) << num(dataY(op.b)) << num(dataX(op.c)) << num(dataY(op.d));
            }
            out << "    " << row.join(", ") << ",\n";
        }
        out << "    -1};\n\n";
    }
    out << "}  // namespace\n\nconst double* const chessSetOutlines[12] = {\n";
    for (int i = 0; i < 12; ++i) out << "    " << varNames[i] << ",\n";
    out << "};\n";
    return true;
}

QString svgPath(const std::vector<Contour>& contours)
{
    QStringList d;
    for (const Contour& c : contours) {
        for (const Op& op : c) {
            if (op.code == 0) d << "M" + num(op.a) + "," + num(op.b);
            if (op.code == 1) d << "L" + num(op.a) + "," + num(op.b);
            if (op.code == 2) d << "Q" + num(op.a) + "," + num(op.b) + " " + num(op.c) + "," + num(op.d);
            if (op.code == 4) d << "Z";
        }
    }
    return d.join(" ");
}

bool writeSvg(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream out(&f);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- Generated by scripts/make-board-images: the project's own chess set. -->\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"4320\" height=\"1440\" "
           "viewBox=\"0 0 4320 1440\">\n";
    for (int i = 0; i < 12; ++i) {
        const bool white = i >= 6;
        const int cx = 360 + 720 * (i % 6), cy = white ? 360 : 1080;
        const std::vector<Contour> contours = pieceContours(i);
        out << "  <g id=\"" << svgIds[i] << "\" transform=\"translate(" << cx << "," << cy << ")\">\n";
        // The element spans a whole square, so rendering it by id keeps the
        // piece's size and place within the square.
        out << "    <rect x=\"-360\" y=\"-360\" width=\"720\" height=\"720\" fill=\"#ffffff\" "
               "fill-opacity=\"0\"/>\n";
        const QString whole = svgPath(contours);
        if (!white) {
            out << "    <path d=\"" << whole << "\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"6\"/>\n";
        }
        for (const Contour& c : contours) out << "    <path d=\"" << svgPath({c}) << "\" fill=\"#ffffff\"/>\n";
        out << "    <path d=\"" << whole << "\" fill=\"#000000\" fill-rule=\"evenodd\"/>\n";
        out << "  </g>\n";
    }
    out << "</svg>\n";
    return true;
}

QImage blank(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage ball(QColor colour)
{
    QImage img = blank(128);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(48, 44), 70, QPointF(44, 40));
    g.setColorAt(0, colour.lighter(190));
    g.setColorAt(0.45, colour);
    g.setColorAt(1, colour.darker(220));
    p.setBrush(g);
    p.setPen(QPen(colour.darker(260), 3));
    p.drawEllipse(QRectF(6, 6, 116, 116));
    return img;
}

QImage dropMark()
{
    QImage img = blank(128);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(64, 64), 62);
    g.setColorAt(0, QColor(40, 120, 255, 0));
    g.setColorAt(0.7, QColor(40, 120, 255, 60));
    g.setColorAt(1, QColor(40, 120, 255, 200));
    p.setBrush(g);
    p.setPen(QPen(QColor(20, 70, 200), 5));
    p.drawRoundedRect(QRectF(4, 4, 120, 120), 14, 14);
    return img;
}

QImage noPiece()
{
    QImage img = blank(128);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(200, 200, 200, 170));
    p.setPen(QPen(QColor(90, 90, 90), 5, Qt::DashLine));
    p.drawEllipse(QRectF(14, 14, 100, 100));
    QFont font("DejaVu Sans");
    font.setPixelSize(70);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(70, 70, 70));
    p.drawText(QRectF(0, 0, 128, 128), Qt::AlignCenter, "?");
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-board-images OUTLINE_CPP RESOURCE_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[2]);
    bool ok = writeOutlines(QString::fromLocal8Bit(argv[1])) && writeSvg(dir + "/fantasy.svg");
    ok = ok && ball(QColor(30, 170, 40)).save(dir + "/greenball.png");
    ok = ok && ball(QColor(200, 20, 20)).save(dir + "/red.png");
    ok = ok && ball(QColor(30, 170, 40)).save(dir + "/green.png");
    ok = ok && ball(QColor(230, 190, 0)).save(dir + "/yellow.png");
    ok = ok && dropMark().save(dir + "/dropmark.png");
    ok = ok && noPiece().save(dir + "/nopieceimg.png");
    if (!ok) {
        std::fprintf(stderr, "make-board-images: cannot write the files\n");
        return 1;
    }
    return 0;
}
