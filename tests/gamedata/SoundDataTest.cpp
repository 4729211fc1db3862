#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PackedData.h"
#include "engine/resource/sound/OggMemoryFile.h"
#include "engine/resource/sound/SoundHandle.h"
#include "engine/resource/sound/SoundManager.h"
#include "platform/audio/AudioEngine.h"

using namespace Orvin::Resource::SoundManager;
using SoundPtr = Orvin::Utility::C_SharedPtr<IC_SoundHandle>;

namespace {

// The loop points the scripts are given for the two pieces.
struct S_Piece {
    const char* m_path;
    std::int32_t m_loop_start;
    std::int32_t m_loop_end;
};
const S_Piece kPieces[] = {{"data/sound/menu", 0, 846720}, {"data/sound/stage", 151200, 756000}};

const char* const kEffects[] = {"cursor", "decide", "swing", "hit", "jump", "damage"};

}  // namespace

// The sound manager over a pulled output, so the test renders the mix, and the
// indexed packs.
class SoundDataTest : public PackedDataFixture {
protected:
    void SetUp() override {
        PackedDataFixture::SetUp();
        Platform::Audio::SetOutput(Platform::Audio::eOutput::PULLED, 48000, 2);
        InitializeSound();
        ASSERT_NE(g_xaudio2, nullptr);
    }
    void TearDown() override {
        ShutdownSound();
        Platform::Audio::SetOutput(Platform::Audio::eOutput::DEVICE);
        PackedDataFixture::TearDown();
    }

    // The loudest sample of the next frames of the mix, the frame updates run
    // every 800 frames as the game's would.
    static float PeakOfNext(std::uint32_t frames) {
        float peak = 0;
        std::vector<float> out(800 * 2);
        for (std::uint32_t done = 0; done < frames; done += 800) {
            UpdateSounds();
            g_xaudio2->RenderFrames(out.data(), 800);
            for (float s : out) peak = std::max(peak, std::fabs(s));
        }
        return peak;
    }
};

TEST_F(SoundDataTest, EffectsLoadAndSound) {
    for (const char* name : kEffects) {
        const std::string path = std::string("data/sound/") + name;
        SCOPED_TRACE(path);
        const SoundPtr sound = LoadWaveSound(path.c_str());
        ASSERT_TRUE(sound);
        PlaySoundHandle(sound);
        const float peak = PeakOfNext(4800);
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 1.0f);
        static_cast<C_SoundHandleBase*>(sound.Get())->RequestStop();
        UpdateSounds();
    }
}

// Each piece decodes, through the engine's in-memory file, to exactly its
// loop end in stereo, so the loop points the scripts pass fall inside the data;
// played as a stream with them, it sounds.
TEST_F(SoundDataTest, MusicLoopPointsFitTheStreams) {
    for (const S_Piece& piece : kPieces) {
        SCOPED_TRACE(piece.m_path);
        C_OggMemoryFile* file = MakeOggMemoryFile((std::string(piece.m_path) + ".ogg").c_str());
        ASSERT_FALSE(file->IsEmpty());
        OggVorbis_File vorbis;
        ASSERT_EQ(ov_open_callbacks(file, &vorbis, nullptr, 0, kOggMemoryCallbacks), 0);
        const vorbis_info* info = ov_info(&vorbis, -1);
        EXPECT_EQ(info->channels, 2);
        EXPECT_EQ(info->rate, 44100);
        EXPECT_EQ(ov_pcm_total(&vorbis, -1), piece.m_loop_end);
        EXPECT_LT(piece.m_loop_start, piece.m_loop_end);
        ov_clear(&vorbis);
        DestroyOggMemoryFile(file);

        const SoundPtr stream = LoadOggSoundStream(piece.m_path, piece.m_loop_start, piece.m_loop_end);
        ASSERT_TRUE(stream);
        PlaySoundHandle(stream);
        EXPECT_GT(PeakOfNext(48000), 0.1f);
        static_cast<C_SoundHandleBase*>(stream.Get())->RequestStop();
        UpdateSounds();
    }
}
