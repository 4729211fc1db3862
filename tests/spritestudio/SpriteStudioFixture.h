/*
 * Builds a small SSData description, turns it into bytes, has the engine's reader load them and
 * gives short paths into both ends. A test starts from SimpleDesc, changes it through Anim or
 * Entry, passes it to Read and checks the chunk through Part and State. These helpers look only at
 * the first pack and its first animation and index without a range check, so both must exist.
 */
#pragma once

#include <string>

#include "engine/spritestudio/SSData.h"
#include "support/PoolFixture.h"
#include "tools/ssdata/SSDataWriter.h"

namespace SpriteStudioTest {

namespace SS = DataKit::SSData;
using Orvin::SpriteStudio::S_SSDataChunk;
using ChunkHandle = Orvin::Utility::C_SharedPtr<S_SSDataChunk>;

// One cell map, one 100 x 50 cell, one pack "pack" with the given parts and one
// animation "anim" of plain frames.
inline SS::S_SSDataDesc SimpleDesc(int part_count = 1, int frame_count = 1, std::int16_t fps = 30) {
    SS::S_SSDataDesc desc;
    desc.m_cell_maps.push_back({"map", "img/map.png", {}});
    desc.m_cells.push_back({"cell", 0, 0, 0, 100, 50});
    SS::S_AnimePackDesc pack;
    pack.m_name = "pack";
    for (int i = 0; i < part_count; ++i) {
        SS::S_PartDesc part;
        part.m_name = "part" + std::to_string(i);
        pack.m_parts.push_back(part);
    }
    SS::S_AnimationDesc anim;
    anim.m_name = "anim";
    anim.m_fps = fps;
    // The frame count comes first here, the reverse of SimpleDesc's own order.
    anim.m_frames = SS::PlainFrames(frame_count, part_count);
    pack.m_animations.push_back(anim);
    desc.m_packs.push_back(pack);
    return desc;
}

inline ChunkHandle Read(const DataKit::Bytes& bytes) {
    return Orvin::SpriteStudio::ReadSSData(bytes.data(), bytes.size());
}

inline ChunkHandle Read(const SS::S_SSDataDesc& desc) { return Read(SS::BuildSSData(desc)); }

inline SS::S_AnimationDesc& Anim(SS::S_SSDataDesc& desc) { return desc.m_packs[0].m_animations[0]; }
inline SS::S_EntryDesc& Entry(SS::S_SSDataDesc& desc, int frame, int entry) {
    return Anim(desc).m_frames[static_cast<std::size_t>(frame)].m_entries[static_cast<std::size_t>(entry)];
}

// FindValue's result is dereferenced at once, so the key must be present. The reference points
// into the chunk: keep a handle to it while using the result.
inline const Orvin::SpriteStudio::S_PartData& Part(const ChunkHandle& chunk, int key) {
    return *chunk->m_anime_packs[0].m_animations[0].m_parts.FindValue(key);
}
inline const Orvin::SpriteStudio::S_PartState& State(const ChunkHandle& chunk, int key, int frame) {
    return Part(chunk, key).m_states[static_cast<std::size_t>(frame)];
}

}  // namespace SpriteStudioTest
