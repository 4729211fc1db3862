/*
 * Tests four-cornered areas against other colliders in world space. Hits are found by double
 * dispatch: IsHit hands this quadrangle to the other collider, whose own type then selects the
 * matching overlap test. Those tests, the bounding rect and the debug outline all take their
 * corners from GetWorldQuadrangle, which rebuilds them only when the owner's transform or the
 * local corners have changed. Resolving is dispatched the same way but ends in empty functions, so
 * a quadrangle moves nothing.
 */
#include "game/collision/QuadrangleCollider.h"

#include <cstring>

#include "engine/math/Matrix.h"
#include "game/collision/Box2DCollider.h"
#include "game/collision/ColliderOutline.h"
#include "game/collision/Intersection.h"
#include "game/object/Object.h"

namespace Game::Collision {

namespace {

using Orvin::Math::S_Vector2;
using Orvin::Math::S_Vector3;

S_Vector2<float> Transform(const Orvin::Math::S_Matrix3x3& m, const S_Vector2<float>& corner) {
    // The third component of 1 lets the translation row act on the corner.
    const S_Vector3<float> v = Orvin::Math::TransformVector3(m, S_Vector3<float>(corner.m_x, corner.m_y, 1.0f));
    return S_Vector2<float>(v.m_x, v.m_y);
}

}  // namespace

C_QuadrangleCollider::C_QuadrangleCollider(Object::C_Object* owner) : C_Collider2D(owner) {}

bool C_QuadrangleCollider::IsHit(C_BaseCollider& other) { return other.IsHitQuadrangle(*this); }

bool C_QuadrangleCollider::IsHitQuadrangle(C_QuadrangleCollider& quadrangle) {
    return IsIntersect(GetWorldQuadrangle(), quadrangle.GetWorldQuadrangle());
}

bool C_QuadrangleCollider::IsHitBox2D(C_Box2DCollider& box) {
    return IsIntersect(box.GetWorldRect(), GetWorldQuadrangle());
}

void C_QuadrangleCollider::Resolve(C_BaseCollider& other) { other.ResolveQuadrangle(*this); }

void C_QuadrangleCollider::ResolveQuadrangle(C_QuadrangleCollider&) {}

void C_QuadrangleCollider::ResolveBox2D(C_Box2DCollider&) {}

S_CollisionRect C_QuadrangleCollider::GetBoundingRect() const {
    const S_Quadrangle q = GetWorldQuadrangle();
    // Minimum and maximum are taken per component over all four corners, because after a turn or a
    // negative scale the corner named upper left may be neither the leftmost nor the highest.
    const S_Vector2<float> low =
        Orvin::Math::Min(Orvin::Math::Min(q.m_upper_left, q.m_upper_right), Orvin::Math::Min(q.m_lower_left, q.m_lower_right));
    const S_Vector2<float> high =
        Orvin::Math::Max(Orvin::Math::Max(q.m_upper_left, q.m_upper_right), Orvin::Math::Max(q.m_lower_left, q.m_lower_right));
    return S_CollisionRect{low.m_x, low.m_y, high.m_x, high.m_y};
}

C_QuadrangleCollider::S_Quadrangle C_QuadrangleCollider::GetWorldQuadrangle() const {
    // Without an owner there is no transform, and the local corners serve as world corners.
    if (m_owner == nullptr) return m_quadrangle;
    const Object::C_Object::Vector3 p = m_owner->GetGlobalPosition();
    const Object::C_Object::Vector3 s = m_owner->GetGlobalScale();
    const float inputs[5] = {p.m_x, p.m_y, m_owner->GetGlobalRotation().m_z, s.m_x, s.m_y};
    // Compared as bits: a NaN input is the same input again.
    S_WorldCache& cache = m_world_cache;
    // The local corners are part of the key because m_quadrangle is public and can be changed
    // without the cache being told. A bitwise difference between equal values, such as 0 and -0,
    // only costs a rebuild.
    if (cache.m_is_valid && std::memcmp(cache.m_inputs, inputs, sizeof(inputs)) == 0 &&
        std::memcmp(&cache.m_local, &m_quadrangle, sizeof(m_quadrangle)) == 0) {
        return cache.m_world;
    }
    // The translation row of the transform is the position itself, and the rest
    // does not depend on it: the kept rows with the new position are the same
    // bits as a transform made anew.
    if (!cache.m_is_matrix_valid || std::memcmp(cache.m_matrix_inputs, inputs + 2, sizeof(cache.m_matrix_inputs)) != 0) {
        // Built at position zero, so the kept matrix depends on turn and scale alone. An owner
        // going from (1, 2) to (3, 2) without turning misses the full key above but matches this
        // one, and only the four corner transforms run again.
        cache.m_matrix = Orvin::Math::MakeTransformMatrix2D(S_Vector2<float>(0.0f, 0.0f), inputs[2],
                                                            S_Vector2<float>(inputs[3], inputs[4]));
        std::memcpy(cache.m_matrix_inputs, inputs + 2, sizeof(cache.m_matrix_inputs));
        cache.m_is_matrix_valid = true;
    }
    // Works on a copy, so the position written next does not end up in the kept matrix.
    Orvin::Math::S_Matrix3x3 m = cache.m_matrix;
    m.m_elements[2][0] = inputs[0];
    m.m_elements[2][1] = inputs[1];
    cache.m_world = S_Quadrangle{Transform(m, m_quadrangle.m_upper_left), Transform(m, m_quadrangle.m_upper_right),
                                 Transform(m, m_quadrangle.m_lower_left), Transform(m, m_quadrangle.m_lower_right)};
    // The key is stored together with the corners made from it; updating one without the other
    // would make the check above return stale corners.
    std::memcpy(cache.m_inputs, inputs, sizeof(inputs));
    cache.m_local = m_quadrangle;
    cache.m_is_valid = true;
    return cache.m_world;
}

void C_QuadrangleCollider::DebugDraw(Orvin::Draw::C_PrimitiveDrawer& drawer, const Orvin::Math::S_Matrix4x4& view,
                                     const Orvin::Math::S_Matrix4x4& projection) {
    const S_OutlineColour colour =
        m_kind == COLLIDER_KIND_ATTACK ? S_OutlineColour{1, 0, 0, 1} : S_OutlineColour{0, 0, 1, 1};
    DrawOutline(drawer, view, projection, MakeOutline(GetWorldQuadrangle(), m_debug_depth, colour));
}

Orvin::Utility::C_SharedPtr<C_QuadrangleCollider> MakeQuadrangleCollider(Object::C_Object* owner) {
    return Orvin::Utility::MakeShared<C_QuadrangleCollider>(owner);
}

}  // namespace Game::Collision
