/*
 * Checks the geometry of single colliders and the line outlines made from them, without running a
 * collision pass. Bodies and colliders come from the helpers of CollisionFixture; the geometry
 * tests place, turn or scale the owner and compare the world shape with figures worked out by hand
 * or with a freshly built matrix. Another test goes through the Lua state to see what a hit
 * callback receives, and the outline test needs no fixture.
 */
#include <gtest/gtest.h>

#include "collision/CollisionFixture.h"
#include "game/collision/ColliderOutline.h"

using namespace Game::Collision;
using namespace Game::Object;
using Point = Orvin::Math::S_Vector2<float>;

namespace {

// The tolerance is needed because the cosine of a float quarter turn is not exactly zero, so
// turned corners miss whole numbers by a little.
void ExpectPoint(const Point& actual, float x, float y, const char* what) {
    EXPECT_NEAR(actual.m_x, x, 1e-3f) << what;
    EXPECT_NEAR(actual.m_y, y, 1e-3f) << what;
}

}  // namespace

using ColliderTest = CollisionFixture;

TEST_F(ColliderTest, BoxesIgnoreTheOwnersTurnAndQuadranglesTurnWithIt) {
    TestObjectPtr owner = MakeBody(PLAYER, 100, 50);
    owner->m_local_scale = Vector3(2.0f, 3.0f, 1.0f);
    owner->m_local_rotation = Vector3(0.0f, 0.0f, 1.57079633f);
    // Both colliders get the same local rect on the same owner, so any difference between their
    // world shapes comes from how each treats the turn.
    C_Box2DCollider& box = AddBox(*owner, {-10, -5, 10, 5}, 0);
    C_QuadrangleCollider& quad = AddQuad(*owner, COLLIDER_KIND_ATTACK, {-10, -5, 10, 5}, 0, "q");

    // Scale and position alone: -10 * 2 + 100 = 80 on the left, 5 * 3 + 50 = 65 at the top.
    const S_CollisionRect r = box.GetWorldRect();
    EXPECT_FLOAT_EQ(r.m_min_x, 80);
    EXPECT_FLOAT_EQ(r.m_min_y, 35);
    EXPECT_FLOAT_EQ(r.m_max_x, 120);
    EXPECT_FLOAT_EQ(r.m_max_y, 65);

    // A quarter turn: x' = -y * 3 + 100, y' = x * 2 + 50; corners keep their names.
    const S_Quadrangle q = quad.GetWorldQuadrangle();
    // The local corner is (-10, 5), giving -5 * 3 + 100 = 85 and -10 * 2 + 50 = 30.
    ExpectPoint(q.m_upper_left, 85, 30, "upper left");
    ExpectPoint(q.m_upper_right, 85, 70, "upper right");
    ExpectPoint(q.m_lower_left, 115, 30, "lower left");
    ExpectPoint(q.m_lower_right, 115, 70, "lower right");

    // The turned quadrangle meets a box lying where only the turned shape reaches.
    TestObjectPtr other = MakeBody(ENEMY, 0, 0);
    // Its y range of 66 to 69 starts above the box's top of 65 and ends below the quadrangle's 70.
    // Both masks are 0 and a hit is still expected, so IsHit answers for the shapes alone.
    C_Box2DCollider& probe = AddBox(*other, {100, 66, 102, 69}, 0);
    EXPECT_TRUE(quad.IsHit(probe));
    EXPECT_TRUE(probe.IsHit(quad));
    EXPECT_FALSE(box.IsHit(probe));

    // The world corners follow a moved owner and a changed local corner.
    owner->m_local_position.m_x += 10.0f;
    // The corners were already read once before the move, so a result kept from that call would
    // fail here.
    ExpectPoint(quad.GetWorldQuadrangle().m_upper_left, 95, 30, "after the owner moved");
    quad.m_quadrangle.m_upper_left = Point(0, 0);
    ExpectPoint(quad.GetWorldQuadrangle().m_upper_left, 110, 50, "after the corner changed");
    owner->m_local_rotation.m_z = 0.0f;
    // With no turn left, the untouched corner (10, 5) scales to (20, 15) and is added to the
    // owner's (110, 50).
    ExpectPoint(quad.GetWorldQuadrangle().m_upper_right, 20 + 110, 15 + 50, "after the owner turned back");
}

// However the owner moves, turns and scales from one look to the next, the
// world corners are bit for bit those of the transform made from scratch.
TEST_F(ColliderTest, WorldCornersAreThoseOfAFreshTransformThroughMovesTurnsAndScales) {
    TestObjectPtr owner = MakeBody(PLAYER, 0, 0);
    C_QuadrangleCollider& quad = AddQuad(*owner, COLLIDER_KIND_ATTACK, {-7, -3, 11, 5}, 0, "q");
    struct Step {
        float x, y, turn, sx, sy;
    };
    // Successive steps change the position alone, the turn alone, the scale alone, or position and
    // scale together, so a value carried over from the step before shows up whichever part it
    // belongs to.
    const Step steps[] = {
        {1.5f, 2.25f, 0.3f, 1, 1},   {2.5f, 2.25f, 0.3f, 1, 1},    {-40.125f, 7, 0.3f, 1, 1},
        {-40.125f, 7, 0.7f, 1, 1},   {3, 3, 0.7f, 2, 0.5f},        {4, 3, 0.7f, 2, 0.5f},
        {4, 3, -2.1f, 2, 0.5f},      {1000.75f, -3, -2.1f, 2, 0.5f}, {1000.75f, -3, -2.1f, 1, 1},
    };
    for (const Step& step : steps) {
        owner->m_local_position = Vector3(step.x, step.y, 0.0f);
        owner->m_local_rotation = Vector3(0.0f, 0.0f, step.turn);
        owner->m_local_scale = Vector3(step.sx, step.sy, 1.0f);
        const Orvin::Math::S_Matrix3x3 m =
            Orvin::Math::MakeTransformMatrix2D(Point(step.x, step.y), step.turn, Point(step.sx, step.sy));
        // The third component of 1 lets the matrix's translation reach the point; with 0 only turn
        // and scale would apply.
        const auto fresh = [&m](const Point& p) {
            const auto v = Orvin::Math::TransformVector3(m, Orvin::Math::S_Vector3<float>(p.m_x, p.m_y, 1.0f));
            return Point(v.m_x, v.m_y);
        };
        const S_Quadrangle world = quad.GetWorldQuadrangle();
        const S_Quadrangle& local = quad.m_quadrangle;
        // Same corner order as in the actual array below, since the loop compares by index.
        const Point expected[4] = {fresh(local.m_upper_left), fresh(local.m_upper_right), fresh(local.m_lower_left),
                                   fresh(local.m_lower_right)};
        const Point actual[4] = {world.m_upper_left, world.m_upper_right, world.m_lower_left, world.m_lower_right};
        for (int i = 0; i < 4; ++i) {
            // Exact equality on purpose: a tolerance would hide rounding that builds up when
            // corners are adjusted step by step instead of computed anew.
            EXPECT_EQ(actual[i].m_x, expected[i].m_x) << step.x << " " << step.turn << " corner " << i;
            EXPECT_EQ(actual[i].m_y, expected[i].m_y) << step.x << " " << step.turn << " corner " << i;
        }
    }
}

TEST_F(ColliderTest, TheBoundingRectOfATurnedQuadrangleCoversAllFourCorners) {
    TestObjectPtr owner = MakeBody(PLAYER, 0, 0);
    owner->m_local_rotation = Vector3(0.0f, 0.0f, 0.785398163f);
    // Each corner lies 10 * sqrt(2) = 14.142 from the centre, so the rect has to grow past the
    // local 10 on every side.
    C_QuadrangleCollider& quad = AddQuad(*owner, COLLIDER_KIND_DEFENSE, {-10, -10, 10, 10}, 0, "q");
    // An eighth turn puts the upper-right and lower-left corners on the y axis;
    // the other two give the width.
    const S_CollisionRect r = quad.GetBoundingRect();
    EXPECT_NEAR(r.m_min_x, -14.142f, 1e-3f);
    EXPECT_NEAR(r.m_max_x, 14.142f, 1e-3f);
    EXPECT_NEAR(r.m_min_y, -14.142f, 1e-3f);
    EXPECT_NEAR(r.m_max_y, 14.142f, 1e-3f);
}

TEST_F(ColliderTest, ScriptCallbacksGetBothOwnersAndNames) {
    // Joins the four arguments into one trace entry, so both their order and their values are
    // checked by a single string.
    Run("function OnHit(a, an, b, bn) trace[#trace + 1] = a .. ',' .. an .. ',' .. b .. ',' .. bn end");
    TestObjectPtr a = MakeBody(PLAYER, 0, 0);
    TestObjectPtr b = MakeBody(ENEMY, 0, 0);
    C_QuadrangleCollider& named = AddQuad(*a, COLLIDER_KIND_ATTACK, {}, 0, "fist", "OnHit");
    // Leaves both the collider's name and its callback name empty; the first is passed on as an
    // empty string, the second means no call.
    C_QuadrangleCollider& silent = AddQuad(*b, COLLIDER_KIND_DEFENSE, {}, 0, "");
    silent.CallScriptCallback(named);
    EXPECT_EQ(Trace(), "") << "an empty name calls nothing";
    named.CallScriptCallback(silent);
    // The collider being called puts its own owner and name first. The trailing comma is the other
    // collider's empty name.
    EXPECT_EQ(Trace(), std::to_string(a->GetHandle()) + ",fist," + std::to_string(b->GetHandle()) + ",");
    // A name that holds no function is caught; the next call still goes through.
    named.SetCallbackName("Missing");
    named.CallScriptCallback(silent);
    named.SetCallbackName("OnHit");
    // Without this the entry from the first call would satisfy the check below even if the last
    // call did nothing.
    ClearTrace();
    named.CallScriptCallback(silent);
    EXPECT_NE(Trace(), "");
}

// Eight vertices make four separate segments, so each corner appears twice: as the end of one line
// and the start of the next. The box runs from its minimum corner up the left side first, the
// quadrangle along its bottom first.
TEST(ColliderOutlineTest, FourLinesRoundTheShape) {
    const Outline box = MakeOutline(S_CollisionRect{1, 2, 3, 4}, 0.5f, S_OutlineColour{0, 1, 0, 1});
    const float box_xy[8][2] = {{1, 2}, {1, 4}, {1, 4}, {3, 4}, {3, 4}, {3, 2}, {3, 2}, {1, 2}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(box[i].m_x, box_xy[i][0]) << i;
        EXPECT_EQ(box[i].m_y, box_xy[i][1]) << i;
        EXPECT_EQ(box[i].m_z, 0.5f);
        EXPECT_EQ(box[i].m_g, 1.0f);
    }
    // Fields go upper left, upper right, lower left, lower right, with y pointing up.
    const S_Quadrangle q{Point(0, 1), Point(1, 1), Point(0, 0), Point(1, 0)};
    const Outline quad = MakeOutline(q, 0.0f, S_OutlineColour{1, 0, 0, 1});
    // Lower left, lower right, upper right, upper left, back to lower left.
    const float quad_xy[8][2] = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 0}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(quad[i].m_x, quad_xy[i][0]) << i;
        EXPECT_EQ(quad[i].m_y, quad_xy[i][1]) << i;
    }
}
