/*
 * Calls the particle, damage digit and text functions from Lua, first with no drawers present and
 * then with drawers and a scene in place. The first test expects harmless calls that make nothing;
 * the second follows the arguments into the created objects and the text list. MakeDrawersAndScene
 * is called by the test that needs it, not by SetUp, so both situations can be tested.
 */
#include <luabind/luabind.hpp>

#include <optional>

#include "game/global/GlobalDataManager.h"
#include "game/object/Effects.h"
#include "game/scene/SceneManager.h"
#include "script/RegistrationGroups.h"
#include "support/LuaStateFixture.h"
#include "support/PlainScene.h"

using namespace Game;

namespace {

// The effect functions over a global data manager whose drawers are made
// without a device (they then draw nothing), with one scene to hold objects.
class EffectFunctionsTest : public LuaStateFixture {
protected:
    void SetUp() override {
        LuaStateFixture::SetUp();
        // The vector classes are registered as well because the scripts build Vector2, Vector3 and
        // Vector4 arguments.
        luabind::module(L)[Script::BindVectorClasses(), Script::BindEffectFunctions()];
    }
    void TearDown() override {
        // A test that never made the data manager or the scene manager passes through here too,
        // hence both checks.
        if (Global::g_global_data_manager != nullptr) Global::C_GlobalDataManager::Destroy(Global::g_global_data_manager);
        if (m_manager) {
            m_manager->Finalize();
            m_manager.reset();
        }
        Scene::g_scene_manager_ptr = nullptr;
        LuaStateFixture::TearDown();
    }
    void MakeDrawersAndScene() {
        m_manager.emplace();
        Scene::g_scene_manager_ptr = &*m_manager;
        m_manager->PushRootScene(Orvin::Memory::NewInPool<C_PlainDrawingScene>());
        Global::C_GlobalDataManager::Create(Global::g_global_data_manager);
        // The drawers are made through the global pointer, so Create has to come first.
        Global::g_global_data_manager->CreateDrawers();
    }
    // Empty until MakeDrawersAndScene fills it, so the first test runs with no scene manager of
    // its own.
    std::optional<Scene::C_SceneManager> m_manager;
};

}  // namespace

TEST_F(EffectFunctionsTest, BeforeTheDrawersNothingIsMade) {
    EXPECT_EQ(Number("CreateGeneralParticle(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)"), 0.0);
    EXPECT_EQ(Run("CreateDamageFontEffect(0, 0, 123, Vector3(1, 0, 0)) "
                  "SpriteAlphanumericAddString('A', 0, Vector2(0, 0), Vector2(1, 1), Vector4(1, 1, 1, 1), 0)"),
              "");
    EXPECT_EQ(Object::GetLiveObjectCount(), 0u);
}

TEST_F(EffectFunctionsTest, ScriptsMakeParticlesDigitsAndText) {
    MakeDrawersAndScene();
    const double handle = Number("CreateGeneralParticle(1, 2, 3, 4, 5, 6, 90, 255, -51, 10)");
    ASSERT_NE(handle, 0.0);
    auto* particle = Object::FindObjectOfKind<Object::C_SpriteDrawObject>(static_cast<Object::ObjectHandle>(handle));
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->m_drawer, Global::g_global_data_manager->m_particle_drawer.Get());
    auto* general = static_cast<Object::C_GeneralParticle*>(particle);
    // The script gives degrees and the particle keeps radians: 90 becomes pi / 2.
    EXPECT_FLOAT_EQ(general->m_spin, 1.5707964f);
    // The step is scaled from 0..255 to 0..1: -51 / 255 is -0.2.
    EXPECT_FLOAT_EQ(general->m_alpha_step, -0.2f);
    EXPECT_EQ(general->m_life, 10);

    EXPECT_EQ(Run("CreateDamageFontEffect(100, 50, 123, Vector3(1, 0, 0))"), "");
    // The earlier particle plus one object for each digit of 123 makes 4. They are still pending
    // because the scene has not been updated.
    EXPECT_EQ(m_manager->GetTopScene()->GetTaskManager().GetPendingTaskCount(), 4u);
    EXPECT_EQ(Run("SpriteAlphanumericAddString('Score', 1, Vector2(10, 20), Vector2(1, 1), Vector4(1, 1, 1, 1), 2)"),
              "");
    EXPECT_EQ(Global::g_global_data_manager->m_alphanumeric->GetTextCount(), 1);
    EXPECT_EQ(Global::g_global_data_manager->m_alphanumeric->m_text_items[0].m_text, "Score");
}
