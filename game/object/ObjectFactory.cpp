#include "game/object/ObjectFactory.h"

#include "engine/utility/SharedPtr.h"
#include "game/object/ScriptObject.h"
#include "game/scene/SceneManager.h"

namespace Game::Object::Factory {

namespace {

// The new object of the kind with its drawer, or none.
Orvin::Utility::C_SharedPtr<C_Object> MakeObject(eCreateGameObjectType type) {
    switch (type) {
        case SCRIPT_OBJ:
            return MakeScriptObject();
        case PLAYER:
        case ENEMY:
        case SPRITE_3D_OBJ:
        case SPRITE_2D_OBJ:
        case PARTICLE_SPRITE_3D_OBJ:
        case SPRITE_STUDIO_OBJ:
            break;
    }
    return Orvin::Utility::C_SharedPtr<C_Object>();
}

}  // namespace

ObjectHandle CreateGameObject(eCreateGameObjectType type, float update_priority, float draw_priority) {
    // The scene is looked for first, so that nothing is made (no player set-up
    // runs its Lua) for an object that no scene would hold.
    Scene::C_SceneManager* manager = Scene::g_scene_manager_ptr;
    Scene::C_BaseScene* scene = manager != nullptr ? manager->GetTopScene() : nullptr;
    if (scene == nullptr) return 0;
    const Orvin::Utility::C_SharedPtr<C_Object> object = MakeObject(type);
    if (object.IsEmpty()) return 0;
    scene->GetTaskManager().AddTask(object, update_priority, draw_priority);
    return object->GetHandle();
}

}  // namespace Game::Object::Factory
