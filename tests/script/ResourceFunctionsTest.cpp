/*
 * Checks the resource functions as scripts call them, working on the global resource manager. The
 * fixture creates that manager for each test and registers the functions in its Lua state. Chunks
 * go through Run, whose result is empty on success and the error text otherwise; effects are then
 * read back from Lua or from the manager.
 */
#include <luabind/luabind.hpp>

#include "engine/resource/texture/TextureHandle.h"
#include "game/global/ResourceManager.h"
#include "script/RegistrationGroups.h"
#include "support/LuaStateFixture.h"

using Game::Global::C_ResourceManager;
using Game::Global::g_resource_manager;

namespace {

class ResourceFunctionsTest : public LuaStateFixture {
protected:
    void SetUp() override {
        LuaStateFixture::SetUp();
        C_ResourceManager::Create(g_resource_manager);
        // GetTextureSize returns a vector that scripts read by member, so the vector classes are
        // registered as well.
        luabind::module(L)[Game::Script::BindVectorClasses(), Game::Script::BindResourceFunctions()];
    }
    void TearDown() override {
        C_ResourceManager::Destroy(g_resource_manager);
        g_resource_manager = nullptr;
        LuaStateFixture::TearDown();
    }
};

}  // namespace

TEST_F(ResourceFunctionsTest, ScriptsFillTheTablesAndReadTextureSizes) {
    auto sheet = Orvin::Utility::MakeShared<Orvin::Resource::TextureManager::C_TextureHandle>();
    sheet->m_width = 256;
    sheet->m_height = 256;
    // The script calls below name this sheet as their source, so it must be in the table first.
    g_resource_manager->m_texture_table.Insert(Orvin::String("sheet"), sheet);
    EXPECT_EQ(Run("DerivationGraph('part', 0, 0, 32, 48, 'sheet')"), "");
    EXPECT_EQ(Number("GetTextureSize('part').m_x"), 32.0);
    EXPECT_EQ(Number("GetTextureSize('part').m_y"), 48.0);
    EXPECT_EQ(Number("GetTextureSize('absent').m_x"), 0.0);
    EXPECT_EQ(Number("GetTextureSize(nil).m_y"), 0.0);

    // 12 times 10 cells make 120 pieces numbered from 0, so the last is num_119.
    EXPECT_EQ(Run("LoadDivGraph('num', 0, 0, 8, 8, 12, 10, 0, 'sheet')"), "");
    EXPECT_TRUE(g_resource_manager->GetTexture("num_119"));
    EXPECT_EQ(Run("LoadGraph('missing/image', 'image')"), "");
    EXPECT_TRUE(g_resource_manager->GetTexture("image"));
    // Sounds that cannot be made register nothing; absent names do nothing.
    EXPECT_EQ(Run("LoadSound('missing', 'se', 1.0) PlaySound('se') StopSound(nil) SetVolume('se', 0.5) "
                  "SetVolumeFade('se', 0, 10) LoadSoundStream('missing', 'bgm', 1, 0, 0) LoadSSData('missing', 'ss')"),
              "");
    EXPECT_FALSE(g_resource_manager->GetSound("se"));
    EXPECT_NE(Run("LoadSoundStream('a', 'b', 1, 'x', 0)"), "");
}
