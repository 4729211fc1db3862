#include "platform/gpu/GpuDriverTime.h"

#include <chrono>

#include "platform/gpu/GpuInternal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define TALVIRA_DRIVER_CLOCK_TSC 1
#endif

namespace Platform {
namespace Gpu {

namespace {

// The layer draws from one thread.
bool g_timing = false;
S_GpuDriverTime g_time;

std::uint64_t SteadyNanoseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

#if defined(TALVIRA_DRIVER_CLOCK_TSC)
// The time-stamp counter costs a few cycles where the system clock costs a
// hundred: a clock read per draw would otherwise weigh on the figures it
// makes. Its rate is measured once against the system clock.
double g_nanoseconds_per_tick = 0.0;

void MeasureTickRate() {
    if (g_nanoseconds_per_tick > 0.0) return;
    const std::uint64_t start_ns = SteadyNanoseconds();
    const std::uint64_t start_ticks = __rdtsc();
    std::uint64_t now_ns = start_ns;
    while (now_ns - start_ns < 2000000) now_ns = SteadyNanoseconds();
    const std::uint64_t ticks = __rdtsc() - start_ticks;
    g_nanoseconds_per_tick = ticks > 0 ? static_cast<double>(now_ns - start_ns) / static_cast<double>(ticks) : 1.0;
}
#endif

}  // namespace

void SetDriverTiming(bool on) {
#if defined(TALVIRA_DRIVER_CLOCK_TSC)
    if (on) MeasureTickRate();
#endif
    g_timing = on;
    g_time = S_GpuDriverTime();
}

bool IsDriverTiming() { return g_timing; }

S_GpuDriverTime TakeDriverTime() {
    S_GpuDriverTime taken = g_time;
#if defined(TALVIRA_DRIVER_CLOCK_TSC)
    taken.m_nanoseconds = static_cast<std::uint64_t>(static_cast<double>(taken.m_nanoseconds) * g_nanoseconds_per_tick);
#endif
    g_time = S_GpuDriverTime();
    return taken;
}

void FinishDriverWork() {
    if (SDL_GL_GetCurrentContext() != nullptr) glFinish();
}

namespace Detail {

// In the clock's own units until taken; never 0 on a running clock, as 0
// marks a timer made while timing was off.
std::uint64_t DriverClockNow() {
#if defined(TALVIRA_DRIVER_CLOCK_TSC)
    return __rdtsc() | 1u;
#else
    return SteadyNanoseconds() | 1u;
#endif
}

void AddDriverTime(std::uint64_t elapsed) {
    ++g_time.m_draws;
    g_time.m_nanoseconds += elapsed;
}

}  // namespace Detail

}  // namespace Gpu
}  // namespace Platform
