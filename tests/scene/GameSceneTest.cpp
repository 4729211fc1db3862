#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/input/Gamepad.h"
#include "game/collision/Box2DCollider.h"
#include "game/collision/Physics.h"
#include "game/global/GlobalDataManager.h"
#include "game/message/MessageManager.h"
#include "game/object/GameCamera.h"
#include "game/object/ModelDrawObject.h"
#include "game/object/Player.h"
#include "game/object/TestObstacle.h"
#include "game/scene/GameScene.h"
#include "game/scene/ScreenScenes.h"
#include "scene/GameStartFixture.h"
#include "support/LuaObjectFixture.h"

using namespace Game::Scene;
using Game::Message::C_MessageManager;
using Game::Object::C_GameCamera;

namespace {

constexpr std::uint32_t kDefaultPauseMask = 2048;

bool SameBits(const Orvin::Math::S_Matrix4x4& a, const Orvin::Math::S_Matrix4x4& b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// The game started and the stage put up through the scene changer.
class GameSceneTest : public GameStartFixture {
protected:
    void SetUp() override {
        GameStartFixture::SetUp();
        Orvin::Input::g_pad_states[0] = 0;
        StartGame("function StageInitialize() table.insert(trace, 'StageInitialize') end\n");
        C_MessageManager::GetInstance().Send("SceneChanger", "GAME", 0);
        ASSERT_EQ(Frame(), 0);  // the logo; the root delivers "GAME"
        ASSERT_EQ(Frame(), 0);  // the stage replaces the logo and runs its first update
        m_stage = dynamic_cast<C_GameScene*>(TopScene());
        ASSERT_NE(m_stage, nullptr);
    }
    void TearDown() override {
        Orvin::Input::g_pad_states[0] = 0;
        GameStartFixture::TearDown();
    }

    C_GameCamera* Camera() const { return Game::Object::FindObjectOfKind<C_GameCamera>(g_game_camera); }

    C_GameScene* m_stage = nullptr;
};

TEST_F(GameSceneTest, StageBuildsItsBoundsCameraGravityAndViews) {
    EXPECT_EQ(C_TestScripts::Trace(), "StageInitialize");
    C_GameCamera* camera = Camera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(C_MessageManager::GetInstance().FindRegisteredObject("Camera"), camera);
    EXPECT_EQ(m_stage->GetTaskManager().GetCollisionWorld(), &m_stage->m_collision_world);

    const Game::Object::C_TestObstacle* obstacle = nullptr;
    for (const auto& task : m_stage->GetTaskManager().GetTasks()) {
        if (task->m_object->m_id == "TestObstacle") obstacle = static_cast<Game::Object::C_TestObstacle*>(task->m_object.Get());
    }
    ASSERT_NE(obstacle, nullptr);
    EXPECT_EQ(obstacle->m_type, Game::Object::OBSTACLE);
    struct {
        std::uint32_t m_mask;
        float m_min_x, m_min_y, m_max_x, m_max_y;
    } const bounds[] = {
        {0, -2400, -400, 2400, -200}, {0, -2400, 1200, 2400, 1400}, {1, 2000, -400, 2400, 1200}, {1, -2400, -400, -2000, 1200}};
    ASSERT_EQ(obstacle->m_terrain_colliders.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto* box = static_cast<const Game::Collision::C_Box2DCollider*>(obstacle->m_terrain_colliders[i].Get());
        EXPECT_EQ(box->m_kind, Game::Collision::COLLIDER_KIND_TERRAIN) << i;
        EXPECT_EQ(box->m_hit_mask, bounds[i].m_mask) << i;
        EXPECT_EQ(box->m_rect.m_min_x, bounds[i].m_min_x) << i;
        EXPECT_EQ(box->m_rect.m_min_y, bounds[i].m_min_y) << i;
        EXPECT_EQ(box->m_rect.m_max_x, bounds[i].m_max_x) << i;
        EXPECT_EQ(box->m_rect.m_max_y, bounds[i].m_max_y) << i;
    }

    // The background: three pieces 2048 apart on the floor, each its own model
    // load, drawn through the model list.
    std::vector<const Game::Object::C_ModelDrawObject*> pieces;
    for (const auto& task : m_stage->GetTaskManager().GetTasks()) {
        if (task->m_object->IsKindOf(Game::Object::C_ModelDrawObject::s_rtti)) {
            pieces.push_back(static_cast<const Game::Object::C_ModelDrawObject*>(task->m_object.Get()));
        }
    }
    ASSERT_EQ(pieces.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i]->m_local_position.m_x, 2048.0f * (static_cast<float>(i) - 1.0f));
        EXPECT_EQ(pieces[i]->m_local_position.m_y, -200.0f);
        EXPECT_TRUE(pieces[i]->m_model);
        EXPECT_EQ(pieces[i]->m_list_drawer, Game::Global::g_global_data_manager->m_model_list_drawer.Get());
    }
    EXPECT_NE(pieces[0]->m_model, pieces[1]->m_model);

    EXPECT_EQ(Game::Collision::GravityVector.m_y, -2.5f);
    EXPECT_EQ(Game::Collision::GravityVector.m_w, 35.0f);

    // The 3D drawers look through the camera with the global projection; the
    // 2D ones keep their screen pixels.
    const auto* drawers = Game::Global::g_global_data_manager;
    m_stage->UpdateCamera();
    const auto view = Orvin::Math::Transpose(camera->GetViewMatrix());
    EXPECT_TRUE(SameBits(drawers->m_animation_drawer->m_projection, drawers->m_projection));
    for (const Orvin::Math::S_Matrix4x4* placed :
         {&drawers->m_animation_drawer->m_view, &drawers->m_model_list_drawer->m_view, &drawers->m_sprite_drawer_3d->m_view,
          &drawers->m_particle_drawer->m_view, &drawers->m_damage_font_drawer->m_view, &m_stage->m_collision_world.m_view}) {
        EXPECT_TRUE(SameBits(*placed, view));
    }
    EXPECT_TRUE(SameBits(drawers->m_sprite_drawer_2d->m_view, Orvin::Math::MakeIdentityMatrix()));
}

// The stage's own tasks in the order they are added, as the stable sort by
// update priority leaves them: the player and the fixed pieces first, the
// camera last so that it follows where the player ended up.
TEST_F(GameSceneTest, StageTasksKeepTheirOrderAndPriorities) {
    const auto stage = MakeGameScene();
    ASSERT_TRUE(stage->Initialize());
    stage->GetTaskManager().Update();

    struct {
        const char* m_id;
        float m_x;
        float m_update_priority;
        float m_draw_priority;
    } const expected[] = {
        {"player", 0.0f, 0.0f, -1.0f},     {"TestObstacle", 0.0f, 0.0f, 0.0f}, {"background", -2048.0f, 0.0f, 0.0f},
        {"background", 0.0f, 0.0f, 0.0f},  {"background", 2048.0f, 0.0f, 0.0f}, {"Camera", 0.0f, -100.0f, 0.0f},
    };
    const auto& tasks = stage->GetTaskManager().GetTasks();
    ASSERT_EQ(tasks.size(), std::size(expected));
    std::size_t i = 0;
    for (const auto& task : tasks) {
        SCOPED_TRACE(i);
        const auto* object = task->m_object.Get();
        const std::string id = object->IsKindOf(Game::Object::C_Player::s_rtti)              ? "player"
                               : object->IsKindOf(Game::Object::C_ModelDrawObject::s_rtti) ? "background"
                                                                                            : object->m_id.c_str();
        EXPECT_EQ(id, expected[i].m_id);
        if (id == "background") {
            EXPECT_EQ(object->m_local_position.m_x, expected[i].m_x);
        }
        EXPECT_EQ(task->m_update_priority, expected[i].m_update_priority);
        EXPECT_EQ(task->m_draw_priority, expected[i].m_draw_priority);
        ++i;
    }
    EXPECT_EQ(tasks.back()->m_object.Get(), Camera());
    stage->Finalize();
}

// The view of the stage's first frame already looks at the player, wherever
// the scripts put it; the camera follows with its easing afterwards.
TEST_F(GameSceneTest, FirstViewLooksAtThePlayer) {
    const auto stage = MakeGameScene();
    ASSERT_TRUE(stage->Initialize());
    auto* player = Game::Object::FindObjectOfKind<Game::Object::C_Player>(g_player);
    ASSERT_NE(player, nullptr);
    player->m_is_gravity_effect = false;
    player->m_local_position = {-600.0f, -200.0f, 0.0f};
    ASSERT_EQ(stage->Update(), 0);
    C_GameCamera* camera = Camera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->m_look_at.m_x, -600.0f);
    EXPECT_EQ(camera->m_look_at.m_y, 0.0f);
    const auto* drawers = Game::Global::g_global_data_manager;
    const auto first_view = drawers->m_animation_drawer->m_view;
    EXPECT_TRUE(SameBits(first_view, Orvin::Math::Transpose(Orvin::Math::MakeLookAtMatrix(
                                         C_GameCamera::Vector3(-600.0f, 0.0f, 1250.0f),
                                         C_GameCamera::Vector3(-600.0f, 0.0f, 0.0f)))));
    // The player stays: so does the view.
    ASSERT_EQ(stage->Update(), 0);
    EXPECT_TRUE(SameBits(drawers->m_animation_drawer->m_view, first_view));
    // It walks: the camera closes a seventh of the gap an update.
    player->m_local_position.m_x = -530.0f;
    ASSERT_EQ(stage->Update(), 0);
    EXPECT_FLOAT_EQ(camera->m_look_at.m_x, -590.0f);
    stage->Finalize();
}

TEST_F(GameSceneTest, PausePressedPausesTwoFramesLaterAndOnlyOncePerPress) {
    Orvin::Input::g_pad_states[0] = kDefaultPauseMask;  // first seen down in frame N
    ASSERT_EQ(Frame(), 0);                              // N: the root counts 1
    ASSERT_EQ(Frame(), 0);                              // N + 1: the stage sends "PAUSE"
    EXPECT_EQ(TopScene(), m_stage);
    ASSERT_EQ(Frame(), 0);  // N + 2: the pause scene starts
    EXPECT_NE(dynamic_cast<C_PauseScene*>(TopScene()), nullptr);
    EXPECT_FALSE(m_stage->IsUpdateEnabled());
    EXPECT_TRUE(m_stage->IsDrawEnabled());

    // Still held after the pause ends: no second pause.
    C_MessageManager::GetInstance().Send("SceneChanger", "POP", 0);
    for (int frame = 0; frame < 5; ++frame) ASSERT_EQ(Frame(), 0);
    EXPECT_EQ(TopScene(), m_stage);

    // Released and pressed anew.
    Orvin::Input::g_pad_states[0] = 0;
    ASSERT_EQ(Frame(), 0);
    Orvin::Input::g_pad_states[0] = kDefaultPauseMask;
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(Frame(), 0);
    EXPECT_NE(dynamic_cast<C_PauseScene*>(TopScene()), nullptr);
}

TEST_F(GameSceneTest, PressWhileACutinCoversTheStageDoesNothing) {
    C_MessageManager::GetInstance().Send("SceneChanger", "GAME_OVER", 0);
    ASSERT_EQ(Frame(), 0);
    ASSERT_EQ(Frame(), 0);
    ASSERT_NE(dynamic_cast<C_CutinScene*>(TopScene()), nullptr);
    Orvin::Input::g_pad_states[0] = kDefaultPauseMask;
    ASSERT_EQ(Frame(), 0);
    Orvin::Input::g_pad_states[0] = 0;
    for (int frame = 0; frame < 120; ++frame) ASSERT_EQ(Frame(), 0);
    EXPECT_EQ(TopScene(), m_stage);
}

// A script may end the player or the camera at any time; the stage follows
// what still lives and skips what does not.
TEST_F(GameSceneTest, CameraFollowsThePlayerWhileBothLive) {
    auto* player = Game::Object::FindObjectOfKind<Game::Object::C_Player>(g_player);
    ASSERT_NE(player, nullptr);
    for (const auto& task : m_stage->GetTaskManager().GetTasks()) {
        if (task->m_object.Get() == player) {
            EXPECT_EQ(task->m_draw_priority, -1.0f);
        }
    }
    EXPECT_EQ(player->m_animation_player.m_drawer, Game::Global::g_global_data_manager->m_animation_drawer.Get());

    // Held still, so its position is the one the stage reads before it updates.
    player->m_is_gravity_effect = false;
    player->m_local_position = {500.0f, -100.0f, 0.0f};
    ASSERT_EQ(Frame(), 0);
    C_GameCamera* camera = Camera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->m_target.m_x, 500.0f);
    EXPECT_EQ(camera->m_target.m_y, 100.0f);

    // The player dies and is let go of: the camera keeps its last target.
    const Game::Object::ObjectHandle gone = g_player;
    player->m_is_existence = false;
    ASSERT_EQ(Frame(), 0);
    ASSERT_EQ(Game::Object::FindObject(gone), nullptr);
    ASSERT_EQ(Frame(), 0);
    EXPECT_EQ(camera->m_target.m_x, 500.0f);

    // The camera itself goes: the stage runs on without placing views.
    camera->m_is_existence = false;
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(Frame(), 0);
    EXPECT_EQ(Camera(), nullptr);
    EXPECT_EQ(C_MessageManager::GetInstance().FindRegisteredObject("Camera"), nullptr);
}

}  // namespace
