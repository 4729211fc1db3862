/*
 * Checks through a Lua call that a sprite object gets the bitmap font's glyph for the first
 * character of a text. The fixture brings up a device, the scene manager, the global data manager
 * with its Lua state, and the drawers; the sprite's handle then becomes the Lua global s, by which
 * the scripts reach it. Teardown lets the sprite go first and the device last.
 */
#include <lua.hpp>

#include <gtest/gtest.h>

#include "engine/d3d11/SafeRelease.h"
#include "game/draw/SpriteAlphanumeric.h"
#include "game/global/GlobalDataManager.h"
#include "game/global/ResourceManager.h"
#include "game/object/SpriteDrawObject.h"
#include "game/scene/SceneManager.h"
#include "game/state/LuaCall.h"
#include "script/RegistrationBlock.h"
#include "support/DeviceFixture.h"

namespace {

using Game::Global::C_GlobalDataManager;
using Game::Global::g_global_data_manager;

// The game's drawers on a headless device and the Lua interface, so that the
// glyph textures of the bitmap font exist.
class AlphanumericTextureTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        m_scenes = Orvin::Memory::NewInPool<Game::Scene::C_SceneManager>();
        Game::Scene::g_scene_manager_ptr = m_scenes;
        // Given before InitializeLua, so that the script functions are registered by the time a
        // test runs its chunks.
        Game::Global::SetLuaSetUp([](lua_State* state) {
            Game::Script::RegisterLuaInterface(state);
            return true;
        });
        C_GlobalDataManager::Create(g_global_data_manager);
        ASSERT_TRUE(g_global_data_manager->InitializeLua());
        Game::Global::g_resource_manager->Start();
        g_global_data_manager->CreateDrawers();
        // The test dereferences this font, so set-up stops here if it was not created.
        ASSERT_TRUE(g_global_data_manager->m_alphanumeric);
        m_sprite = Orvin::Utility::MakeShared<Game::Object::C_SpriteDrawObject>();
        lua_pushnumber(L(), m_sprite->GetHandle());
        lua_setglobal(L(), "s");
    }
    void TearDown() override {
        m_sprite.Reset();
        C_GlobalDataManager::Destroy(g_global_data_manager);
        Game::Global::SetLuaSetUp(nullptr);
        Game::Scene::g_scene_manager_ptr = nullptr;
        // The object lives in pool memory, so its destructor is called by hand before the block
        // goes back to the pool. The global pointer is cleared first and never points at a
        // destroyed manager.
        m_scenes->~C_SceneManager();
        Orvin::Memory::g_general_memory_pool->Free(m_scenes);
        DeviceFixture::TearDown();
    }
    static lua_State* L() { return Game::State::GetMainLuaState(); }
    // A Lua error becomes a test failure that carries its message; popping the message keeps the
    // stack balanced for the next chunk.
    static void Run(const char* chunk) {
        if (luaL_dostring(L(), chunk) != LUA_OK) {
            ADD_FAILURE() << lua_tostring(L(), -1);
            lua_pop(L(), 1);
        }
    }

    Game::Scene::C_SceneManager* m_scenes = nullptr;
    Orvin::Utility::C_SharedPtr<Game::Object::C_SpriteDrawObject> m_sprite;
};

TEST_F(AlphanumericTextureTest, TheFirstCharacterPicksTheGlyphOfItsSet) {
    const auto& font = *g_global_data_manager->m_alphanumeric;
    Run("SpriteDrawObjectSetAlphanumericTexture(s, 'B7', 2)");
    ASSERT_EQ(m_sprite->m_textures.size(), 1u);
    // The font is asked directly for the character and set of the call; the 7 in the text plays no
    // part. The corners are compared rather than the pointers, so a separate texture object for
    // the same glyph passes too.
    const auto expected = font.GetCharacterTexture('B', 2);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(m_sprite->m_textures[0]);
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(m_sprite->m_textures[0]->GetUV(corner).m_x, expected->GetUV(corner).m_x);
        EXPECT_EQ(m_sprite->m_textures[0]->GetUV(corner).m_y, expected->GetUV(corner).m_y);
    }
    // An empty text is the code 0, before the font's first glyph: one empty slot.
    Run("SpriteDrawObjectSetAlphanumericTexture(s, nil, 1)");
    ASSERT_EQ(m_sprite->m_textures.size(), 1u);
    EXPECT_FALSE(m_sprite->m_textures[0]);
}

}  // namespace
