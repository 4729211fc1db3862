#pragma once

#include <cstdint>

#include "engine/memory/Allocator.h"
#include "engine/spritestudio/PartState.h"

namespace Orvin::SpriteStudio {

// How the parts of one animation hang together, by their positions in the part
// map. The walk up from a part goes from parent to parent; it ends at a parent
// index that no part has (-1 included), or when it comes back to a part it has
// passed, which only the parents of a damaged file do.
struct S_PartHierarchy {
    Vector<int> m_parent;               // position of the parent; -1 where the walk ends
    Vector<std::uint32_t> m_ancestors;  // distinct parts on the walk up, the part itself not counted
    Vector<std::uint8_t> m_meets_loop;  // the walk up comes back to a part it passed
    Vector<std::uint8_t> m_has_child;
    Vector<int> m_order;  // every part whose walk meets no loop, each after its parent
};

// Linear in the number of parts, however long the chains and loops.
S_PartHierarchy MakePartHierarchy(const PartMap& parts);

// The memory MakePartHierarchy uses for that many parts, its result included.
std::uint64_t PartHierarchyBytes(std::size_t part_count);

}  // namespace Orvin::SpriteStudio
