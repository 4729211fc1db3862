#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/SoakRandom.h"

namespace {

constexpr int kKeyCount = 10;

// The soak's changes over that many frames: per frame the key toggled, or -1.
std::vector<int> Play(std::uint32_t seed, int frames) {
    Soak::C_Random random(seed);
    std::vector<int> played;
    for (int i = 0; i < frames; ++i) played.push_back(Soak::KeyToToggle(random, kKeyCount));
    return played;
}

// Every seed the soak takes plays at random: about one frame in ten changes a
// key, every key about as often as the others, and no two seeds alike. A seed of
// 0 once held the generator at 0, toggling one key every frame.
TEST(SoakKeys, EverySeedPlaysAtRandom) {
    const std::uint32_t seeds[] = {0, 1, 2, 3, 2463534242u, 4294967295u};
    constexpr int kFrames = 100000;
    std::vector<std::vector<int>> openings;
    for (const std::uint32_t seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<int> played = Play(seed, kFrames);
        int changes = 0;
        int per_key[kKeyCount] = {};
        for (const int key : played) {
            if (key < 0) continue;
            ASSERT_LT(key, kKeyCount);
            ++changes;
            ++per_key[key];
        }
        EXPECT_GT(changes, kFrames / 10 - kFrames / 100);
        EXPECT_LT(changes, kFrames / 10 + kFrames / 100);
        for (int key = 0; key < kKeyCount; ++key) {
            EXPECT_GT(per_key[key], changes / kKeyCount * 8 / 10) << "key " << key;
            EXPECT_LT(per_key[key], changes / kKeyCount * 12 / 10) << "key " << key;
        }
        const std::vector<int> opening(played.begin(), played.begin() + 1000);
        for (const std::vector<int>& other : openings) EXPECT_NE(opening, other);
        openings.push_back(opening);
    }
}

}  // namespace
