#include "game/collision/CollisionWorld.h"

#include <algorithm>

#include "engine/d3d11/Device.h"
#include "engine/d3d11/RenderStates.h"
#include "engine/draw/PrimitiveDrawer.h"
#include "engine/memory/Prefetch.h"
#include "game/global/GlobalDataManager.h"
#include "game/object/Object.h"
#include "game/collision/Box2DCollider.h"
#include "game/collision/QuadrangleCollider.h"
#include "game/task/Task.h"

namespace Game::Collision {

namespace {

std::uint32_t OwnerType(const C_BaseCollider* collider) {
    return collider->m_owner != nullptr ? static_cast<std::uint32_t>(collider->m_owner->m_type) : 0u;
}

bool HasOwnerOfType(const S_CollisionPair& pair, std::uint32_t type) {
    return OwnerType(pair.m_first) == type || OwnerType(pair.m_second) == type;
}

// The kind rule (terrain with terrain, attack with defense) and the mask rule:
// whether each side would report the pair. False when neither would.
bool FindCandidateReporters(const C_BaseCollider& a, const C_BaseCollider& b, bool* a_reports, bool* b_reports) {
    const bool terrain = a.m_kind == COLLIDER_KIND_TERRAIN && b.m_kind == COLLIDER_KIND_TERRAIN;
    const bool attack_defense = (a.m_kind == COLLIDER_KIND_ATTACK && b.m_kind == COLLIDER_KIND_DEFENSE) ||
                                (a.m_kind == COLLIDER_KIND_DEFENSE && b.m_kind == COLLIDER_KIND_ATTACK);
    if (!terrain && !attack_defense) return false;
    *a_reports = (a.m_hit_mask & OwnerType(&b)) != 0;
    *b_reports = (b.m_hit_mask & OwnerType(&a)) != 0;
    return *a_reports || *b_reports;
}

// Which side of a pair reports it: the kind rule, the mask rule, then the
// overlap. False when neither does.
bool FindReporters(C_BaseCollider& a, C_BaseCollider& b, bool* a_reports, bool* b_reports) {
    return FindCandidateReporters(a, b, a_reports, b_reports) && a.IsHit(b);
}

// The walk that places the colliders reads, for each object, its two lists,
// their entries, the colliders those name and the owner's transform: a chain of
// loads, each asked for further ahead than the one it leads to. Inlined by
// force, as the task walks' prefetches are.
[[gnu::always_inline]] inline void PrefetchCollider(const Object::C_Object::ColliderPtr& collider) {
    // From the control block in front (the collider lives inside it) to the
    // end of the largest collider.
    using Holder = Orvin::Utility::Detail::C_ObjectAllocatorHolder<C_QuadrangleCollider>;
    constexpr std::ptrdiff_t kFrom = -static_cast<std::ptrdiff_t>(sizeof(Holder) - sizeof(C_QuadrangleCollider));
    constexpr std::ptrdiff_t kTo = static_cast<std::ptrdiff_t>(sizeof(C_QuadrangleCollider));
    static_assert(sizeof(C_QuadrangleCollider) >= sizeof(C_Box2DCollider));
    if (!collider) return;
    const char* bytes = reinterpret_cast<const char*>(collider.Get());
    Orvin::Memory::PrefetchLines(bytes + kFrom, bytes + kTo);
}

// The walk that finds the objects with colliders reads only their two lists.
[[gnu::always_inline]] inline void PrefetchColliderListsAhead(const Task::TaskObjectList& objects, std::size_t at) {
    constexpr std::size_t kObjectsAhead = 8;
    if (at + kObjectsAhead < objects.size() && objects[at + kObjectsAhead] != nullptr) {
        __builtin_prefetch(&objects[at + kObjectsAhead]->m_colliders);
        __builtin_prefetch(&objects[at + kObjectsAhead]->m_terrain_colliders);
    }
}

[[gnu::always_inline]] inline void PrefetchCollidersAhead(const Task::TaskObjectList& objects, std::size_t at) {
    constexpr std::size_t kListsAhead = 12;
    constexpr std::size_t kEntriesAhead = 6;
    constexpr std::size_t kCollidersAhead = 3;
    constexpr std::size_t kCollidersPerList = 2;
    const std::size_t count = objects.size();
    if (at + kListsAhead < count && objects[at + kListsAhead] != nullptr) {
        const Object::C_Object* object = objects[at + kListsAhead];
        __builtin_prefetch(&object->m_colliders);
        __builtin_prefetch(&object->m_terrain_colliders);
        __builtin_prefetch(&object->m_type);
        __builtin_prefetch(&object->m_is_parent_transform);
    }
    if (at + kEntriesAhead < count && objects[at + kEntriesAhead] != nullptr) {
        const Object::C_Object* object = objects[at + kEntriesAhead];
        if (!object->m_colliders.empty()) __builtin_prefetch(&object->m_colliders[0]);
        if (!object->m_terrain_colliders.empty()) __builtin_prefetch(&object->m_terrain_colliders[0]);
    }
    if (at + kCollidersAhead < count && objects[at + kCollidersAhead] != nullptr) {
        const Object::C_Object* object = objects[at + kCollidersAhead];
        for (const Object::C_ColliderList* list : {&object->m_colliders, &object->m_terrain_colliders}) {
            const std::size_t ahead = std::min(list->size(), kCollidersPerList);
            for (std::size_t i = 0; i < ahead; ++i) PrefetchCollider((*list)[i]);
        }
    }
}

// Each reporting collider's hit, with the reporter first.
void AppendHits(CollisionPairs& hits, const S_CollisionPair& pair, bool a_reports, bool b_reports) {
    if (a_reports) hits.push_back(pair);
    if (b_reports) hits.push_back(S_CollisionPair{pair.m_second, pair.m_first});
}

}  // namespace

C_CollisionWorld::C_CollisionWorld()
    : m_view(Orvin::Math::MakeIdentityMatrix()), m_projection(Orvin::Math::MakeIdentityMatrix()) {}

C_CollisionWorld::~C_CollisionWorld() = default;

void C_CollisionWorld::Initialize(const S_CollisionRect& area) {
    m_hit_tree.Initialize(area);
    m_terrain_tree.Initialize(area);
}

void C_CollisionWorld::ClearHits() {
    m_script_hits.clear();
    m_native_hits.clear();
}

void C_CollisionWorld::RunCollisionPass(const Task::TaskList& tasks) {
    ClearHits();
    Rebuild(tasks);
    DetectCollisions();
    DispatchHits();
}

void C_CollisionWorld::RunCollisionPass(const Task::TaskList&, const Task::TaskObjectList& objects,
                                        std::uint64_t version) {
    ClearHits();
    // Objects whose lists never held a collider would place nothing: the
    // colliders are placed in the order of the whole list all the same.
    Rebuild(FindObjectsWithColliders(objects, version));
    DetectCollisions();
    DispatchHits();
}

const Task::TaskObjectList& C_CollisionWorld::FindObjectsWithColliders(const Task::TaskObjectList& objects,
                                                                        std::uint64_t version) {
    S_ObjectsWithColliders& found = m_objects_with_colliders;
    const std::uint64_t first_fills = Object::C_ColliderList::GetFirstFillCount();
    if (found.m_is_valid && found.m_version == version && found.m_first_fills == first_fills) return found.m_objects;
    found.m_objects.clear();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        PrefetchColliderListsAhead(objects, i);
        const Object::C_Object* object = objects[i];
        if (object != nullptr && (object->m_colliders.HasEverHeld() || object->m_terrain_colliders.HasEverHeld())) {
            found.m_objects.push_back(objects[i]);
        }
    }
    found.m_version = version;
    found.m_first_fills = first_fills;
    found.m_is_valid = true;
    return found.m_objects;
}

void C_CollisionWorld::Rebuild(const Task::TaskList& tasks) {
    BeginRebuild();
    for (const Task::TaskPtr& task : tasks) {
        if (task && task->m_object) RegisterObject(*task->m_object);
    }
}

void C_CollisionWorld::Rebuild(const Task::TaskObjectList& objects) {
    BeginRebuild();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        PrefetchCollidersAhead(objects, i);
        if (objects[i] != nullptr) RegisterObject(*objects[i]);
    }
}

void C_CollisionWorld::BeginRebuild() {
    m_pass_colliders.clear();
    m_hit_tree.Clear();
    m_terrain_tree.Clear();
}

void C_CollisionWorld::RegisterObject(Object::C_Object& object) {
    for (const ColliderPtr& collider : object.m_colliders) {
        if (!collider) continue;
        m_pass_colliders.push_back(collider);
        m_hit_tree.Register(collider.Get());
    }
    for (const ColliderPtr& collider : object.m_terrain_colliders) {
        if (!collider) continue;
        m_pass_colliders.push_back(collider);
        m_terrain_tree.Register(collider.Get());
    }
}

void C_CollisionWorld::OrderTerrainPairs(CollisionPairs& pairs) {
    m_ordered_pairs.clear();
    for (std::uint32_t type : {Object::OBSTACLE, Object::ENEMY, Object::ENEMY_OBJECT}) {
        for (S_CollisionPair& pair : pairs) {
            if (pair.m_first == nullptr || !HasOwnerOfType(pair, type)) continue;
            m_ordered_pairs.push_back(pair);
            pair.m_first = nullptr;  // taken by an earlier group
        }
    }
    pairs.swap(m_ordered_pairs);
}

namespace {

// The group of OrderTerrainPairs a pair goes to: the first of OBSTACLE, ENEMY
// and ENEMY_OBJECT that either owner's type equals; kTerrainGroups for none.
constexpr std::size_t kTerrainGroups = C_CollisionWorld::kTerrainGroupCount;
std::size_t TerrainGroup(const S_CollisionPair& pair) {
    const std::uint32_t first = OwnerType(pair.m_first);
    const std::uint32_t second = OwnerType(pair.m_second);
    const std::uint32_t order[kTerrainGroups] = {Object::OBSTACLE, Object::ENEMY, Object::ENEMY_OBJECT};
    for (std::size_t group = 0; group < kTerrainGroups; ++group) {
        if (first == order[group] || second == order[group]) return group;
    }
    return kTerrainGroups;
}

}  // namespace

void C_CollisionWorld::DetectCollisions() {
    // Only the pairs that the kind and mask rules let through are kept, each
    // straight into its group of OrderTerrainPairs: those rules and the owners'
    // types read nothing that resolving a pair changes, so the rest would be
    // dropped untested anyway, and the groups come out in the same order.
    for (CollisionPairs& group : m_terrain_groups) group.clear();
    m_terrain_tree.ForEachTestablePair([this](C_BaseCollider* a, C_BaseCollider* b) {
        bool a_reports = false;
        bool b_reports = false;
        if (!FindCandidateReporters(*a, *b, &a_reports, &b_reports)) return;
        const S_CollisionPair pair{a, b};
        const std::size_t group = TerrainGroup(pair);
        if (group < kTerrainGroups) m_terrain_groups[group].push_back(pair);
    });
    m_pairs.clear();
    for (const CollisionPairs& group : m_terrain_groups) m_pairs.insert(m_pairs.end(), group.begin(), group.end());
    ProcessTerrainPairs(m_pairs);
    // After the terrain is resolved: the overlaps are those of the corrected positions.
    m_hit_tree.ForEachTestablePair([this](C_BaseCollider* a, C_BaseCollider* b) {
        bool a_reports = false;
        bool b_reports = false;
        if (FindReporters(*a, *b, &a_reports, &b_reports)) {
            AppendHits(m_script_hits, S_CollisionPair{a, b}, a_reports, b_reports);
        }
    });
}

void C_CollisionWorld::ProcessTerrainPairs(const CollisionPairs& pairs) {
    for (const S_CollisionPair& pair : pairs) {
        bool a_reports = false;
        bool b_reports = false;
        if (!FindReporters(*pair.m_first, *pair.m_second, &a_reports, &b_reports)) continue;
        AppendHits(m_script_hits, pair, a_reports, b_reports);
        // The push-out moves the mover at once: later pairs see it corrected.
        pair.m_first->Resolve(*pair.m_second);
        AppendHits(m_native_hits, pair, a_reports, b_reports);
    }
}

void C_CollisionWorld::DispatchHits() {
    // By index: the lists are not touched by callbacks, but nothing here relies on it.
    for (std::size_t i = 0; i < m_script_hits.size(); ++i) {
        m_script_hits[i].m_first->CallScriptCallback(*m_script_hits[i].m_second);
    }
    for (std::size_t i = 0; i < m_native_hits.size(); ++i) {
        C_BaseCollider* a = m_native_hits[i].m_first;
        C_BaseCollider* b = m_native_hits[i].m_second;
        if (a->m_callback != nullptr) a->m_callback(a->m_owner, &a->m_name, b->m_owner, &b->m_name);
    }
    m_pass_colliders.clear();
}

void C_CollisionWorld::DebugDraw(const Task::TaskList& tasks) {
    if (!m_is_debug_draw || Global::g_global_data_manager == nullptr) return;
    DebugDraw(tasks, Global::g_global_data_manager->m_primitive_drawer.Get());
}

void C_CollisionWorld::DebugDraw(const Task::TaskList& tasks, Orvin::Draw::C_PrimitiveDrawer* drawer) {
    if (!m_is_debug_draw || drawer == nullptr || !BeginDebugDraw(*drawer)) return;
    for (const Task::TaskPtr& task : tasks) {
        if (task && task->m_object) DebugDrawColliders(*task->m_object, *drawer);
    }
}

bool C_CollisionWorld::BeginDebugDraw(Orvin::Draw::C_PrimitiveDrawer& drawer) {
    using namespace Orvin::D3D11;
    if (g_device == nullptr || g_device->m_immediate_context == nullptr) return false;
    const float blend_factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    g_device->m_immediate_context->OMSetBlendState(g_blend_alpha, blend_factor, 0xFFFFFFFFu);
    if (!drawer.Apply()) return false;
    drawer.BindBuffers();
    return true;
}

void C_CollisionWorld::DebugDrawColliders(Object::C_Object& object, Orvin::Draw::C_PrimitiveDrawer& drawer) {
    for (const ColliderPtr& collider : object.m_colliders) {
        if (collider) collider->DebugDraw(drawer, m_view, m_projection);
    }
    for (const ColliderPtr& collider : object.m_terrain_colliders) {
        if (collider) collider->DebugDraw(drawer, m_view, m_projection);
    }
}

}  // namespace Game::Collision
