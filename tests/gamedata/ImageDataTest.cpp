#include <gtest/gtest.h>

#include <string>

#include "PackedData.h"
#include "engine/resource/texture/TextureHandle.h"
#include "texture/TextureTestSupport.h"

using namespace Orvin::Resource::TextureManager;

namespace {

struct S_Texture {
    TextureHandlePtr m_handle;
    TextureTest::S_Texels m_texels;

    const std::uint8_t* At(int x, int y) const {
        return &m_texels.m_data[(static_cast<std::size_t>(y) * m_handle->GetWidth() + x) * 4];
    }
    std::uint8_t Alpha(int x, int y) const { return At(x, y)[3]; }
    int Opaque(int x, int y, int w, int h) const {
        int count = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) count += Alpha(i, j) == 255 ? 1 : 0;
        return count;
    }
    // Every light texel is grey or white, so the text colour tints it; the dark
    // rims may have a hue.
    bool Tintable(int x, int y, int w, int h) const {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const std::uint8_t* t = At(i, j);
                if (t[3] != 0 && t[0] > 64 && (t[0] != t[1] || t[1] != t[2])) return false;
            }
        return true;
    }
};

S_Texture Load(const char* path) {
    S_Texture texture{LoadTexture(path), {}};
    texture.m_texels = TextureTest::ReadTexels(texture.m_handle->GetShaderResourceView());
    return texture;
}

}  // namespace

using ImageDataTest = PackedDrawDataFixture;

TEST_F(ImageDataTest, ImagesLoadFromThePackAtTheirSizes) {
    const struct {
        const char* m_path;
        int m_width, m_height;
    } cases[] = {
        {"data/graph/font", 256, 256},       {"data/graph/white", 1, 1},      {"data/graph/logo", 512, 256},
        {"data/graph/menu_back", 1280, 720}, {"data/graph/effect", 512, 128}, {"data/graph/cutin", 1280, 192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_path);
        const S_Texture texture = Load(c.m_path);
        ASSERT_NE(texture.m_handle->GetShaderResourceView(), nullptr);
        EXPECT_EQ(texture.m_handle->GetWidth(), c.m_width);
        EXPECT_EQ(texture.m_handle->GetHeight(), c.m_height);
    }
    const S_Texture white = Load("data/graph/white");
    ASSERT_EQ(white.m_texels.m_data.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(white.m_texels.m_data[static_cast<std::size_t>(i)], 255);
}

// Each of the four glyph sets, cut as the text drawer cuts them: the space is
// empty, every other character of 33 to 95 has tintable strokes in its cell,
// and nothing lies in the gap between sets 2 and 3 or right of the small sets.
TEST_F(ImageDataTest, FontHoldsFourGlyphSetsInTheirCells) {
    const S_Texture font = Load("data/graph/font");
    ASSERT_EQ(font.m_handle->GetWidth(), 256);
    const struct { int m_top, m_cell; } sets[] = {{0, 16}, {64, 16}, {128, 8}, {168, 8}};
    for (const auto& set : sets) {
        SCOPED_TRACE(set.m_top);
        for (int j = 0; j < 64; ++j) {
            const int x = (j % 16) * set.m_cell;
            const int y = set.m_top + (j / 16) * set.m_cell;
            const int opaque = font.Opaque(x, y, set.m_cell, set.m_cell);
            if (j == 0) {
                EXPECT_EQ(opaque, 0);
            } else {
                EXPECT_GT(opaque, 0) << static_cast<char>(32 + j);
                EXPECT_TRUE(font.Tintable(x, y, set.m_cell, set.m_cell)) << static_cast<char>(32 + j);
            }
        }
    }
    EXPECT_EQ(font.Opaque(0, 160, 256, 8), 0);
    EXPECT_EQ(font.Opaque(128, 128, 128, 72), 0);  // the small sets are 128 wide
}

// The effect sheet cut into its sixteen 64 x 64 frames: every frame shows
// something, and each burst fades (its first frame outweighs its last).
TEST_F(ImageDataTest, EffectFramesAreFilledAndFade) {
    const S_Texture effect = Load("data/graph/effect");
    ASSERT_EQ(effect.m_handle->GetWidth(), 512);
    for (int row = 0; row < 2; ++row) {
        int weights[8];
        for (int f = 0; f < 8; ++f) {
            int weight = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) weight += effect.Alpha(f * 64 + x, row * 64 + y);
            weights[f] = weight;
            EXPECT_GT(weight, 0) << row << " " << f;
        }
        EXPECT_GT(weights[0], weights[7]) << row;
    }
}
