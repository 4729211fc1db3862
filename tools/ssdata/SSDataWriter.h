#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/common/FileWrite.h"

// Writer of the engine's animation data files from a description in code. The
// writer lays out the tables, the per-frame part lists and a string pool at the
// end; what a description leaves out takes the defaults noted below.
namespace DataKit::SSData {

struct S_CellMapDesc {
    std::string m_name;
    std::string m_image_path;
    // The index the map's record carries; its position in the list by default.
    std::optional<std::int16_t> m_index;
};

struct S_CellDesc {
    std::string m_name;
    int m_map = 0;  // position in the cell-map list
    std::int16_t m_x = 0;
    std::int16_t m_y = 0;
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
};

struct S_PartDesc {
    std::string m_name;
    std::int16_t m_parent = -1;
    std::int16_t m_type = 0;  // 3: instance part
    std::int16_t m_bounds_type = 0;  // non-zero: may carry collision data
    std::int16_t m_alpha_blend_type = 0;
};

// The values a part takes in every frame that does not give them. Positions are
// in tenths, as stored.
struct S_InitialDesc {
    std::optional<std::int16_t> m_cell_index;  // default 0
    std::int16_t m_position[3] = {0, 0, 0};
    std::uint16_t m_opacity = 255;
    float m_pivot[2] = {0.5f, 0.5f};
    float m_rotation[3] = {0.0f, 0.0f, 0.0f};
    float m_scale[2] = {1.0f, 1.0f};
    // Default: the size of the part's cell, or 0 without one.
    std::optional<float> m_width;
    std::optional<float> m_height;
    float m_bounding_radius = 0.0f;
};

struct S_ColorDesc {
    float m_rate = 1.0f;
    std::uint32_t m_value = 0x00FFFFFF;
};

// The colour block word's high byte selects the colours: 0x10 one for all four
// corners, else bits 0x1 ... 0x8 one per corner.
struct S_ColorBlockDesc {
    std::uint8_t m_blend_type = 0;
    std::uint8_t m_select = 0x10;
    std::vector<S_ColorDesc> m_colors;  // in the order they are stored
};

struct S_VertexBlockDesc {
    std::uint16_t m_mask = 0;  // bits 0x1 ... 0x8 for corners 0 ... 3
    std::vector<std::array<std::int16_t, 2>> m_offsets;  // for the set bits, in order
};

struct S_InstanceDesc {
    std::optional<std::int16_t> m_first;
    std::optional<std::int16_t> m_second;
    std::optional<std::int16_t> m_third;
    std::optional<float> m_fourth;
    std::optional<std::int16_t> m_fifth;
    std::optional<std::uint16_t> m_flags;
};

// One part's entry in one frame: the fields given override the initial values.
struct S_EntryDesc {
    std::int16_t m_part = 0;
    std::optional<std::int16_t> m_cell_index;
    std::optional<std::int16_t> m_position_x;  // tenths
    std::optional<std::int16_t> m_position_y;
    std::optional<std::int16_t> m_position_z;
    std::optional<float> m_pivot_x;
    std::optional<float> m_pivot_y;
    std::optional<float> m_rotation_x;  // degrees
    std::optional<float> m_rotation_y;
    std::optional<float> m_rotation_z;
    std::optional<float> m_scale_x;
    std::optional<float> m_scale_y;
    std::optional<std::uint16_t> m_opacity;
    std::optional<float> m_width;
    std::optional<float> m_height;
    std::optional<float> m_bounding_radius;
    std::optional<S_VertexBlockDesc> m_vertex;
    std::optional<S_ColorBlockDesc> m_color;
    std::optional<S_InstanceDesc> m_instance;  // written for instance parts only
    bool m_hidden = false;
    bool m_flip_h = false;
    bool m_flip_v = false;
    // Bits added to the flag word that carry no bytes of their own.
    std::uint32_t m_extra_flags = 0;
    // When set, the flag word and the bytes after it are written as given.
    std::optional<std::uint32_t> m_raw_flags;
    Bytes m_raw_fields;
};

struct S_FrameDesc {
    std::vector<S_EntryDesc> m_entries;  // in list order; frame 0's order is the draw order
};

struct S_UserEntryDesc {
    std::int16_t m_part = 0;
    std::optional<std::int32_t> m_integer;
    std::optional<std::array<std::int32_t, 4>> m_rect;
    std::optional<std::array<std::int32_t, 2>> m_point;
    std::optional<std::string> m_string;
};

struct S_LabelDesc {
    std::string m_name;
    std::int16_t m_frame = 0;
};

struct S_AnimationDesc {
    std::string m_name;
    std::int16_t m_fps = 30;
    // Default: the number of frames described.
    std::optional<std::int16_t> m_frame_count;
    std::vector<S_InitialDesc> m_initial;  // by part index; parts past its end take the defaults
    std::vector<S_FrameDesc> m_frames;
    // By frame; no table is written when empty, and an empty frame writes offset 0.
    std::vector<std::vector<S_UserEntryDesc>> m_user_data;
    std::vector<S_LabelDesc> m_labels;  // no table is written when empty
};

struct S_AnimePackDesc {
    std::string m_name;
    std::vector<S_PartDesc> m_parts;
    std::vector<S_AnimationDesc> m_animations;
};

struct S_SSDataDesc {
    std::vector<S_CellMapDesc> m_cell_maps;
    std::vector<S_CellDesc> m_cells;
    std::vector<S_AnimePackDesc> m_packs;
};

// Frames that list every part of the pack in part order with no fields, for
// descriptions that then override what they need.
std::vector<S_FrameDesc> PlainFrames(int frame_count, int part_count);

Bytes BuildSSData(const S_SSDataDesc& desc);
bool WriteSSDataFile(const std::string& path, const S_SSDataDesc& desc);

}  // namespace DataKit::SSData
