/*
 * Checks how a sprite object turns the collision parts of its current animation frame into
 * colliders, and what players and enemies start out with. Each test attaches figure data to the
 * object's animation player, sets transform and frame, and calls Update, which rebuilds the
 * colliders; reading them earlier would show the previous state. The results are compared with the
 * drawn quadrangles or sent through a real collision pass whose Lua callbacks write to a trace.
 * Most figures are paused so that an update does not move them off the chosen frame.
 */
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "engine/spritestudio/AnimationDrawer.h"
#include "game/collision/Box2DCollider.h"
#include "game/collision/CollisionWorld.h"
#include "game/collision/Physics.h"
#include "game/collision/QuadrangleCollider.h"
#include "game/object/Enemy.h"
#include "game/object/Player.h"
#include "sprites/FigureFixture.h"
#include "support/LuaObjectFixture.h"

namespace {

using namespace FigureTest;
using Game::Collision::C_QuadrangleCollider;
using Game::Object::C_Enemy;
using Game::Object::C_Player;
using Game::Object::C_SpriteStudioDrawObject;
using Orvin::Math::S_Vector2;
using Vector3 = Game::Object::C_Object::Vector3;

class SpriteStudioObjectTest : public LuaObjectFixture {
protected:
    // Enter is defined before a test makes an object, so that the start of a player's script is
    // already recorded when MakePlayer returns.
    void SetUp() override {
        LuaObjectFixture::SetUp();
        Run("function Enter(h) trace[#trace + 1] = 'enter:' .. h end");
    }
};

// The cast is unchecked: index i must be in range and the collider must be a quadrangle, as those
// built from animation parts are. The reference belongs to the object's list, so it should not be
// kept across an Update.
const C_QuadrangleCollider& Quad(const Game::Object::C_Object& object, std::size_t i) {
    return static_cast<const C_QuadrangleCollider&>(*object.m_colliders[i]);
}

TEST_F(SpriteStudioObjectTest, CollidersComeFromTheCollisionPartsOfTheCurrentFrame) {
    auto object = Game::Object::MakeSpriteStudioDrawObject();
    // No data yet: the update, the draw and the rebuild read nothing.
    object->Update();
    object->Draw();
    EXPECT_TRUE(object->m_colliders.empty());

    // Kinds by part: two defense parts before the attack parts, kind 3 and
    // parts without collision data are left out, at most eight per kind.
    object->m_animation_player.SetSSDataChunk(Figure({2, 0, 1, 3, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1}));
    // Mask and callback name for each kind; every collider built from a part takes over the pair
    // of its kind.
    object->m_attack_detection_data = {2, "Hit"};
    object->m_defense_detection_data = {9, "Guard"};
    // Frame 1 of this figure has no collision parts, so a running animation would soon leave
    // nothing to compare.
    object->m_animation_player.Pause();
    object->Update();
    // Attack colliders come first and defense colliders after them, each group in part order. Ten
    // parts are of kind 1: 2, 4 and 6 to 13. The first eight are kept, which drops part12 and
    // part13, and the defense parts 0 and 5 still find room because the limit counts each kind
    // separately.
    EXPECT_EQ(ColliderNames(*object),
              "part2:a part4:a part6:a part7:a part8:a part9:a part10:a part11:a part0:d part5:d");
    EXPECT_EQ(object->m_colliders.front()->m_hit_mask, 2u);
    EXPECT_EQ(object->m_colliders.front()->m_callback_name, "Hit");
    EXPECT_EQ(object->m_colliders.back()->m_hit_mask, 9u);
    EXPECT_EQ(object->m_colliders.back()->m_callback_name, "Guard");

    // A paused figure keeps its frame; the colliders still follow the object.
    const auto left_before = Quad(*object, 0).GetWorldQuadrangle().m_upper_left;
    // Only the position changes, so the corner must move by exactly (5, 7) once the next update
    // has run.
    object->m_local_position = Vector3(5.0f, 7.0f, 0.0f);
    object->Update();
    // Eight attack and two defense colliders again: the rebuild replaces the list and does not add
    // to it.
    ASSERT_EQ(object->m_colliders.size(), 10u);
    EXPECT_FLOAT_EQ(Quad(*object, 0).GetWorldQuadrangle().m_upper_left.m_x, left_before.m_x + 5.0f);
    EXPECT_FLOAT_EQ(Quad(*object, 0).GetWorldQuadrangle().m_upper_left.m_y, left_before.m_y + 7.0f);

    // A frame without collision parts leaves none; terrain colliders stay.
    object->AddTerrainCollider({6, nullptr, S_Vector2<float>(-1, -2), S_Vector2<float>(3, 4), "feet"});
    // The frame can be set while the animation is paused, and the following update stays on it.
    object->m_animation_player.SetCurrentFrame(1);
    object->Update();
    EXPECT_TRUE(object->m_colliders.empty());
    // Terrain colliders are kept in a list of their own, which the rebuild from animation parts
    // does not empty.
    ASSERT_EQ(object->m_terrain_colliders.size(), 1u);
    const auto& box = static_cast<const Game::Collision::C_Box2DCollider&>(*object->m_terrain_colliders[0]);
    EXPECT_EQ(box.m_kind, Game::Collision::COLLIDER_KIND_TERRAIN);
    EXPECT_EQ(box.m_hit_mask, 6u);
    EXPECT_EQ(box.m_name, "feet");
    EXPECT_EQ(box.m_rect.m_min_x, -1.0f);
    EXPECT_EQ(box.m_rect.m_max_y, 4.0f);
}

TEST_F(SpriteStudioObjectTest, ThePlayingFigureStepsBeforeTheScriptsAndTheCollidersFollowIt) {
    auto object = Game::Object::MakeSpriteStudioDrawObject();
    object->m_animation_player.SetSSDataChunk(Figure({1}));
    // 30 frames a second at 60 updates: frame 0 for two updates, then frame 1,
    // which has no collision part.
    const std::size_t expected[] = {1, 1, 0, 0};
    // The animation is left running here, unlike in the test above, so each update moves its
    // clock. A failure prints the frame that was reached, which tells a wrong step from a wrong
    // collider count.
    for (std::size_t count : expected) {
        object->Update();
        EXPECT_EQ(object->m_colliders.size(), count) << "frame " << object->m_animation_player.GetCurrentFrame();
    }
}

// The collision quadrangles must lie where the figure is drawn: the animation
// is drawn at the object's global position and scale, and not turned.
TEST_F(SpriteStudioObjectTest, CollidersCoverTheDrawnFigureWhateverTheTransform) {
    struct S_Case {
        const char* name;
        Vector3 scale;
        // Turn about the z axis; the object's other two angles stay 0.
        float rotation;
        // Whether the object hangs under a parent that is itself moved, scaled and turned.
        bool parented;
        // The animation's own mirroring; a negative scale mirrors the figure too.
        bool mirror_x = false;
        bool mirror_y = false;
    };
    const S_Case cases[] = {
        {"plain", Vector3(1, 1, 1), 0.0f, false},
        {"scaled", Vector3(2, 0.5f, 1), 0.0f, false},
        {"rotated", Vector3(1, 1, 1), 0.7f, false},
        {"parented", Vector3(1.5f, 1, 1), 0.3f, true},
        {"mirrored", Vector3(1, 1, 1), 0.0f, false, true},
        {"mirrored both ways, scaled, turned and parented", Vector3(2, 0.5f, 1), 0.7f, true, true, true},
        {"negative scale", Vector3(-1, 1, 1), 0.0f, false},
        {"negative scale and mirrored", Vector3(-2, -1, 1), 0.3f, true, true},
    };
    // One attack and one defense part, hence two colliders in every row. The chunk is only read,
    // so all rows share it.
    const auto chunk = Figure({1, 2});
    for (const S_Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = Game::Object::MakeSpriteStudioDrawObject();
        // The parent has an offset, a scale and a turn at once, so leaving one of them out when
        // combining the transforms shows in the parented rows. In the other rows it is never
        // attached and has no effect.
        parent->m_local_position = Vector3(-40.0f, 25.0f, 0.0f);
        parent->m_local_scale = Vector3(2.0f, 2.0f, 1.0f);
        parent->m_local_rotation = Vector3(0.0f, 0.0f, 0.4f);
        auto object = Game::Object::MakeSpriteStudioDrawObject();
        if (c.parented) parent->AddChild(object.Get());
        object->m_local_position = Vector3(100.0f, 50.0f, 0.0f);
        object->m_local_scale = c.scale;
        object->m_local_rotation = Vector3(0.0f, 0.0f, c.rotation);
        object->m_animation_player.SetSSDataChunk(chunk);
        object->m_animation_player.SetReverseDrawingX(c.mirror_x);
        object->m_animation_player.SetReverseDrawingY(c.mirror_y);
        // Holds frame 0, so that the colliders, the draw request and the quadrangle query below
        // all speak of the same frame.
        object->m_animation_player.Pause();
        object->Update();

        // What the drawer is handed for this frame.
        Orvin::SpriteStudio::C_AnimationDrawer drawer;
        // Draw only queues a request with this drawer and renders nothing, so the request can be
        // inspected without a graphics device.
        object->m_animation_player.SetDrawer(&drawer);
        object->Draw();
        ASSERT_EQ(drawer.m_requests.size(), 1u);
        const Vector3 global = object->GetGlobalPosition();
        // Compared exactly, because the global values should be handed on as they are. The request
        // refers to them by pointer and is therefore read while the object is alive.
        EXPECT_EQ(drawer.m_requests.front().m_position->m_x, global.m_x);
        EXPECT_EQ(drawer.m_requests.front().m_scale->m_y, object->GetGlobalScale().m_y);

        ASSERT_EQ(object->m_colliders.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& collider = Quad(*object, i);
            Orvin::SpriteStudio::S_PartQuadrangle drawn;
            // The second source for the same corners: the animation player computes them for
            // drawing, without the object's rotation. The collider's world corners do pass through
            // that rotation, so its local corners must already cancel it.
            object->m_animation_player.GetQuadrangleOfCollisionData(drawn, collider.m_name.c_str());
            const auto world = collider.GetWorldQuadrangle();
            // Corners are paired by name, so a mirrored figure must also keep upper left with
            // upper left; the same area with swapped corners would fail.
            const std::pair<S_Vector2<float>, Orvin::Math::S_Vector3<float>> corners[] = {
                {world.m_upper_left, drawn.m_upper_left},
                {world.m_upper_right, drawn.m_upper_right},
                {world.m_lower_left, drawn.m_lower_left},
                {world.m_lower_right, drawn.m_lower_right},
            };
            for (const auto& corner : corners) {
                // Going to local corners and back to world ones costs some float rounding, hence a
                // tolerance instead of equality.
                EXPECT_NEAR(corner.first.m_x, corner.second.m_x, 1e-3);
                EXPECT_NEAR(corner.first.m_y, corner.second.m_y, 1e-3);
            }
        }
        // Lets through the rows "plain" and "mirrored"; the others are scaled, turned or parented.
        if (!c.parented && c.rotation == 0.0f && c.scale.m_x == 1.0f && c.scale.m_y == 1.0f) {
            // Unscaled, unturned and unparented: the local corners are the
            // drawn ones less the position.
            Orvin::SpriteStudio::S_PartQuadrangle drawn;
            object->m_animation_player.GetQuadrangleOfCollisionData(drawn, "part0");
            EXPECT_EQ(Quad(*object, 0).m_quadrangle.m_upper_left.m_x, drawn.m_upper_left.m_x - 100.0f);
            EXPECT_EQ(Quad(*object, 0).m_quadrangle.m_lower_right.m_y, drawn.m_lower_right.m_y - 50.0f);
        }
    }
}

TEST_F(SpriteStudioObjectTest, ThePlayerIsBornReadyAndTheEnemyWithItsNumbers) {
    auto player = Game::Object::MakePlayer();
    // The whole trace is this one entry, so making the player starts its script exactly once and
    // before the first update.
    EXPECT_EQ(Trace(), "enter:" + std::to_string(player->GetHandle()));
    EXPECT_EQ(player->m_id, "Player");
    EXPECT_EQ(player->m_type, Game::Object::PLAYER);
    EXPECT_EQ(player->m_life, 3000);
    EXPECT_EQ(player->m_max_life, 3000);
    EXPECT_TRUE(player->m_is_gravity_effect);
    EXPECT_EQ(player->m_attack_detection_data.m_hit_mask, 2u);
    EXPECT_EQ(player->m_attack_detection_data.m_callback_name, "PlayerAttackDetectionCallback");
    EXPECT_EQ(player->m_defense_detection_data.m_hit_mask, 1u);
    EXPECT_TRUE(player->m_defense_detection_data.m_callback_name.empty());
    ASSERT_EQ(player->m_terrain_colliders.size(), 1u);
    // The body box reaches 30 to each side of the origin and 140 up from it.
    const auto& body = static_cast<const Game::Collision::C_Box2DCollider&>(*player->m_terrain_colliders[0]);
    EXPECT_EQ(body.m_hit_mask, 6u);
    EXPECT_EQ(body.m_rect.m_min_x, -30.0f);
    EXPECT_EQ(body.m_rect.m_min_y, 0.0f);
    EXPECT_EQ(body.m_rect.m_max_x, 30.0f);
    EXPECT_EQ(body.m_rect.m_max_y, 140.0f);
    // The type check follows the base classes, so a player counts as a sprite object, but it does
    // not match its sibling class.
    EXPECT_TRUE(player->IsKindOf(C_SpriteStudioDrawObject::s_rtti));
    EXPECT_FALSE(player->IsKindOf(C_Enemy::s_rtti));

    // The resident monitor runs before the first state starts.
    Run("function PlayerInputMonitoring(h) trace[#trace + 1] = 'input' end\n"
        "function PlayerNeutral(h) trace[#trace + 1] = 'neutral:' .. h coroutine.yield() end");
    // Drops the entry from creation, so that the trace below holds only what a single update
    // caused.
    ClearTrace();
    player->Update();
    EXPECT_EQ(Trace(), "input neutral:" + std::to_string(player->GetHandle()));

    auto enemy = Game::Object::MakeEnemy();
    EXPECT_EQ(enemy->m_life, 1000);
    EXPECT_EQ(enemy->m_max_life, 1000);
    EXPECT_EQ(enemy->m_score, 1000);
    EXPECT_TRUE(enemy->m_is_defense_detection);
    EXPECT_EQ(enemy->m_hit_stop_count, 0);
    EXPECT_EQ(enemy->m_hit_combo_count, 0);
    EXPECT_EQ(enemy->GetGeneralVariable(15), 100);
    // An enemy gets no type of its own, unlike the player. Whoever makes one has to set it, as the
    // collision test below does.
    EXPECT_EQ(enemy->m_type, Game::Object::NONE);
    EXPECT_TRUE(enemy->m_defense_detection_callback_name.empty());
    EXPECT_TRUE(enemy->m_attack_detection_callback_name.empty());
    EXPECT_FALSE(enemy->m_is_gravity_effect);
    EXPECT_TRUE(enemy->m_terrain_colliders.empty());
    EXPECT_EQ(enemy->GetRTTI(), C_Enemy::s_rtti);
}

// A player's attack part over an enemy's defense part, through a real pass:
// both callbacks fire, each with its own side first.
TEST_F(SpriteStudioObjectTest, AttackAndDefensePartsReportHitsThroughTheCollisionPass) {
    // Each callback logs its four arguments in the order received, which makes visible whose
    // handle and part come first.
    Run("function PlayerAttackDetectionCallback(h, name, other, other_name)\n"
        "  trace[#trace + 1] = 'attack:' .. h .. ':' .. name .. ':' .. other .. ':' .. other_name end\n"
        "function EnemyGuard(h, name, other, other_name)\n"
        "  trace[#trace + 1] = 'guard:' .. h .. ':' .. name .. ':' .. other .. ':' .. other_name end");
    auto player = Game::Object::MakePlayer();
    auto enemy = Game::Object::MakeEnemy();
    enemy->m_type = Game::Object::ENEMY;
    // The mask holds the type of the other side, so this defense part accepts hits from a player.
    enemy->m_defense_detection_data = {Game::Object::PLAYER, "EnemyGuard"};
    // With gravity on, the update could move the player away from the height the test relies on.
    player->m_is_gravity_effect = false;
    player->m_animation_player.SetSSDataChunk(Figure({1}));
    enemy->m_animation_player.SetSSDataChunk(Figure({0, 2}));
    // The enemy's defense part (part1, 30 to the right of its origin) lies on
    // the player's attack part when the enemy stands 20 to the left.
    player->m_local_position = Vector3(300.0f, 100.0f, 0.0f);
    // Part1 then lies at 280 + 30 = 310, only 10 from the player's origin at 300.
    enemy->m_local_position = Vector3(280.0f, 100.0f, 0.0f);
    // The test updates the player only here. It neither moves nor changes frame afterwards, so its
    // colliders serve all the passes below.
    player->Update();
    enemy->Update();

    // Clears the trace first, so the result holds this pass alone. It updates no object: after a
    // move or a change of frame the caller has to call Update before it.
    const auto pass = [&] {
        ClearTrace();
        CollisionPass({player, enemy});
        return Trace();
    };
    const std::string p = std::to_string(player->GetHandle());
    const std::string e = std::to_string(enemy->GetHandle());
    const std::string hits = pass();
    // Each report is searched for separately, so the test does not depend on which of the two
    // callbacks runs first.
    EXPECT_NE(hits.find("attack:" + p + ":part0:" + e + ":part1"), std::string::npos) << hits;
    EXPECT_NE(hits.find("guard:" + e + ":part1:" + p + ":part0"), std::string::npos) << hits;

    // Apart, nothing; in a frame without collision parts, nothing.
    enemy->m_local_position = Vector3(-500.0f, 100.0f, 0.0f);
    enemy->Update();
    EXPECT_EQ(pass(), "");
    enemy->m_local_position = Vector3(280.0f, 100.0f, 0.0f);
    // Frame 1 has no collision part. Pausing keeps the coming updates from stepping away from the
    // chosen frame, here and in the mirrored case below.
    enemy->m_animation_player.SetCurrentFrame(1);
    enemy->m_animation_player.Pause();
    enemy->Update();
    EXPECT_EQ(pass(), "");

    // Facing the other way, the enemy's defense part swings round to its left:
    // 100 to the right of the player it is only in reach while mirrored.
    enemy->m_animation_player.SetCurrentFrame(0);
    // Unmirrored, part1 lies at 400 + 30 = 430, which is 130 from the player. Mirrored it lies at
    // 400 - 30 = 370, only 70 away, and the parts touch.
    enemy->m_local_position = Vector3(400.0f, 100.0f, 0.0f);
    enemy->Update();
    EXPECT_EQ(pass(), "");
    enemy->m_animation_player.SetReverseDrawingX(true);
    // Mirroring reaches the collider only through this update; without it the pass would still use
    // the quadrangle at 430.
    enemy->Update();
    EXPECT_NE(pass().find("guard:" + e + ":part1:" + p + ":part0"), std::string::npos);
}

}  // namespace
