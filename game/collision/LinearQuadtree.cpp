/*
 * Files colliders into quadtree cells by bounding rect and lists the pairs that might overlap.
 * Initialize must run before anything can be registered; each pass then calls Clear, registers its
 * colliders and walks the tree from the root. Cells are created on demand and stay across passes,
 * while their contents are index-linked lists in one shared node store. Nodes hold plain pointers,
 * so the colliders must outlive the walk.
 */
#include "game/collision/LinearQuadtree.h"

#include <cmath>

#include "game/collision/BaseCollider.h"

namespace Game::Collision {

namespace {

// Two to the power kLevels; the factor 0.0625 in Initialize is its reciprocal, so the three must
// change together.
constexpr std::uint32_t kGridSize = 16;

// Column or row of an offset into the area: the offset is truncated to a whole
// number before the division. Outside the grid (NaN included) gives false.
bool ToGridCoordinate(float offset, float unit, std::uint32_t* out) {
    if (!(offset >= 0.0f)) return false;
    // The inner truncation can change the cell: offset 2.7 with unit 2.5 becomes 2 / 2.5 and lands
    // in cell 0, not 1. A zero unit gives infinity or NaN, which the next check rejects.
    const float cell = std::trunc(std::trunc(offset) / unit);
    if (!(cell >= 0.0f && cell < static_cast<float>(kGridSize))) return false;
    *out = static_cast<std::uint32_t>(cell);
    return true;
}

// Spreads the low 16 bits apart so that they take the even positions.
std::uint32_t SpreadBits(std::uint32_t n) {
    // Each step halves the size of the bit groups and doubles their number: 5 (binary 101) ends as
    // 17 (binary 10001).
    n = (n | (n << 8)) & 0x00FF00FFu;
    n = (n | (n << 4)) & 0x0F0F0F0Fu;
    n = (n | (n << 2)) & 0x33333333u;
    n = (n | (n << 1)) & 0x55555555u;
    return n;
}

}  // namespace

C_LinearQuadtree::C_LinearQuadtree() { m_nodes.reserve(kReservedNodes); }

void C_LinearQuadtree::Initialize(const S_CollisionRect& area) {
    m_level_powers.assign({1, 4, 16, 64, 256, 1024});
    m_cells.clear();
    // Sums the cells of levels 0 to 4: (1024 - 1) / 3 = 341. The clear before it leaves every slot
    // null.
    m_cells.resize((m_level_powers[kLevels + 1] - 1) / 3);
    m_level = kLevels;
    m_left = area.m_min_x;
    m_top = area.m_min_y;
    m_unit_width = (area.m_max_x - area.m_min_x) * 0.0625f;
    m_unit_height = (area.m_max_y - area.m_min_y) * 0.0625f;
}

void C_LinearQuadtree::Clear() {
    m_nodes.clear();
    for (CellPtr& cell : m_cells) {
        // The heads index the store just emptied, so a stale one would lead into another pass's
        // nodes.
        if (cell) cell->m_head = kNoNode;
    }
}

// Column bits take the even places and row bits the odd: column 5 and row 3 give 17 | 10 = 27. The
// far edges of the area fall in cell 16 and are therefore outside.
bool C_LinearQuadtree::GetMortonNumber(float x, float y, std::uint32_t* code) const {
    std::uint32_t column = 0;
    std::uint32_t row = 0;
    if (!ToGridCoordinate(x - m_left, m_unit_width, &column)) return false;
    if (!ToGridCoordinate(y - m_top, m_unit_height, &row)) return false;
    *code = SpreadBits(column) | (SpreadBits(row) << 1);
    return true;
}

std::uint32_t C_LinearQuadtree::GetCellIndex(const S_CollisionRect& rect) const {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    if (!GetMortonNumber(rect.m_min_x, rect.m_min_y, &a) || !GetMortonNumber(rect.m_max_x, rect.m_max_y, &b)) {
        return 0;
    }
    // The highest bit pair in which the two codes differ tells how many levels
    // up from the finest the two corners share a cell.
    const std::uint32_t differ = a ^ b;
    // Later iterations overwrite earlier ones, so the highest differing pair wins. Codes 27 and 24
    // differ only in the lowest pair, so climb is 1 and the result is (27 >> 2) + (64 - 1) / 3 =
    // 27, a cell of level 3.
    std::uint32_t climb = 0;
    for (std::uint32_t d = 0; d < m_level; ++d) {
        if (((differ >> (2 * d)) & 3u) != 0) climb = d + 1;
    }
    return (a >> (2 * climb)) + (m_level_powers[m_level - climb] - 1) / 3;
}

void C_LinearQuadtree::CreateCell(std::uint32_t index) {
    // Stops at the first cell that exists: every existing cell has all its ancestors.
    while (!m_cells[index]) {
        m_cells[index] = Orvin::Utility::MakeShared<C_Cell<C_BaseCollider>>();
        if (index == 0) break;
        // Inverts the child numbering 4 * index + 1 to 4 * index + 4, so cell 27 leads to 6, 1 and
        // 0. The ancestors are needed because the pair walk turns back at a missing cell.
        index = (index - 1) / 4;
    }
}

void C_LinearQuadtree::Register(C_BaseCollider* collider) {
    if (m_cells.empty()) return;  // never initialised: there is nowhere to put it
    const std::uint32_t index = GetCellIndex(collider->GetBoundingRect());
    CreateCell(index);
    C_Cell<C_BaseCollider>& cell = *m_cells[index];
    S_CellNode node;
    node.m_next = cell.m_head;
    node.m_cell = index;
    node.m_collider = collider;
    // Read before push_back, when the size is the index the new node is about to get.
    cell.m_head = static_cast<std::uint32_t>(m_nodes.size());
    m_nodes.push_back(node);
}

void C_LinearQuadtree::GetCollisionPairs(CollisionPairs& pairs) {
    if (m_cells.empty()) return;
    m_ancestors.clear();
    CollectCellPairs(0, pairs);
}

// Pairing only with later nodes of the list forms each pair once. With A and B here and R in an
// ancestor, the order is AB, AR, BR.
void C_LinearQuadtree::CollectCellPairs(std::uint32_t index, CollisionPairs& pairs) {
    if (!m_cells[index]) return;
    for (std::uint32_t n = m_cells[index]->m_head; n != kNoNode; n = m_nodes[n].m_next) {
        C_BaseCollider* collider = m_nodes[n].m_collider;
        for (std::uint32_t m = m_nodes[n].m_next; m != kNoNode; m = m_nodes[m].m_next) {
            pairs.push_back(S_CollisionPair{collider, m_nodes[m].m_collider});
        }
        for (C_BaseCollider* ancestor : m_ancestors) pairs.push_back(S_CollisionPair{collider, ancestor});
    }
    CollectChildPairs(index, pairs);
}

void C_LinearQuadtree::CollectChildPairs(std::uint32_t index, CollisionPairs& pairs) {
    const std::size_t pushed_from = m_ancestors.size();
    bool pushed = false;
    // For the finest level the first child index is at least 4 * 85 + 1 = 341, the array's size,
    // so the loop ends at once.
    for (std::uint32_t child = 4 * index + 1; child <= 4 * index + 4 && child < m_cells.size(); ++child) {
        if (!m_cells[child]) continue;
        // The cell's own colliders join the ancestors only once a child exists, so a cell without
        // children copies nothing.
        if (!pushed) {
            for (std::uint32_t n = m_cells[index]->m_head; n != kNoNode; n = m_nodes[n].m_next) {
                m_ancestors.push_back(m_nodes[n].m_collider);
            }
            pushed = true;
        }
        CollectCellPairs(child, pairs);
    }
    // Restores the stack to its length on entry, so that sibling cells are not paired with this
    // cell's colliders.
    m_ancestors.resize(pushed_from);
}

bool C_LinearQuadtree::HasCell(std::uint32_t index) const {
    return index < m_cells.size() && static_cast<bool>(m_cells[index]);
}

Orvin::Vector<C_BaseCollider*> C_LinearQuadtree::GetCellColliders(std::uint32_t index) const {
    Orvin::Vector<C_BaseCollider*> colliders;
    if (!HasCell(index)) return colliders;
    for (std::uint32_t n = m_cells[index]->m_head; n != kNoNode; n = m_nodes[n].m_next) {
        colliders.push_back(m_nodes[n].m_collider);
    }
    return colliders;
}

}  // namespace Game::Collision
