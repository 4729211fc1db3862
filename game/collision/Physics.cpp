/*
 * Moves objects one step at a time and corrects them where their boxes meet. StepObject turns an
 * object's forces into a new position; the collision functions then use the same forces, with the
 * push kept from that step, to work out where both objects came from. What they find goes back
 * into the object as contact flags, ground flag and queued push for its next step. Player and
 * enemy pairs read the player's contact flags, so terrain has to be resolved before them.
 */
#include "game/collision/Physics.h"

#include "game/collision/Box2DCollider.h"
#include "game/object/Object.h"

namespace Game::Collision {

using Vector3 = Object::C_Object::Vector3;
using Orvin::Math::S_Vector2;

Orvin::Math::S_Vector4<float> GravityVector = kDefaultGravity;

namespace {

// What a step moves the object by through its velocities: the external
// influence counts only while it takes part in the step.
Vector3 StepVelocity(const Object::C_Object& object) {
    const Vector3 external = object.m_is_external_influence ? object.m_external_influence : Vector3(0.0f, 0.0f, 0.0f);
    return object.m_input_force + external;
}

}  // namespace

void ResetObjectForces(Object::C_Object& object) {
    object.m_contact_flags = 0;
    if (!object.m_is_reset_force) return;
    object.m_input_force = Vector3(0.0f, 0.0f, 0.0f);
    // Standing on ground drops the gravity gathered so far; in the air it adds up, so a fall from
    // rest under the default gravity goes -0.98, -1.96, -2.94 per step.
    if (object.m_is_ground) object.m_external_influence = Vector3(0.0f, 0.0f, 0.0f);
}

void AddGravity(Object::C_Object& object) {
    if (!object.m_is_gravity_effect || !object.m_is_external_influence) return;
    object.m_external_influence =
        object.m_external_influence + Vector3(GravityVector.m_x, GravityVector.m_y, GravityVector.m_z);
}

void IntegrateObjectMovement(Object::C_Object& object) {
    object.m_local_position = object.m_local_position + (StepVelocity(object) + object.m_push_displacement);
    // PushOutOfSolid needs the push this step applied, after the queue has been emptied for the
    // next pass.
    object.m_last_push_displacement = object.m_push_displacement;
    object.m_push_displacement = Vector3(0.0f, 0.0f, 0.0f);
}

void StepObject(Object::C_Object& object, bool with_gravity) {
    ResetObjectForces(object);
    object.m_state_machine.Update();
    if (with_gravity) AddGravity(object);
    IntegrateObjectMovement(object);
    // Cleared only after the force reset and the scripts could read it; PushOutOfSolid sets it
    // again while the object still lands on something.
    object.m_is_ground = false;
}

void PushOutOfSolid(C_Box2DCollider& mover, C_Box2DCollider& solid) {
    Object::C_Object* m = mover.m_owner;
    Object::C_Object* s = solid.m_owner;
    if (m == nullptr || s == nullptr) return;
    const Vector3 dm = StepVelocity(*m) + m->m_last_push_displacement;
    const Vector3 ds = StepVelocity(*s) + s->m_last_push_displacement;
    const S_PushOut out = ComputePushOut(mover.GetWorldRect(), solid.GetWorldRect(), S_Vector2<float>(dm.m_x, dm.m_y),
                                         S_Vector2<float>(ds.m_x, ds.m_y));
    m->m_contact_flags |= out.m_contact;
    if (out.m_contact == CONTACT_FLAG_GROUND) m->m_is_ground = true;
    m->m_local_position = m->m_local_position + Vector3(out.m_move_x, out.m_move_y, 0.0f);
}

void PushApartHorizontally(C_Box2DCollider& player, C_Box2DCollider& enemy) {
    Object::C_Object* p = player.m_owner;
    Object::C_Object* e = enemy.m_owner;
    if (p == nullptr || e == nullptr) return;
    const S_PushApart apart = ComputePushApart(player.GetWorldRect(), enemy.GetWorldRect(), StepVelocity(*p).m_x,
                                               StepVelocity(*e).m_x, p->m_contact_flags);
    if (apart.m_is_blocked) {
        e->m_push_displacement = Vector3(-kPushApartShare * apart.m_distance, 0.0f, 0.0f);
        return;
    }
    p->m_push_displacement = Vector3(kPushApartShare * apart.m_distance, 0.0f, 0.0f);
    // The player now gives way to one side, so an enemy met later on that side finds the player
    // blocked and is moved itself.
    p->m_contact_flags |= apart.m_distance < 0.0f ? CONTACT_FLAG_RIGHT : CONTACT_FLAG_LEFT;
}

}  // namespace Game::Collision
