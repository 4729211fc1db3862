#pragma once

#include "game/task/TaskManager.h"

namespace Game::Scene {

class C_SceneManager;

// A top-level state of the game held on the scene manager's stack. The manager
// sets the manager pointer and the two flags; a scene only reads them. Each
// scene holds its objects in its own task manager; every scene but the root
// draws by drawing its task manager.
class C_BaseScene {
public:
    C_BaseScene() = default;
    virtual ~C_BaseScene() = default;
    C_BaseScene(const C_BaseScene&) = delete;
    C_BaseScene& operator=(const C_BaseScene&) = delete;

    // Called once, right after the scene was put on the stack; false = cannot start.
    virtual bool Initialize() = 0;
    // One frame: 0 = go on, anything else = end the game.
    virtual int Update() = 0;
    // Queues the scene's drawing into the drawers.
    virtual void Draw() = 0;
    // Called when the scene leaves the stack (pop, change, end of the game).
    virtual void Finalize() = 0;

    C_SceneManager* GetSceneManager() const { return m_scene_manager; }
    bool IsUpdateEnabled() const { return m_update_enabled; }
    bool IsDrawEnabled() const { return m_draw_enabled; }
    Task::C_TaskManager& GetTaskManager() { return m_task_manager; }

private:
    friend class C_SceneManager;

    C_SceneManager* m_scene_manager = nullptr;
    bool m_update_enabled = true;
    bool m_draw_enabled = true;

protected:
    Task::C_TaskManager m_task_manager;
};

}  // namespace Game::Scene
