#pragma once

#include <cstddef>

#include "game/object/Object.h"
#include "game/task/Task.h"

namespace Game::Task {

// The walks over a scene's objects (the update, the collision pass, the draw)
// reach objects that are cold: a frame's drawing lies between two updates, and
// each object sits in a pool block of its own. A walk asks, at each object,
// for what it will read a few objects ahead, so that those loads overlap the
// work on the one at hand: the objects' blocks, then the Lua thread of the
// object's state, which its resume reads first.
//
// Call it with the index about to be worked on; the draw, which resumes no
// script, asks for the blocks only (reading the thread's address would wait
// for a block asked for only just before). Inlined by force: out of line, the
// compiler judges a function that only prefetches to have no effect and drops
// the call.
[[gnu::always_inline]] inline void PrefetchObjectsAhead(const TaskObjectList& objects, std::size_t at,
                                                        bool with_threads = true) {
    constexpr std::size_t kObjectsAhead = 4;
    constexpr std::size_t kThreadsAhead = 2;
    constexpr std::ptrdiff_t kCacheLine = 64;
    // From the control block in front of the object over the part of the
    // object that the updates and the drawing read.
    constexpr std::ptrdiff_t kObjectFrom = -16;
    constexpr std::ptrdiff_t kObjectTo = 704;
    constexpr std::ptrdiff_t kThreadTo = 256;

    const std::size_t count = objects.size();
    if (at + kObjectsAhead < count && objects[at + kObjectsAhead] != nullptr) {
        const char* bytes = reinterpret_cast<const char*>(objects[at + kObjectsAhead]);
        for (std::ptrdiff_t offset = kObjectFrom; offset < kObjectTo; offset += kCacheLine) {
            __builtin_prefetch(bytes + offset);
        }
    }
    if (with_threads && at + kThreadsAhead < count && objects[at + kThreadsAhead] != nullptr) {
        if (const lua_State* thread = objects[at + kThreadsAhead]->m_state_machine.GetThread()) {
            const char* bytes = reinterpret_cast<const char*>(thread);
            for (std::ptrdiff_t offset = 0; offset < kThreadTo; offset += kCacheLine) {
                __builtin_prefetch(bytes + offset);
            }
        }
    }
}

// The same for the collision pass, which reads only the objects' collider lists.
[[gnu::always_inline]] inline void PrefetchColliderListsAhead(const TaskObjectList& objects, std::size_t at) {
    constexpr std::size_t kObjectsAhead = 8;
    if (at + kObjectsAhead < objects.size() && objects[at + kObjectsAhead] != nullptr) {
        __builtin_prefetch(&objects[at + kObjectsAhead]->m_colliders);
        __builtin_prefetch(&objects[at + kObjectsAhead]->m_terrain_colliders);
    }
}

}  // namespace Game::Task
