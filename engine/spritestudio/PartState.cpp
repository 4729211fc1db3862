#include "engine/spritestudio/PartState.h"

#include <limits>

#include "engine/math/Matrix.h"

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

// Composes with at most `steps` ancestors from parent up; a missing state ends the
// chain early.
S_PartState ComposeChain(const S_PartState& state, const PartMap& decoded, std::size_t steps, int parent, int frame) {
    S_PartState result = state;
    Math::S_Vector4<float> v(state.m_position.m_x, state.m_position.m_y, state.m_position.m_z, 1.0f);
    for (std::size_t step = 0; step < steps; ++step) {
        const S_PartData* part = decoded.FindValue(parent);
        if (part == nullptr || frame < 0 || static_cast<std::size_t>(frame) >= part->m_states.size()) break;
        const S_PartState& p = part->m_states[static_cast<std::size_t>(frame)];
        // The z scale is 0: a child's own z does not survive composition.
        const Math::S_Matrix4x4 m = Math::MakeWorldMatrix(
            p.m_position, p.m_rotation * kDegreesToRadians, Math::S_Vector3<float>(p.m_scale.m_x, p.m_scale.m_y, 0.0f));
        v = Math::TransformVector4(m, v);
        result.m_rotation = result.m_rotation + p.m_rotation;
        result.m_scale = Math::S_Vector2<float>(result.m_scale.m_x * p.m_scale.m_x, result.m_scale.m_y * p.m_scale.m_y);
        // Unsigned 32 bits hold any product of two 16-bit opacities.
        const std::uint32_t opacity =
            static_cast<std::uint32_t>(result.m_opacity) * static_cast<std::uint32_t>(p.m_opacity) / 255u;
        result.m_opacity = static_cast<std::uint16_t>(opacity > 255u ? 255u : opacity);
        parent = part->m_parent_index;
    }
    result.m_position = Math::S_Vector3<float>(v.m_x, v.m_y, v.m_z);
    return result;
}

}  // namespace

S_PartState ComposeWithParents(const S_PartState& state, const PartMap& decoded, int parent, int frame) {
    return ComposeChain(state, decoded, DistinctWalkLength(decoded, parent), parent, frame);
}

std::size_t CountAncestors(const PartMap& decoded, int key) {
    const std::size_t length = DistinctWalkLength(decoded, key);
    return length > 0 ? length - 1 : 0;
}

PartMap BakeWorldStates(const PartMap& decoded, int frame_count) {
    PartMap baked;
    baked.Reserve(decoded.Size());
    const std::size_t frames = frame_count > 0 ? static_cast<std::size_t>(frame_count) : 0;
    for (const auto& [key, part] : decoded) {
        S_PartData out;
        out.m_name = part.m_name;
        out.m_parent_index = part.m_parent_index;
        out.m_type = part.m_type;
        out.m_bounds_type = part.m_bounds_type;
        out.m_alpha_blend_type = part.m_alpha_blend_type;
        out.m_draw_order = part.m_draw_order;
        const std::size_t count = part.m_states.size() < frames ? part.m_states.size() : frames;
        const std::size_t ancestors = CountAncestors(decoded, key);
        out.m_states.reserve(count);
        for (std::size_t j = 0; j < count; ++j) {
            out.m_states.push_back(
                ComposeChain(part.m_states[j], decoded, ancestors, part.m_parent_index, static_cast<int>(j)));
        }
        baked.Insert(key, out);
    }
    return baked;
}

}  // namespace Orvin::SpriteStudio
