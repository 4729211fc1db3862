#include "game/scene/RootScene.h"

#include "engine/input/Gamepad.h"
#include "game/data/GameData.h"
#include "game/global/GlobalDataManager.h"
#include "game/global/ResourceManager.h"
#include "game/input/GameInputConfig.h"
#include "game/message/MessageManager.h"
#include "game/scene/SceneChangerObject.h"
#include "game/scene/SceneManager.h"
#include "game/scene/ScreenScenes.h"
#include "game/state/LuaCall.h"

namespace Game::Scene {

namespace {

// The logo is drawn alone; the root keeps updating beneath it.
constexpr bool kUpdateBelowLogo = true;
constexpr bool kDrawBelowLogo = false;

}  // namespace

// No step reports failure: a missing script function, resource or saved file
// leaves its defaults, and the game starts regardless.
bool C_RootScene::Initialize() {
    Global::C_GlobalDataManager* data = Global::C_GlobalDataManager::Create(Global::g_global_data_manager);
    Message::C_MessageManager::GetInstance().Initialize();
    data->InitializeLua();
    Global::g_resource_manager->Start();
    State::CallLuaFunction(State::GetMainLuaState(), "ResourceLoad");
    data->CreateDrawers();

    if (GetSceneManager() != nullptr) GetSceneManager()->PushScene(MakeLogoScene(), kUpdateBelowLogo, kDrawBelowLogo);
    const auto changer = Object::MakeSceneChangerObject(GetSceneManager());
    m_task_manager.AddTask(changer, kSceneChangerUpdatePriority, 0.0f);
    Message::C_MessageManager::GetInstance().RegisterObject(changer);

    Data::C_GameData::GetInstance().LoadRecord();
    Input::C_GameInputConfig::GetInstance().LoadConfig();
    return true;
}

int C_RootScene::Update() {
    Message::C_MessageManager::GetInstance().Dispatch();
    Input::C_GameInputConfig& input = Input::C_GameInputConfig::GetInstance();
    input.SetPadBits(Orvin::Input::g_pad_states[input.GetActivePad()]);
    input.UpdateHoldFrames();
    m_task_manager.Update();
    return 0;
}

void C_RootScene::Finalize() {
    m_task_manager.RemoveAllTasks();
    Input::C_GameInputConfig::GetInstance().SaveConfig();
    Data::C_GameData::GetInstance().SaveRecord();
    if (Global::g_resource_manager != nullptr) Global::g_resource_manager->Clear();
    // Whatever the registry still holds may release Lua references: it goes
    // while the state is open.
    Message::C_MessageManager::GetInstance().Release();
    if (Global::g_global_data_manager != nullptr) Global::g_global_data_manager->m_lua_state.Reset();
    Global::C_GlobalDataManager::Destroy(Global::g_global_data_manager);
}

}  // namespace Game::Scene
