/*
 * Tests and resolves contacts of an axis-aligned box that follows its owner. Hit tests, bounds and
 * the debug outline all start from the same world rectangle, computed afresh from the owner on
 * each call. Resolving reaches the other collider through double dispatch, and between two boxes
 * the owners' types choose the response.
 */
#include "game/collision/Box2DCollider.h"

#include "game/collision/ColliderOutline.h"
#include "game/collision/Intersection.h"
#include "game/collision/Physics.h"
#include "game/collision/QuadrangleCollider.h"
#include "game/object/Object.h"

namespace Game::Collision {

using Object::eType;

C_Box2DCollider::C_Box2DCollider(Object::C_Object* owner) : C_Collider2D(owner) {}

bool C_Box2DCollider::IsHit(C_BaseCollider& other) { return other.IsHitBox2D(*this); }

bool C_Box2DCollider::IsHitQuadrangle(C_QuadrangleCollider& quadrangle) {
    return IsIntersect(GetWorldRect(), quadrangle.GetWorldQuadrangle());
}

bool C_Box2DCollider::IsHitBox2D(C_Box2DCollider& box) { return IsIntersect(GetWorldRect(), box.GetWorldRect()); }

// The roles swap here: inside ResolveBox2D the other box is this object, and this one arrives as
// the argument.
void C_Box2DCollider::Resolve(C_BaseCollider& other) { other.ResolveBox2D(*this); }

// A box has no response to a quadrangle, though the two can still be tested for a hit.
void C_Box2DCollider::ResolveQuadrangle(C_QuadrangleCollider&) {}

// Either box may have started the call, so each pairing is handled in both orders. Pairs not
// listed, such as two enemies, are left alone.
void C_Box2DCollider::ResolveBox2D(C_Box2DCollider& box) {
    if (m_owner == nullptr || box.m_owner == nullptr) return;
    const eType mine = m_owner->m_type;
    const eType theirs = box.m_owner->m_type;
    // The player's box always goes first to the push-apart, the moving box
    // first to the push-out.
    if (mine == Object::PLAYER && theirs == Object::ENEMY) {
        PushApartHorizontally(*this, box);
    } else if (mine == Object::ENEMY && theirs == Object::PLAYER) {
        PushApartHorizontally(box, *this);
    } else if ((mine == Object::PLAYER || mine == Object::ENEMY) && theirs == Object::OBSTACLE) {
        PushOutOfSolid(*this, box);
    } else if (mine == Object::OBSTACLE && (theirs == Object::PLAYER || theirs == Object::ENEMY)) {
        PushOutOfSolid(box, *this);
    } else if (mine == Object::OBSTACLE && theirs == Object::ENEMY_OBJECT) {
        // Only the ground flag is set; the object's position is not touched here.
        box.m_owner->m_is_ground = true;
    } else if (mine == Object::ENEMY_OBJECT && theirs == Object::OBSTACLE) {
        m_owner->m_is_ground = true;
    }
}

S_CollisionRect C_Box2DCollider::GetBoundingRect() const { return GetWorldRect(); }

S_CollisionRect C_Box2DCollider::GetWorldRect() const {
    // Without an owner the local rectangle already counts as the world one.
    if (m_owner == nullptr) return m_rect;
    const Object::C_Object::Vector3 p = m_owner->GetGlobalPosition();
    const Object::C_Object::Vector3 s = m_owner->GetGlobalScale();
    // Scaling comes before the move, so the owner's position does not get scaled: x from -1 to 1
    // with scale 2 and position 10 becomes 8 to 12.
    return S_CollisionRect{m_rect.m_min_x * s.m_x + p.m_x, m_rect.m_min_y * s.m_y + p.m_y,
                           m_rect.m_max_x * s.m_x + p.m_x, m_rect.m_max_y * s.m_y + p.m_y};
}

void C_Box2DCollider::DebugDraw(Orvin::Draw::C_PrimitiveDrawer& drawer, const Orvin::Math::S_Matrix4x4& view,
                                const Orvin::Math::S_Matrix4x4& projection) {
    DrawOutline(drawer, view, projection, MakeOutline(GetWorldRect(), m_debug_depth, S_OutlineColour{0, 1, 0, 1}));
}

Orvin::Utility::C_SharedPtr<C_Box2DCollider> MakeBox2DCollider(Object::C_Object* owner) {
    return Orvin::Utility::MakeShared<C_Box2DCollider>(owner);
}

}  // namespace Game::Collision
