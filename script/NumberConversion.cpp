#include "script/NumberConversion.h"

namespace Game::Script {

std::uint32_t NumberToBits32(double number) {
    if (!std::isfinite(number)) return 0;
    // Exact for every double: the remainder lies strictly between -2^32 and 2^32,
    // so it converts to 64 bits, and from there to 32 by the modulo rule.
    const double remainder = std::fmod(std::trunc(number), 4294967296.0);
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(remainder));
}

}  // namespace Game::Script
