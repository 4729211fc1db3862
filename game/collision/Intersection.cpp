/*
 * Decides whether two shapes overlap by turning each into four perimeter points and cutting those
 * into two triangles. Quadrangles whose bounds are apart are rejected first; otherwise the four
 * triangle pairs are tested until one meets. A triangle pair meets when a corner of one lies
 * strictly inside the other or when two edges cross. Nothing is kept between calls, so the answer
 * depends on the arguments alone.
 */
#include "game/collision/Intersection.h"

#include <algorithm>
#include <cmath>

namespace Game::Collision {

namespace {

float Cross(const Point& u, const Point& v) { return u.m_x * v.m_y - v.m_x * u.m_y; }

// The value e is the distance of x from the line times the length of l1 - l0, and the tolerance
// applies to that product. A zero-length line gives e = 0 for finite points, so they all count as
// on it. NaN fails both comparisons and yields -1.
int SideOf(const Point& l0, const Point& l1, const Point& x) {
    const Point d = l1 - l0;
    const Point r = x - l0;
    const float e = r.m_x * d.m_y - d.m_x * r.m_y;
    if (std::fabs(static_cast<double>(e)) < kStraddleTolerance) return 0;
    return e > 0.0f ? 1 : -1;
}

struct S_Bounds {
    float m_min_x, m_min_y, m_max_x, m_max_y;
};

S_Bounds BoundsOf(const S_PerimeterQuad& quad) {
    S_Bounds b{quad.m_points[0].m_x, quad.m_points[0].m_y, quad.m_points[0].m_x, quad.m_points[0].m_y};
    for (int i = 1; i < 4; ++i) {
        b.m_min_x = std::min(b.m_min_x, quad.m_points[i].m_x);
        b.m_min_y = std::min(b.m_min_y, quad.m_points[i].m_y);
        b.m_max_x = std::max(b.m_max_x, quad.m_points[i].m_x);
        b.m_max_y = std::max(b.m_max_y, quad.m_points[i].m_y);
    }
    return b;
}

// The bounds cannot reveal a NaN reliably: std::min and std::max keep one from corner 0 but drop
// one from the later corners. So each coordinate is compared with itself, which differs only for
// NaN.
bool HasNaN(const S_PerimeterQuad& quad) {
    bool nan = false;
    for (const Point& p : quad.m_points) nan |= (p.m_x != p.m_x) | (p.m_y != p.m_y);
    return nan;
}

// Strict, like the segment test's own check: bounds that touch are not apart.
// Shapes with a NaN corner are left to the full test, whatever it makes of them.
bool AreBoundsApart(const S_PerimeterQuad& p, const S_PerimeterQuad& q) {
    const S_Bounds a = BoundsOf(p);
    const S_Bounds b = BoundsOf(q);
    const bool apart =
        a.m_min_x > b.m_max_x || a.m_min_y > b.m_max_y || b.m_min_x > a.m_max_x || b.m_min_y > a.m_max_y;
    return apart && !HasNaN(p) && !HasNaN(q);
}

}  // namespace

bool IsStraddling(const Point& l0, const Point& l1, const Point& p, const Point& q) {
    return SideOf(l0, l1, p) != SideOf(l0, l1, q);
}

bool IsSegmentIntersect(const Point& a0, const Point& a1, const Point& b0, const Point& b1) {
    // Strict comparisons: boxes that only touch go on to the side tests.
    if (std::min(a0.m_x, a1.m_x) > std::max(b0.m_x, b1.m_x)) return false;
    if (std::min(a0.m_y, a1.m_y) > std::max(b0.m_y, b1.m_y)) return false;
    if (std::min(b0.m_x, b1.m_x) > std::max(a0.m_x, a1.m_x)) return false;
    if (std::min(b0.m_y, b1.m_y) > std::max(a0.m_y, a1.m_y)) return false;
    // Each segment must straddle the other's line; one test alone would accept a segment that
    // passes beyond the other's end. For (0,0)-(2,0) and (1,0)-(1,1) the sides are 0 and -1, then
    // -1 and 1, so this touch counts.
    return IsStraddling(a0, a1, b0, b1) && IsStraddling(b0, b1, a0, a1);
}

bool IsPointInTriangle(const Point& a, const Point& b, const Point& c, const Point& p) {
    const float c1 = Cross(b - a, p - b);
    const float c2 = Cross(c - b, p - c);
    const float c3 = Cross(a - c, p - a);
    return (c1 > 0.0f && c2 > 0.0f && c3 > 0.0f) || (c1 < 0.0f && c2 < 0.0f && c3 < 0.0f);
}

// The corner tests catch a triangle wholly within the other, where no edges cross. The edge tests
// catch the rest, including two identical triangles, whose corners are not strictly inside but
// whose neighbouring edges meet at shared corners.
bool IsTriangleIntersect(const Point t[3], const Point u[3]) {
    for (int i = 0; i < 3; ++i) {
        if (IsPointInTriangle(t[0], t[1], t[2], u[i])) return true;
        if (IsPointInTriangle(u[0], u[1], u[2], t[i])) return true;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (IsSegmentIntersect(t[i], t[(i + 1) % 3], u[j], u[(j + 1) % 3])) return true;
        }
    }
    return false;
}

bool IsQuadrangleIntersect(const S_PerimeterQuad& p, const S_PerimeterQuad& q) {
    // Shapes whose bounds are apart cannot meet: every segment test would fail
    // its own bounds check, and no point lies strictly inside a triangle beyond
    // the triangle's bounds. Skipping them changes no result.
    if (AreBoundsApart(p, q)) return false;
    const Point* a = p.m_points;
    const Point* b = q.m_points;
    const Point p_first[3] = {a[0], a[1], a[2]};
    const Point p_second[3] = {a[0], a[2], a[3]};
    const Point q_first[3] = {b[0], b[1], b[2]};
    const Point q_second[3] = {b[0], b[2], b[3]};
    return IsTriangleIntersect(p_first, q_first) || IsTriangleIntersect(p_first, q_second) ||
           IsTriangleIntersect(p_second, q_first) || IsTriangleIntersect(p_second, q_second);
}

S_PerimeterQuad ToPerimeter(const S_CollisionRect& r) {
    return S_PerimeterQuad{{Point(r.m_min_x, r.m_max_y), Point(r.m_max_x, r.m_max_y),
                            Point(r.m_max_x, r.m_min_y), Point(r.m_min_x, r.m_min_y)}};
}

// Lower right must precede lower left: swapped, the sides would cross and the split along the
// diagonal from point 0 to point 2 would cover another shape.
S_PerimeterQuad ToPerimeter(const S_Quadrangle& q) {
    return S_PerimeterQuad{{q.m_upper_left, q.m_upper_right, q.m_lower_right, q.m_lower_left}};
}

bool IsIntersect(const S_CollisionRect& a, const S_CollisionRect& b) {
    return IsQuadrangleIntersect(ToPerimeter(a), ToPerimeter(b));
}

bool IsIntersect(const S_Quadrangle& a, const S_Quadrangle& b) {
    return IsQuadrangleIntersect(ToPerimeter(a), ToPerimeter(b));
}

// One argument order is enough, because the test gives the same answer with its shapes exchanged.
bool IsIntersect(const S_CollisionRect& a, const S_Quadrangle& b) {
    return IsQuadrangleIntersect(ToPerimeter(a), ToPerimeter(b));
}

}  // namespace Game::Collision
