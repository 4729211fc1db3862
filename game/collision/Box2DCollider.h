#pragma once

#include "engine/utility/SharedPtr.h"
#include "game/collision/BaseCollider.h"

namespace Game::Collision {

// An axis-aligned box for terrain contacts. It follows its owner's position
// and scale but not its rotation.
class C_Box2DCollider : public C_Collider2D {
public:
    explicit C_Box2DCollider(Object::C_Object* owner);

    bool IsHit(C_BaseCollider& other) override;
    bool IsHitQuadrangle(C_QuadrangleCollider& quadrangle) override;
    bool IsHitBox2D(C_Box2DCollider& box) override;
    void Resolve(C_BaseCollider& other) override;
    void ResolveQuadrangle(C_QuadrangleCollider& quadrangle) override;
    // Called on this box with the box whose Resolve was called: pushes a
    // moving object out of an obstacle, the player and an enemy apart, or
    // grounds an enemy's object on an obstacle, by the owners' types.
    void ResolveBox2D(C_Box2DCollider& box) override;
    S_CollisionRect GetBoundingRect() const override;
    void DebugDraw(Orvin::Draw::C_PrimitiveDrawer& drawer, const Orvin::Math::S_Matrix4x4& view,
                   const Orvin::Math::S_Matrix4x4& projection) override;

    // m_rect scaled by the owner's global scale and moved by its global position.
    S_CollisionRect GetWorldRect() const;

    // In the owner's local space.
    S_CollisionRect m_rect;
};

// One pool block for the control block and the box; count 1.
Orvin::Utility::C_SharedPtr<C_Box2DCollider> MakeBox2DCollider(Object::C_Object* owner);

}  // namespace Game::Collision
