#pragma once

#include <cstddef>

#include "game/task/Task.h"

namespace Game::Task {

// The walks over a scene's tasks (the update, the collision pass, the draw)
// reach objects that are cold: a frame's drawing lies between two updates, and
// each object sits in a pool block of its own. A walk asks, at each task, for
// what it will read a few tasks ahead, so that those loads overlap the work on
// the task at hand: the task blocks furthest ahead (finding an object goes
// through its task), then the objects' blocks, then the Lua thread of the
// object's state, whose resume reads it first.
//
// Call it with the index about to be worked on; it reads the task list only.
// Inlined by force: out of line, the compiler judges a function that only
// prefetches to have no effect and drops the call.
[[gnu::always_inline]] inline void PrefetchTasksAhead(const TaskList& tasks, std::size_t at) {
    constexpr std::size_t kThreadsAhead = 2;
    constexpr std::size_t kObjectsAhead = 4;
    constexpr std::size_t kTasksAhead = 8;
    constexpr std::ptrdiff_t kCacheLine = 64;
    // From the control block in front of the object over the part of the
    // object that the updates and the drawing read.
    constexpr std::ptrdiff_t kObjectFrom = -16;
    constexpr std::ptrdiff_t kObjectTo = 704;
    constexpr std::ptrdiff_t kThreadTo = 256;

    // A list given by a caller other than the task manager may hold empty entries.
    const auto object_at = [&tasks](std::size_t index) -> const Object::C_Object* {
        const C_Task* task = tasks[index].Get();
        return task != nullptr ? task->m_object.Get() : nullptr;
    };
    const std::size_t count = tasks.size();
    if (at + kTasksAhead < count) __builtin_prefetch(tasks[at + kTasksAhead].Get());
    if (at + kObjectsAhead < count) {
        if (const Object::C_Object* object = object_at(at + kObjectsAhead)) {
            const char* bytes = reinterpret_cast<const char*>(object);
            for (std::ptrdiff_t offset = kObjectFrom; offset < kObjectTo; offset += kCacheLine) {
                __builtin_prefetch(bytes + offset);
            }
        }
    }
    if (at + kThreadsAhead < count) {
        const Object::C_Object* object = object_at(at + kThreadsAhead);
        if (const lua_State* thread = object != nullptr ? object->m_state_machine.GetThread() : nullptr) {
            const char* bytes = reinterpret_cast<const char*>(thread);
            for (std::ptrdiff_t offset = 0; offset < kThreadTo; offset += kCacheLine) {
                __builtin_prefetch(bytes + offset);
            }
        }
    }
}

// The same for the collision pass, which reads only the objects' collider lists.
[[gnu::always_inline]] inline void PrefetchColliderListsAhead(const TaskList& tasks, std::size_t at) {
    constexpr std::size_t kObjectsAhead = 4;
    constexpr std::size_t kTasksAhead = 8;
    const std::size_t count = tasks.size();
    if (at + kTasksAhead < count) __builtin_prefetch(tasks[at + kTasksAhead].Get());
    if (at + kObjectsAhead < count) {
        const C_Task* task = tasks[at + kObjectsAhead].Get();
        if (const Object::C_Object* object = task != nullptr ? task->m_object.Get() : nullptr) {
            __builtin_prefetch(&object->m_colliders);
            __builtin_prefetch(&object->m_terrain_colliders);
        }
    }
}

}  // namespace Game::Task
