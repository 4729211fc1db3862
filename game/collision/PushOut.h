#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "game/collision/CollisionRect.h"

namespace Game::Collision {

// The sides on which terrain stopped an object in the last collision pass.
enum eContactFlag : std::uint32_t {
    CONTACT_FLAG_GROUND = 1,   // put on top of a solid
    CONTACT_FLAG_CEILING = 2,  // put below a solid's underside
    CONTACT_FLAG_RIGHT = 4,    // stopped by something on its right (pushed towards -x)
    CONTACT_FLAG_LEFT = 8,     // stopped by something on its left (pushed towards +x)
};

// Gap left between a pushed object and the solid it was pushed out of.
constexpr float kPushOutSeparation = 0.001f;
// Part of the horizontal overlap by which the player or an enemy moves per frame.
constexpr float kPushApartShare = 0.55f;

// How a mover leaves a solid: the move to add to its position and the contact
// it records (one flag; CONTACT_FLAG_GROUND also means it stands on the solid).
struct S_PushOut {
    float m_move_x = 0.0f;
    float m_move_y = 0.0f;
    std::uint32_t m_contact = 0;
};

// The mover's rect overlaps the solid's after both moved by their displacements
// of this step. The mover goes back out along one axis, chosen from where the
// two rects were before the step: the axis whose ranges did not overlap then,
// and for a mover coming from a corner, the side its motion crossed first.
S_PushOut ComputePushOut(const S_CollisionRect& mover, const S_CollisionRect& solid,
                         const Orvin::Math::S_Vector2<float>& mover_displacement,
                         const Orvin::Math::S_Vector2<float>& solid_displacement);

// The player's horizontal way out of an enemy: the signed distance that would
// separate them (negative: the player moves left), and whether a wall contact
// on that side blocks the player, so that the enemy has to move instead.
struct S_PushApart {
    float m_distance = 0.0f;
    bool m_is_blocked = false;
};

S_PushApart ComputePushApart(const S_CollisionRect& player, const S_CollisionRect& enemy, float player_velocity_x,
                             float enemy_velocity_x, std::uint32_t player_contact_flags);

}  // namespace Game::Collision
