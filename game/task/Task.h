#pragma once

#include "engine/memory/Allocator.h"
#include "engine/utility/SharedPtr.h"
#include "game/object/Object.h"

namespace Game::Task {

// One object of a scene with its priorities; larger values update and draw
// earlier. The task's reference keeps the object alive. The priorities are
// fixed when the task is made: the task manager keeps a copy of them beside
// its list for its sorts.
class C_Task {
public:
    using ObjectPtr = Orvin::Utility::C_SharedPtr<Object::C_Object>;

    C_Task(const ObjectPtr& object, float update_priority, float draw_priority)
        : m_object(object), m_update_priority(update_priority), m_draw_priority(draw_priority) {}

    ObjectPtr GetObject() const { return m_object; }

    ObjectPtr m_object;
    const float m_update_priority;
    const float m_draw_priority;
};

using TaskPtr = Orvin::Utility::C_SharedPtr<C_Task>;
// In a vector rather than a linked list: the walks over thousands of tasks a
// frame read it in sequence instead of chasing a node per task.
using TaskList = Orvin::Vector<TaskPtr>;
// The objects of a task list, entry for entry.
using TaskObjectList = Orvin::Vector<Object::C_Object*>;
// The Lua threads of a task list's objects as they were after their last
// update, entry for entry: hints for prefetching only, never resumed.
using TaskThreadList = Orvin::Vector<const lua_State*>;

}  // namespace Game::Task
