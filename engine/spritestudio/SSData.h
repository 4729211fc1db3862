#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/memory/Allocator.h"
#include "engine/spritestudio/PartState.h"
#include "engine/utility/SharedPtr.h"

namespace Orvin::Resource::TextureManager {
class IC_TextureHandle;
}

namespace Orvin::SpriteStudio {

using TextureHandle = Utility::C_SharedPtr<Resource::TextureManager::IC_TextureHandle>;

struct S_CellData {
    String m_name;
    std::int16_t m_x = 0;  // left pixel
    std::int16_t m_y = 0;  // top pixel
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::int16_t m_cell_map_index = 0;
    TextureHandle m_texture;  // the cell's region of its map's image
};

struct S_CellMapData {
    String m_name;
    String m_image_path;
    TextureHandle m_texture;  // the whole image; kept while its regions are
};

struct S_LabelData {
    String m_name;
    std::int16_t m_frame = 0;
};

struct S_AnimationData {
    String m_name;
    std::int16_t m_frame_count = 0;
    std::int16_t m_fps = 0;
    PartMap m_parts;  // baked states by part index
    Vector<S_LabelData> m_labels;
};

struct S_AnimePackData {
    String m_name;
    Vector<S_AnimationData> m_animations;
};

// One loaded data file with its cell textures and baked part states.
struct S_SSDataChunk {
    Vector<S_CellData> m_cells;
    Vector<S_CellMapData> m_cell_maps;  // in the order cells first name them
    Vector<S_AnimePackData> m_anime_packs;
    String m_directory;  // of the load path, with its trailing separator, or empty

    // The cell regions go before the map images they are cut from.
    ~S_SSDataChunk() { m_cells.clear(); }
};

Utility::C_SharedPtr<S_SSDataChunk> MakeSSDataChunk();

// Loads a data file, path used as given, and its cell-map images beside it.
// An unreadable or malformed file gives the empty handle.
Utility::C_SharedPtr<S_SSDataChunk> LoadSSDataFile(const char* path);

// Decodes and bakes the bytes of a data file, without textures and directory.
// Any offset, count or string outside the bytes, or a part table that the frames
// contradict, gives the empty handle.
Utility::C_SharedPtr<S_SSDataChunk> ReadSSData(const std::uint8_t* data, std::size_t size);

// The path up to and including its last '\' or '/', or empty.
String GetDirectoryName(const String& path);
// The file name of the path without its extension.
String GetFileStem(const String& path);

}  // namespace Orvin::SpriteStudio
