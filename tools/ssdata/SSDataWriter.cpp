/*
 * Turns an animation description into one byte buffer whose records refer to each other by s32
 * offsets counted from the buffer's start. BuildSSData passes one shared C_Builder through the
 * header, cell maps, cells and pack records, then each pack's parts and animations. Header, pack
 * and animation records are written before the data they point at, so their offset fields start as
 * zero and are patched once the target's position is known. String offsets wait until Finish
 * appends the pool, so Finish has to be the last call on a builder. Offset 0 lies inside the
 * header and so can stand for an absent target.
 */
#include "tools/ssdata/SSDataWriter.h"

#include <cstring>
#include <map>
#include <utility>

#include "engine/spritestudio/SSDataFlags.h"

namespace DataKit::SSData {

namespace {

using namespace Orvin::SpriteStudio;  // the field flags

constexpr std::int16_t kInstancePartType = 3;

// An append-only buffer plus the string offsets still owed. Patch is the one method that rewrites
// earlier bytes, and it keeps the length, so positions taken from Here stay valid until Finish.
class C_Builder {
public:
    std::size_t Here() const { return m_out.size(); }
    void S16(std::int16_t v) { AppendU16(m_out, static_cast<std::uint16_t>(v)); }
    void U16(std::uint16_t v) { AppendU16(m_out, v); }
    void S32(std::int32_t v) { AppendI32(m_out, v); }
    void U32(std::uint32_t v) { AppendU32(m_out, v); }
    void F32(float v) { AppendF32(m_out, v); }
    void Zeros(std::size_t n) { m_out.insert(m_out.end(), n, 0); }
    void Raw(const Bytes& bytes) { m_out.insert(m_out.end(), bytes.begin(), bytes.end()); }

    // A s32 offset filled in later.
    std::size_t Placeholder() {
        const std::size_t at = Here();
        S32(0);
        return at;
    }
    // Overwrites four bytes already written, normally those of a Placeholder, low byte first:
    // offset 0x0120 becomes 20 01 00 00.
    void Patch(std::size_t at, std::size_t offset) {
        const std::uint32_t v = static_cast<std::uint32_t>(offset);
        for (int i = 0; i < 4; ++i) m_out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    // A s32 offset to the string, pooled at the end.
    void String(const std::string& text) { m_strings.emplace_back(Placeholder(), text); }

    // Appends each distinct string once, in order of first use, and points every waiting offset at
    // that copy. With "a", "b", "a" queued, the pool is 61 00 62 00 and the first and third
    // offsets are equal. The buffer is moved out, so the builder must not be used afterwards.
    Bytes Finish() {
        std::map<std::string, std::size_t> pool;
        for (const auto& [at, text] : m_strings) {
            auto found = pool.find(text);
            if (found == pool.end()) {
                found = pool.emplace(text, Here()).first;
                m_out.insert(m_out.end(), text.begin(), text.end());
                m_out.push_back(0);
            }
            Patch(at, found->second);
        }
        return std::move(m_out);
    }

private:
    Bytes m_out;
    std::vector<std::pair<std::size_t, std::string>> m_strings;
};

// Derives the flag word from the fields that are present. The tests for fields that carry bytes
// must stay the same as those in WriteEntry, or the word would announce bytes that do not follow.
// Hidden and the two flips are flags alone and add no bytes.
std::uint32_t FlagsOf(const S_EntryDesc& e, bool instance_part) {
    std::uint32_t flags = e.m_extra_flags;
    if (e.m_hidden) flags |= kFlagHidden;
    if (e.m_flip_h) flags |= kFlagFlipH;
    if (e.m_flip_v) flags |= kFlagFlipV;
    if (e.m_cell_index) flags |= kFlagCellIndex;
    if (e.m_position_x) flags |= kFlagPositionX;
    if (e.m_position_y) flags |= kFlagPositionY;
    if (e.m_position_z) flags |= kFlagPositionZ;
    if (e.m_pivot_x) flags |= kFlagPivotX;
    if (e.m_pivot_y) flags |= kFlagPivotY;
    if (e.m_rotation_x) flags |= kFlagRotationX;
    if (e.m_rotation_y) flags |= kFlagRotationY;
    if (e.m_rotation_z) flags |= kFlagRotationZ;
    if (e.m_scale_x) flags |= kFlagScaleX;
    if (e.m_scale_y) flags |= kFlagScaleY;
    if (e.m_opacity) flags |= kFlagOpacity;
    if (e.m_width) flags |= kFlagWidth;
    if (e.m_height) flags |= kFlagHeight;
    if (e.m_bounding_radius) flags |= kFlagBoundingRadius;
    if (e.m_vertex) flags |= kFlagVertexBlock;
    if (e.m_color) flags |= kFlagColorBlock;
    // An instance description on another type of part sets no bits here, and WriteEntry skips its
    // bytes under the same condition.
    if (e.m_instance && instance_part) {
        const S_InstanceDesc& i = *e.m_instance;
        if (i.m_first) flags |= kFlagInstanceFirst;
        if (i.m_second) flags |= kFlagInstanceSecond;
        if (i.m_third) flags |= kFlagInstanceThird;
        if (i.m_fourth) flags |= kFlagInstanceFourth;
        if (i.m_fifth) flags |= kFlagInstanceFifth;
        if (i.m_flags) flags |= kFlagInstanceFlags;
    }
    return flags;
}

// An entry stores no length: its size follows from the flag word, so the fields go out in a fixed
// order with no padding. An entry without fields takes 6 bytes; position x and pivot x make it 6 +
// 2 + 4 = 12.
void WriteEntry(C_Builder& b, const S_EntryDesc& e, bool instance_part) {
    b.S16(e.m_part);
    // The part index is still written in front, but the raw pair replaces every typed field,
    // m_extra_flags included. The caller has to make the raw bytes fit the raw flag word.
    if (e.m_raw_flags) {
        b.U32(*e.m_raw_flags);
        b.Raw(e.m_raw_fields);
        return;
    }
    b.U32(FlagsOf(e, instance_part));
    auto s16 = [&](const std::optional<std::int16_t>& v) {
        if (v) b.S16(*v);
    };
    auto f32 = [&](const std::optional<float>& v) {
        if (v) b.F32(*v);
    };
    s16(e.m_cell_index);
    s16(e.m_position_x);
    s16(e.m_position_y);
    s16(e.m_position_z);
    f32(e.m_pivot_x);
    f32(e.m_pivot_y);
    f32(e.m_rotation_x);
    f32(e.m_rotation_y);
    f32(e.m_rotation_z);
    f32(e.m_scale_x);
    f32(e.m_scale_y);
    if (e.m_opacity) b.U16(*e.m_opacity);
    f32(e.m_width);
    f32(e.m_height);
    f32(e.m_bounding_radius);
    // Every offset in the vector is written, so its length must equal the number of set mask bits:
    // mask 0x5 goes with two pairs, for corners 0 and 2.
    if (e.m_vertex) {
        b.U16(e.m_vertex->m_mask);
        for (const auto& offset : e.m_vertex->m_offsets) {
            b.S16(offset[0]);
            b.S16(offset[1]);
        }
    }
    if (e.m_color) {
        // Blend type 2 with select 0x10 gives the word 0x1002. As with the offsets above, the
        // number of colours has to agree with the selector.
        b.U16(static_cast<std::uint16_t>(e.m_color->m_blend_type | (e.m_color->m_select << 8)));
        for (const S_ColorDesc& c : e.m_color->m_colors) {
            b.F32(c.m_rate);
            b.U32(c.m_value);
        }
    }
    if (e.m_instance && instance_part) {
        const S_InstanceDesc& i = *e.m_instance;
        s16(i.m_first);
        s16(i.m_second);
        s16(i.m_third);
        f32(i.m_fourth);
        s16(i.m_fifth);
        if (i.m_flags) b.U16(*i.m_flags);
    }
}

// Writes a fixed 80 bytes whatever is set, so the records of an animation form a plain array
// indexed by part.
void WriteInitial(C_Builder& b, const S_InitialDesc& d, const S_SSDataDesc& desc) {
    const std::int16_t cell = d.m_cell_index.value_or(0);
    // An index outside the cell list is still stored as given; it only loses the size lookup,
    // which leaves 0 for a width or height not set. A valid cell 64 wide gives a default width of
    // 64.0.
    const bool has_cell = cell >= 0 && static_cast<std::size_t>(cell) < desc.m_cells.size();
    const float cell_width = has_cell ? desc.m_cells[static_cast<std::size_t>(cell)].m_width : 0.0f;
    const float cell_height = has_cell ? desc.m_cells[static_cast<std::size_t>(cell)].m_height : 0.0f;
    b.Zeros(8);
    b.S16(cell);
    for (std::int16_t p : d.m_position) b.S16(p);
    b.U16(d.m_opacity);
    b.Zeros(2);
    for (float p : d.m_pivot) b.F32(p);
    for (float r : d.m_rotation) b.F32(r);
    for (float s : d.m_scale) b.F32(s);
    b.F32(d.m_width.value_or(cell_width));
    b.F32(d.m_height.value_or(cell_height));
    b.Zeros(20);
    b.F32(d.m_bounding_radius);
}

void WriteUserEntry(C_Builder& b, const S_UserEntryDesc& u) {
    // The bits follow the order in which the values are written below. An integer and a point give
    // 0x5, with 4 + 8 bytes after the part index.
    std::uint16_t flags = 0;
    if (u.m_integer) flags |= 0x1;
    if (u.m_rect) flags |= 0x2;
    if (u.m_point) flags |= 0x4;
    if (u.m_string) flags |= 0x8;
    b.U16(flags);
    b.S16(u.m_part);
    if (u.m_integer) b.S32(*u.m_integer);
    if (u.m_rect) {
        for (std::int32_t v : *u.m_rect) b.S32(v);
    }
    if (u.m_point) {
        for (std::int32_t v : *u.m_point) b.S32(v);
    }
    if (u.m_string) {
        // The length does not count the NUL that the pool adds.
        b.S16(static_cast<std::int16_t>(u.m_string->size()));
        b.String(*u.m_string);
    }
}

// Writes all the data of one animation, then fills in the offsets of its record. The record must
// already be in the buffer at the given position.
void WriteAnimation(C_Builder& b, std::size_t record, const S_AnimationDesc& a, const S_AnimePackDesc& pack,
                    const S_SSDataDesc& desc) {
    const std::size_t initial = b.Here();
    // Runs over the pack's parts, not the given initial values, so the array length matches the
    // part count in the pack record. Surplus initial values are ignored.
    for (std::size_t i = 0; i < pack.m_parts.size(); ++i) {
        WriteInitial(b, i < a.m_initial.size() ? a.m_initial[i] : S_InitialDesc(), desc);
    }

    // Where each frame's entries start. The number of entries is not stored with a list.
    std::vector<std::size_t> lists;
    for (const S_FrameDesc& frame : a.m_frames) {
        lists.push_back(b.Here());
        for (const S_EntryDesc& e : frame.m_entries) {
            const bool instance_part = e.m_part >= 0 && static_cast<std::size_t>(e.m_part) < pack.m_parts.size() &&
                                       pack.m_parts[static_cast<std::size_t>(e.m_part)].m_type == kInstancePartType;
            WriteEntry(b, e, instance_part);
        }
    }
    // Must resolve like the count in the animation record, since it sets the length of the frame
    // tables below. Two described frames with a count of 4 give two offsets and two zeros; with a
    // count of 1 the second list is written but nothing points at it.
    const std::int16_t frame_count = a.m_frame_count.value_or(static_cast<std::int16_t>(a.m_frames.size()));
    const std::size_t frame_table = b.Here();
    // Frames beyond the described ones point at offset 0.
    for (int f = 0; f < frame_count; ++f) b.S32(static_cast<std::int32_t>(
        static_cast<std::size_t>(f) < lists.size() ? lists[static_cast<std::size_t>(f)] : 0));

    std::size_t user_table = 0;
    if (!a.m_user_data.empty()) {
        std::vector<std::size_t> frames;
        for (const auto& entries : a.m_user_data) {
            // An empty frame still takes a slot, so that the index in this list remains the frame
            // number.
            frames.push_back(entries.empty() ? 0 : b.Here());
            if (entries.empty()) continue;
            b.S16(static_cast<std::int16_t>(entries.size()));
            for (const S_UserEntryDesc& u : entries) WriteUserEntry(b, u);
        }
        user_table = b.Here();
        for (int f = 0; f < frame_count; ++f) {
            b.S32(static_cast<std::int32_t>(static_cast<std::size_t>(f) < frames.size() ? frames[static_cast<std::size_t>(f)] : 0));
        }
    }

    // Labels are 8-byte records reached through a table of offsets. Without labels this stays 0,
    // and so does the field in the record.
    std::size_t label_table = 0;
    if (!a.m_labels.empty()) {
        std::vector<std::size_t> labels;
        for (const S_LabelDesc& l : a.m_labels) {
            labels.push_back(b.Here());
            b.String(l.m_name);
            b.S16(l.m_frame);
            b.Zeros(2);
        }
        label_table = b.Here();
        for (std::size_t at : labels) b.S32(static_cast<std::int32_t>(at));
    }

    // The name offset fills the record's first 4 bytes, so the four placeholders sit at +4, +8,
    // +12 and +16. Changing the record layout in BuildSSData means changing these too.
    b.Patch(record + 4, initial);
    b.Patch(record + 8, frame_table);
    b.Patch(record + 12, user_table);
    b.Patch(record + 16, label_table);
}

}  // namespace

// PlainFrames(2, 3) gives two frames, each with entries for parts 0, 1 and 2. A frame count of
// zero or less gives no frames, and a part count of zero or less gives frames with empty lists.
std::vector<S_FrameDesc> PlainFrames(int frame_count, int part_count) {
    std::vector<S_FrameDesc> frames(static_cast<std::size_t>(frame_count > 0 ? frame_count : 0));
    for (S_FrameDesc& frame : frames) {
        for (int i = 0; i < part_count; ++i) {
            S_EntryDesc e;
            e.m_part = static_cast<std::int16_t>(i);
            frame.m_entries.push_back(e);
        }
    }
    return frames;
}

Bytes BuildSSData(const S_SSDataDesc& desc) {
    C_Builder b;
    // The header takes 28 bytes: these 16, two table offsets and two counts.
    b.Zeros(16);
    const std::size_t cell_table_at = b.Placeholder();
    const std::size_t pack_table_at = b.Placeholder();
    b.S16(static_cast<std::int16_t>(desc.m_cells.size()));
    b.S16(static_cast<std::int16_t>(desc.m_packs.size()));

    // Cells store the offset of their map's record, not its index, so the maps go first and their
    // positions are kept here.
    std::vector<std::size_t> maps;
    for (std::size_t m = 0; m < desc.m_cell_maps.size(); ++m) {
        const S_CellMapDesc& map = desc.m_cell_maps[m];
        maps.push_back(b.Here());
        b.String(map.m_name);
        b.String(map.m_image_path);
        b.S16(map.m_index.value_or(static_cast<std::int16_t>(m)));
        b.Zeros(2);
    }

    b.Patch(cell_table_at, b.Here());
    for (const S_CellDesc& cell : desc.m_cells) {
        b.String(cell.m_name);
        // A map index outside the list becomes offset 0.
        const bool known = cell.m_map >= 0 && static_cast<std::size_t>(cell.m_map) < maps.size();
        b.S32(static_cast<std::int32_t>(known ? maps[static_cast<std::size_t>(cell.m_map)] : 0));
        b.S16(0);
        b.S16(cell.m_x);
        b.S16(cell.m_y);
        b.U16(cell.m_width);
        b.U16(cell.m_height);
        b.Zeros(2);
    }

    b.Patch(pack_table_at, b.Here());
    // The 16-byte pack records are written in one unbroken run to form an array. Their part and
    // animation offsets, at +4 and +8, are filled in by the second loop.
    std::vector<std::size_t> pack_records;
    for (const S_AnimePackDesc& pack : desc.m_packs) {
        pack_records.push_back(b.Here());
        b.String(pack.m_name);
        b.Placeholder();
        b.Placeholder();
        b.S16(static_cast<std::int16_t>(pack.m_parts.size()));
        b.S16(static_cast<std::int16_t>(pack.m_animations.size()));
    }

    for (std::size_t p = 0; p < desc.m_packs.size(); ++p) {
        const S_AnimePackDesc& pack = desc.m_packs[p];
        b.Patch(pack_records[p] + 4, b.Here());
        for (const S_PartDesc& part : pack.m_parts) {
            b.String(part.m_name);
            b.S16(0);
            b.S16(part.m_parent);
            b.S16(part.m_type);
            b.S16(part.m_bounds_type);
            b.S16(part.m_alpha_blend_type);
            b.Zeros(6);
        }
        b.Patch(pack_records[p] + 8, b.Here());
        // The same two steps again: the 28-byte animation records stay together, and the
        // variable-sized data from WriteAnimation comes after the last of them.
        std::vector<std::size_t> records;
        for (const S_AnimationDesc& a : pack.m_animations) {
            records.push_back(b.Here());
            b.String(a.m_name);
            for (int i = 0; i < 4; ++i) b.Placeholder();
            b.S16(a.m_frame_count.value_or(static_cast<std::int16_t>(a.m_frames.size())));
            b.S16(a.m_fps);
            b.S16(static_cast<std::int16_t>(a.m_labels.size()));
            b.Zeros(2);
        }
        for (std::size_t i = 0; i < pack.m_animations.size(); ++i) {
            WriteAnimation(b, records[i], pack.m_animations[i], pack, desc);
        }
    }
    return b.Finish();
}

bool WriteSSDataFile(const std::string& path, const S_SSDataDesc& desc) {
    return WriteWholeFile(path, BuildSSData(desc));
}

}  // namespace DataKit::SSData
