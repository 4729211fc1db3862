#include "engine/math/Scalar.h"

#include <cmath>
#include <limits>

namespace Orvin::Math {

namespace {

// Below this magnitude the turn-by-turn reduction runs at most ~167000 steps and
// gives the engine's established results; above it one exact remainder takes over.
constexpr float kStepwiseReductionLimit = 1048576.0f;

}  // namespace

float ReduceAngle(float angle) {
    if (!(std::fabs(angle) < kStepwiseReductionLimit)) {
        // An infinite angle has no remainder; NaN fails both loop tests and stays NaN.
        if (std::isinf(angle)) return std::numeric_limits<float>::quiet_NaN();
        if (!std::isnan(angle)) angle = std::fmod(angle, kTwoPi);
    }
    while (angle < 0.0f) angle += kTwoPi;
    while (angle > kTwoPi) angle -= kTwoPi;
    return angle;
}

float Sin(float angle) {
    const float x = ReduceAngle(angle);
    float result = x;
    float term = x;
    const float x2 = x * x;
    for (int c = 1; c <= 30; ++c) {
        term = -(term * (x2 / static_cast<float>((2 * c + 1) * (2 * c))));
        result += term;
    }
    return result;
}

float Cos(float angle) { return Sin(kHalfPi - angle); }

}  // namespace Orvin::Math
