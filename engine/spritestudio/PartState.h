#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/memory/Allocator.h"
#include "engine/utility/AssociativeVector.h"
#include "engine/utility/SharedPtr.h"

namespace Orvin::SpriteStudio {

// Part type whose states carry instance values.
constexpr int kInstancePartType = 3;
// Part types 0 to kLastPartType are the ones a data file may use.
constexpr int kLastPartType = 3;

// One corner colour as bytes.
struct S_PartColor {
    std::uint8_t m_red = 255;
    std::uint8_t m_green = 255;
    std::uint8_t m_blue = 255;
    std::uint8_t m_alpha = 255;
};

// The values of an instance part's frame; loaded and kept, read by nothing.
struct S_InstanceData {
    std::int16_t m_first_value = 0;
    std::int16_t m_second_value = 0;
    std::int16_t m_third_value = 0;
    float m_fourth_value = 0.0f;
    std::int16_t m_fifth_value = 0;
    bool m_flags[4] = {false, false, false, false};
};

Utility::C_SharedPtr<S_InstanceData> MakeInstanceData();

// The rotation matrices a baked state's world matrix needs, made on first use:
// one for unmirrored and one for singly mirrored placements (the angles change
// sign). Each slot remembers the angles it was made for, so a state whose
// rotation is later changed is never served a stale matrix.
struct S_PartRotationCache {
    Math::S_Matrix3x3 m_matrices[2];
    Math::S_Vector3<float> m_angles[2];
    bool m_is_valid[2] = {false, false};
};

// One part in one frame. After baking, position, rotation, scale and opacity are
// composed with the part's ancestors in the same frame.
struct S_PartState {
    std::int16_t m_cell_index = -1;  // -1: no cell, not drawn
    Math::S_Vector3<float> m_position;
    std::uint16_t m_opacity = 255;
    Math::S_Vector2<float> m_pivot;
    Math::S_Vector3<float> m_rotation;  // degrees
    Math::S_Vector2<float> m_scale;
    Math::S_Vector2<float> m_size;
    float m_bounding_radius = 0.0f;
    // Corners 0 upper left, 1 upper right, 2 lower left, 3 lower right.
    Math::S_Vector2<float> m_vertex_offsets[4];
    S_PartColor m_colors[4];
    int m_color_blend_type = 0;
    bool m_flip_h = false;
    bool m_flip_v = false;
    bool m_is_visible = true;
    // Which user values this frame gave: 1 integer, 2 rectangle, 4 point, 8 string.
    std::uint16_t m_user_flags = 0;
    std::int32_t m_user_integer = 0;
    std::int32_t m_user_rect[4] = {0, 0, 0, 0};
    std::int32_t m_user_point[2] = {0, 0};
    String m_user_string;
    Utility::C_SharedPtr<S_InstanceData> m_instance;
    // Derived from the state alone; filled while drawing and testing.
    mutable S_PartRotationCache m_rotation_cache;
};

struct S_PartData {
    String m_name;
    std::int16_t m_parent_index = -1;  // key of the parent, -1 for a root
    int m_type = 0;
    int m_bounds_type = 0;  // non-zero: the part can carry collision data
    int m_alpha_blend_type = 0;
    Vector<S_PartState> m_states;  // one per frame
    int m_draw_order = 0;  // parts draw in increasing draw order
};

// The parts of one animation by part index.
using PartMap = Utility::C_AssociativeVector<int, S_PartData>;

// The parts with every state composed with its ancestors' decoded states of the
// same frame.
PartMap BakeWorldStates(const PartMap& decoded, int frame_count);

// Ancestors that baking composes with one at a time, exactly as
// ComposeWithParents does; the rest of a longer chain is folded into one
// transform per part and frame, so that a chain costs its length and not its
// square (the result differs from a step-by-step composition by rounding only).
// Far more than any figure's rig needs.
constexpr std::size_t kStepwiseAncestors = 16;

// The same as BakeWorldStates, in the parts themselves: no second copy of the
// states is made. The parents of a damaged file may loop; every part whose walk
// up runs into a loop composes with each part on it in turn, so a file whose
// walk through a loop passes more than kStepwiseAncestors parts is refused:
// false, and the parts are left as they were.
bool BakeWorldStatesInPlace(PartMap& parts, int frame_count);

// The most memory baking the parts of one animation uses besides the parts.
std::uint64_t BakeScratchBytes(std::size_t part_count);

// One state composed with the chain of ancestors that starts at parent. A missing
// parent or state ends the chain, and so does a part the walk has already passed.
S_PartState ComposeWithParents(const S_PartState& state, const PartMap& decoded, int parent, int frame);

// How many ancestors the states of part key compose with, each having a state:
// the walk up from the part stops at a missing parent, at the part itself or at
// a part it has already passed.
std::size_t CountAncestors(const PartMap& decoded, int key);

}  // namespace Orvin::SpriteStudio
