// The GPU model's flattening of curves and arcs: every chord stays within the tolerance of the
// curve, no segment takes more than the piece cap, and the polylines end where the segments end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/flatten.h"

namespace {

using simgpu::Flattening;
using simgpu::kMaxPieces;
using simgpu::Point;

constexpr double kPi = 3.14159265358979323846;

// Projects p onto the line through a and b, then clamps t to [0, 1] so the nearest point stays on
// the segment; a zero-length segment measures from a. For example, p (1, 1), a (0, 0) and b (2, 0)
// give t 0.5 and distance 1.
double distanceToSegment(const Point& p, const Point& a, const Point& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The farthest the curve, sampled finely, strays from the polyline through `points`.
double strayOf(const std::function<Point(double)>& curve, const std::vector<Point>& points)
{
    // Takes 4001 samples at t = 0, 1/4000, ..., 1. For each it keeps the nearest segment's
    // distance, and the largest of these is the result. A polyline of one point has no segments,
    // so the result is infinity.
    double worst = 0;
    for (int i = 0; i <= 4000; ++i) {
        const Point p = curve(i / 4000.0);
        double nearest = INFINITY;
        for (size_t k = 0; k + 1 < points.size(); ++k)
            nearest = std::min(nearest, distanceToSegment(p, points[k], points[k + 1]));
        worst = std::max(worst, nearest);
    }
    return worst;
}

struct Curve {
    const char* name;
    std::vector<Point> p;
};

// Repeated linear interpolation between neighbours, in place: each pass leaves one point fewer,
// and q[0] ends as the curve's point at t. It serves quadratics and cubics alike.
Point bezier(const std::vector<Point>& p, double t)
{
    std::vector<Point> q = p;
    for (size_t n = q.size(); n > 1; --n)
        for (size_t i = 0; i + 1 < n; ++i)
            q[i] = Point{q[i].x + t * (q[i + 1].x - q[i].x), q[i].y + t * (q[i + 1].y - q[i].y)};
    return q[0];
}

const Curve kCurves[] = {
    {"glyph-sized quadratic", {{0, 0}, {3, 8}, {6, 1}}},
    {"wide quadratic", {{0, 0}, {200, 300}, {400, -50}}},
    {"straight quadratic", {{0, 0}, {1, 1}, {2, 2}}},
    {"cubic with a loop", {{0, 0}, {100, 100}, {0, 100}, {100, 0}}},
    {"quarter circle cubic", {{40, 0}, {40, 22.09}, {22.09, 40}, {0, 40}}},
};

TEST(Flatten, EveryChordStaysWithinTheTolerance)
{
    for (const Curve& c : kCurves)
        for (double tolerance : {0.5, 0.06, 0.005}) {
            SCOPED_TRACE(std::string(c.name) + ", tolerance " + std::to_string(tolerance));
            // The flatteners append to the vector, so it starts with the first control point. This
            // makes points.size() - 1 the piece count.
            std::vector<Point> points{c.p.front()};
            // Three control points select the quadratic flattener; the four-point curves go to the
            // cubic one.
            if (c.p.size() == 3)
                simgpu::flattenQuadratic(c.p.data(), Flattening{tolerance, 0}, points);
            else
                simgpu::flattenCubic(c.p.data(), Flattening{tolerance, 0}, points);
            EXPECT_LE(points.size() - 1, kMaxPieces);
            // The last point must equal the end control point exactly, not merely within the
            // tolerance.
            EXPECT_EQ(points.back().x, c.p.back().x);
            EXPECT_EQ(points.back().y, c.p.back().y);
            EXPECT_LE(strayOf([&](double t) { return bezier(c.p, t); }, points), tolerance);
        }
}

TEST(Flatten, PiecesStopAtTheCap)
{
    struct Case {
        const char* name;
        Flattening f;
        std::vector<Point> p;
        size_t pieces;
    } const cases[] = {
        {"zero tolerance", {0, 0}, {{0, 0}, {3, 8}, {6, 1}}, kMaxPieces},
        {"zero tolerance on a straight curve", {0, 0}, {{0, 0}, {1, 1}, {2, 2}}, kMaxPieces},
        {"a curve far larger than the tolerance", {1e-6, 0}, {{0, 0}, {3e38, 3e38}, {-3e38, 0}}, kMaxPieces},
        {"a tolerance beyond the curve", {INFINITY, 0}, {{0, 0}, {3, 8}, {6, 1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Here the vector starts empty, so its size is the number of points appended. Zero
        // tolerance reaches the cap even on a straight curve, while an infinite tolerance gives a
        // single point.
        std::vector<Point> points;
        simgpu::flattenQuadratic(c.p.data(), c.f, points);
        EXPECT_EQ(points.size(), c.pieces);
    }
}

// Arcs of a circle of radius 10 about the origin, from (10, 0).
TEST(Flatten, ArcPiecesKeepToTheToleranceAndTheAngleStep)
{
    struct Case {
        const char* name;
        Flattening f;
        double sweep;  // radians, counter-clockwise
        size_t fewestPieces, mostPieces;
    } const cases[] = {
        {"fine tolerance", {0.01, kPi}, kPi / 2, 18, 30},
        {"angle step of 10 degrees", {1, 10 * kPi / 180}, kPi, 18, 19},
        {"no angle step", {1, 0}, kPi / 2, kMaxPieces, kMaxPieces},
        {"zero tolerance", {0, kPi}, kPi / 2, kMaxPieces, kMaxPieces},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point end{10 * std::cos(c.sweep), 10 * std::sin(c.sweep)};
        const simgpu::Arc arc{{10, 0}, end, {end.x - 10, end.y}, 10, 10, 1, 0, c.sweep > kPi, true};
        std::vector<Point> points{arc.start};
        simgpu::flattenArc(arc, c.f, points);
        // With radius 10, a chord's sagitta 10 (1 - cos(θ / 2)) stays at or under 0.01 only for θ
        // up to about 0.089 radians. A quarter turn then needs about 17.6, so at least 18 pieces.
        // A 10 degree step over a half turn gives 18 pieces.
        EXPECT_GE(points.size() - 1, c.fewestPieces);
        EXPECT_LE(points.size() - 1, c.mostPieces);
        EXPECT_EQ(points.back().x, end.x);
        // A zero tolerance is left out of the stray check, since any chord of a circle strays
        // above zero.
        if (c.f.tolerance > 0) {
            EXPECT_LE(strayOf([&](double t) { return Point{10 * std::cos(t * c.sweep), 10 * std::sin(t * c.sweep)}; },
                              points),
                      c.f.tolerance);
        }
    }
}

// Measured through a map, a segment is cut as its image would be and each chord's image keeps
// within the tolerance of the segment's image: a curve or arc a million times wider than the
// map shows it takes the pieces of what is shown, not the cap.
TEST(Flatten, TheChordErrorIsMeasuredThroughTheMapGiven)
{
    // Applies the 2 x 2 map without translation, giving where a point appears.
    const auto seen = [](const simgpu::Linear& m, const Point& p) {
        return Point{m.xx * p.x + m.xy * p.y, m.yx * p.x + m.yy * p.y};
    };
    const simgpu::Linear squeeze{1e-6, 0, 0, 1}, shear{1, 1000, 0, 1};
    struct Case {
        const char* name;
        simgpu::Linear m;
        std::vector<Point> p;
    } const curves[] = {
        {"squeezed quadratic", squeeze, {{0, 0}, {3e6, 8}, {6e6, 1}}},
        {"squeezed cubic", squeeze, {{0, 0}, {1e8, 100}, {0, 100}, {1e8, 0}}},
        {"sheared cubic", shear, {{40, 0}, {40, 22.09}, {22.09, 40}, {0, 40}}},
    };
    for (const Case& c : curves) {
        SCOPED_TRACE(c.name);
        // image holds the mapped control points. Flattening image with the plain tolerance gives
        // the reference piece count that the mapped flattening must match.
        std::vector<Point> image, points{c.p.front()}, imagePoints{seen(c.m, c.p.front())};
        for (const Point& p : c.p)
            image.push_back(seen(c.m, p));
        // Setting seen makes the flattener measure the chord error through the map, not in the
        // curve's own coordinates.
        Flattening through{0.06, 0};
        through.seen = c.m;
        if (c.p.size() == 3) {
            simgpu::flattenQuadratic(c.p.data(), through, points);
            simgpu::flattenQuadratic(image.data(), Flattening{0.06, 0}, imagePoints);
        } else {
            simgpu::flattenCubic(c.p.data(), through, points);
            simgpu::flattenCubic(image.data(), Flattening{0.06, 0}, imagePoints);
        }
        EXPECT_EQ(points.size(), imagePoints.size());
        EXPECT_LT(points.size() - 1, kMaxPieces);
        // The points are mapped before the stray check, so the error is measured against the image
        // curve.
        for (Point& p : points)
            p = seen(c.m, p);
        EXPECT_LE(strayOf([&](double t) { return bezier(image, t); }, points), 0.06);
    }

    // An ellipse a million times wider than high, squeezed into a circle of radius 4: a half
    // turn of it in the pieces of the circle's.
    const simgpu::Arc wide{{4e6, 0}, {-4e6, 0}, {-8e6, 0}, 4e6, 4, 1, 0, false, true};
    const simgpu::Arc circle{{4, 0}, {-4, 0}, {-8, 0}, 4, 4, 1, 0, false, true};
    Flattening through{0.06, kPi};
    through.seen = squeeze;
    std::vector<Point> points{wide.start}, circlePoints{circle.start};
    simgpu::flattenArc(wide, through, points);
    simgpu::flattenArc(circle, Flattening{0.06, kPi}, circlePoints);
    EXPECT_EQ(points.size(), circlePoints.size());
    // The squeezed arc must stay well under the cap, taking the circle's few pieces.
    EXPECT_LT(points.size(), 20u);
    for (Point& p : points)
        p = seen(squeeze, p);
    EXPECT_LE(strayOf([](double t) { return Point{4 * std::cos(t * kPi), 4 * std::sin(t * kPi)}; }, points), 0.06);
}

}  // namespace
