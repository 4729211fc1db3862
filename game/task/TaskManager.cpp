#include "game/task/TaskManager.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

#include "game/message/MessageManager.h"
#include "game/state/StateMachine.h"
#include "game/task/TaskPrefetch.h"

namespace Game::Task {

namespace {

void UnregisterIfNamed(const C_Task::ObjectPtr& object) {
    if (!object->m_id.empty()) Message::C_MessageManager::GetInstance().UnregisterObject(object);
}

void UnregisterNamed(const TaskList& tasks) {
    for (const TaskPtr& task : tasks) UnregisterIfNamed(task->m_object);
}

// Stable merge sort of the indexes `order` by priority, larger first, through
// `buffer`.
void SortIndexes(Orvin::Vector<std::uint32_t>& order, Orvin::Vector<std::uint32_t>& buffer,
                 const Orvin::Vector<float>& priorities) {
    const auto larger_first = [&priorities](std::uint32_t a, std::uint32_t b) { return priorities[a] > priorities[b]; };
    const std::size_t count = order.size();
    buffer.resize(count);
    std::uint32_t* from = order.data();
    std::uint32_t* to = buffer.data();
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t low = 0; low < count; low += 2 * width) {
            const std::size_t middle = std::min(low + width, count);
            const std::size_t high = std::min(low + 2 * width, count);
            // Equal ones are taken from the left run first: the sort is stable.
            std::merge(from + low, from + middle, from + middle, from + high, to + low, larger_first);
        }
        std::swap(from, to);
    }
    if (from != order.data()) std::copy(from, from + count, order.data());
}

// Versions are drawn from one counter for all task managers, so that one
// number never names two different lists.
std::uint64_t g_last_task_list_version = 0;

}  // namespace

C_TaskManager::~C_TaskManager() {
    m_pending_tasks.clear();
    m_tasks.clear();
}

void C_TaskManager::AddTask(const ObjectPtr& object, float update_priority, float draw_priority) {
    m_pending_tasks.push_back(Orvin::Utility::MakeShared<C_Task>(object, update_priority, draw_priority));
}

void C_TaskManager::NoteListChanged() { m_version = ++g_last_task_list_version; }

void C_TaskManager::TakeInPendingTasks() {
    if (m_pending_tasks.empty()) return;
    NoteListChanged();
    for (TaskPtr& task : m_pending_tasks) {
        m_entries.m_objects.push_back(task->m_object.Get());
        m_entries.m_threads.push_back(task->m_object->m_state_machine.GetThread());
        m_entries.m_update_priorities.push_back(task->m_update_priority);
        m_entries.m_draw_priorities.push_back(task->m_draw_priority);
        m_tasks.push_back(std::move(task));
    }
    m_pending_tasks.clear();
}

// Stable, larger first; a list already in order costs one pass over the
// priorities and nothing moves.
void C_TaskManager::SortBy(const Orvin::Vector<float>& priorities) {
    if (std::is_sorted(priorities.begin(), priorities.end(), std::greater<float>())) return;
    NoteListChanged();
    const std::size_t count = m_tasks.size();
    m_order.resize(count);
    for (std::size_t i = 0; i < count; ++i) m_order[i] = static_cast<std::uint32_t>(i);
    SortIndexes(m_order, m_order_buffer, priorities);
    m_sorted_tasks.clear();
    m_sorted_entries.m_objects.clear();
    m_sorted_entries.m_threads.clear();
    m_sorted_entries.m_update_priorities.clear();
    m_sorted_entries.m_draw_priorities.clear();
    for (const std::uint32_t from : m_order) {
        m_sorted_tasks.push_back(std::move(m_tasks[from]));
        m_sorted_entries.m_objects.push_back(m_entries.m_objects[from]);
        m_sorted_entries.m_threads.push_back(m_entries.m_threads[from]);
        m_sorted_entries.m_update_priorities.push_back(m_entries.m_update_priorities[from]);
        m_sorted_entries.m_draw_priorities.push_back(m_entries.m_draw_priorities[from]);
    }
    m_tasks.swap(m_sorted_tasks);
    m_sorted_tasks.clear();  // only emptied entries are left in it
    std::swap(m_entries, m_sorted_entries);
}

void C_TaskManager::KeepFirst(std::size_t count) {
    if (count != m_tasks.size()) NoteListChanged();
    m_tasks.resize(count);
    m_entries.m_objects.resize(count);
    m_entries.m_threads.resize(count);
    m_entries.m_update_priorities.resize(count);
    m_entries.m_draw_priorities.resize(count);
}

void C_TaskManager::Update() {
    const std::uint64_t thread_changes = State::GetThreadChangeCount();
    const bool read_threads = thread_changes != m_threads_read_at;
    TakeInPendingTasks();
    if (m_sort_update) SortBy(m_entries.m_update_priorities);
    // The live tasks close up behind the walk, keeping their order; a dropped
    // task is let go of at its turn, as its object's update ends. The task
    // list holds every object through the walk: nothing takes tasks out of it
    // meanwhile (tasks added go to the pending list).
    TaskObjectList& objects = m_entries.m_objects;
    TaskThreadList& threads = m_entries.m_threads;
    const std::size_t count = m_tasks.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        PrefetchUpdateAhead(objects, threads, i);
        Object::C_Object* object = objects[i];
        object->Update();
        ++object->m_existence_frame;
        if (object->m_is_existence) {
            // For the next frame's prefetch. Read from the object only when a
            // thread may have changed: for an object without a state, that is
            // a line the update would not otherwise touch.
            if (read_threads) {
                threads[kept] = object->m_state_machine.GetThread();
            } else if (kept != i) {
                threads[kept] = threads[i];
            }
            if (kept != i) {
                m_tasks[kept] = std::move(m_tasks[i]);
                objects[kept] = objects[i];
                m_entries.m_update_priorities[kept] = m_entries.m_update_priorities[i];
                m_entries.m_draw_priorities[kept] = m_entries.m_draw_priorities[i];
            }
            ++kept;
            continue;
        }
        UnregisterIfNamed(m_tasks[i]->m_object);
        m_tasks[i].Reset();
    }
    KeepFirst(kept);
    // A change during this walk, to an object already passed, is seen next frame.
    if (read_threads) m_threads_read_at = thread_changes;
    if (m_collision_world != nullptr) m_collision_world->RunCollisionPass(m_tasks, m_entries.m_objects, m_version);
}

void C_TaskManager::Draw() {
    if (m_collision_world != nullptr) m_collision_world->DebugDraw(m_tasks);
    if (m_sort_draw) SortBy(m_entries.m_draw_priorities);
    const TaskObjectList& objects = m_entries.m_objects;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        PrefetchObjectsAhead(objects, i);
        objects[i]->Draw();
    }
}

void C_TaskManager::RemoveAllTasks() {
    // The pending ones too: a named object added this frame would otherwise
    // stay registered, and alive, after its scene is gone.
    UnregisterNamed(m_tasks);
    UnregisterNamed(m_pending_tasks);
    m_tasks.clear();
    m_pending_tasks.clear();
    KeepFirst(0);
    NoteListChanged();
}

}  // namespace Game::Task
