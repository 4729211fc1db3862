#include "game/object/ObjectFactory.h"

#include "game/global/GlobalDataManager.h"
#include "game/object/Enemy.h"
#include "game/object/Player.h"
#include "game/object/ScriptObject.h"
#include "game/object/SpriteDrawObject.h"
#include "game/scene/SceneManager.h"

namespace Game::Object {

Orvin::Utility::C_SharedPtr<C_ScriptObject> MakeScriptObject() { return Orvin::Utility::MakeShared<C_ScriptObject>(); }

Orvin::Utility::C_SharedPtr<C_SpriteDrawObject> MakeSpriteDrawObject() {
    return Orvin::Utility::MakeShared<C_SpriteDrawObject>();
}

}  // namespace Game::Object

namespace Game::Object::Factory {

namespace {

using ObjectPtr = Orvin::Utility::C_SharedPtr<C_Object>;

// A sprite object drawn by one of the shared drawers; none while the drawers
// are not made (it then draws nothing).
template <class Drawer>
ObjectPtr MakeSprite(Global::C_GlobalDrawers::Owned<Drawer> Global::C_GlobalDrawers::*drawer) {
    const Orvin::Utility::C_SharedPtr<C_SpriteDrawObject> sprite = MakeSpriteDrawObject();
    const Global::C_GlobalDataManager* manager = Global::g_global_data_manager;
    if (manager != nullptr) sprite->m_drawer = (manager->*drawer).Get();
    return sprite;
}

// A SpriteStudio figure drawn through the shared animation drawer; none while
// the drawers are not made (it then queues nothing).
template <class T>
ObjectPtr WithAnimationDrawer(const Orvin::Utility::C_SharedPtr<T>& figure) {
    const Global::C_GlobalDataManager* manager = Global::g_global_data_manager;
    if (manager != nullptr) figure->m_animation_player.SetDrawer(manager->m_animation_drawer.Get());
    return figure;
}

// The new object of the kind with its drawer; none for a value outside the kinds.
ObjectPtr MakeObject(eCreateGameObjectType type) {
    switch (type) {
        case SPRITE_3D_OBJ:
            return MakeSprite(&Global::C_GlobalDrawers::m_sprite_drawer_3d);
        case SPRITE_2D_OBJ:
            return MakeSprite(&Global::C_GlobalDrawers::m_sprite_drawer_2d);
        case PARTICLE_SPRITE_3D_OBJ:
            return MakeSprite(&Global::C_GlobalDrawers::m_particle_drawer);
        case SCRIPT_OBJ:
            return MakeScriptObject();
        case PLAYER:
            return WithAnimationDrawer(MakePlayer());
        case ENEMY:
            return WithAnimationDrawer(MakeEnemy());
        case SPRITE_STUDIO_OBJ:
            return WithAnimationDrawer(MakeSpriteStudioDrawObject());
    }
    return ObjectPtr();
}

}  // namespace

Task::C_TaskManager* GetTopTaskManager() {
    Scene::C_SceneManager* manager = Scene::g_scene_manager_ptr;
    Scene::C_BaseScene* scene = manager != nullptr ? manager->GetTopScene() : nullptr;
    return scene != nullptr ? &scene->GetTaskManager() : nullptr;
}

ObjectHandle CreateGameObject(eCreateGameObjectType type, float update_priority, float draw_priority) {
    // The scene is looked for first, so that nothing is made (no constructor
    // runs its Lua) for an object that no scene would hold.
    Task::C_TaskManager* tasks = GetTopTaskManager();
    if (tasks == nullptr) return 0;
    const ObjectPtr object = MakeObject(type);
    if (object.IsEmpty()) return 0;
    tasks->AddTask(object, update_priority, draw_priority);
    return object->GetHandle();
}

}  // namespace Game::Object::Factory
