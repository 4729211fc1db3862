#pragma once

#include <cstdint>

#include "engine/memory/Allocator.h"
#include "engine/utility/SharedPtr.h"
#include "game/collision/CollisionRect.h"

namespace Game::Collision {

class C_BaseCollider;

// Links are indices into the tree's node store, so the store may grow past its
// reserve without leaving a cell pointing at moved memory.
constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;

// One cell: the head of its list of this pass's nodes.
template <class T>
class C_Cell {
public:
    std::uint32_t m_head = kNoNode;
};

// One registration: the next node of the same cell, the cell, the collider.
struct S_CellNode {
    std::uint32_t m_next = kNoNode;
    std::uint32_t m_cell = 0;
    C_BaseCollider* m_collider = nullptr;
};

// Two colliders, not owned. For a hit, the first reports it.
struct S_CollisionPair {
    C_BaseCollider* m_first = nullptr;
    C_BaseCollider* m_second = nullptr;
};

using CollisionPairs = Orvin::Vector<S_CollisionPair>;

// A five-level quadtree stored in one array in level order (level k starts at
// (4^k - 1) / 3), each cell addressed within its level by the Morton code of
// its column and row.
class C_LinearQuadtree {
public:
    static constexpr std::uint32_t kLevels = 4;
    static constexpr std::uint32_t kCellCount = 341;
    static constexpr std::uint32_t kReservedNodes = 10000;

    C_LinearQuadtree();

    // Lays the finest 16 x 16 grid over the area.
    void Initialize(const S_CollisionRect& area);

    // Starts a pass: empties every cell's list; cells themselves stay.
    void Clear();

    // Puts the collider into the smallest cell that holds its bounding rect.
    void Register(C_BaseCollider* collider);

    // Appends every pair of colliders whose cells are equal or one an
    // ancestor of the other, in depth-first order.
    void GetCollisionPairs(CollisionPairs& pairs);

    // The cell for a rect; the root for one not wholly inside the area or not
    // finite, whose codes would name cells that do not exist.
    std::uint32_t GetCellIndex(const S_CollisionRect& rect) const;

    // False when the point lies outside the area (or is not a number).
    bool GetMortonNumber(float x, float y, std::uint32_t* code) const;

    bool HasCell(std::uint32_t index) const;
    // The colliders of one cell in list order (the reverse of registration).
    Orvin::Vector<C_BaseCollider*> GetCellColliders(std::uint32_t index) const;

private:
    using CellPtr = Orvin::Utility::C_SharedPtr<C_Cell<C_BaseCollider>>;

    void CreateCell(std::uint32_t index);
    void CollectCellPairs(std::uint32_t index, CollisionPairs& pairs);
    void CollectChildPairs(std::uint32_t index, CollisionPairs& pairs);

    Orvin::Vector<CellPtr> m_cells;
    Orvin::Vector<S_CellNode> m_nodes;
    Orvin::Vector<std::uint32_t> m_level_powers;
    std::uint32_t m_level = 0;
    float m_left = 0.0f;
    float m_top = 0.0f;
    float m_unit_width = 0.0f;
    float m_unit_height = 0.0f;
    // Colliders of the ancestors of the cell being visited, the root's first.
    Orvin::Vector<C_BaseCollider*> m_ancestors;
};

}  // namespace Game::Collision
