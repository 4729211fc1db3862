/*
 * Turns a baked part state into four local corners and the world matrix that places them. Both
 * functions take the same mirror signs: the quad applies them through a signed width and height,
 * the matrix through the translation and the sense of rotation, so a caller must pass the same
 * pair to both. Rotation matrices come from a two-slot cache inside the state.
 */
#include "engine/spritestudio/PartGeometry.h"

#include <cstring>
#include <utility>

namespace Orvin::SpriteStudio {

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

void CalculatePartQuad(const S_PartState& state, float rx, float ry, Math::S_Vector2<float> corners[4]) {
    const float w = state.m_size.m_x * rx;
    const float h = state.m_size.m_y * ry;
    // A pivot of 0.5 gives no shift. With w = 100 and a pivot x of 0.75, ox is 75 - 50 = 25 and
    // the quad moves 25 to the left; with rx = -1 both w and ox change sign.
    const float ox = state.m_pivot.m_x * w - w * 0.5f;
    const float oy = state.m_pivot.m_y * h - h * 0.5f;
    const float hx = state.m_flip_h ? -(w * 0.5f) : w * 0.5f;
    const float hy = state.m_flip_v ? -(h * 0.5f) : h * 0.5f;

    // Mirroring moves the corner offsets with their corners.
    Math::S_Vector2<float> o[4] = {state.m_vertex_offsets[0], state.m_vertex_offsets[1], state.m_vertex_offsets[2],
                                   state.m_vertex_offsets[3]};
    if (state.m_flip_h) {
        std::swap(o[0], o[1]);
        std::swap(o[2], o[3]);
    }
    if (state.m_flip_v) {
        std::swap(o[0], o[2]);
        std::swap(o[1], o[3]);
    }
    corners[0] = Math::S_Vector2<float>(-hx - ox, hy + oy) + o[0];
    corners[1] = Math::S_Vector2<float>(hx - ox, hy + oy) + o[1];
    corners[2] = Math::S_Vector2<float>(-hx - ox, -hy + oy) + o[2];
    corners[3] = Math::S_Vector2<float>(hx - ox, -hy + oy) + o[3];
}

Math::S_Matrix4x4 MakePartWorldMatrix(const S_PartState& state, const Math::S_Vector3<float>& position,
                                      const Math::S_Vector2<float>& scale, float rx, float ry) {
    const Math::S_Vector3<float> translation(state.m_position.m_x * scale.m_x * rx + position.m_x,
                                             state.m_position.m_y * scale.m_y * ry + position.m_y,
                                             state.m_position.m_z + position.m_z);
    // Mirroring on one axis reverses the turn, so 30 degrees becomes -30; on both axes the signs
    // cancel and the angle stays.
    const Math::S_Vector3<float> rotation = state.m_rotation * rx * ry * kDegreesToRadians;
    // The z scale is 0, as in baking.
    const Math::S_Vector3<float> part_scale(state.m_scale.m_x * scale.m_x, state.m_scale.m_y * scale.m_y, 0.0f);
    return Math::MakeWorldMatrix(translation, PartRotation(state, rotation, rx * ry < 0.0f ? 1 : 0), part_scale);
}

const Math::S_Matrix3x3& PartRotation(const S_PartState& state, const Math::S_Vector3<float>& angles, int slot) {
    // The cache is written although the state is const. The returned reference points into it, so
    // a later call with other angles for the same slot changes the matrix behind it.
    S_PartRotationCache& cache = state.m_rotation_cache;
    // Compared by bits: a NaN angle still finds its own entry.
    if (!cache.m_is_valid[slot] || std::memcmp(&cache.m_angles[slot], &angles, sizeof(angles)) != 0) {
        cache.m_matrices[slot] = Math::ToMatrix3x3(Math::MakeRotationMatrix(angles));
        cache.m_angles[slot] = angles;
        cache.m_is_valid[slot] = true;
    }
    return cache.m_matrices[slot];
}

}  // namespace Orvin::SpriteStudio
