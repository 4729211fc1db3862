#include "game/scene/SceneManager.h"

#include <algorithm>

#include "game/scene/RootScene.h"

namespace Game::Scene {

SceneManagerHandle g_scene_manager;
C_SceneManager* g_scene_manager_ptr = nullptr;

namespace {

constexpr std::size_t kReservedScenes = 4;
constexpr int kInitializeFailed = 2;

}  // namespace

void C_SceneManager::QueueRequest(const SceneHandle& scene, eSceneRequest type, bool update_below,
                                  bool draw_below) {
    S_SceneRequest request;
    request.m_scene = scene;
    request.m_type = type;
    request.m_update_below = update_below;
    request.m_draw_below = draw_below;
    m_requests.push_back(request);
}

// A push or change without a scene is refused here: applied, it would put an
// empty handle on the stack.
void C_SceneManager::PushScene(const SceneHandle& scene, bool update_below, bool draw_below) {
    if (scene) QueueRequest(scene, SCENE_REQUEST_PUSH, update_below, draw_below);
}

void C_SceneManager::PopScene() { QueueRequest(SceneHandle(), SCENE_REQUEST_POP, false, false); }

void C_SceneManager::ChangeScene(const SceneHandle& scene) {
    if (scene) QueueRequest(scene, SCENE_REQUEST_CHANGE, false, false);
}

void C_SceneManager::DropQueuedPushes(bool (*is_dropped)(const C_BaseScene& scene)) {
    const auto dropped = [is_dropped](const S_SceneRequest& request) {
        return request.m_type == SCENE_REQUEST_PUSH && request.m_scene && is_dropped(*request.m_scene);
    };
    m_requests.erase(std::remove_if(m_requests.begin(), m_requests.end(), dropped), m_requests.end());
}

bool C_SceneManager::PushRootScene(C_BaseScene* scene) {
    if (m_stack.capacity() < kReservedScenes) m_stack.reserve(kReservedScenes);
    scene->m_scene_manager = this;
    m_stack.push_back(Orvin::Utility::MakeSharedWithDeleter<C_BaseScene, Orvin::Utility::S_DefaultDeleter<C_BaseScene>>(
        scene, Orvin::Utility::S_DefaultDeleter<C_BaseScene>()));
    return scene->Initialize();
}

// Applies the queue front to back, including requests that the scenes being
// initialised add behind it. A scene that fails to start stops the pass; its
// request stays queued and the scene stays on the stack to be finalised at the end.
bool C_SceneManager::ProcessRequests() {
    while (!m_requests.empty()) {
        // A copy: Initialize may queue further requests behind this one.
        const S_SceneRequest request = m_requests.front();
        switch (request.m_type) {
            case SCENE_REQUEST_PUSH: {
                if (!m_stack.empty()) {
                    m_stack.back()->m_update_enabled = request.m_update_below;
                    m_stack.back()->m_draw_enabled = request.m_draw_below;
                }
                request.m_scene->m_scene_manager = this;
                m_stack.push_back(request.m_scene);
                if (!request.m_scene->Initialize()) return false;
                break;
            }
            case SCENE_REQUEST_POP: {
                // The root scene is never popped.
                if (m_stack.size() > 1) {
                    m_stack.back()->Finalize();
                    m_stack.pop_back();
                    m_stack.back()->m_update_enabled = true;
                    m_stack.back()->m_draw_enabled = true;
                }
                break;
            }
            case SCENE_REQUEST_CHANGE: {
                request.m_scene->m_scene_manager = this;
                // The root scene is never replaced: finalising it would end the
                // game's services under the new scene. Above the root alone the
                // change stacks the new scene and the root keeps its flags.
                if (m_stack.size() > 1) {
                    m_stack.back()->Finalize();
                    m_stack.pop_back();
                }
                m_stack.push_back(request.m_scene);
                if (!request.m_scene->Initialize()) return false;
                break;
            }
            default:
                break;
        }
        m_requests.pop_front();
    }
    return true;
}

int C_SceneManager::Update() {
    if (!ProcessRequests()) return kInitializeFailed;
    if (m_drawer_set != nullptr) m_drawer_set->ResetTextCount();
    for (std::size_t i = m_stack.size(); i-- > 0;) {
        C_BaseScene* scene = m_stack[i].Get();
        if (!scene->m_update_enabled) continue;
        const int result = scene->Update();
        if (result != 0) return result;
    }
    return 0;
}

void C_SceneManager::Draw() {
    if (m_drawer_set != nullptr) m_drawer_set->BeginFrame();
    for (std::size_t i = m_stack.size(); i-- > 0;) {
        C_BaseScene* scene = m_stack[i].Get();
        if (scene->m_draw_enabled) scene->Draw();
    }
    if (m_drawer_set != nullptr) m_drawer_set->FlushFrame();
}

void C_SceneManager::Finalize() {
    for (std::size_t i = m_stack.size(); i-- > 0;) {
        m_stack[i]->Finalize();
        m_stack[i].Reset();
    }
    m_requests.clear();
    m_stack.clear();
}

void InitializeGame() {
    C_SceneManager* manager = Orvin::Memory::NewInPool<C_SceneManager>();
    g_scene_manager.Reset(manager);
    // Before the root starts: its start hands the drawers' passes to the
    // manager through this address, which must not still name a manager that
    // a second start has just deleted.
    g_scene_manager_ptr = manager;
    manager->PushRootScene(Orvin::Memory::NewInPool<C_RootScene>());
}

void FinalizeGame() {
    if (g_scene_manager) {
        g_scene_manager->Finalize();
        g_scene_manager.Reset();
    }
    g_scene_manager_ptr = nullptr;
}

}  // namespace Game::Scene
