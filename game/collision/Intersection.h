#pragma once

#include "engine/math/Vector.h"
#include "game/collision/CollisionRect.h"
#include "game/collision/Quadrangle.h"

namespace Game::Collision {

using Point = Orvin::Math::S_Vector2<float>;

// Four points in perimeter order.
struct S_PerimeterQuad {
    Point m_points[4];
};

// Distances from a line below this count as lying on it.
constexpr double kStraddleTolerance = 0.0001;

// P and Q lie on different sides of the line through L0 and L1; a point on the
// line counts as a side of its own, so one on and one off straddles, both on
// does not.
bool IsStraddling(const Point& l0, const Point& l1, const Point& p, const Point& q);

// Segments touching at an end or an edge intersect; collinear ones never do.
bool IsSegmentIntersect(const Point& a0, const Point& a1, const Point& b0, const Point& b1);

// Strictly inside: a point on an edge is outside. Either winding.
bool IsPointInTriangle(const Point& a, const Point& b, const Point& c, const Point& p);

bool IsTriangleIntersect(const Point t[3], const Point u[3]);

// Both quadrangles split into the triangles (0, 1, 2) and (0, 2, 3).
bool IsQuadrangleIntersect(const S_PerimeterQuad& p, const S_PerimeterQuad& q);

S_PerimeterQuad ToPerimeter(const S_CollisionRect& rect);
S_PerimeterQuad ToPerimeter(const S_Quadrangle& quadrangle);

// Every shape pair goes through the triangle test, rectangles included, so
// that all pairs share one notion of touching.
bool IsIntersect(const S_CollisionRect& a, const S_CollisionRect& b);
bool IsIntersect(const S_Quadrangle& a, const S_Quadrangle& b);
bool IsIntersect(const S_CollisionRect& a, const S_Quadrangle& b);

}  // namespace Game::Collision
