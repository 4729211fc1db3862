#pragma once

#include <cstdint>

#include "engine/math/Matrix.h"
#include "engine/memory/Allocator.h"
#include "game/collision/CollisionRect.h"

namespace Orvin::Draw {
class C_PrimitiveDrawer;
}

namespace Game::Object {
class C_Object;
}

namespace Game::Collision {

enum eColliderKind : std::int32_t {
    COLLIDER_KIND_ATTACK = 1,
    COLLIDER_KIND_DEFENSE = 2,
    COLLIDER_KIND_TERRAIN = 3,
};

// Native hit callback: (owner, this collider's name, other owner, other's name).
using CollisionCallback = void (*)(Object::C_Object* owner, const Orvin::String* name, Object::C_Object* other_owner,
                                   const Orvin::String* other_name);

class C_Box2DCollider;
class C_QuadrangleCollider;

// A shape carried by a game object into the collision pass. The shape pair
// is chosen by double dispatch: IsHit and Resolve call the other collider's
// shape-specific operation with this one as argument.
class C_BaseCollider {
public:
    explicit C_BaseCollider(Object::C_Object* owner);
    virtual ~C_BaseCollider() = default;

    virtual bool IsHit(C_BaseCollider& other) = 0;
    virtual bool IsHitQuadrangle(C_QuadrangleCollider& quadrangle) = 0;
    virtual bool IsHitBox2D(C_Box2DCollider& box) = 0;
    virtual void Resolve(C_BaseCollider& other) = 0;
    virtual void ResolveQuadrangle(C_QuadrangleCollider& quadrangle) = 0;
    virtual void ResolveBox2D(C_Box2DCollider& box) = 0;
    virtual S_CollisionRect GetBoundingRect() const = 0;
    virtual void SetCallbackName(const Orvin::String& name);
    virtual void SetCallback(CollisionCallback callback);
    // Appends a four-line outline to the drawer's vertex ring and draws it.
    virtual void DebugDraw(Orvin::Draw::C_PrimitiveDrawer& drawer, const Orvin::Math::S_Matrix4x4& view,
                           const Orvin::Math::S_Matrix4x4& projection) = 0;

    Orvin::String GetName() const { return m_name; }

    // Calls the global Lua function named by m_callback_name with (owner's
    // handle, m_name, other owner's handle, other's m_name). A failing call is
    // caught and the pass goes on; an empty name calls nothing.
    void CallScriptCallback(const C_BaseCollider& other) const;

    Object::C_Object* m_owner = nullptr;
    std::uint32_t m_hit_mask = 1;
    Orvin::String m_callback_name;
    CollisionCallback m_callback = nullptr;
    Orvin::String m_name;
    std::int32_t m_kind = 0;
    float m_debug_depth = 0.0f;
};

// The common base of the concrete 2D shapes.
class C_Collider2D : public C_BaseCollider {
public:
    using C_BaseCollider::C_BaseCollider;
    ~C_Collider2D() override = default;
};

}  // namespace Game::Collision
