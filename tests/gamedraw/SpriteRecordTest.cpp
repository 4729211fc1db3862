/*
 * Checks how a sprite record turns into the four corner positions and the four texture coordinates
 * of its quad. Each test fills a record, passes it to a corner function that writes into an array
 * of four, and compares the result with values worked out by hand. No GPU device is set up here: a
 * small texture handle class supplies the region's corners directly.
 */
#include <gtest/gtest.h>

#include "game/draw/SpriteRecord.h"
#include "support/PoolFixture.h"

using namespace Game::Draw;
using Orvin::Math::S_Vector2;
using Orvin::Math::S_Vector3;

namespace {

using Corners = S_Vector2<float>[4];

S_SpriteRecord RecordWithCorners(const float (&xy)[4][2], S_Vector2<float> origin, bool reverse_x, bool reverse_y) {
    S_SpriteRecord record;
    for (int i = 0; i < 4; ++i) record.m_vertices[i].m_position = S_Vector3<float>(xy[i][0], xy[i][1], 0.0f);
    record.m_origin = origin;
    record.m_is_reverse_drawing_x = reverse_x;
    record.m_is_reverse_drawing_y = reverse_y;
    return record;
}

// A region whose corners are given outright.
class C_FixedRegion : public Orvin::Resource::TextureManager::IC_TextureHandle {
public:
    // GetUV hands these corners back by index without a range check, so the index must stay within
    // 0 to 3. Size and view are left empty because the mapping is meant to depend on the corners
    // alone.
    explicit C_FixedRegion(const float (&uv)[4][2]) {
        for (int i = 0; i < 4; ++i) m_uv[i] = S_Vector2<float>(uv[i][0], uv[i][1]);
    }
    std::int32_t GetWidth() const override { return 0; }
    std::int32_t GetHeight() const override { return 0; }
    S_Vector2<float> GetUV(std::int32_t corner) const override { return m_uv[corner]; }
    Orvin::Resource::TextureManager::ShaderResourceView* GetShaderResourceView() const override { return nullptr; }
    S_Vector2<float> m_uv[4];
};

}  // namespace

// Pivot, mirrors and the default turn of y; the pivot point is min + max, not max.
TEST(SpriteCornerPositions, PivotMirrorAndFlipTable) {
    const float box[4][2] = {{0, 0}, {64, 0}, {0, 32}, {64, 32}};
    // Corners 0 and 1 share a y, corners 0 and 2 share an x. With pivot 1, 1 this box has its
    // pivot point at (10 + 30, 10 + 20) = (40, 30), so corner 0 lands at x = 10 - 40 = -30 and y =
    // -(10 - 30) = 20.
    const float offset_box[4][2] = {{10, 10}, {30, 10}, {10, 20}, {30, 20}};
    struct S_Case {
        const char* m_what;
        const float (*m_corners)[4][2];
        S_Vector2<float> m_origin;
        bool m_reverse_x, m_reverse_y;
        float m_expected[4][2];
    } cases[] = {
        {"centre pivot", &box, {0.5f, 0.5f}, false, false, {{-32, 16}, {32, 16}, {-32, -16}, {32, -16}}},
        {"pivot 0, 0", &box, {0.0f, 0.0f}, false, false, {{0, 0}, {64, 0}, {0, -32}, {64, -32}}},
        {"mirror x", &box, {0.5f, 0.5f}, true, false, {{32, 16}, {-32, 16}, {32, -16}, {-32, -16}}},
        {"mirror y", &box, {0.5f, 0.5f}, false, true, {{-32, -16}, {32, -16}, {-32, 16}, {32, 16}}},
        {"pivot 1, 1 off the origin", &offset_box, {1.0f, 1.0f}, false, false,
         {{-30, 20}, {-10, 20}, {-30, 10}, {-10, 10}}},
    };
    for (const S_Case& c : cases) {
        Corners corners;
        // Mirroring y cancels the default turn: with the centre pivot, corner 0 of the box keeps y
        // = 0 - 16 = -16 instead of becoming 16.
        SpriteCornerPositions(RecordWithCorners(*c.m_corners, c.m_origin, c.m_reverse_x, c.m_reverse_y), corners);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(corners[i].m_x, c.m_expected[i][0]) << c.m_what << ", corner " << i;
            EXPECT_FLOAT_EQ(corners[i].m_y, c.m_expected[i][1]) << c.m_what << ", corner " << i;
        }
    }
}

TEST(SpriteCornerPositions, DefaultRecordHasNoArea) {
    const S_SpriteRecord record;
    Corners corners;
    SpriteCornerPositions(record, corners);
    // Corners 0 and 2, and 1 and 3, coincide.
    EXPECT_EQ(corners[0].m_x, corners[2].m_x);
    EXPECT_EQ(corners[0].m_y, corners[2].m_y);
    EXPECT_EQ(corners[1].m_x, corners[3].m_x);
    EXPECT_EQ(corners[1].m_y, corners[3].m_y);
    // Code that fills only part of a record, leaving the blend mode or texture coordinates alone,
    // depends on these defaults.
    EXPECT_EQ(record.m_blend_mode, IC_SpriteDrawer::BLEND_NORMAL);
    EXPECT_EQ(record.m_vertices[3].m_uv.m_x, 1.0f);
    EXPECT_EQ(record.m_vertices[3].m_color.m_w, 1.0f);
}

TEST(SpriteCornerTextureCoords, MapsIntoTheRegion) {
    const float region_uv[4][2] = {{0.25f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0.5f, 0.75f}};
    const C_FixedRegion region(region_uv);
    S_SpriteRecord record;
    // A record's coordinate is a fraction of the region: 0.5 gives u = 0.25 + 0.5 × 0.25 = 0.375
    // and v = 0.5 + 0.5 × 0.25 = 0.625. Corner 3 at (1, 1) must meet the region's own corner 3.
    for (auto& vertex : record.m_vertices) vertex.m_uv = S_Vector2<float>(0.5f, 0.5f);
    record.m_vertices[3].m_uv = S_Vector2<float>(1.0f, 1.0f);
    Corners uvs;
    SpriteCornerTextureCoords(record, region, uvs);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(uvs[i].m_x, 0.375f) << i;
        EXPECT_FLOAT_EQ(uvs[i].m_y, 0.625f) << i;
    }
    EXPECT_FLOAT_EQ(uvs[3].m_x, 0.5f);
    EXPECT_FLOAT_EQ(uvs[3].m_y, 0.75f);
}
