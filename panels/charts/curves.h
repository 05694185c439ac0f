#pragma once
// Interpolating curves over three-component points. The charts smooth a
// series by feeding its points to a Catmull-Rom curve and joining the nodes
// it generates with straight lines.
#include <string>
#include <vector>

class Vector {
public:
    Vector() = default;
    Vector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    Vector(const Vector&) = default;
    Vector& operator=(const Vector&) = default;

    double length() const;
    double lengthSq() const { return x * x + y * y + z * z; }
    double dot(const Vector& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector cross(const Vector& o) const;
    Vector normalize() const;
    // A copy no longer than maxLength.
    Vector Truncate(double maxLength) const;

    bool operator==(const Vector& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector& o) const { return !(*this == o); }
    bool operator<=(const Vector& o) const { return x <= o.x && y <= o.y && z <= o.z; }
    bool operator>=(const Vector& o) const { return x >= o.x && y >= o.y && z >= o.z; }

    Vector& operator+=(const Vector& o);
    Vector& operator-=(const Vector& o);
    Vector& operator*=(double f);
    Vector& operator/=(double f);

    // "[x, y, z]" with six significant digits.
    std::string toString() const;

    double x = 0, y = 0, z = 0;
};

Vector operator+(const Vector& a, const Vector& b);
Vector operator-(const Vector& a, const Vector& b);
Vector operator*(const Vector& v, double f);
Vector operator*(double f, const Vector& v);
Vector operator/(const Vector& v, double f);

class Curve {
public:
    virtual ~Curve() = default;

    // Nodes are generated here, as each way point arrives; setting steps
    // afterwards does not regenerate them.
    void add_way_point(const Vector& point);
    void clear();

    int node_count() const { return static_cast<int>(nodes.size()); }
    const Vector& node(int i) const { return nodes[static_cast<size_t>(i)]; }
    double length_from_starting_point(int i) const { return distances[static_cast<size_t>(i)]; }
    int way_point_count() const { return static_cast<int>(way_points.size()); }
    const Vector& way_point(int i) const { return way_points[static_cast<size_t>(i)]; }

    int steps = 100;   // intervals per segment: steps + 1 nodes each

protected:
    virtual void _on_way_point_added() = 0;
    void add_node(const Vector& node);

    std::vector<Vector> way_points;
    std::vector<Vector> nodes;
    std::vector<double> distances;
};

// Runs through every way point but the first and the last.
class CatmullRom : public Curve {
public:
    static Vector interpolate(double t, const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3);

protected:
    void _on_way_point_added() override;
};

// The uniform cubic B-spline over the same four-point window; it does not
// pass through its way points.
class BSpline : public Curve {
public:
    static Vector interpolate(double t, const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3);

protected:
    void _on_way_point_added() override;
};

// Cubic pieces joined smoothly: the first over four way points, then one
// more piece for every two further points.
class Bezier : public Curve {
public:
    static Vector interpolate(double t, const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3);

protected:
    void _on_way_point_added() override;
};
