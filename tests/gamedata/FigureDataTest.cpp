/*
 * Holds the packed figures to a table of what each must contain: its packs, its animations with
 * their lengths and striking frames, and its size. One test compares the loaded data with the
 * table entry by entry, one measures the standing pose, and one steps an animation player through
 * every frame and compares its collision boxes with the drawn parts. The geometry checks reduce
 * quadrangles from the player to upright bounding boxes, which are then measured or tested for
 * overlap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PackedData.h"
#include "engine/resource/texture/TextureHandle.h"
#include "engine/spritestudio/AnimationPlayer.h"
#include "engine/spritestudio/SSData.h"

using namespace Orvin::SpriteStudio;

namespace {

// An expected animation. Both strike bounds are inclusive, so 3 and 6 mean the four frames 3, 4, 5
// and 6. With -1 in both, no frame qualifies, as frames count from 0 and none is <= -1.
struct S_Anim {
    const char* m_name;
    int m_frames;
    int m_first_strike;  // -1: the animation never strikes
    int m_last_strike;
};

// Packs and animations are compared by position, so their order here must match the data. Every
// pack of a figure must hold the same animations.
struct S_Figure {
    const char* m_path;
    std::vector<const char*> m_packs;
    std::vector<S_Anim> m_anims;
    const char* m_striking_part;
    float m_height;
};

// "neutral" has to stay first in each list: the standing test measures animation 0 without looking
// at its name.
const std::vector<S_Figure> kFigures = {
    {"data/ss/player.bin",
     {"player"},
     {{"neutral", 32, -1, -1},
      {"walk", 24, -1, -1},
      {"jump_up", 8, -1, -1},
      {"jump_down", 8, -1, -1},
      {"attack1", 12, 3, 6},
      {"attack2", 12, 4, 7},
      {"attack3", 18, 8, 12},
      {"damage", 12, -1, -1},
      {"down", 24, -1, -1}},
     "weapon",
     141},
    {"data/ss/enemy.bin",
     {"enemy_red", "enemy_green", "enemy_yellow"},
     {{"neutral", 24, -1, -1},
      {"walk", 24, -1, -1},
      {"attack", 18, 8, 11},
      {"damage", 12, -1, -1},
      {"down", 24, -1, -1}},
     "weapon",
     141},
    {"data/ss/golem.bin",
     {"golem"},
     {{"neutral", 40, -1, -1},
      {"walk", 36, -1, -1},
      {"attack", 30, 16, 19},
      {"damage", 12, -1, -1},
      {"down", 24, -1, -1}},
     "arm_front",
     264},
};

// Upright box around the corners added so far. It starts inside out, so the first corner sets all
// four sides, and a box nothing was added to overlaps nothing. Taking the minimum and maximum of
// every corner keeps it right for mirrored or rotated quadrangles.
struct S_Bounds {
    float m_left = 1e9f, m_right = -1e9f, m_bottom = 1e9f, m_top = -1e9f;
    void Add(const S_PartQuadrangle& q) {
        for (const auto& c : {q.m_upper_left, q.m_upper_right, q.m_lower_left, q.m_lower_right}) {
            m_left = std::min(m_left, c.m_x);
            m_right = std::max(m_right, c.m_x);
            m_bottom = std::min(m_bottom, c.m_y);
            m_top = std::max(m_top, c.m_y);
        }
    }
    // Boxes that only touch do not overlap: for 0 to 10 against 10 to 20, the test 10 < 10 fails.
    bool Overlaps(const S_Bounds& o) const {
        return m_left < o.m_right && o.m_left < m_right && m_bottom < o.m_top && o.m_bottom < m_top;
    }
};

// The result points into anim and lives no longer than it does.
const S_PartData* FindPart(const S_AnimationData& anim, const char* name) {
    for (const auto& [key, part] : anim.m_parts)
        if (part.m_name == name) return &part;
    return nullptr;
}

// Box of one named part, measured even when the part is hidden in that frame. The frame must lie
// within the part's states, as the index is not checked. A fatal assertion cannot be used in a
// function that returns a value, so a missing part is reported and gives the empty box, which
// fails the caller's overlap check as well.
S_Bounds PartBounds(const C_AnimationPlayer& player, const S_AnimationData& anim, const char* name, int frame) {
    S_Bounds bounds;
    const S_PartData* part = FindPart(anim, name);
    EXPECT_NE(part, nullptr) << name;
    if (part == nullptr) return bounds;
    S_PartQuadrangle quad;
    player.CalculateQuadrangle(part->m_states[static_cast<std::size_t>(frame)], quad);
    bounds.Add(quad);
    return bounds;
}

// Every drawn part of the frame.
S_Bounds FigureBounds(const C_AnimationPlayer& player, const S_AnimationData& anim, int frame) {
    S_Bounds bounds;
    for (const auto& [key, part] : anim.m_parts) {
        const S_PartState& state = part.m_states[static_cast<std::size_t>(frame)];
        // A part without a cell or switched off draws nothing, and counting it would stretch the
        // box beyond the visible figure.
        if (state.m_cell_index < 0 || !state.m_is_visible) continue;
        S_PartQuadrangle quad;
        player.CalculateQuadrangle(state, quad);
        bounds.Add(quad);
    }
    return bounds;
}

}  // namespace

using FigureDataTest = PackedDrawDataFixture;

// Each figure loads from the pack with its cell images beside it, one pack per
// colour, and the animations the scripts name.
TEST_F(FigureDataTest, FiguresLoadWithTheirPacksAnimationsAndImages) {
    for (const S_Figure& figure : kFigures) {
        SCOPED_TRACE(figure.m_path);
        const Orvin::Utility::C_SharedPtr<S_SSDataChunk> chunk = LoadSSDataFile(figure.m_path);
        ASSERT_TRUE(chunk);
        EXPECT_EQ(chunk->m_cell_maps.size(), figure.m_packs.size());
        for (const S_CellMapData& map : chunk->m_cell_maps) {
            ASSERT_TRUE(map.m_texture);
            EXPECT_GT(map.m_texture->GetWidth(), 0) << map.m_name.c_str();
        }
        for (const S_CellData& cell : chunk->m_cells) {
            ASSERT_TRUE(cell.m_texture) << cell.m_name.c_str();
            // A cell's texture must be exactly as wide as the cell, so it cannot be a wider sheet
            // holding several cells.
            EXPECT_EQ(cell.m_texture->GetWidth(), cell.m_width) << cell.m_name.c_str();
        }
        // Fatal, because the loop below indexes the loaded packs by the table's count; the
        // animation count is handled likewise.
        ASSERT_EQ(chunk->m_anime_packs.size(), figure.m_packs.size());
        for (std::size_t p = 0; p < figure.m_packs.size(); ++p) {
            const S_AnimePackData& pack = chunk->m_anime_packs[p];
            EXPECT_EQ(pack.m_name, figure.m_packs[p]);
            ASSERT_EQ(pack.m_animations.size(), figure.m_anims.size());
            for (std::size_t a = 0; a < figure.m_anims.size(); ++a) {
                EXPECT_EQ(pack.m_animations[a].m_name, figure.m_anims[a].m_name);
                EXPECT_EQ(pack.m_animations[a].m_frame_count, figure.m_anims[a].m_frames);
                EXPECT_EQ(pack.m_animations[a].m_fps, 30);
            }
        }
    }
}

// Standing, a figure's feet are on its origin and its head at its height, so
// the terrain box the game gives it fits the drawing.
TEST_F(FigureDataTest, FiguresStandOnTheirOrigin) {
    for (const S_Figure& figure : kFigures) {
        SCOPED_TRACE(figure.m_path);
        const auto chunk = LoadSSDataFile(figure.m_path);
        ASSERT_TRUE(chunk);
        C_AnimationPlayer player;
        // Only the first pack's first animation at frame 0 is measured; the other colours are not.
        const S_Bounds bounds = FigureBounds(player, chunk->m_anime_packs[0].m_animations[0], 0);
        EXPECT_NEAR(bounds.m_bottom, 0.0f, 4.0f);
        // For a height of 264 the top may lie from 258 to 270.
        EXPECT_NEAR(bounds.m_top, figure.m_height, 6.0f);
        EXPECT_LT(bounds.m_right - bounds.m_left, figure.m_height);
    }
}

// Through the player's own collision query, as the game rebuilds colliders:
// one defense box in every frame over the body, and an attack box exactly in
// the striking frames, in front of the figure and over the striking part.
TEST_F(FigureDataTest, CollisionPartsMarkWhereTheFigureStrikesAndCanBeHit) {
    for (const S_Figure& figure : kFigures) {
        const auto chunk = LoadSSDataFile(figure.m_path);
        ASSERT_TRUE(chunk);
        C_AnimationPlayer player;
        // The order matters: the chunk first, then the pack by name, then the animation. The
        // indices read below are the outcome of these calls.
        player.SetSSDataChunk(chunk);
        for (const char* pack : figure.m_packs) {
            player.SetAnimationFile(pack);
            for (const S_Anim& anim : figure.m_anims) {
                player.SetAnimation(anim.m_name);
                const S_AnimationData& data =
                    chunk->m_anime_packs[player.m_pack_index].m_animations[player.m_animation_index];
                // Confirms that the player selected the wanted animation before its frames are
                // judged against this table row.
                ASSERT_EQ(data.m_name, anim.m_name);
                for (int f = 0; f < anim.m_frames; ++f) {
                    SCOPED_TRACE(std::string(pack) + " " + anim.m_name + " frame " + std::to_string(f));
                    S_CollisionData collision;
                    player.GetCollisionData(static_cast<std::uint32_t>(f), collision);
                    const bool strikes = f >= anim.m_first_strike && f <= anim.m_last_strike;
                    // Slot 0 holds attack boxes and slot 1 defense boxes; slot 2 must stay empty.
                    // The first two counts are fatal because entry 0 of those slots is read below.
                    ASSERT_EQ(collision.m_counts[0], strikes ? 1u : 0u);
                    ASSERT_EQ(collision.m_counts[1], 1u);
                    EXPECT_EQ(collision.m_counts[2], 0u);

                    EXPECT_EQ(collision.m_entries[1][0].m_part_name, "defense");
                    S_Bounds defense;
                    defense.Add(collision.m_entries[1][0].m_quadrangle);
                    EXPECT_TRUE(defense.Overlaps(PartBounds(player, data, "body", f)));
                    if (!strikes) continue;
                    EXPECT_EQ(collision.m_entries[0][0].m_part_name, "attack");
                    S_Bounds attack;
                    attack.Add(collision.m_entries[0][0].m_quadrangle);
                    // Left plus right is twice the box's centre, so the centre must lie at
                    // positive x while the box may still reach behind the origin: -20 to 60 gives
                    // 40 and passes, -60 to 20 gives -40 and fails.
                    EXPECT_GT(attack.m_left + attack.m_right, 0.0f);
                    EXPECT_TRUE(attack.Overlaps(PartBounds(player, data, figure.m_striking_part, f)));
                }
            }
        }
    }
}
