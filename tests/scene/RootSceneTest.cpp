#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/data/GameData.h"
#include "game/global/ResourceManager.h"
#include "game/input/GameInputConfig.h"
#include "game/message/MessageManager.h"
#include "game/scene/RootScene.h"
#include "game/scene/SceneChangerObject.h"
#include "game/scene/ScreenScenes.h"
#include "scene/GameStartFixture.h"
#include "support/LuaObjectFixture.h"

using namespace Game::Scene;
using Game::Message::C_MessageManager;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(const char* path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Words(std::size_t count, std::uint32_t first) {
    Bytes bytes(count * 4, 0);
    std::memcpy(bytes.data(), &first, sizeof(first));
    return bytes;
}

// Left registered when the game ends; notes whether the Lua state was still
// open when it went.
class C_LingeringObject final : public C_TestObject {
public:
    explicit C_LingeringObject(bool* lua_open_at_end) : m_lua_open_at_end(lua_open_at_end) { m_id = "Lingering"; }
    ~C_LingeringObject() override { *m_lua_open_at_end = Game::State::GetMainLuaState() != nullptr; }
    bool* m_lua_open_at_end;
};

using RootSceneTest = GameStartFixture;

TEST_F(RootSceneTest, StartsTheGameAndEndsItInOrder) {
    const std::uint32_t kSavedScore = 777;
    const std::uint32_t kSavedUpMask = 0x1000;
    WriteFile("record", Words(15, kSavedScore));
    WriteFile("config", Words(12, kSavedUpMask));
    StartGame(
        "function ResourceLoad() table.insert(trace, 'ResourceLoad') end\n"
        "function CreateLogo() table.insert(trace, 'CreateLogo') end\n");

    // Start: the managers, the scripts' resources, the drawers, the scene
    // changer, the saved files; the logo only queued.
    ASSERT_NE(Game::Global::g_global_data_manager, nullptr);
    EXPECT_TRUE(Game::Global::g_global_data_manager->m_sprite_drawer_2d);
    EXPECT_TRUE(Game::Global::GetShaderByName("PrimitiveVS")) << "default shaders before the scripts' resources";
    EXPECT_EQ(C_TestScripts::Trace(), "ResourceLoad");
    auto* changer = C_MessageManager::GetInstance().FindRegisteredObject("SceneChanger");
    ASSERT_NE(changer, nullptr);
    EXPECT_TRUE(changer->IsKindOf(Game::Object::C_SceneChangerObject::s_rtti));
    EXPECT_EQ(g_scene_manager->GetSceneCount(), 1u);
    EXPECT_EQ(g_scene_manager->GetRequestCount(), 1u);
    EXPECT_EQ(Game::Data::C_GameData::GetInstance().GetRankingData(0).m_score, static_cast<int>(kSavedScore));
    EXPECT_EQ(Game::Input::C_GameInputConfig::GetInstance().GetPadConfig(Game::Input::GAME_INPUT_UP), kSavedUpMask);

    // The first frame puts the logo up; the root keeps updating beneath it, undrawn.
    ASSERT_EQ(Frame(), 0);
    ASSERT_EQ(g_scene_manager->GetSceneCount(), 2u);
    EXPECT_NE(dynamic_cast<C_LogoScene*>(TopScene()), nullptr);
    C_BaseScene* root = g_scene_manager->GetScene(0);
    EXPECT_TRUE(root->IsUpdateEnabled());
    EXPECT_FALSE(root->IsDrawEnabled());
    EXPECT_EQ(C_TestScripts::Trace(), "ResourceLoad CreateLogo");

    // The end: both files written anew, every singleton empty, a registered
    // object destroyed while the Lua state was still open.
    bool lua_open_at_end = false;
    C_MessageManager::GetInstance().RegisterObject(Orvin::Utility::MakeShared<C_LingeringObject>(&lua_open_at_end));
    std::filesystem::remove("record");
    std::filesystem::remove("config");
    FinalizeGame();
    EXPECT_TRUE(lua_open_at_end);
    EXPECT_EQ(ReadFile("record"), Words(15, kSavedScore));
    const Bytes config = ReadFile("config");
    ASSERT_EQ(config.size(), 48u);
    EXPECT_EQ(Bytes(config.begin(), config.begin() + 4), Words(1, kSavedUpMask));
    EXPECT_EQ(Game::Global::g_global_data_manager, nullptr);
    EXPECT_EQ(Game::Global::g_resource_manager, nullptr);
    EXPECT_FALSE(C_MessageManager::GetInstance().IsInitialized());
}

// A scene request caused by a message takes effect at the start of the next
// frame. The logo places figures in screen pixels; from the menu on, 2D sprites
// and text are point-sampled and wrap.
TEST_F(RootSceneTest, LogoHandsOverToTheMenuTheFrameAfterItEnds) {
    StartGame("function GetLogoSceneEndFlag() return true end\n");
    const auto* drawers = Game::Global::g_global_data_manager;
    const auto linear_sampler = drawers->m_sprite_drawer_2d->m_sampler;
    ASSERT_EQ(Frame(), 0);  // the logo starts, answers true, sends "MENU"; the root delivers it
    EXPECT_NE(dynamic_cast<C_LogoScene*>(TopScene()), nullptr);
    EXPECT_EQ(g_scene_manager->GetRequestCount(), 1u);
    const auto screen = Game::Global::C_GlobalDrawers::ScreenProjection();
    EXPECT_EQ(std::memcmp(&drawers->m_animation_drawer->m_projection, &screen, sizeof(screen)), 0);
    EXPECT_EQ(drawers->m_sprite_drawer_2d->m_sampler, linear_sampler);

    ASSERT_EQ(Frame(), 0);
    EXPECT_NE(dynamic_cast<C_MenuScene*>(TopScene()), nullptr);
    EXPECT_EQ(g_scene_manager->GetSceneCount(), 2u);
    EXPECT_NE(drawers->m_sprite_drawer_2d->m_sampler, linear_sampler);
    EXPECT_EQ(drawers->m_alphanumeric->m_sprite_drawer.m_sampler, drawers->m_sprite_drawer_2d->m_sampler);
    EXPECT_EQ(drawers->m_sprite_drawer_3d->m_sampler, linear_sampler);
}

}  // namespace
