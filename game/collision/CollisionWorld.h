#pragma once

#include "engine/math/Matrix.h"
#include "engine/memory/Allocator.h"
#include "engine/resource/shader/ShaderObject.h"
#include "engine/utility/SharedPtr.h"
#include "game/collision/BaseCollider.h"
#include "game/collision/LinearQuadtree.h"
#include "game/task/CollisionPass.h"
#include "game/task/Task.h"

namespace Orvin::Draw {
class C_PrimitiveDrawer;
}

namespace Game::Collision {

// A scene's collision pass over two quadtrees: terrain boxes first, resolved
// by pushing objects apart, then attack and defense quadrangles, which only
// report. Every Lua callback of a pass runs after all pairs of both trees.
class C_CollisionWorld : public Task::IC_CollisionPass {
public:
    using ShaderPtr = Orvin::Utility::C_SharedPtr<Orvin::Resource::ShaderManager::IC_ShaderObject>;

    C_CollisionWorld();
    ~C_CollisionWorld();

    // Lays both trees over the area.
    void Initialize(const S_CollisionRect& area);

    // Empties the hit lists of the last pass.
    void ClearHits();

    // One pass: ClearHits, Rebuild, DetectCollisions, DispatchHits.
    void RunCollisionPass(const Task::TaskList& tasks) override;
    // The same over those of the tasks' objects (given beside them) whose
    // collider lists have ever held a collider: the others have nothing to
    // place. Which objects those are is kept while the list's version stays
    // and no list is filled for the first time.
    void RunCollisionPass(const Task::TaskList& tasks, const Task::TaskObjectList& objects,
                          std::uint64_t version) override;

    // Places every collider of the tasks' objects, in task order, each list in
    // its own order. The colliders are held until the pass's dispatch has ended,
    // so a callback that removes colliders cannot free what is still to be read.
    void Rebuild(const Task::TaskList& tasks);
    void Rebuild(const Task::TaskObjectList& objects);

    // Tests and resolves the terrain pairs, then tests the hit pairs.
    void DetectCollisions();

    // Calls the Lua callbacks of m_script_hits, then the native callbacks of
    // m_native_hits, in order; then lets go of the pass's colliders. After it
    // the hit lists may name colliders that have since been destroyed.
    void DispatchHits();

    // Outlines of every collider of the tasks' objects through the global
    // primitive drawer; nothing at all while m_is_debug_draw is false.
    void DebugDraw(const Task::TaskList& tasks) override;
    // The same through the given drawer (null: nothing).
    void DebugDraw(const Task::TaskList& tasks, Orvin::Draw::C_PrimitiveDrawer* drawer);

    // Drops the pairs in which no owner is an OBSTACLE, ENEMY or ENEMY_OBJECT
    // and puts the rest in that order of groups, each group in its present
    // order: wall contacts are known before the player is pushed against an
    // enemy.
    void OrderTerrainPairs(CollisionPairs& pairs);
    static constexpr std::size_t kTerrainGroupCount = 3;

    C_LinearQuadtree m_hit_tree;
    C_LinearQuadtree m_terrain_tree;
    Orvin::Math::S_Matrix4x4 m_view;
    Orvin::Math::S_Matrix4x4 m_projection;
    ShaderPtr m_debug_shader;
    bool m_is_debug_draw = false;
    CollisionPairs m_script_hits;
    CollisionPairs m_native_hits;

private:
    using ColliderPtr = Orvin::Utility::C_SharedPtr<C_BaseCollider>;

    void BeginRebuild();
    void RegisterObject(Object::C_Object& object);
    // The objects of the list that have ever held a collider, in list order.
    const Task::TaskObjectList& FindObjectsWithColliders(const Task::TaskObjectList& objects,
                                                         std::uint64_t version);

    void ProcessTerrainPairs(const CollisionPairs& pairs);
    bool BeginDebugDraw(Orvin::Draw::C_PrimitiveDrawer& drawer);
    void DebugDrawColliders(Object::C_Object& object, Orvin::Draw::C_PrimitiveDrawer& drawer);

    Orvin::Vector<ColliderPtr> m_pass_colliders;
    // What FindObjectsWithColliders found, and for which list.
    struct S_ObjectsWithColliders {
        bool m_is_valid = false;
        std::uint64_t m_version = 0;
        std::uint64_t m_first_fills = 0;
        Task::TaskObjectList m_objects;
    };
    S_ObjectsWithColliders m_objects_with_colliders;
    CollisionPairs m_pairs;
    // Swapped with the pairs it orders, so both keep their room from pass to pass.
    CollisionPairs m_ordered_pairs;
    // The terrain pairs of a pass by group, obstacles first; kept from pass to pass.
    CollisionPairs m_terrain_groups[kTerrainGroupCount];
};

}  // namespace Game::Collision
