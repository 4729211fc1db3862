#include "game/scene/SceneChangerObject.h"

#include "game/scene/GameScene.h"
#include "game/scene/SceneManager.h"
#include "game/scene/ScreenScenes.h"

namespace Game::Object {

namespace {

using Scene::C_SceneManager;

// A cut-in or pause covers the scene below: drawn, not updated.
constexpr bool kUpdateBelow = false;
constexpr bool kDrawBelow = true;

// The stage nearest the top of the stack, or null.
Scene::C_GameScene* TopStage(const C_SceneManager& manager) {
    for (std::size_t i = manager.GetSceneCount(); i-- > 0;) {
        if (auto* stage = dynamic_cast<Scene::C_GameScene*>(manager.GetScene(i))) return stage;
    }
    return nullptr;
}

bool IsPauseScene(const Scene::C_BaseScene& scene) {
    return dynamic_cast<const Scene::C_PauseScene*>(&scene) != nullptr;
}

// An end banner closes the play of the stage it covers. The stage looks for
// the pause key before its script sends the end word, so a pause asked for in
// that same update arrives just ahead of the word and is still queued: it is
// taken back, or it would open over the ended stage once the banner has gone.
void PushCutin(C_SceneManager& manager, Scene::eCutinKind kind) {
    if (Scene::C_GameScene* stage = TopStage(manager)) stage->EndPlay();
    manager.DropQueuedPushes(&IsPauseScene);
    manager.PushScene(Scene::MakeCutinScene(kind), kUpdateBelow, kDrawBelow);
}

struct S_SceneWord {
    const char* m_text;
    void (*m_request)(C_SceneManager& manager);
};

// Matched in this order; the first whole match decides.
const S_SceneWord kSceneWords[] = {
    {"GAME_OVER", [](C_SceneManager& m) { PushCutin(m, Scene::CUTIN_GAME_OVER); }},
    {"GAME_CLEAR", [](C_SceneManager& m) { PushCutin(m, Scene::CUTIN_GAME_CLEAR); }},
    {"TIME_UP", [](C_SceneManager& m) { PushCutin(m, Scene::CUTIN_TIME_UP); }},
    {"RESULT", [](C_SceneManager& m) { m.ChangeScene(Scene::MakeResultScene()); }},
    {"GAME", [](C_SceneManager& m) { m.ChangeScene(Scene::MakeGameScene()); }},
    {"MENU", [](C_SceneManager& m) { m.ChangeScene(Scene::MakeMenuScene()); }},
    {"LOGO", [](C_SceneManager& m) { m.ChangeScene(Scene::MakeLogoScene()); }},
    {"PAUSE", [](C_SceneManager& m) { m.PushScene(Scene::MakePauseScene(), kUpdateBelow, kDrawBelow); }},
    {"POP", [](C_SceneManager& m) { m.PopScene(); }},
};

}  // namespace

C_SceneChangerObject::C_SceneChangerObject(Scene::C_SceneManager* scene_manager) : m_scene_manager(scene_manager) {
    m_id = "SceneChanger";
}

void C_SceneChangerObject::MessageProcess(const Orvin::String& /*from*/, eType /*type*/,
                                          const Orvin::String& message) {
    if (m_scene_manager == nullptr) return;
    for (const S_SceneWord& word : kSceneWords) {
        if (message == word.m_text) {
            word.m_request(*m_scene_manager);
            return;
        }
    }
}

Orvin::Utility::C_SharedPtr<C_SceneChangerObject> MakeSceneChangerObject(Scene::C_SceneManager* scene_manager) {
    return Orvin::Utility::MakeShared<C_SceneChangerObject>(scene_manager);
}

}  // namespace Game::Object
