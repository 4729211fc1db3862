#include "engine/spritestudio/PartState.h"

#include <cstring>
#include <limits>

#include "engine/math/Matrix.h"
#include "engine/spritestudio/PartHierarchy.h"

namespace Orvin::SpriteStudio {

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

Utility::C_SharedPtr<S_InstanceData> MakeInstanceData() { return Utility::MakeShared<S_InstanceData>(); }

namespace {

// The walk up the parents goes from part to part; it ends at a parent index that
// no part has (-1 included).
constexpr int kWalkEnd = std::numeric_limits<int>::min();

int NextOnWalk(const PartMap& decoded, int key) {
    const S_PartData* part = decoded.FindValue(key);
    if (part == nullptr || part->m_parent_index == -1 || decoded.FindValue(part->m_parent_index) == nullptr) {
        return kWalkEnd;
    }
    return part->m_parent_index;
}

// The number of distinct parts on the walk from start, start included, before it
// ends or comes back to a part it passed. Brent's cycle search keeps this linear
// in the length of the walk, however long a chain or loop the file describes.
std::size_t DistinctWalkLength(const PartMap& decoded, int start) {
    if (start == -1 || decoded.FindValue(start) == nullptr) return 0;
    std::size_t power = 1;
    std::size_t loop = 1;
    int tortoise = start;
    int hare = NextOnWalk(decoded, start);
    while (hare != kWalkEnd && hare != tortoise) {
        if (power == loop) {
            tortoise = hare;
            power *= 2;
            loop = 0;
        }
        hare = NextOnWalk(decoded, hare);
        ++loop;
    }
    if (hare == kWalkEnd) {
        std::size_t length = 1;
        for (int key = NextOnWalk(decoded, start); key != kWalkEnd; key = NextOnWalk(decoded, key)) ++length;
        return length;
    }
    // A loop of `loop` parts, reached after `lead` parts.
    tortoise = start;
    hare = start;
    for (std::size_t i = 0; i < loop; ++i) hare = NextOnWalk(decoded, hare);
    std::size_t lead = 0;
    while (tortoise != hare) {
        tortoise = NextOnWalk(decoded, tortoise);
        hare = NextOnWalk(decoded, hare);
        ++lead;
    }
    return lead + loop;
}

// What composing changes in a state: position, rotation, scale and opacity.
struct S_Composition {
    Math::S_Vector4<float> m_position;
    Math::S_Vector3<float> m_rotation;
    Math::S_Vector2<float> m_scale;
    std::uint16_t m_opacity = 0;
};

S_Composition StartComposition(const S_PartState& state) {
    S_Composition c;
    c.m_position = Math::S_Vector4<float>(state.m_position.m_x, state.m_position.m_y, state.m_position.m_z, 1.0f);
    c.m_rotation = state.m_rotation;
    c.m_scale = state.m_scale;
    c.m_opacity = state.m_opacity;
    return c;
}

void StoreComposition(const S_Composition& c, S_PartState& state) {
    state.m_position = Math::S_Vector3<float>(c.m_position.m_x, c.m_position.m_y, c.m_position.m_z);
    state.m_rotation = c.m_rotation;
    state.m_scale = c.m_scale;
    state.m_opacity = c.m_opacity;
}

// The transform a parent's state applies to its children. The z scale is 0: a
// child's own z does not survive composition.
Math::S_Matrix4x4 ParentMatrix(const S_PartState& parent) {
    return Math::MakeWorldMatrix(parent.m_position, parent.m_rotation * kDegreesToRadians,
                                 Math::S_Vector3<float>(parent.m_scale.m_x, parent.m_scale.m_y, 0.0f));
}

std::uint16_t ComposeOpacity(std::uint32_t opacity, std::uint16_t parent) {
    // Unsigned 32 bits hold any product of two 16-bit opacities.
    const std::uint32_t product = opacity * static_cast<std::uint32_t>(parent) / 255u;
    return static_cast<std::uint16_t>(product > 255u ? 255u : product);
}

// One step up the chain; matrix is ParentMatrix(parent).
void ComposeWithParent(S_Composition& c, const S_PartState& parent, const Math::S_Matrix4x4& matrix) {
    c.m_position = Math::TransformVector4(matrix, c.m_position);
    c.m_rotation = c.m_rotation + parent.m_rotation;
    c.m_scale = Math::S_Vector2<float>(c.m_scale.m_x * parent.m_scale.m_x, c.m_scale.m_y * parent.m_scale.m_y);
    c.m_opacity = ComposeOpacity(c.m_opacity, parent.m_opacity);
}

// Composes with at most `steps` ancestors from parent up; a missing state ends the
// chain early.
S_PartState ComposeChain(const S_PartState& state, const PartMap& decoded, std::size_t steps, int parent, int frame) {
    S_PartState result = state;
    S_Composition c = StartComposition(state);
    for (std::size_t step = 0; step < steps; ++step) {
        const S_PartData* part = decoded.FindValue(parent);
        if (part == nullptr || frame < 0 || static_cast<std::size_t>(frame) >= part->m_states.size()) break;
        const S_PartState& p = part->m_states[static_cast<std::size_t>(frame)];
        ComposeWithParent(c, p, ParentMatrix(p));
        parent = part->m_parent_index;
    }
    StoreComposition(c, result);
    return result;
}

// The ancestors past some part in one frame, folded into one transform: composing
// with it is composing with each of them in turn, up to rounding. Opacities are
// truncated and clamped at every step, so theirs is a table; what enters it has
// already been composed with one parent at least, and so is at most 255.
struct S_ChainFold {
    Math::S_Matrix4x4 m_matrix;
    Math::S_Vector3<float> m_rotation;
    Math::S_Vector2<float> m_scale;
    std::uint8_t m_opacity[256];
};

void MakeEmptyFold(S_ChainFold& fold) {
    fold.m_matrix = Math::MakeIdentityMatrix();
    fold.m_rotation = Math::S_Vector3<float>();
    fold.m_scale = Math::S_Vector2<float>(1.0f, 1.0f);
    for (std::uint32_t v = 0; v < 256; ++v) fold.m_opacity[v] = static_cast<std::uint8_t>(v);
}

// Where each opacity lands in the table beyond a parent of one opacity. Parents
// of a long chain mostly share their opacity, so the products and divisions are
// made once for it rather than once a part and frame.
struct S_OpacityIndex {
    std::uint16_t m_parent = 255;
    std::uint8_t m_entry[256];

    S_OpacityIndex() {
        for (std::uint32_t v = 0; v < 256; ++v) m_entry[v] = static_cast<std::uint8_t>(v);
    }

    const std::uint8_t* For(std::uint16_t parent) {
        if (parent != m_parent) {
            for (std::uint32_t v = 0; v < 256; ++v) m_entry[v] = static_cast<std::uint8_t>(ComposeOpacity(v, parent));
            m_parent = parent;
        }
        return m_entry;
    }
};

// Nearly the whole cost of baking a long chain: one table a part and frame.
void FoldOpacity(const std::uint8_t (&beyond)[256], std::uint16_t parent, std::uint8_t (&folded)[256],
                 S_OpacityIndex& index) {
    if (parent == 255) {
        std::memcpy(folded, beyond, sizeof(folded));  // v x 255 / 255 is v
        return;
    }
    const std::uint8_t* entry = index.For(parent);
    for (std::uint32_t v = 0; v < 256; ++v) folded[v] = beyond[entry[v]];
}

// The parent's step followed by the fold beyond the parent.
void FoldParent(S_ChainFold& fold, const S_PartState& parent, const Math::S_Matrix4x4& matrix,
                const S_ChainFold& beyond, S_OpacityIndex& index) {
    fold.m_matrix = beyond.m_matrix.MultiplyMatrix(matrix);  // the parent's acts first
    fold.m_rotation = parent.m_rotation + beyond.m_rotation;
    fold.m_scale = Math::S_Vector2<float>(parent.m_scale.m_x * beyond.m_scale.m_x,
                                          parent.m_scale.m_y * beyond.m_scale.m_y);
    FoldOpacity(beyond.m_opacity, parent.m_opacity, fold.m_opacity, index);
}

void ComposeWithFold(S_Composition& c, const S_ChainFold& fold) {
    c.m_position = Math::TransformVector4(fold.m_matrix, c.m_position);
    c.m_rotation = c.m_rotation + fold.m_rotation;
    c.m_scale = Math::S_Vector2<float>(c.m_scale.m_x * fold.m_scale.m_x, c.m_scale.m_y * fold.m_scale.m_y);
    c.m_opacity = fold.m_opacity[c.m_opacity < 255 ? c.m_opacity : 255];
}

// Bakes the parts of one animation in place, a frame at a time: every state of
// the frame is composed from the decoded states before any is stored. Each part
// composes with up to kStepwiseAncestors ancestors in turn, as ComposeWithParents
// does, and with the fold of the chain beyond them, made once per part and frame
// from its parent's fold.
class C_WorldStateBaker {
public:
    C_WorldStateBaker(PartMap& parts, int frame_count)
        : m_parts(parts), m_frames(frame_count > 0 ? static_cast<std::size_t>(frame_count) : 0),
          m_hierarchy(MakePartHierarchy(parts)) {}

    // A walk that meets a loop composes with every part on it in turn.
    bool HasLongLoop() const {
        for (std::size_t i = 0; i < m_parts.Size(); ++i) {
            if (m_hierarchy.m_meets_loop[i] != 0 && m_hierarchy.m_ancestors[i] > kStepwiseAncestors) return true;
        }
        return false;
    }

    void Bake() {
        for (auto& entry : m_parts) {
            Vector<S_PartState>& states = entry.second.m_states;
            if (states.size() > m_frames) states.erase(states.begin() + static_cast<std::ptrdiff_t>(m_frames), states.end());
        }
        FindFoldedChains();
        const std::size_t n = m_parts.Size();
        m_matrices.resize(n);
        m_composed.resize(n);
        for (std::size_t frame = 0; frame < m_frames; ++frame) BakeFrame(frame);
    }

private:
    // A part with more ancestors than are composed in turn ends its chain with
    // the fold of the last one of those; that fold needs its parent's, and so on up.
    void FindFoldedChains() {
        const std::size_t n = m_parts.Size();
        m_fold_from.assign(n, -1);
        m_needs_fold.assign(n, 0);
        bool any = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (m_hierarchy.m_meets_loop[i] != 0 || m_hierarchy.m_ancestors[i] <= kStepwiseAncestors) continue;
            int at = static_cast<int>(i);
            for (std::size_t step = 0; step < kStepwiseAncestors; ++step) at = Parent(at);
            m_fold_from[i] = at;
            for (int up = at; up != -1 && m_needs_fold[static_cast<std::size_t>(up)] == 0; up = Parent(up))
                m_needs_fold[static_cast<std::size_t>(up)] = 1;
            any = true;
        }
        if (any) m_folds.resize(n);
    }

    void BakeFrame(std::size_t frame) {
        const std::size_t n = m_parts.Size();
        for (std::size_t i = 0; i < n; ++i) {
            if (m_hierarchy.m_has_child[i] != 0 && HasState(static_cast<int>(i), frame))
                m_matrices[i] = ParentMatrix(State(static_cast<int>(i), frame));
        }
        if (!m_folds.empty()) MakeFolds(frame);
        for (std::size_t i = 0; i < n; ++i) {
            if (HasState(static_cast<int>(i), frame)) m_composed[i] = Compose(static_cast<int>(i), frame);
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (HasState(static_cast<int>(i), frame)) StoreComposition(m_composed[i], State(static_cast<int>(i), frame));
        }
    }

    void MakeFolds(std::size_t frame) {
        for (const int part : m_hierarchy.m_order) {
            if (m_needs_fold[static_cast<std::size_t>(part)] == 0) continue;
            S_ChainFold& fold = m_folds[static_cast<std::size_t>(part)];
            const int parent = Parent(part);
            if (parent == -1 || !HasState(parent, frame)) {
                MakeEmptyFold(fold);
            } else {
                FoldParent(fold, State(parent, frame), m_matrices[static_cast<std::size_t>(parent)],
                           m_folds[static_cast<std::size_t>(parent)], m_opacity_index);
            }
        }
    }

    S_Composition Compose(int part, std::size_t frame) {
        const std::size_t i = static_cast<std::size_t>(part);
        S_Composition c = StartComposition(State(part, frame));
        const std::size_t ancestors = m_hierarchy.m_ancestors[i];
        const std::size_t steps =
            m_hierarchy.m_meets_loop[i] != 0 || ancestors <= kStepwiseAncestors ? ancestors : kStepwiseAncestors;
        int parent = Parent(part);
        std::size_t step = 0;
        for (; step < steps && parent != -1 && HasState(parent, frame); ++step) {
            ComposeWithParent(c, State(parent, frame), m_matrices[static_cast<std::size_t>(parent)]);
            parent = Parent(parent);
        }
        if (step == steps && m_fold_from[i] != -1) ComposeWithFold(c, m_folds[static_cast<std::size_t>(m_fold_from[i])]);
        return c;
    }

    int Parent(int part) const { return m_hierarchy.m_parent[static_cast<std::size_t>(part)]; }
    bool HasState(int part, std::size_t frame) const {
        return frame < m_parts[static_cast<std::size_t>(part)].second.m_states.size();
    }
    S_PartState& State(int part, std::size_t frame) {
        return m_parts[static_cast<std::size_t>(part)].second.m_states[frame];
    }

    PartMap& m_parts;
    const std::size_t m_frames;
    const S_PartHierarchy m_hierarchy;
    Vector<int> m_fold_from;  // per part: the ancestor whose fold ends its chain, or -1
    Vector<std::uint8_t> m_needs_fold;
    Vector<Math::S_Matrix4x4> m_matrices;  // ParentMatrix of each parent's state in the frame
    Vector<S_ChainFold> m_folds;           // of each part that needs one, in the frame
    S_OpacityIndex m_opacity_index;
    Vector<S_Composition> m_composed;
};

}  // namespace

S_PartState ComposeWithParents(const S_PartState& state, const PartMap& decoded, int parent, int frame) {
    return ComposeChain(state, decoded, DistinctWalkLength(decoded, parent), parent, frame);
}

std::size_t CountAncestors(const PartMap& decoded, int key) {
    const std::size_t length = DistinctWalkLength(decoded, key);
    return length > 0 ? length - 1 : 0;
}

PartMap BakeWorldStates(const PartMap& decoded, int frame_count) {
    PartMap baked = decoded;
    C_WorldStateBaker(baked, frame_count).Bake();
    return baked;
}

bool BakeWorldStatesInPlace(PartMap& parts, int frame_count) {
    C_WorldStateBaker baker(parts, frame_count);
    if (baker.HasLongLoop()) return false;
    baker.Bake();
    return true;
}

std::uint64_t BakeScratchBytes(std::size_t part_count) {
    constexpr std::uint64_t kPerPart = sizeof(int) + sizeof(std::uint8_t) + sizeof(Math::S_Matrix4x4) +
                                       sizeof(S_ChainFold) + sizeof(S_Composition);
    return PartHierarchyBytes(part_count) + static_cast<std::uint64_t>(part_count) * kPerPart;
}

}  // namespace Orvin::SpriteStudio
