#pragma once

#include "engine/math/Vector.h"
#include "game/collision/PushOut.h"

namespace Game::Object {
class C_Object;
}

namespace Game::Collision {

class C_Box2DCollider;

// The process-wide gravity, added once per step; x, y and z are used.
extern Orvin::Math::S_Vector4<float> GravityVector;

// Gravity until the first stage sets its own.
constexpr Orvin::Math::S_Vector4<float> kDefaultGravity{0.0f, -0.98f, 0.0f, 10.0f};

// The parts of a moving object's step.
void ResetObjectForces(Object::C_Object& object);
// Only while both the gravity effect and the external influence are on.
void AddGravity(Object::C_Object& object);
void IntegrateObjectMovement(Object::C_Object& object);

// The whole step: ResetObjectForces, the state machine (the scripts run),
// AddGravity for classes that fall, IntegrateObjectMovement, and the ground
// flag cleared. The contact flags of the last pass are gone before the scripts
// run; the ground flag is still theirs to read.
void StepObject(Object::C_Object& object, bool with_gravity);

// Puts the mover (a PLAYER's or ENEMY's box) back outside the OBSTACLE's box
// at once, so that later pairs of the same pass see the corrected position.
void PushOutOfSolid(C_Box2DCollider& mover, C_Box2DCollider& solid);

// Queues a horizontal displacement for the player, or for the enemy when a
// wall on that side blocks the player; it takes effect in the next step.
void PushApartHorizontally(C_Box2DCollider& player, C_Box2DCollider& enemy);

}  // namespace Game::Collision
