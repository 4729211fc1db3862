/*
 * Loads the game's data through the resource manager and checks what comes out, first as named
 * resources and then as pixels. The fixture stacks a device, the pack index, a pulled sound
 * output, the sound manager and the resource manager, and takes them down in reverse. The drawing
 * test reads the rendered frame back and searches one pixel column for known colours.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "PackedData.h"
#include "engine/resource/sound/SoundManager.h"
#include "engine/spritestudio/AnimationDrawer.h"
#include "engine/spritestudio/AnimationPlayer.h"
#include "game/global/ResourceManager.h"
#include "platform/audio/AudioEngine.h"

using Game::Global::C_ResourceManager;
namespace Sound = Orvin::Resource::SoundManager;

// The data loaded as the scripts load it, through the resource manager under
// the names of the manifest, with the sound manager over a pulled output.
class ResourceLoadTest : public PackedDrawDataFixture {
protected:
    // The output is chosen before the sound manager starts on it, and the global pointer is set
    // before Start runs, so both are in place for whatever those calls reach.
    void SetUp() override {
        PackedDrawDataFixture::SetUp();
        Platform::Audio::SetOutput(Platform::Audio::eOutput::PULLED, 48000, 2);
        Sound::InitializeSound();
        m_manager.emplace();
        Game::Global::g_resource_manager = &*m_manager;
        m_manager->Start();
    }
    void TearDown() override {
        // Destroying the manager first lets it drop its resources while the device and the sound
        // system still stand.
        m_manager.reset();
        Game::Global::g_resource_manager = nullptr;
        Sound::ShutdownSound();
        Platform::Audio::SetOutput(Platform::Audio::eOutput::DEVICE);
        PackedDrawDataFixture::TearDown();
    }

    std::optional<C_ResourceManager> m_manager;
};

TEST_F(ResourceLoadTest, EveryResourceRegistersUnderItsName) {
    const struct {
        const char* m_path;
        const char* m_name;
        int m_width, m_height;
    } images[] = {{"data/graph/white", "white", 1, 1},
                  {"data/graph/logo", "logo", 512, 256},
                  {"data/graph/menu_back", "menu_back", 1280, 720},
                  {"data/graph/effect", "effect", 512, 128},
                  {"data/graph/cutin", "cutin", 1280, 192}};
    for (const auto& image : images) {
        m_manager->LoadGraph(image.m_path, image.m_name);
        const auto texture = m_manager->GetTexture(image.m_name);
        ASSERT_TRUE(texture) << image.m_name;
        EXPECT_EQ(texture->GetWidth(), image.m_width) << image.m_name;
        EXPECT_EQ(texture->GetHeight(), image.m_height) << image.m_name;
    }
    // Cuts the sheet registered above under the name effect: 8 frames of 64 across make its 512,
    // and 2 down make its 128. The frames are then found as effect_00 to effect_15, the number
    // padded to two digits.
    m_manager->LoadDivGraph("effect", 0, 0, 64, 64, 8, 2, 16, "effect");
    for (int i = 0; i < 16; ++i) {
        const std::string name = (i < 10 ? "effect_0" : "effect_") + std::to_string(i);
        const auto frame = m_manager->GetTexture(name.c_str());
        ASSERT_TRUE(frame) << name;
        EXPECT_EQ(frame->GetWidth(), 64) << name;
    }

    for (const char* figure : {"player", "enemy", "golem"}) {
        m_manager->LoadSSData((std::string("data/ss/") + figure + ".bin").c_str(), figure);
        EXPECT_TRUE(m_manager->GetSSData(figure)) << figure;
    }
    for (const char* effect : {"cursor", "decide", "swing", "hit", "jump", "damage"}) {
        m_manager->LoadSound((std::string("data/sound/") + effect).c_str(), effect, 1.0f);
        EXPECT_TRUE(m_manager->GetSound(effect)) << effect;
    }
    // The loop points are sample positions: 846720 at 44100 a second is 19.2 seconds.
    m_manager->LoadSoundStream("data/sound/menu", "menu", 1.0f, 0, 846720);
    m_manager->LoadSoundStream("data/sound/stage", "stage", 1.0f, 151200, 756000);
    EXPECT_TRUE(m_manager->GetSound("menu"));
    EXPECT_TRUE(m_manager->GetSound("stage"));
}

namespace {

bool Near(const std::uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 24 && std::abs(p[1] - g) <= 24 && std::abs(p[2] - b) <= 24;
}

}  // namespace

// The player's first frame through the animation drawer with the game's sprite
// shaders, one unit to a pixel and y up: it stands upright on its feet, the
// hair at the top and the boots at the bottom.
TEST_F(ResourceLoadTest, PlayerDrawsUprightOnItsFeet) {
    m_manager->LoadSSData("data/ss/player.bin", "player");
    Orvin::SpriteStudio::C_AnimationDrawer drawer;
    drawer.Initialize();
    drawer.m_projection = Orvin::Math::MakeIdentityMatrix();
    // Scales of 1/640 and 1/360 take a 1280 x 720 view to the -1 to 1 clip range, so a point lands
    // at column 640 + x and row 360 - y. Column 647 below is therefore x 7.
    drawer.m_projection.m_elements[0][0] = 1.0f / 640.0f;
    drawer.m_projection.m_elements[1][1] = 1.0f / 360.0f;
    Orvin::SpriteStudio::C_AnimationPlayer player(&drawer);
    player.SetSSDataChunk(m_manager->GetSSData("player"));
    player.SetAnimation("neutral");
    player.m_position = Orvin::Math::S_Vector3<float>(0.0f, -100.0f, 0.0f);
    Clear(0, 0, 0);
    player.Draw();
    drawer.SetRenderState();
    drawer.Draw();
    const Platform::Gpu::S_GpuFrame frame = ReadFrame();

    // Down a column through the head and the front foot: feet at y -100 are row 460.
    int top = -1, bottom = -1, hair = -1, boots = -1;
    for (std::uint32_t y = 0; y < frame.m_height; ++y) {
        const std::uint8_t* p = frame.Pixel(647, y);
        // The clear colour is black, so a pixel that is not black belongs to the figure.
        if (p[0] + p[1] + p[2] == 0) continue;
        if (top < 0) top = static_cast<int>(y);
        bottom = static_cast<int>(y);
        // Hair keeps its first match and boots the last, so each is measured from its own end of
        // the figure.
        if (hair < 0 && Near(p, 58, 36, 96)) hair = static_cast<int>(y);
        if (Near(p, 84, 56, 40)) boots = static_cast<int>(y);
    }
    EXPECT_NEAR(top, 360 - 41, 8);
    EXPECT_NEAR(bottom, 460, 4);
    // Without this a missing hair colour, left at -1, would pass the comparison with top.
    ASSERT_GE(hair, 0);
    ASSERT_GE(boots, 0);
    EXPECT_LT(hair, top + 20);
    EXPECT_GT(boots, bottom - 20);
}
