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

private:
    // The last world quadrangle with what it was made from. One quadrangle meets
    // many others in a pass, and the sine and cosine of its turn cost more than
    // the overlap tests; the same inputs give the same corners, bit for bit.
    struct S_WorldCache {
        bool m_is_valid = false;
        float m_inputs[5] = {};  // position x, y, turn, scale x, y
        S_Quadrangle m_local;
        S_Quadrangle m_world;
        // The transform's turn and scale part, which the sines are for: a
        // quadrangle that only moves keeps it and takes the new position.
        bool m_is_matrix_valid = false;
        float m_matrix_inputs[3] = {};  // turn, scale x, y
        Orvin::Math::S_Matrix3x3 m_matrix;
    };
    mutable S_WorldCache m_world_cache;
};

// One pool block for the control block and the quadrangle; count 1.
Orvin::Utility::C_SharedPtr<C_QuadrangleCollider> MakeQuadrangleCollider(Object::C_Object* owner);

}  // namespace Game::Collision
