#pragma once

// The soak run's random key presses, drawn from its seed.

#include <cstdint>

namespace Soak {

// splitmix64: a counter run through a mixer. A bare xorshift is held at 0 for
// ever by a seed of 0, and small seeds start it on numbers with few bits set;
// here every seed below 2^32 gives its own stream, random from its first number.
class C_Random {
public:
    explicit C_Random(std::uint32_t seed) : m_state(seed) {}

    std::uint32_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }

private:
    std::uint64_t m_state;
};

// The key whose state changes this frame, or -1: about one frame in ten
// changes one, so the play has taps, short holds and long ones.
inline int KeyToToggle(C_Random& random, int key_count) {
    if (random.Next() % 10 != 0) return -1;
    return static_cast<int>(random.Next() % static_cast<std::uint32_t>(key_count));
}

}  // namespace Soak
