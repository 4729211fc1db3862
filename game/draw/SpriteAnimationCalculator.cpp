/*
 * Derives a sprite's texture index from a running update counter. Update reads the index first and
 * then advances, so a new counter or a SetIndex call takes effect on the very next Update.
 */
#include "game/draw/SpriteAnimationCalculator.h"

namespace Game::Draw {

std::uint32_t C_SpriteAnimationCalculator::Update(std::uint32_t count) {
    const std::uint32_t index = m_counter * m_speed_numerator / m_interval / m_speed_denominator;
    ++m_counter;
    // The counter value at which the pass is over: 4 textures at interval 10 and speed 1/1 end at
    // 40. A pass that does not loop then holds at 39, index 3.
    const std::uint32_t end = m_interval * m_speed_denominator * count / m_speed_numerator;
    if (m_counter >= end) {
        if (IsLoop()) {
            SetIndex(m_loop_start_index);
        } else {
            // A pass shorter than one update ends at 0; below it the counter would wrap.
            m_counter = end > 0 ? end - 1 : 0;
        }
    }
    return index;
}

void C_SpriteAnimationCalculator::SetIndex(std::uint32_t index) {
    m_counter = m_interval * m_speed_denominator * index / m_speed_numerator;
}

void C_SpriteAnimationCalculator::SetPlaySpeed(std::uint32_t numerator, std::uint32_t denominator) {
    if (numerator == 0 || denominator == 0) return;
    m_speed_numerator = numerator;
    m_speed_denominator = denominator;
}

void C_SpriteAnimationCalculator::SetInterval(std::uint32_t interval) {
    if (interval == 0) return;
    m_interval = interval;
}

}  // namespace Game::Draw
