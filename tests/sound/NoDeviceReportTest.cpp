#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "SoundFixture.h"
#include "engine/resource/sound/SoundManager.h"
#include "game/global/ResourceManager.h"
#include "tools/ogg/OggWriter.h"
#include "tools/wav/WavWriter.h"

using namespace Orvin::Resource::SoundManager;
using Game::Global::C_ResourceManager;
using Game::Global::g_resource_manager;

namespace {

constexpr const char* kNoDeviceLine = "no audio device (";
constexpr const char* kNoDeviceEnd = "); the game plays without sound";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    std::size_t n = 0;
    for (const std::string& line : lines) n += line.rfind(start, 0) == 0 ? 1 : 0;
    return n;
}

// The resource manager over the sound manager, started with the output of each
// case; stderr is read from the start-up on, as a player sees it.
class NoDeviceReportTest : public SoundFixture {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        m_previous_driver = driver != nullptr ? driver : "";
        SoundFixture::SetUp();
        ShutdownSound();
        const std::vector<std::int16_t> samples(4000, 1000);
        Write("good.wav", DataKit::MakeWav16(samples, 2, kRate));
        Write("good.ogg", DataKit::MakeOggVorbis(samples, 2, kRate));
        DataKit::Bytes cut = DataKit::MakeWav16(samples, 2, kRate);
        cut.resize(30);  // the "fmt " chunk is cut off
        Write("cut.wav", cut);
        // A whole RIFF WAVE whose good "fmt " chunk is all it holds: no "data" chunk.
        DataKit::Bytes no_data = DataKit::MakeWav16(samples, 2, kRate);
        no_data.resize(36);
        no_data[4] = 28;  // the RIFF size: the form type and the "fmt " chunk
        no_data[5] = no_data[6] = no_data[7] = 0;
        Write("nodata.wav", no_data);
        Write("noise.ogg", DataKit::Bytes(600, 0x5A));
        Write("nine.wav", DataKit::MakeWav16(std::vector<std::int16_t>(900, 1000), 9, kRate));
    }
    void TearDown() override {
        if (g_resource_manager != nullptr) C_ResourceManager::Destroy(g_resource_manager);
        g_resource_manager = nullptr;
        SoundFixture::TearDown();
        setenv("SDL_AUDIODRIVER", m_previous_driver.c_str(), 1);
    }

    // Starts the sound manager over the output, loads every test file through
    // the resource manager and returns what was written to stderr.
    std::vector<std::string> StartAndLoad(Platform::Audio::eOutput output) {
        Platform::Audio::SetOutput(output, kRate, 2);
        testing::internal::CaptureStderr();
        InitializeSound();
        C_ResourceManager::Create(g_resource_manager);
        g_resource_manager->LoadSound("good", "good", 1.0f);
        g_resource_manager->LoadSoundStream("good", "music", 1.0f, 0, 0);
        g_resource_manager->LoadSound("missing", "missing", 1.0f);
        g_resource_manager->LoadSound("cut", "cut", 1.0f);
        g_resource_manager->LoadSound("nodata", "nodata", 1.0f);
        g_resource_manager->LoadSoundStream("noise", "noise", 1.0f, 0, 0);
        g_resource_manager->LoadSound("nine", "nine", 1.0f);
        // Script calls on whatever was or was not registered stay harmless.
        for (const char* name : {"good", "music", "missing"}) {
            g_resource_manager->PlaySound(name);
            g_resource_manager->SetVolumeFade(name, 0.0f, 10);
            g_resource_manager->StopSound(name);
        }
        UpdateSounds();
        return Lines(testing::internal::GetCapturedStderr());
    }

    std::string m_previous_driver;
};

}  // namespace

TEST_F(NoDeviceReportTest, NoDeviceIsSaidOnceAndBrokenFilesStillReport) {
    const char* const broken[] = {"cannot load sound missing.wav", "cannot load sound cut.wav",
                                  "cannot load sound nodata.wav",
                                  "cannot load music noise.ogg", "cannot load sound nine.wav"};
    struct Case {
        const char* label;
        const char* driver;
        Platform::Audio::eOutput output;
        const char* reason;  // a part of the reason in the no-device line; null: no such line
    };
    const Case cases[] = {
        {"a driver that fails", "nonexistent", Platform::Audio::eOutput::DEVICE, "nonexistent"},
        {"the output switched off", "dummy", Platform::Audio::eOutput::NONE, "switched off"},
        {"an output", "dummy", Platform::Audio::eOutput::PULLED, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        const std::vector<std::string> lines = StartAndLoad(c.output);
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        SCOPED_TRACE(all);

        EXPECT_EQ(CountStartingWith(lines, kNoDeviceLine), c.reason != nullptr ? 1u : 0u);
        for (const std::string& line : lines) {
            if (line.rfind(kNoDeviceLine, 0) != 0) continue;
            EXPECT_NE(line.find(c.reason), std::string::npos) << line;
            EXPECT_EQ(line.substr(line.size() - std::string(kNoDeviceEnd).size()), kNoDeviceEnd) << line;
        }
        // Every broken file once; the good ones never.
        for (const char* report : broken) EXPECT_EQ(CountStartingWith(lines, report), 1u) << report;
        EXPECT_EQ(CountStartingWith(lines, "cannot load"), std::size(broken));

        C_ResourceManager::Destroy(g_resource_manager);
        g_resource_manager = nullptr;
        ShutdownSound();
    }
}
