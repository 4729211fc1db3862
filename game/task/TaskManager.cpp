#include "game/task/TaskManager.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "game/message/MessageManager.h"
#include "game/task/TaskPrefetch.h"

namespace Game::Task {

namespace {

void UnregisterIfNamed(const C_Task::ObjectPtr& object) {
    if (!object->m_id.empty()) Message::C_MessageManager::GetInstance().UnregisterObject(object);
}

void UnregisterNamed(const TaskList& tasks) {
    for (const TaskPtr& task : tasks) UnregisterIfNamed(task->m_object);
}

// Stable merge sort, larger first, through `buffer`; a list already in order
// costs one pass and nothing moves.
template <class Key>
void SortByPriority(TaskList& tasks, TaskList& buffer, Key key) {
    const auto larger_first = [key](const TaskPtr& a, const TaskPtr& b) { return key(*a) > key(*b); };
    if (std::is_sorted(tasks.begin(), tasks.end(), larger_first)) return;
    const std::size_t count = tasks.size();
    buffer.resize(count);
    TaskPtr* from = tasks.data();
    TaskPtr* to = buffer.data();
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t low = 0; low < count; low += 2 * width) {
            const std::size_t middle = std::min(low + width, count);
            const std::size_t high = std::min(low + 2 * width, count);
            // Equal ones are taken from the left run first: the sort is stable.
            std::merge(std::make_move_iterator(from + low), std::make_move_iterator(from + middle),
                       std::make_move_iterator(from + middle), std::make_move_iterator(from + high), to + low,
                       larger_first);
        }
        std::swap(from, to);
    }
    if (from != tasks.data()) std::move(from, from + count, tasks.data());
    buffer.clear();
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
    m_tasks.insert(m_tasks.end(), std::make_move_iterator(m_pending_tasks.begin()),
                   std::make_move_iterator(m_pending_tasks.end()));
    m_pending_tasks.clear();
    if (m_sort_update) {
        SortByPriority(m_tasks, m_sort_buffer, [](const C_Task& task) { return task.m_update_priority; });
    }
    // The live tasks close up behind the walk, keeping their order; a dropped
    // task is let go of at its turn, as its object's update ends.
    const std::size_t count = m_tasks.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        PrefetchTasksAhead(m_tasks, i);
        // Held through the update: the object may be let go of elsewhere meanwhile.
        const ObjectPtr object = m_tasks[i]->m_object;
        object->Update();
        ++object->m_existence_frame;
        if (object->m_is_existence) {
            if (kept != i) m_tasks[kept] = std::move(m_tasks[i]);
            ++kept;
            continue;
        }
        UnregisterIfNamed(object);
        m_tasks[i].Reset();
    }
    m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(kept), m_tasks.end());
    if (m_collision_world != nullptr) m_collision_world->RunCollisionPass(m_tasks);
}

void C_TaskManager::Draw() {
    if (m_collision_world != nullptr) m_collision_world->DebugDraw(m_tasks);
    if (m_sort_draw) SortByPriority(m_tasks, m_sort_buffer, [](const C_Task& task) { return task.m_draw_priority; });
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        PrefetchTasksAhead(m_tasks, i);
        m_tasks[i]->m_object->Draw();
    }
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
