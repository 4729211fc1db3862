#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/draw/SpriteAnimationCalculator.h"

using Game::Draw::C_SpriteAnimationCalculator;

namespace {

// The indices of `updates` updates over `count` textures, as one string.
std::string Indices(C_SpriteAnimationCalculator& calculator, std::uint32_t count, int updates) {
    std::string out;
    for (int i = 0; i < updates; ++i) out += std::to_string(calculator.Update(count));
    return out;
}

std::string Repeat(const std::string& digit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += digit;
    return out;
}

}  // namespace

TEST(SpriteAnimationCalculator, TimingTable) {
    struct S_Case {
        const char* m_what;
        std::uint32_t m_numerator, m_denominator;
        bool m_loop;
        std::uint32_t m_loop_start;
        int m_updates;
        std::string m_expected;
    } cases[] = {
        {"initial, looping", 1, 1, true, 0, 31, Repeat("0", 10) + Repeat("1", 10) + Repeat("2", 10) + "0"},
        {"not looping keeps the last", 1, 1, false, 0, 35, Repeat("0", 10) + Repeat("1", 10) + Repeat("2", 15)},
        {"loop start 1", 1, 1, true, 1, 70,
         Repeat("0", 10) + Repeat("1", 10) + Repeat("2", 10) + Repeat("1", 10) + Repeat("2", 10) + Repeat("1", 10) +
             Repeat("2", 10)},
        {"speed 2/1", 2, 1, true, 0, 16, Repeat("0", 5) + Repeat("1", 5) + Repeat("2", 5) + "0"},
        {"speed 1/2", 1, 2, true, 0, 61, Repeat("0", 20) + Repeat("1", 20) + Repeat("2", 20) + "0"},
        {"speed 3/2", 3, 2, true, 0, 21, Repeat("0", 7) + Repeat("1", 7) + Repeat("2", 6) + "0"},
    };
    for (const S_Case& c : cases) {
        C_SpriteAnimationCalculator calculator;
        calculator.SetPlaySpeed(c.m_numerator, c.m_denominator);
        calculator.SetLoop(c.m_loop);
        calculator.SetLoopStartIndex(c.m_loop_start);
        EXPECT_EQ(Indices(calculator, 3, c.m_updates), c.m_expected) << c.m_what;
    }
}

TEST(SpriteAnimationCalculator, SetIndexAndIntervalJump) {
    C_SpriteAnimationCalculator calculator;
    calculator.SetIndex(2);
    EXPECT_EQ(calculator.Update(3), 2u);

    C_SpriteAnimationCalculator at_twelve;
    at_twelve.m_counter = 12;
    at_twelve.SetInterval(5);
    EXPECT_EQ(at_twelve.Update(3), 2u);
}

// A zero from a script would divide by zero: it is ignored and the old value stays.
TEST(SpriteAnimationCalculator, ZeroIntervalOrSpeedIsIgnored) {
    C_SpriteAnimationCalculator calculator;
    calculator.SetInterval(0);
    calculator.SetPlaySpeed(0, 1);
    calculator.SetPlaySpeed(1, 0);
    EXPECT_EQ(calculator.m_interval, 10u);
    EXPECT_EQ(calculator.m_speed_numerator, 1u);
    EXPECT_EQ(calculator.m_speed_denominator, 1u);
    EXPECT_EQ(Indices(calculator, 2, 21), Repeat("0", 10) + Repeat("1", 10) + "0");
}

// At a play speed so high that a whole pass is shorter than one update the end
// of the pass is counter 0: the counter must not wrap below it, or every later
// update answers an index far past the textures and the sprite vanishes.
TEST(SpriteAnimationCalculator, PassShorterThanOneUpdateStaysOnTheTextures) {
    for (const bool loop : {false, true}) {
        C_SpriteAnimationCalculator calculator;
        calculator.SetLoop(loop);
        calculator.SetPlaySpeed(100, 1);
        for (int i = 0; i < 5; ++i) EXPECT_LT(calculator.Update(2), 2u) << "loop " << loop << ", update " << i + 1;
    }
}
