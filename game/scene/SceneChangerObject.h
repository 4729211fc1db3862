#pragma once

#include "engine/utility/SharedPtr.h"
#include "game/object/Object.h"

namespace Game::Scene {
class C_SceneManager;
}

namespace Game::Object {

// "SceneChanger": turns the scene messages that scripts and scenes send it into
// requests on the scene manager. A text is matched whole and case-sensitively;
// an unknown text is ignored.
class C_SceneChangerObject : public C_Object {
    TALVIRA_RTTI(C_SceneChangerObject, C_Object)

public:
    explicit C_SceneChangerObject(Scene::C_SceneManager* scene_manager);

    void Update() override {}
    void Draw() override {}
    void MessageProcess(const Orvin::String& from, eType type, const Orvin::String& message) override;

    // Not owned.
    Scene::C_SceneManager* m_scene_manager;
};

// One pool block for the control block and the object; count 1.
Orvin::Utility::C_SharedPtr<C_SceneChangerObject> MakeSceneChangerObject(Scene::C_SceneManager* scene_manager);

}  // namespace Game::Object
