/*
 * Checks that resources kept under a name can be registered, found again, cut into parts and
 * dropped. Both fixtures create the manager in the global g_resource_manager after their base's
 * set-up and destroy it before their base's tear-down, so each test starts with a new manager.
 * Texture tests can name files that cannot be read, because the name is registered all the same.
 * Sound tests need a real WAV file, because a sound that fails to load is not registered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resource/shader/ShaderLookup.h"
#include "game/global/ResourceManager.h"
#include "sound/SoundFixture.h"
#include "support/PoolFixture.h"
#include "tools/wav/WavWriter.h"

using Game::Global::C_ResourceManager;
using Game::Global::g_resource_manager;
using Game::Global::GetShaderByName;
using namespace Orvin::Resource::SoundManager;

namespace {

// The one resource manager, as the global data manager keeps it.
class ResourceManagerTest : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        C_ResourceManager::Create(g_resource_manager);
    }
    void TearDown() override {
        // Reverse order of SetUp: the manager goes while what the base fixture set up is still
        // there.
        C_ResourceManager::Destroy(g_resource_manager);
        g_resource_manager = nullptr;
        PoolFixture::TearDown();
    }
    C_ResourceManager& Manager() { return *g_resource_manager; }

    // Names come in the table's own iteration order, so comparing them with a sorted list also
    // checks that the table iterates in ascending order.
    std::vector<std::string> TextureNames() {
        std::vector<std::string> names;
        for (const auto& entry : Manager().m_texture_table) names.emplace_back(entry.first.c_str());
        return names;
    }
};

// Both ends are included: Names("num", 0, 9) gives num_00 to num_09. The two digits are a minimum
// width, so 100 gives _100.
std::vector<std::string> Names(const std::string& prefix, int first, int last) {
    std::vector<std::string> names;
    char suffix[16];
    for (int i = first; i <= last; ++i) {
        std::snprintf(suffix, sizeof(suffix), "_%02d", i);
        names.push_back(prefix + suffix);
    }
    return names;
}

}  // namespace

TEST_F(ResourceManagerTest, DefaultShadersUnderTheirNineNamesAndTheEngineLookUp) {
    Manager().Start();
    const char* names[] = {"PrimitiveVS", "PrimitivePS", "PrimitiveFS", "VertexShader", "PixelShader",
                           "FetchShader", "ModelVS", "ModelPS", "ModelFS"};
    EXPECT_EQ(Manager().m_shader_table.Size(), 9u);
    for (const char* name : names) {
        const auto shader = GetShaderByName(name);
        ASSERT_TRUE(shader) << name;
        EXPECT_EQ(Orvin::Resource::ShaderManager::FindShader(name), shader) << name;
    }
    // The name extends a registered one by a letter, so a look-up that compared only the beginning
    // would wrongly succeed.
    EXPECT_FALSE(GetShaderByName("VertexShaderX"));
    // A name registered again keeps the first shader.
    const auto first = GetShaderByName("ModelVS");
    Manager().RegisterShader(GetShaderByName("PrimitiveVS"), "ModelVS");
    EXPECT_EQ(GetShaderByName("ModelVS"), first);
}

TEST_F(ResourceManagerTest, LookUpsFindOnlyTheirOwnName) {
    Manager().LoadGraph("missing/a", "alpha");
    Manager().LoadGraph("missing/c", "gamma");
    // Registered even though the file could not be read; the name counts as present.
    ASSERT_TRUE(Manager().GetTexture("alpha"));
    const auto alpha = Manager().GetTexture("alpha");
    // Another path under a taken name: the handle from the first load must stay.
    Manager().LoadGraph("missing/other", "alpha");
    EXPECT_EQ(Manager().GetTexture("alpha"), alpha);
    EXPECT_FALSE(Manager().GetTexture("beta"));  // sorts between the two
    EXPECT_FALSE(Manager().GetTexture(""));
    // Each kind of resource has names of its own, so a texture's name finds nothing here.
    EXPECT_FALSE(Manager().GetSSData("alpha"));

    Manager().DerivationGraph("part", 0, 0, 4, 4, "alpha");
    Manager().DerivationGraph("orphan", 0, 0, 4, 4, "absent");
    EXPECT_TRUE(Manager().GetTexture("part"));
    EXPECT_FALSE(Manager().GetTexture("orphan"));

    // Clear empties every table; handles held elsewhere live on.
    Manager().Start();
    Manager().Clear();
    EXPECT_FALSE(Manager().GetTexture("alpha"));
    // Start registered this name just before Clear, so its absence shows that the shaders went
    // too.
    EXPECT_FALSE(GetShaderByName("VertexShader"));
    // The one reference left is the local handle; neither the table nor the region cut from the
    // texture still holds one.
    EXPECT_EQ(alpha.GetReferenceCount(), 1);
}

TEST_F(ResourceManagerTest, GridCutsNamesAndCounts) {
    Manager().LoadGraph("missing/sheet", "sheet");
    struct S_Case {
        const char* m_prefix;
        // A positive total caps the number of cells, and zero or less means the whole grid: 4 x 3
        // with 10 gives 10 cells, 2 x 2 with 9 gives 4, and 2 x 1 with -1 gives 2.
        int m_count_x, m_count_y, m_total;
        std::vector<std::string> m_expected;
    } cases[] = {
        {"num", 4, 3, 10, Names("num", 0, 9)},
        {"full", 4, 3, 0, Names("full", 0, 11)},
        {"over", 2, 2, 9, Names("over", 0, 3)},
        {"negative", 2, 1, -1, Names("negative", 0, 1)},
        {"none", 0, 3, 0, {}},
        {"wide", 12, 10, 0, Names("wide", 0, 119)},
    };
    for (const S_Case& c : cases) {
        // Cells of the case before would otherwise show up in this one's names. The source goes
        // with them and has to be loaded again before the cut.
        Manager().m_texture_table.Clear();
        Manager().LoadGraph("missing/sheet", "sheet");
        Manager().LoadDivGraph(c.m_prefix, 0, 0, 8, 8, c.m_count_x, c.m_count_y, c.m_total, "sheet");
        std::vector<std::string> expected = c.m_expected;
        expected.push_back("sheet");
        // Text order is not number order past 99: wide_100 sorts between wide_10 and wide_11.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(TextureNames(), expected) << c.m_prefix;
    }
    EXPECT_TRUE(Manager().GetTexture("wide_99"));
    EXPECT_TRUE(Manager().GetTexture("wide_100"));

    // A source that is absent cuts nothing; a prefix longer than any fixed buffer still names its cells.
    Manager().m_texture_table.Clear();
    Manager().LoadDivGraph("num", 0, 0, 8, 8, 2, 2, 0, "sheet");
    EXPECT_TRUE(TextureNames().empty());
    Manager().LoadGraph("missing/sheet", "sheet");
    const std::string long_prefix(300, 'p');
    Manager().LoadDivGraph(long_prefix.c_str(), 0, 0, 8, 8, 2, 1, 0, "sheet");
    EXPECT_TRUE(Manager().GetTexture((long_prefix + "_00").c_str()));
    EXPECT_TRUE(Manager().GetTexture((long_prefix + "_01").c_str()));
}

// Cells are adjacent, row by row from the top left.
TEST_F(ResourceManagerTest, GridCellsAreAdjacentRegions) {
    // Built by hand because the test needs a known size and known corners, which an unreadable
    // file would not give.
    auto sheet = Orvin::Utility::MakeShared<Orvin::Resource::TextureManager::C_TextureHandle>();
    sheet->m_width = 40;
    sheet->m_height = 20;
    sheet->m_uv[1] = Orvin::Math::S_Vector2<float>(1.0f, 0.0f);
    sheet->m_uv[2] = Orvin::Math::S_Vector2<float>(0.0f, 1.0f);
    sheet->m_uv[3] = Orvin::Math::S_Vector2<float>(1.0f, 1.0f);
    Manager().m_texture_table.Insert(Orvin::String("sheet"), sheet);
    Manager().LoadDivGraph("cell", 0, 0, 10, 10, 4, 2, 6, "sheet");
    const auto fifth = Manager().GetTexture("cell_05");
    ASSERT_TRUE(fifth);
    // With 4 columns, cell 5 is in column 1 and row 1, so its top left is at pixel (10, 10): 10 /
    // 40 = 0.25 and 10 / 20 = 0.5.
    EXPECT_FLOAT_EQ(fifth->GetUV(0).m_x, 0.25f);
    EXPECT_FLOAT_EQ(fifth->GetUV(0).m_y, 0.5f);
    // The grid has room for 8 cells, but the total of 6 ends it at cell_05.
    EXPECT_FALSE(Manager().GetTexture("cell_06"));
}

namespace {

class ResourceManagerSoundTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        C_ResourceManager::Create(g_resource_manager);
        Write("beep.wav", DataKit::MakeWav16(std::vector<std::int16_t>(4800, 1000), 1, kRate));
    }
    void TearDown() override {
        C_ResourceManager::Destroy(g_resource_manager);
        g_resource_manager = nullptr;
        SoundFixture::TearDown();
    }
    // Null when the name is absent or the handle is of another type. The raw pointer does not keep
    // the sound alive.
    C_SoundHandleBase* Sound(const char* name) {
        return dynamic_cast<C_SoundHandleBase*>(g_resource_manager->GetSound(name).Get());
    }
};

}  // namespace

TEST_F(ResourceManagerSoundTest, ASecondLoadKeepsTheFirstSoundAndVolume) {
    g_resource_manager->LoadSound("beep", "se", 0.5f);
    ASSERT_NE(Sound("se"), nullptr);
    C_SoundHandleBase* first = Sound("se");
    g_resource_manager->LoadSound("beep", "se", 0.25f);
    EXPECT_EQ(Sound("se"), first);
    EXPECT_FLOAT_EQ(first->GetVolume(), 0.5f);

    // A sound that cannot be loaded is not registered.
    g_resource_manager->LoadSound("missing", "gone", 1.0f);
    g_resource_manager->LoadSoundStream("missing", "gone", 1.0f, 0, 0);
    // One check covers both loaders, since both were given the same name.
    EXPECT_EQ(Sound("gone"), nullptr);
}

TEST_F(ResourceManagerSoundTest, PlayStopVolumeAndFadeByName) {
    g_resource_manager->LoadSound("beep", "se", 1.0f);
    C_SoundHandleBase* sound = Sound("se");
    ASSERT_NE(sound, nullptr);
    g_resource_manager->StopSound("se");
    EXPECT_EQ(sound->GetPlayState(), PLAY_STATE_STOP_REQUESTED);
    EXPECT_EQ(ActiveCount(), 0u);
    g_resource_manager->PlaySound("se");
    EXPECT_EQ(sound->GetPlayState(), PLAY_STATE_START_REQUESTED);
    // Playing a sound whose start is already requested must not add it to the active ones twice.
    g_resource_manager->PlaySound("se");
    EXPECT_EQ(ActiveCount(), 1u);

    g_resource_manager->SetVolume("se", 0.75f);
    EXPECT_FLOAT_EQ(sound->GetVolume(), 0.75f);
    g_resource_manager->SetVolumeFade("se", 0.0f, 30);
    EXPECT_TRUE(sound->IsFading());
    // Absent names do nothing.
    g_resource_manager->PlaySound("absent");
    g_resource_manager->StopSound("absent");
    g_resource_manager->SetVolume("absent", 0.0f);
    // Still the one sound played above: the absent names neither added nor removed any.
    EXPECT_EQ(ActiveCount(), 1u);
}
