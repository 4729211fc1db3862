#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "SpriteStudioFixture.h"
#include "engine/spritestudio/SSData.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

using namespace SpriteStudioTest;
using Orvin::SpriteStudio::S_PartColor;
using Orvin::SpriteStudio::S_PartState;

namespace {

class SSDataLoaderTest : public PoolFixture {};

void ExpectColor(const S_PartColor& c, int r, int g, int b, int a) {
    EXPECT_EQ(c.m_red, r);
    EXPECT_EQ(c.m_green, g);
    EXPECT_EQ(c.m_blue, b);
    EXPECT_EQ(c.m_alpha, a);
}

void PutS32(DataKit::Bytes& bytes, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}
void PutS16(DataKit::Bytes& bytes, std::size_t at, std::int16_t v) {
    bytes[at] = static_cast<std::uint8_t>(v);
    bytes[at + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
}

TEST_F(SSDataLoaderTest, CellMapsAreNumberedInTheOrderCellsFirstNameThem) {
    SS::S_SSDataDesc desc = SimpleDesc();
    desc.m_cell_maps = {{"a", "a.png", {}}, {"b", "b.png", {}}};
    desc.m_cells = {{"c0", 0, 1, 2, 3, 4}, {"c1", 0, 0, 0, 8, 8}, {"c2", 1, -5, 6, 7, 9}};
    ChunkHandle chunk = Read(desc);
    ASSERT_TRUE(chunk);
    ASSERT_EQ(chunk->m_cell_maps.size(), 2u);
    EXPECT_EQ(chunk->m_cell_maps[0].m_name, "a");
    EXPECT_EQ(chunk->m_cell_maps[1].m_image_path, "b.png");
    ASSERT_EQ(chunk->m_cells.size(), 3u);
    EXPECT_EQ(chunk->m_cells[2].m_name, "c2");
    EXPECT_EQ(chunk->m_cells[2].m_x, -5);
    EXPECT_EQ(chunk->m_cells[2].m_y, 6);
    EXPECT_EQ(chunk->m_cells[2].m_width, 7);
    EXPECT_EQ(chunk->m_cells[2].m_height, 9);
    EXPECT_EQ(chunk->m_cells[2].m_cell_map_index, 1);
    EXPECT_EQ(chunk->m_cells[1].m_cell_map_index, 0);

    // A first cell naming map 1 introduces no map; the index stays as stored.
    desc.m_cell_maps = {{"late", "late.png", 1}};
    desc.m_cells = {{"c0", 0, 0, 0, 8, 8}};
    chunk = Read(desc);
    ASSERT_TRUE(chunk);
    EXPECT_TRUE(chunk->m_cell_maps.empty());
    EXPECT_EQ(chunk->m_cells[0].m_cell_map_index, 1);

    // No cells at all: the packs are read all the same.
    desc.m_cells.clear();
    chunk = Read(desc);
    ASSERT_TRUE(chunk);
    EXPECT_TRUE(chunk->m_cells.empty());
    EXPECT_EQ(chunk->m_anime_packs.size(), 1u);
}

TEST_F(SSDataLoaderTest, ClearFlagsTakeEveryFieldFromTheInitialData) {
    SS::S_SSDataDesc desc = SimpleDesc(1, 2);
    SS::S_InitialDesc init;
    init.m_cell_index = 0;
    init.m_position[0] = -5;
    init.m_position[1] = 123;
    init.m_position[2] = 7;
    init.m_opacity = 200;
    init.m_pivot[0] = 0.25f;
    init.m_pivot[1] = 0.75f;
    init.m_rotation[0] = 1.0f;
    init.m_rotation[1] = 2.0f;
    init.m_rotation[2] = 3.0f;
    init.m_scale[0] = 1.5f;
    init.m_scale[1] = 2.5f;
    init.m_width = 64.0f;
    init.m_height = 32.0f;
    init.m_bounding_radius = 9.0f;
    Anim(desc).m_initial = {init};
    // Frame 1 gives every field itself.
    SS::S_EntryDesc& e = Entry(desc, 1, 0);
    e.m_cell_index = -1;
    e.m_position_x = 123;
    e.m_position_y = -5;
    e.m_position_z = 10;
    e.m_pivot_x = 0.0f;
    e.m_pivot_y = 1.0f;
    e.m_rotation_x = 10.0f;
    e.m_rotation_y = 20.0f;
    e.m_rotation_z = 30.0f;
    e.m_scale_x = 3.0f;
    e.m_scale_y = 4.0f;
    e.m_opacity = 17;
    e.m_width = 5.0f;
    e.m_height = 6.0f;
    e.m_bounding_radius = 7.0f;
    e.m_hidden = true;
    e.m_flip_h = true;
    e.m_flip_v = true;

    ChunkHandle chunk = Read(desc);
    ASSERT_TRUE(chunk);
    const S_PartState& s0 = State(chunk, 0, 0);
    EXPECT_EQ(s0.m_cell_index, 0);
    EXPECT_FLOAT_EQ(s0.m_position.m_x, -0.5f);
    EXPECT_FLOAT_EQ(s0.m_position.m_y, 12.3f);
    EXPECT_FLOAT_EQ(s0.m_position.m_z, 0.7f);
    EXPECT_EQ(s0.m_opacity, 200);
    EXPECT_EQ(s0.m_pivot.m_x, 0.25f);
    EXPECT_EQ(s0.m_pivot.m_y, 0.75f);
    EXPECT_EQ(s0.m_rotation.m_z, 3.0f);
    EXPECT_EQ(s0.m_scale.m_y, 2.5f);
    EXPECT_EQ(s0.m_size.m_x, 64.0f);
    EXPECT_EQ(s0.m_size.m_y, 32.0f);
    EXPECT_EQ(s0.m_bounding_radius, 9.0f);
    EXPECT_TRUE(s0.m_is_visible);
    EXPECT_FALSE(s0.m_flip_h);
    EXPECT_FALSE(s0.m_flip_v);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(s0.m_vertex_offsets[c].m_x, 0.0f);
        EXPECT_EQ(s0.m_vertex_offsets[c].m_y, 0.0f);
        ExpectColor(s0.m_colors[c], 255, 255, 255, 255);
    }
    EXPECT_EQ(s0.m_user_flags, 0);
    EXPECT_TRUE(s0.m_instance.IsEmpty());

    const S_PartState& s1 = State(chunk, 0, 1);
    EXPECT_EQ(s1.m_cell_index, -1);
    EXPECT_FLOAT_EQ(s1.m_position.m_x, 12.3f);
    EXPECT_FLOAT_EQ(s1.m_position.m_y, -0.5f);
    EXPECT_FLOAT_EQ(s1.m_position.m_z, 1.0f);
    EXPECT_EQ(s1.m_pivot.m_x, 0.0f);
    EXPECT_EQ(s1.m_pivot.m_y, 1.0f);
    EXPECT_EQ(s1.m_rotation.m_x, 10.0f);
    EXPECT_EQ(s1.m_rotation.m_y, 20.0f);
    EXPECT_EQ(s1.m_rotation.m_z, 30.0f);
    EXPECT_EQ(s1.m_scale.m_x, 3.0f);
    EXPECT_EQ(s1.m_scale.m_y, 4.0f);
    EXPECT_EQ(s1.m_opacity, 17);
    EXPECT_EQ(s1.m_size.m_x, 5.0f);
    EXPECT_EQ(s1.m_size.m_y, 6.0f);
    EXPECT_EQ(s1.m_bounding_radius, 7.0f);
    EXPECT_FALSE(s1.m_is_visible);
    EXPECT_TRUE(s1.m_flip_h);
    EXPECT_TRUE(s1.m_flip_v);
}

TEST_F(SSDataLoaderTest, WriterDefaultsGiveCellSizeUnitScaleOpaqueCentredPivot) {
    ChunkHandle chunk = Read(SimpleDesc());
    ASSERT_TRUE(chunk);
    const S_PartState& s = State(chunk, 0, 0);
    EXPECT_EQ(s.m_size.m_x, 100.0f);
    EXPECT_EQ(s.m_size.m_y, 50.0f);
    EXPECT_EQ(s.m_scale.m_x, 1.0f);
    EXPECT_EQ(s.m_opacity, 255);
    EXPECT_EQ(s.m_pivot.m_y, 0.5f);
}

// The fields follow their table order, not bit order: bounding radius (bit 24)
// before the vertex block (bit 16) before the colour block (bit 15). The bytes
// are laid out by hand here, independent of the writer.
TEST_F(SSDataLoaderTest, FieldsAreReadInTableOrder) {
    SS::S_SSDataDesc desc = SimpleDesc();
    SS::S_EntryDesc& e = Entry(desc, 0, 0);
    e.m_raw_flags = 0x01018000u;
    DataKit::AppendF32(e.m_raw_fields, 42.0f);       // bounding radius
    DataKit::AppendU16(e.m_raw_fields, 0x0002);      // vertex mask: corner 1
    DataKit::AppendU16(e.m_raw_fields, 0xFFFD);      // x -3
    DataKit::AppendU16(e.m_raw_fields, 4);           // y 4
    DataKit::AppendU16(e.m_raw_fields, 0x1003);      // colour: one for all, blend 3
    DataKit::AppendF32(e.m_raw_fields, 0.5f);
    DataKit::AppendU32(e.m_raw_fields, 0x00FF8040u);
    ChunkHandle chunk = Read(desc);
    ASSERT_TRUE(chunk);
    const S_PartState& s = State(chunk, 0, 0);
    EXPECT_EQ(s.m_bounding_radius, 42.0f);
    EXPECT_EQ(s.m_vertex_offsets[0].m_x, 0.0f);
    EXPECT_EQ(s.m_vertex_offsets[1].m_x, -3.0f);
    EXPECT_EQ(s.m_vertex_offsets[1].m_y, 4.0f);
    EXPECT_EQ(s.m_color_blend_type, 3);
    for (const S_PartColor& c : s.m_colors) ExpectColor(c, 255, 128, 64, 127);
}

TEST_F(SSDataLoaderTest, ColorBlocks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::uint8_t select;
        std::vector<SS::S_ColorDesc> colors;
        int alpha[4];
        std::uint8_t red[4];
    } cases[] = {
        {0x10, {{0.5f, 0x00FF8040u}}, {127, 127, 127, 127}, {255, 255, 255, 255}},
        // The top byte of the value is ignored; the 0x10 bit overrides the others.
        {0x1F, {{1.0f, 0xAA102030u}}, {255, 255, 255, 255}, {0x10, 0x10, 0x10, 0x10}},
        {0x05, {{0.0f, 0x00000000u}, {0.2f, 0x00330000u}}, {0, 255, 51, 255}, {0, 255, 0x33, 255}},
        {0x08, {{1.0f, 0x00010000u}}, {255, 255, 255, 255}, {255, 255, 255, 1}},
        // Alpha keeps the low 8 bits of a clamped, truncated rate x 255.
        {0x10, {{2.0f, 0}}, {254, 254, 254, 254}, {0, 0, 0, 0}},
        {0x10, {{-1.0f, 0}}, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {0x10, {{nan, 0}}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0x10, {{1e30f, 0}}, {255, 255, 255, 255}, {0, 0, 0, 0}},
        {0x10, {{-1e30f, 0}}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "select " << int(c.select) << " rate " << c.colors[0].m_rate);
        SS::S_SSDataDesc desc = SimpleDesc(2);
        Entry(desc, 0, 0).m_color = SS::S_ColorBlockDesc{7, c.select, c.colors};
        Entry(desc, 0, 1).m_position_x = 99;  // the next entry parses only if the block was read whole
        ChunkHandle chunk = Read(desc);
        ASSERT_TRUE(chunk);
        const S_PartState& s = State(chunk, 0, 0);
        EXPECT_EQ(s.m_color_blend_type, 7);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(s.m_colors[k].m_alpha, c.alpha[k]) << "corner " << k;
            EXPECT_EQ(s.m_colors[k].m_red, c.red[k]) << "corner " << k;
        }
        EXPECT_FLOAT_EQ(State(chunk, 1, 0).m_position.m_x, 9.9f);
    }
}

TEST_F(SSDataLoaderTest, VertexBlockSetsTheGivenCorners) {
    SS::S_SSDataDesc desc = SimpleDesc();
    Entry(desc, 0, 0).m_vertex = SS::S_VertexBlockDesc{0x5, {{{1, 2}}, {{-3, -4}}}};
    ChunkHandle chunk = Read(desc);
    ASSERT_TRUE(chunk);
    const S_PartState& s = State(chunk, 0, 0);
    EXPECT_EQ(s.m_vertex_offsets[0].m_x, 1.0f);
    EXPECT_EQ(s.m_vertex_offsets[0].m_y, 2.0f);
    EXPECT_EQ(s.m_vertex_offsets[1].m_x, 0.0f);
    EXPECT_EQ(s.m_vertex_offsets[2].m_x, -3.0f);
    EXPECT_EQ(s.m_vertex_offsets[2].m_y, -4.0f);
    EXPECT_EQ(s.m_vertex_offsets[3].m_y, 0.0f);
}

TEST_F(SSDataLoaderTest, InstanceBlockOnlyForInstanceParts) {
    SS::S_SSDataDesc desc = SimpleDesc(3);
    desc.m_packs[0].m_parts[1].m_type = 3;
    // A type-0 part with every instance bit set reads no instance bytes.
    Entry(desc, 0, 0).m_extra_flags = 0x7E000000u;
    SS::S_InstanceDesc inst;
    inst.m_second = -7;
    inst.m_fourth = 2.5f;
    inst.m_flags = 0x0A;
    Entry(desc, 0, 1).m_instance = inst;
    Entry(desc, 0, 2).m_position_x = 30;
    ChunkHandle chunk = Read(desc);
    ASSERT_TRUE(chunk);
    EXPECT_TRUE(State(chunk, 0, 0).m_instance.IsEmpty());
    const auto& data = State(chunk, 1, 0).m_instance;
    ASSERT_FALSE(data.IsEmpty());
    EXPECT_EQ(data->m_first_value, 0);
    EXPECT_EQ(data->m_second_value, -7);
    EXPECT_EQ(data->m_fourth_value, 2.5f);
    EXPECT_EQ(data->m_fifth_value, 0);
    EXPECT_FALSE(data->m_flags[0]);
    EXPECT_TRUE(data->m_flags[1]);
    EXPECT_FALSE(data->m_flags[2]);
    EXPECT_TRUE(data->m_flags[3]);
    EXPECT_FLOAT_EQ(State(chunk, 2, 0).m_position.m_x, 3.0f);
}

TEST_F(SSDataLoaderTest, DrawOrderIsTheEntryPositionInFrameZero) {
    SS::S_SSDataDesc desc = SimpleDesc(2, 2);
    auto& entries = Anim(desc).m_frames[0].m_entries;
    std::swap(entries[0], entries[1]);
    ChunkHandle chunk = Read(desc);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(Part(chunk, 0).m_draw_order, 1);
    EXPECT_EQ(Part(chunk, 1).m_draw_order, 0);
    EXPECT_EQ(Part(chunk, 1).m_name, "part1");
    EXPECT_EQ(Part(chunk, 1).m_states.size(), 2u);
}

// However frame 0 lists the parts, every later entry's state goes to the part
// its index names.
TEST_F(SSDataLoaderTest, EachStateGoesToItsPartWhateverTheListOrder) {
    const int parts = 40;
    const int frames = 3;
    SS::S_SSDataDesc desc = SimpleDesc(parts, frames);
    for (int f = 0; f < frames; ++f) {
        auto& entries = Anim(desc).m_frames[static_cast<std::size_t>(f)].m_entries;
        for (int k = 0; k < parts; ++k) {
            // Frame 0 from the top down, frame 1 odd indices first, frame 2 in order.
            const int index = f == 0 ? parts - 1 - k : f == 1 ? (k < parts / 2 ? 2 * k + 1 : 2 * (k - parts / 2)) : k;
            entries[static_cast<std::size_t>(k)].m_part = static_cast<std::int16_t>(index);
            entries[static_cast<std::size_t>(k)].m_position_x = static_cast<std::int16_t>(100 * f + index);
        }
    }
    ChunkHandle chunk = Read(desc);
    ASSERT_TRUE(chunk);
    for (int key = 0; key < parts; ++key) {
        EXPECT_EQ(Part(chunk, key).m_draw_order, parts - 1 - key);
        for (int f = 0; f < frames; ++f)
            EXPECT_FLOAT_EQ(State(chunk, key, f).m_position.m_x, 0.1f * static_cast<float>(100 * f + key)) << key << " " << f;
    }
}

TEST_F(SSDataLoaderTest, UserDataAndLabels) {
    SS::S_SSDataDesc desc = SimpleDesc(2, 3);
    desc.m_packs[0].m_parts[1].m_bounds_type = 1;
    SS::S_UserEntryDesc all;
    all.m_part = 1;
    all.m_integer = 2;
    all.m_rect = std::array<std::int32_t, 4>{1, -2, 3, -4};
    all.m_point = std::array<std::int32_t, 2>{5, 6};
    all.m_string = "hit";
    SS::S_UserEntryDesc only_point;
    only_point.m_part = 0;
    only_point.m_point = std::array<std::int32_t, 2>{-1, 9};
    SS::S_UserEntryDesc no_part;  // names a part that has no state: read and dropped
    no_part.m_part = 5;
    no_part.m_integer = 1;
    Anim(desc).m_user_data = {{all}, {}, {no_part, only_point}};
    Anim(desc).m_labels = {{"start", 0}, {"end", 2}};
    ChunkHandle chunk = Read(desc);
    ASSERT_TRUE(chunk);
    const S_PartState& s = State(chunk, 1, 0);
    EXPECT_EQ(s.m_user_flags, 0xF);
    EXPECT_EQ(s.m_user_integer, 2);
    EXPECT_EQ(s.m_user_rect[1], -2);
    EXPECT_EQ(s.m_user_rect[3], -4);
    EXPECT_EQ(s.m_user_point[1], 6);
    EXPECT_EQ(s.m_user_string, "hit");
    EXPECT_EQ(State(chunk, 1, 1).m_user_flags, 0);  // user data belongs to its frame
    EXPECT_EQ(State(chunk, 0, 0).m_user_flags, 0);
    EXPECT_EQ(State(chunk, 0, 2).m_user_flags, 0x4);
    EXPECT_EQ(State(chunk, 0, 2).m_user_point[0], -1);
    const auto& labels = chunk->m_anime_packs[0].m_animations[0].m_labels;
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1].m_name, "end");
    EXPECT_EQ(labels[1].m_frame, 2);

    // Offsets of 0: no user data and no labels.
    chunk = Read(SimpleDesc(2, 3));
    ASSERT_TRUE(chunk);
    EXPECT_TRUE(chunk->m_anime_packs[0].m_animations[0].m_labels.empty());
    for (int f = 0; f < 3; ++f) EXPECT_EQ(State(chunk, 1, f).m_user_flags, 0);
}

TEST_F(SSDataLoaderTest, NegativeCountsAreNone) {
    DataKit::Bytes bytes = SS::BuildSSData(SimpleDesc());
    PutS16(bytes, 24, -1);  // cell count
    ChunkHandle chunk = Read(bytes);
    ASSERT_TRUE(chunk);
    EXPECT_TRUE(chunk->m_cells.empty());
    EXPECT_EQ(chunk->m_anime_packs.size(), 1u);
    PutS16(bytes, 26, -3);  // pack count
    chunk = Read(bytes);
    ASSERT_TRUE(chunk);
    EXPECT_TRUE(chunk->m_anime_packs.empty());
}

// A description that reaches every kind of record: maps, cells, two packs, parents,
// instance parts, vertex and colour blocks, user data and labels.
SS::S_SSDataDesc RichDesc() {
    SS::S_SSDataDesc desc = SimpleDesc(3, 3);
    desc.m_packs[0].m_parts[1].m_parent = 0;
    desc.m_packs[0].m_parts[2].m_type = 3;
    Entry(desc, 1, 1).m_vertex = SS::S_VertexBlockDesc{0x3, {{{1, 1}}, {{2, 2}}}};
    Entry(desc, 2, 0).m_color = SS::S_ColorBlockDesc{1, 0x03, {{1.0f, 0xFF}, {0.5f, 0xFF00}}};
    SS::S_InstanceDesc inst;
    inst.m_first = 4;
    Entry(desc, 1, 2).m_instance = inst;
    SS::S_UserEntryDesc u;
    u.m_part = 1;
    u.m_string = "s";
    Anim(desc).m_user_data = {{}, {u}};
    Anim(desc).m_labels = {{"loop", 1}};
    desc.m_packs.push_back(SimpleDesc(1, 2).m_packs[0]);
    desc.m_packs[1].m_name = "second";
    return desc;
}

TEST_F(SSDataLoaderTest, EveryTruncationFailsCleanly) {
    const DataKit::Bytes bytes = SS::BuildSSData(RichDesc());
    ASSERT_TRUE(Read(bytes));
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        // A copy of exactly size bytes, so a read past it is caught by the sanitizers.
        const DataKit::Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(Orvin::SpriteStudio::ReadSSData(cut.data(), cut.size())) << "size " << size;
    }
}

TEST_F(SSDataLoaderTest, LyingFilesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(SS::S_SSDataDesc&)> edit_desc;
        std::function<void(DataKit::Bytes&)> edit_bytes;
        int frames = 2;
    };
    const Case cases[] = {
        {"negative cell table", nullptr, [](DataKit::Bytes& b) { PutS32(b, 16, -20); }},
        {"cell table past the end", nullptr, [](DataKit::Bytes& b) { PutS32(b, 16, 0x7FFFFFF0); }},
        {"pack table past the end", nullptr, [](DataKit::Bytes& b) { PutS32(b, 20, static_cast<std::int32_t>(b.size())); }},
        {"cell count beyond the file", nullptr, [](DataKit::Bytes& b) { PutS16(b, 24, 0x7FFF); }},
        {"pack count beyond the file", nullptr, [](DataKit::Bytes& b) { PutS16(b, 26, 0x7FFF); }},
        {"string without its NUL", nullptr, [](DataKit::Bytes& b) { b.back() = 'x'; }},
        {"part index past the part table", [](SS::S_SSDataDesc& d) { Entry(d, 0, 1).m_part = 2; }, nullptr},
        {"negative part index", [](SS::S_SSDataDesc& d) { Entry(d, 1, 0).m_part = -1; }, nullptr},
        {"part listed twice in frame 0, first given in frame 1", [](SS::S_SSDataDesc& d) { Entry(d, 0, 1).m_part = 0; }, nullptr},
        // With no later frame to refuse it, only frame 0 can.
        {"part listed twice in the one frame", [](SS::S_SSDataDesc& d) { Entry(d, 0, 1).m_part = 0; }, nullptr, 1},
        {"part missing from a later frame", [](SS::S_SSDataDesc& d) { Entry(d, 1, 1).m_part = 0; }, nullptr},
        {"unknown part type", [](SS::S_SSDataDesc& d) { d.m_packs[0].m_parts[1].m_type = 4; }, nullptr},
        {"negative part type", [](SS::S_SSDataDesc& d) { d.m_packs[0].m_parts[0].m_type = -1; }, nullptr},
        {"frame count beyond the frames",
         [](SS::S_SSDataDesc& d) { Anim(d).m_frame_count = 0x7FFF; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SS::S_SSDataDesc desc = SimpleDesc(2, c.frames);
        if (c.edit_desc) c.edit_desc(desc);
        DataKit::Bytes bytes = SS::BuildSSData(desc);
        if (c.edit_bytes) c.edit_bytes(bytes);
        EXPECT_FALSE(Read(bytes));
    }
}

std::int32_t GetS32(const DataKit::Bytes& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

// A frame naming the part index equal to the part count. The file holds a
// valid record just past its part table (written for three parts, the count
// then cut to two), so only the index check can refuse it.
TEST_F(SSDataLoaderTest, PartIndexEqualToThePartCountIsRefused) {
    SS::S_SSDataDesc desc = SimpleDesc(3, 2);
    for (int frame = 0; frame < 2; ++frame) {
        auto& entries = Anim(desc).m_frames[static_cast<std::size_t>(frame)].m_entries;
        entries = {entries[0], entries[2]};  // parts 0 and 2
    }
    DataKit::Bytes bytes = SS::BuildSSData(desc);
    const std::size_t pack = static_cast<std::size_t>(GetS32(bytes, 20));
    ASSERT_EQ(bytes[pack + 12], 3);
    PutS16(bytes, pack + 12, 2);
    EXPECT_FALSE(Read(bytes));
}

// Shared part lists, tables and strings let a small file ask for far more than
// it holds; such a file is refused before the records are made.
TEST_F(SSDataLoaderTest, SmallFilesAskingForHugeTablesAreRefused) {
    // Sharing itself is fine: 64 parts in 2000 frames from one list.
    ChunkHandle chunk = Read(Hostile::SharedFrames(64, 2000));
    ASSERT_TRUE(chunk);
    EXPECT_EQ(Part(chunk, 63).m_states.size(), 2000u);

    // 32767 x 32767 states from one list of 32767 entries.
    DataKit::Bytes bytes = Hostile::SharedFrames(0x7FFF, 0x7FFF);
    EXPECT_LT(bytes.size(), 5u << 20);
    EXPECT_FALSE(Read(bytes));

    // 32767 packs that share one table of 32767 empty animations.
    bytes.assign(16, 0);
    DataKit::AppendI32(bytes, 0);
    DataKit::AppendI32(bytes, 28);
    DataKit::AppendU16(bytes, 0);
    DataKit::AppendU16(bytes, 0x7FFF);
    const std::int32_t animations = 28 + 0x7FFF * 16;
    for (int i = 0; i < 0x7FFF; ++i) {
        DataKit::AppendI32(bytes, 0);  // name: the empty string at offset 0
        DataKit::AppendI32(bytes, 0);
        DataKit::AppendI32(bytes, animations);
        DataKit::AppendU16(bytes, 0);
        DataKit::AppendU16(bytes, 0x7FFF);
    }
    bytes.resize(bytes.size() + 0x7FFF * 28, 0);
    EXPECT_FALSE(Read(bytes));

    // 32767 cells whose names and map strings are one string of 64 KiB.
    bytes.assign(16, 0);
    DataKit::AppendI32(bytes, 28);
    DataKit::AppendI32(bytes, 0);
    DataKit::AppendU16(bytes, 0x7FFF);
    DataKit::AppendU16(bytes, 0);
    const std::int32_t map = 28 + 0x7FFF * 20;
    const std::int32_t text = map + 12;
    for (int i = 0; i < 0x7FFF; ++i) {
        DataKit::AppendI32(bytes, text);
        DataKit::AppendI32(bytes, map);
        bytes.resize(bytes.size() + 12, 0);
    }
    DataKit::AppendI32(bytes, text);
    DataKit::AppendI32(bytes, text);
    DataKit::AppendU16(bytes, 0);
    DataKit::AppendU16(bytes, 0);
    bytes.resize(bytes.size() + 0xFFFF, 'a');
    bytes.push_back(0);
    EXPECT_FALSE(Read(bytes));

    // 32767 frames that share one block of 32767 user-data entries.
    SS::S_SSDataDesc desc = SimpleDesc(1, 1);
    Anim(desc).m_frame_count = 0x7FFF;
    SS::S_UserEntryDesc entry;
    entry.m_integer = 1;
    Anim(desc).m_user_data = {std::vector<SS::S_UserEntryDesc>(0x7FFF, entry)};
    bytes = SS::BuildSSData(desc);
    const std::size_t pack = static_cast<std::size_t>(GetS32(bytes, 20));
    const std::size_t animation = static_cast<std::size_t>(GetS32(bytes, pack + 8));
    for (std::size_t table : {animation + 8, animation + 12}) {
        const std::size_t at = static_cast<std::size_t>(GetS32(bytes, table));
        for (std::size_t f = 1; f < 0x7FFF; ++f) PutS32(bytes, at + 4 * f, GetS32(bytes, at));
    }
    EXPECT_FALSE(Read(bytes));
}

TEST_F(SSDataLoaderTest, ParentLoopsAndMissingParentsEndTheChain) {
    SS::S_SSDataDesc desc = SimpleDesc(4);
    desc.m_packs[0].m_parts[0].m_parent = 1;
    desc.m_packs[0].m_parts[1].m_parent = 0;
    desc.m_packs[0].m_parts[2].m_parent = 9;
    desc.m_packs[0].m_parts[3].m_parent = 3;
    SS::S_InitialDesc init;
    init.m_position[0] = 10;
    Anim(desc).m_initial = {init, init, init, init};
    ChunkHandle chunk = Read(desc);
    ASSERT_TRUE(chunk);
    // Each of the looping pair composes with the other once, not with itself.
    EXPECT_FLOAT_EQ(State(chunk, 0, 0).m_position.m_x, 2.0f);
    EXPECT_FLOAT_EQ(State(chunk, 1, 0).m_position.m_x, 2.0f);
    EXPECT_FLOAT_EQ(State(chunk, 2, 0).m_position.m_x, 1.0f);
    EXPECT_FLOAT_EQ(State(chunk, 3, 0).m_position.m_x, 1.0f);
}


TEST_F(SSDataLoaderTest, LongChainsAndLoopsEndAndDeepOnesCostTheirLength) {
    // A lead of one part into a loop of three: 0 -> 1 -> 2 -> 3 -> 1.
    SS::S_SSDataDesc desc = Hostile::ChainAnimation(4, 1);
    desc.m_packs[0].m_parts[1].m_parent = 2;
    desc.m_packs[0].m_parts[2].m_parent = 3;
    desc.m_packs[0].m_parts[3].m_parent = 1;
    desc.m_packs[0].m_parts[0].m_parent = 1;
    ChunkHandle chunk = Read(desc);
    ASSERT_TRUE(chunk);
    EXPECT_FLOAT_EQ(State(chunk, 0, 0).m_position.m_x, 0.4f);  // with 1, 2 and 3
    EXPECT_FLOAT_EQ(State(chunk, 1, 0).m_position.m_x, 0.3f);  // with 2 and 3, not itself
    EXPECT_FLOAT_EQ(State(chunk, 3, 0).m_position.m_x, 0.3f);

    chunk = Read(Hostile::ChainAnimation(64, 2));
    ASSERT_TRUE(chunk);
    EXPECT_NEAR(State(chunk, 63, 1).m_position.m_x, 6.4f, 1e-4f);

    // A deep chain costs its length, not its square: each part composes with
    // its parent's chain once, and the file loads.
    chunk = Read(Hostile::ChainAnimation(2048, 16));
    ASSERT_TRUE(chunk);
    EXPECT_NEAR(State(chunk, 2047, 15).m_position.m_x, 204.8f, 0.05f);
    EXPECT_NEAR(State(chunk, 1000, 3).m_position.m_x, 100.1f, 0.05f);

    // A loop makes each of its parts compose with every other one: a loop of
    // one part more than are composed in turn still loads, a longer one is refused.
    const int longest = static_cast<int>(Orvin::SpriteStudio::kStepwiseAncestors) + 1;
    desc = Hostile::ChainAnimation(longest, 1);
    desc.m_packs[0].m_parts[0].m_parent = static_cast<std::int16_t>(longest - 1);
    chunk = Read(desc);
    ASSERT_TRUE(chunk);
    EXPECT_NEAR(State(chunk, 0, 0).m_position.m_x, 0.1f * static_cast<float>(longest), 1e-4f);
    desc = Hostile::ChainAnimation(longest + 1, 1);
    desc.m_packs[0].m_parts[0].m_parent = static_cast<std::int16_t>(longest);
    EXPECT_FALSE(Read(desc));
}

// Hand-made files that once took the loader seconds to minutes, or twice the
// memory its budget allows: each loads, with a state for every part in every
// frame, parts keyed in order and drawn in the order frame 0 lists them.
TEST_F(SSDataLoaderTest, HostileFilesLoadWholeAndWithinTheBudget) {
    struct S_Case {
        const char* m_what;
        DataKit::Bytes m_bytes;
        int m_parts;
        int m_frames;
        bool m_reversed;    // frame 0 lists the parts from the highest index down
        float m_deepest_x;  // of the last part, 0.1 for each part of a chain
    };
    const S_Case cases[] = {
        {"32767 parts listed in reverse", Hostile::DescendingParts(0x7FFF), 0x7FFF, 1, true, 0.0f},
        {"a chain of 5793 parents", Hostile::Chain(5793, 1), 5793, 1, false, 579.3f},
        {"a chain of 8000 parents", Hostile::Chain(8000, 1), 8000, 1, false, 800.0f},
        // 852,000 states, nearly the whole budget: a second copy of them would not fit.
        {"26 parts in 32767 frames sharing one list", Hostile::SharedFrames(26, 0x7FFF), 26, 0x7FFF, false, 0.0f},
        // 881,664 states, as many as the budget holds, nearly all composed with
        // a chain of more than 16 ancestors.
        {"a chain of 512 parents in 1722 frames sharing one list", Hostile::ChainInSharedFrames(512, 1722, 254), 512,
         1722, false, 51.2f},
    };
    for (const S_Case& c : cases) {
        SCOPED_TRACE(c.m_what);
        const ChunkHandle chunk = Read(c.m_bytes);
        ASSERT_TRUE(chunk);
        const auto& parts = chunk->m_anime_packs[0].m_animations[0].m_parts;
        ASSERT_EQ(parts.Size(), static_cast<std::size_t>(c.m_parts));
        for (int i = 0; i < c.m_parts; ++i) {
            const auto& [key, part] = parts[static_cast<std::size_t>(i)];
            ASSERT_EQ(key, i);
            ASSERT_EQ(part.m_draw_order, c.m_reversed ? c.m_parts - 1 - i : i);
            ASSERT_EQ(part.m_states.size(), static_cast<std::size_t>(c.m_frames));
        }
        const S_PartState& last = parts[static_cast<std::size_t>(c.m_parts - 1)].second.m_states.back();
        EXPECT_NEAR(last.m_position.m_x, c.m_deepest_x, 0.05f);
    }
}

TEST_F(SSDataLoaderTest, DirectoryNameAndFileStem) {
    struct Case {
        const char* path;
        const char* directory;
        const char* stem;
    } cases[] = {
        {"a\\b/c.d", "a\\b/", "c"},
        {"a/b\\c.d", "a/b\\", "c"},
        {"x/y.z", "x/", "y"},
        {"y.z", "", "y"},
        {"img/enemy.png", "img/", "enemy"},
        {"enemy", "", "enemy"},
        {"a.b/enemy.png", "a.b/", "enemy"},
        {"a.b/enemy", "a.b/", "enemy"},
        {"x.tar.gz", "", "x.tar"},
        {"dir/", "dir/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Orvin::SpriteStudio::GetDirectoryName(Orvin::String(c.path)), c.directory);
        EXPECT_EQ(Orvin::SpriteStudio::GetFileStem(Orvin::String(c.path)), c.stem);
    }
}

TEST_F(SSDataLoaderTest, LoadsFromTheDiskWithItsDirectory) {
    C_TempWorkingFolder folder;
    ASSERT_TRUE(DataKit::WriteWholeFile("test_ss/loader/anim.bin", SS::BuildSSData(SimpleDesc())));
    ChunkHandle chunk = Orvin::SpriteStudio::LoadSSDataFile("test_ss/loader/anim.bin");
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->m_directory, "test_ss/loader/");
    EXPECT_EQ(chunk->m_anime_packs[0].m_name, "pack");
    EXPECT_FALSE(Orvin::SpriteStudio::LoadSSDataFile("test_ss/loader/missing.bin"));
    EXPECT_FALSE(Orvin::SpriteStudio::LoadSSDataFile(nullptr));
}

}  // namespace
