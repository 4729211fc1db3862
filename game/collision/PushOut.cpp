/*
 * Works out, from rectangles and displacements alone, how overlapping boxes get apart; it changes
 * no object and leaves applying the result to the caller. For a solid, both rects are moved back
 * to where they were before the step, and their positions there, or failing that the relative
 * motion, choose the axis and side of the exit. For a player and an enemy the exit is always
 * horizontal, and the earlier centres choose its direction.
 */
#include "game/collision/PushOut.h"

#include <cmath>

namespace Game::Collision {

namespace {

using Orvin::Math::S_Vector2;

S_CollisionRect MovedBack(const S_CollisionRect& r, const S_Vector2<float>& d) {
    return S_CollisionRect{r.m_min_x - d.m_x, r.m_min_y - d.m_y, r.m_max_x - d.m_x, r.m_max_y - d.m_y};
}

S_PushOut Vertical(const S_CollisionRect& mover, const S_CollisionRect& solid, bool up) {
    S_PushOut out;
    if (up) {
        // A negative move, down to just below the underside. The gap keeps the two from touching
        // exactly: an underside at 5 and a mover top at 5.2 give -0.201.
        out.m_move_y = solid.m_min_y - mover.m_max_y - kPushOutSeparation;
        out.m_contact = CONTACT_FLAG_CEILING;
    } else {
        out.m_move_y = solid.m_max_y - mover.m_min_y + kPushOutSeparation;
        out.m_contact = CONTACT_FLAG_GROUND;
    }
    return out;
}

S_PushOut Horizontal(const S_CollisionRect& mover, const S_CollisionRect& solid, bool right) {
    S_PushOut out;
    if (right) {
        out.m_move_x = solid.m_min_x - mover.m_max_x - kPushOutSeparation;
        out.m_contact = CONTACT_FLAG_RIGHT;
    } else {
        out.m_move_x = solid.m_max_x - mover.m_min_x + kPushOutSeparation;
        out.m_contact = CONTACT_FLAG_LEFT;
    }
    return out;
}

// Whether a mover coming from a corner hit the solid's side: its motion is
// steeper than the line from its leading corner to the solid's facing corner.
bool IsSideHitFromCorner(const S_CollisionRect& pm, const S_CollisionRect& ps, const S_Vector2<float>& v,
                         bool right, bool up) {
    const S_Vector2<float> p(right ? pm.m_max_x : pm.m_min_x, up ? pm.m_max_y : pm.m_min_y);
    const S_Vector2<float> q(right ? ps.m_min_x : ps.m_max_x, up ? ps.m_min_y : ps.m_max_y);
    const S_Vector2<float> w = p - q;
    const float w_length = Orvin::Math::SquareRoot(w.m_x * w.m_x + w.m_y * w.m_y);
    // Also keeps the division below from dividing by zero.
    if (w_length == 0.0f) return false;  // corners meeting exactly: a landing
    const S_Vector2<float> n = Orvin::Math::Normalize(v);
    // Both sides are the vertical share of a unit direction. With corners 3 apart in x and 4 in y
    // the line's share is 0.8: motion (1, 3) has about 0.95 and hits the side, motion (1, 1) has
    // about 0.71 and leaves vertically.
    return std::fabs(n.m_y) > std::fabs(w.m_y) / w_length;
}

}  // namespace

S_PushOut ComputePushOut(const S_CollisionRect& mover, const S_CollisionRect& solid,
                         const S_Vector2<float>& mover_displacement, const S_Vector2<float>& solid_displacement) {
    const S_CollisionRect pm = MovedBack(mover, mover_displacement);
    const S_CollisionRect ps = MovedBack(solid, solid_displacement);
    // Motion relative to the solid, so a moving platform that rises into a resting mover counts as
    // the mover coming down.
    const S_Vector2<float> v = mover_displacement - solid_displacement;
    const bool right = v.m_x > 0.0f;
    const bool left = v.m_x < 0.0f;
    bool up = v.m_y > 0.0f;
    bool down = v.m_y < 0.0f;

    // Side by side in x before the step: it came from above or below.
    if (pm.m_max_x > ps.m_min_x && ps.m_max_x > pm.m_min_x) return Vertical(mover, solid, up);
    // Side by side in y: it came from the left or the right.
    if (pm.m_max_y > ps.m_min_y && ps.m_max_y > pm.m_min_y) up = down = false;

    if ((right || left) && (up || down)) {
        // Both components of v are nonzero here, so it has a direction to normalize.
        if (IsSideHitFromCorner(pm, ps, v, right, up)) return Horizontal(mover, solid, right);
        return Vertical(mover, solid, up);
    }
    if (right || left) return Horizontal(mover, solid, right);
    // Without horizontal motion the exit is vertical. If up is false too, as when nothing moved,
    // the mover is put on top and counts as grounded.
    return Vertical(mover, solid, up);
}

S_PushApart ComputePushApart(const S_CollisionRect& player, const S_CollisionRect& enemy, float player_velocity_x,
                             float enemy_velocity_x, std::uint32_t player_contact_flags) {
    // Centres before this step's velocities moved them.
    const float player_centre = player.m_min_x + (player.m_max_x - player.m_min_x) * 0.5f - player_velocity_x;
    const float enemy_centre = enemy.m_min_x + (enemy.m_max_x - enemy.m_min_x) * 0.5f - enemy_velocity_x;
    S_PushApart out;
    // Using the earlier centres keeps the side stable when a fast step carries one past the other.
    // Player 0 to 2 and enemy 1 to 3, both at rest, give 1 - 2 = -1, so the player goes left;
    // equal centres send the player right.
    out.m_distance = enemy_centre > player_centre ? enemy.m_min_x - player.m_max_x : enemy.m_max_x - player.m_min_x;
    out.m_is_blocked = ((player_contact_flags & CONTACT_FLAG_RIGHT) != 0 && out.m_distance > 0.0f) ||
                       ((player_contact_flags & CONTACT_FLAG_LEFT) != 0 && out.m_distance < 0.0f);
    return out;
}

}  // namespace Game::Collision
