#include "engine/spritestudio/PartState.h"

#include "engine/math/Matrix.h"

namespace Orvin::SpriteStudio {

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

Utility::C_SharedPtr<S_InstanceData> MakeInstanceData() { return Utility::MakeShared<S_InstanceData>(); }

namespace {

// True when the walk from parent has passed part key within its first steps
// ancestors: the parents loop back.
bool PassedBefore(const PartMap& decoded, int parent, std::size_t steps, int key) {
    for (std::size_t i = 0; i < steps && parent != -1; ++i) {
        if (parent == key) return true;
        const S_PartData* part = decoded.FindValue(parent);
        if (part == nullptr) return false;
        parent = part->m_parent_index;
    }
    return false;
}

// Composes with the ancestors from parent up; own_key is the part the state
// belongs to, or kNoKey. The walk stops at a missing parent, a missing state, the
// part itself or a part it has already passed, so a loop of parents ends like a
// missing parent.
constexpr int kNoKey = -2;

S_PartState ComposeChain(const S_PartState& state, const PartMap& decoded, int own_key, int parent, int frame) {
    S_PartState result = state;
    Math::S_Vector4<float> v(state.m_position.m_x, state.m_position.m_y, state.m_position.m_z, 1.0f);
    const int first = parent;
    for (std::size_t steps = 0; parent != -1 && parent != own_key; ++steps) {
        if (PassedBefore(decoded, first, steps, parent)) break;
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
    return ComposeChain(state, decoded, kNoKey, parent, frame);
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
        out.m_states.reserve(count);
        for (std::size_t j = 0; j < count; ++j) {
            out.m_states.push_back(ComposeChain(part.m_states[j], decoded, key, part.m_parent_index, static_cast<int>(j)));
        }
        baked.Insert(key, out);
    }
    return baked;
}

}  // namespace Orvin::SpriteStudio
