/*
 * Writes PNG images and a data file into a temporary working folder, loads the data through
 * LoadSSDataFile and checks which texture each cell map and cell received. TexturedDesc supplies
 * the description, with only the image path varying. The images must be on disk before the load,
 * since loading the data also looks for them.
 */
#include <string>

#include "SpriteStudioFixture.h"
#include "engine/resource/texture/TextureHandle.h"
#include "support/DeviceFixture.h"
#include "support/TempFolder.h"
#include "tools/png/PngWriter.h"

using namespace SpriteStudioTest;

namespace {

// The engine's device, loading from a fresh working folder.
class SSDataTextureTest : public DeviceFixture {
protected:
    C_TempWorkingFolder m_folder;
};

// A 4 x 2 image with one map and two cells: one on the map, one naming map 3.
SS::S_SSDataDesc TexturedDesc(const std::string& image_path) {
    SS::S_SSDataDesc desc = SimpleDesc();
    // Two maps are described, yet the loaded chunk is expected to hold one. The cell "lost" refers
    // to entry 1, the one carrying the 3, and so ends without a texture.
    desc.m_cell_maps = {{"enemy", image_path, {}}, {"ghost", "ghost.png", 3}};
    desc.m_cells = {{"right", 0, 2, 0, 2, 2}, {"lost", 1, 0, 0, 1, 1}};
    return desc;
}

TEST_F(SSDataTextureTest, CellMapImagesAreFoundBesideTheDataFileByStem) {
    // Both files share a name and differ in width, so the loaded width tells which was taken: 4
    // from data/ss, 2 from the working folder.
    ASSERT_TRUE(DataKit::WritePngFile("data/ss/enemy.png", DataKit::MakeRgbaPng(4, 2, DataKit::Bytes(32, 200))));
    ASSERT_TRUE(DataKit::WritePngFile("enemy.png", DataKit::MakeRgbaPng(2, 2, DataKit::Bytes(16, 100))));
    // The folder in image_path must not matter, nor a missing extension. "a.b/enemy.png" has a dot
    // in its folder, which must not be taken for the start of the extension.
    struct Case {
        const char* data_path;
        const char* image_path;
        int width;
    } cases[] = {
        {"data/ss/enemy.bin", "enemy.png", 4},
        {"data/ss/enemy.bin", "img/enemy.png", 4},
        {"data/ss/enemy.bin", "enemy", 4},
        {"data/ss/enemy.bin", "a.b/enemy.png", 4},
        {"enemy.bin", "data/ss/enemy.png", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.data_path << " " << c.image_path);
        ASSERT_TRUE(SS::WriteSSDataFile(c.data_path, TexturedDesc(c.image_path)));
        ChunkHandle chunk = Orvin::SpriteStudio::LoadSSDataFile(c.data_path);
        ASSERT_TRUE(chunk);
        ASSERT_EQ(chunk->m_cell_maps.size(), 1u);
        const auto& map = chunk->m_cell_maps[0].m_texture;
        ASSERT_TRUE(map);
        EXPECT_EQ(map->GetWidth(), c.width);
        EXPECT_NE(map->GetShaderResourceView(), nullptr);
        const auto& region = chunk->m_cells[0].m_texture;
        ASSERT_TRUE(region);
        // The same view shows that the cell is a region of the map's texture, not a second load.
        EXPECT_EQ(region->GetShaderResourceView(), map->GetShaderResourceView());
        EXPECT_EQ(region->GetWidth(), 2);
        // The cell starts at x = 2, so its left edge is 2/4 = 0.5 in the wide image and 2/2 = 1.0
        // in the narrow one.
        EXPECT_FLOAT_EQ(region->GetUV(0).m_x, 2.0f / static_cast<float>(c.width));
        EXPECT_TRUE(chunk->m_cells[1].m_texture.IsEmpty());  // names no map
    }
}

TEST_F(SSDataTextureTest, MissingImageGivesEmptyTexturesToItsCells) {
    ASSERT_TRUE(SS::WriteSSDataFile("anim.bin", TexturedDesc("absent.png")));
    ChunkHandle chunk = Orvin::SpriteStudio::LoadSSDataFile("anim.bin");
    ASSERT_TRUE(chunk);
    // With an image missing, the handles are set but have no view. A cell without a map differs:
    // its handle itself is empty.
    ASSERT_TRUE(chunk->m_cell_maps[0].m_texture);
    EXPECT_EQ(chunk->m_cell_maps[0].m_texture->GetShaderResourceView(), nullptr);
    ASSERT_TRUE(chunk->m_cells[0].m_texture);
    EXPECT_EQ(chunk->m_cells[0].m_texture->GetShaderResourceView(), nullptr);
}

}  // namespace
