/*
 * Checks the arithmetic of textures without decoding an image or making a view. The region tests
 * build a parent handle by hand, cut regions or grids from it, and compare the resulting texture
 * coordinates, which are fractions of the whole texture. The remaining tests take plain numbers
 * and tables, namely size limits and pixel formats, and so need no fixture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/resource/texture/TextureDecoder.h"
#include "engine/resource/texture/TextureFormat.h"
#include "engine/resource/texture/TextureHandle.h"
#include "support/PoolFixture.h"

using namespace Orvin::Resource::TextureManager;
using Orvin::Math::S_Vector2;

namespace {

class TextureRegionTest : public PoolFixture {};

// A whole texture of that size without a view, as LoadTexture makes it.
TextureHandlePtr MakeWhole(std::int32_t width, std::int32_t height) {
    auto handle = Orvin::Utility::MakeShared<C_TextureHandle>();
    handle->m_width = width;
    handle->m_height = height;
    // m_uv[0] is not set here: the tests rely on a new handle having its top left corner at (0,
    // 0).
    handle->m_uv[1] = S_Vector2<float>(1, 0);
    handle->m_uv[2] = S_Vector2<float>(0, 1);
    handle->m_uv[3] = S_Vector2<float>(1, 1);
    return handle;
}

// Takes the four edges and expands them into corners in the handle's order: top left, top right,
// bottom left, bottom right.
void ExpectCorners(const TextureHandlePtr& h, float left, float top, float right, float bottom) {
    const S_Vector2<float> expected[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(h->GetUV(i).m_x, expected[i].m_x) << "corner " << i;
        EXPECT_FLOAT_EQ(h->GetUV(i).m_y, expected[i].m_y) << "corner " << i;
    }
}

}  // namespace

TEST_F(TextureRegionTest, RegionIsAFractionOfItsParent) {
    const TextureHandlePtr whole = MakeWhole(256, 128);
    // Left is 64 / 256 = 0.25 and right (64 + 32) / 256 = 0.375; top is 32 / 128 = 0.25 and bottom
    // (32 + 16) / 128 = 0.375.
    const TextureHandlePtr region = CreateSubTexture(64, 32, 32, 16, whole);
    ExpectCorners(region, 0.25f, 0.25f, 0.375f, 0.375f);
    EXPECT_EQ(region->GetWidth(), 32);
    EXPECT_EQ(region->GetHeight(), 16);
    EXPECT_EQ(region->GetShaderResourceView(), whole->GetShaderResourceView());
    EXPECT_EQ(whole.GetReferenceCount(), 1);  // the parent link is not a reference
}

TEST_F(TextureRegionTest, GridCellsAreAdjacentRowByRow) {
    const TextureHandlePtr whole = MakeWhole(128, 64);
    TextureHandlePtr cells[64];
    cells[17] = MakeWhole(1, 1);  // replaced, and released, by the grid
    // Fills all 64 slots. Cells of 8 pixels fit 16 times into the width of 128, so the grid has 4
    // rows and covers 32 pixels of height.
    CreateSubTextureGrid(whole, 0, 8, 8, cells);
    // Cell 17 is column 1 of row 1, so it starts at pixel (8, 8): 8 / 128 = 0.0625 and 8 / 64 =
    // 0.125. Cell 63 below is column 15 of row 3 and starts at (120, 24).
    ExpectCorners(cells[17], 0.0625f, 0.125f, 0.125f, 0.25f);
    ExpectCorners(cells[0], 0.0f, 0.0f, 0.0625f, 0.125f);
    ExpectCorners(cells[63], 0.9375f, 0.375f, 1.0f, 0.5f);
    for (const TextureHandlePtr& cell : cells) {
        EXPECT_EQ(cell->GetWidth(), 8);
        EXPECT_EQ(cell->GetHeight(), 8);
    }
    // A grid further down starts at its top row.
    CreateSubTextureGrid(whole, 32, 8, 8, cells);
    // The top row is given in pixels: 32 / 64 = 0.5, and the cell ends at 40 / 64 = 0.625.
    ExpectCorners(cells[0], 0.0f, 0.5f, 0.0625f, 0.625f);
}

TEST_F(TextureRegionTest, RegionOfARegionLiesInsideIt) {
    const TextureHandlePtr whole = MakeWhole(256, 128);
    const TextureHandlePtr outer = CreateSubTexture(128, 64, 64, 32, whole);  // right half, lower half's top
    // The position counts from the outer region's corner, not the texture's: 128 + 16 = 144 across
    // and 64 + 8 = 72 down.
    const TextureHandlePtr inner = CreateSubTexture(16, 8, 32, 16, outer);
    // Pixels 144..176 × 72..88 of the whole texture.
    ExpectCorners(inner, 144.0f / 256, 72.0f / 128, 176.0f / 256, 88.0f / 128);
    EXPECT_EQ(inner->GetWidth(), 32);
    EXPECT_EQ(inner->GetShaderResourceView(), whole->GetShaderResourceView());
}

TEST_F(TextureRegionTest, RegionOfAnEmptyTextureHasFiniteCoordinates) {
    const TextureHandlePtr empty = MakeWhole(0, 0);
    // A parent of size 0, such as the handle of a file that failed to load, must not lead to a
    // division by zero: infinite or NaN coordinates would fail here. The region still keeps the
    // size asked for.
    const TextureHandlePtr region = CreateSubTexture(4, 4, 8, 8, empty);
    ExpectCorners(region, 0, 0, 0, 0);
    EXPECT_EQ(region->GetWidth(), 8);
    EXPECT_EQ(region->GetShaderResourceView(), nullptr);
}

TEST(TextureSize, LongerSideBecomesTheLimit) {
    struct S_Case {
        std::uint32_t m_width, m_height, m_limit, m_out_width, m_out_height;
    };
    // The longer side becomes the limit and the other is scaled by the same ratio: 10000 × 16384 /
    // 20000 = 8192. An image within the limit keeps its size, as 4 × 4 does under 8. A side never
    // falls to 0: 1 × 16384 / 100000 truncates to 0 but gives 1. In the last rows 5 × 4 / 7 = 2.86
    // gives 2.
    const S_Case cases[] = {
        {20000, 10000, 16384, 16384, 8192}, {10000, 20000, 16384, 8192, 16384}, {16384, 16384, 16384, 16384, 16384},
        {8, 4, 4, 4, 2},                    {3, 6, 4, 2, 4},                    {5, 5, 4, 4, 4},
        {100000, 1, 16384, 16384, 1},       {4, 4, 8, 4, 4},
        // The computed side is truncated, not rounded.
        {7, 5, 4, 4, 2},                    {5, 7, 4, 2, 4},                    {3, 7, 4, 1, 4},
    };
    for (const S_Case& c : cases) {
        std::uint32_t width = 0, height = 0;
        ComputeTextureSize(c.m_width, c.m_height, c.m_limit, width, height);
        EXPECT_EQ(width, c.m_out_width) << c.m_width << " x " << c.m_height << " / " << c.m_limit;
        EXPECT_EQ(height, c.m_out_height) << c.m_width << " x " << c.m_height << " / " << c.m_limit;
    }
    using namespace Platform::Gpu;
    // The largest texture side depends on the device's feature level, and neighbouring levels can
    // share a limit.
    const std::pair<eFeatureLevel, std::uint32_t> limits[] = {
        {FEATURE_LEVEL_9_1, 2048},  {FEATURE_LEVEL_9_2, 2048},  {FEATURE_LEVEL_9_3, 4096},
        {FEATURE_LEVEL_10_0, 8192}, {FEATURE_LEVEL_10_1, 8192}, {FEATURE_LEVEL_11_0, 16384},
    };
    for (const auto& [level, limit] : limits) EXPECT_EQ(GetTextureSizeLimit(level), limit) << level;
}

TEST(TextureFormat, TablesAndSrgbCounterparts) {
    using P = Platform::Image::ePixelFormat;
    using namespace Platform::Gpu;
    // FORMAT_UNKNOWN marks a pixel format that has no direct texture format.
    const std::pair<P, eFormat> direct[] = {
        {P::RGBAFloat128bpp, FORMAT_R32G32B32A32_FLOAT}, {P::RGBA32bpp, FORMAT_R8G8B8A8_UNORM},
        {P::BGRA32bpp, FORMAT_B8G8R8A8_UNORM},           {P::Gray16bpp, FORMAT_R16_UNORM},
        {P::Alpha8bpp, FORMAT_A8_UNORM},                 {P::RGBFloat96bpp, FORMAT_R32G32B32_FLOAT},
        {P::BGR24bpp, FORMAT_UNKNOWN},                   {P::Indexed8bpp, FORMAT_UNKNOWN},
        {P::RGBFixedPoint96bpp, FORMAT_UNKNOWN},
    };
    for (const auto& [wic, dxgi] : direct) EXPECT_EQ(WicToDxgiFormat(wic), dxgi) << static_cast<int>(wic);
    // Every conversion lands on a format the first table knows.
    for (const S_WicConversion& row : WicConversionTable)
        EXPECT_NE(WicToDxgiFormat(row.m_target), FORMAT_UNKNOWN) << static_cast<int>(row.m_source);
    // A format without an sRGB counterpart comes back unchanged, as the last two pairs show, so
    // MakeSrgb can be called without checking first.
    const std::pair<eFormat, eFormat> srgb[] = {
        {FORMAT_R8G8B8A8_UNORM, FORMAT_R8G8B8A8_UNORM_SRGB}, {FORMAT_B8G8R8A8_UNORM, FORMAT_B8G8R8A8_UNORM_SRGB},
        {FORMAT_B8G8R8X8_UNORM, FORMAT_B8G8R8X8_UNORM_SRGB}, {FORMAT_BC7_UNORM, FORMAT_BC7_UNORM_SRGB},
        {FORMAT_R16G16B16A16_UNORM, FORMAT_R16G16B16A16_UNORM}, {FORMAT_R8_UNORM, FORMAT_R8_UNORM},
    };
    for (const auto& [from, to] : srgb) EXPECT_EQ(MakeSrgb(from), to) << from;
    // Four channels of 16 bits make 64; an undefined format gives 0 and not an error.
    EXPECT_EQ(GetWicBitsPerPixel(P::RGBA64bpp), 64u);
    EXPECT_EQ(GetWicBitsPerPixel(P::Undefined), 0u);
}
