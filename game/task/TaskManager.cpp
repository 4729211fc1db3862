#include "game/task/TaskManager.h"

#include <algorithm>

#include "game/message/MessageManager.h"

namespace Game::Task {

namespace {

void UnregisterIfNamed(const C_Task::ObjectPtr& object) {
    if (!object->m_id.empty()) Message::C_MessageManager::GetInstance().UnregisterObject(object);
}

void UnregisterNamed(const TaskList& tasks) {
    for (const TaskPtr& task : tasks) UnregisterIfNamed(task->m_object);
}

// Stable, larger first; a list already in order costs one pass.
template <class Key>
void SortByPriority(TaskList& tasks, Key key) {
    const auto larger_first = [key](const TaskPtr& a, const TaskPtr& b) { return key(*a) > key(*b); };
    if (!std::is_sorted(tasks.begin(), tasks.end(), larger_first)) tasks.sort(larger_first);
}

}  // namespace

C_TaskManager::~C_TaskManager() {
    m_pending_tasks.clear();
    m_tasks.clear();
}

void C_TaskManager::AddTask(const ObjectPtr& object, float update_priority, float draw_priority) {
    m_pending_tasks.push_back(Orvin::Utility::MakeShared<C_Task>(object, update_priority, draw_priority));
}

void C_TaskManager::Update() {
    m_tasks.splice(m_tasks.end(), m_pending_tasks);
    if (m_sort_update) SortByPriority(m_tasks, [](const C_Task& task) { return task.m_update_priority; });
    for (auto at = m_tasks.begin(); at != m_tasks.end();) {
        // Held through the update: the object may be let go of elsewhere meanwhile.
        const ObjectPtr object = (*at)->m_object;
        object->Update();
        ++object->m_existence_frame;
        if (object->m_is_existence) {
            ++at;
            continue;
        }
        UnregisterIfNamed(object);
        at = m_tasks.erase(at);
    }
    if (m_collision_world != nullptr) m_collision_world->RunCollisionPass(m_tasks);
}

void C_TaskManager::Draw() {
    if (m_collision_world != nullptr) m_collision_world->DebugDraw(m_tasks);
    if (m_sort_draw) SortByPriority(m_tasks, [](const C_Task& task) { return task.m_draw_priority; });
    for (const TaskPtr& task : m_tasks) task->m_object->Draw();
}

void C_TaskManager::RemoveAllTasks() {
    // The pending ones too: a named object added this frame would otherwise
    // stay registered, and alive, after its scene is gone.
    UnregisterNamed(m_tasks);
    UnregisterNamed(m_pending_tasks);
    m_tasks.clear();
    m_pending_tasks.clear();
}

}  // namespace Game::Task
