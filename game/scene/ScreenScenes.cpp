/*
 * Runs the screens around the stage as thin shells over Lua: Initialize calls script functions
 * that build the objects, and Update steps the scene's task manager before it looks at anything
 * else. The ways out differ. The logo sends a message to the scene changer, the menu returns the
 * script's number, and the cut-in pops itself by count, while pause and result return 0 and have
 * no exit of their own here. The menu and result scenes also compare saved copies of shared data
 * with its present state to decide when to write it out.
 */
#include "game/scene/ScreenScenes.h"

#include "engine/draw/SamplerHandle.h"
#include "engine/math/Matrix.h"
#include "game/data/GameData.h"
#include "game/global/GlobalDataManager.h"
#include "game/global/ResourceManager.h"
#include "game/message/MessageManager.h"
#include "game/scene/SceneManager.h"
#include "game/state/LuaCall.h"

namespace Game::Scene {

namespace {

using State::CallLuaFunction;
using State::CallLuaFunctionWithResult;
using State::GetMainLuaState;

constexpr float kCollisionAreaHalf = 4000.0f;
constexpr std::int32_t kFadeInOutKind = 1;
constexpr std::int32_t kFadeInOutLength = 128;

// May be null, so callers test it, and then each drawer they use, before touching either.
Global::C_GlobalDataManager* Drawers() { return Global::g_global_data_manager; }

using Ranking = Data::C_GameData::S_RankingData[Data::C_GameData::kRankingSize];

void CopyRanking(Ranking& ranking) {
    for (int i = 0; i < Data::C_GameData::kRankingSize; ++i) {
        ranking[i] = Data::C_GameData::GetInstance().GetRankingData(i);
    }
}

// A field left out of this comparison can change without the ranking being saved, so a new field
// in the record belongs here too.
bool SameEntry(const Data::C_GameData::S_RankingData& a, const Data::C_GameData::S_RankingData& b) {
    return a.m_score == b.m_score && a.m_max_combo == b.m_max_combo && a.m_max_combo_damge == b.m_max_combo_damge &&
           a.m_remaing_time == b.m_remaing_time && a.m_player_life == b.m_player_life;
}

// Compares place by place, so an insertion shows from where it lands: 300, 200, 100 becoming 300,
// 250, 200 differs at index 1.
bool SameRanking(const Ranking& a, const Ranking& b) {
    for (int i = 0; i < Data::C_GameData::kRankingSize; ++i) {
        if (!SameEntry(a[i], b[i])) return false;
    }
    return true;
}

}  // namespace

void CallCreateFadeInOut() { CallLuaFunction(GetMainLuaState(), "CreateFadeInOut", kFadeInOutKind, kFadeInOutLength); }

// The task manager receives the world's address, not a copy, so the world must stay in place while
// the manager uses it. View and projection are left to the caller.
void SetUpSceneCollisionWorld(Collision::C_CollisionWorld& world, Task::C_TaskManager& tasks) {
    world.Initialize({-kCollisionAreaHalf, -kCollisionAreaHalf, kCollisionAreaHalf, kCollisionAreaHalf});
    world.m_debug_shader = Global::GetShaderByName("PrimitiveVS");
    tasks.SetCollisionWorld(&world);
    world.m_is_debug_draw = false;
}

// SpriteStudio figures are placed in screen pixels until a stage installs its camera.
bool C_LogoScene::Initialize() {
    if (Global::C_GlobalDataManager* drawers = Drawers(); drawers != nullptr && drawers->m_animation_drawer) {
        drawers->m_animation_drawer->m_projection = Global::C_GlobalDrawers::ScreenProjection();
        drawers->m_animation_drawer->m_view = Orvin::Math::MakeIdentityMatrix();
    }
    CallLuaFunction(GetMainLuaState(), "CreateLogo");
    return true;
}

int C_LogoScene::Update() {
    m_task_manager.Update();
    // Asked after the tasks have run, so a flag they raise counts in the same update. A failed
    // call or a non-boolean answer such as 1 reads as false and keeps the logo up.
    if (CallLuaFunctionWithResult(GetMainLuaState(), false, "GetLogoSceneEndFlag")) {
        Message::C_MessageManager::GetInstance().Send("SceneChanger", "MENU", 0);
    }
    return 0;
}

bool C_MenuScene::Initialize() {
    // Taken before any script runs, so that a button changed by the menu's own scripts still
    // counts as a change.
    RememberPadConfig();
    CallCreateFadeInOut();
    CallLuaFunction(GetMainLuaState(), "CreateMenu");
    CallLuaFunction(GetMainLuaState(), "CreateMenuBackground");

    // Pixel art from here on: the 2D sprites and the text keep this sampler
    // after the menu has gone.
    if (Global::C_GlobalDataManager* drawers = Drawers()) {
        const auto sampler = Orvin::Draw::SamplerManager::CreateSampler(Platform::Gpu::FILTER_MIN_MAG_MIP_POINT,
                                                                         Platform::Gpu::TEXTURE_ADDRESS_WRAP);
        if (drawers->m_sprite_drawer_2d) drawers->m_sprite_drawer_2d->SetSamplerState(sampler);
        if (drawers->m_alphanumeric) drawers->m_alphanumeric->m_sprite_drawer.SetSamplerState(sampler);
    }

    SetUpSceneCollisionWorld(m_collision_world, m_task_manager);
    m_collision_world.m_view = Orvin::Math::MakeIdentityMatrix();
    m_collision_world.m_projection = Global::C_GlobalDrawers::ScreenProjection();
    return true;
}

int C_MenuScene::Update() {
    m_task_manager.Update();
    // The number is cut toward zero, so 0.5 gives 0 and 1.9 gives 1. A failed call or a boolean
    // answer also gives 0.
    const int result = CallLuaFunctionWithResult<std::int32_t>(GetMainLuaState(), 0, "IsExit");
    // Several changes made while the configuration screen is open end in one write. The cheaper
    // button comparison comes first, so the tasks are searched only when something differs.
    if (!IsPadConfigSaved() && !IsConfiguring()) SavePadConfig();
    return result;
}

// Leaving the menu leaves its configuration screen too.
void C_MenuScene::Finalize() {
    if (!IsPadConfigSaved()) SavePadConfig();
}

bool C_MenuScene::IsPadConfigSaved() const {
    const Input::C_GameInputConfig& config = Input::C_GameInputConfig::GetInstance();
    for (int i = 0; i < Input::C_GameInputConfig::kActionCount; ++i) {
        if (config.GetPadConfig(i) != m_saved_pad_config[i]) return false;
    }
    return true;
}

// Goes by the state's name, which stays set after its coroutine has ended, so an object counts as
// configuring until it changes to another state.
bool C_MenuScene::IsConfiguring() const {
    for (const Task::TaskPtr& task : m_task_manager.GetTasks()) {
        if (task->m_object->m_state_machine.GetCurrentState() == kKeyConfigState) return true;
    }
    return false;
}

// One attempt for each change: a file that cannot be written (a read-only one,
// say) is not tried again every frame.
void C_MenuScene::SavePadConfig() {
    Input::C_GameInputConfig::GetInstance().SaveConfig();
    RememberPadConfig();
}

void C_MenuScene::RememberPadConfig() {
    const Input::C_GameInputConfig& config = Input::C_GameInputConfig::GetInstance();
    for (int i = 0; i < Input::C_GameInputConfig::kActionCount; ++i) m_saved_pad_config[i] = config.GetPadConfig(i);
}

bool C_PauseScene::Initialize() {
    CallLuaFunction(GetMainLuaState(), "CreatePause");
    return true;
}

int C_PauseScene::Update() {
    m_task_manager.Update();
    return 0;
}

// A result that entered the ranking is kept at once: should the game not end
// normally, it is not lost with the rest of the run.
bool C_ResultScene::Initialize() {
    // The two copies bracket the script calls, so only a change made during them triggers the
    // save.
    Ranking before;
    CopyRanking(before);
    CallCreateFadeInOut();
    CallLuaFunction(GetMainLuaState(), "CreateResult");
    Ranking after;
    CopyRanking(after);
    if (!SameRanking(before, after)) Data::C_GameData::GetInstance().SaveRecord();
    return true;
}

int C_ResultScene::Update() {
    m_task_manager.Update();
    return 0;
}

bool C_CutinScene::Initialize() {
    CallLuaFunction(GetMainLuaState(), "CreateEffectCutin", m_kind);
    return true;
}

int C_CutinScene::Update() {
    m_task_manager.Update();
    ++m_frame_count;
    // The count rises before the test, so the 100th update pops. Equality rather than >= keeps a
    // later update from popping another scene. Popping may release this scene, so no member is
    // touched afterwards.
    if (m_frame_count == kShownUpdates && GetSceneManager() != nullptr) GetSceneManager()->PopScene();
    return 0;
}

Orvin::Utility::C_SharedPtr<C_LogoScene> MakeLogoScene() { return Orvin::Utility::MakeShared<C_LogoScene>(); }
Orvin::Utility::C_SharedPtr<C_MenuScene> MakeMenuScene() { return Orvin::Utility::MakeShared<C_MenuScene>(); }
Orvin::Utility::C_SharedPtr<C_PauseScene> MakePauseScene() { return Orvin::Utility::MakeShared<C_PauseScene>(); }
Orvin::Utility::C_SharedPtr<C_ResultScene> MakeResultScene() { return Orvin::Utility::MakeShared<C_ResultScene>(); }
// The kind must be known at construction, because Initialize passes it to the script as a number,
// 2 for time up.
Orvin::Utility::C_SharedPtr<C_CutinScene> MakeCutinScene(eCutinKind kind) {
    return Orvin::Utility::MakeShared<C_CutinScene>(kind);
}

}  // namespace Game::Scene
