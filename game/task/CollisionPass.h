#pragma once

#include <cstdint>

#include "game/task/Task.h"

namespace Game::Task {

// What a task manager asks of its scene's collision world. The task list is in
// the order of the last update; the objects' updates have all run.
class IC_CollisionPass {
public:
    // At the end of the task manager's update: the scene's collision pass
    // (hit lists emptied, colliders placed, pairs tested, contacts resolved,
    // callbacks called).
    virtual void RunCollisionPass(const TaskList& tasks) = 0;
    // The same with the tasks' objects beside them, entry for entry, and the
    // list's version: a number that names this sequence of objects,
    // process-wide, and changes whenever an object joins, leaves or moves. A
    // pass may read only the objects and keep what it learnt of the list from
    // the last pass with the same version.
    virtual void RunCollisionPass(const TaskList& tasks, const TaskObjectList& objects, std::uint64_t version) {
        static_cast<void>(objects);
        static_cast<void>(version);
        RunCollisionPass(tasks);
    }
    // At the start of the task manager's draw, before the objects queue theirs.
    virtual void DebugDraw(const TaskList& tasks) = 0;

protected:
    ~IC_CollisionPass() = default;
};

}  // namespace Game::Task
