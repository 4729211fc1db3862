#pragma once

#include <cstdint>
#include <deque>

#include "engine/memory/Allocator.h"
#include "engine/utility/Deleter.h"
#include "engine/utility/SharedPtr.h"
#include "engine/utility/UniquePtr.h"
#include "game/scene/BaseScene.h"
#include "game/scene/DrawerSet.h"

namespace Game::Scene {

enum eSceneRequest : std::int32_t {
    SCENE_REQUEST_PUSH = 1,
    SCENE_REQUEST_POP = 2,
    SCENE_REQUEST_CHANGE = 3,
};

struct S_SceneRequest {
    Orvin::Utility::C_SharedPtr<C_BaseScene> m_scene;  // empty for a pop
    eSceneRequest m_type = SCENE_REQUEST_POP;
    bool m_update_below = false;
    bool m_draw_below = false;
};

// The scene stack (root at the bottom) and the queue of requests that change it.
// Requests only take effect at the start of the next Update, so no scene is
// pushed, popped or replaced while scenes are being updated or drawn.
class C_SceneManager {
public:
    C_SceneManager() = default;
    ~C_SceneManager() = default;
    C_SceneManager(const C_SceneManager&) = delete;
    C_SceneManager& operator=(const C_SceneManager&) = delete;

    // The flags become the update and draw flags of the scene below the new one.
    // An empty scene handle queues nothing.
    void PushScene(const Orvin::Utility::C_SharedPtr<C_BaseScene>& scene, bool update_below, bool draw_below);
    void PopScene();
    void ChangeScene(const Orvin::Utility::C_SharedPtr<C_BaseScene>& scene);
    // Takes back the queued pushes of the scenes that is_dropped picks, before
    // they are applied: such a scene is released without being initialised.
    // The other requests keep their order. Called between frames' request
    // passes (by message deliveries), never from inside one.
    void DropQueuedPushes(bool (*is_dropped)(const C_BaseScene& scene));

    // Puts a pool-made scene on the empty stack at once and owns it from then on;
    // returns the scene's Initialize result.
    bool PushRootScene(C_BaseScene* scene);

    // Applies the queued requests, then updates the scenes from the top down.
    // 0 = go on; 2 = a scene failed to start; any other value = a scene's request
    // to end the game.
    int Update();
    // Drawer begin pass, the drawing scenes from the top down, drawer flush pass.
    void Draw();
    // Finalises every scene from the top down and drops what is queued.
    void Finalize();

    // Not owned; null leaves the drawer passes empty.
    void SetDrawerSet(IC_DrawerSet* drawer_set) { m_drawer_set = drawer_set; }
    // Takes the passes off when they are these (an owner going away).
    void ClearDrawerSet(const IC_DrawerSet* drawer_set) {
        if (m_drawer_set == drawer_set) m_drawer_set = nullptr;
    }

    std::size_t GetSceneCount() const { return m_stack.size(); }
    C_BaseScene* GetScene(std::size_t index) const { return m_stack[index].Get(); }
    C_BaseScene* GetTopScene() const { return m_stack.empty() ? nullptr : m_stack.back().Get(); }
    std::size_t GetRequestCount() const { return m_requests.size(); }

private:
    using SceneHandle = Orvin::Utility::C_SharedPtr<C_BaseScene>;

    bool ProcessRequests();
    void QueueRequest(const SceneHandle& scene, eSceneRequest type, bool update_below, bool draw_below);

    Orvin::Vector<SceneHandle> m_stack;
    std::deque<S_SceneRequest, Orvin::Memory::C_Allocator<S_SceneRequest>> m_requests;
    IC_DrawerSet* m_drawer_set = nullptr;
};

using SceneManagerHandle =
    Orvin::Utility::C_UniquePtr<C_SceneManager, Orvin::Utility::S_DefaultDeleter<C_SceneManager>>;

// The owning handle of the one scene manager, and a plain copy of its address.
extern SceneManagerHandle g_scene_manager;
extern C_SceneManager* g_scene_manager_ptr;

// Game start: creates the scene manager and pushes and initialises the root scene.
void InitializeGame();
// Game end: finalises every scene from the top down and destroys the manager.
void FinalizeGame();

}  // namespace Game::Scene
