#include "engine/spritestudio/SSDataTextures.h"

#include "engine/resource/texture/TextureHandle.h"

namespace Orvin::SpriteStudio {

void LoadTextures(S_SSDataChunk& chunk) {
    namespace Texture = Resource::TextureManager;
    // Only the stem of the image path counts: the image lies beside the data file,
    // whatever folder the path names.
    for (S_CellMapData& map : chunk.m_cell_maps) {
        const String path = chunk.m_directory + GetFileStem(map.m_image_path);
        map.m_texture = Texture::LoadTexture(path.c_str());
    }
    for (S_CellData& cell : chunk.m_cells) {
        // A cell naming no map gets no region.
        if (cell.m_cell_map_index < 0 || static_cast<std::size_t>(cell.m_cell_map_index) >= chunk.m_cell_maps.size()) {
            continue;
        }
        cell.m_texture = Texture::CreateSubTexture(cell.m_x, cell.m_y, cell.m_width, cell.m_height,
                                                   chunk.m_cell_maps[static_cast<std::size_t>(cell.m_cell_map_index)].m_texture);
    }
}

}  // namespace Orvin::SpriteStudio
