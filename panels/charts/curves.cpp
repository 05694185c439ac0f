/*
 * Does three-component vector arithmetic and turns a stream of way points into curve nodes. Each
 * add_way_point stores the point and calls the subclass hook, which, once enough points are there,
 * samples a cubic through addSegment and hands each result to add_node. Nodes and their running
 * distances therefore grow together.
 */
#include "panels/charts/curves.h"

#include <cmath>
#include <sstream>

double Vector::length() const
{
    return std::sqrt(lengthSq());
}

Vector Vector::cross(const Vector& o) const
{
    return Vector(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
}

Vector Vector::normalize() const
{
    // A zero vector has no direction and comes back as zero instead of being divided by 0.
    const double len = length();
    return len == 0 ? Vector() : *this / len;
}

Vector Vector::Truncate(double maxLength) const
{
    const double len = length();
    // Scales all components alike, so the direction stays: (3, 4, 0) has length 5 and with
    // maxLength 2 becomes (1.2, 1.6, 0).
    if (len > maxLength && len != 0) return *this * (maxLength / len);
    return *this;
}

Vector& Vector::operator+=(const Vector& o)
{
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
}

Vector& Vector::operator-=(const Vector& o)
{
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
}

Vector& Vector::operator*=(double f)
{
    x *= f;
    y *= f;
    z *= f;
    return *this;
}

Vector& Vector::operator/=(double f)
{
    x /= f;
    y /= f;
    z /= f;
    return *this;
}

std::string Vector::toString() const
{
    std::ostringstream out;
    out << "[" << x << ", " << y << ", " << z << "]";
    return out.str();
}

Vector operator+(const Vector& a, const Vector& b)
{
    Vector r(a);
    return r += b;
}

Vector operator-(const Vector& a, const Vector& b)
{
    Vector r(a);
    return r -= b;
}

Vector operator*(const Vector& v, double f)
{
    Vector r(v);
    return r *= f;
}

Vector operator*(double f, const Vector& v)
{
    return v * f;
}

Vector operator/(const Vector& v, double f)
{
    Vector r(v);
    return r /= f;
}

// ---- Curve ----

void Curve::add_way_point(const Vector& point)
{
    way_points.push_back(point);
    _on_way_point_added();
}

void Curve::clear()
{
    way_points.clear();
    nodes.clear();
    distances.clear();
}

void Curve::add_node(const Vector& node)
{
    // Must come before the push, while nodes.back() is still the previous node; nodes at x 0, 3
    // and 7 give distances 0, 3 and 7.
    distances.push_back(nodes.empty() ? 0.0 : distances.back() + (node - nodes.back()).length());
    nodes.push_back(node);
}

namespace {

// steps + 1 nodes of one segment over the last four way points.
template <typename F>
void addSegment(int steps, const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3, F&& add,
                Vector (*interpolate)(double, const Vector&, const Vector&, const Vector&, const Vector&))
{
    for (int i = 0; i <= steps; ++i) {
        // Both ends are sampled, so segments that meet repeat the joint node; with steps 0 only t
        // = 0 is used.
        const double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
        add(interpolate(t, p0, p1, p2, p3));
    }
}

}  // namespace

// ---- CatmullRom ----

Vector CatmullRom::interpolate(double t, const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3)
{
    const double t2 = t * t, t3 = t2 * t;
    // Gives p1 at t = 0 and p2 at t = 1, while p0 and p3 shape the slopes; values 0, 0, 10, 0 give
    // 5.625 at t = 0.5.
    return p1 + t * (p2 - p0) / 2 + t2 * (2 * p0 - 5 * p1 + 4 * p2 - p3) / 2 +
           t3 * (-1 * p0 + 3 * p1 - 3 * p2 + p3) / 2;
}

void CatmullRom::_on_way_point_added()
{
    const size_t n = way_points.size();
    if (n < 4 || steps < 0) return;
    addSegment(steps, way_points[n - 4], way_points[n - 3], way_points[n - 2], way_points[n - 1],
               [this](const Vector& v) { add_node(v); }, &CatmullRom::interpolate);
}

// ---- BSpline ----

Vector BSpline::interpolate(double t, const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3)
{
    const double t2 = t * t, t3 = t2 * t;
    // The weights sum to 6, hence the division; at t = 0 they are 1, 4, 1 and 0, so values 0, 6, 0
    // give 4 and not 6.
    return (t3 * (-1 * p0 + 3 * p1 - 3 * p2 + p3) + t2 * (3 * p0 - 6 * p1 + 3 * p2) + t * (-3 * p0 + 3 * p2) +
            (p0 + 4 * p1 + p2)) /
           6;
}

void BSpline::_on_way_point_added()
{
    const size_t n = way_points.size();
    if (n < 4 || steps < 0) return;
    addSegment(steps, way_points[n - 4], way_points[n - 3], way_points[n - 2], way_points[n - 1],
               [this](const Vector& v) { add_node(v); }, &BSpline::interpolate);
}

// ---- Bezier ----

Vector Bezier::interpolate(double t, const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3)
{
    const double t2 = t * t, t3 = t2 * t;
    return p0 + t * (-3 * p0 + 3 * p1) + t2 * (3 * p0 - 6 * p1 + 3 * p2) + t3 * (-1 * p0 + 3 * p1 - 3 * p2 + p3);
}

void Bezier::_on_way_point_added()
{
    const size_t n = way_points.size();
    // From the fifth point on, an odd count adds no nodes and waits for its partner; the sixth
    // point yields the piece from way_points[3] to way_points[5].
    if (steps < 0 || n < 4) return;
    auto add = [this](const Vector& v) { add_node(v); };
    if (n == 4) {
        addSegment(steps, way_points[0], way_points[1], way_points[2], way_points[3], add, &Bezier::interpolate);
    } else if (n % 2 == 0) {
        // The previous control point mirrored keeps the joint smooth.
        const Vector& start = way_points[n - 3];
        // With the joint at 10 and the control point before it at 8, the mirrored one is 12.
        addSegment(steps, start, 2 * start - way_points[n - 4], way_points[n - 2], way_points[n - 1], add,
                   &Bezier::interpolate);
    }
}
