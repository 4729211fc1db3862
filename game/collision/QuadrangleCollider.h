#pragma once

#include "engine/utility/SharedPtr.h"
#include "game/collision/BaseCollider.h"
#include "game/collision/Quadrangle.h"

namespace Game::Collision {

// A four-cornered area for attacks and defenses. It follows its owner's
// position, scale and rotation about z, and only reports hits.
class C_QuadrangleCollider : public C_Collider2D {
public:
    using S_Quadrangle = Collision::S_Quadrangle;

    explicit C_QuadrangleCollider(Object::C_Object* owner);

    bool IsHit(C_BaseCollider& other) override;
    bool IsHitQuadrangle(C_QuadrangleCollider& quadrangle) override;
    bool IsHitBox2D(C_Box2DCollider& box) override;
    void Resolve(C_BaseCollider& other) override;
    void ResolveQuadrangle(C_QuadrangleCollider& quadrangle) override;
    void ResolveBox2D(C_Box2DCollider& box) override;
    // Spans all four world corners, so a turned quadrangle is wholly inside.
    S_CollisionRect GetBoundingRect() const override;
    void DebugDraw(Orvin::Draw::C_PrimitiveDrawer& drawer, const Orvin::Math::S_Matrix4x4& view,
                   const Orvin::Math::S_Matrix4x4& projection) override;

    // Each corner through the owner's 2D transform; the corners keep their names.
    S_Quadrangle GetWorldQuadrangle() const;

    // In the owner's local space.
    S_Quadrangle m_quadrangle;
};

// One pool block for the control block and the quadrangle; count 1.
Orvin::Utility::C_SharedPtr<C_QuadrangleCollider> MakeQuadrangleCollider(Object::C_Object* owner);

}  // namespace Game::Collision
