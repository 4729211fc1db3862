#pragma once

#include <optional>
#include <string>

#include "game/global/GlobalDataManager.h"
#include "game/scene/SceneManager.h"
#include "scene/SceneLuaFixture.h"
#include "support/DeviceFixture.h"
#include "support/TempFolder.h"

// The engine's device up, a fresh working folder, and the game started the way
// the main window starts it, on Lua states that run the test's scripts.
class GameStartFixture : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        m_folder.emplace();
        Game::Global::SetLuaSetUp(&C_TestScripts::SetUp);
    }
    void TearDown() override {
        Game::Scene::FinalizeGame();
        Game::Global::SetLuaSetUp(nullptr);
        m_folder.reset();
        DeviceFixture::TearDown();
    }

    static void StartGame(std::string scripts) {
        C_TestScripts::Set(std::move(scripts));
        Game::Scene::InitializeGame();
    }
    // One frame's update, and its drawing unless the update ended the game.
    static int Frame() {
        const int result = Game::Scene::g_scene_manager->Update();
        if (result == 0) Game::Scene::g_scene_manager->Draw();
        return result;
    }
    static Game::Scene::C_BaseScene* TopScene() { return Game::Scene::g_scene_manager->GetTopScene(); }

    std::optional<C_TempWorkingFolder> m_folder;
};
