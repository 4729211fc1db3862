/*
 * Holds what colliders of every shape share: storing the callbacks and reporting a hit to Lua by
 * the owners' handles and the colliders' names.
 */
#include "game/collision/BaseCollider.h"

#include "game/object/Object.h"
#include "game/state/LuaCall.h"

namespace Game::Collision {

C_BaseCollider::C_BaseCollider(Object::C_Object* owner) : m_owner(owner) {}

void C_BaseCollider::SetCallbackName(const Orvin::String& name) { m_callback_name = name; }

void C_BaseCollider::SetCallback(CollisionCallback callback) { m_callback = callback; }

void C_BaseCollider::CallScriptCallback(const C_BaseCollider& other) const {
    if (m_callback_name.empty()) return;
    const Object::ObjectHandle owner = m_owner != nullptr ? m_owner->GetHandle() : 0;
    const Object::ObjectHandle other_owner = other.m_owner != nullptr ? other.m_owner->GetHandle() : 0;
    // This collider's pair goes first, so the script sees the hit from its side; handle 0 stands
    // for a missing owner.
    State::CallLuaFunction(State::GetMainLuaState(), m_callback_name.c_str(), owner, m_name, other_owner, other.m_name);
}

}  // namespace Game::Collision
