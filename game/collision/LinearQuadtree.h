#pragma once

#include <cstdint>

#include "engine/memory/Allocator.h"
#include "engine/utility/SharedPtr.h"
#include "game/collision/BaseCollider.h"
#include "game/collision/CollisionRect.h"

namespace Game::Collision {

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

    // Calls visit(first, second) for each pair GetCollisionPairs would append
    // whose kinds can meet (terrain with terrain, attack with defense either
    // way), in the same order; the others are never formed, so a crowd of one
    // kind costs nothing. Nothing may register colliders meanwhile.
    template <class Visitor>
    void ForEachTestablePair(Visitor&& visit);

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
    template <class Visitor>
    void VisitTestablePairs(std::uint32_t index, Visitor& visit);

    // Kinds by slot: 0 for a kind that meets none, then attack, defense, terrain.
    static constexpr std::uint32_t kKindSlots = 4;
    static std::uint32_t KindSlot(std::int32_t kind) {
        return kind >= COLLIDER_KIND_ATTACK && kind <= COLLIDER_KIND_TERRAIN ? static_cast<std::uint32_t>(kind) : 0u;
    }
    // The slot of the kind a collider of this slot is tested against (0: none).
    static std::uint32_t PartnerSlot(std::uint32_t slot) {
        constexpr std::uint32_t partners[kKindSlots] = {0, COLLIDER_KIND_DEFENSE, COLLIDER_KIND_ATTACK,
                                                        COLLIDER_KIND_TERRAIN};
        return partners[slot];
    }
    // A collider of the cell being visited with its place in the cell's list.
    struct S_PlacedCollider {
        std::uint32_t m_place;
        C_BaseCollider* m_collider;
    };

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
    // The same for ForEachTestablePair, one stack per kind slot, and the
    // colliders of the cell being visited by kind slot; kept from pass to pass.
    Orvin::Vector<C_BaseCollider*> m_ancestors_by_kind[kKindSlots];
    Orvin::Vector<S_PlacedCollider> m_cell_by_kind[kKindSlots];
};

template <class Visitor>
void C_LinearQuadtree::ForEachTestablePair(Visitor&& visit) {
    if (m_cells.empty()) return;
    for (auto& stack : m_ancestors_by_kind) stack.clear();
    VisitTestablePairs(0, visit);
}

// The order of GetCollisionPairs with the pairs of kinds that never meet left
// out: each collider of the cell with the later ones of its partner kind, then
// with the ancestors' ones of that kind, root first; then the children.
template <class Visitor>
void C_LinearQuadtree::VisitTestablePairs(std::uint32_t index, Visitor& visit) {
    if (!m_cells[index]) return;
    const std::uint32_t head = m_cells[index]->m_head;
    for (auto& list : m_cell_by_kind) list.clear();
    std::uint32_t place = 0;
    for (std::uint32_t n = head; n != kNoNode; n = m_nodes[n].m_next, ++place) {
        C_BaseCollider* collider = m_nodes[n].m_collider;
        m_cell_by_kind[KindSlot(collider->m_kind)].push_back(S_PlacedCollider{place, collider});
    }
    // Per kind slot, the first entry placed after the collider at hand.
    std::size_t later[kKindSlots] = {};
    place = 0;
    for (std::uint32_t n = head; n != kNoNode; n = m_nodes[n].m_next, ++place) {
        C_BaseCollider* collider = m_nodes[n].m_collider;
        const std::uint32_t partner = PartnerSlot(KindSlot(collider->m_kind));
        if (partner == 0) continue;
        const Orvin::Vector<S_PlacedCollider>& others = m_cell_by_kind[partner];
        std::size_t& first = later[partner];
        while (first < others.size() && others[first].m_place <= place) ++first;
        for (std::size_t i = first; i < others.size(); ++i) visit(collider, others[i].m_collider);
        for (C_BaseCollider* ancestor : m_ancestors_by_kind[partner]) visit(collider, ancestor);
    }

    std::size_t pushed_from[kKindSlots];
    for (std::uint32_t slot = 0; slot < kKindSlots; ++slot) pushed_from[slot] = m_ancestors_by_kind[slot].size();
    bool pushed = false;
    for (std::uint32_t child = 4 * index + 1; child <= 4 * index + 4 && child < m_cells.size(); ++child) {
        if (!m_cells[child]) continue;
        if (!pushed) {
            for (std::uint32_t n = head; n != kNoNode; n = m_nodes[n].m_next) {
                C_BaseCollider* collider = m_nodes[n].m_collider;
                const std::uint32_t slot = KindSlot(collider->m_kind);
                if (slot != 0) m_ancestors_by_kind[slot].push_back(collider);
            }
            pushed = true;
        }
        VisitTestablePairs(child, visit);
    }
    for (std::uint32_t slot = 0; slot < kKindSlots; ++slot) m_ancestors_by_kind[slot].resize(pushed_from[slot]);
}

}  // namespace Game::Collision
