#pragma once

#include <algorithm>
#include <cstddef>

#include "engine/memory/Prefetch.h"

#include "game/object/Effects.h"
#include "game/object/Object.h"
#include "game/object/ScriptObject.h"
#include "game/object/SpriteDrawObject.h"
#include "game/task/Task.h"

namespace Game::Task {

// The update and draw walks over a scene's objects (the collision pass has its
// own beside it) reach objects that are cold: a frame's drawing lies between
// two updates, and the objects lie apart in memory. A walk asks, at each
// object, for what it will read a few objects ahead, so that those loads
// overlap the work on the one at hand. Measured side by side in the stress
// scene (600 frames, builds with and without them run in turn), the update
// takes 1.26 to 1.37 times as long without them, the update with the draw
// submission 1.17 to 1.37 times.
//
// Called with the index about to be worked on. Inlined by force: out of line,
// the compiler judges a function that only prefetches to have no effect and
// drops the call.

using Orvin::Memory::PrefetchLines;

// What the updates and the drawing read of an object: its virtual table, then
// from its per-frame fields (from its state machine, for an object with a
// state) over the derived classes' fields that follow. Object classes lay out
// their fields so that what every frame reads lies in that span; its end is
// the end of the largest of the classes a scene holds many of, so that it
// follows their layout. The few larger objects (the player, the enemies) read
// their last fields unasked.
inline constexpr std::ptrdiff_t kPrefetchedObjectSize = static_cast<std::ptrdiff_t>(
    std::max({sizeof(Object::C_GeneralParticle), sizeof(Object::C_DamageFont), sizeof(Object::C_SpriteDrawObject),
              sizeof(Object::C_ScriptObject)}));

[[gnu::always_inline]] inline void PrefetchObject(const Object::C_Object* object, bool with_state) {
    constexpr std::ptrdiff_t kObjectTo = kPrefetchedObjectSize;
    const char* bytes = reinterpret_cast<const char*>(object);
    __builtin_prefetch(bytes);
    const char* from = with_state ? reinterpret_cast<const char*>(&object->m_state_machine)
                                  : reinterpret_cast<const char*>(&object->m_type);
    PrefetchLines(from, bytes + kObjectTo);
}

// For the draw, which reads no state; nearer ahead, what the objects' Draw
// reads outside their blocks (their blocks were asked for two objects before).
[[gnu::always_inline]] inline void PrefetchObjectsAhead(const TaskObjectList& objects, std::size_t at) {
    constexpr std::size_t kObjectsAhead = 6;
    constexpr std::size_t kDrawDataAhead = 3;
    if (at + kObjectsAhead < objects.size()) PrefetchObject(objects[at + kObjectsAhead], false);
    if (at + kDrawDataAhead < objects.size()) objects[at + kDrawDataAhead]->PrefetchDrawData();
}

// For the update, which also resumes each object's Lua thread and reads its
// head first. The threads are the ones the objects had after their last
// update, kept beside the list: reading them from the objects ahead would wait
// for the very loads being asked for. A thread changed since is only a wasted
// prefetch (a prefetch never faults, whatever the address).
[[gnu::always_inline]] inline void PrefetchUpdateAhead(const TaskObjectList& objects, const TaskThreadList& threads,
                                                       std::size_t at) {
    constexpr std::size_t kObjectsAhead = 4;
    constexpr std::size_t kThreadsAhead = 2;
    constexpr std::ptrdiff_t kThreadTo = 256;
    const std::size_t count = objects.size();
    if (at + kObjectsAhead < count) PrefetchObject(objects[at + kObjectsAhead], threads[at + kObjectsAhead] != nullptr);
    if (at + kThreadsAhead < count && threads[at + kThreadsAhead] != nullptr) {
        const char* bytes = reinterpret_cast<const char*>(threads[at + kThreadsAhead]);
        PrefetchLines(bytes, bytes + kThreadTo);
    }
}

}  // namespace Game::Task
