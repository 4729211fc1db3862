/*
 * Resolves parent indices to positions in the part map, then counts each part's ancestors and
 * finds the walks that run into a loop. FindParents must run first, since WalkFrom follows only
 * the positions it stores. Each walk stops at parts finished by earlier walks and builds on their
 * results, so a part is walked once, and the marks shared between walks tell a finished part from
 * a loop.
 */
#include "engine/spritestudio/PartHierarchy.h"

namespace Orvin::SpriteStudio {

namespace {

constexpr std::uint8_t kUnvisited = 0;
// Set only while a walk is under way: WalkFrom turns all its parts to kDone before it returns, so
// meeting this mark means the current walk has closed on itself.
constexpr std::uint8_t kOnWalk = 1;
constexpr std::uint8_t kDone = 2;

void FindParents(const PartMap& parts, S_PartHierarchy& h) {
    for (std::size_t i = 0; i < parts.Size(); ++i) {
        const int parent = parts[i].second.m_parent_index;
        if (parent == -1) continue;
        const PartMap::S_LowerBound at = parts.LowerBound(parent);
        // A parent index without a part leaves m_parent at -1, just like a root.
        if (!at.m_found) continue;
        h.m_parent[i] = static_cast<int>(at.m_index);
        h.m_has_child[at.m_index] = 1;
    }
}

// Walks up from start through parts not seen before; every part on the walk is
// then done, the ones nearest the end first, so each takes its parent's count.
void WalkFrom(int start, S_PartHierarchy& h, Vector<std::uint8_t>& mark, Vector<std::uint32_t>& place,
              Vector<int>& walk) {
    walk.clear();
    int at = start;
    while (at != -1 && mark[static_cast<std::size_t>(at)] == kUnvisited) {
        mark[static_cast<std::size_t>(at)] = kOnWalk;
        place[static_cast<std::size_t>(at)] = static_cast<std::uint32_t>(walk.size());
        walk.push_back(at);
        at = h.m_parent[static_cast<std::size_t>(at)];
    }
    // Counts the walk's parts that lie before any loop; without a loop that is the whole walk.
    std::size_t lead = walk.size();
    if (at != -1 && mark[static_cast<std::size_t>(at)] == kOnWalk) {
        // Back at a part of this walk: each part of the loop composes with all
        // the others.
        lead = place[static_cast<std::size_t>(at)];
        // For a walk A, B, C where C's parent is B, lead is 1 and loop is 2: B and C get 1
        // ancestor each, and A then gets 2.
        const std::uint32_t loop = static_cast<std::uint32_t>(walk.size() - lead);
        for (std::size_t k = lead; k < walk.size(); ++k) {
            const std::size_t part = static_cast<std::size_t>(walk[k]);
            h.m_ancestors[part] = loop - 1;
            h.m_meets_loop[part] = 1;
            mark[part] = kDone;
        }
    }
    for (std::size_t k = lead; k-- > 0;) {
        const std::size_t part = static_cast<std::size_t>(walk[k]);
        const int parent = h.m_parent[part];
        if (parent != -1) {
            h.m_ancestors[part] = h.m_ancestors[static_cast<std::size_t>(parent)] + 1;
            h.m_meets_loop[part] = h.m_meets_loop[static_cast<std::size_t>(parent)];
        }
        mark[part] = kDone;
        // Going backwards along the walk puts a parent into m_order before its child; a parent
        // from an earlier walk is already there.
        if (h.m_meets_loop[part] == 0) h.m_order.push_back(static_cast<int>(part));
    }
}

}  // namespace

S_PartHierarchy MakePartHierarchy(const PartMap& parts) {
    const std::size_t n = parts.Size();
    S_PartHierarchy h;
    h.m_parent.assign(n, -1);
    h.m_ancestors.assign(n, 0);
    h.m_meets_loop.assign(n, 0);
    h.m_has_child.assign(n, 0);
    h.m_order.reserve(n);
    FindParents(parts, h);

    Vector<std::uint8_t> mark(n, kUnvisited);
    Vector<std::uint32_t> place(n, 0);
    Vector<int> walk;
    walk.reserve(n);
    for (std::size_t start = 0; start < n; ++start) {
        if (mark[start] == kUnvisited) WalkFrom(static_cast<int>(start), h, mark, place, walk);
    }
    return h;
}

// Counts vector elements only and must change along with those vectors. With 4-byte ints it gives
// 12 + 8 + 3 = 23 bytes a part.
std::uint64_t PartHierarchyBytes(std::size_t part_count) {
    // The result's five vectors and the walk's three.
    constexpr std::uint64_t kPerPart = 3 * sizeof(int) + 2 * sizeof(std::uint32_t) + 3 * sizeof(std::uint8_t);
    return static_cast<std::uint64_t>(part_count) * kPerPart;
}

}  // namespace Orvin::SpriteStudio
