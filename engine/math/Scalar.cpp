#include "engine/math/Scalar.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Orvin::Math {

namespace {

// Every float from 8 up to 2^27 is a whole multiple of 2^-21, and so is kTwoPi:
// counted in that unit, the turns taken in one binade are exact integer sums.
constexpr double kUnit = 0x1p-21;
constexpr std::int64_t kTwoPiUnits = 13176795;  // kTwoPi / kUnit
static_assert(double(kTwoPi) == double(kTwoPiUnits) * kUnit, "kTwoPi is a whole number of units");

// Taking a turn no longer changes a float above this magnitude (half its spacing
// exceeds kTwoPi there), so the turn-by-turn reduction would never end.
constexpr float kLastReducibleMagnitude = 134217728.0f;  // 2^27

// Below this the spacing of the floats is fine enough for kTwoPi to fall exactly
// half-way between two of them, where the rounded turn depends on the parity of
// the angle; those few turns are taken one by one.
constexpr float kFirstWholeRunBinade = 16.0f;

// Takes, at once, every turn towards zero that a magnitude m keeps within its own
// binade. Inside one binade the floats are evenly spaced and kTwoPi never lies
// half-way between two multiples of that spacing, so each such turn removes the
// same rounded amount: the one the first turn removes.
float TakeWholeRun(float m) {
    if (m < kFirstWholeRunBinade) return m;
    const float binade = std::ldexp(1.0f, std::ilogb(m));
    const std::int64_t units = std::llround(double(m) / kUnit);
    const std::int64_t floor_units = std::llround(double(binade) / kUnit);
    if (units - kTwoPiUnits < floor_units) return m;  // the next turn leaves the binade
    const float turned = m - kTwoPi;
    const std::int64_t step = std::llround((double(m) - double(turned)) / kUnit);
    // Turn j (from 1) stays in the binade while the exact value it rounds,
    // m - (j - 1) * step - kTwoPi, is not below the binade's floor.
    const std::int64_t turns = (units - kTwoPiUnits - floor_units) / step + 1;
    return static_cast<float>(double(units - turns * step) * kUnit);
}

}  // namespace

float ReduceAngle(float angle) {
    if (std::isnan(angle)) return angle;
    if (!(std::fabs(angle) <= kLastReducibleMagnitude)) {
        // The turns would never end: an infinite angle has no remainder, a finite
        // one takes its exact remainder first.
        if (std::isinf(angle)) return std::numeric_limits<float>::quiet_NaN();
        angle = std::fmod(angle, kTwoPi);
    }
    // The same float result as adding or subtracting kTwoPi one turn at a time,
    // with the runs of turns inside one binade taken together.
    while (angle < 0.0f) {
        angle = -TakeWholeRun(-angle);
        angle += kTwoPi;
    }
    while (angle > kTwoPi) {
        angle = TakeWholeRun(angle);
        angle -= kTwoPi;
    }
    return angle;
}

namespace {

// One step c of the series on a reduced angle whose square is x2.
inline void SeriesStep(int c, float x2, float& term, float& result) {
    term = -(term * (x2 / static_cast<float>((2 * c + 1) * (2 * c))));
    result += term;
}

}  // namespace

float Sin(float angle) {
    const float x = ReduceAngle(angle);
    float result = x;
    float term = x;
    const float x2 = x * x;
    for (int c = 1; c <= 30; ++c) SeriesStep(c, x2, term, result);
    return result;
}

float Cos(float angle) { return Sin(kHalfPi - angle); }

S_SinCos SinCos(float angle) {
    const float s = ReduceAngle(angle);
    const float c = ReduceAngle(kHalfPi - angle);
    S_SinCos result{s, c};
    float s_term = s;
    float c_term = c;
    const float s2 = s * s;
    const float c2 = c * c;
    for (int step = 1; step <= 30; ++step) {
        SeriesStep(step, s2, s_term, result.m_sin);
        SeriesStep(step, c2, c_term, result.m_cos);
    }
    return result;
}

}  // namespace Orvin::Math
