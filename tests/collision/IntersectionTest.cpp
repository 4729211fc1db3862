#include <gtest/gtest.h>

#include "game/collision/Intersection.h"

using namespace Game::Collision;

namespace {

S_CollisionRect Rect(float min_x, float min_y, float max_x, float max_y) {
    return S_CollisionRect{min_x, min_y, max_x, max_y};
}

// A square of half-size h around (cx, cy), turned by the angle.
S_Quadrangle TurnedSquare(float cx, float cy, float h, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    auto corner = [&](float x, float y) { return Point(cx + x * c - y * s, cy + x * s + y * c); };
    return S_Quadrangle{corner(-h, h), corner(h, h), corner(-h, -h), corner(h, -h)};
}

S_Quadrangle ToQuadrangle(const S_CollisionRect& r) {
    return S_Quadrangle{Point(r.m_min_x, r.m_max_y), Point(r.m_max_x, r.m_max_y), Point(r.m_min_x, r.m_min_y),
                        Point(r.m_max_x, r.m_min_y)};
}

}  // namespace

TEST(IntersectionTest, BoxPairs) {
    struct Case {
        const char* what;
        S_CollisionRect a, b;
        bool hit;
    };
    const Case cases[] = {
        {"apart on x", Rect(0, 0, 10, 10), Rect(11, 0, 20, 10), false},
        {"apart on y", Rect(0, 0, 10, 10), Rect(0, 10.5f, 10, 20), false},
        {"apart diagonally", Rect(0, 0, 10, 10), Rect(10.5f, 10.5f, 20, 20), false},
        {"sharing an edge", Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), true},
        {"sharing part of an edge", Rect(0, 0, 10, 10), Rect(10, 5, 20, 30), true},
        {"sharing only a corner", Rect(0, 0, 10, 10), Rect(10, 10, 20, 20), true},
        {"overlapping", Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), true},
        {"identical", Rect(0, 0, 10, 10), Rect(0, 0, 10, 10), true},
        {"one inside the other", Rect(0, 0, 10, 10), Rect(3, 3, 6, 6), true},
        {"the other inside the one", Rect(3, 3, 6, 6), Rect(0, 0, 10, 10), true},
        {"crossing without a corner inside", Rect(0, 4, 10, 6), Rect(4, 0, 6, 10), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsIntersect(c.a, c.b), c.hit) << c.what;
        EXPECT_EQ(IsIntersect(c.b, c.a), c.hit) << c.what << " (swapped)";
        EXPECT_EQ(IsIntersect(c.a, ToQuadrangle(c.b)), c.hit) << c.what << " (box against quadrangle)";
        EXPECT_EQ(IsIntersect(ToQuadrangle(c.a), ToQuadrangle(c.b)), c.hit) << c.what << " (quadrangles)";
    }
}

TEST(IntersectionTest, TurnedQuadrangles) {
    // A diamond whose corners poke into a box through its sides, none of the
    // box's corners inside the diamond and the other way round.
    const S_Quadrangle diamond = TurnedSquare(0, 0, 10, 0.785398163f);
    EXPECT_TRUE(IsIntersect(Rect(-12, -3, 12, 3), diamond));
    // Inside the diamond's bounding box but past its slanted edge.
    EXPECT_FALSE(IsIntersect(Rect(10, 10, 14, 14), diamond));
    // A diamond's corner exactly on a box's edge.
    const float tip = diamond.m_upper_right.m_x;
    EXPECT_TRUE(IsIntersect(Rect(tip, -5, tip + 10, 5), diamond));
    // One turned square wholly inside a larger turned one.
    EXPECT_TRUE(IsIntersect(TurnedSquare(0, 0, 20, 0.3f), TurnedSquare(1, 1, 2, 1.1f)));
    EXPECT_TRUE(IsIntersect(TurnedSquare(1, 1, 2, 1.1f), TurnedSquare(0, 0, 20, 0.3f)));
}

TEST(IntersectionTest, SegmentsAndStraddling) {
    struct Case {
        const char* what;
        Point a0, a1, b0, b1;
        bool hit;
    };
    const Case cases[] = {
        {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false},
        {"meeting at an end", {0, 0}, {10, 0}, {10, 0}, {10, 5}, true},
        {"an end on the other's middle", {0, 0}, {10, 0}, {5, 0}, {5, 5}, true},
        {"collinear overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false},
        {"collinear touching", {0, 0}, {10, 0}, {10, 0}, {20, 0}, false},
        {"identical", {0, 0}, {10, 10}, {0, 0}, {10, 10}, false},
        {"line through an end beyond the segment", {0, 0}, {2, 2}, {3, 3}, {2, 0}, false},
        // b0 lies a hair on b1's side of a: only the tolerance puts it on the line.
        {"within the tolerance of the line", {0, 0}, {10, 0.00002f}, {5, 0.000015f}, {5, 5}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSegmentIntersect(c.a0, c.a1, c.b0, c.b1), c.hit) << c.what;
        EXPECT_EQ(IsSegmentIntersect(c.b0, c.b1, c.a0, c.a1), c.hit) << c.what << " (swapped)";
    }
    // One point on the line and one off it straddles; both on does not.
    EXPECT_TRUE(IsStraddling({0, 0}, {10, 0}, {3, 0}, {3, 1}));
    EXPECT_FALSE(IsStraddling({0, 0}, {10, 0}, {3, 0}, {30, 0}));
    EXPECT_FALSE(IsStraddling({0, 0}, {10, 0}, {3, 1}, {4, 2}));
    EXPECT_TRUE(IsStraddling({0, 0}, {10, 0}, {3, 1}, {4, -2}));
}

TEST(IntersectionTest, PointInTriangle) {
    const Point a(0, 0), b(10, 0), c(0, 10);
    EXPECT_TRUE(IsPointInTriangle(a, b, c, {2, 2}));
    EXPECT_TRUE(IsPointInTriangle(a, c, b, {2, 2})) << "the other winding";
    EXPECT_FALSE(IsPointInTriangle(a, b, c, {5, 0})) << "on an edge";
    EXPECT_FALSE(IsPointInTriangle(a, b, c, {5, 5})) << "on the slanted edge";
    EXPECT_FALSE(IsPointInTriangle(a, b, c, {0, 0})) << "on a vertex";
    EXPECT_FALSE(IsPointInTriangle(a, b, c, {6, 6}));
}
