#pragma once

#include "game/task/CollisionPass.h"
#include "game/task/Task.h"

#include <cstdint>

namespace Game::Task {

// A scene's objects as tasks. Tasks added during a frame join at the next
// Update; each Update and each Draw reorders the one task list by its priority,
// larger first, keeping the order of equal ones (so ties update in the order
// the last draw left). Objects whose existence flag is off after their update
// are dropped, and unregistered from the message manager when they have an id.
class C_TaskManager {
public:
    using ObjectPtr = C_Task::ObjectPtr;

    C_TaskManager() = default;
    // Lets go of the tasks without unregistering anything.
    virtual ~C_TaskManager();
    C_TaskManager(const C_TaskManager&) = delete;
    C_TaskManager& operator=(const C_TaskManager&) = delete;

    void AddTask(const ObjectPtr& object, float update_priority, float draw_priority);

    // Takes in the added tasks, sorts, updates every object, drops the dead
    // ones, then runs the collision pass when the scene has a collision world.
    virtual void Update();
    // The collision world's debug drawing, then every object's Draw in draw order.
    virtual void Draw();

    // Unregisters the named objects of both lists from the message manager and
    // lets go of every task.
    void RemoveAllTasks();

    // Not owned; null (the default) means no collision pass.
    void SetCollisionWorld(IC_CollisionPass* world) { m_collision_world = world; }
    IC_CollisionPass* GetCollisionWorld() const { return m_collision_world; }

    const TaskList& GetTasks() const { return m_tasks; }
    std::size_t GetPendingTaskCount() const { return m_pending_tasks.size(); }

private:
    // What the walks and the sorts read of each task, entry for entry with
    // m_tasks: reading it needs no visit to the task blocks.
    struct S_Entries {
        TaskObjectList m_objects;
        TaskThreadList m_threads;
        Orvin::Vector<float> m_update_priorities;
        Orvin::Vector<float> m_draw_priorities;
    };

    void TakeInPendingTasks();
    // A new version for the task list, after its sequence of objects changed.
    void NoteListChanged();
    void SortBy(const Orvin::Vector<float>& priorities);
    void KeepFirst(std::size_t count);

    TaskList m_tasks;
    TaskList m_pending_tasks;
    S_Entries m_entries;
    // Room for the sorts, kept from frame to frame.
    Orvin::Vector<std::uint32_t> m_order;
    Orvin::Vector<std::uint32_t> m_order_buffer;
    TaskList m_sorted_tasks;
    S_Entries m_sorted_entries;
    std::uint64_t m_version = 0;
    // The thread change count when the last walk that read the objects'
    // threads began: while it holds, the copies kept beside the list are exact.
    std::uint64_t m_threads_read_at = ~std::uint64_t(0);
    bool m_sort_update = true;
    bool m_sort_draw = true;
    IC_CollisionPass* m_collision_world = nullptr;
};

}  // namespace Game::Task
