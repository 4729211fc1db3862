#pragma once

#include <cstdint>

namespace Game::Draw {

class IC_SpriteAnimationCalculator {
public:
    virtual ~IC_SpriteAnimationCalculator() = default;
    virtual void SetIndex(std::uint32_t index) = 0;
    virtual void SetLoopStartIndex(std::uint32_t index) = 0;
    virtual bool IsLoop() const = 0;
    virtual void SetLoop(bool is_loop) = 0;
    virtual void SetPlaySpeed(std::uint32_t numerator, std::uint32_t denominator) = 0;
    virtual void SetInterval(std::uint32_t interval) = 0;
};

// The frame counter that flips a sprite through its textures: each texture
// shows for interval updates at play speed numerator / denominator. All
// arithmetic is unsigned 32-bit with truncating division.
class C_SpriteAnimationCalculator : public IC_SpriteAnimationCalculator {
public:
    // The texture index for this update, given the number of textures.
    std::uint32_t Update(std::uint32_t count);

    // So that the next Update returns index.
    void SetIndex(std::uint32_t index) override;
    void SetLoopStartIndex(std::uint32_t index) override { m_loop_start_index = index; }
    bool IsLoop() const override { return m_is_loop; }
    void SetLoop(bool is_loop) override { m_is_loop = is_loop; }
    // A zero in either part is ignored: the counter arithmetic divides by both.
    void SetPlaySpeed(std::uint32_t numerator, std::uint32_t denominator) override;
    // A zero interval is ignored for the same reason.
    void SetInterval(std::uint32_t interval) override;

    std::uint32_t m_counter = 0;
    bool m_is_loop = true;
    std::uint32_t m_speed_numerator = 1;
    std::uint32_t m_speed_denominator = 1;
    std::uint32_t m_loop_start_index = 0;
    std::uint32_t m_interval = 10;
};

}  // namespace Game::Draw
