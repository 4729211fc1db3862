#pragma once

#include <cstdint>

namespace DataBuild {

// A fixed-seed generator: the data comes out the same on every build.
class C_Random {
public:
    explicit C_Random(std::uint32_t seed) : m_state(seed != 0 ? seed : 1u) {}
    std::uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Uniform in [0, 1).
    float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }
    float Range(float low, float high) { return low + (high - low) * Unit(); }

private:
    std::uint32_t m_state;
};

}  // namespace DataBuild
