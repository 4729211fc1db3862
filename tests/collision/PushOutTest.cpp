/*
 * Checks how overlapping rects are separated: ComputePushOut moves a mover out of a solid along
 * one axis, ComputePushApart shifts a player sideways off an enemy. Both tests walk a table of
 * rects as they stand after a step, with the movement of that step. Taking the movement away gives
 * the earlier positions, which settle the side. Rects read left, bottom, right, top, with y
 * growing upwards.
 */
#include <gtest/gtest.h>

#include "game/collision/PushOut.h"

using namespace Game::Collision;
using V2 = Orvin::Math::S_Vector2<float>;

TEST(PushOutTest, MoverLeavesTheSolidAlongOneAxis) {
    struct Case {
        const char* what;
        S_CollisionRect mover, solid;
        V2 mover_d, solid_d;
        float x, y;
        // Names the side of the mover that touches: walking right into a wall gives
        // CONTACT_FLAG_RIGHT and a push to the left.
        std::uint32_t contact;
    };
    const S_CollisionRect ground{-100, -50, 100, 0};
    const S_CollisionRect block{0, 0, 100, 100};
    const Case cases[] = {
        {"resting: sank by one gravity step", {-10, -2.5f, 10, 37.5f}, ground, {0, -2.5f}, {}, 0, 2.501f,
         CONTACT_FLAG_GROUND},
        {"not moved relative to the solid: landing", {-10, -5, 10, 35}, ground, {}, {}, 0, 5.001f,
         CONTACT_FLAG_GROUND},
        {"falling on a solid that moves too", {-10, -5, 10, 35}, ground, {0, -8}, {0, -4}, 0, 5.001f,
         CONTACT_FLAG_GROUND},
        {"walking right into a wall", {-23, 10, -3, 50}, {-5, -100, 100, 100}, {5, -2.5f}, {}, -2.001f, 0,
         CONTACT_FLAG_RIGHT},
        {"walking left into a wall", {-103, 0, -83, 40}, {-200, -100, -100, 100}, {-5, 0}, {}, 3.001f, 0,
         CONTACT_FLAG_LEFT},
        {"jumping into an underside", {-10, 70, 10, 110}, {-100, 100, 100, 200}, {0, 15}, {}, 0, -10.001f,
         CONTACT_FLAG_CEILING},
        // From below and left of the block's corner (previous upper right at
        // (-10, -10)): the corner line has slope 1.
        {"corner, steeper than the corner line", {-18, -10, 2, 10}, block, {12, 20}, {}, -2.001f, 0,
         CONTACT_FLAG_RIGHT},
        {"corner, flatter than the corner line", {-10, -18, 10, 2}, block, {20, 12}, {}, 0, -2.001f,
         CONTACT_FLAG_CEILING},
        {"corner from above and right, flatter", {93, 98, 113, 118}, block, {-17, -12}, {}, 0, 2.001f,
         CONTACT_FLAG_GROUND},
        // Level with the top before the step: any fall meets the side first.
        {"corner from level with the top", {93, 88, 113, 108}, block, {-17, -12}, {}, 7.001f, 0, CONTACT_FLAG_LEFT},
        {"corners meeting exactly", {-7, -6, 3, 4}, block, {3, 4}, {}, 0, -4.001f, CONTACT_FLAG_CEILING},
    };
    // In the steeper corner row the mover's upper right goes from (-10, -10) by (12, 20). It
    // reaches x = 0 at y = -10 + 10 * 20 / 12, about 6.7, above the block's bottom edge, so the
    // block's side is met first.
    for (const Case& c : cases) {
        const S_PushOut out = ComputePushOut(c.mover, c.solid, c.mover_d, c.solid_d);
        // A non-zero push is the overlap plus 0.001, as in 2.5 giving 2.501. The tolerance is
        // below that margin, so a push ending exactly on the edge fails.
        EXPECT_NEAR(out.m_move_x, c.x, 1e-4f) << c.what;
        EXPECT_NEAR(out.m_move_y, c.y, 1e-4f) << c.what;
        EXPECT_EQ(out.m_contact, c.contact) << c.what;
    }
}

TEST(PushOutTest, PlayerAndEnemyPushApartHorizontally) {
    struct Case {
        const char* what;
        S_CollisionRect enemy;
        float player_v, enemy_v;
        std::uint32_t flags;
        // The player's signed shift, with no margin added: its right edge 30 against an enemy's
        // left edge 20 gives -10.
        float distance;
        // True when the contact flag lies on the side the player is pushed towards; a wall on the
        // other side does not block.
        bool blocked;
    };
    const S_CollisionRect player{-30, 0, 30, 140};
    const Case cases[] = {
        {"enemy overlapping on the right", {20, 0, 80, 140}, 0, 0, 0, -10, false},
        {"enemy overlapping on the left", {-80, 0, -20, 140}, 0, 0, 0, 10, false},
        {"wall on the left, enemy on the right", {20, 0, 80, 140}, 0, 0, CONTACT_FLAG_LEFT, -10, true},
        {"wall on the right, enemy on the left", {-80, 0, -20, 140}, 0, 0, CONTACT_FLAG_RIGHT, 10, true},
        {"wall on the right, enemy on the right", {20, 0, 80, 140}, 0, 0, CONTACT_FLAG_RIGHT, -10, false},
        // Centres before the step decide the side: the player ran through.
        {"player was right of the enemy's centre", {-25, 0, 35, 140}, -10, 0, 0, 65, false},
        {"player was left of the enemy's centre", {-25, 0, 35, 140}, 10, 0, 0, -55, false},
        // Centres level before the step (the enemy moved 10 right onto the
        // player's): not "enemy to the right", so the player goes right.
        {"centres level before the step", {-20, 0, 40, 140}, 0, 10, 0, 70, false},
    };
    for (const Case& c : cases) {
        const S_PushApart out = ComputePushApart(player, c.enemy, c.player_v, c.enemy_v, c.flags);
        EXPECT_FLOAT_EQ(out.m_distance, c.distance) << c.what;
        EXPECT_EQ(out.m_is_blocked, c.blocked) << c.what;
    }
}
