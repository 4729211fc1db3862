#pragma once

namespace Orvin::Math {

// One full turn as the engine reduces angles by it.
constexpr float kTwoPi = 6.2831855f;
// Cosine of x is Sin(kHalfPi - x) throughout the engine.
constexpr float kHalfPi = 1.5707964f;

// Brings an angle into [0, kTwoPi] with the float result of adding or subtracting
// kTwoPi one turn at a time (taken in whole runs, not turn by turn). Beyond 2^27
// in magnitude a turn no longer changes the float, so such angles take their
// exact remainder first; infinite and NaN angles come out as NaN.
float ReduceAngle(float angle);

// The engine's sine: a 31-term Taylor series on the reduced angle. The runtime
// library's sine is never used, so every platform builds identical matrices.
float Sin(float angle);
float Cos(float angle);

struct S_SinCos {
    float m_sin;
    float m_cos;
};

// Sin(angle) and Cos(angle) to the bit, their two series run side by side so
// that neither waits on the other's chain of steps.
S_SinCos SinCos(float angle);

}  // namespace Orvin::Math
