#include "game/scene/GameScene.h"

#include "engine/d3d11/Device.h"
#include "engine/d3d11/RenderStates.h"
#include "game/collision/Physics.h"
#include "game/data/GameData.h"
#include "game/global/GlobalDataManager.h"
#include "game/input/GameInputConfig.h"
#include "game/message/MessageManager.h"
#include "game/object/GameCamera.h"
#include "game/object/ModelDrawObject.h"
#include "game/object/Player.h"
#include "game/object/TestObstacle.h"
#include "game/scene/ScreenScenes.h"
#include "game/state/LuaCall.h"

namespace Game::Scene {

Object::ObjectHandle g_player = 0;
Object::ObjectHandle g_game_camera = 0;

namespace {

using Orvin::Math::S_Matrix4x4;

constexpr Orvin::Math::S_Vector4<float> kStageGravity{0.0f, -2.5f, 0.0f, 35.0f};

Global::C_GlobalDataManager* Drawers() { return Global::g_global_data_manager; }

}  // namespace

bool C_GameScene::Initialize() {
    CallCreateFadeInOut();
    Data::C_GameData::GetInstance().ResetPlayData();
    CreateStageObjects();
    InitializeCollisionWorld();
    SetStageGravity();
    SetDrawerMatrices();
    if (Orvin::D3D11::g_device != nullptr && Orvin::D3D11::g_device->m_immediate_context != nullptr) {
        Orvin::D3D11::g_device->m_immediate_context->OMSetDepthStencilState(Orvin::D3D11::g_depth_test_write, 0);
    }
    State::CallLuaFunction(State::GetMainLuaState(), "StageInitialize");
    return true;
}

// Tasks in the order added: player, camera, obstacle, the three background
// pieces from left to right.
void C_GameScene::CreateStageObjects() {
    CreatePlayer();

    const auto camera = Object::MakeGameCamera();
    g_game_camera = camera->GetHandle();
    m_task_manager.AddTask(camera, kCameraUpdatePriority, 0.0f);
    // Registered so that scripts can shake it.
    Message::C_MessageManager::GetInstance().RegisterObject(camera);

    m_task_manager.AddTask(Object::MakeTestObstacle(), 0.0f, 0.0f);
    CreateBackground();
}

// The player lands in the scene on top, which is this one while it initialises.
void C_GameScene::CreatePlayer() {
    const auto player = Object::MakePlayer();
    if (Global::C_GlobalDataManager* drawers = Drawers()) {
        player->m_animation_player.SetDrawer(drawers->m_animation_drawer.Get());
    }
    m_task_manager.AddTask(player, kPlayerUpdatePriority, kPlayerDrawPriority);
    g_player = player->GetHandle();
}

// Three pieces side by side, each with a model of its own, standing on the floor.
void C_GameScene::CreateBackground() {
    Global::C_GlobalDataManager* drawers = Drawers();
    for (int i = -1; i <= 1; ++i) {
        const auto piece = Orvin::Utility::MakeShared<Object::C_ModelDrawObject>();
        piece->m_local_position = Object::C_Object::Vector3(kBackgroundSpacing * static_cast<float>(i), kFloorTop, 0.0f);
        piece->m_model = Orvin::Resource::ModelManager::LoadBackgroundModel();
        piece->m_list_drawer = drawers != nullptr ? drawers->m_model_list_drawer.Get() : nullptr;
        m_task_manager.AddTask(piece, 0.0f, 0.0f);
    }
}

void C_GameScene::InitializeCollisionWorld() {
    SetUpSceneCollisionWorld(m_collision_world, m_task_manager);
    m_collision_world.m_view = CameraView();
    if (const Global::C_GlobalDataManager* drawers = Drawers()) m_collision_world.m_projection = drawers->m_projection;
}

// Stays after the stage has gone.
void C_GameScene::SetStageGravity() { Collision::GravityVector = kStageGravity; }

// The perspective of the stage in place of the logo's screen pixels.
void C_GameScene::SetDrawerMatrices() {
    Global::C_GlobalDataManager* drawers = Drawers();
    if (drawers == nullptr || !drawers->m_animation_drawer) return;
    drawers->m_animation_drawer->m_projection = drawers->m_projection;
    drawers->m_animation_drawer->m_view = CameraView();
}

int C_GameScene::Update() {
    // The counts are of the previous frame: the root scene advances them after
    // every other scene has updated.
    if (!m_play_ended && Input::C_GameInputConfig::GetInstance().GetHoldFrames(Input::GAME_INPUT_PAUSE) == 1) {
        Message::C_MessageManager::GetInstance().Send("SceneChanger", "PAUSE", 0);
    }
    UpdateCamera();
    m_task_manager.Update();
    return 0;
}

// The view placed here is the camera's from the end of the last frame; the
// camera itself updates after the player, inside the task manager's update.
void C_GameScene::UpdateCamera() {
    Object::C_GameCamera* camera = FindCamera();
    if (camera == nullptr) return;
    if (const Object::C_Player* player = Object::FindObjectOfKind<Object::C_Player>(g_player)) {
        camera->m_target = player->GetGlobalPosition() + Object::C_Object::Vector3(0.0f, kCameraHeightAbovePlayer, 0.0f);
    }
    // The player already stands where the scripts put it; a camera easing in
    // from the stage's middle would slide the whole view under the fade-in.
    if (!m_is_camera_placed) {
        camera->LookAtTarget();
        m_is_camera_placed = true;
    }
    const S_Matrix4x4 view = Orvin::Math::Transpose(camera->GetViewMatrix());
    m_collision_world.m_view = view;
    Global::C_GlobalDataManager* drawers = Drawers();
    if (drawers == nullptr) return;
    if (drawers->m_model_list_drawer) drawers->m_model_list_drawer->m_view = view;
    if (drawers->m_animation_drawer) drawers->m_animation_drawer->m_view = view;
    if (drawers->m_sprite_drawer_3d) drawers->m_sprite_drawer_3d->m_view = view;
    if (drawers->m_particle_drawer) drawers->m_particle_drawer->m_view = view;
    if (drawers->m_damage_font_drawer) drawers->m_damage_font_drawer->m_view = view;
}

void C_GameScene::Finalize() { m_task_manager.RemoveAllTasks(); }

Object::C_GameCamera* C_GameScene::FindCamera() { return Object::FindObjectOfKind<Object::C_GameCamera>(g_game_camera); }

S_Matrix4x4 C_GameScene::CameraView() {
    const Object::C_GameCamera* camera = FindCamera();
    return camera != nullptr ? Orvin::Math::Transpose(camera->GetViewMatrix()) : Global::C_GlobalDrawers::DefaultView();
}

Orvin::Utility::C_SharedPtr<C_GameScene> MakeGameScene() { return Orvin::Utility::MakeShared<C_GameScene>(); }

}  // namespace Game::Scene
