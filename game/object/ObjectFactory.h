#pragma once

#include <cstdint>

#include "engine/utility/SharedPtr.h"
#include "game/object/Object.h"

namespace Game::Task {
class C_TaskManager;
}

namespace Game::Object {

class C_ScriptObject;
class C_SpriteDrawObject;

// One pool block for the control block and the object, made with its default
// constructor; count 1 on return.
Orvin::Utility::C_SharedPtr<C_ScriptObject> MakeScriptObject();
Orvin::Utility::C_SharedPtr<C_SpriteDrawObject> MakeSpriteDrawObject();

}  // namespace Game::Object

namespace Game::Object::Factory {

// The kinds of object the scripts make ("CreateGameObjectType").
enum eCreateGameObjectType : std::int32_t {
    PLAYER = 0,
    ENEMY = 1,
    SPRITE_3D_OBJ = 2,
    SPRITE_2D_OBJ = 3,
    PARTICLE_SPRITE_3D_OBJ = 4,
    SPRITE_STUDIO_OBJ = 5,
    SCRIPT_OBJ = 6,
};

// Makes an object of the kind with its drawer and adds it as a task of the scene
// on top of the stack; it joins at that task manager's next update. The new
// object's handle, or 0 when nothing was made: a value outside the kinds, or no
// scene to hold it (no scene manager, or an empty stack, as while the first
// script files run).
ObjectHandle CreateGameObject(eCreateGameObjectType type, float update_priority, float draw_priority);

// The task manager of the scene on top of the stack, which takes every object
// the scripts make; null while there is no scene manager or no scene.
Task::C_TaskManager* GetTopTaskManager();

}  // namespace Game::Object::Factory
