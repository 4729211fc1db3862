/*
 * Turns an animation data file into a chunk of cells, animation packs and baked part states.
 * LoadSSDataFile reads the bytes, has ReadSSData decode them, then sets the directory and loads
 * the textures. Decoding runs through one C_SSDataReader, which follows offsets from the header to
 * cells and packs, and from each pack to its animations, their parts, frames, user data and
 * labels; each animation is baked once its frames are complete. All steps share one cursor, which
 * holds the read position, the failure state and the memory budget, so a failure anywhere ends the
 * load with an empty handle.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/file/FileReader.h"
#include "engine/spritestudio/ByteCursor.h"
#include "engine/spritestudio/SSData.h"
#include "engine/spritestudio/SSDataFlags.h"
#include "engine/spritestudio/SSDataTextures.h"

namespace Orvin::SpriteStudio {

namespace {

// Record sizes of the file's tables.
constexpr std::size_t kCellRecordSize = 20;
constexpr std::size_t kAnimePackRecordSize = 16;
constexpr std::size_t kPartRecordSize = 20;
constexpr std::size_t kAnimationRecordSize = 28;
constexpr std::size_t kInitialDataRecordSize = 80;
constexpr std::size_t kOffsetSize = 4;


// User-data value flags.
constexpr std::uint16_t kUserInteger = 0x1;
constexpr std::uint16_t kUserRect = 0x2;
constexpr std::uint16_t kUserPoint = 0x4;
constexpr std::uint16_t kUserString = 0x8;

// Tested on the upper byte of the colour word after it has been shifted down; in the stored word
// this is bit 0x1000.
constexpr std::uint16_t kColorOneForAll = 0x10;
constexpr float kPositionUnit = 0.1f;

// What one file may make: records, part states and copied strings, in bytes of
// their in-memory form. Far above any real animation set (a hundred thousand
// states take about 20 MiB), far below what shared part lists and tables in a
// small file could otherwise ask for (32767 x 32767 states).
constexpr std::uint64_t kLoadBudget = std::uint64_t{256} << 20;
// Frames may share one user-data block too; this many user-data entries are read
// per file at most.
constexpr std::uint64_t kMaxUserDataEntries = std::uint64_t{1} << 20;

// The values a part takes in every frame that does not give them.
struct S_InitialData {
    std::int16_t m_cell_index = 0;
    std::int16_t m_position[3] = {0, 0, 0};
    std::uint16_t m_opacity = 0;
    float m_pivot[2] = {0.0f, 0.0f};
    float m_rotation[3] = {0.0f, 0.0f, 0.0f};
    float m_scale[2] = {0.0f, 0.0f};
    float m_size[2] = {0.0f, 0.0f};
    float m_bounding_radius = 0.0f;
};

// The offsets and counts of one animation record.
struct S_AnimationRecord {
    // Table with one record per part index, so the parts of a shared list can start from different
    // values in each animation.
    std::int32_t m_initial_data = 0;
    std::int32_t m_frame_table = 0;
    // 0 for an animation without user data; inside the table, a 0 entry marks a single frame
    // without it.
    std::int32_t m_user_data_table = 0;
    std::int32_t m_label_table = 0;
    std::int16_t m_label_count = 0;
};

// The part table belongs to a pack and serves all its animations: names, parents and types are
// shared, while initial values and frames come from each animation's own record.
struct S_PartTable {
    std::int32_t m_offset = 0;
    std::int16_t m_count = 0;
};

// rate x 255 truncated toward zero, through an integer that cannot overflow; the
// caller keeps the low 8 bits.
std::uint8_t AlphaFromRate(float rate) {
    // A rate of 1.0 gives 255 and 0.5 gives 127. Rates outside 0 to 1 wrap instead of clamping:
    // 2.0 becomes 510, whose low 8 bits are 254, and -1.0 becomes -255, which leaves 1.
    const float alpha = rate * 255.0f;
    std::int32_t value = 0;
    // Converting a NaN or an out-of-range float to an integer is undefined in C++, so these cases
    // are sorted out before the cast. The upper limit is 2^31 itself because the largest 32-bit
    // integer has no exact float form.
    if (std::isnan(alpha)) value = 0;
    else if (alpha >= 2147483648.0f) value = std::numeric_limits<std::int32_t>::max();
    else if (alpha <= -2147483648.0f) value = std::numeric_limits<std::int32_t>::min();
    else value = static_cast<std::int32_t>(alpha);
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFFu);
}

// Decodes one file. The methods that walk tables seek to each record before reading it, so they
// may leave the cursor anywhere. The ones called in the middle of a frame list, ReadPartRecord and
// ReadInitialData, must put it back, because the next value of the list is read from where it
// stands. Methods without a bool result report trouble through the cursor alone, and their callers
// check Failed().
class C_SSDataReader {
public:
    C_SSDataReader(const std::uint8_t* data, std::size_t size) : m_cursor(data, size, kLoadBudget) {}

    Utility::C_SharedPtr<S_SSDataChunk> ReadSSData();

private:
    bool ReadCells(S_SSDataChunk& chunk, std::int32_t table, std::int16_t count);
    bool ReadAnimePacks(S_SSDataChunk& chunk, std::int32_t table, std::int16_t count);
    bool ReadAnimations(S_AnimePackData& pack, const S_PartTable& parts, std::int32_t table, std::int16_t count);
    bool ReadParts(S_AnimationData& animation, const S_PartTable& parts, const S_AnimationRecord& record);
    bool ReadPartRecord(const S_PartTable& parts, std::int16_t index, int draw_order, S_PartData& part);
    S_InitialData ReadInitialData(std::int64_t offset);
    void ReadPartState(std::uint32_t flags, const S_PartData& part, const S_InitialData& initial,
                       S_PartState& state);
    void ReadVertexTransform(S_PartState& state);
    void ReadColorBlend(S_PartState& state);
    S_PartColor ReadColor();
    void ReadInstanceValues(std::uint32_t flags, S_InstanceData& instance);
    bool ReadUserData(PartMap& parts, std::int32_t offset, int frame);
    void ReadUserDataEntry(std::uint16_t flags, S_PartState& state);
    bool ReadLabels(S_AnimationData& animation, const S_AnimationRecord& record);
    bool ReadFrameZero(const S_PartTable& parts, const S_AnimationRecord& record, int frame_count, int part_count,
                       PartMap& decoded, Vector<S_InitialData>& initial, Vector<int>& positions);
    bool ReadFrame(const S_AnimationRecord& record, int frame, int part_count, PartMap& decoded,
                   const Vector<S_InitialData>& initial, const Vector<int>& positions);
    bool Bake(S_AnimationData& animation);

    // Moves to record index of a table whose records are record_size bytes.
    bool SeekRecord(std::int32_t table, int index, std::size_t record_size) {
        // Widened to 64 bits before the arithmetic: a table at 2147483600 with 28-byte records
        // puts record 2 at 2147483656, which a 32-bit sum could not hold.
        return m_cursor.Seek(static_cast<std::int64_t>(table) + static_cast<std::int64_t>(index) *
                                                                     static_cast<std::int64_t>(record_size));
    }
    // Records a broken content rule as a cursor failure, so that it shows up in later Failed()
    // checks like a read past the end, and hands the condition back for use in the caller's test.
    bool Require(bool condition) {
        if (!condition) m_cursor.Fail();
        return condition;
    }

    // Shared by all the methods; the budget given to it covers the whole file, not one pack or
    // animation.
    C_ByteCursor m_cursor;
    // Counts down over all frames of all animations in the file and is never refilled.
    std::uint64_t m_user_entries_left = kMaxUserDataEntries;
};

Utility::C_SharedPtr<S_SSDataChunk> C_SSDataReader::ReadSSData() {
    // The first 16 bytes are passed over without being looked at.
    m_cursor.Seek(16);
    const std::int32_t cell_table = m_cursor.ReadS32();
    const std::int32_t pack_table = m_cursor.ReadS32();
    const std::int16_t cell_count = m_cursor.ReadS16();
    const std::int16_t pack_count = m_cursor.ReadS16();
    // One check covers the seek and the four reads; the counts are not used before it.
    if (m_cursor.Failed()) return {};

    Utility::C_SharedPtr<S_SSDataChunk> chunk = MakeSSDataChunk();
    // Cells come first, and a failure in either part drops the half-filled chunk with its handle.
    // Zero or negative counts are no failure: a file with neither cells nor packs gives a valid,
    // empty chunk.
    if (!ReadCells(*chunk, cell_table, cell_count) || !ReadAnimePacks(*chunk, pack_table, pack_count)) return {};
    return chunk;
}

bool C_SSDataReader::ReadCells(S_SSDataChunk& chunk, std::int32_t table, std::int16_t count) {
    if (count <= 0) return true;
    // The table's extent and the budget are both checked before the reserves below. Each cell is
    // charged for a map as well, since at worst every cell names a new one.
    if (!Require(m_cursor.Fits(table, count, kCellRecordSize)) ||
        !m_cursor.Charge(static_cast<std::uint64_t>(count), sizeof(S_CellData) + sizeof(S_CellMapData))) {
        return false;
    }
    chunk.m_cells.reserve(static_cast<std::size_t>(count));
    chunk.m_cell_maps.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        SeekRecord(table, i, kCellRecordSize);
        S_CellData cell;
        cell.m_name = m_cursor.ReadStringField();
        const std::int32_t map_record = m_cursor.ReadS32();
        m_cursor.Skip(2);
        cell.m_x = m_cursor.ReadS16();
        cell.m_y = m_cursor.ReadS16();
        cell.m_width = m_cursor.ReadU16();
        cell.m_height = m_cursor.ReadU16();

        // The map record lies elsewhere in the file. There is no need to come back, as the next
        // round seeks to its own cell.
        m_cursor.Seek(map_record);
        S_CellMapData map;
        map.m_name = m_cursor.ReadStringField();
        map.m_image_path = m_cursor.ReadStringField();
        cell.m_cell_map_index = m_cursor.ReadS16();
        if (m_cursor.Failed()) return false;

        // A valid file numbers its maps 0, 1, 2 ... as cells first name them; an
        // index that is already there or skips ahead adds no map.
        if (cell.m_cell_map_index == static_cast<std::int16_t>(chunk.m_cell_maps.size())) {
            // Because only the next free number is added, map k always sits at position k. Cells
            // with the indices 0, 0, 1, 0 produce two maps, added by the first and third cell.
            chunk.m_cell_maps.push_back(map);
        }
        chunk.m_cells.push_back(cell);
    }
    return true;
}

bool C_SSDataReader::ReadAnimePacks(S_SSDataChunk& chunk, std::int32_t table, std::int16_t count) {
    if (count <= 0) return true;
    if (!Require(m_cursor.Fits(table, count, kAnimePackRecordSize)) ||
        !m_cursor.Charge(static_cast<std::uint64_t>(count), sizeof(S_AnimePackData))) {
        return false;
    }
    // Packs may share one animation table: all the packs' animations are charged
    // before the first is read.
    for (int i = 0; i < count; ++i) {
        SeekRecord(table, i, kAnimePackRecordSize);
        // The animation count follows the name field, two table offsets and the part count: 4 + 4
        // + 4 + 2 bytes. This first pass needs nothing else from the record.
        m_cursor.Skip(14);
        const std::int16_t animation_count = m_cursor.ReadS16();
        if (animation_count > 0 &&
            !m_cursor.Charge(static_cast<std::uint64_t>(animation_count), sizeof(S_AnimationData))) {
            return false;
        }
    }
    chunk.m_anime_packs.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        SeekRecord(table, i, kAnimePackRecordSize);
        S_AnimePackData pack;
        pack.m_name = m_cursor.ReadStringField();
        S_PartTable parts;
        parts.m_offset = m_cursor.ReadS32();
        const std::int32_t animation_table = m_cursor.ReadS32();
        parts.m_count = m_cursor.ReadS16();
        const std::int16_t animation_count = m_cursor.ReadS16();
        if (m_cursor.Failed() || !ReadAnimations(pack, parts, animation_table, animation_count)) return false;
        // Moved, because a pack holds the states of all its animations and a copy would double
        // them for a while.
        chunk.m_anime_packs.push_back(std::move(pack));
    }
    return true;
}

// Reads the animations of one pack. Only the table's extent is checked here; the memory for the
// records was charged by ReadAnimePacks, so a new caller would have to charge it too.
bool C_SSDataReader::ReadAnimations(S_AnimePackData& pack, const S_PartTable& parts, std::int32_t table,
                                    std::int16_t count) {
    if (count <= 0) return true;
    if (!Require(m_cursor.Fits(table, count, kAnimationRecordSize))) return false;
    pack.m_animations.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        SeekRecord(table, i, kAnimationRecordSize);
        S_AnimationData animation;
        S_AnimationRecord record;
        animation.m_name = m_cursor.ReadStringField();
        record.m_initial_data = m_cursor.ReadS32();
        record.m_frame_table = m_cursor.ReadS32();
        record.m_user_data_table = m_cursor.ReadS32();
        record.m_label_table = m_cursor.ReadS32();
        animation.m_frame_count = m_cursor.ReadS16();
        animation.m_fps = m_cursor.ReadS16();
        record.m_label_count = m_cursor.ReadS16();
        // The order matters at both ends: the record's counts must have been read without failure
        // before ReadParts uses them, and Bake needs the states of every frame.
        if (m_cursor.Failed() || !ReadParts(animation, parts, record) || !ReadLabels(animation, record) ||
            !Bake(animation)) {
            return false;
        }
        pack.m_animations.push_back(std::move(animation));
    }
    return true;
}

// Builds the part map of one animation in three steps: check all table extents and charge the
// memory, let frame 0 create the parts, then let each later frame append one state per part. User
// data is attached frame by frame along the way.
bool C_SSDataReader::ReadParts(S_AnimationData& animation, const S_PartTable& parts,
                               const S_AnimationRecord& record) {
    const int frame_count = animation.m_frame_count;
    // An animation without frames is accepted and kept with an empty part map; its labels are
    // still read.
    if (frame_count <= 0) return true;
    // A negative count is taken as zero before it is widened to an unsigned size below, where it
    // would turn into a huge number.
    const int part_count = parts.m_count > 0 ? parts.m_count : 0;
    if (!Require(m_cursor.Fits(record.m_frame_table, frame_count, kOffsetSize))) return false;
    if (part_count > 0 && !Require(m_cursor.Fits(parts.m_offset, part_count, kPartRecordSize) &&
                                   m_cursor.Fits(record.m_initial_data, part_count, kInitialDataRecordSize))) {
        return false;
    }
    if (record.m_user_data_table != 0 &&
        !Require(m_cursor.Fits(record.m_user_data_table, frame_count, kOffsetSize))) {
        return false;
    }
    // Every part listed has one state per frame; frames may share one part list,
    // so the bytes of the lists do not bound this.
    if (!m_cursor.Charge(static_cast<std::uint64_t>(part_count), sizeof(PartMap::value_type) + sizeof(S_InitialData)) ||
        !m_cursor.Charge(static_cast<std::uint64_t>(part_count) * static_cast<std::uint64_t>(frame_count),
                         sizeof(S_PartState))) {
        return false;
    }

    PartMap& decoded = animation.m_parts;
    Vector<S_InitialData> initial(static_cast<std::size_t>(part_count));
    // Where each part index sits in decoded, -1 for none.
    Vector<int> positions(static_cast<std::size_t>(part_count), -1);
    if (!m_cursor.Charge(static_cast<std::uint64_t>(part_count), sizeof(int)) ||
        !ReadFrameZero(parts, record, frame_count, part_count, decoded, initial, positions)) {
        return false;
    }
    for (int f = 0; f < frame_count; ++f) {
        // A frame's states must exist before its user data is read. ReadUserData looks up the
        // state by frame number, and with the two steps swapped it would find none and drop the
        // entries.
        if (f > 0 && !ReadFrame(record, f, part_count, decoded, initial, positions)) return false;
        if (record.m_user_data_table != 0) {
            SeekRecord(record.m_user_data_table, f, kOffsetSize);
            const std::int32_t user_data = m_cursor.ReadS32();
            if (m_cursor.Failed()) return false;
            if (user_data != 0 && !ReadUserData(decoded, user_data, f)) return false;
        }
    }
    // Holds the rule that S_PartData has exactly one state per frame, so that a frame number below
    // m_frame_count can index any part's states.
    for (const auto& entry : decoded) {
        if (!Require(entry.second.m_states.size() == static_cast<std::size_t>(frame_count))) return false;
    }
    return true;
}

// Frame 0's list makes the parts, in the order it lists them; the map is sorted
// by part index once they are all read, so that no list order costs more than
// a sort.
bool C_SSDataReader::ReadFrameZero(const S_PartTable& parts, const S_AnimationRecord& record, int frame_count,
                                   int part_count, PartMap& decoded, Vector<S_InitialData>& initial,
                                   Vector<int>& positions) {
    Vector<PartMap::value_type> listed;
    if (!m_cursor.Charge(static_cast<std::uint64_t>(part_count), sizeof(PartMap::value_type))) return false;
    // Reserved in full so that the reference to the newest entry and the entries before it stay
    // where they are while the list grows.
    listed.reserve(static_cast<std::size_t>(part_count));
    SeekRecord(record.m_frame_table, 0, kOffsetSize);
    // The table entry is itself an offset: it is read first, and the cursor then moves to the
    // frame's list.
    m_cursor.Seek(m_cursor.ReadS32());
    for (int k = 0; k < part_count; ++k) {
        const std::int16_t index = m_cursor.ReadS16();
        const std::uint32_t flags = m_cursor.ReadU32();
        // With part_count entries, all in range and none repeated, a list that passes names every
        // part index exactly once. For three parts it must be some order of 0, 1 and 2.
        if (m_cursor.Failed() || !Require(index >= 0 && index < part_count)) return false;
        // A part listed twice in one frame would have two states in it.
        if (!Require(positions[static_cast<std::size_t>(index)] == -1)) return false;
        positions[static_cast<std::size_t>(index)] = static_cast<int>(listed.size());
        listed.emplace_back(index, S_PartData());
        S_PartData& part = listed.back().second;
        // The record has to come before the state, since ReadPartState needs the part's type to
        // know whether instance values follow. The place k in this list becomes the draw order;
        // the order of later frames' lists does not change it.
        if (!ReadPartRecord(parts, index, k, part)) return false;
        // Kept by part index, because every later frame falls back to the same values.
        initial[static_cast<std::size_t>(index)] = ReadInitialData(
            static_cast<std::int64_t>(record.m_initial_data) +
            static_cast<std::int64_t>(index) * static_cast<std::int64_t>(kInitialDataRecordSize));
        S_PartState state;
        ReadPartState(flags, part, initial[static_cast<std::size_t>(index)], state);
        if (m_cursor.Failed()) return false;
        part.m_states.push_back(state);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const PartMap::value_type& a, const PartMap::value_type& b) { return a.first < b.first; });
    decoded.Reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // Sorting has moved the parts, so the positions noted while reading are replaced. A list
        // in the order 2, 0, 1 first gives part 2 position 0; afterwards part 2 sits at position 2
        // but keeps draw order 0.
        positions[static_cast<std::size_t>(listed[i].first)] = static_cast<int>(i);
        decoded.Insert(listed[i].first, listed[i].second);  // in key order: each goes at the end
        // Done only now that the part is in its final place, as a copied vector need not keep
        // spare capacity. ReadParts has already charged the memory for these states.
        decoded[i].second.m_states.reserve(static_cast<std::size_t>(frame_count));
    }
    return true;
}

// A later frame's list gives one more state to each part frame 0 made.
bool C_SSDataReader::ReadFrame(const S_AnimationRecord& record, int frame, int part_count, PartMap& decoded,
                               const Vector<S_InitialData>& initial, const Vector<int>& positions) {
    SeekRecord(record.m_frame_table, frame, kOffsetSize);
    m_cursor.Seek(m_cursor.ReadS32());
    for (int k = 0; k < part_count; ++k) {
        const std::int16_t index = m_cursor.ReadS16();
        const std::uint32_t flags = m_cursor.ReadU32();
        if (m_cursor.Failed() || !Require(index >= 0 && index < part_count)) return false;
        // A part first listed after frame 0, or listed twice in one frame,
        // would leave states missing for some frames.
        const int at = positions[static_cast<std::size_t>(index)];
        if (!Require(at >= 0)) return false;
        S_PartData& part = decoded[static_cast<std::size_t>(at)].second;
        // Before its entry in frame 2 a part holds two states, for frames 0 and 1. A second entry
        // in that frame would find three and be refused.
        if (!Require(part.m_states.size() == static_cast<std::size_t>(frame))) return false;
        S_PartState state;
        ReadPartState(flags, part, initial[static_cast<std::size_t>(index)], state);
        if (m_cursor.Failed()) return false;
        part.m_states.push_back(state);
    }
    return true;
}

// Fills in the fixed properties of a part from the pack's table, in the middle of reading frame
// 0's list; the saved position lets that list continue with the part's values.
bool C_SSDataReader::ReadPartRecord(const S_PartTable& parts, std::int16_t index, int draw_order,
                                    S_PartData& part) {
    const std::size_t resume = m_cursor.Position();
    SeekRecord(parts.m_offset, index, kPartRecordSize);
    part.m_name = m_cursor.ReadStringField();
    m_cursor.Skip(2);
    // The parent is not checked here. A missing one ends the ancestor chain in baking, and a loop
    // is left to BakeWorldStatesInPlace to judge.
    part.m_parent_index = m_cursor.ReadS16();
    part.m_type = m_cursor.ReadS16();
    part.m_bounds_type = m_cursor.ReadS16();
    part.m_alpha_blend_type = m_cursor.ReadS16();
    part.m_draw_order = draw_order;
    m_cursor.Seek(static_cast<std::int64_t>(resume));
    // One part of a type outside 0 to kLastPartType makes the whole file fail, not just that part.
    return !m_cursor.Failed() && Require(part.m_type >= 0 && part.m_type <= kLastPartType);
}

S_InitialData C_SSDataReader::ReadInitialData(std::int64_t offset) {
    const std::size_t resume = m_cursor.Position();
    S_InitialData d;
    // The values start at byte 8 and the radius is the last field: 8 + 10 for cell, position and
    // opacity, 2 skipped, 36 for nine floats, 20 skipped and 4 for the radius make the 80 bytes of
    // kInitialDataRecordSize.
    m_cursor.Seek(offset + 8);
    d.m_cell_index = m_cursor.ReadS16();
    for (std::int16_t& p : d.m_position) p = m_cursor.ReadS16();
    d.m_opacity = m_cursor.ReadU16();
    m_cursor.Skip(2);
    for (float& p : d.m_pivot) p = m_cursor.ReadF32();
    for (float& r : d.m_rotation) r = m_cursor.ReadF32();
    for (float& s : d.m_scale) s = m_cursor.ReadF32();
    for (float& s : d.m_size) s = m_cursor.ReadF32();
    m_cursor.Skip(20);
    d.m_bounding_radius = m_cursor.ReadF32();
    m_cursor.Seek(static_cast<std::int64_t>(resume));
    return d;
}

// Decodes one part's values for one frame. Nothing carries over from the frame before: if the
// initial cell index is 3 and frame 1 gives 7, a frame 2 without the flag is back at 3. As absent
// fields take no bytes, a field read out of turn would shift everything after it, including the
// next part's entry.
void C_SSDataReader::ReadPartState(std::uint32_t flags, const S_PartData& part, const S_InitialData& initial,
                                   S_PartState& state) {
    // Fields come in this order, not in bit order; a clear flag takes the
    // initial value and no bytes.
    auto s16 = [&](std::uint32_t flag, std::int16_t fallback) {
        return (flags & flag) != 0 ? m_cursor.ReadS16() : fallback;
    };
    auto f32 = [&](std::uint32_t flag, float fallback) { return (flags & flag) != 0 ? m_cursor.ReadF32() : fallback; };

    state.m_cell_index = s16(kFlagCellIndex, initial.m_cell_index);
    // Read one statement at a time, because C++ does not fix the order in which call arguments are
    // evaluated. Stored and initial positions are both raw here and scaled together below, so -15
    // ends up as -1.5 from either source.
    const float x = s16(kFlagPositionX, initial.m_position[0]);
    const float y = s16(kFlagPositionY, initial.m_position[1]);
    const float z = s16(kFlagPositionZ, initial.m_position[2]);
    state.m_pivot.m_x = f32(kFlagPivotX, initial.m_pivot[0]);
    state.m_pivot.m_y = f32(kFlagPivotY, initial.m_pivot[1]);
    state.m_rotation.m_x = f32(kFlagRotationX, initial.m_rotation[0]);
    state.m_rotation.m_y = f32(kFlagRotationY, initial.m_rotation[1]);
    state.m_rotation.m_z = f32(kFlagRotationZ, initial.m_rotation[2]);
    state.m_scale.m_x = f32(kFlagScaleX, initial.m_scale[0]);
    state.m_scale.m_y = f32(kFlagScaleY, initial.m_scale[1]);
    state.m_opacity = (flags & kFlagOpacity) != 0 ? m_cursor.ReadU16() : initial.m_opacity;
    state.m_size.m_x = f32(kFlagWidth, initial.m_size[0]);
    state.m_size.m_y = f32(kFlagHeight, initial.m_size[1]);
    state.m_bounding_radius = f32(kFlagBoundingRadius, initial.m_bounding_radius);

    // Positions are stored in tenths.
    state.m_position = Math::S_Vector3<float>(x * kPositionUnit, y * kPositionUnit, z * kPositionUnit);
    // Flips and visibility have no initial value: a frame without these bits is unflipped and
    // visible.
    state.m_flip_h = (flags & kFlagFlipH) != 0;
    state.m_flip_v = (flags & kFlagFlipV) != 0;
    state.m_is_visible = (flags & kFlagHidden) == 0;

    // The two blocks vary in length and follow the plain fields, the vertex block first.
    if ((flags & kFlagVertexBlock) != 0) ReadVertexTransform(state);
    if ((flags & kFlagColorBlock) != 0) ReadColorBlend(state);
    // The charge in ReadParts covers the state only, so the separately allocated instance values
    // are charged one by one as they come up.
    if (part.m_type == kInstancePartType && m_cursor.Charge(1, sizeof(S_InstanceData))) {
        state.m_instance = MakeInstanceData();
        ReadInstanceValues(flags, *state.m_instance);
    }
}

void C_SSDataReader::ReadVertexTransform(S_PartState& state) {
    // One bit per corner, and only marked corners have bytes. A mask of 0x5 is followed by two
    // pairs, for corners 0 and 2, which makes 10 bytes with the mask. Unlike positions, these
    // offsets are not in tenths.
    const std::uint16_t mask = m_cursor.ReadU16();
    for (int corner = 0; corner < 4; ++corner) {
        if ((mask & (1u << corner)) == 0) continue;
        const float x = m_cursor.ReadS16();
        const float y = m_cursor.ReadS16();
        state.m_vertex_offsets[corner] = Math::S_Vector2<float>(x, y);
    }
}

// The low byte of the word is the blend type and the high byte says which colours follow. 0x0501
// means type 1 with colours for corners 0 and 2; 0x1002 means type 2 with a single colour for all
// four. Corners that get no colour keep opaque white.
void C_SSDataReader::ReadColorBlend(S_PartState& state) {
    const std::uint16_t word = m_cursor.ReadU16();
    state.m_color_blend_type = word & 0xFF;
    const std::uint16_t select = static_cast<std::uint16_t>(word >> 8);
    if ((select & kColorOneForAll) != 0) {
        const S_PartColor color = ReadColor();
        for (S_PartColor& c : state.m_colors) c = color;
        // Corner bits set together with the one-for-all bit are ignored, and no further colours
        // are read.
        return;
    }
    for (int corner = 0; corner < 4; ++corner) {
        if ((select & (1u << corner)) != 0) state.m_colors[corner] = ReadColor();
    }
}

S_PartColor C_SSDataReader::ReadColor() {
    const float rate = m_cursor.ReadF32();
    const std::uint32_t value = m_cursor.ReadU32();
    S_PartColor color;
    // The narrowing casts keep the low 8 bits after each shift: 0x80FF4020 gives red 255, green 64
    // and blue 32. The top byte is dropped, since alpha comes from the rate.
    color.m_red = static_cast<std::uint8_t>(value >> 16);
    color.m_green = static_cast<std::uint8_t>(value >> 8);
    color.m_blue = static_cast<std::uint8_t>(value);
    color.m_alpha = AlphaFromRate(rate);
    return color;
}

// Absent values have no initial data to fall back to and keep the defaults of S_InstanceData.
void C_SSDataReader::ReadInstanceValues(std::uint32_t flags, S_InstanceData& instance) {
    if ((flags & kFlagInstanceFirst) != 0) instance.m_first_value = m_cursor.ReadS16();
    if ((flags & kFlagInstanceSecond) != 0) instance.m_second_value = m_cursor.ReadS16();
    if ((flags & kFlagInstanceThird) != 0) instance.m_third_value = m_cursor.ReadS16();
    if ((flags & kFlagInstanceFourth) != 0) instance.m_fourth_value = m_cursor.ReadF32();
    if ((flags & kFlagInstanceFifth) != 0) instance.m_fifth_value = m_cursor.ReadS16();
    if ((flags & kFlagInstanceFlags) != 0) {
        const std::uint16_t bits = m_cursor.ReadU16();
        for (int i = 0; i < 4; ++i) {
            // Bits only ever switch a flag on, so the instance must be a fresh one with all flags
            // false. Bits 0x5 set flags 0 and 2, and bits above the fourth are ignored.
            if ((bits & (1u << i)) != 0) instance.m_flags[i] = true;
        }
    }
}

bool C_SSDataReader::ReadUserData(PartMap& parts, std::int32_t offset, int frame) {
    const std::size_t resume = m_cursor.Position();
    m_cursor.Seek(offset);
    const std::int16_t count = m_cursor.ReadS16();
    if (count > 0) {
        // Entries are counted each time they are read, not once per block: 100 entries shared by
        // 20000 frames would come to 2000000, and the load stops once the remaining allowance is
        // too small. A negative count reads nothing.
        if (!Require(static_cast<std::uint64_t>(count) <= m_user_entries_left)) return false;
        m_user_entries_left -= static_cast<std::uint64_t>(count);
    }
    for (int e = 0; e < count && !m_cursor.Failed(); ++e) {
        const std::uint16_t flags = m_cursor.ReadU16();
        const std::int16_t index = m_cursor.ReadS16();
        // An entry for a part without a state in this frame is read and dropped.
        S_PartData* part = parts.FindValue(index);
        S_PartState dropped;
        S_PartState& state = part != nullptr && static_cast<std::size_t>(frame) < part->m_states.size()
                                 ? part->m_states[static_cast<std::size_t>(frame)]
                                 : dropped;
        // Decoded even when the result is dropped, because an entry's length depends on its flags
        // and the next entry starts right after it.
        ReadUserDataEntry(flags, state);
    }
    m_cursor.Seek(static_cast<std::int64_t>(resume));
    return !m_cursor.Failed();
}

void C_SSDataReader::ReadUserDataEntry(std::uint16_t flags, S_PartState& state) {
    // If a block has two entries for one part, the later flags replace the earlier ones, while
    // values that only the first entry gave stay in the state.
    state.m_user_flags = flags;
    if ((flags & kUserInteger) != 0) state.m_user_integer = m_cursor.ReadS32();
    if ((flags & kUserRect) != 0) {
        for (std::int32_t& v : state.m_user_rect) v = m_cursor.ReadS32();
    }
    if ((flags & kUserPoint) != 0) {
        for (std::int32_t& v : state.m_user_point) v = m_cursor.ReadS32();
    }
    if ((flags & kUserString) != 0) {
        m_cursor.Skip(2);  // the stored length; the string ends at its NUL
        state.m_user_string = m_cursor.ReadStringField();
    }
}

// Labels are reached in two steps: the table holds one offset per label, and each offset leads to
// a record with the name and the frame. A zero table offset or a count of zero or less means no
// labels.
bool C_SSDataReader::ReadLabels(S_AnimationData& animation, const S_AnimationRecord& record) {
    if (record.m_label_table == 0 || record.m_label_count <= 0) return true;
    if (!Require(m_cursor.Fits(record.m_label_table, record.m_label_count, kOffsetSize)) ||
        !m_cursor.Charge(static_cast<std::uint64_t>(record.m_label_count), sizeof(S_LabelData))) {
        return false;
    }
    animation.m_labels.reserve(static_cast<std::size_t>(record.m_label_count));
    for (int i = 0; i < record.m_label_count; ++i) {
        SeekRecord(record.m_label_table, i, kOffsetSize);
        m_cursor.Seek(m_cursor.ReadS32());
        S_LabelData label;
        label.m_name = m_cursor.ReadStringField();
        label.m_frame = m_cursor.ReadS16();
        if (m_cursor.Failed()) return false;
        animation.m_labels.push_back(label);
    }
    return true;
}

// Must run exactly once per animation, after all its frames: the composed states replace the
// decoded ones, so a second run would apply the ancestors again. The charge comes first, so baking
// does not start if its scratch memory exceeds the budget, and a refused parent loop fails the
// load.
bool C_SSDataReader::Bake(S_AnimationData& animation) {
    // The states are composed where they are; what baking needs besides them
    // is charged like everything else the load makes.
    return m_cursor.Charge(1, BakeScratchBytes(animation.m_parts.Size())) &&
           Require(BakeWorldStatesInPlace(animation.m_parts, animation.m_frame_count));
}

}  // namespace

Utility::C_SharedPtr<S_SSDataChunk> MakeSSDataChunk() { return Utility::MakeShared<S_SSDataChunk>(); }

Utility::C_SharedPtr<S_SSDataChunk> ReadSSData(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr) return {};
    C_SSDataReader reader(data, size);
    return reader.ReadSSData();
}

Utility::C_SharedPtr<S_SSDataChunk> LoadSSDataFile(const char* path) {
    if (path == nullptr) return {};
    Utility::C_SharedPtr<S_SSDataChunk> chunk;
    {
        File::C_FileReader reader;
        reader.Open(path);
        const File::S_FileData file = reader.ReadAll();
        // A file that could not be opened or read is noticed here, by its missing data.
        if (file.m_data == nullptr) return {};
        chunk = ReadSSData(file.m_data, file.m_size);
    }  // the file data goes here; nothing keeps a pointer into it
    if (!chunk) return {};
    // Set before the textures are loaded, because the images lie beside the data file. The outcome
    // of LoadTextures is not examined: the chunk is returned in either case.
    chunk->m_directory = GetDirectoryName(String(path));
    LoadTextures(*chunk);
    return chunk;
}

// Accepts both kinds of separator and keeps the last one, so a file name can be appended directly:
// "data/fig/a.bin" gives "data/fig/", and a bare "a.bin" gives an empty string.
String GetDirectoryName(const String& path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == String::npos) return String();
    return path.substr(0, separator + 1);
}

// The directory is cut off before the dot is searched, so "data/v1.2/hero" gives "hero" and not a
// piece of the directory name. Only the last extension goes: "hero.ss.bin" becomes "hero.ss".
String GetFileStem(const String& path) {
    const std::size_t separator = path.find_last_of("\\/");
    const String name = separator == String::npos ? path : path.substr(separator + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == String::npos ? name : name.substr(0, dot);
}

}  // namespace Orvin::SpriteStudio
