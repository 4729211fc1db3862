#pragma once

#include "game/collision/Quadrangle.h"
#include "game/object/Object.h"

namespace Game::Object {
class C_SpriteStudioDrawObject;
}

namespace Game::Script {

// The named collision part of the object's current frame as a quadrangle of
// (x, y) corners; zeros when the frame has no such part.
Collision::S_Quadrangle CollisionPartQuadrangle(Object::C_SpriteStudioDrawObject& object, const char* name);

// Empties the object's terrain colliders; any game object.
void RemoveAllTerrainColliders(Object::ObjectHandle h);

}  // namespace Game::Script
