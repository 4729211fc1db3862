#include "game/object/TestObstacle.h"

#include "game/collision/Box2DCollider.h"

namespace Game::Object {

namespace {

struct S_Bound {
    std::uint32_t m_hit_mask;
    Collision::S_CollisionRect m_rect;
};

// In the obstacle's local space, in the order they are added.
constexpr S_Bound kBounds[] = {
    {NONE, {-2400.0f, -400.0f, 2400.0f, -200.0f}},   // floor
    {NONE, {-2400.0f, 1200.0f, 2400.0f, 1400.0f}},   // ceiling
    {PLAYER, {2000.0f, -400.0f, 2400.0f, 1200.0f}},  // right wall
    {PLAYER, {-2400.0f, -400.0f, -2000.0f, 1200.0f}},  // left wall
};

}  // namespace

C_TestObstacle::C_TestObstacle() {
    m_id = "TestObstacle";
    m_type = OBSTACLE;
    for (const S_Bound& bound : kBounds) {
        auto box = Collision::MakeBox2DCollider(this);
        box->m_kind = Collision::COLLIDER_KIND_TERRAIN;
        box->m_hit_mask = bound.m_hit_mask;
        box->m_rect = bound.m_rect;
        m_terrain_colliders.push_back(box);
    }
}

Orvin::Utility::C_SharedPtr<C_TestObstacle> MakeTestObstacle() { return Orvin::Utility::MakeShared<C_TestObstacle>(); }

}  // namespace Game::Object
