#include "game/collision/BaseCollider.h"

namespace Game::Collision {

C_BaseCollider::C_BaseCollider(Object::C_Object* owner) : m_owner(owner) {}

void C_BaseCollider::SetCallbackName(const Orvin::String& name) { m_callback_name = name; }

void C_BaseCollider::SetCallback(CollisionCallback callback) { m_callback = callback; }

}  // namespace Game::Collision
